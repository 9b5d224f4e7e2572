"""The writer of a parameter file into the compiled defaults
(tools/values_defaults.py): the shipped file and the compiled defaults agree,
the writer's layouts are the program's own, a tuned set reaches every line it
covers and nothing outside them, and the piece-square base tables follow the
half tables square for square. The tool writes only inside the marked
generated regions of the sources, and refuses sources whose marks are wrong.

Run: python3 test_values_defaults.py --program crv_write_values=PATH
"""

import difflib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "tools")
sys.path.insert(0, TOOLS)
import spsa  # noqa: E402
import values_defaults  # noqa: E402

EVAL = os.path.join(HERE, "..", "eval")
SHIPPED = os.path.join(HERE, "..", "values.txt")
WRITER = os.path.join(TOOLS, "values_defaults.py")
WRITE_VALUES = None

# Knobs whose lines have plain fallback defaults (the king attack scales, the
# pressure weights, the passer ranks; the middlegame queen shelter is the
# first 16 lines of the shelter knob): a tuned file changes them alone.
FALLBACK_LINES = {i for name in ("king_attack", "king_pressure", "passed") for i in spsa.knob_lines(name)}
FALLBACK_LINES |= set(spsa.knob_lines("shelter")[:16])


def copy_sources(folder):
    for name in values_defaults.SOURCES:
        shutil.copy(os.path.join(EVAL, name), folder)


def run_writer(values, folder):
    return subprocess.run([sys.executable, WRITER, values, folder], capture_output=True, text=True)


def write_lines(lines, path):
    with open(path, "wb") as f:
        f.write(b"".join(line + b"\n" for line in lines))


def read_sources(folder):
    texts = {}
    for name in values_defaults.SOURCES:
        with open(os.path.join(folder, name)) as f:
            texts[name] = f.read()
    return texts


class Writer(unittest.TestCase):
    def test_shipped_file_leaves_the_compiled_defaults_unchanged(self):
        with tempfile.TemporaryDirectory() as folder:
            copy_sources(folder)
            result = run_writer(SHIPPED, folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(read_sources(folder), read_sources(EVAL))

    def test_covered_lines_are_what_the_program_writes_of_its_compiled_set(self):
        if WRITE_VALUES is None:
            self.skipTest("no --program given")
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run([WRITE_VALUES, "compiled.txt"], cwd=folder, capture_output=True, check=True, timeout=120)
            written = spsa.read_base(os.path.join(folder, "compiled.txt"))
        covered = values_defaults.compiled_lines(EVAL)
        wrong = [i + 1 for i, value in covered.items() if int(written[i]) != value]
        self.assertEqual(wrong[:10], [])

    def test_a_tuned_set_reaches_every_covered_line_and_no_other_initialiser(self):
        base = spsa.read_base(SHIPPED)
        tuned = spsa.apply_knobs(base, {name: 1.3 for name in spsa.KNOBS})
        # Block 28 too, all but the rook endgame half table (compiled all 0).
        first = spsa.block_offsets()[28]
        rook_eg = range(first + values_defaults.PST_HEAD + 32 * 7, first + values_defaults.PST_HEAD + 32 * 8)
        rng = random.Random(3)
        for i in range(first, first + 424):
            if i not in rook_eg:
                tuned[i] = str(int(tuned[i]) + rng.choice((-2, -1, 1, 2))).encode()
        with tempfile.TemporaryDirectory() as folder:
            copy_sources(folder)
            write_lines(tuned, os.path.join(folder, "tuned.txt"))
            result = run_writer(os.path.join(folder, "tuned.txt"), folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            covered = values_defaults.compiled_lines(folder)
            after = read_sources(folder)
            _, written = values_defaults.load_sources(folder)

        # The reader mirrors these tables about the d/e line; so must the writer.
        for name in ("HalfSquareTables", "MirroredTables64", "MirroredFileTables"):
            flat = written[name][1].flat
            with self.subTest(table=name):
                self.assertEqual([i for i in range(len(flat)) if flat[i] != flat[i ^ 7]][:10], [])

        self.assertEqual([i + 1 for i, v in covered.items() if int(tuned[i]) != v][:10], [])
        knob_lines = {i for name in spsa.KNOBS for i in spsa.knob_lines(name)}
        self.assertEqual(sorted(knob_lines - FALLBACK_LINES - set(covered))[:10], [])
        self.assertEqual(sorted(FALLBACK_LINES & set(covered)), [])

        # Only lines inside the written initialisers changed.
        before = read_sources(EVAL)
        _, arrays = values_defaults.load_sources(EVAL)
        for name in values_defaults.SOURCES:
            spans = [(init.start, init.end) for source, init in arrays.values() if source == name]
            starts = [0]
            for line in before[name].split("\n"):
                starts.append(starts[-1] + len(line) + 1)
            matcher = difflib.SequenceMatcher(None, before[name].split("\n"), after[name].split("\n"), autojunk=False)
            for tag, i1, i2, _, _ in matcher.get_opcodes():
                for line in range(i1, i2) if tag != "equal" else ():
                    with self.subTest(source=name, line=line + 1):
                        self.assertTrue(any(s < starts[line + 1] and starts[line] <= e for s, e in spans))

    def test_base_tables_expand_the_half_tables_from_blacks_side(self):
        # A half table lists file a ranks 1..8, then files b, c, d; the base
        # table is seen by BLACK, its first row the owner's eighth rank.
        lines = spsa.read_base(SHIPPED)
        first = spsa.block_offsets()[28] + values_defaults.PST_HEAD
        # (half table, file, rank from the owner's side, base table)
        cases = [(0, 1, 2, "PstKnightMg"), (2, 0, 0, "PstKingMg"), (11, 3, 6, "PstPawnEg"), (8, 2, 7, "PstQueenMg")]
        for table, file, rank, name in cases:
            lines[first + 32 * table + 8 * file + rank] = b"777"
        with tempfile.TemporaryDirectory() as folder:
            copy_sources(folder)
            write_lines(lines, os.path.join(folder, "marked.txt"))
            result = run_writer(os.path.join(folder, "marked.txt"), folder)
            self.assertEqual(result.returncode, 0, result.stderr)
            _, arrays = values_defaults.load_sources(folder)
        for table, file, rank, name in cases:
            with self.subTest(table=name):
                flat = arrays[name][1].flat
                square = (7 - rank) * 8 + file
                self.assertEqual((flat[square], flat[square ^ 7]), (777, 777))
                self.assertEqual(flat.count(777), 2)

    def test_rook_endgame_half_table_other_than_zero_is_refused(self):
        lines = spsa.read_base(SHIPPED)
        lines[spsa.block_offsets()[28] + values_defaults.PST_HEAD + 32 * 7 + 9] = b"5"
        with tempfile.TemporaryDirectory() as folder:
            copy_sources(folder)
            write_lines(lines, os.path.join(folder, "rook.txt"))
            result = run_writer(os.path.join(folder, "rook.txt"), folder)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("rook endgame", result.stderr)
            self.assertEqual(read_sources(folder), read_sources(EVAL))


def tuned_file(folder):
    """A parameter file that moves every knob's lines, written into folder."""
    tuned = spsa.apply_knobs(spsa.read_base(SHIPPED), {name: 1.3 for name in spsa.KNOBS})
    path = os.path.join(folder, "tuned.txt")
    write_lines(tuned, path)
    return path


def without_marks_around(text, name):
    """The text with the marks of the region holding the table name removed."""
    lines = text.split("\n")
    at = next(i for i, line in enumerate(lines) if f" {name}[" in line and " = " in line)
    begin = max(i for i in range(at) if lines[i] == values_defaults.MARK_BEGIN)
    end = min(i for i in range(at, len(lines)) if lines[i] == values_defaults.MARK_END)
    return "\n".join(lines[:begin] + lines[begin + 1:end] + lines[end + 1:])


def with_region_end_after(text, name):
    """The text with the end mark of the first region moved past the
    definition of the hand-written table name."""
    lines = text.split("\n")
    first_end = lines.index(values_defaults.MARK_END)
    del lines[first_end]
    at = next(i for i, line in enumerate(lines) if f" {name}" in line and " = " in line)
    lines.insert(at + 1, values_defaults.MARK_END)
    return "\n".join(lines)


def without_line(text, mark, last=False):
    lines = text.split("\n")
    at = len(lines) - 1 - lines[::-1].index(mark) if last else lines.index(mark)
    return "\n".join(lines[:at] + lines[at + 1:])


class Regions(unittest.TestCase):
    # (what is wrong, source, change of its text, words of the refusal)
    CASES = [
        ("written table outside the marks", "defaults_material.cpp",
         lambda text: without_marks_around(text, "DerivedParamsA"), "DerivedParamsA is written by this tool"),
        ("hand-written table inside a region", "defaults_material.cpp",
         lambda text: with_region_end_after(text, "EvalParamsC"), "EvalParamsC stands in a generated region"),
        ("hand-written number inside a region", "defaults.cpp",
         lambda text: text.replace("int32_t QueenShelterEg[16]", "int32_t Extra = 3;\nint32_t QueenShelterEg[16]"),
         "Extra stands in a generated region"),
        ("region without its end", "defaults.cpp",
         lambda text: without_line(text, values_defaults.MARK_END, last=True), "without its end"),
        ("end without a beginning", "defaults.cpp",
         lambda text: without_line(text, values_defaults.MARK_BEGIN), "was not opened"),
        ("region inside a region", "defaults.cpp",
         lambda text: without_line(text, values_defaults.MARK_END), "opened inside another"),
        ("region marking nothing the tool writes", "defaults.cpp",
         lambda text: values_defaults.MARK_BEGIN + "\n// a comment\n" + values_defaults.MARK_END + "\n" + text,
         "holds nothing this tool writes"),
    ]

    def test_sources_with_wrong_marks_are_refused_before_anything_is_written(self):
        for what, source, change, refusal in self.CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                copy_sources(folder)
                path = os.path.join(folder, source)
                with open(path) as f:
                    changed = change(f.read())
                with open(path, "w") as f:
                    f.write(changed)
                before = read_sources(folder)
                result = run_writer(tuned_file(folder), folder)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(refusal, result.stderr)
                self.assertEqual(read_sources(folder), before)


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--program":
        WRITE_VALUES = os.path.abspath(args[1].split("=", 1)[-1])
        args = args[2:]
    unittest.main(argv=[sys.argv[0]] + args)
