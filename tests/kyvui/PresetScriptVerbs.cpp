/*
 * Turns one script verb and the rest of its line into an action on a preset view, then prints what
 * came of it. The general entry point offers the verb to the toolbar function first and tries its
 * own two verbs after that. False means the verb belongs to neither and nothing was read from the
 * input, so the caller can go on parsing the same stream. A known verb aimed at the wrong kind of
 * component throws instead, and does so before its arguments are read.
 */
#include "PresetScriptVerbs.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "Preset/PresetLoaderComponent.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/DropPresetComponent.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetSavePopup.h"
#include "widgets/Button.h"

#include <cctype>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace kyvui
{
namespace
{
// Prints what the popup reports; lives as long as the process.
class PrintingListener : public SavePopupListener
{
public:
    // Keeps only a reference, so the stream has to outlive the listener.
    explicit PrintingListener(std::ostream& ioOut) : mOut(ioOut) {}
    void PopupSaveOk(const PresetDataId& inPreset, bool inFlag) override
    {
        mOut << "save ok \"" << inPreset.mName << "\" bank \"" << inPreset.mPack << "\" type \"" << inPreset.mType
             << "\" subtype \"" << inPreset.mSubtype << "\" from popup " << (inFlag ? 1 : 0) << "\n";
    }
    void PopupClosed() override { mOut << "save popup closed\n"; }

private:
    std::ostream& mOut;
};

// A preset list as a drop zone sees it.
class StandInPresetList : public juce::Component, public IPresetDragSource
{
public:
    explicit StandInPresetList(std::vector<std::string> inPaths) : mPaths(std::move(inPaths)) {}
    // A zone that asks for a single path gets the first one, or an empty string when the list has
    // none.
    std::string GetDraggedPresetPath() override { return mPaths.empty() ? std::string() : mPaths.front(); }
    // Left empty: this source describes its presets through the first path and the count alone.
    DraggedPresets GetDraggedPresets() override { return {}; }
    int GetDraggedPresetCount() override { return static_cast<int>(mPaths.size()); }

private:
    std::vector<std::string> mPaths;
};
} // namespace

// The preset toolbar's verbs: false when the verb is not one of them.
bool ToolbarScriptVerb(const std::string& inVerb, juce::Component& ioComponent, std::istream& ioIn, std::ostream& ioOut)
{
    // Checked before the cast, so that a foreign verb returns false whatever the component is. A
    // new toolbar verb has to be added here as well as in the chain below, where the last branch
    // takes everything left over as "toolbarkey".
    if (inVerb != "toolbar" && inVerb != "presetmodified" && inVerb != "loadresult" && inVerb != "toolbarkey" &&
        inVerb != "presetedit" && inVerb != "presetmulti" && inVerb != "toolbarpopup" && inVerb != "toolbarimport" &&
        inVerb != "toolbarresults")
        return false;
    auto* toolbar = dynamic_cast<BrowserToolbarPreset*>(&ioComponent);
    // Every branch below uses the manager through a reference, so a toolbar without one is refused
    // here.
    if (toolbar == nullptr || toolbar->GetPresetManager() == nullptr)
        throw std::runtime_error(inVerb + " needs a preset toolbar");
    IPresetManager& manager = *toolbar->GetPresetManager();
    if (inVerb == "toolbar")
    {
        // What the toolbar shows and what is current.
        const PresetBrowserController* controller = manager.FindPresetBrowserController();
        // The modified marker follows the preset name with no separator. The row is -1 when there
        // is no controller or the controller has no model.
        ioOut << "toolbar name=" << toolbar->GetPresetButton()->GetText()
              << " current=" << manager.GetCurrentPreset().mId.mName << manager.GetModifiedMarker() << " row="
              << (controller != nullptr && controller->GetModel() ? controller->GetModel()->GetCurrentRow() : -1)
              << " liked=" << (toolbar->GetFavoriteButton()->GetToggleState() ? 1 : 0)
              << " pending=" << (toolbar->IsLoadPending() ? 1 : 0) << std::endl;
        // A second line, printed only when there is a background path.
        if (!toolbar->GetInfoBackgroundPath().empty())
            ioOut << "toolbar background=" << toolbar->GetInfoBackgroundPath()
                  << " type=" << manager.GetCurrentPreset().mId.mType << std::endl;
    }
    else if (inVerb == "presetmodified")
    {
        // "presetmodified TOOLBAR [NAME]": the current preset (renamed) was edited.
        PresetDataId id = manager.GetCurrentPreset().mId;
        std::string name;
        // The name takes the rest of the line and may hold spaces. With nothing after the verb the
        // read fails and the current name stays.
        if (std::getline(ioIn >> std::ws, name) && !name.empty())
            id.mName = name;
        // The id is a copy: a new name goes out with the announcement and is not written to the
        // current preset here.
        manager.AnnounceModification(id, 0, -1);
    }
    else if (inVerb == "presetedit")
    {
        // "presetedit TOOLBAR KEY VALUE": an unsaved edit of the current preset's value.
        std::string key;
        float value = 0.0f;
        ioIn >> key >> value;
        // Stored before the announcement, so whoever reacts to it already finds the new value in
        // the preset.
        manager.GetCurrentPresetForEdit().mValues[key] = value;
        manager.AnnounceModification(manager.GetCurrentPreset().mId, 0, -1);
    }
    else if (inVerb == "presetmulti")
    {
        // "presetmulti TOOLBAR": the current single preset turned into a multi.
        if (!manager.ConvertToMulti())
            throw std::runtime_error("presetmulti: the preset manager refused the conversion");
    }
    else if (inVerb == "toolbarpopup")
    {
        // "toolbarpopup TOOLBAR": what the toolbar's message popup shows.
        auto* popup = toolbar->GetMessagePopup();
        if (popup == nullptr)
            throw std::runtime_error("toolbarpopup: the toolbar has no message popup");
        ioOut << "popup shown=" << (popup->isVisible() ? 1 : 0) << " title=" << popup->GetTitleText()
              << " message=" << popup->GetMessageText();
        // Buttons 0 and 1 are looked at, and a hidden one leaves no trace: with only the second
        // shown, the line ends in " button1=" and its text.
        for (int i = 0; i < 2; ++i)
            if (popup->IsButtonShown(i))
                ioOut << " button" << i << "=" << popup->GetButtonText(i);
        ioOut << "\n";
        if (auto* details = popup->GetDetails(); details != nullptr && details->isVisible())
            ioOut << "popup details=" << details->GetTextDrawable().GetText() << "\n";
    }
    else if (inVerb == "toolbarimport")
    {
        // "toolbarimport TOOLBAR PATH": one file imported as the chooser would.
        std::string path;
        // Takes the rest of the line, so the path needs no quotes when it holds spaces.
        std::getline(ioIn >> std::ws, path);
        const bool imported = toolbar->Import(path);
        ioOut << "import " << (imported ? 1 : 0) << "\n";
    }
    else if (inVerb == "toolbarresults")
    {
        // "toolbarresults TOOLBAR": the result list's presets and the Banks filter's selection.
        PresetBrowserController* controller = manager.FindPresetBrowserController();
        if (controller == nullptr || controller->GetModel() == nullptr)
            throw std::runtime_error("toolbarresults needs a browser controller");
        ioOut << "results";
        for (const auto& entry : controller->GetModel()->GetResults())
            ioOut << " | " << entry.mId.mPack << "/" << entry.mId.mName;
        ioOut << "\nbanks filter";
        // Without a Banks filter the line stays at its bare heading, the same as with an empty
        // selection.
        if (SmartFilledController* banks = controller->GetFilterController(SearchFilters::FilterBanks))
            for (const std::string& name : banks->GetSelectedNames())
                ioOut << " | " << name;
        ioOut << "\n";
    }
    else if (inVerb == "loadresult")
    {
        // Hands the toolbar a result code with no load behind it; a missing or unreadable number
        // counts as 0.
        int code = 0;
        ioIn >> code;
        toolbar->OnPresetLoadResult(code);
    }
    else
    {
        // "toolbarkey TOOLBAR [ctrl+][shift+][alt+]KEY": KEY up, down or a letter.
        std::string keys;
        ioIn >> keys;
        int mods = 0;
        // Modifier words are cut out of a copy wherever they stand, so their order is free.
        // "ctrl+shift+a" becomes "shift+a", then "a", with both flags set; the untouched text is
        // kept for the printout.
        std::string key = keys;
        for (const auto& [word, flag] : {std::pair<const char*, int>{"ctrl+", juce::ModifierKeys::ctrlModifier},
                                         {"shift+", juce::ModifierKeys::shiftModifier},
                                         {"alt+", juce::ModifierKeys::altModifier}})
            if (const std::size_t at = key.find(word); at != std::string::npos)
            {
                mods |= flag;
                key.erase(at, std::strlen(word));
            }
        // A letter gives its upper-case code, so "a" and "A" both end as 65. Of a longer word only
        // the first character counts, and at() throws if no key is left after the modifiers.
        const int code = key == "up"     ? juce::KeyPress::upKey
                         : key == "down" ? juce::KeyPress::downKey
                                         : std::toupper(key.at(0));
        const bool handled = toolbar->keyPressed(juce::KeyPress(code, juce::ModifierKeys(mods), 0));
        ioOut << "toolbarkey " << keys << " handled " << (handled ? 1 : 0) << "\n";
    }
    return true;
}

bool PresetScriptVerb(const std::string& inVerb, juce::Component& ioComponent, std::istream& ioIn, std::ostream& ioOut)
{
    if (ToolbarScriptVerb(inVerb, ioComponent, ioIn, ioOut))
        return true;
    if (inVerb == "saveas")
    {
        auto* popup = dynamic_cast<PresetSavePopup*>(&ioComponent);
        if (popup == nullptr)
            throw std::runtime_error("saveas needs a preset save popup");
        PresetDataId id;
        // Each field is one bare word or a quoted string: "Warm Pad" "My Bank" Bass fills name,
        // pack and subtype.
        ioIn >> std::quoted(id.mName) >> std::quoted(id.mPack) >> std::quoted(id.mSubtype);
        id.mInstrumentId = 25;
        id.mSoundDesigner = "Kyvui";
        // Static because the popup is handed a pointer that it may use after this function has
        // returned. It is built by the first "saveas" and stays bound to the stream of that call,
        // which therefore has to live as long as the popup can report.
        static PrintingListener listener(ioOut);
        popup->Show(id, &listener, 0);
        popup->OpenComponent();
        ioOut << "saveas " << popup->getName() << "\n";
        return true;
    }
    if (inVerb == "dragpresets")
    {
        auto* zone = dynamic_cast<DropPresetComponent*>(&ioComponent);
        if (zone == nullptr)
            throw std::runtime_error("dragpresets needs a preset drop zone");
        std::string all;
        std::getline(ioIn >> std::ws, all);
        std::vector<std::string> paths;
        std::stringstream pieces(all);
        // Splits at semicolons: "a;b" gives two paths, "a;;b" three with an empty one in the
        // middle, and a semicolon at the end adds nothing.
        for (std::string path; std::getline(pieces, path, ';');)
            paths.push_back(path);
        // Lives on the stack for this call, so the zone has to take what it needs during the enter
        // and drop calls below.
        StandInPresetList source(paths);
        const juce::DragAndDropTarget::SourceDetails details(juce::var("ROW_PRESET_DRAG"), &source,
                                                             zone->getLocalBounds().getCentre());
        // The zone's answer is printed but not acted on: enter and drop follow either way.
        ioOut << "dragpresets " << paths.size() << " interested " << (zone->isInterestedInDragSource(details) ? 1 : 0)
              << "\n";
        zone->itemDragEnter(details);
        zone->itemDropped(details);
        return true;
    }
    return false;
}
} // namespace kyvui
