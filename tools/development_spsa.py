#!/usr/bin/env python3
"""Tunes the development terms (blocks 46, 48 and 77 of values.txt) through a
few tied terms, by SPSA on game results.

A side's development value is (pawns + blocked) * scale / 32, a penalty in
both phases: pawns is block 46 (middlegame) or 48 (endgame) at the 6-bit set
of its pawns still on b2..g2 (bit 0 b2, 1 c2, 2 d2, 3 e2, 4 f2, 5 g2), and
scale is the development scale of block 47 at the index that block 77 gives
the 6-bit set of its pieces still at home (bit 0 the king on c1..f1, 1 the
queen on d1, 2 and 3 the knights on b1 and g1, 4 and 5 the bishops on c1 and
f1). Rather than 192 free entries, the three blocks are built from:

  c_pawn       middlegame weight of the c-pawn at home (block 46)
  centre_pawn  middlegame weight of each of the d- and e-pawns at home
  centre_eg    endgame weight of each of the d- and e-pawns at home (block 48)
  king         index weight of the king in the centre (block 77)
  knight       index weight of each knight at home
  bishop       index weight of each bishop at home

A pawn entry is the sum of its pawns' weights, an index entry the sum of its
pieces' weights, each rounded half away from zero and kept within the
reader's limits (-200..200, 0..5). The b-, f- and g-pawns and the queen
weigh nothing. The start values (4, 15, 0, 1, 1, 1) give the shipped lines.

Subcommands:
  write OUT [term=value ...]   the base file with the three blocks built
                               from the terms
  run                          SPSA over the terms: each iteration plays game
                               pairs between theta + c*delta and
                               theta - c*delta and steps theta along
                               (wins - losses) * delta; one JSON line an
                               iteration in WORK/development.jsonl

The SPSA works in each term's own unit (its scale below): c and the step
are in units, so the pawn weights move by points and the index weights by
fractions of a piece. Games are played as by tools/spsa.py (fastchess, fixed
nodes, 1 thread, Hash 16, both colours of consecutive openings of
noob_2moves.epd); a run is deterministic given --seed.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spsa  # noqa: E402

PAWNS_MG, PAWNS_EG, INDEX = 46, 48, 77
ENTRIES = 64
# name: (start, unit of the SPSA step, lowest, highest)
TERMS = {
    "c_pawn": (4.0, 2.0, -20.0, 40.0),
    "centre_pawn": (15.0, 4.0, -20.0, 60.0),
    "centre_eg": (0.0, 4.0, -30.0, 60.0),
    "king": (1.0, 0.3, -1.0, 3.0),
    "knight": (1.0, 0.3, -1.0, 3.0),
    "bishop": (1.0, 0.3, -1.0, 3.0),
}
PAWN_LIMIT = 200
INDEX_MAX = 5
C2, D2, E2 = 2, 4, 8
KING, KNIGHTS, BISHOPS = 1, (4, 8), (16, 32)


def start_terms():
    return {name: entry[0] for name, entry in TERMS.items()}


def pawn_entry(pawns, weight, centre):
    """A pawn-set entry: weight for the c-pawn, centre for each centre pawn."""
    w = (weight if pawns & C2 else 0.0) + centre * ((pawns & D2 != 0) + (pawns & E2 != 0))
    return min(max(spsa.round_half_away(w), -PAWN_LIMIT), PAWN_LIMIT)


def index_entry(pieces, terms):
    """The development index of a set of pieces at home."""
    w = terms["king"] * (pieces & KING != 0)
    w += terms["knight"] * sum(pieces & bit != 0 for bit in KNIGHTS)
    w += terms["bishop"] * sum(pieces & bit != 0 for bit in BISHOPS)
    return min(max(spsa.round_half_away(w), 0), INDEX_MAX)


def block_values(terms):
    """{block: its 64 values} under the tied terms (missing terms at their start)."""
    full = dict(start_terms(), **terms)
    return {
        PAWNS_MG: [pawn_entry(p, full["c_pawn"], full["centre_pawn"]) for p in range(ENTRIES)],
        PAWNS_EG: [pawn_entry(p, 0.0, full["centre_eg"]) for p in range(ENTRIES)],
        INDEX: [index_entry(p, full) for p in range(ENTRIES)],
    }


def development_lines(base, terms):
    """The base lines (bytes) with the three blocks built from the terms."""
    offsets = spsa.block_offsets()
    out = list(base)
    for block, values in block_values(terms).items():
        first = offsets[block]
        out[first:first + ENTRIES] = [str(v).encode() for v in values]
    return out


def write_development(base, terms, path):
    spsa.write_lines(development_lines(base, terms), path)


def main():
    limits = {n: entry[1:] for n, entry in TERMS.items()}
    spsa.tied_terms_main(__doc__, start_terms(), limits, development_lines, "development.jsonl",
                         "/tmp/crv_development", 100)


if __name__ == "__main__":
    sys.exit(main())
