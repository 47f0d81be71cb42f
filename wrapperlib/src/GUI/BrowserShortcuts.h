// The editor's preset browser keys: Ctrl+F (search), Ctrl+Alt+L (liked
// presets), Ctrl+Alt+1 to 9 (tag n) and Ctrl+Alt+S (save, with Shift save
// as). They act as the user's clicks would: on the toolbar's library button,
// the browser's tab with the search field and the tag list, all found by
// name in the built GUI. A GUI without one of them leaves that step out and
// says so once in the log.
#pragma once

#include <string>

namespace juce
{
class KeyPress;
}

namespace Vorlake::JuceVorlakeLib
{
class PresetBrowserController;
namespace DeclarativeUI
{
class UIBuilder;
}
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::WrapperLib
{

struct BrowserShortcut
{
    enum Kind
    {
        kNone,
        kSearch,
        kLiked,
        kTag,
        kSave,
    };
    Kind mKind = kNone;
    // The tag's number (1 to 9) for kTag.
    int mTag = 0;
    // Save as instead of save.
    bool mSaveAs = false;
};

// The shortcut a key is, kNone for any other key. Letters in either case;
// the tag digits from the main row or the numeric pad.
BrowserShortcut BrowserShortcutOfKey(const juce::KeyPress& inKey);

// Runs the shortcut on the built GUI through the browser controller. The
// text, when not empty, tells the user why the key did nothing (a tag number
// the tag list does not show).
std::string RunBrowserShortcut(const BrowserShortcut& inShortcut, JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder,
                               JuceVorlakeLib::PresetBrowserController& ioBrowser);

// The component names the shortcuts click.
inline constexpr const char* kBrowserOpenButton = "Toolbar_Preset_Lib";
inline constexpr const char* kBrowserSearchButton = "All Sounds Button";
inline constexpr const char* kBrowserSearchBar = "searchbar";
inline constexpr const char* kBrowserTagList = "Tags List";

} // namespace Vorlake::WrapperLib
