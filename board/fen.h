// The text side of the board: FEN in and out, move text, the full position key.
#pragma once
#include "board/position.h"
#include "board/zobrist.h"

extern char FenText[512];
extern int32_t FenLength;

void AppendFenText(const char* text);
// Sets the position from FEN text. A placement that cannot be a position is
// refused with one message line: the position is left as it was and 0
// returned. SetFenPosition sets up any placement with one king a side (the
// board tests use it); SetGameFenPosition, for the positions of a game, also
// refuses one whose kings cannot stand so (KingPlacementFault). The
// fifty-move count is taken from its field (0 to 100, a larger count held to
// 100, a missing or malformed one 0); the game record starts at the FEN's
// position all the same, so the walks over it stop there.
int SetFenPosition(const char* text);
int SetGameFenPosition(const char* text);
// Why the kings of the position on the board cannot stand as they do: the
// kings touch, or the side not to move is in check (it would be taken).
// nullptr when they can.
const char* KingPlacementFault();
// Piece code of a piece letter (either case), 0 for any other character.
int FenPieceCode(char c);
void MakeFen(Move move);
char* MoveToText(char* buffer, Move move);
char* MoveToString(char* buffer, Move move);
char* MoveToStringWithPiece(char* buffer, Move move);
int IsCoordinateMove(const char* text);
Move ParseMove(const char* text);
Move CoordsToMove(char fromFile, char fromRank, char toFile, char toRank, char promotion);
// The full key of the position: HashKey with the castling rights and, right
// after a double step that an enemy pawn beside it could take en passant,
// the file's term. Inline, as every node of the searches asks for it.
inline uint64_t PositionKey() {
  uint64_t key = thread_board.HashKey;
  if (GamePly > 0) {
    Move last = GameHistory[GamePly - 1].move;
    int from = MoveFrom(last), to = MoveTo(last);
    if (MovePiece(last) == PAWN && ((from ^ to) & 8) == 0) {
      int f = to & 7;
      Bitboard pawns = thread_board.Pieces[PAWN][thread_board.SideToMove];
      if ((f > 0 && (pawns & SquareBit(to - 1))) || (f < 7 && (pawns & SquareBit(to + 1))))
        key ^= ZobristEnPassant[f];
    }
  }
  return key ^ ZobristCastle[thread_board.CastleFlags & 15];
}
