#!/usr/bin/env python3
"""Runs session_speed natively (build-bench/) and in WebAssembly under node
(build-web/) side by side, one process of each in turn, and prints the
medians of their collection and expansion times and the WebAssembly build's
speed as a share of the native one's.
  web/bench/session_speed.py [--mib 64] [--runs 7]
Builds both programs first (the bench and web presets)."""

import argparse
import statistics
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def build():
    for preset in ("bench", "web"):
        subprocess.run(["cmake", "--preset", preset], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", preset, "--target", "session_speed"],
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def run(command):
    out = subprocess.run(command, cwd=ROOT, check=True, capture_output=True, text=True).stdout
    collect, expand, size = out.split()
    return float(collect), float(expand), int(size)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mib", type=int, default=64)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    build()
    programs = {
        "native": [str(ROOT / "build-bench/bin/session_speed"), str(args.mib), "1"],
        "wasm": ["node", str(ROOT / "build-web/bin/session_speed.js"), str(args.mib), "1"],
    }
    times = {name: [] for name in programs}
    sizes = set()
    for _ in range(args.runs):
        for name, command in programs.items():
            collect, expand, size = run(command)
            times[name].append((collect, expand))
            sizes.add(size)
    if len(sizes) != 1:
        raise SystemExit(f"the builds' outputs differ in length: {sorted(sizes)}")
    print(f"{args.mib} MiB of common text, 1 macro, {args.runs} runs each, medians in ms")
    print(f"{'':8} {'collect':>9} {'expand':>9}")
    medians = {}
    for name, rows in times.items():
        medians[name] = [statistics.median(r[i] for r in rows) for i in (0, 1)]
        print(f"{name:8} {medians[name][0]:9.0f} {medians[name][1]:9.0f}")
    share = [medians["native"][i] / medians["wasm"][i] for i in (0, 1)]
    total = sum(medians["native"]) / sum(medians["wasm"])
    print(f"{'speed':8} {share[0]:9.2f} {share[1]:9.2f}   (WebAssembly as a share of native; "
          f"both steps {total:.2f})")


if __name__ == "__main__":
    main()
