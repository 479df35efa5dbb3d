"""The launcher's window as X shows it: find it, read its geometry, capture
its pixels, locate coloured boxes on it and click them."""
import subprocess
import time


def run(*args, timeout=30):
    return subprocess.run(args, capture_output=True, text=True, timeout=timeout, check=True).stdout


def find_window(title=None, timeout=60, pid=None):
    """Waits (on X events, through xdotool's --sync) for a visible window of that
    title, or of that process."""
    match = ("--pid", str(pid)) if pid is not None else ("--name", "^%s$" % title)
    deadline = time.monotonic() + timeout
    while True:
        try:
            out = run("xdotool", "search", "--sync", "--onlyvisible", *match,
                      timeout=max(1, deadline - time.monotonic()))
            return int(out.split()[0])
        except subprocess.CalledProcessError:
            # xdotool gives up when a window it is looking at goes away
            # meanwhile (a launcher of an earlier test ending, say).
            if time.monotonic() >= deadline:
                raise


def title(wid):
    return run("xdotool", "getwindowname", str(wid)).strip()


def outer_geometry(wid):
    """(x, y, width, height) of the frame the window manager draws around it."""
    info = run("xwininfo", "-id", str(wid))
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    left, right, top, bottom = [int(v) for v in
                                run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS")
                                .split("=")[1].split(",")]
    x = int(fields["Absolute upper-left X"]) - left
    y = int(fields["Absolute upper-left Y"]) - top
    return (x, y, int(fields["Width"]) + left + right, int(fields["Height"]) + top + bottom)


class Capture:
    def __init__(self, wid):
        info = run("xwininfo", "-id", str(wid))
        self.width = int(info.split("Width:")[1].split()[0])
        self.height = int(info.split("Height:")[1].split()[0])
        self.pixels = subprocess.run(["import", "-window", str(wid), "-depth", "8", "rgb:-"],
                                     capture_output=True, check=True, timeout=30).stdout

    def save(self, wid, path):
        subprocess.run(["import", "-window", str(wid), path], check=True, timeout=30)

    def boxes(self, colour, tolerance=4, min_width=20):
        """Filled boxes of that colour at least min_width wide, left to right,
        as (x0, y0, x1, y1); thin lines and scattered pixels do not count."""
        columns = {}
        w = self.width
        for i in range(0, len(self.pixels) - 2, 3):
            r, g, b = self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]
            if (abs(r - colour[0]) <= tolerance and abs(g - colour[1]) <= tolerance
                    and abs(b - colour[2]) <= tolerance):
                x, y = (i // 3) % w, (i // 3) // w
                columns.setdefault(x, []).append(y)
        runs, current = [], []
        for x in sorted(c for c, ys in columns.items() if len(ys) >= 10):
            if current and x - current[-1] > 3:
                runs.append(current)
                current = []
            current.append(x)
        if current:
            runs.append(current)
        result = []
        for xs in runs:
            if len(xs) < min_width:
                continue
            rows = {}
            for x in xs:
                for y in columns[x]:
                    rows[y] = rows.get(y, 0) + 1
            # Rows where the colour fills at least half the box's width.
            ys = sorted(y for y, n in rows.items() if n * 2 >= len(xs))
            if ys:
                result.append((xs[0], ys[0], xs[-1], ys[-1]))
        return result


def wait_for_boxes(wid, colour, count, timeout=30, tolerance=4):
    """Polls captures until `count` boxes of that colour are shown: the page's
    own state made visible, with a deadline rather than a fixed wait."""
    deadline = time.monotonic() + timeout
    while True:
        boxes = Capture(wid).boxes(colour, tolerance)
        if len(boxes) >= count or time.monotonic() > deadline:
            return boxes
        time.sleep(0.1)


def click_box(wid, box):
    x = (box[0] + box[2]) // 2
    y = (box[1] + box[3]) // 2
    run("xdotool", "mousemove", "--window", str(wid), str(x), str(y), "click", "1")


def activate(wid):
    run("xdotool", "windowactivate", "--sync", str(wid))


def key(name):
    run("xdotool", "key", name)


def close_through_window_manager(wid):
    run("wmctrl", "-i", "-c", hex(wid))


def wait_until_still(wid, timeout=10):
    """Polls captures until four in a row are the same (late fonts and images
    have arrived), with a deadline."""
    deadline = time.monotonic() + timeout
    previous, same = None, 0
    while same < 3 and time.monotonic() < deadline:
        current = Capture(wid).pixels
        same = same + 1 if current == previous else 0
        previous = current
        time.sleep(0.05)
