"""The real executable when its page's web process ends: the end is
reported on the debugger output (standard error here), the page is loaded
once more, and when it cannot be shown again the run ends with exit code 0
and a complete log, rather than a hidden window waiting for ever."""
import os
import signal
import sys
import tempfile
import unittest

import test_window
import xwindow
from launcher_env import Prefix, wait_for_web_process

ENDED = "web process ended"
GAVE_UP = "cannot be shown"


class WebProcessEnd(test_window.WindowTestCase):
    def start_reporting(self, prefix):
        self.reports = tempfile.TemporaryFile()
        self.addCleanup(self.reports.close)
        self.start(prefix, stderr=self.reports)

    def reported(self):
        self.reports.seek(0)
        return self.reports.read().decode("utf-8", "replace")

    def kill_web_process(self, other_than=()):
        pid = wait_for_web_process(self.process.pid, other_than)
        self.assertIsNotNone(pid, "the page has a web process")
        os.kill(pid, signal.SIGKILL)
        return pid

    def wait_for_page_again(self):
        # The close dialog dims the launch button; a fresh page has none, so
        # the red button shows only once the page has come back.
        self.open_dialog()
        killed = self.kill_web_process()
        button = xwindow.wait_for_boxes(self.wid, test_window.RED, 1)
        self.assertEqual(len(button), 1, "the page came back")
        return killed, button[0]

    def test_page_comes_back_once_after_its_web_process_ends(self):
        with Prefix() as prefix:
            self.start_reporting(prefix)
            _, button = self.wait_for_page_again()
            self.assertIsNone(self.process.poll())
            xwindow.click_box(self.wid, button)
            self.assertEqual(self.wait_exit(), 0)
            self.assertIn("error Could not launch Veltro", prefix.log_lines()[-1])
            self.assertEqual(self.reported().count(ENDED), 1, self.reported())
            self.assertNotIn(GAVE_UP, self.reported())

    def test_second_web_process_end_ends_the_run(self):
        with Prefix() as prefix:
            self.start_reporting(prefix)
            first, _ = self.wait_for_page_again()
            self.kill_web_process(other_than=(first,))
            self.assertEqual(self.wait_exit(), 0)
            self.assertEqual(self.reported().count(ENDED), 2, self.reported())
            self.assertIn(GAVE_UP, self.reported())
            # The start's records, nothing cut short.
            lines = prefix.log_lines()
            self.assertEqual(len(lines), 2, lines)
            self.assertIn("] info QuarnelLauncher v.", lines[0])
            self.assertIn("] info Veltro path in args is detected at []", lines[1])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
