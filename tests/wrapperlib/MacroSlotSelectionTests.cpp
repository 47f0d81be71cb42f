// Which slots a preset load reloads and what they take from the defaults, the
// edited slot and the browser and hardware that follow it, the controls that
// show what drives something in the mapping assign mode, and the names a
// mapping shows.
#include "macros_test_support.h"

#include "Preset/PresetData.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace macrotest;
using Vorlake::JuceVorlakeLib::EncodeMappingValue;
using Vorlake::JuceVorlakeLib::PresetDataId;

namespace
{

bool Called(const FakeHost& inHost, const std::string& inCall)
{
    return std::find(inHost.mCalls.begin(), inHost.mCalls.end(), inCall) != inHost.mCalls.end();
}

struct Parts : PartsManager
{
    // The current preset: its main instrument and its parts' (0: an empty part).
    void Preset(std::int32_t inMain, std::vector<std::int32_t> inParts)
    {
        mHost.mHasPreset = true;
        mHost.mMulti = inMain == 1 || inMain == 60;
        mHost.mPreset.mId.mInstrumentId = inMain;
        mHost.mPreset.mId.mMode = mHost.mMulti ? PresetDataId::eMode_Multi : PresetDataId::eMode_Single;
        mHost.mPreset.mSlotIds.clear();
        for (const std::int32_t part : inParts)
        {
            PresetDataId id;
            id.mInstrumentId = part;
            mHost.mPreset.mSlotIds.push_back(id);
        }
        mHost.mPreset.mId.mInstrumentPart1 = inParts.size() > 0 ? inParts[0] : 0;
        mHost.mPreset.mId.mInstrumentPart2 = inParts.size() > 1 ? inParts[1] : 0;
    }
    std::string MacroName(int inMacro) const
    {
        const auto it = mHost.mTexts.find(mHost.Id("Macro" + std::to_string(inMacro) + " Name"));
        return it != mHost.mTexts.end() ? std::string(it->second.c_str()) : std::string();
    }
};

} // namespace

TEST(MacroSlotSelection, ThePresetsPartsDecideTheEditedSlotAndTheDefaults)
{
    struct Case
    {
        const char* mWhat;
        std::int32_t mMain;
        std::vector<std::int32_t> mParts;
        std::int32_t mRequested;
        std::int32_t mEdited;
        bool mGenerates;
    };
    const Case cases[] = {
        {"single preset, main slot", 25, {}, 0, 0, false},
        // A part asked of a single preset gets the default macros of that part.
        {"single preset, part 1 asked", 25, {}, 1, 0, true},
        {"multi preset, empty part 1 asked", 60, {0, 25}, 1, 2, false},
        {"multi preset, part 1 alone", 60, {25, 0}, 0, 1, false},
        {"multi preset, part 2 alone", 1, {0, 25}, 0, 2, false},
    };
    for (const Case& c : cases)
    {
        Parts m;
        m.Preset(c.mMain, c.mParts);
        m.mHost.mTexts.clear();
        m.mHost.mCalls.clear();
        m.mMgr.SelectSlot(c.mRequested);
        EXPECT_EQ(m.mMgr.GetCurrentSlot(), c.mEdited) << c.mWhat;
        EXPECT_EQ(m.mMgr.GetLoadingSlot(), c.mEdited) << c.mWhat;
        // The tab and the browser follow the edited slot.
        EXPECT_NEAR(m.mHost.Get("MapControllerTab"), static_cast<float>(c.mEdited) * 0.33333334f, 1e-6f) << c.mWhat;
        EXPECT_TRUE(Called(m.mHost, "browser part " + std::to_string(c.mEdited))) << c.mWhat;
        EXPECT_EQ(m.MacroName(1) == "Brightness", c.mGenerates) << c.mWhat << ": " << m.MacroName(1);
    }
}

// A selection asked during a modal operation (busy) waits for its end, and is
// then made: the last one asked wins.
TEST(MacroSlotSelection, ASelectionAskedWhileBusyIsMadeWhenTheBusySpellEnds)
{
    // A multi preset with part 1 alone edits part 1; a preset loaded during a
    // modal operation has part 2 alone: its selection waits for the end.
    Parts m;
    m.Preset(60, {25, 0});
    m.mMgr.SelectSlot(0);
    ASSERT_EQ(m.mMgr.GetCurrentSlot(), 1);
    m.mMgr.SetBusy(true);
    m.Preset(60, {0, 25});
    m.mMgr.SelectSlot(0);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 1) << "nothing is selected while busy";
    m.mHost.mCalls.clear();
    m.mMgr.SetBusy(false);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 2);
    EXPECT_TRUE(Called(m.mHost, "browser part 2"));
    // Once made, it is not made again at the next end of a busy spell.
    m.Preset(60, {25, 0});
    m.mMgr.SetBusy(true);
    m.mMgr.SetBusy(false);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 2);
}

TEST(MacroSlotSelection, WhatASlotLoadTakesFromTheDefaults)
{
    struct Case
    {
        const char* mWhat;
        bool mFactory;
        bool mFromState;
        std::int32_t mMain;
        bool mConverted;
        std::int32_t mRequested;
        std::int32_t mSlot;
        bool mMacroData;
        bool mKnobData;
        ParamMappingMgr::SlotLoading mExpected;
    };
    const Case cases[] = {
        {"user preset", false, false, 25, false, 0, 0, false, false, {true, true, true}},
        {"factory preset", true, false, 25, false, 0, 0, false, false, {true, true, false}},
        {"restored project with macros", false, true, 25, false, 0, 0, true, false, {true, false, false}},
        // Knobs of its own and no macros: a restored part keeps both as they are.
        {"restored part with knobs", false, true, 25, false, 0, 1, false, true, {false, false, false}},
        {"multi preset, the other part", false, false, 60, false, 1, 2, false, false, {false, false, true}},
        {"multi preset, main slot", false, false, 60, false, 1, 0, false, false, {false, false, true}},
        {"converted multi preset, main slot", false, false, 60, true, 1, 0, false, false, {true, true, true}},
        {"multi preset, the part asked", false, false, 60, false, 1, 1, false, false, {true, true, true}},
    };
    for (const Case& c : cases)
    {
        Parts m;
        m.Preset(c.mMain, {25, 25});
        m.mHost.mPreset.mId.mFactory = c.mFactory;
        m.mHost.mPreset.mId.mSlotFlagA = c.mConverted;
        m.mHost.mFromState = c.mFromState;
        const std::string prefix = c.mSlot == 0 ? std::string() : "_Slot" + std::to_string(c.mSlot) + "_";
        if (c.mMacroData)
            m.mHost.mPreset.mData.Write()[prefix + "Macro2_Mapped3"] = EncodeMappingValue(7);
        if (c.mKnobData)
            m.mHost.mPreset.mData.Write()[prefix + "__HW_Mapped__2"] = EncodeMappingValue(1);
        bool carried = false;
        const ParamMappingMgr::SlotLoading loading = m.mMgr.DecideSlotLoading(c.mRequested, c.mSlot, carried);
        EXPECT_EQ(loading.mHardwareDefaults, c.mExpected.mHardwareDefaults) << c.mWhat;
        EXPECT_EQ(loading.mMacroDefaults, c.mExpected.mMacroDefaults) << c.mWhat;
        EXPECT_EQ(loading.mPartialHardwareDefaults, c.mExpected.mPartialHardwareDefaults) << c.mWhat;
        EXPECT_EQ(carried, c.mMacroData) << c.mWhat;
    }
}

TEST(MacroSlotSelection, APresetsValuesTellWhetherItCarriesMacrosOrKnobs)
{
    Vorlake::JuceVorlakeLib::PresetData preset;
    EXPECT_FALSE(ParamMappingMgr::PresetHasMacroData(preset, 0));
    preset.mData.Write()["Macro1_Mapped2"] = EncodeMappingValue(-1);
    preset.mData.Write()["__HW_Mapped__0"] = EncodeMappingValue(4);
    EXPECT_FALSE(ParamMappingMgr::PresetHasMacroData(preset, 0)) << "an empty storage maps nothing";
    EXPECT_FALSE(ParamMappingMgr::PresetHasHardwareData(preset, 0)) << "the main slot's knobs never count";
    preset.mValues.Write()["_Slot2___Macro3"] = 0.25f;
    EXPECT_TRUE(ParamMappingMgr::PresetHasMacroData(preset, 2)) << "a macro knob turned up";
    EXPECT_FALSE(ParamMappingMgr::PresetHasMacroData(preset, 1));
    preset.mData.Write()["_Slot1_Macro4_Mapped32"] = EncodeMappingValue(12);
    EXPECT_TRUE(ParamMappingMgr::PresetHasMacroData(preset, 1));
    // A macro's first storage slot is data as much as its others.
    preset.mData.Write()["Macro1_Mapped0"] = EncodeMappingValue(9);
    EXPECT_TRUE(ParamMappingMgr::PresetHasMacroData(preset, 0));
    preset.mData.Write()["_Slot2___HW_Mapped__19"] = EncodeMappingValue(3);
    EXPECT_TRUE(ParamMappingMgr::PresetHasHardwareData(preset, 2));
    EXPECT_FALSE(ParamMappingMgr::PresetHasHardwareData(preset, 1));
}

// The edited part switched from the editor's tab: the browser and the
// hardware follow; a load under way reloads the tables itself when it ends.
TEST(MacroSlotSelection, TheTabSwitchTellsTheBrowserAndTheHardware)
{
    for (const bool loading : {false, true})
    {
        Parts m;
        m.mMgr.SelectSlot(0);
        m.mHost.Store("Macro1_Mapped0", m.mHost.Id("Level"), 1);
        m.mHost.mLoadingPreset = loading;
        m.mHost.mCalls.clear();
        m.mHost.mDisplayTexts.clear();
        m.mHost.SetFloatValue(2, m.mHost.Id("MapControllerTab"), 0.5f);
        EXPECT_EQ(m.mMgr.GetCurrentSlot(), 1);
        EXPECT_TRUE(Called(m.mHost, "browser part 1"));
        EXPECT_TRUE(Called(m.mHost, "hardware part"));
        EXPECT_EQ(m.mHost.mDisplayTexts.empty(), loading) << "the part's tables loaded: " << !loading;
    }
}

TEST(MacroSlotSelection, APartButtonSwitchesOnlyWhereTheBrowserLetsIt)
{
    for (const bool allowed : {true, false})
    {
        Parts m;
        m.mMgr.SelectSlot(0);
        m.mHost.mBrowserAllowsSwitch = allowed;
        m.mMgr.SelectHardwareSlot(0, 1);
        EXPECT_EQ(m.mMgr.GetCurrentSlot(), allowed ? 1 : 0);
        EXPECT_NEAR(m.mHost.Get("MapControllerTab"), allowed ? 0.5f : 0.0f, 1e-6f);
    }
    // Without a browser the editor still switches parts; the log says why
    // the browser did not follow.
    Parts m;
    m.mHost.mBrowser = false;
    paramstest::LogLines log;
    m.mHost.SetFloatValue(2, m.mHost.Id("MapControllerTab"), 1.0f);
    EXPECT_EQ(m.mMgr.GetCurrentSlot(), 2);
    EXPECT_EQ(log.Count("The preset Browser Controller hasn't been created yet"), 1u);
}

namespace
{
struct OverlayControl : IMappedControl
{
    void ShowMappingOverlay(bool inShow) override { mShown.push_back(inShow); }
    bool AlwaysShowsMappingOverlay() const override { return mAlways; }
    std::vector<bool> mShown;
    bool mAlways = false;
};
} // namespace

// The controls of parameters that own mappings (macros, knobs) show their
// overlay while the mapping assign mode is on; a control that always shows
// it keeps it.
TEST(MacroSlotSelection, OwnersOfMappingsShowTheirOverlayInAssignMode)
{
    Manager m;
    ASSERT_TRUE(m.mMgr.SetMapping(m.mHost.Id("Macro1"), m.mHost.Id("Cutoff"), 0));
    OverlayControl macro;
    OverlayControl always;
    always.mAlways = true;
    m.mMgr.RegisterMappedControl(m.mHost.Id("Macro1"), macro);
    m.mMgr.RegisterMappedControl(m.mHost.Id("Knob1"), always);
    // ParamChangedNotification is what the "MapAssignModeOn" parameter sends.
    const auto notify = [&](float inValue) {
        const ParamValue value(inValue);
        m.mMgr.ParamChangedNotification(static_cast<std::uint32_t>(m.mHost.Id("MapAssignModeOn")), &value, 11);
    };
    notify(1.0f);
    EXPECT_TRUE(m.mMgr.IsMappingModeOn());
    notify(0.0f);
    EXPECT_EQ(macro.mShown, (std::vector<bool>{true, false}));
    // Shown from its registration on, whatever the mode.
    EXPECT_EQ(always.mShown, (std::vector<bool>{true, true, true}));
    // Gone controls hear nothing more.
    m.mMgr.UnregisterMappedControl(m.mHost.Id("Macro1"), macro);
    notify(1.0f);
    EXPECT_EQ(macro.mShown.size(), 2u);
}

// A mapping names its target as the instrument does: another parameter's
// value, a name that holds at a switch's step, a knob the name of what it
// drives, a macro its user name; an empty slot no name at all.
TEST(MacroSlotSelection, MappingsShowTheInstrumentsOwnNames)
{
    Manager m({2, 5}, R"(<rootnode>
        <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/><dest name="Cutoff"/></param>
        <defaultmappingmacro name="Defaults">
          <macro name="Brightness">
            <dest name="Cutoff"/>
            <names name="Level" display_param_name="Macro2 Name"/>
            <display param="Cutoff" display_name="Filter Cutoff" cond_param="Switch" cond_discrete_value="1"/>
            <names name="Switch2" display_param_name="Gone Name"/>
            <display param="Switch2" display_name="Second"/>
          </macro>
        </defaultmappingmacro>
      </rootnode>)");
    FakeHost& host = m.mHost;
    const auto text = [&](const char* inParam, const std::string& inText) {
        std::string bytes = inText;
        bytes.resize(32, '\0');
        host.SetDataValue(2, host.Id(inParam), bytes.data(), bytes.size());
    };
    text("Macro2 Name", "Drive");
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Level"), false), "Drive");
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Cutoff"), false), "Cutoff");
    host.Set("Switch", 1.0f);
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Cutoff"), false), "Filter Cutoff");
    // A names pair that matches decides, also when its name parameter is
    // missing: the display list is not asked, the parameter keeps its own name.
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Switch2"), false), "Switch2");
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(-1, true), "");
    // A free knob has no name; one that drives a macro reads as the macro's user name.
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Knob2"), false), "");
    host.Store("__HW_Mapped__1", host.Id("Macro1"));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    text("Macro1 Name", "Warmth");
    m.mMgr.OnMacroNameParamChanged(host.Id("Macro1 Name"));
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Macro1"), false), "Warmth");
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Knob2"), true), "Warmth");

    // A name changed while an editor is being built is taken once the build
    // ends and the names are read again.
    m.mMgr.SetGuiLoading(true);
    text("Macro1 Name", "Grit");
    m.mMgr.OnMacroNameParamChanged(host.Id("Macro1 Name"));
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Macro1"), false), "Warmth") << "dropped during the build";
    m.mMgr.SetGuiLoading(false);
    m.mMgr.RefreshMacroNames();
    m.mMgr.RefreshMappedLabels();
    EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Macro1"), false), "Grit");
}

// A name taken from a list parameter is the item its value selects, the same
// item as the edited macro's own index: 0.2 of four items is the first.
TEST(MacroSlotSelection, ANameFromAListParameterIsTheItemItsValueSelects)
{
    Manager m({4, 5}, R"(<rootnode>
        <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/><dest name="Cutoff"/></param>
        <defaultmappingmacro name="Defaults">
          <macro name="Brightness"><names name="Level" display_param_name="Macro Edited"/></macro>
        </defaultmappingmacro>
      </rootnode>)");
    FakeHost& host = m.mHost;
    for (const auto& [value, item] :
         std::vector<std::pair<float, int>>{{0.0f, 0}, {0.2f, 0}, {0.3f, 1}, {0.74f, 2}, {0.75f, 3}, {1.0f, 3}})
    {
        host.Set("Macro Edited", value);
        EXPECT_EQ(m.mMgr.GetEditedMacroIndex(), item) << value;
        EXPECT_EQ(m.mMgr.GetMappedParamDisplayName(host.Id("Level"), false), "Macro " + std::to_string(item + 1))
            << value;
    }
}

// A default macro may take its name from what another parameter holds, and a
// macro without a first destination starts at rest: a declared one, and one
// the mapping file declares no default for (the third). The load and the
// slot's initialisation are timed.
TEST(MacroSlotSelection, DefaultMacrosTakeTheirShownNameAndRestWithoutADestination)
{
    paramstest::LogLines log;
    CLog::GetInstance()->SetCategoryLevel("timing", kLogInfo);
    Manager m({3, 5}, R"(<rootnode>
        <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/></param>
        <defaultmappingmacro name="Defaults">
          <macro name="Brightness" display_param_name="Switch"><dest name="Cutoff"/></macro>
          <macro name="Idle"/>
        </defaultmappingmacro>
      </rootnode>)");
    FakeHost& host = m.mHost;
    host.Set("Switch", 1.0f);
    host.Set("Macro2", 0.7f);
    host.Set("Macro3", 0.6f);
    m.mMgr.LoadCurrentSlot(2, false, true, false, 0);
    const auto name = [&](const char* inParam) { return std::string(host.mTexts[host.Id(inParam)].c_str()); };
    EXPECT_EQ(name("Macro1 Name"), "On");
    EXPECT_EQ(host.GetIntData(host.Id("Macro2_Mapped0")), -1);
    EXPECT_FLOAT_EQ(host.Get("Macro2"), 0.0f);
    EXPECT_EQ(host.GetIntData(host.Id("Macro3_Mapped0")), -1);
    EXPECT_FLOAT_EQ(host.Get("Macro3"), 0.0f) << "an undeclared macro keeps no old position";
    EXPECT_EQ(log.Count("ParamMappingMgr::InitializeSlot"), 1u);
    EXPECT_EQ(log.Count("LoadCurrentSlot 0 Mappings (0) and macros (1)"), 1u);
}

// A part's macro storage counts within the part: a single preset loaded into
// a part brings its mappings as the indexes it had in the main slot, and they
// must drive the part's own parameters, never the main slot's.
TEST(MacroSlotSelection, APartsMacrosDriveThePartsOwnParameters)
{
    Parts m;
    FakeHost& host = m.mHost;
    m.Preset(60, {25, 0});
    host.Set("Level", 0.2f, 0);
    host.Set("Level", 0.9f, 1);
    // The index of "Level" as the main slot's storage holds it, in the
    // storage and in the preset record (which keeps the defaults away).
    host.Store("Macro1_Mapped0", host.Id("Level"), 1);
    host.mPreset.mData.Write()["_Slot1_Macro1_Mapped0"] = EncodeMappingValue(host.Id("Level"));
    const long writesBefore = host.mWrites;
    const std::map<std::int32_t, float> mainBefore = [&] {
        std::map<std::int32_t, float> values;
        for (const auto& [id, value] : host.mFloats)
            if (id >= 0 && id < 1000000)
                values[id] = value;
        return values;
    }();
    m.mMgr.SelectSlot(0);
    ASSERT_EQ(m.mMgr.GetLoadingSlot(), 1);
    ASSERT_GT(host.mWrites, writesBefore) << "the part was loaded";
    std::int32_t target = -1;
    ASSERT_TRUE(m.mMgr.GetMappingTarget(host.Id("Macro1", 1), target, 0));
    EXPECT_EQ(target, host.Id("Level", 1));
    for (const auto& [id, value] : mainBefore)
        EXPECT_EQ(host.mFloats[id], value) << "main slot parameter " << id;
    EXPECT_FLOAT_EQ(host.Get("Level", 1), 0.9f);
    // A mapping made on the part is stored the same way.
    ASSERT_TRUE(m.mMgr.SetMapping(host.Id("Macro1", 1), host.Id("Cutoff", 1), 1));
    EXPECT_EQ(host.GetIntData(host.Id("Macro1_Mapped1", 1)), host.Id("Cutoff"));
    ASSERT_TRUE(m.mMgr.GetMappingTarget(host.Id("Macro1", 1), target, 1));
    EXPECT_EQ(target, host.Id("Cutoff", 1));
}

// A default macro mapping onto a parameter another macro already drives
// takes it away from that macro as an unmapping would: the message, the
// other macro's slot emptied with its companions at rest, and one target
// left with one owner.
TEST(MacroSlotSelection, ADefaultTakesASharedTargetFromTheOtherMacro)
{
    Manager m({2, 5});
    FakeHost& host = m.mHost;
    host.Set("Cutoff", 0.4f);
    host.Store("Macro2_Mapped1", host.Id("Cutoff"));
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0);
    host.Set("Macro2_Min1", 0.2f);
    host.Set("Macro2_Max1", 0.3f);
    paramstest::LogLines log;
    m.mMgr.LoadCurrentSlot(2, false, false, false, 0, 0);
    EXPECT_EQ(log.Count("Safety handling of parameters shared between multiple macros"), 1u) << log.All();
    EXPECT_EQ(host.GetIntData(host.Id("Macro2_Mapped1")), -1);
    EXPECT_FLOAT_EQ(host.Get("Macro2_Min1"), 0.0f) << "the released slot's range is at rest";
    EXPECT_FLOAT_EQ(host.Get("Macro2_Max1"), 1.0f);
    EXPECT_EQ(host.GetIntData(host.Id("Macro1_Mapped0")), host.Id("Cutoff"));
    EXPECT_EQ(m.mMgr.GetOwnersOfTarget(host.Id("Cutoff")), (std::vector<std::int32_t>{host.Id("Macro1")}));
}

// Defaults written by a slot load reach the processing side's copy of the
// values its mapping computations start from: a knob takes its new target's
// value, a macro its value aligned with its new target.
TEST(MacroSlotSelection, DefaultsTellTheProcessingSideWhereTheOwnersStand)
{
    Manager m({2, 5});
    FakeHost& host = m.mHost;
    host.Set("Level", 0.35f);
    host.Set("Cutoff", 0.8f);
    m.mMgr.LoadCurrentSlot(2, true, true, false, 0);
    ASSERT_EQ(host.GetIntData(host.Id("__HW_Mapped__0")), host.Id("Level"));
    ASSERT_EQ(host.mMirror.count(host.Id("Knob1")), 1u);
    EXPECT_FLOAT_EQ(host.mMirror[host.Id("Knob1")], 0.35f);
    ASSERT_EQ(host.mMirror.count(host.Id("Macro1")), 1u);
    EXPECT_FLOAT_EQ(host.mMirror[host.Id("Macro1")], host.Get("Macro1"));
}
