"""Process tests of the time plan as an interface measures it: from the line
"go" written to the line "bestmove" read, on the wall clock.

Run: python3 test_time_use.py --program NAME=PATH [--program ...]
A program whose name holds "asan" or "x86" (sanitizer build, emulated 32-bit
build) gets wider margins. The bounds hold on an idle machine (ctest runs
these tests alone); on a loaded one CORVATINE_TEST_WAIT_SCALE widens them,
and the engine's own clock still has to show the limit kept.
"""

import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
from engine import WAIT_SCALE, ProgramCase, parse_program_args, program_suite, run_tests  # noqa: E402

PROGRAMS, SHARED, REST = parse_program_args(sys.argv[1:])

# Move 21 of a queen's pawn game, White to move: a middlegame with all the
# heavy pieces, where the plan counts on 29 more moves.
MIDDLEGAME = ("position startpos moves d2d4 d7d5 c1f4 c8f5 b1c3 h7h5 e2e3 e7e6 g1f3 b8c6 f1b5 a7a6 "
              "b5c6 b7c6 a2a3 f7f6 h2h4 g8e7 b2b3 e7g6 f4g3 f8d6 d1e2 d6g3 f2g3 d8d6 e1f2 e8g8 "
              "f3h2 c6c5 e2h5 g6e7 h5e2 c5d4 e3d4 e6e5 c3a4 e5d4 h1e1 e7c6")
TRIALS = 7
INFO_TIME = re.compile(r"^info .*\btime (\d+)\b")


class TimeUse(ProgramCase):
    def start(self):
        engine = self.launch()
        engine.send("uci")
        engine.read_until("uciok", 30)
        engine.send("setoption name OwnBook value false")
        engine.sync(30)
        return engine

    def answer_times(self, go):
        """Seconds from each of TRIALS "go" lines to its "bestmove", and the
        milliseconds of the last "info ... time" line before it (the
        engine's own clock when it stopped)."""
        engine = self.start()
        seconds, reported = [], []
        for _ in range(TRIALS):
            engine.send(MIDDLEGAME)
            engine.sync()
            sent = time.monotonic()
            engine.send(go)
            lines = engine.read_until("bestmove", 30)
            seconds.append(time.monotonic() - sent)
            self.assertRegex(lines[-1], r"^bestmove [a-h][1-8][a-h][1-8]")
            times = [INFO_TIME.match(line) for line in lines]
            reported.append(int([m for m in times if m][-1].group(1)))
        return seconds, reported

    def test_a_short_clock_is_still_spent_on_thinking(self):
        # A second and a half left at move 21 with no increment: the plan is
        # about four centiseconds a move. Keeping back a fixed reserve for
        # each of the 29 planned moves would leave next to nothing, and the
        # engine would answer within a few milliseconds. A loaded machine
        # only makes the answers later, so the least of them shows the plan.
        seconds, _ = self.answer_times("go wtime 1500 btime 1500")
        self.assertGreaterEqual(min(seconds), 0.020, seconds)
        # Nor may one move take a large part of the clock.
        self.assertLess(max(seconds), 0.5 * WAIT_SCALE + (0.5 if self.slow else 0), seconds)

    def test_movetime_answers_within_the_time(self):
        # The answer has to be read within 200 ms, pipe included; it may come
        # once three fifths of the time have passed and a search depth is
        # complete, not much sooner.
        seconds, reported = self.answer_times("go movetime 200")
        limit = 0.200 if not self.slow else 0.260
        self.assertLessEqual(max(seconds), limit + 0.5 * (WAIT_SCALE - 1), seconds)
        self.assertGreaterEqual(min(seconds), 0.100, seconds)
        # The engine's clock (whole centiseconds since the start) shows when
        # it stopped: before the 200 ms, with room for the pipe. A busy
        # machine delays the answers more than the engine's own stop, which
        # under the wait scale of a loaded machine (3) must still come before
        # the 200 ms.
        self.assertLessEqual(statistics.median(reported), 190 + 5 * (WAIT_SCALE - 1), reported)

    def test_a_fraction_of_a_second_a_move_under_xboard(self):
        # xboard's "st" holds whole seconds, so a match runner's st=0.3
        # arrives as "st 0" and a "time 30" line before each move. The move
        # is then a fixed 300 ms: most of it is spent (a 0.3 s game clock
        # would give it a few milliseconds) and the answer comes within it.
        engine = self.launch()
        engine.send("xboard")
        engine.sync(30)
        moves = MIDDLEGAME.split()[3:]
        seconds = []
        for _ in range(TRIALS):
            for line in ["new", "force", *moves, "st 0", "time 30", "otim 30"]:
                engine.send(line)
            engine.sync()
            sent = time.monotonic()
            engine.send("go")
            lines = engine.read_until(lambda line: line.startswith("move "), 30)
            seconds.append(time.monotonic() - sent)
            self.assertRegex(lines[-1], r"^move [a-h][1-8][a-h][1-8]")
        limit = 0.300 if not self.slow else 0.360
        self.assertLessEqual(max(seconds), limit + 0.5 * (WAIT_SCALE - 1), seconds)
        self.assertGreaterEqual(min(seconds), 0.150, seconds)


def load_tests(loader, tests, pattern):
    return program_suite(loader, "TimeUse", TimeUse, PROGRAMS, slow_marks=("asan", "x86"))


if __name__ == "__main__":
    run_tests(PROGRAMS, REST)
