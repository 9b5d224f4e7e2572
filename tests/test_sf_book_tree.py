"""The grower of the shipped book's lines (tools/book/sf_book_tree.py) with a
stand-in judge: a small UCI program whose scores are a fixed function of the
position and the move. Checked on short runs: the first move only among the
four chosen ones, every book move within the margin of the judge's best and
kept only if a one-line search does not score it too low, a choice
wherever the judge has two good moves that pass (also where a line goes on
along the best move alone), the tail's own margin and its side lines of a
few plies, lines that reach the asked length, a second run that takes every
search from the cache and writes the same text, and that text read by the
book maker.

Run: python3 test_sf_book_tree.py [--maker PATH]
"""

import collections
import os
import runpy
import subprocess
import sys
import tempfile
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.join(HERE, "..", "tools", "book", "sf_book_tree.py")
sys.path.insert(0, os.path.join(HERE, "..", "tools", "book"))
from games_to_text import START, Board  # noqa: E402

# "--maker PATH" names crv_make_book; without it the maker's test is skipped.
MAKER = None
if "--maker" in sys.argv:
    at = sys.argv.index("--maker")
    MAKER = os.path.abspath(sys.argv[at + 1])
    del sys.argv[at:at + 2]

FIRST_MOVES = {"e2e4", "d2d4", "c2c4", "g1f3"}

# The stand-in judge. Its moves are pawn pushes and knight moves from the
# home squares, which in the first plies never give or meet a check, so each
# is legal. A move's score is a hash of the position and the move; from the
# start position every move but the four first moves scores far above them.
# As a real engine's, a search of one line can score a move lower than a
# search of several lines did: past the first move, one move in four loses 60
# there. It prints the asked number of lines at the asked depth (and a
# shallower line that must not count), and logs every search to
# $FAKE_JUDGE_LOG.
FAKE_JUDGE = r'''
import hashlib
import os
import runpy
import sys

START_KEY = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"
FIRST = ("e2e4", "d2d4", "c2c4", "g1f3")


def moves(fen):
    placement, side = fen.split()[:2]
    board = {}
    for row, text in enumerate(placement.split("/")):
        col = 0
        for c in text:
            if c.isdigit():
                col += int(c)
            else:
                board[(col, 7 - row)] = c
                col += 1
    white = side == "w"
    pawn, knight, step, home = ("P", "N", 1, 1) if white else ("p", "n", -1, 6)
    found = []
    for (col, row), piece in sorted(board.items()):
        name = "abcdefgh"[col]
        if piece == pawn and (col, row + step) not in board:
            found.append(f"{name}{row + 1}{name}{row + step + 1}")
            if row == home and (col, row + 2 * step) not in board:
                found.append(f"{name}{row + 1}{name}{row + 2 * step + 1}")
        if piece == knight and row == (0 if white else 7):
            for to in (col - 1, col + 1):
                if 0 <= to < 8 and (to, row + 2 * step) not in board:
                    found.append(f"{name}{row + 1}{'abcdefgh'[to]}{row + 2 * step + 1}")
    return found


def scores(fen):
    key = " ".join(fen.split()[:2])
    result = {}
    for move in moves(fen):
        value = int(hashlib.md5(f"{key} {move}".encode()).hexdigest(), 16) % 201 - 100
        if key == START_KEY:
            value = value % 10 if move in FIRST else 200 + value
        result[move] = value
    return result


def alone(fen):
    """The scores of searches of one line."""
    key = " ".join(fen.split()[:2])
    result = scores(fen)
    if key == START_KEY:
        return result
    for move in result:
        if int(hashlib.md5(f"{key} {move} alone".encode()).hexdigest(), 16) % 4 == 0:
            result[move] -= 60
    return result


def main():
    fen, lines = None, 1
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "uci":
            print("id name fake judge")
            print("option name MultiPV type spin default 1 min 1 max 500")
            print("uciok", flush=True)
        elif words[0] == "isready":
            print("readyok", flush=True)
        elif words[:3] == ["setoption", "name", "MultiPV"]:
            lines = int(words[4])
        elif words[:2] == ["position", "fen"]:
            fen = " ".join(words[2:8])
        elif words[0] == "go":
            depth = int(words[words.index("depth") + 1])
            only = words[words.index("searchmoves") + 1:] if "searchmoves" in words else None
            judged = alone(fen) if lines == 1 else scores(fen)
            found = {m: s for m, s in judged.items() if only is None or m in only}
            ranked = sorted(found, key=lambda m: (-found[m], m))[:lines]
            with open(os.environ["FAKE_JUDGE_LOG"], "a") as log:
                log.write(f"{fen}|{lines}|{' '.join(only or ())}\n")
            print(f"info depth {depth - 1} multipv 1 score cp 900 nodes 5 pv {ranked[-1]}")
            for number, move in enumerate(ranked, 1):
                print(f"info depth {depth} seldepth {depth} multipv {number} score cp {found[move]} "
                      f"nodes 10 pv {move}")
            print(f"bestmove {ranked[0]}", flush=True)
        elif words[0] == "quit":
            break


if __name__ == "__main__":
    main()
'''


def load_judge(folder):
    path = os.path.join(folder, "fake_judge.py")
    with open(path, "w") as f:
        f.write(f"#!{sys.executable}\n{FAKE_JUDGE}")
    os.chmod(path, 0o755)
    # The judge's own functions, run in this process to know its scores.
    return path, types.SimpleNamespace(**runpy.run_path(path))


def read_book(path):
    """{position key: (fen, {move: (lo, hi)})} of the text crv_make_book reads."""
    book = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fen, moves = line.split(" | ")
            entries = {}
            for entry in moves.split(";"):
                move, lo, hi = entry.split()
                entries[move] = (int(lo), int(hi))
            book[Board(fen).key()] = (fen, entries)
    return book


def plies_from_start(book):
    """{key: the fewest plies that reach it through book moves}."""
    ply = {Board(START).key(): 0}
    queue = collections.deque([Board(START).key()])
    while queue:
        key = queue.popleft()
        if key not in book:
            continue
        fen, moves = book[key]
        for move in moves:
            board = Board(fen)
            board.play(move)
            if board.key() not in ply:
                ply[board.key()] = ply[key] + 1
                queue.append(board.key())
    return ply


class BookTree(unittest.TestCase):
    PLIES, MARGIN, BRANCH, EARLY, CHECK = 6, 12, 2, 3, 50

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.engine, cls.judge = load_judge(cls.work.name)
        cls.log = os.path.join(cls.work.name, "searches.log")

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def setUp(self):
        if os.path.exists(self.log):
            os.remove(self.log)

    def grow(self, out, width, *more):
        run = subprocess.run([sys.executable, TREE, "--engine", self.engine, "--depth", "9", *more,
                              "--plies", str(self.PLIES), "--width", str(width), "--margin", str(self.MARGIN),
                              "--branch", str(self.BRANCH), "--early-branch", str(self.EARLY), "--check", str(self.CHECK),
                              "--jobs", "2", "--stat", "10", out],
                             capture_output=True, text=True, timeout=60,
                             env=dict(os.environ, FAKE_JUDGE_LOG=self.log))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return read_book(os.path.join(out, "book.txt"))

    def searches(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def expected_moves(self, fen, ply, margin):
        """The moves a position must keep: among the lines it was searched
        with, those within the margin of the best, less those the check of a
        one-line search drops; failing all, the one-line best."""
        only = FIRST_MOVES if ply == 0 else None
        scores = {m: v for m, v in self.judge.scores(fen).items() if only is None or m in only}
        alone = {m: v for m, v in self.judge.alone(fen).items() if only is None or m in only}
        keep = len(FIRST_MOVES) if ply == 0 else self.EARLY if ply < 4 else self.BRANCH
        ranked = sorted(scores, key=lambda m: (-scores[m], m))[:keep]
        good = [m for m in ranked if scores[m] >= scores[ranked[0]] - margin]
        top = max(alone.values())
        passed = {m for m in good if top - alone[m] <= self.CHECK}
        return passed or {min(alone, key=lambda m: (-alone[m], m))}, set(good) - passed

    def check_choices(self, book, tail_margin=None):
        """Every position keeps exactly the moves within the margin of the
        judge's best that the one-line check lets through, so two good moves
        give a choice unless the check drops one. With a tail margin, every
        position past the first move is in the tail."""
        ply = plies_from_start(book)
        chosen = dropped = 0
        for key, (fen, moves) in book.items():
            margin = self.MARGIN if tail_margin is None or ply[key] == 0 else tail_margin
            expected, checked_out = self.expected_moves(fen, ply[key], margin)
            self.assertEqual(set(moves), expected, fen)
            chosen += len(moves) > 1
            dropped += len(checked_out) > 0
        self.assertGreater(chosen, len(book) // 4)
        self.assertLess(chosen, len(book))   # the fixture has positions with one good move too
        self.assertGreater(dropped, 0)        # and moves the check drops
        return ply

    def best_move(self, fen, moves):
        scores = self.judge.scores(fen)
        return min(moves, key=lambda m: (-scores[m], m))

    def check_lines_reach(self, book, ply, keys=None):
        """The best move of every book position (of `keys`) short of the last
        ply leads to another book position; none lies deeper."""
        self.assertEqual(max(ply[key] for key in book), self.PLIES - 1)
        for key in keys or book:
            fen, moves = book[key]
            if ply[key] < self.PLIES - 1:
                board = Board(fen)
                board.play(self.best_move(fen, moves) if ply[key] else "e2e4")
                self.assertIn(board.key(), book, f"{fen}: the line stops")

    def test_branching_tree_cached_and_read_by_the_maker(self):
        out = os.path.join(self.work.name, "wide")
        book = self.grow(out, 8)
        searched = self.searches()
        # Each position: one search of several lines to choose, one of a
        # single line to check, and one of each kept move the check did not
        # score already.
        lines = collections.Counter(int(s.split("|")[1]) for s in searched)
        self.assertEqual(sum(n for k, n in lines.items() if k > 1), len(book))
        self.assertEqual(sum(1 for s in searched if s.split("|")[1] == "1" and len(s.split("|")[2].split()) != 1),
                         len(book))
        ply = self.check_choices(book)
        self.check_lines_reach(book, ply)
        # Even statistics: the kill mode keeps every book move.
        self.assertEqual({lohi for _, moves in book.values() for lohi in moves.values()}, {(10, 10)})

        # 2. A second run takes every search from the cache and writes the same book.
        with open(os.path.join(out, "book.txt"), "rb") as f:
            first = f.read()
        self.grow(out, 8)
        self.assertEqual(self.searches(), searched)
        with open(os.path.join(out, "book.txt"), "rb") as f:
            self.assertEqual(f.read(), first)

        # 3. The book maker takes the text as it is.
        if MAKER is None:
            self.skipTest("needs --maker PATH")
        target = os.path.join(out, "Book.crv")
        run = subprocess.run([MAKER, os.path.join(out, "book.txt"), target], capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn(f"{len(book)} positions written", run.stdout)

    def test_narrow_tree_keeps_choices_off_the_line(self):
        # Width 1: past the first move every line goes on along the judge's
        # best move alone, and its other good moves still are book moves.
        book = self.grow(os.path.join(self.work.name, "narrow"), 1)
        ply = self.check_choices(book)
        self.check_lines_reach(book, ply)
        self.assertEqual(len(book), 1 + 4 * (self.PLIES - 1))
        for key, (fen, moves) in book.items():
            following = []
            for move in moves:
                board = Board(fen)
                board.play(move)
                following += [board.key()] if board.key() in book else []
            self.assertEqual(len(following), 4 if ply[key] == 0 else 0 if ply[key] == self.PLIES - 1 else 1, fen)

    def test_tail_choices_within_the_tail_margin_and_short_side_lines(self):
        # Width 1 puts every position past the first move in the tail: its
        # choices come within the tail margin, its best moves make full
        # lines, and its other book moves open side lines of two plies.
        book = self.grow(os.path.join(self.work.name, "side"), 1, "--tail-margin", "6", "--side-plies", "2")
        ply = self.check_choices(book, tail_margin=6)
        # 1. The full lines: from each first move along the best moves.
        full = set()
        for first in FIRST_MOVES:
            board = Board(START)
            board.play(first)
            while board.key() in book and board.key() not in full:
                full.add(board.key())
                fen, moves = book[board.key()]
                board = Board(fen)
                board.play(self.best_move(fen, moves))
        self.check_lines_reach(book, ply, full)
        # 2. How far off a full line each position lies: side lines run two
        # plies along the best moves and no further.
        off = {key: 0 for key in full}
        off[Board(START).key()] = 0
        for key in sorted(book, key=lambda k: ply[k]):
            fen, moves = book[key]
            self.assertIn(key, off, f"{fen}: not on a full or side line")
            for move in moves:
                board = Board(fen)
                board.play(move)
                if board.key() in book and board.key() not in full:
                    off[board.key()] = min(off.get(board.key(), 99), off[key] + 1)
        self.assertEqual(max(off.values()), 2)
        for key, (fen, moves) in book.items():
            if off[key] == 1 and ply[key] < self.PLIES - 1:
                board = Board(fen)
                board.play(self.best_move(fen, moves))
                self.assertIn(board.key(), book, f"{fen}: the side line stops")


if __name__ == "__main__":
    unittest.main()
