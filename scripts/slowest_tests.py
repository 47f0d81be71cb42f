#!/usr/bin/env python3
"""Prints the slowest tests of ctest JUnit reports, then the output of each
failed test from its first failure (a run's log is often read from its end):
slowest_tests.py [--top N] [--failed-lines N] REPORT.xml...  (one test tree)."""
import argparse
import os
import sys
import xml.etree.ElementTree as ET


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", type=int, default=15)
    parser.add_argument("--failed-lines", type=int, default=40)
    parser.add_argument("reports", nargs="+")
    args = parser.parse_args()
    cases = []
    failures = []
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
            if failed and args.failed_lines > 0:
                output = (case.findtext("system-out") or "").rstrip().splitlines()
                # A test program's first failure message, with what follows it,
                # or else the end of the output.
                first = next((i for i, line in enumerate(output) if "Failure" in line or "error:" in line), None)
                shown = output[first:first + args.failed_lines] if first is not None else output[-args.failed_lines:]
                failures.append((case.get("name", "?"), shown))
    cases.sort(reverse=True)
    total = sum(c[0] for c in cases)
    count = args.top
    tree = os.path.dirname(os.path.abspath(args.reports[0]))
    print("Slowest %d of %d tests in %s (%.0f s of test time in all):" % (min(count, len(cases)), len(cases), tree, total))
    for seconds, name, failed in cases[:count]:
        print("  %8.1f s  %s%s" % (seconds, name, "  (failed)" if failed else ""))
    for name, shown in failures:
        print("Output of the failed test %s (%d lines):" % (name, len(shown)))
        for line in shown:
            print("  | " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
