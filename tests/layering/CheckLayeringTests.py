#!/usr/bin/env python3
"""The layering check itself, on two small trees: one with upward includes
(by root path and through a library's own include folder), one with only
downward ones. A checker that passes everything would pass the real tree too."""
import importlib.util
import io
import os
import sys
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-layering.py")
spec = importlib.util.spec_from_file_location("check_layering", SCRIPT)
check_layering = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layering)


def run(tree):
    out, err = io.StringIO(), io.StringIO()
    with redirect_stdout(out), redirect_stderr(err):
        code = check_layering.main(["check-layering.py", os.path.join(HERE, "fixtures", tree)])
    return code, err.getvalue()


class CheckLayeringTests(unittest.TestCase):
    def test_upward_includes_fail_and_are_named(self):
        code, report = run("upward")
        self.assertEqual(code, 1)
        self.assertIn("engine/Voice.cpp:2: engine includes wrapperlib/src/VST3/Controller.h", report)
        self.assertIn("jucevorlakelib/src/Preset/Manager.cpp:2: jucevorlakelib includes "
                      "wrapperlib/src/VST3/Controller.h", report)
        self.assertIn("2 upward include(s)", report)

    def test_downward_and_sibling_includes_pass(self):
        code, report = run("clean")
        self.assertEqual(code, 0, report)
        self.assertEqual(report, "")


if __name__ == "__main__":
    unittest.main()
