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


def run_tester(twlua, *extra, env=None):
    """The seeds the tester reports, with their reasons, and the folder of the files written."""
    out = tempfile.mkdtemp(prefix="luadiff-test-")
    p = subprocess.run([sys.executable, os.path.join(os.path.dirname(HERE), "luadiff.py"),
                        "--twlua", twlua, "--lua51", LUA51, "--out", out, "--no-reduce",
                        "--count", str(COUNT), "--seed", "1", "--jobs", "2"] + list(extra),
                       capture_output=True, text=True, env=dict(os.environ, **(env or {})))
    found = dict((int(s), r) for s, r in re.findall(r"^luadiff: seed (\d+): (.*)$", p.stdout, re.M))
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

    def run_fake(self, faults, batch):
        env = {"FAKE_FAULTS": json.dumps(faults), "FAKE_LUA51": LUA51}
        rc, found, self.out = run_tester(self.fake, "--batch", str(batch), env=env)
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
        args = types.SimpleNamespace(twlua=os.environ.get("TWLUA", ""), lua51=LUA51, timeout=20.0,
                                     reduce_seconds=0)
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
