"""Helpers shared by bench/soak and bench/run: finding the programs, fake
commands for the box's shell-outs, process figures from /proc, peers that
play the controller (pty) or the infrared driver (FIFO), and a client of
front_paneld's socket."""

import os
import pty
import select
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import tty

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = {
    "front_test": "app/front_test",
    "front_sim": "sim/front_sim",
    "key_latency": "bench/key_latency",
    "startup_time": "bench/startup_time",
    "parse_cost": "bench/parse_cost",
    "key_taker": "bench/key_taker",
    "front_paneld": "service/front_paneld",
    "service_latency": "bench/service_latency",
    "lcdproc_latency": "bench/lcdproc_latency",
}
CLK_TCK = os.sysconf("SC_CLK_TCK")


def build(build_dir, targets):
    """Builds what is missing into build_dir (configured like CI)."""
    missing = [t for t in targets if not os.access(os.path.join(build_dir, PROGRAMS[t]), os.X_OK)]
    if not missing:
        return
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DFRONT_WERROR=ON"], check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j2", "--target"] + missing, check=True,
                   stdout=subprocess.DEVNULL)


def program(build_dir, name):
    return os.path.join(build_dir, PROGRAMS[name])


def ensure_valgrind():
    if shutil.which("valgrind"):
        return True
    helper = os.path.join(ROOT, "scripts", "lib", "apt.sh")
    subprocess.run(["bash", "-c", '. "$1"; need_packages "the soak runs front_test under it" valgrind',
                    "bench", helper])
    return shutil.which("valgrind") is not None


class Workspace:
    """A scratch folder, with a fake `sh` first in PATH and FRONT_MARKER_DIR
    naming a folder inside it: the box's marker files and standby scripts must
    never touch this machine's /tmp or /DISK2. Every shell-out is logged to
    fake-commands.log instead."""

    def __init__(self, keep=False):
        self.dir = tempfile.mkdtemp(prefix="front_bench_")
        self.keep = keep
        fake = os.path.join(self.dir, "fake-bin")
        os.mkdir(fake)
        markers = os.path.join(self.dir, "markers")
        os.mkdir(markers)
        for name in ("sh",):
            path = os.path.join(fake, name)
            with open(path, "w") as f:
                f.write('#!/bin/sh\necho "%s $*" >> "%s/fake-commands.log"\n' % (name, self.dir))
            os.chmod(path, 0o755)
        self.env = dict(os.environ)
        self.env["PATH"] = fake + os.pathsep + self.env.get("PATH", "")
        self.env.pop("FRONT_SERIAL_DEVICE", None)
        self.env.pop("FRONT_IR_DEVICE", None)
        self.env["FRONT_MARKER_DIR"] = markers

    def path(self, name):
        return os.path.join(self.dir, name)

    def close(self):
        if not self.keep:
            shutil.rmtree(self.dir, ignore_errors=True)


# ---- /proc ----

def cpu_seconds(pid):
    """CPU time used so far: nanoseconds from schedstat where the kernel keeps
    it, else clock ticks from stat."""
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLK_TCK


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return None


def voluntary_switches(pid):
    """Times the process gave up the processor, each wait that blocked
    (poll, read, sleep): one per wake-up."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return None


def find_child(ppid, timeout=5.0):
    """The pid of ppid's first child (front_sim runs one command)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == ppid:
                return int(entry)
        time.sleep(0.02)
    return None


def cpu_share(pid, seconds):
    """CPU time over wall time of pid across `seconds`."""
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu_seconds(pid), time.monotonic()
    return (c1 - c0) / (t1 - t0)


# ---- Console lines ----

class Lines:
    """Collects a pipe's lines with the time each arrived."""

    def __init__(self, stream):
        self.lines = []
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._run, args=(stream,), daemon=True)
        self._thread.start()

    def _run(self, stream):
        for raw in iter(stream.readline, b""):
            with self._lock:
                self.lines.append((time.monotonic(), raw.decode("latin-1").rstrip("\n")))

    def snapshot(self):
        with self._lock:
            return list(self.lines)

    def wait_for(self, text, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(text in line for _, line in self.snapshot()):
                return True
            time.sleep(0.02)
        return False

    def join(self, timeout=5):
        self._thread.join(timeout)


# ---- Peers ----

class PtyPeer:
    """The controller's end of a pty: drains what the box writes, can send
    frames, and can vanish (the master closed) while the box keeps running."""

    def __init__(self):
        self.master, slave = pty.openpty()
        self.path = os.ttyname(slave)
        tty.setraw(slave)
        os.close(slave)
        self.received = bytearray()
        self._lock = threading.Lock()
        self._open = True
        self._thread = threading.Thread(target=self._drain, daemon=True)
        self._thread.start()

    def _drain(self):
        # Never blocked in a read: a read in progress would keep the master
        # open past hang_up's close, and the box would see no hang-up.
        while self._open:
            ready, _, _ = select.select([self.master], [], [], 0.02)
            if not ready:
                continue
            try:
                data = os.read(self.master, 4096)
            except OSError:
                # No slave open yet.
                time.sleep(0.01)
                continue
            with self._lock:
                self.received += data

    def wait_received(self, pattern, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self._lock:
                if pattern in self.received:
                    return True
            time.sleep(0.02)
        return False

    def send(self, data):
        os.write(self.master, data)

    def hang_up(self):
        self._open = False
        self._thread.join()
        os.close(self.master)


class IrFifo:
    """A FIFO playing the infrared driver; held open read-write so that
    neither side's open waits for the other."""

    made = 0

    def __init__(self, workspace):
        IrFifo.made += 1
        self.path = workspace.path("ir%d" % IrFifo.made)
        os.mkfifo(self.path, 0o600)
        self.fd = os.open(self.path, os.O_RDWR | os.O_NONBLOCK)

    def send(self, data):
        os.write(self.fd, data)

    def close(self):
        os.close(self.fd)
        os.unlink(self.path)


def key_frame(code, release=False, source=1):
    """Kind 7: 11 05 SRC CODE SUM."""
    frame = bytes([0x11, 0x05, source | (0x10 if release else 0), code])
    return frame + bytes([sum(frame) & 0xFF])


def ir_record(code):
    """Infrared driver record: magic CE 5F, the raw code (FF: released), 00."""
    return bytes([0xCE, 0x5F, code, 0x00])


def stop(proc, sig, timeout=5):
    """Signals a process this script started and waits for it."""
    if proc.poll() is None:
        proc.send_signal(sig)
    try:
        return proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        return proc.wait()


# ---- front_paneld ----

class ServiceClient:
    """One connection to front_paneld's socket: request lines out, reply
    lines in."""

    def __init__(self, path, timeout=30.0):
        deadline = time.monotonic() + timeout
        while True:
            self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self._buffer = b""

    def send(self, data):
        self.sock.sendall(data)

    def line(self):
        while b"\n" not in self._buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("front_paneld closed the connection")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return line.decode("latin-1")

    def request(self, line):
        self.send(line.encode() + b"\n")
        return self.line()

    def close(self):
        self.sock.close()
