"""The parameter files written by the prune-statistics merge and the
king-zone, development, king-attack and piece-weight tuners: the merge sums
each cell's pair of counts from every input and leaves every other line of
the first input as it was, or of the base file when one is given; pooling
gives an unseen cell its to-square group's rate and leaves a well-counted
cell at its own; the zone and development terms expand into the entries they
describe and no others; each single-line term sets its own line and no other.

Run: python3 test_tuning_files.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import prune_merge  # noqa: E402
import development_spsa  # noqa: E402
import king_spsa  # noqa: E402
import piece_spsa  # noqa: E402
import spsa  # noqa: E402
import zone_spsa  # noqa: E402

SHIPPED = os.path.join(HERE, "..", "values.txt")
MERGE = os.path.join(HERE, "..", "tools", "prune_merge.py")
KING = os.path.join(HERE, "..", "tools", "king_spsa.py")
PRUNE_FIRST = dict(spsa.block_offsets())[43]
ZONE_FIRST = dict(spsa.block_offsets())[58]


def read(path):
    with open(path) as f:
        return f.read().split("\n")[:-1]


def with_cells(lines, cells):
    """The lines with the pairs of the given cells set: {(selector, piece
    0..5, from, to): (above, reduced)}."""
    out = list(lines)
    for (selector, piece, f, t), (above, reduced) in cells.items():
        line = PRUNE_FIRST + 2 * (((selector * 6 + piece) * 64 + f) * 64 + t)
        out[line], out[line + 1] = str(above), str(reduced)
    return out


def empty_counts():
    """The shipped lines with every prune pair cleared."""
    lines = read(SHIPPED)
    return lines[:PRUNE_FIRST] + ["0"] * 98304 + lines[PRUNE_FIRST + 98304:]


class Merge(unittest.TestCase):
    def test_sums_each_cell_and_keeps_the_other_lines(self):
        base = empty_counts()
        # A cell in both files, one in each, the last cell of the block.
        first = with_cells(base, {(0, 0, 12, 28): (3, 100), (1, 2, 8, 16): (1, 40), (1, 5, 63, 63): (7, 9)})
        second = with_cells(base, {(0, 0, 12, 28): (5, 300), (0, 4, 0, 1): (2, 20)})
        second[5] = "999"  # a line outside the block: the first file's line wins
        with tempfile.TemporaryDirectory() as folder:
            paths = [os.path.join(folder, name) for name in ("a.txt", "b.txt", "out.txt")]
            for path, lines in zip(paths, (first, second)):
                with open(path, "w") as f:
                    f.write("\n".join(lines) + "\n")
            base_lines, above, reduced = prune_merge.merge(paths[:2])
            prune_merge.write(paths[2], base_lines, above, reduced)
            merged = read(paths[2])
        expected = with_cells(base, {(0, 0, 12, 28): (8, 400), (1, 2, 8, 16): (1, 40), (1, 5, 63, 63): (7, 9),
                                     (0, 4, 0, 1): (2, 20)})
        self.assertEqual(merged, expected)

    def test_base_file_gives_every_line_outside_the_block(self):
        # The counting program rewrites lines outside the block (the king
        # tables it replaces after reading): with --base the output is the
        # base file with only the summed block put in.
        base = read(SHIPPED)
        counted = with_cells(empty_counts(), {(0, 1, 6, 21): (4, 50), (1, 3, 0, 63): (1, 2)})
        for line in (PRUNE_FIRST - 1, PRUNE_FIRST + 98304, 0, len(base) - 1):
            counted[line] = str(int(base[line]) + 7)
        other = with_cells(empty_counts(), {(0, 1, 6, 21): (6, 150)})
        with tempfile.TemporaryDirectory() as folder:
            paths = [os.path.join(folder, name) for name in ("a.txt", "b.txt", "out.txt")]
            for path, lines in zip(paths, (counted, other)):
                with open(path, "w") as f:
                    f.write("\n".join(lines) + "\n")
            subprocess.run([sys.executable, MERGE, paths[2], paths[0], paths[1], "--base", SHIPPED],
                           check=True, stdout=subprocess.DEVNULL)
            merged = read(paths[2])
        expected = with_cells(empty_counts(), {(0, 1, 6, 21): (10, 200), (1, 3, 0, 63): (1, 2)})
        self.assertEqual(merged[:PRUNE_FIRST], base[:PRUNE_FIRST])
        self.assertEqual(merged[PRUNE_FIRST + 98304:], base[PRUNE_FIRST + 98304:])
        self.assertEqual(merged, expected)

    def test_rejects_a_file_of_the_wrong_length(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "short.txt")
            with open(path, "w") as f:
                f.write("\n".join(read(SHIPPED)[:-1]) + "\n")
            with self.assertRaises(ValueError):
                prune_merge.merge([path])


class Pool(unittest.TestCase):
    def test_sparse_cells_take_their_group_rate(self):
        n, d = [0] * prune_merge.CELLS, [0] * prune_merge.CELLS
        cell = prune_merge.cell
        # Knights (piece 1) under selector 0: moves to e4 (28) come back
        # above alpha 5% of the time, moves to a1 (0) 1%; moves to h8 (63)
        # were never reduced.
        n[cell(0, 1, 11, 28)], d[cell(0, 1, 11, 28)] = 500, 10000
        n[cell(0, 1, 0, 0)], d[cell(0, 1, 0, 0)] = 100, 10000
        above, reduced = prune_merge.pool(n, d, 100)

        def rate(i):
            return above[i] * 1000 // reduced[i]

        cases = [
            ("well counted cell keeps its own rate", cell(0, 1, 11, 28), 50),
            ("unseen cell to a counted square takes the square's rate", cell(0, 1, 21, 28), 50),
            ("unseen cell to the other counted square", cell(0, 1, 10, 0), 10),
            ("unseen square takes the piece's rate", cell(0, 1, 46, 63), 30),
            ("another piece with no counts stays at 0", cell(0, 2, 11, 28), 0),
            ("the other selector is untouched", cell(1, 1, 11, 28), 0),
        ]
        for name, i, expected in cases:
            with self.subTest(name):
                self.assertEqual(rate(i), expected)


class Zone(unittest.TestCase):
    def test_start_values_give_the_start_up_fill(self):
        weights = [zone_spsa.zone_weight(code, zone_spsa.TERMS) for code in range(384)]
        self.assertEqual(weights, [1] * 128 + [0] * 128 + [4] * 128)

    def test_each_term_reaches_only_its_codes(self):
        # code: base 3 (exposed king) = 3, defended = 4, front rank = 32,
        # behind = 64, not attacked = 128, safely attacked = 256.
        cases = [
            ("quiet", 128 + 3 + 32, True), ("quiet", 3 + 32, False), ("quiet", 256 + 3 + 32, False),
            ("attacked", 0, True), ("attacked", 256 + 4, True), ("attacked", 128, False),
            ("safe", 256, True), ("safe", 0, False), ("safe", 128, False),
            ("undefended", 0, True), ("undefended", 256 + 32, True), ("undefended", 4, False),
            ("undefended", 128, False),
            ("front", 32, True), ("front", 256 + 4 + 32, True), ("front", 64, False), ("front", 96, False),
            ("front", 0, False), ("front", 128 + 32, False),
            ("exposed", 3, True), ("exposed", 256 + 3, True), ("exposed", 2, False), ("exposed", 128 + 3, False),
        ]
        for term, code, reached in cases:
            with self.subTest(term=term, code=code):
                terms = {name: 0.0 for name in zone_spsa.TERMS}
                terms[term] = 5.0
                self.assertEqual(zone_spsa.zone_weight(code, terms), 5 if reached else 0)

    def test_weights_round_and_stay_within_the_readers_limits(self):
        cases = [({"attacked": 1.5}, 0, 2), ({"attacked": 1.49}, 0, 1), ({"attacked": -3.0}, 0, 0),
                 ({"attacked": 100.0, "safe": 100.0}, 256, 127)]
        for terms, code, expected in cases:
            with self.subTest(terms=terms):
                self.assertEqual(zone_spsa.zone_weight(code, dict(zone_spsa.TERMS, **terms)), expected)

    def test_written_file_changes_only_the_zone_block(self):
        base = spsa.read_base(SHIPPED)
        start = zone_spsa.zone_lines(base, {})
        lines = zone_spsa.zone_lines(start, {"front": 2.0})
        changed = [i for i, (a, b) in enumerate(zip(start, lines)) if a != b]
        self.assertTrue(changed)
        self.assertTrue(all(ZONE_FIRST <= i < ZONE_FIRST + 384 for i in changed))
        self.assertEqual(len(lines), len(base))
        outside = [i for i, (a, b) in enumerate(zip(base, start)) if a != b and not ZONE_FIRST <= i < ZONE_FIRST + 384]
        self.assertEqual(outside, [])


class Development(unittest.TestCase):
    BLOCKS = (development_spsa.PAWNS_MG, development_spsa.PAWNS_EG, development_spsa.INDEX)

    def test_start_terms_write_the_shipped_file(self):
        with open(SHIPPED, "rb") as f:
            shipped = f.read()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "values.txt")
            development_spsa.write_development(spsa.read_base(SHIPPED), {}, path)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), shipped)

    def test_start_terms_give_the_tables_they_describe(self):
        # 4 for the c-pawn and 15 for each centre pawn in the middlegame,
        # nothing in the endgame, and the king plus the minors at home.
        values = development_spsa.block_values(development_spsa.start_terms())
        mg, eg, index = self.BLOCKS
        self.assertEqual(values[mg], [4 * (p >> 1 & 1) + 15 * ((p >> 2 & 1) + (p >> 3 & 1)) for p in range(64)])
        self.assertEqual(values[eg], [0] * 64)
        self.assertEqual(values[index], [bin(p & 0b111101).count("1") for p in range(64)])

    def test_each_term_reaches_only_its_entries(self):
        # Pawn sets: b2 1, c2 2, d2 4, e2 8, f2 16, g2 32. Piece sets: king 1,
        # queen 2, knights 4 and 8, bishops 16 and 32.
        mg, eg, index = self.BLOCKS
        cases = [
            ("c_pawn", mg, 2, 3), ("c_pawn", mg, 2 + 4 + 8, 3), ("c_pawn", mg, 1 + 4 + 8 + 16 + 32, 0),
            ("c_pawn", eg, 2, 0), ("c_pawn", index, 2, 0),
            ("centre_pawn", mg, 4, 3), ("centre_pawn", mg, 8 + 32, 3), ("centre_pawn", mg, 4 + 8, 6),
            ("centre_pawn", mg, 1 + 2 + 16 + 32, 0), ("centre_pawn", eg, 4 + 8, 0), ("centre_pawn", index, 4, 0),
            ("centre_eg", eg, 4, 3), ("centre_eg", eg, 4 + 8 + 2, 6), ("centre_eg", eg, 1 + 2 + 16 + 32, 0),
            ("centre_eg", mg, 4 + 8, 0), ("centre_eg", index, 4 + 8, 0),
            ("king", index, 1, 3), ("king", index, 1 + 2, 3), ("king", index, 2 + 4 + 16, 0), ("king", mg, 1, 0),
            ("knight", index, 4, 3), ("knight", index, 8 + 1, 3), ("knight", index, 4 + 8, 5),
            ("knight", index, 1 + 2 + 16 + 32, 0), ("knight", mg, 4, 0),
            ("bishop", index, 16, 3), ("bishop", index, 32 + 8, 3), ("bishop", index, 16 + 32, 5),
            ("bishop", index, 1 + 2 + 4 + 8, 0), ("bishop", eg, 16, 0),
        ]
        for term, block, entry, expected in cases:
            with self.subTest(term=term, block=block, entry=entry):
                terms = {name: 0.0 for name in development_spsa.TERMS}
                terms[term] = 3.0
                self.assertEqual(development_spsa.block_values(terms)[block][entry], expected)

    def test_entries_round_and_stay_within_the_readers_limits(self):
        mg, eg, index = self.BLOCKS
        cases = [
            ({"king": 1.5}, index, 1, 2), ({"king": 1.49}, index, 1, 1), ({"king": -1.0}, index, 1, 0),
            ({"knight": 3.0}, index, 63, 5), ({"c_pawn": -2.5}, mg, 2, -3),
            ({"centre_pawn": 150.0}, mg, 12, 200), ({"centre_eg": -150.0}, eg, 12, -200),
        ]
        for terms, block, entry, expected in cases:
            with self.subTest(terms=terms):
                self.assertEqual(development_spsa.block_values(terms)[block][entry], expected)

    def test_written_file_changes_only_the_three_blocks(self):
        offsets = spsa.block_offsets()
        inside = {i for block in self.BLOCKS for i in range(offsets[block], offsets[block] + 64)}
        base = spsa.read_base(SHIPPED)
        terms = {"c_pawn": 7.0, "centre_pawn": 9.0, "centre_eg": 5.0, "king": 1.6, "knight": 0.6, "bishop": 1.4}
        lines = development_spsa.development_lines(base, terms)
        self.assertEqual(len(lines), len(base))
        changed = {i for i, (a, b) in enumerate(zip(base, lines)) if a != b}
        self.assertTrue(changed)
        self.assertLessEqual(changed, inside)
        for block in self.BLOCKS:
            with self.subTest(block=block):
                self.assertTrue(any(offsets[block] <= i < offsets[block] + 64 for i in changed))


class LineTerms(unittest.TestCase):
    """The tuners whose terms are single lines (king attack, piece weights)."""
    TOOLS = {"king": king_spsa.TERMS, "piece": piece_spsa.TERMS}

    def test_start_terms_write_the_base_file(self):
        base = spsa.read_base(SHIPPED)
        for tool, terms in self.TOOLS.items():
            with self.subTest(tool=tool):
                self.assertEqual(spsa.line_term_lines(terms, base, spsa.line_term_start(terms, base)), base)

    def test_each_term_sets_its_own_line_and_no_other(self):
        base = spsa.read_base(SHIPPED)
        offsets = dict(spsa.block_offsets())
        lines_seen = set()
        for tool, terms in self.TOOLS.items():
            start = spsa.line_term_start(terms, base)
            for name, (block, entry, unit, low, high) in terms.items():
                with self.subTest(tool=tool, term=name):
                    # Two units inward from the nearer limit changes the line.
                    value = start[name] + 2 * unit if start[name] + 2 * unit <= high else start[name] - 2 * unit
                    lines = spsa.line_term_lines(terms, base, {name: value})
                    changed = [i for i, (a, b) in enumerate(zip(base, lines)) if a != b]
                    self.assertEqual(changed, [offsets[block] + entry])
                    self.assertEqual(int(lines[changed[0]]), spsa.round_half_away(value))
                    lines_seen.add(changed[0])
        # No line is tuned by two terms, in one tool or across both.
        self.assertEqual(len(lines_seen), sum(len(terms) for terms in self.TOOLS.values()))

    def test_values_round_and_stay_within_the_limits(self):
        cases = [("queen_check", 6.5, 7), ("queen_check", 6.49, 6), ("bishop_check", -1.0, 0),
                 ("pressure_slope", -2.5, -20), ("attack_no_queen", 99999.0, 30000), ("attack_horror", -12.5, -13)]
        for name, value, expected in cases:
            with self.subTest(term=name, value=value):
                self.assertEqual(spsa.term_value(king_spsa.TERMS[name], value), expected)

    def test_write_command_sets_the_named_terms(self):
        base = spsa.read_base(SHIPPED)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "values.txt")
            subprocess.run([sys.executable, KING, "--base", SHIPPED, "write", path, "queen_check=9", "rook_pressure=3"],
                           check=True, capture_output=True)
            written = spsa.read_base(path)
            refused = subprocess.run([sys.executable, KING, "write", path, "rook_check=1"], capture_output=True, text=True)
        offsets = dict(spsa.block_offsets())
        changed = {i: int(written[i]) for i, (a, b) in enumerate(zip(base, written)) if a != b}
        self.assertEqual(changed, {offsets[22] + 1: 9, offsets[51] + 2: 3})
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("unknown term", refused.stderr)


if __name__ == "__main__":
    unittest.main()
