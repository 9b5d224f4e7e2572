// Compiled-in defaults of the evaluation parameters, block by block in the
// order of "values.txt". They are the parameter set in force when no file is
// read: the short blocks hold plain fallback values (factors at their neutral
// 64, 100, 128 or 256, a few round numbers), and the engine's playing set,
// authored and tuned, is the "values.txt" shipped beside the program. The material weights, the piece-square parameters, the derived tables
// and the endgame class tables live in eval/defaults_material.cpp. Blocks
// whose terms are not authored yet hold zeros; every block is plain data here
// so that a tuning step can replace it as a whole.
#include "eval/defaults.h"

// Block 2: MaterialOffsets (cleared before every read).
int32_t MaterialOffsets[12] = {};

// Block 3: DerivedQuads (cleared before every read).
int32_t DerivedQuadW[4] = {};
int32_t DerivedQuadX[4] = {};
int32_t DerivedQuadY[4] = {};
int32_t DerivedQuadZ[4] = {};

// Block 6: EvalParamsA (fianchetto hole, open files, queen off home, ...).
int32_t EvalParamsA[17] = {3, 8, 6, 12, 25, 10, 150, 12, 20, 30, 30, 20, 10, 12, 50, 24, 300};

// Block 7: EndgameDriverPair (LoadEvaluationValues overwrites it after every read).
int32_t EndgameDriverPair[2] = {20, 100};

// Block 9: EvalParamsB (bad bishop, knight against blocked pawns).
int32_t EvalParamsB[5] = {2, 4, 4, 6, 3};

// Block 10: EvalParamsB2 (blocked pawns, mid-game).
int32_t EvalParamsB2 = 0;

// Block 12: QueenShelterMg (by shelter penalty 0..15).
int32_t QueenShelterMg[16] = {-2, 9, 11, 30, 21, 46, 48, 62, 60, 79, 81, 91, 87, 116, 105, 109};

// Block 14: EvalParamsD (26..31 mobility per square of bishop, rook, queen, mg then eg; 32 shelter scale without queen, 62..106 material-case scale factors,
// 74..80 drawish-ending factors, 107..115 rook-against-pawns values, all over 256).
int32_t EvalParamsD[116] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0..9
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 10..19
    0, 0, 0, 0, 0, 0, 4, 4, 5, 5,  // 20..29 (26..31 bishop, rook, queen mobility mg/eg)
    0, 9, 128, 0, 0, 0, 0, 0, 0, 0,  // 30..39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40..49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 50..59
    0, 0, 128, 121, 128, 128, 130, 128, 128, 128,  // 60..69
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128,  // 70..79
    128, 128, 128, 128, 128, 128, 128, 128, 342, 258,  // 80..89
    342, 128, 128, 128, 128, 127, 115, 127, 119, 127,  // 90..99
    127, 127, 128, 128, 128, 128, 128, 128, 128, 128,  // 100..109
    128, 128, 128, 128, 128, 128,  // 110..115
};

// Block 15: EndingUnitThresholds (endgame threshold, queen threshold in piece units).
int32_t EndingUnitThresholds[2] = {9, 14};

// Block 21: EvalCurveA (entry 1 is the bishop check danger).
int32_t EvalCurveA[32] = {
    0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
};

// Block 22: EvalCurveB (entry 1 is the queen check danger).
int32_t EvalCurveB[32] = {
    0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Block 23: EvalCurveC (entry 1 is the knight check danger).
int32_t EvalCurveC[32] = {
    0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Block 24: stored, read by no term.
int32_t UnreadBlock24[17] = {};

// Block 25: ShelterCodeTable, the shelter of one wing in penalty units, by the
// codes of its three files: near the centre (f or c) in bits 0-2, the middle
// file (g or b) in bits 3-5, the edge file (h or a) in bits 6-8. Per file:
// an own pawn at home costs nothing, one step up a little (most on the middle
// file, where it leaves holes), two steps more, a missing pawn most; a file
// without enemy pawns costs extra when the own pawn is gone too (an open line
// at the king), and two or three missing neighbours cost more than their sum.
int32_t ShelterCodeTable[512] = {
    3, 4, 6, 6, 2, 1, 5, 8, 3, 4, 7, 8, 2, 3, 5, 11,  // 0..
    7, 6, 6, 7, 4, 7, 8, 13, 7, 10, 11, 15, 8, 10, 11, 18,  // 16..
    2, 5, 3, 4, 2, 4, 5, 8, 1, 5, 6, 10, 8, 5, 6, 11,  // 32..
    6, 7, 9, 11, 6, 7, 9, 14, 12, 13, 15, 19, 12, 13, 15, 22,  // 48..
    2, 6, 4, 4, 2, 3, 3, 4, 3, 5, 7, 7, 2, 4, 7, 11,  // 64..
    5, 7, 5, 10, 5, 7, 9, 14, 5, 10, 12, 15, 8, 11, 12, 19,  // 80..
    3, 3, 5, 4, 2, 3, 5, 5, 3, 6, 8, 9, 4, 5, 7, 13,  // 96..
    8, 8, 10, 12, 8, 8, 9, 15, 13, 14, 16, 20, 13, 14, 16, 23,  // 112..
    4, 0, 5, 7, 2, 3, 6, 10, 3, 8, 7, 14, 5, 6, 9, 13,  // 128..
    3, 9, 11, 13, 8, 9, 11, 16, 10, 11, 14, 18, 12, 12, 14, 21,  // 144..
    3, 5, 6, 8, 3, 6, 7, 12, 0, 7, 9, 7, 6, 7, 9, 15,  // 160..
    9, 10, 12, 14, 9, 10, 12, 17, 15, 16, 18, 22, 15, 16, 18, 25,  // 176..
    6, 4, 7, 9, 4, 6, 7, 13, 4, 7, 10, 12, 5, 8, 10, 15,  // 192..
    11, 11, 13, 15, 9, 11, 13, 18, 14, 16, 18, 24, 15, 16, 18, 27,  // 208..
    6, 7, 8, 10, 6, 7, 10, 15, 3, 9, 11, 13, 8, 9, 11, 16,  // 224..
    11, 12, 14, 16, 11, 12, 14, 19, 19, 20, 22, 28, 19, 20, 22, 31,  // 240..
    3, 4, 4, 6, 1, 1, 3, 7, 5, 3, 5, 7, 2, 3, 5, 10,  // 256..
    5, 6, 8, 10, 5, 6, 8, 13, 9, 11, 10, 15, 7, 9, 11, 18,  // 272..
    1, 2, 4, 5, 1, 2, 3, 7, 6, 5, 6, 9, 3, 4, 6, 12,  // 288..
    6, 7, 10, 11, 6, 7, 9, 14, 12, 13, 15, 19, 12, 13, 15, 22,  // 304..
    2, 1, 5, 5, 0, 2, 4, 4, 4, 4, 6, 10, 4, 5, 6, 11,  // 320..
    6, 7, 9, 13, 6, 7, 9, 14, 10, 10, 11, 16, 10, 10, 12, 19,  // 336..
    4, 4, 6, 6, 2, 4, 5, 10, 4, 5, 7, 10, 4, 5, 7, 12,  // 352..
    7, 8, 10, 12, 8, 8, 10, 15, 13, 14, 16, 20, 13, 14, 16, 23,  // 368..
    3, 4, 6, 8, 2, 4, 6, 11, 2, 6, 8, 11, 5, 6, 8, 13,  // 384..
    8, 9, 11, 13, 8, 9, 11, 16, 10, 12, 14, 18, 11, 12, 14, 21,  // 400..
    4, 5, 7, 9, 4, 5, 7, 12, 5, 7, 9, 11, 5, 7, 9, 14,  // 416..
    9, 10, 12, 14, 9, 10, 12, 17, 15, 16, 18, 22, 15, 16, 18, 25,  // 432..
    8, 9, 11, 13, 7, 9, 11, 16, 11, 11, 13, 15, 9, 11, 13, 18,  // 448..
    13, 14, 16, 18, 13, 14, 16, 21, 18, 19, 21, 27, 18, 19, 21, 30,  // 464..
    9, 10, 13, 14, 9, 10, 12, 17, 10, 12, 14, 16, 10, 12, 14, 19,  // 480..
    14, 15, 17, 19, 14, 15, 17, 22, 22, 23, 25, 31, 22, 23, 25, 34,  // 496..
};

// Block 26: PawnParams (0..3 storm contact, 4..7 storm blocked, 8..11 storm free, 12 pawn zone danger).
int32_t PawnParams[51] = {
    0, 5, 8, 3, 0, 0, 3, 7, 0, 2,  // 0..9
    2, 0, 5, 0, 0, 0, 0, 0, 0, 0,  // 10..19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 20..29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 30..39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40..49
    0,  // 50
};

// Block 35: KingDangerTable, the set in force until a file is read.
int32_t KingDangerTable[128] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    17, 19, 21, 23, 26, 29, 32, 35, 39, 43, 47, 51, 56, 61, 66, 71,
    77, 83, 89, 95, 102, 109, 117, 125, 134, 144, 155, 167, 179, 191, 203, 215,
    225, 235, 245, 255, 265, 275, 285, 295, 305, 315, 325, 335, 345, 350, 354, 357,
    359, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374,
    375, 376, 377, 378, 379, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380,
    380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380,
    380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380,
};

// Block 36: ShelterScaleTable, the set in force until a file is read.
int32_t ShelterScaleTable[64] = {
    8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 32, 32, 32, 32, 32, 32, 32,
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
};

// Block 37: ShelterPenaltyTable (by shelter penalty).
int32_t ShelterPenaltyTable[64] = {
    1, 5, 16, 26, 40, 44, 56, 76, 84, 91, 103, 113, 123, 132, 141, 151,
    155, 159, 164, 167, 172, 176, 180, 183, 189, 189, 189, 189, 189, 189, 189, 189,
    189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189,
    189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189, 189,
};

// Block 38: EvalParamsN (0..6 safe queen checks, 27..34 a lone knight's
// term by its distance from its own king).
int32_t EvalParamsN[35] = {
    18, 7, 28, 56, 77, 102, 134, 0, 0, 0,  // 0..9
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 10..19
    0, 0, 0, 0, 0, 0, 0, 15, 15, 0,  // 20..29
    -10, -20, -30, -30, -30,  // 30..34
};

// Block 40: stored, read by no term.
int32_t UnreadBlock40[384] = {};

// Block 41: stored, read by no term.
int32_t UnreadBlock41[4][64][64][2] = {};

// Block 43: PruneStatistics (numerators and denominators; all 0 until authored).
int64_t PruneCounts[PRUNE_SELECTORS][8][64][64] = {};
int64_t PruneTotals[PRUNE_SELECTORS][8][64][64] = {};

// Block 46: DevelopmentPawnsMg (by the set of pawns still on b2-g2, bit 0 = b2): centre
// pawns at home keep the position closed and the pieces behind them.
int32_t DevelopmentPawnsMg[64] = {
    0, 0, 4, 4, 15, 15, 19, 19,
    15, 15, 19, 19, 30, 30, 34, 34,
    0, 0, 4, 4, 15, 15, 19, 19,
    15, 15, 19, 19, 30, 30, 34, 34,
    0, 0, 4, 4, 15, 15, 19, 19,
    15, 15, 19, 19, 30, 30, 34, 34,
    0, 0, 4, 4, 15, 15, 19, 19,
    15, 15, 19, 19, 30, 30, 34, 34,
};

// Block 47: KingParamsA (0..2 blocked centre pawns mg, 3..8 development scale).
int32_t KingParamsA[9] = {0, 20, 30, 2, 4, 8, 16, 32, 48};

// Block 48: DevelopmentPawnsEg (development no longer matters in the endgame).
int32_t DevelopmentPawnsEg[64] = {};

// Block 49: KingParamsB (0..2 blocked centre pawns eg, king attack scales, material logistic,
// Pressure sigmoid amplitude and slope).
int32_t KingParamsB[9] = {0, 20, 30, 10347, 10922, 10, -120, -1249, -237};

// Block 50: PressureSigmoidCentre.
int32_t PressureSigmoidCentre = 0;

// Block 51: KingParamsC (knight, bishop, rook, queen pressure).
int32_t KingParamsC[4] = {10, 10, 10, 10};

// Block 52: KingParamsD (pawn zone pressure).
int32_t KingParamsD[2] = {};

// Block 53: SigmoidAndPhaseParams (half-open files, AttackHorror and DefendHorror sigmoids,
// first phase weights of knight, bishop, rook, queen).
int32_t SigmoidAndPhaseParams[12] = {4, 3, -8, 8, 200, 8, 8, 200, 30, 30, 50, 100};

// Block 54: PawnPhaseWeightA.
int32_t PawnPhaseWeightA = 0;

// Block 55: PhaseWeightsB (second phase weights of knight, bishop, rook, queen).
int32_t PhaseWeightsB[4] = {30, 30, 50, 100};

// Block 56: PawnPhaseWeightB.
int32_t PawnPhaseWeightB = 0;

// Block 57: EvalParamsO (bishops on both wings, endgame).
int32_t EvalParamsO = 25;

// Block 58: KingAttackWeights (InitKingAttackWeights fills it at start-up).
int32_t KingAttackWeights[384] = {};

// Block 59: PassedPawnParamsA (passer rank mg, rank eg, pawn-endgame sigmoid amplitude and slope).
// By the passer's rank from its own side, in centipawns at a neutral code, edge and material.
int32_t PassedPawnParamsA[18] = {
    0, 3, 3, 8, 73, 145, 145, 0,    // middlegame, ranks 1..8
    0, 5, 14, 35, 83, 163, 232, 0,  // endgame
    50, 50,                         // the king term's logistic: amplitude, slope per 1000
};

// Block 60: PassedOwnKing, PassedEnemyKing, the endgame king term of a passer. Columns: the king's
// file distance to the passer 0, 1, 2, 3+; rows: the king's rank minus the passer's, from the passer's
// side, -2 (or further behind) .. +3 (or further ahead).
int32_t PassedOwnKing[24] = {
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
};
int32_t PassedEnemyKing[24] = {
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
};

// Block 61: PassedKingRace, by 8 + 2 * (own king's distance to the stop square minus the enemy
// king's, -4..4), plus 1 when the own king stands between the passer and the enemy king.
int32_t PassedKingRace[18] = {
    -40, -40, -30, -30, -20, -20, -10, -10, 0, 0, 10, 10, 20, 20, 30, 30, 40, 40,
};

// Block 62: PassedCodeMg, by the advance code (over 64): bit 0 the stop square is free and safe,
// bit 1 a pawn guards the passer or its stop square, bit 2 it is its side's only passed file.
int32_t PassedCodeMg[8] = {100, 100, 100, 100, 100, 100, 100, 100};

// Block 63: PassedCodeEg, by the advance code, plus 8 when the enemy king stands in front of the passer.
int32_t PassedCodeEg[16] = {
    100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
};

// Block 64: PassedEdgeMg (P) and PassedPawnParamsQ (Q: edge eg, king-pawn logistic, file span eg).
// Edge tables by the passer's file from the nearer edge (a/h .. d/e, over 64).
int32_t PassedEdgeMg[4] = {64, 64, 64, 64};
int32_t PassedPawnParamsQ[15] = {64, 64, 64, 64, 128, 10, 9, 9, 6, 11, 14, 16, 29, 41, 47};

// Block 65: EvalParamsP (0..8 passed file span eg; 9..22 endgame halves of the packed weights:
// rook on the seventh doubled, with a passer, trapped rook, back rank, trapped bishop, knight
// against blocked pawns, blocked pawn, queen on the back rank, on the seventh, rook on the
// seventh, on a closed file, on a weak pawn's file, on the back rank, fianchetto).
int32_t EvalParamsP[23] = {};

// Block 66: stored, read by no term.
int32_t UnreadBlock66 = 0;

// Block 67: the 20 half square tables (symmetric about the d/e line), from BLACK's side.
int32_t HalfSquareTables[20][64] = {
    {  // 1: breakthrough mg
        0, 0, 0, 0, 0, 0, 0, 0,
        20, 20, 20, 20, 20, 20, 20, 20,
        10, 10, 10, 10, 10, 10, 10, 10,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 2: breakthrough eg
        0, 0, 0, 0, 0, 0, 0, 0,
        50, 50, 50, 50, 50, 50, 50, 50,
        30, 32, 30, 28, 28, 30, 32, 30,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 3: Knight outpost, mid-game.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        1, 5, 6, 6, 6, 6, 5, 1,
        4, 13, 9, 15, 15, 9, 13, 4,
        -3, 7, 1, 13, 13, 1, 7, -3,
        0, 3, 9, 6, 6, 9, 3, 0,
        -4, 2, -2, -4, -4, -2, 2, -4,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 4: Knight outpost, endgame.
    {
        0, -2, -2, -2, -2, -2, -2, 0,
        2, -2, 1, 3, 3, 1, -2, 2,
        0, 8, -1, 7, 7, -1, 8, 0,
        -1, 1, 4, 7, 7, 4, 1, -1,
        1, 6, 4, 6, 6, 4, 6, 1,
        -4, 2, 7, 0, 0, 7, 2, -4,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 5: Knight outpost protected by a pawn, mid-game.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        5, 8, 10, 10, 10, 10, 8, 5,
        7, 11, 14, 14, 14, 14, 11, 7,
        6, 6, 11, 14, 14, 11, 6, 6,
        3, 5, 11, 8, 8, 11, 5, 3,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 6: Knight outpost protected by a pawn, endgame.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        2, 4, 5, 5, 5, 5, 4, 2,
        3, 8, 7, 9, 9, 7, 8, 3,
        3, 3, 8, 9, 9, 8, 3, 3,
        2, 2, 5, 6, 6, 5, 2, 2,
        0, 0, 3, 2, 2, 3, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 7: Knight outpost that a bishop can exchange, mid-game.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        2, 3, 4, 4, 4, 4, 3, 2,
        3, 4, 8, 8, 8, 8, 4, 3,
        0, 2, 1, 3, 3, 1, 2, 0,
        0, 2, 4, 4, 4, 4, 2, 0,
        -2, 0, 0, 0, 0, 0, 0, -2,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 8: Knight outpost that a bishop can exchange, endgame.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        2, 2, 2, 2, 2, 2, 2, 2,
        2, 2, 5, 3, 3, 5, 2, 2,
        2, 2, 2, 2, 2, 2, 2, 2,
        1, 2, 4, 2, 2, 4, 2, 1,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 9: Bishop outpost, mid-game.
    {
        -2, 0, 0, 0, 0, 0, 0, -2,
        4, 2, -3, 1, 1, -3, 2, 4,
        0, 4, 11, 9, 9, 11, 4, 0,
        -3, 0, 9, 2, 2, 9, 0, -3,
        3, 6, 9, 0, 0, 9, 6, 3,
        0, 0, -4, -1, -1, -4, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 10: Bishop outpost, endgame.
    {
        0, 0, 0, 4, 4, 0, 0, 0,
        3, 4, 2, 0, 0, 2, 4, 3,
        2, 6, 3, 0, 0, 3, 6, 2,
        -1, 6, 4, -1, -1, 4, 6, -1,
        0, 3, 3, -3, -3, 3, 3, 0,
        0, 0, -6, 0, 0, -6, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 11: Bishop outpost protected by a pawn, mid-game.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        2, 4, 5, 5, 5, 5, 4, 2,
        4, 6, 10, 8, 8, 10, 6, 4,
        3, 4, 6, 8, 8, 6, 4, 3,
        2, 4, 5, 2, 2, 5, 4, 2,
        0, 0, -2, 2, 2, -2, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 12: Bishop outpost protected by a pawn, endgame.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        2, 2, 2, 2, 2, 2, 2, 2,
        2, 3, 4, 4, 4, 4, 3, 2,
        2, 6, 3, 5, 5, 3, 6, 2,
        1, 4, 4, 0, 0, 4, 4, 1,
        0, 2, 0, 4, 4, 0, 2, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 13: Bishop outpost that a bishop can exchange, mid-game.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        2, 2, 2, 2, 2, 2, 2, 2,
        2, 3, 4, 6, 6, 4, 3, 2,
        2, 5, 7, 5, 5, 7, 5, 2,
        1, 2, 5, 0, 0, 5, 2, 1,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    // 14: Bishop outpost that a bishop can exchange, endgame.
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        1, 2, 2, 2, 2, 2, 2, 1,
        2, 2, 2, 2, 2, 2, 2, 2,
        1, 4, 2, 2, 2, 2, 4, 1,
        0, 1, 1, -3, -3, 1, 1, 0,
        0, 0, 0, 2, 2, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 15: own rook behind a passer, mg
        0, 0, 0, 0, 0, 0, 0, 0,
        24, 24, 24, 24, 24, 24, 24, 24,
        18, 18, 18, 18, 18, 18, 18, 18,
        18, 14, 14, 18, 18, 14, 14, 18,
        17, 10, 12, 10, 10, 12, 10, 17,
        8, 8, 6, 6, 6, 6, 8, 8,
        -1, 4, 6, 4, 4, 6, 4, -1,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 16: own rook behind a passer, eg
        0, 0, 0, 0, 0, 0, 0, 0,
        48, 46, 46, 46, 46, 46, 46, 48,
        37, 36, 36, 36, 36, 36, 36, 37,
        28, 26, 26, 28, 28, 26, 26, 28,
        20, 18, 18, 17, 17, 18, 18, 20,
        14, 14, 14, 12, 12, 14, 14, 14,
        8, 10, 10, 10, 10, 10, 10, 8,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 17: the same with an enemy piece on the stop square, mg
        0, 0, 0, 0, 0, 0, 0, 0,
        10, 12, 12, 14, 14, 12, 12, 10,
        9, 11, 9, 9, 9, 9, 11, 9,
        6, 7, 6, 8, 8, 6, 7, 6,
        7, 5, 5, 5, 5, 5, 5, 7,
        4, 4, 4, 4, 4, 4, 4, 4,
        3, 3, 3, 3, 3, 3, 3, 3,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 18: the same, eg
        0, 0, 0, 0, 0, 0, 0, 0,
        24, 24, 26, 24, 24, 26, 24, 24,
        16, 18, 16, 16, 16, 16, 18, 16,
        13, 13, 13, 13, 13, 13, 13, 13,
        9, 9, 9, 9, 9, 9, 9, 9,
        7, 7, 7, 7, 7, 7, 7, 7,
        5, 5, 5, 5, 5, 5, 5, 5,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 19: candidate mg
        0, 0, 0, 0, 0, 0, 0, 0,
        24, 24, 24, 24, 24, 24, 24, 24,
        16, 16, 16, 16, 16, 16, 16, 16,
        11, 14, 10, 8, 8, 10, 14, 11,
        8, 13, 10, -8, -8, 10, 13, 8,
        6, 9, 0, 6, 6, 0, 9, 6,
        -5, 3, 0, 8, 8, 0, 3, -5,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 20: candidate eg
        0, 0, 0, 0, 0, 0, 0, 0,
        48, 48, 48, 48, 48, 48, 48, 48,
        32, 32, 32, 32, 32, 32, 32, 32,
        20, 19, 21, 20, 20, 21, 19, 20,
        18, 16, 13, 4, 4, 13, 16, 18,
        6, 12, 0, 9, 9, 0, 12, 6,
        8, 11, 14, 3, 3, 14, 11, 8,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
};

// Block 68: PackPairs9 (pawn file span mg, passed file span mg), by span 0..8.
int32_t PackPairs9[2][9] = {
    {0, 1, 4, -6, 3, 0, -6, 14, 8},
    {7, 2, -2, 2, 4, 6, 6, 10, 14},
};

// Block 69: PackPairs17 (threat table mg, eg, by 8 + the surplus of threatened pieces; odd
// around entry 8 so that the term is colour-symmetric).
int32_t PackPairs17[2][17] = {
    {-84, -82, -76, -67, -54, -41, -34, -15, 0, 16, 36, 40, 54, 67, 76, 82, 84},
    {-67, -65, -61, -54, -43, -32, -23, -11, 0, 12, 23, 32, 43, 54, 61, 65, 67},
};

// Block 70: the mirrored file tables (rook on an open file mg, eg; on a half-open file mg, eg)
// and 64-entry tables (symmetric about the d/e line).
int32_t MirroredFileTables[4][8] = {
    {33, 25, 27, 42, 42, 27, 25, 33},
    {12, 17, 16, 17, 17, 16, 17, 12},
    {17, 17, 24, 2, 2, 24, 17, 17},
    {9, 5, 1, 0, 0, 1, 5, 9},
};
// The ten 64-entry tables are the weak-pawn penalties, by square as BLACK
// sees it (row 0 is rank 1), lighter on the rook files: isolated and
// backward pawns cost most on a file the enemy rooks can use.
int32_t MirroredTables64[10][64] = {
    {  // 1: isolated on an open file eg
        0, 0, 0, 0, 0, 0, 0, 0,
        13, 15, 15, 15, 15, 15, 15, 13,
        15, 17, 14, 15, 15, 14, 17, 15,
        1, 15, 22, 15, 15, 22, 15, 1,
        11, 22, 22, 21, 21, 22, 22, 11,
        17, 16, 6, 26, 26, 6, 16, 17,
        6, 11, 7, 10, 10, 7, 11, 6,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 2: backward on an open file eg
        0, 0, 0, 0, 0, 0, 0, 0,
        7, 9, 9, 9, 9, 9, 9, 7,
        7, 9, 9, 9, 9, 9, 9, 7,
        5, 9, 7, 8, 8, 7, 9, 5,
        5, 11, 9, 13, 13, 9, 11, 5,
        5, 13, 4, 15, 15, 4, 13, 5,
        7, 2, 3, 8, 8, 3, 2, 7,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 3: isolated on an open file mg
        0, 0, 0, 0, 0, 0, 0, 0,
        12, 17, 19, 17, 17, 19, 17, 12,
        11, 18, 15, 21, 21, 15, 18, 11,
        6, 9, 22, 16, 16, 22, 9, 6,
        12, 23, 19, 26, 26, 19, 23, 12,
        18, 21, 18, 27, 27, 18, 21, 18,
        16, 24, 22, 15, 15, 22, 24, 16,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 4: backward on an open file mg
        0, 0, 0, 0, 0, 0, 0, 0,
        12, 15, 17, 17, 17, 17, 15, 12,
        12, 15, 17, 17, 17, 17, 15, 12,
        12, 15, 17, 17, 17, 17, 15, 12,
        12, 15, 21, 13, 13, 21, 15, 12,
        12, 18, 15, 17, 17, 15, 18, 12,
        12, 7, 14, 20, 20, 14, 7, 12,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 5: isolated mg
        0, 0, 0, 0, 0, 0, 0, 0,
        6, 7, 7, 7, 7, 7, 7, 6,
        8, 7, 9, 7, 7, 9, 7, 8,
        15, 6, 9, 0, 0, 9, 6, 15,
        -1, 9, 9, -1, -1, 9, 9, -1,
        11, 11, 12, 4, 4, 12, 11, 11,
        13, 16, 7, 9, 9, 7, 16, 13,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 6: isolated eg
        0, 0, 0, 0, 0, 0, 0, 0,
        12, 14, 15, 15, 15, 15, 14, 12,
        16, 14, 17, 17, 17, 17, 14, 16,
        16, 14, 20, 17, 17, 20, 14, 16,
        7, 22, 14, 11, 11, 14, 22, 7,
        9, 25, 12, 8, 8, 12, 25, 9,
        4, 14, 9, 15, 15, 9, 14, 4,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 7: backward mg
        0, 0, 0, 0, 0, 0, 0, 0,
        5, 6, 6, 6, 6, 6, 6, 5,
        5, 6, 6, 6, 6, 6, 6, 5,
        1, 10, 6, 6, 6, 6, 10, 1,
        14, 4, 4, 17, 17, 4, 4, 14,
        9, 7, 15, 5, 5, 15, 7, 9,
        0, 13, 6, 8, 8, 6, 13, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 8: backward eg
        0, 0, 0, 0, 0, 0, 0, 0,
        6, 7, 7, 7, 7, 7, 7, 6,
        6, 7, 7, 7, 7, 7, 7, 6,
        6, 10, 5, 11, 11, 5, 10, 6,
        17, 9, 7, 19, 19, 7, 9, 17,
        7, 7, 12, 1, 1, 12, 7, 7,
        -2, 10, 1, 5, 5, 1, 10, -2,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 9: doubled mg
        0, 0, 0, 0, 0, 0, 0, 0,
        6, 7, 9, 7, 7, 9, 7, 6,
        4, 7, 7, 10, 10, 7, 7, 4,
        6, -1, 15, 14, 14, 15, -1, 6,
        14, 11, -11, 5, 5, -11, 11, 14,
        15, -6, 5, 15, 15, 5, -6, 15,
        6, 7, 7, 7, 7, 7, 7, 6,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {  // 10: doubled eg
        0, 0, 0, 0, 0, 0, 0, 0,
        12, 15, 15, 15, 15, 15, 15, 12,
        12, 13, 15, 19, 19, 15, 13, 12,
        12, 8, 21, 21, 21, 21, 8, 12,
        13, 17, -1, 15, 15, -1, 17, 13,
        15, 9, 16, 19, 19, 16, 9, 15,
        12, 15, 15, 15, 15, 15, 15, 12,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
};

// Block 71: EightEntryTables, then KpkWinScore entries 1..6 (FixValues sets those). Tables 1, 2, 7
// and 8 score the race of unstoppable passers by the moves the first to queen needs: leading by one
// move, queening first with the same count while the new queen covers the other promotion square,
// alone in the race, and leading by two moves or more; 0 here, the parameter file sets them.
int32_t EightEntryTables[8][8] = {};
int32_t KpkWinScore[8] = {0, 800, 820, 840, 860, 880, 900, 0};

// Blocks 72 and 73: EndgameParamsA entries 0..2, then PawnRaceRankBonus.
int32_t EndgameParamsA[9] = {100, 400, 400, 0, 50, 100, 150, 200, 250};

// Block 74: QueenShelterEg (by shelter penalty 0..15; a queen still hunts a bare king late).
int32_t QueenShelterEg[16] = {0, 2, 3, 6, 6, 11, 7, 15, 16, 19, 23, 27, 23, 31, 27, 36};

// Block 75: QueenShelterPatternScale (over 64).
int32_t QueenShelterPatternScale[6] = {64, 64, 64, 64, 64, 64};

// Block 76: AttackPatternScale (over 64).
int32_t AttackPatternScale[6] = {64, 64, 64, 64, 64, 64};

// Block 77: DevelopmentIndex (by the 6-bit set of undeveloped pieces: king on c1-f1, queen d1,
// knights b1, g1, bishops c1, f1): the minor pieces at home plus one for the king in the centre.
int32_t DevelopmentIndex[64] = {
    0, 1, 0, 1, 1, 2, 1, 2,
    1, 2, 1, 2, 2, 3, 2, 3,
    1, 2, 1, 2, 2, 3, 2, 3,
    2, 3, 2, 3, 3, 4, 3, 4,
    1, 2, 1, 2, 2, 3, 2, 3,
    2, 3, 2, 3, 3, 4, 3, 4,
    2, 3, 2, 3, 3, 4, 3, 4,
    3, 4, 3, 4, 4, 5, 4, 5,
};

// Block 79: KpkWinValues.
int32_t KpkWinValues[3][5] = {};

// Block 80: PassedMaterialMg, PassedMaterialEg (over 64), by the passer side's piece units minus the
// other side's, plus 6, within 0..12.
int32_t PassedMaterialMg[13] = {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
int32_t PassedMaterialEg[13] = {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};

// Block 81: WeakPawnUnits, WeakPawnRank (over 64).
int32_t WeakPawnUnits[9] = {64, 64, 64, 64, 64, 64, 64, 64, 64};
int32_t WeakPawnRank[5] = {64, 64, 64, 64, 64};

// Block 82: WeakPawnKing [king distance - 1][4 * king file/rank reach + code], centipawns for the
// king's side: an unprotected pawn close to the enemy king is lost soon, more so when it is
// blocked (code 1) or passed (code 2).
int32_t WeakPawnKing[6][24] = {
    {24, 31, 36, 43, 22, 28, 32, 39, 19, 25, 29, 35, 16, 20, 23, 28, 12, 16, 18, 22, 8, 12, 13, 15},
    {16, 21, 24, 29, 14, 18, 21, 26, 13, 17, 19, 23, 10, 15, 15, 19, 8, 10, 12, 14, 6, 7, 8, 10},
    {10, 13, 15, 18, 9, 12, 14, 16, 8, 10, 12, 14, 5, 8, 10, 12, 5, 6, 8, 9, 4, 5, 5, 6},
    {6, 8, 9, 11, 6, 7, 8, 10, 4, 6, 7, 9, 4, 5, 6, 7, 3, 4, 4, 5, 2, 3, 3, 4},
    {3, 4, 4, 5, 3, 4, 4, 5, 2, 3, 4, 4, 2, 3, 3, 4, 1, 2, 2, 3, 0, 0, 3, 2},
    {0, 1, 2, 2, 0, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, -1, 0, 2, 1},
};
