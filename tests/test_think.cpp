// The time plan, the resignation test and the commands handled during a search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "board/legal.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "interface/settings.h"
#include "platform/platform.h"
#include "search/tokens.h"
#include "search/input.h"
#include "search/root.h"
#include "search/search.h"
#include "search/think.h"
#include "test_support.h"
#include "search/limits.h"

namespace {

// The clock variables the plan reads, with "no limit" everywhere.
void ResetClock() {
  Limits.TimeLeft = NO_CLOCK;
  Limits.TimePerMove = 0;
  Limits.MovesToGo = 0;
  Limits.Increment = 0;
  Limits.NodeLimit = 0;
  UciMode = 0;
}

// Plays coordinate moves from the position on the board.
void Play(std::initializer_list<const char*> moves) {
  for (const char* text : moves) {
    Move move = ParseMove(text);
    ASSERT_TRUE(IsMoveLegal(move)) << text;
    MakeMove(move, 1);
  }
}

// Moves of one side and the other until the game record holds `plies` moves
// (knights out and back, so any ply count is reachable).
void PlayPlies(int plies) {
  static const char* const cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < plies; i++) Play({cycle[i % 4]});
}

// Standard input as an open pipe with nothing in it, so the handler only sees
// the lines put into InputBuffer.
class QuietInput {
 public:
  QuietInput() {
    EXPECT_EQ(pipe(ends_), 0);
    saved_ = dup(0);
    dup2(ends_[0], 0);
  }
  ~QuietInput() {
    dup2(saved_, 0);
    close(saved_);
    close(ends_[0]);
    close(ends_[1]);
    InputBuffer[0] = 0;
  }

 private:
  int ends_[2];
  int saved_;
};

// No material scaling: three knights put the material outside the table.
const char* const UNSCALED = "7k/8/8/8/8/8/8/NNNK4 w - - 0 1";

// The search clock started `ms` milliseconds ago.
void StartedAgo(int64_t ms) {
  SearchStartMs = TimeMs() - ms;
  SearchStartTime = (int32_t)(SearchStartMs / 10);
}

// The root as the stop test reads it: a search of e2e4 for White, neither a
// ponder nor a hint search, no tablebase root, stopped by nothing yet.
void SetStopTestRoot(int pastFirst, int easy, int outOfBook, int32_t previous, int32_t score) {
  RootDepthLimit = NO_DEPTH_LIMIT;
  PonderSearchActive = 0;
  Limits.UciPonder = 0;
  HintSearch = 0;
  TbRootHit = 0;
  PastFirstRootMove = pastFirst;
  MoveStack[0].move = ParseMove("e2e4");
  EasyMove = easy ? MoveStack[0].move : 0;
  MovesOutOfBook = outOfBook;
  RootSide = PrevScoreSide = WHITE;
  PrevScore = previous;
  RootScores[0] = score;
  thread_board.StopSearch = 0;
}

TEST(TimePlanTest, TargetAndLimit) {
  EnsureEvalReady();
  struct Case {
    const char* name;
    int plies;      // moves played on top of the position before planning
    int uci;
    int32_t timeLeft, perMove, movesToGo, increment;
    int32_t target, max;
  } cases[] = {
      // 40 moves per control at move 10: 30 moves to plan for, each with a
      // reserve of MOVE_OVERHEAD centiseconds.
      {"xboard 40 moves at move 10", 18, 0, 6000, 0, 40, 0, (5699 - MOVE_OVERHEAD * 30) / 30, 7 * ((5699 - MOVE_OVERHEAD * 30) / 30)},
      // An increment that pays the reserve keeps nothing back; a smaller one
      // keeps back what it leaves unpaid.
      {"xboard with increment", 18, 0, 6000, 0, 40, 100, (5699 - 100 + 30 * 100) / 30, 5699 / 3},
      {"sudden death, small increment", 0, 0, 6000, 0, 0, 1, (5699 - (MOVE_OVERHEAD - 1) * 44 - 1 + 44) / 44, 7 * ((5699 - (MOVE_OVERHEAD - 1) * 44 - 1 + 44) / 44)},
      // Past the first control (move 71 of 40-move controls): 10 moves left.
      {"xboard second control", 140, 0, 3000, 0, 40, 0, (2849 - MOVE_OVERHEAD * 10) / 10, (2849 - MOVE_OVERHEAD * 10) / 3},
      {"uci moves to go", 0, 1, 3000, 0, 5, 0, (2849 - MOVE_OVERHEAD * 5) / 5, (2849 - MOVE_OVERHEAD * 5) / 3},
      // Sudden death at ply 0 with a minute: 44 moves.
      {"sudden death", 0, 0, 6000, 0, 0, 0, (5699 - MOVE_OVERHEAD * 44) / 44, 7 * ((5699 - MOVE_OVERHEAD * 44) / 44)},
      {"time per move", 0, 0, NO_CLOCK, 250, 0, 0, 250, 250},
      // Two seconds for the game: the reserve of 44 moves (132) would leave
      // 57 of the 189 usable centiseconds; capped at 10 + 189 / 16 = 21 it
      // leaves 168.
      {"sudden death, two seconds", 0, 0, 200, 0, 0, 0, 168 / 44, 7 * (168 / 44)},
      // A second and a half at move 21 (29 moves to plan for): 141 usable,
      // 10 + 141 / 16 = 18 kept back.
      {"sudden death, 1.5 s at move 21", 40, 0, 150, 0, 0, 0, (141 - 18) / 29, 7 * ((141 - 18) / 29)},
      // Twenty moves in three seconds: a control of so many moves keeps the
      // full reserve (60 of the 284 usable centiseconds).
      {"uci 20 moves in 3 s", 0, 1, 300, 0, 20, 0, (284 - 60) / 20, (284 - 60) / 3},
      // Nothing left: the least target, and a limit already passed.
      {"no time left", 0, 0, 0, 0, 0, 0, 1, (-1 - CLOCK_RESERVE_BASE) / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetFenPosition(UNSCALED));
    ResetClock();
    UciMode = c.uci;
    Limits.TimeLeft = c.timeLeft;
    Limits.TimePerMove = c.perMove;
    Limits.MovesToGo = c.movesToGo;
    Limits.Increment = c.increment;
    for (int i = 0; i < c.plies; i++) {
      static const char* const kings[] = {"d1e1", "h8g8", "e1d1", "g8h8"};
      Play({kings[i % 4]});
    }
    PlanTime();
    EXPECT_EQ(TargetTime, c.target);
    EXPECT_EQ(MaxTime, c.max);
  }
  ResetClock();
}

TEST(TimePlanTest, HugeClocksDoNotOverflow) {
  EnsureEvalReady();
  for (int32_t timeLeft : {INFINITE_TIME, INT32_MAX}) {
    for (int32_t increment : {0, INT32_MAX / 2}) {
      SCOPED_TRACE(timeLeft);
      ASSERT_TRUE(SetFenPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
      ResetClock();
      Limits.TimeLeft = timeLeft;
      Limits.Increment = increment;
      PlanTime();
      EXPECT_GT(TargetTime, 1000000);
      EXPECT_GT(MaxTime, 1000000);
      EXPECT_LE((int64_t)MaxTime, (int64_t)timeLeft * 95 / 100 / 3);
      EXPECT_EQ(PollInterval, 50000);
    }
  }
  ResetClock();
}

// Sudden death without increment, at every clock up to a minute: the target
// never falls as the clock grows (no cliff where a reserve takes the rest),
// the limit stays inside the clock, and from a second and a half on the
// engine plans at least a few centiseconds a move.
TEST(TimePlanTest, ShortClocksShrinkTheTargetSmoothly) {
  EnsureEvalReady();
  for (int plies : {0, 40, 120}) {
    SCOPED_TRACE(plies);
    ASSERT_TRUE(SetFenPosition(UNSCALED));
    for (int i = 0; i < plies; i++) {
      static const char* const kings[] = {"d1e1", "h8g8", "e1d1", "g8h8"};
      Play({kings[i % 4]});
    }
    int32_t lastTarget = 0;
    for (int32_t clock = 0; clock <= 6000; clock++) {
      ResetClock();
      Limits.TimeLeft = clock;
      PlanTime();
      ASSERT_GE(TargetTime, lastTarget) << clock;
      ASSERT_LT(MaxTime, clock > 0 ? clock / 3 : 1) << clock;
      const int32_t least = clock >= 300 ? 5 : clock >= 150 ? 2 : 1;
      ASSERT_GE(TargetTime, least) << clock;
      lastTarget = TargetTime;
    }
  }
  ResetClock();
}

TEST(TimePlanTest, PollIntervalFollowsTheTarget) {
  struct {
    int32_t clock, target, interval;
  } cases[] = {{318, 301, 50000}, {317, 300, 20000}, {108, 101, 20000}, {107, 100, 5000},
               {13, 11, 5000},    {12, 10, 1000},    {3, 1, 1000}};
  for (auto c : cases) {
    // One move to the control, an increment that needs no reserve: the
    // target is the usable clock.
    ResetClock();
    UciMode = 1;
    Limits.TimeLeft = c.clock;
    Limits.MovesToGo = 1;
    Limits.Increment = MOVE_OVERHEAD;
    PlanTime();
    ASSERT_EQ(TargetTime, c.target);
    EXPECT_EQ(PollInterval, c.interval) << c.target;
    // A fixed time a move of the same size is a limit: its polls come every
    // thousand nodes.
    ResetClock();
    Limits.TimePerMove = c.target;
    PlanTime();
    EXPECT_EQ(PollInterval, 1000) << c.target;
  }
  ResetClock();
}

TEST(StopTestTest, TheTimeRule) {
  EnsureEvalReady();
  ResetClock();
  ASSERT_TRUE(SetFenPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  struct Case {
    const char* name;
    int early;      // CheckTimeNewIteration instead of CheckTime
    int elapsed;    // centiseconds since the start
    int pastFirst, easy, outOfBook;
    int32_t previous, score, maxTime;
    int stop;
  } cases[] = {
      {"before the target", 0, 95, 0, 0, 0, 0, 0, 1000, 0},
      {"at the target", 0, 103, 0, 0, 0, 0, 0, 1000, 1},
      {"past the first move: up to 5/3", 0, 160, 1, 0, 0, 0, 0, 1000, 0},
      {"past 5/3 with a steady score", 0, 172, 1, 0, 0, 0, 0, 1000, 1},
      {"a rising score doubles the time", 0, 190, 1, 0, 0, 0, 30, 1000, 0},
      {"rising from a clear lead does not", 0, 190, 1, 0, 0, 200, 230, 1000, 1},
      {"a big drop out of book: 7 times", 0, 650, 1, 0, 1, 0, -70, 1000, 0},
      {"a big drop in the first moves: 4 times", 0, 390, 1, 0, 0, 0, -70, 1000, 0},
      {"past 4 times", 0, 410, 1, 0, 0, 0, -70, 1000, 1},
      {"a small drop: 2.5 times", 0, 240, 1, 0, 0, 0, -30, 1000, 0},
      {"past 2.5 times", 0, 255, 1, 0, 0, 0, -30, 1000, 1},
      {"the limit caps every extension", 0, 300, 1, 0, 1, 0, -70, 250, 1},
      {"an easy move: a third", 0, 36, 1, 1, 0, 0, 0, 1000, 1},
      {"an easy move before a third", 0, 30, 1, 1, 0, 0, 0, 1000, 0},
      {"no new iteration past 3/5", 1, 63, 1, 0, 0, 0, 0, 1000, 1},
      {"a new iteration before 3/5", 1, 57, 1, 0, 0, 0, 0, 1000, 0},
  };
  QuietInput input;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TargetTime = 100;
    MaxTime = c.maxTime;
    PollInterval = 5000;
    SetStopTestRoot(c.pastFirst, c.easy, c.outOfBook, c.previous, c.score);
    StartedAgo(10 * c.elapsed);
    EXPECT_EQ(c.early ? CheckTimeNewIteration() : CheckTime(), c.stop);
  }
  // The previous score seen from the other side counts negated: a drop of 70.
  PastFirstRootMove = 1;
  EasyMove = 0;
  PrevScoreSide = BLACK;
  PrevScore = 0;
  RootScores[0] = -70;
  StartedAgo(3900);
  MovesOutOfBook = 0;
  EXPECT_EQ(CheckTime(), 0);
  PrevScore = -40;  // +40 for the root side: a drop of 110
  EXPECT_EQ(CheckTime(), 0);
  // A ponder search, a UCI ponder search and a fixed depth are never timed.
  StartedAgo(1000000);
  for (int which = 0; which < 3; which++) {
    PonderSearchActive = which == 0;
    Limits.UciPonder = which == 1;
    RootDepthLimit = which == 2 ? 12 : NO_DEPTH_LIMIT;
    EXPECT_EQ(CheckTime(), 0) << which;
  }
  PonderSearchActive = 0;
  Limits.UciPonder = 0;
  RootDepthLimit = NO_DEPTH_LIMIT;
  // A node limit stops whatever the clock.
  Limits.NodeLimit = 1000;
  Nodes = 1000;
  StartedAgo(0);
  EXPECT_EQ(CheckTime(), 1);
  Nodes = 0;
  ResetClock();
}

// A fixed time a move ("st", "movetime") is a limit on the wall clock: the
// answer must be through the pipe within it, so the search ends a margin of
// 10 ms and a fiftieth of the time before it, whatever the score does.
TEST(StopTestTest, AFixedTimeAMoveEndsBeforeTheTime) {
  EnsureEvalReady();
  ASSERT_TRUE(SetFenPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  struct Case {
    int32_t perMove;  // centiseconds
    int64_t elapsed;  // milliseconds
    int pastFirst;
    int32_t score;    // the previous score was 0
    int stop;
  } cases[] = {
      // One second: the answer is due after 1000 - 10 - 20 = 970 ms.
      {100, 940, 0, 0, 0},
      {100, 975, 0, 0, 1},
      {100, 940, 1, 0, 0},
      {100, 975, 1, 0, 1},
      // A falling score asks for more time than there is.
      {100, 975, 1, -100, 1},
      // A fifth of a second: due after 200 - 10 - 4 = 186 ms.
      {20, 160, 1, 0, 0},
      {20, 192, 1, 0, 1},
      {20, 192, 1, -100, 1},
  };
  QuietInput input;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.perMove << " cs, " << c.elapsed << " ms, past first " << c.pastFirst);
    ResetClock();
    Limits.TimePerMove = c.perMove;
    PlanTime();
    SetStopTestRoot(c.pastFirst, 0, 1, 0, c.score);
    StartedAgo(c.elapsed);
    EXPECT_EQ(CheckTime(), c.stop);
  }
  ResetClock();
}

TEST(ResignTest, LosingScoresOfTheSamePositionsInARow) {
  EnsureEvalReady();
  ResignValue = 800;
  ResignTimes = 3;
  struct {
    const char* name;
    int32_t scores[3];  // newest first
    int brokenKey;      // index of a slot whose key does not match, -1 none
    int resign;
  } cases[] = {
      {"three losing moves", {-900, -801, -5000}, -1, 1},
      {"one at the resign value", {-900, -800, -900}, -1, 0},
      {"the newest not losing", {100, -900, -900}, -1, 0},
      {"an older key not of this game", {-900, -900, -900}, 2, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetFenPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    PlayPlies(5);  // the engine (White) has just made its third move
    ResetResignWindow();
    for (int j = 0; j < 3; j++) {
      int slot = RECENT_RING_SIZE - 1 - j;
      RecentKeys[slot] = j == 0 ? thread_board.HashKey : GameHistory[GamePly - 2 * j].HashKey;
      if (j == c.brokenKey) RecentKeys[slot] ^= 1;
      RecentScores[slot] = c.scores[j];
    }
    EXPECT_EQ(ShouldResign(), c.resign);
  }
  ResignTimes = 0;  // never resign without a count
  EXPECT_EQ(ShouldResign(), 0);
  ResignTimes = 3;
}

// The engine (Black) scored its last two moves lost; now Kxg7 is its one
// legal move, and the game is a dead draw after it. The answer carries a
// score of that position (its short search's 0), not the last search's: the
// final thinking line shows it, the ring keeps it, and the engine does not
// resign.
TEST(ResignTest, ASingleLegalMoveIsJudgedByItsOwnScore) {
  EnsureEvalReady();
  QuietInput quiet;
  ResetClock();
  Limits.DepthLimit = NO_DEPTH_LIMIT;
  const int savedPost = PostMode, savedPonder = PonderOn;
  PostMode = 1;
  PonderOn = 0;
  ResignValue = 800;
  ResignTimes = 3;
  ASSERT_TRUE(SetFenPosition("7k/8/8/8/8/8/8/K5Q1 b - - 0 1"));
  Play({"h8h7", "g1g3", "h7h8", "g3g7"});
  ResetResignWindow();
  RecentKeys[RECENT_RING_SIZE - 2] = GameHistory[1].HashKey;  // after h8h7
  RecentKeys[RECENT_RING_SIZE - 1] = GameHistory[3].HashKey;  // after h7h8
  RecentScores[RECENT_RING_SIZE - 2] = RecentScores[RECENT_RING_SIZE - 1] = -900;
  RecentBookFlags[RECENT_RING_SIZE - 2] = RecentBookFlags[RECENT_RING_SIZE - 1] = 0;
  RootScores[0] = -900;  // as the last search left it
  testing::internal::CaptureStdout();
  Think();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("resign"), std::string::npos) << out;
  const size_t move = out.rfind("move h8g7\n");
  ASSERT_NE(move, std::string::npos) << out;
  // The final thinking line, just before the move: depth, score, time, nodes, line.
  const size_t start = out.rfind('\n', move - 2);
  std::istringstream line(out.substr(start + 1, move - start - 1));
  int depth = 0, score = -1;
  line >> depth >> score;
  EXPECT_GT(depth, 1) << out;
  EXPECT_EQ(score, 0) << out;
  EXPECT_EQ(RecentScores[RECENT_RING_SIZE - 1], 0);
  PostMode = savedPost;
  PonderOn = savedPonder;
}

struct HandlerState {
  int stop, miss, ponderActive, newGame, force, ponderOn, uciPonder;
  int32_t timeLeft, opponentTime;
};

HandlerState CurrentState() {
  return {thread_board.StopSearch, PonderMiss, PonderSearchActive, NewGameRequest, ForceMode,
          PonderOn, Limits.UciPonder, Limits.TimeLeft, Limits.OpponentTime};
}

TEST(InSearchInputTest, EachLineHasItsEffect) {
  EnsureEvalReady();
  QuietInput quiet;
  // The engine ponders on e7e5 after 1. e4 (Black's legal moves are kept).
  const char* const afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
  struct Case {
    const char* input;
    int pondering;
    HandlerState expected;  // stop, miss, ponderActive, newGame, force, ponderOn, uciPonder, time, otim
    const char* output;     // printed text, nullptr for nothing
  } cases[] = {
      {"isready\nstop\n", 0, {1, 0, 0, 0, 0, 1, 0, 1000, 0}, "readyok\n"},
      {"?\n", 1, {1, 1, 1, 0, 0, 1, 0, 1000, 0}, nullptr},
      {"ponderhit\n", 0, {0, 0, 0, 0, 0, 1, 0, 1000, 0}, nullptr},
      {"time 500\n", 0, {1, 0, 0, 0, 0, 1, 1, 500, 0}, nullptr},
      {"time 500\notim 300\n", 1, {0, 0, 1, 0, 0, 1, 1, 500, 300}, nullptr},
      {"Quit\n", 0, {0, 0, 0, 0, 0, 1, 1, 1000, 0}, nullptr},
      {"new\n", 1, {1, 1, 1, 1, 0, 1, 1, 1000, 0}, nullptr},
      {"force\n", 0, {1, 0, 0, 0, 1, 1, 1, 1000, 0}, nullptr},
      {"easy\n", 1, {1, 1, 1, 0, 0, 0, 1, 1000, 0}, nullptr},
      {"e7e5\n", 1, {0, 0, 0, 0, 0, 1, 1, 1000, 0}, nullptr},      // the expected reply: a ponder hit
      {"c7c5\n", 1, {1, 1, 1, 0, 0, 1, 1, 1000, 0}, nullptr},      // another legal move
      {"e7e4\n", 1, {1, 1, 1, 0, 0, 1, 1, 1000, 0}, "Illegal move: e7e4\n"},
      {"c7c5\n", 0, {1, 0, 0, 0, 0, 1, 1, 1000, 0}, nullptr},      // a move in the engine's own search
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_TRUE(SetFenPosition(afterE4));
    GenerateLegalMoves(63536);
    PonderListEnd = MoveStackTop;
    MoveStackTop = 0;
    PonderExpected = ParseMove("e7e5");
    thread_board.StopSearch = 0;
    PonderMiss = 0;
    PonderSearchActive = c.pondering;
    NewGameRequest = 0;
    ForceMode = 0;
    Pondering = 1;
    PonderOn = 1;
    Limits.UciPonder = 1;
    Limits.TimeLeft = 1000;
    Limits.OpponentTime = 0;
    TypedMove = 0;
    strcpy(InputBuffer, c.input);
    testing::internal::CaptureStdout();
    HandleInputDuringSearch();
    std::string printed = testing::internal::GetCapturedStdout();
    HandlerState s = CurrentState();
    HandlerState e = c.expected;
    EXPECT_EQ(s.stop, e.stop);
    EXPECT_EQ(s.miss, e.miss);
    EXPECT_EQ(s.ponderActive, e.ponderActive);
    EXPECT_EQ(s.newGame, e.newGame);
    EXPECT_EQ(s.force, e.force);
    EXPECT_EQ(s.ponderOn, e.ponderOn);
    EXPECT_EQ(s.uciPonder, e.uciPonder);
    EXPECT_EQ(s.timeLeft, e.timeLeft);
    EXPECT_EQ(s.opponentTime, e.opponentTime);
    EXPECT_EQ(printed, c.output ? c.output : "");
    if (std::string(c.input) == "c7c5\n") {
      EXPECT_EQ(TypedMove, FindLegalMove(ParseMove("c7c5")));
    }
  }
  PonderSearchActive = 0;
  PonderMiss = 0;
  Limits.UciPonder = 0;
  thread_board.StopSearch = 0;
  ResetClock();
}

// Nobody waits for the answer once the input has ended: every search stops
// at its next input test, whatever limit it has.
TEST(InSearchInputTest, TheEndOfInputEndsEverySearch) {
  EnsureEvalReady();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  int saved = dup(0);
  dup2(ends[0], 0);
  close(ends[0]);
  close(ends[1]);  // at its end at once
  InputBuffer[0] = 0;
  struct {
    int32_t timeLeft, perMove, depth;
    int64_t nodes;
  } cases[] = {
      {INFINITE_TIME, 0, 998, 0}, {NO_CLOCK, 0, 998, 0}, {NO_CLOCK, 0, 60, 0},
      {NO_CLOCK, 60000, 998, 0},  {360000, 0, 998, 0},   {NO_CLOCK, 0, 998, 2000000000},
  };
  for (auto c : cases) {
    ResetClock();
    Limits.TimeLeft = c.timeLeft;
    Limits.TimePerMove = c.perMove;
    Limits.DepthLimit = c.depth;
    Limits.NodeLimit = c.nodes;
    thread_board.StopSearch = 0;
    HandleInputDuringSearch();
    EXPECT_EQ(thread_board.StopSearch, 1) << c.timeLeft << " " << c.perMove << " " << c.depth << " " << c.nodes;
  }
  dup2(saved, 0);
  close(saved);
  thread_board.StopSearch = 0;
  Limits.DepthLimit = 998;
  Limits.NodeLimit = 0;
  ResetClock();
}

}  // namespace
