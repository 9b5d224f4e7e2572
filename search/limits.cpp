/*
 * Holds the one shared set of search limits with its start-up defaults, and turns an xboard clock
 * reading into the fixed move time after "st 0".
 */
#include "search/limits.h"

// Until a command sets them, the search runs with no clock (TimeLeft -1) and at most 998 plies.
SearchLimitSet Limits = {
    .DepthLimit = 998,
    .TimePerMove = 0,
    .MoveTimeFromClock = 0,
    .MateLimit = 0,
    .NodeLimit = 0,
    .MovesToGo = 0,
    .BaseTime = 1000,
    .Increment = 0,
    .OpponentIncrement = 0,
    .TimeLeft = -1,
    .OpponentTime = 0,
    .UciPonder = 0,
    .SearchMoves = {},
    .SearchMovesCount = 0,
};

void SetClockFromTimeLine(int32_t timeLeft) {
  Limits.TimeLeft = timeLeft < 0 ? 0 : timeLeft;
  // A clock of 0 gives 1, since a TimePerMove of 0 would mean no fixed time.
  if (Limits.MoveTimeFromClock) Limits.TimePerMove = Limits.TimeLeft > 0 ? Limits.TimeLeft : 1;
}
