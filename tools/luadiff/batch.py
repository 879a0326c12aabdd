"""Runs many scripts in one twlua process (twlua --batch) and splits its two output streams per
script at the end marks twlua writes after each."""
import os
import re
import secrets
import selectors
import subprocess
import time


class Run:
    """What one script, or the end of a batch, left: exit status (None: killed at its time-out),
    standard output and error output as bytes."""

    def __init__(self, status, stdout, stderr):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr


def run_batch(cmd, paths, timeout, env):
    """Runs cmd --batch MARK paths... and returns (finished, tail): a Run for each script whose end
    mark came, in order, and a Run for everything after the last mark, whose status is the
    process's (None when a script ran past `timeout` seconds and the process was killed). Scripts
    past len(finished) did not finish."""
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
    killed = False
    deadline = time.monotonic() + timeout
    with selectors.DefaultSelector() as sel:
        for stream in data:
            sel.register(stream, selectors.EVENT_READ)
        while sel.get_map():
            wait = deadline - time.monotonic()
            if wait <= 0 and not killed:
                proc.kill()
                killed = True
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
    status = proc.wait()
    proc.stdout.close()
    proc.stderr.close()
    if killed:
        status = None
    return _split(bytes(data[proc.stdout]), bytes(data[proc.stderr]), out_end, err_end, status)


def _split(out, err, out_end, err_end, status):
    finished = []
    out_pos = err_pos = 0
    outs, errs = list(out_end.finditer(out)), list(err_end.finditer(err))
    for o, e in zip(outs, errs):
        finished.append(Run(int(o.group(1)), out[out_pos:o.start()], err[err_pos:e.start()]))
        out_pos, err_pos = o.end(), e.end()
    return finished, Run(status, out[out_pos:], err[err_pos:])
