"""Runs a program under /usr/bin/time -v: its wall time and peak memory, for
bench/vs-m4 and bench/shape-runs."""

import subprocess
import sys
import time
from pathlib import Path

TIME = "/usr/bin/time"
MIB = 1 << 20


def run(command, output, time_log, who):
    """Runs `command` under /usr/bin/time -v with its output to the file
    `output`; returns the wall time in seconds and the peak RSS in KiB. A
    failure ends the script with a message that begins with `who`."""
    with open(output, "wb") as out:
        start = time.perf_counter()
        done = subprocess.run([TIME, "-v", "-o", str(time_log), *command], stdout=out,
                              stderr=subprocess.PIPE, check=False)
        wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{who}: {' '.join(command)} failed with exit code {done.returncode}:\n"
                 f"{done.stderr.decode(errors='replace')}")
    for line in Path(time_log).read_text().splitlines():
        if "Maximum resident set size (kbytes):" in line:
            return wall, int(line.rsplit(":", 1)[1])
    sys.exit(f"{who}: no peak memory in the output of {TIME} -v")


def memory_bound_mib(input_bytes, output_bytes):
    """The most memory a run of makro may take: 2 x (input + output) + 32 MiB."""
    return 2 * (input_bytes + output_bytes) / MIB + 32
