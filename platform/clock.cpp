#include "platform/platform.h"

#include <unistd.h>

#include <ctime>

static int64_t ClockBase = -1;

static int64_t MonotonicMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

int64_t TimeMs() {
  int64_t now = MonotonicMs();
  if (ClockBase < 0) ClockBase = now;
  return now - ClockBase;
}

uint32_t ProcessSeed() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t mixed = (uint64_t)now.tv_sec * 1000000007ull + (uint64_t)now.tv_nsec;
  mixed ^= (uint64_t)(uint32_t)getpid() * 0x9E3779B97F4A7C15ull;
  // A final mix so that every bit of the pid and the clock reaches the low
  // 32 bits the generator keeps.
  mixed ^= mixed >> 31;
  mixed *= 0xBF58476D1CE4E5B9ull;
  mixed ^= mixed >> 29;
  return (uint32_t)(mixed ^ (mixed >> 32));
}
