"""The real executable installed where a folder's name holds characters that
mean something in an address, or where the path is longer than the 260 units
a program's buffer takes: the page loads from each, resources and all, and
reaches the host."""
import os
import shutil
import sys
import tempfile
import unittest

import test_window
import xwindow
from launcher_env import Prefix

BUILD = os.path.dirname(test_window.EXE)
NAME = os.path.basename(test_window.EXE)
FOLDERS = ["hash#sign", "question?mark", "percent%41", "a blank", "caf\u00e9", "semi;colon&amp"]
LONG_PATH_UNITS = 300


def install(folder):
    """A copy of the executable in `folder` (a copy, not a link: the module
    path is where the image lies), with the window backend beside it."""
    os.makedirs(folder, exist_ok=True)
    exe = os.path.join(folder, NAME)
    shutil.copy2(test_window.EXE, exe)
    os.symlink(os.path.join(BUILD, "platform_gtk.so"), os.path.join(folder, "platform_gtk.so"))
    return exe


def long_folder(root, units):
    """Nested folders under `root` such that the executable's path is `units`
    long (all ASCII, so units and bytes agree)."""
    length = units - len(root) - len("/" + NAME)
    parts = []
    while length > 0:
        part = min(length - 1, 120)
        if length - 1 - part == 1:  # no slash without a name after it
            part -= 1
        parts.append("d" * part)
        length -= part + 1
    return os.path.join(root, *parts)


class InstallFolders(test_window.WindowTestCase):
    def run_from(self, folder):
        with Prefix() as prefix:
            exe = install(folder)
            self.start(prefix, exe=exe)
            # The launch button answers: the page's call reached the host.
            xwindow.click_box(self.wid, self.launch_button[0])
            self.assertEqual(self.wait_exit(), 0)
            self.assertIn("error Could not launch Veltro", prefix.log_lines()[-1])

    def test_page_loads_from_a_path_longer_than_the_buffer(self):
        with tempfile.TemporaryDirectory() as root:
            folder = long_folder(root, LONG_PATH_UNITS)
            self.assertEqual(len(os.path.join(folder, NAME)), LONG_PATH_UNITS)
            self.run_from(folder)


def folder_test(name):
    def test(self):
        with tempfile.TemporaryDirectory() as root:
            self.run_from(os.path.join(root, name))
    return test


# One test, hence one launcher process, per folder.
for index, folder_name in enumerate(FOLDERS):
    setattr(InstallFolders, "test_page_loads_from_folder_%d_%s" % (index, folder_name.encode(
        "ascii", "replace").decode()), folder_test(folder_name))

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
