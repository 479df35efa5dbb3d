"""The real executable's window under Xvfb with a window manager: the page,
the launch of a stand-in main application, the close dialog and Quit."""
import os
import stat
import subprocess
import sys
import unittest

import xwindow
from launcher_env import Prefix
from page_calls import PageCalls

EXE = os.path.realpath(os.environ["VELTRO_EXE"])
ARTIFACTS = os.environ.get("VELTRO_ARTIFACTS", "")
RED = (0xFF, 0x3A, 0x1E)       # the launch button in the brand colour
DIALOG_GREY = (235, 235, 235)  # raised buttons of the close dialog on white
QUIT_RECORD = "User trying to close Launcher, exiting now..."
CLOSE_FUNCTION_RAN = ("DisplayCloseModal", "0x00000000")  # run to its end: S_OK

STAND_IN = """#!/bin/sh
# Records its arguments, one per NUL-ended entry, beside itself.
for a in "$@"; do printf '%s\\0' "$a"; done > "$(dirname "$0")/arguments"
"""


def mapped_elf_files(pid):
    paths = set()
    with open("/proc/%d/maps" % pid) as f:
        for line in f:
            fields = line.split(None, 5)
            if len(fields) == 6 and fields[5].startswith("/"):
                paths.add(fields[5].strip())
    elf = []
    for path in sorted(paths):
        try:
            with open(path, "rb") as f:
                if f.read(4) == b"\x7fELF":
                    elf.append(path)
        except OSError:
            pass
    return elf


def cxx_runtime_symbols(path):
    """What the object defines (in any symbol table) and which versioned C++
    runtime symbols it looks up."""
    out = subprocess.run(["readelf", "-sW", path], capture_output=True, text=True).stdout
    defined, wanted = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 8 or not fields[0].endswith(":"):
            continue
        name, versioned = fields[7].split("@", 1)[0], "@" in fields[7]
        if fields[6] != "UND":
            defined.add(name)
        elif versioned and fields[7].split("@")[-1].startswith(("GLIBCXX_", "CXXABI_")):
            wanted.add(name)
    return defined, wanted


def install_stand_in(host_path):
    os.makedirs(os.path.dirname(host_path), exist_ok=True)
    with open(host_path, "w") as f:
        f.write(STAND_IN)
    os.chmod(host_path, stat.S_IRWXU)


def recorded_arguments(host_path):
    path = os.path.join(os.path.dirname(host_path), "arguments")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read().decode().split("\0")[:-1]


class WindowTestCase(unittest.TestCase):
    """Starts the launcher with its flag and waits for the page's window."""

    def start(self, prefix, args=(), exe=EXE, stdout=subprocess.DEVNULL, stderr=None):
        prefix.make_flag()
        env = prefix.env(DISPLAY=os.environ["DISPLAY"])
        self.process = subprocess.Popen([exe, *args], env=env, stdout=stdout, stderr=stderr)
        self.addCleanup(self.stop)
        self.wid = xwindow.find_window("Quarnel")
        self.assertFalse(os.path.lexists(prefix.flag), "the flag goes before the window opens")
        self.launch_button = xwindow.wait_for_boxes(self.wid, RED, 1)
        self.assertEqual(len(self.launch_button), 1, "the page shows its red launch button")
        return self.wid

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def wait_exit(self):
        return self.process.wait(timeout=30)

    def open_dialog(self):
        xwindow.activate(self.wid)
        xwindow.key("Escape")
        buttons = xwindow.wait_for_boxes(self.wid, DIALOG_GREY, 2, tolerance=1)
        self.assertEqual(len(buttons), 2, "the close dialog shows its two buttons")
        return buttons


class LauncherWindow(WindowTestCase):
    def test_page_shown_centred_and_launch_passes_own_arguments(self):
        with Prefix() as prefix:
            app = prefix.host("Quarnel", "Quarnel.exe")
            install_stand_in(app)
            wid = self.start(prefix, ["/VQLTSERIAL", "AB12", "two words"])
            self.assertEqual(xwindow.title(wid), "Quarnel")
            self.assertEqual(xwindow.outer_geometry(wid), (569, 424, 782, 232))
            if ARTIFACTS:
                os.makedirs(ARTIFACTS, exist_ok=True)
                xwindow.Capture(wid).save(wid, os.path.join(ARTIFACTS, "launcher-window.png"))
            xwindow.click_box(wid, self.launch_button[0])
            self.assertEqual(self.wait_exit(), 0)
            self.assertEqual(recorded_arguments(app), ["/VQLTSERIAL", "AB12", "two words"])
            self.assertEqual(prefix.log_lines()[-1].split("] info ", 1)[1],
                             "Exiting now... Just launched Veltro through command line "
                             '[C:\\Quarnel\\Quarnel.exe  /VQLTSERIAL AB12 "two words"].')

    def test_dialog_launch_starts_the_application_named_on_the_command_line(self):
        with Prefix() as prefix:
            app = prefix.host("Other", "Other.exe")
            install_stand_in(app)
            self.start(prefix, ["/VELTROPATH", "C:\\Other\\Other.exe"])
            launch, _ = self.open_dialog()
            xwindow.click_box(self.wid, launch)
            self.assertEqual(self.wait_exit(), 0)
            self.assertEqual(recorded_arguments(app), ["/VELTROPATH", "C:\\Other\\Other.exe"])

    def test_missing_application_is_logged_as_an_error(self):
        with Prefix() as prefix:
            self.start(prefix)
            xwindow.click_box(self.wid, self.launch_button[0])
            self.assertEqual(self.wait_exit(), 0)
            self.assertEqual(prefix.log_lines()[-1].split("] ", 1)[1],
                             "error Could not launch Veltro through command line "
                             "[C:\\Quarnel\\Quarnel.exe ], error 2.")

    def test_escape_shows_dialog_and_quit_ends_the_run(self):
        with Prefix() as prefix:
            app = prefix.host("Quarnel", "Quarnel.exe")
            install_stand_in(app)
            self.start(prefix)
            _, quit_button = self.open_dialog()
            xwindow.click_box(self.wid, quit_button)
            self.assertEqual(self.wait_exit(), 0)
            self.assertIsNone(recorded_arguments(app))
            self.assertEqual(prefix.log_lines()[-1].split("] info ", 1)[1], QUIT_RECORD)

    def test_one_cxx_runtime_serves_the_executable_and_every_library(self):
        # The executable carries the C++ runtime; the window backend module
        # and the toolkit it loads must use that copy, never load a second.
        with Prefix() as prefix:
            self.start(prefix)
            objects = {path: cxx_runtime_symbols(path) for path in mapped_elf_files(self.process.pid)}
            runtimes = [path for path, (defined, _) in objects.items() if "__cxa_throw" in defined]
            self.assertEqual(len(runtimes), 1, "C++ runtimes in the window process: %s" % runtimes)
            self.assertTrue(any("platform_gtk" in path for path in objects), "the window module is loaded")
            runtime = objects[runtimes[0]][0]
            for path, (_, wanted) in objects.items():
                self.assertEqual(sorted(wanted - runtime), [], "%s needs what the runtime lacks" % path)

    def test_close_requests_show_the_dialog_and_keep_the_window(self):
        with Prefix() as prefix:
            self.start(prefix)
            # The dialog looks the same after the second request as after the
            # first, so the page's runs of its close function are counted too.
            calls = PageCalls(self.process.pid)
            self.addCleanup(lambda: (self.stop(), calls.close()))
            for count in (1, 2):
                xwindow.close_through_window_manager(self.wid)
                self.assertEqual(calls.wait_for(count), [CLOSE_FUNCTION_RAN] * count,
                                 "each close request runs the page's close function once")
                buttons = xwindow.wait_for_boxes(self.wid, DIALOG_GREY, 2, tolerance=1)
                self.assertEqual(len(buttons), 2, "the close request shows the dialog")
                self.assertIsNone(self.process.poll(), "the window stays open")
            self.assertEqual(xwindow.title(self.wid), "Quarnel")
            self.assertEqual(calls.wait_for(3, timeout=0), [CLOSE_FUNCTION_RAN] * 2)

    def test_kill_during_the_window_keeps_the_records_before_it(self):
        with Prefix() as prefix:
            self.start(prefix, stdout=subprocess.PIPE)
            self.process.kill()
            out = self.process.communicate(timeout=30)[0].decode("latin-1").splitlines()
            messages = [line.split("] info ", 1)[1] for line in prefix.log_lines()]
            for lines in (messages, out):
                self.assertEqual(len(lines), 2, lines)
                self.assertTrue(lines[0].startswith("QuarnelLauncher v.26.5.16.0 starting on "), lines[0])
                self.assertEqual(lines[1], "Veltro path in args is detected at []")

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
