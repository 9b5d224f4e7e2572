// The material table: one entry per material signature, built from the
// parameters in force by the step of the load that follows the sanity pass.
// A file of its own, so that the values fuzz target can skip a build from
// the same inputs as the last one (its linker wraps this function).
#include <cstdio>

#include "eval/material.h"
#include "platform/exit.h"
#include "platform/parallel.h"

void BuildMaterialTable(const int32_t* matrix54, const int32_t* table2, const int32_t* table3,
                        const int32_t* matrix486, const int32_t* scale) {
  PARALLEL_FOR
  for (int index = 0; index < MATERIAL_OUTSIDE; index++)
    MaterialTable[index] = BuildMaterialEntry(index, matrix54, table2, table3, matrix486, scale);

  MaterialEntry& fallback = MaterialTable[MATERIAL_OUTSIDE];
  fallback = MaterialEntry{};
  fallback.current_phase = fallback.black_phase = fallback.white_phase = -1;
  fallback.endgame_class[WHITE] = fallback.endgame_class[BLACK] = -1;

  // The evaluator reads both classes or neither: one without the other is a
  // broken table, reported in the fill order with the counts that caused it.
  for (int wq = 0; wq < 3; wq++)
    for (int bq = 0; bq < 3; bq++)
      for (int wr = 0; wr < 3; wr++)
        for (int br = 0; br < 3; br++)
          for (int wb = 0; wb < 3; wb++)
            for (int bb = 0; bb < 3; bb++)
              for (int wn = 0; wn < 3; wn++)
                for (int bn = 0; bn < 3; bn++)
                  for (int wp = 0; wp < 9; wp++)
                    for (int bp = 0; bp < 9; bp++) {
                      int index = wq + 3 * bq + 9 * wr + 27 * br + 81 * wb + 243 * bb + 729 * wn + 2187 * bn +
                                  6561 * wp + 59049 * bp;
                      const MaterialEntry& e = MaterialTable[index];
                      if ((e.endgame_class[WHITE] == -1) != (e.endgame_class[BLACK] == -1)) {
                        printf("{%d %d} %d %d %d %d %d %d %d %d\n", e.endgame_class[WHITE], e.endgame_class[BLACK],
                               wq, bq, wr, br, wb, bb, wn, bn);
                        fflush(stdout);
                        ExitProgram(0);
                      }
                    }
}
