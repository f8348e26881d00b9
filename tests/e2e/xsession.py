"""What the end-to-end runs share: an X server driven through libX11 and the XTest extension with
ctypes (windows by title, screenshots, keys, clicks, close requests) and the program's start and end."""
import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import time
import zlib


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


# Windows come and go while they are looked at: an X error about a window that has just gone must
# not end the run (Xlib's default handler exits).
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda dpy, event: 0)


def load_x11():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    x.XSetErrorHandler.restype = ctypes.c_void_p
    x.XSetErrorHandler(ctypes.cast(X_ERROR_HANDLER, ctypes.c_void_p))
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
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    return x


def find_windows(x, dpy, window, title, found):
    """Appends (window, width, height) of every viewable window below `window` titled `title`."""
    for w, name in named_windows(x, dpy, window):
        if name == title:
            attrs = XWindowAttributes()
            x.XGetWindowAttributes(dpy, w, ctypes.byref(attrs))
            found.append((w, attrs.width, attrs.height))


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


def screenshot(x, dpy, path, window=None):
    """A PNG of the window (the whole screen by default)."""
    w, h, rgb_rows = grab_rows(x, dpy, window or x.XDefaultRootWindow(dpy))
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
    left, top = window_origin(x, dpy, window)
    return left + attrs.width // 2, top + attrs.height // 2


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


def start(command, env, artefacts, log_name):
    """Starts the program (or a command list) with its output in the artefact folder."""
    log_path = os.path.join(artefacts, log_name)
    log = open(log_path, "w")
    proc = subprocess.Popen(command if isinstance(command, list) else [command], env=env, stdout=log, stderr=subprocess.STDOUT)
    log.close()
    return proc, log_path


def shot(x, dpy, path, proc, window=None):
    w, h, colours = screenshot(x, dpy, path, window)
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


def answer_exit(x, t, dpy, main_window, proc, seconds=10):
    """Closes the main window and answers its exit question with its default button (OK)."""
    close_window(x, dpy, main_window)
    box, _, _ = wait_window(x, dpy, b"Exit", proc, seconds)
    focus(x, t, dpy, box)
    press_keys(x, t, dpy, ["Return"])


def fail(message, proc=None):
    print("FAIL: " + message)
    if proc is not None and proc.poll() is None:
        # Asked first, so that a bench rig ends its program and removes its folder.
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    sys.exit(1)


def named_windows(x, dpy, top=None):
    """Every viewable window with a title (`top` and below it; the whole screen by default), as
    (window, title) pairs."""
    found = []

    def walk(window):
        name = ctypes.c_char_p()
        if x.XFetchName(dpy, window, ctypes.byref(name)) and name.value is not None:
            if viewable(x, dpy, window):
                found.append((window, name.value))
            x.XFree(name)
        for kid in children_of(x, dpy, window):
            walk(kid)

    walk(top or x.XDefaultRootWindow(dpy))
    return found


def window_origin(x, dpy, window):
    """The window's top left corner on the screen."""
    ax, ay, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x.XTranslateCoordinates(dpy, window, x.XDefaultRootWindow(dpy), 0, 0, ctypes.byref(ax), ctypes.byref(ay),
                            ctypes.byref(child))
    return ax.value, ay.value


def click(x, t, dpy, rx, ry):
    """A left click at a point of the screen."""
    t.XTestFakeMotionEvent(dpy, -1, rx, ry, 0)
    x.XFlush(dpy)
    time.sleep(0.2)
    t.XTestFakeButtonEvent(dpy, 1, 1, 0)
    t.XTestFakeButtonEvent(dpy, 1, 0, 0)
    x.XFlush(dpy)


KEY_NAMES = {"/": "slash", ".": "period", "-": "minus", "_": "Shift_L+minus", " ": "space", ":": "Shift_L+semicolon"}


def type_text(x, t, dpy, text):
    """Types text of letters, digits and the characters of KEY_NAMES (a US keyboard map)."""
    keys = []
    for ch in text:
        if ch in KEY_NAMES:
            keys.append(KEY_NAMES[ch])
        elif ch.isalpha() and ch.isupper():
            keys.append("Shift_L+" + ch.lower())
        elif ch.isalnum() and ch.isascii():
            keys.append(ch)
        else:
            raise ValueError("cannot type %r" % ch)
    press_keys(x, t, dpy, keys)


def wait_until(what, check, proc, seconds):
    """Polls check() until it gives a true value, which is returned; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        if proc.poll() is not None:
            fail("the program ended (%s) while waiting for %s" % (proc.returncode, what))
        time.sleep(0.2)
    fail("timed out waiting for " + what, proc)


def children_of(x, dpy, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_uint()
    if not x.XQueryTree(dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(count)):
        return []
    kids = [children[i] for i in range(count.value)]
    if children:
        x.XFree(children)
    return kids


def viewable(x, dpy, window):
    attrs = XWindowAttributes()
    x.XGetWindowAttributes(dpy, window, ctypes.byref(attrs))
    return attrs.map_state == 2  # IsViewable


def window_manager_running(x, dpy):
    """Whether a window manager holds the screen (it owns the selection WM_S0)."""
    return x.XGetSelectionOwner(dpy, x.XInternAtom(dpy, b"WM_S0", 0)) != 0


def outermost(x, dpy, window):
    """The window's ancestor right below the root: the window manager's frame once it has framed
    the window, else the window itself."""
    root = x.XDefaultRootWindow(dpy)
    while True:
        root_ret, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not x.XQueryTree(dpy, window, ctypes.byref(root_ret), ctypes.byref(parent), ctypes.byref(children),
                            ctypes.byref(count)):
            return window
        if children:
            x.XFree(children)
        if parent.value in (0, root):
            return window
        window = parent.value


def screen_rect(x, dpy, window):
    """(left, top, width, height) of the window on the screen, its X border included."""
    attrs = XWindowAttributes()
    x.XGetWindowAttributes(dpy, window, ctypes.byref(attrs))
    left, top = window_origin(x, dpy, window)
    border = attrs.border_width
    return left - border, top - border, attrs.width + 2 * border, attrs.height + 2 * border


def top_windows(x, dpy):
    """The viewable windows right below the root (menus and other popups included)."""
    return {w for w in children_of(x, dpy, x.XDefaultRootWindow(dpy)) if viewable(x, dpy, w)}


def menu_titles(x, dpy, window, band=(3, 17)):
    """The x centres (in the window) of the menu bar's titles, left to right: runs of columns with
    dark text pixels in the bar's band, apart by more than a letter gap."""
    width, _, rows = grab_rows(x, dpy, window)
    inked = [any(sum(rows[y][3 * c:3 * c + 3]) < 300 for y in range(*band)) for c in range(width)]
    runs = []
    for c, ink in enumerate(inked):
        if ink and runs and c - runs[-1][1] <= 6:
            runs[-1][1] = c
        elif ink:
            runs.append([c, c])
    return [(a + b) // 2 for a, b in runs]


def open_auto_test(x, t, dpy, main_window, proc, below_self_test, title):
    """Test > Auto Test > a test window: a click on the bar's fourth title (System, Operation, Devices,
    Test, ...) opens Test; Down twice reaches Auto Test (after Register Table, with no other entry
    shown between), Right opens its submenu with Self Test active, `below_self_test` Down presses
    reach the entry. Returns the new window titled `title` and its size."""
    focus(x, t, dpy, main_window)
    left, top = window_origin(x, dpy, main_window)
    titles = menu_titles(x, dpy, main_window)
    if len(titles) < 4:
        fail("the menu bar shows %d titles" % len(titles), proc)
    shown = top_windows(x, dpy)
    click(x, t, dpy, left + titles[3], top + 10)
    menu = wait_until("the Test menu", lambda: top_windows(x, dpy) - shown, proc, 20)
    press_keys(x, t, dpy, ["Down", "Down", "Right"])
    wait_until("the Auto Test submenu", lambda: top_windows(x, dpy) - shown - menu, proc, 20)
    press_keys(x, t, dpy, ["Down"] * below_self_test + ["Return"])
    return wait_window(x, dpy, title, proc, 30)
