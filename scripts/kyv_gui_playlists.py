"""The playlists of the KYV V editor, written by make_kyv_gui.py: on the
browser page, the Playlists tab (the playlists as rows, a click opens one,
and the button that makes a new one) and the playlist view that a click opens
over the list (the playlist's songs and presets, edited in place); and the
Stage page, which plays the current playlist live: a button per song, a
button per preset of the shown song, the playlist chooser, what plays now and
the steps to the previous and next preset and song.

The playlist view starts hidden and is built when first shown, as the Stage
page is: an editor that never shows them pays little for them."""

# The browser's list area, where the Playlists tab and the playlist view lie
# (kyv_gui_browser's LIST_X, HEADER_Y, LIST_W and the page's height).
ROW_H = 22
# A playlist's rows: a song and its numbered presets, taller than the list's
# rows, as they are dragged about.
EDITOR_ROW_H = 26
# The console's "click playlist" finds the menu by this title.
MENU = "Playlist Titles"
VIEW = "Playlists View"
EDITOR = "Playlist Editor"
STAGE_PANEL = "Stage Song List"
STAGE_LIST = "Live Playlist Component"


def _text_button(emit, a, depth, look, title, x, y, w, h, text, tooltip, size=None):
    emit(depth, "<button %s/>" % a(title=title, x=x, y=y, w=w, h=h, text=text, text_color=look.value_text,
                                    bg_color=look.tab_bg, bg_active_color=look.active,
                                    text_color_active=look.text_on_light, text_fontsize=size or look.size,
                                    monostable="true", tooltip=tooltip))


SCROLLBAR_W = 6


def scrolling_viewport(emit, a, depth, look, title, attached, x, y, w, h, **extra):
    """A scrolling viewport around one list, its bar on the right only (the
    caller closes it)."""
    emit(depth, '<zoomablecomponent %s attached_comp="%s">' % (
        a(title=title, x=x, y=y, w=w, h=h, show_scrollbar="vertical", scrollbar_width=SCROLLBAR_W,
          scrollbar_color=look.label, **extra), attached))


def browser_tab(emit, a, depth, look, x, y, w, h, connections):
    """The Playlists tab's view over the list: its head, the playlists as
    rows and the new-playlist button. The view is a label, not a plain
    component: it is built with the page, not when first shown, as the
    header's presets menu makes a new playlist through the button and a
    restored playlist opens its view; and the rows and the button, which show
    themselves once built, stay hidden with it. Returns the components the
    tab shows."""
    view = "Browser Playlists Tab View"
    emit(depth, "<label %s>" % a(title=view, x=x, y=y, w=w, h=h, bg_color=look.section_bg, hide=1))
    d = depth + 1
    emit(d, "<label %s/>" % a(title=view + " Head", x=0, y=0, w=w, h=ROW_H, text="Playlists", text_color=look.title,
                               bg_color=look.value_bg, text_fontsize=look.size, text_justify="l"))
    emit(d, "<playlistsmenu %s/>" % a(title=MENU, x=0, y=ROW_H + 2, w=w, h=ROW_H, item_h=ROW_H,
                                      text_color=look.value_text, text_fontsize=look.size, text_x=8,
                                      text_justify="l", item_active_color=look.selected,
                                      item_hover_color=look.tab_bg, bg_color=look.section_bg,
                                      tooltip="Click a playlist to open it; right-click to rename, "
                                      "duplicate, export or delete it"))
    emit(d, "<label %s/>" % a(title=view + " Help", x=4, y=h - ROW_H - 2, w=w - 130, h=ROW_H,
                               text="Click a playlist to open it; fill it from All: right-click, Add To Playlist",
                               text_color=look.label, text_fontsize=look.size, text_justify="l"))
    new = "Browser New Playlist Button"
    emit(d, "<newplaylistbutton %s/>" % a(title=new, x=w - 120, y=h - ROW_H - 2, w=116, h=ROW_H,
                                          text="New Playlist", text_color=look.value_text, bg_color=look.tab_bg,
                                          text_fontsize=look.size,
                                          tooltip="Makes a new playlist with a first song; to fill it, right-click presets "
                                          "in All and choose Add To Playlist"))
    emit(depth, "</label>")
    connections.append(("CreateNewPlaylist", "ToolbarPreset", "NewPlaylistFromToolbar", new))
    # A row's menu: "Add To Playlist" > "+ New Playlist" fills it with the rows chosen.
    connections.append(("CreateNewPlaylistFromRows", "PRL Body", "NewPlaylistFromRows", new))
    return [view]


def browser_view(emit, a, depth, look, x, y, w, h, tabs, connections, overlays):
    """The current playlist over the list: back, its name, a new song, the
    Stage page and the playlist's menu over its information and its rows."""
    emit(depth, "<smartcomponent %s>" % a(title=VIEW, x=x, y=y, w=w, h=h, bg_color=look.section_bg, hide=1))
    d = depth + 1
    back = VIEW + " Back"
    _text_button(emit, a, d, look, back, 0, 0, 56, ROW_H, "Back", "Back to the playlists")
    menu_w, stage_w, song_w = 24, 56, 76
    right = w
    emit(d, "<label %s/>" % a(title=EDITOR + " Current Playlist Name", x=62, y=0,
                               w=right - menu_w - stage_w - song_w - 12 - 62 - 4, h=ROW_H, text="",
                               text_color=look.title, text_fontsize=14, text_justify="l"))
    song = EDITOR + " New Song"
    _text_button(emit, a, d, look, song, right - menu_w - stage_w - song_w - 8, 0, song_w, ROW_H, "New Song",
                 "Adds a song to the playlist")
    stage = VIEW + " Stage"
    _text_button(emit, a, d, look, stage, right - menu_w - stage_w - 4, 0, stage_w, ROW_H, "Stage",
                 "Plays the playlist on the Stage page")
    menu = EDITOR + " Menu Button"
    _text_button(emit, a, d, look, menu, right - menu_w, 0, menu_w, ROW_H, "\u2261",
                 "Playlist menu: rename, save as, export, delete")
    emit(d, "<label %s/>" % a(title=EDITOR + " Current Playlist Info", x=0, y=ROW_H + 4, w=w, h=16, text="",
                               text_color=look.label, text_fontsize=look.size, text_justify="l"))
    top = ROW_H + 24
    zoomable = EDITOR + " Zoomable"
    scrolling_viewport(emit, a, d, look, zoomable, EDITOR, 0, top, w, h - top)
    emit(d + 1, "<playlistcomponent %s/>" % a(title=EDITOR, x=0, y=0, w=w - 8, h=10, item_h=EDITOR_ROW_H,
                                                check_bounds=0, minimum_height_component=zoomable,
                                                text_color=look.value_text, text_color_grey=look.label,
                                                text_fontsize=look.size, text_x=8, text_justify="l",
                                                item_active_color=look.selected,
                                                bg_color=look.value_bg, separator_color=look.section_bg,
                                                tooltip="Click a preset to load it; drag rows to reorder them, "
                                                "presets from the list to add them; right-click for more"))
    emit(d, "</zoomablecomponent>")
    emit(depth, "</smartcomponent>")
    closers = [(back, "MouseUpVoid")] + [(tab, "MouseUpVoid") for tab in tabs]
    for source, signal in closers:
        connections.append((signal, source, "CloseComponentVoid", VIEW))
        connections.append((signal, source, "ExitPlaylists", MENU))
    connections.append(("OpenPlaylistsView", MENU, "OpenComponentVoid", VIEW))
    connections.append(("OpenAllSoundsView", MENU, "CloseComponentVoid", VIEW))
    connections.append(("MouseUpVoid", song, "CreateNewSong", EDITOR))
    connections.append(("MouseUpVoid", menu, "PlaylistMenuClicked", EDITOR))
    for signal, slot in (("RenamePlaylist", "RenameCurrentPlaylist"), ("DeletePlaylist", "DeleteCurrentPlaylist"),
                         ("ExportPlaylist", "ExportCurrentPlaylist")):
        connections.append((signal, EDITOR, slot, MENU))
    # The Stage page shows under the library, which closes.
    connections.append(("MouseUpVoid", stage, "SetActivePage_StageTab", "Pages"))
    connections.append(("MouseUpVoid", stage, "SwitchOff", "Toolbar_Preset_Lib"))
    overlays.add(VIEW)


# -- The Stage page ------------------------------------------------------------------------------
SONG_ROW_H = 40
PRESET_ROW_H = 36
NOW_CAPTION_H = 12


def stage_sections(emit, a, panel, look, page_w, page_h, gap, pad, title_h, connections):
    """The Stage page: the songs, the presets of the shown song, and what
    plays now over the steps. panel(title, w, h, body) makes a section."""
    songs_w, presets_w = 250, 300
    now_w = page_w - songs_w - presets_w - 2 * gap
    lit = dict(item_bg_color_active=look.active, item_text_color_active=look.text_on_light,
               item_text_color_inactive=look.value_text, item_text_x_pos=10, bg_color=look.tab_bg,
               text_color=look.value_text, check_bounds=0)

    def songs(depth, key, w, h):
        menu_h = 24
        emit(depth, "<button %s/>" % a(title="Stage Choose Playlist Menu Button", x=pad, y=title_h + 2,
                                        w=w - 2 * pad, h=menu_h, text="Choose playlist \u25be",
                                        text_color=look.value_text, bg_color=look.tab_bg,
                                        bg_active_color=look.active, text_color_active=look.text_on_light,
                                        text_fontsize=look.size, monostable="true",
                                        tooltip="Chooses the playlist to play: its first preset loads"))
        top = title_h + menu_h + 6
        scrolling_viewport(emit, a, depth, look, "Playlist Live Viewport", STAGE_PANEL, pad, top, w - 2 * pad,
                  h - top - pad)
        emit(depth + 1, "<liveplaylistpanel %s/>" % a(title=STAGE_PANEL, x=0, y=0, w=w - 2 * pad, h=10,
                                                       item_height=SONG_ROW_H, item_hover_color="00FFFFFF",
                                                       tooltip="The songs: click one to show it and load its "
                                                       "first preset", **lit))
        emit(depth, "</zoomablecomponent>")

    def presets(depth, key, w, h):
        top = title_h + 2
        scrolling_viewport(emit, a, depth, look, "Playlist Content Viewport", STAGE_LIST, pad, top, w - 2 * pad,
                  h - top - pad)
        emit(depth + 1, "<liveplaylistcomponent %s/>" % a(title=STAGE_LIST, x=0, y=0, w=w - 2 * pad, h=10,
                                                           item_height=PRESET_ROW_H,
                                                           item_hover_color=look.selected,
                                                           tooltip="The presets of the shown song: click one "
                                                           "to load it (Up and Down keys step through them)",
                                                           **dict(lit, item_bg_color_active=look.on)))
        emit(depth, "</zoomablecomponent>")

    def now(depth, key, w, h):
        inner = w - 2 * pad
        y = title_h + 2
        rows = (("Song", "Stage Song Name", "song-name-changed", 22, 16),
                ("Preset", "Stage Preset Name", "preset-name-changed", 28, 18),
                ("Song : Preset", "Stage Song Preset Name", "song-preset-name-changed", 18, look.size),
                ("Comment", "Stage Preset Comments", "preset-comments-changed", 3 * 15, look.size))
        for caption, title, signal, text_h, size in rows:
            emit(depth, "<label %s/>" % a(title=title + " Caption", x=pad, y=y, w=inner, h=NOW_CAPTION_H,
                                           text=caption, text_color=look.label, text_fontsize=look.size,
                                           text_justify="l"))
            y += NOW_CAPTION_H + 1
            lines = dict(text_multiline=1, text_justify="tl") if text_h > 30 else dict(text_justify="l")
            emit(depth, "<label %s/>" % a(title=title, x=pad, y=y, w=inner, h=text_h, text="",
                                           text_color=look.value_text, text_fontsize=size, **lines))
            connections.append((signal, STAGE_PANEL, "SetText", title))
            y += text_h + 6
        connections.append(("PresetLoadedAllDone", "ToolbarPreset", "current-preset-loaded", STAGE_PANEL))
        # Up and Down step wherever the keyboard focus is on the page (a
        # button, or none): the editor's root hands on the arrows no control took.
        connections.append(("UpOrDownArrowKeyPressed", "View Component", "arrow-key", STAGE_PANEL))
        # The steps, large enough to hit on stage: songs over presets.
        step_h = 44
        half = (inner - gap) // 2
        steps = (("Stage Previous Song", "\u25c0 Song", "previous-song", "Shows the previous song"),
                 ("Stage Next Song", "Song \u25b6", "next-song", "Shows the next song"),
                 ("Stage Previous Preset", "\u25c0 Preset", "previous-preset", "Loads the previous preset (Up)"),
                 ("Stage Next Preset", "Preset \u25b6", "next-preset", "Loads the next preset (Down)"))
        bottom = h - pad - 2 * step_h - gap
        # What the page needs and the keys it takes, one line each.
        hints = ("Playlists are made in the library", "(Lib, then the Playlists tab).",
                 "Up and Down: previous, next preset.")
        for i, hint in enumerate(hints):
            emit(depth, "<label %s/>" % a(title="Stage Help %d" % (i + 1), x=pad,
                                           y=bottom - gap - (len(hints) - i) * 14, w=inner, h=14, text=hint,
                                           text_color=look.label, text_fontsize=look.size, text_justify="l"))
        for i, (title, text, slot, tooltip) in enumerate(steps):
            _text_button(emit, a, depth, look, title, pad + (i % 2) * (half + gap), bottom + (i // 2) * (step_h + gap),
                         half, step_h, text, tooltip, size=14)
            connections.append(("MouseUpVoid", title, slot, STAGE_PANEL))

    return [panel("Songs", songs_w, page_h, songs), panel("Presets", presets_w, page_h, presets),
            panel("Now Playing", now_w, page_h, now)]
