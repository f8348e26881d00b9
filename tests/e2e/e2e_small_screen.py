#!/usr/bin/env python3
"""The real program on a laptop's 1366 x 768 screen under a window manager (run under
tests/e2e/with-xvfb.sh with ZAVIX_XVFB_SCREEN=1366x768x24; openbox draws the title bars).

    e2e_small_screen.py <ZAVIX program> <artefact folder> <zavix-admin tool>

On a throw-away application folder with the shipped database, picks two pages in the chip
selection and keeps a screenshot of the screen with each in the artefact folder:

- WZ450, the tallest encoder page: e2e_small_WZ450.png;
- WZ510 in packet format 4 (its shipped start) with the Options tab in front: the copy of the
  database lists that tab first among the format's tabs, as the tab order does not change what the
  tab holds: e2e_small_WZ510_options.png.

A third run opens WZ450's main window at the program's start (the administrator's "main" flag), so
that no window of the program has been framed before it: e2e_small_WZ450_at_start.png.

A fourth run does the same with the bench tests in the Test menu, with the largest rule-row counts
stored for the chip, and opens Test > Auto Test > Power Test (eight rule rows) and then Sensitivity
Test (three EID and three register rows): e2e_small_power_8_rows.png and
e2e_small_sensitivity_3_3.png. Each test window must lie on the screen with its frame, its round
Start button whole in sight; its rule rows scroll inside their tab.

Each main window, its title bar and its status bar included, must lie on the screen; what the page
needs beyond it, the window scrolls. The status bar is found on the screen by its top border line
with the board link's state written below it.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import CONFIG_MAIN, open_chip_page, throwaway_folder  # noqa: E402
from xsession import (answer_exit, close_window, expect_clean_end, fail, grab_rows, load_x11,  # noqa: E402
                      load_xtest, open_auto_test, outermost, screen_rect, shot, start, viewable, wait_until,
                      wait_window, window_manager_running)

SCREEN = (1366, 768)
STATUS_BORDER = (0xC0, 0xC0, 0xC0)  # the status bar's top border line
STATUS_TEXT_DARKEST = 0x60 * 3      # the entries' text (#333333) is darker than this, summed over RGB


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


def start_window_manager(x, dpy, artefacts):
    """Starts openbox on the display with its shipped settings; returns it once it holds the screen."""
    openbox = shutil.which("openbox")
    if not openbox:
        fail("openbox is missing: the title bars need a window manager (scripts/install-deps.sh installs it)")
    settings = tempfile.mkdtemp(prefix="zavix-e2e-openbox-")
    with open(os.path.join(artefacts, "e2e_small_openbox.log"), "w") as log:
        wm = subprocess.Popen([openbox, "--sm-disable"], env=dict(os.environ, XDG_CONFIG_HOME=settings),
                              stdout=log, stderr=subprocess.STDOUT)
    wait_until("openbox to hold the screen", lambda: window_manager_running(x, dpy), wm, 20)
    return wm, settings


def status_bar_row(rows, left, width, top, height):
    """The screen row of the status bar's top border within the window's lowest 60 rows, or None."""
    for y in range(min(top + height, SCREEN[1]) - 1, max(top + height - 60, top), -1):
        line = rows[y]
        columns = range(max(left, 0) + 4, min(left + width, SCREEN[0]) - 4, 8)
        border = sum(1 for c in columns if tuple(line[3 * c:3 * c + 3]) == STATUS_BORDER)
        if border >= len(columns) * 9 // 10:
            return y
    return None


def framed_on_screen(x, dpy, window):
    """(frame, window) rectangles on the screen once openbox has framed the window and the frame
    lies wholly on the screen, else None."""
    frame = outermost(x, dpy, window)
    if frame == window:
        return None
    outer = screen_rect(x, dpy, frame)
    inner = screen_rect(x, dpy, window)
    inside = (outer[0] >= 0 and outer[1] >= 0 and outer[0] + outer[2] <= SCREEN[0]
              and outer[1] + outer[3] <= SCREEN[1])
    return (outer, inner) if inside else None


def whole_window_on_screen(x, name):
    """The check of each main window: framed by openbox, the frame on the screen, the status bar's
    border and the board link's entry visible in the screen's last rows."""
    def check(dpy, window, proc):
        outer, inner = wait_until("the %s window framed and wholly on the screen" % name,
                                  lambda: framed_on_screen(x, dpy, window), proc, 20)
        left, top, width, height = inner
        title_bar = top - outer[1]
        if title_bar < 10:
            fail("the %s window has no title bar above it (frame %s, window %s)" % (name, outer, inner), proc)

        def status_bar_drawn():
            # The window repaints after it fitted itself: the status bar counts once it is drawn.
            _, _, rows = grab_rows(x, dpy, x.XDefaultRootWindow(dpy))
            border = status_bar_row(rows, left, width, top, height)
            if border is None:
                return None
            entry = [sum(rows[y][3 * c:3 * c + 3]) for y in range(border + 2, min(top + height, SCREEN[1]))
                     for c in range(left + 2, left + 160)]
            return border if entry and min(entry) <= STATUS_TEXT_DARKEST else None

        border = wait_until("the %s window's status bar with the board link's entry on the screen" % name,
                            status_bar_drawn, proc, 20)
        print("%s: frame %dx%d at %d,%d with a %d px title bar; window %dx%d; status bar from row %d" %
              (name, outer[2], outer[3], outer[0], outer[1], title_bar, width, height, border))
        return width, height

    return check


def main_window_at_start(x, xtest, program, env, artefacts, folder, admin_tool, name):
    """Starts the program with the settings asking for `name`'s main window at once, checks it and
    exits through the question."""
    subprocess.run([admin_tool, folder, "admin"], input=b"271828\n", check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "data", "config.xml"), "w") as f:
        f.write(CONFIG_MAIN % name)
    proc, log_path = start(program, env, artefacts, "e2e_small_at_start.log")
    dpy = x.XOpenDisplay(None)
    window, _, _ = wait_window(x, dpy, ("ZAVIX (%s)" % name).encode(), proc)
    width, height = whole_window_on_screen(x, name + " at start")(dpy, window, proc)
    shot(x, dpy, os.path.join(artefacts, "e2e_small_%s_at_start.png" % name), proc)
    answer_exit(x, xtest, dpy, window, proc)
    expect_clean_end(proc, log_path)
    x.XCloseDisplay(dpy)
    return width, height


CONFIG_BENCH = CONFIG_MAIN.replace('<test name="show">false</test>', '<test name="show">true</test>').replace(
    '<autoTest name="show">false</autoTest>', '<autoTest name="show">true</autoTest>')
START_BLUE = (0x34, 0x98, 0xDB)  # the round Start button's face


def start_button(rows, left, top, width, height):
    """The bounding box (left, top, right, bottom) on the screen of the pixels of the Start button's
    face inside the window's rectangle, or None when none is in sight."""
    face = bytes(START_BLUE)
    first, last = max(left, 0), min(left + width, SCREEN[0])
    found = None
    for y in range(max(top, 0), min(top + height, SCREEN[1])):
        line = rows[y]
        xs = []
        at = line.find(face, 3 * first, 3 * last)
        while at >= 0:
            if at % 3 == 0:
                xs.append(at // 3)
            at = line.find(face, at + 1, 3 * last)
        if xs:
            found = ((xs[0], y, xs[-1], y) if found is None else
                     (min(found[0], xs[0]), found[1], max(found[2], xs[-1]), y))
    return found


def test_window_on_screen(x, dpy, xtest, main_window, proc, artefacts, steps, title, shot_name):
    """Opens Test > Auto Test > the entry `steps` Down presses below Self Test and checks its window:
    framed, the frame wholly on the screen, the Start button's face whole in sight. Closes it again."""
    window, _, _ = open_auto_test(x, xtest, dpy, main_window, proc, steps, title.encode())

    def fitted():
        placed = framed_on_screen(x, dpy, window)
        if not placed:
            return None
        outer, inner = placed
        _, _, rows = grab_rows(x, dpy, x.XDefaultRootWindow(dpy))
        face = start_button(rows, *inner)
        # The face is the button's 80 px less its ring: whole when it is over 60 px both ways.
        if face is None or face[2] - face[0] < 60 or face[3] - face[1] < 60:
            return None
        return outer, inner, face

    outer, inner, face = wait_until("the %s window framed, on the screen, its Start button in sight" % title,
                                    fitted, proc, 20)
    print("%s: frame %dx%d at %d,%d; window %dx%d; Start button's face from %d,%d to %d,%d" %
          ((title, outer[2], outer[3], outer[0], outer[1], inner[2], inner[3]) + face))
    shot(x, dpy, os.path.join(artefacts, shot_name), proc)
    close_window(x, dpy, window)
    wait_until("the %s window closed" % title, lambda: not viewable(x, dpy, window), proc, 20)


def bench_windows_at_start(x, xtest, program, env, artefacts, folder, db_path, admin_tool, name):
    """Starts the program on `name`'s main window with the bench tests in the Test menu and the
    largest rule-row counts stored, and checks the power and sensitivity test windows."""
    subprocess.run([admin_tool, folder, "admin"], input=b"271828\n", check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "data", "config.xml"), "w") as f:
        f.write(CONFIG_BENCH % name)
    db = sqlite3.connect(db_path)
    (cid,) = db.execute("SELECT \"cid\" FROM \"chipsTable\" WHERE \"name\" = ?", (name,)).fetchone()
    counts = [(0xFEE0, 49, 7),  # power: Condition Count 8
              (0xFCE0, 1, 3), (0xFCE1, 1, 3)]  # sensitivity: Config Count 3, Reg Count 3
    db.executemany("INSERT INTO \"testTable\" VALUES (?, ?, ?, ?, '', '')", [(cid,) + c for c in counts])
    db.commit()
    db.close()
    proc, log_path = start(program, env, artefacts, "e2e_small_bench.log")
    dpy = x.XOpenDisplay(None)
    window, _, _ = wait_window(x, dpy, ("ZAVIX (%s)" % name).encode(), proc)
    whole_window_on_screen(x, name + " with bench tests")(dpy, window, proc)
    test_window_on_screen(x, dpy, xtest, window, proc, artefacts, 1, "Power Test", "e2e_small_power_8_rows.png")
    test_window_on_screen(x, dpy, xtest, window, proc, artefacts, 3, "Sensitivity Test",
                          "e2e_small_sensitivity_3_3.png")
    answer_exit(x, xtest, dpy, window, proc)
    expect_clean_end(proc, log_path)
    x.XCloseDisplay(dpy)


def main():
    program, artefacts, admin_tool = sys.argv[1:4]
    os.makedirs(artefacts, exist_ok=True)
    folder, db_path = throwaway_folder(program, "zavix-e2e-small-")
    x = load_x11()
    xtest = load_xtest()
    dpy = x.XOpenDisplay(None)
    if not dpy:
        fail("cannot open the X display %r" % os.environ.get("DISPLAY"))
    screen = (x.XDisplayWidth(dpy, 0), x.XDisplayHeight(dpy, 0))
    if screen != SCREEN:
        fail("the X screen is %dx%d, not %dx%d" % (screen + SCREEN))
    wm, settings = start_window_manager(x, dpy, artefacts)
    try:
        options_tab_first(db_path)
        env = dict(os.environ, ZAVIX_APP_FOLDER=folder)
        env.pop("QT_QPA_PLATFORM", None)
        for name, shot_name in (("WZ450", "e2e_small_WZ450.png"), ("WZ510", "e2e_small_WZ510_options.png")):
            width, height = open_chip_page(x, xtest, program, env, artefacts, db_path, name, shot_name,
                                           check=whole_window_on_screen(x, name))
            if width > SCREEN[0] or height > SCREEN[1]:
                fail("the %s main window (%dx%d) does not fit the %dx%d screen" % ((name, width, height) + SCREEN))
        main_window_at_start(x, xtest, program, env, artefacts, folder, admin_tool, "WZ450")
        bench_windows_at_start(x, xtest, program, env, artefacts, folder, db_path, admin_tool, "WZ450")
        print("PASS")
    finally:
        x.XCloseDisplay(dpy)
        wm.terminate()
        wm.wait()
        shutil.rmtree(settings, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
