#!/usr/bin/env python3
"""End-to-end start of the real program on an X server (run under tests/e2e/with-xvfb.sh).

    e2e_start.py <ZAVIX program> <artefact folder> <source folder> <zavix-admin tool>

Builds a throw-away application folder (the shipped database beside the program plus the shell's
fixture chips, an older "software_ver", no config.xml, no update server) and starts ZAVIX on it
through ZAVIX_APP_FOLDER, twice:

1. the chip selection window appears; a screenshot of the screen goes into the artefact folder; the
   window is asked to close the way a window manager would (WM_DELETE_WINDOW) and the program ends
   by itself with exit code 0;
2. the chip selection starts on the first chip with the keyboard in the table; the user selects the
   second chip with Down and double-clicks it;
   its main window appears with the chip's page (second screenshot); closing it asks "Exit", Return
   answers "OK", and the program ends with exit code 0 while its device threads still run;
3. each model page (PAGE_CHIPS: receivers, encoder transmitters, packet transceivers) is picked the
   same way in the chip selection and its page opens from the shipped rows (a screenshot per page)
   without an item missing from the page;
4. with the administrator's settings (admin.ini written by the installation tool) asking for the
   main window of the last chip, the program opens that chip's main window directly.

Talks to the X server through libX11 and the XTest extension with ctypes: no further tools.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import xml.dom.minidom

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (TITLE, answer_exit, close_window, expect_clean_end, fail, find_windows, focus,  # noqa: E402
                      highlighted_row, load_x11, load_xtest, press_keys, shot, start, wait_window,
                      window_centre)

CONFIG_MAIN = """<?xml version="1.0" encoding="UTF-8"?>
<zavix>
    <menu>
        <test name="show">false</test>
        <realTime name="show">false</realTime>
        <debugWidget name="show">false</debugWidget>
        <defaultParam name="show">false</defaultParam>
        <powerParam name="show">false</powerParam>
        <autoTest name="show">false</autoTest>
        <communication name="show">false</communication>
        <dataUpdate name="show">false</dataUpdate>
    </menu>
    <debug>
        <eid name="show">false</eid>
        <widget name="show">false</widget>
        <main name="show">true</main>
        <file name="show">false</file>
        <chip name="show">%s</chip>
    </debug>
    <root>
        <user>admin</user>
        <pwd>271828</pwd>
    </root>
</zavix>
"""


# The model pages, each picked in the chip selection and opened from the shipped rows.
PAGE_CHIPS = [
    "WZ440", "WZ460",  # receivers
    "WZ450", "WZ452", "WZ470", "WZ471",  # encoder transmitters
    "WZ420", "WZ421", "WZ500", "WZ800",  # packet transceivers, design A
    "WZ510", "WZ810",  # packet transceivers, design B
]

def open_chip_page(x, xtest, program, env, artefacts, db_path, name, shot_name=None, check=None):
    """Picks the chip `name` in the chip selection (the keyboard starts in the table on the first
    chip: Down to its row, then a double click), waits for its main window, takes a screenshot of
    the page and exits through the question. Returns the main window's size; a `check(dpy, window,
    proc)` given runs before the screenshot and returns the size instead, once the window has it."""
    db = sqlite3.connect(db_path)
    names = [n for (n,) in db.execute("SELECT \"name\" FROM \"chipsTable\" WHERE \"flag\" = 1 ORDER BY \"cid\"")]
    db.close()
    if name not in names:
        fail("chip %s is not in the shipped database" % name)
    row = names.index(name)
    proc, log_path = start(program, env, artefacts, "e2e_page_%s.log" % name)
    dpy = x.XOpenDisplay(None)
    window, width, height = wait_window(x, dpy, TITLE, proc)
    time.sleep(1.0)
    focus(x, xtest, dpy, window)
    # The first row starts selected with the focus in the table.
    press_keys(x, xtest, dpy, ["Down"] * row)
    time.sleep(0.5)
    row_y = highlighted_row(x, dpy, window)
    if row_y is None:
        fail("no row of the chip table is selected for %s" % name, proc)
    wx, wy = window_centre(x, dpy, window)
    xtest.XTestFakeMotionEvent(dpy, -1, wx - width // 2 + 60, wy - height // 2 + row_y, 0)
    x.XFlush(dpy)
    time.sleep(0.2)
    for _ in range(2):
        xtest.XTestFakeButtonEvent(dpy, 1, 1, 0)
        xtest.XTestFakeButtonEvent(dpy, 1, 0, 0)
    x.XFlush(dpy)
    main_window, width, height = wait_window(x, dpy, ("ZAVIX (%s)" % name).encode(), proc)
    time.sleep(1.5)
    if check:
        width, height = check(dpy, main_window, proc)
    shot(x, dpy, os.path.join(artefacts, shot_name or "e2e_page_%s.png" % name), proc)
    answer_exit(x, xtest, dpy, main_window, proc)
    expect_clean_end(proc, log_path)
    x.XCloseDisplay(dpy)
    output = open(log_path, errors="replace").read()
    if "EditItems not find" in output:
        fail("the %s page asked for an item its rows do not have:\n%s" % (name, output))
    print("run 3: %s picked, its page shown (%dx%d) from the shipped rows, ended cleanly" % (name, width, height))
    return width, height


def throwaway_folder(program, prefix):
    """A throw-away application folder: a copy of the database shipped beside `program` and no
    update server to look for. Returns the folder and the database's path."""
    folder = tempfile.mkdtemp(prefix=prefix)
    os.makedirs(os.path.join(folder, "data"))
    db_path = os.path.join(folder, "data", "zavix.db")
    shutil.copy(os.path.join(os.path.dirname(program), "data", "zavix.db"), db_path)
    with open(os.path.join(folder, "server.ini"), "w") as f:
        f.write("[server]\nlanHost=\npublicPingHost=\n")
    return folder, db_path


def main():
    program, artefacts, source, admin_tool = sys.argv[1:5]
    os.makedirs(artefacts, exist_ok=True)
    folder, db_path = throwaway_folder(program, "zavix-e2e-")
    try:
        db = sqlite3.connect(db_path)
        with open(os.path.join(source, "tests", "support", "fixtures", "shellchips.sql")) as f:
            db.executescript(f.read())
        db.execute("UPDATE \"mapTable\" SET \"value\" = 'V2.01' WHERE \"key\" = 'software_ver'")
        db.commit()
        db.close()

        env = dict(os.environ, ZAVIX_APP_FOLDER=folder)
        env.pop("QT_QPA_PLATFORM", None)  # the real X server, not offscreen
        x = load_x11()
        xtest = load_xtest()

        # Run 1: chip selection, screenshot, closed by the window manager's request.
        proc, log_path = start(program, env, artefacts, "e2e_start.log")
        dpy = x.XOpenDisplay(None)
        if not dpy:
            fail("cannot open the X display %r" % os.environ.get("DISPLAY"), proc)
        window, width, height = wait_window(x, dpy, TITLE, proc)
        print("chip selection window %#x, %dx%d" % (window, width, height))
        if width < 300 or height < 200:
            fail("chip selection window too small: %dx%d" % (width, height), proc)
        time.sleep(1.0)  # let it paint
        shot(x, dpy, os.path.join(artefacts, "e2e_chip_selection.png"), proc)
        close_window(x, dpy, window)
        expect_clean_end(proc, log_path)

        # The start created the default settings file and stamped the program version.
        doc = xml.dom.minidom.parse(os.path.join(folder, "data", "config.xml"))
        if doc.documentElement.tagName != "zavix" or not doc.getElementsByTagName("debug"):
            fail("config.xml lacks the default tree")
        db = sqlite3.connect(db_path)
        version = db.execute("SELECT \"value\" FROM \"mapTable\" WHERE \"key\" = 'software_ver'").fetchall()
        second = db.execute("SELECT \"name\" FROM \"chipsTable\" WHERE \"flag\" = 1 ORDER BY \"cid\"").fetchall()[1][0]
        db.close()
        if version != [("V2.68",)]:
            fail("software_ver after start: %r" % (version,))
        print("run 1: chip selection shown, closed cleanly, version stamped")

        # Run 2: pick the second chip with the keyboard, see its page, exit with the question.
        proc, log_path = start(program, env, artefacts, "e2e_start_chip.log")
        window, width, height = wait_window(x, dpy, TITLE, proc)
        time.sleep(1.0)
        focus(x, xtest, dpy, window)
        # The first row starts selected with the focus in the table: one Down selects the second
        # row; then a double click on that row.
        row_y = highlighted_row(x, dpy, window)
        if row_y is None:
            fail("the first row of the chip table is not selected at start", proc)
        press_keys(x, xtest, dpy, ["Down"])
        time.sleep(0.5)
        second_y = highlighted_row(x, dpy, window)
        if second_y is None or second_y <= row_y:
            fail("Down in the chip table did not select the second row", proc)
        row_y = second_y
        wx, wy = window_centre(x, dpy, window)
        xtest.XTestFakeMotionEvent(dpy, -1, wx - width // 2 + 60, wy - height // 2 + row_y, 0)
        x.XFlush(dpy)
        time.sleep(0.2)
        for _ in range(2):
            xtest.XTestFakeButtonEvent(dpy, 1, 1, 0)
            xtest.XTestFakeButtonEvent(dpy, 1, 0, 0)
        x.XFlush(dpy)
        title = ("ZAVIX (%s)" % second).encode()
        main_window, width, height = wait_window(x, dpy, title, proc)
        print("main window %r, %dx%d" % (title.decode(), width, height))
        if width < 1124 or height < 768:
            fail("main window below its minimum size: %dx%d" % (width, height), proc)
        time.sleep(1.5)
        shot(x, dpy, os.path.join(artefacts, "e2e_main_window.png"), proc)
        answer_exit(x, xtest, dpy, main_window, proc)
        expect_clean_end(proc, log_path)
        x.XCloseDisplay(dpy)

        doc = xml.dom.minidom.parse(os.path.join(folder, "data", "config.xml"))
        chip = doc.getElementsByTagName("chip")
        if not chip or chip[0].firstChild is None or chip[0].firstChild.data != second:
            fail("config.xml does not remember the chosen chip %r" % second)
        print("run 2: chip %s picked, its main window shown, exit confirmed, ended cleanly" % second)

        # Run 3: the model pages, each picked in the chip selection.
        for name in PAGE_CHIPS:
            open_chip_page(x, xtest, program, env, artefacts, db_path, name)

        # Run 4: the administrator's "main" flag opens the last chip's main window at once.
        subprocess.run([admin_tool, folder, "admin"], input=b"271828\n", check=True, stdout=subprocess.DEVNULL)
        db = sqlite3.connect(db_path)
        third = db.execute("SELECT \"name\" FROM \"chipsTable\" WHERE \"flag\" = 1 ORDER BY \"cid\"").fetchall()[2][0]
        db.close()
        with open(os.path.join(folder, "data", "config.xml"), "w") as f:
            f.write(CONFIG_MAIN % third)
        proc, log_path = start(program, env, artefacts, "e2e_start_main.log")
        dpy = x.XOpenDisplay(None)
        main_window, width, height = wait_window(x, dpy, ("ZAVIX (%s)" % third).encode(), proc)
        time.sleep(0.5)
        others = []
        find_windows(x, dpy, x.XDefaultRootWindow(dpy), TITLE, others)
        if others:
            fail("the chip selection opened although the settings ask for the main window", proc)
        answer_exit(x, xtest, dpy, main_window, proc)
        expect_clean_end(proc, log_path)
        x.XCloseDisplay(dpy)
        print("run 4: the settings' main flag opened %s directly, ended cleanly" % third)
        print("PASS")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
