#!/usr/bin/env python3
"""Counts the losses on time in the PGN files of fastchess and cutechess-cli,
with what each engine came closest to losing: the lowest clock it reached
(fastchess's "tl=" when the file has it, else replayed from the
TimeControl tag and the move times) and its longest move, the one figure
that counts at a fixed time a move.

Usage: tools/time_forfeits.py [--ours NAME,NAME] PGN [PGN ...]
One line per file and a total; exit code 1 when an engine of --ours
(default "new,new2") lost a game on time.
"""

import argparse
import re
import sys

TAG = re.compile(r'\[(\w+) "([^"]*)"\]')
COMMENT = re.compile(r"\{([^}]*)\}")
MOVE_TIME = re.compile(r"([\d.]+)s\b")
TIME_LEFT = re.compile(r"tl=(-?[\d.]+)s")
FORFEIT = re.compile(r"loses on time|forfeits on time|time forfeit")


def game_texts(path):
    with open(path, errors="replace") as f:
        for game in re.split(r"\n(?=\[Event )", f.read()):
            if re.search(r'\[Result "(1-0|0-1|1/2-1/2)"\]', game):
                yield game


def control(tags):
    """(moves a session, base seconds, increment, seconds a move) of the game."""
    tc = tags.get("TimeControl", "")
    if tc.endswith("/move"):
        return 0, None, 0.0, float(tc.split("/")[0])
    found = re.match(r"^(?:(\d+)/)?([\d.]+)(?:\+([\d.]+))?$", tc)
    if not found:
        return 0, None, 0.0, None
    return int(found.group(1) or 0), float(found.group(2)), float(found.group(3) or 0), None


def tally(path, ours):
    stats = {"games": 0, "moves": 0, "forfeits": {}, "lowest": {}, "longest": {}}
    for game in game_texts(path):
        tags = dict(TAG.findall(game))
        white, black = tags["White"], tags["Black"]
        stats["games"] += 1
        body = game.split("\n\n", 1)[-1]
        if FORFEIT.search(body[-300:]) or "time forfeit" in tags.get("Termination", ""):
            loser = black if tags["Result"] == "1-0" else white
            stats["forfeits"][loser] = stats["forfeits"].get(loser, 0) + 1
        per_session, base, increment, per_move = control(tags)
        clock = {white: base, black: base}
        made = {white: 0, black: 0}
        black_first = " b " in tags.get("FEN", " w ")
        comments = [c for c in COMMENT.findall(body) if MOVE_TIME.search(c)]
        for i, comment in enumerate(comments):
            side = white if (i % 2 == 0) != black_first else black
            used = float(MOVE_TIME.search(comment).group(1))
            stats["longest"][side] = max(stats["longest"].get(side, 0.0), used)
            if side in ours:
                stats["moves"] += 1
            left = TIME_LEFT.search(comment)
            if per_move is not None:
                continue  # the clock starts afresh each move: the longest move tells
            if left:
                low = float(left.group(1))
            elif base is not None:
                clock[side] -= used
                low = clock[side]
                clock[side] += increment
                made[side] += 1
                if per_session and made[side] % per_session == 0:
                    clock[side] += base
            else:
                continue
            stats["lowest"][side] = min(stats["lowest"].get(side, float("inf")), low)
    return stats


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ours", default="new,new2")
    parser.add_argument("pgn", nargs="+")
    args = parser.parse_args()
    ours = set(args.ours.split(","))
    games = moves = lost = 0
    for path in args.pgn:
        s = tally(path, ours)
        ours_lost = sum(n for name, n in s["forfeits"].items() if name in ours)
        games += s["games"]
        moves += s["moves"]
        lost += ours_lost
        closest = []
        for name in sorted(set(s["longest"]) & ours):
            text = f"{name}: longest move {s['longest'][name]:.3f} s"
            if name in s["lowest"]:
                text += f", lowest clock {s['lowest'][name]:.3f} s"
            closest.append(text)
        print(f"{path}: {s['games']} games, {s['moves']} moves of ours, losses on time "
              f"{s['forfeits'] or 'none'}; " + "; ".join(closest))
    print(f"total: {games} games, {moves} moves of ours, {lost} lost on time by ours")
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
