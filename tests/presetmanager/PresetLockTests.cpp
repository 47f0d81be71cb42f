// Parameters locked against preset loads: a load through the manager's
// loader ends with the locked parameters at the user's values and the preset
// marked modified while the lock switch is on, and changes nothing of the
// preset's values while it is off. Data values shorter than what the lock
// remembers are compared and copied within both sizes.
#include "PresetManagerFixture.h"

#include "PresetManager/AsyncPresetLoader.h"
#include "VST3/BaseControllerMessageListener.h"
#include "actions/PresetParametersLock.h"

#include <chrono>
#include <fstream>
#include <thread>

using namespace presetmgrtest;
using Vorlake::JuceVorlakeLib::PresetLoadRequest;

namespace
{

class PresetLockTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        const std::filesystem::path actions = mScratch / "lock_actions.xml";
        std::ofstream(actions) << R"(<rootnode>
  <preset_parameters_lock lock="StateOnly">
    <param name="Cutoff"/><param name="Blob"/><param name="VarBlob"/>
  </preset_parameters_lock>
</rootnode>)";
        mController->LoadActions(actions.string());
        ASSERT_EQ(mController->GetSlotActions(0).mParamLocks.size(), 1u);
    }

    PresetLoadRequest Request(const std::string& inName, float inCutoff, const std::string& inBlob,
                              const std::string& inVarBlob)
    {
        PresetData preset;
        preset.mValues["Cutoff"] = inCutoff;
        preset.mData = {{"Blob", inBlob}, {"VarBlob", inVarBlob}};
        return WriteTestPreset(mScratch, inName, preset);
    }
    AsyncPresetLoader& Loader() { return dynamic_cast<AsyncPresetLoader&>(*mManager->GetAsyncPresetLoader()); }
    // Loads a preset file through both steps of the manager's loader.
    void Load(const PresetLoadRequest& inRequest)
    {
        PresetData preset;
        ASSERT_EQ(Loader().InitPresetToLoad(inRequest, preset, false), 0);
        ASSERT_TRUE(Loader().LoadPreparedPreset(inRequest, preset));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && (Loader().IsBusy() || mManager->IsLoading()))
        {
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 3; ++i)
            JuceMessagePump::DispatchPending();
    }
    void Edit(std::uint32_t inId, float inValue)
    {
        mController->SetParamValue(kSourceEditor, inId, ParamValue(inValue));
    }
    void Edit(std::uint32_t inId, const std::string& inBytes)
    {
        ParamValue value;
        value.SetData(reinterpret_cast<const std::uint8_t*>(inBytes.data()), inBytes.size());
        mController->SetParamValue(kSourceEditor, inId, value);
    }
    PresetParametersLock& Lock()
    {
        return dynamic_cast<PresetParametersLock&>(*mController->GetSlotActions(0).mParamLocks.front());
    }
};

TEST_F(PresetLockTest, ALoadWithTheSwitchOnKeepsTheUsersValuesAndMarksThePresetModified)
{
    Edit(VstId(kCutoff), 0.3f);
    Edit(InternalId(kBlob), std::string("userdata"));
    Edit(InternalId(kVarBlob), std::string("wxyz"));
    // A shorter value replaces only the bytes it holds.
    Edit(InternalId(kVarBlob), std::string("ab"));
    Edit(InternalId(kStateOnly), 1.f);
    EXPECT_EQ(std::string(Lock().GetLockedData().at(InternalId(kVarBlob)).begin(),
                          Lock().GetLockedData().at(InternalId(kVarBlob)).end()),
              "abyz");

    // The preset's VarBlob is as long as the value it holds now: still a change.
    mManager->SetModified(false);
    Load(Request("Locked", 0.9f, "12345678", "ab"));
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Locked");
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.3f);
    EXPECT_EQ(mController->Bytes(InternalId(kBlob)), "userdata");
    EXPECT_EQ(mController->Bytes(InternalId(kVarBlob)), "abyz");
    EXPECT_TRUE(mManager->IsModified());
    // Everything is in place now: nothing more to write.
    EXPECT_FALSE(Lock().ApplyLocks());
}

TEST_F(PresetLockTest, ALoadWithTheSwitchOffTakesThePresetsValues)
{
    Edit(VstId(kCutoff), 0.3f);
    Edit(InternalId(kStateOnly), 1.f);
    Edit(InternalId(kStateOnly), 0.f);
    mManager->SetModified(false);
    Load(Request("Unlocked", 0.9f, "12345678", "abc"));
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.9f);
    EXPECT_EQ(mController->Bytes(InternalId(kBlob)), "12345678");
    EXPECT_FALSE(mManager->IsModified());
    EXPECT_FALSE(Lock().ApplyLocks());
    // The preset's values are not what the lock remembers.
    EXPECT_FLOAT_EQ(Lock().GetLockedValues().at(VstId(kCutoff)), 0.3f);
}

// Values put back by a host state or a preset, and edits made while a load
// runs, are not the user's: the lock keeps what the user gave it.
TEST_F(PresetLockTest, ValuesThatAreNotTheUsersAreNotRemembered)
{
    Edit(VstId(kCutoff), 0.3f);
    for (const std::uint32_t source : {kSourceStateApplying, kSourcePresetApplying})
    {
        mController->SetParamValue(source, VstId(kCutoff), ParamValue(0.8f));
        EXPECT_FLOAT_EQ(Lock().GetLockedValues().at(VstId(kCutoff)), 0.3f) << source;
    }
    mController->SetPresetLoading(true);
    Edit(VstId(kCutoff), 0.6f);
    Edit(InternalId(kBlob), std::string("loading!"));
    mController->SetPresetLoading(false);
    EXPECT_FLOAT_EQ(Lock().GetLockedValues().at(VstId(kCutoff)), 0.3f);
    EXPECT_EQ(std::string(Lock().GetLockedData().at(InternalId(kBlob)).begin(),
                          Lock().GetLockedData().at(InternalId(kBlob)).end()),
              std::string(kBlobSize, '\0'));
    // An accepted edit is remembered.
    Edit(VstId(kCutoff), 0.45f);
    EXPECT_FLOAT_EQ(Lock().GetLockedValues().at(VstId(kCutoff)), 0.45f);
}

} // namespace
