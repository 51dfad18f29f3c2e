#!/usr/bin/python3
"""The built viewer as a user starts it: it comes up on a log, and Alt+F4 closes it.

    start_and_close.py SKRIBO LOG
    start_and_close.py --installed BUILD LOG

Runs on the X display in $DISPLAY (the test runs it on a virtual display of its own, without a
window manager). The first form copies the program with its portable marker into a folder of its
own, as an unpacked copy would sit, so that its INI file lands there. The second installs the
build folder BUILD into a prefix of its own with `cmake --install` and runs the installed program
there: its INI file goes to $XDG_CONFIG_HOME/skribo, and nothing in the prefix changes, also when
the test runs as root. Needs xdotool and python3-pil.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import ImageGrab

TIMEOUT = 60


def fail(message):
    sys.exit("start_and_close: " + message)


def wait_for(what, check, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            fail("gave up waiting for " + what)
        time.sleep(0.1)


def xdotool(*args):
    done = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


def red_pixels_in_log_area(window):
    """How many pixels below the header are in the red of the log's second participant."""
    geometry = dict(
        line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).splitlines()
    )
    x, y = int(geometry["X"]), int(geometry["Y"])
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    image = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB")
    box = (x, y + 40, x + width, y + height - 25)  # between the header and the status bar
    area = image.crop(box)
    return sum(1 for r, g, b in area.getdata() if r > 150 and g < 80 and b < 80)


def tree(folder):
    """Every file under folder with its size and modification time."""
    found = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            status = os.lstat(path)
            found[os.path.relpath(path, folder)] = (status.st_size, status.st_mtime_ns)
    return found


def main():
    installed = sys.argv[1] == "--installed"
    args = sys.argv[2:] if installed else sys.argv[1:]
    log = os.path.abspath(args[1])
    folder = tempfile.mkdtemp(prefix="skribo-e2e-")
    if installed:
        done = subprocess.run(["cmake", "--install", args[0], "--prefix", folder],
                              capture_output=True, text=True)
        if done.returncode != 0:
            fail("cmake --install failed:\n" + done.stdout + done.stderr)
        program = os.path.join(folder, "bin", "skribo")
        ini = os.path.join(os.environ["XDG_CONFIG_HOME"], "skribo", "skribo.ini")
    else:
        program = os.path.join(folder, "skribo")
        shutil.copy2(args[0], program)
        shutil.copy2(os.path.join(os.path.dirname(args[0]), "skribo.portable"), folder)
        ini = os.path.join(folder, "skribo.ini")
    before = tree(folder)
    viewer = subprocess.Popen([program, log])
    try:
        window = wait_for(
            "the main window",
            lambda: (xdotool("search", "--onlyvisible", "--name", "^Velmora Skribo$") or "")
            .split("\n")[0],
        )
        # The log is shown: its red participant's lines appear in the log view.
        wait_for("the log to be shown", lambda: red_pixels_in_log_area(window) > 20)
        if viewer.poll() is not None:
            fail("the viewer ended by itself with status %d" % viewer.returncode)
        # Alt+F4 typed as a user types it, into the focused main window.
        if xdotool("windowfocus", "--sync", window) is None:
            fail("could not give the main window the focus")
        xdotool("key", "--clearmodifiers", "alt+F4")
        try:
            status = viewer.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            fail("Alt+F4 did not close the viewer")
        if status != 0:
            fail("the viewer ended with status %d" % status)
        # Closing saved the window's placement, as it does on every close: beside a portable
        # copy, in the user's folder for an installed one, which leaves its prefix as it was.
        if installed and tree(folder) != before:
            fail("the installed viewer changed its prefix: %s" % sorted(
                set(tree(folder).items()) ^ set(before.items())))
        if not os.path.exists(ini):
            fail("the viewer wrote no " + ini)
        text = open(ini, "rb").read().decode("utf-16")
        if "[position]" not in text or "WinState=" not in text:
            fail("the INI file holds no window placement:\n" + text)
        print("start_and_close: the viewer showed the log and closed on Alt+F4")
    finally:
        if viewer.poll() is None:
            viewer.kill()
            viewer.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
