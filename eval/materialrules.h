// The rules of the piece counts that the material table and the evaluation
// of material outside the table share: the counts of a side, the imbalance
// rules, the phases and the weighted piece sums. Each file that includes
// this header gets its own copy (the functions have internal linkage), so
// that the table builder can be compiled apart from the evaluation (the
// fuzz build compiles it without its instrumentation).
#pragma once
#include <cstdint>

#include "board/types.h"
#include "eval/material.h"
#include "eval/params.h"

namespace {

// Piece counts of one side.
struct SideCounts {
  int64_t queens, rooks, bishops, knights, pawns;
  int64_t Minors() const { return knights + bishops; }
  int64_t Majors() const { return rooks + 2 * queens; }
  int64_t Units() const { return 3 * knights + 3 * bishops + 5 * rooks + 9 * queens; }
};

// The imbalance offsets: the built-in values moved by MaterialOffsets.
struct Offsets {
  int64_t E, X, Y, Z1, Z2, W;
};

Offsets CurrentOffsets() {
  const int32_t* m = MaterialOffsets;
  return {(int64_t)m[0] + 120, (int64_t)m[1] + 90, (int64_t)m[2] + 60,
          (int64_t)m[3] + 30,  (int64_t)m[4] + 30, (int64_t)m[5] + 60};
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// The imbalance rules from WHITE's side, added to the starting value d: the
// lead of pieces of one kind over another, the queen and minor pairings,
// the rook's worth by the pawns on the board, and the damping of a lead
// that has too few pawns to win.
int64_t ImbalanceRules(const SideCounts& w, const SideCounts& b, int64_t d, const Offsets& o) {
  const int64_t Nw = w.Minors(), Nb = b.Minors(), Hw = w.Majors(), Hb = b.Majors();
  const int64_t Uw = w.Units(), Ub = b.Units();
  const bool Qw = w.queens > 0, Qb = b.queens > 0;
  const int64_t knightWithQueen = EvalParamsC[14], bishopWithHeavy = EvalParamsC[15];
  enum { STEP5, STEP5A, STEP5B } next = STEP5;

  if (Uw < 4 && Ub < 4) {
    // A lone minor piece against pawns, worth more the more pawns it has.
    if (Nw > 0 && Nb == 0) d += PawnCountBonus[Clamp64(w.pawns, 0, 8)];
    else if (Nb > 0 && Nw == 0) d -= PawnCountBonus[Clamp64(b.pawns, 0, 8)];
  } else if (Nw == Nb) {
    if (Hw != Hb) {
      d += Hw > Hb ? o.E : -o.E;
    } else {
      if (Qw && !Qb) d += o.W;
      else if (Qb && !Qw) d -= o.W;
      if (Nw == 1) {
        if (!Qb) {
          next = STEP5A;
        } else {
          if (Qw && w.pawns + b.pawns > 0) {
            if (w.knights > 0 && b.knights == 0) d += knightWithQueen;
            else if (w.knights == 0 && b.knights > 0) d -= knightWithQueen;
          }
          next = STEP5B;
        }
      }
    }
  } else if (Hw == Hb) {
    d += Nw > Nb ? o.E : -o.E;
  } else if (Hw == Hb - 1) {
    if (Nw == Nb + 1) {
      d -= o.Z1;
      if (!Qb) {
        next = STEP5A;
      } else {
        if (!Qw) d -= o.Z2;
        next = STEP5B;
      }
    } else if (Nw > Nb + 1) {
      if (Uw == 6) {
        d += o.X;
      } else if (Qb && !Qw) {
        d += o.Y;
        next = STEP5B;
      } else {
        d += o.E;
      }
    }
  } else if (Hb == Hw - 1) {
    if (Nb == Nw + 1) {
      d += (Qw && !Qb) ? o.Z1 + o.Z2 : o.Z1;
    } else if (Nb > Nw + 1) {
      if (Ub == 6) d -= o.X;
      else if (Qw && !Qb) d -= o.Y;
      else d -= o.E;
    }
  } else if (Abs64(Hw - Hb) == 2) {
    if (Nw > Nb + 2) d += o.E;
    else if (Nb > Nw + 2) d -= o.E;
  }

  if (next == STEP5) next = Qb ? STEP5B : STEP5A;
  bool rookTerms = true;
  if (next == STEP5A) {
    if (!Qw) {
      if (Hb > 0 && b.bishops > 0) d -= bishopWithHeavy;
      if (Hw > 0 && w.bishops > 0) d += bishopWithHeavy;
    }
  } else if (w.rooks == 0 && b.rooks == 0) {
    if (b.knights > 0) d -= knightWithQueen;
    if (Hw > 0 && w.knights > 0) d += knightWithQueen;
    rookTerms = false;
  }

  if (rookTerms) {
    int64_t rookByPawns = MaterialPawnTable[Clamp64(w.pawns + b.pawns, 0, 16)];
    if (w.rooks > 0) d += w.rooks > 1 ? 2 * rookByPawns : rookByPawns;
    if (b.rooks > 0) d -= b.rooks > 1 ? 2 * rookByPawns : rookByPawns;
  }

  const bool whiteLeads = d > 0 && Uw - Ub >= 0 && Uw - Ub < 5;
  const bool blackLeads = d < 0 && Ub - Uw >= 0 && Ub - Uw < 5;
  if (whiteLeads || blackLeads) {
    int64_t pawns = whiteLeads ? w.pawns : b.pawns;
    if (pawns == 0) d /= 4;
    else if (pawns == 1) d /= 2;
    else if (pawns == 2) d = d * 4 / 5;
  }
  return d;
}

// The phase of one side: 0 with all its pieces, 256 with none.
int32_t SidePhase(int64_t minors, int64_t majors) {
  int64_t left = 12 - minors - 2 * majors;
  return (int32_t)(((left > 0 ? left : 0) * 256 + 6) / 12);
}

int32_t BoardPhase(int64_t minors, int64_t majors) {
  int64_t left = 24 - minors - 2 * majors;
  return (int32_t)(((left > 0 ? left : 0) * 256 + 12) / 24);
}

// A side's pieces weighted by one set of phase weights (knight, bishop,
// rook, queen, then pawn), stored in 16 bits.
uint16_t WeightedSum(const SideCounts& s, const int32_t* pieceWeights, int32_t pawnWeight) {
  int64_t sum = s.knights * pieceWeights[0] + s.bishops * pieceWeights[1] + s.rooks * pieceWeights[2] +
                s.queens * pieceWeights[3] + s.pawns * pawnWeight;
  return (uint16_t)(uint64_t)sum;
}

}  // namespace
