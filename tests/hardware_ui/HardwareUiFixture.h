// A hardware manager over the display fixture, a test browser, a node and a
// button that send a recorded message when displayed, and a build helper for
// description snippets.
#pragma once

#include "../hardware/HardwareFixture.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexScreen.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/Controllers/SysexTabGroup.h"
#include "Midi/Controllers/SysexUIBuilder.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace hwtest
{

namespace DUI = Vorlake::JuceVorlakeLib::DeclarativeUI;

// Supplies the common ground for the hardware UI tests: components that record what they are asked
// to do, and a fixture that builds them from XML. The HardwareUiTest constructor registers the
// test tags, Build parses a snippet into mRoot and mShared, and Get then finds components by name
// in that tree. Tests send events through mManager, and results come back through the components'
// counters, the displays kept by mOwner, the log lines, or signals that Record has connected.
// Build must run before Get, and references from Get do not outlast the next Build.
class TestBrowser : public MidiControllerBrowser
{
public:
    using MidiControllerBrowser::MidiControllerBrowser;
    int GetState() const override { return mState; }
    void SetState(int inState, bool inBack) override
    {
        const int old = mState;
        // The new state is stored before ChangeStateTo runs, which is why the old one is saved and
        // passed along. Tests that write mState directly skip this step, and with it the history
        // and the StateChanged signal.
        mState = inState;
        ChangeStateTo(old, inState, inBack);
    }
    int GetStateCount() const override { return 6; }
    void ShowPresetBrowsing() override { mShown.push_back("presets"); }
    void ShowPartBrowsing() override { mShown.push_back("parts"); }
    int mState = 0;
    std::vector<std::string> mShown;
};

// Sends its name's first letter and its text each time it displays.
template <class Base>
class Recording : public Base
{
public:
    using Base::Base;
    // The message is the byte 0x10 followed by the text, so the text hello goes out as six bytes.
    // Tests use that leading byte to recognise messages sent by the tree.
    void DisplayImpl() override
    {
        ++mDisplays;
        SysexComponent::Bytes message{0x10};
        message.insert(message.end(), this->mText.begin(), this->mText.end());
        this->SendToHardware(message);
    }
    // Keeps a copy of the tooltip texts: the event's own are only views.
    bool HandleOwnEvent(const HardwareEvent& inEvent) override
    {
        // Buttons leave tooltips to the plain nodes.
        if (inEvent.mKind != HardwareEvent::ParameterDisplay || !std::is_same_v<Base, SysexComponent>)
            return Base::HandleOwnEvent(inEvent);
        // Gives text such as "Cutoff=0.50 127": name, displayed text, then the value on the 0 to
        // 127 scale.
        mTooltip =
            std::string(inEvent.mName) + "=" + std::string(inEvent.mText) + " " + std::to_string(inEvent.mValue127);
        return true;
    }
    int mDisplays = 0;
    std::string mTooltip;
};
using RecordingNode = Recording<SysexComponent>;
using RecordingButton = Recording<SysexButton>;

class TestScreen : public SysexScreen
{
public:
    using SysexScreen::SysexScreen;
    // Counts each update but displays only when asked to, so tests can tell the two apart.
    void UpdateScreenContent(bool inAndDisplay) override
    {
        ++mUpdates;
        if (inAndDisplay)
            Display(true);
    }
    int mUpdates = 0;
};

// Records what a named signal of a registry emits, as text.
inline void Record(DUI::Signals& ioSignals, const std::string& inName, std::vector<std::string>& ioLog)
{
    // The log is captured by reference and must stay alive as long as the signal can fire; the
    // name is captured by copy because callers may pass a temporary. Signals without an argument
    // are logged as "ToggleOn", the others as "LoadedPresetName(Warm Pad)" or "StateChanged(1)". A
    // signature that is neither void nor string is taken as int, and any_cast throws if that does
    // not fit.
    DUI::RegistryEntry entry;
    ASSERT_TRUE(ioSignals.GetSignal(inName, entry)) << inName;
    if (entry.mSignature == DUI::e_void_void)
        boost::any_cast<DUI::SignalOf<void()>*>(entry.mValue)->connect([&ioLog, inName] { ioLog.push_back(inName); });
    else if (entry.mSignature == DUI::e_void_string)
        boost::any_cast<DUI::SignalOf<void(const std::string&)>*>(entry.mValue)
            ->connect([&ioLog, inName](const std::string& inText) { ioLog.push_back(inName + "(" + inText + ")"); });
    else
        boost::any_cast<DUI::SignalOf<void(int)>*>(entry.mValue)->connect([&ioLog, inName](int inValue) {
            ioLog.push_back(inName + "(" + std::to_string(inValue) + ")");
        });
}

class HardwareUiTest : public ::testing::Test
{
protected:
    // Tags have to be known before a snippet using them is built. Each one registered here must
    // also appear in the destructor's list, or it stays registered after the test.
    HardwareUiTest()
    {
        namespace B = SysexUIBuilder;
        B::RegisterComponentTag("test_browser", [](const XmlNode&, SysexShared& ioShared, const std::string& inTitle) {
            return std::make_unique<TestBrowser>(inTitle, *ioShared.mManager);
        });
        B::RegisterComponentTag("test_node", [](const XmlNode&, SysexShared&, const std::string& inTitle) {
            return std::make_unique<RecordingNode>(inTitle);
        });
        B::RegisterComponentTag("test_button", [](const XmlNode&, SysexShared&, const std::string& inTitle) {
            return std::make_unique<RecordingButton>(inTitle);
        });
        B::RegisterComponentTag("test_screen", [](const XmlNode&, SysexShared& ioShared, const std::string& inTitle) {
            return std::make_unique<TestScreen>(inTitle, *ioShared.mManager);
        });
    }
    ~HardwareUiTest() override
    {
        // mShared goes first because it was given a plain pointer to the root; the tree is gone
        // before its tags are unregistered.
        mShared.reset();
        mRoot.reset();
        for (const char* tag : {"test_browser", "test_node", "test_button", "test_screen"})
            SysexUIBuilder::UnregisterComponentTag(tag);
    }

    // The manager the snippets are built for.
    virtual OutputHWManager& BuildManager() { return mManager; }
    // Builds a snippet into a fresh tree; the error text when it throws.
    std::string Build(const std::string& inXml)
    {
        // Same order as in the destructor: the old shared state is dropped before the root it
        // points to is replaced.
        mShared.reset();
        mRoot = std::make_unique<SysexComponent>("Orvex");
        mShared = std::make_unique<SysexShared>(&BuildManager(), nullptr, mRoot.get());
        try
        {
            // An empty string means success, which is why tests compare with "". "false" stands
            // for a build that failed without throwing, and a thrown error comes back as its
            // message.
            return SysexUIBuilder::BuildSysexBrowserFromXML(*mShared, inXml, "test.xml") ? "" : "false";
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
    }
    // A missing component and one of another type both end in the same exception, so the returned
    // reference always has the type asked for.
    template <class T>
    T& Get(const std::string& inName)
    {
        auto* node = dynamic_cast<T*>(mShared->FindComponent(inName));
        if (node == nullptr)
            throw std::runtime_error("no component " + inName);
        return *node;
    }
    static HardwareEvent ButtonEvent(int inIndex, bool inPressed)
    {
        HardwareEvent event;
        event.mKind = HardwareEvent::Button;
        event.mIndex = inIndex;
        event.mPressed = inPressed;
        return event;
    }

    LogLines mLog;
    FixtureOwner mOwner;
    // Declared after mOwner, which it is constructed with, and before the tree, so that the tree
    // is destroyed first.
    OutputHWManager mManager{mOwner};
    std::unique_ptr<SysexComponent> mRoot;
    std::unique_ptr<SysexShared> mShared;
};

} // namespace hwtest
