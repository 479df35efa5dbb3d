"""The real executable's start-up road on temporary prefixes, without a display."""
import os
import re
import socket
import subprocess
import sys
import tempfile
import unittest

from launcher_env import CONSENT_REG, WINDOWS10_REG, Prefix

EXE = os.environ["VELTRO_EXE"]
LINE = re.compile(r"^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}\] (\w+) (.*)$")
OSDIAG = ("gv=6.2.9200 rtl=10.0.19045 ntv=10.0.19045 reg=19045 regver=6.3 regmaj=10 "
          "ubr=3803 src=ntv ntv_agrees=1")
REPETITION = "QuarnelLauncher was ran in repetition. Ignoring this launch and exiting now..."


def start_record(command):
    return ("QuarnelLauncher v.26.5.16.0 starting on Windows 10 Creators through command ["
            + command + "] osdiag=[" + OSDIAG + "]")


def parse(lines):
    parsed = []
    for line in lines:
        match = LINE.match(line)
        assert match, "not a log line: %r" % line
        parsed.append((match.group(1), match.group(2)))
    return parsed


class StartupRoad(unittest.TestCase):
    def test_without_flag_logs_start_path_and_repetition(self):
        with Prefix() as prefix:
            result = prefix.run(EXE)
            self.assertEqual(result.returncode, 0)
            expected = [start_record(EXE), "Veltro path in args is detected at []", REPETITION]
            self.assertEqual(parse(prefix.log_lines()), [("info", m) for m in expected])
            self.assertEqual(result.stdout.decode("latin-1").splitlines(), expected)
            self.assertEqual(len(prefix.log_files()), 1)

    def test_repetition_loads_no_window_module(self):
        # Even with a display named, the start that ends at the flag rule
        # never loads the toolkit; the loader's own trace shows every object.
        with Prefix() as prefix:
            result = prefix.run(EXE, DISPLAY=":0", LD_DEBUG="files")
            self.assertEqual(result.returncode, 0)
            self.assertIn(b"calling init", result.stderr)
            self.assertNotIn(b"platform_gtk", result.stderr)
            self.assertNotIn(b"libgtk", result.stderr)

    def test_flag_that_cannot_be_deleted_stays(self):
        for kind in ("readonly", "folder"):
            with self.subTest(kind=kind), Prefix() as prefix:
                prefix.make_flag(kind)
                for _ in range(2):  # every later start behaves the same
                    result = prefix.run(EXE)
                    self.assertEqual(result.returncode, 0)
                    self.assertTrue(os.path.lexists(prefix.flag))
                messages = [m for _, m in parse(prefix.log_lines())]
                self.assertEqual(messages, [start_record(EXE),
                                            "Veltro path in args is detected at []"] * 2)

    def test_deletable_flag_is_consumed_once(self):
        with Prefix() as prefix:
            prefix.make_flag()
            first = prefix.run(EXE)
            self.assertEqual(first.returncode, 0)
            self.assertFalse(os.path.lexists(prefix.flag))
            second = prefix.run(EXE)
            self.assertEqual(second.returncode, 0)
            messages = [m for _, m in parse(prefix.log_lines())]
            self.assertEqual(messages[-1], REPETITION)
            self.assertEqual(messages.count(REPETITION), 1)

    def test_dangling_link_named_as_the_flag_is_consumed(self):
        with Prefix() as prefix:
            prefix.make_flag("dangling")
            result = prefix.run(EXE)
            self.assertEqual(result.returncode, 0)
            self.assertFalse(os.path.lexists(prefix.flag))
            messages = [m for _, m in parse(prefix.log_lines())]
            self.assertEqual(messages, [start_record(EXE), "Veltro path in args is detected at []"])

    def test_command_line_and_path_reading_in_records(self):
        args = ["/VQLTSERIAL", "AB12", "/VELTROPATH", "D:\\Main App\\Main.exe"]
        with Prefix() as prefix:
            result = prefix.run(EXE, args)
            self.assertEqual(result.returncode, 0)
            command = EXE + ' /VQLTSERIAL AB12 /VELTROPATH "D:\\Main App\\Main.exe"'
            messages = [m for _, m in parse(prefix.log_lines())]
            self.assertEqual(messages[:2], [start_record(command),
                                            "Veltro path in args is detected at [D:\\Main App\\Main.exe]"])

    def test_line_break_in_an_argument_forges_no_line(self):
        forged = "x\n[2026-01-01 00:00:00.000000] info forged\r\ny"
        with Prefix() as prefix:
            result = prefix.run(EXE, [forged])
            self.assertEqual(result.returncode, 0)
            shown = start_record(EXE + ' "x<LF>[2026-01-01 00:00:00.000000] info forged<CR><LF>y"')
            expected = [shown, "Veltro path in args is detected at []", REPETITION]
            self.assertEqual(parse(prefix.log_lines()), [("info", m) for m in expected])
            self.assertEqual(result.stdout.decode("latin-1").split("\n"), expected + [""])

    def test_system_drive_from_registry(self):
        registry = WINDOWS10_REG.replace('"C:\\\\Windows"', '"D:\\\\Windows"')
        with Prefix(registry) as prefix:
            os.makedirs(os.path.join(prefix.root, "drive_d"))
            prefix.run(EXE)
            logs = os.path.join(prefix.root, "drive_d", "Quarnel", "logs")
            self.assertEqual(len(os.listdir(logs)), 1)
            self.assertFalse(os.path.exists(prefix.launcher_folder))

    def test_closed_stdout_does_not_take_the_log(self):
        with Prefix() as prefix:
            result = subprocess.run([EXE], env=prefix.env(), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, timeout=30,
                                    preexec_fn=lambda: os.close(1))
            self.assertEqual(result.returncode, 0)
            self.assertEqual(len(prefix.log_lines()), 3)

    def test_two_starts_at_once_consume_one_flag(self):
        for _ in range(5):
            with Prefix() as prefix:
                prefix.make_flag()
                procs = [subprocess.Popen([EXE], env=prefix.env(), stdout=subprocess.DEVNULL)
                         for _ in range(2)]
                self.assertEqual([p.wait(timeout=30) for p in procs], [0, 0])
                self.assertFalse(os.path.lexists(prefix.flag))
                # The slower one finds no flag (a repetition record) or fails to
                # delete it (no record); it never deletes a second time.
                messages = [m for _, m in parse(prefix.log_lines())]
                self.assertLessEqual(messages.count(REPETITION), 1)
                self.assertEqual(len(messages), 4 + messages.count(REPETITION))


class Syslog(unittest.TestCase):
    """The build sets the endpoint to 127.0.0.1; the test is the receiver."""

    def receive(self, prefix, count, args=()):
        """Runs the launcher and waits for its datagrams (an event; the timeout
        is only a safety net); after its exit nothing more can come."""
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", 52962))
        try:
            result = prefix.run(EXE, args)
            self.assertEqual(result.returncode, 0)
            datagrams = []
            sock.settimeout(30)
            while len(datagrams) < count:
                datagrams.append(sock.recv(65536))
            sock.setblocking(False)
            try:
                datagrams.append(sock.recv(65536))
            except BlockingIOError:
                pass
            return datagrams
        finally:
            sock.close()

    def sockets_made(self, prefix):
        """The Internet sockets the launcher asked for, as the kernel saw the
        calls: a negative answer needs no waiting on a shared port."""
        with tempfile.TemporaryDirectory() as folder:
            trace = os.path.join(folder, "trace")
            result = subprocess.run(
                ["strace", "-f", "-qq", "-e", "trace=socket", "-e", "signal=none", "-o", trace, EXE],
                env=prefix.env(), capture_output=True, timeout=60)
            self.assertEqual(result.returncode, 0)
            with open(trace) as f:
                calls = f.read().splitlines()
        self.assertTrue(all("socket(" in call for call in calls), calls)
        return [call for call in calls if "AF_INET" in call]

    def test_consent_sends_one_datagram_per_record(self):
        with Prefix(WINDOWS10_REG + CONSENT_REG) as prefix:
            datagrams = self.receive(prefix, 3, ["/VQLTSERIAL", "XY9"])
            host = socket.gethostname()
            pattern = re.compile(
                rb"^<134>(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3]\d "
                rb"\d{2}:\d{2}:\d{2} " + re.escape(host.encode()) + rb" (.*)$", re.S)
            messages = []
            for datagram in datagrams:
                match = pattern.match(datagram)
                self.assertIsNotNone(match, datagram)
                messages.append(match.group(2).decode("latin-1"))
            command = EXE + " /VQLTSERIAL XY9"
            prefix_text = "VeltroLauncher-26.5.16.0-XY9: info - "
            self.assertEqual(messages, [prefix_text + start_record(command),
                                        prefix_text + "Veltro path in args is detected at []",
                                        prefix_text + REPETITION])

    def test_with_consent_the_socket_check_sees_the_socket(self):
        # The negative tests below are only as good as this check.
        with Prefix(WINDOWS10_REG + CONSENT_REG) as prefix:
            self.assertEqual(len(self.sockets_made(prefix)), 1)

    def test_without_consent_no_socket_is_made(self):
        with Prefix() as prefix:
            self.assertEqual(self.sockets_made(prefix), [])

    def test_consent_must_be_exactly_true(self):
        for value in ('"True"', '"true "', '"1"', 'dword:00000001'):
            registry = WINDOWS10_REG + CONSENT_REG.replace('"true"', value)
            with self.subTest(value=value), Prefix(registry) as prefix:
                self.assertEqual(self.sockets_made(prefix), [])

    def test_true_of_any_type_gives_consent(self):
        # UTF-16LE "true" stored as REG_EXPAND_SZ (with its NUL), REG_BINARY and REG_QWORD.
        for value in ("hex(2):74,00,72,00,75,00,65,00,00,00", "hex:74,00,72,00,75,00,65,00",
                      "hex(b):74,00,72,00,75,00,65,00"):
            with self.subTest(value=value), \
                    Prefix(WINDOWS10_REG + CONSENT_REG.replace('"true"', value)) as prefix:
                self.assertEqual(len(self.receive(prefix, 3)), 3)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
