#!/usr/bin/env python3
"""The user manual's converter (scripts/make_manual.py): what each kind of
Markdown the README uses turns into, the anchors the Help menu's links name,
the pictures copied beside the page, and the READMEs it refuses with an error
that names the file and the fault, leaving the page it wrote before."""
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "make_manual.py")
spec = importlib.util.spec_from_file_location("make_manual", SCRIPT)
make_manual = importlib.util.module_from_spec(spec)
spec.loader.exec_module(make_manual)


class ConvertTests(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.source = os.path.join(self.folder.name, "tree")
        os.makedirs(os.path.join(self.source, "docs"))
        with open(os.path.join(self.source, "docs", "shot.png"), "wb") as f:
            f.write(b"\x89PNG picture")

    def tearDown(self):
        self.folder.cleanup()

    def body(self, markdown):
        page, _ = make_manual.convert(markdown, self.source)
        return page[page.index("<body>") + 7:page.index("</body>")].strip()

    def test_blocks_and_running_text(self):
        cases = [
            ("# KYV V\n\nText.", '<h1 id="kyv-v">KYV V</h1>\n<p>Text.</p>'),
            ("## What it does, and `how`", '<h2 id="what-it-does-and-how">What it does, and <code>how</code></h2>'),
            ("one\ntwo\n\nthree", "<p>one\ntwo</p>\n<p>three</p>"),
            ("Run\n\n    bash run.sh <OUT>\n    next\n\nDone", "<p>Run</p>\n<pre><code>bash run.sh &lt;OUT&gt;\nnext\n"
             "</code></pre>\n<p>Done</p>"),
            ("```sh\na && b\n```", "<pre><code>a &amp;&amp; b\n</code></pre>"),
            ("- a\n  more\n- b", "<ul>\n<li>a\nmore</li>\n<li>b</li>\n</ul>"),
            ("- a\n  - inner\n- b", "<ul>\n<li>a\n<ul>\n<li>inner</li>\n</ul></li>\n<li>b</li>\n</ul>"),
            ("1. first\n2. second", "<ol>\n<li>first</li>\n<li>second</li>\n</ol>"),
            ("3. third", '<ol start="3">\n<li>third</li>\n</ol>'),
            ("| A | B |\n|---|--:|\n| `x|y` | 2 |",
             '<table>\n<thead><tr><th>A</th><th style="text-align: right">B</th></tr></thead>\n<tbody>\n'
             '<tr><td><code>x|y</code></td><td style="text-align: right">2</td></tr>\n</tbody>\n</table>'),
            ("> quoted", "<blockquote>\n<p>quoted</p>\n</blockquote>"),
            ("---", "<hr>"),
            # A code span that a line break splits, as the README wraps them.
            ("the `KYV\nV_Log` file", "<p>the <code>KYV\nV_Log</code> file</p>"),
            ("**Slot**: *one* of _three_", "<p><strong>Slot</strong>: <em>one</em> of <em>three</em></p>"),
            ("KYV_PROGRAMDATA_DIR and a_b_c", "<p>KYV_PROGRAMDATA_DIR and a_b_c</p>"),
            ("a < b & \"c\"", '<p>a &lt; b &amp; "c"</p>'),
            ("[site](https://kyv.example/x) and <https://kyv.example/y>",
             '<p><a href="https://kyv.example/x">site</a> and '
             '<a href="https://kyv.example/y">https://kyv.example/y</a></p>'),
            ("see [the editor](#the-editor)", '<p>see <a href="#the-editor">the editor</a></p>'),
            # The tree's own parts are left out, and comment lines with them.
            ("Use it.\n\n<!-- manual: skip -->\n## Build\n\nSee [the guide](docs/DEVELOPING.md).\n"
             "<!-- manual: end -->\n\n<!-- a note -->\nPlay.", "<p>Use it.</p>\n<p>Play.</p>"),
            ("![The editor](docs/shot.png)", '<p><img src="docs/shot.png" alt="The editor"></p>'),
            ("line one  \nline two", "<p>line one<br>\nline two</p>"),
            ("\\*not emphasis\\*", "<p>*not emphasis*</p>"),
        ]
        for markdown, expected in cases:
            with self.subTest(markdown=markdown):
                self.assertEqual(self.body(markdown), expected)

    def test_repeated_headings_get_anchors_of_their_own_and_the_contents_name_them(self):
        page, _ = make_manual.convert("# T\n\nIntro\n\n## Notes\n\n## Notes\n\n### Deep", self.source)
        self.assertIn('<h2 id="notes">Notes</h2>', page)
        self.assertIn('<h2 id="notes-1">Notes</h2>', page)
        self.assertIn('<h3 id="deep">Deep</h3>', page)
        self.assertIn("<title>T</title>", page)
        contents = page[page.index("<nav>"):page.index("</nav>")]
        self.assertIn('<a href="#notes">Notes</a>', contents)
        self.assertIn('<a href="#notes-1">Notes</a>', contents)
        self.assertLess(page.index("Intro"), page.index("<nav>"), "the contents follow the introduction")

    def test_refused_pictures_name_what_is_wrong(self):
        with open(os.path.join(self.folder.name, "decoy.png"), "wb") as f:
            f.write(b"decoy")
        cases = [("![x](docs/missing.png)", "the picture docs/missing.png does not exist"),
                 ("![x](../decoy.png)", "the picture ../decoy.png is outside the source tree"),
                 ("![x](/etc/hostname)", "the picture /etc/hostname is outside the source tree"),
                 ("[x](../decoy.png)", "the link ../decoy.png is outside the source tree"),
                 # The bundle carries no other file of the tree: the reader would find nothing.
                 ("see [the guide](docs/DEVELOPING.md#fuzzing)",
                  "the link docs/DEVELOPING.md#fuzzing names a file the manual does not carry"),
                 ("a\n<!-- manual: skip -->\nb", "line 2: <!-- manual: skip --> is never ended by <!-- manual: end -->"),
                 ("a\n<!-- manual: end -->", "line 2: <!-- manual: end --> without a <!-- manual: skip --> before it"),
                 ("<!-- manual: skip -->\n<!-- manual: skip -->",
                  "line 2: <!-- manual: skip --> inside the part skipped from line 1")]
        for markdown, message in cases:
            with self.subTest(markdown=markdown):
                with self.assertRaises(make_manual.ManualError) as raised:
                    make_manual.convert(markdown, self.source)
                self.assertEqual(str(raised.exception), message)


class TreeManualTests(unittest.TestCase):
    """The manual the build makes from the tree's own README: the user's part
    only, with nothing that leads to a file the bundle lacks."""

    def test_the_readme_makes_a_manual_without_the_tree_s_parts(self):
        root = os.path.normpath(os.path.join(HERE, "..", ".."))
        with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
            page, images = make_manual.convert(f.read(), root)
        for heading in ("Build", "Install", "Uninstall"):
            self.assertNotIn(">%s</h2>" % heading, page)
        for text in ("DEVELOPING", "scripts/", "README"):
            self.assertNotIn(text, page)
        # What the Help menu opens: the FAQ's section is there.
        self.assertIn('<h2 id="troubleshooting">', page)
        # Every address the page names is a picture it carries, one of its
        # own sections or a page on the web.
        anchors = set(re.findall(r' id="([^"]+)"', page))
        for target in re.findall(r'(?:href|src)="([^"]+)"', page):
            with self.subTest(target=target):
                if target.startswith("#"):
                    self.assertIn(target[1:], anchors)
                elif not re.match(r"^(https?|mailto):", target):
                    self.assertIn(target, images)


class CommandTests(unittest.TestCase):
    """The command as the build runs it: the page and its pictures in the
    output folder; a README it refuses leaves the page made before."""

    def run_script(self, readme, out):
        return subprocess.run([sys.executable, SCRIPT, readme, out], capture_output=True, text=True)

    def test_writes_the_page_and_copies_its_pictures(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "tree")
            os.makedirs(os.path.join(source, "docs"))
            with open(os.path.join(source, "docs", "shot.png"), "wb") as f:
                f.write(b"\x89PNG bytes")
            readme = os.path.join(source, "README.md")
            with open(readme, "w", encoding="utf-8") as f:
                f.write("# KYV V\n\n![Shot](docs/shot.png)\n\n## Use it\n\nText.\n")
            out = os.path.join(folder, "bundle", "manual")
            run = self.run_script(readme, out)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
                page = f.read()
            self.assertTrue(page.startswith("<!DOCTYPE html>"))
            self.assertIn('<h2 id="use-it">Use it</h2>', page)
            with open(os.path.join(out, "docs", "shot.png"), "rb") as f:
                self.assertEqual(f.read(), b"\x89PNG bytes")
            self.assertEqual(sorted(os.listdir(out)), ["docs", "index.html"])

            with open(readme, "w", encoding="utf-8") as f:
                f.write("# KYV V\n\n![Gone](docs/gone.png)\n")
            run = self.run_script(readme, out)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn(readme + ": the picture docs/gone.png does not exist", run.stderr)
            with open(os.path.join(out, "index.html"), encoding="utf-8") as f:
                self.assertEqual(f.read(), page, "the page made before stays")

    def test_an_unreadable_readme_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            readme = os.path.join(folder, "README.md")
            with open(readme, "wb") as f:
                f.write(b"# \xff\xfe broken")
            run = self.run_script(readme, os.path.join(folder, "out"))
            self.assertNotEqual(run.returncode, 0)
            self.assertIn("cannot read " + readme, run.stderr)
            self.assertFalse(os.path.exists(os.path.join(folder, "out")))


if __name__ == "__main__":
    unittest.main()
