"""The parameter files written by the prune-statistics merge and the
king-zone tuner: the merge sums each cell's pair of counts from every input
and leaves every other line of the first input as it was; pooling gives an
unseen cell its to-square group's rate and leaves a well-counted cell at its
own; the zone terms expand into the codes they describe and no others.

Run: python3 test_tuning_files.py
"""

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
import prune_merge  # noqa: E402
import spsa  # noqa: E402
import zone_spsa  # noqa: E402

SHIPPED = os.path.join(HERE, "..", "values.txt")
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


if __name__ == "__main__":
    unittest.main()
