#include "tools/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "eval/hashes.h"
#include "eval/material.h"
#include "eval/params.h"
#include "interface/gamecontrol.h"
#include "interface/settings.h"
#include "interface/startup.h"
#include "search/tokens.h"
#include "platform/exit.h"
#include "search/hashtable.h"
#include "search/limits.h"
#include "search/repetition.h"
#include "search/think.h"
#include "search/transposition.h"

jmp_buf FuzzExitJump;
int FuzzExitArmed = 0;

// The real functions behind the wrapped ones (the linker's --wrap names).
extern "C" int __real__Z10RootSearchv();
extern "C" int __real__Z15RootSearchFixedi(int depthLimit);
extern "C" int __real__Z17RootSearchMultiPVi(int depthLimit);
extern "C" void __real__Z5Perfti(int depth);
extern "C" void __real__Z13SetHashSizeMbi(int mb);
extern "C" void __real__Z17SetPawnHashSizeMbi(int mb);
extern "C" void __real__Z8OpenBookPKc(const char* path);
extern "C" void __real__Z15EvaluateEpdFilePKc(const char* path);

extern "C" [[noreturn]] void __real_exit(int code);
extern "C" void __real__Z14FreeHashTablesv();

// ExitProgram (with the release step ReleaseProgram) frees the tables, closes
// the files and calls exit: while a target has armed the
// jump, the exit returns to the target instead. The hash tables, which the
// program frees on its way out, are kept for the next input.
extern "C" [[noreturn]] void __wrap_exit(int code) {
  if (!FuzzExitArmed) __real_exit(code);
  FuzzExitArmed = 0;
  longjmp(FuzzExitJump, 1);
}
extern "C" void __wrap__Z14FreeHashTablesv() {
  if (!FuzzExitArmed) __real__Z14FreeHashTablesv();
}

void FuzzRestartAfterExit() {
  if (Tokens[0] == nullptr) AllocateTokenBuffers();
}

// A search within the node and depth bounds; the node limit the input set
// is given back afterwards.
template <typename Driver>
static int BoundedSearch(Driver driver) {
  const int64_t savedLimit = Limits.NodeLimit;
  if (Limits.NodeLimit <= 0 || Limits.NodeLimit > FUZZ_NODES) Limits.NodeLimit = FUZZ_NODES;
  if (PollInterval > 64) PollInterval = 64;
  const int result = driver();
  Limits.NodeLimit = savedLimit;
  return result;
}

static int BoundedDepth(int depthLimit) { return depthLimit < FUZZ_DEPTH ? depthLimit : FUZZ_DEPTH; }

extern "C" int __wrap__Z10RootSearchv() {
  return BoundedSearch([] { return __real__Z10RootSearchv(); });
}
extern "C" int __wrap__Z15RootSearchFixedi(int depthLimit) {
  return BoundedSearch([=] { return __real__Z15RootSearchFixedi(BoundedDepth(depthLimit)); });
}
extern "C" int __wrap__Z17RootSearchMultiPVi(int depthLimit) {
  return BoundedSearch([=] { return __real__Z17RootSearchMultiPVi(BoundedDepth(depthLimit)); });
}
extern "C" void __wrap__Z5Perfti(int depth) {
  __real__Z5Perfti(depth < FUZZ_PERFT_DEPTH ? depth : FUZZ_PERFT_DEPTH);
}
extern "C" void __wrap__Z13SetHashSizeMbi(int mb) { __real__Z13SetHashSizeMbi(mb < FUZZ_HASH_MB ? mb : FUZZ_HASH_MB); }
extern "C" void __wrap__Z17SetPawnHashSizeMbi(int mb) {
  __real__Z17SetPawnHashSizeMbi(mb < FUZZ_HASH_MB ? mb : FUZZ_HASH_MB);
}
extern "C" void __real__Z20LoadEvaluationValuesv();
int FuzzKeepValues = 0;
extern "C" void __wrap__Z20LoadEvaluationValuesv() {
  if (!FuzzKeepValues) __real__Z20LoadEvaluationValuesv();
}

// The material table is a pure function of the work tables it is given and
// of the parameters below: while FuzzReuseMaterialTable is set, a build from
// the same inputs as the last one is skipped (its half a million entries
// are the largest step of a parameter load).
extern "C" void __real__Z18BuildMaterialTablePKiS0_S0_S0_S0_(const int32_t* matrix54, const int32_t* table2,
                                                            const int32_t* table3, const int32_t* matrix486,
                                                            const int32_t* scale);
int FuzzReuseMaterialTable = 0;

// The inputs of the last build, one after another in the order of the
// wrapper's list; they are compared where they lie and copied only after a
// build (copying all of them for every load took more time than comparing).
static std::vector<uint8_t> LastTableInputs;

struct TableInput {
  const void* data;
  size_t bytes;
};

extern "C" void __wrap__Z18BuildMaterialTablePKiS0_S0_S0_S0_(const int32_t* matrix54, const int32_t* table2,
                                                            const int32_t* table3, const int32_t* matrix486,
                                                            const int32_t* scale) {
  const TableInput inputs[] = {
      {matrix54, 54 * 54 * sizeof(int32_t)},
      {table2, 54 * 54 * sizeof(int32_t)},
      {table3, 54 * 54 * sizeof(int32_t)},
      {matrix486, 486 * 486 * sizeof(int32_t)},
      {scale, 486 * 486 * sizeof(int32_t)},
      {MaterialOffsets, sizeof MaterialOffsets},
      {DerivedParamsA, sizeof DerivedParamsA},
      {DerivedQuadW, sizeof DerivedQuadW},
      {DerivedQuadX, sizeof DerivedQuadX},
      {DerivedQuadY, sizeof DerivedQuadY},
      {DerivedQuadZ, sizeof DerivedQuadZ},
      {EvalParamsC, sizeof EvalParamsC},
      {MaterialPawnTable, sizeof MaterialPawnTable},
      {PawnCountBonus, sizeof PawnCountBonus},
      {SigmoidAndPhaseParams, sizeof SigmoidAndPhaseParams},
      {PhaseWeightsB, sizeof PhaseWeightsB},
      {&PawnPhaseWeightA, sizeof PawnPhaseWeightA},
      {&PawnPhaseWeightB, sizeof PawnPhaseWeightB},
  };
  size_t total = 0;
  for (const TableInput& input : inputs) total += input.bytes;
  bool same = FuzzReuseMaterialTable && LastTableInputs.size() == total;
  for (size_t i = 0, at = 0; same && i < sizeof inputs / sizeof inputs[0]; at += inputs[i++].bytes)
    same = memcmp(&LastTableInputs[at], inputs[i].data, inputs[i].bytes) == 0;
  if (same) return;
  __real__Z18BuildMaterialTablePKiS0_S0_S0_S0_(matrix54, table2, table3, matrix486, scale);
  // A build that is not kept forgets the last inputs: the table no longer
  // holds what they gave.
  if (!FuzzReuseMaterialTable) {
    LastTableInputs.clear();
    return;
  }
  LastTableInputs.resize(total);
  for (size_t i = 0, at = 0; i < sizeof inputs / sizeof inputs[0]; at += inputs[i++].bytes)
    memcpy(&LastTableInputs[at], inputs[i].data, inputs[i].bytes);
}

// Self-play would play whole games: not here.
extern "C" void __wrap__Z13PlayDemoGamesv() {}

// Only names inside the working directory are opened.
static const char* LocalName(const char* path) {
  return strchr(path, '/') != nullptr || strchr(path, '\\') != nullptr ? "not-here" : path;
}
extern "C" void __wrap__Z8OpenBookPKc(const char* path) { __real__Z8OpenBookPKc(LocalName(path)); }
extern "C" void __wrap__Z15EvaluateEpdFilePKc(const char* path) { __real__Z15EvaluateEpdFilePKc(LocalName(path)); }

// The target's temporary directory, removed with its files when the run
// ends normally; after a crash it stays, with the input that caused it.
static char FuzzDirectory[] = "/tmp/crv-fuzz-XXXXXX";

static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

static void RemoveFuzzDirectory() {
  nftw(FuzzDirectory, RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
}

void FuzzStartEngine() {
  if (mkdtemp(FuzzDirectory) == nullptr || chdir(FuzzDirectory) != 0) abort();
  atexit(RemoveFuzzDirectory);
  if (freopen("/dev/null", "w", stdout) == nullptr) abort();
  if (freopen("/dev/null", "r", stdin) == nullptr) abort();
  SetExitRelease(ReleaseProgram);
  SetPlayDefaults();
  AllocateTokenBuffers();
  ResetResignWindow();
  BuildStartupTables();  // no parameter file in the directory: the compiled-in values
  ClearCaptureHistory();
  SetSizeDefaults();
  // Small tables: a program's end frees them and the next input allocates
  // and clears them again.
  HashEntries = HashEntriesForMb(FUZZ_HASH_MB, sizeof(TranspositionEntry));
  PawnHashEntries = HashEntriesForMb(FUZZ_HASH_MB, sizeof(PawnHashEntry));
  EvalHashEntries = DEFAULT_EVAL_HASH_ENTRIES / 64;
  AllocateHashTables();
  InitCycleMoveTable();
  srand(1);
  PostMode = 1;
  Limits.TimeLeft = -1;
  NewGame();
}

void FuzzWriteFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = fopen(name, "wb");
  if (file == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, file) != size) abort();
  fclose(file);
}

void FuzzInputText(char* text, size_t limit, const uint8_t* data, size_t size) {
  if (size > limit - 1) size = limit - 1;
  for (size_t i = 0; i < size; i++) text[i] = data[i] != 0 ? (char)data[i] : ' ';
  text[size] = 0;
}
