#!/usr/bin/env python3
"""Start-up time of the programs on a busy machine: starts LOAD busy processes
(plain spinning loops, at normal priority), then times "quit" through each
program ROUNDS times, the programs taking turns, each in an empty directory
(no settings file, book or learning file). The wall time runs from the start
of the process to its end. Prints the median, the mean and the worst time of
each program. With --load 0 it times an idle machine.

Usage: tools/startup_time.py [--load N] [--rounds N] PROGRAM [PROGRAM ...]
       (e.g. --load 16 build/crv build/crv_serial)
"""

import argparse
import multiprocessing
import os
import statistics
import subprocess
import tempfile
import time


def spin():
    while True:
        pass


def start_once(program, folder):
    """Seconds from the start of the program to its end after "quit"."""
    start = time.monotonic()
    subprocess.run([program], input=b"quit\n", stdout=subprocess.DEVNULL, cwd=folder, check=True, timeout=120)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--load", type=int, default=16, help="busy processes (default 16)")
    parser.add_argument("--rounds", type=int, default=20, help="starts of each program (default 20)")
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()
    programs = [os.path.abspath(p) for p in options.programs]
    busy = [multiprocessing.Process(target=spin, daemon=True) for _ in range(options.load)]
    for process in busy:
        process.start()
    times = {program: [] for program in programs}
    try:
        time.sleep(1.0 if busy else 0.0)  # the spinners get going
        with tempfile.TemporaryDirectory(prefix="crv-start-") as folder:
            for _ in range(options.rounds):
                for program in programs:
                    times[program].append(start_once(program, folder))
    finally:
        for process in busy:
            process.terminate()
        for process in busy:
            process.join()
    print(f"load {options.load} busy processes, {os.cpu_count()} processors, {options.rounds} starts each")
    for program, seconds in times.items():
        print(f"{program}: median {statistics.median(seconds):.3f} s, mean {statistics.mean(seconds):.3f} s, "
              f"worst {max(seconds):.3f} s")


if __name__ == "__main__":
    main()
