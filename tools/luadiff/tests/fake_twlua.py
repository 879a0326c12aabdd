#!/usr/bin/env python3
"""A twlua for the tester's own tests, with faults planted on purpose: runs each script on lua5.1,
as twlua runs it alone or with --batch MARK. FAKE_FAULTS holds a JSON object from fault to
trigger: every script whose text holds the trigger gets the fault:
  wrong    one more output line
  crash    dies of SIGSEGV halfway through the script's output
  report   an UndefinedBehaviorSanitizer report, and the process stops (as under halt_on_error)
  leak     a LeakSanitizer report when the process ends
  spin     never ends, busy all the while (a loop the interpreter fails to leave)
  taint    no fault in the script itself, a wrong output line in every later script of the process
A script run collecting at every allocation (TW_LUA_GCSTRESS) whose seed (its file name,
s<seed>.lua) is not a multiple of four, or the other way round, gets a wrong line too: the tester
must keep the two kinds in separate processes.
"""
import json
import os
import re
import signal
import subprocess
import sys

LUA51 = os.environ.get("FAKE_LUA51", "lua5.1")


def main():
    args = [a for a in sys.argv[1:] if a != "--math"]
    mark = None
    if args and args[0] == "--batch":
        mark, args = args[1], args[2:]
    faults = json.loads(os.environ.get("FAKE_FAULTS", "{}"))
    stress = "TW_LUA_GCSTRESS" in os.environ
    out, err = sys.stdout.buffer, sys.stderr.buffer
    tainted = leaked = False
    status = 0
    for path in args:
        with open(path, encoding="latin-1") as f:
            text = f.read()
        hit = {fault for fault, trigger in faults.items() if trigger in text}
        p = subprocess.run([LUA51, path], capture_output=True)
        text = p.stdout
        m = re.match(r"s(\d+)", os.path.basename(path))
        if m and (int(m.group(1)) % 4 == 0) != stress:
            text += b"wrong stress\n"
        if tainted:
            text += b"left by an earlier script\n"
        if "wrong" in hit:
            text += b"planted\n"
        if "spin" in hit:
            while True:
                pass
        if "crash" in hit:
            out.write(text[:len(text) // 2])
            out.flush()
            os.kill(os.getpid(), signal.SIGSEGV)
        if "report" in hit:
            out.write(text)
            out.flush()
            err.write(b"lvm.cpp:1:1: runtime error: planted\n")
            err.flush()
            sys.exit(1)
        out.write(text)
        status = 1 if p.returncode else 0
        if status:
            err.write(re.sub(rb"^[^:]*lua5\.1: ", b"twlua: ", p.stderr.split(b"\n")[0]) + b"\n")
        leaked |= "leak" in hit
        tainted |= "taint" in hit
        if mark:
            out.write(b"%s %d\n" % (mark.encode(), status))
            out.flush()
            err.write(b"%s\n" % mark.encode())
            err.flush()
    out.flush()
    if leaked:
        err.write(b"==1==ERROR: LeakSanitizer: detected memory leaks\n")
        sys.exit(23)
    sys.exit(0 if mark else status)


if __name__ == "__main__":
    main()
