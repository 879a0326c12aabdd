"""The bound on a program's run: the processor time its process used, read from /proc. A program
that spins (a fault of the interpreter can turn any loop into one) is stopped once it has used its
processor seconds, however busy the machine; the wall clock alone cannot tell a runaway from a
program starved of processor time, and must wait long for it."""
import os
import subprocess
import time

_TICKS = os.sysconf("SC_CLK_TCK")
POLL = 0.05  # seconds between looks at a running process


def cpu_seconds(pid):
    """Processor seconds (user and system) the live process pid has used; 0 once it is gone."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            fields = f.read().rsplit(b")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / _TICKS
    except (OSError, IndexError, ValueError):
        return 0.0


def run(cmd, timeout, cpu, env):
    """Runs cmd to its end, or kills it after `timeout` wall-clock seconds or `cpu` processor
    seconds (None: no processor bound). Returns (status, stdout, stderr, spun): status None when
    killed, spun True when killed for its processor time."""
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    deadline = time.monotonic() + timeout
    while True:
        try:
            out, err = p.communicate(timeout=max(0.0, min(POLL, deadline - time.monotonic())))
            return p.returncode, out, err, False
        except subprocess.TimeoutExpired:
            spun = cpu is not None and cpu_seconds(p.pid) > cpu
            if spun or time.monotonic() >= deadline:
                p.kill()
                out, err = p.communicate()
                return None, out, err, spun
