// The transposition table: buckets of four entries, each entry holding three
// independent bound slots (upper, lower, exact) of one position and side.
#pragma once
#include <cstdint>
#include "board/position.h"
#include "board/types.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "search/hashtable.h"

// Bound kinds of a store and of the info field.
constexpr int HASH_UPPER = 1;
constexpr int HASH_LOWER = 2;
constexpr int HASH_EXACT = 3;

constexpr int HASH_BUCKET_SIZE = 4;
constexpr int HASH_SPARE_ENTRIES = 10;  // lets a bucket at the last index run past the end

// Bits of TranspositionEntry::info.
constexpr uint32_t HASH_MOVE_MASK = 0x1FFFFF;   // bits 0-20: the stored move
constexpr int HASH_KIND_SHIFT = 21;             // bits 21-22: bound kind of the last store
constexpr int HASH_SIDE_SHIFT = 23;             // bit 23: side to move
constexpr uint32_t HASH_THREAT_BIT = 1u << 30;  // mate-threat mark of the search

// Bits of TranspositionEntry::flags.
constexpr uint8_t HASH_CALLER_FLAGS = 31;  // bits 0-4: OR of the callers' flags
constexpr uint8_t HASH_UPPER_VALID = 32;
constexpr uint8_t HASH_LOWER_VALID = 64;
constexpr uint8_t HASH_EXACT_VALID = 128;

struct TranspositionEntry {
  uint64_t key;          // full position key; the side to move is in info
  uint32_t info;         // move, last bound kind, side, threat bit
  int16_t upper_score;
  int16_t lower_score;
  int16_t exact_score;   // mate distances counted from this node
  uint16_t age;          // SearchAge of the last store or hit
  uint8_t upper_depth;   // quarter plies
  uint8_t lower_depth;
  uint8_t exact_depth;
  uint8_t flags;         // caller flags and slot valid bits
};
static_assert(sizeof(TranspositionEntry) == 24, "TranspositionEntry is 24 bytes");

// HashEntries + HASH_SPARE_ENTRIES entries; HashEntries 0 means no table.
extern TranspositionEntry* HashTable;

// What the last probe found, for its caller.
extern int32_t HashBoundUsable;  // a deep enough exact or lower slot for the singular test
extern int32_t HashBoundScore;
extern int32_t HashBoundDepth;
extern int32_t HashScoreHint;    // a reachable score from the quiescence and root probes
extern int16_t HashFlags;        // caller flags of the entry found, 0 when none
// Where the last probe's scan of its bucket ended: the position's entry when
// it was found, else the first empty entry, nullptr when the bucket was full
// without it. A store of the same position passes it back to StoreHashAt.
extern TranspositionEntry* HashProbedEntry;
// Entries newly filled during the current search (hashfull).
extern int32_t HashUsed;

// Main search probe of the position with the given key (PositionKey; a node
// works it out once for its probe and its stores): 0 not in the table; 3
// exact cut, 2 lower cut, 1 upper cut or no cut (then *found is 0).
int ProbeHashAt(uint64_t key, int depth, int32_t* alpha, int32_t* beta, int* threat, Move* move, int* nullAllowed,
                int* found, int noCut);
// ProbeHashAt of the current position.
int ProbeHash(int depth, int32_t* alpha, int32_t* beta, int* threat, Move* move, int* nullAllowed, int* found,
              int noCut);
// Quiescence probe of the position with the given key, without depth tests.
int ProbeHashQuiesceAt(uint64_t key, int32_t* alpha, int32_t* beta, Move* move, int* found, int noCut);
// ProbeHashQuiesceAt of the current position.
int ProbeHashQuiesce(int32_t* alpha, int32_t* beta, Move* move, int* found, int noCut);
// Root probe: the quiescence probe with cut tests always allowed.
int ProbeRootHash(int32_t* alpha, int32_t* beta, Move* move, int* found);
// The stored move of the current position, 0 when none.
Move ProbeHashMove();
// Stores a bound of the position with the given key (PositionKey). `probed`
// is HashProbedEntry of the node's probe of the same key (nullptr when
// unknown): while it still holds the position, or is still empty, the store
// goes there without scanning the bucket again.
void StoreHashAt(uint64_t key, int depth, Move move, int score, int kind, int threat, int callerFlags,
                 TranspositionEntry* probed);
// StoreHashAt of the current position.
void StoreHash(int depth, Move move, int score, int kind, int threat, int callerFlags);

// Bucket index of a key for a side: the low 32 key bits with the side term,
// modulo the entry count; a power-of-two count is taken by a mask. 0 when
// there is no table. Any other count (the option "Hash" in megabytes gives
// one) is taken by two multiplications with the count's reciprocal instead of
// a division, whose latency every probe and prefetch of a node waited on. The
// reciprocal is made again whenever the count it was made for changed.
inline uint32_t HashIndex(uint64_t key, int side) {
  const uint32_t low = (uint32_t)key ^ (uint32_t)(4 * side);
  const uint32_t entries = (uint32_t)HashEntries;
  if (HashEntries <= 0) return 0;
  if ((entries & (entries - 1)) == 0) return low & (entries - 1);
#ifdef __SIZEOF_INT128__
  if (entries != HashIndexDivisor) [[unlikely]]
    SetHashIndexDivisor(entries);
  const uint64_t fraction = HashIndexMagic * low;
  return (uint32_t)(((unsigned __int128)fraction * entries) >> 64);
#else
  return low % entries;
#endif
}

// Starts loading the bucket of a position's key for the side to move into
// the cache, and the evaluation-cache entry of the same key with it, so that
// the probe and the evaluation find them there instead of waiting on memory.
// Always inline: a function that holds nothing but prefetches has no effect
// in gcc's eyes, and its calls are dropped, prefetches and all.
[[gnu::always_inline]] inline void PrefetchHashKey(uint64_t key, int side) {
  if (HashTable == nullptr) return;
  const char* bucket = (const char*)(HashTable + HashIndex(key, side));
  // 96 bytes span two or three cache lines: bytes 0, 64 and 95 lie in each.
  __builtin_prefetch(bucket);
  __builtin_prefetch(bucket + 64);
  __builtin_prefetch(bucket + HASH_BUCKET_SIZE * sizeof(TranspositionEntry) - 1);
  if (EvalHashTable != nullptr) {
    // 48 bytes: one or two cache lines.
    const char* entry = (const char*)(EvalHashTable + EvalHashIndex(key));
    __builtin_prefetch(entry);
    __builtin_prefetch(entry + sizeof(EvalHashEntry) - 1);
  }
}

// PrefetchHashKey for the position just made. The key is taken without the
// en-passant term (rarely present): a wrong guess costs only a useless fetch.
[[gnu::always_inline]] inline void PrefetchHash() {
  const ThreadBoard& b = thread_board;
  PrefetchHashKey(b.HashKey ^ ZobristCastle[b.CastleFlags & 15], b.SideToMove);
}

// The key (HashKey and castling term, as the prefetch takes it) of the
// position the move will make, worked out before it is made: the mover, the
// promotion piece, the captured piece and the castling rights follow the
// move word; the castling rook and the pawn taken en passant are left out.
[[gnu::always_inline]] inline uint64_t ChildKeyGuess(Move move) {
  const ThreadBoard& b = thread_board;
  const unsigned from = move & 63, to = (move >> 6) & 63;
  const unsigned piece = (move >> 12) & 7, captured = (move >> 15) & 7, promotion = (move >> 18) & 7;
  const int side = b.SideToMove;
  const uint64_t(&keys)[2][8][64] = ZobristPieces;
  return b.HashKey ^ keys[side][piece][from] ^ keys[side][promotion ? promotion : piece][to] ^
         keys[side ^ 1][captured][to] ^ ZobristCastle[b.CastleFlags & CastleMask[from] & CastleMask[to] & 15];
}

// PrefetchHashKey for the position the move will make, before it is made, so
// that the work between the decision to search a move and the child's probe
// overlaps the wait. Castling and en passant (rare) get a wrong guess, as
// does a child with an en-passant term: a wasted fetch.
[[gnu::always_inline]] inline void PrefetchHashAfter(Move move) {
  PrefetchHashKey(ChildKeyGuess(move), thread_board.SideToMove ^ 1);
}
