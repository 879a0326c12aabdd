#!/usr/bin/env python3
"""Differential tester: runs generated programs on twlua and Debian's lua5.1 and compares them.

  luadiff.py --twlua PATH [--lua51 PATH] [--count N] [--seed S] [--jobs J] [--out DIR]

Program k of a batch uses seed S + k; every fourth seed runs twlua with the collector running at
every allocation check (TW_LUA_GCSTRESS=1). Outputs are compared after normalising what the two
versions word differently; a sanitizer report, a crash or a hang of twlua counts as a difference
too. Every difference is reduced to a small program and written to DIR (default: a folder under
the system's temporary folder) as seed-<n>.lua, seed-<n>.min.lua and the two outputs.
Exit status 0 when every program agreed, 1 otherwise.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen  # noqa: E402

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")


class Result:
    def __init__(self, status, stdout, stderr):
        self.status = status      # exit status, or None after a time-out
        self.stdout = stdout
        self.stderr = stderr

    def sanitizer(self):
        return any(m in self.stderr for m in SANITIZER_MARKS)


def run(cmd, path, timeout, extra_env=None):
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.update(extra_env or {})
    try:
        p = subprocess.run(cmd + [path], capture_output=True, timeout=timeout, env=env)
        return Result(p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1"))
    except subprocess.TimeoutExpired as e:
        return Result(None, (e.stdout or b"").decode("latin-1"), "time-out")


def normalise(text):
    # Lua 5.0 quotes names as `x', 5.1 as 'x'.
    return text.replace("`", "'")


def error_line(r):
    """The uncaught error of a run, without the runner's own prefix and traceback."""
    if r.status == 0 or r.status is None:
        return ""
    first = r.stderr.splitlines()[0] if r.stderr else ""
    first = re.sub(r"^(twlua|lua5\.1|[^:\s]*lua[^:\s]*): ", "", first)
    return normalise(first)


def output_lines(r):
    return normalise(r.stdout).splitlines() + [error_line(r)]


def first_difference(ours, theirs):
    """The first pair of output lines (or final errors) where the two runs part."""
    a, b = output_lines(ours), output_lines(theirs)
    for x, y in zip(a, b):
        if x != y:
            return x, y
    n = min(len(a), len(b))
    return (a[n] if n < len(a) else ""), (b[n] if n < len(b) else "")


def verdict(ours, theirs):
    """None when the runs agree, else a short reason."""
    if ours.sanitizer():
        return "sanitizer report"
    if ours.status is None:
        return "twlua hung"
    if ours.status < 0:
        return "twlua died of signal %d" % -ours.status
    if theirs.status is None:
        return None  # the program itself does not end; nothing to compare
    if normalise(ours.stdout) != normalise(theirs.stdout):
        return "output differs"
    if (ours.status == 0) != (theirs.status == 0) or error_line(ours) != error_line(theirs):
        return "error differs"
    return None


class Tester:
    def __init__(self, args):
        self.twlua = [args.twlua, "--math"]
        self.lua51 = [args.lua51]
        self.timeout = args.timeout
        self.reduce_seconds = args.reduce_seconds
        self.work = tempfile.mkdtemp(prefix="luadiff-")

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def compare(self, text, tag, gcstress=False):
        path = os.path.join(self.work, "%s.lua" % tag)
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        try:
            ours = run(self.twlua, path, self.timeout, {"TW_LUA_GCSTRESS": "1"} if gcstress else None)
            theirs = run(self.lua51, path, self.timeout)
        finally:
            os.unlink(path)
        return verdict(ours, theirs), ours, theirs

    def compiles(self, text, tag):
        """Whether lua5.1 accepts the text as a chunk (the reducer keeps only such programs)."""
        path = os.path.join(self.work, "%s.chk.lua" % tag)
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        try:
            p = subprocess.run(self.lua51 + ["-e", "assert(loadfile(%r))" % path], capture_output=True,
                               timeout=self.timeout)
            return p.returncode == 0
        finally:
            os.unlink(path)

    def reduce(self, text, tag, reason, ours, theirs, gcstress=False):
        """Delta debugging over lines: the smallest program found that still shows the same
        difference (the first differing output line of each side, or the same failure of twlua)."""
        lines = text.split("\n")
        trial = [0]
        mark = first_difference(ours, theirs) if reason in ("output differs", "error differs") else None

        def still(candidate):
            trial[0] += 1
            t = "\n".join(candidate)
            if not self.compiles(t, "%s-r%d" % (tag, trial[0])):
                return False
            v, o, th = self.compare(t, "%s-r%d" % (tag, trial[0]), gcstress)
            if v != reason:
                return False
            if mark is None:
                return True
            mine, stock = mark
            return mine in output_lines(o) and stock in output_lines(th) and mine not in output_lines(th)

        n = 2
        deadline = time.monotonic() + self.reduce_seconds
        while len(lines) >= 2 and time.monotonic() < deadline:
            size = max(1, len(lines) // n)
            removed = False
            for start in range(0, len(lines), size):
                if time.monotonic() >= deadline:
                    break
                candidate = lines[:start] + lines[start + size:]
                if candidate and still(candidate):
                    lines = candidate
                    n = max(n - 1, 2)
                    removed = True
                    break
            if not removed:
                if size == 1:
                    break
                n = min(n * 2, len(lines))
        return "\n".join(lines) + "\n"


def stressed(args, seed):
    """Whether twlua runs this program collecting at every allocation check."""
    return args.gcstress_every > 0 and seed % args.gcstress_every == 0


def check_one(tester, args, seed):
    text = gen.program(seed)
    reason, ours, theirs = tester.compare(text, "s%d" % seed, stressed(args, seed))
    return seed, text, reason, ours, theirs


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--twlua", required=True)
    ap.add_argument("--lua51", default=shutil.which("lua5.1") or "lua5.1")
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=float, default=20.0)
    ap.add_argument("--out", default=None)
    ap.add_argument("--no-reduce", action="store_true")
    ap.add_argument("--gcstress-every", type=int, default=4,
                    help="every Nth seed runs twlua with TW_LUA_GCSTRESS=1 (0: never)")
    ap.add_argument("--reduce-seconds", type=float, default=120.0,
                    help="time after which a reduction stops with the smallest program found so far")
    args = ap.parse_args()

    if not shutil.which(args.lua51):
        print("luadiff: %s not found (tools/deps.sh installs lua5.1)" % args.lua51, file=sys.stderr)
        return 2
    tester = Tester(args)
    failures = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(check_one, tester, args, args.seed + k) for k in range(args.count)]
            for fut in concurrent.futures.as_completed(futures):
                seed, text, reason, ours, theirs = fut.result()
                if reason:
                    failures.append((seed, text, reason, ours, theirs))
                    print("luadiff: seed %d: %s" % (seed, reason), flush=True)
        if failures:
            out = args.out or tempfile.mkdtemp(prefix="luadiff-found-")
            os.makedirs(out, exist_ok=True)
            for seed, text, reason, ours, theirs in failures:
                base = os.path.join(out, "seed-%d" % seed)
                with open(base + ".lua", "w", encoding="latin-1") as f:
                    f.write(text)
                with open(base + ".twlua.txt", "w", encoding="latin-1") as f:
                    f.write(ours.stdout + "\n-- stderr --\n" + ours.stderr)
                with open(base + ".lua51.txt", "w", encoding="latin-1") as f:
                    f.write(theirs.stdout + "\n-- stderr --\n" + theirs.stderr)
            if not args.no_reduce:
                def reduce_one(failure):
                    seed, text, reason, ours, theirs = failure
                    small = tester.reduce(text, "s%d" % seed, reason, ours, theirs, stressed(args, seed))
                    with open(os.path.join(out, "seed-%d.min.lua" % seed), "w", encoding="latin-1") as f:
                        f.write(small)
                with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
                    list(pool.map(reduce_one, failures))
            print("luadiff: differences written to %s" % out)
    finally:
        tester.close()
    print("luadiff: %d programs from seed %d, %d differences" % (args.count, args.seed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
