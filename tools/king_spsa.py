#!/usr/bin/env python3
"""Tunes the scalar weights of the king attack by SPSA on game results.

Each term is one line of values.txt, stepped in a unit of its own:

  knight_pressure .. queen_pressure   pressure a piece adds when it reaches
                                      the enemy king's zone or a safe check
                                      square (block 51)
  pawn_zone_pressure                  pressure per zone square attacked by a
                                      pawn (block 52)
  pawn_zone_danger                    danger per such square (block 26, 12)
  bishop_check, queen_check,          danger of a piece's first safe check
  knight_check                        square (blocks 21, 22, 23, entry 1)
  attack_queen, attack_no_queen       scale of the attack with and without
                                      the attacker's queen (block 49, 3 and 4)
  pressure_slope                      slope of the pressure sigmoid (block 49,
                                      8): how soon pressure saturates
  attack_horror, defend_horror        amplitudes of the sigmoids of the
                                      attacker's and the defender's weighted
                                      piece counts (block 53, 2 and 5)

A term starts at the base file's value, so the start writes the base file
byte for byte; a term's line is its value rounded half away from zero and
kept within the term's limits.

Subcommands:
  write OUT [term=value ...]   the base file with the given terms set
  run                          SPSA over the terms: each iteration plays game
                               pairs between theta + c*delta and
                               theta - c*delta and steps theta along
                               (wins - losses) * delta; one JSON line an
                               iteration in WORK/king.jsonl

Games are played as by tools/spsa.py (fastchess, fixed nodes, 1 thread,
Hash 16, both colours of consecutive openings of noob_2moves.epd); a run is
deterministic given --seed.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spsa  # noqa: E402

# name: (block, entry, unit of the SPSA step, lowest, highest)
TERMS = {
    "knight_pressure": (51, 0, 1.0, 0.0, 40.0),
    "bishop_pressure": (51, 1, 1.0, 0.0, 40.0),
    "rook_pressure": (51, 2, 1.0, 0.0, 40.0),
    "queen_pressure": (51, 3, 1.0, 0.0, 40.0),
    "pawn_zone_pressure": (52, 0, 1.0, 0.0, 20.0),
    "pawn_zone_danger": (26, 12, 1.0, 0.0, 20.0),
    "bishop_check": (21, 1, 1.0, 0.0, 20.0),
    "queen_check": (22, 1, 1.0, 0.0, 20.0),
    "knight_check": (23, 1, 1.0, 0.0, 20.0),
    "attack_queen": (49, 3, 350.0, 1000.0, 30000.0),
    "attack_no_queen": (49, 4, 350.0, 1000.0, 30000.0),
    "pressure_slope": (49, 8, 20.0, -1000.0, -20.0),
    "attack_horror": (53, 2, 16.0, -200.0, 200.0),
    "defend_horror": (53, 5, 16.0, -200.0, 200.0),
}


def main():
    spsa.line_terms_main(__doc__, TERMS, "king.jsonl", "/tmp/crv_king", 200)


if __name__ == "__main__":
    sys.exit(main())
