#!/usr/bin/env python3
"""Scores the book moves of played lines with a strong engine: every
distinct position of the lines (UCI moves from the start position, one line
a line, as tools/book/book_play.py writes them) is searched to a fixed depth
by the judging engine (Debian's Stockfish, one thread, its hash cleared
before each search), and each book move played from it that is not the
judge's own choice is searched again alone ("searchmoves"). A move's loss is
the judge's best score less the move's score. Prints the counts of losses by
size and the worst moves.

Run: tools/book/score_lines.py [--engine PATH] [--depth D] [--jobs J] LINES
"""

import argparse
import collections
import concurrent.futures
import os
import queue
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from sf_book_tree import judge, start_judge  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lines")
    parser.add_argument("--engine", default="/usr/games/stockfish")
    parser.add_argument("--depth", type=int, default=18)
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()

    # 1. The moves played from each position (keyed by the moves before it).
    played = collections.defaultdict(set)
    with open(args.lines) as f:
        for line in f:
            moves = line.split()
            for i, move in enumerate(moves):
                played[" ".join(moves[:i])].add(move)

    judges = queue.Queue()
    for _ in range(args.jobs):
        judges.put(start_judge(args.engine))

    def losses(before):
        engine = judges.get()
        try:
            best = judge_position(engine, before, ())
            top = max(best.values())
            result = []
            for move in sorted(played[before]):
                score = best[move] if move in best else max(judge_position(engine, before, (move,)).values())
                result.append((top - score, before, move))
            return result
        finally:
            judges.put(engine)

    def judge_position(engine, before, only):
        # The judge takes a FEN; the start position and its moves become one
        # through its own board display.
        engine.send("position startpos" + (f" moves {before}" if before else ""))
        engine.send("d")
        fen = next(line[5:].strip() for line in engine.read_until("Checkers") if line.startswith("Fen: "))
        return judge(engine, fen, args.depth, 1, only)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        scored = [item for items in pool.map(losses, sorted(played)) for item in items]
    while not judges.empty():
        judges.get().close()

    bands = collections.Counter()
    for loss, _, _ in scored:
        bands["<= 20" if loss <= 20 else "21-50" if loss <= 50 else "51-100" if loss <= 100 else "> 100"] += 1
    print(f"{len(scored)} book moves in {len(played)} positions, judged at depth {args.depth}")
    print("losses in centipawns: " + ", ".join(f"{b} {bands[b]}" for b in ("<= 20", "21-50", "51-100", "> 100")))
    for loss, before, move in sorted(scored, reverse=True)[:5]:
        print(f"  {loss:4d} cp  {move} after: {before or '(start)'}")


if __name__ == "__main__":
    main()
