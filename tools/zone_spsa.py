#!/usr/bin/env python3
"""Tunes the king-zone danger weights (block 58 of values.txt) through a few
tied weights, by SPSA on game results.

Block 58 holds a danger weight for each feature code of a square of the
defender's king zone (0..383): bits 0-1 the base code of the king's square
(0 in a corner of the first rank, 1 in its centre, 2 on the second rank, 3
farther out), bit 2 the defender attacks the square, bits 3-4 what stands on
it (8 a defending pawn, 16 another defending piece, 24 an attacking one),
bits 5-6 its place beside the king (32 the rank in front, 64 the rank
behind, 96 beside it towards the centre, 0 towards the edge), bit 7 the
attacker does not attack it, bit 8 the attacker attacks it safely. Rather
than 384 free entries, a code's weight is a sum of a few terms:

  quiet       a square the attacker does not reach
  attacked    a square the attacker reaches
  safe        more for a square it reaches safely
  undefended  more for a reached square the defender does not attack
  front       more for a reached square on the rank in front of the king
  exposed     more for a reached square when the king stands beyond its
              second rank

rounded half away from zero and kept within 0..127 (the reader's limit).
The values quiet 0, attacked 1, safe 3 and the others 0 give the start-up
fill (1 attacked, 0 not, 4 attacked safely).

Subcommands:
  write OUT [term=value ...]   the base file with block 58 built from the terms
  run                          SPSA over the terms: each iteration plays game
                               pairs between theta + c*delta and
                               theta - c*delta and steps theta along
                               (wins - losses) * delta; one JSON line an
                               iteration in WORK/zone.jsonl

Games are played as by tools/spsa.py (fastchess, fixed nodes, 1 thread,
Hash 16, both colours of consecutive openings of noob_2moves.epd); a run is
deterministic given --seed.
"""

import argparse
import json
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spsa  # noqa: E402

BLOCK = 58
CODES = 384
TERMS = {"quiet": 0.0, "attacked": 1.0, "safe": 3.0, "undefended": 0.0, "front": 0.0, "exposed": 0.0}
TERM_MIN, TERM_MAX = -4.0, 16.0
WEIGHT_MAX = 127


def zone_weight(code, terms):
    """The danger weight of one feature code under the tied terms."""
    if code & 128:
        w = terms["quiet"]
    else:
        w = terms["attacked"]
        if code & 256:
            w += terms["safe"]
        if not code & 4:
            w += terms["undefended"]
        if code & 96 == 32:
            w += terms["front"]
        if code & 3 == 3:
            w += terms["exposed"]
    return min(max(spsa.round_half_away(w), 0), WEIGHT_MAX)


def zone_lines(base, terms):
    """The base lines (bytes) with block 58 built from the terms."""
    full = dict(TERMS)
    full.update(terms)
    first = dict(spsa.block_offsets())[BLOCK]
    out = list(base)
    for code in range(CODES):
        out[first + code] = str(zone_weight(code, full)).encode()
    return out


def write_zone(base, terms, path):
    with open(path, "wb") as f:
        f.write(b"".join(line + b"\n" for line in zone_lines(base, terms)))


def parse_terms(items):
    terms = {}
    for item in items:
        name, _, value = item.partition("=")
        if name not in TERMS or not value:
            raise SystemExit(f"unknown term or missing value: {item} (terms: {', '.join(TERMS)})")
        terms[name] = float(value)
    return terms


def engine_folder(folder, base, terms):
    os.makedirs(folder, exist_ok=True)
    write_zone(base, terms, os.path.join(folder, "values.txt"))
    return folder


def command_write(args, base):
    write_zone(base, parse_terms(args.terms), args.out)
    print(f"written {args.out}")


def command_run(args, base):
    names = args.only.split(",") if args.only else [n for n in TERMS if n != "quiet"]
    for name in names:
        if name not in TERMS:
            raise SystemExit(f"unknown term {name}")
    theta = dict(TERMS)
    theta.update(parse_terms(args.terms))
    rng = random.Random(args.seed)
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    spsa.copy_engine(args, work)
    log_path = os.path.join(work, "zone.jsonl")
    openings = spsa.opening_count(args)
    big_a = args.iterations * 0.1
    # The step of the first iteration per game won: a / (A + 1)^alpha / c.
    a = args.step * args.c * (big_a + 1) ** args.alpha
    for k in range(args.iterations):
        delta = {n: rng.choice((-1, 1)) for n in names}
        start = rng.randrange(1, openings - args.pairs)
        ck = args.c / (k + 1) ** args.gamma
        ak = a / (big_a + k + 1) ** args.alpha
        plus = dict(theta, **{n: theta[n] + ck * delta[n] for n in names})
        minus = dict(theta, **{n: theta[n] - ck * delta[n] for n in names})
        dir_plus = engine_folder(os.path.join(work, "plus"), base, plus)
        dir_minus = engine_folder(os.path.join(work, "minus"), base, minus)
        began = time.time()
        w, l, d, trouble = spsa.play(args, dir_plus, dir_minus, args.pairs, start, os.path.join(work, "fastchess.log"))
        for n in names:
            theta[n] = min(max(theta[n] + ak * (w - l) * delta[n] / ck, TERM_MIN), TERM_MAX)
        record = {"iteration": k, "start": start, "ck": round(ck, 5), "ak": round(ak, 7), "delta": delta,
                  "wins": w, "losses": l, "draws": d, "trouble": len(trouble),
                  "seconds": round(time.time() - began, 1), "theta": {n: round(v, 4) for n, v in theta.items()}}
        with open(log_path, "a") as f:
            f.write(json.dumps(record) + "\n")
        print(f"{k:4d} +{w} ={d} -{l} " + " ".join(f"{n}={theta[n]:.3f}" for n in names), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--base", default=os.path.join(spsa.ROOT, "values.txt"), help="the parameter file to start from")
    parser.add_argument("--engine", default=os.path.join(spsa.ROOT, "build", "crv"))
    parser.add_argument("--fastchess", default=os.path.join(spsa.SHARED, "tools", "fastchess"))
    parser.add_argument("--openings", default=os.path.join(spsa.SHARED, "openings", "noob_2moves.epd"))
    parser.add_argument("--nodes", type=int, default=5000, help="nodes a move")
    parser.add_argument("--concurrency", type=int, default=2)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work", default="/tmp/crv_zone", help="folder for the engines' files and logs")
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("write")
    p.add_argument("out")
    p.add_argument("terms", nargs="*")
    p = sub.add_parser("run")
    p.add_argument("--iterations", type=int, default=150)
    p.add_argument("--pairs", type=int, default=8, help="game pairs an iteration")
    p.add_argument("--c", type=float, default=1.0, help="perturbation of the first iteration")
    p.add_argument("--step", type=float, default=0.1, help="step of the first iteration per game won")
    p.add_argument("--alpha", type=float, default=0.602)
    p.add_argument("--gamma", type=float, default=0.101)
    p.add_argument("--only", help="comma-separated terms to tune (default all but quiet)")
    p.add_argument("terms", nargs="*", help="starting values, term=value")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    base = spsa.read_base(args.base)
    {"write": command_write, "run": command_run}[args.command](args, base)


if __name__ == "__main__":
    sys.exit(main())
