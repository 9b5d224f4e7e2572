// The material table: one entry per material signature, built from the
// parameters in force by the step of the load that follows the sanity pass.
// A file of its own, so that the values fuzz target can skip a build from
// the same inputs as the last one (its linker wraps BuildMaterialTable) and
// can compile the half a million entries without its instrumentation.
#include <cstdio>

#include "eval/material.h"
#include "eval/materialrules.h"
#include "eval/params.h"
#include "platform/exit.h"
#include "platform/parallel.h"

namespace {

// Kinds of pieces a side can have in a material class: its own pieces
// (0 pawns only .. 17 queen and bishop) and, in six groups, the other side's.
int OwnKind(const SideCounts& s) {
  const int64_t minors = s.Minors();
  const int extra = s.knights > 0 ? 1 : s.bishops > 0 ? 2 : 0;
  if (s.queens > 0) return 15 + extra;
  if (s.rooks == 2) return 12 + extra;
  if (s.rooks == 1) return minors == 0 ? 8 : minors == 1 ? 8 + extra : 11;
  if (minors == 0) return 0;
  if (minors == 1) return extra;
  if (minors == 2) return s.knights == 2 ? 3 : s.bishops == 2 ? 5 : 4;
  return minors == 3 ? 6 : 7;
}

int OtherKind(const SideCounts& s) {
  if (s.queens > 0) return 5;
  if (s.rooks > 0) return s.rooks == 2 ? 4 : 3;
  return s.Minors() >= 2 ? 2 : (int)s.Minors();
}

// Both sides get a class row (6 * own kind + other kind) when each has at
// most one queen and no more than 13 piece units; otherwise neither does.
bool HasEndgameClasses(const SideCounts& w, const SideCounts& b) {
  return w.queens <= 1 && b.queens <= 1 && w.Units() <= 13 && b.Units() <= 13;
}

int EndgameClass(const SideCounts& own, const SideCounts& other) { return 6 * OwnKind(own) + OtherKind(other); }

// Flag byte of one colour: ENDING when the other side cannot mount a king
// attack, cannot-win with at most one minor or two knights and no pawns.
uint8_t SideFlags(const SideCounts& own, const SideCounts& other) {
  uint8_t flags = 0;
  if (other.Units() < 10 || (other.queens == 0 && other.Units() < 15)) flags |= MATERIAL_FLAG_ENDING;
  if (own.pawns == 0 && own.rooks == 0 && own.queens == 0 &&
      (own.Units() < 4 || (own.bishops == 0 && own.Units() < 7)))
    flags |= MATERIAL_FLAG_CANNOT_WIN;
  return flags;
}

int NonPawnSignature(const SideCounts& s) { return (int)(s.queens * 27 + s.rooks * 9 + s.bishops * 3 + s.knights); }

int FullSignature(const SideCounts& s) { return NonPawnSignature(s) * 9 + (int)s.pawns; }

// The extra value of one side's pieces over the board's piece values, as a
// middlegame and an endgame sum: DerivedParamsA gives the knight, bishop,
// rook and bishop-pair pairs; MaterialOffsets 6..11 add queen, pawn and
// bishop-pair pairs; DerivedQuads W/Y give a second rook or queen and X/Z a
// bishop, rook or queen per own pawn (both 0 unless a file sets them).
void SidePieceSums(const SideCounts& s, int64_t* mg, int64_t* eg) {
  const int32_t* a = DerivedParamsA;
  const int32_t* m = MaterialOffsets;
  const int64_t bishopPair = s.bishops >= 2, rookPair = s.rooks >= 2, queenPair = s.queens >= 2;
  *mg = s.knights * a[0] + s.bishops * a[2] + s.rooks * a[4] + s.queens * m[6] + s.pawns * m[8] +
        bishopPair * ((int64_t)a[6] + m[10]) + rookPair * DerivedQuadW[2] + queenPair * DerivedQuadW[3] +
        s.pawns * (s.bishops * DerivedQuadX[1] + s.rooks * DerivedQuadX[2] + s.queens * DerivedQuadX[3]);
  *eg = s.knights * a[1] + s.bishops * a[3] + s.rooks * a[5] + s.queens * m[7] + s.pawns * m[9] +
        bishopPair * ((int64_t)a[7] + m[11]) + rookPair * DerivedQuadY[2] + queenPair * DerivedQuadY[3] +
        s.pawns * (s.bishops * DerivedQuadZ[1] + s.rooks * DerivedQuadZ[2] + s.queens * DerivedQuadZ[3]);
}

// Decodes a material index into the two sides' counts.
void DecodeIndex(int index, SideCounts* w, SideCounts* b) {
  w->queens = index % 3;
  b->queens = index / 3 % 3;
  w->rooks = index / 9 % 3;
  b->rooks = index / 27 % 3;
  w->bishops = index / 81 % 3;
  b->bishops = index / 243 % 3;
  w->knights = index / 729 % 3;
  b->knights = index / 2187 % 3;
  w->pawns = index / 6561 % 9;
  b->pawns = index / 59049;
}

// One entry of the material table.
MaterialEntry BuildEntry(int index, const int32_t* matrix54, const int32_t* table2, const int32_t* table3,
                         const int32_t* matrix486, const int32_t* scale, const Offsets& offsets) {
  SideCounts w, b;
  DecodeIndex(index, &w, &b);
  MaterialEntry e{};
  e.current_phase = (int16_t)BoardPhase(w.Minors() + b.Minors(), w.Majors() + b.Majors());
  e.white_phase = (int16_t)SidePhase(w.Minors(), w.Majors());
  e.black_phase = (int16_t)SidePhase(b.Minors(), b.Majors());
  e.MaterialWeightSums[0] = WeightedSum(w, SigmoidAndPhaseParams + 8, PawnPhaseWeightA);
  e.MaterialWeightSums[1] = WeightedSum(b, SigmoidAndPhaseParams + 8, PawnPhaseWeightA);
  e.MaterialWeightSums[2] = WeightedSum(w, PhaseWeightsB, PawnPhaseWeightB);
  e.MaterialWeightSums[3] = WeightedSum(b, PhaseWeightsB, PawnPhaseWeightB);
  e.flags[WHITE] = SideFlags(w, b);
  e.flags[BLACK] = SideFlags(b, w);
  e.endgame_class[WHITE] = e.endgame_class[BLACK] = -1;
  e.scale = 256;

  int64_t d = 0;
  if (w.queens <= 1 && b.queens <= 1) {
    int w486 = FullSignature(w), b486 = FullSignature(b);
    int w54 = NonPawnSignature(w), b54 = NonPawnSignature(b);
    int64_t m486 = ((int64_t)matrix486[w486 * 486 + b486] - matrix486[b486 * 486 + w486]) / 2;
    int64_t m54 = ((int64_t)matrix54[w54 * 54 + b54] - matrix54[b54 * 54 + w54]) / 2;
    d = -m486 - m54;
    const int32_t* extraPawn = w.pawns < b.pawns ? table3 : table2;
    d -= (b.pawns - w.pawns) * (int64_t)extraPawn[w54 * 54 + b54];
    e.scale = (int16_t)Clamp64(scale[w486 * 486 + b486], -32767, 32767);
    if (HasEndgameClasses(w, b)) {
      e.endgame_class[WHITE] = (int16_t)EndgameClass(w, b);
      e.endgame_class[BLACK] = (int16_t)EndgameClass(b, w);
    }
  }
  d = ImbalanceRules(w, b, d, offsets);

  int64_t mgW, egW, mgB, egB;
  SidePieceSums(w, &mgW, &egW);
  SidePieceSums(b, &mgB, &egB);
  const int64_t phase = e.current_phase;
  int64_t blended = ((mgW - mgB) * (256 - phase) + (egW - egB) * phase) / 256;
  // Saturated well inside 16 bits so that the board's material added to it
  // still fits a packed half.
  e.material = (int16_t)-Clamp64(d + blended, -16000, 16000);
  return e;
}

}  // namespace

void BuildMaterialTable(const int32_t* matrix54, const int32_t* table2, const int32_t* table3,
                        const int32_t* matrix486, const int32_t* scale) {
  // The index runs over the pieces (wq .. bn, radix 3) fastest and the
  // pawns (wp, bp, radix 9) slowest; the loops run the other way round, so
  // that the 81 pawn counts of one set of pieces, whose entries read
  // neighbouring cells of the matrices, are built together (in index order
  // every entry read cells far apart: half the build time went in waiting
  // for memory).
  constexpr int PIECE_COMBINATIONS = 6561, PAWN_COMBINATIONS = 81;
  static_assert(PIECE_COMBINATIONS * PAWN_COMBINATIONS == MATERIAL_OUTSIDE);
  const Offsets offsets = CurrentOffsets();
  PARALLEL_FOR
  for (int pieces = 0; pieces < PIECE_COMBINATIONS; pieces++)
    for (int pawns = 0; pawns < PAWN_COMBINATIONS; pawns++) {
      const int index = pieces + PIECE_COMBINATIONS * pawns;
      MaterialTable[index] = BuildEntry(index, matrix54, table2, table3, matrix486, scale, offsets);
    }

  MaterialEntry& fallback = MaterialTable[MATERIAL_OUTSIDE];
  fallback = MaterialEntry{};
  fallback.current_phase = fallback.black_phase = fallback.white_phase = -1;
  fallback.endgame_class[WHITE] = fallback.endgame_class[BLACK] = -1;

  // The evaluator reads both classes or neither: one without the other is a
  // broken table, reported in the fill order with the counts that caused it.
  for (int wq = 0; wq < 3; wq++)
    for (int bq = 0; bq < 3; bq++)
      for (int wr = 0; wr < 3; wr++)
        for (int br = 0; br < 3; br++)
          for (int wb = 0; wb < 3; wb++)
            for (int bb = 0; bb < 3; bb++)
              for (int wn = 0; wn < 3; wn++)
                for (int bn = 0; bn < 3; bn++)
                  for (int wp = 0; wp < 9; wp++)
                    for (int bp = 0; bp < 9; bp++) {
                      int index = wq + 3 * bq + 9 * wr + 27 * br + 81 * wb + 243 * bb + 729 * wn + 2187 * bn +
                                  6561 * wp + 59049 * bp;
                      const MaterialEntry& e = MaterialTable[index];
                      if ((e.endgame_class[WHITE] == -1) != (e.endgame_class[BLACK] == -1)) {
                        printf("{%d %d} %d %d %d %d %d %d %d %d\n", e.endgame_class[WHITE], e.endgame_class[BLACK],
                               wq, bq, wr, br, wb, bb, wn, bn);
                        fflush(stdout);
                        ExitProgram(0);
                      }
                    }
}
