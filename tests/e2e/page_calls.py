"""Watches the launcher's runs of page functions from outside: gdb attached to
the running process (see page_call_probe.py) reports each run on a pipe."""
import os
import select
import subprocess
import tempfile
import time

PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_call_probe.py")


class PageCalls:
    """Attaches at once; the launcher runs on while gdb stays attached, and gdb
    ends when the launcher does."""

    def __init__(self, pid, timeout=60):
        read_end, write_end = os.pipe()
        env = dict(os.environ, PAGE_CALL_FD=str(write_end))
        env.pop("DEBUGINFOD_URLS", None)
        # A file, not a pipe, for gdb's own messages: nobody reads them until
        # the end, and a full pipe would stall gdb and the launcher with it.
        self.messages = tempfile.TemporaryFile("w+")
        self.gdb = subprocess.Popen(
            ["gdb", "-nx", "-batch", "-iex", "set debuginfod enabled off",
             "-p", str(pid), "-x", PROBE],
            env=env, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=self.messages, stderr=subprocess.STDOUT)
        os.close(write_end)
        self.pipe = os.fdopen(read_end, "r")
        self.calls = []
        if self._next_line(time.monotonic() + timeout) != "ready":
            self.gdb.kill()
            self.close()
            raise RuntimeError("gdb did not attach:\n" + self.gdb_messages())

    def _next_line(self, deadline):
        ready, _, _ = select.select([self.pipe], [], [], max(0, deadline - time.monotonic()))
        line = self.pipe.readline() if ready else ""
        return line.rstrip("\n") if line else None

    def wait_for(self, count, timeout=30):
        """The runs recorded so far, as (name, HRESULT) pairs, once there are
        `count` of them or the deadline has passed."""
        deadline = time.monotonic() + timeout
        while len(self.calls) < count:
            line = self._next_line(deadline)
            if line is None:
                break
            self.calls.append(tuple(line.split(" ", 1)))
        return list(self.calls)

    def gdb_messages(self):
        self.messages.seek(0)
        return self.messages.read()

    def close(self):
        """Once the launcher has ended; a gdb that outlives it is ended too."""
        try:
            self.gdb.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.gdb.kill()
            self.gdb.wait()
        self.pipe.close()
        self.messages.close()
