#!/usr/bin/env python3
"""End-to-end start of the real program on an X server (run under tests/e2e/with-xvfb.sh).

    e2e_start.py <ZAVIX program> <artefact folder> <source folder> <zavix-admin tool>

Builds a throw-away application folder (the shipped database beside the program plus the shell's
fixture chips, an older "software_ver", no config.xml, no update server) and starts ZAVIX on it
through ZAVIX_APP_FOLDER, twice:

1. the chip selection window appears; a screenshot of the screen goes into the artefact folder; the
   window is asked to close the way a window manager would (WM_DELETE_WINDOW) and the program ends
   by itself with exit code 0;
2. the user selects the second chip with the keyboard (Tab to the table, Down) and double-clicks it;
   its main window appears with the chip's page (second screenshot); closing it asks "Exit", Return
   answers "OK", and the program ends with exit code 0 while its device threads still run;
3. each model page (PAGE_CHIPS: receivers, encoder transmitters, packet transceivers) is picked the
   same way in the chip selection and its page opens from the shipped rows (a screenshot per page)
   without an item missing from the page;
4. with the administrator's settings (admin.ini written by the installation tool) asking for the
   main window of the last chip, the program opens that chip's main window directly.

Talks to the X server through libX11 and the XTest extension with ctypes: no further tools.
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
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_ulong)]
    x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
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


def grab_rows(x, dpy, window):
    """The window's pixels as RGB rows."""
    attrs = XWindowAttributes()
    x.XGetWindowAttributes(dpy, window, ctypes.byref(attrs))
    image = x.XGetImage(dpy, window, 0, 0, attrs.width, attrs.height, 0xFFFFFFFF, 2)  # ZPixmap
    if not image:
        raise RuntimeError("XGetImage failed")
    img = image.contents
    if img.bits_per_pixel != 32:
        raise RuntimeError("unexpected %d bits per pixel" % img.bits_per_pixel)
    raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
    rows = []
    for y in range(img.height):
        line = raw[y * img.bytes_per_line:y * img.bytes_per_line + img.width * 4]
        rgb = bytearray(img.width * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    return img.width, img.height, rows


def highlighted_row(x, dpy, window):
    """Middle y of the band of rows drawn in the selection colour (blue dominating), or None."""
    width, height, rows = grab_rows(x, dpy, window)
    hits = []
    for y, rgb in enumerate(rows):
        blue = sum(1 for i in range(0, width * 3, 3 * 4) if rgb[i + 2] > rgb[i] + 60 and rgb[i + 2] > 150)
        if blue > width // 8:
            hits.append(y)
    return (hits[0] + hits[-1]) // 2 if hits else None


def screenshot(x, dpy, path):
    w, h, rgb_rows = grab_rows(x, dpy, x.XDefaultRootWindow(dpy))
    distinct = set()
    for y in range(0, h, 16):
        distinct.update(rgb_rows[y][i:i + 3] for i in range(0, len(rgb_rows[y]), 48))
    rows = [b"\x00" + r for r in rgb_rows]

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))
    return w, h, len(distinct)


def load_xtest():
    t = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    return t


def window_centre(x, dpy, window):
    attrs = XWindowAttributes()
    x.XGetWindowAttributes(dpy, window, ctypes.byref(attrs))
    ax, ay, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x.XTranslateCoordinates(dpy, window, x.XDefaultRootWindow(dpy), 0, 0, ctypes.byref(ax), ctypes.byref(ay),
                            ctypes.byref(child))
    return ax.value + attrs.width // 2, ay.value + attrs.height // 2


def focus(x, t, dpy, window):
    # No window manager runs here: give the window the input focus as one would, and keep the
    # pointer over it.
    cx, cy = window_centre(x, dpy, window)
    t.XTestFakeMotionEvent(dpy, -1, cx, cy, 0)
    x.XSetInputFocus(dpy, window, 2, 0)  # RevertToParent, CurrentTime
    x.XFlush(dpy)
    time.sleep(0.5)


def press_keys(x, t, dpy, names):
    # "Control_L+Tab" holds the first key while the second is typed.
    for name in names:
        codes = [x.XKeysymToKeycode(dpy, x.XStringToKeysym(part.encode())) for part in name.split("+")]
        for code in codes:
            t.XTestFakeKeyEvent(dpy, code, 1, 0)
        for code in reversed(codes):
            t.XTestFakeKeyEvent(dpy, code, 0, 0)
        x.XFlush(dpy)
        time.sleep(0.15)


def wait_window(x, dpy, title, proc, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            fail("ZAVIX ended early with %s while waiting for %r" % (proc.returncode, title))
        found = []
        find_windows(x, dpy, x.XDefaultRootWindow(dpy), title, found)
        if found:
            return found[0]
        time.sleep(0.2)
    fail("no window %r appeared" % title, proc)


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


def start(program, env, artefacts, log_name):
    log_path = os.path.join(artefacts, log_name)
    log = open(log_path, "w")
    proc = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    return proc, log_path


def shot(x, dpy, path, proc):
    w, h, colours = screenshot(x, dpy, path)
    print("screenshot %s (%dx%d, %d sampled colours)" % (path, w, h, colours))
    if colours < 3:
        fail("the screenshot is blank", proc)


def expect_clean_end(proc, log_path):
    try:
        rc = proc.wait(timeout=15)
    except subprocess.TimeoutExpired:
        fail("ZAVIX did not end after its last window closed", proc)
    output = open(log_path, errors="replace").read()
    if rc != 0:
        fail("ZAVIX ended with exit code %d:\n%s" % (rc, output))
    if "Destroyed while thread is still running" in output:
        fail("a thread was still running at exit:\n" + output)


def fail(message, proc=None):
    print("FAIL: " + message)
    if proc is not None and proc.poll() is None:
        proc.kill()
        proc.wait()
    sys.exit(1)


# The model pages, each picked in the chip selection and opened from the shipped rows.
PAGE_CHIPS = [
    "WZ440", "WZ460",  # receivers
    "WZ450", "WZ452", "WZ470", "WZ471",  # encoder transmitters
    "WZ420", "WZ421", "WZ500", "WZ800",  # packet transceivers, design A
    "WZ510", "WZ810",  # packet transceivers, design B
]

def open_chip_page(x, xtest, program, env, artefacts, db_path, name):
    """Picks the chip `name` in the chip selection (Tab to the table, Down to its row, double click),
    waits for its main window, takes a screenshot of the page and exits through the question."""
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
    # Tab to the table; Down selects the second row, so the first row is Down then Up.
    press_keys(x, xtest, dpy, ["Tab", "Tab", "Tab", "Tab"] + (["Down"] * row if row else ["Down", "Up"]))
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
    shot(x, dpy, os.path.join(artefacts, "e2e_page_%s.png" % name), proc)
    close_window(x, dpy, main_window)
    box, _, _ = wait_window(x, dpy, b"Exit", proc, 10)
    focus(x, xtest, dpy, box)
    press_keys(x, xtest, dpy, ["Return"])
    expect_clean_end(proc, log_path)
    x.XCloseDisplay(dpy)
    output = open(log_path, errors="replace").read()
    if "EditItems not find" in output:
        fail("the %s page asked for an item its rows do not have:\n%s" % (name, output))
    print("run 3: %s picked, its page shown (%dx%d) from the shipped rows, ended cleanly" % (name, width, height))


def main():
    program, artefacts, source, admin_tool = sys.argv[1:5]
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
        # Tab to the table, Down selects the second row; then a double click on that row.
        press_keys(x, xtest, dpy, ["Tab", "Tab", "Tab", "Tab", "Down"])
        time.sleep(0.5)
        row_y = highlighted_row(x, dpy, window)
        if row_y is None:
            fail("no row of the chip table is selected after Tab and Down", proc)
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
        close_window(x, dpy, main_window)
        box, _, _ = wait_window(x, dpy, b"Exit", proc, 10)
        focus(x, xtest, dpy, box)
        press_keys(x, xtest, dpy, ["Return"])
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
        close_window(x, dpy, main_window)
        box, _, _ = wait_window(x, dpy, b"Exit", proc, 10)
        focus(x, xtest, dpy, box)
        press_keys(x, xtest, dpy, ["Return"])
        expect_clean_end(proc, log_path)
        x.XCloseDisplay(dpy)
        print("run 4: the settings' main flag opened %s directly, ended cleanly" % third)
        print("PASS")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
