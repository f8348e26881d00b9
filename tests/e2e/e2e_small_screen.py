#!/usr/bin/env python3
"""The real program on a laptop's 1366 x 768 screen (run under tests/e2e/with-xvfb.sh with
ZAVIX_XVFB_SCREEN=1366x768x24).

    e2e_small_screen.py <ZAVIX program> <artefact folder>

On a throw-away application folder with the shipped database, picks two pages in the chip
selection and keeps a screenshot of each in the artefact folder:

- WZ450, the tallest encoder page: e2e_small_WZ450.png;
- WZ510 in packet format 4 (its shipped start) with the Options tab in front: the copy of the
  database lists that tab first among the format's tabs, as the tab order does not change what the
  tab holds: e2e_small_WZ510_options.png.

Each main window must fit the screen; what the page needs beyond it, the window scrolls.
"""
import ctypes
import os
import shutil
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import open_chip_page, throwaway_folder  # noqa: E402
from xsession import fail, load_x11, load_xtest  # noqa: E402

SCREEN = (1366, 768)


def options_tab_first(db_path):
    """Moves WZ510's Options tab (group 0x48) to the front of the tabs of packet format 4."""
    db = sqlite3.connect(db_path)
    where = "\"cid\" = 14 AND \"eid\" = 4096 AND \"index\" = 4"
    rows = db.execute("SELECT \"cid\", \"c1\", \"eid\", \"index\", \"gid\", \"remark\" FROM \"tabLinkTable\" "
                      "WHERE " + where + " ORDER BY rowid").fetchall()
    if not any(r[4] == 0x48 for r in rows):
        fail("WZ510 format 4 shows no Options tab (group 0x48)")
    rows.sort(key=lambda r: r[4] != 0x48)
    db.execute("DELETE FROM \"tabLinkTable\" WHERE " + where)
    db.executemany("INSERT INTO \"tabLinkTable\" VALUES (?, ?, ?, ?, ?, ?)", rows)
    db.commit()
    db.close()


def main():
    program, artefacts = sys.argv[1:3]
    os.makedirs(artefacts, exist_ok=True)
    folder, db_path = throwaway_folder(program, "zavix-e2e-small-")
    try:
        options_tab_first(db_path)
        env = dict(os.environ, ZAVIX_APP_FOLDER=folder)
        env.pop("QT_QPA_PLATFORM", None)
        x = load_x11()
        xtest = load_xtest()
        dpy = x.XOpenDisplay(None)
        if not dpy:
            fail("cannot open the X display %r" % os.environ.get("DISPLAY"))
        for call in (x.XDisplayWidth, x.XDisplayHeight):
            call.argtypes = [ctypes.c_void_p, ctypes.c_int]
        screen = (x.XDisplayWidth(dpy, 0), x.XDisplayHeight(dpy, 0))
        x.XCloseDisplay(dpy)
        if screen != SCREEN:
            fail("the X screen is %dx%d, not %dx%d" % (screen + SCREEN))
        for name, shot_name in (("WZ450", "e2e_small_WZ450.png"), ("WZ510", "e2e_small_WZ510_options.png")):
            width, height = open_chip_page(x, xtest, program, env, artefacts, db_path, name, shot_name)
            if width > SCREEN[0] or height > SCREEN[1]:
                fail("the %s main window (%dx%d) does not fit the %dx%d screen" % ((name, width, height) + SCREEN))
        print("PASS")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
