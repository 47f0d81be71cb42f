"""The preset library of the KYV V editor, written by make_kyv_gui.py: the
header's preset toolbar (library button, previous, the current preset's name,
next, like, settings menu), the browser page the library button shows over
the pages (tabs, search field with its proposals, filter buttons and their
panels, the result list under its header, the information panel and the tag
list) and the popups the toolbar and the browser open (Save As, text input,
the characteristics sets).

The page and the popups come after the pages, so that they lie over them;
all of them start hidden. The library button is a toggle: on shows the page,
off (a second click, the page's Close button or Escape) hides it."""

import kyv_gui_playlists

# The page covers the scope, the tabs and the pages: all but the header.
PAGE_X, PAGE_Y = 8, 56
PAGE_W, PAGE_H = 784, 538
ROW_H = 22
# Eighteen rows of presets in view at once.
ROWS = 18
LIST_X, LIST_W = 4, 540
HEADER_Y = 56
# The list's header: the band its count title keeps (the count itself is
# shown under the list), then the labels, as high as a row.
LIST_HEADER_H = 2 * ROW_H - 2
INFO_X = LIST_X + LIST_W + 8
INFO_W = PAGE_W - INFO_X - 4
LIKED = "#E0406A"

# The filter buttons, the browser slot that opens each filter and the panel
# that shows its lists: (button, text, slot, panel, [(list title, tag, head)]).
FILTERS = [
    ("Types Filter Button", "Types", "SetTypesFilterVisible", "Types Filter Panel",
     [("List Types Filter", "smartfilledcomponent", "Types"),
      ("List Subtypes Filter", "smartfilledcomponent", "Subtypes")]),
    ("Characteristics Filter Button", "Characteristics", "SetCharacteristicsFilterVisible",
     "Characteristics Filter Panel",
     [("List Characteristics Styles Filter", "smartfilledcomponent", "Styles"),
      ("List Characteristics Genres Filter", "smartfilledcomponent", "Genres"),
      ("List Characteristics Characteristics Filter", "smartfilledcomponent", "Characteristics")]),
    ("Packs Filter Button", "Bank", "SetPacksFilterVisible", "Packs Filter Panel",
     [("List Packs Filter", "smartfilledcomponent", "Banks")]),
]
# The browse tabs from the left, as the browser counts them: all presets, the
# banks and the liked presets; the slot each sets the browse mode with.
TABS = [("All Sounds Button", "All", "SetExploreMode", "Shows every preset"),
        ("Browser Sound Banks Button", "Banks", "SetExploreMode", "Shows the banks: click one to list its presets"),
        ("Liked Sounds Button", "Liked", "SetLikedMode", "Shows the liked presets"),
        ("Playlists Sounds Button", "Playlists", None, "Shows the playlists: click one to open it")]


class Look:
    """The palette of the editor, handed over by make_kyv_gui.py."""

    def __init__(self, **colours):
        self.__dict__.update(colours)


def toolbar(emit, a, depth, x, y, w, h, look, connections):
    """The preset toolbar in the header: the library button, previous, the
    name (a "*" follows it once the preset is edited), next, like, and the
    settings menu with save, save as, opening preset, import and export."""
    emit(depth, "<browser_toolbar_preset %s>" % a(title="ToolbarPreset", x=x, y=y, w=w, h=h, bg_color=look.value_bg))
    bh = h - 8
    common = dict(y=4, h=bh, text_color=look.value_text, bg_color=look.tab_bg, text_fontsize=look.size)
    emit(depth + 1, "<button %s/>" % a(title="Toolbar_Preset_Lib", x=4, w=34, text="Lib", bg_active_color=look.active,
                                        text_color_active=look.text_on_light,
                                        tooltip="The preset library: browse, search and filter the presets "
                                        "(Ctrl+F: search)", **common))
    emit(depth + 1, "<button %s/>" % a(title="Toolbar_Preset_Previous", x=42, w=20, text="<", monostable="true",
                                        tooltip="Loads the previous preset of the list", **common))
    emit(depth + 1, "<button %s/>" % a(title="Toolbar_Preset_Preset", x=64, w=w - 64 - 68, monostable="true",
                                        tooltip="The current preset (* once edited): click for the presets menu",
                                        **dict(common, bg_color=look.value_bg)))
    emit(depth + 1, "<button %s/>" % a(title="Toolbar_Preset_Next", x=w - 66, w=20, text=">", monostable="true",
                                        tooltip="Loads the next preset of the list", **common))
    emit(depth + 1, "<button %s/>" % a(title="Toolbar_Preset_Favorite", x=w - 44, w=20, text="\u2665",
                                        bg_active_color=LIKED, text_color_active=look.text_on_light,
                                        tooltip="Likes the current preset (Ctrl+Alt+L: the liked presets)", **common))
    emit(depth + 1, "<button %s/>" % a(title="Toolbar_Settings_Button", x=w - 22, w=18, text="\u2261",
                                        monostable="true",
                                        tooltip="Presets menu: save (Ctrl+Alt+S), save as (Ctrl+Alt+Shift+S), "
                                        "opening preset, import and export", **common))
    emit(depth, "</browser_toolbar_preset>")
    connections.append(("ToggleStateChanged", "Toolbar_Preset_Lib", "OpenOrClose", "Smart_preset_browser"))
    # The list follows what population wrote since the page was last open.
    connections.append(("ToggleOn", "Toolbar_Preset_Lib", "FocusResultList", "Smart_preset_browser"))
    connections.append(("KeyPressedEchap", "View Component", "SwitchOff", "Toolbar_Preset_Lib"))
    # The menu's items that the editor itself answers: sizes, about, tutorials.
    for signal, slot, dest in (("ZoomIn", "ZoomIn", "View Component"), ("ZoomOut", "ZoomOut", "View Component"),
                               ("OpenAbout", "OpenAbout", "View Component"),
                               ("TutoClicked", "OpenTutoList", "Tutorial")):
        connections.append((signal, "ToolbarPreset", slot, dest))


def _button(emit, a, depth, look, title, x, y, w, text, tooltip, toggle=True):
    extra = dict(bg_active_color=look.active, text_color_active=look.text_on_light) if toggle else {}
    emit(depth, "<button %s/>" % a(title=title, x=x, y=y, w=w, h=ROW_H, text=text, text_color=look.value_text,
                                    bg_color=look.tab_bg, text_fontsize=look.size, tooltip=tooltip,
                                    **(extra if toggle else dict(monostable="true"))))


# From the name column's right end to the centre of a featured row's star.
FEATURED_OFFSET = 15


def _list_looks(look):
    return dict(title_color=look.title, header_color=look.label, bar_color=look.active, font="",
                fontsize_title=look.size, fontsize=look.size, scrollbar_width=5, row_height=ROW_H,
                bg_hover_color=look.tab_bg, bg_active_color=look.selected, text_hover_color=look.title,
                text_active_color=look.value_text, text_color_grey=look.label, text_color=look.value_text)


def _filled(emit, a, depth, look, title, x, y, w, tag="smartfilledcomponent", hide=0):
    """A filter's list of entries, as high as its entries."""
    emit(depth, "<%s %s/>" % (tag, a(title=title, x=x, y=y, w=w, item_h=ROW_H, padding=2, text_color=look.value_text,
                                     text_fontsize=look.size,
                                     bg_color=look.value_bg, item_bg_color=look.tab_bg,
                                     item_active_color=look.selected, not_matching="obscure", hide=hide)))


def page(emit, a, depth, look, overlays, connections, tab_groups):
    """The browser page, hidden until the library button shows it."""
    # The browser is the page itself, not a panel around it: the editor
    # builds a hidden panel's content only when it is first shown, and the
    # header's previous and next step through the browser's list from the
    # start.
    emit(depth, "<presetbrowser %s>" % a(title="Smart_preset_browser", x=PAGE_X, y=PAGE_Y, w=PAGE_W, h=PAGE_H,
                                         bg_color=look.section_bg, hide=1))
    d = depth + 1
    x = 4
    for title, text, slot, tooltip in TABS:
        _button(emit, a, d, look, title, x, 4, 56, text, tooltip)
        if slot:
            connections.append(("MouseUpVoid", title, slot, "Smart_preset_browser"))
        if title == "Browser Sound Banks Button":
            # A bank clicked on the Banks tab becomes the browser's bank
            # filter, and stays lit.
            connections.append(("ElementClickedString", "Browser Sound Banks Filter", "SelectPackInBrowser",
                                "Smart_preset_browser"))
            connections.append(("ElementClickedString", "Browser Sound Banks Filter", "SelectedNames",
                                "Browser Sound Banks Filter"))
        x += 58
    search_x = x + 6
    emit(d, "<smartsearchbarpresetbrowser %s/>" % a(title="searchbar", x=search_x, y=4, w=236, h=ROW_H,
                                                     text_color=look.value_text, bg_color=look.value_bg,
                                                     text_fontsize=look.size,
                                                     tooltip="Searches the presets by name; types, styles and banks "
                                                     "whose names match are proposed under it"))
    x += 6 + 236 + 8
    widths = {"Types": 56, "Characteristics": 100, "Bank": 56}
    for button, text, slot, panel, _ in FILTERS:
        _button(emit, a, d, look, button, x, 4, widths[text], text, "Shows the %s filter" % text.lower())
        x += widths[text] + 2
    _button(emit, a, d, look, "Browser Close Button", PAGE_W - 4 - 56, 4, 56, "Close",
            "Closes the library (the library button or Escape too)", toggle=False)
    connections.append(("MouseUpVoid", "Browser Close Button", "SwitchOff", "Toolbar_Preset_Lib"))
    emit(d, "<activefilterscomponent %s/>" % a(title="Active Filters", x=LIST_X, y=30, w=LIST_W, item_h=ROW_H,
                                                padding=2, text_color=look.value_text, text_fontsize=look.size,
                                                text_justify="c", text_color_active=look.value_text,
                                                item_bg_color=look.selected,
                                                item_active_color=look.selected, last_element=1,
                                                last_element_name="Clear all", cross=1))
    connections.append(("LastAdditionalElementClicked", "Active Filters", "ClearAllFilters", "Smart_preset_browser"))
    # The list under its header: liked and featured toggles, three sortable columns.
    # The star of a featured row sits at the right end of the name column,
    # past the end of the longest name shown (names stop a row height before
    # the column ends), with the header's toggle above it.
    labels_y = 2 * (LIST_HEADER_H // 4)
    emit(d, "<presetbrowserresultlistheader %s>" % a(title="PRL Header", x=LIST_X, y=HEADER_Y, w=LIST_W,
                                                     h=LIST_HEADER_H,
                                                     featured_icon_middle_offset_x=FEATURED_OFFSET,
                                                     **_list_looks(look)))
    emit(d + 1, "<button %s/>" % a(title="PRL Header Favorites Button", x=2, y=labels_y + 2, w=18, h=ROW_H - 4,
                                    text="\u2665", text_color=look.label, bg_color=look.section_bg,
                                    bg_active_color=LIKED, text_color_active=look.text_on_light,
                                    text_fontsize=look.size, tooltip="Liked presets first"))
    emit(d + 1, "<button %s/>" % a(title="PRL Header Featured Button", x=178, y=labels_y + 2, w=18, h=ROW_H - 4,
                                    text="\u2605", text_color=look.label, bg_color=look.section_bg,
                                    bg_active_color=look.active, text_color_active=look.text_on_light,
                                    text_fontsize=look.size, tooltip="Featured presets first"))
    for i, at in enumerate((198, 350, 510)):
        # Clear but while pressed: the column's label starts under it, and
        # the header shows the sorting column in its label's colour. A toggle
        # would stay lit on a column that no longer sorts and go dark on a
        # second click of the one that does. A clear button without an image
        # takes no click unless its whole rectangle does.
        emit(d + 1, "<button %s/>" % a(title="PRL Header Sort Button %d" % (i + 1), x=at, y=labels_y + 2, w=18, h=ROW_H - 4,
                                        bg_color="00" + look.section_bg.lstrip("#"), bg_active_color=look.active,
                                        monostable="true", alpha_hit_test=0,
                                        tooltip="Sorts by this column; again: the other way"))
    emit(d, "</presetbrowserresultlistheader>")
    list_y = HEADER_Y + LIST_HEADER_H
    # The list grows with its rows inside a viewport of ROWS rows, which
    # scrolls them: a long list never runs over the count below it.
    kyv_gui_playlists.scrolling_viewport(emit, a, d, look, "PRL Viewport", "PRL Body", LIST_X, list_y, LIST_W,
                                         ROWS * ROW_H)
    emit(d + 1, "<presetbrowserresultlist %s/>" % a(title="PRL Body", x=0, y=0, w=LIST_W, h=ROWS * ROW_H,
                                                     tooltip="Double-click (or Return) loads a preset; the heart "
                                                     "likes it; a star marks a featured preset; right-click "
                                                     "for more", featured_icon_middle_offset_x=FEATURED_OFFSET,
                                                     **_list_looks(look)))
    emit(d, "</zoomablecomponent>")
    emit(d, "<smartcomponent %s/>" % a(title="Browser Counts", x=LIST_X, y=list_y + ROWS * ROW_H + 4, w=LIST_W,
                                       h=16, text_color=look.label, text_fontsize=look.size, text_justify="l"))
    connections.append(("NumSelectedText", "PRL Header", "SetText", "Browser Counts"))
    # The banks tab: one entry per bank over the list. The views that start
    # hidden are the lists themselves, not panels around them (built when
    # first shown, too late for the browser, which links its filter lists by
    # name when it is built).
    _filled(emit, a, d, look, "Browser Sound Banks Filter", LIST_X, HEADER_Y, LIST_W, hide=1)
    for title in ("All Tab View", "Liked Tab View"):
        emit(d, "<smartcomponent %s/>" % a(title=title, x=0, y=PAGE_H - 1, w=1, h=1))
    playlists = kyv_gui_playlists.browser_tab(emit, a, d, look, LIST_X, HEADER_Y, LIST_W, PAGE_H - HEADER_Y - 4,
                                              connections)
    tab_groups.append(("Browser Tabs", None, [(TABS[0][0], "All Tab View"), (TABS[1][0], "Browser Sound Banks Filter"),
                                              (TABS[2][0], "Liked Tab View"), (TABS[3][0], ",".join(playlists))]))
    connections.append(("SwitchVisibleByClick", "Browser Tabs", "HandleTabSwitch", "Smart_preset_browser"))
    # The filter panels lie over the list, one open at a time: a head over
    # each list of the filter, on a ground that covers the whole list (the
    # rows under a short list neither show through nor take its clicks).
    for button, text, slot, panel, lists in FILTERS:
        emit(d, "<label %s/>" % a(title=panel, x=LIST_X, y=HEADER_Y, w=LIST_W, h=LIST_HEADER_H + ROWS * ROW_H,
                                   bg_color=look.value_bg, hide=1))
        connections.append(("ToggleStateChanged", button, "OpenOrClose", panel))
        column_w = (LIST_W - 4 * (len(lists) - 1)) // len(lists)
        for i, (title, tag, head) in enumerate(lists):
            cx = LIST_X + i * (column_w + 4)
            emit(d, "<label %s/>" % a(title=title + " Head", x=cx, y=HEADER_Y, w=column_w, h=ROW_H, text=head,
                                       text_color=look.title, bg_color=look.value_bg, text_fontsize=look.size,
                                       text_justify="l", hide=1))
            # A list longer than the panel scrolls in a viewport of its own
            # (many banks or subtypes of one's own): the hardware's walk
            # brings the entry it stands on into view. The viewport is what
            # the panel shows and hides; the list inside, built with the
            # page, is there for the browser to link by name.
            viewport = title + " Viewport"
            kyv_gui_playlists.scrolling_viewport(emit, a, d, look, viewport, title, cx, HEADER_Y + ROW_H, column_w,
                                                 ROWS * ROW_H, hide=1)
            _filled(emit, a, d + 1, look, title, 0, 0, column_w - kyv_gui_playlists.SCROLLBAR_W, tag=tag)
            emit(d, "</zoomablecomponent>")
            for shown in (title + " Head", viewport):
                connections.append(("ToggleStateChanged", button, "OpenOrClose", shown))
        connections.append(("ToggleStateChanged", button, slot, "Smart_preset_browser"))
        connections.append(("CloseFilterPanels", "Smart_preset_browser", "SwitchOff", button))
        for other, _, _, _, _ in FILTERS:
            if other != button:
                connections.append(("ToggleOn", button, "SwitchOff", other))
    # A choice of several names (the characteristics, or a Ctrl+click) keeps
    # its panel open: this button closes it and shows the presets chosen.
    results = "Filter Results Button"
    emit(d, "<button %s/>" % a(title=results, x=LIST_X + LIST_W - 4 - 104, y=list_y + ROWS * ROW_H - 26,
                                w=104, h=ROW_H, text="Show Results", text_color=look.text_on_light,
                                bg_color=look.active, text_fontsize=look.size, monostable="true",
                                tooltip="Closes the filter and lists the presets of the names chosen", hide=1))
    connections.append(("ShowHideResultButton", "Smart_preset_browser", "OpenOrClose", results))
    for button, _, _, _, _ in FILTERS:
        connections.append(("MouseUpVoid", results, "SwitchOff", button))
        connections.append(("ToggleOff", button, "CloseComponentVoid", results))
    connections.append(("MouseUpVoid", results, "CloseComponentVoid", results))
    # The information panel and the tag list beside the list.
    info(emit, a, d, look, INFO_X, HEADER_Y, INFO_W, 300)
    tags_y = HEADER_Y + 300 + 6
    emit(d, "<smartcomponent %s/>" % a(title="Browse Panel Title Current Tag", x=INFO_X, y=tags_y, w=INFO_W - 52,
                                       h=16, text="Tags", text_color=look.title, text_fontsize=look.size,
                                       text_justify="l"))
    # Edit lists every tag, each with the switch that shows it in the list
    # (three of the seven are shown at first); Done leaves the list so.
    emit(d, "<button %s/>" % a(title="Tags Edit Button", x=INFO_X + INFO_W - 48, y=tags_y - 2, w=48, h=18,
                                text="Edit", text_color=look.value_text, bg_color=look.tab_bg,
                                text_fontsize=look.size, monostable="true",
                                tooltip="Lists every tag with its switch: shown in the list or not"))
    connections.append(("MouseUpVoid", "Tags Edit Button", "ToggleEditMode", "Tags List"))
    connections.append(("SetEditButtonText", "Tags List", "SetText", "Tags Edit Button"))
    emit(d, "<tagslistcomponent %s/>" % a(title="Tags List", x=INFO_X, y=tags_y + 18, w=INFO_W,
                                           h=PAGE_H - tags_y - 18 - 4, item_h=ROW_H, tag_icon_x=6,
                                           switch_color=look.on, text_color=look.value_text,
                                           item_active_color=look.selected, item_hover_color="00FFFFFF",
                                           tooltip="The tags: click one to list its presets"))
    kyv_gui_playlists.browser_view(emit, a, d, look, LIST_X, HEADER_Y, LIST_W, PAGE_H - HEADER_Y - 4,
                                   [t[0] for t in TABS], connections, overlays)
    # The proposals hang under the search field over the list only: they end
    # where the list ends, clear of the information panel beside it.
    proposals(emit, a, d, look, search_x, 4 + ROW_H, LIST_X + LIST_W - search_x)
    emit(depth, "</presetbrowser>")
    # The search runs as the text changes; the information panel follows
    # the selection and every load; a tag of the list lists its presets.
    connections.append(("SearchChanged", "searchbar", "UpdateSearchBar", "Smart_preset_browser"))
    connections.append(("NewPresetToDisplay", "Smart_preset_browser", "component-event", "Preset Info Viewer"))
    connections.append(("PresetLoadedAllDone", "ToolbarPreset", "UpdateInfo", "Preset Info Viewer"))
    connections.append(("PresetLoadedAllDone", "ToolbarPreset", "UpdateResultListToCurrentPreset",
                        "Smart_preset_browser"))
    connections.append(("SelectTag", "Tags List", "SetCurrentTag", "Smart_preset_browser"))
    connections.append(("OpenTagsView", "Tags List", "SetTagsMode", "Smart_preset_browser"))
    connections.append(("OpenFavoritesView", "Tags List", "SetLikedMode", "Smart_preset_browser"))
    connections.append(("OpenAllSoundsView", "Tags List", "SetExploreMode", "Smart_preset_browser"))
    # The tab group's markers of the two list tabs lie in a corner of the page.
    overlays.update({"All Tab View", "Liked Tab View"})


def info(emit, a, depth, look, x, y, w, h):
    """The preset information panel: name, designer, type, bank, comment and
    characteristics of the current or selected preset, edited in place."""
    emit(depth, "<preset-viewer %s>" % a(title="Preset Info Viewer", x=x, y=y, w=w, h=h, bg_color=look.value_bg))
    label_w, field_x = 64, 68
    field_w = w - field_x - 4
    rows = [("Name", "Preset Name Editor", "textbox"), ("Designer", "Preset Sound Designer Editor", "textbox"),
            ("Type", "Preset Type Selector", "Types"), ("Bank", "Preset Pack Selector", "Packs")]
    for i, (text, title, kind) in enumerate(rows):
        ry = 4 + i * (ROW_H + 4)
        emit(depth + 1, "<label %s/>" % a(title=title + " Label", x=4, y=ry, w=label_w, h=ROW_H, text=text,
                                           text_color=look.label, text_fontsize=look.size, text_justify="l"))
        if kind == "textbox":
            emit(depth + 1, "<textbox %s/>" % a(editable=1, title=title, x=field_x, y=ry, w=field_w, h=ROW_H,
                                                 text_color=look.value_text, bg_color=look.section_bg,
                                                 text_fontsize=look.size, tooltip="The preset's %s: click to edit"
                                                 % text.lower()))
        else:
            combo(emit, a, depth + 1, look, title, field_x, ry, field_w, kind, "The preset's %s" % text.lower())
    cy = 4 + len(rows) * (ROW_H + 4)
    emit(depth + 1, "<label %s/>" % a(title="Preset Comments Label", x=4, y=cy, w=label_w, h=ROW_H, text="Comment",
                                       text_color=look.label, text_fontsize=look.size, text_justify="l"))
    emit(depth + 1, "<textbox %s/>" % a(editable=1, title="Preset Comments Editor", x=field_x, y=cy, w=field_w, h=3 * ROW_H,
                                         multiline=1, show_scrollbar=1,
                                         text_color=look.value_text, bg_color=look.section_bg,
                                         text_fontsize=look.size, tooltip="The preset's comment: click to edit"))
    sy = cy + 3 * ROW_H + 6
    emit(depth + 1, "<smartfilledcomponent %s/>" % a(title="preset_viewer_characteristics", x=4, y=sy, w=w - 8,
                                                      h=h - sy - 4, item_h=ROW_H, padding=2,
                                                      text_color=look.value_text, item_bg_color=look.tab_bg,
                                                      item_active_color=look.selected))
    emit(depth, "</preset-viewer>")


def combo(emit, a, depth, look, title, x, y, w, kind, tooltip):
    emit(depth, "<browsercombobox %s>" % a(title=title, x=x, y=y, w=w, h=ROW_H, item_type=kind, tooltip=tooltip))
    emit(depth + 1, "<textbox %s/>" % a(editable=1, title=title + " text", x=0, y=0, w=w - ROW_H, h=ROW_H,
                                         text_color=look.value_text, bg_color=look.section_bg,
                                         text_fontsize=look.size, tooltip=tooltip))
    emit(depth + 1, "<button %s/>" % a(title=title + " button", x=w - ROW_H, y=0, w=ROW_H, h=ROW_H, text="\u25be",
                                        text_color=look.value_text, bg_color=look.tab_bg, text_fontsize=look.size,
                                        tooltip=tooltip + ": choose from the list"))
    emit(depth, "</browsercombobox>")


# Where the popup centres itself when it opens.
SAVE_W, SAVE_H = 420, 316
SAVE_X, SAVE_Y = (800 - SAVE_W) // 2, (600 - SAVE_H) // 2


def message_popup(emit, a, depth, title, x, y, w, h, bg, ink, text, button_bg, size, focusable_buttons=True,
                  grow=False):
    """A message popup and its parts, each named after the popup: the type's
    icon (a glyph of the library's font) beside the title, a rule under them,
    the message, and three buttons along the bottom edge, the first on the
    right. The popup fills their texts in and shows the buttons it uses.

    focusable_buttons=False makes the buttons plain clickable parts that take
    no keyboard focus: a focusable part clicked keeps Escape from the window
    its callback opens (the update prompt's "Yes" opens the tutorial list).

    grow=True makes the popup taller for a message longer than its place (an
    import's list of what it left out), never smaller than declared."""
    extra = dict(auto_grow=1) if grow else {}
    emit(depth, "<message-popup %s>" % a(title=title, x=x, y=y, w=w, h=h, bg_color=bg, hide=1, **extra))
    emit(depth + 1, "<smartcomponent %s/>" % a(title=title + " Title Icon", x=10, y=8, w=24, h=24, text_color=ink,
                                                text_font="Vorlake.ttf", text_fontsize=16))
    emit(depth + 1, "<smartcomponent %s/>" % a(title=title + " Title", x=40, y=8, w=w - 50, h=24, text_color=ink,
                                                text_fontsize=14, text_justify="l"))
    emit(depth + 1, "<smartcomponent %s/>" % a(title=title + " Separator", x=10, y=38, w=w - 20, h=1, bg_color=ink))
    emit(depth + 1, "<smartcomponent %s/>" % a(title=title + " Message", x=10, y=46, w=w - 20, h=h - 92,
                                                text_color=text, text_fontsize=size + 1, text_justify="tl",
                                                text_multiline=1))
    for i in (1, 2, 3):
        look = dict(title=title + " Buttons %d" % i, x=w - 100 * i, y=h - 38, w=90, h=28, text_color=text,
                    bg_color=button_bg, text_fontsize=size)
        if focusable_buttons:
            emit(depth + 1, "<button %s/>" % a(monostable="true", tooltip="Answers the message", **look))
        else:
            emit(depth + 1, "<smartcomponent %s/>" % a(**look))
    emit(depth, "</message-popup>")


def popups(emit, a, depth, look):
    """Save As, the text input (rename, new bank) and the characteristics
    sets; all hidden until an action opens them."""
    # A click beside a form leaves what was typed in it; Escape cancels.
    modal = dict(close_on_click=0, close_on_escape=1)
    emit(depth, "<preset-save-popup %s>" % a(title="PresetSavePopup", x=SAVE_X, y=SAVE_Y, w=SAVE_W, h=SAVE_H,
                                             bg_color=look.tab_bg, hide=1, **modal))
    p = "PresetSavePopup "
    emit(depth + 1, "<smartcomponent %s/>" % a(title=p + "Toolbar_Save Title", x=10, y=6, w=SAVE_W - 20, h=22,
                                                text_color=look.title, text_fontsize=14))
    label_w, field_x = 90, 104
    field_w = SAVE_W - field_x - 10
    rows = [("Name", "Save Preset Name Editor", None), ("Designer", "Save Author Name Editor", None),
            ("Artist", "Save Artist Name Editor", None), ("Bank", "Save Pack Selector", "Packs"),
            ("Type", "Save Type Selector", "Types")]
    for i, (text, name, kind) in enumerate(rows):
        ry = 36 + i * (ROW_H + 6)
        emit(depth + 1, "<label %s/>" % a(title=p + name + " Label", x=10, y=ry, w=label_w, h=ROW_H, text=text,
                                           text_color=look.label, text_fontsize=look.size, text_justify="l"))
        if kind is None:
            emit(depth + 1, "<textbox %s/>" % a(editable=1, title=p + name, x=field_x, y=ry, w=field_w, h=ROW_H,
                                                 text_color=look.value_text, bg_color=look.value_bg,
                                                 text_fontsize=look.size, tooltip="The preset's %s" % text.lower()))
        else:
            combo(emit, a, depth + 1, look, p + name, field_x, ry, field_w, kind,
                  "The preset's %s: type a new one or choose" % text.lower())
    cy = 36 + len(rows) * (ROW_H + 6)
    emit(depth + 1, "<label %s/>" % a(title=p + "Save Comment Label", x=10, y=cy, w=label_w, h=ROW_H, text="Comment",
                                       text_color=look.label, text_fontsize=look.size, text_justify="l"))
    emit(depth + 1, "<textbox %s/>" % a(editable=1, title=p + "Save Comment Name Editor", x=field_x, y=cy, w=field_w, h=3 * ROW_H,
                                         multiline=1, show_scrollbar=1,
                                         text_color=look.value_text, bg_color=look.value_bg, text_fontsize=look.size,
                                         tooltip="The preset's comment"))
    by = SAVE_H - 36
    for name, text, bx in (("Cancel", "Cancel", SAVE_W - 200), ("Ok", "Ok", SAVE_W - 100)):
        emit(depth + 1, "<button %s/>" % a(title=p + "Save Buttons " + name, x=bx, y=by, w=90, h=26, text=text,
                                            text_color=look.value_text, bg_color=look.section_bg,
                                            text_fontsize=look.size, monostable="true", tooltip=text))
    emit(depth, "</preset-save-popup>")

    emit(depth, "<text-input-popup %s>" % a(title="TextInputPopup", x=200, y=200, w=400, h=150, bg_color=look.tab_bg,
                                            hide=1, **modal))
    emit(depth + 1, "<smartcomponent %s/>" % a(title="TextInputPopup Title", x=10, y=8, w=380, h=22,
                                                text_color=look.title, text_fontsize=14))
    emit(depth + 1, "<smartcomponent %s/>" % a(title="TextInputPopup Message", x=10, y=34, w=380, h=18,
                                                text_color=look.value_text, text_fontsize=look.size))
    emit(depth + 1, "<textbox %s/>" % a(editable=1, title="TextInputPopup Text Entry", x=10, y=60, w=380, h=26,
                                         text_color=look.value_text, bg_color=look.value_bg, text_fontsize=look.size,
                                         tooltip="The name"))
    for i, bx in ((1, 300), (2, 200)):
        emit(depth + 1, "<button %s/>" % a(title="TextInputPopup Buttons %d" % i, x=bx, y=110, w=90, h=28,
                                            text_color=look.value_text, bg_color=look.section_bg,
                                            text_fontsize=look.size, monostable="true",
                                            tooltip="Ok" if i == 1 else "Cancel"))
    emit(depth, "</text-input-popup>")

    # The characteristics a preset may carry, one editable set per kind,
    # which the information panel offers for its preset (hidden lists, built
    # with the editor: the panel finds them by name).
    column_w = (SAVE_W - 16) // 3
    for i, kind in enumerate(("Styles", "Genres", "Characteristics")):
        emit(depth, "<simplefilledcomponent %s/>" % a(title="Characteristics Set " + kind,
                                                       x=SAVE_X + 4 + i * (column_w + 4), y=SAVE_Y, w=column_w,
                                                       item_h=ROW_H, padding=2, text_color=look.value_text,
                                                       bg_color=look.tab_bg, item_bg_color=look.section_bg,
                                                       item_active_color=look.selected, hide=1))


ZONES = ("Instrument", "Type", "Subtype", "Style", "Banks", "Designer", "Artist")
# A row of proposals, and the proposal in it (the dialog keeps a proposal's
# proportions at the height asked for, its name about the page's text a
# little enlarged; all of it zooms with the editor).
PROPOSAL_H = 28
CHIP_H = PROPOSAL_H - 4


def proposals(emit, a, depth, look, x, y, w):
    """The proposals under the search field, one row per kind of filter
    (types, banks, characteristics...): a click adds the filter."""
    emit(depth, "<search-result-dialog %s>" % a(title="SearchResultDialog", x=x, y=y, w=w,
                                                h=len(ZONES) * PROPOSAL_H, search_result_width=w,
                                                proposal_height=CHIP_H,
                                                item_bg_color=look.tab_bg, item_text_color=look.value_text,
                                                item_text_color_active=look.title, bg_color=look.value_bg, hide=1))
    for i, zone in enumerate(ZONES):
        emit(depth + 1, "<smartcomponent %s>" % a(title=zone + " Filter Zone", x=0, y=i * PROPOSAL_H, w=w,
                                                   h=PROPOSAL_H))
        emit(depth + 2, "<smartcomponent %s/>" % a(title=zone + " Filter Result", x=4, y=2, w=w - 8,
                                                    h=PROPOSAL_H - 4))
        emit(depth + 1, "</smartcomponent>")
    emit(depth, "</search-result-dialog>")
