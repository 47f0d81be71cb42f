#include "GUI/BrowserShortcuts.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "UserPresets/TagsListComponent.h"
#include "basictools/Log.h"
#include "widgets/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cctype>
#include <set>
#include <string>

namespace Vorlake::WrapperLib
{

using JuceVorlakeLib::ButtonBase;
using JuceVorlakeLib::PresetBrowserController;
using JuceVorlakeLib::PresetBrowserModel;
using JuceVorlakeLib::SmartSearchBarPresetBrowser;
using JuceVorlakeLib::TagsListComponent;
using JuceVorlakeLib::DeclarativeUI::SmartComponent;
using JuceVorlakeLib::DeclarativeUI::UIBuilder;

namespace
{

// A GUI may leave any of these out: a key then does what it can, and the log
// says once per name what it did not find.
template <typename T>
T* FindTarget(UIBuilder& ioBuilder, const char* inName)
{
    T* found = dynamic_cast<T*>(ioBuilder.FindComponent(inName));
    if (found == nullptr)
    {
        static std::set<std::string> reported;
        if (reported.insert(inName).second)
            CLog::Write("gui", kLogWarning, "Browser shortcut: the GUI has no component \"", inName, "\"");
    }
    return found;
}

// As the user's click: only a button that is not on already, so that a key
// never closes what it opens.
void ClickUnlessOn(SmartComponent* ioComponent)
{
    if (ioComponent == nullptr)
        return;
    if (auto* button = dynamic_cast<ButtonBase*>(ioComponent); button != nullptr && button->GetToggleState())
        return;
    PresetBrowserController::PressAndRelease(*ioComponent);
}

void OpenBrowser(UIBuilder& ioBuilder, bool inSearch)
{
    ClickUnlessOn(FindTarget<SmartComponent>(ioBuilder, kBrowserOpenButton));
    if (inSearch)
        ClickUnlessOn(FindTarget<SmartComponent>(ioBuilder, kBrowserSearchButton));
}

void FocusSearchField(UIBuilder& ioBuilder)
{
    auto* search = FindTarget<SmartSearchBarPresetBrowser>(ioBuilder, kBrowserSearchBar);
    if (search == nullptr)
        return;
    search->setVisible(true);
    // Only a field on screen can take the keys; a page still hidden keeps them
    // where they are. The box hands its editor the focus (the editor does not
    // take it itself), then the whole text is selected.
    search->SelectAllText();
}

// Why Ctrl+Alt+inTag chose nothing: the panel shows inShown tags, and a
// tag is hidden there until it holds a preset or Edit shows it.
std::string HiddenTagText(int inTag, int inShown, PresetBrowserController& ioBrowser)
{
    std::size_t all = 0;
    if (PresetBrowserModel* model = ioBrowser.GetUsableModel())
        all = model->GetTags(false).size();
    const std::string tag = "No tag " + std::to_string(inTag);
    if (static_cast<std::size_t>(inTag) > all)
        return tag + ": the library has " + std::to_string(all) + " tags.";
    return tag + " in the tag list (" + std::to_string(inShown) + " shown; Edit shows the hidden tags).";
}

} // namespace

BrowserShortcut BrowserShortcutOfKey(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys modifiers = inKey.getModifiers();
    const int code = inKey.getKeyCode();
    const int letter = code >= 0 && code < 128 ? std::toupper(code) : code;
    const bool ctrl = modifiers.isCtrlDown();
    const bool alt = modifiers.isAltDown();
    const bool shift = modifiers.isShiftDown();
    BrowserShortcut shortcut;
    if (letter == 'F' && ctrl && !alt && !shift)
        shortcut.mKind = BrowserShortcut::kSearch;
    else if (!ctrl || !alt)
        return shortcut;
    else if (letter == 'L')
        shortcut.mKind = BrowserShortcut::kLiked;
    else if (letter == 'S')
    {
        shortcut.mKind = BrowserShortcut::kSave;
        shortcut.mSaveAs = shift;
    }
    else if (code >= '1' && code <= '9')
    {
        shortcut.mKind = BrowserShortcut::kTag;
        shortcut.mTag = code - '0';
    }
    else if (code >= juce::KeyPress::numberPad1 && code <= juce::KeyPress::numberPad9)
    {
        shortcut.mKind = BrowserShortcut::kTag;
        shortcut.mTag = code - juce::KeyPress::numberPad1 + 1;
    }
    return shortcut;
}

std::string RunBrowserShortcut(const BrowserShortcut& inShortcut, UIBuilder& ioBuilder,
                               PresetBrowserController& ioBrowser)
{
    switch (inShortcut.mKind)
    {
        case BrowserShortcut::kNone:
            return {};
        case BrowserShortcut::kSave:
            // The toolbar decides between saving in place and the Save As popup.
            if (!ioBrowser.SavePresetFromToolbar(inShortcut.mSaveAs))
                CLog::Write("gui", kLogWarning, "Browser shortcut: no preset toolbar to save from");
            return {};
        case BrowserShortcut::kSearch:
            OpenBrowser(ioBuilder, true);
            FocusSearchField(ioBuilder);
            return {};
        case BrowserShortcut::kLiked:
        {
            OpenBrowser(ioBuilder, false);
            ioBrowser.SetBrowsingMode(1, false);
            if (auto* tags = FindTarget<TagsListComponent>(ioBuilder, kBrowserTagList))
            {
                // A click on a liked button already on would switch it off:
                // the key that shows the liked presets would then leave the
                // list in liked mode with its button saying it is not.
                if (tags->GetLikedButton() != nullptr)
                    ClickUnlessOn(tags->GetLikedButton());
                else
                    tags->SelectLiked();
                // A tag row the arrows or the hardware marked would still
                // look chosen beside the liked presets.
                tags->ClearSelection();
            }
            ioBrowser.RefreshPresetList(true, true);
            return {};
        }
        case BrowserShortcut::kTag:
        {
            OpenBrowser(ioBuilder, false);
            auto* tags = FindTarget<TagsListComponent>(ioBuilder, kBrowserTagList);
            // A number past the tags the panel shows (an empty tag is hidden
            // there) names no tag: the list stays as it was rather than
            // showing a tag scope without a tag, chip or title, and the user
            // is told why the key did nothing.
            if (tags != nullptr && inShortcut.mTag > tags->GetItemCount())
                return HiddenTagText(inShortcut.mTag, tags->GetItemCount(), ioBrowser);
            ioBrowser.SetBrowsingMode(2, false);
            if (tags != nullptr)
                tags->SelectItem(inShortcut.mTag - 1);
            ioBrowser.RefreshPresetList(true, true);
            return {};
        }
    }
    return {};
}

} // namespace Vorlake::WrapperLib
