"""Runs many scripts in one twlua process (twlua --batch) and splits its two output streams per
script at the end marks twlua writes after each."""
import os
import re
import secrets
import selectors
import subprocess
import time

import limits


class Run:
    """What one script, or the end of a batch, left: exit status (None: killed at its time-out),
    standard output and error output as bytes, and whether it was killed for spinning (its
    processor time used up)."""

    def __init__(self, status, stdout, stderr, spun=False):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.spun = spun


def run_batch(cmd, paths, timeout, env, cpu=None):
    """Runs cmd --batch MARK paths... and returns (finished, tail): a Run for each script whose end
    mark came, in order, and a Run for everything after the last mark, whose status is the
    process's (None when a script ran past `timeout` wall-clock seconds, or past `cpu` processor
    seconds, and the process was killed). Scripts past len(finished) did not finish."""
    mark = ("luadiff-end-" + secrets.token_hex(8)).encode()
    proc = subprocess.Popen(cmd + ["--batch", mark.decode()] + list(paths), stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    out_end = re.compile(re.escape(mark) + rb" (-?\d+)\n")
    err_end = re.compile(re.escape(mark) + rb"\n")
    data = {proc.stdout: bytearray(), proc.stderr: bytearray()}
    # Where the search for the next end mark goes on in each stream, and how many came.
    scan = {proc.stdout: 0, proc.stderr: 0}
    ends = {proc.stdout: 0, proc.stderr: 0}
    patterns = {proc.stdout: out_end, proc.stderr: err_end}
    killed = spun = False
    deadline = time.monotonic() + timeout
    cpu_at_start = 0.0  # the process's processor time when the running script began
    with selectors.DefaultSelector() as sel:
        for stream in data:
            sel.register(stream, selectors.EVENT_READ)
        while sel.get_map():
            wait = deadline - time.monotonic()
            if wait <= 0 and not killed:
                proc.kill()
                killed = True
            if cpu is not None and not killed:
                if limits.cpu_seconds(proc.pid) - cpu_at_start > cpu:
                    proc.kill()
                    killed = spun = True
                wait = min(wait, limits.POLL)
            events = sel.select(None if killed else max(wait, 0))
            for key, _ in events:
                stream = key.fileobj
                chunk = os.read(stream.fileno(), 1 << 16)
                if not chunk:
                    sel.unregister(stream)
                    continue
                buf = data[stream]
                buf += chunk
                before = min(ends.values())
                while True:
                    m = patterns[stream].search(buf, scan[stream])
                    if not m:
                        # a mark may be cut between two reads: look again from just before the end
                        scan[stream] = max(scan[stream], len(buf) - len(mark) - 24)
                        break
                    ends[stream] += 1
                    scan[stream] = m.end()
                if min(ends.values()) > before:
                    deadline = time.monotonic() + timeout  # each script has its own time
                    cpu_at_start = limits.cpu_seconds(proc.pid)
    status = proc.wait()
    proc.stdout.close()
    proc.stderr.close()
    if killed:
        status = None
    return _split(bytes(data[proc.stdout]), bytes(data[proc.stderr]), out_end, err_end, status, spun)


def _split(out, err, out_end, err_end, status, spun):
    finished = []
    out_pos = err_pos = 0
    outs, errs = list(out_end.finditer(out)), list(err_end.finditer(err))
    for o, e in zip(outs, errs):
        finished.append(Run(int(o.group(1)), out[out_pos:o.start()], err[err_pos:e.start()]))
        out_pos, err_pos = o.end(), e.end()
    return finished, Run(status, out[out_pos:], err[err_pos:], spun)
