#!/usr/bin/env python3
"""End-to-end start of the real program on an X server (run under xvfb-run).

    e2e_start.py <ZAVIX program> <artefact folder> <source folder>

Builds a throw-away application folder (the shipped database beside the program plus the shell's
fixture chips, an older "software_ver", no config.xml, no update server), starts ZAVIX on it through
ZAVIX_APP_FOLDER, waits for the chip selection window, saves a screenshot of the screen into the
artefact folder, asks the window to close the way a window manager would (WM_DELETE_WINDOW) and
expects the program to end by itself with exit code 0. Talks to the X server through libX11 with
ctypes, so it needs no further tools.
"""
import ctypes
import ctypes.util
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib
import xml.dom.minidom

TITLE = b"ZAVIX (ZAVIX)"


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def load_x11():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XDestroyImage = None
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def find_windows(x, dpy, window, title, found):
    name = ctypes.c_char_p()
    if x.XFetchName(dpy, window, ctypes.byref(name)) and name.value is not None:
        if name.value == title:
            attrs = XWindowAttributes()
            x.XGetWindowAttributes(dpy, window, ctypes.byref(attrs))
            if attrs.map_state == 2:  # IsViewable
                found.append((window, attrs.width, attrs.height))
        x.XFree(name)
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_uint()
    if x.XQueryTree(dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                    ctypes.byref(count)):
        kids = [children[i] for i in range(count.value)]
        if children:
            x.XFree(children)
        for kid in kids:
            find_windows(x, dpy, kid, title, found)


def screenshot(x, dpy, path):
    root = x.XDefaultRootWindow(dpy)
    attrs = XWindowAttributes()
    x.XGetWindowAttributes(dpy, root, ctypes.byref(attrs))
    image = x.XGetImage(dpy, root, 0, 0, attrs.width, attrs.height, 0xFFFFFFFF, 2)  # ZPixmap
    if not image:
        raise RuntimeError("XGetImage failed")
    img = image.contents
    if img.bits_per_pixel != 32:
        raise RuntimeError("unexpected %d bits per pixel" % img.bits_per_pixel)
    raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
    rows = []
    distinct = set()
    for y in range(img.height):
        line = raw[y * img.bytes_per_line:y * img.bytes_per_line + img.width * 4]
        rgb = bytearray(img.width * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        if y % 16 == 0:
            distinct.update(bytes(rgb[i:i + 3]) for i in range(0, len(rgb), 48))
        rows.append(b"\x00" + bytes(rgb))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", img.width, img.height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))
    return img.width, img.height, len(distinct)


def close_window(x, dpy, window):
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    x.XFlush(dpy)


def fail(message, proc=None):
    print("FAIL: " + message)
    if proc is not None and proc.poll() is None:
        proc.kill()
        proc.wait()
    sys.exit(1)


def main():
    program, artefacts, source = sys.argv[1:4]
    os.makedirs(artefacts, exist_ok=True)
    shipped = os.path.join(os.path.dirname(program), "data", "zavix.db")
    folder = tempfile.mkdtemp(prefix="zavix-e2e-")
    try:
        os.makedirs(os.path.join(folder, "data"))
        db_path = os.path.join(folder, "data", "zavix.db")
        shutil.copy(shipped, db_path)
        db = sqlite3.connect(db_path)
        with open(os.path.join(source, "tests", "support", "fixtures", "shellchips.sql")) as f:
            db.executescript(f.read())
        db.execute("UPDATE \"mapTable\" SET \"value\" = 'V2.01' WHERE \"key\" = 'software_ver'")
        db.commit()
        db.close()
        with open(os.path.join(folder, "server.ini"), "w") as f:
            f.write("[server]\nlanHost=\npublicPingHost=\n")

        env = dict(os.environ, ZAVIX_APP_FOLDER=folder)
        env.pop("QT_QPA_PLATFORM", None)  # the real X server of xvfb-run, not offscreen
        log_path = os.path.join(artefacts, "e2e_start.log")
        log = open(log_path, "w")
        proc = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)

        x = load_x11()
        dpy = x.XOpenDisplay(None)
        if not dpy:
            fail("cannot open the X display %r" % os.environ.get("DISPLAY"), proc)
        root = x.XDefaultRootWindow(dpy)
        windows = []
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not windows:
            if proc.poll() is not None:
                fail("ZAVIX ended early with %s" % proc.returncode)
            time.sleep(0.2)
            windows = []
            find_windows(x, dpy, root, TITLE, windows)
        if not windows:
            fail("no chip selection window appeared", proc)
        window, width, height = windows[0]
        print("chip selection window %#x, %dx%d" % (window, width, height))
        if width < 300 or height < 200:
            fail("chip selection window too small: %dx%d" % (width, height), proc)

        time.sleep(1.0)  # let it paint
        shot = os.path.join(artefacts, "e2e_chip_selection.png")
        w, h, colours = screenshot(x, dpy, shot)
        print("screenshot %s (%dx%d, %d sampled colours)" % (shot, w, h, colours))
        if colours < 3:
            fail("the screenshot is blank", proc)

        close_window(x, dpy, window)
        try:
            rc = proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            fail("ZAVIX did not end after its last window closed", proc)
        x.XCloseDisplay(dpy)
        log.close()
        output = open(log_path, errors="replace").read()
        if rc != 0:
            fail("ZAVIX ended with exit code %d:\n%s" % (rc, output))
        if "Destroyed while thread is still running" in output:
            fail("a thread was still running at exit:\n" + output)

        # The start created the default settings file and stamped the program version.
        doc = xml.dom.minidom.parse(os.path.join(folder, "data", "config.xml"))
        if doc.documentElement.tagName != "zavix" or not doc.getElementsByTagName("debug"):
            fail("config.xml lacks the default tree")
        db = sqlite3.connect(db_path)
        version = db.execute("SELECT \"value\" FROM \"mapTable\" WHERE \"key\" = 'software_ver'").fetchall()
        db.close()
        if version != [("V2.68",)]:
            fail("software_ver after start: %r" % (version,))
        print("PASS: chip selection shown, screenshot saved, program ended cleanly")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
