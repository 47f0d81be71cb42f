/*
 * Checks how parameter descriptors are stored, listed and looked up, and how the per-instrument
 * registry and the processor list behave around them. Adding a descriptor to a set returns an id
 * and enters it into the lists that its flags and fields call for; later checks read it back by
 * id, by name or through those lists. Host parameters are numbered from 0 and internal ones from
 * 0x80000000, so the top bit of an id tells which vector the remaining bits index. The registry
 * and the processor list are singletons, so their fixtures destroy them around a test.
 */
#include "Params/ParameterDescriptors.h"
#include "Params/ProcessorDescriptors.h"

#include "ParamsTestSupport.h"
#include "basictools/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace Vorlake::WrapperLib;

namespace
{

// Sets only the name, the display name and the flags; the other fields keep their defaults, so a
// test shows just the fields it depends on.
ParamDescriptor Named(const std::string& inName, std::uint32_t inFlags = kParamDefaultFlags)
{
    ParamDescriptor d;
    d.mName = inName;
    d.mDisplayName = inName;
    d.mFlags = inFlags;
    return d;
}

// Works for both list shapes in the set: plain lists of ids, and lists of pairs whose first member
// is an id or an index. The caller must pass the form the list stores, because an internal id with
// its top bit set never equals a bare index.
template <class List>
bool ListHas(const List& inList, std::uint32_t inId)
{
    return std::any_of(inList.begin(), inList.end(), [inId](const auto& e) {
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, std::uint32_t>)
            return e == inId;
        else
            return e.first == inId;
    });
}

TEST(ParamDescriptor, DefaultsAndCopies)
{
    const ParamDescriptor d;
    EXPECT_EQ(d.mFlags, 0x10003u);
    EXPECT_EQ(d.mVstFlags, 1u);
    EXPECT_EQ(d.mDefaultValue.GetFloat(), 0.5f);
    EXPECT_EQ(d.mReversedLinkMasterId, -1);
    EXPECT_EQ(d.mTransmission, 0u);
    EXPECT_EQ(d.mEngineParamIdx, 0xFFFFFFFFu);
    EXPECT_TRUE(d.GetItemList().mNames.empty());
    // The default mapping passes a normalised value straight through.
    EXPECT_FLOAT_EQ(d.mMapping.ToValue(0.3f), 0.3f);

    ParamDescriptor original = Named("Cutoff");
    original.mMapping = ParamMapping(20.f, 20000.f, Vorlake::MappingTools::kMappingExp, 3.f);
    original.mTransmission = kNotSentToEngine;
    original.mReversedLinkMasterId = 17;
    ParamDescriptor copy(original);
    EXPECT_EQ(copy.mTransmission, 3u);
    EXPECT_EQ(copy.mReversedLinkMasterId, 17);
    EXPECT_FLOAT_EQ(copy.mMapping.ToValue(1.f), 20000.f);
    // After this line only the moved-to object is read; nothing is assumed about what the source
    // still holds.
    ParamDescriptor moved(std::move(original));
    EXPECT_FLOAT_EQ(moved.mMapping.ToValue(1.f), 20000.f);
}

class DescriptorSetTest : public ::testing::Test
{
protected:
    InstrumentParamDesc mSet;
};

TEST_F(DescriptorSetTest, AddsLooksUpAndRefusesDuplicateNames)
{
    mSet.Reserve(4, 4);
    EXPECT_EQ(mSet.AddVstDescriptor(Named("Volume")), 0u);
    EXPECT_EQ(mSet.AddVstDescriptor(Named("Pan")), 1u);
    // The first internal parameter has index 0, and the top bit is added on top of it: 0x80000000
    // | 0.
    EXPECT_EQ(mSet.AddInternalDescriptor(Named("CPU")), 0x80000000u);
    ParamDescriptor explicitId = Named("Tune");
    // The explicit position must be the next free one. Volume and Pan took 0 and 1, so this one is
    // 2.
    mSet.AddDescriptor(mSet.mVstParamDescriptors, explicitId, 2);

    EXPECT_EQ(mSet.FindDescriptorByName("Pan"), std::make_pair(1u, true));
    EXPECT_EQ(mSet.FindDescriptorByName("CPU"), std::make_pair(0x80000000u, true));
    // Name lookup is case sensitive. The second member of the pair is the found flag and has to be
    // tested before the id is used.
    EXPECT_FALSE(mSet.FindDescriptorByName("pan").second);
    EXPECT_EQ(mSet.GetDescriptor(2).mName, "Tune");
    EXPECT_EQ(mSet.GetDescriptor(0x80000000u).mName, "CPU");

    try
    {
        mSet.AddVstDescriptor(Named("Pan"));
        FAIL() << "duplicate accepted";
    }
    catch (const Vorlake::CException& e)
    {
        // rfind with position 0 is a "starts with" test, so the message may carry more text after
        // this part.
        EXPECT_EQ(std::string(e.what()).rfind("Pan: duplicate parameter name.", 0), 0u) << e.what();
    }
    // The refused add must leave no half-added entry behind: the size stays at 3 and id 1 still
    // leads to the first Pan.
    EXPECT_EQ(mSet.mVstParamDescriptors.size(), 3u);
    EXPECT_EQ(mSet.GetDescriptor(1).mName, "Pan");
}

TEST_F(DescriptorSetTest, OutOfRangeIdsGiveTheDefaultOrThrow)
{
    paramstest::LogLines log;
    mSet.AddInternalDescriptor(Named("A"));
    // With one internal descriptor the only valid index is 0, so index 1 is just past the end. The
    // plain lookup logs this and returns the set's own default object, which is why the next check
    // compares addresses and not contents.
    const ParamDescriptor& d = mSet.GetDescriptor(0x80000000u | 1);
    EXPECT_EQ(&d, &mSet.mDefaultDescriptor);
    EXPECT_EQ(d.mName, "");
    EXPECT_EQ(d.mFlags, 0x10003u);
    EXPECT_EQ(log.Count("out of range internal param idx "), 1u);
    EXPECT_EQ(log.Count("[LOG] ## param_idx = 1"), 1u);
    EXPECT_EQ(log.Count("[LOG] ## mInternalParamDescriptors.size() = 1"), 1u);
    mSet.GetDescriptor(5);
    EXPECT_EQ(log.Count("out of range vst param id "), 1u);
    // The mandatory lookup has no fallback: the same bad id that gave the default above throws
    // here.
    EXPECT_THROW(mSet.GetDescriptorForVorlakeMandatoryParameter(0x80000000u | 1), Vorlake::CException);
    EXPECT_EQ(mSet.GetDescriptorForVorlakeMandatoryParameter(0x80000000u).mName, "A");
}

TEST_F(DescriptorSetTest, EntersDescriptorsIntoTheirLists)
{
    // One row per descriptor to add: its flags and fields first, then whether it should turn up in
    // the state and preset lists. The expected engine listener and stream entries are worked out
    // from the inputs in the loop.
    struct Case
    {
        const char* name;
        bool internal;
        std::uint32_t flags;
        std::uint32_t transmission;
        bool dataDefault;
        bool engineListener;
        bool stream;
        bool inState;
        bool inPreset;
    };
    // The rows show how the flags combine. 0x1 alone gives state only and 0x2 alone gives preset
    // only. Adding 0x10 to 0x3 keeps the parameter out of both, but 0x80 together with 0x10 brings
    // it back into both. A transmission of 3 also keeps a parameter out of both, whatever its
    // flags say.
    const Case cases[] = {
        {"both", false, 0x3, 0, false, true, false, true, true},
        {"stateOnly", false, 0x1, 0, false, false, false, true, false},
        {"ignored", false, 0x13, 0, false, false, false, false, false},
        {"samplePath", false, 0x80 | 0x10 | 0x3, 0, false, false, false, true, true},
        {"notSent", false, 0x3, 3, false, true, true, false, false},
        {"internalFloat", true, 0x2, 0, false, false, false, false, true},
        {"internalData", true, 0x1, 0, true, false, true, true, false},
    };
    for (const Case& c : cases)
    {
        ParamDescriptor d = Named(c.name, c.flags);
        d.mTransmission = c.transmission;
        d.mEngineListener = c.engineListener;
        d.mIsStream = c.stream;
        // Giving the default value data instead of a float is what sends an internal parameter to
        // the data lists rather than the float lists.
        if (c.dataDefault)
            d.mDefaultValue.SetData(nullptr, 24);
        const std::uint32_t id = c.internal ? mSet.AddInternalDescriptor(d) : mSet.AddVstDescriptor(d);
        // The state and preset lists are split by kind and hold bare indexes, so the top bit is
        // removed before searching them. The listener and stream lists hold full ids and are
        // searched with id.
        const std::uint32_t index = id & 0x7fffffffu;
        SCOPED_TRACE(c.name);
        const auto& stateList = !c.internal     ? mSet.mVstStateParams
                                : c.dataDefault ? mSet.mInternalDataStateParams
                                                : mSet.mInternalFloatStateParams;
        const auto& presetList = !c.internal     ? mSet.mVstPresetParams
                                 : c.dataDefault ? mSet.mInternalDataPresetParams
                                                 : mSet.mInternalFloatPresetParams;
        EXPECT_EQ(ListHas(stateList, index), c.inState);
        EXPECT_EQ(ListHas(presetList, index), c.inPreset);
        // Being a listener is not enough: the "notSent" row asks for it but has transmission 3, so
        // it must be absent.
        EXPECT_EQ(ListHas(mSet.mEngineListenerParams, id), c.engineListener && c.transmission != 3);
        EXPECT_EQ(mSet.mStreamParamIds.count(id), c.stream ? 1u : 0u);
    }
    // Both kinds share this list, so it holds full ids. "stateOnly" is the second host parameter
    // (1) and "internalData" the second internal one (0x80000000 | 1); both have 0x1 without 0x2.
    EXPECT_TRUE(ListHas(mSet.mStateOnlyParamIds, 1u));
    EXPECT_TRUE(ListHas(mSet.mStateOnlyParamIds, 0x80000000u | 1));
    // Staying out of state and preset does not make a parameter unsaved: "ignored" and "notSent"
    // are in neither list, yet nothing is entered here.
    EXPECT_EQ(mSet.mUnsavedParamIds.size(), 0u);

    // 0x10000 without 0x1 or 0x2 is what enters a parameter here. The next one, with 0x100 alone,
    // is saved nowhere either but must not be listed.
    ParamDescriptor unsaved = Named("unsaved", 0x10000);
    const std::uint32_t unsavedId = mSet.AddVstDescriptor(unsaved);
    ParamDescriptor resetOnLoad = Named("resetOnLoad", 0x100);
    mSet.AddVstDescriptor(resetOnLoad);
    EXPECT_EQ(mSet.mUnsavedParamIds, std::vector<std::uint32_t>{unsavedId});

    // A single descriptor can belong to several lists at once, some chosen by flags and others by
    // its mapping fields.
    ParamDescriptor special = Named("special", 0x4 | 0x800 | 0x3);
    special.mMappingFlags = kMappable;
    special.mVersionedMappings.emplace_back();
    const std::uint32_t specialId = mSet.AddVstDescriptor(special);
    EXPECT_TRUE(ListHas(mSet.mPrefFileParams, specialId));
    EXPECT_TRUE(ListHas(mSet.mMappingParams, specialId));
    EXPECT_TRUE(ListHas(mSet.mOptimizeLoadParamIds, specialId));
    ASSERT_EQ(mSet.mVersionedMappingParams.size(), 1u);
    // The list must point at the element stored in the set's vector, not at the local descriptor
    // that was passed in.
    EXPECT_EQ(mSet.mVersionedMappingParams[0], &mSet.mVstParamDescriptors[specialId]);
}

// The lists hold raw pointers into the descriptor vectors, and a reallocation moves the elements.
// The pointers therefore have to be brought up to date when a vector grows, or these comparisons
// would meet addresses of freed memory.
TEST_F(DescriptorSetTest, ListsFollowTheDescriptorsWhenTheVectorsGrow)
{
    // Without reserving, the vectors reallocate while they fill.
    for (int i = 0; i < 200; ++i)
    {
        ParamDescriptor d = Named("p" + std::to_string(i));
        d.mMappingFlags = kMappable;
        d.mVersionedMappings.emplace_back();
        if (i % 2 == 0)
            mSet.AddVstDescriptor(d);
        else
            mSet.AddInternalDescriptor(d);
    }
    // The first member is a full id here, so GetDescriptor can take it; in the next two lists it
    // is an index into one particular vector.
    for (const auto& [id, pointer] : mSet.mMappingParams)
        EXPECT_EQ(pointer, &mSet.GetDescriptor(id));
    for (const auto& [index, pointer] : mSet.mInternalFloatPresetParams)
        EXPECT_EQ(pointer, &mSet.mInternalParamDescriptors[index]);
    for (const auto& [index, pointer] : mSet.mVstStateParams)
        EXPECT_EQ(pointer, &mSet.mVstParamDescriptors[index]);
    for (ParamDescriptor* pointer : mSet.mVersionedMappingParams)
        EXPECT_EQ(pointer->mVersionedMappings.size(), 1u);
}

// Binding a controller collects the base parameter first and then its copies named
// "Channel<n>_<base>", and changes the flags of the parameters it binds.
TEST_F(DescriptorSetTest, MidiChannelParamsBindBaseAndChannelCopies)
{
    paramstest::LogLines log;
    mSet.AddVstDescriptor(Named("Lonely"));
    // A base without any channel copies is a valid case: one entry and no warning.
    mSet.AddMidiChannelParams("Lonely", 7);
    EXPECT_EQ(mSet.mMidiControllerParams.at(7).size(), 1u);
    EXPECT_EQ(log.Count("A MIDI channel VST3 param is missing"), 0u);
    EXPECT_TRUE(mSet.GetDescriptor(0).mIsMidiChannelParam);
    // Binding clears the host flags and the MIDI assignable flag, so the parameter is no longer
    // offered for ordinary MIDI assignment.
    EXPECT_EQ(mSet.GetDescriptor(0).mVstFlags, 0u);
    EXPECT_EQ(mSet.GetDescriptor(0).mFlags & kParamMidiAssignable, 0u);

    mSet.AddVstDescriptor(Named("Mod"));
    for (int channel = 1; channel <= 4; ++channel)
        mSet.AddVstDescriptor(Named("Channel" + std::to_string(channel) + "_Mod"));
    mSet.AddMidiChannelParams("Mod", 1);
    // Five entries are the base and channels 1 to 4. The copies stop at 4, so channel 5 is
    // reported as missing, and entry 4 is the copy for channel 4.
    EXPECT_EQ(mSet.mMidiControllerParams.at(1).size(), 5u);
    EXPECT_EQ(log.Count("A MIDI channel VST3 param is missing: Channel5_Mod"), 1u);
    EXPECT_TRUE(mSet.GetDescriptor(*mSet.mMidiControllerParams.at(1)[4]).mIsMidiChannelParam);

    mSet.AddMidiChannelParams("Unknown", 2);
    // An unknown name must not leave an empty entry behind for its controller.
    EXPECT_EQ(mSet.mMidiControllerParams.count(2), 0u);

    mSet.AddChannelControllerParam("Mod", 3, 74);
    mSet.AddChannelControllerParam("Lonely", 3, 74);
    mSet.AddChannelControllerParam("Unknown", 4, 74);
    // The key is the pair of channel and controller, and a later call for the same pair replaces
    // the earlier one: Mod (id 1) was entered first, then Lonely (id 0).
    EXPECT_EQ(mSet.mChannelControllerParams.at({3, 74}), 0u);
    EXPECT_EQ(mSet.mChannelControllerParams.count({4, 74}), 0u);
}

TEST_F(DescriptorSetTest, BindsEngineParametersAndMarksUnsentOnes)
{
    paramstest::LogLines log;
    mSet.AddVstDescriptor(Named("Vol"));
    mSet.AddInternalDescriptor(Named("Gui"));
    // The optional second engine index comes before the main one in the argument list: here there
    // is no second index and 40 is the main one.
    EXPECT_TRUE(mSet.SetDescriptorPlugInsBinding(0, std::nullopt, 40));
    EXPECT_TRUE(mSet.SetDescriptorPlugInsBinding(0x80000000u, 12u, 41));
    EXPECT_EQ(mSet.GetDescriptor(0).mEngineParamIdx, 40u);
    EXPECT_FALSE(mSet.GetDescriptor(0).mSecondEngineParamIdx.has_value());
    EXPECT_EQ(mSet.GetDescriptor(0x80000000u).mSecondEngineParamIdx, 12u);
    // Both engine indexes of a parameter lead back to it, so 12 and 41 give the same id.
    EXPECT_EQ(mSet.mEngineParamToDescriptor.at(12), 0x80000000u);
    EXPECT_EQ(mSet.mEngineParamToDescriptor.at(41), 0x80000000u);

    EXPECT_FALSE(mSet.SetDescriptorPlugInsBinding(9, std::nullopt, 50));
    EXPECT_EQ(log.Count("out of range vst param index "), 1u);
    EXPECT_FALSE(mSet.SetShouldBeSentToEngine(0x80000000u | 4));
    EXPECT_EQ(log.Count("[LOG] ## param_index = 4"), 1u);
    // The failed binding above must not leave engine index 50 pointing at a descriptor that does
    // not exist.
    EXPECT_EQ(mSet.mEngineParamToDescriptor.count(50), 0u);

    // Passing true here gives transmission 3, the value of kNotSentToEngine.
    EXPECT_TRUE(mSet.SetShouldBeSentToEngine(0, true));
    EXPECT_EQ(mSet.GetDescriptor(0).mTransmission, 3u);

    // No MIDI helper was recorded in this set, so the result is the all-ones "none" value, and
    // asking for it is logged.
    EXPECT_EQ(mSet.GetFirstMIDICCHelperVstIndex(), 0xFFFFFFFFu);
    EXPECT_EQ(log.Count("mFirstMIDIHelper != static_cast<uint32_t>(~0)"), 1u);
}

TEST_F(DescriptorSetTest, ItemListsAndCustomMappingsAreOwnedHere)
{
    ParamDescriptor d = Named("Wave");
    // The set owns the list and the descriptor only points at it. That is why the names filled in
    // through d are visible later through the stored descriptor.
    mSet.AttachNewItemList(d);
    d.mItemList->mNames = {"Sine", "Saw"};
    d.mItemList->mValues = {0, 1};
    const std::uint32_t id = mSet.AddVstDescriptor(d);
    EXPECT_EQ(mSet.GetDescriptor(id).GetItemList().mNames.size(), 2u);
    EXPECT_EQ(mSet.mItemLists.size(), 1u);

    // Ownership moves into the set and a raw pointer comes back for use; it stays the one found
    // under that name.
    auto* table = mSet.AddCustomMapping(
        "Steps", std::make_unique<Vorlake::MappingTools::TablePotardMapping>(std::vector<float>{1.f, 2.f, 4.f}));
    EXPECT_EQ(mSet.FindCustomMapping("Steps"), table);
    EXPECT_EQ(mSet.FindCustomMapping("Other"), nullptr);
    try
    {
        mSet.AddCustomMapping("Steps",
                              std::make_unique<Vorlake::MappingTools::TablePotardMapping>(std::vector<float>{5.f}));
        FAIL();
    }
    catch (const Vorlake::CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Custom mapping 'Steps' already defined", 0), 0u);
    }
    // The refused second mapping must not replace the first, as descriptors may already point at
    // it.
    EXPECT_EQ(mSet.FindCustomMapping("Steps"), table);
}

TEST(ItemList, AppendShiftsValuesAndNeedsIdentityLists)
{
    ItemList a;
    a.mNames = {"x", "y"};
    a.mValues = {0, 1};
    ItemList b;
    b.mNames = {"z"};
    b.mValues = {0};
    // Appended values are shifted by the number of items already there: 0 + 2 = 2, so the result
    // again counts up from 0. A list that is not marked as identity cannot be shifted this way and
    // is refused.
    a.Append(b);
    EXPECT_EQ(a.mNames, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(a.mValues, (std::vector<std::int32_t>{0, 1, 2}));
    b.mIsIdentity = false;
    EXPECT_THROW(a.Append(b), Vorlake::CException);
}

TEST(GetParamValueText, ListItemsOrMappedValueWithUnit)
{
    ItemList items;
    items.mNames = {"A", "B", "C", "D"};
    ParamDescriptor list;
    list.mItemList = &items;
    list.mUnit = "st";
    // The range is cut into as many equal bands as there are names. With four, 0.999 * 4 = 3.996
    // gives item 3 and 0.24 * 4 = 0.96 gives item 0. A value of 1 would give 4 and is held at the
    // last item; negative values are held at the first.
    EXPECT_EQ(GetParamValueText(list, ParamValue(1.f), false), "D");
    EXPECT_EQ(GetParamValueText(list, ParamValue(0.999f), false), "D");
    EXPECT_EQ(GetParamValueText(list, ParamValue(0.24f), true), "A st");
    EXPECT_EQ(GetParamValueText(list, ParamValue(-3.f), false), "A");

    ParamDescriptor plain;
    plain.mMapping = ParamMapping(0.f, 200.f, Vorlake::MappingTools::kMappingLinear, 1.f);
    plain.mMapping.mPrecision = 1;
    plain.mUnit = "Hz";
    // 0.25 on a linear range of 0 to 200 is 50, written with one decimal because the precision is
    // 1.
    EXPECT_EQ(GetParamValueText(plain, ParamValue(0.25f), true), "50.0 Hz");
    plain.mUnit.clear();
    // With an empty unit no trailing space is added, even though the unit was asked for.
    EXPECT_EQ(GetParamValueText(plain, ParamValue(0.25f), true), "50.0");
}

// Destroys the registry on both sides of a test, so instruments added by one test cannot be seen
// by another.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { InstrumentParamDescArray::DestroyInstance(); }
    void TearDown() override { InstrumentParamDescArray::DestroyInstance(); }
};

TEST_F(RegistryTest, AddsOncePerInstrumentAndThrowsForUnknownOnes)
{
    auto* registry = InstrumentParamDescArray::GetInstance();
    InstrumentParamDesc& first = registry->Add(25);
    first.AddVstDescriptor(Named("Volume"));
    // A second Add returns the existing set with its descriptors, so callers need not check
    // Contains first.
    EXPECT_EQ(&registry->Add(25), &first); // unchanged
    EXPECT_EQ(registry->Get(25).mVstParamDescriptors.size(), 1u);
    EXPECT_TRUE(registry->Contains(25));
    EXPECT_FALSE(registry->Contains(26));
    // Caught by hand rather than with EXPECT_THROW because the exact message is checked too.
    try
    {
        registry->Get(26);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
    EXPECT_EQ(FindInstrumentParamDesc(25), &first);
    EXPECT_EQ(FindInstrumentParamDesc(26), nullptr);
    registry->Add(0);
    // Id 0 counts as "no instrument" for this lookup, even when a set was added under it.
    EXPECT_EQ(FindInstrumentParamDesc(0), nullptr);
}

// Instrument 1 is complete before the reader starts, so each lookup must succeed while the
// registry grows by 298 more entries around it.
TEST_F(RegistryTest, LookupsRunWhileAnotherThreadAddsInstruments)
{
    auto* registry = InstrumentParamDescArray::GetInstance();
    registry->Add(1).AddVstDescriptor(Named("Volume"));
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::thread reader([&] {
        while (!stop.load())
            if (!FindParamIdByName(1, "Volume").second)
                ++misses;
    });
    for (std::uint32_t id = 2; id < 300; ++id)
        registry->Add(id);
    // The reader must be stopped and joined before the test ends, because TearDown destroys the
    // registry it reads from.
    stop = true;
    reader.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_TRUE(registry->Contains(299));
}

// Starts from an empty list for each test, which the checks on ids and positions rely on.
class ProcessorDescriptorsTest : public ::testing::Test
{
protected:
    void SetUp() override { ProcessorDescriptors::DestroyInstance(); }
    void TearDown() override { ProcessorDescriptors::DestroyInstance(); }
};

TEST_F(ProcessorDescriptorsTest, AddsFindsAndDumps)
{
    paramstest::LogLines log;
    auto* processors = ProcessorDescriptors::GetInstance();
    EXPECT_TRUE(processors->Add("/p/engine.so", "A", true));
    EXPECT_TRUE(processors->Add("/p/fx.so", "B", false));
    EXPECT_FALSE(processors->Add("/p/x.so", "", false));
    EXPECT_FALSE(processors->Add("", "C", false));
    EXPECT_EQ(log.Count("empty id or type of descriptor"), 2u);
    // Refused entries take no place, so ids keep following the order of the successful adds.
    EXPECT_EQ(processors->GetEntries().size(), 2u);

    EXPECT_EQ(processors->FindByInstanceName("B").mProcessorId, 1);
    EXPECT_EQ(processors->FindByInstanceName("A").mIsMain, 1u);
    // Instance names are case sensitive. A miss returns a default entry with id -1, never null,
    // and logs the name.
    const ProcessorDescriptor& missing = processors->FindByInstanceName("a");
    EXPECT_EQ(missing.mProcessorId, -1);
    EXPECT_TRUE(missing.mProcessorInstanceName.empty());
    EXPECT_EQ(log.Count("ProcessorDescriptors: processor not found: a"), 1u);

    EXPECT_EQ(processors->Dump(), "ProcessorDescriptor idx0 Type:/p/engine.so Name:A Id:0\n"
                                  "ProcessorDescriptor idx1 Type:/p/fx.so Name:B Id:1\n");
}

TEST_F(ProcessorDescriptorsTest, PositionsOutsideTheListGiveTheDefault)
{
    paramstest::LogLines log;
    auto* processors = ProcessorDescriptors::GetInstance();
    ASSERT_TRUE(processors->Add("/p/engine.so", "A", true));
    EXPECT_EQ(processors->GetDescriptor(0).mProcessorInstanceName, "A");
    // One below the range, one past the last entry and the largest 32-bit value, so both ends of
    // the range check are covered.
    for (const std::int32_t position : {-1, 1, 2147483647})
    {
        const ProcessorDescriptor& d = processors->GetDescriptor(position);
        EXPECT_EQ(d.mProcessorId, -1) << position;
        EXPECT_TRUE(d.mProcessorType.empty() && d.mProcessorInstanceName.empty());
        EXPECT_EQ(d.mIsMain, 0u);
    }
    EXPECT_EQ(log.Count("parameter not found"), 3u);
}

TEST_F(DescriptorSetTest, ADuplicateChangesNoList)
{
    mSet.Reserve(2, 2);
    ParamDescriptor foo = Named("Foo");
    foo.mMappingFlags = kMappable;
    foo.mFlags |= kParamSavedInPrefFile;
    mSet.AddVstDescriptor(foo);
    const auto mapping = mSet.mMappingParams.size();
    const auto preferences = mSet.mPrefFileParams.size();
    try
    {
        // Uses the explicit-position form, with the position that would be right for a new name,
        // so the name alone is the reason for the refusal.
        mSet.AddDescriptor(mSet.mVstParamDescriptors, ParamDescriptor(foo), 1);
        FAIL() << "duplicate accepted";
    }
    catch (const Vorlake::CException& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Foo: duplicate parameter name.", 0), 0u) << e.what();
    }
    EXPECT_EQ(mSet.mVstParamDescriptors.size(), 1u);
    // The descriptor qualifies for both lists, so entering it before the name check would show up
    // as a larger count.
    EXPECT_EQ(mSet.mMappingParams.size(), mapping);
    EXPECT_EQ(mSet.mPrefFileParams.size(), preferences);
}

} // namespace
