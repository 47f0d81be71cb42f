// The shell's AAX parameters over a recording fake host: what is published,
// how host changes reach the plug-in, the master bypass kept in step with the
// plug-in's own, offline notifications, the render callback's private data and
// the bus set-up of a mono input.
#include "Avshim_Describe.h"
#include "FakeHostDouble.h"
#include "basictools/Log.h"
#include "platform/vst3/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using avshimtest::FakeHostDouble;
using avshimtest::Instance;
using avshimtest::WithBypass;

namespace
{
// Walks the indexes in publishing order, so a test that compares the whole list notices a missing,
// an extra and a moved parameter alike.
std::vector<std::string> Identifiers(Avshim_Parameters& inParameters)
{
    std::int32_t count = 0;
    inParameters.GetNumberOfParameters(&count);
    std::vector<std::string> identifiers;
    for (std::int32_t i = 0; i < count; ++i)
    {
        // A new string for each index: a call that writes nothing leaves an empty entry instead of
        // repeating the identifier before it.
        std::string identifier;
        inParameters.GetParameterIDFromIndex(i, &identifier);
        identifiers.push_back(identifier);
    }
    return identifiers;
}

// The call's result is dropped. An identifier without a text comes back as an empty string, which
// fails the comparison in the test.
std::string Text(Avshim_Parameters& inParameters, const char* inIdentifier)
{
    std::string text;
    inParameters.GetParameterValueString(inIdentifier, &text);
    return text;
}

} // namespace

TEST(AvshimParameters, PublishesTheBypassThenEachAcceptedIndexWithoutRenumbering)
{
    Instance instance;
    Avshim_Parameters& parameters = instance.Parameters();
    // An identifier is the plug-in's own index in decimal. Index 1 is refused, so the list goes
    // from "0" to "2"; closing the gap would make "1" address the plug-in's parameter 2.
    EXPECT_EQ(Identifiers(parameters), (std::vector<std::string>{"MasterBypassID", "0", "2"}));

    std::string name;
    parameters.GetParameterName("MasterBypassID", &name);
    EXPECT_EQ(name, "Master Bypass");
    // This is the text at the value before any update. It turns into "on" after the update to 1.0
    // further down, so the order of these checks matters.
    EXPECT_EQ(Text(parameters, "MasterBypassID"), "bypass");
    std::int32_t steps = 0;
    // Starts at the value that is not expected, so the check fails if GetParameterType leaves it
    // alone. The later check for Continuous works the same way from the Discrete left here.
    AAX_EParameterType type = AAX_eParameterType_Continuous;
    parameters.GetParameterNumberOfSteps("MasterBypassID", &steps);
    parameters.GetParameterType("MasterBypassID", &type);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(type, AAX_eParameterType_Discrete);
    EXPECT_EQ(instance.Update("MasterBypassID", 1.0), AAX_SUCCESS);
    EXPECT_EQ(Text(parameters, "MasterBypassID"), "on");

    // A plug-in parameter: its name, its value as default, two decimals, 50 steps, its automatable flag.
    parameters.GetParameterName("2", &name);
    EXPECT_EQ(name, "Cutoff");
    double value = 0.0;
    parameters.GetParameterDefaultNormalizedValue("2", &value);
    EXPECT_DOUBLE_EQ(value, 0.75);
    EXPECT_EQ(Text(parameters, "2"), "0.75");
    parameters.GetParameterNumberOfSteps("2", &steps);
    parameters.GetParameterType("2", &type);
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(type, AAX_eParameterType_Continuous);
    // Starts at true because parameter 2 must answer false. The false it leaves is then the wrong
    // start for parameter 0, so both calls have to write.
    bool automatable = true;
    parameters.GetParameterIsAutomatable("2", &automatable);
    EXPECT_FALSE(automatable);
    parameters.GetParameterIsAutomatable("0", &automatable);
    EXPECT_TRUE(automatable);
}

TEST(AvshimParameters, SetsTheFakeHostUpAfterPublishing)
{
    // The record is shared with the test because it is read once more after Release, when the fake
    // host that wrote to it is gone.
    auto record = std::make_shared<avshimtest::FakeHostRecord>();
    AaxProbe::Controller controller(44100.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
    auto* parameters = new Avshim_Parameters([&](Avshim_Parameters& inOwner) {
        return std::make_unique<FakeHostDouble>(&inOwner, record, FakeHostDouble::Options{});
    });
    parameters->Initialize(&controller);
    EXPECT_EQ(record->mCalls, (std::vector<std::string>{"Setup"}));
    parameters->Release();
    // Release destroys the parameters and the fake host with them. Quit has to come before
    // "deleted", and the pointer must not be used from here on.
    EXPECT_EQ(record->mCalls, (std::vector<std::string>{"Setup", "Quit", "deleted"}));
}

// Create is used here in place of a factory that hands in a fake host. Initialize, the offline
// notification and the bypass update must all still succeed with no plug-in behind them.
TEST(AvshimParameters, WithoutAFakeHostOnlyTheBypassIsPublished)
{
    AaxProbe::Controller controller(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo);
    AAX_IEffectParameters* parameters = Avshim_Parameters::Create();
    ASSERT_NE(parameters, nullptr);
    controller.SetEffectParameters(parameters);
    EXPECT_EQ(parameters->Initialize(&controller), AAX_SUCCESS);
    std::int32_t count = 0;
    parameters->GetNumberOfParameters(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(parameters->NotificationReceived(AAX_eNotificationEvent_EnteringOfflineMode, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(parameters->UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    controller.Pump();
    // The bypass state reaches the data-in port of field 0 as an int32.
    ASSERT_FALSE(controller.Packets().empty());
    // The last packet counts, since earlier ones may carry the state from before the update.
    const AaxProbe::Packet& last = controller.Packets().back();
    EXPECT_EQ(last.mField, kField_Bypass);
    // This has to stop the test on a wrong size, as the copy below reads 4 bytes from the packet.
    ASSERT_EQ(last.mBytes.size(), 4u);
    std::int32_t state = 0;
    std::memcpy(&state, last.mBytes.data(), 4);
    EXPECT_EQ(state, 1);
    parameters->Release();
}

TEST(AvshimParameters, AHostChangeGoesToTheControllerFirstThenToProcessing)
{
    Instance instance;
    EXPECT_EQ(instance.Update("2", 0.5), AAX_SUCCESS);
    // Controller and processing calls go to one common list, so comparing it whole checks their
    // order as well as their values.
    EXPECT_EQ(instance.Record().mCalls, (std::vector<std::string>{"controller 2=0.5", "processing 2=0.5"}));
    EXPECT_DOUBLE_EQ(instance.Value("2"), 0.5);
}

// The new value is 5e-7 away from the plug-in's 0.75, under the limit of 1e-6, so no call goes
// out. The stored value must still be 0.7500005, and the tolerance of 1e-12 tells that from an
// unchanged 0.75.
TEST(AvshimParameters, AChangeWithin1e6OfThePluginValueSendsNothingButIsStored)
{
    Instance instance;
    EXPECT_EQ(instance.Update("2", 0.75 + 5e-7), AAX_SUCCESS);
    EXPECT_TRUE(instance.Record().mCalls.empty());
    EXPECT_NEAR(instance.Value("2"), 0.75 + 5e-7, 1e-12);
    EXPECT_TRUE(instance.Reports().empty());
}

TEST(AvshimParameters, APluginValueOfMinusOneNeverTriggersAForward)
{
    FakeHostDouble::Options options;
    // Index 2 reports -1. The update to 0.3 differs from it by 1.3, far over the 1e-6 limit, yet
    // no call may follow: -1 is not compared like an ordinary value.
    options.mValues = {-1.0f, 0.0f, -1.0f};
    Instance instance(options);
    instance.Update("2", 0.3);
    EXPECT_TRUE(instance.Record().mCalls.empty());
}

TEST(AvshimParameters, IdentifiersThatNameNoPublishedIndexGiveInvalidIdWithAReport)
{
    // "1" is refused by the plug-in, "3" and beyond are out of range; the others
    // are no "%d" text of an index. None may reach the plug-in as some index.
    for (const char* identifier : {"x", "", "3", "9", "-1", "02", "+2", "2x", " 2", "1", "99999999999999999999"})
    {
        SCOPED_TRACE(identifier);
        // A new instance for each identifier keeps the count of reports at one and the call list
        // free of earlier rounds.
        Instance instance;
        EXPECT_EQ(instance.Update(identifier, 0.4), AAX_ERROR_INVALID_PARAMETER_ID);
        EXPECT_TRUE(instance.Record().mCalls.empty());
        ASSERT_EQ(instance.Reports().size(), 1u);
        EXPECT_NE(instance.Reports()[0].find("result == 0"), std::string::npos);
    }
    Instance instance;
    // A null identifier must be refused with the same error as a wrong text, before it is read as
    // a string.
    EXPECT_EQ(instance.Parameters().UpdateParameterNormalizedValue(nullptr, 0.4, AAX_eUpdateSource_Parameter),
              AAX_ERROR_INVALID_PARAMETER_ID);
    EXPECT_TRUE(instance.Record().mCalls.empty());
}

TEST(AvshimParameters, AChangeDuringAnEditorGestureIsNotEchoedToThePlugin)
{
    Instance instance;
    instance.Parameters().SetHostEditsForwarded(false);
    EXPECT_EQ(instance.Update("0", 0.9), AAX_SUCCESS);
    EXPECT_TRUE(instance.Record().mCalls.empty());
    // The host's value is stored even while forwarding is off; just the call to the plug-in is
    // left out.
    EXPECT_DOUBLE_EQ(instance.Value("0"), 0.9);
    instance.Parameters().SetHostEditsForwarded(true);
    instance.Update("0", 0.1);
    // The list holds the change to 0.1 alone: the 0.9 from the gesture is not sent later, when
    // forwarding is on again.
    EXPECT_EQ(instance.Record().mCalls, (std::vector<std::string>{"controller 0=0.1", "processing 0=0.1"}));
}

TEST(AvshimParameters, TheMasterBypassDrivesThePluginBypassAndFollowsIt)
{
    Instance instance(WithBypass(7));
    EXPECT_EQ(instance.Update("MasterBypassID", 1.0), AAX_SUCCESS);
    EXPECT_EQ(instance.Record().mCalls, (std::vector<std::string>{"controller 7=1", "processing 7=1"}));

    // The plug-in's own bypass changed by the host: the master bypass follows
    // through the host, whose update then goes to the plug-in's bypass again.
    instance.Record().mCalls.clear();
    // Puts the master bypass back to 0, so that the 1.0 seen below can come only from the change
    // of parameter 7. The calls this causes are cleared before that change.
    instance.Update("MasterBypassID", 0.0);
    instance.Record().mCalls.clear();
    instance.Update("7", 1.0);
    EXPECT_DOUBLE_EQ(instance.Value("MasterBypassID"), 1.0);
    // One pair and no more: the way back over the master bypass must neither send the change a
    // second time nor run in a circle.
    EXPECT_EQ(instance.Record().mCalls, (std::vector<std::string>{"controller 7=1", "processing 7=1"}));
}

TEST(AvshimParameters, WithoutAPluginBypassTheMasterBypassStaysOnTheAaxSide)
{
    Instance instance;
    instance.Update("MasterBypassID", 1.0);
    EXPECT_TRUE(instance.Record().mCalls.empty());
    EXPECT_DOUBLE_EQ(instance.Value("MasterBypassID"), 1.0);
}

TEST(AvshimParameters, OfflineNotificationsSwitchTheFakeHost)
{
    Instance instance;
    Avshim_Parameters& parameters = instance.Parameters();
    EXPECT_EQ(parameters.NotificationReceived(AAX_eNotificationEvent_EnteringOfflineMode, nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(parameters.NotificationReceived(AAX_eNotificationEvent_ExitingOfflineMode, nullptr, 0), AAX_SUCCESS);
    // A notification the shell does not handle still returns success and adds no call, as the list
    // below has just the two offline switches.
    EXPECT_EQ(parameters.NotificationReceived(AAX_FourCC("AXzz"), nullptr, 0), AAX_SUCCESS);
    EXPECT_EQ(instance.Record().mCalls, (std::vector<std::string>{"SetOffline true", "SetOffline false"}));
}

TEST(AvshimParameters, ResetFieldDataPutsTheObjectInField10AndClearsTheOthers)
{
    Instance instance;
    Avshim_Parameters& parameters = instance.Parameters();
    for (AAX_CFieldIndex field : {kField_SideChain, kField_Private9, kField_PrivateData})
    {
        SCOPED_TRACE(field);
        unsigned char block[8];
        // The fill pattern makes an untouched block fail: the fields other than kField_PrivateData
        // must read as a null pointer, not as 0xAB bytes.
        std::memset(block, 0xAB, sizeof block);
        EXPECT_EQ(parameters.ResetFieldData(field, block, sizeof block), AAX_SUCCESS);
        Avshim_PrivateData data{};
        // Copied out because a byte array need not be aligned for a structure that holds a
        // pointer.
        std::memcpy(&data, block, sizeof data);
        EXPECT_EQ(data.mParameters, field == kField_PrivateData ? &parameters : nullptr);
    }
    EXPECT_TRUE(instance.Reports().empty());
}

TEST(AvshimParameters, ResetFieldDataNeverWritesPastASmallBlock)
{
    Instance instance;
    unsigned char block[16];
    std::memset(block, 0xCD, sizeof block);
    // The block is declared 4 bytes long, too short for the 8-byte pointer. Those 4 bytes are
    // zeroed, no part of the pointer is written, and the 12 bytes behind them must keep 0xCD.
    EXPECT_EQ(instance.Parameters().ResetFieldData(kField_PrivateData, block, 4), AAX_SUCCESS);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block[i], 0) << i;
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(block[i], 0xCD) << i;
    ASSERT_EQ(instance.Reports().size(), 1u);
    EXPECT_NE(instance.Reports()[0].find("iDataSize == sizeof(Avshim_PrivateData)"), std::string::npos);
    // A larger block is cleared whole, the pointer in its first 8 bytes.
    unsigned char large[16];
    std::memset(large, 0xCD, sizeof large);
    instance.Parameters().ResetFieldData(kField_PrivateData, large, sizeof large);
    Avshim_Parameters* stored = nullptr;
    std::memcpy(&stored, large, sizeof stored);
    EXPECT_EQ(stored, &instance.Parameters());
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(large[i], 0) << i;
    // With no block there is nothing to clear, and the call succeeds although a size of 8 is
    // given.
    EXPECT_EQ(instance.Parameters().ResetFieldData(kField_PrivateData, nullptr, 8), AAX_SUCCESS);
}

TEST(AvshimParameters, AMonoInputSetsTheVst3BusesAndTheChannelLayout)
{
    namespace SpeakerArr = Steinberg::Vst::SpeakerArr;
    struct Case
    {
        AAX_EStemFormat mInput, mOutput;
        bool mVST3Kind;
        // The input and output arrangement of each call the fake host received. An empty list
        // means that no arrangement may be requested at all.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> mArrangements;
        std::int32_t mLayout;
    };
    // Mono input on the VST3 kind requests its buses: layout 2 goes with a stereo output, 0 with a
    // mono one. A stereo input, or a plug-in of the other kind, requests none and has layout 1.
    const Case cases[] = {
        {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, true, {{SpeakerArr::kMono, SpeakerArr::kStereo}}, 2},
        {AAX_eStemFormat_Mono, AAX_eStemFormat_Mono, true, {{SpeakerArr::kMono, SpeakerArr::kMono}}, 0},
        {AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo, true, {}, 1},
        {AAX_eStemFormat_Stereo, AAX_eStemFormat_Mono, true, {}, 1},
        {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo, false, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mInput) + " -> " + std::to_string(c.mOutput));
        FakeHostDouble::Options options;
        options.mVST3Kind = c.mVST3Kind;
        // The buses are set while the instance is being built, so the options must be complete
        // before this line.
        Instance instance(options, c.mInput, c.mOutput);
        EXPECT_EQ(instance.Record().mArrangements, c.mArrangements);
        EXPECT_EQ(instance.Record().mChannelLayout, c.mLayout);
    }
}

TEST(AvshimParameters, RefreshGivesTheNewNamesButKeepsTheAutomatableStatus)
{
    Instance instance;
    instance.FakeHost().SetName(0, "Level");
    instance.FakeHost().SetAutomatable(2, true);
    EXPECT_EQ(instance.Parameters().RefreshParameterNames(), AAX_SUCCESS);
    std::string name;
    instance.Parameters().GetParameterName("0", &name);
    EXPECT_EQ(name, "Level");
    bool automatable = true;
    instance.Parameters().GetParameterIsAutomatable("2", &automatable);
    // The plug-in now says true for parameter 2, but the status from publishing stays. The
    // variable starts at true, so the call must really write false.
    EXPECT_FALSE(automatable);
}

TEST(AvshimParameters, AFailingPluginNeverThrowsIntoTheHost)
{
    Instance instance;
    // Switched on after the instance is built, so the parameters are already published and the
    // failure hits the update and the refresh.
    instance.FakeHost().SetThrows(true);
    // Starts at a value that is not success, so the check below shows that the update itself
    // returned.
    AAX_Result result = -1;
    EXPECT_NO_THROW(result = instance.Update("2", 0.1));
    // The host's value is still kept.
    EXPECT_EQ(result, AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(instance.Value("2"), 0.1);
    EXPECT_NO_THROW(instance.Parameters().RefreshParameterNames());

    // A plug-in that fails while the parameters are published leaves the bypass.
    FakeHostDouble::Options options;
    options.mThrows = true;
    Instance failing(options);
    EXPECT_EQ(Identifiers(failing.Parameters()), (std::vector<std::string>{"MasterBypassID"}));
}

TEST(AvshimParameters, TheLoggerGoesWithTheLastInstanceOnly)
{
    // Removes a logger left by an earlier test, so the outcome depends on these two instances
    // alone.
    CLog::DestroyInstance();
    Instance first;
    Instance second;
    CLog::GetInstance();
    first.Release();
    EXPECT_TRUE(CLog::HasInstance());
    second.Release();
    EXPECT_FALSE(CLog::HasInstance());
}

TEST(AvshimParameters, TheControlsChunkRestoresTheAaxValues)
{
    Instance instance;
    instance.Update("0", 0.125);
    instance.Update("MasterBypassID", 1.0);
    AAX_Result result = AAX_SUCCESS;
    std::uint32_t size = 0;
    ASSERT_EQ(instance.Parameters().GetChunkSize(AAX_cControlsChunkID, &size), AAX_SUCCESS);
    std::vector<char> storage(size);
    // The chunk points into storage, which must stay alive and keep its size until SetChunk has
    // read it.
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(storage.data());
    ASSERT_EQ(instance.Parameters().GetChunk(AAX_cControlsChunkID, chunk), AAX_SUCCESS);

    // A second instance that has had no updates, so the 0.125 and the bypass at 1.0 must come from
    // the chunk.
    Instance restored;
    result = restored.Parameters().SetChunk(AAX_cControlsChunkID, chunk);
    restored.Controller().Pump();
    EXPECT_EQ(result, AAX_SUCCESS);
    EXPECT_DOUBLE_EQ(restored.Value("0"), 0.125);
    EXPECT_DOUBLE_EQ(restored.Value("MasterBypassID"), 1.0);
    // Parameter 2 was not changed before saving, so it must still have the plug-in's own 0.75
    // after the restore.
    EXPECT_DOUBLE_EQ(restored.Value("2"), 0.75);
}
