// The plug-in's parameter wrapper over a controller holding the test
// instrument: what each transfer context applies, the conversion of values
// stored by older descriptions, data sizes, and captures.
#include "PresetManagerFixture.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

namespace presetmgrtest
{
namespace
{

// Differs from every value in kPresetValues, so a parameter that still holds it after an apply was
// not written.
constexpr float kUntouched = 0.123f;

// A preset of the test instrument saved by version 1.0.
PresetData MakeFixturePreset()
{
    // Callers build a fresh preset where they need version 1.0.0, because applying one rewrites
    // its values and its version in place. The key Optim is left out on purpose, to exercise the
    // path for missing keys.
    PresetData preset(PresetDataId("Bank", "Fixture", "Keys", "Tester"));
    preset.mId.mInstrumentId = static_cast<std::int32_t>(kTestInstrument);
    preset.mId.mInstrumentVersion = "1.0.0";
    preset.mValues = {{"Cutoff", 0.9f},    {"Wave", 0.5f},        {"Shape", 0.0f},
                      {"Gain", 0.5f},      {"Omit", 0.6f},        {"TransferOnly", 0.8f},
                      {"StateOnly", 0.4f}, {"ResetOnLoad", 0.9f}, {"MacroValue", 0.35f}};
    // Blob has exactly the 8 bytes its descriptor asks for, so this preset causes no size message;
    // VarBlob has 16, more than the four its text speaks of.
    preset.mData = {{"Blob", "12345678"}, {"VarBlob", "longer than four"}};
    return preset;
}

// The value is the one expected after conversion to the current description, not the one stored in
// the fixture.
struct Expected
{
    std::uint32_t mId;
    float mValue;
};

// Values a preset sets where a context selects the parameter; version conversion
// happens in every context. Wave's "Saw" no longer exists (default 0), Shape's
// "A" moved to position 1 of 3, Gain 5 of 0..10 is 0.25 of 0..20, Optim has no
// key (default 0.3), ResetOnLoad always takes its fixed value.
const std::vector<Expected> kPresetValues = {
    {VstId(kCutoff), 0.9f},
    {VstId(kWave), 0.f},
    {VstId(kShape), 0.5f},
    {VstId(kGain), 0.25f},
    {VstId(kOptim), 0.3f},
    {VstId(kOmit), 0.6f},
    {VstId(kTransferOnly), 0.8f},
    {InternalId(kStateOnly), 0.4f},
    {InternalId(kResetOnLoad), 0.25f},
    {InternalId(kMacroValue), 0.35f},
};

// One way to select a context and what it must leave behind: the filter mask, the apply mode and
// the ids a preset may write.
struct ContextCase
{
    const char* mName;
    std::function<void(PresetParamWrapper&)> mSelect;
    std::uint32_t mMask;
    std::int32_t mMode;
    // An id of kPresetValues that is absent here must still hold kUntouched after the apply.
    std::set<std::uint32_t> mWritten;
};

class PresetParamWrapperTest : public ControllerFixture
{
protected:
    // Covers the float parameters of kPresetValues and no data parameters, so a test that checks
    // Blob or VarBlob can't rely on it for a known start.
    void ResetAll()
    {
        for (const Expected& value : kPresetValues)
            mController->SetFloat(value.mId, kUntouched);
    }
};

TEST_F(PresetParamWrapperTest, EachContextAppliesItsSelectionOfThePreset)
{
    // Load, capture and copy share this set, since all three filter with mask 2. StateOnly and
    // TransferOnly are missing from it because other contexts select them.
    const std::set<std::uint32_t> presetParams = {
        VstId(kCutoff),           VstId(kWave),           VstId(kShape), VstId(kGain), VstId(kOptim), VstId(kOmit),
        InternalId(kResetOnLoad), InternalId(kMacroValue)};
    // Mask and mode vary independently: load and copy both use mask 2 but differ in how they
    // write. Clearing gives mask 0, under which an apply writes nothing at all, not even
    // ResetOnLoad.
    const std::vector<ContextCase> cases = {
        {"clear",
         [](PresetParamWrapper& w) { w.ClearContext(); },
         0,
         PresetParamWrapper::kApplyThroughParamDeferred,
         {}},
        {"alternate load",
         [](PresetParamWrapper& w) { w.SelectAlternateLoadContext(); },
         1,
         PresetParamWrapper::kApplyThroughParamNotifyAtOnce,
         {InternalId(kStateOnly), InternalId(kResetOnLoad)}},
        {"load", [](PresetParamWrapper& w) { w.SelectLoadContext(); }, 2,
         PresetParamWrapper::kApplyThroughParamDeferred, presetParams},
        {"capture", [](PresetParamWrapper& w) { w.SelectCaptureContext({}, 0, 0); }, 2,
         PresetParamWrapper::kApplyThroughParamDeferred, presetParams},
        {"copy", [](PresetParamWrapper& w) { w.SelectCopyContext(); }, 2, PresetParamWrapper::kApplyThroughController,
         presetParams},
        {"transfer",
         [](PresetParamWrapper& w) { w.SelectTransferContext({}, 0, 0); },
         65536,
         PresetParamWrapper::kApplyThroughController,
         {VstId(kCutoff), VstId(kTransferOnly), InternalId(kResetOnLoad)}},
    };
    for (const ContextCase& context : cases)
    {
        SCOPED_TRACE(context.mName);
        // Has to come before the apply in each round, or values written by the previous context
        // would pass for writes of this one.
        ResetAll();
        context.mSelect(*mWrapper);
        EXPECT_EQ(mWrapper->GetFilterMask(), context.mMask);
        EXPECT_EQ(mWrapper->GetApplyMode(), context.mMode);
        // A new preset for each context, because the apply leaves the old one at version 1.2.0.
        // Reused, it would need no conversion, and the message about Saw would be missing from the
        // second round on.
        PresetData preset = MakeFixturePreset();
        LogLines log;
        // The result is true even for the cleared context, so it doesn't tell whether a parameter
        // was written.
        EXPECT_TRUE(mWrapper->ApplyPresetData(preset, 0, 0));
        for (const Expected& value : kPresetValues)
        {
            SCOPED_TRACE(mController->GetDescriptorOfId(value.mId).mName);
            EXPECT_FLOAT_EQ(mController->Float(value.mId),
                            context.mWritten.count(value.mId) ? value.mValue : kUntouched);
        }
        // The stored values were converted to the current description in every context.
        EXPECT_FLOAT_EQ(preset.mValues.at("Shape"), 0.5f);
        EXPECT_FLOAT_EQ(preset.mValues.at("Gain"), 0.25f);
        // The version moves along with the values so that a second apply leaves them alone.
        // Converted twice, Gain would go wrong: 0.25 of 0..10 is 2.5, which is 0.125 of 0..20.
        EXPECT_EQ(preset.mId.mInstrumentVersion, "1.2.0");
        EXPECT_EQ(log.Count("This preset [Fixture] Had value [Saw] for parameter [Wave] which does not exist anymore."),
                  1u)
            << log.All();
    }
}

// The same fixture as a file, loaded through the manager's loader the way the
// browser asks for a load: the load context applies it and it becomes current.
TEST_F(PresetParamWrapperTest, APresetFileLoadedThroughTheManagerSetsTheParametersAndBecomesCurrent)
{
    const std::filesystem::path folder = std::filesystem::path(KYV_OUTPUT_DIR) / "presetmanager";
    // Succeeds as well when the folder is there from an earlier run.
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Fixture.preset";
    PresetData written = MakeFixturePreset();
    // An assertion that ends the test, since everything below depends on the file being there.
    ASSERT_TRUE(PresetData::WritePresetFile(file, written));
    ResetAll();
    Vorlake::JuceVorlakeLib::PresetLoadRequest request;
    request.mPath = file.wstring();
    request.mInstrumentId = static_cast<std::int32_t>(kTestInstrument);
    // Asks for a load that is finished when PostLoad returns; the checks below read the parameters
    // straight away, without waiting.
    request.mAsync = 0;
    LogLines log;
    mManager->PostLoad(request);
    for (const Expected& value : kPresetValues)
    {
        // The two parameters outside the load context's selection must keep the value from
        // ResetAll, although the file holds a value for both.
        const bool selected = value.mId != VstId(kTransferOnly) && value.mId != InternalId(kStateOnly);
        EXPECT_FLOAT_EQ(mController->Float(value.mId), selected ? value.mValue : kUntouched)
            << mController->GetDescriptorOfId(value.mId).mName;
    }
    // Data parameters travel through the file too: the eight bytes come back unchanged and at full
    // length.
    EXPECT_EQ(mController->Bytes(InternalId(kBlob)), "12345678");
    EXPECT_TRUE(mController->FindParamInSlot(VstId(kCutoff))->IsSetByPreset());
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mName, "Fixture");
    EXPECT_EQ(mManager->GetCurrentFilePath(), file);
    EXPECT_FALSE(mManager->IsModified());
}

// The same preset is applied in both modes, and the listener's running count tells them apart: 0
// after the deferred apply, 1 after the one through the controller.
TEST_F(PresetParamWrapperTest, ImmediateAndDeferredModesNotifyListenersAccordingly)
{
    CountingParamListener listener;
    mController->GetParameterNotifier().AddListener(VstId(kCutoff), &listener, false);
    PresetData preset = MakeFixturePreset();
    mWrapper->SelectLoadContext(); // deferred: the load's notification pass tells the listeners later
    mWrapper->ApplyPresetData(preset, 0, 0);
    EXPECT_EQ(listener.mCounts[VstId(kCutoff)], 0);
    mWrapper->SelectCopyContext(); // through the controller's edit: told at once
    mWrapper->ApplyPresetData(preset, 0, 0);
    // Cutoff already held 0.9 from the deferred apply, so this also shows that a write through the
    // controller is announced when the value stays the same.
    EXPECT_EQ(listener.mCounts[VstId(kCutoff)], 1);
    // The listener is a local registered by its address, so it must be taken off before it goes
    // out of scope.
    mController->GetParameterNotifier().RemoveListener(VstId(kCutoff), &listener);
}

// A value a preset writes through the parameter object marks it as the
// preset's; the next value from anywhere else (an edit, a copy through the
// controller's own set) takes the mark away.
TEST_F(PresetParamWrapperTest, ParametersAPresetWroteAreMarkedUntilTheirNextValue)
{
    // Looks the parameter up anew on each call and uses the result without a check, so it may be
    // given just ids that exist in the slot.
    const auto marked = [&](std::uint32_t inId) { return mController->FindParamInSlot(inId)->IsSetByPreset(); };
    PresetData preset = MakeFixturePreset();
    EXPECT_FALSE(marked(VstId(kCutoff)));
    mWrapper->SelectLoadContext();
    mWrapper->ApplyPresetData(preset, 0, 0);
    // The mark doesn't depend on where the value came from: Cutoff is taken as stored, Shape is
    // converted first and ResetOnLoad gets its fixed value.
    for (std::uint32_t id : {VstId(kCutoff), VstId(kShape), VstId(kOmit), InternalId(kResetOnLoad)})
        EXPECT_TRUE(marked(id)) << mController->GetDescriptorOfId(id).mName;
    EXPECT_FALSE(marked(VstId(kTransferOnly))); // the load context leaves it alone
    EXPECT_FALSE(marked(VstId(kOptim)));        // already at the default it would get: not written

    mController->SetFloat(VstId(kCutoff), 0.2f);
    EXPECT_FALSE(marked(VstId(kCutoff)));
    // The mark belongs to the single parameter; an edit of Cutoff leaves Shape's alone.
    EXPECT_TRUE(marked(VstId(kShape)));

    mWrapper->SelectCopyContext();
    mWrapper->ApplyPresetData(preset, 0, 0);
    // Shape gets the same 0.5 again, now through the controller. The way it is written decides
    // about the mark, not a change of value.
    EXPECT_FALSE(marked(VstId(kShape)));
}

// Cutoff and Optim both lack a key here. Cutoff is written to its default of 0.5 in any case,
// while Optim is written just when it is away from its default of 0.3.
TEST_F(PresetParamWrapperTest, MissingKeyResetsToDefaultUnlessTheOptimisedParameterHoldsIt)
{
    CountingParamListener listener;
    mController->GetParameterNotifier().AddListener(VstId(kOptim), &listener, false);
    mController->GetParameterNotifier().AddListener(VstId(kCutoff), &listener, false);
    // This context tells listeners at once, so the counts below equal the number of writes; in a
    // deferred context they would stay 0.
    mWrapper->SelectCopyContext();
    PresetData preset = MakeFixturePreset();
    preset.mValues.erase("Cutoff");
    // The fixture's SetFloat doesn't reach the listener: the counts below are 1 and 0 although
    // both parameters are set here after it was added.
    mController->SetFloat(VstId(kCutoff), 0.9f);
    mController->SetFloat(VstId(kOptim), 0.3f); // already the default
    mWrapper->ApplyPresetData(preset, 0, 0);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff)), 0.5f);
    EXPECT_EQ(listener.mCounts[VstId(kCutoff)], 1);
    EXPECT_EQ(listener.mCounts[VstId(kOptim)], 0);
    // Moved away from the default, Optim is now reset like the others, with one notification.
    mController->SetFloat(VstId(kOptim), 0.8f);
    mWrapper->ApplyPresetData(preset, 0, 0);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kOptim)), 0.3f);
    EXPECT_EQ(listener.mCounts[VstId(kOptim)], 1);
    mController->GetParameterNotifier().RemoveListener(VstId(kOptim), &listener);
    mController->GetParameterNotifier().RemoveListener(VstId(kCutoff), &listener);
}

TEST_F(PresetParamWrapperTest, DataValuesAreFittedToTheDescriptorsSize)
{
    // What the preset stores, what the parameter must hold afterwards, and the message to expect;
    // a null message means that nothing about the size may be logged.
    struct DataCase
    {
        std::string mStored;
        std::string mWritten;
        const char* mMessage;
    };
    const std::string zeros(kBlobSize, '\0');
    // Ten bytes are cut to the first eight and six are filled up with two zero bytes, each with a
    // message. An empty value becomes eight zero bytes without one. The padded text is built with
    // an explicit length, because a string made from the bare literal would end at the first zero
    // byte.
    const std::vector<DataCase> cases = {
        {"ABCDEFGHIJ", "ABCDEFGH",
         "Data size too big for parameter Blob in preset: Fixture, in bank: Bank, "
         "expected:8, received: 10"},
        {"ABCDEF", std::string("ABCDEF\0\0", 8),
         "Unexpected data size for parameter Blob in preset: Fixture, in "
         "bank: Bank, expected:8, received: 6"},
        {"", zeros, nullptr},
        {"12345678", "12345678", nullptr},
    };
    for (const DataCase& data : cases)
    {
        SCOPED_TRACE(data.mStored.size());
        // Runs through both ways of writing, by the parameter object and by the controller, as the
        // fitting has to give the same bytes and messages in each.
        for (auto select : {&PresetParamWrapper::SelectLoadContext, &PresetParamWrapper::SelectCopyContext})
        {
            (mWrapper->*select)();
            PresetData preset = MakeFixturePreset();
            preset.mData["Blob"] = data.mStored;
            // A new log for each apply keeps the expected count at one message per context.
            LogLines log;
            mWrapper->ApplyPresetData(preset, 0, 0);
            EXPECT_EQ(mController->Bytes(InternalId(kBlob)), data.mWritten);
            if (data.mMessage != nullptr)
                EXPECT_EQ(log.Count(data.mMessage), 1u) << log.All();
            else
                EXPECT_EQ(log.Count("data size"), 0u) << log.All();
        }
    }
    // A variable-size parameter takes any length; a missing key gives the default.
    LogLines log;
    PresetData preset = MakeFixturePreset();
    // A missing key is not the same as an empty value: the empty one above gave zero bytes, this
    // one gives the default, eight times the letter d.
    preset.mData.erase("Blob");
    mWrapper->SelectLoadContext();
    mWrapper->ApplyPresetData(preset, 0, 0);
    EXPECT_EQ(mController->Bytes(InternalId(kVarBlob)), "longer than four");
    EXPECT_EQ(mController->Bytes(InternalId(kBlob)), std::string(kBlobSize, 'd'));
}

TEST_F(PresetParamWrapperTest, StoredListValuesOutOfRangeSelectTheNearestItem)
{
    // The stored value is read against the list of version 1.0, limited to that list, and the item
    // found is then looked up in the current list.
    struct RangeCase
    {
        float mStored;
        float mConverted;
    };
    // Shape 1.0 items A B C became C A B: "A" is now 0.5, "C" 0.
    for (const RangeCase& range : {RangeCase{1e30f, 0.f}, RangeCase{1.f, 0.f}, RangeCase{-3.f, 0.5f},
                                   RangeCase{std::nanf(""), 0.5f}, RangeCase{-INFINITY, 0.5f}})
    {
        PresetData preset = MakeFixturePreset();
        // For example, 1e30 and 1.0 both pick the last old item, C, which is first today and so
        // becomes 0. A negative value, negative infinity or NaN picks the first old item, A, now
        // the middle one at 0.5.
        preset.mValues["Shape"] = range.mStored;
        mWrapper->SelectLoadContext();
        mWrapper->ApplyPresetData(preset, 0, 0);
        EXPECT_FLOAT_EQ(mController->Float(VstId(kShape)), range.mConverted) << range.mStored;
    }
}

// Without an entry for the preset's version there is no old range to convert from, so Gain stays
// at 0.5 as stored and a message names the preset, its version and the parameter.
TEST_F(PresetParamWrapperTest, APresetOlderThanEveryVersionedEntryKeepsItsValue)
{
    PresetData preset = MakeFixturePreset();
    preset.mId.mInstrumentVersion = "0.9.0";
    LogLines log;
    mWrapper->SelectLoadContext();
    mWrapper->ApplyPresetData(preset, 0, 0);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kGain)), 0.5f);
    EXPECT_EQ(log.Count("Preset [Fixture] was saved with version '0.9.0', which is not found in versionned "
                        "descriptor for param Gain"),
              1u)
        << log.All();
    // Saved by the current version: nothing to convert.
    preset = MakeFixturePreset();
    preset.mId.mInstrumentVersion = "1.2.0";
    mWrapper->ApplyPresetData(preset, 0, 0);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kGain)), 0.5f);
    // The same stored 0 gave 0.5 for a 1.0.0 preset; here it is already a position in the current
    // list and stays 0.
    EXPECT_FLOAT_EQ(mController->Float(VstId(kShape)), 0.f);
}

TEST_F(PresetParamWrapperTest, ContextsListTheirParameterIds)
{
    mWrapper->ClearContext();
    const auto all = mWrapper->GetParamIds(0, 0);
    // With no filter set, every id of slot 0 is listed, internal ids first. The same cleared
    // context applies nothing, so this list can't be taken for the ids an apply would write.
    ASSERT_EQ(all.size(), 12u + 7u);
    EXPECT_EQ(all.front(), InternalId(0));
    EXPECT_EQ(all.back(), VstId(kTransferOnly));

    mWrapper->SelectLoadContext();
    const auto preset = mWrapper->GetParamIds(0, 0);
    EXPECT_NE(std::find(preset.begin(), preset.end(), InternalId(kResetOnLoad)), preset.end());
    EXPECT_EQ(std::find(preset.begin(), preset.end(), InternalId(kStateOnly)), preset.end());
    mWrapper->SelectTransferContext({}, 0, 0);
    // Compared as a whole list, so the order counts as well: internal ids come before the others.
    EXPECT_EQ(mWrapper->GetParamIds(0, 0),
              (std::vector<std::uint32_t>{InternalId(kResetOnLoad), VstId(kCutoff), VstId(kTransferOnly)}));
    // Another slot lists its own ids; an empty slot none.
    mController->PutInstrument(2, kBareInstrument);
    mWrapper->ClearContext();
    EXPECT_EQ(mWrapper->GetParamIds(2, 0), (std::vector<std::uint32_t>{InternalId(0, 2), VstId(0, 2)}));
    EXPECT_TRUE(mWrapper->GetParamIds(1, 0).empty());
    // Part 0 covers the whole instrument, so the two ids of slot 2 join the 19 of slot 0.
    EXPECT_EQ(mWrapper->GetParamIds(0, 0).size(), 19u + 2u);
    // Slots beyond the last address nothing.
    EXPECT_TRUE(mWrapper->GetParamIds(3, 0).empty());
    EXPECT_TRUE(mWrapper->GetParamIds(0xFFFFFFFFu, 0).empty());
    PresetData fixture = MakeFixturePreset();
    mWrapper->SelectLoadContext();
    // Applying to a part that doesn't exist is not an error: there is nothing to write and the
    // result is true.
    EXPECT_TRUE(mWrapper->ApplyPresetData(fixture, 0xFFFFFFFFu, 0));
}

TEST_F(PresetParamWrapperTest, CaptureStoresPresetValuesAndLeavesOutDefaultsResetAndMappedOnes)
{
    mController->SetFloat(VstId(kCutoff), 0.75f);
    mController->SetFloat(VstId(kOmit), 0.7f); // its default
    mController->SetFloat(InternalId(kMacroValue), 0.2f);
    PresetData preset;
    // The capture starts from the current preset's values, so these stale entries must be removed
    // or replaced, not merely left unwritten.
    mManager->GetCurrentPresetForEdit().mValues = {{"Omit", 0.1f}, {"StateOnly", 0.5f}, {"ResetOnLoad", 0.5f}};
    mManager->CapturePreset(preset, 0);
    EXPECT_FLOAT_EQ(preset.mValues.at("Cutoff"), 0.75f);
    EXPECT_EQ(preset.mValues.count("Omit"), 0u);
    EXPECT_EQ(preset.mValues.count("ResetOnLoad"), 0u);
    EXPECT_EQ(preset.mValues.count("MacroValue"), 0u);
    // Parameters the capture does not select are dropped from the starting copy.
    EXPECT_EQ(preset.mValues.count("StateOnly"), 0u);
    EXPECT_EQ(preset.mValues.count("TransferOnly"), 0u);
    // Blob is stored although it is at its default; being left out at the default is a property of
    // Omit, not of every parameter.
    EXPECT_EQ(preset.mData.at("Blob"), std::string(kBlobSize, 'd'));
    // Just off the default of 0.7, and the key is back in the next capture.
    mController->SetFloat(VstId(kOmit), 0.71f);
    mManager->CapturePreset(preset, 0);
    EXPECT_FLOAT_EQ(preset.mValues.at("Omit"), 0.71f);
}

// A capture walks the preset's maps once along a kept plan; it must give what
// BeforeRead and one ReadValue per listed id give, in every context, for every
// part, with keys of no parameter, slot keys and values that come and go with
// their defaults, and after a slot changes its instrument.
TEST_F(PresetParamWrapperTest, ACaptureInOnePassEqualsTheWalkOfSingleSteps)
{
    const std::vector<std::pair<const char*, std::function<void(PresetParamWrapper&)>>> contexts = {
        {"clear", [](PresetParamWrapper& w) { w.ClearContext(); }},
        {"capture", [](PresetParamWrapper& w) { w.SelectCaptureContext({}, 0, 0); }},
        {"state", [](PresetParamWrapper& w) { w.SetFilterMask(kParamSavedInState); }},
        {"transfer", [](PresetParamWrapper& w) { w.SelectTransferContext({}, 0, 0); }},
    };
    PresetData& current = mManager->GetCurrentPresetForEdit();
    // The keys cover the cases a walk along sorted maps can trip over: names of no parameter, one
    // that sorts behind all the others, and a key for slot 1 while that slot is still empty.
    current.mValues = {{"Omit", 0.1f},    {"StateOnly", 0.5f},           {"ResetOnLoad", 0.5f},
                       {"Unknown", 0.2f}, {"zz after every name", 0.3f}, {MakeSlotParamName(1, "Cutoff"), 0.4f}};
    current.mData = {{"Blob", "old"}, {"VarBlob", "old"}, {"Free text", "kept"}};
    // The reference result: a copy of the current preset, prepared once by BeforeRead, then one
    // ReadValue per listed id. It works on the copy, so each comparison starts from the same
    // current preset.
    const auto stepByStep = [&](std::uint32_t inPart) {
        PresetData preset = mManager->GetCurrentPreset();
        mWrapper->BeforeRead(preset, inPart, 0);
        for (std::uint32_t id : mWrapper->GetParamIds(inPart, 0))
            mWrapper->ReadValue(preset, id, 0);
        return preset;
    };
    const auto compare = [&](const char* inWhen) {
        for (const auto& [name, select] : contexts)
            for (std::uint32_t part = 0; part < 3; ++part)
            {
                SCOPED_TRACE(std::string(inWhen) + ", context " + name + ", part " + std::to_string(part));
                // Both ways read the context set here, so it is selected before either of them
                // runs.
                select(*mWrapper);
                const PresetData expected = stepByStep(part);
                const PresetData captured = mWrapper->GetPresetData(part);
                // Whole maps are compared, so a key that should have been dropped shows up as
                // clearly as a wrong value.
                EXPECT_EQ(captured.mValues, expected.mValues);
                EXPECT_EQ(captured.mData, expected.mData);
            }
    };
    compare("one slot");
    mController->PutInstrument(1, kTestInstrument);
    mController->PutInstrument(2, kBareInstrument);
    compare("three slots");
    // The plans are kept: values that reach or leave their defaults still count.
    mController->SetFloat(VstId(kOmit), 0.7f);
    mController->SetFloat(VstId(kCutoff, 1), 0.55f);
    compare("other values");
    // Slot 1 now has other parameters, so a plan kept for its former instrument no longer fits and
    // must not be used.
    mController->PutInstrument(1, kBareInstrument);
    compare("slot 1 changed");
}

TEST_F(PresetParamWrapperTest, PartLoadsUseSlotKeysAndAnUnnamedPartSkipsConversion)
{
    mController->PutInstrument(1, kTestInstrument);
    PresetData preset = MakeFixturePreset();
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = PresetDataId::eMode_Multi;
    // Parts count from 1 and this list from 0, so part 1 is described by entry 0. The version its
    // conversion starts from is the one in that entry, not the preset's own.
    preset.mSlotIds.resize(2);
    preset.mSlotIds[0].mInstrumentId = static_cast<std::int32_t>(kTestInstrument);
    preset.mSlotIds[0].mInstrumentVersion = "1.0.0";
    preset.mValues = {{MakeSlotParamName(1, "Cutoff"), 0.65f}, {MakeSlotParamName(1, "Gain"), 0.5f}};
    mWrapper->SelectLoadContext();

    // Unnamed part: applied as stored.
    PresetData unnamed = preset;
    mWrapper->ApplyPresetData(unnamed, 1, 0);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kCutoff, 1)), 0.65f);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kGain, 1)), 0.5f);
    EXPECT_FLOAT_EQ(unnamed.mValues.at(MakeSlotParamName(1, "Gain")), 0.5f);

    // Named part: converted first.
    preset.mSlotIds[0].mName = "Part";
    preset.mSlotIds[0].mPack = "Bank";
    mWrapper->ApplyPresetData(preset, 1, 0);
    // The same conversion as for a whole preset: 5 of 0..10 becomes 0.25 of 0..20, here under the
    // key of slot 1.
    EXPECT_FLOAT_EQ(mController->Float(VstId(kGain, 1)), 0.25f);
    EXPECT_EQ(preset.mSlotIds[0].mInstrumentVersion, "1.2.0");
    // The new version is recorded twice, in the slot's id and in the preset's own field for part
    // 1, and the two have to agree.
    EXPECT_EQ(preset.mId.mInstVersionPart1, "1.2.0");
}

TEST_F(PresetParamWrapperTest, NamesGroupsAndVersions)
{
    EXPECT_EQ(mWrapper->GetParamNameOfId(VstId(kCutoff)), "Cutoff");
    EXPECT_EQ(mWrapper->GetParamDisplayNameOfId(VstId(kCutoff)), "Cutoff Display");
    EXPECT_EQ(mWrapper->GetParamNameOfId(InternalId(kBlob)), "Blob");
    // No instrument is in slot 5, so the group is -1 and not a valid index.
    EXPECT_EQ(mWrapper->GetParamGroup(VstId(kCutoff, 5)), -1);
    EXPECT_EQ(mWrapper->GetInstrumentVersion(25), "1.13.4.6366");
    EXPECT_EQ(mWrapper->GetInstrumentVersion(static_cast<std::int32_t>(kTestInstrument)), "1.2.0");
    // An instrument without a known version gives empty text, not an error.
    EXPECT_EQ(mWrapper->GetInstrumentVersion(104), "");
    std::string name;
    mManager->GetParamNameOfId(name, VstId(kWave), 0);
    EXPECT_EQ(name, "Wave");
}

} // namespace
} // namespace presetmgrtest
