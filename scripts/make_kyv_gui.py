#!/usr/bin/env python3
"""Writes resources/KYV V_gui.xml, the editor of KYV V, from the instrument
description resources/KYV V.xml.

The description is walked as the plug-in's description reader walks it (blocks
repeated under their name and number), so every control is bound by the full
parameter name the plug-in gives. Each page is a list of sections; a section is
either a flow of cells (a label over a value box, a combo box or a switch,
chosen from the parameter's kind) or a table (row labels, column numbers, one
value per cell: envelope points, sequencer steps, matrix rows). Sections are
packed left to right in rows; a page that does not fit stops the script with
an error naming the page, so the file never holds overlapping controls; so
does a label or button text wider than its box at its font size (measured
with the text font's own advance widths), so no text is ever cut; so does a
text under 11 px or less than 4.5 times as bright (or dark) as what it stands
on, in its normal, lit and disabled states, and so do elements that cover
their siblings (other than hidden views and the overlays made so).

The first page is the home page: the algorithm with a chooser by pictures,
a strip per operator and a keyboard. An envelope owner's page shows the
settings and the picture of the kind its "EG Mode" chooses only.

--check compares the written text with the committed file instead of writing.

Run from anywhere: python3 scripts/make_kyv_gui.py [--check]
"""

import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kyv_gui_browser  # noqa: E402
import kyv_gui_playlists  # noqa: E402
import kyv_gui_tutorials  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DESCRIPTION = os.path.join(ROOT, "resources", "KYV V.xml")
OUTPUT = os.path.join(ROOT, "resources", "KYV V_gui.xml")

# -- Look ------------------------------------------------------------------------------------
# One palette and one set of sizes for every page.
WIDTH, HEIGHT = 800, 600
# The sizes the editor offers: (name, image folder, size against the 100 %
# layout); the sizes above 100 % take the 200 % images.
RESOLUTIONS = [("100%", "100%", 1.0), ("125%", "200%", 1.25), ("150%", "200%", 1.5), ("200%", "200%", 2.0)]
# The pages are designed (and checked) in the pixels of the 100 % size, and
# the file states every length at its last size: the editor draws the root
# at each size's share of the last one, its widgets measure their lines,
# margins and texts by that share, and its children follow the root.
FILE_SCALE = RESOLUTIONS[-1][2]
# The attributes that hold lengths in pixels ("popup-position" a pair).
LENGTH_ATTRIBUTES = {"x", "y", "w", "h", "border-thickness", "close-button-size", "column-x", "column-step",
                     "column-w", "drop-down-size", "featured-icon-middle-offset-x", "fontsize", "fontsize-title",
                     "item-h", "item-height", "item-text-x-pos", "padding", "proposal-height", "row-height",
                     "scrollbar-width", "search-result-width", "segment-thickness", "tag-icon-x", "text-fontsize",
                     "text-x", "text-y", "title-height", "popup-position", "widgets-scale"}
MAIN_BG = "#0F1D2A"
HEADER_BG = "#FF9900"
METER_BG = "#008FF7"
SECTION_BG = "#162636"
# Over the points an envelope does not use: the section's colour, most of the way opaque.
UNUSED_VEIL = "#C0162636"
SECTION_TITLE = "#FF9900"
LABEL_TEXT = "#9FB3C8"
VALUE_BG = "#0A141E"
VALUE_TEXT = "#E8EEF4"
SWITCH_OFF = "#3A4654"
# Green means on (sounding, running) everywhere; a bypass, which silences,
# shows amber. Text on a lit switch or tab is dark.
SWITCH_ON = "#33CC66"
BYPASS_ON = "#E0A030"
TEXT_ON_LIGHT = "#0A141E"
# A control that cannot act now (nothing to undo) is dimmer, and still readable.
DISABLED_BG = "#1A2838"
DISABLED_TEXT = "#8A9AAA"
COMBO_ARROW = "#FF9900"
# The arrow's glyph size: smaller than a box, so that items keep their room.
COMBO_ARROW_SIZE = 11
TAB_BG = "#22344A"
TAB_ACTIVE = "#FF9900"
# Heads of the groups inside a section.
HEAD_BG = "#1C3044"
# No text under 11 px at 100 %, and every text at least 4.5 times brighter
# (or darker) than what it stands on: both checked on the whole file.
LABEL_SIZE = 11
VALUE_SIZE = 11
TITLE_SIZE = 11
MIN_TEXT_SIZE = 11
MIN_CONTRAST = 4.5

PAGE_X, PAGE_Y = 8, 122
PAGE_W, PAGE_H = WIDTH - 16, HEIGHT - PAGE_Y - 6
GAP = 4
CELL_W, CELL_H = 73, 30
LABEL_H = 12
BOX_H = 16
SECTION_TITLE_H = 16
HEAD_H = 14
SECTION_PAD = 3
ROW_LABEL_W = 84
TABLE_COL_W = 42
# Each table cell is this much narrower than its column: with the pixel
# between columns, 2 px apart from the next.
TABLE_CELL_GAP = 1
TABLE_ROW_H = 17
CURVE = "#40C0FF"
OPERATOR_BG = "#2040A0"
# White, not the value text: the box shades with its level, and white or
# black (the box picks) stands out on every shade.
OPERATOR_TEXT = "#FFFFFF"
OPERATOR_W, OPERATOR_H = 44, 28
OUTPUT_BAR = "#C0C0C0"
OUTPUT_BAR_H = 10
ROUTING_H = 296
KNOB_TRACK = "#2A3A4C"
# The filled part of a range bar (the MIDI page's Min and Max), under light text.
RANGE_FILL = "#1F4E7A"
KNOB_ARC = "#FF9900"
KNOB_CENTER = "#22344A"
# Longer lists (levels 0-99, break points) turn with a knob.
LONGEST_COMBO = 32
INNER_TAB_W = 52
HEADER_H, HEADER_PAD = 48, 8
# The strip under the header: scope and sync switch, then the page tabs.
TABS_Y, TABS_H = 56, 56
# Room kept free on either side of a text in its box.
TEXT_MARGIN = 1


# The colours and text size of the preset library's views.
LOOK = kyv_gui_browser.Look(value_bg=VALUE_BG, value_text=VALUE_TEXT, tab_bg=TAB_BG, section_bg=SECTION_BG,
                            active=TAB_ACTIVE, text_on_light=TEXT_ON_LIGHT, title=SECTION_TITLE, label=LABEL_TEXT,
                            selected=OPERATOR_BG, on=SWITCH_ON, size=LABEL_SIZE)


# -- The description, named as the plug-in names it ------------------------------------------
class Param:
    def __init__(self, name, title, items, unit, transmitted, group, mapping=None, host_title=None):
        self.name = name
        self.title = title
        # The name the host lists the parameter by, which its hover help shows.
        self.host_title = host_title or title
        self.items = items
        self.unit = unit
        self.transmitted = transmitted
        self.group = group
        # (min, max, precision) of a continuous value, as the description maps it.
        self.mapping = mapping


def read_description(path):
    root = ET.parse(path).getroot()
    constants = {}
    for c in root.find("constants").findall("double"):
        constants[c.get("name")] = evaluate(c.get("value"), constants)
    lists = {}
    for item_list in root.findall("item_list"):
        lists[item_list.get("name")] = count_items(item_list, {})
    params = []

    # shown: the display prefix the plug-in gives the block's parameters,
    # which their host titles begin with.
    def walk(node, prefix, separator, group, shown):
        for child in node:
            if child.tag == "param":
                raw = child.get("name")
                name = raw if not prefix else (prefix if not raw else prefix + ("_" if separator else "") + raw)
                title = child.get("display_name") or readable(raw) or group
                own = child.get("display_name") if child.get("display_name") is not None else raw
                host_title = own if not shown else (shown if not own else shown + " " + own)
                mapping = None
                if child.get("mapping-min") is not None and child.get("mapping-max") is not None:
                    mapping = (float(child.get("mapping-min")), float(child.get("mapping-max")),
                               int(child.get("mapping-precision", "3")))
                params.append(Param(name, title, count_items(child, lists), child.get("unit", ""),
                                    child.get("transmittedtoprocessor") != "0", group, mapping, host_title or name))
            elif child.tag == "if":
                if math.trunc(evaluate(child.get("constant"), constants)) == 1:
                    walk(child, prefix, separator, group, shown)
            elif child.tag == "block":
                name = child.get("name")
                count = math.trunc(evaluate(child.get("nbblock", "1"), constants))
                first = math.trunc(evaluate(child.get("firstblock", "1"), constants))
                inner_separator = child.get("underscore", "1") != "0"
                for i in range(count):
                    repetition = name + ("" if count == 1 else str(i + first))
                    inner = repetition if not prefix else prefix + ("_" if separator else "") + repetition
                    title = (child.get("display_name") or "") + ("" if count == 1 else str(i + first))
                    # A block's display name (with its number) joins the
                    # outer one as the plug-in joins them; one without a
                    # display name shows its repetition's name, an empty one
                    # nothing.
                    display = child.get("display_name")
                    display = repetition if display is None else (display + str(i + first) if display and count > 1
                                                                  else display)
                    inner_shown = shown if not display else (display if not shown else
                                                             shown + (" " if separator else "") + display)
                    walk(child, inner, inner_separator, group or title.strip(), inner_shown)

    walk(root.find("vst"), "", True, "", "")
    return params


def readable(name):
    """A label for a parameter without a display name: its words apart."""
    return re.sub(r"(?<=[a-z])(?=[A-Z0-9])", " ", name)


def evaluate(text, constants):
    expression = re.sub(r"[A-Za-z_][A-Za-z_0-9]*", lambda m: repr(constants[m.group(0)]), text)
    if not re.fullmatch(r"[0-9eE.+\-*/() ]+", expression):
        raise ValueError("cannot evaluate " + text)
    return float(eval(expression))  # noqa: S307 (digits and operators only, checked above)


def count_items(node, lists):
    count = 0
    for item in node:
        if item.tag == "item":
            if item.get("from") is not None:
                count += int(item.get("to")) - int(item.get("from")) + 1
            else:
                count += 1
        elif item.tag == "item_list":
            count += lists.get(item.get("name"), 0)
    return count


# -- Output ----------------------------------------------------------------------------------
out = []


def emit(depth, text):
    out.append("  " * depth + text)


def a(**attributes):
    if "tooltip" in attributes:
        # A bound element whose hover help is a text of its own shows that
        # text: the parameter popup would take the popup from it.
        if "param" in attributes and "param_tooltip" not in attributes:
            attributes["param_tooltip"] = 0
        # The popup's plain bubble is one line: a longer text goes on a panel
        # that wraps it.
        if "tooltip_container" not in attributes:
            panel = text_help_panel(str(attributes["tooltip"]))
            if panel:
                attributes["tooltip_container"] = panel
    parts = []
    for key, value in attributes.items():
        parts.append("%s=%s" % (key.rstrip("_").replace("_", "-"), quoteattr(str(value))))
    return " ".join(parts)


UNIT_NAMES = {"s": "seconds", "ms": "milliseconds", "%": "percent", "x": "times the frequency", "ct": "cents",
              "st": "semitones"}


def help_text(param):
    return tooltip_name(param) + (" in " + UNIT_NAMES.get(param.unit, param.unit) if param.unit else "")


def tooltip_name(param):
    """What a control's hover help calls its parameter: the name the host
    lists it by, so that the editor and the host's automation name one
    parameter alike (the label may show a short form). The value beside it
    carries the unit. A macro goes by its own name, which the editor puts in
    place of "Macro N"."""
    return param.host_title


# -- Hover help of the controls ----------------------------------------------------------------
# A combo box or a switch bound to a parameter shows, while hovered, a panel
# beside it with the parameter's name and its current value (followed live).
# The panel is one of a few hidden templates (one per hint line and width)
# that the message manager's popup takes in; every other element keeps its
# text in the popup's plain bubble.
PARAM_TOOLTIP_PAD = 5
PARAM_TOOLTIP_ROW = 14
PARAM_TOOLTIP_MIN_W = 120
# Panels come in widths of this step, so that a short name is not shown in
# a panel made for the longest.
PARAM_TOOLTIP_STEP = 60
# (hint line, width, status) -> template title
PARAM_TOOLTIPS = {}

# Parameters whose panel says more than their name and value: (hint line,
# the parameter whose value text the panel shows live under it, or None).
# The retuning switch tells where a scale comes from, and whether a source
# of it is there: the plug-in follows one it finds, and none otherwise.
PARAM_HINTS = {
    "MTS_Retuning_Mode": ("The scale comes from an external tuning source (MTS-ESP)", "MTS_HasMaster"),
}
# The longest value text of a status parameter, for the panel's width.
STATUS_TEXTS = {"MTS_HasMaster": "No tuning source connected"}


def param_help(name, hint="", status=None):
    """The attributes that give a parameter-bound control its parameter
    panel: name over value (and the hint line, and the value of the status
    parameter under it). The panel shows the parameter's own title, the
    name the host lists it by; name is that title, for the panel's width."""
    hint = hint[2:] if hint.startswith(". ") else hint
    texts = [name] + ([hint] if hint else []) + ([STATUS_TEXTS[status]] if status else [])
    widest = max([metrics().width(text, LABEL_SIZE) for text in texts] + [PARAM_TOOLTIP_MIN_W])
    w = math.ceil(widest / PARAM_TOOLTIP_STEP) * PARAM_TOOLTIP_STEP + 2 * (PARAM_TOOLTIP_PAD + TEXT_MARGIN)
    title = PARAM_TOOLTIPS.setdefault((hint, w, status), "Param Tooltip %d" % (len(PARAM_TOOLTIPS) + 1))
    return dict(param_tooltip_popup="1", tooltip_container=title)


def control_help(param, hint=""):
    """param_help for a control of param: its own hint and status when it
    has them (PARAM_HINTS), else hint."""
    own_hint, status = PARAM_HINTS.get(param.name, (hint, None))
    return param_help(tooltip_name(param), own_hint, status)


# The plain bubble's text size, and the widest text it shows; longer texts
# are wrapped on a panel of this width, as many lines high as they need.
BUBBLE_TEXT_SIZE = 12
BUBBLE_MAX_W = 300
TEXT_HELP_W = 300
# Lines that are this much narrower than the panel's text, so that the
# editor's own wrapping never needs a line more than counted here.
TEXT_HELP_SLACK = 12
# line count -> template title
TEXT_HELP_PANELS = {}


def wrapped_lines(text, w, size):
    """The number of lines a text takes, wrapped at its words, in w pixels."""
    lines, line = 1, ""
    for word in text.split():
        trial = word if not line else line + " " + word
        if line and metrics().width(trial, size) > w:
            lines, line = lines + 1, word
        else:
            line = trial
    return lines


def text_help_panel(text):
    """The panel that shows a hover text too long for the plain bubble
    (None when the bubble takes it)."""
    if metrics().width(text, BUBBLE_TEXT_SIZE) <= BUBBLE_MAX_W:
        return None
    lines = wrapped_lines(text, TEXT_HELP_W - 2 * PARAM_TOOLTIP_PAD - TEXT_HELP_SLACK, LABEL_SIZE)
    return TEXT_HELP_PANELS.setdefault(lines, "Text Tooltip %d" % lines)


def param_tooltip_templates(depth):
    """The hidden panels of param_help and text_help_panel, as lines of the
    file."""
    lines = []
    for count, title in sorted(TEXT_HELP_PANELS.items()):
        h = count * PARAM_TOOLTIP_ROW + 2 * PARAM_TOOLTIP_PAD
        lines.append("  " * depth + "<smartcomponent %s>" % a(title=title, x=0, y=0, w=TEXT_HELP_W, h=h, hide=1,
                                                                bg_color=VALUE_BG, border="true", border_thickness=1,
                                                                border_color=LABEL_TEXT))
        lines.append("  " * (depth + 1) + "<label %s/>" % a(
            title=title + "_param_value", x=PARAM_TOOLTIP_PAD, y=PARAM_TOOLTIP_PAD, w=TEXT_HELP_W - 2 * PARAM_TOOLTIP_PAD,
            h=count * PARAM_TOOLTIP_ROW, text="", text_color=VALUE_TEXT, text_fontsize=LABEL_SIZE, text_justify="l",
            text_multiline=1))
        lines.append("  " * depth + "</smartcomponent>")
    for (hint, w, status), title in PARAM_TOOLTIPS.items():
        rows = [(title + "_param_name", "", VALUE_TEXT), (title + "_param_value", "", SECTION_TITLE)]
        if hint:
            rows.append((title + " Hint", hint, LABEL_TEXT))
        if status:
            rows.append((title + " Status", None, VALUE_TEXT))
        h = len(rows) * PARAM_TOOLTIP_ROW + 2 * PARAM_TOOLTIP_PAD
        lines.append("  " * depth + "<smartcomponent %s>" % a(title=title, x=0, y=0, w=w, h=h, hide=1,
                                                                bg_color=VALUE_BG, border="true", border_thickness=1,
                                                                border_color=LABEL_TEXT))
        for i, (row, text, colour) in enumerate(rows):
            place = dict(title=row, x=PARAM_TOOLTIP_PAD, y=PARAM_TOOLTIP_PAD + i * PARAM_TOOLTIP_ROW,
                         w=w - 2 * PARAM_TOOLTIP_PAD, h=PARAM_TOOLTIP_ROW)
            look = dict(text_color=colour, text_fontsize=LABEL_SIZE, text_justify="l")
            if text is None:
                # The status parameter's own text, followed as it changes.
                lines.append("  " * (depth + 1) + "<paramtext %s/>" % a(**place, param=status, param_tooltip=0,
                                                                        intercept_mouse=0, **look))
            else:
                lines.append("  " * (depth + 1) + "<label %s/>" % a(**place, text=text, **look))
        lines.append("  " * depth + "</smartcomponent>")
    return lines


# One drag law for every continuous control, whatever its number of steps:
# the whole range in DRAG_RANGE_PX screen pixels at every editor size (a
# slider counts its drag in its own pixels), ten times finer with Ctrl (or
# the right button).
DRAG_RANGE_PX = 200
DRAG = dict(sensitivity="%g" % (1.0 / DRAG_RANGE_PX), fine_sensitivity="%g" % (0.1 / DRAG_RANGE_PX),
            discrete_auto_sensitivity="0")
VALUE_HELP = ". Drag up or down (Ctrl: finer); click and type a value"
KNOB_HELP = ". Drag up or down (Ctrl: finer); double-click: default"


def is_list(param, most=200):
    return 2 < param.items <= most


BREAK_POINT_NOTE_OFFSET = 21

# Times and frequencies span several magnitudes (a fixed frequency from
# 0.37 Hz to 20 kHz, a segment time up to two minutes): at their mapping's
# fixed decimals the longest values run past the field ("1013.41 Hz",
# "120.000"). Their fields write the decimals the magnitude takes ("1013 Hz",
# "440.0 Hz", "0.005 s"), as the host writes those values: a negative
# precision is the automatic one. Not -1, which a slider reads as "keep the
# parameter's precision".
MAGNITUDE_DECIMAL_UNITS = ("s", "ms", "Hz")
AUTOMATIC_PRECISION = "-2"
# The name a label keeps when it names its field's unit, where its last
# words would not say what the field holds.
UNIT_LABEL_NAMES = {"Fixed Freq": "Fixed"}


def value_text(depth, param, title, x, y, w, h, size=VALUE_SIZE, bare=False):
    """The value of a parameter as text with its unit, dragged up and down or
    typed in. The field writes the value through the parameter's mapping, at
    its decimals (times and frequencies at their magnitude's) and with its
    unit; a coarse ratio reads as the home page's ratios do ("x 2"). A bare
    value leaves its unit to the label of its row or table."""
    prefix = dict(text_prefix="x ") if param.name.endswith("Freq Coarse") else {}
    # A level scaling break point reads as the note its picture names ("C3"
    # for 39): break point 0 is MIDI note 21.
    if param.name.endswith("Level Scale Break Point"):
        prefix = dict(text_note_offset=BREAK_POINT_NOTE_OFFSET)
    if bare:
        prefix["param_text_unit"] = "0"
    if param.mapping is not None and param.unit in MAGNITUDE_DECIMAL_UNITS:
        prefix["mapping_precision"] = AUTOMATIC_PRECISION
    emit(depth, "<textslider %s/>" % a(title=title, x=x, y=y, w=w, h=h, param=param.name,
                                        **control_help(param, VALUE_HELP), text_color=VALUE_TEXT,
                                        bg_color=VALUE_BG, text_fontsize=size, text_justify="c",
                                        display_param_text="1", **prefix, **DRAG))


# Items too long for a box beside its arrow, by the end of the parameter's
# name: the box shows the short form, the list the whole name.
BOX_SHORT_ITEMS = [("EG Mode", "Multi-Segment", "MSEG")]


def box_short_items(param, w, size):
    """The "renamed-elements" of a list box w wide: the items that would run
    into the arrow (the text is centred, so the arrow's room is kept on both
    sides) in their short form; empty when every item fits."""
    room = w - 2 * (COMBO_ARROW_SIZE + 2)
    return ";".join("%s,%s" % (item, short_form) for suffix, item, short_form in BOX_SHORT_ITEMS
                    if param.name.endswith(suffix) and not fits(item, room, size))


def list_box_problem(title, param, w, size=LABEL_SIZE):
    """A list box w wide whose widest item, in the form the box shows it (its
    short form where it has one), runs under the box's arrow: the item as a
    message; None when every item fits."""
    shown = dict(pair.split(",", 1) for pair in box_short_items(param, w, size).split(";") if pair)
    texts = [shown.get(item, item) for item in item_texts(param.name) if item]
    widest = max(texts, key=lambda t: metrics().width(t, size))
    if metrics().width(widest, size) <= w - COMBO_ARROW_SIZE - 2 * TEXT_MARGIN:
        return None
    return "%s: %s shows \"%s\" (%.1f px), wider than its %d px box less its arrow" % (
        title, param.name, widest, metrics().width(widest, size), w)


def list_column_w(params, size=LABEL_SIZE):
    """The width of a table column of list boxes that shows each item whole
    beside the arrow, with the gap to the next column."""
    widest = max(metrics().width(item, size) for p in params for item in item_texts(p.name) if item)
    return int(math.ceil(widest)) + COMBO_ARROW_SIZE + 2 * TEXT_MARGIN + TABLE_CELL_GAP


def text_column_w(texts, size=LABEL_SIZE):
    """The width of a table's label column that holds each text whole."""
    return int(math.ceil(max(metrics().width(t, size) for t in texts))) + 2 * TEXT_MARGIN + 2


def is_bypass(param):
    """A switch that silences what it names when lit: its inner name or the
    name the pages show says so ("Seq On/Off" is shown as "Seq Bypass")."""
    return param.name.endswith("Bypass") or param.title.endswith("Bypass")


def control(depth, param, x, y, w, h, with_text=True, text=None, shown=None, bare=False):
    """The widget that edits one parameter: a switch for two values, a combo box
    for a list, a draggable value with its unit otherwise. shown is the name the
    page gives it (its label, its row and column): a list opens under it, not
    under the parameter's inner name."""
    common = dict(title=param.name + " Control", x=x, y=y, w=w, h=h, param=param.name, **control_help(param))
    if param.items == 2:
        lit = BYPASS_ON if is_bypass(param) else SWITCH_ON
        emit(depth, "<buttoncontrolled %s/>" % a(**common, bg_color=SWITCH_OFF, bg_active_color=lit,
                                                  text=(text or short(param.title)) if with_text else "",
                                                  text_color=VALUE_TEXT, text_color_active=TEXT_ON_LIGHT,
                                                  text_fontsize=LABEL_SIZE))
    elif is_list(param):
        # The look of the other value fields, and an arrow that says a list opens.
        groups = item_submenus(param)
        size = VALUE_SIZE if with_text else LABEL_SIZE
        renamed = box_short_items(param, w, size)
        if renamed:
            common["renamed_elements"] = renamed
        attributes = a(**common, header_name=shown or param.title, bg_color=VALUE_BG, text_color=VALUE_TEXT,
                       text_justify="c", text_fontsize=size,
                       display_drop_down="1", drop_down_color=COMBO_ARROW, drop_down_size=COMBO_ARROW_SIZE,
                       **(dict(display_order=groups[0]) if groups else {}))
        if not groups:
            emit(depth, "<combobox %s/>" % attributes)
            return
        emit(depth, "<combobox %s>" % attributes)
        for title, order in groups[1]:
            emit(depth + 1, "<submenu %s/>" % a(title=title, display_order=order))
        emit(depth, "</combobox>")
    else:
        value_text(depth, param, common["title"], x, y, w, h, VALUE_SIZE if with_text else LABEL_SIZE, bare)


def item_submenus(param):
    """A list too long for one menu inside the window (a matrix destination,
    154 items) opens as a short menu of submenus, one per operator and kind:
    (display order of the main menu, [(submenu title, display order)]), or
    None for a list shown whole."""
    if not re.fullmatch(r"Mod Destination \d+", param.group):
        return None
    texts = item_texts(param.name)
    groups = {}
    for i, text in enumerate(texts[1:], start=1):
        match = re.match(r"(Op \d) ", text)
        title = match.group(1) if match else "LFOs" if text.startswith("LFO") else \
            "Effects" if text.startswith("Fx") else "Voice"
        groups.setdefault(title, []).append(str(i))
    order = ["Voice"] + ["Op %d" % n for n in range(1, 7)] + ["LFOs", "Effects"]
    return "0", [(title, "_".join(groups[title])) for title in order]


def item_texts(name):
    """The item texts of a list parameter, as the description gives them."""
    for node in ET.parse(DESCRIPTION).getroot().iter("param"):
        if node.get("name") == name:
            return [item.get("text") for item in node.findall("item")]
    sys.exit("make_kyv_gui.py: no parameter %s in %s" % (name, DESCRIPTION))


def texts_with_unit_fit(param, w, size=LABEL_SIZE):
    """Whether every text of a value field w wide followed by its unit fits:
    the items of a list ("-75.000 ct"), the widest values of a time or a
    frequency ("20000 Hz"). A field that does not is written bare beside its
    knob, and its label names the unit."""
    if not param.unit:
        return True
    if param.items:
        texts = [item for item in item_texts(param.name) if item]
    elif param.mapping is not None and param.unit in MAGNITUDE_DECIMAL_UNITS:
        texts = value_texts(param)
    else:
        return True
    # The field's text runs to its edges (no margin of its own).
    return all(metrics().width(text + " " + param.unit, size) <= w for text in texts)


def knob(depth, param, x, y, w, h):
    """A continuous parameter or a long list in a cell: a knob whose arc
    shows the value, beside the value as text with its unit."""
    emit(depth, "<softknob %s/>" % a(title=param.name + " Control", x=x, y=y, w=h, h=h, param=param.name,
                                      **control_help(param, KNOB_HELP), bg_color=KNOB_TRACK, fg_color=KNOB_ARC,
                                      ring_thickness=0.45, center_color=KNOB_CENTER, center_size=0.45, **DRAG))
    value_text(depth, param, param.name + " Value", x + h + 1, y + (h - BOX_H) // 2, w - h - 1, BOX_H, LABEL_SIZE,
               bare=not texts_with_unit_fit(param, w - h - 1))


# Short forms of the effect names that begin many labels; the hover help
# keeps the full name.
ABBREVIATIONS = [("Analog Delay ", "A.Dly "), ("Digi Delay ", "D.Dly "), ("Overdrive ", "Drv "),
                 ("Destroy ", "Dstr "), ("Chorus ", "Chor "), ("Phaser ", "Phas "), ("Reverb ", "Rev "),
                 ("Flanger ", "Flng ")]


# Labels chosen by hand for the parameters whose names do not fit a cell,
# by the name the label would show; each stays unique in its section and the
# hover help keeps the full name.
SHORT_NAMES = {
    "Amp Mod Sensitivity": "AM Sens", "Pitch Mod Sensitivity": "PM Sens", "Pitch EG On/Off": "Pitch EG",
    "Sync Rate Multiplier": "Sync Mult", "Volume Pedal": "Volume", "Filter Key Follow": "Key Follow",
    "Level Scaling Mode": "Scale Mode", "Pitch Env Amount": "Env Amt", "LFO 1 Pitch Depth": "Pitch Depth",
    "LFO 1 Amp Depth": "Amp Depth", "Seq Free Run": "Free Run", "Pitch Bend Range": "PB Range",
    "Pitch Bend Step": "PB Step", "Retuning Mode": "Retuning", "All Sounds Off": "Sounds Off",
    "All Notes Off": "Notes Off", "Sustain Pedal": "Sustain", "Sync Loop Start": "Sync Start",
    "Sync Loop End": "Sync End", "Level Scaling Break Point": "Break Point", "Output Level": "Out Level",
    "Right Depth": "R Depth", "Left Depth": "L Depth", "Arp Octaves": "Octaves", "Stereo Width": "Width",
    "Master Volume": "Main Vol", "Main Volume": "Main Vol", "Effect Routing": "Fx Routing",
}

# Words shortened, one after the other, in labels that still do not fit.
WORD_ABBREVIATIONS = [("Frequency", "Freq"), ("Feedback", "Fdbk"), ("Multiplier", "Mult"),
                      ("Sensitivity", "Sens"), ("Resonance", "Reso"), ("Retrigger", "Retrig"),
                      ("Portamento", "Porta"), ("Retuning", "Retune"), ("Velocity", "Vel"), ("Amount", "Amt"),
                      ("Scaling", "Scale"), ("Unison", "Uni"), ("Distortion", "Dist"), ("Threshold", "Thresh"),
                      ("Release", "Rel"), ("Master", "Main"), ("Routing", "Route")]


class FontMetrics:
    """Advance widths of the editor's text font (DejaVu Sans, which the
    toolkit takes as its default sans-serif here), read from the font file:
    enough to tell whether a single line of text fits a width. Kerning is left
    out, which only ever makes a text measure a little wider."""

    PATHS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"]

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            data = f.read()
        tables = {}
        for i in range(struct.unpack(">H", data[4:6])[0]):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode("latin-1")] = data[offset:offset + length]
        missing = {"hhea", "hmtx", "cmap"} - set(tables)
        if missing:
            raise ValueError("%s: no %s table" % (path, ", ".join(sorted(missing))))
        hhea = tables["hhea"]
        # The toolkit's point size is the ascent, not the em.
        self.ascent = struct.unpack(">h", hhea[4:6])[0]
        metrics = struct.unpack(">H", hhea[34:36])[0]
        self.advances = [struct.unpack(">H", tables["hmtx"][4 * i:4 * i + 2])[0] for i in range(metrics)]
        self.glyphs = self.read_cmap(tables["cmap"], path)

    @staticmethod
    def read_cmap(cmap, path):
        """The Unicode (format 4) character map: code point to glyph."""
        for i in range(struct.unpack(">H", cmap[2:4])[0]):
            platform, _, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
            if platform not in (0, 3) or struct.unpack(">H", cmap[offset:offset + 2])[0] != 4:
                continue
            table = cmap[offset:]
            segments = struct.unpack(">H", table[6:8])[0] // 2
            field = lambda at, kind: struct.unpack(">%d%s" % (segments, kind), table[at:at + 2 * segments])
            ends, starts = field(14, "H"), field(16 + 2 * segments, "H")
            deltas, range_at = field(16 + 4 * segments, "h"), 16 + 6 * segments
            ranges = field(range_at, "H")
            glyphs = {}
            for k in range(segments):
                for code in range(starts[k], min(ends[k], 0xFFFE) + 1):
                    if ranges[k] == 0:
                        glyphs[code] = (code + deltas[k]) & 0xFFFF
                        continue
                    at = range_at + 2 * k + ranges[k] + 2 * (code - starts[k])
                    glyph = struct.unpack(">H", table[at:at + 2])[0]
                    glyphs[code] = (glyph + deltas[k]) & 0xFFFF if glyph else 0
            return glyphs
        raise ValueError("%s: no Unicode character map" % path)

    def width(self, text, size):
        last = len(self.advances) - 1
        return sum(self.advances[min(self.glyphs.get(ord(c), 0), last)] for c in text) * size / self.ascent


_METRICS = []


def metrics():
    if not _METRICS:
        path = next((p for p in FontMetrics.PATHS if os.path.exists(p)), None)
        if path is None:
            sys.exit("make_kyv_gui.py: the text font is not installed (%s)" % ", ".join(FontMetrics.PATHS))
        _METRICS.append(FontMetrics(path))
    return _METRICS[0]


def fits(text, w, size):
    return metrics().width(text, size) <= w - 2 * TEXT_MARGIN


def short(text, w=CELL_W, size=LABEL_SIZE):
    """The label of a parameter in a cell w wide: its name when it fits,
    else the short name chosen for it, else its name with long words
    shortened. Whether it then fits is checked on the whole file."""
    original = text
    for long_form, short_form in ABBREVIATIONS:
        if text.startswith(long_form):
            text = short_form + text[len(long_form):]
    if fits(text, w, size):
        return text
    if text in SHORT_NAMES:
        return SHORT_NAMES[text]
    if original in SHORT_NAMES:
        return SHORT_NAMES[original]
    for long_word, short_word in WORD_ABBREVIATIONS:
        if fits(text, w, size):
            break
        text = re.sub(r"\b%s\b" % re.escape(long_word), short_word, text)
    return text


def value_texts(param):
    """The texts of a continuous value without its unit that are widest, as
    the plug-in writes them: whole steps at precision 0, else three decimals
    under 1, two under 10, one under 100 and none above, chosen on the
    unrounded value (so 9.996 reads "10.00")."""
    low, high, precision = param.mapping
    values = {low, high}
    bound = 1.0
    while bound <= max(abs(low), abs(high)) * 10:
        for v in (bound * 0.99999, -bound * 0.99999):
            if low <= v <= high:
                values.add(v)
        bound *= 10
    texts = set()
    for v in values:
        if precision == 0:
            texts.add("%.0f" % v)
            continue
        m = abs(v)
        texts.add("%.*f" % (0 if m >= 100 else 1 if m >= 10 else 2 if m >= 1 else 3, v))
    return sorted(texts)


def bare_value_problems(title, param, w, size=LABEL_SIZE):
    """A value cell that leaves its unit to its label: the widest of its
    texts that its box (less the margins) cannot hold, as a message."""
    if param.mapping is None:
        return None
    widest = max(value_texts(param), key=lambda t: metrics().width(t, size))
    if fits(widest, w, size):
        return None
    return "%s: %s reads up to \"%s\" (%.1f px), wider than its %d px box" % (
        title, param.name, widest, metrics().width(widest, size), w)


def text_overflows(xml_text):
    """Every element whose text is wider than its box at its font size (the
    header's tabs and logo included): (title, text, text width, box width)."""
    found = []
    for node in ET.fromstring(xml_text).iter():
        text, w = node.get("text"), node.get("w")
        if not text or w is None:
            continue
        size = float(node.get("text-fontsize", "14"))
        width = metrics().width(text, size)
        if width > int(w) - 2 * TEXT_MARGIN:
            found.append((node.get("title"), text, width, int(w)))
    return found


NAMED_COLOURS = {"white": "FFFFFF", "black": "000000"}


def parse_colour(text):
    """#RRGGBB, RRGGBB, AARRGGBB or a name as (r, g, b, alpha 0..1); None for others."""
    if text is None:
        return None
    text = NAMED_COLOURS.get(text.strip().lower(), text.strip().lstrip("#"))
    if not re.fullmatch(r"[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8}", text):
        return None
    alpha = int(text[:2], 16) / 255.0 if len(text) == 8 else 1.0
    rgb = text[-6:]
    return tuple(int(rgb[i:i + 2], 16) for i in (0, 2, 4)) + (alpha,)


def luminance(colour):
    def channel(byte):
        c = byte / 255.0
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = colour[:3]
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


# Widgets that show text of their own (a value, a name), with or without a
# "text" attribute.
TEXT_TAGS = {"label", "button", "buttoncontrolled", "textslider", "combobox", "textbox", "operator",
             "operator-frequency", "cpumeter", "presetloader", "smartcomponent", "midiassignmentresultlist",
             "midiassignmentresultlistheader", "presetbrowserresultlist", "presetbrowserresultlistheader",
             "smartsearchbarpresetbrowser", "smartfilledcomponent", "simplefilledcomponent", "tagslistcomponent",
             "activefilterscomponent"}


# Lists whose rows and header draw with "fontsize" and "fontsize-title".
LIST_TAGS = {"midiassignmentresultlist", "midiassignmentresultlistheader", "presetbrowserresultlist",
             "presetbrowserresultlistheader", "undosystemdisplay"}


def text_problems(xml_text):
    """Every text under the smallest size or in a box (a row) lower than
    its size, and every text colour whose
    contrast with what it stands on (its own background, else the nearest one
    around it) is under the minimum, in the normal and the lit state:
    (title, what is wrong)."""
    found = []

    def walk(node, background):
        own = parse_colour(node.get("bg-color"))
        if own is not None and own[3] < 1.0:
            own = None
        here = own or background
        shows_text = node.get("text") or (node.tag in TEXT_TAGS and node.tag != "smartcomponent")
        if shows_text and node.get("text-color") is not None:
            size = float(node.get("text-fontsize", "14"))
            if size < MIN_TEXT_SIZE:
                found.append((node.get("title"), "text of %g px, under %d" % (size, MIN_TEXT_SIZE)))
            # A box (or a list's row) lower than its text shrinks the text to
            # fit or cuts it: either way it shows smaller than its size.
            for attribute in ("h", "item-h"):
                if node.get(attribute) is not None and int(node.get(attribute)) < max(size, MIN_TEXT_SIZE):
                    found.append((node.get("title"), "text of %g px in a %s of %s px: shown under %d px" %
                                  (size, "box" if attribute == "h" else "row", node.get(attribute),
                                   MIN_TEXT_SIZE)))
            pairs = [(node.get("text-color"), here, "")]
            lit = parse_colour(node.get("bg-active-color"))
            if lit is not None:
                pairs.append((node.get("text-color-active") or node.get("text-color"), lit, " when lit"))
            off = parse_colour(node.get("bg-disable-color"))
            if off is not None:
                pairs.append((node.get("text-disable-color") or node.get("text-color"), off, " when disabled"))
            for text_colour, bg, state in pairs:
                fg = parse_colour(text_colour)
                if fg is None or fg[3] == 0.0 or bg is None:
                    continue
                ratio = contrast(fg, bg)
                if ratio < MIN_CONTRAST:
                    found.append((node.get("title"), "text %s on %s%s: contrast %.2f, under %.1f" %
                                  (text_colour, "#%02X%02X%02X" % bg[:3], state, ratio, MIN_CONTRAST)))
        # A list's rows and its header titles take their own sizes (in points,
        # like every other text): under the least size, or rows lower than
        # their text, they read smaller than the rest.
        if node.tag in LIST_TAGS:
            for attribute in ("fontsize", "fontsize-title"):
                if node.get(attribute) is None:
                    continue
                size = float(node.get(attribute))
                if size < MIN_TEXT_SIZE:
                    found.append((node.get("title"), "list %s of %g px, under %d" % (attribute, size, MIN_TEXT_SIZE)))
                elif node.get("row-height") is not None and float(node.get("row-height")) < size:
                    found.append((node.get("title"), "list %s of %g px in rows of %s px" %
                                  (attribute, size, node.get("row-height"))))
        for child in node:
            walk(child, here)

    walk(ET.fromstring(xml_text).find("components"), None)
    return found


def outside_window(xml_text):
    """Every element, popups and menus written hidden included, that would
    show past the editor's window at 100 %, where a user cannot reach it:
    (title, x, y, w, h) in window pixels."""
    found = []

    def walk(node, x0, y0):
        for child in node:
            if child.get("x") is None:
                walk(child, x0, y0)
                continue
            x, y = x0 + int(child.get("x")), y0 + int(child.get("y"))
            w, h = int(child.get("w", "0")), int(child.get("h", "0"))
            if x < 0 or y < 0 or x + w > WIDTH or y + h > HEIGHT:
                found.append((child.get("title"), x, y, w, h))
            walk(child, x, y)

    walk(ET.fromstring(xml_text).find("components"), 0, 0)
    return found


def overlaps(xml_text):
    """Siblings that cover each other, which a user could not tell apart or
    reach. Hidden views (behind a tab, or an effect type or envelope kind not
    chosen, a popup) and the elements made to lie over others are left out:
    (parent, first, second)."""
    found = []

    def box(node):
        try:
            return tuple(int(node.get(k)) for k in ("x", "y", "w", "h"))
        except (TypeError, ValueError):
            return None

    def walk(node):
        shown = [c for c in node if c.get("hide") != "1" and c.get("title") not in OVERLAYS and box(c) is not None
                 and c.tag != "multiple_params"]
        for i, first in enumerate(shown):
            x1, y1, w1, h1 = box(first)
            for second in shown[i + 1:]:
                x2, y2, w2, h2 = box(second)
                if x1 < x2 + w2 and x2 < x1 + w1 and y1 < y2 + h2 and y2 < y1 + h1:
                    found.append((node.get("title"), first.get("title"), second.get("title")))
        for child in node:
            walk(child)

    walk(ET.fromstring(xml_text).find("components"))
    return found


def duplicate_labels(labels):
    """Labels shown twice in one section, which a user could not tell apart."""
    seen, twice = set(), []
    for text in labels:
        if text in seen and text not in twice:
            twice.append(text)
        seen.add(text)
    return twice


def cell(depth, p, x, y, text=None):
    """One parameter in a cell: a switch with its name on it, or its name
    over a combo box or a knob with its value."""
    if p.items == 2:
        control(depth, p, x, y + 2, CELL_W, CELL_H - 4, text=text)
        return
    macro = re.fullmatch(r"Macro(\d)", p.name)
    if macro:
        # A macro's label is the macro's own name ("Macro N" while it has
        # none), read by the label itself and followed when renamed.
        emit(depth, "<macro-name-label %s/>" % a(title=p.name + " Label", x=x, y=y, w=CELL_W, h=LABEL_H,
                                                  macro=macro.group(1), text_color=LABEL_TEXT,
                                                  text_fontsize=LABEL_SIZE,
                                                  tooltip="The macro's name (set on the Macros page); its value "
                                                  "in percent"))
    else:
        shown = text or short(p.title)
        knob_h = CELL_H - LABEL_H
        if not is_list(p, LONGEST_COMBO) and not texts_with_unit_fit(p, CELL_W - knob_h - 1):
            # With the unit the name keeps its last words that fit ("Tuning (ct)").
            words = UNIT_LABEL_NAMES.get(shown, shown).split()
            while len(words) > 1 and not fits(" ".join(words) + " (%s)" % p.unit, CELL_W, LABEL_SIZE):
                words.pop(0)
            shown = " ".join(words) + " (%s)" % p.unit
        emit(depth, "<label %s/>" % a(title=p.name + " Label", x=x, y=y, w=CELL_W, h=LABEL_H,
                                       text=shown, text_color=LABEL_TEXT, text_fontsize=LABEL_SIZE,
                                       tooltip=help_text(p)))
    if is_list(p, LONGEST_COMBO):
        control(depth, p, x, y + LABEL_H, CELL_W, BOX_H, shown=text or short(p.title))
    else:
        knob(depth, p, x, y + LABEL_H, CELL_W, CELL_H - LABEL_H)


def cell_text(p, text=None):
    return text or short(p.title)


def check_unique(title, labels):
    twice = duplicate_labels(labels)
    if twice:
        sys.exit("make_kyv_gui.py: section %s shows %s twice; give them short names apart" %
                 (title, ", ".join('"%s"' % t for t in twice)))


class Cells:
    """Cells in rows of a few columns; heads, [(head, params)], lay each
    group out from a row of its own under a head of its own."""

    def __init__(self, title, params, columns, heads=None):
        self.title, self.columns = title, columns
        self.heads = heads
        self.groups = heads or [(None, params)]
        self.params = [p for _, group in self.groups for p in group]
        self.rows = sum(math.ceil(len(group) / columns) for _, group in self.groups)
        head_rows = sum(1 for head, _ in self.groups if head)
        self.w = columns * CELL_W + (columns - 1) * GAP + 2 * SECTION_PAD
        self.h = SECTION_TITLE_H + head_rows * HEAD_H + self.rows * (CELL_H + GAP) + SECTION_PAD

    def body(self, depth):
        y = SECTION_TITLE_H
        for g, (head, group) in enumerate(self.groups):
            if head:
                emit(depth, "<label %s/>" % a(title="%s Head %d" % (self.key, g + 1), x=SECTION_PAD, y=y,
                                               w=self.w - 2 * SECTION_PAD, h=HEAD_H - 1, text=head,
                                               text_color=SECTION_TITLE, text_fontsize=LABEL_SIZE, text_justify="l",
                                               bg_color=HEAD_BG))
                y += HEAD_H
            check_unique("%s %s" % (self.key, head or ""), [cell_text(p) for p in group])
            for i, p in enumerate(group):
                cell(depth, p, SECTION_PAD + (i % self.columns) * (CELL_W + GAP),
                     y + (i // self.columns) * (CELL_H + GAP))
            y += math.ceil(len(group) / self.columns) * (CELL_H + GAP)


# The effect types in the order of a slot's Type list, each with the word
# its parameters' names begin with (None: the empty slot).
EFFECT_TYPES = [("None", None), ("Analog Delay", "AnalogDelay"), ("Chorus", "Chorus"), ("Digital Delay", "DigiDelay"),
                ("Phaser", "Phaser"), ("Reverb", "Reverb"), ("Filter", "Filter"), ("Overdrive", "Overdrive"),
                ("Flanger", "Flanger"), ("Destroy", "Destroy"), ("Equalizer", "Eq"), ("Compressor", "Comp")]


# Effect parameters that share one cell, the one that acts in view: (word of
# the effect, the switch that chooses, the parameter shown while it is off,
# the one shown while it is on). The digital delay's repeats follow its free
# time, or with Sync on its note value.
EFFECT_ALTERNATIVES = [("DigiDelay", "Sync", "Time", "Ratio")]


class EffectSlot:
    """An effect slot: its type, bypass and dry/wet always in view, and
    under them the parameters of the chosen type only, one group per type
    that the slot's Type parameter shows and hides. Of two parameters that
    set one thing by turns (EFFECT_ALTERNATIVES), the cell shows the one its
    switch makes act."""

    COLUMNS = 5

    def __init__(self, title, params):
        self.title = title
        self.fixed = [p for p in params if re.fullmatch(r"Fx\d(Type|Bypass|DryWet)", p.name)]
        self.type = next((p for p in self.fixed if p.name.endswith("Type")), None)
        if self.type is None or self.type.items != len(EFFECT_TYPES):
            sys.exit("make_kyv_gui.py: %s: the Type list has %s items, the editor knows %d effect types" %
                     (title, self.type.items if self.type else "no", len(EFFECT_TYPES)))
        self.groups = []
        for name, word in EFFECT_TYPES:
            members = [p for p in params if word and re.match(r"Fx\d%s[A-Z0-9]" % word, p.name)]
            self.groups.append((name, word, members))
        grouped = self.fixed + [p for _, _, members in self.groups for p in members]
        stray = [p.name for p in params if p not in grouped]
        if stray:
            sys.exit("make_kyv_gui.py: %s: parameters of no effect type: %s" % (title, ", ".join(stray)))
        self.params = grouped
        self.group_rows = max(math.ceil(len(m) / self.COLUMNS) for _, _, m in self.groups)
        self.w = self.COLUMNS * CELL_W + (self.COLUMNS - 1) * GAP + 2 * SECTION_PAD
        self.group_y = SECTION_TITLE_H + CELL_H + GAP
        self.h = self.group_y + self.group_rows * (CELL_H + GAP) + SECTION_PAD

    @staticmethod
    def label(p, type_name, word):
        """A parameter's name without its effect's name, which the type
        shows above it."""
        prefix = readable(word) + " "
        title = p.title[len(prefix):] if p.title.startswith(prefix) else p.title
        return short(title[:1].upper() + title[1:])

    def body(self, depth):
        wide = 2 * CELL_W + GAP
        emit(depth, "<label %s/>" % a(title=self.type.name + " Label", x=SECTION_PAD, y=SECTION_TITLE_H, w=wide,
                                       h=LABEL_H, text="Effect Type", text_color=LABEL_TEXT,
                                       text_fontsize=LABEL_SIZE, tooltip=help_text(self.type)))
        control(depth, self.type, SECTION_PAD, SECTION_TITLE_H + LABEL_H, wide, BOX_H, shown="Effect Type")
        for i, p in enumerate(q for q in self.fixed if q is not self.type):
            cell(depth, p, SECTION_PAD + (i + 2) * (CELL_W + GAP), SECTION_TITLE_H)
        views = []
        group_h = self.group_rows * (CELL_H + GAP)
        for t, (name, word, members) in enumerate(self.groups):
            component = "%s %s Parameters" % (self.key, name)
            views.append((None, component))
            emit(depth, "<smartcomponent %s>" % a(title=component, x=0, y=self.group_y, w=self.w, h=group_h,
                                                  hide="0" if t == 0 else "1"))
            if not members:
                emit(depth + 1, "<label %s/>" % a(title=component + " Note", x=SECTION_PAD, y=0,
                                                   w=self.w - 2 * SECTION_PAD, h=CELL_H, text_color=LABEL_TEXT,
                                                   text="No effect: choose a type to edit its parameters",
                                                   text_fontsize=LABEL_SIZE))
            labels = [self.label(p, name, word) for p in members]
            check_unique(component, labels)
            shared = self.alternatives(word, members)
            placed = [(p, text) for p, text in zip(members, labels) if not shared or p is not shared[2]]
            for i, (p, text) in enumerate(placed):
                x, y = SECTION_PAD + (i % self.COLUMNS) * (CELL_W + GAP), (i // self.COLUMNS) * (CELL_H + GAP)
                if shared and p is shared[1]:
                    self.alternative_cells(depth + 1, "%s %s" % (self.key, name), shared, dict(zip(members, labels)),
                                           x, y)
                else:
                    cell(depth + 1, p, x, y, text)
            emit(depth, "</smartcomponent>")
        INNER_TABS.append((self.key + " Types", self.type.name, views))

    @staticmethod
    def alternatives(word, members):
        """(switch, shown while off, shown while on) of an effect's
        parameters that share a cell, or None."""
        for effect, switch, off, on in EFFECT_ALTERNATIVES:
            if effect == word:
                found = [next((p for p in members if p.name.endswith(word + suffix)), None)
                         for suffix in (switch, off, on)]
                if None in found:
                    sys.exit("make_kyv_gui.py: %s has no %s" % (word, " or ".join((switch, off, on))))
                return found
        return None

    def alternative_cells(self, depth, key, shared, labels, x, y):
        """The cell of two parameters that set one thing by turns: each in a
        view of its own, the switch showing the one that acts."""
        switch, off, on = shared
        views = []
        for p in (off, on):
            view = "%s %s View" % (key, labels[p])
            views.append((None, view))
            emit(depth, "<smartcomponent %s>" % a(title=view, x=x, y=y, w=CELL_W, h=CELL_H,
                                                  hide="0" if p is off else "1"))
            cell(depth + 1, p, 0, 0, labels[p])
            emit(depth, "</smartcomponent>")
        INNER_TABS.append(("%s %s" % (key, labels[off]), switch.name, views))


class Table:
    """Rows of parameters under column numbers; None leaves a cell empty.
    The value cells show numbers: the unit their row shares goes on the row's
    label ("Level %", "Rate (s)"), or, with unit_heading, the unit the whole table shares
    goes on its title ("Modulation Matrix (amounts in %)"). A gap of
    TABLE_CELL_GAP + 1 px keeps neighbouring cells apart, and a cell too
    narrow for the widest number or list item it can show stops the script.
    row_text(label) gives the text a row's label cell shows, row_label_w
    that column's width (the full label still names the row's lists)."""

    def __init__(self, title, rows, columns, col_w=TABLE_COL_W, first_cols=None, first_number=1, veils=(),
                 unit_heading=None, groups=None, row_h=TABLE_ROW_H, row_label_w=ROW_LABEL_W, row_text=None):
        self.title, self.rows, self.columns, self.col_w = title, rows, columns, col_w
        self.row_h = row_h
        self.row_label_w = row_label_w
        self.row_text = row_text or (lambda label: label)
        # (rows per group, names(group) -> the column headings of its group,
        # label(group) -> the text left of them[, help(group, column) -> the
        # hover help of a heading]): a heading row over each group of rows,
        # for columns whose meaning changes from group to group.
        self.groups = groups
        self.first_number = first_number
        self.unit_heading = unit_heading
        if unit_heading:
            units = {p.unit for _, params in rows for p in params if p is not None and self.numeric(p)}
            if len(units) != 1 or not next(iter(units)):
                sys.exit("make_kyv_gui.py: table %s: its values share no one unit for its title (%s)" %
                         (title, ", ".join(sorted(units)) or "none"))
            self.heading = "%s (%s %s)" % (title, unit_heading, units.pop())
        # (first row, rows, parameter): a veil over those rows that dims the
        # columns past the parameter's last active point.
        self.veils = list(veils)
        # Leading columns of their own width (the matrix's source and destination).
        self.first_cols = first_cols or []
        widths = self.widths()
        self.w = self.row_label_w + sum(widths) + len(widths) * 1 + 2 * SECTION_PAD
        self.h = SECTION_TITLE_H + self.row_h * (len(rows) + self.heading_rows()) + SECTION_PAD

    def heading_rows(self):
        return -(-len(self.rows) // self.groups[0]) if self.groups else 1

    def widths(self):
        return [w for _, w in self.first_cols] + [self.col_w] * (self.columns - len(self.first_cols))

    @staticmethod
    def numeric(p):
        """A cell that shows its value as a number (not a switch or a list)."""
        return p.items != 2 and not is_list(p)

    def row_label(self, label, params):
        units = {p.unit for p in params if p is not None and self.numeric(p)}
        if self.unit_heading or len(units) != 1 or not next(iter(units)):
            return label
        # A sign follows the word as it reads ("Level %"); a unit in letters
        # stands apart ("Rate (s)").
        unit = units.pop()
        return "%s (%s)" % (label, unit) if unit[0].isalpha() else "%s %s" % (label, unit)

    def headings(self, group):
        numbers = (self.groups[1](group) if self.groups else
                   [str(i + self.first_number) for i in range(self.columns - len(self.first_cols))])
        return [h for h, _ in self.first_cols] + numbers

    def row_y(self, r):
        """The top of row r, under the heading row of its group."""
        per = self.groups[0] if self.groups else len(self.rows)
        return SECTION_TITLE_H + self.row_h * (r + r // per + 1)

    def body(self, depth):
        widths = self.widths()
        xs = []
        x = SECTION_PAD + self.row_label_w
        for w in widths:
            xs.append(x)
            x += w + 1
        per = self.groups[0] if self.groups else len(self.rows)
        for g in range(self.heading_rows()):
            y = self.row_y(g * per) - self.row_h
            suffix = "" if not self.groups else " %d" % (g + 1)
            if self.groups and self.groups[2](g):
                emit(depth, "<label %s/>" % a(title="%s Heading%s" % (self.key, suffix), x=SECTION_PAD, y=y,
                                               w=self.row_label_w - 2, h=self.row_h - 1, text=self.groups[2](g),
                                               text_color=SECTION_TITLE, text_fontsize=LABEL_SIZE))
            for i, header in enumerate(self.headings(g)):
                help = {}
                if self.groups and len(self.groups) > 3 and i >= len(self.first_cols):
                    help = dict(tooltip=self.groups[3](g, i - len(self.first_cols)))
                emit(depth, "<label %s/>" % a(title="%s Column %d%s" % (self.key, i + 1, suffix), x=xs[i], y=y,
                                               w=widths[i], h=self.row_h - 1, text=header, text_color=LABEL_TEXT,
                                               text_fontsize=LABEL_SIZE, **help))
        for r, (label, params) in enumerate(self.rows):
            y = self.row_y(r)
            headers = self.headings(r // per)
            emit(depth, "<label %s/>" % a(title="%s Row %d" % (self.key, r + 1), x=SECTION_PAD, y=y,
                                           w=self.row_label_w - 2, h=self.row_h - 1,
                                           text=self.row_label(self.row_text(label), params),
                                           text_color=LABEL_TEXT, text_fontsize=LABEL_SIZE))
            for c, p in enumerate(params):
                if p is None:
                    continue
                cell_w = widths[c] - TABLE_CELL_GAP
                problem = (bare_value_problems(self.key, p, cell_w) if self.numeric(p) else
                           list_box_problem(self.key, p, cell_w) if is_list(p) else None)
                if problem:
                    sys.exit("make_kyv_gui.py: " + problem)
                control(depth, p, xs[c], y, cell_w, self.row_h - 1, with_text=False,
                        shown="%s %s" % (label, headers[c]), bare=self.numeric(p))
        for first, count, param in self.veils:
            # Written after the cells, so it lies over them; it lets the mouse through.
            title = "%s Unused %s" % (self.key, param.name)
            OVERLAYS.add(title)
            emit(depth, "<kyvpointsveil %s>" % a(title=title, x=xs[0], y=SECTION_TITLE_H + TABLE_ROW_H * (first + 1),
                                                 w=xs[-1] + widths[-1] - xs[0], h=TABLE_ROW_H * count - 1,
                                                 column_x=0, column_step=self.col_w + 1, column_w=self.col_w,
                                                 columns=self.columns, veil_color=UNUSED_VEIL,
                                                 intercept_mouse="0",
                                                 tooltip="Dimmed: points past the last active one, "
                                                 "which the envelope does not play"))
            emit(depth + 1, "<multiple_params %s/>" % a(param=param.name))
            emit(depth, "</kyvpointsveil>")


class Graph:
    """One of the product's own views in a section of its own: a tag, its look
    and its parameters (role title or None, parameter name), or a body of its
    own (the algorithm viewer's boxes)."""

    def __init__(self, title, tag, w, h, params=(), look=None, children=None):
        self.title, self.tag, self.w, self.h = title, tag, w, h
        self.params, self.look, self.children = list(params), look or {}, children
        self.graph_w = w - 2 * SECTION_PAD
        self.graph_h = h - SECTION_TITLE_H - SECTION_PAD

    def body(self, depth):
        emit(depth, "<%s %s>" % (self.tag, a(title=self.key + " View", x=SECTION_PAD, y=SECTION_TITLE_H, w=self.graph_w,
                                             h=self.graph_h, **self.look)))
        for role, name in self.params:
            emit(depth + 1, "<multiple_params %s/>" % (a(param=name, title=role) if role else a(param=name)))
        if self.children:
            self.children(depth + 1, self.key + " View", self.graph_w, self.graph_h)
        emit(depth, "</%s>" % self.tag)


# Tab groups inside the pages, (group title, [(tab title, component title)]),
# filled while the pages are written.
INNER_TABS = []
# Elements that lie over their siblings by design (a tab over the views it
# switches, a template the widget clones and hides).
OVERLAYS = set()


class PointsViews:
    """The multi-segment points of an envelope owner in two views behind two
    tabs in the section's title bar: their values as a table, and the free and
    tempo-synced envelopes as curves whose points are dragged."""

    def __init__(self, table, free, synced):
        self.title, self.table, self.editors = table.title, table, [free, synced]
        self.w, self.h = table.w, table.h
        self.rows = table.rows

    def body(self, depth):
        views = []
        tabs = []
        for i, name in enumerate(("Values", "Curves")):
            title = self.key + " " + name
            tab = re.sub(r"[^A-Za-z0-9]", "", title) + "Tab"
            tabs.append(a(title=tab, x=self.w - SECTION_PAD - (2 - i) * (INNER_TAB_W + GAP), y=1, w=INNER_TAB_W,
                          h=SECTION_TITLE_H - 2, text=name, text_color=VALUE_TEXT, bg_color=TAB_BG,
                          bg_active_color=TAB_ACTIVE, text_color_active=TEXT_ON_LIGHT, text_fontsize=LABEL_SIZE,
                          tooltip="Shows the points as %s" % name.lower()))
            views.append((tab, title))
            # The views span the section, title bar included, where the tabs lie.
            OVERLAYS.update({tab, title})
        INNER_TABS.append((self.key + " Views", None, views))
        emit(depth, "<smartcomponent %s>" % a(title=views[0][1], x=0, y=0, w=self.w, h=self.h, hide="0"))
        self.table.key = self.key
        self.table.body(depth + 1)
        emit(depth, "</smartcomponent>")
        emit(depth, "<smartcomponent %s>" % a(title=views[1][1], x=0, y=0, w=self.w, h=self.h, hide="1"))
        editor_w = (self.w - 2 * SECTION_PAD - GAP) // 2
        for i, (tag, label, params, colour) in enumerate(self.editors):
            x = SECTION_PAD + i * (editor_w + GAP)
            multisegment_view(depth + 1, tag, params, "%s %s View" % (self.key, label), x, SECTION_TITLE_H,
                              editor_w, self.h - SECTION_TITLE_H - SECTION_PAD, segment_color=colour,
                              widgets_scale="0.25",
                              tooltip="%s envelope: drag the points, drag a segment to bend it" % label)
        emit(depth, "</smartcomponent>")
        # The tabs come after the views, which span the whole section: a
        # child written later lies on top and so takes the click.
        for attributes in tabs:
            emit(depth, "<button %s/>" % attributes)


def points_editor(found, extra, sync):
    """The tag and parameters (role, parameter) of one multi-segment editor:
    the points' durations and levels in turn, then the curves, then the roles
    the editor finds by title."""
    rates, levels, curves = (found.get((sync, kind), {}) for kind in ("Rate", "Level", "Curve"))
    params = []
    for i in range(16):
        params += [("X%d" % (i + 1), rates[i]), ("Y%d" % (i + 1), levels[i])]
    params += [("C%d" % (i + 1), curves[i]) for i in range(15)]
    params += [(role, p) for role, p in extra if p is not None]
    if sync:
        return ("syncedkyvmultisegment", "Synced", params, SECTION_TITLE)
    return ("kyvmultisegment", "Free", params, CURVE)


# Signal connections of the actions, (signal, source, slot, destination), filled
# while the pages are written.
CONNECTIONS = []

# Where the viewer draws algorithm 1, the default: (column, depth) of
# operators 1 .. 6 (2 > 1, 6 > 5 > 4 > 3), two carriers.
ALGORITHM_1_GRID = [(2, 0), (2, 1), (3, 0), (3, 1), (3, 2), (3, 3)]


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def algorithm_1_position(op, view_w, view_h):
    """The top-left corner the viewer gives box op for algorithm 1, computed in
    single precision as the viewer computes it: until the routing is read, and
    for the probes that find the boxes in this file, the boxes stand there."""
    column, depth = ALGORITHM_1_GRID[op - 1]
    column_w = f32(view_w / 6)
    bottom = f32(view_h - OUTPUT_BAR_H)
    row_h = f32(bottom * f32(0.23529412))
    shift = f32(column_w * 0.25)
    x = int(f32(f32(column * column_w) + shift))
    y = int(f32(f32(bottom - f32(0.75 * row_h)) - f32(depth * row_h)))
    return x, y


def operator_boxes(depth, title, view_w, view_h, box_w=OPERATOR_W, box_h=OPERATOR_H, opens_pages=True):
    """The six operator boxes of a viewer over its output bar, first where
    algorithm 1 puts them (the viewer places them by the routing it draws)."""
    for op in range(1, 7):
        box = "%s Operator %d" % (title, op)
        x, y = algorithm_1_position(op, view_w, view_h)
        help_ = ("Operator %d: click to open its page, right-click to switch it on or off" % op if opens_pages
                 else "Operator %d" % op)
        emit(depth, "<operator %s>" % a(title=box, x=x, y=y, w=box_w, h=box_h, bg_color=OPERATOR_BG, border="true",
                                        border_thickness=2 if opens_pages else 1, border_color=SECTION_TITLE,
                                        text=str(op), text_color=OPERATOR_TEXT, text_fontsize=VALUE_SIZE,
                                        tooltip=help_))
        emit(depth + 1, "<multiple_params %s/>" % a(param="Op %d Osc On/Off" % op))
        emit(depth + 1, "<multiple_params %s/>" % a(param="Op %d Output Level" % op))
        emit(depth, "</operator>")
        if opens_pages:
            CONNECTIONS.append(("LeftClickVoid", box, "SetActivePage_" + tab_name("Op %d" % op), "Pages"))
    emit(depth, "<smartcomponent %s/>" % a(title=title + " Out", x=0, y=view_h - OUTPUT_BAR_H, w=view_w,
                                           h=OUTPUT_BAR_H, bg_color=OUTPUT_BAR))


def operator_page_link(op):
    return ("LeftClickVoid", None, "SetActivePage_" + tab_name("Op %d" % op), "Pages")


# -- Envelope pictures -------------------------------------------------------------------------
# The three kinds of envelope an owner (an operator, the pitch, a modulation
# envelope) chooses from by its "EG Mode": (title, name in the mode list).
ENVELOPE_KINDS = [("Classic", "Classic"), ("ADSR", "ADSR"), ("Multi-Segment", "Multi-Segment")]
POINT = re.compile(r"(?: MS |Mseg)(Sync ?)?(Rate|Level|Curve) ?(\d+)$")


class Envelope:
    """An envelope owner's parameters by kind: the classic rates and levels,
    the DADSR times and levels, the multi-segment points."""

    def __init__(self, params):
        self.rates = sorted((p for p in params if re.search(r"EG Rate \d$", p.name)), key=lambda p: p.name)
        self.levels = sorted((p for p in params if re.search(r"EG Level \d$", p.name)), key=lambda p: p.name)
        self.dadsr = {p.name.rsplit(" ", 1)[1]: p for p in params if "DADSR" in p.name}
        self.mode = next((p for p in params if p.name.endswith("EG Mode")), None)
        self.points = {}
        self.segments = {}
        for p in params:
            m = POINT.search(p.name)
            if m:
                self.points.setdefault(((m.group(1) or "") != "", m.group(2)), {})[int(m.group(3))] = p
            elif re.search(r" MS |Mseg|MSEG", p.name):
                self.segments[p.name] = p

    def segment(self, pattern):
        return next((p for name, p in self.segments.items() if re.search(pattern, name)), None)

    def complete(self):
        return all(len(self.points.get((sync, kind), {})) >= (15 if kind == "Curve" else 16)
                   for sync in (False, True) for kind in ("Rate", "Level", "Curve"))

    def editor(self, sync):
        extra = ([("EnvelopLastActivePointIndex", self.segment(r"MS Sync Last Active Pt$")),
                  ("Loop Start", self.segment(r"MsegSyncLoopStart$"))] if sync else
                 [("EnvelopLastActivePointIndex", self.segment(r"MS Last Active Pt$")),
                  ("Loop Start", self.segment(r"MsegLoopStart$"))])
        return points_editor(self.points, extra, sync)


def classic_view(depth, env, title, x, y, w, h, tooltip, mouse=True):
    look = dict(bg_color=VALUE_BG, fg_color=CURVE, tooltip=tooltip)
    if not mouse:
        look["intercept_mouse"] = "0"
    emit(depth, "<kyvclassicenv %s>" % a(title=title, x=x, y=y, w=w, h=h, **look))
    for k in range(4):
        emit(depth + 1, "<multiple_params %s/>" % a(param=env.rates[k].name, title="rate%d" % (k + 1)))
        emit(depth + 1, "<multiple_params %s/>" % a(param=env.levels[k].name, title="level%d" % (k + 1)))
    emit(depth, "</kyvclassicenv>")


DADSR_ROLES = [("attack", "Attack"), ("peak", "Peak"), ("decay", "Decay"), ("sustain", "Sustain"),
               ("release", "Release"), ("delay", "Delay")]


def dadsr_view(depth, env, title, x, y, w, h, tooltip, index=None, mouse=True):
    look = dict(index=index) if index is not None else {}
    look.update(bg_color=VALUE_BG, fg_color=CURVE, tooltip=tooltip)
    if not mouse:
        # A small picture: the curve alone, without the handles to drag.
        look.update(intercept_mouse="0", handles="0")
    emit(depth, "<kyvdadsr %s>" % a(title=title, x=x, y=y, w=w, h=h, **look))
    for role, name in DADSR_ROLES:
        emit(depth + 1, "<multiple_params %s/>" % a(param=env.dadsr[name].name, title=role))
    emit(depth, "</kyvdadsr>")


# The multi-segment editors' line in pixels at 100 %. Stated, because the
# editor's default of 3 counts in the file's pixels: the line came out 1.5 px
# wide at 100 %, half of what the pages were designed with.
SEGMENT_THICKNESS = 3


def multisegment_view(depth, tag, params, title, x, y, w, h, **look):
    """A multi-segment editor on the dark panel the other envelope views draw
    themselves. The editor paints no background of its own (its grid and
    curve are drawn straight over its parent), so the panel is a component
    of its own under it, at the editor's place and size."""
    panel = dict(bg_color=VALUE_BG)
    if look.get("intercept_mouse") == "0":
        # A picture the clicks pass through: its panel lets them through too.
        panel["intercept_mouse"] = "0"
    emit(depth, "<smartcomponent %s>" % a(title=title + " Panel", x=x, y=y, w=w, h=h, **panel))
    emit(depth + 1, "<%s %s>" % (tag, a(title=title, x=0, y=0, w=w, h=h, max_points=16,
                                        segment_thickness=SEGMENT_THICKNESS, **look)))
    for role, param in params:
        emit(depth + 2, "<multiple_params %s/>" % a(param=param.name, title=role))
    emit(depth + 1, "</%s>" % tag)
    emit(depth, "</smartcomponent>")


def segments_view(depth, env, title, x, y, w, h, tooltip):
    tag, _, params, colour = env.editor(False)
    multisegment_view(depth, tag, params, title, x, y, w, h, segment_color=colour, widgets_scale="0.15",
                      intercept_mouse="0", tooltip=tooltip)


class Picture:
    """A section holding one picture written by a function of its own
    (depth, title, x, y, w, h): the classic and DADSR curves."""

    def __init__(self, title, w, h, draw):
        self.title, self.w, self.h, self.draw = title, w, h, draw

    def body(self, depth):
        self.draw(depth, self.key + " View", SECTION_PAD, SECTION_TITLE_H, self.w - 2 * SECTION_PAD,
                  self.h - SECTION_TITLE_H - SECTION_PAD)


class ModeViews:
    """The part of an envelope owner's page that its "EG Mode" chooses: the
    settings and the picture of the active kind only, the other kinds hidden
    (a tab group that follows the parameter shows one view at a time)."""

    bare = True

    def __init__(self, mode, views, w, h):
        self.title, self.mode, self.views, self.w, self.h = "Envelope Kinds", mode, views, w, h
        for name, sections in views:
            place(name, sections, w, h)

    def body(self, depth):
        components = []
        for i, (name, sections) in enumerate(self.views):
            component = "%s %s" % (self.key, name)
            components.append((None, component))
            emit(depth, "<smartcomponent %s>" % a(title=component, x=0, y=0, w=self.w, h=self.h,
                                                  hide="0" if i == 0 else "1"))
            write_sections(depth + 1, self.page, sections, self.w, self.h)
            emit(depth, "</smartcomponent>")
        INNER_TABS.append((self.key, self.mode.name, components))


def level_scaling_graph(op, w, h):
    """The level-scaling curve as it sounds: each side as deep as its depth
    (flat at 0) and shaped by its curve, the break point named as a note."""
    names = ["Break Point", "Curve L", "Curve R", "Depth L", "Depth R"]
    return Graph("Level Scaling Curve", "kyvoriginallvlscl", w, h,
                 [(None, "Op %d Level Scale %s" % (op, name)) for name in names],
                 dict(bg_color=VALUE_BG, fg_color=CURVE, text_color=VALUE_TEXT,
                      tooltip="Level scaling: the output level across the keyboard, around the break point"))


def segments_picture(env, groups, w, h):
    """The multi-segment curve under its settings and points, as wide as the
    page and as tall as the room they leave."""
    picture_h = h - groups["Segments"].h - groups["Points"].h - 2 * GAP
    return Picture("Multi-Segment Curve", w, picture_h, lambda d, t, x, y, pw, ph:
                   segments_view(d, env, t, x, y, pw, ph, "Multi-segment envelope: its points are set in the "
                                 "table above"))


def envelope_modes(env, groups, w, h, index=None):
    """The three kinds of an owner's envelope, each with its settings beside
    its picture: classic rates and levels, DADSR, multi-segment points."""
    classic = Cells("Classic", env.rates + env.levels, 4)
    dadsr = Cells("ADSR", groups["DADSR"], 3)
    picture_h = h
    views = [
        ("Classic", [classic, Picture("Classic Curve", w - classic.w - GAP, picture_h, lambda d, t, x, y, pw, ph:
                                      classic_view(d, env, t, x, y, pw, ph, "Classic envelope: drag a point up or "
                                                   "down for its level, left or right for its rate"))]),
        ("ADSR", [dadsr, Picture("ADSR Curve", w - dadsr.w - GAP, picture_h, lambda d, t, x, y, pw, ph:
                                 dadsr_view(d, env, t, x, y, pw, ph, "ADSR envelope: drag the points", index))]),
        ("Multi-Segment", [groups["Segments"], groups["Points"], segments_picture(env, groups, w, h)]),
    ]
    return ModeViews(env.mode, views, w, h)


def operator_sections(op, params):
    """An operator's page: its settings and filter, the envelope's common
    settings and the level scaling beside its curve, then the envelope of the
    kind "Env Mode" chooses."""
    env = Envelope(params)
    groups = envelope_groups(params)
    settings = Cells("Settings", groups["Settings"], 8)
    filter_ = Cells("Filter", groups["Filter"], 2)
    common = Cells("Envelope", groups["Envelope"], 2)
    scaling = Cells("Level Scaling", groups["Level Scaling"], 3)
    curve_w = PAGE_W - common.w - scaling.w - 2 * GAP
    top = max(settings.h, filter_.h) + GAP + max(common.h, scaling.h) + GAP
    return [settings, filter_, common, scaling, level_scaling_graph(op, curve_w, scaling.h),
            envelope_modes(env, groups, PAGE_W, PAGE_H - top, op)]


def owner_sections(params):
    """The pitch and modulation envelopes' pages: their settings, then the
    envelope of the kind their mode chooses."""
    env = Envelope(params)
    groups = envelope_groups(params)
    heads = [Cells(t, groups[t], min(9, len(groups[t]))) for t in ("Settings", "Envelope") if groups[t]]
    top = max(s.h for s in heads) + GAP
    return heads + [envelope_modes(env, groups, PAGE_W, PAGE_H - top)]


def place(page, sections, width=PAGE_W, height=PAGE_H):
    """Packs the sections in rows; fails when the page overflows."""
    x = y = row_h = 0
    placed = []
    for s in sections:
        if x > 0 and x + s.w > width:
            x, y, row_h = 0, y + row_h + GAP, 0
        if s.w > width or y + s.h > height:
            sys.exit("make_kyv_gui.py: page %s does not fit: section %s (%dx%d at %d,%d)" %
                     (page, s.title, s.w, s.h, x, y))
        placed.append((s, x, y))
        x += s.w + GAP
        row_h = max(row_h, s.h)
    return placed


def write_sections(depth, page, sections, width=PAGE_W, height=PAGE_H):
    for s, x, y in place(page, sections, width, height):
        # Names of the section's own labels, unique over the pages.
        s.key = "%s %s" % (page, s.title)
        s.page = page
        if getattr(s, "bare", False):
            emit(depth, "<smartcomponent %s>" % a(title="%s %s Section" % (page, s.title), x=x, y=y, w=s.w, h=s.h))
            s.body(depth + 1)
            emit(depth, "</smartcomponent>")
            continue
        emit(depth, "<smartcomponent %s>" % a(title="%s %s Section" % (page, s.title), x=x, y=y, w=s.w, h=s.h,
                                              bg_color=SECTION_BG))
        emit(depth + 1, "<label %s/>" % a(title="%s %s Title" % (page, s.title), x=SECTION_PAD, y=1,
                                           w=s.w - 2 * SECTION_PAD, h=SECTION_TITLE_H - 2,
                                           text=getattr(s, "heading", s.title),
                                           text_color=SECTION_TITLE, text_fontsize=TITLE_SIZE))
        s.body(depth + 1)
        emit(depth, "</smartcomponent>")


def write_page(depth, page, sections, hidden, over=None):
    """A page of sections; over: what lies over them, written last (a popup)."""
    emit(depth, "<smartcomponent %s>" % a(title=page + " Page", x=PAGE_X, y=PAGE_Y, w=PAGE_W, h=PAGE_H,
                                          hide="1" if hidden else "0"))
    write_sections(depth + 1, page, sections)
    if over:
        over(depth + 1)
    emit(depth, "</smartcomponent>")


# -- Pages -----------------------------------------------------------------------------------
def envelope_groups(params, columns=9):
    """An envelope owner's parameters in groups: the common envelope
    settings, the classic rates and levels, the DADSR, level scaling, the
    filter, the multi-segment settings, the other settings, and the points of
    the multi-segment envelopes as a table (with their curves when complete)."""
    groups = {"Settings": [], "Envelope": [], "Classic": [], "DADSR": [], "Level Scaling": [], "Filter": [],
              "Segments": []}
    env = Envelope(params)
    for p in params:
        if POINT.search(p.name):
            continue
        if "DADSR" in p.name:
            groups["DADSR"].append(p)
        elif "Level Scal" in p.name:
            groups["Level Scaling"].append(p)
        elif "Filter" in p.name:
            groups["Filter"].append(p)
        elif re.search(r"EG Rate|EG Level", p.name):
            groups["Classic"].append(p)
        elif re.search(r"EG Mode|Key Rate Scale|Rate Multiply|SyncRateMul", p.name):
            groups["Envelope"].append(p)
        elif re.search(r" MS |Mseg|MSEG", p.name):
            groups["Segments"].append(p)
        else:
            groups["Settings"].append(p)
    groups["Segments"] = Cells("Multi-Segment", groups["Segments"], min(columns, len(groups["Segments"])))
    rows, veils = [], []
    for sync in (False, True):
        first = len(rows)
        for kind in ("Rate", "Level", "Curve"):
            found = env.points.get((sync, kind), {})
            if found:
                rows.append(("%s%s" % ("Sync " if sync else "", kind), [found.get(i) for i in range(16)]))
        last = env.segment(r"MS Sync Last Active Pt$" if sync else r"MS Last Active Pt$")
        if last is not None and len(rows) > first:
            veils.append((first, len(rows) - first, last))
    table = Table("Points", rows, 16, veils=veils)
    groups["Points"] = PointsViews(table, env.editor(False), env.editor(True)) if env.complete() else table
    return groups


class Panel:
    """A section whose body is written by a function of its own
    (depth, key, width, height): the views no flow or table lays out."""

    def __init__(self, title, w, h, body, params=()):
        self.title, self.w, self.h, self.writer, self.params = title, w, h, body, list(params)

    def body(self, depth):
        self.writer(depth, self.key, self.w, self.h)


def step_sequencer(steps, length, position, h):
    """The sequencer's step values as bars painted with the mouse, over the
    step count and the playing step; the same steps as the tables above."""

    def body(depth, key, w, section_h):
        view_w, view_h = w - 2 * SECTION_PAD, section_h - SECTION_TITLE_H - SECTION_PAD
        emit(depth, "<step-sequencer %s>" % a(title=key + " View", x=SECTION_PAD, y=SECTION_TITLE_H, w=view_w,
                                              h=view_h, max_step=len(steps), min_step=2, link=0, accent=0,
                                              grid_color=KNOB_TRACK, horizontal_grid=len(steps) // 4,
                                              vertical_grid=4, current_color=CURVE, axis_color=SECTION_TITLE,
                                              tooltip="Sequencer steps: paint the values with the mouse"))
        emit(depth + 1, "<multiple_params %s/>" % a(param=length))
        emit(depth + 1, "<multiple_params %s/>" % a(param=position))
        pitch = view_w / len(steps)
        for i, p in enumerate(steps):
            emit(depth + 1, "<softbar %s/>" % a(title="%s Step %d" % (key, i + 1), x=round(i * pitch), y=0,
                                                 w=round(pitch) - 2, h=view_h, param=p.name, fg_color=CURVE,
                                                 **param_help(tooltip_name(p))))
        emit(depth, "</step-sequencer>")

    return Panel("Step Sequencer", PAGE_W, h, body)


def midi_learn_sections():
    """The MIDI page: the assignments MIDI learn made, one row per
    controller, under their column header."""

    def body(depth, key, w, h):
        emit(depth, "<button %s/>" % a(title="Midi Assign From List", x=SECTION_PAD, y=SECTION_TITLE_H + 2, w=120,
                                        h=20, text="Assign from list", text_color=VALUE_TEXT, bg_color=TAB_BG,
                                        text_fontsize=LABEL_SIZE,
                                        tooltip="Assigns the selected controller to the next control moved"))
        # Where a learn lives: a new user finds it gone in a new instance.
        emit(depth, "<label %s/>" % a(title="MIDI Learn Storage Hint", x=SECTION_PAD + 128, y=SECTION_TITLE_H + 2,
                                       w=w - 2 * SECTION_PAD - 128, h=20,
                                       text="Learns stay in the host's project. For new instances: "
                                            "\u25be Save Current Config As, Set User Config As Default",
                                       text_color=LABEL_TEXT, text_fontsize=LABEL_SIZE, text_justify="l",
                                       tooltip="Right-click a row to set how its controller takes the parameter "
                                               "over: jump, hook or scale"))
        looks = dict(title_color=SECTION_TITLE, header_color=LABEL_TEXT, bar_color=SWITCH_ON, font="",
                     fontsize_title=TITLE_SIZE, fontsize=VALUE_SIZE, scrollbar_width=5, row_height=20,
                     bg_hover_color=TAB_BG, bg_active_color=OPERATOR_BG, text_hover_color=SECTION_TITLE,
                     text_active_color=VALUE_TEXT, text_color_grey=LABEL_TEXT, text_color=VALUE_TEXT)
        top = SECTION_TITLE_H + 26
        emit(depth, "<midiassignmentresultlistheader %s/>" % a(title=key + " Header", x=SECTION_PAD, y=top,
                                                                 w=w - 2 * SECTION_PAD, h=20, **looks))
        emit(depth, "<midiassignmentresultlist %s/>" % a(title=key + " List", x=SECTION_PAD, y=top + 20,
                                                           w=w - 2 * SECTION_PAD, h=h - top - 20 - SECTION_PAD,
                                                           slider_text_color=VALUE_TEXT, slider_fill_color=RANGE_FILL,
                                                           slider_empty_color=VALUE_BG, slider_border_color=KNOB_TRACK,
                                                           **looks))

    return [Panel("MIDI Assignments", PAGE_W, PAGE_H, body)]


def macro_panel_sections(macros, rows=8):
    """The Macros page: the four macro knobs with their names and the button
    that assigns a new destination, which macro is edited (and the choice of
    another), over the editor of the edited macro, one row per mapping slot. The panel binds the rows to the edited macro's
    mappings itself; the XML binds them to the first macro's."""
    knobs = [p for p in macros if re.fullmatch(r"Macro\d", p.name)]

    def body(depth, key, w, h):
        inner_w = w - 2 * SECTION_PAD
        emit(depth, "<smartcomponent %s>" % a(title="macroPanel", x=SECTION_PAD, y=SECTION_TITLE_H, w=inner_w,
                                              h=h - SECTION_TITLE_H - SECTION_PAD))
        strip_w = (inner_w - 130) // len(knobs)
        for n, p in enumerate(knobs, 1):
            x = (n - 1) * strip_w
            emit(depth + 1, "<softknob %s/>" % a(title="Macro %d Knob" % n, x=x, y=0, w=24, h=24, param=p.name,
                                                  **param_help(tooltip_name(p), KNOB_HELP), bg_color=KNOB_TRACK, fg_color=KNOB_ARC,
                                                  ring_thickness=0.45, center_color=KNOB_CENTER,
                                                  center_size=0.45, **DRAG))
            # Bound to the macro's name parameter: it shows the macro's name (a
            # default macro's, or what the user typed) and a typed name renames it.
            emit(depth + 1, "<textbox %s/>" % a(editable=1, title="Macro %d Name" % n, x=x + 28, y=4, w=strip_w - 34, h=16,
                                                 param="Macro %d Name" % n,
                                                 text="Macro %d" % n, text_color=VALUE_TEXT, bg_color=VALUE_BG,
                                                 text_fontsize=LABEL_SIZE,
                                                 tooltip="The name of macro %d; click to rename it" % n))
        emit(depth + 1, "<button %s/>" % a(title="Panel Macro Add Destination", x=inner_w - 124, y=2, w=124, h=20,
                                            text="Add destination", text_color=VALUE_TEXT, bg_color=TAB_BG,
                                            bg_active_color=TAB_ACTIVE, text_color_active=TEXT_ON_LIGHT, text_fontsize=LABEL_SIZE,
                                            tooltip="Assigns the edited macro to the next control moved, on any "
                                            "page; the mode stays on until then, a second click or Esc"))
        # Which macro the rows below edit, and the choice of another.
        emit(depth + 1, "<label %s/>" % a(title="Edited Macro Label", x=0, y=30, w=110, h=BOX_H,
                                           text="Editing macro", text_color=LABEL_TEXT, text_fontsize=LABEL_SIZE,
                                           text_justify="l", tooltip="The macro whose destinations show below"))
        emit(depth + 1, "<combobox %s/>" % a(title="Edited Macro Control", x=114, y=30, w=100, h=BOX_H,
                                              param="Macro Edited", bg_color=VALUE_BG, text_color=VALUE_TEXT,
                                              text_justify="c", text_fontsize=VALUE_SIZE, display_drop_down="1",
                                              drop_down_color=COMBO_ARROW, drop_down_size=COMBO_ARROW_SIZE,
                                              header_name="Edited macro",
                                              **param_help("Macro Edited",
                                                           ". Its destinations show below; click to edit another")))
        top = 30 + BOX_H + GAP
        panel_h = h - SECTION_TITLE_H - SECTION_PAD - top
        emit(depth + 1, "<macro-content-panel %s>" % a(title=key + " Rows", x=0, y=top, w=inner_w, h=panel_h,
                                                        text_color=VALUE_TEXT, text_fontsize=LABEL_SIZE))
        row_h = min(40, panel_h // rows)
        button_w = inner_w // 2
        for n in range(1, rows + 1):
            y = (n - 1) * row_h
            slot = "Macro 1 destination %d" % n
            emit(depth + 2, "<button %s>" % a(title="Macro Container %d" % n, x=0, y=y, w=button_w, h=row_h - 4,
                                               text="...", text_color=VALUE_TEXT, bg_color=TAB_BG,
                                               bg_active_color=OPERATOR_BG, text_fontsize=LABEL_SIZE,
                                               tooltip="%s: click to select, drag the knobs for its range" % slot))
            for i, (end, name) in enumerate((("Min", "minimum"), ("Max", "maximum"))):
                emit(depth + 3, "<softknob %s/>" % a(title="Macro %s %d Knob" % (end, n), x=button_w - 56 + 26 * i,
                                                      y=(row_h - 4 - 22) // 2, w=22, h=22,
                                                      param="Macro1_%s%d" % (end, n - 1),
                                                      tooltip="The %s the macro sets for %s" % (name, slot),
                                                      bg_color=KNOB_TRACK, fg_color=KNOB_ARC, ring_thickness=0.45,
                                                      center_color=KNOB_CENTER, center_size=0.45, **DRAG))
            emit(depth + 2, "</button>")
            # The macro's value as a number, draggable like the knob.
            emit(depth + 2, "<textslider %s/>" % a(title="Macro Envelope %d Macro View" % n, x=button_w + 4,
                                                    y=y + (row_h - 4 - BOX_H) // 2, w=60, h=BOX_H, param=knobs[0].name,
                                                    text_color=VALUE_TEXT, bg_color=VALUE_BG, text_fontsize=VALUE_SIZE,
                                                    text_justify="c", display_param_text="1",
                                                    tooltip="The edited macro's value for %s" % slot, **DRAG))
            emit(depth + 2, "<multisegment %s>" % a(title="Macro Envelope %d Editor" % n, x=button_w + 68, y=y,
                                                     w=inner_w - button_w - 68, h=row_h - 4, segment_color="FF40C0FF",
                                                     max_points=2, widgets_scale=0.3, bg_color=VALUE_BG,
                                                     segment_thickness=SEGMENT_THICKNESS,
                                                     tooltip="How %s follows the macro: drag the points" % slot))
            for point in (0, 1):
                for axis in ("X", "Y"):
                    name = "Macro1_Env%s%d_%d" % (axis, point, n - 1)
                    emit(depth + 3, "<multiple_params %s/>" % a(param=name, title="%s%d" % (axis, point + 1)))
            emit(depth + 3, "<multiple_params %s/>" % a(param="Macro1_EnvPoints%d" % (n - 1),
                                                         title="EnvelopLastActivePointIndex"))
            emit(depth + 2, "</multisegment>")
        emit(depth + 1, "</macro-content-panel>")
        emit(depth, "</smartcomponent>")

    return [Panel("Macro Editor", PAGE_W, PAGE_H, body)]


# -- The home page -----------------------------------------------------------------------------
HOME_ALGO_W = 300
HOME_TOP_H = 360
STRIP_HEAD_H = 14
STRIP_H = 54
KEYBOARD_FIRST_NOTE, KEYBOARD_KEYS = 36, 49
CHOOSER_COLUMNS = 8
CHOOSER_BOX_W, CHOOSER_BOX_H = 12, 13


def home_algorithm(algorithm, feedback):
    """The algorithm drawn with its feedback, its number and the feedback
    amount as values, and the button that opens the chooser by pictures."""

    def body(depth, key, w, h):
        y = SECTION_TITLE_H
        for i, p in enumerate((algorithm, feedback)):
            x = SECTION_PAD + i * (CELL_W + GAP)
            emit(depth, "<label %s/>" % a(title=p.name + " Label", x=x, y=y, w=CELL_W, h=LABEL_H,
                                           text=short(p.title), text_color=LABEL_TEXT, text_fontsize=LABEL_SIZE,
                                           tooltip=help_text(p)))
            knob(depth, p, x, y + LABEL_H, CELL_W, CELL_H - LABEL_H)
        x = SECTION_PAD + 2 * (CELL_W + GAP)
        emit(depth, "<button %s/>" % a(title="Choose Algorithm Button", x=x, y=y + 4, w=w - x - SECTION_PAD,
                                        h=CELL_H - 6, text="Choose by picture", text_color=VALUE_TEXT,
                                        bg_color=TAB_BG, text_fontsize=LABEL_SIZE,
                                        tooltip="Shows the 32 algorithms as pictures: click one to choose it"))
        CONNECTIONS.append(("MouseUpVoid", "Choose Algorithm Button", "OpenComponentVoid", "Algorithm Chooser"))
        top = y + CELL_H + GAP
        view_w, view_h = w - 2 * SECTION_PAD, h - top - SECTION_PAD
        title = "Algorithm Routing View"
        emit(depth, "<algorithm-viewer %s>" % a(title=title, x=SECTION_PAD, y=top, w=view_w, h=view_h,
                                                param="Algorithm Matrix", bg_color=VALUE_BG,
                                                tooltip="The algorithm: which operator modulates which"))
        operator_boxes(depth + 1, title, view_w, view_h)
        emit(depth, "</algorithm-viewer>")

    return Panel("Algorithm", HOME_ALGO_W, HOME_TOP_H, body, [algorithm, feedback])


STRIP_COLUMNS = [("Op", 44), ("On", 40), ("Frequency", 72), ("Level", 88), ("Env Mode", 100), ("Envelope", 110)]


def home_operators(by_group, w):
    """A strip per operator: its box (a click opens its page), on/off, the
    frequency as a ratio or in Hz, the output level, the envelope kind and a
    small picture of that envelope."""

    def body(depth, key, section_w, h):
        xs = []
        x = SECTION_PAD
        for _, width in STRIP_COLUMNS:
            xs.append(x)
            x += width + GAP
        if x - GAP > section_w - SECTION_PAD:
            sys.exit("make_kyv_gui.py: the operator strips are %d px wide in %d" % (x - GAP, section_w))
        for i, (head, width) in enumerate(STRIP_COLUMNS):
            emit(depth, "<label %s/>" % a(title="%s Column %d" % (key, i + 1), x=xs[i], y=SECTION_TITLE_H,
                                           w=width, h=STRIP_HEAD_H - 1, text=head, text_color=LABEL_TEXT,
                                           text_fontsize=LABEL_SIZE))
        for op in range(1, 7):
            params = {p.name: p for p in by_group["Op %d" % op]}
            name = lambda suffix: params["Op %d %s" % (op, suffix)]
            env = Envelope(by_group["Op %d" % op])
            strip = "Home Op %d" % op
            y = SECTION_TITLE_H + STRIP_HEAD_H + (op - 1) * STRIP_H
            mid = y + (STRIP_H - GAP) // 2
            emit(depth, "<operator %s>" % a(title=strip + " Box", x=xs[0], y=y, w=STRIP_COLUMNS[0][1],
                                            h=STRIP_H - GAP, bg_color=OPERATOR_BG, border="true", border_thickness=2,
                                            border_color=SECTION_TITLE, text="Op %d" % op, text_color=OPERATOR_TEXT,
                                            text_fontsize=VALUE_SIZE,
                                            tooltip="Operator %d: click to open its page, right-click to switch it "
                                            "on or off" % op))
            emit(depth + 1, "<multiple_params %s/>" % a(param=name("Osc On/Off").name))
            emit(depth + 1, "<multiple_params %s/>" % a(param=name("Output Level").name))
            emit(depth, "</operator>")
            CONNECTIONS.append(("LeftClickVoid", strip + " Box", "SetActivePage_" + tab_name("Op %d" % op), "Pages"))
            on = name("Osc On/Off")
            emit(depth, "<buttoncontrolled %s/>" % a(title=strip + " On Control", x=xs[1], y=mid - 10,
                                                      w=STRIP_COLUMNS[1][1], h=20, param=on.name,
                                                      **param_help(tooltip_name(on)), bg_color=SWITCH_OFF,
                                                      bg_active_color=SWITCH_ON, text="On", text_color=VALUE_TEXT,
                                                      text_color_active=TEXT_ON_LIGHT, text_fontsize=LABEL_SIZE))
            emit(depth, "<operator-frequency %s>" % a(title=strip + " Frequency", x=xs[2], y=mid - BOX_H // 2,
                                                      w=STRIP_COLUMNS[2][1], h=BOX_H, bg_color=VALUE_BG,
                                                      text_color=VALUE_TEXT, text_fontsize=VALUE_SIZE,
                                                      text_justify="c",
                                                      tooltip="Operator %d's frequency: a ratio to the note, or "
                                                      "fixed in Hz. Drag up or down (Shift: the fine ratio); "
                                                      "click and type a ratio or Hz" % op))
            for role, suffix in (("mode", "Osc Mode"), ("coarse", "Freq Coarse"), ("fine", "Freq Fine"),
                                 ("fixed", "Freq Fixed")):
                emit(depth + 1, "<multiple_params %s/>" % a(param=name(suffix).name, title=role))
            emit(depth, "</operator-frequency>")
            level = name("Output Level")
            emit(depth, "<softknob %s/>" % a(title=strip + " Level Knob", x=xs[3], y=mid - 13, w=26, h=26,
                                              param=level.name, **param_help(tooltip_name(level), KNOB_HELP),
                                              bg_color=KNOB_TRACK, fg_color=KNOB_ARC, ring_thickness=0.45,
                                              center_color=KNOB_CENTER, center_size=0.45, **DRAG))
            value_text(depth, level, strip + " Level Value", xs[3] + 28, mid - BOX_H // 2, STRIP_COLUMNS[3][1] - 28,
                       BOX_H)
            control(depth, env.mode, xs[4], mid - BOX_H // 2, STRIP_COLUMNS[4][1], BOX_H,
                    shown="Op %d %s" % (op, STRIP_COLUMNS[4][0]))
            # The control() title is the parameter's own: the page's combo box has it too.
            out[-1] = out[-1].replace('title="%s Control"' % env.mode.name, 'title="%s Mode"' % strip)
            picture = "%s Envelope" % strip
            views = []
            pw, ph = STRIP_COLUMNS[5][1], STRIP_H - GAP
            for kind, draw in (("Classic", classic_view), ("ADSR", dadsr_view), ("Multi-Segment", segments_view)):
                component = "%s %s" % (picture, kind)
                views.append((None, component))
                emit(depth, "<smartcomponent %s>" % a(title=component, x=xs[5], y=y, w=pw, h=ph,
                                                      hide="0" if kind == "Classic" else "1"))
                help_ = "Operator %d's %s envelope (edit it on its page)" % (op, kind)
                if draw is segments_view:
                    draw(depth + 1, env, component + " View", 0, 0, pw, ph, help_)
                else:
                    draw(depth + 1, env, component + " View", 0, 0, pw, ph, help_, mouse=False)
                emit(depth, "</smartcomponent>")
            INNER_TABS.append((picture + "s", env.mode.name, views))

    return Panel("Operators", w, HOME_TOP_H, body)


def home_keyboard(h):
    """A playable keyboard across the page: each key plays its note through
    the plug-in's keyboard notes, as the computer keyboard does."""

    def body(depth, key, w, section_h):
        kw, kh = w - 2 * SECTION_PAD, section_h - SECTION_TITLE_H - SECTION_PAD
        whites = sum(1 for n in range(KEYBOARD_FIRST_NOTE, KEYBOARD_FIRST_NOTE + KEYBOARD_KEYS)
                     if n % 12 not in (1, 3, 6, 8, 10))
        white_w = kw // whites
        title = "Keyboard"
        emit(depth, "<soft-keyboard %s>" % a(title=title, x=SECTION_PAD, y=SECTION_TITLE_H, w=kw, h=kh,
                                             param="KeyboardNote1", nb_keys=KEYBOARD_KEYS, nb_keys_handled=128,
                                             first_midi_note=0, start_note_offset=KEYBOARD_FIRST_NOTE,
                                             tooltip="Play notes: click a key (lower on the key is louder)"))
        # Buttons, both: a key takes its lit look from its template, and lights
        # for a note played anywhere (the mouse, the host, a MIDI keyboard).
        emit(depth + 1, "<ibutton %s/>" % a(title=title + " White Key Template", x=0, y=0, w=white_w, h=kh,
                                             bg_color="#E8EEF4", border="true", border_color=MAIN_BG,
                                             border_thickness=1, active_bg_color=SECTION_TITLE))
        emit(depth + 1, "<ibutton %s/>" % a(title=title + " Black Key Template", x=0, y=0, w=white_w * 3 // 5,
                                             h=kh * 3 // 5, bg_color=MAIN_BG, active_bg_color=SECTION_TITLE))
        emit(depth, "</soft-keyboard>")
        OVERLAYS.update({title + " White Key Template", title + " Black Key Template"})

    return Panel("Keyboard", PAGE_W, h, body)


def algorithm_chooser(depth, algorithm):
    """The 32 routings as pictures over the home page, the current one lit:
    a click on one chooses it and closes the chooser."""
    title = "Algorithm Chooser"
    emit(depth, "<smartcomponent %s>" % a(title=title, x=0, y=0, w=PAGE_W, h=PAGE_H, bg_color=SECTION_BG, hide=1))
    head_h = SECTION_TITLE_H + 4
    emit(depth + 1, "<label %s/>" % a(title=title + " Title", x=SECTION_PAD, y=2, w=400, h=SECTION_TITLE_H,
                                       text="Choose an algorithm: click its picture", text_color=SECTION_TITLE,
                                       text_fontsize=TITLE_SIZE, text_justify="l"))
    emit(depth + 1, "<button %s/>" % a(title=title + " Close", x=PAGE_W - SECTION_PAD - 60, y=2, w=60,
                                        h=SECTION_TITLE_H, text="Close", text_color=VALUE_TEXT, bg_color=TAB_BG,
                                        text_fontsize=LABEL_SIZE, tooltip="Closes the chooser"))
    CONNECTIONS.append(("MouseUpVoid", title + " Close", "CloseComponentVoid", title))
    rows = math.ceil(algorithm.items / CHOOSER_COLUMNS)
    cell_w = (PAGE_W - 2 * SECTION_PAD - (CHOOSER_COLUMNS - 1) * GAP) // CHOOSER_COLUMNS
    cell_h = (PAGE_H - head_h - SECTION_PAD - (rows - 1) * GAP) // rows
    for n in range(1, algorithm.items + 1):
        x = SECTION_PAD + ((n - 1) % CHOOSER_COLUMNS) * (cell_w + GAP)
        y = head_h + ((n - 1) // CHOOSER_COLUMNS) * (cell_h + GAP)
        choice = "Algorithm Choice %d" % n
        emit(depth + 1, "<buttoncontrolled %s>" % a(title=choice, x=x, y=y, w=cell_w, h=cell_h, param=algorithm.name,
                                                     monostable="true", state_on_discrete_value=n - 1,
                                                     state_off_discrete_value=n - 1, bg_color=TAB_BG,
                                                     bg_active_color=HEAD_BG, border="true", border_thickness=1,
                                                     border_color=TAB_BG, border_active_color=SECTION_TITLE,
                                                     tooltip="Algorithm %d: click to choose it" % n))
        emit(depth + 2, "<label %s/>" % a(title=choice + " Number", x=0, y=1, w=cell_w, h=LABEL_H + 1, text=str(n),
                                           text_color=VALUE_TEXT, text_fontsize=VALUE_SIZE, intercept_mouse="0"))
        view = choice + " View"
        view_w, view_h = cell_w - 2 * SECTION_PAD, cell_h - LABEL_H - 2 - SECTION_PAD
        emit(depth + 2, "<algorithm-viewer %s>" % a(title=view, x=SECTION_PAD, y=LABEL_H + 2, w=view_w, h=view_h,
                                                     param="Algorithm Matrix", algorithm=n, bg_color=VALUE_BG,
                                                     intercept_mouse="0", tooltip="Algorithm %d" % n))
        operator_boxes(depth + 3, view, view_w, view_h, CHOOSER_BOX_W, CHOOSER_BOX_H, opens_pages=False)
        emit(depth + 2, "</algorithm-viewer>")
        emit(depth + 1, "</buttoncontrolled>")
        CONNECTIONS.append(("MouseUpVoid", choice, "CloseComponentVoid", title))
    emit(depth, "</smartcomponent>")


def home_sections(by_group, algorithm, feedback):
    algo = home_algorithm(algorithm, feedback)
    return [algo, home_operators(by_group, PAGE_W - algo.w - GAP), home_keyboard(PAGE_H - HOME_TOP_H - GAP)]


def pack(sections, columns_for):
    """Narrows flow sections so that small ones share a row."""
    for s in sections:
        if isinstance(s, Cells) and s.title in columns_for:
            s.__init__(s.title, s.params, columns_for[s.title], s.heads)
    return sections


def build_pages(params):
    by_group = {}
    for p in params:
        by_group.setdefault(p.group, []).append(p)
    loose = by_group.get("", [])

    def named(*names):
        found = [p for p in loose if p.name in names]
        missing = set(names) - {p.name for p in found}
        if missing:
            sys.exit("make_kyv_gui.py: no parameter " + ", ".join(sorted(missing)))
        return found

    def starting(prefix):
        return [p for p in loose if p.name.startswith(prefix)]

    # The editor opens on the home page, the overview of the voice: the
    # algorithm, the six operators and a keyboard.
    algorithm, feedback = named("Algorithm", "Feedback")
    pages = [("Algorithm", "Home", home_sections(by_group, algorithm, feedback))]
    for op in range(1, 7):
        pages.append(("Op %d" % op, "Op %d" % op, operator_sections(op, by_group["Op %d" % op])))
    pitch = named("Pitch EG") + by_group["Pitch"]
    pages.append(("Pitch EG", "Pitch", owner_sections(pitch)))
    for env in (1, 2):
        pages.append(("Mod Env %d" % env, "Mod %d" % env, owner_sections(by_group["Mod Env %d" % env])))
    sources = [by_group["Mod Source %d" % i][0] for i in range(1, 25)]
    dests = [by_group["Mod Destination %d" % i][0] for i in range(1, 25)]
    amounts = [by_group["Mod Amount %d" % i][0] for i in range(1, 193)]
    matrix_rows = [("Slot %d" % (i + 1), [sources[i], dests[i]] + amounts[i * 8:(i + 1) * 8]) for i in range(24)]
    lfo = [("LFO 1", by_group["LFO 1"] + named("LFO 1 PMD", "LFO 1 AMD")), ("LFO 2", by_group["LFO 2"]),
           ("Modulation", named("Pitch Mod Sens", "ModLevel"))]
    # The engine's matrix is three pages of eight: a slot's eight amounts are
    # its source's depths onto the eight destinations of its page, so each
    # group of eight slots is headed by the destinations its amounts reach.
    # Its source and destination boxes show every item whole ("Modulator Env
    # Rate"): the rows are numbered, not "Slot 1", to leave them the room
    # beside the LFOs.
    matrix_groups = (8, lambda g: ["to D%d" % (8 * g + i + 1) for i in range(8)], lambda g: "",
                     lambda g, i: "Amounts of each source onto the destination of slot %d" % (8 * g + i + 1))
    slot_number = lambda label: label.split()[-1]
    pages.append(("Matrix", "Matrix", [Table("Modulation Matrix", matrix_rows, 10, TABLE_COL_W,
                                                             [("Source", list_column_w(sources)),
                                                              ("Destination", list_column_w(dests))],
                                                             unit_heading="amounts in", groups=matrix_groups,
                                                             row_h=16, row_text=slot_number,
                                                             row_label_w=text_column_w(
                                                                 [slot_number(label) for label, _ in matrix_rows])),
                                       Cells("LFOs", [], 2, lfo)]))
    seq = [p for p in loose if p.name.startswith("Seq")]
    steps = [p for p in params if re.fullmatch(r"Seq(Value|Ramp|Gate)\d+", p.name)]
    step = {p.name: p for p in steps}
    step_tables = []
    for half in (0, 16):
        rows = [(kind, [step["Seq%s%d" % (kind, i)] for i in range(half + 1, half + 17)])
                for kind in ("Value", "Ramp", "Gate")]
        step_tables.append(Table("Steps %d-%d" % (half + 1, half + 16), rows, 16, first_number=half + 1))
    arp = starting("Arp")
    values = [step["SeqValue%d" % i] for i in range(1, 33)]
    pages.append(("Seq Arp", "Seq/Arp", [Cells("Sequencer", seq, 7), Cells("Arpeggiator", arp, 7)] + step_tables +
                  [step_sequencer(values, "Seq Steps", "SeqState", 170)]))
    fx = {}
    for p in params:
        m = re.match(r"Fx(\d)", p.name)
        if m and p.group.startswith("Fx"):
            fx.setdefault(int(m.group(1)), []).append(p)
    for first in (1, 3):
        pages.append(("Fx %d-%d" % (first, first + 1), "Fx %d-%d" % (first, first + 1),
                      [EffectSlot("Effect %d" % slot, fx[slot]) for slot in (first, first + 1)]))
    used = {p.name for _, _, sections in pages for s in sections for p in section_params(s)}
    voice = [p for p in loose if p.name not in used]
    controllers = [p for p in voice if p.name.startswith("VST3_")]
    macros = [p for p in params if p.group.startswith("Macro")]
    others = [p for p in voice if p not in controllers]
    pages.append(("Voice", "Voice", [Cells("Voice and Global", others, 9), Cells("Macros", macros, 4),
                                     Cells("Controllers", controllers, 5)]))
    pages.append(("MIDI", "MIDI", midi_learn_sections()))
    pages.append(("Macros", "Macros", macro_panel_sections(macros)))
    pages.append(("Stage", "Stage", kyv_gui_playlists.stage_sections(emit, a, Panel, LOOK, PAGE_W, PAGE_H, GAP,
                                                                     SECTION_PAD, SECTION_TITLE_H, CONNECTIONS)))
    return pages


def section_params(s):
    if isinstance(s, (Cells, EffectSlot, Panel)):
        return list(s.params)
    if isinstance(s, (Graph, Picture)):
        return []
    if isinstance(s, ModeViews):
        return [p for _, sections in s.views for t in sections for p in section_params(t)]
    if isinstance(s, PointsViews):
        return section_params(s.table)
    return [p for _, row in s.rows for p in row if p is not None]


def tab_name(page):
    # One word, so that mouse scripts can name the tab.
    return re.sub(r"[^A-Za-z0-9]", "", page) + "Tab"


def header_logo(depth):
    """The product logo on the header: a bitmap rendered from
    resources/images-src/kyv_logo.svg by scripts/render_images.sh, taken from
    the image folder of the current size (100 % or 200 %)."""
    emit(depth, "<smartcomponent %s/>" % a(title="Logo Image", x=16, y=8, w=240, h=32,
                                           bg_image="images/__SIZE__/kyv_logo.png", tooltip="KYV V"))


def about_panel(depth):
    """The about box the presets menu's "About" opens: the product's name,
    version, architecture and build time, which the panel fills in, under the
    header's logo on the header's colour. A click anywhere on it (its parts
    take no clicks, so that the content gets them), on the darkened editor
    around it or Escape closes it."""
    w, h = 380, 232
    emit(depth, "<aboutpanel %s>" % a(title="AboutPanel", x=(WIDTH - w) // 2, y=(HEIGHT - h) // 2, w=w, h=h,
                                      bg_color=TAB_BG, hide=1))
    emit(depth + 1, "<smartcomponent %s>" % a(title="AboutPanel_Content", x=0, y=0, w=w, h=h,
                                               tooltip="Click to close"))
    emit(depth + 2, "<smartcomponent %s>" % a(title="AboutPanel Banner", x=0, y=0, w=w, h=HEADER_H,
                                               bg_color=HEADER_BG, intercept_mouse=0))
    emit(depth + 3, "<smartcomponent %s/>" % a(title="AboutPanel Logo", x=(w - 240) // 2, y=8, w=240, h=32,
                                                bg_image="images/__SIZE__/kyv_logo.png"))
    emit(depth + 2, "</smartcomponent>")
    emit(depth + 2, "<smartcomponent %s/>" % a(title="AboutPanel_Name", x=20, y=56, w=w - 40, h=24,
                                                text_color=VALUE_TEXT, text_fontsize=18, intercept_mouse=0))
    for i, (label, title) in enumerate((("Version", "AboutPanel_Version"), ("Platform", "AboutPanel_BuildArch"),
                                        ("Build", "AboutPanel_BuildTime"))):
        y = 88 + i * 20
        emit(depth + 2, "<label %s/>" % a(title="AboutPanel %s Label" % label, x=20, y=y, w=90, h=16, text=label,
                                           text_color=LABEL_TEXT, text_fontsize=LABEL_SIZE, text_justify="l",
                                           intercept_mouse=0))
        emit(depth + 2, "<smartcomponent %s/>" % a(title=title, x=110, y=y, w=w - 130, h=16, text_color=VALUE_TEXT,
                                                    text_fontsize=LABEL_SIZE, text_justify="l", intercept_mouse=0))
    notes = ["Free software: GNU GPL, version 3 or later.", "Manual: Help > User Manual in the presets menu.",
             "Click to close"]
    for i, text in enumerate(notes):
        emit(depth + 2, "<label %s/>" % a(title="AboutPanel Note %d" % (i + 1), x=20, y=156 + i * 22, w=w - 40,
                                           h=16, text=text, text_color=LABEL_TEXT, text_fontsize=LABEL_SIZE,
                                           text_justify="l", intercept_mouse=0))
    emit(depth + 1, "</smartcomponent>")
    emit(depth, "</aboutpanel>")


def header(depth):
    """The bar over the pages: logo, the preset toolbar (library, previous,
    name, next, like, presets menu), the MIDI configuration menu, the main volume, the compressor meters, the
    processor load; under it, left of the tabs, the output scope and the
    sequencer's tempo sync."""
    emit(depth, "<smartcomponent %s>" % a(title="Header Panel", x=0, y=0, w=WIDTH, h=HEADER_H, bg_color=HEADER_BG))
    header_logo(depth + 1)
    kyv_gui_browser.toolbar(emit, a, depth + 1, 264, HEADER_PAD, 236, HEADER_H - 2 * HEADER_PAD, LOOK, CONNECTIONS)
    midi_toolbar(depth + 1, 506, HEADER_PAD, 124, HEADER_H - 2 * HEADER_PAD)
    master = HEADER_H - 2 * HEADER_PAD
    # The processor meter is small and quiet: the plug-in's own load (the
    # reserved "CPU" parameter the mixer reports), 0 % when nothing plays.
    meter_w = 40
    meter_x = WIDTH - 8 - meter_w
    fx_x = meter_x - 6 - 4 * 8
    emit(depth + 1, "<softknob %s/>" % a(title="Header MasterVol Knob", x=fx_x - 4 - master, y=HEADER_PAD, w=master,
                                          h=master, param="MasterVol",
                                          **param_help("Master Volume", KNOB_HELP),
                                          bg_color=KNOB_TRACK, fg_color=VALUE_BG, ring_thickness=0.45,
                                          center_color=KNOB_CENTER, center_size=0.45, **DRAG))
    for slot in range(1, 5):
        emit(depth + 1, "<kyvvumeter %s/>" % a(title="Fx%d Meter" % slot, x=fx_x + (slot - 1) * 8, y=HEADER_PAD, w=6,
                                                h=master, param="Fx%dCompMeter" % slot, bg_color=VALUE_BG,
                                                tooltip="Gain reduction of the compressor in effect slot %d" % slot))
    emit(depth + 1, "<smartcomponent %s>" % a(title="Meter Panel", x=meter_x, y=HEADER_PAD, w=meter_w, h=master,
                                               bg_color=VALUE_BG))
    emit(depth + 2, "<cpumeter %s/>" % a(title="CPU Meter", x=2, y=2, w=meter_w - 4, h=master - 4, param="CPU",
                                          text_color=VALUE_TEXT, text_fontsize=VALUE_SIZE,
                                          tooltip="Processor load of the plug-in"))
    emit(depth + 1, "</smartcomponent>")
    emit(depth, "</smartcomponent>")
    emit(depth, "<smartcomponent %s>" % a(title="Scope Panel", x=PAGE_X, y=TABS_Y, w=SCOPE_W, h=TABS_H,
                                          bg_color=SECTION_BG))
    # A held note of a factory preset reaches 0.013 to 0.065 of full scale in
    # the scope's stream (the init sound the most): drawn at that level alone
    # it was a flat line of 2 to 4 pixels, as if nothing sounded. At the zoom
    # the init sound takes about 0.85 of the half height and the quietest
    # lead a sixth; a chord or a louder sound of one's own runs past the edges.
    emit(depth + 1, "<oscilloscope %s>" % a(title="Output Scope", x=2, y=2, w=SCOPE_W - 4, h=TABS_H - 4, bg_color=VALUE_BG,
                                             text_color="00000000", zoom=SCOPE_ZOOM,
                                             tooltip="The output wave, one period of the note played last"))
    emit(depth + 2, "<multiple_params %s/>" % a(param="OscopeStream"))
    emit(depth + 2, "<multiple_params %s/>" % a(param="OscopeFreq"))
    emit(depth + 1, "</oscilloscope>")
    # Shown over the scope while "Add destination" waits for a control, on
    # every page; the macro panel writes which macro it assigns.
    emit(depth + 1, "<label %s/>" % a(title="Macro Assign Banner", x=2, y=2, w=SCOPE_W - 4, h=TABS_H - 4, hide="1",
                                       text="Assigning a macro", text_color=TEXT_ON_LIGHT, bg_color=TAB_ACTIVE,
                                       text_fontsize=LABEL_SIZE, text_multiline="1", tooltip="Click or move a control to give it to the "
                                       "macro; Esc stops"))
    emit(depth, "</smartcomponent>")
    emit(depth, "<buttoncontrolled %s/>" % a(title="Seq Sync Button", x=256, y=TABS_Y + 4, w=80, h=22, param="Seq Sync",
                                             bg_color=SWITCH_OFF, bg_active_color=SWITCH_ON, text_color_active=TEXT_ON_LIGHT, text="Seq Sync",
                                             text_color=VALUE_TEXT, text_fontsize=LABEL_SIZE,
                                             **param_help("Seq Sync")))
    ab_compare_buttons(depth, AB_X, TABS_Y + 4, 336 - 4 - 80 - AB_X, 22)
    undo_buttons(depth, 256, TABS_Y + 30, 80, 22)


# The output scope leaves room on its right for the A/B compare, beside the
# sequencer sync and Undo.
SCOPE_W = 184
SCOPE_ZOOM = 12
AB_X = PAGE_X + SCOPE_W + 8


def ab_compare_buttons(depth, x, y, w, h):
    """Two sounds to compare: the upper button reads the one heard (A or B)
    and a click switches to the other; the lower one copies the sound heard
    onto the other. Both steps are undoable. The states live while the editor
    is open; the A/B Sound value only names the one heard."""
    emit(depth, "<buttoncontrolled %s/>" % a(title="AB Switch Button", x=x, y=y, w=w, h=h, param="ABView",
                                             bg_color=TAB_BG, bg_active_color=TAB_BG, text="Sound A",
                                             text_active="Sound B", text_color=VALUE_TEXT,
                                             text_color_active=VALUE_TEXT, text_fontsize=LABEL_SIZE,
                                             tooltip="Compare: switches between sounds A and B"))
    emit(depth, "<button %s/>" % a(title="AB Copy Button", x=x, y=y + 26, w=w, h=h, text="Copy", text_color=VALUE_TEXT,
                                   bg_color=TAB_BG, bg_active_color=TAB_ACTIVE, text_color_active=TEXT_ON_LIGHT,
                                   text_fontsize=LABEL_SIZE, tooltip="Copies the sound heard onto the other one"))
    CONNECTIONS.append(("MouseUpVoid", "AB Switch Button", "SwitchStates", "AB Compare"))
    CONNECTIONS.append(("MouseUpVoid", "AB Copy Button", "DuplicateState", "AB Compare"))


def ab_compare_action(depth):
    """The comparison covers every value a preset keeps, up to the last host
    and the last internal parameter."""
    emit(depth, "<abcomparison %s>" % a(title="AB Compare"))
    emit(depth + 1, "<multiple_params %s/>" % a(param="VST3_CtrlAllNotesOff", title="LastVSTParam"))
    emit(depth + 1, "<multiple_params %s/>" % a(param="ABView", title="LastInternalParam"))
    emit(depth + 1, "<multiple_params %s/>" % a(param="ABView", title="ABView"))
    emit(depth, "</abcomparison>")


def undo_buttons(depth, x, y, w, h):
    """Undo and redo of the edits (also Ctrl+Z and Ctrl+Shift+Z); their hover
    help names the step. The history list has no room here: its button, which
    the display requires, is a pixel under the Undo button."""
    emit(depth, "<undosystemdisplay %s>" % a(title="Undo Display", x=x, y=y, w=w, h=h))
    # First, so that the Undo button covers it.
    emit(depth + 1, "<button %s/>" % a(title="ShowHistory", x=0, y=0, w=1, h=1, tooltip="Undo"))
    OVERLAYS.add("ShowHistory")
    half = (w - 4) // 2
    for title, text, left in (("Undo", "Undo", 0), ("Redo", "Redo", w - half)):
        emit(depth + 1, "<button %s/>" % a(title=title, x=left, y=0, w=half, h=h, text=text, text_color=VALUE_TEXT,
                                            bg_color=TAB_BG, bg_active_color=TAB_ACTIVE, text_color_active=TEXT_ON_LIGHT,
                                            bg_disable_color=DISABLED_BG, text_disable_color=DISABLED_TEXT, disable_color="00000000",
                                            text_fontsize=LABEL_SIZE, tooltip=text))
    emit(depth, "</undosystemdisplay>")


def midi_toolbar(depth, x, y, w, h):
    """The MIDI button, which starts and stops MIDI learn (lit while it
    runs), the menu of the controller configurations (learn, save, import,
    the factory configurations) and the current configuration's name."""
    emit(depth, "<toolbar_midiconfig %s>" % a(title="MIDI Toolbar", x=x, y=y, w=w, h=h, extension="kmidi",
                                               bg_color=VALUE_BG))
    emit(depth + 1, "<buttoncontrolled %s/>" % a(title="MIDI Learn Button", x=4, y=4, w=40, h=h - 8, param="MIDI Assign",
                                                  text="MIDI", text_color=VALUE_TEXT, bg_color=TAB_BG,
                                                  bg_active_color=TAB_ACTIVE, text_color_active=TEXT_ON_LIGHT,
                                                  text_fontsize=LABEL_SIZE,
                                                  **param_help("MIDI Assign", ". Click, then click a "
                                                               "control and move a controller; click again to stop")))
    emit(depth + 1, "<button %s/>" % a(title="Toolbar_MidiConfig_MidiMenu", x=46, y=4, w=18, h=h - 8,
                                        text="\u25be", text_color=VALUE_TEXT, bg_color=TAB_BG, text_fontsize=LABEL_SIZE,
                                        tooltip="MIDI menu: learn and the controller configurations"))
    emit(depth + 1, "<smartcomponent %s/>" % a(title="Toolbar_MidiConfig_ConfigName", x=68, y=4, w=w - 72, h=h - 8,
                                                text_color=VALUE_TEXT, text_fontsize=LABEL_SIZE))
    emit(depth, "</toolbar_midiconfig>")


def midi_save_popup(depth):
    """The popup in which the MIDI toolbar asks for a configuration's name."""
    emit(depth, "<smartcomponent %s>" % a(title="MidiSavePopup", x=250, y=220, w=300, h=110, bg_color=TAB_BG,
                                          hide=1))
    emit(depth + 1, "<smartcomponent %s/>" % a(title="MidiConfig_Save Title", x=10, y=6, w=280, h=18,
                                                text="Save MIDI config", text_color=SECTION_TITLE,
                                                text_fontsize=TITLE_SIZE))
    emit(depth + 1, "<smartcomponent %s/>" % a(title="Save MidiConfig Name Label", x=10, y=26, w=280, h=16, text="",
                                                text_color=LABEL_TEXT, text_fontsize=LABEL_SIZE))
    emit(depth + 1, "<textbox %s/>" % a(editable=1, title="Save MidiConfig Name Editor", x=10, y=44, w=280, h=22,
                                         text_color=VALUE_TEXT, bg_color=VALUE_BG, tooltip="The configuration's name"))
    for i, (name, text) in enumerate((("Ok", "Save"), ("Cancel", "Cancel"), ("Discard", "Discard"))):
        emit(depth + 1, "<button %s/>" % a(title="MidiConfig Save Buttons " + name, x=10 + i * 96, y=76, w=88, h=24,
                                            text=text, text_color=VALUE_TEXT, bg_color=TAB_BG,
                                            text_fontsize=LABEL_SIZE, tooltip=text))
    emit(depth, "</smartcomponent>")


def write(params):
    pages = build_pages(params)
    emit(0, '<?xml version="1.0" encoding="utf-8"?>')
    emit(0, "<!-- Generated by scripts/make_kyv_gui.py: edit the script, not this file. -->")
    emit(0, "<rootnode>")
    # The playlists are edited on the browser page and played on the Stage page.
    emit(1, "<constants>")
    emit(2, "<double %s/>" % a(name="IS_USING_PLAYLISTS", value=1))
    emit(1, "</constants>")
    emit(1, "<resolutions>")
    for name, path, scale in RESOLUTIONS:
        emit(2, "<resolution %s/>" % a(name=name, path=path, w=round(WIDTH * scale), h=round(HEIGHT * scale)))
    emit(1, "</resolutions>")
    # Hover help: a bound control shows its parameter and value beside it,
    # every other element its text.
    emit(1, "<sharedcomponents>")
    # The popup goes into the main panel, so that it is drawn at the size of
    # the control it describes.
    # The text help is a box of the value fields' dark colour, as the
    # parameter panels are: on the panels' own colour it read as loose text.
    emit(2, "<messagemanager %s/>" % a(title="Message Manager", popup_active=1, text_popup_active=1,
                                        popup_bg_color=VALUE_BG, popup_text_color=VALUE_TEXT,
                                        text_fontsize=BUBBLE_TEXT_SIZE, tooltip_root="Main Panel"))
    emit(1, "</sharedcomponents>")
    # The components node places the editor's root as it does any widget.
    # It gives no size: the root keeps the editor's, which the resolutions
    # choose (a size here would stand in for them).
    emit(1, "<components %s>" % a(x=0, y=0))
    emit(2, "<smartcomponent %s>" % a(title="Main Panel", x=0, y=0, w=WIDTH, h=HEIGHT, bg_color=MAIN_BG))
    # The parameter panels go first: a control names its panel when it is built.
    templates_at = len(out)
    header(3)
    # Two rows of tabs right of the sync switch; a narrow gap between them
    # leaves each tab room for its name.
    per_row = math.ceil(len(pages) / 2)
    tabs_x, tab_gap = 340, 1
    tab_w = (WIDTH - 8 - tabs_x - tab_gap * (per_row - 1)) // per_row
    for i, (page, tab, _) in enumerate(pages):
        x = tabs_x + (i % per_row) * (tab_w + tab_gap)
        y = 64 + (i // per_row) * 26
        emit(3, "<button %s/>" % a(title=tab_name(page), x=x, y=y, w=tab_w, h=22, text=tab, text_color=VALUE_TEXT,
                                    bg_color=TAB_BG, bg_active_color=TAB_ACTIVE, text_color_active=TEXT_ON_LIGHT, text_fontsize=LABEL_SIZE,
                                    tooltip="Shows the %s page" % page))
    for i, (page, _, sections) in enumerate(pages):
        over = None
        if page == "Algorithm":
            chosen = next(p for p in params if p.name == "Algorithm")
            over = lambda depth: algorithm_chooser(depth, chosen)
        write_page(3, page, sections, i != 0, over)
    kyv_gui_browser.page(emit, a, 3, LOOK, OVERLAYS, CONNECTIONS, INNER_TABS)
    midi_save_popup(3)
    kyv_gui_browser.popups(emit, a, 3, LOOK)
    kyv_gui_tutorials.components(emit, a, 3, WIDTH, HEIGHT, SECTION_BG, VALUE_BG, VALUE_TEXT, TAB_BG, LABEL_SIZE)
    # The tutorial authors' zone picker over the pages, shown by the tutorial
    # editor while zones are drawn (no zoomable main viewport in this editor).
    emit(3, "<tuto_zones_selection %s/>" % a(title="Tutorial_Zones", x=0, y=0, w=WIDTH, h=HEIGHT, hide=1))
    kyv_gui_browser.message_popup(emit, a, 3, "MessagePopup", 180, 200, 440, 200, TAB_BG, SECTION_TITLE, VALUE_TEXT,
                                  SECTION_BG, LABEL_SIZE, grow=True)
    about_panel(3)
    emit(2, "</smartcomponent>")
    emit(1, "</components>")
    emit(1, "<actions>")
    emit(2, '<tabbed_group title="Pages">')
    for page, _, _ in pages:
        emit(3, "<controller %s/>" % a(control=tab_name(page), component=page + " Page"))
    emit(2, "</tabbed_group>")
    for group, param, views in INNER_TABS:
        emit(2, "<tabbed_group %s>" % a(title=group))
        if param:
            emit(3, "<default %s/>" % a(param=param))
        for tab, component in views:
            emit(3, "<controller %s/>" % (a(control=tab, component=component) if tab else a(component=component)))
        emit(2, "</tabbed_group>")
    kyv_gui_tutorials.actions(emit, a, 2)
    ab_compare_action(2)
    # After the tab groups, whose page slots they reach.
    for signal, source, slot, dest in CONNECTIONS:
        emit(2, "<connect %s/>" % a(signal=signal, src=source, slot=slot, dest=dest))
    emit(1, "</actions>")
    emit(0, "</rootnode>")
    out[templates_at:templates_at] = param_tooltip_templates(3)
    keep_text_help_of_child_bound_elements()
    return "\n".join(out) + "\n"


def keep_text_help_of_child_bound_elements():
    """An element bound through parameter child nodes (an envelope, the
    operator's frequency) whose hover help is a text of its own shows that
    text, as a(...) does for an element with a param attribute: both
    tooltip managers would answer its hover otherwise, and whichever heard
    it last would decide whether any popup opens."""
    for i, line in enumerate(out):
        body = line.lstrip()
        if not body.startswith("<") or body.startswith("</") or body.endswith("/>"):
            continue
        if " tooltip=" not in body or " param-tooltip=" in body:
            continue
        indent = len(line) - len(body)
        for child in out[i + 1:]:
            child_body = child.lstrip()
            child_indent = len(child) - len(child_body)
            if child_indent <= indent:
                break
            if child_indent == indent + 2 and child_body.startswith(("<multiple_params", "<params")):
                at = line.index(" tooltip=")
                out[i] = line[:at] + ' param-tooltip="0"' + line[at:]
                break


ATTRIBUTE = re.compile(r' ([a-z-]+)="([^"]*)"')
# The size the editor gives a text that states none, in the file's pixels:
# such texts state it at the 100 % size, so that they keep it (they would be
# drawn at half size at 100 %).
DEFAULT_TEXT_SIZE = 14


def at_file_scale(text):
    """The 100 % layout with every length at the last size. A length that is
    not a number stops the script: it would be drawn at the wrong size."""
    def scaled(number, where):
        try:
            value = float(number) * FILE_SCALE
        except ValueError:
            sys.exit("make_kyv_gui.py: %s: the length \"%s\" is not a number" % (where, number))
        return "%d" % value if value == int(value) else ("%.4f" % value).rstrip("0")

    def line_at_scale(line):
        body = line.lstrip()
        # The resolutions state the sizes themselves.
        if body.startswith("<resolution "):
            return line

        tag = body.split(" ", 1)[0]
        if (" text-color=" in line or " text=" in line) and " text-fontsize=" not in line and \
                " fontsize=" not in line and tag != "<resolution":
            end = line.rindex("/>") if line.rstrip().endswith("/>") else line.rindex(">")
            line = line[:end] + ' text-fontsize="%d"' % DEFAULT_TEXT_SIZE + line[end:]

        def attribute(match):
            name, value = match.group(1), match.group(2)
            if name not in LENGTH_ATTRIBUTES:
                return match.group(0)
            where = "%s of %s" % (name, body.split(" ", 1)[0])
            return ' %s="%s"' % (name, ",".join(scaled(part, where) for part in value.split(",")))
        return ATTRIBUTE.sub(attribute, line) if body.startswith("<") else line
    return "\n".join(line_at_scale(line) for line in text.split("\n"))


def main():
    layout = write(read_description(DESCRIPTION))
    overflows = text_overflows(layout)
    if overflows:
        sys.exit("make_kyv_gui.py: texts wider than their boxes (give them a short name):\n" +
                 "\n".join("  %s: \"%s\" is %.1f px in %d px" % o for o in overflows))
    unreadable = text_problems(layout)
    if unreadable:
        sys.exit("make_kyv_gui.py: texts too small or too faint:\n" +
                 "\n".join("  %s: %s" % o for o in unreadable))
    outside = outside_window(layout)
    if outside:
        sys.exit("make_kyv_gui.py: elements that leave the %dx%d window:\n" % (WIDTH, HEIGHT) +
                 "\n".join("  %s at %d,%d, %dx%d" % o for o in outside))
    covered = overlaps(layout)
    if covered:
        sys.exit("make_kyv_gui.py: elements that cover each other:\n" +
                 "\n".join("  in %s: %s and %s" % o for o in covered))
    text = at_file_scale(layout)
    if "--check" in sys.argv[1:]:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("make_kyv_gui.py: %s is not what the script writes; run python3 scripts/make_kyv_gui.py"
                         % OUTPUT)
        return
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
