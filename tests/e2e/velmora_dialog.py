#!/usr/bin/python3
"""The host add-on stand-in as the viewer meets it: its windows, the password typed as a user
types it, the decrypted log, and its end when another program asks its editor window to close.

    velmora_dialog.py VELMORA SEND_CLOSE_REQUEST PLAIN_LOG

Runs on the X display in $DISPLAY, without a window manager, in the sandbox of run-sandboxed
(HOME, the XDG folders and TMPDIR of its own). Needs xdotool, xprop and xwininfo.
"""

import os
import re
import stat
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30
PASSWORD = "open sesame"
TITLE = "Velmora - Password"


def fail(message):
    sys.exit("velmora_dialog: " + message)


def wait_for(what, check, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            fail("gave up waiting for " + what)
        time.sleep(0.05)


def run(*args):
    done = subprocess.run(list(args), capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


def windows_of_class(name):
    found = run("xdotool", "search", "--class", "^" + re.escape(name) + "$")
    return found.split() if found else []


def window_class(window):
    """The class part of WM_CLASS, or None when there is no such window."""
    found = re.search(r'^WM_CLASS\(STRING\) = "[^"]*", "([^"]*)"$',
                      run("xprop", "-id", window, "WM_CLASS") or "", re.M)
    return found.group(1) if found else None


def window_title(window):
    found = re.search(r'^_NET_WM_NAME\(UTF8_STRING\) = "(.*)"$',
                      run("xprop", "-id", window, "_NET_WM_NAME") or "", re.M)
    return found.group(1) if found else None


def map_state(window):
    """'IsViewable', 'IsUnMapped', ..., or None when the window does not exist."""
    found = re.search(r"Map State: (\w+)", run("xwininfo", "-id", window) or "")
    return found.group(1) if found else None


class Velmora:
    """One run of `velmora /LOG:...`, its standard error kept in a file."""

    def __init__(self, program, args, folder):
        self.errors = os.path.join(folder, "stderr-%d" % time.monotonic_ns())
        with open(self.errors, "w") as err:
            self.process = subprocess.Popen([program, *args], stderr=err)

    def said(self, text):
        with open(self.errors) as err:
            return text in err.read()

    def ended(self, what):
        try:
            return self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            fail("velmora did not end after " + what)

    def dialog(self):
        """The password dialog once it shows: checks its class and title."""
        window = wait_for("the password dialog", lambda: next(
            (w for w in windows_of_class("#32770") if map_state(w) == "IsViewable"), None))
        if window_title(window) != TITLE:
            fail("the dialog's title is %r, not %r" % (window_title(window), TITLE))
        if window_class(window) != "#32770":
            fail("the dialog's class is %r" % window_class(window))
        return window


def focus(window, what):
    """Gives the window the keyboard focus (a window just mapped may refuse it for a moment)."""
    wait_for("the focus on " + what, lambda: run("xdotool", "windowfocus", "--sync", window)
             is not None and run("xdotool", "getwindowfocus") == window)


def type_into(window, text):
    focus(window, "the dialog")
    run("xdotool", "type", "--delay", "10", text)
    run("xdotool", "key", "Return")


def main():
    velmora, send_close, plain_log = sys.argv[1:4]
    folder = tempfile.mkdtemp(prefix="velmora-e2e-")
    if subprocess.run([velmora, "--setup"], capture_output=True).returncode != 0:
        fail("velmora --setup failed")
    log = os.path.join(folder, "my log.ple")
    done = subprocess.run([velmora, "--encrypt", plain_log, log], input=PASSWORD + "\n",
                          capture_output=True, text=True)
    if done.returncode != 0:
        fail("velmora --encrypt failed: " + done.stderr)
    decrypted = os.path.join(os.environ["TMPDIR"], "my log {decrypted}.txt")

    print("velmora_dialog: a wrong password, then the right one", flush=True)
    # A wrong password, then the right one. The path has a blank, so it arrives in two arguments.
    host = Velmora(velmora, ["/LOG:" + os.path.join(folder, "my"), "log.ple"], folder)
    dialog = host.dialog()
    type_into(dialog, "not the password")
    wait_for("the dialog to refuse the password", lambda: host.said("Wrong password"))
    if map_state(dialog) != "IsViewable" or os.path.exists(decrypted):
        fail("a wrong password got past the dialog")
    type_into(dialog, PASSWORD)
    editor = wait_for("the editor window", lambda: next(
        (w for w in windows_of_class("Notepad") if map_state(w) == "IsViewable"), None))
    if window_class(editor) != "Notepad":
        fail("the editor's class is %r" % window_class(editor))
    if "{decrypted}.txt" not in (window_title(editor) or ""):
        fail("the editor's title is %r" % window_title(editor))
    if map_state(dialog) != "IsUnMapped":
        fail("the dialog should be hidden but still there, it is %r" % map_state(dialog))
    with open(decrypted, "rb") as got, open(plain_log, "rb") as want:
        if got.read() != want.read():
            fail("the decrypted log differs from the plain one")
    mode = stat.S_IMODE(os.stat(decrypted).st_mode)
    if mode != 0o600:
        fail("the decrypted log has mode %o" % mode)
    if subprocess.run([send_close, editor]).returncode != 0:
        fail("could not send the close request")
    status = host.ended("its editor window was asked to close")
    if status != 0:
        fail("velmora ended with status %d after its editor closed" % status)
    if map_state(dialog) is not None:
        fail("the dialog outlived the program")

    print("velmora_dialog: cancel", flush=True)
    # Cancel (Escape in the dialog) destroys the dialog and ends the program.
    host = Velmora(velmora, ["/LOG:" + log], folder)
    dialog = host.dialog()
    focus(dialog, "the dialog")
    run("xdotool", "key", "Escape")
    if host.ended("Cancel") != 1:
        fail("Cancel should end velmora with status 1")
    if map_state(dialog) is not None:
        fail("Cancel left the dialog's window behind")

    print("velmora_dialog: a plain log", flush=True)
    # A plain log is not one of its encrypted logs: the dialog says so, and Cancel ends.
    host = Velmora(velmora, ["/LOG:" + plain_log], folder)
    dialog = host.dialog()
    wait_for("the dialog to say it is no encrypted log",
             lambda: host.said("is not an encrypted log"))
    focus(dialog, "the dialog")
    run("xdotool", "key", "Escape")
    if host.ended("Cancel on a plain log") != 1:
        fail("Cancel should end velmora with status 1")
    print("velmora_dialog: passed")


if __name__ == "__main__":
    main()
