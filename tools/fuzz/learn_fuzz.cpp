// libFuzzer target of the learning file "Learn.cr1". The input is the file:
// it is opened, positions are looked up, a short search consults it, deep
// searches reach the lookup of the main search (deeper than 24 quarter
// plies, at the root's side to move), and, when it takes writing, positions
// are learned into it; a position just learned must be found afterwards.
//
// With CORVATINE_LEARN_SEED set to a path the target writes a seed there and
// ends: a learning file with a sound record for every position two plies
// after each deeply searched position, which those searches find, so that
// the fuzzer starts from records it can change.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/fen.h"
#include "board/legal.h"
#include "board/position.h"
#include "board/searchstack.h"
#include "book/learn.h"
#include "eval/evaluate.h"
#include "interface/gamecontrol.h"
#include "interface/settings.h"
#include "search/limits.h"
#include "search/root.h"
#include "search/search.h"
#include "search/think.h"
#include "search/transposition.h"
#include "tools/fuzz/fuzz_support.h"

static const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "8/8/4k3/8/2KP4/8/8/8 w - - 0 1",
};
constexpr int DEEP_POSITIONS = 3;       // the first three have the material the lookup asks for
constexpr int DEEP_SEARCH_DEPTH = 36;   // quarter plies: the second ply below still looks up
constexpr int64_t DEEP_SEARCH_NODES = 800;

// Keys of the positions two plies after the one on the board.
static std::vector<uint64_t> KeysTwoPliesOn() {
  std::vector<uint64_t> keys;
  GenerateLegalMoves(1000);
  const std::vector<MoveEntry> first(MoveStack + 1000, MoveStack + MoveStackTop);
  for (const MoveEntry& a : first) {
    MakeMove(a.move, 1);
    GenerateLegalMoves(2000);
    const std::vector<MoveEntry> second(MoveStack + 2000, MoveStack + MoveStackTop);
    for (const MoveEntry& b : second) {
      MakeMove(b.move, 1);
      keys.push_back(thread_board.HashKey);
      UnmakeMove();
    }
    UnmakeMove();
  }
  MoveStackTop = 0;
  return keys;
}

static void PutU32(std::vector<uint8_t>& data, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) data[at + i] = (uint8_t)(value >> (8 * i));
}

// The seed: each key's record (depth 40, score -100) linked at the end of
// its slot's chain.
static void WriteSeed(const char* path) {
  std::vector<uint8_t> data((size_t)LEARNING_FIRST_RECORD, 0);
  memcpy(data.data(), LEARNING_HEADER, LEARNING_HEADER_SIZE);
  std::vector<size_t> chainEnd(LEARNING_SLOTS);
  for (int s = 0; s < LEARNING_SLOTS; s++) chainEnd[s] = LEARNING_HEADER_SIZE + 4 * (size_t)s;
  for (int p = 0; p < DEEP_POSITIONS; p++) {
    if (!SetGameFenPosition(POSITIONS[p])) abort();
    for (uint64_t key : KeysTwoPliesOn()) {
      const size_t at = data.size();
      data.resize(at + LEARNING_RECORD_SIZE, 0);
      PutU32(data, at, 40);
      PutU32(data, at + 4, (uint32_t)-100);
      PutU32(data, at + 12, LearningKeyLo(key));
      PutU32(data, at + 16, LearningKeyHi(key));
      PutU32(data, chainEnd[LearningKeyLo(key) & 0xFFFF], (uint32_t)at);
      chainEnd[LearningKeyLo(key) & 0xFFFF] = at + 20;
    }
  }
  FILE* file = fopen(path, "wb");
  if (file == nullptr || fwrite(data.data(), 1, data.size(), file) != data.size() || fclose(file) != 0) abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzStartEngine();
  if (const char* seed = getenv("CORVATINE_LEARN_SEED")) {
    WriteSeed(seed);
    exit(0);
  }
  return 0;
}

static void LookUpPositions() {
  for (const char* fen : POSITIONS) {
    if (!SetGameFenPosition(fen)) abort();
    int32_t depth, score;
    Move move;
    int64_t offset;
    const uint64_t key = thread_board.HashKey;
    FindLearningRecord(LearningKeyLo(key), LearningKeyHi(key), &depth, &score, &move, &offset);
  }
}

// The main search called as the root drivers call it, deep enough that the
// nodes of the root's side look the learning file up, within a node limit,
// from one of the positions the seed has records for.
static void DeepSearch(int p) {
  const int64_t savedLimit = Limits.NodeLimit;
  const int32_t savedInterval = PollInterval, savedIteration = IterationDepth;
  Limits.NodeLimit = DEEP_SEARCH_NODES;
  PollInterval = 64;
  if (!SetGameFenPosition(POSITIONS[p])) abort();
  ClearTranspositionTable();
  memset(SearchStack, 0, sizeof SearchStack);
  SearchPly = 0;
  MoveStackTop = 0;
  RootSide = thread_board.SideToMove;
  thread_board.StopSearch = 0;
  SingularSearchActive = 0;
  KnownEvalPly = -1;
  LazyEvalLow = -INFINITY_SCORE;
  LazyEvalHigh = INFINITY_SCORE;
  IterationDepth = DEEP_SEARCH_DEPTH / 4;
  Nodes = 0;
  PollCountdown = PollInterval;
  Search(-INFINITY_SCORE, INFINITY_SCORE, DEEP_SEARCH_DEPTH, 1, 0);
  thread_board.StopSearch = 0;
  SearchPly = 0;
  MoveStackTop = 0;
  Limits.NodeLimit = savedLimit;
  PollInterval = savedInterval;
  IterationDepth = savedIteration;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile("Learn.cr1", data, size);
  OpenLearningFile("Learn.cr1");
  LookUpPositions();
  // A search that takes the stored scores.
  UseLearning = 1;
  UseLearningData = 1;
  NewGame();
  PonderOn = 0;
  Limits.DepthLimit = 2;
  Think();
  DeepSearch((int)(size % DEEP_POSITIONS));
  // Learning two positions into a file that takes writing.
  if (LearnFile != nullptr && !LearnFileReadOnly) {
    for (int i = 0; i < 2; i++) {
      if (!SetGameFenPosition(POSITIONS[i])) abort();
      const uint64_t key = thread_board.HashKey;
      QueueLearningEntry(LearningKeyLo(key), LearningKeyHi(key), 0, 50, -200, 40 + i);
    }
    FlushLearning();
    for (int i = 0; i < 2 && LearnFile != nullptr && !LearnFileReadOnly; i++) {
      if (!SetGameFenPosition(POSITIONS[i])) abort();
      const uint64_t key = thread_board.HashKey;
      int32_t depth, score;
      Move move;
      int64_t offset;
      if (!FindLearningRecord(LearningKeyLo(key), LearningKeyHi(key), &depth, &score, &move, &offset)) abort();
    }
  }
  CloseLearningFile();
  UseLearning = 0;
  UseLearningData = 0;
  return 0;
}
