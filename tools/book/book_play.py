#!/usr/bin/env python3
"""Book-only play from the start position: one program plays GAMES games
against itself out of its book (book learning off) until the book has no move
for the side to move, and the figures of the lines come out: the first moves
played, the number of distinct lines of the first 8 plies, the mean number
of book plies a game. With --lines FILE every game's book line is written,
one a line, for scoring (tools/book/score_lines.py).

Run: tools/book/book_play.py [--games N] [--lines FILE] PROGRAM BOOK
"""

import argparse
import collections
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "harness"))
from engine import Engine  # noqa: E402

MAX_PLIES = 60


def book_line(engine):
    """The moves the book gives from the start position, one after the other."""
    moves = []
    engine.send("ucinewgame")
    while len(moves) < MAX_PLIES:
        engine.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        engine.send("go depth 1")
        reply = engine.read_until("bestmove", 60)
        if len(reply) != 1:  # a search, not a book move
            break
        moves.append(reply[0].split()[1])
    return moves


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("book")
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--lines")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="crv-bookplay-") as folder:
        shutil.copy(args.book, os.path.join(folder, "Book.crv"))
        with open(os.path.join(folder, "Corvatine.ini"), "w") as f:
            f.write("UseBookLearning = off\n")
        engine = Engine(os.path.abspath(args.program), cwd=folder)
        engine.sync(60)
        engine.send("uci")
        engine.read_until("uciok", 30)
        lines = [book_line(engine) for _ in range(args.games)]
        engine.close()
    first = collections.Counter(line[0] if line else "-" for line in lines)
    openings = {" ".join(line[:8]) for line in lines}
    print("first moves:", ", ".join(f"{m} {n}" for m, n in first.most_common()))
    print(f"distinct 8-ply lines: {len(openings)} of {len(lines)} games")
    print(f"mean book plies: {sum(map(len, lines)) / len(lines):.1f} "
          f"(least {min(map(len, lines))}, most {max(map(len, lines))})")
    if args.lines:
        with open(args.lines, "w") as f:
            for line in lines:
                f.write(" ".join(line) + "\n")


if __name__ == "__main__":
    main()
