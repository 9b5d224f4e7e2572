// The start-up tables are filled by loops whose iterations are independent:
// crv runs them as OpenMP parallel loops, crv_serial and crv_x86 one after
// the other. Put PARALLEL_FOR in front of such a loop.
//
// crv builds them with as many threads as processors are idle when it
// starts, not with the runtime's choice: on a busy machine threads that wait
// for each other at the end of every loop (spinning, as the OpenMP runtime
// does by default or as the environment may ask) took several times as long
// as one thread alone. On a busy machine that is one thread. Once the tables
// stand, the runtime's threads are ended and later loops (a "reload" of the
// parameter file) run on one thread.
#pragma once

// Threads of a PARALLEL_FOR loop; 1 until ChooseStartupThreads.
extern int StartupThreads;

#if defined(_OPENMP)
#define PARALLEL_FOR _Pragma("omp parallel for schedule(static) num_threads(StartupThreads)")
#else
#define PARALLEL_FOR
#endif

// The runnable tasks of the machine from the text of /proc/loadavg (its
// fourth field, "runnable/all", counts the caller itself); -1 when the text
// has no such field.
int RunnableTasks(const char* text);
// Threads for the start-up loops: one per processor left idle by the
// runnable tasks other than the caller, at least 1 and at most processors;
// 1 when runnable is not known (below 1).
int ThreadsForIdleProcessors(int processors, int runnable);
// Sets StartupThreads for the processors idle now (crv only; the other
// programs keep 1).
void ChooseStartupThreads();
// After the start-up tables: ends the runtime's threads, so that none waits
// (or spins) through the game, and sets StartupThreads to 1.
void ReleaseStartupThreads();
