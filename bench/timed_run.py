"""Runs a program and takes its wall time, its CPU time (the system's own
accounting of the finished child, wait4) and its peak memory (/usr/bin/time,
which sees the program alone, not the copy of this script that starts it),
for bench/vs-m4 and bench/shape-runs."""

import os
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

MIB = 1 << 20
TIME = "/usr/bin/time"


@dataclass
class Timing:
    wall: float  # seconds from start to exit
    user: float  # CPU seconds in the program, all its threads
    system: float  # CPU seconds in the kernel on its behalf
    peak_kib: int  # largest resident set, KiB

    @property
    def cpu(self):
        return self.user + self.system


def run(command, output, who):
    """Runs `command` with its standard output to the file `output`
    (truncated first, as a shell's `>` does, and timed with the command as a
    shell's would be: the truncation gives the old content's pages back);
    returns its Timing. A failure ends the script with a message that begins
    with `who`."""
    with tempfile.TemporaryFile() as errors, tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        with open(output, "wb") as out:
            child = subprocess.Popen([TIME, "-f", "%M", "-o", peak.name, *command], stdout=out,
                                     stderr=errors)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        child.returncode = code  # reaped here, not by subprocess
        if code != 0:
            errors.seek(0)
            sys.exit(f"{who}: {' '.join(command)} failed with exit code {code}:\n"
                     f"{errors.read().decode(errors='replace')}")
        peak_kib = int(peak.read().split()[-1])
    return Timing(wall, usage.ru_utime, usage.ru_stime, peak_kib)


def memory_bound_mib(input_bytes, output_bytes):
    """The most memory a run of makro may take: 2 x (input + output) + 32 MiB."""
    return 2 * (input_bytes + output_bytes) / MIB + 32
