"""The 32 operator routings of the classic algorithms, read from the table the
classic voice import uses (jucevorlakelib/src/Preset/ClassicVoiceConversion.cpp),
so that every generator that needs a routing (the algorithm files, the factory
bank, the description's default matrix) takes it from that one table.

A routing is the 6-byte "Algorithm Matrix" block: bit d * 6 + s - 1 connects
source operator s (1..6) to destination d (0 the output, 1..6 the operators),
least significant bit first.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "jucevorlakelib/src/Preset/ClassicVoiceConversion.cpp"
COUNT = 32
OPERATORS = 6
SIZE = 6


def read_matrices():
    """The routings of algorithms 1 .. 32 in order, each a bytes of SIZE."""
    text = TABLE.read_text()
    body = re.search(r"kAlgorithms = \{\{(.*?)\}\};", text, re.S)
    if body is None:
        sys.exit(f"{TABLE}: no kAlgorithms table")
    rows = re.findall(r"\{([^{}]*)\}", body.group(1))
    matrices = [bytes(int(b, 16) for b in re.findall(r"0x([0-9A-Fa-f]{2})", row)) for row in rows]
    if len(matrices) != COUNT or any(len(m) != SIZE for m in matrices):
        sys.exit(f"{TABLE}: expected {COUNT} matrices of {SIZE} bytes")
    return matrices


def matrix(number):
    """The routing of algorithm number (1 .. 32)."""
    return read_matrices()[number - 1]


def connected(block, dest, source):
    """True when operator source feeds dest (0 the output) in the block."""
    bit = dest * OPERATORS + source - 1
    return bool(block[bit // 8] >> (bit % 8) & 1)


def carriers(block):
    return [s for s in range(1, OPERATORS + 1) if connected(block, 0, s)]
