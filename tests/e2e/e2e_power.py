#!/usr/bin/env python3
"""End-to-end power test of the real program on the bench rig (run under tests/e2e/with-xvfb.sh).

    e2e_power.py <zavix-benchrig> <ZAVIX program> <artefact folder>

The rig starts the simulated board, analyzer and ammeter and ZAVIX on its throw-away application
folder, which opens the main window of chip ZX101 with the power test's two stored rule rows
(Reg1A 0..1, Reg1B 0x10..0x12: six points). Then, as a user would:

1. once the rig says the board, the ammeter and the analyzer have been reached, the Test menu is
   opened with a click on its title in the menu bar and walked with the keyboard to Auto Test >
   Power Test;
2. the Power Test window's default button (Start) is pressed with Return; the rig's record shows
   the run's board frames (per point IDLE, the two register values, Tx Carrier) and the analyzer's
   and ammeter's readings;
3. after the run, a screenshot of the finished test window goes into the artefact folder; Export writes the
   result table to a workbook (its path typed into the file chooser) that openpyxl reads back; Start
   stored the rule cells in their base in the rig's database;
4. with the measuring wait of the stored settings raised to seconds, a second Power Test window is
   opened and started, and Escape is pressed while the first point waits: the window goes, the
   program stays, the board gets nothing after the interrupted point, and a third Power Test window
   opens from the menu;
5. closing the main window and answering the exit question ends ZAVIX and with it the rig, cleanly.
"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (answer_exit, click, close_window, fail, focus, grab_rows, load_x11, load_xtest,  # noqa: E402
                      named_windows, open_auto_test, press_keys, shot, start, type_text, wait_until, wait_window,
                      window_origin)

CHIP = "ZX101"
HEADER = ["Reg1A", "Reg1B", "Freq(MHz)", "Power(dBm)", "I(mA)"]
POINTS = [(0, 0x10), (1, 0x10), (0, 0x11), (1, 0x11), (0, 0x12), (1, 0x12)]


def point_frames(a, b):
    """IDLE, the register values, Tx Carrier: one point as the board receives it."""
    return ["2|c:04", "2|101a:%02x 101b:%02x" % (a, b), "2|c:0a"]


def point_row(a, b):
    return ["Reg1A = 0x%02X" % a, "Reg1B = 0x%02X" % b, "433.92", "-12.5", "12.3"]


def rig_line(log_path, prefix):
    """The rest of the rig's first output line starting with `prefix`, or None."""
    with open(log_path, errors="replace") as f:
        for line in f:
            if line.startswith("rig: " + prefix):
                return line[len("rig: " + prefix):].strip() or True
    return None


def read_record(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def run_frames(record):
    """The frames from the run's first IDLE on (the link's handshakes come before)."""
    frames = record["board"]["frames"]
    return frames[frames.index("2|c:04"):] if "2|c:04" in frames else []


def readings(commands, query):
    return sum(1 for c in commands if c == query)


def main():
    rig, program, artefacts = sys.argv[1:4]
    os.makedirs(artefacts, exist_ok=True)
    record_path = os.path.join(artefacts, "e2e_power_record.json")
    if os.path.exists(record_path):
        os.remove(record_path)
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)  # the real X server, not offscreen
    x = load_x11()
    xtest = load_xtest()
    proc, log_path = start([rig, "--record", record_path, program], env, artefacts, "e2e_power.log")
    dpy = x.XOpenDisplay(None)
    if not dpy:
        fail("cannot open the X display %r" % os.environ.get("DISPLAY"), proc)

    folder = wait_until("the rig's folder", lambda: rig_line(log_path, "folder "), proc, 30)
    main_window, width, height = wait_window(x, dpy, ("ZAVIX (%s)" % CHIP).encode(), proc, 60)
    for device in ("board", "ammeter", "analyzer"):
        wait_until("the %s to be reached" % device, lambda: rig_line(log_path, device + " connected"), proc, 90)
    print("rig folder %s; main window %dx%d; board, ammeter and analyzer reached" % (folder, width, height))

    # 1. Test > Auto Test > Power Test.
    dialog, dw, dh = open_auto_test(x, xtest, dpy, main_window, proc, 1, b"Power Test")
    print("Power Test window %dx%d opened from the menu" % (dw, dh))

    # 2. Start (the window's default button) and wait for the six points.
    expected_frames = [f for a, b in POINTS for f in point_frames(a, b)]
    focus(x, xtest, dpy, dialog)
    press_keys(x, xtest, dpy, ["Return"])

    def run_done():
        record = read_record(record_path)
        if not record:
            return None
        frames = run_frames(record)
        ammeter = record["ammeter"]["commands"]
        if len(frames) >= len(expected_frames) and readings(ammeter, "READ?") >= len(POINTS):
            return record
        return None

    record = wait_until("the six points of the run", run_done, proc, 120)
    frames = run_frames(record)
    if frames != expected_frames:
        fail("the board received\n  %s\ninstead of\n  %s" % (frames, expected_frames), proc)
    # After their identification, the instruments got exactly the run's readings.
    analyzer = record["analyzer"]["commands"]
    per_point = [":CALC:MARK1:MAX", ":CALC:MARK1:X?", ":CALC:MARK1:MAX", ":CALC:MARK1:Y?"]
    if analyzer[:1] != ["*IDN?"] or analyzer[1:] != per_point * len(POINTS):
        fail("the analyzer got %s" % analyzer, proc)
    ammeter = record["ammeter"]["commands"]
    if ammeter[:1] != ["*IDN?"] or ammeter[1:] != ["FUNCtion:RANGe:VALue?", "READ?"] * len(POINTS):
        fail("the ammeter got %s" % ammeter, proc)
    print("run: the board got %d frames, the analyzer %d commands, the ammeter %d" %
          (len(frames), len(analyzer), len(ammeter)))

    # 3. The finished window; Export into the rig's folder, read back by openpyxl.
    db = sqlite3.connect(os.path.join(folder, "data", "zavix.db"))

    def stored_values():
        # Start saves the rule cells, each in its base (the fixture rows had no text).
        rows = {eid: (data, text) for eid, data, text in db.execute(
            "SELECT \"eid\", \"data\", \"dataString\" FROM \"testTable\" WHERE \"cid\" = 101 AND \"eid\" IN "
            "(65029, 65045)").fetchall()}
        return rows if rows == {65029: (1, "0x01"), 65045: (0x12, "0x12")} else None

    wait_until("the rule cells stored in their base", stored_values, proc, 30)
    db.close()
    shot(x, dpy, os.path.join(artefacts, "e2e_power_test.png"), proc, dialog)
    workbook = os.path.join(folder, "power.xlsx")
    focus(x, xtest, dpy, dialog)
    before = {w for w, _ in named_windows(x, dpy)}
    # Export is the lowest of the buttons at the window's right edge: its lower edge is the first
    # line darker than the background above the window's bottom on a column through the buttons. The
    # run has returned once its label is drawn in the enabled text colour.
    dleft, dtop = window_origin(x, dpy, dialog)
    column = dw - 50

    def export_button():
        _, rows_h, rows = grab_rows(x, dpy, dialog)
        edge = next((y for y in range(rows_h - 4, rows_h // 2, -1)
                     if sum(rows[y][3 * column:3 * column + 3]) < 600), None)
        if edge is None:
            return None
        darkest = min(sum(rows[y][3 * c:3 * c + 3]) for y in range(edge - 18, edge) for c in range(column - 25,
                                                                                                  column + 25))
        return edge if darkest < 200 else None

    edge = wait_until("an enabled Export button at the window's lower right", export_button, proc, 30)
    click(x, xtest, dpy, dleft + column, dtop + edge - 8)
    chooser = wait_until("the file chooser", lambda: [w for w, name in named_windows(x, dpy)
                                                      if w not in before and name.startswith(b"Please choose")],
                         proc, 30)[0]
    focus(x, xtest, dpy, chooser)
    press_keys(x, xtest, dpy, ["Control_L+a"])
    type_text(x, xtest, dpy, workbook)
    press_keys(x, xtest, dpy, ["Return"])
    wait_until("the exported workbook", lambda: os.path.exists(workbook), proc, 60)

    sheet = wait_until("a readable workbook", lambda: oracle_sheet(workbook, "Sheet1"), proc, 30)
    expected = [HEADER] + [point_row(a, b) for a, b in POINTS]
    table = [[cell_text(sheet, "%s%d" % (chr(ord("A") + c), r + 1)) for c in range(len(HEADER))]
             for r in range(len(expected))]
    if table != expected or "A%d" % (len(expected) + 1) in sheet:
        fail("the exported table is\n  %s\ninstead of\n  %s\n(cells %s)" % (table, expected, sorted(sheet)), proc)
    shutil.copy(workbook, os.path.join(artefacts, "e2e_power.xlsx"))
    print("export: %d result rows read back by openpyxl" % (len(table) - 1))

    # Close the export's progress window and the test window, each once the one before has gone.
    for windows in ([w for w, _ in named_windows(x, dpy) if w not in before], [dialog]):
        for w in windows:
            close_window(x, dpy, w)
        wait_until("closed windows", lambda: not {w for w, _ in named_windows(x, dpy)} & set(windows), proc, 20)

    # 4. Escape while a run waits: the measuring wait becomes 3 s, checked.
    db = sqlite3.connect(os.path.join(folder, "data", "zavix.db"))
    db.execute("UPDATE \"testTable\" SET \"enable\" = 1, \"data\" = 3000 WHERE \"cid\" = 101 AND \"eid\" = %d"
               % 0xFEF6)
    db.commit()
    db.close()
    frames_before = len(read_record(record_path)["board"]["frames"])
    dialog, _, _ = open_auto_test(x, xtest, dpy, main_window, proc, 1, b"Power Test")
    focus(x, xtest, dpy, dialog)
    press_keys(x, xtest, dpy, ["Return"])

    def first_point_sent():
        frames = read_record(record_path)["board"]["frames"][frames_before:]
        return frames if "2|c:0a" in frames else None

    wait_until("the second run's first point", first_point_sent, proc, 30)
    focus(x, xtest, dpy, dialog)
    press_keys(x, xtest, dpy, ["Escape"])
    wait_until("the test window gone after Escape", lambda: dialog not in {w for w, _ in named_windows(x, dpy)},
               proc, 20)
    sent = read_record(record_path)["board"]["frames"][frames_before:]
    # The run stopped in its wait: nothing of a next point reached the board.
    time.sleep(4)
    after = read_record(record_path)["board"]["frames"][frames_before:]
    if proc.poll() is not None or after != sent or after.count("2|c:04") != 1:
        fail("after Escape the board got %s (program running: %s)" % (after, proc.poll() is None), proc)
    dialog, _, _ = open_auto_test(x, xtest, dpy, main_window, proc, 1, b"Power Test")
    print("Escape during a run: the window closed, the board got %s, a new Power Test window opened" % after)
    close_window(x, dpy, dialog)
    wait_until("the new test window closed", lambda: dialog not in {w for w, _ in named_windows(x, dpy)}, proc, 20)

    # 5. Close the main window and answer the exit question.
    answer_exit(x, xtest, dpy, main_window, proc, 20)
    try:
        rc = proc.wait(timeout=30)
    except Exception:
        fail("the rig did not end after ZAVIX's last window closed", proc)
    output = open(log_path, errors="replace").read()
    if rc != 0 or "rig: zavix ended (exit code 0)" not in output:
        fail("the rig ended with %d:\n%s" % (rc, output))
    if "Destroyed while thread is still running" in output:
        fail("a thread was still running at exit:\n" + output)
    final = read_record(record_path)
    if not final or final["zavix"] != {"running": False, "exitCode": 0}:
        fail("the final record says %r" % (final and final["zavix"]))
    x.XCloseDisplay(dpy)
    print("PASS")


def oracle_sheet(path, name):
    """The cells of a sheet as openpyxl reads them (tests/support/xlsx_oracle.py on the system's
    interpreter, which carries the packaged openpyxl), or None while the file cannot be read."""
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else "python3"
    oracle = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "xlsx_oracle.py")
    done = subprocess.run([python, oracle, "dump", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        return None
    for sheet in json.loads(done.stdout)["sheets"]:
        if sheet["name"] == name:
            return sheet["cells"]
    return None


def cell_text(cells, ref):
    value = cells.get(ref, {}).get("v")
    return "" if value is None else str(value)


if __name__ == "__main__":
    main()
