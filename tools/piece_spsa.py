#!/usr/bin/env python3
"""Tunes sixteen piece weights of the evaluation by SPSA on game results,
middlegame and endgame halves apart, one values.txt line a term:

  bishop_mobility, rook_mobility,    per attacked square beyond the piece's
  queen_mobility (_mg, _eg)          usual count (block 14, 26 to 31)
  rook_seventh (_mg, _eg)            a rook on its seventh rank against a
                                     king on its first or pawns on their
                                     second (block 6, 10; block 65, 18)
  rook_weak_file (_mg, _eg)          a rook on a file of the enemy's weak
                                     pawn (block 11, 12; block 65, 20)
  bad_bishop_pawn (_mg, _eg)         each own pawn on the colour of a single
                                     bishop (block 9, 0 and 1)
  blocked_pawn (_mg, _eg)            each pawn whose square ahead is
                                     occupied, against its side (block 10;
                                     block 65, 15)
  queen_seventh (_mg, _eg)           a queen on its seventh rank (block 6,
                                     12; block 65, 17)

A term starts at the base file's value, so the start writes the base file
byte for byte; a term's line is its value rounded half away from zero and
kept within the term's limits.

Subcommands:
  write OUT [term=value ...]   the base file with the given terms set
  run                          SPSA over the terms, as tools/king_spsa.py;
                               one JSON line an iteration in WORK/piece.jsonl
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import spsa  # noqa: E402

# name: (block, entry, unit of the SPSA step, lowest, highest)
TERMS = {
    "bishop_mobility_mg": (14, 26, 1.0, -5.0, 20.0),
    "bishop_mobility_eg": (14, 27, 1.0, -5.0, 20.0),
    "rook_mobility_mg": (14, 28, 1.0, -5.0, 20.0),
    "rook_mobility_eg": (14, 29, 1.0, -5.0, 20.0),
    "queen_mobility_mg": (14, 30, 1.0, -5.0, 20.0),
    "queen_mobility_eg": (14, 31, 1.0, -5.0, 20.0),
    "rook_seventh_mg": (6, 10, 3.0, 0.0, 150.0),
    "rook_seventh_eg": (65, 18, 3.0, 0.0, 150.0),
    "rook_weak_file_mg": (11, 12, 2.0, 0.0, 100.0),
    "rook_weak_file_eg": (65, 20, 2.0, 0.0, 100.0),
    "bad_bishop_pawn_mg": (9, 0, 1.0, -10.0, 30.0),
    "bad_bishop_pawn_eg": (9, 1, 1.0, -10.0, 30.0),
    "blocked_pawn_mg": (10, 0, 1.0, -10.0, 30.0),
    "blocked_pawn_eg": (65, 15, 1.0, -10.0, 30.0),
    "queen_seventh_mg": (6, 12, 2.0, 0.0, 100.0),
    "queen_seventh_eg": (65, 17, 2.0, 0.0, 100.0),
}


def main():
    spsa.line_terms_main(__doc__, TERMS, "piece.jsonl", "/tmp/crv_piece", 200)


if __name__ == "__main__":
    sys.exit(main())
