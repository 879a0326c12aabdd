"""The differential tester's own tests: running programs many to a process finds what running
each alone finds, on a twlua with faults planted on purpose, and each batch runner gives every
program what a process of its own would.
  TWLUA=path/to/twlua [LUA51=lua5.1] python3 -m unittest discover -s tools/luadiff/tests
"""
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import batch  # noqa: E402
import gen  # noqa: E402
import luadiff  # noqa: E402

LUA51 = os.environ.get("LUA51") or shutil.which("lua5.1") or "lua5.1"
FAKE = [sys.executable, os.path.join(HERE, "fake_twlua.py")]
COUNT = 16
# Each in one to three of the first 16 generated programs, stressed ones among them.
FAULTS = {"crash": "tunpack(", "report": "vec(", "leak": "set(", "wrong": "math.floor("}
REASONS = [("crash", "twlua died of signal 11"), ("report", "sanitizer report"), ("leak", "sanitizer report"),
           ("wrong", "output differs")]  # the first of a program's faults decides
BATCH_ONLY = "twlua failed only after other programs in one process"


def run_tester(twlua, *extra, env=None, timeout=None):
    """The seeds the tester reports, with their reasons, and the folder of the files written."""
    out = tempfile.mkdtemp(prefix="luadiff-test-")
    # A group of its own: past `timeout` the tester goes with every program it started.
    p = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(HERE), "luadiff.py"),
                          "--twlua", twlua, "--lua51", LUA51, "--out", out, "--no-reduce",
                          "--count", str(COUNT), "--seed", "1", "--jobs", "2"] + list(extra),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         env=dict(os.environ, **(env or {})), start_new_session=True)
    try:
        stdout, _ = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.communicate()
        raise
    found = dict((int(s), r) for s, r in re.findall(r"^luadiff: seed (\d+): (.*)$", stdout, re.M))
    return p.returncode, found, out


def seen(r):
    return r.status, r.stdout, luadiff.error_line(r)


class TesterWithPlantedFaults(unittest.TestCase):
    def setUp(self):
        self.fake = tempfile.mktemp(prefix="fake-twlua-")
        with open(self.fake, "w") as f:  # the tester takes one executable path
            f.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join(shlex.quote(word) for word in FAKE))
        os.chmod(self.fake, 0o755)
        self.texts = {s: gen.program(s) for s in range(1, COUNT + 1)}
        self.out = None

    def tearDown(self):
        os.unlink(self.fake)
        if self.out:
            shutil.rmtree(self.out)

    def run_fake(self, faults, batch, *extra, timeout=None):
        env = {"FAKE_FAULTS": json.dumps(faults), "FAKE_LUA51": LUA51}
        rc, found, self.out = run_tester(self.fake, "--batch", str(batch), *extra, env=env, timeout=timeout)
        return rc, found

    def test_same_differences_alone_and_in_batches(self):
        expected = {}
        for seed, text in self.texts.items():
            for fault, reason in REASONS:
                if FAULTS[fault] in text:
                    expected.setdefault(seed, reason)
        for fault, trigger in FAULTS.items():
            self.assertTrue(any(trigger in t for t in self.texts.values()), fault)
        self.assertTrue(any(s % 4 == 0 for s in expected))  # a stressed program among them
        # A program run with the wrong collector stress would differ too (see fake_twlua.py).
        for batch in (1, 4):  # up to four to a process: one to three processes of each kind
            rc, found = self.run_fake(FAULTS, batch)
            self.assertEqual((rc, found), (1, expected), "batch %d" % batch)
            for seed in expected:
                self.assertTrue(os.path.exists(os.path.join(self.out, "seed-%d.twlua.txt" % seed)))
            shutil.rmtree(self.out)
        self.out = None

    def test_fault_only_a_batch_shows(self):
        # The tester runs each such program alone, where the fault is gone.
        rc, found = self.run_fake({"taint": FAULTS["leak"]}, 4)
        hits = {s for s, t in self.texts.items() if FAULTS["leak"] in t}
        self.assertEqual(rc, 1)
        self.assertTrue(found)
        for seed, reason in found.items():
            self.assertEqual(reason, BATCH_ONLY)
            # only a later program of the same kind, in the same process, can be tainted
            self.assertTrue(any(h < seed and (h % 4 == 0) == (seed % 4 == 0) for h in hits))
            with open(os.path.join(self.out, "seed-%d.batch.txt" % seed)) as f:
                self.assertIn(str(seed), f.read())

    def test_a_spinning_program_is_stopped_by_its_processor_time(self):
        # The wall clock would give each run ten minutes: only the processor-time bound ends them,
        # in the batch and then alone.
        expected = {s: "twlua hung" for s, t in self.texts.items() if FAULTS["report"] in t}
        rc, found = self.run_fake({"spin": FAULTS["report"]}, 4, "--timeout", "600", "--cpu-limit", "0.5", timeout=60)
        self.assertEqual((rc, found), (1, expected))

    def test_no_program_starts_once_enough_differences_are_found(self):
        everywhere = "print("
        self.assertTrue(all(everywhere in t for t in self.texts.values()))
        rc, found = self.run_fake({"wrong": everywhere}, 1, "--max-differences", "2")
        self.assertEqual(rc, 1)
        self.assertGreaterEqual(len(found), 2)
        self.assertLessEqual(len(found), 3, "two, and one more at most from the other job")

# Scripts that reach for what one script can leave to the next in a process.
FIXTURES = [
    "x = 1 string.upper = nil setmetatable(_G, {__index = function(t, k) return k end}) print(math.random(1000))",
    "print(x, string.upper ~= nil, nosuch, math.random(1000), rawget(_G, 'x'))",
    "getmetatable('').__index = {len = function() return -1 end} math.randomseed(7) print(('ab'):len())",
    "print(('ab'):len(), math.random(1000), type(arg))",
    "collectgarbage('stop') error({})",
    "error(42)",
    "print('partial') error('two\\nlines')",
    "local t = {",
    None,  # a file that is not there
    "print(string.rep('w', 70000))",
]
LUA51_ONLY = [
    "io.write('no end of line') os.exit(3)",  # ends the batch's process
    "print(gcinfo() > 0, collectgarbage('count') > 0)",
]


class BatchRunners(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        args = types.SimpleNamespace(twlua=os.environ.get("TWLUA", ""), lua51=LUA51, timeout=20.0, cpu_limit=5.0,
                                     reduce_seconds=0, max_differences=0)
        self.tester = luadiff.Tester(args)

    def tearDown(self):
        self.tester.close()
        shutil.rmtree(self.work)

    def paths(self, scripts):
        out = []
        for i, text in enumerate(scripts):
            out.append(os.path.join(self.work, "f%d.lua" % i))
            if text is not None:
                with open(out[-1], "w") as f:
                    f.write(text)
        return out

    def test_lua51_batch_gives_each_file_its_result_alone(self):
        paths = self.paths(FIXTURES[:4] + LUA51_ONLY + FIXTURES[4:])
        got, alone = self.tester.theirs_batched(paths)
        self.assertEqual(alone, {4})  # os.exit ended the batch: that file ran alone
        self.assertEqual([seen(r) for r in got], [seen(luadiff.run(self.tester.lua51, p, 20)) for p in paths])

    @unittest.skipUnless(os.environ.get("TWLUA"), "TWLUA names the twlua to test")
    def test_twlua_batch_gives_each_file_its_result_alone(self):
        paths = self.paths(FIXTURES)
        got, alone, stops = self.tester.ours_batched(paths, False)
        self.assertEqual((alone, stops), (set(), {}))
        for p, r in zip(paths, got):
            single = self.tester.run_ours(p, False)
            self.assertEqual(seen(r), seen(single), p)
            self.assertEqual(r.stderr, single.stderr, p)

    def test_batch_killed_at_a_hang_keeps_earlier_results(self):
        # a batch runner whose second script never ends
        stub = ["sh", "-c", 'mark=$2; echo 1; echo "$mark 0"; echo "$mark" >&2; echo 2; exec sleep 60', "sh"]
        runs, tail = batch.run_batch(stub, ["a.lua", "b.lua"], 1.0, dict(os.environ))
        self.assertEqual([(r.status, r.stdout, r.stderr) for r in runs], [(0, b"1\n", b"")])
        self.assertEqual((tail.status, tail.stdout), (None, b"2\n"))


if __name__ == "__main__":
    unittest.main()
