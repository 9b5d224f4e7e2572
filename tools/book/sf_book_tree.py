#!/usr/bin/env python3
"""Grows the lines of the shipped opening book with a strong engine as judge.

The book is a tree of positions from the start position. Every position is
searched by the judging engine (Debian's Stockfish, one thread, its hash
cleared before each search, so a run is repeatable) to a fixed depth with
several lines (--branch + 1, more in the first plies); the moves it scores
within --margin centipawns of its best are the book moves of the position
(up to --branch, --early-branch in the first four plies), so a position
offers a choice wherever the judge sees more than one good move. The first
move is chosen among 1.e4, 1.d4, 1.c4 and 1.Nf3.

While the share of book-only games that reach a position stays at least
1/--width, the book goes on from every book move of it. Below that it goes
on along the judge's best move alone, so every line runs to --plies plies
while the tree stays a few thousand positions wide; the other book moves of
such a position are played from the book and leave it one ply later, where
the engine thinks for itself.

Writes the text crv_make_book reads ("FEN | move lo hi; ...", every book move
with the same even statistic, so that the kill mode keeps them all until
results tell them apart) and, beside it, the judge's score of every move it
kept ("FEN | move score; ..."). Searches already made are kept in a cache
file and not repeated.

Usage: tools/book/sf_book_tree.py [--engine PATH] [--depth D] [--plies N]
           [--width W] [--margin CP] [--branch B] [--early-branch B]
           [--jobs J] [--stat S] OUT_DIR
"""

import argparse
import concurrent.futures
import json
import os
import queue
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "harness"))
sys.path.insert(0, HERE)
from engine import start_uci  # noqa: E402
from games_to_text import START, Board  # noqa: E402

FIRST_MOVES = ("e2e4", "d2d4", "c2c4", "g1f3")
MATE_CP = 30000
SEARCH_TIMEOUT = 600.0
INFO = re.compile(r"\bdepth (\d+)\b.*\bmultipv (\d+)\b.*\bscore (cp|mate) (-?\d+)\b.*?\bpv (\S+)")


def start_judge(path):
    return start_uci(path, ("Threads value 1", "Hash value 32"))


def judge(engine, fen, depth, lines, only=()):
    """{move: centipawns for the side to move} of the best `lines` moves at depth."""
    engine.send(f"setoption name MultiPV value {lines}")
    engine.send("ucinewgame")
    engine.sync()
    engine.send(f"position fen {fen}")
    engine.send(f"go depth {depth}" + (" searchmoves " + " ".join(only) if only else ""))
    scores = {}
    for line in engine.read_until("bestmove", SEARCH_TIMEOUT):
        found = INFO.search(line)
        if not found or int(found.group(1)) != depth or " bound" in line:
            continue
        kind, value = found.group(3), int(found.group(4))
        cp = value if kind == "cp" else (MATE_CP - abs(value)) * (1 if value > 0 else -1)
        scores[found.group(5)] = cp
    if not scores:
        engine.fail(f"no depth {depth} line for {fen}")
    return scores


def book_key(board):
    return board.key()


def kept_at(ply, args):
    """The most book moves a position of this ply keeps."""
    return args.early_branch if ply < 4 else args.branch


def book_moves(scores, ply, args):
    """The moves within the margin of the judge's best, best first; from the
    start position only the chosen first moves."""
    best = max(scores.values())
    if ply == 0:
        return [m for m in sorted(FIRST_MOVES, key=lambda m: -scores.get(m, -MATE_CP))
                if scores.get(m, -MATE_CP) >= best - args.margin]
    ranked = sorted(scores, key=lambda m: -scores[m])
    return [m for m in ranked if scores[m] >= best - args.margin][:kept_at(ply, args)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--engine", default="/usr/games/stockfish")
    parser.add_argument("--depth", type=int, default=18)
    parser.add_argument("--plies", type=int, default=16)
    parser.add_argument("--width", type=int, default=200)
    parser.add_argument("--margin", type=int, default=30)
    parser.add_argument("--branch", type=int, default=2)
    parser.add_argument("--early-branch", type=int, default=3, help="moves kept in the first four plies")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--stat", type=int, default=10)
    args = parser.parse_args()
    if args.branch < 1 or args.early_branch < 1 or args.plies < 1 or args.width < 1:
        parser.error("--branch, --early-branch, --plies and --width must be at least 1")
    os.makedirs(args.out, exist_ok=True)

    # Searches made before: (fen, lines) -> scores.
    cache_path = os.path.join(args.out, f"judged-d{args.depth}.jsonl")
    cache = {}
    if os.path.exists(cache_path):
        with open(cache_path) as f:
            for line in f:
                item = json.loads(line)
                cache[(item["fen"], item["lines"])] = item["scores"]
    cache_file = open(cache_path, "a")

    judges = queue.Queue()
    for _ in range(args.jobs):
        judges.put(start_judge(args.engine))

    fresh = [0]

    def search(fen, lines, only):
        if (fen, lines) in cache:
            return cache[(fen, lines)]
        fresh[0] += 1
        engine = judges.get()
        try:
            scores = judge(engine, fen, args.depth, lines, only)
        finally:
            judges.put(engine)
        return scores

    book = {}      # key -> (fen, {move: score})
    level = {book_key(Board(START)): (START, 1.0)}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for ply in range(args.plies):
            # 1. The positions of this ply not yet in the book, each searched
            # with one line more than the moves it may keep.
            work = {}
            for key, (fen, share) in level.items():
                if key in book:
                    continue
                if ply == 0:
                    work[key] = (fen, share, len(FIRST_MOVES), FIRST_MOVES)
                else:
                    work[key] = (fen, share, kept_at(ply, args) + 1, ())
            # 2. The judge's scores, several positions at once.
            futures = {key: pool.submit(search, fen, lines, only) for key, (fen, _, lines, only) in work.items()}
            following = {}
            for key, (fen, share, lines, only) in work.items():
                scores = futures[key].result()
                if (fen, lines) not in cache:
                    cache[(fen, lines)] = scores
                    cache_file.write(json.dumps({"fen": fen, "lines": lines, "scores": scores}) + "\n")
                    cache_file.flush()
                kept = book_moves(scores, ply, args)
                book[key] = (fen, {m: scores[m] for m in kept})
                # 3. The positions after the book moves, with the share of
                # games that reach them: all of them while enough games come
                # here, else only the one after the best move.
                going_on = kept if ply == 0 or share * args.width >= 1.0 else kept[:1]
                for move in going_on:
                    board = Board(fen)
                    board.play(move)
                    child = book_key(board)
                    old = following.get(child)
                    following[child] = (old[0] if old else board.fen(), (old[1] if old else 0.0) + share / len(kept))
            branching = sum(1 for _, m in book.values() if len(m) > 1)
            print(f"ply {ply}: {len(work)} positions, {fresh[0]} searches so far, {len(book)} in the book, "
                  f"{branching} with a choice", file=sys.stderr, flush=True)
            level = following

    with open(os.path.join(args.out, "book.txt"), "w") as text, \
            open(os.path.join(args.out, "scores.txt"), "w") as judged:
        text.write(f"# {len(book)} positions judged by Stockfish at depth {args.depth}, "
                   f"moves within {args.margin} cp of its best\n")
        for key in sorted(book):
            fen, moves = book[key]
            text.write(f"{fen} | " + "; ".join(f"{m} {args.stat} {args.stat}" for m in sorted(moves)) + "\n")
            judged.write(f"{fen} | " + "; ".join(f"{m} {moves[m]}" for m in sorted(moves)) + "\n")
    while not judges.empty():
        judges.get().close()


if __name__ == "__main__":
    main()
