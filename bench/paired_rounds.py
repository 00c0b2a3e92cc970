#!/usr/bin/env python3
"""Times shell commands in turn, round after round, and prints each one's
median and its ratio to a yardstick, as the median of the rounds' ratios.

Usage: paired_rounds.py [--prepare COMMAND] ROUNDS NAME=COMMAND ... -- NAME:YARDSTICK ...

Every round runs each command once, in the order given, so a load that comes
and goes on a shared machine falls on all of them alike; a ratio is taken
within each round and the median of those is shown. Each NAME:YARDSTICK
after "--" prints one row: NAME's median time, YARDSTICK's, and the median
ratio. The --prepare command runs, untimed, before each timed one (to
remove the files of the round before, whose removal would otherwise be
timed). A command that fails stops the run.
"""
import statistics
import subprocess
import sys
import time


def main():
    args = sys.argv[1:]
    prepare = None
    if args[:1] == ["--prepare"] and len(args) > 1:
        prepare, args = args[1], args[2:]
    if len(args) < 2 or "--" not in args:
        sys.exit(__doc__)
    rounds = int(args[0])
    split = args.index("--")
    commands = dict(a.split("=", 1) for a in args[1:split])
    rows = [a.split(":", 1) for a in args[split + 1:]]
    times = {name: [] for name in commands}
    for name, command in commands.items():  # one warm-up each
        if prepare:
            subprocess.run(prepare, shell=True, check=True)
        subprocess.run(command, shell=True, check=True)
    for _ in range(rounds):
        for name, command in commands.items():
            if prepare:
                subprocess.run(prepare, shell=True, check=True)
            start = time.perf_counter()
            subprocess.run(command, shell=True, check=True)
            times[name].append(time.perf_counter() - start)
    for name, yardstick in rows:
        ratios = [a / b for a, b in zip(times[name], times[yardstick])]
        print("%s|%.3f|%s|%.3f|%.2f" % (name, statistics.median(times[name]), yardstick,
                                        statistics.median(times[yardstick]),
                                        statistics.median(ratios)))


if __name__ == "__main__":
    main()
