// The modulation editors and their drag and drop: source editors over a
// dense matrix and over slots, the destination editors, the drag handles,
// drop targets and the drag container. Every delay runs on the stepped clock
// of the modulation timers.
#include "WidgetTestSupport.h"

#include "widgets/modulation/DestinationEditor.h"
#include "widgets/modulation/DraggableModulationContainer.h"
#include "widgets/modulation/ModulationDrag.h"
#include "widgets/modulation/SourceEditorVariants.h"
#include "widgets/sliders/features/SliderFeatures.h"
#include "widgets/sliders/views/SoftBar.h"
#include "widgets/sliders/views/SoftKnob.h"

#include <boost/signals2.hpp>

namespace
{
using namespace widgettest;
using Vorlake::JuceVorlakeLib::SteppedMultiTimer;

// Records "Name", "Name(a)" or "Name(a,b)" for each emission.
class Trace
{
public:
    // Looks the signal up by name and connects a recorder that fits its signature. The recorders
    // capture this, so a Trace must stay at its address for as long as it is connected.
    void Watch(Signals& ioSource, const std::string& inName)
    {
        RegistryEntry entry;
        // In a void helper a failed ASSERT_TRUE returns from Watch alone: the test is marked as
        // failed, but its body goes on with that signal unwatched.
        ASSERT_TRUE(ioSource.GetSignal(inName, entry)) << inName;
        // The registry value holds a pointer to the signal. The pointer form of any_cast gives
        // null on another type, so the branches probe one signature after the other. The last
        // branch uses the value form, which throws bad_any_cast for a signature that is none of
        // the three.
        if (auto* none = boost::any_cast<SignalOf<void()>*>(&entry.mValue))
            mConnections.push_back((*none)->connect([this, inName] { mEvents.push_back(inName); }));
        else if (auto* one = boost::any_cast<SignalOf<void(int)>*>(&entry.mValue))
            mConnections.push_back((*one)->connect(
                [this, inName](int inA) { mEvents.push_back(inName + "(" + std::to_string(inA) + ")"); }));
        else
            mConnections.push_back(
                boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([this, inName](int inA, int inB) {
                    mEvents.push_back(inName + "(" + std::to_string(inA) + "," + std::to_string(inB) + ")");
                }));
    }
    // Taking empties the record, so a result holds just the events since the previous call. Tests
    // also call it and drop the result to discard events they do not want to compare.
    std::vector<std::string> Take() { return std::exchange(mEvents, {}); }
    bool Saw(const std::string& inEvent) const
    {
        return std::find(mEvents.begin(), mEvents.end(), inEvent) != mEvents.end();
    }

private:
    std::vector<std::string> mEvents;
    // Scoped connections disconnect when the Trace is destroyed. They are declared after mEvents
    // and so are destroyed before it, which means no recorder can write into a dead vector.
    std::vector<boost::signals2::scoped_connection> mConnections;
};

juce::DragAndDropTarget::SourceDetails DragOf(juce::Component& inDragged)
{
    // The description is an empty var and the position is zero, so a target can recognise the drag
    // only by the component that is dragged.
    return juce::DragAndDropTarget::SourceDetails(juce::var(), &inDragged, {});
}

// Four sources and three destinations in a dense matrix (destination-major),
// and a slot layout of two destinations with two slots for three sources.
class ModulationEditorTest : public WidgetBuildTest
{
protected:
    // Also the stride of the matrix: moving on by one destination moves the parameter id on by
    // four.
    static constexpr int kSources = 4;
    static constexpr int kDests = 3;

    ModulationEditorTest()
    {
        // Must precede every build of the test, because the components are to find the stepped
        // clock already in use.
        SteppedMultiTimer::UseSteppedClock(true);
        // "None" comes first, so source s is choice s + 1 of five, and its normalised value is (s
        // + 1) / 4. Source 1, "B", is 2 / 4 = 0.5.
        const std::vector<std::string> sources = {"None", "A", "B", "C", "D"};
        // Each family is registered in one unbroken run of 12 parameters. Amt() and the editors
        // reach a cell by adding an offset to the first id, so a parameter inserted in the middle
        // of a run would shift the cells behind it.
        for (const char* family : {"Amt", "Sc", "ScAmt", "On"})
            for (int i = 0; i < kSources * kDests; ++i)
            {
                const std::string name = std::string(family) + " " + std::to_string(i);
                const bool selector = std::string(family) == "Sc";
                // The start state has no routes: an amount of 0.5 is neutral, a selector of 0 is
                // "None", and an activation of 1 is on.
                const float value = selector ? 0.0f : std::string(family) == "On" ? 1.0f : 0.5f;
                mModel.Add({name, name, selector ? sources : std::vector<std::string>{}, value, value});
            }
        mModel.Add({"CurSrc", "CurSrc", sources, 0.0f, 0.0f});
        // Four choices with "None" in front leave three real destinations, the number that the
        // matrix editor is expected to derive from this parameter.
        mModel.Add({"CurDest", "CurDest", {"None", "X", "Y", "Z"}, 0.0f, 0.0f});
        mModel.Add({"Names", "Names", {"Pitch", "Cutoff", "Level"}, 0.0f, 0.0f});
        // Slots: per destination two consecutive amounts, then two selectors.
        for (int d = 0; d < 2; ++d)
        {
            for (int j = 0; j < 2; ++j)
                mModel.Add({"D" + std::to_string(d) + " Amt " + std::to_string(j), "", {}, 0.5f, 0.5f});
            // Four choices lie a third apart, so "A" is 1/3 and "C" is 1. Source s is choice s + 1
            // here as well.
            for (int j = 0; j < 2; ++j)
                mModel.Add({"D" + std::to_string(d) + " Src " + std::to_string(j), "", {"-", "A", "B", "C"}, 0, 0});
        }
    }
    ~ModulationEditorTest() override
    {
        // The components are released before the stepped clock is switched off, so none of them
        // outlives the clock it was built under.
        mBuilder.reset();
        mRoot.reset();
        SteppedMultiTimer::UseSteppedClock(false);
    }

    int Id(const std::string& inName) const { return mModel.FindId(inName); }
    // Amt(1, 2) is the first id + 1 + 4 * 2 = "Amt 9". The same offset picks the matching cell of
    // the other families, "Sc 9", "ScAmt 9" and "On 9". Nothing is range checked: a source of 4
    // would land on source 0 of the next destination.
    int Amt(int inSource, int inDest) const { return Id("Amt 0") + inSource + kSources * inDest; }
    // Find is dereferenced unchecked, so the id has to belong to a registered parameter.
    float ValueOf(int inId) { return mModel.Find(inId)->mValue; }
    void Set(int inId, float inValue) { mModel.SetValue(inId, inValue, true); }

    // The titles are a contract with the editor, which collects its knobs as "<editor> Amount n"
    // and "<editor> Sidechain n". Each knob starts on "Amt 0" merely because a parameter is
    // needed; Refresh binds the shown ones to their routes.
    static std::string Knobs(const std::string& inEditor, int inCount, bool inSidechains)
    {
        std::string knobs;
        // Titles count from 1 while the editor's lists count from 0: "SE Amount 2" is
        // GetAmountKnobs()[1].
        for (int j = 1; j <= inCount; ++j)
        {
            const std::string n = std::to_string(j);
            knobs +=
                R"(<softknob title=")" + inEditor + " Amount " + n + R"(" x="0" y="0" w="10" h="10" param="Amt 0"/>)";
            if (inSidechains)
                knobs += R"(<softknob title=")" + inEditor + " Sidechain " + n +
                         R"(" x="0" y="0" w="10" h="10" param="Amt 0"/>)";
        }
        return knobs;
    }
    // A matrix source editor "SE" with the given extra attributes and children.
    static std::string MatrixEditor(const std::string& inAttributes = {}, int inKnobs = 4, bool inSidechains = true,
                                    const std::string& inExtra = {}, int inDests = 3)
    {
        // inAttributes lands inside the opening tag and inExtra among the children, before the
        // knobs. The four colours are red, green, blue and yellow for sources 0 to 3, and later
        // checks recognise a source by them. inKnobs may be smaller than the number of sources,
        // which tests the case of more routes than knobs.
        return R"(<source-editor-with-matrix title="SE" x="0" y="0" w="300" h="200" nb-src="4" nb-dest=")" +
               std::to_string(inDests) + R"("
                    src-colors="#FFFF0000,#FF00FF00,#FF0000FF,#FFFFFF00" knob-size="40" sidechain-knob-size="20"
                    space-between-knobs="4" margin="6" )" +
               inAttributes + R"(>
                 <multiple_params param="Amt 0" title="first-amount"/>
                 <multiple_params param="On 0" title="first-activated"/>
                 <multiple_params param="Sc 0" title="first-sidechain"/>
                 <multiple_params param="ScAmt 0" title="first-sidechain-amount"/>)" +
               inExtra + Knobs("SE", inKnobs, inSidechains) + "</source-editor-with-matrix>";
    }
    static std::string Handle(int inSource)
    {
        const std::string n = std::to_string(inSource);
        // The handles stand side by side, 20 pixels apart, at y 250. They name the destination
        // editor "DE", which BuildDragScene does not contain; the build has to succeed all the
        // same.
        return R"(<modulation_drag_source title="Src)" + n + R"(" x=")" + std::to_string(inSource * 20) +
               R"(" y="250" w="20" h="20" source-index=")" + n + R"(" destination-editor-name="DE"/>)";
    }
    // Sources 0 and 1, destination 2 bound to SE, all in a drag container.
    bool BuildDragScene(const std::string& inEditorAttributes = {})
    {
        // The positions matter to the hit test: Src1 is at 20, 250 and Dest2 covers x 300..339, y
        // 100..139 of the panel.
        return Build(R"(<draggable_modulation_container title="Panel" x="0" y="0" w="400" h="300">)" +
                     MatrixEditor(inEditorAttributes) + Handle(0) + Handle(1) +
                     R"(<modulation_drag_dest title="Dest2" x="300" y="100" w="40" h="40" dest-index="2"
                                           source-editor-name="SE"/>
                        </draggable_modulation_container>)");
    }
    SourceEditorWithMatrix& Editor() { return Get<SourceEditorWithMatrix>("SE"); }
};

// -- Source editors -----------------------------------------------------------------------------

TEST_F(ModulationEditorTest, SourceEditorDeclarationsAreChecked)
{
    struct Case
    {
        std::string mXml;
        // A part of the message is enough, since the error text may carry more around it.
        const char* mError;
    };
    // The opening tag is left unfinished so that a case can add attributes; the text in amount
    // closes it and supplies the one parameter that the editor requires.
    const std::string head = R"(<source-editor-with-matrix title="SE" x="0" y="0" w="300" h="200" nb-dest="3" )";
    const std::string amount = R"(><multiple_params param="Amt 0" title="first-amount"/></source-editor-with-matrix>)";
    const std::string colours = R"(nb-src="2" src-colors="#FFFF0000,#FF00FF00" )";
    // The order of the checks shows in the case with 256 sources: it declares one colour and would
    // fail the colour count too, but the 8-bit limit has to be reported. The slots case declares 5
    // ids, which fits neither 2 * 2 = 4 nor 1 + 2 * 3 = 7.
    const Case cases[] = {
        // The knob grid divides by the number of columns.
        {head + colours + R"(max-knob-per-row="0")" + amount, "[SourceEditorBase] max-knob-per-row must be at least 1"},
        {head + R"(nb-src="3" src-colors="#FFFF0000,#FF00FF00")" + amount,
         "[SourceEditorBase] must define a color for each source through the attribute src-colors"},
        {head + colours + R"(src-tooltips="one")" + amount,
         "[SourceEditorBase] if defined, src-tooltips must declare a tooltip text for each source"},
        {head + colours + R"(src-bipolar="0,2")" + amount, "[SourceEditorBase] source index 2 out of range"},
        // Sources are indexed with 8 bits.
        {head + colours + R"(src-limit="256")" + amount, "[SourceEditorBase] nb-src and src-limit must be at most 255"},
        {head + R"(nb-src="256" src-colors="#FFFF0000")" + amount,
         "[SourceEditorBase] nb-src and src-limit must be at most 255"},
        {R"(<source-editor-with-matrix title="SE" x="0" y="0" w="300" h="200" nb-src="2" src-colors="#FFFF0000,#FF00FF00")" +
             amount,
         "Attribute (nb-dest) required not defined"},
        {head + colours + "></source-editor-with-matrix>", "SE: Missing required parameter ."},
        // Two destinations and one source: 4 ids without activation, 7 with.
        {R"(<source-editor-with-slots title="SS" x="0" y="0" w="300" h="200" nb-src="1" nb-dest="2"
                src-colors="#FFFF0000"><multiple_params param="D0 Amt 0"/><multiple_params param="D0 Src 0"/>
                <multiple_params param="D1 Amt 0"/><multiple_params param="D1 Src 0"/>
                <multiple_params param="Amt 0"/></source-editor-with-slots>)",
         "[ModulationSlotsParamController] Must declare 4 or  7 param ids"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mXml;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << c.mError << "\n got: " << Error();
    }
}

TEST_F(ModulationEditorTest, SlotIdsFollowTheFirstIdsOfEachDestination)
{
    std::vector<std::string> names;
    // The numbers after the ids are 2 destinations, 1 source and 3 slots. The function is static,
    // so the layout can be checked without building an editor. The declared ids serve slot 0;
    // slots 1 and 2 repeat them plus 1 and plus 2.
    const std::vector<int> plain =
        ModulationSlotsParamController::GetParamAttributesWithExpectedNames({10, 20, 30, 40}, 2, 1, 3, names);
    EXPECT_EQ(plain, (std::vector<int>{10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42}));
    // Four ids belong to a slot across both destinations, so slot 2 begins at position 2 * 4 = 8.
    EXPECT_EQ(names[8], "dest0-INTERNAL-amount-2");
    EXPECT_EQ(names[9], "dest0-INTERNAL-src-2");
    EXPECT_EQ(names[11], "dest1-INTERNAL-src-2");

    const std::vector<int> activated = ModulationSlotsParamController::GetParamAttributesWithExpectedNames(
        {1, 10, 20, 50, 30, 40, 60}, 2, 1, 3, names);
    // With activation there is one id for the source, then amount, selector and bypass for each
    // destination: 1 + 2 * 3 = 7 declared ids. Two more slots add 6 each, which makes 19; the
    // source's id is not repeated.
    ASSERT_EQ(activated.size(), 7u + 2 * 6);
    EXPECT_EQ(names.front(), "src0-activated");
    EXPECT_EQ(names[1], "dest0-amount-first");
    // Slot 2 of destination 1: the first ids of destination 1 plus 2.
    EXPECT_EQ((std::vector<int>(activated.end() - 3, activated.end())), (std::vector<int>{32, 42, 62}));
    EXPECT_EQ(names.back(), "dest1-INTERNAL-bypass-2");
}

TEST_F(ModulationEditorTest, SlotsEditorListsAssignsAndRemovesRoutes)
{
    // Only the ids of slot 0 are declared for each destination. Slot 1 is derived by adding 1, so
    // it depends on the fixture registering the two amounts, and then the two selectors, next to
    // each other.
    ASSERT_TRUE(Build(R"(<source-editor-with-slots title="SS" x="0" y="0" w="300" h="200" nb-src="3" nb-dest="2"
                           src-limit="2" src-colors="#FFFF0000,#FF00FF00,#FF0000FF">
                           <multiple_params param="D0 Amt 0"/><multiple_params param="D0 Src 0"/>
                           <multiple_params param="D1 Amt 0"/><multiple_params param="D1 Src 0"/>)" +
                      Knobs("SS", 2, false) + "</source-editor-with-slots>"))
        << Error();
    auto& editor = Get<SourceEditorWithSlots>("SS");
    // Slot 0 has a source but a neutral amount: free and not shown. Slot 1
    // holds source C (selector index 3).
    Set(Id("D0 Src 0"), 1.0f / 3.0f);
    Set(Id("D0 Src 1"), 1.0f);
    Set(Id("D0 Amt 1"), 0.8f);
    auto entries = editor.GetEntries(0);
    ASSERT_EQ(entries.size(), 1u);
    // Selector choice 3 is source 2, because choice 0 stands for no source.
    EXPECT_EQ(entries[0].mSource, 2);
    EXPECT_EQ(entries[0].mAmountParam, static_cast<std::uint32_t>(Id("D0 Amt 1")));
    EXPECT_TRUE(editor.GetEntries(1).empty());

    // Slot 0 is taken although its selector still names source A: a neutral amount is what makes a
    // slot free. The result pairs the id of the amount with whether a slot was found.
    const auto added = editor.AddAssignment(1, 0);
    EXPECT_TRUE(added.second);
    EXPECT_EQ(added.first, static_cast<std::uint32_t>(Id("D0 Amt 0")));
    // The new route starts at 0.625, a little above the neutral 0.5. Left at 0.5 it would not
    // count as a route and would not be listed.
    EXPECT_FLOAT_EQ(ValueOf(Id("D0 Amt 0")), 0.625f);
    entries = editor.GetEntries(0);
    ASSERT_EQ(entries.size(), 2u);
    // The list follows the order of the slots, so the new route comes before the older one in slot
    // 1. Source 1 shows that the stale selector was overwritten.
    EXPECT_EQ(entries[0].mSource, 1);

    // Every slot in use: refused, nothing written.
    EXPECT_FALSE(editor.AddAssignment(0, 0).second);
    EXPECT_FLOAT_EQ(ValueOf(Id("D0 Amt 1")), 0.8f);
    EXPECT_FLOAT_EQ(ValueOf(Id("D0 Src 1")), 1.0f);

    // The amount's id identifies the slot. Both of its parameters go back to their empty values,
    // so no selector is left behind without an amount.
    editor.RemoveAssignment(static_cast<std::uint32_t>(Id("D0 Amt 1")));
    EXPECT_FLOAT_EQ(ValueOf(Id("D0 Amt 1")), 0.5f);
    EXPECT_FLOAT_EQ(ValueOf(Id("D0 Src 1")), 0.0f);
    EXPECT_EQ(editor.GetEntries(0).size(), 1u);
}

TEST_F(ModulationEditorTest, MatrixEditorReadsRoutesAndSidechains)
{
    ASSERT_TRUE(Build(MatrixEditor())) << Error();
    auto& editor = Editor();
    // Source 1 of destination 2 is cell 1 + 4 * 2 = 9.
    EXPECT_EQ(editor.Id(SourceEditorWithMatrix::kFirstAmount, 1, 2), Id("Amt 0") + 9);
    // Without the range check source 4 of destination 0 would yield cell 4, which is a valid
    // parameter but belongs to source 0 of destination 1.
    EXPECT_EQ(editor.Id(SourceEditorWithMatrix::kFirstAmount, 4, 0), -1) << "source out of range";
    EXPECT_EQ(editor.Id(SourceEditorWithMatrix::kFirstAmount, 0, 3), -1) << "destination out of range";
    EXPECT_EQ(editor.Id(SourceEditorWithMatrix::kFirstSidechainActivated, 0, 0), -1) << "unbound base";

    // Source 0: an amount with a sidechain (source B, amount 0.7). Source 1:
    // a sidechain chosen but its amount neutral. Source 3: neutral amount,
    // whatever its sidechain says.
    Set(Amt(0, 2), 0.9f);
    // Cell 8 is source 0 of destination 2. The value 0.5 is choice 2 of the selector, "B", which
    // is reported below as source 1.
    Set(Id("Sc 8"), 0.5f);
    Set(Id("ScAmt 8"), 0.7f);
    Set(Amt(1, 2), 0.2f);
    Set(Id("Sc 9"), 0.5f);
    Set(Id("Sc 11"), 0.5f);
    Set(Id("ScAmt 11"), 0.7f);
    // Sources 2 and 3 are left out because their amounts are neutral, so the two entries belong to
    // sources 0 and 1 in that order.
    const auto entries = editor.GetEntries(2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mSource, 0);
    EXPECT_TRUE(entries[0].mHasSidechain);
    EXPECT_EQ(entries[0].mSidechainSource, 1);
    EXPECT_EQ(entries[0].mSidechainAmountParam, static_cast<std::uint32_t>(Id("ScAmt 8")));
    EXPECT_EQ(entries[1].mSource, 1);
    EXPECT_FALSE(entries[1].mHasSidechain);
    // Present because MatrixEditor binds "On 0" as first-activated; it uses the same cell 9 as the
    // amount.
    EXPECT_EQ(entries[1].mActivationParam, std::optional<std::uint32_t>(Id("On 9")));

    // A sidechain source without amount is reset when the editor is left.
    editor.CleanupSidechain(1, 2);
    // Cell 9 had a sidechain source but a sidechain amount still at the neutral 0.5, so the
    // selector returns to "None".
    EXPECT_FLOAT_EQ(ValueOf(Id("Sc 9")), 0.0f);
    editor.CleanupSidechain(0, 2);
    EXPECT_FLOAT_EQ(ValueOf(Id("Sc 8")), 0.5f) << "a sidechain with an amount stays";
    // Now the main amount is neutral while the sidechain amount is still 0.7. The sidechain has to
    // go even so, because it has no route left to act on.
    Set(Amt(0, 2), 0.5f);
    editor.CleanupSidechain(0, 2);
    EXPECT_FLOAT_EQ(ValueOf(Id("Sc 8")), 0.0f) << "and goes with its route";

    Set(Id("On 9"), 0.0f);
    EXPECT_FALSE(editor.IsAmountActivated(1, 2));
    // With no sidechain activation parameter bound, a sidechain counts as active. Switching off
    // the route's own activation just above does not change that answer.
    EXPECT_TRUE(editor.IsSidechainActivated(1, 2)) << "no sidechain activation matrix";
}

TEST_F(ModulationEditorTest, RoutesBeyondTheKnobsOrTheSourcesAreLeftOut)
{
    // Two knobs for three routes: the third is not shown (its knob would not
    // exist). Source 7 of "src-displayed" names no parameter and is skipped.
    ASSERT_TRUE(Build(MatrixEditor(R"(src-displayed="0,1,7,2")", 2))) << Error();
    auto& editor = Editor();
    for (int s = 0; s < 3; ++s)
        Set(Amt(s, 0), 0.7f);
    // GetEntries reports the routes of the model whatever the number of knobs. Cutting the list
    // down to two happens in Refresh and shows in GetCurrentEntries.
    EXPECT_EQ(editor.GetEntries(0).size(), 3u);
    // No owner index is set, so Refresh shows destination 0, the one whose amounts were set above.
    editor.Refresh();
    ASSERT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.GetCurrentEntries().size(), 2u);
    EXPECT_EQ(editor.GetAmountKnobs()[1]->GetParamIdFromIdx(0), Amt(1, 0));
}

TEST_F(ModulationEditorTest, MatrixEditorStaysClosedWhileACurrentSelectionExists)
{
    // nb-dest 9 gives way to the three destinations of the current-destination parameter.
    ASSERT_TRUE(Build(MatrixEditor({}, 4, true, R"(<multiple_params param="CurSrc" title="current-mod-src"/>
                                                   <multiple_params param="CurDest" title="current-mod-dest"/>)",
                                   9)))
        << Error();
    auto& editor = Editor();
    EXPECT_EQ(editor.mDestCount, 3);
    Set(Amt(0, 1), 0.8f);
    // Hovering would set the owner; here it is set by hand to the destination whose route was just
    // created, since without a route there would be nothing to show.
    editor.mOwnerIndex = 1;
    editor.Refresh();
    EXPECT_TRUE(editor.isVisible());
    // 0.25 is choice 1 of five, "A". The editor closes on the change itself, before any Refresh.
    Set(Id("CurSrc"), 0.25f);
    EXPECT_FALSE(editor.isVisible());
    editor.Refresh();
    EXPECT_FALSE(editor.isVisible()) << "suppressed";
    // The destination is chosen before the source is cleared, so at no moment are both selections
    // empty.
    Set(Id("CurDest"), 0.5f);
    Set(Id("CurSrc"), 0.0f);
    editor.Refresh();
    EXPECT_FALSE(editor.isVisible()) << "a current destination suppresses too";
    Set(Id("CurDest"), 0.0f);
    editor.Refresh();
    EXPECT_TRUE(editor.isVisible());
}

TEST_F(ModulationEditorTest, KnobGridCentresTheLastRowAndKeepsInsideTheParent)
{
    // Six sources so that five and six routes can be shown; no sidechain knobs.
    ASSERT_TRUE(Build(R"(<smartcomponent title="Host" x="0" y="0" w="400" h="300">)" +
                      MatrixEditor(R"(max-knob-per-row="4")", 4, false) + "</smartcomponent>"))
        << Error();
    // The editor's parent is Host, 400 by 300, and its size is what the position checks at the end
    // are measured against.
    auto& editor = Editor();
    const auto knobs = editor.GetAmountKnobs();
    ASSERT_EQ(knobs.size(), 4u);
    // K 40, G 4, M 6, no background (margin 0): columns at 10, 54, 98, 142.
    struct Case
    {
        int mRoutes;
        std::vector<int> mX;
        int mWidth;
    };
    // The first column is margin 6 + gap 4 = 10 and the step is 40 + 4 = 44. There is one more gap
    // than knobs, and the margin counts twice: 148 pixels for three routes and 192 for four.
    for (const Case& c : {Case{3, {10, 54, 98}, 3 * 40 + 4 * 4 + 12}, Case{4, {10, 54, 98, 142}, 4 * 40 + 5 * 4 + 12}})
    {
        // Writes all four amounts in each case, so that routes of the case before do not linger.
        for (int s = 0; s < kSources; ++s)
            Set(Amt(s, 0), s < c.mRoutes ? 0.7f : 0.5f);
        // The owner's bounds are in the parent's coordinates. With 148 pixels the editor starts at
        // 150 - 54 = 96, with 192 at 150 - 76 = 74.
        editor.mOwnerBounds = {150, 20, 40, 40};
        editor.mOwnerIndex = 0;
        editor.Refresh();
        ASSERT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.getWidth(), c.mWidth) << c.mRoutes;
        for (int i = 0; i < c.mRoutes; ++i)
        {
            EXPECT_EQ(knobs[static_cast<std::size_t>(i)]->getX(), c.mX[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(knobs[static_cast<std::size_t>(i)]->GetParamIdFromIdx(0), Amt(i, 0));
        }
        for (std::size_t i = static_cast<std::size_t>(c.mRoutes); i < knobs.size(); ++i)
            EXPECT_FALSE(knobs[i]->isVisible()) << i;
        // Centred under the owner: 150 - (W - 40) / 2.
        EXPECT_EQ(editor.getX(), 150 - (c.mWidth - 40) / 2);
        // 20 + 40 - 1 = 59.
        EXPECT_EQ(editor.getY(), 59) << "one pixel over the owner's bottom edge";
    }

    // Near the left edge x is 0; near the right edge the editor ends at the
    // parent's edge; near the bottom it opens above its owner.
    editor.mOwnerBounds = {0, 250, 40, 40};
    // The editor is still 192 wide, so centring would put it at 0 - 76 = -76, which is clamped to
    // 0. One row is 40 + 2 * 4 + 12 = 60 high and would reach 349 below the owner, past the
    // parent's 300. Above, the bottom edge is 250 + 1, the same one-pixel overlap.
    editor.Refresh();
    EXPECT_EQ(editor.getX(), 0);
    EXPECT_EQ(editor.getBottom(), 251);
    editor.mOwnerBounds = {390, 20, 10, 40};
    // Centred it would start at 390 - 91 = 299 and end at 491, so it is moved left until its right
    // edge meets 400.
    editor.Refresh();
    EXPECT_EQ(editor.getRight(), 400);
}

TEST_F(ModulationEditorTest, FiveItemsCentreTheFifthUnderTheRow)
{
    // Five knobs per editor, four per row: the fifth item takes column 2
    // shifted left by half a column step.
    ASSERT_TRUE(Build(R"(<smartcomponent title="Host" x="0" y="0" w="400" h="300">
                 <source-editor-with-matrix title="SE" x="0" y="0" w="300" h="200" nb-src="5" nb-dest="2"
                    src-colors="#FFFF0000,#FF00FF00,#FF0000FF,#FFFFFF00,#FFFFFFFF" knob-size="40"
                    space-between-knobs="4" margin="6">
                 <multiple_params param="Amt 0" title="first-amount"/>)" +
                      Knobs("SE", 5, false) + "</source-editor-with-matrix></smartcomponent>"))
        << Error();
    auto& editor = Get<SourceEditorWithMatrix>("SE");
    // This editor has five sources to a destination, so Amt(), which strides by four, is not used.
    // For destination 0 the ids simply follow one another.
    for (int s = 0; s < 5; ++s)
        Set(Id("Amt 0") + s, 0.7f);
    editor.mOwnerBounds = {150, 20, 40, 40};
    editor.Refresh();
    const auto knobs = editor.GetAmountKnobs();
    // Column 2 starts at 10 + 2 * 44 = 98, and half a step is 22, which gives 76. The knob's
    // centre is then 96, the middle of a row running from 10 to 182.
    EXPECT_EQ(knobs[4]->getX(), 98 - 22);
    EXPECT_EQ(knobs[4]->getY(), knobs[0]->getY() + 44);
    // Two rows need three gaps and the margin above and below: 104 pixels.
    EXPECT_EQ(editor.getHeight(), 2 * 40 + 3 * 4 + 12);
}

// -- Hover and drag -------------------------------------------------------------------------------

TEST_F(ModulationEditorTest, HoveringADestinationOpensItsSourceEditorFiftyMsLater)
{
    ASSERT_TRUE(BuildDragScene()) << Error();
    auto& editor = Editor();
    auto& dest = Get<ModulationDragDestComponent>("Dest2");
    // The link comes from source-editor-name="SE", resolved against the built components.
    ASSERT_EQ(dest.GetSourceEditor(), &editor);
    Set(Amt(3, 2), 0.8f);
    Trace trace;
    trace.Watch(editor, "OwnerChanged");

    const juce::MouseEvent event = MouseAt(dest, 5, 5);
    dest.GroupEntered(event);
    // The owner changes at once; the delay applies to the opening alone.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"OwnerChanged"}));
    // Advancing by 49 and then by 1 pins the delay from both sides: a shorter one fails the first
    // check and a longer one the second.
    SteppedMultiTimer::AdvanceSteppedClock(49);
    EXPECT_FALSE(editor.isVisible());
    SteppedMultiTimer::AdvanceSteppedClock(1);
    ASSERT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.GetCurrentEntries().size(), 1u);
    EXPECT_EQ(editor.GetCurrentEntries()[0].mSource, 3);
    // Yellow is the fourth colour. The first knob shows it because the colour follows the source
    // of the route, 3, and not the position of the knob.
    EXPECT_EQ(editor.GetAmountKnobs()[0]->GetLookColour(SmartComponent::kForegroundColour, SmartComponent::kNormalLook),
              juce::Colour(0xFFFFFF00u));

    // Leaving the destination closes it 50 ms later unless the editor is hovered.
    dest.GroupExited(event);
    SteppedMultiTimer::AdvanceSteppedClock(49);
    EXPECT_TRUE(editor.isVisible());
    SteppedMultiTimer::AdvanceSteppedClock(1);
    EXPECT_FALSE(editor.isVisible());

    dest.GroupEntered(event);
    SteppedMultiTimer::AdvanceSteppedClock(50);
    dest.GroupExited(event);
    // There is no real pointer, so the flag that entering the editor would set is written by hand.
    // The closing timer looks at it when it fires; with the flag set, the editor outlasts the 50
    // ms.
    editor.mMouseInGroup = true;
    SteppedMultiTimer::AdvanceSteppedClock(100);
    EXPECT_TRUE(editor.isVisible()) << "the pointer moved onto the editor";
}

TEST_F(ModulationEditorTest, HoveringAKnobShowsItsRouteOnTheDestinationSliders)
{
    ASSERT_TRUE(Build(MatrixEditor(R"(src-bipolar="3")") +
                      R"(<modulation_drag_dest title="Dest2" x="300" y="100" w="60" h="60" dest-index="2"
                                             source-editor-name="SE">
                           <softknob title="Target" x="5" y="5" w="50" h="50" param="CurSrc" type="modulation">
                             <multiple_params param="Amt 0" title="mod-amount"/>
                           </softknob>
                         </modulation_drag_dest>)"))
        << Error();
    auto& editor = Editor();
    auto& dest = Get<ModulationDragDestComponent>("Dest2");
    ASSERT_EQ(dest.GetDisplays().size(), 1u) << "the slider below the destination";
    // The slider was collected from inside the destination and carries its index, 2. That is how a
    // route of the editor finds the sliders on which it has to be drawn.
    WithModulationDisplay& display = *dest.GetDisplays()[0];
    EXPECT_EQ(display.mAssignByteIndex, 2u);
    Set(Amt(3, 2), 0.8f);
    dest.GroupEntered(MouseAt(dest, 5, 5));
    SteppedMultiTimer::AdvanceSteppedClock(50);
    ASSERT_EQ(editor.GetCurrentEntries().size(), 1u);

    // The knob's route shows on the destination 100 ms after the knob is entered.
    SoftKnob& knob = *editor.GetAmountKnobs()[0];
    editor.OnMouseEnter(&knob, MouseAt(knob, 1, 1));
    SteppedMultiTimer::AdvanceSteppedClock(99);
    EXPECT_FALSE(display.mActive);
    SteppedMultiTimer::AdvanceSteppedClock(1);
    EXPECT_TRUE(display.mActive);
    // The slider's mod-amount was declared on "Amt 0". Showing the route rebinds it to the hovered
    // one, cell 3 + 4 * 2 = 11.
    EXPECT_EQ(display.GetSlider().GetParamIdFromIdx(display.GetAmountParamIndex()), Amt(3, 2));
    EXPECT_EQ(display.mModColour, juce::Colour(0xFFFFFF00u));
    // Set because src-bipolar lists source 3; the route of source 0 further down has to clear it
    // again.
    EXPECT_TRUE(display.mBipolarAmount);
    // Leaving hides the route at once, without the 100 ms that showing takes.
    editor.OnMouseExit(&knob, MouseAt(knob, 1, 1));
    EXPECT_FALSE(display.mActive);

    // The destination editors light a route the same way.
    editor.ShowSourceOnDestinations(2, 0, static_cast<std::uint32_t>(Amt(0, 2)));
    // The direct call takes the destination, the source and the amount's id, and works without any
    // delay. Colour and polarity are replaced as well, so nothing of the earlier route remains.
    EXPECT_TRUE(display.mActive);
    EXPECT_EQ(display.mModColour, juce::Colour(0xFFFF0000u));
    EXPECT_FALSE(display.mBipolarAmount);
    editor.HideOnDestinations(2);
    EXPECT_FALSE(display.mActive);
    editor.HideOnDestinations(7); // nothing registered there
}

TEST_F(ModulationEditorTest, SourceHighlightsFollowTheLastHoveredKnob)
{
    ASSERT_TRUE(BuildDragScene(R"(src-limit="3")")) << Error();
    auto& editor = Editor();
    auto& dest = Get<ModulationDragDestComponent>("Dest2");
    Set(Amt(2, 2), 0.8f);
    dest.GroupEntered(MouseAt(dest, 5, 5));
    SteppedMultiTimer::AdvanceSteppedClock(50);
    Trace trace;
    trace.Watch(editor, "SrcAssignedToCurrentDst");
    trace.Watch(editor, "OneAmountIsHovered");
    // Watched although no expected list contains it: the lists are compared exactly, so they would
    // also fail if entering or leaving the editor emitted this signal.
    trace.Watch(editor, "EditedModAmountSrc");

    // Before any knob was hovered, source 0 is the highlighted one.
    editor.GroupEntered(MouseAt(editor, 1, 1));
    SteppedMultiTimer::AdvanceSteppedClock(100);
    // The first argument is the state and the second the source. Source 0 is lit although the one
    // route belongs to source 2, since no knob was hovered yet. Three sources are reported, not
    // four, because the scene sets src-limit to 3.
    const std::vector<std::string> first = {"SrcAssignedToCurrentDst(1,0)", "SrcAssignedToCurrentDst(0,1)",
                                            "SrcAssignedToCurrentDst(0,2)", "OneAmountIsHovered(1)"};
    EXPECT_EQ(trace.Take(), first);
    SoftKnob& knob = *editor.GetAmountKnobs()[0];
    // Entering and leaving the knob makes its source, 2, the last hovered one. The signals this
    // causes are of no interest here and are dropped.
    editor.OnMouseEnter(&knob, MouseAt(knob, 1, 1));
    editor.OnMouseExit(&knob, MouseAt(knob, 1, 1));
    trace.Take();
    // Leaving and entering again: the hovered knob's source stays highlighted.
    editor.GroupExited(MouseAt(editor, 1, 1));
    SteppedMultiTimer::AdvanceSteppedClock(100);
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"OneAmountIsHovered(0)"}));
    editor.mMouseInGroup = true;
    editor.GroupEntered(MouseAt(editor, 1, 1));
    SteppedMultiTimer::AdvanceSteppedClock(100);
    // The same three reports as before, with the highlight now on source 2.
    const std::vector<std::string> second = {"SrcAssignedToCurrentDst(0,0)", "SrcAssignedToCurrentDst(0,1)",
                                             "SrcAssignedToCurrentDst(1,2)", "OneAmountIsHovered(1)"};
    EXPECT_EQ(trace.Take(), second);
}

TEST_F(ModulationEditorTest, EditorSlotsIgnoreIndicesOutsideTheirLists)
{
    ASSERT_TRUE(BuildDragScene()) << Error();
    auto& editor = Editor();
    // The cast names the exact signature of the slot. A slot registered with another one throws
    // bad_any_cast, which fails the test.
    const auto call = [&](const char* inSlot, const std::string& inText, int inIndex) {
        RegistryEntry entry;
        ASSERT_TRUE(editor.GetSlot(inSlot, entry)) << inSlot;
        boost::any_cast<SlotFunction<void(const std::string&, int)>>(entry.mValue)(inText, inIndex);
    };
    call("SetSrcColor", "#FF123456", 1);
    call("SetSrcColor", "#FF654321", -1);
    // -1 and 4 are the nearest indices outside the four sources. Both calls have to leave the list
    // alone, which the unchanged last colour confirms.
    call("SetSrcColor", "#FF654321", 4);
    EXPECT_EQ(editor.mSourceColours[1], juce::Colour(0xFF123456u));
    EXPECT_EQ(editor.mSourceColours[3], juce::Colour(0xFFFFFF00u));
    call("SetSrcTooltip", "LFO", 0); // no tooltips declared: nothing to replace
    EXPECT_TRUE(editor.mSourceTooltips.empty());
    RegistryEntry bipolar;
    ASSERT_TRUE(editor.GetSlot("SetSrcIsBipolar", bipolar));
    boost::any_cast<SlotFunction<void(int, int)>>(bipolar.mValue)(2, 1);
    // Index 9 is beyond the sources; it must not be remembered, so IsBipolar still says no for it.
    boost::any_cast<SlotFunction<void(int, int)>>(bipolar.mValue)(9, 1);
    EXPECT_TRUE(editor.IsBipolar(2));
    EXPECT_FALSE(editor.IsBipolar(9));
    // The new colour is used at the next refresh.
    Set(Amt(1, 2), 0.7f);
    // The entries carry a copy of the colour made when they are built, so changing the colour list
    // shows after a Refresh.
    editor.mOwnerIndex = 2;
    editor.Refresh();
    EXPECT_EQ(editor.GetCurrentEntries()[0].mColour, juce::Colour(0xFF123456u));
}

TEST_F(ModulationEditorTest, AShortPressStartsNoDragAndALongOneStartsOne)
{
    ASSERT_TRUE(BuildDragScene()) << Error();
    auto& source = Get<ModulationDragSource>("Src1");
    // The handle has found the container around it, which is why its focus is reported by the
    // signal of the panel and not by one of its own.
    EXPECT_EQ(source.mContainer, &Get<DraggableModulationContainer>("Panel"));
    Trace trace;
    for (const char* name : {"IsDragging", "StartDragging", "StopDragging"})
        trace.Watch(source, name);
    trace.Watch(Get<DraggableModulationContainer>("Panel"), "FocusedSrc");

    // Entering the handle announces its source index at once, here FocusedSrc(1).
    source.GroupEntered(MouseAt(source, 2, 2));
    source.mouseDrag(MouseEventAt(source, 6, 6, juce::ModifierKeys::leftButtonModifier, 2, 2));
    SteppedMultiTimer::AdvanceSteppedClock(100);
    source.mouseUp(MouseEventAt(source, 6, 6, {}, 2, 2));
    // 100 ms of pressing is below the 150 ms limit. The extra 200 ms show that releasing the
    // button cancelled the wait instead of leaving it to fire later.
    SteppedMultiTimer::AdvanceSteppedClock(200);
    EXPECT_FALSE(source.IsDragging());
    // IsDragging(0) and StopDragging arrive although no drag had started, so a listener must cope
    // with a stop that has no matching start.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"FocusedSrc(1)", "IsDragging(0)", "StopDragging"}));

    source.mouseDrag(MouseEventAt(source, 6, 6, juce::ModifierKeys::leftButtonModifier, 2, 2));
    SteppedMultiTimer::AdvanceSteppedClock(149);
    EXPECT_FALSE(source.IsDragging());
    SteppedMultiTimer::AdvanceSteppedClock(1);
    EXPECT_TRUE(source.IsDragging());
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"IsDragging(1)", "StartDragging"}));
    // Later drag events only move the drag position: no second start.
    source.mouseDrag(MouseEventAt(source, 300, -140, juce::ModifierKeys::leftButtonModifier, 2, 2));
    // Twice the starting delay: a wait set up again by the later drag event would have run out by
    // now.
    SteppedMultiTimer::AdvanceSteppedClock(300);
    EXPECT_TRUE(trace.Take().empty());
    // Src1 sits at 20, 250 in the panel, so the drag position 300, -140 is 320, 110 there, which
    // is inside Dest2.
    EXPECT_TRUE(source.IsPointerOver(Get<ModulationDragDestComponent>("Dest2")));

    // The drag ends away from the handle: the focused source is cleared.
    source.GroupExited(MouseAt(source, 2, 2));
    Get<DraggableModulationContainer>("Panel").dragOperationEnded(DragOf(source));
    EXPECT_FALSE(source.IsDragging());
    // Leaving the handle and ending the drag together yield FocusedSrc(-1) twice. Ending through
    // the container sends neither IsDragging(0) nor StopDragging.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"FocusedSrc(-1)", "FocusedSrc(-1)"}));
}

TEST_F(ModulationEditorTest, DroppingASourceOnADestinationKeepsThePreviewedRoute)
{
    ASSERT_TRUE(BuildDragScene()) << Error();
    auto& editor = Editor();
    auto& dest = Get<ModulationDragDestComponent>("Dest2");
    auto& source = Get<ModulationDragSource>("Src1");
    // One existing route gives the preview a neighbour, and it is the route whose sidechain drop
    // zone is checked below.
    Set(Amt(0, 2), 0.8f);
    source.mouseDrag(MouseEventAt(source, 6, 6, juce::ModifierKeys::leftButtonModifier, 2, 2));
    SteppedMultiTimer::AdvanceSteppedClock(150);
    ASSERT_TRUE(source.IsDragging());

    // Enter previews a new route at 0.625; leaving elsewhere withdraws it and
    // closes the editor.
    dest.itemDragEnter(DragOf(source));
    // The preview is written into the real parameter, so while the drag hovers the route already
    // exists in the model. That is why leaving has to write 0.5 back.
    EXPECT_FLOAT_EQ(ValueOf(Amt(1, 2)), 0.625f);
    ASSERT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.mDragPreview);
    ASSERT_EQ(editor.GetCurrentEntries().size(), 2u);
    // The entries are in source order, so the previewed route of source 1 comes second, behind the
    // route of source 0.
    EXPECT_TRUE(editor.GetCurrentEntries()[1].mFocused);
    // The drop zone of the route without sidechain is offered, tinted with the dragged colour.
    const SidechainDropZone& zone = *editor.GetDropZones()[0];
    EXPECT_TRUE(zone.isVisible());
    // The zone keeps the source of the route it would extend, 0, and not the dragged source 1.
    EXPECT_EQ(zone.mZoneSource, 0);
    dest.itemDragExit(DragOf(source));
    EXPECT_FLOAT_EQ(ValueOf(Amt(1, 2)), 0.5f);
    EXPECT_FALSE(editor.isVisible());

    // A source that already modulates the destination previews nothing.
    dest.itemDragEnter(DragOf(Get<ModulationDragSource>("Src0")));
    // The existing amount must not be replaced by the preview value. With mFocusedAmount inactive
    // there is also nothing to withdraw later, so a leaving drag cannot wipe out a route that was
    // there before.
    EXPECT_FLOAT_EQ(ValueOf(Amt(0, 2)), 0.8f);
    EXPECT_FALSE(editor.mFocusedAmount.mActive);

    dest.itemDragEnter(DragOf(source));
    // Dropping clears the preview state without touching the parameter. Once it is cleared, the
    // route is an ordinary one and no longer marked as focused.
    dest.itemDropped(DragOf(source));
    EXPECT_FLOAT_EQ(ValueOf(Amt(1, 2)), 0.625f) << "the route stays";
    EXPECT_FALSE(editor.mDragPreview);
    EXPECT_FALSE(editor.mFocusedAmount.mActive);
    ASSERT_EQ(editor.GetCurrentEntries().size(), 2u);
    EXPECT_FALSE(editor.GetCurrentEntries()[1].mFocused);

    // A drag that is no modulation drag is ignored.
    juce::Component stranger;
    dest.itemDragEnter(DragOf(stranger));
    EXPECT_FALSE(editor.mDragPreview);
}

TEST_F(ModulationEditorTest, ASidechainZoneTakesTheDraggedSource)
{
    ASSERT_TRUE(BuildDragScene()) << Error();
    auto& editor = Editor();
    auto& dest = Get<ModulationDragDestComponent>("Dest2");
    auto& source = Get<ModulationDragSource>("Src1");
    Set(Amt(0, 2), 0.8f);
    // The zones belong to the source editor, so the drag must enter the destination first: that
    // opens the editor and gives the zone its route.
    dest.itemDragEnter(DragOf(source));
    SidechainDropZone& zone = *editor.GetDropZones()[0];
    ASSERT_EQ(zone.mZoneSource, 0);

    zone.itemDragEnter(DragOf(source));
    const int sidechain = Id("Sc 8");
    // A previewed sidechain starts at 0.75, not at the 0.625 of a plain route. Like that one it is
    // written into the model right away, along with the selector.
    EXPECT_FLOAT_EQ(ValueOf(Id("ScAmt 8")), 0.75f);
    // Source 1 is choice 2 of 0 to 4, so 2 / 4 = 0.5.
    EXPECT_EQ(mModel.Find(sidechain)->mValue, 0.5f) << "source 1 of 4";
    EXPECT_TRUE(editor.mFocusedSidechain.mActive);
    // The tint is the dragged source's green, FF00FF00, with its alpha lowered to 80. The colour
    // of the route's own source, red, plays no part.
    EXPECT_EQ(zone.GetZone()->GetBackground().GetColour(), juce::Colour(0x8000FF00u));
    zone.itemDragExit(DragOf(source));
    // Leaving the zone puts the selector back to "None" and the background back to its plain
    // colour.
    EXPECT_FLOAT_EQ(ValueOf(sidechain), 0.0f);
    EXPECT_EQ(zone.GetZone()->GetBackground().GetColour(), juce::Colour(0xFF2B2B2Bu));

    zone.itemDragEnter(DragOf(source));
    zone.itemDropped(DragOf(source));
    EXPECT_FLOAT_EQ(ValueOf(sidechain), 0.5f) << "the sidechain route stays";
    EXPECT_FALSE(editor.mDragPreview);
    ASSERT_FALSE(editor.GetCurrentEntries().empty());
    // The sidechain is attached to source 0, the route of the zone, with the dragged source as its
    // modulator.
    EXPECT_TRUE(editor.GetCurrentEntries()[0].mHasSidechain);

    // The sidechain knob sits centred under its amount knob.
    editor.Refresh();
    const SoftKnob& amount = *editor.GetAmountKnobs()[0];
    const SoftKnob& knob = *editor.GetSidechainKnobs()[0];
    EXPECT_TRUE(knob.isVisible());
    // The sidechain knob is 20 wide and the amount knob 40, so it is inset by (40 - 20) / 2 = 10.
    // It starts right at the bottom edge, with no gap between the two.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(amount.getX() + 10, amount.getBottom(), 20, 20));
    EXPECT_EQ(knob.GetParamIdFromIdx(0), Id("ScAmt 8"));
    sctest::Paint(editor, "source_editor_sidechain");
}

TEST_F(ModulationEditorTest, HandlesAndTargetsReportAModulationDragResting)
{
    // T0 asks for no delay, while T300 declares none and has to fall back to 300 ms. The handles
    // stand outside any container, which this report does not need.
    ASSERT_TRUE(Build(Handle(0) + Handle(1) +
                      R"(<modulation-drag-target title="T0" x="100" y="0" w="20" h="20" timer-delay="0"/>
                         <modulation-drag-target title="T300" x="140" y="0" w="20" h="20" view="smartcomponent"/>)"))
        << Error();
    auto& a = Get<ModulationDragSource>("Src0");
    auto& b = Get<ModulationDragSource>("Src1");
    Trace trace;
    trace.Watch(b, "IsDraggedOverByASource");
    trace.Watch(*mBuilder->FindComponent("T0"), "IsDraggedOverByASource");
    trace.Watch(*mBuilder->FindComponent("T300"), "IsDraggedOverByASource");
    // The targets are used through the JUCE interface alone. The cast to a reference throws if the
    // component built from the XML does not implement it.
    auto& now = dynamic_cast<juce::DragAndDropTarget&>(*mBuilder->FindComponent("T0"));
    auto& later = dynamic_cast<juce::DragAndDropTarget&>(*mBuilder->FindComponent("T300"));

    now.itemDragEnter(DragOf(a));
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"IsDraggedOverByASource"}));
    later.itemDragEnter(DragOf(a));
    SteppedMultiTimer::AdvanceSteppedClock(299);
    later.itemDragExit(DragOf(a));
    // Leaving at 299 ms must cancel the wait; another 500 ms would bring out a timer that was left
    // running.
    SteppedMultiTimer::AdvanceSteppedClock(500);
    EXPECT_TRUE(trace.Take().empty()) << "left before the delay";
    later.itemDragEnter(DragOf(a));
    // A handle is a drop target too: Src1 receives the drag of Src0 and reports it after the same
    // 300 ms.
    b.itemDragEnter(DragOf(a));
    SteppedMultiTimer::AdvanceSteppedClock(300);
    // One event comes from T300 and one from Src1. The recorded name does not say which is which,
    // so the number of events is what counts.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"IsDraggedOverByASource", "IsDraggedOverByASource"}));
    SteppedMultiTimer::AdvanceSteppedClock(1000);
    // The report is not repeated while the drag keeps resting; it takes a new entry to get another
    // one.
    EXPECT_TRUE(trace.Take().empty()) << "once per entry";

    EXPECT_FALSE(Build(R"(<modulation-drag-target title="T" x="0" y="0" w="20" h="20" view="slider"/>)"));
    EXPECT_NE(Error().find("[ModulationDragTarget] Unsupported view: slider. You might need to implement it in "
                           "ModulationDragTarget.h file first."),
              std::string::npos)
        << Error();
}

TEST_F(ModulationEditorTest, TheContainerLinksNestedSourcesOnly)
{
    ASSERT_TRUE(Build(R"(<draggable_modulation_container title="Panel" x="0" y="0" w="400" h="300">
                           <smartcomponent title="Deep" x="0" y="0" w="200" h="200">
                             <smartcomponent title="Deeper" x="0" y="0" w="100" h="100">
                               <modulation_drag_source title="Src0" x="0" y="0" w="20" h="20" source-index="0"/>
                             </smartcomponent>
                           </smartcomponent>
                         </draggable_modulation_container>)" +
                      Handle(1)))
        << Error();
    auto& panel = Get<DraggableModulationContainer>("Panel");
    // The source is two components deep, so the link must be found through any nesting in between
    // and not just among direct children.
    EXPECT_EQ(Get<ModulationDragSource>("Src0").mContainer, &panel);
    // A source outside the panel simply has no container. Null is a normal state that users of
    // mContainer have to expect.
    EXPECT_EQ(Get<ModulationDragSource>("Src1").mContainer, nullptr);
    juce::Component stranger;
    panel.dragOperationEnded(DragOf(stranger)); // not a modulation drag: nothing happens
}

// -- Destination editors --------------------------------------------------------------------------

class DestinationEditorTest : public ModulationEditorTest
{
protected:
    // The destination editor finds its widgets by title, "DE Dest <row> " followed by Container,
    // Text or Amount, with rows counted from 1. Rows are 30 pixels high, so row 2 starts at y 30.
    // The sidechain widgets are optional.
    static std::string Row(int inRow, bool inSidechain)
    {
        const std::string p = "DE Dest " + std::to_string(inRow) + " ";
        std::string row = R"(<smartcomponent title=")" + p + R"(Container" x="0" y=")" +
                          std::to_string((inRow - 1) * 30) +
                          R"(" w="200" h="30">
               <smartcomponent title=")" +
                          p + R"(Text" x="0" y="0" w="80" h="20"/>
               <softbar title=")" +
                          p + R"(Amount" x="90" y="0" w="100" h="20" param="Amt 0"/>)";
        if (inSidechain)
            row += R"(<softbar title=")" + p + R"(Sidechain Source" x="0" y="20" w="40" h="10" param="Sc 0"/>
                      <softbar title=")" +
                   p + R"(Sidechain Amount" x="50" y="20" w="40" h="10" param="ScAmt 0"/>)";
        return row + "</smartcomponent>";
    }
    // inContent goes in front of the rows. With inRows 0 a test can therefore supply a row of its
    // own, even an incomplete one. Host is the parent that limits the editor's position.
    bool BuildMatrixEditor(const std::string& inAttributes, int inRows, bool inSidechain = false,
                           const std::string& inContent = {})
    {
        std::string rows;
        for (int k = 1; k <= inRows; ++k)
            rows += Row(k, inSidechain);
        return Build(R"(<smartcomponent title="Host" x="0" y="0" w="400" h="300">
               <destination-editor-with-matrix title="DE" x="0" y="0" w="200" h="100" nb-src="4" nb-dest="3" )" +
                     inAttributes + R"(><multiple_params param="Amt 0" title="first-amount"/>
                 <multiple_params param="On 0" title="first-activated"/>)" +
                     inContent + rows + "</destination-editor-with-matrix></smartcomponent>");
    }
    DestinationEditorWithMatrix& Dest() { return Get<DestinationEditorWithMatrix>("DE"); }
};

TEST_F(DestinationEditorTest, RowsShowTheRoutesOfTheOwnerSource)
{
    ASSERT_TRUE(BuildMatrixEditor(
        R"(dest-names="Pitch,Cutoff,Level" allow-hiding-dests="1" offset-x-from-source="-20")", 2, true))
        << Error();
    auto& editor = Dest();
    Trace trace;
    trace.Watch(editor, "DestIsEdited");
    // For a destination editor the owner is a source, the other way round from the source editors,
    // where mOwnerIndex names a destination.
    editor.mOwnerIndex = 1;
    editor.mOwnerBounds = {10, 40, 20, 20};
    editor.Refresh();
    EXPECT_FALSE(editor.isVisible()) << "a source without routes";

    for (int d = 0; d < kDests; ++d)
        Set(Amt(1, d), 0.3f);
    // Drops whatever the first Refresh and the parameter changes emitted, so that the comparison
    // below covers the next Refresh alone.
    trace.Take();
    editor.Refresh();
    ASSERT_TRUE(editor.isVisible());
    ASSERT_EQ(editor.GetDisplayed().size(), 2u) << "three routes, two rows";
    const auto& rows = editor.GetRows();
    EXPECT_EQ(rows[0].mText->GetTextDrawable().GetText(), "Pitch");
    EXPECT_EQ(rows[1].mText->GetTextDrawable().GetText(), "Cutoff");
    // Row 1 shows destination 1, so its slider is bound to cell 1 + 4 * 1 = 5.
    EXPECT_EQ(rows[1].mAmount->GetParamIdFromIdx(0), Amt(1, 1));
    EXPECT_EQ(editor.GetDisplayed()[0].mActivatedParamId, Id("On 1"));
    EXPECT_EQ(editor.getX(), 0) << "10 - 20 is clamped to the parent";
    // 40 + 20 = 60: the editor starts right at the owner's bottom edge, without the one-pixel
    // overlap of the source editors.
    EXPECT_EQ(editor.getY(), 60);
    // The first argument is the state, the second the destination. Destination 2 has a route too
    // but no row, and is not reported as edited.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"DestIsEdited(1,0)", "DestIsEdited(1,1)"}));
    // The layouts have no sidechain parameters: those widgets stay as they
    // were bound and are hidden, never bound to id -1.
    EXPECT_EQ(dynamic_cast<IViewControlled*>(rows[0].mSidechainSource)->GetParamIdFromIdx(0), Id("Sc 0"));
    EXPECT_FALSE(rows[0].mSidechainAmount->isVisible());

    RegistryEntry hide;
    ASSERT_TRUE(editor.GetSlot("HideDest", hide));
    // Destination 1 keeps its amount of 0.3, so it can drop out of the list only through HideDest.
    // Destination 0 drops out through the neutral amount set next, which leaves destination 2 to
    // move up into the first row.
    boost::any_cast<SlotFunction<void(int, int)>>(hide.mValue)(1, 1);
    Set(Amt(1, 0), 0.5f);
    editor.Refresh();
    ASSERT_EQ(editor.GetDisplayed().size(), 1u);
    EXPECT_EQ(editor.GetDisplayed()[0].mDestIndex, 2u);
    EXPECT_FALSE(rows[1].mContainer->isVisible());
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"DestIsEdited(1,2)"}));

    editor.CloseComponent();
    // Closing clears the state of all three destinations, including those that were not on
    // display, so no listener is left with a stale highlight.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"DestIsEdited(0,0)", "DestIsEdited(0,1)", "DestIsEdited(0,2)"}));

    const int base = Id("Amt 0");
    EXPECT_EQ(editor.GetParamId(base, 1, 2), base + 9);
    EXPECT_EQ(editor.GetParamId(base, 1, 3), -1) << "destination out of range";
    // An unbound first id is passed through as -1; adding the offset to it would give 8, the id of
    // some unrelated parameter.
    EXPECT_EQ(editor.GetParamId(-1, 1, 2), -1);

    RegistryEntry rename;
    ASSERT_TRUE(editor.GetSlot("SetDestName", rename));
    const auto setName = boost::any_cast<SlotFunction<void(const std::string&, int)>>(rename.mValue);
    setName("Pan", 0);
    // 3 and -1 lie just outside the three names. They are ignored, and the list does not grow.
    setName("Nowhere", 3);
    setName("Nowhere", -1);
    EXPECT_EQ(editor.mDestNames, (std::vector<std::string>{"Pan", "Cutoff", "Level"}));
}

TEST_F(DestinationEditorTest, GroupsTakeIdsInOrderAndRangesInPairs)
{
    ASSERT_TRUE(BuildMatrixEditor(R"(dest-names="Pitch,Cutoff,Level")", 1, false, R"(<content>
                 <dest-group id="5" name="Osc" dests="0,1"/>
                 <dest-group name="Next" dest-from="0" dest-to="2" dest-from2="3" dest-to2="3" dest-from3="0"
                             dest-to3="1"/>
                 <dest-group id="5" name="Again" dests="2"/>
               </content>)"))
        << Error();
    auto& editor = Dest();
    // "Next" has no id and takes the one after the last, 5 + 1 = 6. "Again" reuses id 5: its
    // members are added to that group, but the first name, "Osc", stays.
    EXPECT_EQ(editor.GetGroupNames(), (std::map<std::uint8_t, std::string>{{5, "Osc"}, {6, "Next"}}));
    EXPECT_EQ(editor.GetGroupsOf(0), (std::set<int>{5, 6}));
    EXPECT_EQ(editor.GetGroupsOf(2), (std::set<int>{5, 6})) << "both member lists of id 5";
    EXPECT_TRUE(editor.GetGroupsOf(3).empty()) << "3..3 adds nothing and ends the ranges";

    // Hovering an amount: every group 0, then the hovered destination's groups 1.
    Set(Amt(2, 0), 0.7f);
    // The owner is source 2, whose one route goes to destination 0. The first row therefore stands
    // for destination 0, a member of both groups.
    editor.mOwnerIndex = 2;
    editor.Refresh();
    Trace trace;
    trace.Watch(editor, "AmountIsHovered");
    trace.Watch(editor, "GrouptIsEdited");
    SoftBar& amount = *editor.GetRows()[0].mAmount;
    editor.OnMouseEnter(&amount, MouseAt(amount, 1, 1));
    // Both groups are switched off before the groups of the hovered destination are switched on,
    // so a group lit by an earlier hover cannot stay lit.
    EXPECT_EQ(trace.Take(),
              (std::vector<std::string>{"GrouptIsEdited(0,5)", "GrouptIsEdited(0,6)", "AmountIsHovered(1,0)",
                                        "GrouptIsEdited(1,5)", "GrouptIsEdited(1,6)"}));
}

TEST_F(DestinationEditorTest, DeclarationErrorsNameWhatIsMissing)
{
    struct Case
    {
        std::string mAttributes;
        std::string mRow;
        const char* mError;
    };
    // Too few and too many names are reported with different messages. The last case has a valid
    // name list and a container for row 1, but neither text nor amount inside it.
    const Case cases[] = {
        {R"(dest-names="A,B")",
         {},
         "[DestinationEditorBase] dest-names: Must declare 3 destination names. Only 2 destination names are declared"},
        {R"(dest-names="A,B,C,D")",
         {},
         "[DestinationEditorBase] wrong number of destination names defined 4 (param) vs 3 (gui attribute)"},
        {R"(dest-names="A,B,C")", R"(<smartcomponent title="DE Dest 1 Container" x="0" y="0" w="10" h="10"/>)",
         "[DestinationEditorBase] must define a Text component and an Amount Slider"},
    };
    for (const Case& c : cases)
    {
        // No standard rows are added, so the row of the case, passed as content, is the only one.
        EXPECT_FALSE(BuildMatrixEditor(c.mAttributes + (c.mRow.empty() ? "" : " "), 0, false, c.mRow));
        EXPECT_NE(Error().find(c.mError), std::string::npos) << c.mError << "\n got: " << Error();
    }
}

TEST_F(DestinationEditorTest, SlotsLayoutListsEverySlotOfTheSource)
{
    std::string rows;
    for (int k = 1; k <= 3; ++k)
        rows += Row(k, false);
    ASSERT_TRUE(Build(R"(<smartcomponent title="Host" x="0" y="0" w="400" h="300">
               <destination-editor-with-slots title="DE" x="0" y="0" w="200" h="100" nb-src="3" nb-dest="2"
                   src-limit="2" dest-names="Osc,Filter">
                 <multiple_params param="D0 Amt 0"/><multiple_params param="D0 Src 0"/>
                 <multiple_params param="D1 Amt 0"/><multiple_params param="D1 Src 0"/>)" +
                      rows + "</destination-editor-with-slots></smartcomponent>"))
        << Error();
    auto& editor = Get<DestinationEditorWithSlots>("DE");
    // Source A in both slots of destination 1; a selector of 0 is an empty slot.
    Set(Id("D1 Src 0"), 1.0f / 3.0f);
    Set(Id("D1 Amt 0"), 0.6f);
    Set(Id("D1 Src 1"), 1.0f / 3.0f);
    Set(Id("D1 Amt 1"), 0.7f);
    Set(Id("D0 Amt 0"), 0.9f);
    // Source 0 is "A", choice 1 of the selector. The layout is asked directly, so neither an owner
    // nor a Refresh is needed.
    const auto routes = editor.GetDisplayedDestinations(0);
    // Destination 0 has an amount of 0.9 but no source in its selector, so it is no route.
    // Destination 1 is listed twice, once for each slot, because each has an amount of its own to
    // edit.
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].mName, "Filter");
    EXPECT_EQ(routes[0].mDestIndex, 1u);
    EXPECT_EQ(routes[1].mAmountParamId, static_cast<std::uint32_t>(Id("D1 Amt 1")));
    // Four ids for two destinations is the layout without activation, so there is no parameter to
    // return.
    EXPECT_EQ(editor.GetSourceActivatedParamId(0), -1);
}

} // namespace
