#include "platform/parallel.h"

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_OPENMP)
#include <omp.h>
#endif

int StartupThreads = 1;

int RunnableTasks(const char* text) {
  // "1.52 0.98 0.59 3/512 12345": three load averages, then runnable/all.
  const char* field = text;
  for (int skipped = 0; skipped < 3; skipped++) {
    field = strchr(field, ' ');
    if (field == nullptr) return -1;
    field += strspn(field, " ");
  }
  if (*field < '0' || *field > '9') return -1;
  char* end = nullptr;
  const long runnable = strtol(field, &end, 10);
  if (*end != '/') return -1;
  return runnable > 1000000 ? 1000000 : (int)runnable;
}

int ThreadsForIdleProcessors(int processors, int runnable) {
  if (processors < 1 || runnable < 1) return 1;
  const long idle = (long)processors - (runnable - 1);
  return idle < 1 ? 1 : idle > processors ? processors : (int)idle;
}

void ChooseStartupThreads() {
#if defined(_OPENMP)
  cpu_set_t set;
  const int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  int runnable = -1;
  if (FILE* file = fopen("/proc/loadavg", "r")) {
    char text[128];
    if (fgets(text, sizeof text, file) != nullptr) runnable = RunnableTasks(text);
    fclose(file);
  }
  StartupThreads = ThreadsForIdleProcessors(processors, runnable);
#if defined(KMP_VERSION_MAJOR)
  // LLVM's runtime (a clang build) lets a thread that waits sleep at once,
  // whatever its environment asks (KMP_BLOCKTIME, OMP_WAIT_POLICY).
  kmp_set_library_throughput();
  kmp_set_blocktime(0);
#endif
#endif
}

void ReleaseStartupThreads() {
#if defined(_OPENMP) && !defined(KMP_VERSION_MAJOR)
  // GCC's runtime keeps its threads waiting for the next loop, spinning as
  // long as its environment asks (OMP_WAIT_POLICY, GOMP_SPINCOUNT): they are
  // ended. (LLVM's runtime, once ended so, fails in a later loop; its
  // threads already sleep.)
  if (StartupThreads > 1) omp_pause_resource_all(omp_pause_hard);
#endif
  StartupThreads = 1;
}
