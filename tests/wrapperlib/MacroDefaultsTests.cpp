// Default macros, their repair and the defaults a slot load puts back: the
// destination readers (loops, second and third tests, samples), the hardware
// knob defaults, the renumbering of old part macro ids, the generation of the
// default macros from the hardware knobs and the repair of broken ranges.
#include "macros_test_support.h"

#include "Samples/ISamplesManager.h"
#include "basictools/Exception.h"

#include <map>

using namespace macrotest;

namespace
{

std::int32_t Stored(const Manager& inManager, const std::string& inName, std::uint32_t inSlot = 0)
{
    return inManager.mHost.GetIntData(inManager.mHost.Id(inName, inSlot));
}

// The destinations and info lists of one container element.
struct Container
{
    explicit Container(const std::string& inXml)
    {
        mDocument = ParseXmlString(inXml, false);
        mRead = ParamMappingInstrumentData::LoadDefaultParams(mDocument->GetRoot(), mDestinations, mInfo);
    }
    std::unique_ptr<XmlDocument> mDocument;
    std::vector<MappingDestination> mDestinations;
    InstrumentMappingInfo mInfo;
    bool mRead = false;
};

std::string LoadError(const std::string& inXml)
{
    try
    {
        Container container(inXml);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}

} // namespace

// -- Destination readers -------------------------------------------------------------------------------

TEST(MacroDestinations, ForLoopsRepeatConditionsWithTheirIndexes)
{
    Container c(R"(<param><dest name="Op 1 Level">
      <for from="1" to="3" idx2="IDX + 4"><condition if="Op IDX On" discrete_value="1" param="Op IDX Level IDX2"/></for>
      <for from="3" to="1"><condition if="1" param="Never"/></for>
      <for from="2" to="2"><condition if="Op IDX Mode" value="0.5" param="Op IDX2 Rate"/></for>
    </dest></param>)");
    ASSERT_TRUE(c.mRead);
    const auto& conditions = c.mDestinations.at(0).mConditions;
    ASSERT_EQ(conditions.size(), 4u);
    const char* expected[][2] = {{"Op 1 On", "Op 1 Level 5"},
                                 {"Op 2 On", "Op 2 Level 6"},
                                 {"Op 3 On", "Op 3 Level 7"},
                                 // without idx2 only IDX is replaced
                                 {"Op 2 Mode", "Op 22 Rate"}};
    for (std::size_t k = 0; k < conditions.size(); ++k)
    {
        EXPECT_EQ(conditions[k].mIfParam, expected[k][0]);
        EXPECT_EQ(conditions[k].mParam, expected[k][1]);
    }
    EXPECT_EQ(conditions[0].mDiscreteValue, 1.0f);

    EXPECT_NE(LoadError(R"(<param><dest name="A"><for from="1"><condition if="1" param="B"/></for></dest></param>)")
                  .find("[XML] Mapping : For Node bad formed (from and to are mandatory)"),
              std::string::npos);
    EXPECT_NE(
        LoadError(
            R"(<param><dest name="A"><for from="1" to="2" idx2="IDX 4"><condition if="1" param="B"/></for></dest></param>)")
            .find("Unknown character or missing operator"),
        std::string::npos);
}

TEST(MacroDestinations, SecondAndThirdTestsAndSamplesDecide)
{
    // A: 0.5; B: 0.4; C: two items, at step 1; S holds a sample, T none.
    const std::map<std::string, MappingParamProbe> params = {
        {"A", {true, 0.5f, 0, false}}, {"B", {true, 0.4f, 0, false}}, {"C", {true, 0.7f, 2, false}},
        {"S", {true, 0.0f, 0, true}},  {"T", {true, 0.0f, 0, false}},
    };
    const MappingParamLookup lookup = [&](const std::string& inName) {
        const auto it = params.find(inName);
        return it != params.end() ? it->second : MappingParamProbe{};
    };
    const struct
    {
        const char* mCondition;
        const char* mMapped;
        const char* mLogged;
    } cases[] = {
        {R"(if="A" value="0.5" and_if="B" and_greater_than="0.3")", "X", nullptr},
        {R"(if="A" value="0.5" and_if="B" and_greater_than="0.45")", "Default", nullptr},
        {R"(if="A" value="0.5" and_if="B" and_not_value="0.4")", "Default", nullptr},
        // an unknown second parameter leaves the first test's result
        {R"(if="A" value="0.5" and_if="Nope" and_value="0.4")", "X", "Can't find parameter 'Nope' in slot 1"},
        {R"(if="A" value="0.5" and_if="B" and_value="0.4" and2_if="C" and2_discrete_value="1")", "X", nullptr},
        {R"(if="A" value="0.5" and_if="B" and_value="0.4" and2_if="C" and2_not_discrete_value="1")", "Default",
         nullptr},
        // a third test without a second one is not read
        {R"(if="A" value="0.5" and2_if="C" and2_discrete_value="0")", "X", nullptr},
        {R"(if="S" sample_active="1" else_param="Plain")", "X", nullptr},
        {R"(if="T" sample_active="1" else_param="Plain")", "Plain", nullptr},
    };
    for (const auto& c : cases)
    {
        paramstest::LogLines log;
        Container container(std::string(R"(<param><dest name="Default"><condition param="X" )") + c.mCondition +
                            "/></dest></param>");
        ASSERT_EQ(container.mDestinations.at(0).mConditions.size(), 1u) << c.mCondition;
        EXPECT_EQ(ResolveMappingDestination(container.mDestinations[0], lookup, 1).mName, c.mMapped) << c.mCondition;
        if (c.mLogged != nullptr)
        {
            EXPECT_EQ(log.Count(c.mLogged), 1u) << log.All();
        }
    }
}

TEST(MacroDestinations, ContainerLoopsAndTheDestinationsNameTheirParameters)
{
    paramstest::LogLines log;
    Container c(R"(<param>
      <dest name="Op 1 Level" display_name="Level 1" display_param_name="Op 1 Name">
        <condition if="Mode" value="1" param="Op 1 Rate" display_name="Rate 1" else_param="Op 1 Hold"/>
      </dest>
      <display param="Cutoff" display_name="Cut"/>
      <display param="Broken"/>
      <for from="1" to="2">
        <display param="Op IDX Level" display_name="Level" cond_param="Op IDX Mode" cond_discrete_value="1"/>
        <display param="Op IDX Skipped" display_name="No condition"/>
        <bipolar name="Op IDX Detune"/>
      </for>
      <for from="-1" to="-1">
        <display param="Op IDX Level" display_name="Low" cond_param="Op IDX Mode" cond_discrete_value="0"/>
        <bipolar name="Op IDX Pan"/>
      </for>
      <for to="2"><bipolar name="Never IDX"/></for>
      <bipolar name="Pan"/>
    </param>)");
    ASSERT_TRUE(c.mRead);
    std::vector<std::string> display;
    for (const ParamDisplayName& entry : c.mInfo.mDisplay)
        display.push_back(entry.mParam + "=" + entry.mDisplayName + "|" + entry.mCondParam + "|" +
                          std::to_string(entry.mCondDiscreteValue));
    const std::vector<std::string> expectedDisplay = {
        "Cutoff=Cut||0",
        "Op 1 Level=Level|Op 1 Mode|1",
        "Op 2 Level=Level|Op 2 Mode|1",
        "Op -1 Level=Low|Op -1 Mode|0", // a loop index of -1 is an index too
        // derived from the destinations: the condition's names (the else name
        // falls back to the display name), then the destination's own
        "Op 1 Rate=Rate 1||-1",
        "Op 1 Hold=Rate 1||-1",
        "Op 1 Level=Level 1||-1",
    };
    EXPECT_EQ(display, expectedDisplay);
    ASSERT_EQ(c.mInfo.mNames.size(), 1u);
    EXPECT_EQ(c.mInfo.mNames[0], std::make_pair(std::string("Op 1 Level"), std::string("Op 1 Name")));
    EXPECT_EQ(c.mInfo.mBipolar, (std::vector<std::string>{"Pan", "Op 1 Detune", "Op 2 Detune", "Op -1 Pan"}));
    EXPECT_EQ(log.Count("[XML] Mapping : For Node bad formed (from and to are mandatory)"), 1u) << log.All();
}

// A macro whose destinations fail to read is in the instrument's list, with
// the destinations read before the failure; the error still reaches the reader.
TEST(MacroDestinations, AMacroThatFailsToReadKeepsItsPlaceAndWhatWasRead)
{
    const std::unique_ptr<XmlDocument> document = ParseXmlString(R"(<defaultmappingmacro>
      <macro name="Bright" display_param_name="Tone"><dest name="Cutoff"/></macro>
      <macro name="Broken"><dest name="Res"/><dest display_name="no name"/></macro>
      <macro name="Never"><dest name="Drive"/></macro>
    </defaultmappingmacro>)",
                                                                 false);
    std::vector<std::vector<DefaultMappingMacro>> macros(kCatalogueSize);
    std::vector<InstrumentMappingInfo> infos(kCatalogueSize);
    EXPECT_ANY_THROW(ParamMappingInstrumentData::LoadDefaultMappingMacros(document->GetRoot(), macros, infos, 7));
    std::vector<std::string> read;
    for (const DefaultMappingMacro& macro : macros[7])
    {
        read.push_back(macro.mName + "/" + macro.mDisplayParamName + ":");
        for (const MappingDestination& destination : macro.mDestinations)
            read.back() += " " + destination.mName;
    }
    EXPECT_EQ(read, (std::vector<std::string>{"Bright/Tone: Cutoff", "Broken/: Res"}));
}

TEST(MacroDestinations, AnAudioSampleReadsBackFromItsBytes)
{
    const Vorlake::JuceVorlakeLib::ISamplesManager::AudioSample sample("Pads/Warm.wav", 3);
    const auto back = Vorlake::JuceVorlakeLib::ISamplesManager::DeserializeAudioSample(
        Vorlake::JuceVorlakeLib::ISamplesManager::SerializeAudioSample(sample));
    EXPECT_EQ(std::string(back.mPath.mText), "Pads/Warm.wav");
    EXPECT_EQ(back.mPath.mLength, 13);
    EXPECT_EQ(back.mKind, 3);
    EXPECT_EQ(back.mFolderIndex, -1);
    // Bytes that are no record give a record without a sample.
    for (const std::string& bad : {std::string(), std::string("KYVSMP"), std::string(40, 'x')})
        EXPECT_EQ(Vorlake::JuceVorlakeLib::ISamplesManager::DeserializeAudioSample(bad).mPath.mLength, 0) << bad;
    // Cut inside the values: the path read so far is kept, the values stay unset.
    std::string cut = Vorlake::JuceVorlakeLib::ISamplesManager::SerializeAudioSample(sample);
    cut.resize(cut.size() - 3);
    EXPECT_EQ(Vorlake::JuceVorlakeLib::ISamplesManager::DeserializeAudioSample(cut).mFolderIndex, -1);
}

// -- Slot loading defaults ------------------------------------------------------------------------------

TEST(MacroSlotDefaults, HardwareKnobsTakeThePageDefaults)
{
    Manager m({}, R"(<rootnode>
      <param name="__HW_Mapped__" dest_slot="current">
        <dest name="Level"><layout name="Pad" param="Switch"/></dest><dest name="Cutoff"/><dest name="Missing"/>
      </param>
    </rootnode>)",
              {"Pad"});
    ASSERT_TRUE(m.mReadOk);
    for (int k = 0; k < 4; ++k)
        m.mHost.Store("__HW_Mapped__" + std::to_string(k), m.mHost.Id("Spare"));
    // Partial: only the odd knobs go back.
    m.mMgr.LoadCurrentSlot(2, false, false, true, 0);
    EXPECT_EQ(Stored(m, "__HW_Mapped__0"), m.mHost.Id("Spare"));
    EXPECT_EQ(Stored(m, "__HW_Mapped__1"), m.mHost.Id("Cutoff"));
    {
        paramstest::LogLines log;
        m.mMgr.LoadCurrentSlot(2, true, false, false, 0);
        EXPECT_EQ(log.Count("ParamMappingMgr: Can't find parameter 'Missing' in slot 0"), 1u) << log.All();
    }
    EXPECT_EQ(Stored(m, "__HW_Mapped__0"), m.mHost.Id("Level"));
    EXPECT_EQ(Stored(m, "__HW_Mapped__1"), m.mHost.Id("Cutoff"));
    EXPECT_EQ(Stored(m, "__HW_Mapped__2"), m.mHost.Id("Spare")); // not found: left as it was
    // Each knob shows the value of what it drives.
    EXPECT_FLOAT_EQ(m.mHost.Get("Knob2"), m.mHost.Get("Cutoff"));
    EXPECT_EQ(Stored(m, "__HW_Mapped__3"), m.mHost.Id("Spare")); // no destination
    // With the "Pad" model selected the first knob takes its layout's parameter.
    m.mHost.Set("MIDI Controller", 0.75f);
    m.mMgr.LoadCurrentSlot(2, true, false, false, 0);
    EXPECT_EQ(Stored(m, "__HW_Mapped__0"), m.mHost.Id("Switch"));
    std::int32_t target = -1;
    ASSERT_TRUE(m.mMgr.GetSingleMappingTarget(m.mHost.Id("Knob1"), target));
    EXPECT_EQ(target, m.mHost.Id("Switch"));
}

// A general mapping whose default destination is missing keeps what the
// user stored: its target, and the depth of the mapping. An empty default
// clears it and sets the depth back.
TEST(MacroSlotDefaults, AMissingGeneralDefaultKeepsTheStoredMapping)
{
    InstrumentShape shape;
    shape.mMappedFamily = true;
    const struct
    {
        const char* mDest;
        bool mKept;
    } cases[] = {{"Missing", true}, {"", false}};
    for (const auto& c : cases)
    {
        Manager m(shape, std::string(R"(<rootnode>
          <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/></param>
          <param name="__Mapped__" dest_slot="current" default_mapping="1"><dest name=")") +
                             c.mDest + R"("/></param>
        </rootnode>)");
        ASSERT_TRUE(m.mReadOk);
        m.mHost.Store("__Mapped__0", m.mHost.Id("Cutoff"));
        m.mHost.Set("Mod_Amount0", 0.8f);
        paramstest::LogLines log;
        m.mMgr.LoadCurrentSlot(2, true, false, false, 0);
        if (c.mKept)
        {
            EXPECT_EQ(log.Count("ParamMappingMgr: Can't find parameter 'Missing' in slot 0"), 1u) << log.All();
            EXPECT_EQ(Stored(m, "__Mapped__0"), m.mHost.Id("Cutoff"));
            EXPECT_FLOAT_EQ(m.mHost.Get("Mod_Amount0"), 0.8f);
        }
        else
        {
            EXPECT_EQ(Stored(m, "__Mapped__0"), -1);
            EXPECT_FLOAT_EQ(m.mHost.Get("Mod_Amount0"), 1.0f);
        }
    }
}

TEST(MacroSlotDefaults, OldPartMacroIdsAreRenumbered)
{
    const std::int32_t macro1 = macrotest::FakeHost().Id("__Macro1");
    const auto internal = [](std::int32_t inSlot, std::int32_t inIndex) {
        return static_cast<std::int32_t>(kFlag | static_cast<std::uint32_t>(inSlot * 1000000 + inIndex));
    };
    const struct
    {
        const char* mVersion;
        std::uint32_t mPart1;
        std::uint32_t mPart2;
        std::int32_t mStored;
        std::int32_t mExpected;
    } cases[] = {
        // before 5.2.0 with part instrument 22: old slot numbering, then its macros
        {"5.1.9", 22, 0, 61181, 1000000 + macro1 + 1},
        {"5.1.9", 25, 22, 61181, 1001181},
        {"5.2.0", 22, 0, 1001182, 1001182},
        // the old macro ids of instrument 22 of either kind
        {"5.1.9", 22, 0, internal(1, 1181), 1000000 + macro1 + 1},
        // before 5.8.5: internal 142..145 of the listed instruments
        {"5.8.4", 0, 71, internal(2, 143), 2000000 + macro1 + 1},
        {"5.8.4", 101, 0, internal(1, 145), 1000000 + macro1 + 3},
        {"5.8.4", 101, 0, internal(1, 146), internal(1, 146)},
        {"5.8.5", 0, 71, internal(2, 143), internal(2, 143)},
        {"5.8.4", 0, 25, internal(2, 143), internal(2, 143)},
    };
    for (const auto& c : cases)
    {
        Manager m;
        m.mHost.mMulti = true;
        m.mHost.mVersion = c.mVersion;
        m.mHost.mInstrument[1] = c.mPart1;
        m.mHost.mInstrument[2] = c.mPart2;
        m.mHost.Store("Macro1_Mapped0", c.mStored);
        paramstest::LogLines log;
        m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
        const std::int32_t stored = Stored(m, "Macro1_Mapped0");
        // Ids that name no parameter are cleared: what counts is what was tried.
        if (stored == -1)
        {
            EXPECT_EQ(log.Count("Mapped Param Id not found " + std::to_string(c.mExpected)), 1u)
                << c.mVersion << " " << c.mStored << "\n"
                << log.All();
        }
        else
        {
            EXPECT_EQ(stored, c.mExpected) << c.mVersion << " " << c.mStored;
        }
    }
}

TEST(MacroSlotDefaults, ABrokenRangeLoadsItsTargetFromItsMinimum)
{
    Manager m;
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Macro1"), m.mHost.Id("Cutoff"), 0));
    const float min = 0.2f;
    for (const float max : {0.9f, 1.5f})
    {
        m.mHost.Set("Macro1_Min0", min);
        m.mHost.Set("Macro1_Max0", max);
        m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
        const auto base = m.mMgr.FindBaseValue(m.mHost.Id("Cutoff"));
        ASSERT_TRUE(base.has_value());
        // A sound range derives the base from the target's value and the macro.
        if (max > 1.0f)
        {
            EXPECT_FLOAT_EQ(*base, min);
        }
        else
        {
            EXPECT_NE(*base, min);
        }
    }
}

// -- Default macros -------------------------------------------------------------------------------------

// The main slot's first knob drives Macro1; in part 1 the same knob drives the
// part's "Level": the default macro of part 1 maps that.
struct PartKnobs : PartsManager
{
    PartKnobs()
    {
        mMgr.SelectSlot(0); // as at the end of a preset load
        mHost.Store("__HW_Mapped__0", mHost.Id("Macro1"));
        mHost.Store("__HW_Mapped__0", mHost.Id("Level"), 1);
        mHost.Store("__HW_Mapped__1", mHost.Id("Macro2"));
        mHost.Store("__HW_Mapped__1", mHost.Id("Cutoff"), 1);
        mHost.Store("Macro2_Mapped0", mHost.Id("Switch"));
    }
    std::string Name(int inMacro) const
    {
        const auto it = mHost.mTexts.find(mHost.Id("Macro" + std::to_string(inMacro) + " Name"));
        return it != mHost.mTexts.end() ? std::string(it->second.c_str()) : std::string();
    }
};

TEST(MacroDefaults, PartsMapWhatTheirKnobsDrive)
{
    PartKnobs m;
    EXPECT_EQ(m.mMgr.FindHardwareDefaultTarget(0), -1); // the main slot's knob drives the macro itself
    ASSERT_TRUE(m.mMgr.GenerateDefaultMacros(0));
    // Macro1 mapped nothing: it takes part 1's target and its default name.
    EXPECT_EQ(m.mMgr.GetMacroTargets(0), std::vector<std::int32_t>{1000000 + m.mHost.Id("Level")});
    EXPECT_EQ(m.Name(1), "Brightness");
    // Macro2 already mapped something and is left alone; Macro3 has no knob.
    EXPECT_EQ(m.mMgr.GetMacroTargets(1), std::vector<std::int32_t>{m.mHost.Id("Switch")});
    EXPECT_EQ(m.Name(2), "");
    EXPECT_TRUE(m.mMgr.GetMacroTargets(2).empty());
    EXPECT_EQ(m.Name(3), "Time");
    EXPECT_EQ(m.Name(4), "Movement");
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 0);

    // Part 1 regenerates every macro, mapped or not, and renames it.
    ASSERT_TRUE(m.mMgr.GenerateDefaultMacros(1, 1));
    EXPECT_EQ(m.mMgr.GetMacroTargets(1),
              (std::vector<std::int32_t>{m.mHost.Id("Switch"), 1000000 + m.mHost.Id("Cutoff")}));
    EXPECT_EQ(m.Name(2), "Timbre");
    // A reload reads the names back into the tables.
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    EXPECT_EQ(m.mMgr.GetSlot(0).mMacroNames, (std::vector<std::string>{"Brightness", "Timbre", "Time", "Movement"}));

    paramstest::LogLines log;
    EXPECT_FALSE(m.mMgr.GenerateDefaultMacros(1, 4));
    EXPECT_EQ(log.Count("Trying to generate macro at 4"), 1u) << log.All();
}

// Macro defaults put back: a macro the instrument gives no default loses the
// name it held, like one whose default has no name.
TEST(MacroDefaults, AMacroWithoutADefaultLosesTheNameItHeld)
{
    Manager m; // the instrument's defaults name Macro1 only ("Brightness")
    const std::string old = "Old name";
    for (int k = 1; k <= 2; ++k)
        m.mHost.SetDataValue(2, m.mHost.Id("Macro" + std::to_string(k) + " Name"), old.data(), old.size());
    m.mMgr.LoadCurrentSlot(2, false, true, false, 0);
    const auto name = [&m](int inMacro) {
        const auto it = m.mHost.mTexts.find(m.mHost.Id("Macro" + std::to_string(inMacro) + " Name"));
        return it != m.mHost.mTexts.end() ? std::string(it->second.c_str()) : std::string("(none)");
    };
    EXPECT_EQ(name(1), "Brightness");
    EXPECT_EQ(name(2), "");
}

// The defaults put back are those of the instrument the current preset gives
// the slot, not of the one the slot holds, even where the preset names
// instrument 0; without a preset, the held one.
TEST(MacroDefaults, TheDefaultsAreThoseOfThePresetsInstrument)
{
    struct Case
    {
        bool mHasPreset;
        std::int32_t mPresetInstrument;
        const char* mName; // Macro1's name after the load
    };
    for (const Case& c :
         {Case{false, 0, "Brightness"}, Case{true, 0, ""}, Case{true, 25, "Brightness"}, Case{true, 2, ""}})
    {
        Manager m;
        m.mHost.mHasPreset = c.mHasPreset;
        m.mHost.mPreset.mId.mInstrumentId = c.mPresetInstrument;
        m.mMgr.LoadCurrentSlot(2, false, true, false, 0);
        const auto it = m.mHost.mTexts.find(m.mHost.Id("Macro1 Name"));
        ASSERT_NE(it, m.mHost.mTexts.end()) << c.mPresetInstrument;
        EXPECT_EQ(std::string(it->second.c_str()), c.mName) << c.mPresetInstrument;
    }
}

TEST(MacroDefaults, NamesBeyondTheFourDefaults)
{
    const char* expected[] = {"Brightness", "Timbre", "Time", "Movement", "Macro 5", "Macro 12"};
    const std::size_t indexes[] = {0, 1, 2, 3, 4, 11};
    for (std::size_t k = 0; k < std::size(indexes); ++k)
        EXPECT_EQ(ParamMappingMgr::DefaultMacroName(indexes[k]), expected[k]);
}

TEST(MacroDefaults, RepairMapsAgainRangesNoBaseAndAmountCanGive)
{
    Manager m;
    const std::int32_t macro = m.mHost.Id("Macro1");
    m.mHost.Set("Cutoff", 0.3f);
    ASSERT_TRUE(m.mMgr.SetMapping(macro, m.mHost.Id("Cutoff"), 0));
    ASSERT_TRUE(m.mMgr.SetMapping(macro, m.mHost.Id("Level"), 1));
    {
        paramstest::LogLines log;
        EXPECT_FALSE(m.mMgr.UnmapRemapParam(0, 0));
        EXPECT_EQ(log.Count("No changes."), 1u) << log.All();
    }
    // A base of 0.8 driven up by a whole range ends past 1: a sound range,
    // kept with its curve (a remap would flatten it and take the base away).
    m.mHost.Set("Macro1_Min1", 0.8f);
    m.mHost.Set("Macro1_Max1", 1.8f);
    m.mHost.Set("Macro1_EnvY1_1", 0.6f);
    {
        paramstest::LogLines log;
        EXPECT_FALSE(m.mMgr.UnmapRemapParam(0, 0));
        EXPECT_EQ(log.Count("Unmap - remap"), 0u) << log.All();
        EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Min1"), 0.8f);
        EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Max1"), 1.8f);
        EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_EnvY1_1"), 0.6f);
    }
    m.mHost.Set("Macro1_Min1", -0.25f);
    m.mHost.Set("Macro1_Max0", 1.5f);
    const float level = m.mHost.Get("Level");
    paramstest::LogLines log;
    EXPECT_TRUE(m.mMgr.UnmapRemapParam(0, 0));
    EXPECT_EQ(log.Count("Unmap - remap parameter at idx 0"), 1u) << log.All();
    EXPECT_EQ(log.Count("Unmap - remap parameter at idx 1"), 1u) << log.All();
    EXPECT_EQ(log.Count("Reset the macro value (to force update of slot 0 parameter) to "), 1u) << log.All();
    EXPECT_EQ(log.Count("Invalid fix"), 0u) << log.All();
    // Mapped again in place, with fresh ranges, the targets where they were.
    EXPECT_EQ(Stored(m, "Macro1_Mapped0"), m.mHost.Id("Cutoff"));
    EXPECT_EQ(Stored(m, "Macro1_Mapped1"), m.mHost.Id("Level"));
    EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Min1"), 0.0f);
    EXPECT_FLOAT_EQ(m.mHost.Get("Macro1_Max0"), 1.0f);
    EXPECT_NEAR(m.mHost.Get("Cutoff"), 0.3f, 1e-6);
    EXPECT_NEAR(m.mHost.Get("Level"), level, 1e-6);
    // An empty part has nothing to repair.
    EXPECT_FALSE(m.mMgr.UnmapRemapParam(2, 0));
}

// -- Middle points of a mapping envelope ----------------------------------------------------------------

TEST(MacroEnvelopePoint, APointOnTheCurveChangesNothingAnOtherOneIsInserted)
{
    Manager m;
    auto id = [&](const std::string& inName) { return m.mHost.Id(inName); };
    // The first storage slot's own envelope (two positions), and one of three
    // positions made of the first two slots' parameters, so that it can grow.
    MappingEnvelope two;
    two.mPointCountParam = id("Macro1_EnvCount0");
    two.mX = {id("Macro1_EnvX0_0"), id("Macro1_EnvX1_0")};
    two.mY = {id("Macro1_EnvY0_0"), id("Macro1_EnvY1_0")};
    MappingEnvelope three;
    three.mPointCountParam = id("Macro1_Amount0");
    three.mX = {id("Macro1_EnvX0_0"), id("Macro1_EnvX1_0"), id("Macro1_EnvX0_1")};
    three.mY = {id("Macro1_EnvY0_0"), id("Macro1_EnvY1_0"), id("Macro1_EnvY0_1")};

    // Positions start at 0, 1 (and 0); the values are given per case.
    const float third = 1.f / 3.f;
    const struct
    {
        const char* mWhat;
        const MappingEnvelope* mEnvelope;
        float mCount;
        std::vector<float> mYBefore;
        float mX, mY;
        bool mInserted;
        std::vector<float> mXAfter, mYAfter;
        float mCountAfter;
    } cases[] = {
        {"on the straight line", &two, .5f, {0.f, 1.f}, .5f, .5f, false, {0.f, 1.f}, {0.f, 1.f}, .5f},
        {"on a flat segment", &two, .5f, {.3f, .3f}, .7f, .3f, false, {0.f, 1.f}, {.3f, .3f}, .5f},
        // Two positions cannot grow a segment: the end point moves. Three do.
        {"off the line, two positions", &two, .5f, {0.f, 1.f}, .5f, .8f, true, {0.f, .5f}, {0.f, .8f}, .5f},
        {"grows", &three, third, {0.f, 1.f, 0.f}, .25f, .75f, true, {0.f, .25f, 1.f}, {0.f, .75f, 1.f}, 2 * third},
        {"no segment in use", &three, 0.f, {0.f, 1.f, 0.f}, .25f, .75f, true, {0.f, .25f, 0.f}, {0.f, .75f, 0.f}, 0.f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const MappingEnvelope& envelope = *c.mEnvelope;
        m.mHost.mFloats[envelope.mPointCountParam] = c.mCount;
        for (std::size_t k = 0; k < envelope.mX.size(); ++k)
        {
            m.mHost.mFloats[envelope.mX[k]] = k == 1 ? 1.f : 0.f;
            m.mHost.mFloats[envelope.mY[k]] = c.mYBefore[k];
        }
        EXPECT_EQ(m.mMgr.InsertEnvelopePoint(envelope, c.mX, c.mY), c.mInserted);
        for (std::size_t k = 0; k < envelope.mX.size(); ++k)
        {
            EXPECT_FLOAT_EQ(m.mHost.GetFloatValue(envelope.mX[k]), c.mXAfter[k]) << "position " << k;
            EXPECT_FLOAT_EQ(m.mHost.GetFloatValue(envelope.mY[k]), c.mYAfter[k]) << "value " << k;
        }
        EXPECT_FLOAT_EQ(m.mHost.GetFloatValue(envelope.mPointCountParam), c.mCountAfter);
    }

    // An envelope with fewer values than positions is refused, not read past its end.
    MappingEnvelope broken = three;
    broken.mY.pop_back();
    EXPECT_THROW(m.mMgr.InsertEnvelopePoint(broken, 0.25f, 0.75f), std::exception);
}
