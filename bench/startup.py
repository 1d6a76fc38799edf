"""Start-up benchmark: the program on piped input "3 4" against an empty,
statically linked C program, the floor that no process can beat.

    python3 startup.py PIPED EMPTY PROGRAM

The two are timed in turn by hyperfine, several rounds each, and their
instructions counted by callgrind, which repeats to the instruction on a noisy
machine; peak memory is the largest resident size of a run.
"""

import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

INPUT = "3 4"
ROUNDS = 20
RUNS = 100  # per program and round
WARMUP = 10
WALL_TARGET = 1.25
INSTRUCTION_TARGET = 3.0


def need(tool):
    path = shutil.which(tool)
    if not path:
        sys.exit(f"{tool} is not installed: sudo apt-get install -y {tool}")
    return path


def hyperfine(commands, rounds):
    """Times each command; returns, for each round, the median wall time of each, in seconds.

    The order changes from round to round, so that a slow patch of the
    machine falls on each command alike.
    """
    names = list(commands)
    medians = []
    with tempfile.TemporaryDirectory() as scratch:
        export = os.path.join(scratch, "times.json")
        for round_ in range(rounds):
            order = names[round_ % len(names):] + names[:round_ % len(names)]
            # Its warnings of outliers, one a round, are what a shared machine gives.
            done = subprocess.run([need("hyperfine"), "--shell=none", "--style=none", "--warmup", str(WARMUP),
                                   "--runs", str(RUNS), "--export-json", export]
                                  + [shlex.join(commands[name]) for name in order],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if done.returncode != 0:
                sys.exit(f"hyperfine failed:\n{done.stderr}")
            with open(export) as results:
                medians.append({name: result["median"]
                                for name, result in zip(order, json.load(results)["results"])})
    return medians


def peak_memory(piped, program):
    """The largest resident size of a few runs on the input, in KiB."""
    largest = 0
    for _ in range(5):
        done = subprocess.run([piped, "--peak", INPUT, program], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=True)
        largest = max(largest, int(done.stderr))
    return largest


def instructions(program):
    """The instructions that one run on the input executes in user space."""
    done = subprocess.run([need("valgrind"), "--tool=callgrind", "--callgrind-out-file=/dev/null", program],
                          input=INPUT.encode(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(re.search(rb"Collected : (\d+)", done.stderr).group(1))


def main():
    if len(sys.argv) != 4:
        sys.exit(f"usage: {sys.argv[0]} PIPED EMPTY PROGRAM")
    piped, empty, program = map(os.path.abspath, sys.argv[1:])
    name = os.path.basename(program)

    # hyperfine gives its commands no input, so both go through the launcher
    # that pipes it in; the empty program alone tells the launcher's share.
    rounds = hyperfine({
        "floor": [empty],
        "empty": [piped, INPUT, empty],
        "program": [piped, INPUT, program],
    }, ROUNDS)
    # Each ratio is taken within a round, where the machine was the same for
    # all three, and the median of the rounds' ratios is reported.
    wall = {name: statistics.median(r[name] for r in rounds) for name in rounds[0]}
    own = [r["program"] - (r["empty"] - r["floor"]) for r in rounds]
    ratio_in = sorted(r["program"] / r["empty"] for r in rounds)
    ratio_out = sorted(o / r["floor"] for o, r in zip(own, rounds))
    memory = {"empty": peak_memory(piped, empty), "program": peak_memory(piped, program)}
    counted = {"empty": instructions(empty), "program": instructions(program)}

    print(f"{ROUNDS} rounds of {RUNS} runs each; input {INPUT!r} through a pipe; "
          "each wall time ratio is the median of the rounds' own\n")
    print(f"{'':34}{'empty program':>16}{name:>16}{'ratio':>10}{'target':>9}")
    print(f"{'median wall time, launcher in':34}{wall['empty'] * 1e6:13.0f} us{wall['program'] * 1e6:13.0f} us"
          f"{statistics.median(ratio_in):9.2f}x")
    print(f"{'median wall time, launcher out':34}{wall['floor'] * 1e6:13.0f} us"
          f"{statistics.median(own) * 1e6:13.0f} us{statistics.median(ratio_out):9.2f}x{WALL_TARGET:8.2f}x")
    print(f"{'instructions in user space':34}{counted['empty']:16,}{counted['program']:16,}"
          f"{counted['program'] / counted['empty']:9.2f}x{INSTRUCTION_TARGET:8.2f}x")
    print(f"{'peak memory':34}{memory['empty']:12,} KiB{memory['program']:12,} KiB"
          f"{memory['program'] / memory['empty']:9.2f}x")
    print(f"\nwall time ratios of the rounds: {ratio_in[0]:.2f}x to {ratio_in[-1]:.2f}x with the launcher in, "
          f"{ratio_out[0]:.2f}x to {ratio_out[-1]:.2f}x with it out")


if __name__ == "__main__":
    main()
