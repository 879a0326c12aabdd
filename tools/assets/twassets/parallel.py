# Runs independent writing jobs on every core. Each job writes its own files, so the output is the
# same in any order; jobs are forked, so they may be any callables (nothing is pickled but an index).
import multiprocessing
import os

_jobs = []


def _run(index):
    function, args = _jobs[index]
    function(*args)


def run_all(jobs):
    """jobs: (function, args) pairs."""
    global _jobs
    _jobs = list(jobs)
    if len(_jobs) < 2 or (os.cpu_count() or 1) < 2:
        for i in range(len(_jobs)):
            _run(i)
        return
    with multiprocessing.get_context("fork").Pool(os.cpu_count()) as pool:
        pool.map(_run, range(len(_jobs)), chunksize=1)
