#!/usr/bin/env python3
"""Labels positions of played games with a strong engine's expected score,
as tuning input for crv_texel_tune: a game's result says little about a
position thirty moves before the end, where a short search of a much stronger
engine says how the position stands.

Reads game lines "FEN|move move ...|result" (tools/pgn_games.py), takes every
Nth ply after the first eight of each game, searches each such position with
the labelling engine (Debian's Stockfish, one thread, its win/draw/loss
estimate switched on) to a fixed node count, and writes one position a line,
"FEN||SCORE", with SCORE White's expected score (wins plus half the draws,
from 0 to 1). Positions where the side to move is in check are kept too; the
tuning tool skips them. Several engines run at once on disjoint shares of
the games; the output keeps the order of the input.

Usage: tools/sf_label.py [--engine PATH] [--nodes N] [--every N] [--jobs J]
                         [--limit GAMES] GAMES_FILE OUTPUT
"""

import argparse
import multiprocessing
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "harness"))
from engine import start_uci  # noqa: E402

SKIP_OPENING_PLIES = 8
SEARCH_TIMEOUT = 120.0
WDL = re.compile(r"\bscore (cp|mate) (-?\d+)\b.*\bwdl (\d+) (\d+) (\d+)\b")


def start_labeller(path):
    """The labelling engine, one thread, its win/draw/loss estimate on."""
    return start_uci(path, ("Threads value 1", "Hash value 16", "UCI_ShowWDL value true"))


def position_fen(engine, start, moves):
    """The FEN after the moves, through the engine's own board display."""
    engine.send(f"position fen {start}" + (" moves " + " ".join(moves) if moves else ""))
    engine.send("d")
    for line in engine.read_until("Checkers"):
        if line.startswith("Fen: "):
            return line[5:].strip()
    engine.fail("no FEN in the board display")


def expected_score(engine, nodes):
    """The side to move's expected score in the position set last, or None."""
    engine.send(f"go nodes {nodes}")
    last = None
    for line in engine.read_until("bestmove", SEARCH_TIMEOUT):
        match = WDL.search(line)
        if match:
            last = match
    if last is None:
        return None
    wins, draws, losses = (int(last.group(i)) for i in (3, 4, 5))
    return (wins + draws / 2) / max(1, wins + draws + losses)


def label_games(job):
    engine_path, nodes, every, lines = job
    out = []
    with start_labeller(engine_path) as engine:
        for line in lines:
            parts = line.rstrip("\n").split("|")
            if len(parts) != 3:
                continue
            start, moves = parts[0], parts[1].split()
            engine.send("ucinewgame")
            for ply in range(SKIP_OPENING_PLIES, len(moves), every):
                fen = position_fen(engine, start, moves[:ply])
                score = expected_score(engine, nodes)
                if score is None:
                    continue
                if fen.split()[1] == "b":
                    score = 1 - score
                out.append(f"{fen}||{score:.4f}\n")
    return out


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default="/usr/games/stockfish")
    parser.add_argument("--nodes", type=int, default=8000)
    parser.add_argument("--every", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--limit", type=int, default=0, help="label only the first GAMES games")
    parser.add_argument("games")
    parser.add_argument("output")
    args = parser.parse_args(argv)
    with open(args.games) as f:
        games = [line for line in f if line.count("|") == 2]
    if args.limit:
        games = games[:args.limit]
    chunk = 20
    jobs = [(args.engine, args.nodes, args.every, games[i:i + chunk]) for i in range(0, len(games), chunk)]
    count = 0
    with multiprocessing.Pool(args.jobs) as pool, open(args.output, "w") as out:
        for i, lines in enumerate(pool.imap(label_games, jobs)):
            out.writelines(lines)
            count += len(lines)
            print(f"\r{min(len(games), (i + 1) * chunk)}/{len(games)} games, {count} positions",
                  end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
