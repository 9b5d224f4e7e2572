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

import os
import sys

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
    spsa.write_lines(zone_lines(base, terms), path)


def main():
    limits = {n: (1.0, TERM_MIN, TERM_MAX) for n in TERMS}
    spsa.tied_terms_main(__doc__, TERMS, limits, zone_lines, "zone.jsonl", "/tmp/crv_zone", 150, untuned=("quiet",))


if __name__ == "__main__":
    sys.exit(main())
