#!/usr/bin/env python3
"""Times the launcher's window from process start to mapped and to the page
ready (its red launch button on screen, which the page draws only once its
texts are filled and the brand id is set), and sums the proportional memory
(PSS) of the whole process tree (UI, web and network processes) at that
moment; the same for surf showing the same page from files, with a stub of
the host's external object. The two alternate run by run; medians of the
runs (9 unless told), and as the last line the launcher's ratios to surf.

Run under an X server with a window manager:
  tests/platform/run-under-x.sh tests/bench/window-startup.py <build folder> [runs]
"""
import os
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


def visible_window(pid_tree_names, name_pattern):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                         capture_output=True, text=True).stdout.split()
    return int(out[0]) if out else None


def shows_red(wid):
    data = subprocess.run(["import", "-window", str(wid), "-depth", "8", "rgb:-"],
                          capture_output=True).stdout
    for i in range(0, len(data) - 2, 3 * 7):  # a sparse scan is enough for a 150 px button
        if abs(data[i] - RED[0]) < 6 and abs(data[i + 1] - RED[1]) < 6 and abs(data[i + 2] - RED[2]) < 6:
            return True
    return False


def measure(argv, env, title_pattern):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = ready = None
    wid = None
    try:
        while time.monotonic() - start < 60:
            if wid is None:
                wid = visible_window(None, title_pattern)
                if wid is not None:
                    mapped = time.monotonic() - start
            elif shows_red(wid):
                ready = time.monotonic() - start
                break
            time.sleep(0.005)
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
    try:
        for _ in range(runs):
            with Prefix() as prefix:
                prefix.make_flag()
                env = prefix.env(DISPLAY=os.environ["DISPLAY"])
                results["launcher"].append(measure([exe], env, "^Quarnel$"))
            env = dict(os.environ, HOME=home)
            results["surf"].append(measure(["surf", "file://" + os.path.join(page, "index.html")],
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
