// Everything that depends only on the piece counts, except the building of
// the material table (eval/materialtable.cpp): the tables derived before
// it, the material outside the table, the game phase and the quick
// estimate of a capture for the quiescence search.
#include "eval/material.h"

#include <cstdio>

#include "board/attacktables.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/materialrules.h"
#include "eval/packed.h"
#include "eval/params.h"
#include "eval/pst.h"
#include "platform/exit.h"

MaterialEntry MaterialTable[MATERIAL_OUTSIDE + 1];
int32_t PawnCountBonus[9];

namespace {

// Value of an extra pawn over 100, by the non-pawn units on the board.
int64_t ExtraPawnValue(int64_t units) {
  const int32_t* f = DerivedParamsF;
  int64_t percent = units == 0 ? f[9] : units <= 8 ? f[10] : units <= 20 ? f[11] : f[12];
  return percent - 100 + DerivedParamsF2;
}

// A derived table entry, saturated to the 16 bits of a packed half.
int32_t ClampHalf(int64_t v) { return (int32_t)Clamp64(v, -32767, 32767); }

// The tables derived from the parameters before the material table: the
// pawn-count tables, the extra pawn values (table2 for WHITE's extra pawns,
// table3 for BLACK's, so that colour-swapped material mirrors), the
// connected-pawn table and the pin terms.
void DeriveWorkingTables(int32_t* table2, int32_t* table3) {
  for (int i = 14; i < 17; i++) MaterialPawnTable[i] = MaterialPawnTable[13];
  for (int i = 0; i < 9; i++) PawnCountBonus[i] = DerivedParamsE[i < 4 ? i : 4];
  RookVsMinorsBase[0] = 0;
  for (int i = 1; i < 9; i++) RookVsMinorsBase[i] = DerivedParamsE[i < 4 ? 4 + i : 8];

  for (int w = 0; w < 54; w++) {
    for (int b = 0; b < 54; b++) {
      auto units = [](int sig) { return 9 * (sig / 27) + 5 * (sig / 9 % 3) + 3 * (sig / 3 % 3) + 3 * (sig % 3); };
      int64_t value = ExtraPawnValue(units(w) + units(b));
      table2[w * 54 + b] = (int32_t)Clamp64(value, INT32_MIN, INT32_MAX);
      table3[b * 54 + w] = table2[w * 54 + b];
    }
  }

  // Connected pawns: the rank steps summed up the board, scaled by file group.
  const int32_t* f = DerivedParamsF;
  for (int square = 0; square < 64; square++) {
    int ownRank = 7 - (square >> 3), file = square & 7;
    int64_t steps = 0;
    for (int r = 1; r <= ownRank && ownRank < 7; r++) steps += f[r - 1 < 4 ? r - 1 : 4];
    steps = Clamp64(steps, INT32_MIN, INT32_MAX);
    bool centre = file >= 2 && file <= 5;
    PawnConnectedMg[square] = ClampHalf(steps * (centre ? f[5] : f[7]) / 64);
    PawnConnectedEg[square] = ClampHalf(steps * (centre ? f[6] : f[8]) / 64);
  }

  // Pin terms by the code of the pinned piece; the rest of the table is 0.
  for (int i = 0; i < 64; i++) Derived64Mg[i] = Derived64Eg[i] = 0;
  static const int pinCodes[5] = {KNIGHT, BISHOP, PAWN, ROOK, QUEEN};
  for (int k = 0; k < 5; k++) {
    Derived64Mg[40 + pinCodes[k]] = ClampHalf((int64_t)f[19] * f[14 + k] / 100);
    Derived64Eg[40 + pinCodes[k]] = ClampHalf((int64_t)f[20] * f[14 + k] / 100);
  }
}

// Counts of one colour from the position record.
SideCounts BoardCounts(int colour) {
  const ThreadBoard& b = thread_board;
  return {b.PieceCount[QUEEN][colour], b.PieceCount[ROOK][colour], b.PieceCount[BISHOP][colour],
          b.PieceCount[KNIGHT][colour], b.PieceCount[PAWN][colour]};
}

}  // namespace

void InitEvaluationTables(int32_t* matrix54, int32_t* table2, int32_t* table3, int32_t* matrix486, int32_t* scale) {
  FixValues();
  for (int i = 0; i < 54 * 54; i++) table2[i] = table3[i] = 0;
  DeriveWorkingTables(table2, table3);
  BuildMaterialTable(matrix54, table2, table3, matrix486, scale);
  LoadPieceSquareBases();
  PackScorePairs();
}

int32_t EvaluateMaterial() {
  const ThreadBoard& b = thread_board;
  int64_t d = ImbalanceRules(BoardCounts(WHITE), BoardCounts(BLACK), 0, CurrentOffsets());
  return (int32_t)-Clamp64(d + b.Material[WHITE] - b.Material[BLACK], -30000, 30000);
}

void ComputePhase() {
  ThreadBoard& b = thread_board;
  b.black_phase = SidePhase(b.Minors[BLACK], b.Majors[BLACK]);
  b.white_phase = SidePhase(b.Minors[WHITE], b.Majors[WHITE]);
  b.current_phase = BoardPhase(b.Minors[WHITE] + b.Minors[BLACK], b.Majors[WHITE] + b.Majors[BLACK]);
  SideCounts w = BoardCounts(WHITE), k = BoardCounts(BLACK);
  b.MaterialWeightSums[0] = WeightedSum(w, SigmoidAndPhaseParams + 8, PawnPhaseWeightA);
  b.MaterialWeightSums[1] = WeightedSum(k, SigmoidAndPhaseParams + 8, PawnPhaseWeightA);
  b.MaterialWeightSums[2] = WeightedSum(w, PhaseWeightsB, PawnPhaseWeightB);
  b.MaterialWeightSums[3] = WeightedSum(k, PhaseWeightsB, PawnPhaseWeightB);
}

// Piece units by code (pawns and kings count none here).
static const int32_t CaptureUnits[8] = {0, 0, 3, 0, 0, 5, 3, 9};
// Bonus of a passed pawn by its rank from its owner's side.
static const int32_t PasserRankBonus[8] = {0, 2, 2, 10, 50, 200, 400, 0};

int32_t EstimateMoveEval(Move move) {
  ThreadBoard& b = thread_board;
  const int side = b.SideToMove, enemy = ChangeSide(side);
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move), promotion = MovePromotion(move);
  int captured = MoveCaptured(move);
  int capturedSquare = to;
  if (piece == PAWN && captured == 0 && FileOf(from) != FileOf(to)) {
    captured = PAWN;
    capturedSquare = side == WHITE ? to - 8 : to + 8;
  }
  int64_t gain = PieceValue[captured];

  int newIndex = MATERIAL_OUTSIDE;
  if (b.MaterialIndex == MATERIAL_OUTSIDE || (uint32_t)b.MaterialIndex > (uint32_t)MATERIAL_OUTSIDE) {
    if (captured != 0 && captured != PAWN) gain += CurrentOffsets().E;
  } else {
    newIndex = b.MaterialIndex - MaterialWeight[captured][enemy];
    int64_t change = (int64_t)MaterialTable[newIndex].material - MaterialTable[b.MaterialIndex].material;
    gain += side == BLACK ? change : -change;
  }

  if (b.PieceUnits[enemy] - CaptureUnits[captured] < 6) gain += 25;
  if (captured == QUEEN && b.PieceCount[QUEEN][enemy] == 1) gain += 25;

  const int arriving = promotion ? promotion : piece;
  if (promotion) {
    gain += 900;
  } else {
    const Bitboard* ownMask = side == WHITE ? WhitePassedMask : BlackPassedMask;
    const Bitboard* enemyMask = side == WHITE ? BlackPassedMask : WhitePassedMask;
    if (piece == PAWN && (ownMask[to] & b.Pieces[PAWN][enemy]) == 0)
      gain += PasserRankBonus[side == WHITE ? RankOf(to) : 7 - RankOf(to)];
    if (captured == PAWN && (enemyMask[capturedSquare] & b.Pieces[PAWN][side]) == 0)
      gain += PasserRankBonus[enemy == WHITE ? RankOf(capturedSquare) : 7 - RankOf(capturedSquare)];
  }

  EvalInfo& info = thread_eval_info;
  int32_t phase;
  if (newIndex != MATERIAL_OUTSIDE) {
    const MaterialEntry& e = MaterialTable[newIndex];
    b.current_phase = e.current_phase;
    b.black_phase = e.black_phase;
    b.white_phase = e.white_phase;
    for (int i = 0; i < 4; i++) b.MaterialWeightSums[i] = e.MaterialWeightSums[i];
    info.ENDING[WHITE] = (e.flags[WHITE] & MATERIAL_FLAG_ENDING) != 0;
    info.ENDING[BLACK] = (e.flags[BLACK] & MATERIAL_FLAG_ENDING) != 0;
  } else {
    ComputePhase();
    for (int colour = WHITE; colour <= BLACK; colour++) {
      int other = ChangeSide(colour);
      bool attack = b.PieceUnits[other] > EndingUnitThresholds[0] &&
                    (b.PieceCount[QUEEN][other] > 0 || b.PieceUnits[other] > EndingUnitThresholds[1]);
      info.ENDING[colour] = attack ? 0 : 1;
    }
  }
  phase = b.current_phase;

  int64_t mg = PieceSquareMg[arriving][side][to] - PieceSquareMg[piece][side][from];
  int64_t eg = PieceSquareEg[arriving][side][to] - PieceSquareEg[piece][side][from];
  if (captured != 0) {
    mg += PieceSquareMg[captured][enemy][capturedSquare];
    eg += PieceSquareEg[captured][enemy][capturedSquare];
  }
  gain += (mg * (256 - phase) + eg * phase) >> 8;

  if (arriving == QUEEN) gain += captured == PAWN ? 100 : 160;
  return (int32_t)Clamp64(gain, -30000, 30000);
}
