#!/usr/bin/env python3
"""Writes a parameter file into the compiled defaults of eval/defaults*.cpp,
for every block whose compiled defaults are the shipped lines themselves (the
long authored and tuned blocks, and the authored parts of blocks 14 and 38).
Each array gets what the engine holds after reading the file: plain blocks
line for line, pair blocks split into their two tables, half square tables
and mirrored tables mirrored onto files e..h as the reader mirrors them. Only
the numbers of an initialiser change; its layout and comments stay.

Block 28 also fills the twelve piece-square base tables Pst*Mg/Eg, expanded
from its half tables: the engine's packed tables are built from the compiled
base tables before the file is read, so they are what it plays with. The
rook endgame base table is compiled all 0 and stays so: a file whose rook
endgame half table is not all 0 is refused.

The blocks whose compiled defaults are plain fallback values (factors at
their neutral values, the short tables of fixed defaults), those the reader
clears or replaces, and those no term reads are left alone: a tuned file
changes them in values.txt only.

Usage: tools/values_defaults.py VALUES_FILE [EVAL_DIR]   (default eval/)
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spsa import block_offsets, read_base  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCES = ["defaults.cpp", "defaults_material.cpp"]

# The segments whose compiled defaults mirror the file: (block, first line
# within the block, lines, array, layout, first flat entry of the array).
# Layouts: "plain" line i is entry i; "pairs" lines alternate between the
# array's two rows; "half" is a 32-line half square table (files a-d, square
# order) mirrored onto files h-e; "mirrored" writes entry i and entry i ^ 7.
SEGMENTS = (
    [
        (1, 0, 8, "DerivedParamsA", "plain", 0),
        # 74..80 and 107..115 are plain fallbacks (factors 128 over 256).
        (14, 0, 74, "EvalParamsD", "plain", 0),
        (14, 81, 26, "EvalParamsD", "plain", 81),
        (22, 0, 32, "EvalCurveB", "plain", 0),
        (23, 0, 32, "EvalCurveC", "plain", 0),
        (25, 0, 512, "ShelterCodeTable", "plain", 0),
        (26, 0, 51, "PawnParams", "plain", 0),
        (28, 0, 424, "PieceSquareParams", "plain", 0),
        (37, 0, 64, "ShelterPenaltyTable", "plain", 0),
        # 27..34, the lone knight's distance terms, are plain fallbacks.
        (38, 0, 27, "EvalParamsN", "plain", 0),
        (42, 0, 1521, "RookEndingFiles", "plain", 0),
        (44, 0, 1368, "EndgameClassTable", "plain", 0),
        (45, 0, 192, "KingDistanceClass", "plain", 0),
        (46, 0, 64, "DevelopmentPawnsMg", "plain", 0),
        (48, 0, 64, "DevelopmentPawnsEg", "plain", 0),
    ]
    + [(67, 32 * t, 32, "HalfSquareTables", "half", 64 * t) for t in range(20)]
    + [
        (68, 0, 18, "PackPairs9", "pairs", 0),
        (69, 0, 34, "PackPairs17", "pairs", 0),
        (70, 0, 4, "MirroredFileTables", "mirrored", 0),
        (70, 4, 4, "MirroredFileTables", "mirrored", 8),
    ]
    + [(70, 8 + 64 * t, 64, "MirroredTables64", "mirrored", 64 * t) for t in range(10)]
    + [
        (70, 648, 4, "MirroredFileTables", "mirrored", 16),
        (70, 652, 4, "MirroredFileTables", "mirrored", 24),
        (74, 0, 16, "QueenShelterEg", "plain", 0),
        (77, 0, 64, "DevelopmentIndex", "plain", 0),
        (82, 0, 144, "WeakPawnKing", "plain", 0),
    ]
)

PST_HEAD = 8 + 32  # the head and the king-centre table come before the half tables
# Block 28's half tables in file order, by the base table each one fills.
HALF_TABLES = ["PstKnightMg", "PstKnightEg", "PstKingMg", "PstKingEg", "PstBishopMg", "PstBishopEg",
               "PstRookMg", "PstRookEg", "PstQueenMg", "PstQueenEg", "PstPawnMg", "PstPawnEg"]
FIXED_ZERO = "PstRookEg"


def file_lines(block, first, count, lines):
    """The values of a block's lines first..first + count - 1."""
    start = block_offsets()[block] + first
    return [int(x) for x in lines[start:start + count]]


def read_into(flat, offset, layout, values):
    """Puts values into the flat array as the engine's reader does."""
    if layout == "plain":
        flat[offset:offset + len(values)] = values
    elif layout == "pairs":
        n = len(values) // 2
        flat[offset:offset + n] = values[0::2]
        flat[offset + n:offset + 2 * n] = values[1::2]
    elif layout == "half":
        squares = [s for s in range(64) if (s & 7) < 4]
        for square, value in zip(squares, values):
            flat[offset + square] = flat[offset + (square ^ 7)] = value
    elif layout == "mirrored":
        for i, value in enumerate(values):
            flat[offset + i] = flat[offset + (i ^ 7)] = value
    else:
        raise ValueError(layout)


def written_lines(flat, offset, layout, count):
    """The lines the engine writes for a segment of the flat array."""
    if layout in ("plain", "mirrored"):
        return flat[offset:offset + count]
    if layout == "pairs":
        n = count // 2
        return [v for pair in zip(flat[offset:offset + n], flat[offset + n:offset + 2 * n]) for v in pair]
    if layout == "half":
        return [flat[offset + s] for s in range(64) if (s & 7) < 4]
    raise ValueError(layout)


def expand(half):
    """A half table (file a ranks 1..8, then b, c, d) as a BLACK-view base
    table: (file f, rank r) goes to squares (7 - r) * 8 + f and its mirror."""
    base = [0] * 64
    for f in range(4):
        for r in range(8):
            base[(7 - r) * 8 + f] = base[(7 - r) * 8 + 7 - f] = half[f * 8 + r]
    return base


# ---------------------------------------------------------------------------
# Initialisers in the source

NUMBER = re.compile(r"-?\d+")


class Initialiser:
    """One array's initialiser in a source text: its flat numbers and where
    its body lies."""

    def __init__(self, text, name):
        match = re.search(r"\bint(?:16|32)_t " + name + r"((?:\[\d+\])+) = \{", text)
        if not match:
            raise LookupError(name)
        self.size = 1
        for dim in re.findall(r"\d+", match.group(1)):
            self.size *= int(dim)
        self.start = match.end()
        self.end = self._closing_brace(text, self.start)
        self.text_body = text[self.start:self.end]
        self.numbers = [int(n) for code, _ in self._lines(self.text_body) for n in NUMBER.findall(code)]
        if self.numbers and len(self.numbers) != self.size:
            raise SystemExit(f"{name}: {len(self.numbers)} numbers in an initialiser of {self.size}")
        self.flat = self.numbers or [0] * self.size

    @staticmethod
    def _lines(body):
        """Each line of a body split into its code and its comment."""
        for line in body.split("\n"):
            cut = line.find("//")
            yield (line, "") if cut < 0 else (line[:cut], line[cut:])

    @classmethod
    def _closing_brace(cls, text, start):
        depth, position = 1, start
        for code, comment in cls._lines(text[start:]):
            for i, c in enumerate(code):
                depth += (c == "{") - (c == "}")
                if depth == 0:
                    return position + i
            position += len(code) + len(comment) + 1
        raise SystemExit("an initialiser without its closing brace")

    def body(self):
        """The body with the flat values in place of its numbers; an empty
        body stays empty while all values are 0, else gets rows of eight."""
        if not self.numbers:
            if not any(self.flat):
                return ""
            rows = [self.flat[i:i + 8] for i in range(0, self.size, 8)]
            return "\n" + "".join("    " + ", ".join(map(str, row)) + ",\n" for row in rows)
        it = iter(self.flat)
        out = []
        for code, comment in self._lines(self.text_body):
            out.append(NUMBER.sub(lambda _: str(next(it)), code) + comment)
        return "\n".join(out)


def load_sources(eval_dir):
    """The texts of the defaults sources and the initialiser of every array
    the writer fills, by name: (file, Initialiser)."""
    texts = {}
    for name in SOURCES:
        with open(os.path.join(eval_dir, name)) as f:
            texts[name] = f.read()
    arrays = {}
    for array in sorted({s[3] for s in SEGMENTS} | set(HALF_TABLES)):
        for source, text in texts.items():
            try:
                found = Initialiser(text, array)
            except LookupError:
                continue
            arrays[array] = (source, found)
            break
        else:
            raise SystemExit(f"{eval_dir}: no initialiser of {array}")
    return texts, arrays


def compiled_lines(eval_dir):
    """The file lines the compiled defaults stand for, by 0-based line number
    of the parameter file, for every line the writer covers."""
    _, arrays = load_sources(eval_dir)
    offsets = block_offsets()
    out = {}
    for block, first, count, array, layout, offset in SEGMENTS:
        values = written_lines(arrays[array][1].flat, offset, layout, count)
        for i, value in enumerate(values):
            out[offsets[block] + first + i] = value
    return out


def write_defaults(values_path, eval_dir):
    """Rewrites the covered initialisers under eval_dir from the parameter file."""
    lines = read_base(values_path)
    texts, arrays = load_sources(eval_dir)
    for block, first, count, array, layout, offset in SEGMENTS:
        read_into(arrays[array][1].flat, offset, layout, file_lines(block, first, count, lines))

    params = file_lines(28, 0, 424, lines)
    for t, name in enumerate(HALF_TABLES):
        half = params[PST_HEAD + 32 * t:PST_HEAD + 32 * (t + 1)]
        if name == FIXED_ZERO:
            if any(half):
                raise SystemExit(f"the rook endgame half table must stay 0: {half}")
            continue
        arrays[name][1].flat = expand(half)

    # Later bodies first, so that the earlier positions in a text stay valid.
    for source in texts:
        found = sorted((init for src, init in arrays.values() if src == source), key=lambda i: -i.start)
        text = texts[source]
        for init in found:
            text = text[:init.start] + init.body() + text[init.end:]
        if text != texts[source]:
            with open(os.path.join(eval_dir, source), "w") as f:
                f.write(text)


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__.strip().splitlines()[-1])
    eval_dir = sys.argv[2] if len(sys.argv) == 3 else os.path.join(ROOT, "eval")
    write_defaults(sys.argv[1], eval_dir)
    print(f"{eval_dir}: the compiled defaults of {sys.argv[1]} written")


if __name__ == "__main__":
    main()
