// Quiet moves of the side to move (no captures, no promotions, castling
// included), scored by the quiet history and the follow-up move tables.
#include <cstring>

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/ordering.h"

namespace {

// King moves and the en-passant shape are safe without an exchange test.
inline bool SafeUntested(Move move) {
  const int piece = MovePiece(move);
  if (piece == KING) return true;
  return piece == PAWN && MoveCaptured(move) == 0 && MovePromotion(move) == 0 &&
         ((MoveFrom(move) ^ MoveTo(move)) & 1);
}

// Exchange-safety of a quiet move: the shapes above are safe untested;
// everything else goes to the exchange test.
inline uint32_t QuietSafety(Move move) {
  if (SafeUntested(move)) return 1;
  return (uint32_t)SeeNonNegative(move);
}

// The opponent's attack sets for the exchange tests of the walk in progress.
QuietExchangeSets WalkEnemy;

// QuietSafety for the moves of a walk: the same answer, sharing the
// opponent's attack sets between the moves.
inline uint32_t WalkSafety(Move move) {
  if (SafeUntested(move)) return 1;
  return (uint32_t)SeeQuietNonNegative(move, &WalkEnemy);
}

// The two remembered answers to the side's own previous move; 0 (no move
// word) when there is no such move yet.
inline void CurrentFollowUps(Move* first, Move* second) {
  *first = *second = 0;
  if (GamePly <= 1) return;
  const Move previous = GameHistory[GamePly - 2].move;
  const int slot = PieceSlot[MovePiece(previous)];
  const int previousTo = MoveTo(previous);
  const int side = thread_board.SideToMove;
  *first = FollowUpMoves[0][previousTo][slot][side];
  *second = FollowUpMoves[1][previousTo][slot][side];
}

// A history score raised when the move is one of the two remembered answers
// to the side's own previous move.
inline int32_t WithFollowUpBonus(int32_t score, Move move, Move first, Move second) {
  if (move == first)
    score += (score * 148) >> 8;
  else if (move == second)
    score += (score * 138) >> 8;
  return score;
}

// History score of the move in the half of the flag, with the follow-up bonus.
inline int32_t QuietScoreWith(Move move, uint32_t safe, uint32_t historyArgument, int side, Move first, Move second) {
  const int from = MoveFrom(move), to = MoveTo(move);
  const int32_t score =
      (int32_t)HistoryTable[safe][historyArgument & 1][HistoryClass[MovePiece(move)]][from + 64 * to][side];
  return WithFollowUpBonus(score, move, first, second);
}

inline void PushQuietWith(Move move, uint32_t flag, uint32_t historyArgument, Move first, Move second) {
  MoveEntry& entry = MoveStack[MoveStackTop];
  entry.move = move;
  entry.score = QuietScoreWith(move, flag, historyArgument, thread_board.SideToMove, first, second);
  entry.flag = flag;
  MoveStackTop++;
}

inline void PushQuiet(Move move, uint32_t flag, uint32_t historyArgument) {
  Move first, second;
  CurrentFollowUps(&first, &second);
  PushQuietWith(move, flag, historyArgument, first, second);
}

// What the moves of one walk share: the next free entry of MoveStack (and
// of WalkAbove), the history block of the walk for either safety flag and
// the follow-up moves, kept in registers while the walk runs (the walk
// writes MoveStackTop back at its end).
struct WalkState {
  MoveEntry* out;
  MoveEntry* above;
  const uint32_t (*history[2])[4096][2];
  Move first, second;
};

// What a walk appends: only the safe moves; every move with its safety
// flag; or every move, the flag left unknown (SAFETY_UNKNOWN) where the
// history score is the same either way, before any exchange test or the
// attack map is asked (a king move is safe by its shape and keeps flag 1).
constexpr int WALK_SAFE_ONLY = 0, WALK_EVERY = 1, WALK_LAZY = 2;

// The entries of score above 0 of the search's walk, in generation order,
// until they are sorted in front of the others at its end. No position has
// as many quiet moves.
constexpr int MAX_QUIET_MOVES = 256;
MoveEntry WalkAbove[MAX_QUIET_MOVES];

// Writes an entry of the walk: in the search's walk one of score above 0
// goes aside to WalkAbove, every other one to the list.
template <int MODE>
[[gnu::always_inline]] inline void WalkPut(WalkState& w, Move move, int32_t score, uint32_t flag) {
  MoveEntry& entry = MODE == WALK_LAZY && score > 0 ? *w.above++ : *w.out++;
  entry.move = move;
  entry.score = score;
  entry.flag = flag;
}

// Appends the move of colour S from `from` to `to` by `piece` as MODE says.
// The score is QuietScoreWith's, the piece's history class known at compile
// time. The unknown flag is worked out by the first reader that needs it
// (the search's EntrySafety): most quiet moves are dropped without it.
template <int S, int MODE>
[[gnu::always_inline]] inline void WalkAdd(WalkState& w, int from, int to, int piece) {
  const Move move = MakeMoveWord(from, to, piece);
  const int index = from + 64 * to;
  uint32_t flag;
  int32_t score;
  // A walk's pawn moves are straight steps: of the untested shapes only the
  // king's can occur, known here at compile time.
  if (MODE != WALK_LAZY || piece == KING) {
    flag = MODE == WALK_LAZY ? 1u : WalkSafety(move);
    if (MODE == WALK_SAFE_ONLY && !flag) return;
    score = (int32_t)w.history[flag][HistoryClass[piece]][index][S];
  } else {
    score = (int32_t)w.history[1][HistoryClass[piece]][index][S];
    if (score == (int32_t)w.history[0][HistoryClass[piece]][index][S]) {
      flag = SAFETY_UNKNOWN;
    } else {
      flag = WalkSafety(move);
      if (!flag) score = (int32_t)w.history[0][HistoryClass[piece]][index][S];
    }
  }
  // A score of 0 takes no follow-up bonus: most moves are asked nothing more.
  if (score > 0) score = WithFollowUpBonus(score, move, w.first, w.second);
  WalkPut<MODE>(w, move, score, flag);
}

// Appends a move from `from` by `piece` to each square of the set, lowest first.
template <int S, int MODE>
[[gnu::always_inline]] inline void AddMovesFrom(WalkState& w, int from, int piece, Bitboard destinations) {
  while (destinations) {
    const int to = PopLSB(&destinations);
    WalkAdd<S, MODE>(w, from, to, piece);
  }
}

// The quiet moves of colour S in generation order: castling, knights,
// bishops, pawns, rooks, queens, king. The BLACK path mirrors the WHITE one on
// the ranks (castling on rank 8 with rights 4 and 8, pawns pushing down from
// rank 7), and walks its pawns from the highest square down.
template <int S, int MODE>
void QuietWalk(uint32_t historyArgument) {
  const ThreadBoard& b = thread_board;
  BeginQuietExchanges(&WalkEnemy);
  WalkState w;
  CurrentFollowUps(&w.first, &w.second);
  w.history[0] = HistoryTable[0][historyArgument & 1];
  w.history[1] = HistoryTable[1][historyArgument & 1];
  const Bitboard occupied = b.Occupied;
  const Bitboard empty = ~occupied;
  const uint32_t rights = b.CastleFlags;

  // 1. Castling, safe untested, scored as AddQuietMove scores it.
  constexpr int O = S ^ 1;
  constexpr int home = S == WHITE ? E1 : E8;
  constexpr uint32_t shortRight = S == WHITE ? 1 : 4, longRight = S == WHITE ? 2 : 8;
  MoveEntry* const list = &MoveStack[MoveStackTop];
  w.out = list;
  w.above = WalkAbove;
  if ((rights & shortRight) && !(occupied & (SquareBit(home + 1) | SquareBit(home + 2))) &&
      !SquareAttacked(O, home + 1) && !SquareAttacked(O, home + 2)) {
    constexpr Move castle = S == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
    WalkPut<MODE>(w, castle, QuietScoreWith(castle, 1, historyArgument, S, w.first, w.second), 1);
  }
  if ((rights & longRight) && !(occupied & (SquareBit(home - 1) | SquareBit(home - 2) | SquareBit(home - 3))) &&
      !SquareAttacked(O, home - 1) && !SquareAttacked(O, home - 2)) {
    constexpr Move castle = S == WHITE ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
    WalkPut<MODE>(w, castle, QuietScoreWith(castle, 1, historyArgument, S, w.first, w.second), 1);
  }

  // 2. Knights and bishops.
  for (Bitboard set = b.Pieces[KNIGHT][S]; set;) {
    const int from = PopLSB(&set);
    AddMovesFrom<S, MODE>(w, from, KNIGHT, KnightAttacks[from] & empty);
  }
  for (Bitboard set = b.Pieces[BISHOP][S]; set;) {
    const int from = PopLSB(&set);
    AddMovesFrom<S, MODE>(w, from, BISHOP, BishopLines(from) & empty);
  }

  // 3. Pawn steps, the double step from the second rank.
  if (S == WHITE) {
    Bitboard pawns = b.Pieces[PAWN][WHITE] & ~0x00FF000000000000ULL & (empty >> 8);
    while (pawns) {
      const int from = PopLSB(&pawns);
      WalkAdd<S, MODE>(w, from, from + 8, PAWN);
      if (from < 16 && (empty & SquareBit(from + 16))) WalkAdd<S, MODE>(w, from, from + 16, PAWN);
    }
  } else {
    Bitboard pawns = b.Pieces[PAWN][BLACK] & ~0x000000000000FF00ULL & (empty << 8);
    while (pawns) {
      const int from = MostSignificantBit(pawns);
      pawns ^= SquareBit(from);
      WalkAdd<S, MODE>(w, from, from - 8, PAWN);
      if (from > 47 && (empty & SquareBit(from - 16))) WalkAdd<S, MODE>(w, from, from - 16, PAWN);
    }
  }

  // 4. Rooks, queens and the king.
  for (Bitboard set = b.Pieces[ROOK][S]; set;) {
    const int from = PopLSB(&set);
    AddMovesFrom<S, MODE>(w, from, ROOK, RookLines(from) & empty);
  }
  for (Bitboard set = b.Pieces[QUEEN][S]; set;) {
    const int from = PopLSB(&set);
    AddMovesFrom<S, MODE>(w, from, QUEEN, (RookLines(from) | BishopLines(from)) & empty);
  }
  const int king = b.KingSquare[S];
  AddMovesFrom<S, MODE>(w, king, KING, KingAttacks[king] & empty);

  // 5. The search's walk: the entries of score 0 move up behind the others,
  //    which go in front sorted by descending score, equal scores in
  //    generation order (insertion from the first on).
  if (MODE == WALK_LAZY) {
    const int count = (int)(w.above - WalkAbove);
    if (count > 0) {
      std::memmove(list + count, list, (size_t)(w.out - list) * sizeof(MoveEntry));
      for (int j = 0; j < count; j++) {
        const MoveEntry entry = WalkAbove[j];
        MoveEntry* place = list + j;
        for (; place > list && place[-1].score < entry.score; place--) *place = place[-1];
        *place = entry;
      }
      w.out += count;
    }
  }
  MoveStackTop = (int32_t)(w.out - MoveStack);
}

}  // namespace

// Appends the move with its exchange-safety flag.
void AddQuietMoveWithSafety(Move move, uint32_t historyArgument) {
  PushQuiet(move, QuietSafety(move), historyArgument);
}

// Appends the move only when it does not lose material.
void AddSafeQuietMove(Move move, uint32_t historyArgument) {
  if (!QuietSafety(move)) return;
  PushQuiet(move, 1, historyArgument);
}

// Appends the move as safe without testing it (castling, quiet checks).
void AddQuietMove(Move move, uint32_t historyArgument) { PushQuiet(move, 1, historyArgument); }

// Every quiet move of the side to move, each with its safety flag.
void GenerateQuietMoves(uint32_t historyArgument) {
  if (thread_board.SideToMove == WHITE)
    QuietWalk<WHITE, WALK_EVERY>(historyArgument);
  else
    QuietWalk<BLACK, WALK_EVERY>(historyArgument);
}

// The quiet moves that do not lose material (castling always).
void GenerateSafeQuietMoves(uint32_t historyArgument) {
  if (thread_board.SideToMove == WHITE)
    QuietWalk<WHITE, WALK_SAFE_ONLY>(historyArgument);
  else
    QuietWalk<BLACK, WALK_SAFE_ONLY>(historyArgument);
}

// Every quiet move of the side to move, sorted by descending score (equal
// scores in generation order); a move whose score does not need its safety
// flag, other than a king move, has the flag unknown.
void GenerateQuietMovesForSearch(uint32_t historyArgument) {
  if (thread_board.SideToMove == WHITE)
    QuietWalk<WHITE, WALK_LAZY>(historyArgument);
  else
    QuietWalk<BLACK, WALK_LAZY>(historyArgument);
}
