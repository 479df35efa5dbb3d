#!/usr/bin/env python3
"""Times the launcher's window from process start to mapped and to the page
ready (its red launch button on screen, which the page draws only once its
texts are filled and the brand id is set), and sums the proportional memory
(PSS) of the whole process tree (UI, web and network processes) at that
moment; the same for surf showing the same page from files, with a stub of
the host's external object. The two alternate run by run; medians of the
runs (9 unless told), and as the last line the launcher's ratios to surf.

Run under an X server with a window manager (it is no part of ./test.sh):
  tests/platform/run-under-x.sh tests/bench/window-startup.py <build folder> [runs]
"""
import ctypes
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from launcher_env import Prefix  # noqa: E402

RED = (0xFF, 0x3A, 0x1E)
STUB = ("Object.defineProperty(window, 'external', {value: new Proxy({}, {get: (t, name) =>"
        " name === 'then' ? undefined : function () { return 0; }})});")


def descendants(pid):
    children = []
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = [int(c) for c in f.read().split()]
    except OSError:
        pass
    result = [pid]
    for child in children:
        result += descendants(child)
    return result


def pss_kib(pid):
    total = 0
    for p in descendants(pid):
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


class XClient:
    """A small X client of its own: finds the window by title among the window
    manager's clients and reads its pixels straight from the server, so the
    moment the button appears is seen within a few milliseconds (a screenshot
    command per poll would add far more, to both sides alike)."""

    class Attributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                    ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    class Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                    ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]

    IS_VIEWABLE = 2
    Z_PIXMAP = 2
    # The button's fill, 32 bits a pixel with blue, green, red first (as on
    # this server). A run of 64 such pixels in a row is the button: the
    # brand's red underline in the header is far narrower.
    RED_PIXEL = bytes((RED[2], RED[1], RED[0]))
    RUN = 64

    def __init__(self):
        x = self.x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(XClient.Attributes)]
        x.XGetImage.restype = ctypes.POINTER(XClient.Image)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(XClient.Image)]
        # A window that goes away between two calls is no reason to exit.
        self.on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self.on_error)
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")
        self.root = x.XDefaultRootWindow(self.display)
        self.atoms = {name: x.XInternAtom(self.display, name, 0)
                      for name in (b"_NET_CLIENT_LIST", b"_NET_WM_NAME", b"UTF8_STRING")}

    def _property(self, window, name, kind):
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.display, window, self.atoms[name], 0, 65536, 0, kind,
                                     ctypes.byref(actual), ctypes.byref(fmt), ctypes.byref(count),
                                     ctypes.byref(after), ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if fmt.value == 32:
                return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
            return ctypes.string_at(data, count.value * fmt.value // 8)
        finally:
            self.x.XFree(data)

    def _attributes(self, window):
        attributes = XClient.Attributes()
        if not self.x.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            return None
        return attributes

    def viewable_window(self, title_pattern):
        for window in self._property(self.root, b"_NET_CLIENT_LIST", 33) or []:  # XA_WINDOW
            name = self._property(window, b"_NET_WM_NAME", self.atoms[b"UTF8_STRING"])
            if name is None or not re.search(title_pattern, name.decode("utf-8", "replace")):
                continue
            attributes = self._attributes(window)
            if attributes and attributes.map_state == XClient.IS_VIEWABLE:
                return window
        return None

    def shows_red(self, window):
        # The size is read each time: the window may still be resized after its map.
        attributes = self._attributes(window)
        if not attributes or attributes.map_state != XClient.IS_VIEWABLE:
            return False
        image = self.x.XGetImage(self.display, window, 0, 0, attributes.width, attributes.height,
                                 0xFFFFFFFF, XClient.Z_PIXMAP)
        if not image:
            return False
        try:
            if image.contents.bits_per_pixel != 32:
                raise RuntimeError("expected a 32-bit X server")
            data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
        finally:
            self.x.XDestroyImage(image)
        run = XClient.RUN * 4
        at = data.find(XClient.RED_PIXEL)
        while at >= 0:
            if at % 4 == 0 and all(data[at + c:at + run:4] == XClient.RED_PIXEL[c:c + 1] * XClient.RUN
                                   for c in range(3)):
                return True
            at = data.find(XClient.RED_PIXEL, at + 1)
        return False


def measure(x, argv, env, title_pattern):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = ready = None
    found = None
    try:
        while time.monotonic() - start < 60:
            if found is None:
                found = x.viewable_window(title_pattern)
                if found is not None:
                    mapped = time.monotonic() - start
            elif x.shows_red(found):
                ready = time.monotonic() - start
                break
            time.sleep(0.002)
        memory = pss_kib(proc.pid)
    finally:
        proc.kill()
        proc.wait()
    return mapped, ready, memory


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    exe = os.path.join(build, "VeltroLauncher")
    web = os.path.join(build, "resources", "web")
    results = {"launcher": [], "surf": []}
    # The same page from files, with the host's external object stubbed by a
    # script at the top of its head.
    home = tempfile.mkdtemp()
    page = os.path.join(home, "web")
    shutil.copytree(web, page)
    with open(os.path.join(page, "index.html"), encoding="utf-8-sig") as f:
        html = f.read()
    with open(os.path.join(page, "index.html"), "w", encoding="utf-8-sig") as f:
        f.write(html.replace("<head>", "<head><script>" + STUB + "</script>", 1))
    x = XClient()
    try:
        for _ in range(runs):
            with Prefix() as prefix:
                prefix.make_flag()
                env = prefix.env(DISPLAY=os.environ["DISPLAY"])
                results["launcher"].append(measure(x, [exe], env, "^Quarnel$"))
            env = dict(os.environ, HOME=home)
            results["surf"].append(measure(x, ["surf", "file://" + os.path.join(page, "index.html")],
                                           env, "index.html"))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    medians = {}
    for name, samples in results.items():
        mapped = statistics.median(s[0] for s in samples if s[0] is not None)
        ready = statistics.median(s[1] for s in samples if s[1] is not None)
        memory = statistics.median(s[2] for s in samples)
        medians[name] = (ready, memory)
        print("%-8s mapped %6.0f ms  ready %6.0f ms  PSS %7.1f MiB  (%d runs)"
              % (name, mapped * 1e3, ready * 1e3, memory / 1024.0, len(samples)))
    print("ratio to surf: ready %.2f, PSS %.2f" % (
        medians["launcher"][0] / medians["surf"][0], medians["launcher"][1] / medians["surf"][1]))


if __name__ == "__main__":
    main()
