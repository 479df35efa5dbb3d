"""A temporary machine prefix and helpers to run the launcher on it."""
import glob
import os
import shutil
import subprocess
import tempfile
import time

WINDOWS10_REG = (
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
    "\"CurrentMajorVersionNumber\"=dword:0000000a\r\n"
    "\"CurrentMinorVersionNumber\"=dword:00000000\r\n"
    "\"CurrentBuildNumber\"=\"19045\"\r\n"
    "\"UBR\"=dword:00000edb\r\n"
    "\"CurrentVersion\"=\"6.3\"\r\n"
    "\"SystemRoot\"=\"C:\\\\Windows\"\r\n"
)

CONSENT_REG = (
    "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Quarnel]\r\n"
    "\"joinedimprovementprogram\"=\"true\"\r\n"
)


class Prefix:
    """A machine prefix in a temporary folder, removed on exit."""

    def __init__(self, registry=WINDOWS10_REG):
        self.root = tempfile.mkdtemp(prefix="veltro-e2e-")
        os.makedirs(os.path.join(self.root, "drive_c"))
        with open(os.path.join(self.root, "system.reg"), "w", newline="") as f:
            f.write(registry)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for dirpath, dirnames, filenames in os.walk(self.root):
            for name in dirnames + filenames:
                path = os.path.join(dirpath, name)
                if not os.path.islink(path):  # a link's mode is its target's
                    os.chmod(path, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)

    def host(self, *parts):
        return os.path.join(self.root, "drive_c", *parts)

    @property
    def launcher_folder(self):
        return self.host("Quarnel")

    @property
    def flag(self):
        return self.host("Quarnel", "LauncherNeverRan.flag")

    def make_flag(self, kind="file"):
        os.makedirs(self.launcher_folder, exist_ok=True)
        if kind == "folder":
            os.mkdir(self.flag)
            return
        if kind == "dangling":
            os.symlink("no-such-target", self.flag)
            return
        with open(self.flag, "w"):
            pass
        if kind == "readonly":
            os.chmod(self.flag, 0o444)

    def log_files(self):
        return sorted(glob.glob(self.host("Quarnel", "logs", "launcher-*.log")))

    def log_lines(self):
        lines = []
        for path in self.log_files():
            with open(path, "rb") as f:
                lines += f.read().decode("latin-1").splitlines()
        return lines

    def env(self, **extra):
        env = dict(os.environ)
        env["VELTROLAUNCHER_PREFIX"] = self.root
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def run(self, exe, args=(), timeout=30, **env):
        return subprocess.run([exe, *args], env=self.env(**env), capture_output=True,
                              timeout=timeout)


def web_process_ids(pid):
    """The live web processes of the launcher `pid`: its children so named."""
    ids = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue
        # pid (comm) state ppid ...: comm may hold blanks, so read from its end.
        state, ppid = stat[stat.rindex(")") + 2:].split()[:2]
        if "(WebKitWebProces)" in stat and int(ppid) == pid and state != "Z":
            ids.append(int(name))
    return ids


def wait_for_web_process(pid, other_than=(), timeout=30):
    """Polls until the launcher has a web process not in `other_than`, with a
    deadline; its id, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        new = [i for i in web_process_ids(pid) if i not in other_than]
        if new:
            return new[0]
        time.sleep(0.05)
    return None
