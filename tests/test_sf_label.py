"""Labelled tuning positions: the labeller takes every Nth ply after the
first eight of each game, asks the labelling engine for the position and its
win/draw/loss estimate, and writes White's expected score (the estimate is
the side to move's, so a position with Black to move is turned round); the
tuning tool reads such lines as one position each and leaves out a
position in check and a score that is not a number from 0 to 1.

Run: python3 test_sf_label.py [--program crv_texel_tune=PATH]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
LABEL = os.path.join(HERE, "..", "tools", "sf_label.py")
SHIPPED = os.path.join(HERE, "..", "values.txt")
# "--program crv_texel_tune=PATH" names the tuning tool; without it its test is skipped.
TUNE = None
if "--program" in sys.argv:
    at = sys.argv.index("--program")
    if at + 1 < len(sys.argv) and sys.argv[at + 1].startswith("crv_texel_tune="):
        TUNE = sys.argv[at + 1].split("=", 1)[1]
        del sys.argv[at:at + 2]

# A stand-in for the labelling engine: its "d" shows a FEN that counts the
# moves of the last "position" command (side to move by their parity), and
# every search ends with the estimate 600 wins, 300 draws, 100 losses.
FAKE_ENGINE = r'''
import sys
moves = 0
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "uci":
        print("id name fake")
        print("uciok", flush=True)
    elif words[0] == "isready":
        print("readyok", flush=True)
    elif words[0] == "position":
        moves = len(words) - words.index("moves") - 1 if "moves" in words else 0
    elif words[0] == "d":
        side = "w" if moves % 2 == 0 else "b"
        print(f"Fen: 4k3/8/8/8/8/8/8/4K3 {side} - - 0 {moves}")
        print("Checkers:", flush=True)
    elif words[0] == "go":
        print("info depth 3 score cp 40 wdl 500 300 200 nodes 10")
        print("info depth 4 score cp 70 wdl 600 300 100 nodes 20")
        print("bestmove e1e2", flush=True)
    elif words[0] == "quit":
        break
'''


class Labeller(unittest.TestCase):
    def test_plies_taken_and_scores_for_white(self):
        with tempfile.TemporaryDirectory() as work:
            engine = os.path.join(work, "fake")
            with open(engine, "w") as f:
                f.write(f"#!{sys.executable}\n{FAKE_ENGINE}")
            os.chmod(engine, 0o755)
            games = os.path.join(work, "games.txt")
            with open(games, "w") as f:
                f.write("startfen|" + " ".join(["e2e4"] * 15) + "|1-0\n")   # plies 8, 11, 14
                f.write("startfen|" + " ".join(["e2e4"] * 8) + "|0-1\n")    # too short
                f.write("not a game line\n")
                f.write("startfen|" + " ".join(["e2e4"] * 10) + "|1/2-1/2\n")  # ply 8
            out = os.path.join(work, "labels.txt")
            subprocess.run([sys.executable, LABEL, "--engine", engine, "--every", "3", "--jobs", "2",
                            games, out], check=True, capture_output=True)
            with open(out) as f:
                lines = f.read().splitlines()
        # The last estimate of each search counts: 0.75 for the side to move.
        self.assertEqual(lines, [
            "4k3/8/8/8/8/8/8/4K3 w - - 0 8||0.7500",
            "4k3/8/8/8/8/8/8/4K3 b - - 0 11||0.2500",
            "4k3/8/8/8/8/8/8/4K3 w - - 0 14||0.7500",
            "4k3/8/8/8/8/8/8/4K3 w - - 0 8||0.7500",
        ])


@unittest.skipIf(TUNE is None, "needs --program crv_texel_tune=PATH")
class TuningInput(unittest.TestCase):
    def test_reads_labelled_positions_and_rejects_bad_lines(self):
        lines = [
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3||0.55",
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 3||0.5",
            "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3||0.0",  # in check
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3||1.5",
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3||0.5x",
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3||",
            "not a position||0.5",
        ]
        with tempfile.TemporaryDirectory() as work:
            shutil.copy(SHIPPED, os.path.join(work, "values.txt"))
            with open(os.path.join(work, "labels.txt"), "w") as f:
                f.write("\n".join(lines) + "\n")
            run = subprocess.run([TUNE, "labels.txt", "out.txt", "0"], cwd=work, capture_output=True,
                                 text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("2 games, 2 positions", run.stdout)


if __name__ == "__main__":
    unittest.main()
