// The main alpha-beta search below the root and its per-move helpers.
#pragma once
#include <cstdint>
#include "board/searchstack.h"
#include "board/types.h"

// Depths count quarter plies, so that extensions and reductions can be parts
// of a ply: PLY is one ply, and a depth of 6 * PLY searches six plies.
constexpr int PLY = 4;

// Node kinds, the nodeType of Search and Quiesce. PV_NODE is searched with an
// open window (no table cut-offs, no null move, no static null cut, no
// move-count pruning); the null-window kinds alternate from parent to child,
// the first moves of a node of kind k leading to nodes of kind -k. CUT_NODE
// is the kind of most null-window searches (later moves, the null move, the
// singular tests and the pre-searches), expected to fail high; ALL_NODE,
// expected to fail low, is never a singular candidate and reduces its late
// moves hardest.
constexpr int PV_NODE = 0;
constexpr int CUT_NODE = -1;
constexpr int ALL_NODE = 1;

// The pre-search of a null-window move, in the main search and at the root: a
// search at PreSearchDepth(depth) with the window raised by PreSearchMargin
// that still fails high settles the move without its full search. The margin
// shrinks with the move's place in the list and with the depth.
inline constexpr int32_t PreSearchByIndex[8] = {80, 30, 15, 10, 8, 6, 4, 0};
inline constexpr int32_t PreSearchByDepth[16] = {100, 100, 100, 100, 100, 100, 90, 80, 70, 60, 50, 45, 40, 35, 30, 25};
inline int PreSearchMargin(int index, int depth) {
  return PreSearchByIndex[Min(Max(index, 0), 7)] + PreSearchByDepth[Min(depth / PLY, 15)];
}
// Three plies less, and one more for every six plies of depth.
inline int PreSearchDepth(int depth) { return depth - PLY * (depth / (6 * PLY)) - 3 * PLY; }

// Nodes of the current search; 64-bit so that a day of analysis cannot wrap it.
extern int64_t Nodes;
extern int32_t SelDepth;              // deepest ply reached in this search
extern int32_t SingularSearchActive;  // 1 while a singular-move test runs
extern int32_t PollCountdown;         // nodes left until the next stop test

// The static evaluation of a node worked out before the node runs: a parent
// evaluates the child of a late move to size its reduction, and the child's
// own evaluation would only find the same score in the cache. The value
// belongs to the node at ply KnownEvalPly (-1 when none), and the evaluation
// record still holds that position's results, since nothing evaluates between
// the parent's call and the child's; the child takes it once, and the parent
// drops it when the child returned without.
extern int32_t KnownEvalPly;
extern int32_t KnownEval;

// The node's known evaluation into *eval, once: 1 when its parent left one
// for this ply (and it is now taken), 0 when the node must evaluate.
inline int TakeKnownEval(int* eval) {
  if (KnownEvalPly != SearchPly) return 0;
  *eval = KnownEval;
  KnownEvalPly = -1;
  return 1;
}

// Ply guards. SearchStack holds SEARCH_STACK_SIZE records and GameHistory
// GAME_HISTORY_SIZE; a node writes its own record and its child's in_check,
// and making a move writes the record at GamePly. Search answers its static
// evaluation from SEARCH_PLY_LIMIT (SEARCH_GAME_PLY_LIMIT) on, which leaves
// the quiescence search a few plies more up to its own, harder limits. The
// game itself stops taking moves well before (GAME_PLY_LIMIT of
// interface/gamecontrol.h), so these guard only the search's own moves.
constexpr int SEARCH_PLY_LIMIT = SEARCH_STACK_SIZE - 16;
constexpr int SEARCH_GAME_PLY_LIMIT = GAME_HISTORY_SIZE - 16;
constexpr int QUIESCE_PLY_LIMIT = SEARCH_STACK_SIZE - 4;
constexpr int QUIESCE_GAME_PLY_LIMIT = GAME_HISTORY_SIZE - 4;

// Called, when set, after every completed reduced search of a late quiet move
// with the prune-statistics selector of the node (1 when ENDING holds for the
// side to move), the move, the side that made it and 1 when the reduced search
// scored above alpha. Null in the programs; the statistics tool sets it.
extern void (*ReducedMoveHook)(int selector, Move move, int side, int aboveAlpha);

// Score of the position for the side to move, searched to depth quarter plies
// inside the window (alpha, beta). nullAllowed 1 lets the node try the null
// move; nodeType is one of the node kinds above.
int Search(int alpha, int beta, int depth, int nullAllowed, int nodeType);

// Depth adjustment of one move in quarter plies (0 or negative, +PLY at most for
// a capture into a pawn ending); writes this ply's reason flags and the child's
// in_check. safeFlag points to the move's exchange-safety flag, worked out here
// when it still holds 32700 and a fork or a check asks for it.
int ComputeExtension(int extendFull, int mateThreat, int depth, int onlyEvasion, Move move,
                     int orderScore, int pvNode, int gap, uint32_t* safeFlag);

// 1 when no move other than move reaches bound in a shallow search, else 0.
int QuickSingularCheck(int bound, Move move, int safeFlag);
// The same test at depth max(depth - 7 * PLY, PLY).
int VerifySingularMove(int bound, int depth, Move move, int safeFlag);

// 1 when the word is a pseudo-legal move of the side to move in the current
// position (right piece, geometry, empty path, castling rights and squares,
// en passant only right after the double step). A move from the
// transposition table passes this test before it is made, so a key collision
// cannot corrupt the board; whether the own king is left attacked is tested
// after making it.
int IsPlayableMove(Move move);
