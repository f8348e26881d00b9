#!/usr/bin/env python3
"""Holds every source file to its library's layer.

A library is the folder it is declared in (one line per library in layers.txt, written by the build:
"<library> <folder> <dependency,...>"). A file may include headers of its own folder and of the
libraries its library links, directly or through them; any other header of the tree is an include
across the layers and fails the check. Files in a product folder that belongs to no library fail too.

The top-level folders named on the command line must form layers as well: where a file of one includes a
header of another, the second lies below the first, and no chain of such includes leads back. The check
prints the folders lowest first, or the cycle it found.

usage: check-includes.py <layers.txt> <source root> [top folder ...]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_SUFFIXES = ('.cpp', '.h')


def read_layers(path):
    libs = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            name, folder = parts[0], parts[1]
            deps = [d for d in parts[2].split(',') if d] if len(parts) > 2 else []
            libs[name] = (os.path.normpath(folder), deps)
    return libs


def closure(libs, name, seen=None):
    seen = set() if seen is None else seen
    for dep in libs[name][1]:
        if dep in libs and dep not in seen:
            seen.add(dep)
            closure(libs, dep, seen)
    return seen


def top_of(folder):
    return folder.split(os.sep)[0]


def find_cycle(edges):
    """A list of folders that leads back to its first one, or None."""
    state = {}

    def visit(node, path):
        state[node] = 'open'
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 'open':
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        path.pop()
        state[node] = 'done'
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def lowest_first(tops, edges):
    """The folders in an order where each includes only folders before it (ties in the order given)."""
    order, placed = [], set()
    while len(order) < len(tops):
        ready = [t for t in tops if t not in placed and edges.get(t, set()) <= placed]
        order.append(ready[0])
        placed.add(ready[0])
    return order


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    libs = read_layers(argv[1])
    root = os.path.abspath(argv[2])
    tops = argv[3:] or sorted({folder.split(os.sep)[0] for folder, _ in libs.values()})
    folder_of = {folder: name for name, (folder, _) in libs.items()}

    # Header name -> folders that hold a header of that name.
    headers = {}
    for folder in folder_of:
        for entry in os.listdir(os.path.join(root, folder)):
            if entry.endswith('.h'):
                headers.setdefault(entry, []).append(folder)

    errors = []
    top_edges = {}
    for top in tops:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            sources = sorted(f for f in files if f.endswith(SOURCE_SUFFIXES))
            if not sources:
                continue
            folder = os.path.relpath(dirpath, root)
            lib = folder_of.get(folder)
            if lib is None:
                errors.append(f'{folder}/: source files in a folder that is no library')
                continue
            allowed = {folder} | {libs[d][0] for d in closure(libs, lib)}
            for source in sources:
                path = os.path.join(dirpath, source)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if '/' in target:
                        resolved = os.path.normpath(os.path.join(dirpath, target))
                        if not os.path.exists(resolved):
                            continue
                        owners = [os.path.relpath(os.path.dirname(resolved), root)]
                    else:
                        owners = [folder] if os.path.exists(os.path.join(dirpath, target)) \
                            else headers.get(target, [])
                    for o in owners:
                        if top_of(o) != top and top_of(o) in tops:
                            top_edges.setdefault(top, set()).add(top_of(o))
                    if owners and not any(o in allowed for o in owners):
                        owner_libs = ', '.join(folder_of.get(o, o + '/') for o in owners)
                        errors.append(f'{folder}/{source}: includes "{target}" of {owner_libs}, '
                                      f'which {lib} does not link')
    cycle = find_cycle(top_edges)
    if cycle:
        errors.append('top-level folders in a cycle: ' + ' -> '.join(cycle))
    for e in errors:
        print(e)
    checked = ', '.join(tops)
    if errors:
        print(f'include check: {len(errors)} include(s) across the layers in {checked}')
        return 1
    print(f'include check: {len(libs)} libraries, every include follows the layers in {checked}')
    print('top-level folders, lowest first: ' + ', '.join(lowest_first(tops, top_edges)))
    for top in lowest_first(tops, top_edges):
        print(f'  {top}: includes ' + (', '.join(sorted(top_edges.get(top, ()))) or 'no other folder'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
