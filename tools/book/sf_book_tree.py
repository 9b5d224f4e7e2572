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

A search of several lines shares its effort among them and can score a move
higher than a search of that move alone does. So every kept move is checked
the way a referee would score it: the position is searched with one line,
each kept move other than that line's is searched alone ("searchmoves"), and
a move more than --check centipawns below the one-line best is dropped.

While the share of book-only games that reach a position stays at least
1/--width, the book goes on from every book move of it. Below that, in the
tail, it goes on along the judge's best move alone, so every line runs to
--plies plies while the tree stays a few thousand positions wide. A tail
position offers a choice only among moves within --tail-margin of the best,
and its other book moves open side lines that run --side-plies plies on
along the judge's best moves (those plies offer their choices too, but go on
from none of them); then the game leaves the book and the engine thinks for
itself.

Writes the text crv_make_book reads ("FEN | move lo hi; ...", every book move
with the same even statistic, so that the kill mode keeps them all until
results tell them apart) and, beside it, the judge's score of every move it
kept with its loss by the check ("FEN | move score loss; ..."). Searches
already made are kept in a cache file and not repeated.

Usage: tools/book/sf_book_tree.py [--engine PATH] [--depth D] [--plies N]
           [--width W] [--margin CP] [--tail-margin CP] [--side-plies S]
           [--branch B] [--early-branch B] [--check CP] [--jobs J] [--stat S]
           OUT_DIR
"""

import argparse
import concurrent.futures
import json
import os
import queue
import re
import sys
import threading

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


def checked(kept, only, search, fen, args):
    """The kept moves whose loss against the judge's one-line best (among the
    moves `only`, if given) is at most --check, best first, with their
    losses; should none pass, the one-line best move alone."""
    alone = search(fen, 1, only)
    top = max(alone.values())
    losses = {}
    for move in kept:
        score = alone[move] if move in alone else search(fen, 1, (move,)).get(move)
        if score is not None:
            losses[move] = top - score
    passed = [m for m in kept if losses.get(m, args.check + 1) <= args.check]
    if not passed:
        passed = [max(alone, key=alone.get)]
        losses[passed[0]] = 0
    return passed, losses


def book_key(board):
    return board.key()


def kept_at(ply, args):
    """The most book moves a position of this ply keeps."""
    return args.early_branch if ply < 4 else args.branch


def book_moves(scores, ply, margin, args):
    """The moves within the margin of the judge's best, best first; from the
    start position only the chosen first moves."""
    best = max(scores.values())
    if ply == 0:
        return [m for m in sorted(FIRST_MOVES, key=lambda m: -scores.get(m, -MATE_CP))
                if scores.get(m, -MATE_CP) >= best - margin]
    ranked = sorted(scores, key=lambda m: -scores[m])
    return [m for m in ranked if scores[m] >= best - margin][:kept_at(ply, args)]


def in_tail(ply, share, args):
    """Whether too few book-only games reach a position to go on from all
    its book moves."""
    return ply > 0 and share * args.width < 1.0


def going_on(kept, ply, share, side, args):
    """The moves the book goes on from, each with the side-line plies left
    after the position it leads to (None on a line that runs to --plies)."""
    if not in_tail(ply, share, args):
        return [(move, None) for move in kept]
    if side is not None:
        return [(kept[0], side - 1)] if side > 0 else []
    return [(kept[0], None)] + [(move, args.side_plies - 1) for move in kept[1:] if args.side_plies > 0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--engine", default="/usr/games/stockfish")
    parser.add_argument("--depth", type=int, default=18)
    parser.add_argument("--plies", type=int, default=16)
    parser.add_argument("--width", type=int, default=200)
    parser.add_argument("--margin", type=int, default=30)
    parser.add_argument("--tail-margin", type=int, help="the margin of the tail (default: --margin)")
    parser.add_argument("--side-plies", type=int, default=0, help="plies of the side lines of the tail")
    parser.add_argument("--branch", type=int, default=2)
    parser.add_argument("--early-branch", type=int, default=3, help="moves kept in the first four plies")
    parser.add_argument("--check", type=int, default=50, help="the largest loss of a move searched alone")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--stat", type=int, default=10)
    args = parser.parse_args()
    if args.branch < 1 or args.early_branch < 1 or args.plies < 1 or args.width < 1:
        parser.error("--branch, --early-branch, --plies and --width must be at least 1")
    if args.side_plies < 0:
        parser.error("--side-plies must not be negative")
    if args.tail_margin is None:
        args.tail_margin = args.margin
    os.makedirs(args.out, exist_ok=True)

    # Searches made before: (fen, lines, moves searched) -> scores.
    cache_path = os.path.join(args.out, f"judged-d{args.depth}.jsonl")
    cache = {}
    if os.path.exists(cache_path):
        with open(cache_path) as f:
            for line in f:
                item = json.loads(line)
                cache[(item["fen"], item["lines"], tuple(item.get("only", ())))] = item["scores"]
    cache_file = open(cache_path, "a")
    cache_lock = threading.Lock()

    judges = queue.Queue()
    for _ in range(args.jobs):
        judges.put(start_judge(args.engine))

    fresh = [0]

    def search(fen, lines, only):
        with cache_lock:
            if (fen, lines, only) in cache:
                return cache[(fen, lines, only)]
            fresh[0] += 1
        engine = judges.get()
        try:
            scores = judge(engine, fen, args.depth, lines, only)
        finally:
            judges.put(engine)
        item = {"fen": fen, "lines": lines, "scores": scores}
        if only:
            item["only"] = list(only)
        with cache_lock:
            cache[(fen, lines, only)] = scores
            cache_file.write(json.dumps(item) + "\n")
            cache_file.flush()
        return scores

    def choose(fen, ply, lines, only, margin):
        """The book moves of a position with their scores and losses."""
        scores = search(fen, lines, only)
        kept, losses = checked(book_moves(scores, ply, margin, args), only, search, fen, args)
        return {m: (scores.get(m, "-"), losses[m]) for m in kept}

    book = {}      # key -> (fen, {move: (score, loss)})
    # key -> (fen, share of book-only games, side-line plies left or None)
    level = {book_key(Board(START)): (START, 1.0, None)}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for ply in range(args.plies):
            # 1. The positions of this ply not yet in the book, each searched
            # with one line more than the moves it may keep.
            work = {}
            for key, (fen, share, side) in level.items():
                if key in book:
                    continue
                margin = args.tail_margin if in_tail(ply, share, args) else args.margin
                if ply == 0:
                    work[key] = (fen, share, side, len(FIRST_MOVES), FIRST_MOVES, margin)
                else:
                    work[key] = (fen, share, side, kept_at(ply, args) + 1, (), margin)
            # 2. The judge's moves, checked one by one, several positions at once.
            futures = {key: pool.submit(choose, fen, ply, lines, only, margin)
                       for key, (fen, _, _, lines, only, margin) in work.items()}
            following = {}
            for key, (fen, share, side, _, _, _) in work.items():
                chosen = futures[key].result()
                kept = list(chosen)
                book[key] = (fen, chosen)
                # 3. The positions after the book moves it goes on from, with
                # the share of games that reach them; a position reached on
                # a full line and on a side line counts as on the full one.
                for move, left in going_on(kept, ply, share, side, args):
                    board = Board(fen)
                    board.play(move)
                    child = book_key(board)
                    old = following.get(child)
                    if old:
                        left = None if old[2] is None or left is None else max(old[2], left)
                    following[child] = (old[0] if old else board.fen(), (old[1] if old else 0.0) + share / len(kept),
                                        left)
            branching = sum(1 for _, m in book.values() if len(m) > 1)
            print(f"ply {ply}: {len(work)} positions, {fresh[0]} searches so far, {len(book)} in the book, "
                  f"{branching} with a choice", file=sys.stderr, flush=True)
            level = following

    with open(os.path.join(args.out, "book.txt"), "w") as text, \
            open(os.path.join(args.out, "scores.txt"), "w") as judged:
        text.write(f"# {len(book)} positions judged by Stockfish at depth {args.depth}, "
                   f"moves within {args.margin} cp of its best ({args.tail_margin} cp in the tail), "
                   f"each within {args.check} cp searched alone\n")
        for key in sorted(book):
            fen, moves = book[key]
            text.write(f"{fen} | " + "; ".join(f"{m} {args.stat} {args.stat}" for m in sorted(moves)) + "\n")
            judged.write(f"{fen} | " + "; ".join(f"{m} {moves[m][0]} {moves[m][1]}" for m in sorted(moves)) + "\n")
    while not judges.empty():
        judges.get().close()


if __name__ == "__main__":
    main()
