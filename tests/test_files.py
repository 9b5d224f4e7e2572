"""Process tests of the files the engine reads and writes in its folder when
they are not what they should be: a named pipe (FIFO) in the place of each
file (the open of a pipe waits for its other end, and the engine must not
hang there), and damaged or extreme parameter files "values.txt".

Run: python3 test_files.py --program NAME=PATH [--program ...] --shared DIR
"""

import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness"))
from engine import Engine, ProgramCase, parse_program_args, program_suite, run_tests  # noqa: E402

PROGRAMS, SHARED, REST = parse_program_args(sys.argv[1:])
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
VALUES = os.path.join(ROOT, "values.txt")
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KQK = "8/8/8/8/8/2k5/8/K6Q w - - 0 1"
FIFO = object()  # a file of the folder that is a named pipe
GAME = '[Result "1-0"]\n[PlyCount "3"]\n\n1. e4 e5 2. Nf3 1-0\n'

# Each file the engine opens, as a named pipe: (the folder's files, the
# lines sent after start-up, the one line that refuses the pipe).
PIPE_CASES = [
    ("values.txt", {"values.txt": FIFO}, [], "Error loading values.txt: not a regular file"),
    ("Corvatine.ini", {"Corvatine.ini": FIFO}, [],
     '"Corvatine.ini" is not a regular file: no settings are read from it'),
    ("Book.crv", {"Book.crv": FIFO}, [], 'Error opening "Book.crv": not a regular file'),
    ("Learn.cr1", {"Corvatine.ini": "Learning = on\n", "Learn.cr1": FIFO}, [],
     'Learning file "Learn.cr1" is not a regular file: learning is off'),
    ("a WDL table", {"tb/KQvK.rtbw": FIFO},
     ["uci", "setoption name SyzygyPath value tb", f"position fen {KQK}", "go depth 3"],
     "info string Cannot map tb/KQvK.rtbw: not a regular file; the table is not used."),
    ("a DTZ table", {"tb/KQvK.rtbw": "shared:syzygy/KQvK.rtbw", "tb/KQvK.rtbz": FIFO},
     ["uci", "setoption name SyzygyPath value tb", f"position fen {KQK}", "go depth 3"],
     "info string Cannot map tb/KQvK.rtbz: not a regular file; the table is not used."),
    ("the EPD input", {"in.epd": FIFO}, ["epdevl in.epd"], "Error opening file in.epd..."),
    ("out.epd", {"in.epd": START + "\n", "out.epd": FIFO}, ["epdevl in.epd"],
     "Error opening file out.epd..."),
    ("the PGN input", {"source.pgn": FIFO}, ["pgneval"], "Error opening file source.pgn..."),
    ("my_eval.csv", {"source.pgn": GAME, "my_eval.csv": FIFO}, ["pgneval"],
     "Error opening file my_eval.csv..."),
    ("openings.epd", {"openings.epd": FIFO}, ["demo"], "openings.epd is not a regular file: no games to play"),
]


def shipped_lines():
    with open(VALUES) as f:
        return f.read().split("\n")[:-1]


def values_cases():
    """(name, file text, the pattern of the one line the reader prints, or
    None for none): a file that stops early names the line where reading
    stopped; files whose numbers are all read, however far outside any
    sound value, print no such line."""
    lines = shipped_lines()
    text = "\n".join(lines) + "\n"
    half = text[: len(text) // 2]
    rng = random.Random(36)
    noise = bytes(rng.randrange(256) for _ in range(100000)).decode("latin-1")
    stopped = r"^values\.txt: reading stopped at line {} \({}\); the later values keep theirs$"
    cases = [
        ("cut in half", half, stopped.format(half.count("\n") + 1, "end of file")),
        ("random bytes", noise, stopped.format(r"\d+", "end of file|not a number")),
        ("lines of abc", "abc\n" * 100, stopped.format(1, "not a number")),
        ("a word at line 9", "\n".join(lines[:8] + ["abc"] + lines[9:]) + "\n", stopped.format(9, "not a number")),
    ]
    for extreme in ("2147483647", "-2147483648"):
        cases.append((f"every line {extreme}", (extreme + "\n") * len(lines), None))
        cases.append((f"line 2950 at {extreme}", "\n".join(lines[:2949] + [extreme] + lines[2950:]) + "\n", None))
    return cases


class Files(ProgramCase):
    def folder(self, files):
        """A temporary folder holding files: a text, FIFO, or "shared:PATH"
        for a copy of a file of the shared data."""
        directory = tempfile.TemporaryDirectory(prefix="crv-files-")
        self.addCleanup(directory.cleanup)
        for name, content in files.items():
            path = os.path.join(directory.name, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if content is FIFO:
                os.mkfifo(path)
            elif content.startswith("shared:"):
                shutil.copy(os.path.join(SHARED, content[len("shared:"):]), path)
            else:
                with open(path, "w", encoding="latin-1") as f:
                    f.write(content)
        return directory.name

    def run_to_ready(self, directory, commands):
        """Starts the program in directory, sends the commands and "isready";
        gives every line up to "readyok" (a program that hangs on a file
        fails here instead of waiting for ever)."""
        engine = Engine(self.program, cwd=directory)
        self.addCleanup(engine.close)
        for line in commands:
            engine.send(line)
            if line.startswith("go "):
                engine.read_until("bestmove", self.wait_s(30))
        engine.send("isready")
        lines = engine.read_until(lambda line: line.endswith("readyok"), self.wait_s(30))
        return engine, lines

    def test_a_named_pipe_in_the_place_of_a_file_is_refused_with_one_line(self):
        for name, files, commands, refusal in PIPE_CASES:
            with self.subTest(name):
                directory = self.folder(files)
                engine, lines = self.run_to_ready(directory, commands)
                self.assertEqual([line for line in engine.transcript if line == refusal], [refusal],
                                 engine.transcript[-30:])
                # The engine goes on as without the file: it still searches.
                engine.send("uci")
                engine.send(f"position fen {START}")
                engine.send("go depth 3")
                self.assertRegex(engine.read_until("bestmove", self.wait_s(30))[-1], r"^bestmove [a-h][1-8]")
                engine.send("quit")
                self.assertEnds(engine)

    def test_damaged_and_extreme_parameter_files_are_read_as_far_as_they_go(self):
        for name, text, said in values_cases():
            with self.subTest(name):
                directory = self.folder({"values.txt": text})
                engine, lines = self.run_to_ready(directory, [])
                reader = [line for line in lines if line.startswith("values.txt")]
                if said is None:
                    self.assertEqual(reader, [], lines[:5])
                else:
                    self.assertEqual(len(reader), 1, lines[:5])
                    self.assertRegex(reader[0], said)
                # Evaluations and a search with whatever the file gave; the
                # sanitized program stops at any overflow.
                for fen in (START, "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"):
                    engine.send(f"loadfen {fen}")
                    self.assertTrue(engine.ask("evl", self.wait_s(20))[0].startswith("Heuristic = "))
                engine.send("uci")
                engine.send("position startpos moves e2e4 e7e5")
                engine.send("go depth 6")
                self.assertRegex(engine.read_until("bestmove", self.wait_s(60))[-1], r"^bestmove [a-h][1-8]")
                engine.send("quit")
                self.assertEnds(engine)


def load_tests(loader, tests, pattern):
    return program_suite(loader, "Files", Files, PROGRAMS, slow_marks=("asan", "x86"))


if __name__ == "__main__":
    run_tests(PROGRAMS, REST)
