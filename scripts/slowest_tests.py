#!/usr/bin/env python3
"""Prints the slowest tests of ctest JUnit reports:
slowest_tests.py [--top N] REPORT.xml...  (the reports of one test tree)."""
import argparse
import os
import sys
import xml.etree.ElementTree as ET


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", type=int, default=15)
    parser.add_argument("reports", nargs="+")
    args = parser.parse_args()
    cases = []
    for path in args.reports:
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as error:
            print("slowest_tests.py: cannot read %s: %s" % (path, error), file=sys.stderr)
            return 1
        for case in root.iter("testcase"):
            try:
                seconds = float(case.get("time", "0"))
            except ValueError:
                continue
            failed = case.find("failure") is not None or case.get("status") == "fail"
            cases.append((seconds, case.get("name", "?"), failed))
    cases.sort(reverse=True)
    total = sum(c[0] for c in cases)
    count = args.top
    tree = os.path.dirname(os.path.abspath(args.reports[0]))
    print("Slowest %d of %d tests in %s (%.0f s of test time in all):" % (min(count, len(cases)), len(cases), tree, total))
    for seconds, name, failed in cases[:count]:
        print("  %8.1f s  %s%s" % (seconds, name, "  (failed)" if failed else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
