// The envelope panel manager, the unison constrainer, the A/B comparison and
// the file path formatter, built from GUI XML against a small parameter model.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "../DeclarativeUI/UiLogCapture.h"

#include "actions/ABComparison.h"
#include "actions/FilePathFormatter.h"
#include "actions/Layout.h"
#include "actions/VoiceConstraints.h"

#include "FlaggedParamController.h"
#include "LambdaHistory.h"

#include <boost/any.hpp>

namespace
{
using namespace uibuildertest;
using actiontest::LambdaHistory;
using Vorlake::JuceVorlakeLib::ABComparison;
using Vorlake::JuceVorlakeLib::FilePathFormatter;
using Vorlake::JuceVorlakeLib::MsegPanelManager;
using Vorlake::JuceVorlakeLib::UnisonPolyConstrainer;

// Attaches a listener to a signal found by name. Sig must match the signal's signature exactly,
// because any_cast throws on another type. The registry entry holds a pointer to the signal, so
// the source must still exist. A failed lookup returns from this helper only.
template <class Sig, class Object>
void Listen(Object& inSource, const std::string& inSignal, std::function<Sig> inListener)
{
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
    ASSERT_TRUE(inSource.GetSignal(inSignal, entry)) << inSignal;
    boost::any_cast<SignalOf<Sig>*>(entry.mValue)->connect(inListener);
}

// Writes one element per name, keeping the order, and uses the name as the title too. The order
// matters to actions that tell their parameters apart by position.
std::string Params(const std::vector<std::string>& inNames)
{
    std::string text;
    for (const std::string& name : inNames)
        text += "<multiple_params param=\"" + name + "\" title=\"" + name + "\"/>";
    return text;
}

// Base of the fixtures below. BuildActions makes a fresh editor around the given actions, Action
// fetches one by title, and Set and Value work on the model by parameter name.
class ValueActionsTest : public UIBuilderTest
{
protected:
    ValueActionsTest()
    {
        // Both sets of actions are registered before a test builds, since the XML of these tests
        // uses tags from each.
        Vorlake::JuceVorlakeLib::RegisterValueActions();
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
    }

    // Starts from a new root, so a test may build repeatedly in one body. The model is not reset,
    // and parameter values carry over from one build to the next.
    bool BuildActions(const std::string& inComponents, const std::string& inActions)
    {
        NewRoot();
        return Build("<components x=\"0\" y=\"0\">" + inComponents + "</components><actions>" + inActions +
                     "</actions>");
    }
    // Throws instead of returning null, so a missing title or a wrong type ends the test with a
    // message. The reference belongs to the current build; fetch it again after another one.
    template <class T>
    T& Action(const std::string& inTitle)
    {
        auto* action = dynamic_cast<T*>(mBuilder->FindComponentListener(inTitle));
        if (action == nullptr)
            throw std::runtime_error("no action " + inTitle);
        return *action;
    }
    // Passes true as the last argument, the form to which the actions in these tests react. The
    // name must already be in the model.
    void Set(const std::string& inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
    float Value(const std::string& inName) { return mModel.Find(mModel.FindId(inName))->mValue; }
};

// -- Unison and polyphony ---------------------------------------------------------------

class UnisonTest : public ValueActionsTest
{
protected:
    // PolyMode and UniOn start at 1, so the constraint is in force from the start unless a test
    // turns one of them off.
    UnisonTest()
    {
        mModel.Add({"PolyMode", "PolyMode", {}, 1.0f, 1.0f});
        mModel.Add({"UniVoices", "UniVoices", {"1", "2", "3", "4", "8"}, 0.0f, 0.0f});
        mModel.Add({"Polyphony", "Polyphony", {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"}, 0.0f, 0.0f});
        mModel.Add({"UniOn", "UniOn", {}, 1.0f, 1.0f});
    }
    // Parameters go in by role: poly mode, unison voices, polyphony, unison switch. Listening
    // starts after a successful build, so mDisabled stays empty until the first later report.
    bool BuildConstrainer(const std::string& inAttributes = {})
    {
        if (!BuildActions({}, "<unisonpolyconstrainer title=\"U\" " + inAttributes + ">" +
                                  Params({"PolyMode", "UniVoices", "Polyphony", "UniOn"}) + "</unisonpolyconstrainer>"))
            return false;
        Listen<void(int, int)>(Action<UnisonPolyConstrainer>("U"), "DisableItem", [this](int inItem, int inDisabled) {
            // Grows to fit the highest item reported and never shrinks. Each report overwrites
            // that item's flag, so the vector shows the latest state of the items, not a log of
            // reports.
            mDisabled.resize(std::max<std::size_t>(mDisabled.size(), inItem + 1u));
            mDisabled[static_cast<std::size_t>(inItem)] = inDisabled;
        });
        return true;
    }
    // Ten items lie at index / 9, so index 8, the text 16, is set as 8 / 9.
    void Polyphony(int inIndex) { Set("Polyphony", static_cast<float>(inIndex) / 9.0f); }
    // Five items lie at index / 4, so index 3, the text 4, is set as 0.75.
    void Unison(int inIndex) { Set("UniVoices", static_cast<float>(inIndex) / 4.0f); }
    // Rounds instead of truncating, because 8 / 9 * 9 in float may fall just short of 8.
    int PolyphonyIndex() { return static_cast<int>(std::lround(Value("Polyphony") * 9.0f)); }

    std::vector<int> mDisabled;
};

TEST_F(UnisonTest, FourVoicesOfThirtyTwoDisableSixteenAndThirtyTwoAndRestoreLater)
{
    ASSERT_TRUE(BuildConstrainer()) << Error();
    Set("PolyMode", 1.0f);
    Polyphony(8); // 16 voices
    Unison(3);    // 4 unison voices: at most 32 / 4 = 8
    EXPECT_EQ(PolyphonyIndex(), 7);
    // Items 8 and 9 are the texts 16 and 32, the two above the limit of 8 voices.
    EXPECT_EQ(mDisabled, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
    auto& constrainer = Action<UnisonPolyConstrainer>("U");
    EXPECT_EQ(constrainer.GetCurrentPolyphony(), 8);
    // The lowered value must not replace the user's own choice, or the restore below would have
    // nothing to return to.
    EXPECT_EQ(constrainer.GetRememberedPolyphony(), 16);

    Unison(0); // back to one voice: the user's 16 returns, nothing disabled
    EXPECT_EQ(PolyphonyIndex(), 8);
    EXPECT_EQ(mDisabled, std::vector<int>(10, 0));

    Unison(2); // 3 voices: 32 / 3 = 10 snaps down to 8
    EXPECT_EQ(PolyphonyIndex(), 7);
    EXPECT_EQ(mDisabled[7], 0);
    EXPECT_EQ(mDisabled[8], 1);

    // The voice count is still 3 here; turning the switch off is enough to lift the limit and
    // bring 16 back.
    Set("UniOn", 0.0f); // the unison switch off restores too
    EXPECT_EQ(PolyphonyIndex(), 8);
}

// A builder whose plug-in is loading a preset while mLoading is set.
// The model builder already answers whether a preset loads; this one answers
// what the test says.
class LoadingBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;
    // Reads the flag at each call, so a test can start and end a load without building again.
    bool IsPresetLoading() const override { return mLoading; }
    bool mLoading = false;
};

TEST_F(UnisonTest, DuringAPresetLoadUnisonNeitherLowersNorRestores)
{
    NewRoot();
    const std::string path =
        Write("gui.xml", "<rootnode><components x=\"0\" y=\"0\"/><actions><unisonpolyconstrainer title=\"U\">" +
                             Params({"PolyMode", "UniVoices", "Polyphony", "UniOn"}) +
                             "</unisonpolyconstrainer></actions></rootnode>");
    // Built by hand, because BuildActions would not use this builder class. The reference is taken
    // before the move; moving the unique_ptr passes ownership to the fixture but leaves the object
    // where it is, so the reference stays good.
    auto builder = std::make_unique<LoadingBuilder>(mRoot.get(), mModel, 0);
    LoadingBuilder& loading = *builder;
    mBuilder = std::move(builder);
    ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, true, nullptr)) << Error();
    Set("PolyMode", 1.0f);
    Polyphony(8); // 16
    loading.mLoading = true;
    Unison(3);
    EXPECT_EQ(PolyphonyIndex(), 8);
    loading.mLoading = false;
    // Sends the same value once more. The constrainer must evaluate on the report itself, not only
    // when the number differs, or the limit skipped during the load would stay skipped.
    Unison(3); // the same count again, now outside the load: lowered
    EXPECT_EQ(PolyphonyIndex(), 7);
    loading.mLoading = true;
    // One voice would allow the remembered 16 again, but the load is on, so polyphony stays at
    // index 7.
    Unison(0);
    EXPECT_EQ(PolyphonyIndex(), 7); // not restored during the load
}

TEST_F(UnisonTest, PolyModeAndItsInversionGateTheConstraint)
{
    // A polyphony report evaluates without forcing: only poly on lowers it.
    const struct
    {
        // mPolyMode is the raw parameter value. A value of 0.3 already counts as on, and with the
        // inversion 0.0 is on and 0.7 is off. Where the constraint applies, 32 voices become 32 /
        // 4 = 8; elsewhere 32 stays.
        const char* mAttributes;
        float mPolyMode;
        int mExpected;
    } cases[] = {
        {"", 0.0f, 32},
        {"", 0.3f, 8},
        {"invert-poly-mode=\"1\"", 0.0f, 8},
        {"invert-poly-mode=\"1\"", 0.7f, 32},
    };
    for (const auto& c : cases)
    {
        // The model outlives each build, so the previous case's voices are put back first. Passing
        // false keeps this from being handled as a user change.
        mModel.SetValue(mModel.FindId("UniVoices"), 0.0f, false);
        mModel.SetValue(mModel.FindId("Polyphony"), 0.0f, false);
        ASSERT_TRUE(BuildConstrainer(c.mAttributes)) << Error();
        Set("PolyMode", c.mPolyMode);
        Unison(3); // 4 voices
        // Index 9 asks for 32 voices, and this report comes last, so it is the one that decides
        // the expected result.
        Polyphony(9);
        EXPECT_EQ(Action<UnisonPolyConstrainer>("U").GetCurrentPolyphony(), c.mExpected)
            << c.mAttributes << " " << c.mPolyMode;
    }
}

// The attribute poly-voices takes the place of the list read from the parameter's ten texts, and
// it may be written in any order. Snapping down needs the values sorted.
TEST_F(UnisonTest, PolyVoicesAreSortedAndUnisonTextsMustBeIntegers)
{
    ASSERT_TRUE(BuildConstrainer("poly-voices=\"8,2,4\"")) << Error();
    EXPECT_EQ(Action<UnisonPolyConstrainer>("U").GetPolyValues(), (std::vector<int>{2, 4, 8}));

    // One text that is not a number spoils the whole list, even though the first one converts.
    mModel.Add({"BadVoices", "BadVoices", {"1", "two"}, 0.0f, 0.0f});
    EXPECT_FALSE(BuildActions({}, "<unisonpolyconstrainer title=\"U\">" +
                                      Params({"PolyMode", "BadVoices", "Polyphony", "UniOn"}) +
                                      "</unisonpolyconstrainer>"));
    EXPECT_NE(Error().find("[UnisonPolyConstrainer] Error converting unison voices parameter list to number"),
              std::string::npos)
        << Error();
    EXPECT_FALSE(BuildActions({}, "<unisonpolyconstrainer title=\"U\">" +
                                      Params({"PolyMode", "P1", "Polyphony", "UniOn"}) + "</unisonpolyconstrainer>"));
    EXPECT_NE(Error().find("[UnisonPolyConstrainer] Unison voices parameter must be discrete."), std::string::npos)
        << Error();
}

// -- Envelope panels ---------------------------------------------------------------------

class PanelTest : public ValueActionsTest
{
protected:
    // The first item of Sel is Off, so item n selects envelope n - 1. Each of the three envelopes
    // has its own mode parameter.
    PanelTest()
    {
        mModel.Add({"Sel", "Sel", {"Off", "E1", "E2", "E3"}, 0.0f, 0.0f});
        for (const char* mode : {"M1", "M2", "M3"})
            mModel.Add({mode, mode, {}, 0.0f, 0.0f});
    }
    static std::string Panels()
    {
        return R"x(<probe title="Free" x="0" y="0" w="10" h="10"/><probe title="Synced" x="0" y="0" w="10" h="10"/>
                  <probe title="FreeList" x="0" y="0" w="10" h="10"/>
                  <probe title="SyncedList" x="0" y="0" w="10" h="10"/>)x";
    }
    // With nb-envs at 3 the manager takes four parameters: the selector first, then one mode per
    // envelope in order.
    bool BuildManager(const std::string& inChildren)
    {
        return BuildActions(Panels(), "<msegpanelmanager title=\"E\" nb-envs=\"3\">" +
                                          Params({"Sel", "M1", "M2", "M3"}) + inChildren + "</msegpanelmanager>");
    }
    bool Shown(const std::string& inTitle) { return Get(inTitle).isVisible(); }
};

// The selector picks the envelope, that envelope's mode picks panel 0 or 1, and the preset list
// with the same index is shown along with the panel.
TEST_F(PanelTest, TheSelectedEnvelopesModeChoosesThePanelAndItsPresets)
{
    ASSERT_TRUE(BuildManager(R"x(<panel name="Free"/><panel name="Synced"/>
                               <presets name="FreeList"/><presets name="SyncedList"/>)x"))
        << Error();
    auto& manager = Action<MsegPanelManager>("E");
    // Sel at Off gives no envelope, shown as -1, yet the first panel is visible so that the area
    // is not blank.
    EXPECT_EQ(manager.GetSelectedEnvelope(), -1);
    EXPECT_TRUE(Shown("Free"));
    EXPECT_FALSE(Shown("Synced"));

    Set("M2", 1.0f); // not selected yet: nothing moves
    EXPECT_TRUE(Shown("Free"));
    Set("Sel", 0.5f); // index 2: envelope 1, decided by M2
    EXPECT_EQ(manager.GetSelectedEnvelope(), 1);
    EXPECT_TRUE(Shown("Synced"));
    EXPECT_TRUE(Shown("SyncedList"));
    EXPECT_FALSE(Shown("Free"));
    EXPECT_FALSE(Shown("FreeList"));

    // Reports from the modes of the other envelopes, 0 and 2, must not move the panel, since
    // envelope 1 is the selected one.
    Set("M1", 0.0f);
    Set("M3", 0.0f);
    EXPECT_EQ(manager.GetSelectedPanel(), 1);
    Set("M2", 0.0f);
    EXPECT_EQ(manager.GetSelectedPanel(), 0);
    EXPECT_TRUE(Shown("Free"));
}

TEST_F(PanelTest, DescriptionErrorsNameTheProblem)
{
    const struct
    {
        // A std::string, because the XML is put together at run time, while the messages are plain
        // literals. In the first case nb-envs is 2, so 3 parameters are expected: the selector and
        // two modes.
        std::string mXml;
        const char* mMessage;
    } cases[] = {
        {"<msegpanelmanager title=\"E\" nb-envs=\"2\">" + Params({"Sel", "M1", "M2", "M3"}) + "</msegpanelmanager>",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 3, actual : 4"},
        {"<msegpanelmanager title=\"E\" nb-envs=\"3\">" + Params({"Sel", "M1", "M2", "M3"}) +
             "<panel name=\"Nowhere\"/></msegpanelmanager>",
         "[Mseg Panel Manager] Component Nowhere does not exist."},
        {"<msegpanelmanager title=\"E\" nb-envs=\"3\">" + Params({"Sel", "M1", "M2", "M3"}) +
             "<panel name=\"Free\"/><panel name=\"Synced\"/><panel name=\"Free\"/></msegpanelmanager>",
         "[Envelope Panel Manager] Trying to have more than 2 panels."},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildActions(Panels(), c.mXml));
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

// -- A/B comparison ---------------------------------------------------------------------

class ABTest : public ValueActionsTest
{
protected:
    // The order of adding matters. Parameters up to LastVSTParam take part in the comparison, so
    // Blob and Visible come before that marker and Past comes after it. The history belongs to the
    // fixture, not to the builder, and so survives the editor.
    ABTest()
    {
        mBlob = mModel.Add({"Blob", "Blob", {}, 0.0f, 0.0f});
        mModel.SetDataSize(mBlob, kBlobSize);
        mModel.Add({"Visible", "Visible", {}, 0.0f, 0.0f});
        mModel.Add({"LastVSTParam", "LastVSTParam", {}, 0.0f, 0.0f});
        mPast = mModel.Add({"Past", "Past", {}, 0.0f, 0.0f});
        mModel.Add({"ABView", "ABView", {}, 0.0f, 0.0f});
        mModel.Add({"LastInternalParam", "LastInternalParam", {}, 0.0f, 0.0f});
        mModel.SetUndoSystemGetter(&mHistory);
    }
    // Names the two markers that bound the compared parameters and the parameter holding which
    // side is shown.
    bool BuildAB()
    {
        return BuildActions({}, "<abcomparison title=\"AB\">" +
                                    Params({"LastVSTParam", "LastInternalParam", "ABView"}) + "</abcomparison>");
    }
    // Byte i is i * 31 + seed, cut to 8 bits: seed 1 gives 1, 32, 63. As 31 is odd, the run
    // repeats only after 256 bytes, which exposes shifted or cut copies. Two different seeds
    // differ at each position.
    std::vector<std::uint8_t> Pattern(std::uint8_t inSeed) const
    {
        std::vector<std::uint8_t> bytes(kBlobSize);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 31u + inSeed);
        return bytes;
    }
    void SetBlob(const std::vector<std::uint8_t>& inBytes)
    {
        mModel.SetData(mBlob, inBytes.data(), inBytes.size(), true);
    }

    static constexpr std::size_t kBlobSize = 12292;
    LambdaHistory mHistory;
    int mBlob = -1;
    int mPast = -1;
};

// Follows a block and a plain value through switch, undo and redo. The block is compared byte for
// byte, so a copy that is cut short or altered on the way fails.
TEST_F(ABTest, SwitchAndItsUndoRestoreALargeDataBlockExactly)
{
    const std::vector<std::uint8_t> a = Pattern(1);
    SetBlob(a);
    ASSERT_TRUE(BuildAB()) << Error();
    // Building already records one duplication: both sides start as the state found at load time.
    EXPECT_EQ(mHistory.Names(), std::vector<std::string>{"Duplicate A / B"});
    auto& ab = Action<ABComparison>("AB");
    ASSERT_EQ(ab.GetStoredData().at(static_cast<std::uint32_t>(mBlob)), a);

    const std::vector<std::uint8_t> b = Pattern(7);
    SetBlob(b);
    Set("P3", 0.6f);
    std::vector<int> switching;
    Listen<void(int)>(ab, "StartSwitchingStates", [&](int inValue) { switching.push_back(inValue); });

    ab.SwitchStates(); // back to A, the state at load time
    // The signal brackets the switch with 1 before and 0 after, so a listener can tell when the
    // writes belong to a switch.
    EXPECT_EQ(switching, (std::vector<int>{1, 0}));
    EXPECT_EQ(mModel.GetData(mBlob), a);
    EXPECT_FLOAT_EQ(Value("P3"), 0.0f);
    EXPECT_EQ(mHistory.Names().back(), "Switch A / B");
    // The history must take entries again once the switch is over, or the user's next edits could
    // not be undone.
    EXPECT_TRUE(mHistory.IsEnabled());
    EXPECT_FLOAT_EQ(Value("ABView"), 0.0f); // the switch itself leaves the view alone

    // A value away from both ends shows that undo really flips the view, 1 - 0.25 = 0.75, and does
    // not simply write 0 or 1.
    Set("ABView", 0.25f);
    mHistory.Undo(); // switches back and flips the view
    EXPECT_EQ(mModel.GetData(mBlob), b);
    EXPECT_FLOAT_EQ(Value("P3"), 0.6f);
    EXPECT_FLOAT_EQ(Value("ABView"), 0.75f);
    // The list holds the duplication from the build and the switch. Undoing moves through them
    // without adding an entry for its own writes.
    EXPECT_EQ(mHistory.Names().size(), 2u); // the undo recorded nothing

    mHistory.Redo();
    EXPECT_EQ(mModel.GetData(mBlob), a);
    // Redo flips the view a second time: 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(Value("ABView"), 0.25f);
}

// A data parameter still empty when the editor opens (no path chosen yet) is
// compared all the same, and a block that grows later is kept whole.
TEST_F(ABTest, ADataBlockThatGrowsAfterLoadIsKeptWhole)
{
    for (const std::size_t sizeAtLoad : {std::size_t{0}, std::size_t{16}})
    {
        SCOPED_TRACE(sizeAtLoad);
        // The second pass starts from a block the first one left full. The zeros expected below
        // hold only if setting the size also clears the old bytes.
        mModel.SetDataSize(mBlob, sizeAtLoad);
        ASSERT_TRUE(BuildAB()) << Error();
        auto& ab = Action<ABComparison>("AB");
        // Even a block of size 0 needs its entry at load time; without one, later switches would
        // pass the parameter over.
        ASSERT_EQ(ab.GetStoredData().count(static_cast<std::uint32_t>(mBlob)), 1u);

        // The size changes after side A was stored, so the stored copy is shorter than the block
        // it is later written to.
        mModel.SetDataSize(mBlob, kBlobSize);
        const std::vector<std::uint8_t> b = Pattern(7);
        SetBlob(b);
        ab.SwitchStates(); // A held zeros: the block comes back zeroed
        EXPECT_EQ(mModel.GetData(mBlob), std::vector<std::uint8_t>(kBlobSize, 0));
        ab.SwitchStates();
        // The way back must return all of B, not just as many bytes as there were at load time.
        EXPECT_EQ(mModel.GetData(mBlob), b);
        ab.DuplicateState();
        EXPECT_EQ(ab.GetStoredData().at(static_cast<std::uint32_t>(mBlob)), b);
    }
}

// The editor reopened after B was heard starts a new comparison on A.
TEST_F(ABTest, ANewComparisonNamesAAsHeard)
{
    // Leaves the view on B before the build, as an earlier session would, so the 0 expected below
    // can only come from the new comparison.
    Set("ABView", 1.0f);
    ASSERT_TRUE(BuildAB()) << Error();
    EXPECT_FLOAT_EQ(Value("ABView"), 0.0f);
}

// The stored values are those of the side not being heard. Duplicating overwrites them with the
// current ones, so P2 goes from 0 to 0.4 there, and undoing has to bring the 0 back.
TEST_F(ABTest, DuplicateCopiesAIntoBAndItsUndoBringsTheOldBBack)
{
    ASSERT_TRUE(BuildAB()) << Error();
    auto& ab = Action<ABComparison>("AB");
    Set("P2", 0.4f);
    ab.DuplicateState();
    EXPECT_FLOAT_EQ(ab.GetStoredValues().at(static_cast<std::uint32_t>(mModel.FindId("P2"))), 0.4f);
    ab.SwitchStates(); // A and B equal: nothing written
    EXPECT_FLOAT_EQ(Value("P2"), 0.4f);

    // The switch changed no value but still left an entry, so it takes two undos to get past it to
    // the duplication.
    mHistory.Undo(); // the switch
    mHistory.Undo(); // the duplication: B holds 0 again
    EXPECT_FLOAT_EQ(ab.GetStoredValues().at(static_cast<std::uint32_t>(mModel.FindId("P2"))), 0.0f);
    mHistory.Redo();
    EXPECT_FLOAT_EQ(ab.GetStoredValues().at(static_cast<std::uint32_t>(mModel.FindId("P2"))), 0.4f);
}

TEST_F(ABTest, ParametersPastTheLastOneAndTheViewAreNotCompared)
{
    ASSERT_TRUE(BuildAB()) << Error();
    auto& ab = Action<ABComparison>("AB");
    // Past was added after LastVSTParam, so its 0.9 must survive the switch, while P1 returns to
    // the 0 it had at load time.
    Set("Past", 0.9f);
    Set("P1", 0.5f);
    ab.SwitchStates();
    EXPECT_FLOAT_EQ(Value("Past"), 0.9f);
    EXPECT_FLOAT_EQ(Value("P1"), 0.0f);
    // The view parameter says which side is heard. Storing it with a side would make a switch
    // overwrite it.
    EXPECT_EQ(ab.GetStoredValues().count(static_cast<std::uint32_t>(mModel.FindId("ABView"))), 0u);
    EXPECT_EQ(ab.GetStoredValues().count(static_cast<std::uint32_t>(mPast)), 0u);
}

// A value no preset keeps (the editor's visibility, a learn mode) is no part
// of a sound: switching leaves it where the user has it.
TEST_F(ABTest, ValuesNoPresetKeepsAreNotCompared)
{
    NewRoot();
    actiontest::DescriptionRules rules;
    // The rule decides by name: Visible is declared not storable, although its place before
    // LastVSTParam would otherwise include it.
    rules.mStorable = [](const std::string& inName) { return inName != "Visible"; };
    const std::string gui =
        Write("gui.xml", "<rootnode><components x=\"0\" y=\"0\"/><actions><abcomparison title=\"AB\">" +
                             Params({"LastVSTParam", "LastInternalParam", "ABView"}) +
                             "</abcomparison></actions></rootnode>");
    // Assembled by hand because the rules go in through this builder's constructor, before BuildUI
    // creates the comparison.
    mBuilder = std::make_unique<actiontest::FlaggedBuilder>(mRoot.get(), mModel, 0, rules);
    ASSERT_TRUE(mBuilder->BuildUI(gui, {}, {}, true, nullptr)) << Error();
    auto& ab = Action<ABComparison>("AB");
    Set("Visible", 1.0f);
    Set("P1", 0.5f);
    ab.SwitchStates();
    EXPECT_FLOAT_EQ(Value("Visible"), 1.0f);
    EXPECT_FLOAT_EQ(Value("P1"), 0.0f);
    EXPECT_EQ(ab.GetStoredValues().count(static_cast<std::uint32_t>(mModel.FindId("Visible"))), 0u);
    // Switching back brings P1's 0.5 again, while Visible keeps its 1 through both switches.
    ab.SwitchStates();
    EXPECT_FLOAT_EQ(Value("Visible"), 1.0f);
    EXPECT_FLOAT_EQ(Value("P1"), 0.5f);
}

TEST_F(ABTest, AnUndoEntryLeftAfterTheEditorClosedDoesNothing)
{
    ASSERT_TRUE(BuildAB()) << Error();
    Set("P1", 0.5f);
    // Leaves P1 at 0, the value from load time, with an undo entry that would return it to 0.5.
    Action<ABComparison>("AB").SwitchStates();
    mBuilder.reset(); // the editor closes, the history stays
    mHistory.Undo();
    // Still 0, so the entry had no effect. It has to notice that its comparison is gone instead of
    // reaching into a destroyed object.
    EXPECT_FLOAT_EQ(Value("P1"), 0.0f);
}

TEST_F(ABTest, WithoutTheMarkerParametersTheBuildFails)
{
    // LastInternalParam is left out. Without it the range to compare is not defined, so the build
    // must fail instead of guessing.
    EXPECT_FALSE(
        BuildActions({}, "<abcomparison title=\"AB\">" + Params({"LastVSTParam", "ABView"}) + "</abcomparison>"));
    EXPECT_NE(Error().find("[AB Comparison] last VST, last Internal, AB View, and preset loading params must be "
                           "defined."),
              std::string::npos)
        << Error();
}

// -- File paths -------------------------------------------------------------------------

class FilePathTest : public ValueActionsTest
{
protected:
    // Used both for what the signals delivered and for the expected result. The cases fill it by
    // position, so the member order must stay: path, name with extension, name, folder.
    struct Texts
    {
        std::string mPath, mNameWithExt, mName, mFolder;
    };
    // Each call builds anew and connects four listeners that write into mTexts. It throws on a
    // failed build because it has to return a reference. Texts sent during the build itself are
    // not caught.
    FilePathFormatter& Formatter(const std::string& inAttributes)
    {
        if (!BuildActions({}, "<file-path-formatter title=\"F\" " + inAttributes + "/>"))
            throw std::runtime_error(Error());
        auto& formatter = Action<FilePathFormatter>("F");
        Listen<void(const std::string&)>(formatter, "FilePath", [this](const std::string& s) { mTexts.mPath = s; });
        Listen<void(const std::string&)>(formatter, "FileNameWithExt",
                                         [this](const std::string& s) { mTexts.mNameWithExt = s; });
        Listen<void(const std::string&)>(formatter, "FileName", [this](const std::string& s) { mTexts.mName = s; });
        Listen<void(const std::string&)>(formatter, "ParentFolderName",
                                         [this](const std::string& s) { mTexts.mFolder = s; });
        return formatter;
    }
    Texts mTexts;
};

TEST_F(FilePathTest, PathsSplitIntoTheirParts)
{
    // A real file, needed by the last case: without check-if-path-exists="0" only an existing path
    // is shown.
    const std::string existing = Write("Bank/Kick 01.wav", "RIFF");
    const struct
    {
        // The inputs cover backslashes turned into slashes, only the last extension removed
        // (a.tar.gz gives a.tar), and a path without a folder. Empty and missing paths both give
        // the replacement texts.
        const char* mAttributes;
        std::string mInput;
        Texts mExpected;
    } cases[] = {
        {R"x(check-if-path-exists="0")x",
         "Samples\\Kick 01.wav",
         {"Samples/Kick 01.wav", "Kick 01.wav", "Kick 01", "Samples"}},
        {R"x(check-if-path-exists="0")x", "a.tar.gz", {"a.tar.gz", "a.tar.gz", "a.tar", "(none)"}},
        {R"x(empty-path-file-name="-" empty-path-parent-folder-name="(none)")x", "", {"", "-", "-", "(none)"}},
        {R"x(empty-path-file-name="-" empty-path-parent-folder-name="(none)")x",
         "no/such/file.wav",
         {"", "-", "-", "(none)"}},
        {"", existing, {fs::weakly_canonical(existing).string(), "Kick 01.wav", "Kick 01", "Bank"}},
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so a signal that is not sent shows up as an empty text and not as
        // the previous case's result.
        mTexts = {};
        std::string attributes = c.mAttributes;
        // Adds the replacement folder text only where the case does not set it, so that the
        // attribute is not written twice.
        if (attributes.find("empty-path-parent") == std::string::npos)
            attributes += R"x( empty-path-parent-folder-name="(none)")x";
        Formatter(attributes).Format(c.mInput);
        EXPECT_EQ(mTexts.mPath, c.mExpected.mPath) << c.mInput;
        EXPECT_EQ(mTexts.mNameWithExt, c.mExpected.mNameWithExt) << c.mInput;
        EXPECT_EQ(mTexts.mName, c.mExpected.mName) << c.mInput;
        EXPECT_EQ(mTexts.mFolder, c.mExpected.mFolder) << c.mInput;
    }
}

TEST_F(FilePathTest, APathTheFileSystemRejectsIsShownEmptyAndLogged)
{
    auto& formatter = Formatter(R"x(check-if-path-exists="0" empty-path-file-name="-")x");
    // Capturing starts before Format so that its message is caught. The name of 300 characters
    // exceeds the usual limit of 255, which makes the system report an error even though the
    // existence check is off.
    uitest::LogCapture log;
    // A file used as a folder: the system answers "not a directory".
    // A name longer than any file system allows: the system refuses it.
    formatter.Format((mFolder / std::string(300, 'k') / "x.wav").string());
    EXPECT_EQ(mTexts.mNameWithExt, "-");
    EXPECT_EQ(mTexts.mPath, "");
    EXPECT_FALSE(log.Find("[FilePathFormatter] F: can't read the path ").empty());
}

TEST_F(FilePathTest, ABoundDataParameterIsFormattedAndReplacesTheSlot)
{
    const int path = mModel.Add({"SamplePath", "SamplePath", {}, 0.0f, 0.0f});
    // The block is larger than the 15 characters written below, so the formatter has to find the
    // end of the text and not take the whole block as the path.
    mModel.SetDataSize(path, 256);
    const std::string text = "Drums\\Snare.wav";
    auto& formatter = Formatter(R"x(param="SamplePath" check-if-path-exists="0")x");
    // Only the parameter changes here and Format is not called, so the texts below come from the
    // formatter watching its parameter.
    mModel.SetData(path, text.data(), text.size(), true);
    EXPECT_EQ(mTexts.mName, "Snare");
    EXPECT_EQ(mTexts.mFolder, "Drums");
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
    // With a bound parameter the slot is not offered, which leaves the parameter as the one source
    // of the path.
    EXPECT_FALSE(formatter.GetSlot("FormatFilePath", entry));

    // P1 holds a plain value and no data block, so binding it must fail the build with the
    // parameter's name in the message.
    EXPECT_FALSE(BuildActions({}, R"x(<file-path-formatter title="F" param="P1"/>)x"));
    EXPECT_NE(Error().find("[FilePathFormatter] Parameter P1 is not a data."), std::string::npos) << Error();
}

} // namespace
