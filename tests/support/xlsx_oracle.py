#!/usr/bin/env python3
"""Independent workbook reader and writer for the workbook tests (openpyxl).

  dump FILE           prints the workbook as JSON: sheets with cells, formats, merges, widths, heights
  make FILE KIND      writes a fixture workbook with openpyxl (KIND: several, powercustom,
                      powercustomformula, powercustomhuge)
  raw FILE mixed      writes a hand-made package openpyxl does not produce: inline and rich texts,
                      prefixed element names, cells without addresses, absolute targets
  serve               reads one JSON list of arguments per line and answers each with one JSON
                      line {"ok": bool, "out": text}, so a test pays the start-up once
  rows FILE N COLS    writes N rows of COLS texts with openpyxl, then reads them back; prints the best
                      seconds of two runs
"""
import contextlib
import io
import json
import sys
import time
import zipfile

import openpyxl


def cell_json(c):
    v = c.value
    if isinstance(v, bool):
        kind = "b"
    elif isinstance(v, (int, float)):
        kind = "n"
    elif v is None:
        kind = "none"
    else:
        kind = "s"
        v = str(v)
    f = c.font
    a = c.alignment
    return {
        "v": v,
        "type": kind,
        "bold": bool(f.b),
        "size": float(f.sz) if f.sz is not None else None,
        "h": a.horizontal,
        "vert": a.vertical,
        "wrap": bool(a.wrap_text),
    }


def dump(path):
    # Cached values, as the engine reads them, not formula texts.
    wb = openpyxl.load_workbook(path, data_only=True)
    out = {"active": wb.index(wb.active), "sheets": []}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None or c.has_style:
                    cells[c.coordinate] = cell_json(c)
        widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
        heights = {str(k): d.height for k, d in ws.row_dimensions.items() if d.height is not None}
        out["sheets"].append({
            "name": ws.title,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": widths,
            "heights": heights,
        })
    print(json.dumps(out))


def make(path, kind):
    wb = openpyxl.Workbook()
    if kind == "several":
        ws = wb.active
        ws.title = "Data"
        ws.append(["Reg10", "Reg11", "note"])
        ws.append(["Reg10 = 0x01", "Reg11 = 0x80", "same text"])
        ws.append([5, 2.5, True])
        ws.append(["same text", None, "  padded  "])
        ws["E7"] = "far"
        wb.create_sheet("Empty")
        other = wb.create_sheet("Second")
        other["B2"] = "only"
        other["C3"] = -17
        wb.active = 2
    elif kind == "powercustom":
        # Custom power-test rows: a header row, a data row, a row whose second cell writes
        # nothing, a row without any write, a lower-case cell and a number.
        ws = wb.active
        ws.title = "Rows"
        ws.append(["Reg10", "Reg11", "note"])
        ws.append(["Reg10 = 0x01", "Reg11 = 0x80", "first"])
        ws.append(["reg1a=0x5", "Reg1B = 5", "Reg1C = 0x07"])
        ws.append(["Reg1A = 5", 7, None])
        ws.append(["Reg1FF = 0x123", None, None])
    elif kind == "powercustomformula":
        # openpyxl stores formulas without a computed result, as a program that never calculated them.
        ws = wb.active
        ws.title = "Rows"
        ws.append(["Reg10", "Reg11"])
        ws.append(["Reg10 = 0x01", '="Reg11 = 0x"&"80"'])
        ws.append(["Reg10 = 0x02", "=B2"])
    elif kind == "powercustomhuge":
        # Two cells at opposite corners: the used range is the whole sheet.
        ws = wb.active
        ws.title = "Rows"
        ws["A1"] = "Reg10 = 0x01"
        ws["XFD1048576"] = "end"
    else:
        raise SystemExit("unknown kind " + kind)
    wb.save(path)


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/xl/workbook.xml"/>
</Relationships>"""

WORKBOOK = """<?xml version="1.0" encoding="UTF-8"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<x:sheets><x:sheet name="Raw" sheetId="1" rel:id="rIdA"/></x:sheets>
</x:workbook>"""

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rIdA" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/>
<Relationship Id="rIdB" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>"""

SHARED = """<?xml version="1.0" encoding="UTF-8"?>
<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">
<x:si><x:r><x:rPr><x:b/></x:rPr><x:t>Reg1A</x:t></x:r><x:r><x:t xml:space="preserve"> = 0x05</x:t></x:r><x:rPh sb="0" eb="1"><x:t>PHONETIC</x:t></x:rPh></x:si>
<x:si><x:t>plain</x:t></x:si>
</x:sst>"""

# Cells without r attributes, an inline string, a rich inline string, a formula text, numbers.
SHEET = """<?xml version="1.0" encoding="UTF-8"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<x:sheetData>
<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c t="s"><x:v>1</x:v></x:c><x:c t="inlineStr"><x:is><x:t>inline</x:t></x:is></x:c></x:row>
<x:row><x:c t="inlineStr"><x:is><x:r><x:t>Reg</x:t></x:r><x:r><x:t>10=0x01</x:t></x:r></x:is></x:c><x:c><x:v>42</x:v></x:c><x:c t="str"><x:f>A1</x:f><x:v>formula text</x:v></x:c></x:row>
<x:row r="4"><x:c r="B4"><x:v>0.1</x:v></x:c><x:c r="C4" t="b"><x:v>1</x:v></x:c></x:row>
</x:sheetData>
</x:worksheet>"""


def raw(path, kind):
    if kind != "mixed":
        raise SystemExit("unknown kind " + kind)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/sharedStrings.xml", SHARED)
        z.writestr("xl/worksheets/sheet1.xml", SHEET)


def rows(path, n, cols, runs=2):
    best_write = best_read = None
    count = 0
    for _ in range(runs):
        t0 = time.perf_counter()
        wb = openpyxl.Workbook()
        ws = wb.active
        for i in range(n):
            ws.append(["r%dc%d" % (i, j) for j in range(cols)])
        wb.save(path)
        t1 = time.perf_counter()
        wb = openpyxl.load_workbook(path)
        count = sum(1 for _ in wb.active.iter_rows(values_only=True))
        t2 = time.perf_counter()
        best_write = t1 - t0 if best_write is None else min(best_write, t1 - t0)
        best_read = t2 - t1 if best_read is None else min(best_read, t2 - t1)
    print(json.dumps({"write": best_write, "read": best_read, "rows": count}))


def run(args):
    cmd = args[0]
    if cmd == "dump":
        dump(args[1])
    elif cmd == "make":
        make(args[1], args[2])
    elif cmd == "raw":
        raw(args[1], args[2])
    elif cmd == "rows":
        rows(args[1], int(args[2]), int(args[3]))
    else:
        raise SystemExit("unknown command " + cmd)


def serve():
    for line in sys.stdin:
        if not line.strip():
            continue
        buf = io.StringIO()
        try:
            with contextlib.redirect_stdout(buf):
                run(json.loads(line))
            reply = {"ok": True, "out": buf.getvalue()}
        except BaseException as e:  # a failed command must not end the server
            reply = {"ok": False, "out": "%s: %s" % (type(e).__name__, e)}
        sys.__stdout__.write(json.dumps(reply) + "\n")
        sys.__stdout__.flush()


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve()
    else:
        run(sys.argv[1:])
