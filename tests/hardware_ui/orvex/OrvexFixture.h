// A hardware manager of the "Orvex" controller over the display fixture, with
// filter and playlist lists a test sets, a parameter host for the buttons
// bound to parameters, and the Orvex tags registered.
#pragma once

#include "../HardwareUiFixture.h"

#include "Midi/Controllers/Orvex/OrvexBrowser.h"
#include "Midi/Controllers/Orvex/OrvexFormat.h"
#include "Midi/Controllers/Orvex/OrvexSysexButton.h"
#include "Midi/Controllers/Orvex/OrvexTags.h"
#include "Midi/Controllers/Orvex/Screens/OrvexListScreens.h"
#include "Midi/Controllers/Orvex/Screens/OrvexScreens.h"

#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "DeclarativeUI/XMLUtils.h"

namespace hwtest
{

using ByteVec = Vorlake::WrapperLib::OrvexFormat::Bytes;

// Gives the Orvex tests a manager, an owner and a parameter host they can control from outside.
// OrvexTest registers the tags and builds the XML through BuildInBrowser, components then ask
// OrvexOwner for lists or TestParamHost for values, and what they write comes back through Sent()
// and mCalls. TestParamHost tells its listener on the thread that makes the change, so a test can
// choose that thread. The free functions at the end make expected byte sequences and call slots by
// name.
class OrvexOwner : public FixtureOwner
{
public:
    OrvexOwner() { mControllerName = "Orvex"; }
    std::vector<std::string> GetHardwareFilterNames(int inMode, const std::string& inType) override
    {
        // Thrown before the call is recorded, so a failed request leaves no entry in mCalls.
        if (!mHasBrowser)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        mCalls.push_back("filter-names " + std::to_string(inMode) + " " + inType);
        // A mode without names gives an empty list, not an error.
        const auto it = mFilterNames.find(inMode);
        return it != mFilterNames.end() ? it->second : std::vector<std::string>();
    }
    std::vector<std::string> GetPlaylistNames() override
    {
        if (!mHasBrowser)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return mPlaylists;
    }
    void LoadFirstResult() override { mCalls.push_back("load-first-result"); }
    void RefreshPresetList(bool, bool) override { mCalls.push_back("refresh-preset-list"); }

    std::map<int, std::vector<std::string>> mFilterNames;
    std::vector<std::string> mPlaylists;
};

// Parameters by id: values, defaults, the registered listener, and the
// threads the writes came from.
class TestParamHost final : public IOrvexParamHost
{
public:
    // Returns -1 for an unknown name, which a controlled button reports as an unknown parameter
    // when it is built.
    std::int32_t FindParamId(const std::string& inName) override
    {
        const auto it = mIds.find(inName);
        return it != mIds.end() ? it->second : -1;
    }
    // There is room for one listener per parameter, so a second registration for the same id
    // replaces the first.
    void RegisterListener(std::uint32_t inParamId, IParamListener* inListener) override
    {
        mListeners[inParamId] = inListener;
    }
    // Removes whatever is registered for the id without looking at the pointer.
    void UnregisterListener(std::uint32_t inParamId, IParamListener*) override { mListeners.erase(inParamId); }
    float GetNormalized(std::uint32_t inParamId) override { return mValues[inParamId]; }
    // Records the write and then passes it on as a change, so the listener is told before this
    // call returns.
    void SetNormalized(std::uint32_t inParamId, float inValue) override
    {
        mSets.push_back({inParamId, inValue});
        Change(inParamId, inValue);
    }
    float GetDefaultNormalized(std::uint32_t inParamId) override { return mDefaults[inParamId]; }
    // Rounds to a whole percentage: 0.25 gives 25.5 before the cut and so 25. The unit is added on
    // request.
    std::string FormatValue(std::uint32_t, float inValue, bool inWithUnit) override
    {
        // A value of an item without a name shows no text.
        if (inValue == mNamelessValue)
            return {};
        return std::to_string(static_cast<int>(inValue * 100.0f + 0.5f)) + (inWithUnit ? " %" : "");
    }
    void ApplyEncoderSteps(std::uint32_t inParamId, float inIncrement) override
    {
        // 127 steps cover the whole range, and the result is kept between 0 and 1. This path does
        // not touch mSets, which lets a test tell a turn from a direct write.
        Change(inParamId, std::clamp(mValues[inParamId] + inIncrement / 127.0f, 0.0f, 1.0f));
    }
    // A change of the parameter, told to its listener on the calling thread.
    void Change(std::uint32_t inParamId, float inValue)
    {
        // Stored before the listener is told, so a listener that reads the value back gets the new
        // one. Without a listener the value is just stored.
        mValues[inParamId] = inValue;
        if (const auto it = mListeners.find(inParamId); it != mListeners.end())
        {
            // The value lives on the stack for the length of the call. A listener that defers its
            // work has to copy it first.
            const ParamValue value(inValue);
            it->second->ParamChangedNotification(inParamId, &value, 0);
        }
    }

    std::map<std::string, std::int32_t> mIds{{"Volume", 7}, {"Switch", 8}};
    std::map<std::uint32_t, float> mValues{{7, 0.25f}, {8, 0.0f}};
    // The default for Volume differs from its starting value of 0.25, which makes a reset visible.
    std::map<std::uint32_t, float> mDefaults{{7, 0.75f}, {8, 0.0f}};
    std::map<std::uint32_t, IParamListener*> mListeners;
    std::vector<std::pair<std::uint32_t, float>> mSets;
    // -1 is outside the range of a normalised value, so no value counts as nameless until a test
    // sets this.
    float mNamelessValue = -1.0f;
};

class OrvexTest : public HardwareUiTest
{
protected:
    // Tags have to be known before a description is built, so they are registered here and not in
    // the tests.
    OrvexTest()
    {
        RegisterOrvexComponentTags();
        // The factory keeps its own share of the host and does not capture the fixture, so it
        // stays valid however long the registration lasts.
        std::shared_ptr<TestParamHost> host = mHost;
        SysexUIBuilder::RegisterComponentTag(
            "test_controlled", [host](const XmlNode& inNode, SysexShared& ioShared, const std::string& inTitle) {
                const std::string param = Vorlake::JuceVorlakeLib::DeclarativeUI::XMLUtils::GetRequiredAttribute(
                    ioShared, "param", &inNode, nullptr);
                // An unknown name is passed on as -1, so that the button itself produces the
                // error.
                return std::make_unique<OrvexSysexButtonControlled>(inTitle, host->FindParamId(param), host);
            });
    }
    // Members of this class are destroyed before those of the base. Dropping the component tree
    // here lets the components go while the manager and owner they were built with still exist.
    ~OrvexTest() override
    {
        mShared.reset();
        mRoot.reset();
        SysexUIBuilder::UnregisterComponentTag("test_controlled");
    }

    // Builds the components inside an Orvex browser named "B".
    std::string BuildInBrowser(const std::string& inComponents, const std::string& inActions = "")
    {
        // The components become children of the browser B, and the actions are put beside the
        // component tree in the same description.
        const std::string error =
            Build("<rootnode><syxcomponents><orvex_browser title='B'>" + inComponents +
                  "</orvex_browser></syxcomponents><actions>" + inActions + "</actions></rootnode>");
        // Drops what was written during the build, so that the first Sent() of a test starts
        // empty.
        mOrvex.TakeDisplays();
        return error;
    }
    OrvexBrowser& Browser() { return Get<OrvexBrowser>("B"); }
    // The "Hardware Display" writes since the last call, as byte vectors.
    std::vector<ByteVec> Sent()
    {
        std::vector<ByteVec> sent;
        // Copied byte by byte, so zero bytes inside a message are kept.
        for (const std::string& text : mOrvex.TakeDisplays())
            sent.emplace_back(text.begin(), text.end());
        return sent;
    }
    static HardwareEvent Event(std::uint32_t inKind, bool inPressed = false, int inSteps = 0)
    {
        HardwareEvent event;
        event.mKind = inKind;
        event.mPressed = inPressed;
        event.mSteps = inSteps;
        // Holds the same number as mSteps, so code that reads either one sees the turn.
        event.mValue = static_cast<float>(inSteps);
        return event;
    }

    // Declared before the manager, which takes a reference to it. The order also means that the
    // manager is destroyed first.
    OrvexOwner mOrvex;
    OutputHWManager mOrvexManager{mOrvex};
    std::shared_ptr<TestParamHost> mHost = std::make_shared<TestParamHost>();

    // Makes the base fixture build with the Orvex manager.
    OutputHWManager& BuildManager() override { return mOrvexManager; }
};

// Hexadecimal bytes ("18 00 41") as a byte vector.
inline ByteVec Hex(const std::string& inText)
{
    ByteVec bytes;
    std::istringstream in(inText);
    std::string byte;
    // Bytes are separated by blanks, and an empty text gives an empty vector. Something that does
    // not begin with a hexadecimal number makes std::stoi throw, which shows a typing error in a
    // test at once.
    while (in >> byte)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(byte, nullptr, 16)));
    return bytes;
}

// Calls a named slot of a node as the description's connections would.
template <class Sig, class... Args>
void CallSlot(DUI::Slots& ioSlots, const std::string& inName, Args&&... inArgs)
{
    DUI::RegistryEntry entry;
    // A missing slot is reported as a failure of the test, and the call is skipped, since there is
    // no function to run.
    if (!ioSlots.GetSlot(inName, entry))
    {
        ADD_FAILURE() << "no slot " << inName;
        return;
    }
    // The cast needs exactly the stored signature, which is why callers spell it out, as in
    // void(int). A different one throws.
    boost::any_cast<DUI::SlotFunction<Sig>>(entry.mValue)(std::forward<Args>(inArgs)...);
}

// Adds no closing zero, so the expected message has to supply it.
inline ByteVec TextBytes(const std::string& inText)
{
    return ByteVec(inText.begin(), inText.end());
}

// Joins the parts in order with nothing between them.
inline ByteVec Concat(std::initializer_list<ByteVec> inParts)
{
    ByteVec all;
    for (const ByteVec& part : inParts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace hwtest
