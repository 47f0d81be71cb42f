"""The tutorial parts of the KYV V editor, written by make_kyv_gui.py: the
focus overlay over the whole editor, the tutorial panel (title, the text
viewport with the step's texts, the step counter and the Previous, Next and
Close buttons), the tutorial list in a popup opened from the preset toolbar,
the first-start popup and the tutorial action.

The components come after the pages, so that the overlay lies over them and
the panel and popups over the overlay; all of them start hidden."""

import kyv_gui_browser

# The text styles of the step texts and of the list: (style, size, colour,
# gap after the block, left indent). The font is not shipped: the font
# registry's fallback draws them.
FONT = "Inter-Regular.ttf"
STYLES = (("title", 14, "#FF9900", 6, 0), ("header", 13, "#FF9900", 4, 0), ("body", 12, "#E8EEF4", 6, 0),
          ("header2", 12, "#FF9900", 4, 0), ("body2", 11, "#E8EEF4", 6, 0), ("header3", 11, "#FF9900", 4, 0),
          ("body3", 11, "#9FB3C8", 6, 0), ("tips", 11, "#9FB3C8", 6, 0), ("image", 11, "#E8EEF4", 6, 0),
          ("maintitle", 14, "#FF9900", 8, 0), ("above-header", 11, "#9FB3C8", 2, 0))

PANEL_X, PANEL_Y, PANEL_W, PANEL_H = 496, 330, 296, 264
LIST_TITLE_H = 26


def styles(emit, a, depth, with_x):
    for name, size, colour, gap, indent in STYLES:
        extra = {"text_x": indent} if with_x else {}
        emit(depth, "<%s %s/>" % (name, a(font=FONT, fontsize=size, text_color=colour, text_y=gap, **extra)))


def components(emit, a, depth, width, height, panel_bg, value_bg, value_text, tab_bg, size):
    emit(depth, "<tuto_focus_component %s/>" % a(title="Tutorial_Focus", x=0, y=0, w=width, h=height,
                                                   focus_color="#FFFF00", hide=1))
    emit(depth, "<smartcomponent %s>" % a(title="Tutorial_Main", x=PANEL_X, y=PANEL_Y, w=PANEL_W, h=PANEL_H,
                                          bg_color=panel_bg, hide=1))
    emit(depth + 1, "<tuto_title %s/>" % a(title="Tutorial_Title", x=8, y=4, w=PANEL_W - 16, h=20,
                                            text_color="#FF9900", text_fontsize=14))
    emit(depth + 1, '<zoomablecomponent %s attached_comp="Tutorial_TextDisplay">'
         % a(title="Tuto Text Viewport", x=8, y=28, w=PANEL_W - 16, h=PANEL_H - 72, bg_color=value_bg))
    emit(depth + 2, "<tuto_text_display %s>" % a(title="Tutorial_TextDisplay", x=0, y=0, w=PANEL_W - 30, h=10))
    styles(emit, a, depth + 3, False)
    emit(depth + 2, "</tuto_text_display>")
    emit(depth + 1, "</zoomablecomponent>")
    emit(depth + 1, "<smartcomponent %s>" % a(title="tuto_TextBox", x=8, y=PANEL_H - 40, w=PANEL_W - 16, h=32))
    emit(depth + 2, "<smartcomponent %s/>" % a(title="tuto_TextBox_Steps", x=0, y=5, w=60, h=22, text="",
                                                text_color=value_text, text_fontsize=size))
    # The hover help says what a click does, in a sentence: a tip that
    # repeated the button's name ("Next (tutorial)") read as one more button
    # over the row of buttons. It shows above the row from the row's left
    # edge: beside a button it covered the step count ("2/4") and the
    # buttons left of it.
    for title, text, x, w, tip in (("tuto_TextBox_Prev", "Previous", 96, 64, "Goes back to the step before"),
                                   ("tuto_TextBox_Next", "Next", 164, 54, "Goes on to the next step"),
                                   ("tuto_TextBox_Close", "Exit", 222, 58, "Ends the tutorial")):
        emit(depth + 2, "<button %s/>" % a(title=title, x=x, y=5, w=w, h=22, text=text, text_color=value_text,
                                            bg_color=tab_bg, text_fontsize=size, tooltip=tip,
                                            popup_position="%d,-26" % -x))
    emit(depth + 1, "</smartcomponent>")
    emit(depth, "</smartcomponent>")
    # The list of tutorials, opened from the preset toolbar and by the first
    # start's "Yes": a window with its title and close button, which Escape
    # and a click beside it close too.
    emit(depth, "<window %s>" % a(title="Tutorial List", x=250, y=150, w=300, h=300, bg_color=panel_bg,
                                   window_title="Tutorials", title_height=LIST_TITLE_H, title_bg_color=value_bg,
                                   title_text_color="#FF9900", close_button_size=LIST_TITLE_H - 4,
                                   close_on_escape=1, close_on_click=1, hide=1))
    emit(depth + 1, "<tuto-list %s>" % a(title="Tuto_List", x=12, y=LIST_TITLE_H + 8, w=276,
                                          h=300 - LIST_TITLE_H - 20, bg_color=panel_bg))
    styles(emit, a, depth + 2, True)
    emit(depth + 1, "</tuto-list>")
    emit(depth, "</window>")
    kyv_gui_browser.message_popup(emit, a, depth, "First Start MessagePopup", 180, 200, 440, 200, tab_bg, "#FF9900",
                                  value_text, panel_bg, size, focusable_buttons=False)


# The welcome prompt on a first start. The test homes of the editor tests say
# the prompt was shown (tests/support/AnsweredWelcome.h), so it covers nothing
# they click.
LAUNCH_FIRST_TIME = 1


def actions(emit, a, depth):
    emit(depth, "<tuto_action %s/>" % a(title="Tutorial", launch_first_time=LAUNCH_FIRST_TIME))
