// The formant, phaser, morphing, surgical, two-type and filter-bank response
// screens: responses at known points, role-driven state and the mode slots
// that exist only while the mode role is unbound.
#include "WidgetTestSupport.h"

#include "widgets/filterScreen/FilterFamilyScreens.h"
#include "widgets/filterScreen/MultiModeBiquadScreen.h"

#include "basictools/Exception.h"

#include <cmath>

namespace
{
using namespace widgettest;
using Vorlake::MappingTools::kMappingLinear;
using Vorlake::MappingTools::ParamMapping;

// The parameters live in the fixture's model, so a second screen built in the same test starts
// from the values the first part left. A test builds a screen, moves parameters with Set() and
// reads the curve at single frequencies with At() or IsPeak().
class FilterFamilyTest : public WidgetBuildTest
{
protected:
    FilterFamilyTest()
    {
        // Cut starts at position 0.05 of a linear 20 to 20000 range, so a screen bound to it has
        // its cutoff at 20 + 0.05 x 19980 = 1019 Hz.
        mModel.SetMapping(mModel.Add({"Cut", "Cut", {}, 0.05f, 0.05f}), ParamMapping(20, 20000, kMappingLinear, 0));
        mModel.SetMapping(mModel.Add({"Res", "Res", {}, 0.0f, 0.0f}), ParamMapping(0, 1, kMappingLinear, 0));
        mModel.Add({"Shift", "Shift", {}, 0.5f, 0.5f});
        mModel.SetMapping(mModel.FindId("Shift"), ParamMapping(0, 2, kMappingLinear, 0));
        mModel.SetMapping(mModel.Add({"Q", "Q", {}, 0.0f, 0.0f}), ParamMapping(1, 10, kMappingLinear, 0));
        for (const char* name : {"Vowel", "Spread", "Width", "Morph"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        // A list parameter with n items puts item i at position i / (n - 1): with the three items
        // of Order, 0.5 is index 1, the item "4".
        mModel.Add({"Order", "Order", {"2", "4", "6"}, 0.0f, 0.0f});
        mModel.Add({"Four", "Four", {"a", "b", "c", "d"}, 0.0f, 0.0f});
        mModel.Add({"Three", "Three", {"a", "b", "c"}, 0.0f, 0.0f});
        mModel.Add({"Seven", "Seven", {"a", "b", "c", "d", "e", "f", "g"}, 0.0f, 0.0f});
    }
    // A screen with cutoff (1 kHz) and resonance plus the given role bindings.
    template <typename T>
    T& Screen(const std::string& inTag, const std::vector<std::pair<const char*, const char*>>& inRoles = {})
    {
        std::string params = R"(<multiple_params param="Cut" title="Cutoff"/>
                                <multiple_params param="Res" title="Resonance"/>)";
        for (const auto& [param, role] : inRoles)
            params += std::string("<multiple_params param=\"") + param + "\" title=\"" + role + "\"/>";
        // A failed build throws instead of asserting: gtest's ASSERT macros return without a
        // value, which a function returning T& cannot do.
        if (!Build("<" + inTag + R"( title="F" x="0" y="0" w="100" h="60">)" + params + "</" + inTag + ">"))
            throw std::runtime_error(Error());
        // The title "F" is the same at every call, so Get finds the screen of the latest build.
        // After a second call the tests use the new reference alone; what they need from the first
        // screen, such as fc, is copied beforehand.
        return Get<T>("F");
    }
    // inValue is the position from 0 to 1, not hertz or a ratio: the parameter's mapping turns it
    // into those.
    void Set(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
    static float At(IFilterScreen& ioScreen, float inFrequency)
    {
        std::vector<float> out(1, 0.0f);
        ioScreen.ComputeResponse({inFrequency}, out);
        return out[0];
    }
    // Compares the response with the points 10 % below and above, for 650 Hz those at 585 and 715
    // Hz. Both comparisons are strict, so a flat curve has no peak.
    static bool IsPeak(IFilterScreen& ioScreen, float inFrequency)
    {
        const float here = At(ioScreen, inFrequency);
        return here > At(ioScreen, inFrequency * 0.9f) && here > At(ioScreen, inFrequency * 1.1f);
    }
};

TEST_F(FilterFamilyTest, FormantPeaksFollowVowelAndShift)
{
    auto& screen = Screen<FormantFilterScreen>(
        "filterscreen_formant", {{"Shift", "FreqShift"}, {"Q", "Q"}, {"Vowel", "Vowel"}, {"Morph", "Q_Cont"}});
    // Shift already starts at 0.5, so it is moved away first: the second call is then a real
    // change of value.
    Set("Shift", 0.25f);
    Set("Shift", 0.5f); // shift 1
    Set("Q", 0.5f);
    EXPECT_TRUE(IsPeak(screen, 650.0f)) << "vowel 0, first formant";
    // The vowel position is the parameter times 4, so 0.625 reads as 2.5.
    Set("Vowel", 2.5f / 4.0f); // halfway between rows 2 and 3: 345 Hz
    EXPECT_FLOAT_EQ(screen.GetVowel(), 2.5f);
    EXPECT_TRUE(IsPeak(screen, 345.0f));
    Set("Shift", 1.0f); // shift 2
    EXPECT_TRUE(IsPeak(screen, 690.0f));
    EXPECT_EQ(screen.GetVerticalDragParamId(), mModel.FindId("Morph"));
    EXPECT_EQ(screen.GetHorizontalDragParamId(), -1) << "unbound FreqShift_Cont drags nothing";
}

TEST_F(FilterFamilyTest, OwnRoleReadsThroughMappingScaledToItsRange)
{
    // A ratio curve (1 at the middle) over 0..2: the screen's copy of the
    // mapping scales it, so the middle reads as a shift of 2, not the bare 1.
    mModel.SetMapping(mModel.Add({"Ratio", "Ratio", {}, 0.5f, 0.5f}),
                      ParamMapping(0, 2, Vorlake::MappingTools::kMappingHarmonic, 2));
    auto& screen =
        Screen<FormantFilterScreen>("filterscreen_formant", {{"Ratio", "FreqShift"}, {"Q", "Q"}, {"Vowel", "Vowel"}});
    Set("Q", 0.5f);
    Set("Ratio", 0.25f);
    Set("Ratio", 0.5f);
    EXPECT_TRUE(IsPeak(screen, 1300.0f)) << "vowel 0, first formant at 650 Hz x 2";
    // Without this check a curve that kept its unshifted formant as well would pass.
    EXPECT_FALSE(IsPeak(screen, 650.0f));
}

TEST_F(FilterFamilyTest, BaseRolesReadThroughMappingsScaledToTheirRanges)
{
    // The cutoff and resonance copies scale like the screens' own roles: ratio
    // curves (1 at the middle) over 0..2 and 0..4000 read 2 and 4000 there.
    mModel.SetMapping(mModel.Add({"RatioRes", "RatioRes", {}, 0.5f, 0.5f}),
                      ParamMapping(0, 2, Vorlake::MappingTools::kMappingHarmonic, 2));
    mModel.SetMapping(mModel.Add({"RatioCut", "RatioCut", {}, 0.5f, 0.5f}),
                      ParamMapping(0, 4000, Vorlake::MappingTools::kMappingHarmonic, 2));
    // Built by hand because Screen() binds Cut and Res to these two roles, and here the ratio
    // parameters have to take them. FAIL returns from the test, so Get never looks into a failed
    // build.
    if (!Build(R"(<filterscreen_phaser title="F" x="0" y="0" w="100" h="60">
                    <multiple_params param="RatioCut" title="Cutoff"/>
                    <multiple_params param="RatioRes" title="Resonance"/></filterscreen_phaser>)"))
        FAIL() << Error();
    auto& screen = Get<PhaserFilterScreen>("F");
    Set("RatioRes", 0.25f);
    Set("RatioRes", 0.5f);
    Set("RatioCut", 0.25f);
    Set("RatioCut", 0.5f);
    EXPECT_FLOAT_EQ(screen.GetResonance(), 2.0f);
    EXPECT_FLOAT_EQ(screen.GetCutoff(), 4000.0f);
}

TEST_F(FilterFamilyTest, PhaserNotchesAndOrderSlot)
{
    auto& screen = Screen<PhaserFilterScreen>("filterscreen_phaser", {{"Order", "Order"}});
    Set("Order", 0.5f); // index 1: four stages, two notches
    EXPECT_EQ(screen.GetOrder(), 4);
    const float fc = screen.GetCutoff();
    EXPECT_NEAR(At(screen, fc * 0.001f), 0.0206f, 1e-3);
    // Four first-order all-pass stages turn the phase by 8 x atan(f / fc). That is 180 degrees at
    // 0.414 fc and 540 degrees at 2.414 fc, where the shifted signal cancels the direct one.
    for (float notch : {std::sqrt(2.0f) - 1.0f, std::sqrt(2.0f) + 1.0f})
        EXPECT_LT(At(screen, fc * notch), -40.0f) << notch;
    // At the cutoff the four stages add up to a whole turn of 360 degrees, so nothing is cancelled
    // between the two notches.
    EXPECT_GT(At(screen, fc), -1.0f);

    // Without the Order role the slot sets the order as given.
    auto& free = Screen<PhaserFilterScreen>("filterscreen_phaser");
    sctest::CallSlot<void(int)>(free, "SetOrder", 0);
    EXPECT_NEAR(At(free, 1234.0f), 0.0206f, 1e-3) << "order 0 is flat";
    // The slot takes the number of stages itself, whereas the Order parameter gives an index into
    // its items: 2 here means two stages, not the third item.
    sctest::CallSlot<void(int)>(free, "SetOrder", 2);
    EXPECT_EQ(free.GetOrder(), 2);
    EXPECT_TRUE(free.IsCurveDirty());
}

TEST_F(FilterFamilyTest, MorphingFilterModes)
{
    auto& screen = Screen<DorritFilterScreen>("filterscreen_dorrit", {{"Morph", "Mode"}});
    struct Case
    {
        float mMode;
        bool mBandPass;
        float mMorph;
    };
    // Position 0.1 lies in the band-pass part. From 0.175 upwards the morph rises linearly to 1,
    // so 0.6 gives (0.6 - 0.175) / 0.825 = 0.5152.
    for (const Case& c :
         {Case{0.1f, true, 0.0f}, Case{0.175f, false, 0.0f}, Case{0.6f, false, 0.5152f}, Case{1.0f, false, 1.0f}})
    {
        Set("Morph", c.mMode);
        EXPECT_EQ(screen.IsBandPass(), c.mBandPass) << c.mMode;
        EXPECT_NEAR(screen.GetMorph(), c.mMorph, 1e-4) << c.mMode;
    }
    const float fc = screen.GetCutoff();
    EXPECT_NEAR(At(screen, fc * 100.0f), 0.0f, 0.01f) << "morph 1 is a high-pass";

    auto& free = Screen<DorritFilterScreen>("filterscreen_dorrit");
    struct Slot
    {
        const char* mName;
        float mRatio;
        float mDb;
    };
    // Low-pass passes the lows, high-pass the highs; the notch cuts at the
    // cutoff with pass bands 6 dB down.
    for (const Slot& s : {Slot{"lp", 0.01f, 0.0f}, Slot{"hp", 100.0f, 0.0f}, Slot{"notch", 0.001f, -6.02f}})
    {
        sctest::CallSlot<void(const std::string&)>(free, "SetMode", s.mName);
        EXPECT_NEAR(At(free, fc * s.mRatio), s.mDb, 0.01f) << s.mName;
    }
    // The loop ended on "notch", so this reads the notch at its centre; another last case would
    // break it.
    EXPECT_LT(At(free, fc), -60.0f);
    sctest::CallSlot<void(const std::string&)>(free, "SetMode", "bp");
    EXPECT_TRUE(free.IsBandPass());
    sctest::CallSlot<void(const std::string&)>(free, "SetMode", "wobble");
    EXPECT_TRUE(free.IsBandPass()) << "unknown names change nothing";
}

TEST_F(FilterFamilyTest, SurgeonRereadsWidthPerModeAndDragsOnlyWidths)
{
    auto& screen = Screen<SurgeonFilterScreen>("filterscreen_surgeon",
                                               {{"Four", "Mode"}, {"Width", "Width"}, {"Spread", "Width_Cont"}});
    EXPECT_EQ(screen.GetVerticalDragParamId(), -1);
    // 100 x log10(0.5) is -30.1 dB, five times the 6.02 dB drop of a halved amplitude.
    EXPECT_NEAR(At(screen, screen.GetCutoff()), 100.0f * std::log10(0.5f), 1e-3);
    Set("Width", 0.5f);
    Set("Four", 2.0f / 3.0f); // notch
    EXPECT_FLOAT_EQ(screen.GetWidth(), 27.5f);
    // The vertical drag depends on the mode as well as on the binding: in mode 0 the bound
    // Width_Cont role still gave -1.
    EXPECT_EQ(screen.GetVerticalDragParamId(), mModel.FindId("Spread"));
    Set("Four", 1.0f); // band-pass: the same position re-read in its range
    EXPECT_EQ(screen.GetMode(), 3);
    EXPECT_FLOAT_EQ(screen.GetWidth(), 135.0f);

    // Width still stands at 0.5 in the model from the first half, which is why this new screen can
    // read 27.5 in the notch range.
    auto& free = Screen<SurgeonFilterScreen>("filterscreen_surgeon", {{"Width", "Width"}});
    sctest::CallSlot<void(const std::string&)>(free, "SetMode", "eNotch");
    EXPECT_EQ(free.GetMode(), 2);
    EXPECT_FLOAT_EQ(free.GetWidth(), 27.5f) << "the middle width re-read in the notch range";
    sctest::CallSlot<void(const std::string&)>(free, "SetMode", "eWide");
    EXPECT_EQ(free.GetMode(), 2);
}

TEST_F(FilterFamilyTest, QuenbyTypesPassTheirBands)
{
    auto& screen = Screen<QuenbyFilterScreen>("filterscreen_quenby", {{"Three", "Type"}});
    const float fc = screen.GetCutoff();
    Set("Three", 0.5f);
    EXPECT_EQ(screen.GetType(), 1);
    EXPECT_NEAR(At(screen, fc * 0.01f), 0.0f, 0.01f) << "type 1 passes the lows";
    Set("Three", 0.0f);
    EXPECT_NEAR(At(screen, fc * 15.0f), 0.0f, 0.1f) << "type 0 passes the highs";
    Set("Three", 1.0f);
    EXPECT_LT(At(screen, fc), -200.0f) << "an unknown type has no curve";
}

TEST_F(FilterFamilyTest, ClusterSpreadsFiltersAndSetsItsRange)
{
    auto& screen = Screen<ClusterFilterScreen>("filterscreen_cluster",
                                               {{"Seven", "Mode"}, {"Spread", "Spread"}, {"Three", "NbFilters"}});
    Set("Three", 1.0f);
    Set("Spread", 1.0f);
    const float fc = screen.GetCutoff();
    // At full spread the outer filters sit a factor of 3 from the cutoff: about 340, 1019 and 3057
    // Hz.
    EXPECT_NEAR(screen.Centre(0), fc / 3.0f, 0.01f);
    EXPECT_NEAR(screen.Centre(1), fc, 0.01f);
    EXPECT_NEAR(screen.Centre(2), fc * 3.0f, 0.01f);
    struct Case
    {
        float mMode;
        float mMin, mMax;
    };
    for (const Case& c :
         {Case{2.0f / 6.0f, -20, 20}, Case{0.0f, -1, 5}, Case{1.0f, -60, 10}, Case{4.0f / 6.0f, -40, 30}})
    {
        Set("Seven", c.mMode);
        // The response is computed once and its value ignored, so the range is read after a curve
        // in the new mode has been worked out.
        At(screen, fc);
        EXPECT_FLOAT_EQ(screen.GetDbMapping().mMin, c.mMin) << c.mMode;
        EXPECT_FLOAT_EQ(screen.GetDbMapping().mMax, c.mMax) << c.mMode;
    }
    // Band-pass: each of the three centres is a peak.
    Set("Seven", 2.0f / 6.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsPeak(screen, screen.Centre(i))) << i;
    // Notches cascade: deep at every centre.
    Set("Seven", 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(At(screen, screen.Centre(i)), -60.0f) << i;

    auto& free = Screen<ClusterFilterScreen>("filterscreen_cluster");
    sctest::CallSlot<void(const std::string&)>(free, "SetMode", "ePeak9");
    EXPECT_EQ(free.GetMode(), 0);
    sctest::CallSlot<void(const std::string&)>(free, "SetMode", "eFoo");
    EXPECT_EQ(free.GetMode(), 0);
}

} // namespace

namespace
{
using namespace widgettest;

// The multi-mode screen's own roles answer to the ids bound to them, whatever
// those ids are (a role index must never be taken for a parameter id).
TEST_F(FilterFamilyTest, MultiModeRolesFollowTheirBoundIds)
{
    auto& screen = Screen<MultiModeBiquadScreen>("filterscreen_multimode", {{"Seven", "Type"}, {"Four", "Family"}});
    // Were the id equal to the role index, a screen that mixed the two up would still pass.
    ASSERT_NE(mModel.FindId("Seven"), MultiModeBiquadScreen::kType);
    Set("Seven", 1.0f / 6.0f); // index 1 of 7 items: "eLP12"
    EXPECT_EQ(screen.GetMode(), 1);
    Set("Seven", 2.0f / 6.0f);
    EXPECT_EQ(screen.GetMode(), 2);
    Set("Four", 1.0f);
    EXPECT_EQ(screen.GetFamily(), 3);
}

// "Type" sets family and slope together, "Family" and "Slope" one at a time
// without touching the mode; in slot-only mode the "Type" role is ignored.
TEST_F(FilterFamilyTest, MultiModeFamilySlopeAndSlotOnlyMode)
{
    // The all-pass family is index 4, which needs a list of five items; Four stops at index 3.
    mModel.Add({"Fam", "Fam", {"lp", "hp", "bp", "notch", "ap"}, 0.0f, 0.0f});
    auto& screen = Screen<MultiModeBiquadScreen>("filterscreen_multimode",
                                                 {{"Seven", "Type"}, {"Fam", "Family"}, {"Three", "Slope"}});
    Set("Seven", 2.0f / 6.0f); // "eLP24"
    EXPECT_EQ(screen.GetFamily(), 0);
    EXPECT_EQ(screen.GetSlope(), 1);
    Set("Fam", 0.5f); // band-pass
    EXPECT_EQ(screen.GetFamily(), 2);
    EXPECT_EQ(screen.GetSlope(), 1);
    EXPECT_EQ(screen.GetMode(), 2);
    Set("Three", 1.0f);
    EXPECT_EQ(screen.GetSlope(), 2);
    EXPECT_EQ(screen.GetMode(), 2);

    // The all-pass family is drawn on the phase axis, also under a one-pole
    // mode, whose response is still its magnitude.
    Set("Seven", 0.0f); // "eLP6"
    // Family has to be set after Type, because a change of Type sets the family again, here to
    // low-pass.
    Set("Fam", 1.0f);   // all-pass
    EXPECT_EQ(screen.GetFamily(), 4);
    // One pole at its cutoff passes half the power: 10 x log10(0.5) = -3.01 dB.
    EXPECT_NEAR(At(screen, screen.GetCutoff()), -3.01f, 0.01f);
    EXPECT_TRUE(screen.IsPhaseMode());

    ASSERT_TRUE(Build(R"(<filterscreen_multimode title="S" x="0" y="0" w="100" h="60" slotModeOnly="1">
                           <multiple_params param="Cut" title="Cutoff"/><multiple_params param="Res" title="Resonance"/>
                           <multiple_params param="Seven" title="Type"/></filterscreen_multimode>)"))
        << Error();
    auto& slotted = Get<MultiModeBiquadScreen>("S");
    Set("Seven", 5.0f / 6.0f);
    EXPECT_EQ(slotted.GetMode(), 1) << "the Type role is ignored";
    sctest::CallSlot<void(const std::string&)>(slotted, "SetMode", "eHP24");
    EXPECT_EQ(slotted.GetMode(), 6);
    EXPECT_EQ(slotted.GetFamily(), 1);
    EXPECT_EQ(slotted.GetSlope(), 1);
    // An unknown name throws here, unlike in the surgeon and cluster screens, which keep their
    // mode.
    EXPECT_THROW(sctest::CallSlot<void(const std::string&)>(slotted, "SetMode", "eFoo"), Vorlake::CException);
}
} // namespace
