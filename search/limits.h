// The limits of the next search: the clock, the fixed depth, nodes and time
// per move, the mate search, pondering on the opponent's time and the root
// moves to search. The interface writes them from its commands ("go",
// "level", "st", "sd", "time", ...); the time plan and the root drivers read
// them. Times in centiseconds.
#pragma once
#include <cstdint>
#include "board/types.h"

constexpr int SEARCH_MOVES_SIZE = 512;
// The longest mate a search can look for: a mate further away has no mate
// score (beyond MATE_BOUND), so a larger "go mate" asks for this one.
constexpr int32_t MATE_LIMIT_MAX = (MATE_SCORE - MATE_BOUND) / 2;

struct SearchLimitSet {
  int32_t DepthLimit;        // plies
  int32_t TimePerMove;       // fixed time a move, 0 = none
  int32_t MoveTimeFromClock; // "st 0": each "time" line sets the time of the move
  int32_t MateLimit;         // mate in this many moves is searched, 0 = none
  int64_t NodeLimit;         // 0 = none
  int32_t MovesToGo;         // moves to the next time control, 0 = none
  int32_t BaseTime;          // time of a control
  int32_t Increment;
  int32_t OpponentIncrement;
  int32_t TimeLeft;          // -1 = no clock, 999999999 = infinite
  int32_t OpponentTime;
  int32_t UciPonder;         // a UCI "go ponder" search owes its reply
  Move SearchMoves[SEARCH_MOVES_SIZE];
  int32_t SearchMovesCount;  // 0 = all moves
};

extern SearchLimitSet Limits;

// The clock of an xboard "time" line (never negative: -1 would read as no
// clock). xboard sends "st" in whole seconds, so a fixed time under one
// second arrives as "st 0", and the "time" line before each move then
// holds the move's own time: that becomes the fixed time of this move.
void SetClockFromTimeLine(int32_t timeLeft);
