// kyv-controllers ui FILE [--events "..."]: builds a hardware UI description
// the way the plug-in does for a controller with a screen, prints the tree,
// then plays the events and prints the signals the nodes emit and the
// messages that reach "Hardware Display".
//
// Events, separated by ";": "button N down|up", "back down|up",
// "encoder STEPS", "click down|up", "softconnect", "wait MS" (runs the
// message loop, so the refresh and long-press timers fire).
//
// The parameters a description names are plain values of their own here
// (their changes are printed), and the types filter lists a few types.
//
// Besides the builder's own tags, three tool-only tags are known here:
// "sysex_browser" (a browser with a state number), "sysex_button" and
// "sysex_screen" (each sends its text, or a button its active text while on).
#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexScreen.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexTabGroup.h"
#include "Midi/Controllers/SysexUIBuilder.h"
#include "Midi/IOutputHWOwner.h"
#include "Midi/OutputHWManager.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/Log.h"

#include <boost/any.hpp>
#include <juce_events/juce_events.h>

#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib::ControllersUi
{
namespace
{

namespace DUI = JuceVorlakeLib::DeclarativeUI;
using JuceVorlakeLib::HardwareBrowserEntry;
using JuceVorlakeLib::PresetData;

// Where the helpers and the signal handlers print. Run points it at its caller's stream before
// anything is built, because the handlers have no stream parameter of their own.
std::ostream* gOut = &std::cout;

// Gives the bytes twice, as hexadecimal and as text, with a dot for what is not printable ASCII.
// The bytes f0 00 41 become "f0 00 41  |..A|". With size 0 the result is just the two spaces and
// the empty bars.
std::string Printable(const std::uint8_t* inBytes, std::size_t inSize)
{
    std::ostringstream hex;
    std::string text;
    for (std::size_t i = 0; i < inSize; ++i)
    {
        // std::setw holds for one output only and has to be repeated for each byte. The cast to
        // int is needed because a uint8_t would be written as a character.
        hex << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(inBytes[i]);
        text += inBytes[i] >= 32 && inBytes[i] < 127 ? static_cast<char>(inBytes[i]) : '.';
    }
    return hex.str() + "  |" + text + "|";
}

// A controller that keeps what is written into "Hardware Display" and prints it.
class PrintingOwner final : public IOutputHWOwner, public IHardwareBrowser
{
public:
    // The display gets id 1 here and is a member of its own, apart from the parameters that
    // FindHardwareParam makes on demand.
    PrintingOwner(std::string inName, std::filesystem::path inFile)
        : mName(std::move(inName)), mFile(std::move(inFile)),
          mDisplay(1, "Hardware Display", false, &ItemList::EmptyList(), "", EmptyData(), nullptr)
    {
    }
    // Static, because the constructor calls it while the members are still being set up, so it
    // must not depend on the object.
    static ParamValue EmptyData()
    {
        ParamValue value;
        value.SetData(nullptr, kDisplaySize);
        return value;
    }
    static constexpr std::size_t kDisplaySize = 1024;

    // Never returns null: an unknown name creates a parameter with the value 0. A repeated name
    // gives the same object, so nodes that name the same parameter share its value.
    BaseParameter* FindHardwareParam(const std::string& inName) override
    {
        if (inName == "Hardware Display")
            return &mDisplay;
        // Any other parameter a description names: a plain value of its own.
        auto& param = mOthers[inName];
        // The lookup above has already added the map entry, so the size counts it: the first
        // parameter gets id 3, the next 4. Ids stay unique and cannot meet the display's 1 as long
        // as entries are never removed.
        if (!param)
            param = std::make_unique<InternalParam>(static_cast<std::uint32_t>(2 + mOthers.size()), inName, false,
                                                    &ItemList::EmptyList(), "", ParamValue(0.0f), nullptr);
        return param.get();
    }
    // Writes are told apart by id. The display's bytes are printed as a message, any other known
    // parameter as name and number, and the value is then stored so that later reads return it.
    void SetHardwareParam(std::uint32_t inParamId, const ParamValue& inValue) override
    {
        if (inParamId != mDisplay.GetId())
        {
            // A linear search, since the map is keyed by name and not by id. An id that is not
            // found, or a value that is not a float, is dropped without output.
            for (auto& [name, param] : mOthers)
                if (param->GetId() == inParamId && inValue.IsFloat())
                {
                    *gOut << "parameter: " << name << " = " << inValue.GetFloat() << "\n";
                    param->SetValue(ParamValue(inValue), kSourceInternal, kNotifyNever);
                }
            return;
        }
        std::size_t size = 0;
        // The call fills in size, which sets how many bytes are printed.
        const std::uint8_t* bytes = inValue.GetData(size);
        *gOut << "message: " << Printable(bytes, size) << "\n";
        mDisplay.SetValue(ParamValue(inValue), kSourceInternal, kNotifyNever);
    }
    std::size_t GetHardwareParamDataSize(std::uint32_t) const override { return kDisplaySize; }
    // Returns the stored number as it is, with no scaling. An unknown id gives 0, and so does the
    // display's id, because the display is not in mOthers.
    float GetParamNormalized(std::uint32_t inParamId) const override
    {
        for (const auto& [name, param] : mOthers)
            if (param->GetId() == inParamId)
                return param->GetValue()->GetFloat();
        return 0.0f;
    }
    // From here on the answers are mostly fixed: no port, no loaded preset, nothing to undo, and
    // requests with an empty body do nothing. What gets printed therefore comes from the
    // description and the events, not from a plug-in's state.
    std::string GetControllerName() const override { return mName; }
    std::uint32_t GetControllerFlags() const override { return 0; }
    IMidiOutputPort* GetControllerPort() override { return nullptr; }
    bool HasConnectedPort() const override { return false; }
    bool IsStandaloneWrapper() const override { return false; }
    bool CanUndo() const override { return false; }
    bool CanRedo() const override { return false; }
    const PresetData* GetLoadedPreset() const override { return nullptr; }
    bool IsPresetModified() const override { return false; }
    bool CanSavePresetInPlace() const override { return false; }
    bool IsSaveMode() const override { return false; }
    // One object plays both parts, so the browser calls further down also end here and live as
    // long as the owner.
    IHardwareBrowser& GetHardwareBrowser() override { return *this; }
    void SetParamHintText(const std::string&) override {}
    void ToggleFavoriteOfHighlightedPreset(bool) override {}
    void HwBrowseFilter(int, float, bool) override {}
    void HwValidateFilter(bool) override {}
    void HwValidatePreset(bool) override {}
    void StepPartOctave(int, int) override {}
    void StepPartMidiChannel(int, int) override {}
    void StepPartRange(int, int) override {}
    bool SelectHardwareSlot(int) override { return false; }
    HardwareTooltipParam DescribeTooltipParam(std::uint32_t, float) override { return {}; }
    bool IsAccessibilityActive() const override { return false; }
    void Announce(const std::string&) override {}
    // Whatever resource is asked for, the answer is the file from the command line. The controller
    // name passed to the builder therefore does not choose the file.
    std::filesystem::path FindControllerResource(const std::string&) const override { return mFile; }

    bool IsPlaylistMode() override { return false; }
    int GetTargetPart() override { return 0; }
    int GetPartBeingChosen() override { return 0; }
    void SetEditedPart(int) override {}
    // The browser side has no presets: selections, titles and names come back empty, and loading
    // does nothing. Events that move through presets can still be played, but they find no entry.
    PresetData MoveSelection(int) override { return {}; }
    PresetData GetSelectedPreset() override { return {}; }
    bool HasSelection() override { return false; }
    void LoadSelection() override {}
    void SelectFirstResult() override {}
    HardwareBrowserEntry BrowseFilterBy(int, bool) override { return {}; }
    HardwareBrowserEntry GetCurrentFilterEntry() override { return {}; }
    void ConfirmFilterChoice() override {}
    bool IsBrowsingFilters() override { return false; }
    bool HasCategoryFilterActive() override { return false; }
    void MakeFilterPanelConsistent() override {}
    bool SetControlledPart(int) override { return false; }
    void LoadPresetIntoPart(const std::string&, int) override {}
    std::string GetCurrentCategory() override { return {}; }
    void SetCurrentCategory(const std::string&) override {}
    void SetCategoryOneChosen(bool) override {}
    void OpenFilterCategory(int) override {}
    void SetCategoryName(const std::string&) override {}
    void ShowBankList() override {}
    std::string GetCurrentSongName() override { return {}; }
    std::string GetCurrentEntryTitle() override { return {}; }
    std::string GetCurrentEntryName() override { return {}; }
    std::string GetHighlightedEntryName() override { return {}; }
    void SelectFirstPlaylistEntry() override {}
    // A few preset types stand in for the filter lists.
    std::vector<std::string> GetHardwareFilterNames(int inMode, const std::string&) override
    {
        // Mode 0 alone has entries, so a description can be scrolled through a short list; every
        // other mode is an empty list, whatever the second argument says.
        if (inMode == 0)
            return {"Bass", "Keys", "Lead", "Pad", "Strings"};
        return {};
    }

private:
    // Owns the parameters made on demand. FindHardwareParam hands out plain pointers to them,
    // which stay valid while the map grows because neither map nodes nor the objects move.
    std::map<std::string, std::unique_ptr<InternalParam>> mOthers;
    std::string mName;
    std::filesystem::path mFile;
    InternalParam mDisplay;
};

// The least a browser needs here: a state number and the step that announces its change.
class StandInBrowser final : public MidiControllerBrowser
{
public:
    using MidiControllerBrowser::MidiControllerBrowser;
    int GetState() const override { return mState; }
    void SetState(int inState, bool inBack) override
    {
        // The new number is stored before ChangeStateTo runs, so code that asks GetState during
        // the change already sees the new state. The old one has to be saved first to be passed
        // along. Setting the same state again still goes through ChangeStateTo.
        const int old = mState;
        mState = inState;
        ChangeStateTo(old, inState, inBack);
    }
    int GetStateCount() const override { return 1; }

private:
    int mState = 0;
};

// Sends the characters one byte each, with no header and no closing zero, so the printed message
// shows exactly the node's text.
void SendText(SysexComponent& ioNode, const std::string& inText)
{
    ioNode.SendToHardware(SysexComponent::Bytes(inText.begin(), inText.end()));
}

class StandInButton final : public SysexButton
{
public:
    using SysexButton::SysexButton;
    // The choice is made at the moment of display. An empty active text is sent as empty while the
    // button is on; there is no fallback to the normal text.
    void DisplayImpl() override { SendText(*this, mIsOn ? mActiveText : mText); }
};

class StandInScreen final : public SysexScreen
{
public:
    using SysexScreen::SysexScreen;
    void DisplayImpl() override { SendText(*this, mText); }
    // There is nothing to prepare, since DisplayImpl reads the text when it runs. So the call
    // matters only when a display is asked for as well.
    void UpdateScreenContent(bool inAndDisplay) override
    {
        if (inAndDisplay)
            Display(true);
    }
};

// Tests from the top and returns the first match. A cast of a pointer gives null on a mismatch
// instead of throwing, and a node that is none of the three is called component.
const char* KindOf(const SysexComponent& inNode)
{
    if (dynamic_cast<const MidiControllerBrowser*>(&inNode))
        return "browser";
    if (dynamic_cast<const SysexButton*>(&inNode))
        return "button";
    if (dynamic_cast<const SysexScreen*>(&inNode))
        return "screen";
    return "component";
}

// Prints a node before its children, two spaces per level. Run starts at depth 1, so the root is
// indented by two spaces and its children by four.
void PrintTree(const SysexComponent& inNode, int inDepth)
{
    *gOut << std::string(static_cast<std::size_t>(inDepth) * 2, ' ') << inNode.GetName() << " [" << KindOf(inNode)
          << "]";
    if (!inNode.GetText().empty())
        *gOut << " text=\"" << inNode.GetText() << "\"";
    // Printed as eight digits with leading zeros: 0xff7f00 gives 00ff7f00. std::dec has to follow,
    // or the index of a button below would come out in hexadecimal.
    if (inNode.HasColour())
        *gOut << " color=" << std::hex << std::setw(8) << std::setfill('0') << inNode.GetColour() << std::dec;
    if (!inNode.GetVisibleFlag())
        *gOut << " hidden";
    if (const auto* button = dynamic_cast<const SysexButton*>(&inNode))
    {
        // The index is optional and is left out when not set, while on or off is printed for every
        // button.
        if (button->GetIndex())
            *gOut << " index=" << *button->GetIndex();
        *gOut << (button->IsOn() ? " on" : " off");
    }
    *gOut << "\n";
    for (const auto& child : inNode.GetChildren())
        PrintTree(*child, inDepth + 1);
}

// Prints every known signal of a registry when it is emitted.
void Watch(DUI::Signals& ioSignals, const std::string& inOwner, const std::vector<std::string>& inNames)
{
    for (const std::string& name : inNames)
    {
        DUI::RegistryEntry entry;
        // A node that lacks a signal of this name is skipped, so one list of names can serve all
        // kinds of nodes.
        if (!ioSignals.GetSignal(name, entry))
            continue;
        // The text is built now and copied into each handler. The handlers run long after this
        // call has returned, when a reference to its parameters could be dead.
        const std::string label = "signal: " + inOwner + "." + name;
        // The signature is checked first because boost::any_cast throws when the stored type
        // differs. An int signal prints for example "signal: Home.StateChanged(2)". A signal with
        // any other signature is not connected and so stays silent.
        if (entry.mSignature == DUI::e_void_void)
            boost::any_cast<DUI::SignalOf<void()>*>(entry.mValue)->connect([label] { *gOut << label << "\n"; });
        else if (entry.mSignature == DUI::e_void_int)
            boost::any_cast<DUI::SignalOf<void(int)>*>(entry.mValue)->connect([label](int inValue) {
                *gOut << label << "(" << inValue << ")\n";
            });
        else if (entry.mSignature == DUI::e_void_string)
            boost::any_cast<DUI::SignalOf<void(const std::string&)>*>(entry.mValue)
                ->connect([label](const std::string& inText) { *gOut << label << "(\"" << inText << "\")\n"; });
    }
}

// The signals Watch looks for on each node, by exact name. A name that is not in this list is
// never printed, even if a node emits it.
const std::vector<std::string> kNodeSignals = {"Shown",
                                               "Hidden",
                                               "VisibilityChanged",
                                               "ToggleOn",
                                               "ToggleOff",
                                               "ToggleStatus",
                                               "ButtonPressed",
                                               "ButtonLongPressed",
                                               "StateChanged",
                                               "LikeChanged",
                                               "ShowSlotControls",
                                               "LoadedPresetName",
                                               "IsCurrentPresetHighlighted",
                                               "SetTextAddPartButton"};

// Removes spaces and tabs at both ends; a blank text gives an empty one. For "  wait 600" the
// first kept character is at 2 and the last at 9, so the length is 9 - 2 + 1 = 8.
std::string Trim(const std::string& inText)
{
    const auto first = inText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return inText.substr(first, inText.find_last_not_of(" \t") - first + 1);
}

// Plays one event and returns false when it cannot be understood, which makes Run stop there. The
// event is printed first, so the signals and messages it causes follow it in the output.
bool PlayEvent(OutputHWManager& ioManager, const std::string& inEvent)
{
    std::istringstream words(inEvent);
    std::string kind;
    std::string argument;
    std::string state;
    // Words that are missing stay empty and words after the third are ignored. For "back down" the
    // state is empty and the direction is in argument, which is why back and click test argument
    // and button tests state.
    words >> kind >> argument >> state;
    *gOut << "event: " << inEvent << "\n";
    try
    {
        // The direction is part of the condition, so "button 2 held" matches no branch and is
        // reported as unknown instead of being taken as a release.
        if (kind == "button" && (state == "down" || state == "up"))
            ioManager.OnScreenButton(std::stoi(argument), state == "down");
        else if (kind == "back" && (argument == "down" || argument == "up"))
            ioManager.OnBackButton(argument == "down");
        else if (kind == "encoder")
            ioManager.ForwardToSysexBrowser(2, static_cast<float>(std::stoi(argument)));
        else if (kind == "click" && (argument == "down" || argument == "up"))
            ioManager.ForwardToSysexBrowser(3, argument == "down" ? 1.0f : 0.0f);
        else if (kind == "softconnect")
            ioManager.OnSoftConnect();
        else if (kind == "wait")
            juce::MessageManager::getInstance()->runDispatchLoopUntil(std::stoi(argument));
        else
        {
            std::cerr << "kyv-controllers ui: unknown event \"" << inEvent << "\"\n";
            return false;
        }
    }
    catch (const std::logic_error&)
    {
        // std::stoi throws std::invalid_argument or std::out_of_range, both kinds of
        // std::logic_error. So "wait x", and also "wait" with nothing after it, end here.
        std::cerr << "kyv-controllers ui: bad number in event \"" << inEvent << "\"\n";
        return false;
    }
    return true;
}

} // namespace

// Returns 0 when all went through, 1 when the description did not build and 2 when an event was
// not understood.
int Run(const std::filesystem::path& inFile, const std::string& inEvents, std::ostream& ioOut)
{
    gOut = &ioOut;
    // Creates the message manager on this thread before any timer exists. The waits further down
    // run its loop, and without that the timers would not fire.
    juce::MessageManager::getInstance();
    // Lets only errors through from these two categories, which keeps the log from mixing with the
    // printed tree and signals.
    CLog::GetInstance()->SetCategoryLevel("controllers", kLogError);
    CLog::GetInstance()->SetCategoryLevel("internal", kLogError);
    namespace B = SysexUIBuilder;
    // The tags must be registered before the build, as the builder looks them up while reading the
    // file. The browser and the screen need the manager from the shared data; the button gets by
    // with its title.
    B::RegisterComponentTag("sysex_browser", [](const XmlNode&, SysexShared& ioShared, const std::string& inTitle) {
        return std::make_unique<StandInBrowser>(inTitle, *ioShared.mManager);
    });
    B::RegisterComponentTag("sysex_button", [](const XmlNode&, SysexShared&, const std::string& inTitle) {
        return std::make_unique<StandInButton>(inTitle);
    });
    B::RegisterComponentTag("sysex_screen", [](const XmlNode&, SysexShared& ioShared, const std::string& inTitle) {
        return std::make_unique<StandInScreen>(inTitle, *ioShared.mManager);
    });

    std::string name = inFile.stem().string();
    // The suffix has 10 characters and is cut only at the very end. "pad-generated" has it at 3,
    // and 3 + 10 = 13 is the length, so "pad" remains. "pad-generated-2" has 15 characters and is
    // kept whole.
    if (const auto cut = name.rfind("-generated"); cut != std::string::npos && cut + 10 == name.size())
        name.resize(cut);
    // Declared before the manager, which works on it by reference, so it is destroyed after the
    // manager.
    PrintingOwner owner(name, inFile);
    int result = 0;
    {
        // The inner block ends the manager's life before the tags are unregistered below.
        OutputHWManager manager(owner);
        if (!manager.BuildSysexBrowser(name, false))
        {
            std::cerr << "kyv-controllers ui: " << inFile.string() << " did not build\n";
            result = 1;
        }
        else if (SysexComponent* root = manager.GetSysexRoot())
        {
            ioOut << "tree:\n";
            PrintTree(*root, 1);
            std::vector<SysexComponent*> nodes;
            // Walks the tree with a stack of its own and connects the handlers of every node below
            // the root; the root itself is not watched. This comes after the build and before the
            // events, so signals emitted during the build are not printed.
            std::vector<const SysexComponent*> stack{root};
            while (!stack.empty())
            {
                const SysexComponent* node = stack.back();
                stack.pop_back();
                for (const auto& child : node->GetChildren())
                {
                    Watch(*child, child->GetName(), kNodeSignals);
                    stack.push_back(child.get());
                }
            }
            std::istringstream events(inEvents);
            std::string event;
            // Empty pieces are skipped, so a closing ";" or an empty event text does no harm. The
            // first event that fails sets result, which ends the loop and leaves the rest
            // unplayed.
            while (result == 0 && std::getline(events, event, ';'))
                if (!Trim(event).empty() && !PlayEvent(manager, Trim(event)))
                    result = 2;
            // Whatever the refresh timers still hold goes out.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
            // After a failed event the second tree is left out, though the wait above still lets
            // pending messages be printed.
            if (result == 0)
            {
                ioOut << "tree after the events:\n";
                PrintTree(*root, 1);
            }
        }
    }
    // A failed build or event sets result instead of returning early, so those cases also get here
    // and the tool's tags do not stay registered after the run.
    for (const char* tag : {"sysex_browser", "sysex_button", "sysex_screen"})
        B::UnregisterComponentTag(tag);
    return result;
}

} // namespace Vorlake::WrapperLib::ControllersUi
