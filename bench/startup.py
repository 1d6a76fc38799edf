"""Start-up benchmark: the program on piped input "3 4" against an empty C
program linked as the program is, the floor that no process can beat.

    python3 startup.py PIPED EMPTY PROGRAM [WINDOWS_PROGRAM]

The two are timed in turn by hyperfine, several rounds each, and their
instructions counted by callgrind, which repeats to the instruction on a noisy
machine; peak memory is the largest resident size of a run. Every run has an
empty environment: the C library scans it at start-up, and the caller's would
add the same cost to both and hide the difference. The Windows program, if
built, is weighed against its target size.

The start-up cost is judged by the instructions; a wall time ratio, beside
the two medians it is taken from, means no more than its spread across the
rounds.
"""

# Every program run here gets no environment.
NO_ENVIRONMENT = {}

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
ROUNDS = 40
RUNS = 100  # per program and round
WARMUP = 10
# What the program may cost beyond the floor.
WALL_TARGET = 1.05
INSTRUCTION_TARGET = 2.0
MEMORY_TARGET = 1.5
WINDOWS_SIZE_TARGET = 256 * 1024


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
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=NO_ENVIRONMENT)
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
                              stderr=subprocess.PIPE, check=True, env=NO_ENVIRONMENT)
        largest = max(largest, int(done.stderr))
    return largest


def instructions(program):
    """The instructions that one run on the input executes in user space, with no environment."""
    done = subprocess.run([need("valgrind"), "--tool=callgrind", "--callgrind-out-file=/dev/null", program],
                          input=INPUT.encode(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True,
                          env=NO_ENVIRONMENT)
    return int(re.search(rb"Collected : (\d+)", done.stderr).group(1))


def spread(values, scale=1.0, unit="x", digits=2):
    """The lowest and the highest of the rounds' values."""
    return f"{min(values) * scale:.{digits}f}{unit} to {max(values) * scale:.{digits}f}{unit}"


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(f"usage: {sys.argv[0]} PIPED EMPTY PROGRAM [WINDOWS_PROGRAM]")
    piped, empty, program = map(os.path.abspath, sys.argv[1:4])
    windows = sys.argv[4] if len(sys.argv) == 5 else None
    name = os.path.basename(program)

    # hyperfine gives its commands no input, so both go through the launcher
    # that pipes it in; the empty program alone tells the launcher's share.
    rounds = hyperfine({
        "floor": [empty],
        "empty": [piped, INPUT, empty],
        "program": [piped, INPUT, program],
    }, ROUNDS)
    # The ratio and difference beside two medians are the medians' own, so
    # that the figures on a line agree; the rounds' ratios, each taken where
    # the machine was the same for all three, tell how far they move.
    wall = {key: statistics.median(r[key] for r in rounds) for key in rounds[0]}
    own = [r["program"] - (r["empty"] - r["floor"]) for r in rounds]
    wall["own"] = statistics.median(own)
    ratio_in = [r["program"] / r["empty"] for r in rounds]
    ratio_out = [o / r["floor"] for o, r in zip(own, rounds)]
    extra = [r["program"] - r["empty"] for r in rounds]
    memory = {"empty": peak_memory(piped, empty), "program": peak_memory(piped, program)}
    counted = {"empty": instructions(empty), "program": instructions(program)}
    size = {"empty": os.path.getsize(empty), "program": os.path.getsize(program)}

    print(f"{ROUNDS} rounds of {RUNS} runs each; input {INPUT!r} through a pipe, no environment; "
          "each ratio and difference is that of the two medians beside it\n")
    print(f"{'':32}{'empty program':>16}{name:>16}{'ratio':>9}{'target':>9}{'difference':>14}")
    print(f"{'median wall time, launcher in':32}{wall['empty'] * 1e6:13.0f} us{wall['program'] * 1e6:13.0f} us"
          f"{wall['program'] / wall['empty']:8.2f}x{'':9}{(wall['program'] - wall['empty']) * 1e6:+11.0f} us")
    print(f"{'median wall time, launcher out':32}{wall['floor'] * 1e6:13.0f} us"
          f"{wall['own'] * 1e6:13.0f} us{wall['own'] / wall['floor']:8.2f}x{WALL_TARGET:8.2f}x")
    print(f"{'instructions in user space':32}{counted['empty']:16,}{counted['program']:16,}"
          f"{counted['program'] / counted['empty']:8.2f}x{INSTRUCTION_TARGET:8.2f}x"
          f"{counted['program'] - counted['empty']:+14,}")
    print(f"{'peak memory':32}{memory['empty']:12,} KiB{memory['program']:12,} KiB"
          f"{memory['program'] / memory['empty']:8.2f}x{MEMORY_TARGET:8.2f}x"
          f"{memory['program'] - memory['empty']:+10,} KiB")
    print(f"{'size':32}{size['empty']:14,} B{size['program']:14,} B{size['program'] / size['empty']:8.2f}x")
    if windows and os.path.exists(windows):
        print(f"{'size of ' + os.path.basename(windows):32}{'':16}{os.path.getsize(windows):14,} B{'':9}"
              f"{WINDOWS_SIZE_TARGET // 1024:6} KiB")
    else:
        print("(the Windows program is not built: cmake --build --preset windows, then run this again)")
    print(f"\nacross the rounds, each its own: wall time ratio {spread(ratio_in)} with the launcher in, "
          f"{spread(ratio_out)} with it out; difference {spread(extra, 1e6, ' us', 0)}")
    print("Judge the start-up cost by the instructions, which a busy machine does not change; "
          "a wall time ratio means no more than its spread across the rounds.")


if __name__ == "__main__":
    main()
