#!/usr/bin/env python3
"""Writes the user manual page the plug-in opens from its Help menu.

    make_manual.py README.md OUT_DIR

converts the user's part of README.md into OUT_DIR/index.html and copies the
pictures it shows beside it (same relative paths), so that the page reads
the same from the bundle as from the source tree. The build runs it every
time README.md changes, so the shipped manual is never older than the README.

The README's parts for the tree alone (building, installing, the developer
documents) stand between a line "<!-- manual: skip -->" and a line
"<!-- manual: end -->" (comments a forge does not show): the manual leaves
them out. A link that remains to a file of the tree other than a picture is
refused: the bundle carries none, and the reader would find nothing there.

Only the Markdown the README uses is understood: ATX headings (each gets the
id a Git forge gives it, so "#the-editor" links work here too), paragraphs,
"-", "*" and numbered lists with their indented continuations and nested
lists, tables, fenced and indented code blocks, block quotes, rules, and in
running text code spans, links, images, autolinks, bold and italics; a line
that is an HTML comment is left out.
"""

import html
import os
import re
import shutil
import sys

TAB = 4
IMAGE_SUFFIXES = (".png", ".jpg", ".jpeg", ".gif", ".svg", ".webp")


def escape(text):
    """Running text: quotes stay as they are (attributes use html.escape)."""
    return html.escape(text, quote=False)


class ManualError(Exception):
    pass


def slug(text, used):
    """The heading's anchor: lower case, punctuation dropped, spaces to
    hyphens; a repeated one gets -1, -2, ..."""
    base = re.sub(r"[^\w\- ]", "", text.lower()).replace(" ", "-")
    name, n = base, 0
    while name in used:
        n += 1
        name = "%s-%d" % (base, n)
    used.add(name)
    return name


def plain(inline):
    """The text of a heading as a reader sees it (for its anchor)."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", inline)
    return re.sub(r"[`*_]", "", text)


class Inline:
    """Running text to HTML, with the pictures and links it refers to checked
    against the source tree."""

    def __init__(self, source_dir, images):
        self.source_dir = source_dir
        self.images = images

    def local(self, target, what):
        """A path of the tree named by the README: it must stay inside the
        tree (a "../" path would copy files from elsewhere into the bundle)."""
        path = os.path.normpath(os.path.join(self.source_dir, target))
        if os.path.isabs(target) or os.path.commonpath([self.source_dir, path]) != self.source_dir:
            raise ManualError("the %s %s is outside the source tree" % (what, target))
        return path

    def is_local(self, target):
        return not re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", target) and not target.startswith("#")

    def image(self, alt, target):
        if self.is_local(target):
            path = self.local(target, "picture")
            if not os.path.isfile(path):
                raise ManualError("the picture %s does not exist" % target)
            self.images.add(os.path.relpath(path, self.source_dir))
        return '<img src="%s" alt="%s">' % (html.escape(target), html.escape(alt))

    def link(self, text, target):
        if self.is_local(target):
            path = self.local(target.split("#", 1)[0], "link")
            if not path.lower().endswith(IMAGE_SUFFIXES):
                raise ManualError("the link %s names a file the manual does not carry" % target)
            if not os.path.isfile(path):
                raise ManualError("the linked picture %s does not exist" % target)
            self.images.add(os.path.relpath(path, self.source_dir))
        return '<a href="%s">%s</a>' % (html.escape(target), text)

    def convert(self, text):
        out = []
        i = 0
        while i < len(text):
            c = text[i]
            if c == "\\" and i + 1 < len(text) and text[i + 1] in "\\`*_{}[]()#+-.!|<>":
                out.append(escape(text[i + 1]))
                i += 2
                continue
            if c == "`":
                ticks = re.match(r"`+", text[i:]).group(0)
                end = text.find(ticks, i + len(ticks))
                if end >= 0:
                    code = text[i + len(ticks):end]
                    if code.strip():
                        code = code.strip(" ") if code.startswith(" ") and code.endswith(" ") else code
                    out.append("<code>%s</code>" % escape(code))
                    i = end + len(ticks)
                    continue
                out.append(ticks)
                i += len(ticks)
                continue
            m = re.match(r"!\[([^\]]*)\]\(([^)\s]+)\)", text[i:])
            if m:
                out.append(self.image(m.group(1), m.group(2)))
                i += m.end()
                continue
            m = re.match(r"\[((?:[^\[\]]|\[[^\]]*\])*)\]\(([^)\s]+)\)", text[i:])
            if m:
                out.append(self.link(self.convert(m.group(1)), m.group(2)))
                i += m.end()
                continue
            m = re.match(r"<((?:https?|mailto):[^>\s]+)>", text[i:])
            if m:
                out.append('<a href="%s">%s</a>' % (html.escape(m.group(1)), escape(m.group(1))))
                i += m.end()
                continue
            m = re.match(r"(\*\*|__)(?=\S)(.+?)(?<=\S)\1", text[i:])
            if m and (m.group(1) == "**" or self.at_word_edge(text, i, i + m.end())):
                out.append("<strong>%s</strong>" % self.convert(m.group(2)))
                i += m.end()
                continue
            m = re.match(r"([*_])(?=\S)(.+?)(?<=\S)\1", text[i:])
            if m and (m.group(1) == "*" or self.at_word_edge(text, i, i + m.end())):
                out.append("<em>%s</em>" % self.convert(m.group(2)))
                i += m.end()
                continue
            if c == "\n":
                # Two spaces before a line's end break the line.
                if "".join(out[-2:]).endswith("  "):
                    while out and out[-1] == " ":
                        out.pop()
                    out.append("<br>\n")
                else:
                    out.append("\n")
                i += 1
                continue
            out.append(escape(c))
            i += 1
        return "".join(out)

    @staticmethod
    def at_word_edge(text, start, end):
        """Underscores emphasise only outside words (snake_case names stay)."""
        before = text[start - 1] if start > 0 else " "
        after = text[end] if end < len(text) else " "
        return not before.isalnum() and not after.isalnum()


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


LIST_ITEM = re.compile(r"^( *)([-*+]|\d{1,9}[.)])( +)(.*)$")
FENCE = re.compile(r"^ {0,3}(```+|~~~+)(.*)$")
HEADING = re.compile(r"^ {0,3}(#{1,6})(?: +(.*?))?(?: +#+)? *$")
RULE = re.compile(r"^ {0,3}([-*_])( *\1){2,} *$")
TABLE_SEPARATOR = re.compile(r"^ *\|? *:?-+:? *(\| *:?-+:? *)*\|? *$")


def table_cells(line):
    line = line.strip()
    if line.startswith("|"):
        line = line[1:]
    if line.endswith("|") and not line.endswith("\\|"):
        line = line[:-1]
    cells, cell, in_code = [], "", False
    i = 0
    while i < len(line):
        c = line[i]
        if c == "\\" and i + 1 < len(line) and line[i + 1] == "|":
            cell += "|"
            i += 2
            continue
        if c == "`":
            in_code = not in_code
        if c == "|" and not in_code:
            cells.append(cell.strip())
            cell = ""
        else:
            cell += c
        i += 1
    cells.append(cell.strip())
    return cells


class Blocks:
    def __init__(self, inline, headings):
        self.inline = inline
        self.used = set()
        self.headings = headings

    def starts_block(self, line):
        return bool(HEADING.match(line) or FENCE.match(line) or RULE.match(line) or LIST_ITEM.match(line)
                    or line.lstrip().startswith(">"))

    def convert(self, lines):
        out = []
        i = 0
        while i < len(lines):
            line = lines[i]
            if not line.strip():
                i += 1
                continue
            m = FENCE.match(line)
            if m:
                fence = m.group(1)
                body = []
                i += 1
                while i < len(lines) and not lines[i].lstrip().startswith(fence):
                    body.append(lines[i])
                    i += 1
                i += 1
                out.append("<pre><code>%s</code></pre>" % escape("\n".join(body) + ("\n" if body else "")))
                continue
            if indent_of(line) >= TAB:
                body = []
                while i < len(lines) and (not lines[i].strip() or indent_of(lines[i]) >= TAB):
                    body.append(lines[i][TAB:])
                    i += 1
                while body and not body[-1].strip():
                    body.pop()
                out.append("<pre><code>%s</code></pre>" % escape("\n".join(body) + "\n"))
                continue
            m = HEADING.match(line)
            if m:
                level, text = len(m.group(1)), (m.group(2) or "").strip()
                anchor = slug(plain(text), self.used)
                self.headings.append((level, anchor, text))
                out.append('<h%d id="%s">%s</h%d>' % (level, anchor, self.inline.convert(text), level))
                i += 1
                continue
            if RULE.match(line):
                out.append("<hr>")
                i += 1
                continue
            if line.lstrip().startswith(">"):
                body = []
                while i < len(lines) and lines[i].strip() and lines[i].lstrip().startswith(">"):
                    body.append(re.sub(r"^ *> ?", "", lines[i]))
                    i += 1
                out.append("<blockquote>\n%s\n</blockquote>" % self.convert(body))
                continue
            if LIST_ITEM.match(line):
                i = self.list(lines, i, out)
                continue
            if line.lstrip().startswith("|") and i + 1 < len(lines) and TABLE_SEPARATOR.match(lines[i + 1]):
                i = self.table(lines, i, out)
                continue
            body = []
            while i < len(lines) and lines[i].strip() and (not body or not self.starts_block(lines[i])):
                body.append(lines[i].strip() + ("  " if lines[i].endswith("  ") else ""))
                i += 1
            out.append("<p>%s</p>" % self.inline.convert("\n".join(body).rstrip()))
        return "\n".join(out)

    def list(self, lines, i, out):
        first = LIST_ITEM.match(lines[i])
        base = len(first.group(1))
        ordered = first.group(2)[0].isdigit()
        items = []
        loose = False
        while i < len(lines):
            m = LIST_ITEM.match(lines[i])
            if not m or len(m.group(1)) != base or m.group(2)[0].isdigit() != ordered:
                break
            width = len(m.group(1)) + len(m.group(2)) + len(m.group(3))
            body = [m.group(4)]
            i += 1
            while i < len(lines):
                line = lines[i]
                if not line.strip():
                    # A blank line ends the item unless the item goes on
                    # indented after it.
                    j = i
                    while j < len(lines) and not lines[j].strip():
                        j += 1
                    if j < len(lines) and indent_of(lines[j]) >= width:
                        body.extend([""] * (j - i))
                        loose = True
                        i = j
                        continue
                    break
                if indent_of(line) >= width:
                    body.append(line[width:])
                elif LIST_ITEM.match(line) or self.starts_block(line) or (body and not body[-1].strip()):
                    break
                else:
                    body.append(line.strip())
                i += 1
            items.append(body)
            # A blank line between items makes the list loose.
            j = i
            while j < len(lines) and not lines[j].strip():
                j += 1
            m = LIST_ITEM.match(lines[j]) if j < len(lines) else None
            if j > i and m and len(m.group(1)) == base:
                loose = True
            if m and len(m.group(1)) == base:
                i = j
        tag = "ol" if ordered else "ul"
        start = int(first.group(2)[:-1]) if ordered else 1
        out.append("<%s%s>" % (tag, ' start="%d"' % start if ordered and start != 1 else ""))
        for body in items:
            inner = self.convert(body)
            if not loose and inner.startswith("<p>"):
                # A tight item shows its first paragraph without the margins.
                end = inner.find("</p>")
                inner = inner[3:end] + inner[end + 4:]
            out.append("<li>%s</li>" % inner)
        out.append("</%s>" % tag)
        return i

    def table(self, lines, i, out):
        head = table_cells(lines[i])
        aligns = []
        for cell in table_cells(lines[i + 1]):
            left, right = cell.startswith(":"), cell.endswith(":")
            aligns.append("center" if left and right else "right" if right else "left" if left else "")
        i += 2
        rows = []
        while i < len(lines) and lines[i].strip() and "|" in lines[i]:
            rows.append(table_cells(lines[i]))
            i += 1

        def row(cells, tag):
            parts = []
            for n, cell in enumerate(cells[:len(head)] + [""] * (len(head) - len(cells))):
                align = aligns[n] if n < len(aligns) else ""
                style = ' style="text-align: %s"' % align if align else ""
                parts.append("<%s%s>%s</%s>" % (tag, style, self.inline.convert(cell), tag))
            return "<tr>%s</tr>" % "".join(parts)

        out.append("<table>\n<thead>%s</thead>\n<tbody>\n%s\n</tbody>\n</table>"
                   % (row(head, "th"), "\n".join(row(r, "td") for r in rows)))
        return i


STYLE = """body { font-family: sans-serif; line-height: 1.45; max-width: 52em; margin: 2em auto; padding: 0 1em;
       color: #1d1f22; background: #fdfdfc; }
h1, h2, h3 { line-height: 1.2; }
h2 { border-bottom: 1px solid #d6d8dc; padding-bottom: 0.2em; margin-top: 2em; }
code { font-family: monospace; background: #eef0f2; padding: 0 0.2em; border-radius: 3px; }
pre { background: #eef0f2; padding: 0.7em 1em; overflow-x: auto; border-radius: 4px; }
pre code { padding: 0; background: none; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #c8cbd0; padding: 0.3em 0.6em; vertical-align: top; }
th { background: #eef0f2; }
img { max-width: 100%; }
blockquote { margin-left: 0; padding-left: 1em; border-left: 3px solid #c8cbd0; color: #4a4d52; }
nav ul { columns: 2; }"""


SKIP = "<!-- manual: skip -->"
END = "<!-- manual: end -->"
COMMENT = re.compile(r"^ {0,3}<!--.*-->\s*$")


def user_part(lines):
    """The lines outside the skipped parts, without comment lines."""
    kept = []
    skipping = None
    for number, line in enumerate(lines, 1):
        marker = line.strip()
        if marker == SKIP:
            if skipping is not None:
                raise ManualError("line %d: %s inside the part skipped from line %d" % (number, SKIP, skipping))
            skipping = number
        elif marker == END:
            if skipping is None:
                raise ManualError("line %d: %s without a %s before it" % (number, END, SKIP))
            skipping = None
        elif skipping is None and not COMMENT.match(line):
            kept.append(line)
    if skipping is not None:
        raise ManualError("line %d: %s is never ended by %s" % (skipping, SKIP, END))
    return kept


def convert(text, source_dir):
    """The page's HTML and the pictures (paths relative to source_dir) it shows."""
    images = set()
    headings = []
    lines = user_part(text.expandtabs(TAB).splitlines())
    body = Blocks(Inline(source_dir, images), headings).convert(lines)
    title = plain(next((t for level, _, t in headings if level == 1), "User manual"))
    sections = [(anchor, t) for level, anchor, t in headings if level == 2]
    contents = ""
    if len(sections) > 1:
        inline = Inline(source_dir, images)
        contents = "<nav>\n<h2>Contents</h2>\n<ul>\n%s\n</ul>\n</nav>\n" % "\n".join(
            '<li><a href="#%s">%s</a></li>' % (anchor, inline.convert(t)) for anchor, t in sections)
        # The contents go after the title and its first paragraphs.
        at = body.find("<h2")
        body = body[:at] + contents + body[at:] if at >= 0 else body + "\n" + contents
    page = ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            "<title>%s</title>\n<style>\n%s\n</style>\n</head>\n<body>\n%s\n</body>\n</html>\n"
            % (escape(title), STYLE, body))
    return page, sorted(images)


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: make_manual.py README.md OUT_DIR")
    readme, out_dir = argv[1], argv[2]
    source_dir = os.path.dirname(os.path.abspath(readme))
    try:
        with open(readme, encoding="utf-8") as f:
            text = f.read()
    except (OSError, UnicodeDecodeError) as error:
        sys.exit("make_manual.py: cannot read %s: %s" % (readme, error))
    try:
        page, images = convert(text, source_dir)
    except ManualError as error:
        sys.exit("make_manual.py: %s: %s" % (readme, error))
    os.makedirs(out_dir, exist_ok=True)
    for image in images:
        target = os.path.join(out_dir, image)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(source_dir, image), target)
    # Written beside, then renamed: a host reading the bundle meanwhile sees
    # the old page or the new one, never half of it.
    index = os.path.join(out_dir, "index.html")
    with open(index + ".part", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(index + ".part", index)


if __name__ == "__main__":
    main(sys.argv)
