"""One solver run under a wall-clock limit, measured: wall time, the child's CPU time and peak
memory from wait4, the output kept in files so that a chatty solver cannot block on a pipe.

The child leads its own process group; at the limit the whole group is killed, so that helpers a
solver started die with it. A run counts as timed out only when that kill ended it.
"""

import os
import resource
import signal
import subprocess
import tempfile
import threading
import time
from dataclasses import dataclass

OUTPUT_CAP = 64 << 20  # bytes of each stream kept; a runaway printer is cut off there


@dataclass
class Outcome:
    status: int = None  # exit status, None when a signal ended the run
    signal: int = None  # the signal that ended it
    timed_out: bool = False  # ended by our kill at the wall-clock limit
    wall: float = 0.0  # seconds
    cpu: float = 0.0  # user + system seconds of the child
    max_rss_mb: float = 0.0
    stdout: str = ""
    stderr: str = ""
    failed_to_start: str = None  # why the program could not be started


running = set()  # process groups of the runs under way, for kill_running
running_lock = threading.Lock()


def kill_running():
    """Ends every run under way, e.g. when the benchmark is interrupted."""
    with running_lock:
        for pid in running:
            kill_group(pid)


def kill_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def run_limited(argv, limit, memory_mb=0):
    outcome = Outcome()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        try:
            process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                       start_new_session=True)
        except OSError as error:
            outcome.failed_to_start = str(error)
            return outcome
        with running_lock:
            running.add(process.pid)
        if memory_mb:
            try:
                limit_bytes = memory_mb * 1024 * 1024
                resource.prlimit(process.pid, resource.RLIMIT_AS, (limit_bytes, limit_bytes))
            except (ProcessLookupError, OSError):
                pass
        fired = threading.Event()

        def at_limit():
            fired.set()
            kill_group(process.pid)

        timer = threading.Timer(limit, at_limit)
        timer.start()
        _, wait_status, usage = os.wait4(process.pid, 0)
        outcome.wall = time.monotonic() - start
        timer.cancel()
        process.returncode = os.waitstatus_to_exitcode(wait_status)  # reaped here, not by Popen
        # Whatever the solver left running in its group goes too; the group id cannot have been
        # reused while members remain.
        kill_group(process.pid)
        with running_lock:
            running.discard(process.pid)
        if os.WIFSIGNALED(wait_status):
            outcome.signal = os.WTERMSIG(wait_status)
            outcome.timed_out = fired.is_set() and outcome.signal == signal.SIGKILL
        else:
            outcome.status = os.WEXITSTATUS(wait_status)
        outcome.cpu = usage.ru_utime + usage.ru_stime
        outcome.max_rss_mb = usage.ru_maxrss / 1024.0
        out.seek(0)
        err.seek(0)
        outcome.stdout = out.read(OUTPUT_CAP).decode("utf-8", "replace")
        outcome.stderr = err.read(OUTPUT_CAP).decode("utf-8", "replace")
    return outcome
