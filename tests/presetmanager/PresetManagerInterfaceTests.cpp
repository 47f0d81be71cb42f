// The preset manager interface on its own: listener registration, notification
// at once or through the message thread, the throwing accessors, and the
// parameter wrapper's generic walks.
#include "Preset/IPresetManager.h"
#include "basictools/Exception.h"
#include "tests/support/MessageLoopWaits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace Vorlake::JuceVorlakeLib;

class RecordingListener : public IPresetManager::IListener
{
public:
    explicit RecordingListener(std::vector<std::string>* ioLog) : mLog(ioLog) {}
    void OnPresetManagerChanged() override { Record("changed"); }
    void OnCurrentPresetChanged() override { Record("current"); }
    void OnPresetModified(const PresetDataId& inId, int inPart, int inEntry) override
    {
        Record("modified " + inId.mName + " " + std::to_string(inPart) + " " + std::to_string(inEntry));
    }
    void Record(const std::string& inEvent)
    {
        // Asking without creating keeps the recorder from bringing a message manager to life
        // itself; when none exists, the event is marked " (off thread)". An expected text without
        // that mark therefore checks the calling thread as well.
        const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
        mLog->push_back(inEvent + (manager != nullptr && manager->isThisTheMessageThread() ? "" : " (off thread)"));
    }

private:
    std::vector<std::string>* mLog;
};

// Opens the base class's message listener to the tests, so that a message can be handed to it
// directly, without the queue.
class TestManager : public IPresetManager
{
public:
    TestManager() : IPresetManager(nullptr) {}
    juce::MessageListener& MessageListener() { return mMessageListener; }
};

class OtherMessage : public juce::Message
{
};

// Records the calls of the walks; parameter ids are 1..4, group = id % 2.
class RecordingWrapper : public IPresetParamWrapper
{
public:
    explicit RecordingWrapper(IPresetManager* inManager) : IPresetParamWrapper(inManager) {}
    void BeforeApply(PresetData&, std::uint32_t inId, int) override
    {
        mCalls.push_back("before " + std::to_string(inId));
    }
    // Returning false leaves the ids to the value walk: the "part" line is then followed by one
    // "apply" line for each id.
    bool ApplyPart(PresetData&, std::uint32_t inPart, int) override
    {
        mCalls.push_back("part " + std::to_string(inPart));
        return false;
    }
    void ApplyValue(const PresetData&, std::uint32_t inId, int) override
    {
        mCalls.push_back("apply " + std::to_string(inId));
    }
    // Uses the id as the value, so id 4 lands in the preset as "p4" = 4.
    void ReadValue(PresetData& ioPreset, std::uint32_t inId, int) override
    {
        ioPreset.mValues["p" + std::to_string(inId)] = static_cast<float>(inId);
    }
    std::string GetParamDisplayNameOfId(std::uint32_t inId) override { return "Display " + std::to_string(inId); }
    std::string GetParamNameOfId(std::uint32_t inId) override { return "p" + std::to_string(inId); }
    int GetParamGroup(std::uint32_t inId) override { return static_cast<int>(inId % 2); }
    // Gives the same four ids whatever part is asked for; the logged number shows which part the
    // walk wanted.
    ParamIds GetParamIds(std::uint32_t inPart, int) override
    {
        mCalls.push_back("ids " + std::to_string(inPart));
        return {1, 2, 3, 4};
    }
    std::vector<std::string> mCalls;
};

class PresetManagerInterfaceTest : public ::testing::Test
{
protected:
    // Declared first, so JUCE's message manager exists before the preset manager is built and is
    // torn down after it. The log, declared between them, outlives the preset manager too.
    juce::ScopedJuceInitialiser_GUI mJuce;
    std::vector<std::string> mLog;
    TestManager mManager;
};

TEST_F(PresetManagerInterfaceTest, ListenersAreRegisteredOnceAndToldInOrder)
{
    RecordingListener a(&mLog), b(&mLog);
    mManager.AddListener(&a);
    // Adding the same pointer again must have no effect: the single removal that follows then
    // empties the list, and the notification reaches nobody.
    mManager.AddListener(&a);
    mManager.RemoveListener(&a);
    mManager.NotifyCurrentPresetChanged();
    EXPECT_TRUE(mLog.empty());
    mManager.RemoveListener(&b); // never added
    mManager.AddListener(&b);
    mManager.AddListener(&a);
    mManager.NotifyPresetManagerChanged();
    EXPECT_EQ(mLog, (std::vector<std::string>{"changed", "changed"}));
    // The listeners are locals while the manager belongs to the fixture and lives longer, so both
    // are taken out before their storage goes.
    mManager.RemoveListener(&a);
    mManager.RemoveListener(&b);
}

TEST_F(PresetManagerInterfaceTest, NotificationsRunAtOnceOnTheMessageThreadAndArePostedFromOthers)
{
    RecordingListener listener(&mLog);
    mManager.AddListener(&listener);
    // The test body runs on the thread that initialised JUCE, so code 1 reaches the listener
    // before the call returns. Code 2, used below, announces "changed".
    mManager.NotifyOnMessageThread(1);
    EXPECT_EQ(mLog, std::vector<std::string>{"current"});

    mLog.clear();
    std::thread other([this] {
        mManager.NotifyOnMessageThread(2);
        mManager.NotifyOnMessageThread(3); // unknown code: ignored
        mManager.NotifyOnMessageThread(1);
    });
    // After the join both valid posts are queued and the log can be read without a race. It is
    // still empty, since the other thread posts instead of calling the listener.
    other.join();
    EXPECT_TRUE(mLog.empty());
    // Runs the queue on this thread: the posts arrive in the order they were sent, 2 before 1, and
    // without the off-thread mark.
    testsupport::PumpPosted();
    EXPECT_EQ(mLog, (std::vector<std::string>{"changed", "current"}));

    // Messages of another class, and unknown codes, are ignored.
    mLog.clear();
    mManager.MessageListener().handleMessage(OtherMessage());
    // This call comes from the message thread, where a known code would act at once, so the log
    // can be checked without pumping.
    mManager.NotifyOnMessageThread(7);
    EXPECT_TRUE(mLog.empty());
    mManager.RemoveListener(&listener);
}

TEST_F(PresetManagerInterfaceTest, NotificationsPostedToADestroyedManagerAreDropped)
{
    RecordingListener listener(&mLog);
    auto manager = std::make_unique<TestManager>();
    manager->AddListener(&listener);
    std::thread other([&manager] { manager->NotifyOnMessageThread(1); });
    other.join();
    // The message is still queued when the manager goes. The join above must come first, because
    // the thread uses the manager through a reference; pumping afterwards then delivers to a
    // target that no longer exists.
    manager.reset();
    testsupport::PumpPosted();
    EXPECT_TRUE(mLog.empty());
}

TEST_F(PresetManagerInterfaceTest, ModificationsAreAnnouncedOnlyToListeners)
{
    PresetData current(PresetDataId("Bank", "Edited", "Keys", "Tester"));
    mManager.SetCurrentPreset(current, "test.preset", 0);
    EXPECT_FALSE(mManager.IsModified());
    // With nobody listening the modified flag still rises, but the entry remembered as announced
    // stays at -1.
    mManager.MarkPresetModified(0, 0, 5);
    EXPECT_TRUE(mManager.IsModified());
    EXPECT_EQ(mManager.GetNotifiedEntry(), -1); // nothing raised, nothing recorded

    RecordingListener listener(&mLog);
    mManager.AddListener(&listener);
    // The preset already counts as modified here, yet the edit is announced: an earlier change
    // does not silence later ones.
    mManager.MarkPresetModified(0, 0, 5);
    // A single preset has no entries: the whole preset is announced.
    EXPECT_EQ(mLog, std::vector<std::string>{"modified Edited 0 -1"});
    mManager.RemoveListener(&listener);
}

TEST_F(PresetManagerInterfaceTest, AccessorsFailLoudlyWithoutTheirObjects)
{
    // This manager has neither a parameter wrapper nor a browser controller, the two objects whose
    // accessors throw instead of returning null.
    BasicPresetManager* basic = BasicPresetManager::GetInstance();
    try
    {
        basic->GetPresetParamWrapper();
        FAIL() << "no exception";
    }
    catch (const Vorlake::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("You need to define a mPresetParamWrapper to use this function "),
                  std::string::npos);
    }
    try
    {
        basic->GetPresetBrowserController();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The preset Browser Controller hasn't been created yet");
    }
    std::vector<std::uint32_t> ids;
    EXPECT_THROW(basic->GetPartParamIds(ids, 0), Vorlake::CException);
    std::string name = "kept";
    // The name lookup does not throw without a wrapper. It empties the text, which is why the
    // variable starts out as "kept".
    basic->GetParamNameOfId(name, 3, 0);
    EXPECT_EQ(name, "");
    basic->GetInstrumentName(name, 0);
    EXPECT_EQ(name, "KYV V");
}

// A manager whose sound-design mode is on.
class SoundDesignManager : public IPresetManager
{
public:
    SoundDesignManager() : IPresetManager(nullptr) {}
    // The overwrite check asks this virtual method, so overriding it is enough to open factory
    // presets; no marker or controller takes part.
    bool IsSoundDesignMode() override { return true; }
};

// Factory presets are overwritten only in sound-design mode, which the
// manager without a controller never enters: asking it to does nothing.
TEST_F(PresetManagerInterfaceTest, FactoryPresetsAreOverwrittenOnlyInSoundDesignMode)
{
    BasicPresetManager* basic = BasicPresetManager::GetInstance();
    PresetDataId factory, user;
    factory.mFactory = true;
    EXPECT_FALSE(basic->CanOverwritePreset(factory));
    EXPECT_TRUE(basic->CanOverwritePreset(user));
    basic->SetSoundDesignMode(1);
    EXPECT_FALSE(basic->IsSoundDesignMode());
    EXPECT_FALSE(basic->CanOverwritePreset(factory));
    SoundDesignManager designing;
    EXPECT_TRUE(designing.CanOverwritePreset(factory));
    EXPECT_TRUE(designing.CanOverwritePreset(user));
}

TEST_F(PresetManagerInterfaceTest, ApplyWalksSkipConversionForAnUnnamedPart)
{
    auto owned = std::make_unique<RecordingWrapper>(&mManager);
    // Taken before the move: the manager owns the wrapper from then on, and the reference stays
    // good as long as the manager keeps it.
    RecordingWrapper& wrapper = *owned;
    mManager.SetPresetParamWrapper(std::move(owned));

    PresetData container;
    container.mId.mInstrumentId = 60;
    container.mId.mMode = PresetDataId::eMode_Multi;
    container.mSlotIds.resize(2);
    container.mSlotIds[0].mPack = "Bank"; // a part without a name
    // Part 1 reads its identity from index 0 of the slot list. With an empty name there, the walk
    // goes straight to the values, with neither the "before" nor the "part" step.
    wrapper.ApplyValues({1, 2}, container, 1, 0);
    EXPECT_EQ(wrapper.mCalls, (std::vector<std::string>{"apply 1", "apply 2"}));

    wrapper.mCalls.clear();
    container.mSlotIds[0].mName = "Named";
    wrapper.ApplyValues({1, 2}, container, 1, 0);
    // With a name, the "before" step runs for all ids first, then the part is offered once, then
    // the values are applied.
    EXPECT_EQ(wrapper.mCalls, (std::vector<std::string>{"before 1", "before 2", "part 1", "apply 1", "apply 2"}));

    // A single container takes the ids of the whole preset but applies them as the part.
    wrapper.mCalls.clear();
    container.mId.mMode = PresetDataId::eMode_Single;
    container.mSlotIds[1].mName = "Second";
    container.mSlotIds[1].mPack = "Bank";
    // The qualified name calls the base class's walk itself, bypassing virtual dispatch.
    wrapper.IPresetParamWrapper::ApplyPresetData(container, 2, 0);
    ASSERT_GE(wrapper.mCalls.size(), 2u);
    EXPECT_EQ(wrapper.mCalls[0], "ids 0");
    // Index 5 follows from the order of the walk: "ids 0" at 0, "before 1" to "before 4" at 1 to
    // 4, then the part.
    EXPECT_EQ(wrapper.mCalls[5], "part 2");
}

TEST_F(PresetManagerInterfaceTest, VersionTextsAndGroups)
{
    auto owned = std::make_unique<RecordingWrapper>(&mManager);
    RecordingWrapper& wrapper = *owned;
    mManager.SetPresetParamWrapper(std::move(owned));
    EXPECT_EQ(wrapper.GetInstrumentVersion(25), "1.13.4.6366");
    EXPECT_EQ(wrapper.GetInstrumentVersion(200), "0");

    PresetData container;
    container.mId.mInstrumentId = 60;
    container.mSlotIds.resize(2);
    container.mSlotIds[0].mInstrumentId = 25;
    container.mSlotIds[1].mInstrumentId = 25;
    container.mSlotPartIds.resize(1);
    container.mSlotPartIds[0].resize(1);
    container.mSlotPartIds[0][0].mInstrumentId = 25;
    wrapper.UpdatePresetVersions(container);
    // The version of each slot's instrument is filled in and repeated in the container's own
    // identity, one field for each part; the nested part list is filled in as well.
    EXPECT_EQ(container.mId.mInstVersionPart1, container.mSlotIds[0].mInstrumentVersion);
    EXPECT_EQ(container.mId.mInstVersionPart2, "1.13.4.6366");
    EXPECT_EQ(container.mSlotPartIds[0][0].mInstrumentVersion, "1.13.4.6366");

    // The group is id % 2, so ids 1 and 3 make group 1. Group 0 holds ids 2 and 4, hence two
    // values with "p4" = 4.
    EXPECT_EQ(wrapper.GetGroupParamIds(1, 0), (std::vector<std::uint32_t>{1, 3}));
    const PresetData group = wrapper.GetGroupPresetData(0, 0);
    EXPECT_EQ(group.mValues.size(), 2u);
    EXPECT_FLOAT_EQ(group.mValues.at("p4"), 4.f);

    // A capture starts from the current preset and reads every id of the part.
    PresetData current(PresetDataId("Bank", "Current", "Keys", "Tester"));
    current.mValues["kept"] = 1.f;
    mManager.SetCurrentPreset(current, "test.preset", 0);
    PresetData captured;
    mManager.CapturePreset(captured, 0);
    EXPECT_EQ(captured.mId.mName, "Current");
    // Five values: "kept" from the current preset plus "p1" to "p4" read through the wrapper.
    EXPECT_EQ(captured.mValues.size(), 5u);
}

} // namespace
