#!/usr/bin/env python3
"""Sums the prune statistics of several parameter files, and optionally pools
the sparse cells towards their group's rate.

Several crv_prune_stats processes (each on its own openings) write whole
parameter files that differ only in the prune statistics (block 43): pairs of
lines, count of reduced searches that came back above alpha, then count of
reduced searches, for selector 0..1, piece code 1, 2, 3, 5, 6, 7, from square
0..63, to square 0..63. This writes the first input with the pairs of all
inputs summed. The program writes the parameter set as it holds it after
reading, which is not always the file it read (the two king tables of blocks
35 and 36 are replaced after the read); with --base FILE every line outside
the prune statistics is taken from FILE instead, so the output is that file
with only its prune statistics replaced.

With --pool K, each cell (selector, piece, from, to) is drawn towards the
rate of its group (selector, piece, to square) by K pseudo-searches: the
pair becomes (n + K * group rate, d + K), the numerator rounded. The group
rate is itself drawn towards the rate of all the piece's moves under the
selector by K pseudo-searches. So a cell with many searches keeps its own
rate, and a cell seen rarely or never takes the rate of the moves to its
square instead of 0 (which the search reads as the most reducible move).

Usage: tools/prune_merge.py OUT IN [IN ...] [--base FILE] [--pool K]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spsa  # noqa: E402

BLOCK = 43
SELECTORS, PIECES, SQUARES = 2, 6, 64
CELLS = SELECTORS * PIECES * SQUARES * SQUARES


def block_span():
    """First line and line count of the prune statistics in a file."""
    sizes = dict(spsa.BLOCK_LINES)
    return dict(spsa.block_offsets())[BLOCK], sizes[BLOCK]


def read_lines(path):
    with open(path) as handle:
        lines = handle.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) != spsa.FILE_LINES:
        raise ValueError(f"{path}: {len(lines)} lines, a parameter file has {spsa.FILE_LINES}")
    return lines


def read_counts(lines):
    """The (above, reduced) lists of a file's cells, in file order."""
    first, count = block_span()
    values = [int(line) for line in lines[first:first + count]]
    return values[0::2], values[1::2]


def cell(selector, piece, square_from, square_to):
    """Index of a cell in file order (piece 0..5 for codes 1, 2, 3, 5, 6, 7)."""
    return ((selector * PIECES + piece) * SQUARES + square_from) * SQUARES + square_to


def pool(above, reduced, strength):
    """Draws every cell towards its (selector, piece, to) group by strength
    pseudo-searches, the group towards its (selector, piece) rate likewise."""
    out_above, out_reduced = list(above), list(reduced)
    for selector in range(SELECTORS):
        for piece in range(PIECES):
            cells = [cell(selector, piece, f, t) for f in range(SQUARES) for t in range(SQUARES)]
            piece_n = sum(above[i] for i in cells)
            piece_d = sum(reduced[i] for i in cells)
            piece_rate = piece_n / piece_d if piece_d else 0.0
            for square_to in range(SQUARES):
                group = [cell(selector, piece, f, square_to) for f in range(SQUARES)]
                group_n = sum(above[i] for i in group)
                group_d = sum(reduced[i] for i in group)
                group_rate = (group_n + strength * piece_rate) / (group_d + strength)
                for i in group:
                    out_above[i] = round(above[i] + strength * group_rate)
                    out_reduced[i] = reduced[i] + strength
    return out_above, out_reduced


def merge(paths):
    """The first file's lines and the summed counts of all files."""
    base = read_lines(paths[0])
    above, reduced = [0] * CELLS, [0] * CELLS
    for path in paths:
        n, d = read_counts(read_lines(path))
        above = [a + b for a, b in zip(above, n)]
        reduced = [a + b for a, b in zip(reduced, d)]
    return base, above, reduced


def write(path, base, above, reduced):
    first, count = block_span()
    block = [None] * count
    block[0::2] = [str(n) for n in above]
    block[1::2] = [str(d) for d in reduced]
    with open(path, "w") as handle:
        handle.write("\n".join(base[:first] + block + base[first + count:]) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("inputs", nargs="+")
    parser.add_argument("--pool", type=int, default=0, metavar="K",
                        help="pseudo-searches drawing a cell towards its group's rate")
    parser.add_argument("--base", metavar="FILE",
                        help="take every line outside the prune statistics from FILE")
    args = parser.parse_args()
    base, above, reduced = merge(args.inputs)
    if args.base:
        base = read_lines(args.base)
    if args.pool > 0:
        above, reduced = pool(above, reduced, args.pool)
    write(args.out, base, above, reduced)
    print(f"{len(args.inputs)} files, {sum(reduced)} reduced searches, {sum(above)} above alpha, "
          f"{sum(1 for d in reduced if d)} cells with searches; written to {args.out}")


if __name__ == "__main__":
    main()
