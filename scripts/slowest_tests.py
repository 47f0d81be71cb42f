#!/usr/bin/env python3
"""Prints the slowest tests of a ctest JUnit report: slowest_tests.py REPORT.xml [N]."""
import sys
import xml.etree.ElementTree as ET


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        print("slowest_tests.py: cannot read %s: %s" % (path, error), file=sys.stderr)
        return 1
    cases = []
    for case in root.iter("testcase"):
        try:
            seconds = float(case.get("time", "0"))
        except ValueError:
            continue
        failed = case.find("failure") is not None or case.get("status") == "fail"
        cases.append((seconds, case.get("name", "?"), failed))
    cases.sort(reverse=True)
    total = sum(c[0] for c in cases)
    print("Slowest %d of %d tests in %s (%.0f s of test time in all):" % (min(count, len(cases)), len(cases), path, total))
    for seconds, name, failed in cases[:count]:
        print("  %8.1f s  %s%s" % (seconds, name, "  (failed)" if failed else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
