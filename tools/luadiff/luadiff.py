#!/usr/bin/env python3
"""Differential tester: runs generated programs on twlua and Debian's lua5.1 and compares them.

  luadiff.py --twlua PATH [--lua51 PATH] [--count N] [--seed S] [--jobs J] [--out DIR] [--batch B]
             [--max-differences M] [--no-reduce]

Program k of a run uses seed S + k; every fourth seed runs twlua with the collector running at
every allocation check (TW_LUA_GCSTRESS=1). Outputs are compared after normalising what the two
versions word differently; a sanitizer report, a crash or a hang of twlua counts as a difference
too. A program hangs when it uses more than --cpu-limit processor seconds (a spinning loop,
stopped as soon on a busy machine as on a free one) or, starved of processor time, runs past
--timeout wall-clock seconds twice, the second time with five times as long. Every difference is
reduced to a small program and written to DIR (default: a folder under the system's temporary
folder) as seed-<n>.lua, seed-<n>.min.lua and the two outputs. With M, no program starts once M
differences are found: a broken interpreter differs on most programs, and a few tell as much.
Exit status 0 when every program agreed, 1 otherwise.

Each interpreter runs up to B programs in one process, each as if alone: twlua --batch (a fresh
state for each; stressed and unstressed programs in separate processes) and lua5.1 batch51.lua.
Here starting a process costs more than running a generated program, and under the sanitizers
its exit leak scan more again. Whatever a batch cannot pin on one program runs again one process
per program: the program of a twlua batch that ended with a sanitizer report at exit (a leak) or
an unexplained status (each half of the batch runs again, down to a program alone); the program
a batch crashed or hung on (the programs before it run again in a batch, since their leak check
at exit never ran, and those after it); and every program whose two batch results differ, on
both interpreters. What the single runs show is what is reported and reduced, as with --batch 1.
A fault of twlua that a batch shows and no single run does (one program's state reaching the
next) is reported as such, with the batch's seeds, and not reduced.
"""
import argparse
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import batch  # noqa: E402
import gen  # noqa: E402
import limits  # noqa: E402

SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")


class Result:
    def __init__(self, status, stdout, stderr, spun=False):
        self.status = status      # exit status, or None after a time-out
        self.stdout = stdout
        self.stderr = stderr
        self.spun = spun          # killed for its processor time: a runaway, whatever the machine's load

    def sanitizer(self):
        return any(m in self.stderr for m in SANITIZER_MARKS)


def run_env(extra_env=None):
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.update(extra_env or {})
    return env


def from_run(r):
    return Result(r.status, r.stdout.decode("latin-1"), r.stderr.decode("latin-1"), r.spun)


def run(cmd, path, timeout, extra_env=None, cpu=None):
    status, out, err, spun = limits.run(cmd + [path], timeout, cpu, run_env(extra_env))
    if status is None:
        err = b"time-out"
    return Result(status, out.decode("latin-1"), err.decode("latin-1"), spun)


def faulty(r):
    """Whether a run of twlua failed whatever the program: a sanitizer report, a crash or a hang."""
    return r.sanitizer() or r.status is None or r.status < 0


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
        self.driver51 = os.path.join(os.path.dirname(os.path.abspath(__file__)), "batch51.lua")
        self.timeout = args.timeout
        self.cpu = args.cpu_limit
        self.reduce_seconds = args.reduce_seconds
        self.work = tempfile.mkdtemp(prefix="luadiff-")
        # Once this many differences are found, no more programs are started (0: no limit).
        self.max_differences = args.max_differences
        self.found = 0
        self.lock = threading.Lock()
        self.enough = threading.Event()

    def tally(self, count):
        with self.lock:
            self.found += count
            if self.max_differences and self.found >= self.max_differences:
                self.enough.set()

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def write(self, text, tag):
        path = os.path.join(self.work, "%s.lua" % tag)
        with open(path, "w", encoding="latin-1") as f:
            f.write(text)
        return path

    def run_ours(self, path, gcstress):
        stress = {"TW_LUA_GCSTRESS": "1"} if gcstress else None
        ours = run(self.twlua, path, self.timeout, stress, self.cpu)
        if ours.status is None and not ours.spun:  # starved of processor time, not spinning: once more, with time
            ours = run(self.twlua, path, self.timeout * 5, stress, self.cpu)
        return ours

    def compare(self, text, tag, gcstress=False):
        path = self.write(text, tag)
        try:
            ours = self.run_ours(path, gcstress)
            theirs = run(self.lua51, path, self.timeout, cpu=self.cpu)
        finally:
            os.unlink(path)
        return verdict(ours, theirs), ours, theirs

    def compare_batch(self, programs, gcstress):
        """Compares (seed, text) programs with each interpreter running many in one process; a
        Finding for each difference, found and shown as compare() would, and for each fault of
        twlua that only a batch shows. Nothing runs once enough differences are found elsewhere."""
        if self.enough.is_set():
            return []
        paths = [self.write(text, "s%d" % seed) for seed, text in programs]
        try:
            return self._compare_batch(programs, paths, gcstress)
        finally:
            for path in paths:
                os.unlink(path)

    def _compare_batch(self, programs, paths, gcstress):
        seeds = [seed for seed, _ in programs]
        ours, alone, stops = self.ours_batched(paths, gcstress)
        theirs, theirs_alone = self.theirs_batched(paths)
        findings = []
        for i, (seed, text) in enumerate(programs):
            if ours[i] is None:  # not run: enough differences were found
                continue
            stop = stops.get(i)
            if verdict(ours[i], theirs[i]) is None and stop is None:
                continue
            pinned = i in alone and faulty(ours[i])  # a fault of twlua alone, counted when found
            if self.enough.is_set() and not pinned:
                continue
            # What is shown is what the program does alone, on both sides.
            mine = ours[i] if i in alone else self.run_ours(paths[i], gcstress)
            stock = theirs[i] if i in theirs_alone else run(self.lua51, paths[i], self.timeout, cpu=self.cpu)
            reason = verdict(mine, stock)
            if reason:
                findings.append(Finding(seed, text, reason, mine, stock))
            elif stop is not None or verdict(ours[i], stock):
                findings.append(Finding(seed, text, "twlua failed only after other programs in one process",
                                        stop or ours[i], stock, seeds))
            else:
                print("luadiff: seed %d: lua5.1 gave another result in a batch than alone (not a difference)" % seed,
                      file=sys.stderr, flush=True)
                continue
            if not pinned:
                self.tally(1)
        return findings

    def ours_batched(self, paths, gcstress):
        """twlua's Result for each path, from batches; the indices whose Result is from a run
        alone; and {index: what the batch left} for each fault that a batch showed and that no
        program has to show alone."""
        env = run_env({"TW_LUA_GCSTRESS": "1"} if gcstress else None)
        results = [None] * len(paths)
        alone = set()
        stops = {}

        def alone_or_stop(i, tail):
            results[i] = self.run_ours(paths[i], gcstress)
            alone.add(i)
            if faulty(results[i]):
                self.tally(1)
            else:
                stops[i] = tail

        def go(idx):
            """Runs the programs idx until each has a Result; True when a fault of twlua was
            pinned on one of them (or on the batch)."""
            if not idx or self.enough.is_set():
                return False
            runs, tail = batch.run_batch(self.twlua, [paths[i] for i in idx], self.timeout, env, self.cpu)
            tail = from_run(tail)
            if not runs and tail.status == 2 and tail.stderr.startswith("usage:"):
                raise SystemExit("luadiff: %s runs no batches: pass --batch 1" % self.twlua[0])
            for i, r in zip(idx, runs):
                results[i] = from_run(r)
            if len(runs) == len(idx) and tail.status == 0 and not tail.sanitizer():
                return False
            if len(runs) == len(idx):
                # It failed at exit (a leak report) with nothing to tell which program caused it:
                # each half again, down to a program alone.
                if len(idx) == 1:
                    alone_or_stop(idx[0], tail)
                    return True
                half = len(idx) // 2
                found = go(idx[:half])
                found = go(idx[half:]) or found
                if not found:  # it takes programs of both halves
                    stops[idx[-1]] = tail
                return True
            # Program k crashed, hung or stopped at a sanitizer report: it runs alone; the others
            # run again in a batch, those before it because their leak check at exit never ran.
            k = idx[len(runs)]
            alone_or_stop(k, tail)
            go([i for i in idx if i != k])
            return True

        go(list(range(len(paths))))
        return results, alone, stops

    def theirs_batched(self, paths):
        """lua5.1's Result for each path, from batches, and the indices whose Result is from a run
        alone. A program the batch stopped at runs alone, the batch goes on after it."""
        results = [None] * len(paths)
        alone = set()
        idx = list(range(len(paths)))
        cmd = self.lua51 + [self.driver51]
        while idx:
            runs, tail = batch.run_batch(cmd, [paths[i] for i in idx], self.timeout, run_env(), self.cpu)
            for i, r in zip(idx, runs):
                results[i] = from_run(r)
            if len(runs) == len(idx):
                if tail.status != 0 or tail.stderr:
                    for i in idx:  # the process failed after its last program: trust none of it
                        results[i] = run(self.lua51, paths[i], self.timeout, cpu=self.cpu)
                        alone.add(i)
                break
            k = idx[len(runs)]
            results[k] = run(self.lua51, paths[k], self.timeout, cpu=self.cpu)
            alone.add(k)
            idx = idx[len(runs) + 1:]
        return results, alone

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


class Finding:
    """A difference: the program, why it counts, and the two runs. `batch` lists the seeds run in
    one process when the fault showed only there."""

    def __init__(self, seed, text, reason, ours, theirs, batch_seeds=None):
        self.seed = seed
        self.text = text
        self.reason = reason
        self.ours = ours
        self.theirs = theirs
        self.batch = batch_seeds


def check_one(tester, args, seed):
    if tester.enough.is_set():
        return []
    text = gen.program(seed)
    reason, ours, theirs = tester.compare(text, "s%d" % seed, stressed(args, seed))
    if not reason:
        return []
    tester.tally(1)
    return [Finding(seed, text, reason, ours, theirs)]


def check_batch(tester, args, seeds):
    return tester.compare_batch([(seed, gen.program(seed)) for seed in seeds], stressed(args, seeds[0]))


def batches(args):
    """The seeds of the run in groups for one twlua process each: stressed and unstressed
    programs apart (the stress is set for a whole process), groups small enough to give every
    job work of both kinds in a short run, the stressed (slower) first."""
    seeds = range(args.seed, args.seed + args.count)
    groups = [[s for s in seeds if stressed(args, s)], [s for s in seeds if not stressed(args, s)]]
    out = []
    for group in groups:
        size = max(1, min(args.batch, math.ceil(len(group) / args.jobs)))
        out += [group[i:i + size] for i in range(0, len(group), size)]
    return out


def write_finding(out, f):
    base = os.path.join(out, "seed-%d" % f.seed)
    with open(base + ".lua", "w", encoding="latin-1") as file:
        file.write(f.text)
    with open(base + ".twlua.txt", "w", encoding="latin-1") as file:
        file.write(f.ours.stdout + "\n-- stderr --\n" + f.ours.stderr)
    with open(base + ".lua51.txt", "w", encoding="latin-1") as file:
        file.write(f.theirs.stdout + "\n-- stderr --\n" + f.theirs.stderr)
    if f.batch:
        with open(base + ".batch.txt", "w", encoding="latin-1") as file:
            file.write("seeds run in one twlua process, in this order (python3 gen.py SEED writes each;\n"
                       "twlua --math --batch MARK FILE... runs them):\n%s\n" % " ".join(map(str, f.batch)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--twlua", required=True)
    ap.add_argument("--lua51", default=shutil.which("lua5.1") or "lua5.1")
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--batch", type=int, default=50,
                    help="programs run in one twlua process at most (1: one process per program)")
    ap.add_argument("--timeout", type=float, default=20.0,
                    help="wall-clock seconds a program may take (twice that and more on a starved machine)")
    ap.add_argument("--cpu-limit", type=float, default=2.0,
                    help="processor seconds a program may use: past them it spins, whatever the machine's load")
    ap.add_argument("--max-differences", type=int, default=0,
                    help="start no more programs once this many differences are found (0: run them all)")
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
    if args.batch < 1:
        ap.error("--batch must be at least 1")
    tester = Tester(args)
    failures = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            if args.batch == 1:
                futures = [pool.submit(check_one, tester, args, args.seed + k) for k in range(args.count)]
            else:
                futures = [pool.submit(check_batch, tester, args, group) for group in batches(args)]
            for fut in concurrent.futures.as_completed(futures):
                for f in fut.result():
                    failures.append(f)
                    print("luadiff: seed %d: %s" % (f.seed, f.reason), flush=True)
        failures.sort(key=lambda f: f.seed)
        if tester.enough.is_set():
            print("luadiff: stopped looking after %d differences (--max-differences)" % len(failures), flush=True)
        if failures:
            out = args.out or tempfile.mkdtemp(prefix="luadiff-found-")
            os.makedirs(out, exist_ok=True)
            for f in failures:
                write_finding(out, f)
            if not args.no_reduce:
                def reduce_one(f):
                    small = tester.reduce(f.text, "s%d" % f.seed, f.reason, f.ours, f.theirs, stressed(args, f.seed))
                    with open(os.path.join(out, "seed-%d.min.lua" % f.seed), "w", encoding="latin-1") as file:
                        file.write(small)
                # a fault seen only with other programs in the process cannot be reduced alone
                with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
                    list(pool.map(reduce_one, [f for f in failures if not f.batch]))
            print("luadiff: differences written to %s" % out)
            if args.no_reduce:
                print("luadiff: to reduce seed N: %s --twlua %s --lua51 %s --seed N --count 1"
                      % (os.path.abspath(__file__), args.twlua, args.lua51))
    finally:
        tester.close()
    print("luadiff: %d programs from seed %d, %d differences" % (args.count, args.seed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
