#!/usr/bin/env python3
"""Writes the 32 algorithm routing files and the instrument's actions file.

The routings come from the table the classic voice import uses
(jucevorlakelib/src/Preset/ClassicVoiceConversion.cpp), so a chosen algorithm
and an imported voice of that algorithm route the operators the same way.
Bit d * 6 + s - 1 of the 6-byte matrix connects source operator s (1..6) to
destination d: 0 is the output, 1..6 the operators, 7 spare.

Usage: python3 scripts/make_algorithm_files.py [RESOURCES_FOLDER]
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "jucevorlakelib/src/Preset/ClassicVoiceConversion.cpp"
COUNT = 32


def read_matrices():
    text = TABLE.read_text()
    body = re.search(r"kAlgorithms = \{\{(.*?)\}\};", text, re.S)
    if body is None:
        sys.exit(f"{TABLE}: no kAlgorithms table")
    rows = re.findall(r"\{([^{}]*)\}", body.group(1))
    matrices = [[int(b, 16) for b in re.findall(r"0x([0-9A-Fa-f]{2})", row)] for row in rows]
    if len(matrices) != COUNT or any(len(m) != 6 for m in matrices):
        sys.exit(f"{TABLE}: expected {COUNT} matrices of 6 bytes")
    return matrices


def routing_xml(matrix):
    lines = ["<rootnode>"]
    for dest in range(8):
        sources = [s for s in range(1, 7) if matrix[(dest * 6 + s - 1) // 8] >> ((dest * 6 + s - 1) % 8) & 1]
        if sources:
            lines.append(f'  <dest id="{dest}">' + "".join(f'<src id="{s}"/>' for s in sources) + "</dest>")
    lines.append("</rootnode>")
    return "\n".join(lines) + "\n"


def file_name(number):
    return f"algorithms/algorithm_{number:02d}.xml"


def actions_xml():
    lines = ["<rootnode>", "  <!-- Choosing an algorithm loads its operator routing into the engine's matrix. -->",
             '  <xml_data_loader src="Algorithm" dest="Algorithm Matrix">']
    lines += [f'    <child path="{file_name(n)}"/>' for n in range(1, COUNT + 1)]
    lines += ["  </xml_data_loader>", "</rootnode>"]
    return "\n".join(lines) + "\n"


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "resources"
    (out / "algorithms").mkdir(parents=True, exist_ok=True)
    for number, matrix in enumerate(read_matrices(), start=1):
        (out / file_name(number)).write_text(routing_xml(matrix))
    (out / "KYV V_actions.xml").write_text(actions_xml())


if __name__ == "__main__":
    main()
