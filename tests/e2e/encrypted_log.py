#!/usr/bin/python3
"""Encrypted logs end to end: the real viewer opens a .ple log through the real host add-on
stand-in, and the password is typed into the stand-in's dialog as a user types it.

    encrypted_log.py SCENARIO none|openbox SKRIBO VELMORA X11_HELPER SEND_CLOSE_REQUEST PLAIN_LOG

Runs on the X display in $DISPLAY, in the sandbox of run-sandboxed (HOME, the XDG folders and
TMPDIR of its own); with "openbox" a window manager runs as well. Error boxes are read through
their Ctrl+C text. Needs xdotool, xprop, xwininfo, openbox and python3-pil.
"""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time

from PIL import ImageGrab

TIMEOUT = 60
PASSWORD = "open sesame"
TITLE = "Velmora Skribo"
NOT_SET_UP = "Couldn't find Velmora executable."
NO_LANGUAGE_FILE = "Couldn't find Velmora directory."
NO_DIALOG_TITLE = "Couldn't find Velmora language file."
BUSY = "another encrypted log has been opened and that Velmora is waiting"


def fail(message):
    sys.exit("encrypted_log: " + message)


def poll(check, timeout):
    """The first true result of check within timeout seconds, or None."""
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(0.05)


def wait_for(what, check, timeout=TIMEOUT, state=None):
    """Polls check until it is true; on giving up, state() says what the display held."""
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > deadline:
            fail("gave up waiting for " + what + ("\n" + state() if state else ""))
        time.sleep(0.05)


def run(*args):
    done = subprocess.run(list(args), capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


def search(*args):
    found = run("xdotool", "search", *args)
    return found.split() if found else []


def map_state(window):
    """'IsViewable', 'IsUnMapped', ..., or None when the window does not exist."""
    found = re.search(r"Map State: (\w+)", run("xwininfo", "-id", window) or "")
    return found.group(1) if found else None


def visible_of_class(name):
    return [w for w in search("--class", "^" + re.escape(name) + "$") if map_state(w) == "IsViewable"]


def is_transient(window):
    return "window id #" in (run("xprop", "-id", window, "WM_TRANSIENT_FOR") or "")


def has_focus(window):
    """The window has the keyboard focus (without a window manager) or is the active one."""
    return window in (run("xdotool", "getwindowfocus"), run("xdotool", "getactivewindow"))


def focus(window, what):
    """Gives the window the keyboard focus (a window just mapped may refuse it for a moment)."""
    def give():
        run("xdotool", "windowactivate", "--sync", window)
        run("xdotool", "windowfocus", "--sync", window)
        return has_focus(window)
    wait_for("the focus on " + what, give)


def red_pixels(window):
    """How many pixels below the header are in the red of the log's second participant."""
    geometry = dict(line.split("=", 1) for line in
                    (run("xdotool", "getwindowgeometry", "--shell", window) or "").splitlines())
    if "X" not in geometry:
        return 0
    x, y = int(geometry["X"]), int(geometry["Y"])
    width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
    area = ImageGrab.grab(xdisplay=os.environ["DISPLAY"]).convert("RGB").crop(
        (x, y + 40, x + width, y + height - 25))
    return sum(1 for r, g, b in area.getdata() if r > 150 and g < 80 and b < 80)


class Test:
    def __init__(self, argv):
        self.scenario, self.mode = argv[0], argv[1]
        self.skribo, self.velmora, self.helper, self.send_close, self.plain = argv[2:7]
        self.folder = tempfile.mkdtemp(prefix="skribo-e2e-")
        self.program_folder = os.path.join(self.folder, "program")
        os.mkdir(self.program_folder)
        self.program = os.path.join(self.program_folder, "skribo")
        shutil.copy2(self.skribo, self.program)
        # With its marker, as an unpacked portable copy: its plain copies go beside it.
        shutil.copy2(os.path.join(os.path.dirname(self.skribo), "skribo.portable"),
                     self.program_folder)
        self.env = dict(os.environ)
        self.processes = []
        self.wm = None

    def start_window_manager(self):
        self.wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file",
                                    "/etc/xdg/openbox/rc.xml"], stderr=subprocess.DEVNULL)
        if subprocess.run([self.helper, "await-wm"]).returncode != 0:
            fail("openbox did not start")

    def setup_host(self):
        if subprocess.run([self.velmora, "--setup"], capture_output=True).returncode != 0:
            fail("velmora --setup failed")

    def language_file(self):
        return os.path.join(os.environ["XDG_DATA_HOME"], "velmora", "Language", "English.ini")

    def encrypt(self, name):
        log = os.path.join(self.folder, name)
        done = subprocess.run([self.velmora, "--encrypt", self.plain, log],
                              input=PASSWORD + "\n", capture_output=True, text=True)
        if done.returncode != 0:
            fail("velmora --encrypt failed: " + done.stderr)
        return log

    def start_viewer(self, log):
        """Starts the viewer on log; its standard error, the stand-in's too, goes to a file."""
        errors = os.path.join(self.folder, "stderr-%d" % len(self.processes))
        with open(errors, "w") as err:
            viewer = subprocess.Popen([self.program, log], stderr=err, env=self.env)
        viewer.errors = errors
        self.processes.append(viewer)
        viewer.window = wait_for("the main window", lambda: next(
            (w for w in search("--all", "--onlyvisible", "--pid", str(viewer.pid), "--name",
                               "^" + TITLE + "$") if not is_transient(w)), None))
        return viewer

    def said(self, viewer, text):
        with open(viewer.errors) as err:
            return text in err.read()

    def dialog(self):
        return wait_for("the password dialog", lambda: next(iter(visible_of_class("#32770")), None))

    def stand_in_messages(self):
        """How many messages the stand-in has written to the viewers' error output."""
        count = 0
        for name in os.listdir(self.folder):
            if name.startswith("stderr-"):
                with open(os.path.join(self.folder, name), errors="replace") as err:
                    count += err.read().count("velmora: ")
        return count

    def type_password(self, dialog, password):
        """Types the password and Return until the dialog answers: it hides, or it says something.
        Under load a key can reach the dialog before its field has the focus and be lost, so an
        unanswered try is typed again over whatever the field holds."""
        said = self.stand_in_messages()

        def attempt():
            focus(dialog, "the password dialog")
            run("xdotool", "key", "ctrl+a")
            run("xdotool", "type", "--delay", "10", password)
            run("xdotool", "key", "Return")
            return poll(lambda: map_state(dialog) != "IsViewable" or
                        self.stand_in_messages() > said, 5)
        wait_for("the dialog to answer the password", attempt)

    def answer_box(self, viewer, message):
        """Waits for the viewer's error box, checks its message and answers it with Enter."""
        box = wait_for("the error box", lambda: next(
            (w for w in search("--all", "--onlyvisible", "--pid", str(viewer.pid), "--name",
                               "^" + TITLE + "$") if is_transient(w)), None))
        focus(box, "the error box")
        # Ctrl+C puts the box's text on the clipboard, as on the system it was made for.
        run("xdotool", "key", "ctrl+c")
        text = wait_for("the box's text on the clipboard",
                        lambda: run(self.helper, "clipboard"), timeout=10)
        if message not in text:
            fail("the box says %r, not %r" % (text, message))
        run("xdotool", "key", "Return")
        wait_for("the box to close", lambda: map_state(box) != "IsViewable")

    def wait_shown(self, viewer):
        """Waits for the log's colours in the main window. The screen is read where the window
        is, so the window is brought forward first: under a window manager the stand-in's
        windows, or the focus they hand back, can leave another window above it."""
        def shown():
            run("xdotool", "windowactivate", viewer.window)
            return red_pixels(viewer.window) > 20
        wait_for("the log to be shown", shown, state=lambda: self.host_state() + "\n" +
                 self.viewer_state(viewer))

    def viewer_state(self, viewer):
        """The viewer's window with its geometry, the active window, and the visible windows."""
        lines = ["viewer window %s geometry %s active %s" % (
            viewer.window, run("xdotool", "getwindowgeometry", viewer.window),
            run("xdotool", "getactivewindow"))]
        for window in search("--onlyvisible", "--name", "."):
            lines.append("visible %s %r" % (window, run("xdotool", "getwindowname", window)))
        return "\n".join(lines)

    def plain_copy(self, log):
        name = os.path.splitext(os.path.basename(log))[0] + " {decrypted}.tmp"
        return os.path.join(self.program_folder, name)

    def check_copy(self, log):
        copy = self.plain_copy(log)
        with open(copy, "rb") as got, open(self.plain, "rb") as want:
            if got.read() != want.read():
                fail("the plain copy differs from the log's text")
        mode = stat.S_IMODE(os.stat(copy).st_mode)
        if mode != 0o600:
            fail("the plain copy has mode %o" % mode)
        return os.stat(copy)

    def close_viewer(self, viewer):
        """Asks the main window to close as its close box does; it must end well and soon."""
        if subprocess.run([self.send_close, viewer.window]).returncode != 0:
            fail("could not send the close request")
        try:
            status = viewer.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            fail("the viewer did not close")
        if status != 0:
            fail("the viewer ended with status %d" % status)

    def host_state(self):
        """The stand-in's windows and processes, and what the programs wrote to standard error."""
        lines = []
        for name in ("#32770", "Notepad"):
            for window in search("--class", "^" + re.escape(name) + "$"):
                lines.append("window %s class %s state %s title %r pid %s" % (
                    window, name, map_state(window), run("xdotool", "getwindowname", window),
                    run("xdotool", "getwindowpid", window)))
        lines.append(run("ps", "-eo", "pid,ppid,stat,etime,args") or "")
        for name in sorted(os.listdir(self.folder)):
            if name.startswith("stderr-"):
                with open(os.path.join(self.folder, name), errors="replace") as err:
                    lines.append("%s:\n%s" % (name, err.read()))
        return "\n".join(lines)

    def no_host_windows(self):
        wait_for("no window of the stand-in",
                 lambda: not visible_of_class("#32770") and not visible_of_class("Notepad"),
                 state=self.host_state)

    def finish(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        if self.wm:
            self.wm.kill()
            self.wm.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def right_password(t):
    log = t.encrypt("my log.ple")
    viewer = t.start_viewer(log)
    t.type_password(t.dialog(), PASSWORD)
    t.wait_shown(viewer)
    t.check_copy(log)
    # The viewer closed the editor window, and so the stand-in ended.
    t.no_host_windows()
    t.close_viewer(viewer)
    if os.path.exists(t.plain_copy(log)):
        fail("the plain copy outlived the viewer")


def cancel(t):
    log = t.encrypt("my log.ple")
    viewer = t.start_viewer(log)
    dialog = t.dialog()
    focus(dialog, "the password dialog")
    run("xdotool", "key", "Escape")
    wait_for("the dialog to go", lambda: map_state(dialog) is None)
    if os.path.exists(t.plain_copy(log)):
        fail("a cancelled log left a plain copy")
    t.close_viewer(viewer)


def wrong_then_right(t):
    log = t.encrypt("my log.ple")
    viewer = t.start_viewer(log)
    dialog = t.dialog()
    t.type_password(dialog, "not the password")
    wait_for("the dialog to refuse the password", lambda: t.said(viewer, "Wrong password"))
    if map_state(dialog) != "IsViewable":
        fail("the dialog went after a wrong password")
    t.type_password(dialog, PASSWORD)
    t.wait_shown(viewer)
    t.check_copy(log)
    t.close_viewer(viewer)


def second_log_while_waiting(t):
    first = t.start_viewer(t.encrypt("first.ple"))
    dialog = t.dialog()
    # Another log opened in a second viewer (as from the file manager) finds the host busy.
    second = t.start_viewer(t.encrypt("second.ple"))
    t.answer_box(second, BUSY)
    wait_for("the first dialog to come forward", lambda: has_focus(dialog))
    if visible_of_class("#32770") != [dialog]:
        fail("a second stand-in was started: %r" % visible_of_class("#32770"))
    t.close_viewer(second)
    # The first log goes on as if nothing had happened.
    t.type_password(dialog, PASSWORD)
    t.wait_shown(first)
    t.check_copy(os.path.join(t.folder, "first.ple"))
    t.close_viewer(first)


def error_box(message):
    def scenario(t):
        viewer = t.start_viewer(t.encrypt("my log.ple"))
        t.answer_box(viewer, message)
        if visible_of_class("#32770"):
            fail("the stand-in was started")
        t.close_viewer(viewer)
    return scenario


def editor_never_opens(t):
    t.env["VELMORA_NO_EDITOR"] = "1"
    log = t.encrypt("my log.ple")
    viewer = t.start_viewer(log)
    dialog = t.dialog()
    t.type_password(dialog, PASSWORD)
    wait_for("the dialog to hide", lambda: map_state(dialog) == "IsUnMapped")
    hidden = time.monotonic()
    t.wait_shown(viewer)
    waited = time.monotonic() - hidden
    # The viewer gave the editor window its 5 s before it showed the copy.
    if waited < 4.5:
        fail("the copy was shown %.1f s after the password, before the editor wait ended" % waited)
    t.check_copy(log)
    if map_state(dialog) != "IsUnMapped":
        fail("the stand-in's hidden dialog was touched")
    pid = run("xdotool", "getwindowpid", dialog)
    t.close_viewer(viewer)
    if pid:
        os.kill(int(pid), 15)


def same_log_twice(t):
    log = t.encrypt("my log.ple")
    viewer = t.start_viewer(log)
    t.type_password(t.dialog(), PASSWORD)
    t.wait_shown(viewer)
    first = t.check_copy(log)
    t.no_host_windows()
    # F5 opens the same log again, through the stand-in again. The page shows a moment before the
    # viewer counts the load as done, and F5 counts only after that, so F5 is pressed until the
    # stand-in asks; once a reload runs, further presses count for nothing.
    def reload_asks():
        focus(viewer.window, "the main window")
        run("xdotool", "key", "F5")
        return poll(lambda: next(iter(visible_of_class("#32770")), None), 2)
    t.type_password(wait_for("the password dialog after F5", reload_asks), PASSWORD)
    wait_for("a new plain copy", lambda: os.path.exists(t.plain_copy(log)) and
             os.stat(t.plain_copy(log)).st_ino != first.st_ino)
    t.wait_shown(viewer)
    t.check_copy(log)
    t.no_host_windows()
    t.close_viewer(viewer)


def close_while_waiting(t):
    log = t.encrypt("my log.ple")
    viewer = t.start_viewer(log)
    dialog = t.dialog()
    t.close_viewer(viewer)
    if map_state(dialog) != "IsViewable":
        fail("closing the viewer touched the stand-in's dialog")
    copies = [name for name in os.listdir(t.program_folder) if name.endswith(".tmp")]
    if copies:
        fail("the viewer left a plain copy: %r" % copies)
    focus(dialog, "the password dialog")
    run("xdotool", "key", "Escape")
    wait_for("the stand-in to end", lambda: map_state(dialog) is None)


def without_setup(t):
    error_box(NOT_SET_UP)(t)


def without_language_file(t):
    os.remove(t.language_file())
    error_box(NO_LANGUAGE_FILE)(t)


def without_dialog_title(t):
    path = t.language_file()
    text = open(path, "rb").read().decode("utf-16")
    lines = [line for line in text.splitlines() if not line.startswith("Title=")]
    if len(lines) == len(text.splitlines()):
        fail("the language file had no Title line to remove")
    open(path, "wb").write("\r\n".join(lines).encode("utf-16"))
    error_box(NO_DIALOG_TITLE)(t)


# Scenario: (sets the host add-on up first, what it does).
SCENARIOS = {
    "right_password": (True, right_password),
    "cancel": (True, cancel),
    "wrong_then_right": (True, wrong_then_right),
    "second_log_while_waiting": (True, second_log_while_waiting),
    "not_set_up": (False, without_setup),
    "language_file_missing": (True, without_language_file),
    "dialog_title_missing": (True, without_dialog_title),
    "editor_never_opens": (True, editor_never_opens),
    "same_log_twice": (True, same_log_twice),
    "close_while_dialog_waits": (True, close_while_waiting),
}


def main():
    if len(sys.argv) != 8 or sys.argv[1] not in SCENARIOS or sys.argv[2] not in ("none", "openbox"):
        fail("usage: encrypted_log.py SCENARIO none|openbox SKRIBO VELMORA X11_HELPER "
             "SEND_CLOSE_REQUEST PLAIN_LOG")
    test = Test(sys.argv[1:])
    set_up, scenario = SCENARIOS[test.scenario]
    try:
        if test.mode == "openbox":
            test.start_window_manager()
        if set_up:
            test.setup_host()
        scenario(test)
        print("encrypted_log: %s (%s) passed" % (test.scenario, test.mode))
    finally:
        test.finish()


if __name__ == "__main__":
    main()
