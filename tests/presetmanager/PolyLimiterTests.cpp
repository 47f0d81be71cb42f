// The polyphony limiter read from an actions file by a controller whose slot 0
// holds a small instrument with voice-count lists: what the engine receives
// for the poly and unison parameters, the display, the reserved limits and the
// forced values, and the errors of the element.
#include "PresetManagerFixture.h"

#include "Preset/InstrumentCatalog.h"
#include "actions/ActionBuildContext.h"
#include "actions/PolyLimiter.h"

#include <fstream>
#include <mutex>

using namespace presetmgrtest;

namespace
{

// "Marrow Filter" in the catalogue.
constexpr std::uint32_t kPolyInstrument = 92;

// The values are positions, so they must follow the order of the AddInternalDescriptor calls in
// RegisterPolyInstrument: "Poly" is added first and is 0, "Wide Unison" is added last and is 11. A
// descriptor put in between without its enumerator shifts the ids after it, and the tests would
// then drive the wrong parameters.
enum PolyInternal : std::uint32_t
{
    kPoly,
    kUnison,
    kUnisonOn,
    kPolyOn,
    kShown,
    kOutputPoly,
    kEmptyList,
    kForcedList,
    kReservedLimiter,
    kReservedBudget,
    kReservedCpu,
    kWideUnison,
};
// Counted from 0 on its own, in the order of the AddVstDescriptor calls; these values go through
// VstId, not InternalId.
enum PolyVst : std::uint32_t
{
    kHostPoly,
    kForcedFloat,
};

// Builds a list descriptor whose item values are simply the item indices. The item list is
// obtained from ioSet and the descriptor just points to it, so the descriptor has to be added to
// that same set. The caller does the adding. With n items, the tests address item i as i / (n -
// 1): "4" in the six poly items is 2 / 5 = 0.4.
ParamDescriptor ListParam(InstrumentParamDesc& ioSet, const std::string& inName, std::vector<std::string> inItems)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.mDisplayName = inName;
    descriptor.mDefaultValue = ParamValue(0.f);
    descriptor.mFlags = 0;
    descriptor.mIsList = true;
    ItemList* list = ioSet.AddItemList();
    list->mNames = std::move(inItems);
    // Counts the names in the list, because inItems has been moved from by now. An empty item list
    // leaves the values empty too.
    for (std::size_t i = 0; i < list->mNames.size(); ++i)
        list->mValues.push_back(static_cast<std::int32_t>(i));
    descriptor.mItemList = list;
    return descriptor;
}

ParamDescriptor FloatParam(const std::string& inName)
{
    return PlainDescriptor(inName);
}

// Fills the process-wide descriptor array, which outlives a single test. SetUp calls this for
// every test, and the once flag keeps the descriptors from being added again at shifted positions.
void RegisterPolyInstrument()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kPolyInstrument);
        set.AddInternalDescriptor(ListParam(set, "Poly", {"Mono", "2", "4", "8", "16", "32"}));
        set.AddInternalDescriptor(ListParam(set, "Unison", {"1", "2", "4", "8"}));
        set.AddInternalDescriptor(ListParam(set, "Unison On", {"Off", "On"}));
        set.AddInternalDescriptor(ListParam(set, "Poly On", {"Off", "On"}));
        set.AddInternalDescriptor(ListParam(set, "Voices Shown", {"Mono", "Legato", "2", "4", "8", "16", "32"}));
        set.AddInternalDescriptor(ListParam(set, "Output Poly", {"Legato 2", "Poly 8", "12 voices"}));
        set.AddInternalDescriptor(ListParam(set, "Empty List", {}));
        set.AddInternalDescriptor(ListParam(set, "Forced List", {"A", "B", "C", "D", "E"}));
        // No attribute in the tests' elements names these three; the limiter finds them by itself
        // and writes its voice limit, budget and CPU limit there.
        set.AddInternalDescriptor(FloatParam("PolyLimiter"));
        set.AddInternalDescriptor(FloatParam("PolyBudget"));
        set.AddInternalDescriptor(FloatParam("PolyMaxAllowedCPU"));
        set.AddInternalDescriptor(ListParam(set, "Wide Unison", {"2", "4"}));
        set.AddVstDescriptor(ListParam(set, "Host Poly", {"1", "2"}));
        ParamDescriptor forced = FloatParam("Forced Float");
        // Gives the scaled values of the forced parameter a range to be divided by: 5 becomes 0.5
        // and 7 becomes 0.7.
        forced.mMapping.mMax = 10.f;
        set.AddVstDescriptor(forced);
    });
}

// A controller that reads actions files for slot 0, forwards edits as an
// initialised controller does and records what would reach the engine.
class LimitedController : public TestController
{
public:
    void Load(const std::string& inPath) { LoadActions(inPath); }
    void MarkInitialised() { mInitialised = true; }
    // Stands in for the path to the engine. Values that are not floats are dropped, and a later
    // value replaces an earlier one, so mSent tells what the engine holds last, not how often or
    // in which order it was told.
    void SendParamToProcessor(std::uint32_t inParamId, const ParamValue& inValue) override
    {
        if (inValue.IsFloat())
            mSent[inParamId] = inValue.GetFloat();
    }
    std::map<std::uint32_t, float> mSent;
};

class PolyLimiterTest : public ::testing::Test
{
protected:
    // The instrument's descriptors are registered before slot 0 receives the instrument. The
    // folder carries the test's name, so two tests do not write the same actions file.
    void SetUp() override
    {
        RegisterPolyInstrument();
        mController = Steinberg::owned(new LimitedController());
        mController->PutInstrument(0, kPolyInstrument);
        mController->MarkInitialised();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = std::filesystem::path(KYV_OUTPUT_DIR) / "polylimiter" / test->name();
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override
    {
        mController->BindPolyLimiters(true);
        mController = nullptr;
    }

    std::string Write(const std::string& inBody)
    {
        const std::filesystem::path path = mFolder / "limiter_actions.xml";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the caller reads it. A second call within a test overwrites the first file.
        std::ofstream(path) << inBody;
        return path.string();
    }
    // An instrument element for this test's instrument.
    static std::string Instrument(const std::string& inAttributes, const std::string& inChildren = {})
    {
        // Attributes and children are pasted in as they are and must already be well-formed XML.
        return "<instrument name=\"" + Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(kPolyInstrument, true) +
               "\" " + inAttributes + ">" + inChildren + "</instrument>";
    }
    // Returns the message of the exception, or an empty string if the body loads. As no expected
    // message is empty, a body that loads by mistake fails the comparison.
    std::string LoadError(const std::string& inBody)
    {
        try
        {
            mController->Load(Write("<rootnode>" + inBody + "</rootnode>"));
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return {};
    }
    void Set(std::uint32_t inIndex, float inValue)
    {
        mController->SetParamValue(kSourceEditor, InternalId(inIndex), ParamValue(inValue));
    }
    // Throws if nothing was sent for the parameter, so a missing send fails the test instead of
    // passing for 0.
    float Sent(std::uint32_t inIndex) { return mController->mSent.at(InternalId(inIndex)); }

    std::filesystem::path mFolder;
    Steinberg::IPtr<LimitedController> mController;
};

constexpr const char* kLimits = R"(poly_param="Poly" unison_param="Unison" unison_on_param="Unison On"
    poly_on_param="Poly On" max_voices_single="16" max_voices_multi="2")";

TEST_F(PolyLimiterTest, TheEngineReceivesPolyphonyTimesUnisonWithinTheMaximum)
{
    mController->Load(Write(R"(<rootnode><poly_limiter poly_display_param="Voices Shown">)" + Instrument(kLimits) +
                            "</poly_limiter></rootnode>"));
    PolyLimiter* limiter = mController->GetPolyLimiter(0);
    ASSERT_NE(limiter, nullptr);
    mController->BindPolyLimiters();
    ASSERT_EQ(limiter->GetInstrument(), kPolyInstrument);
    // Polyphony has to be on here, since switching it off makes the display show one voice
    // whatever the poly item is.
    Set(kPolyOn, 1.f);

    // Poly items Mono, 2, 4, 8, 16, 32 (index / 5); unison items 1, 2, 4, 8 (index / 3).
    struct Case
    {
        const char* mName;
        float mPoly;
        float mUnison;
        float mUnisonOn;
        float mEnginePoly;
        float mShown; // Voices Shown: Mono, Legato, 2, 4, 8, 16, 32 (index / 6)
    };
    // First case: 16 * 4 = 64 voices exceed 16, and the largest poly item that fits is 4, as 4 * 4
    // = 16. Item 4 has index 2 of 0..5, hence 0.4 for the engine, and index 3 of 0..6 in the
    // display, hence 3 / 6. Without unison, 32 alone comes down to 16, index 4, hence 0.8.
    const Case cases[] = {
        {"16 with unison 4 plays item 4", 0.8f, 2.f / 3.f, 1.f, 0.4f, 3.f / 6.f},
        {"16 without unison plays 16", 0.8f, 2.f / 3.f, 0.f, 0.8f, 5.f / 6.f},
        {"32 without unison plays 16", 1.f, 2.f / 3.f, 0.f, 0.8f, 5.f / 6.f},
        {"8 with unison 2 fits", 0.6f, 1.f / 3.f, 1.f, 0.6f, 4.f / 6.f},
        {"mono fits anything and shows Legato", 0.f, 1.f, 1.f, 0.f, 1.f / 6.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Poly is set first and the unison switch last, so the checks hold only if a unison change
        // sends poly again. In the second case it has to rise from 0.4 to 0.8 when unison goes
        // off.
        Set(kPoly, c.mPoly);
        Set(kUnison, c.mUnison);
        Set(kUnisonOn, c.mUnisonOn);
        EXPECT_FLOAT_EQ(Sent(kPoly), c.mEnginePoly);
        EXPECT_FLOAT_EQ(limiter->GetEnginePolyValue(), c.mEnginePoly);
        // The user's own values stay.
        EXPECT_FLOAT_EQ(mController->Float(InternalId(kPoly)), c.mPoly);
        EXPECT_FLOAT_EQ(Sent(kUnison), c.mUnison);
        EXPECT_FLOAT_EQ(Sent(kUnisonOn), c.mUnisonOn);
        EXPECT_FLOAT_EQ(mController->Float(InternalId(kShown)), c.mShown);
    }
    // Polyphony switched off shows the last item of one voice or less.
    Set(kUnisonOn, 0.f);
    Set(kPoly, 0.8f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kShown)), 5.f / 6.f);
    Set(kPolyOn, 0.f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kShown)), 1.f / 6.f);

    // Multi mode allows two voices: unison 4 goes down to 2 and polyphony to its first item.
    limiter->SetInstrument(kPolyInstrument, true);
    // Item 16 with unison 4 against a limit of 2: unison is lowered first, to item 2 at index 1 of
    // 0..3, and 2 * 1 voices leave room for Mono alone.
    Set(kPoly, 0.8f);
    Set(kUnison, 2.f / 3.f);
    Set(kUnisonOn, 1.f);
    EXPECT_FLOAT_EQ(Sent(kUnison), 1.f / 3.f);
    EXPECT_FLOAT_EQ(Sent(kPoly), 0.f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kUnison)), 2.f / 3.f);

    // After terminate nothing follows any more.
    limiter->SetInstrument(0, false);
    // Old entries would satisfy the check below. The value 0.2 is item 2, which with unison 4
    // would break the limit of 2, so its unchanged arrival shows that the limiter has let go.
    mController->mSent.clear();
    Set(kPoly, 0.2f);
    EXPECT_FLOAT_EQ(Sent(kPoly), 0.2f);
}

TEST_F(PolyLimiterTest, UnisonWhoseFirstItemDoesNotFitIsSwitchedOffForTheEngine)
{
    // Wide unison items 2 and 4 never fit one voice: the engine plays without
    // unison and the first poly item, the user's values stay.
    mController->Load(Write("<rootnode><poly_limiter>" +
                            Instrument(R"(poly_param="Poly" unison_param="Wide Unison" unison_on_param="Unison On"
                                          max_voices="1")") +
                            "</poly_limiter></rootnode>"));
    mController->BindPolyLimiters();
    Set(kWideUnison, 1.f);
    Set(kUnisonOn, 1.f);
    Set(kPoly, 1.f);
    EXPECT_FLOAT_EQ(Sent(kUnisonOn), 0.f);
    // The unison item itself is left alone, as the switch sent as 0 already brings the count down
    // to one voice.
    EXPECT_FLOAT_EQ(Sent(kWideUnison), 1.f);
    EXPECT_FLOAT_EQ(Sent(kPoly), 0.f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kUnisonOn)), 1.f);
}

TEST_F(PolyLimiterTest, InstrumentSelectionWritesLimitsForcedValuesAndTheOutputDisplay)
{
    // Two limiters claim slot 0, and the second one's max_voices of 3 must not replace 8. The
    // parameter "Not There" does not exist in the instrument and is passed over without an error.
    mController->Load(Write(R"(<rootnode><poly_limiter poly_display_param="Voices Shown">)" +
                            Instrument(R"(output_poly_param="Output Poly" poly_off_param="Poly On" max_voices="8"
                                          budget="64" max_allowed_cpu="150")",
                                       R"(<param name="Forced Float" scaled_value="5"/>
                                          <param name="Forced List" scaled_value_single="2.7" scaled_value_multi="4"/>
                                          <param name="Not There" scaled_value="1"/>)") +
                            R"(</poly_limiter>
<poly_limiter>)" + Instrument(R"(max_voices="3")") +
                            "</poly_limiter></rootnode>"));
    PolyLimiter* limiter = mController->GetPolyLimiter(0);
    ASSERT_NE(limiter, nullptr);
    mController->BindPolyLimiters();
    // The slot keeps its first limiter.
    EXPECT_EQ(limiter->GetMaxVoices(), 8);
    // The limits are stored as fractions: 8 of 512 voices, and a budget of 64 as 0.064. The CPU
    // limit of 150 ends at 1, the top of the range.
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kReservedLimiter)), 8.f / 512.f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kReservedBudget)), 0.064f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kReservedCpu)), 1.f);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kForcedFloat)), 0.5f);
    // The single-mode value 2.7 is cut to index 2 of 0..4, which is 0.5. Rounding would give 0.75,
    // and the multi-mode value 4 would give 1.
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kForcedList)), 0.5f);

    // Output items count Legato 2 as one voice, Poly 8 as 8, 12 voices as 12.
    Set(kPolyOn, 0.f); // declared as the off switch: 0 means polyphony is on
    // Twelve voices have no display item of their own and show as 8, index 4 of 0..6, the same as
    // "Poly 8".
    const std::pair<float, float> outputs[] = {{0.f, 1.f / 6.f}, {0.5f, 4.f / 6.f}, {1.f, 4.f / 6.f}};
    for (const auto& [output, shown] : outputs)
    {
        Set(kOutputPoly, output);
        EXPECT_FLOAT_EQ(mController->Float(InternalId(kShown)), shown) << output;
    }
}

TEST_F(PolyLimiterTest, AnOutputListWithoutItemsChangesNothing)
{
    mController->Load(Write(R"(<rootnode><poly_limiter poly_display_param="Voices Shown">)" +
                            Instrument(R"(output_poly_param="Empty List" max_voices="4")") +
                            "</poly_limiter></rootnode>"));
    mController->BindPolyLimiters();
    // Set after binding, so that the value checked below can be changed only by what follows the
    // edit of the empty list.
    mController->SetParamValue(kSourceEditor, InternalId(kShown), ParamValue(0.5f));
    Set(kEmptyList, 1.f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kShown)), 0.5f);
}

TEST_F(PolyLimiterTest, BrokenLimitersFailWithTheirMessage)
{
    const std::string name = Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(kPolyInstrument, true);
    // Half of a single/multi pair is refused whichever half is given, and 2147483648 is one more
    // than a signed 32-bit integer holds.
    const std::pair<std::string, std::string> cases[] = {
        {"<poly_limiter><instrument/></poly_limiter>", "Attribute (name) required not defined"},
        {R"(<poly_limiter><instrument name="Nope"/></poly_limiter>)", "poly_limiter: Unknown instrument \"Nope\"."},
        {"<poly_limiter>" + Instrument(R"(max_voices_single="4")") + "</poly_limiter>",
         "PolyLimiter: " + name + ": max_voices_multi required if you have max_voices_single"},
        {"<poly_limiter>" + Instrument(R"(budget_multi="4")") + "</poly_limiter>",
         "PolyLimiter: " + name + ": budget_single required if you have budget_multi"},
        {"<poly_limiter>" + Instrument("", R"(<param name="Poly"/>)") + "</poly_limiter>",
         "Attribute (scaled_value) required not defined"},
        {"<poly_limiter>" + Instrument("", R"(<param scaled_value="1"/>)") + "</poly_limiter>",
         "Attribute (name) required not defined"},
        {"<poly_limiter>" + Instrument(R"(max_voices="2147483648")") + "</poly_limiter>",
         "attribute max_voices too big: "},
        {R"(<poly_limiter slot_id="3"/>)", "poly_limiter: slot_id must be 0, 1 or 2"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = LoadError(body);
        // Compares the beginning only, because more text may follow the expected part. A shorter
        // or empty error is compared whole and fails.
        EXPECT_EQ(error.substr(0, message.size()), message) << body;
    }
    EXPECT_EQ(mController->GetPolyLimiter(0), nullptr);

    // A host-visible poly parameter in slot 0 is refused when the instrument is selected.
    mController->Load(
        Write("<rootnode><poly_limiter>" + Instrument(R"(poly_param="Host Poly")") + "</poly_limiter></rootnode>"));
    // Loading accepts the element, because the kind of the parameter is checked when the
    // instrument is selected. The test therefore calls SetInstrument itself instead of binding.
    PolyLimiter* limiter = mController->GetPolyLimiter(0);
    ASSERT_NE(limiter, nullptr);
    try
    {
        limiter->SetInstrument(kPolyInstrument, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::exception& error)
    {
        const std::string message = "PolyLimiter must be used with internal parameters only param:Host Poly";
        EXPECT_EQ(std::string(error.what()).substr(0, message.size()), message);
    }
}

// The names of an instrument and of its forced parameters may come from the
// element's style, as its other text attributes do.
TEST_F(PolyLimiterTest, NamesComeFromTheElementsStyleToo)
{
    const std::string name = Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(kPolyInstrument, true);
    std::string text = "<rootnode><predefined-style title=\"Named\" name=\"" + name +
                       "\"/><predefined-style title=\"Forced\" name=\"Forced Float\"/>"
                       "<poly_limiter><instrument predefined-style=\"Named\"><param predefined-style=\"Forced\" "
                       "scaled_value=\"7\"/></instrument></poly_limiter></rootnode>";
    XmlRapidDocument document;
    // The parser works inside the text buffer and its nodes point into it, so the string must be
    // writable and stay unchanged as long as the nodes are used.
    document.parse<0>(text.data());
    const auto* root = document.first_node("rootnode");
    // The limiter is created directly, not through an actions file, so the context's controller
    // and style table are filled by hand, with the styles keyed by title.
    ActionBuildContext context;
    context.mController = mController.get();
    context.mShared.mStyles["Named"] = root->first_node("predefined-style");
    context.mShared.mStyles["Forced"] = root->first_node("predefined-style")->next_sibling("predefined-style");
    std::unique_ptr<PolyLimiter> limiter = PolyLimiter::Create(root->first_node("poly_limiter"), context);
    ASSERT_NE(limiter, nullptr);
    limiter->SetInstrument(kPolyInstrument, false);
    EXPECT_FLOAT_EQ(mController->Float(VstId(kForcedFloat)), 0.7f);
    // This limiter belongs to the test and not to the controller, so TearDown does not reach it;
    // it is detached here before it is destroyed at the end of the scope.
    limiter->SetInstrument(0, false);
}

} // namespace
