// The tutorial editor under the shared Xvfb: the step model read from and
// written into its "screen" elements, the controller over a small GUI with a
// zone picker (loading, steps, picking by click, spell checks, zone texts),
// and its file operations in temporary tutorials and presets folders.
#include "../basictools/XmlTestSupport.h"
#include "Tutorials/TutoEditor/StepController.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include "Preset/PresetData.h"
#include "Preset/PresetSpelling.h"
#include "TutoEditorFixture.h"
#include "graphics/RenderContext.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

using namespace widgettest;
using namespace Vorlake::JuceVorlakeLib::Tutorials;
using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;

namespace
{
// A leading empty item adds no comma, as the separator depends on the text so far: {"a", "b"}
// gives "a,b", but {"", "a"} gives "a". The lists read from XML are split at ";" there, so a comma
// in a summary shows that the split took place.
std::string Join(const std::vector<std::string>& inItems)
{
    std::string joined;
    for (const std::string& item : inItems)
        joined += (joined.empty() ? "" : ",") + item;
    return joined;
}

// What the model holds, in one line.
std::string Summary(const StepController& inStep)
{
    // The order is fixed: components, listeners, signals, texts, zones. Signals, texts and zones
    // each end in a space while the letters are written even for empty lists, so an empty step
    // reads "c= l= s=t=z=" and the expected strings in the table have to keep those spaces.
    std::ostringstream text;
    text << "c=" << Join(inStep.mComponents) << " l=" << Join(inStep.mListeners) << " s=";
    // mSignals is a map, so its entries come out in name order whatever their order in the file: Z
    // then A in the XML reads "A:2 Z:1 ". The number is the slot, 1 for SwitchOn and 2 for
    // SwitchOff.
    for (const auto& [name, slot] : inStep.mSignals)
        text << name << ":" << slot << " ";
    text << "t=";
    // For an image the text is its path, so a.png reads "image:a.png".
    for (const SubStep& sub : inStep.mSubSteps)
        text << GetStyleName(sub.mStyle) << ":" << sub.mText << " ";
    text << "z=";
    // One zone reads x,y,w,h#id@parent+offset. The plus is a plain separator, so an offset of -7
    // shows as "+-7", and a zone with neither id nor parent ends in "#@+0".
    for (const TutoZone& zone : inStep.mZones)
        text << zone.mArea.getX() << "," << zone.mArea.getY() << "," << zone.mArea.getWidth() << ","
             << zone.mArea.getHeight() << "#" << zone.mId << "@" << zone.mParentName << "+" << zone.mOffsetY << " ";
    return text.str();
}

// Wraps one "screen" element in a root node and parses it. The document owns the nodes, so mScreen
// and a StepController built on it are usable only while this object lives.
struct ParsedStep
{
    explicit ParsedStep(const std::string& inScreen)
        : mDocument(ParseXmlString("<rootnode>" + inScreen + "</rootnode>", false))
    {
        // first_node gives null when the input holds no "screen", so inputs have to contain one.
        mScreen = mDocument->GetRoot()->first_node("screen");
    }
    std::unique_ptr<XmlDocument> mDocument;
    XmlNode* mScreen = nullptr;
};

// A picker at a given render scale.
struct ScaledPicker
{
    // The picker is handed the address of the context. Members are destroyed in reverse order, so
    // mContext has to stay declared before mPicker to outlive it.
    explicit ScaledPicker(float inScale)
    {
        mContext.SetScaleFactor(inScale);
        mPicker.SetRenderContext(&mContext);
    }
    Vorlake::JuceVorlakeLib::RenderContext mContext;
    TutoZoneSelection mPicker{"Zone Picker"};
};
} // namespace

// Each row is read into a step, compared in its one-line form, written back into the same element
// and compared again as XML. Reading and writing are therefore checked apart: a wrong summary
// points at the reader, a right summary with a wrong print at the writer.
TEST(TutoStepModel, ReadsEveryFormAndWritesTheEditorsOwn)
{
    // One row: the name shown on failure, the XML read, the expected Summary and the expected XML
    // after writing.
    struct Case
    {
        const char* mName;
        const char* mInput;
        const char* mSummary;
        const char* mWritten;
    };
    // Attributes such as hide and the older focus and text do not come back in the written form. A
    // signal needs a dest and a slot of SwitchOn or SwitchOff, so Blink and a signal without slot
    // vanish; a zone without h is dropped too. For the negative size, x=1 with w=-3 covers -2 to 1
    // and becomes x=-2, w=3; y=2 with h=-4 becomes y=-2, h=4.
    const Case cases[] = {
        {"focus without cond is the components", R"(<screen focus="a;b" title="T"/>)",
         "c=a,b l= s=t=z=", "<screen title=\"T\" components=\"a;b\"/>\n"},
        {"focus with a cond replaces the listeners", R"(<screen cond="next" focus="a" listeners="x"/>)",
         "c= l=a s=t=z=", "<screen cond=\"next\" listeners=\"a\"/>\n"},
        {"an empty cond keeps both lists", R"(<screen cond="" focus="a" listeners="x" components="y"/>)",
         "c=y l=x s=t=z=", "<screen cond=\"\" listeners=\"x\" components=\"y\"/>\n"},
        {"a step text becomes the first body",
         R"(<screen cond="next" text="Hello" title="T"><body style="tips" text="Tip"/></screen>)",
         "c= l= s=t=body:Hello tips:Tip z=",
         "<screen cond=\"next\" title=\"T\">\n\t<body text=\"Hello\" style=\"body\"/>\n\t<body text=\"Tip\" "
         "style=\"tips\"/>\n</screen>\n"},
        {"a text named twice keeps the first and saves no copy", R"(<screen text="One" text="Two"/>)",
         "c= l= s=t=body:One z=", "<screen>\n\t<body text=\"One\" style=\"body\"/>\n</screen>\n"},
        {"an image body without path is dropped",
         R"(<screen><body style="image" text="x"/><body style="image" path="a.png" hide="1"/><body text="no style"/><body style="nope" text="x"/></screen>)",
         "c= l= s=t=image:a.png z=", "<screen>\n\t<body path=\"a.png\" style=\"image\"/>\n</screen>\n"},
        {"empty lists leave their attributes empty and add none", R"(<screen components="" listeners="" cond="next"/>)",
         "c= l= s=t=z=", "<screen components=\"\" listeners=\"\" cond=\"next\"/>\n"},
        {"the later signal of a dest wins, written with value 1",
         R"(<screen><signal dest="B" slot="SwitchOn" value="0"/><signal dest="B" slot="SwitchOff" hide="1"/><signal dest="A" slot="Blink"/><signal dest="C"/></screen>)",
         "c= l= s=B:2 t=z=", "<screen>\n\t<signal dest=\"B\" slot=\"SwitchOff\" value=\"1\"/>\n</screen>\n"},
        {"signals are written in name order",
         R"(<screen><signal dest="Z" slot="SwitchOn"/><signal dest="A" slot="SwitchOff"/></screen>)",
         "c= l= s=A:2 Z:1 t=z=",
         "<screen>\n\t<signal dest=\"A\" slot=\"SwitchOff\" value=\"1\"/>\n\t<signal dest=\"Z\" slot=\"SwitchOn\" "
         "value=\"1\"/>\n</screen>\n"},
        {"other children stay first, then signals, bodies and zones",
         R"(<screen><zone x="1" y="2" w="3" h="4" hide="1"/><tooltip zone="1" text="t"/><body style="tips" text="t"/><signal dest="A" slot="SwitchOn"/></screen>)",
         "c= l= s=A:1 t=tips:t z=1,2,3,4#@+0 ",
         "<screen>\n\t<tooltip zone=\"1\" text=\"t\"/>\n\t<signal dest=\"A\" slot=\"SwitchOn\" value=\"1\"/>\n\t<body "
         "text=\"t\" style=\"tips\"/>\n\t<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"\"/>\n</screen>\n"},
        {"an offset without parent reads 0 and is not written",
         R"(<screen><zone x="1" y="2" w="3" h="4" offset-y="9" id="2"/><zone x="5" y="6" w="7"/></screen>)",
         "c= l= s=t=z=1,2,3,4#2@+0 ", "<screen>\n\t<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"2\"/>\n</screen>\n"},
        {"a negative size is the area on the other side of the corner, saved as it reads",
         R"(<screen><zone x="1" y="2" w="-3" h="-4"/></screen>)", "c= l= s=t=z=-2,-2,3,4#@+0 ",
         "<screen>\n\t<zone x=\"-2\" y=\"-2\" w=\"3\" h=\"4\" id=\"\"/>\n</screen>\n"},
        {"a parent keeps its offset", R"(<screen><zone x="1" y="2" w="3" h="4" parent="Bar" offset-y="-7"/></screen>)",
         "c= l= s=t=z=1,2,3,4#@Bar+-7 ",
         "<screen>\n\t<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"\" parent=\"Bar\" offset-y=\"-7\"/>\n</screen>\n"},
    };
    for (const Case& test : cases)
    {
        // A fresh document for each row, because writing changes the element in place and would
        // leak into the next row.
        ParsedStep parsed(test.mInput);
        // No picker is given, so these rows run without a render scale. The id 4 is arbitrary and
        // is looked for again at the end of the loop.
        StepController step(4, parsed.mScreen, nullptr);
        EXPECT_EQ(Summary(step), test.mSummary) << test.mName;
        // The result lands in the element the step was built on, which is why mScreen is printed
        // next.
        step.WriteComponentsAndListeners(*parsed.mDocument);
        EXPECT_EQ(PrintXmlNodeToString(parsed.mScreen), test.mWritten) << test.mName;
        EXPECT_EQ(step.GetId(), 4);
    }
}

// A parent the controller resolved is written by its name, empty or not,
// with its offset; an unresolved one by the name read.
TEST(TutoStepModel, AResolvedParentIsWrittenWithItsOffset)
{
    // Both components are declared before the step and so outlive the raw pointers its zones take
    // to them.
    juce::Component unnamed;
    juce::Component named("Toolbar");
    ParsedStep parsed(
        R"(<screen><zone x="1" y="2" w="3" h="4"/><zone x="1" y="2" w="3" h="4"/><zone x="1" y="2" w="3" h="4" parent="Bar" offset-y="3"/></screen>)");
    StepController step(0, parsed.mScreen, nullptr);
    ASSERT_EQ(step.mZones.size(), 3u);
    // Setting mParent by hand stands in for the controller's lookup. The first zone shows that the
    // pointer decides, not the name: its parent has an empty name, and parent="" with offset-y="5"
    // is still written. The third keeps a null pointer and falls back on the name "Bar" it was
    // read with.
    step.mZones[0].mParent = &unnamed;
    step.mZones[0].mOffsetY = 5;
    step.mZones[1].mParent = &named;
    step.mZones[1].mOffsetY = -6;
    step.WriteComponentsAndListeners(*parsed.mDocument);
    EXPECT_EQ(PrintXmlNodeToString(parsed.mScreen),
              "<screen>\n\t<zone x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"\" parent=\"\" offset-y=\"5\"/>\n\t<zone "
              "x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"\" parent=\"Toolbar\" offset-y=\"-6\"/>\n\t<zone x=\"1\" "
              "y=\"2\" w=\"3\" h=\"4\" id=\"\" parent=\"Bar\" offset-y=\"3\"/>\n</screen>\n");
}

// At scale 1.5 the zone 10,4,7,3 becomes 15, 6, 10.5 and 4.5, and the halves end up as 11 and 5.
// Going back, 11 / 1.5 = 7.33 and 5 / 1.5 = 3.33 round to 7 and 3, so a load followed by a save
// does not let a zone grow or shrink.
TEST(TutoStepModel, ZonesFollowTheRenderScaleBothWays)
{
    ScaledPicker scaled(1.5f);
    ParsedStep parsed(R"(<screen><zone x="10" y="4" w="7" h="3" id="1"/></screen>)");
    StepController step(0, parsed.mScreen, &scaled.mPicker);
    ASSERT_EQ(step.mZones.size(), 1u);
    EXPECT_EQ(step.mZones[0].mScaledArea, juce::Rectangle<int>(15, 6, 11, 5));
    step.WriteComponentsAndListeners(*parsed.mDocument);
    EXPECT_EQ(PrintXmlNodeToString(parsed.mScreen),
              "<screen>\n\t<zone x=\"10\" y=\"4\" w=\"7\" h=\"3\" id=\"1\"/>\n</screen>\n");
}

// The first part feeds one bad x at a time to the constructor, with y, w and h valid, and expects
// the exception type to tell text that is no number from a number out of range. The second part
// covers blank steps and when an empty preset is written.
TEST(TutoStepModel, BadCoordinatesEndTheStepAndBlankStepsAndPresets)
{
    enum Outcome
    {
        kRead,
        kInvalid,
        kOutOfRange
    };
    // Leading digits count, as the runtime reads them.
    const std::pair<const char*, Outcome> values[] = {
        {"12a", kRead}, {"x", kInvalid}, {"", kInvalid}, {"99999999999", kOutOfRange}, {"2000000", kOutOfRange}};
    // "12a" reads as 12. The value 99999999999 does not fit an int, while 2000000 does and is
    // refused all the same, so the reader has a limit of its own below that.
    for (const auto& [value, outcome] : values)
    {
        ParsedStep parsed(std::string("<screen text=\"Keep\"><zone x=\"") + value +
                          "\" y=\"0\" w=\"1\" h=\"1\"/></screen>");
        // The readable value is checked in a branch of its own, since the step object is needed to
        // look at its zone.
        if (outcome == kRead)
        {
            StepController step(0, parsed.mScreen, nullptr);
            ASSERT_EQ(step.mZones.size(), 1u) << value;
            EXPECT_EQ(step.mZones[0].mArea.getX(), 12) << value;
            continue;
        }
        // The controller's loading tells an unreadable step by this throw, so the constructor has
        // to throw rather than return a step without the zone.
        if (outcome == kInvalid)
            EXPECT_THROW(StepController(0, parsed.mScreen, nullptr), std::invalid_argument) << value;
        else
            EXPECT_THROW(StepController(0, parsed.mScreen, nullptr), std::out_of_range) << value;
        // A readable step turns its text attribute into a body. When the constructor throws, the
        // element has to be as it was, since it stays in the document and is saved with it.
        EXPECT_NE(parsed.mScreen->first_attribute("text"), nullptr) << "an unread step keeps its text: " << value;
    }

    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    // The new element belongs to the document but has no parent yet: the caller decides where
    // among the steps it goes, as the append_node below does.
    StepController blank = StepController::MakeBlank(3, document, nullptr);
    EXPECT_EQ(blank.mTitle, "No Title");
    EXPECT_EQ(blank.GetElement()->parent(), nullptr) << "linked by the controller";
    root->append_node(blank.GetElement());
    EXPECT_EQ(PrintXmlNodeToString(blank.GetElement()), "<screen cond=\"next\" components=\"\" title=\"No Title\"/>\n");
    // Once the attribute exists, an empty preset empties it instead of removing it.
    blank.SetPreset("/KYV V/Tutorials/T_Step1", document);
    blank.SetPreset("", document);
    EXPECT_EQ(PrintXmlNodeToString(blank.GetElement()),
              "<screen cond=\"next\" components=\"\" title=\"No Title\" preset=\"\"/>\n");
    // The counterpart: a step that never had a preset does not gain an empty attribute from
    // SetPreset("").
    StepController none = StepController::MakeBlank(4, document, nullptr);
    none.SetPreset("", document);
    EXPECT_EQ(none.GetElement()->first_attribute("preset"), nullptr);
}

// -- Controller ------------------------------------------------------------------------------------

namespace
{
// Button C and Label C share one rectangle, which does no harm because the tests click a component
// by name and not by screen position. The mix of buttons and plain components lets the tests show
// that switches are taken from buttons alone. The picker spans the whole panel and starts hidden.
constexpr const char* kEditorGui = R"(
  <smartcomponent title="Main Panel" x="0" y="0" w="400" h="300" bg-color="#FFFFFF">
    <button title="Button A" x="10" y="10" w="60" h="20" text="A"/>
    <button title="Button B" x="80" y="10" w="60" h="20" text="B"/>
    <button title="Button C" x="150" y="10" w="60" h="20" text="C"/>
    <smartcomponent title="Label C" x="150" y="10" w="60" h="20" text="C"/>
    <smartcomponent title="Label D" x="220" y="10" w="60" h="20" text="D"/>
    <tuto_zones_selection title="Zone Picker" x="0" y="0" w="400" h="300" hide="1"/>
  </smartcomponent>)";

// Adds the controller to the shared fixture. A test writes its tutorials first and then calls
// Open, because the runtime lists the folder while Open runs; a file written later is unknown to
// it until it reads the folder again.
class TutoEditorTest : public tutoeditortest::TutoEditorFixture
{
protected:
    // The order matters: the GUI lets go of the listener, then the controller goes, and the base
    // destructor drops the runtime last. The controller was built with raw pointers to the runtime
    // and the picker, so it must not outlive them.
    ~TutoEditorTest() override
    {
        // The builder is null in a test that ended without building a GUI, such as the marker file
        // test.
        if (mBuilder)
            mBuilder->SetTutorialEditorListener(nullptr);
        mController.reset();
    }
    // The GUI, the runtime over the tutorials folder and the controller as
    // the GUI's tutorial-editor listener.
    void Open()
    {
        // A fatal failure in the helper leaves only the helper. Without this macro Open would go
        // on and use a builder or runtime that was not made.
        ASSERT_NO_FATAL_FAILURE(BuildWithRuntime(kEditorGui));
        auto& shared = mBuilder->GetShared();
        // The controller does not own what it is given here: the runtime belongs to the fixture,
        // the picker and the shared data to the GUI.
        mController =
            std::make_unique<TutoEditorController>(nullptr, mAction.get(), &Picker(), &shared, false, mPresetsRoot);
        mBuilder->SetTutorialEditorListener(mController.get());
    }
    TutoZoneSelection& Picker() { return Get<TutoZoneSelection>("Zone Picker"); }
    // Dereferences without a check, so call it only while a step is current. It is looked up anew
    // on each call, which keeps tests from holding a reference across NewStep or DeleteStep.
    StepController& Current() { return *mController->GetCurrentStepController(); }
    // Ids in the order of the step list. An id names a step for SelectStep and DeleteStep and is
    // not its position.
    std::vector<int> Ids()
    {
        std::vector<int> ids;
        for (const StepController& step : mController->GetSteps())
            ids.push_back(step.GetId());
        return ids;
    }

    std::unique_ptr<TutoEditorController> mController;
};
} // namespace

// IsModeOn is static and looks at the disk on each call, so this test needs neither a GUI nor a
// controller.
TEST_F(TutoEditorTest, TheMarkerFileSwitchesTheEditorOn)
{
    // The test's machine data folder lies in the test scratch (set by ctest).
    const fs::path data = Vorlake::Resources::GetInstance()->GetProgramDataFolder();
    // The test deletes and creates the marker, so it goes on only when the data folder's path
    // begins with the scratch path; rfind(scratch, 0) returning 0 is a starts-with test. Otherwise
    // it could switch a real installation's editor on or off.
    const char* scratch = std::getenv("KYV_TEST_TMP");
    if (scratch == nullptr || data.string().rfind(scratch, 0) != 0)
        GTEST_SKIP() << "the machine data folder is not the test's own: " << data;
    const fs::path marker = data / "Vorlake" / "tutoeditormode.txt";
    // Clears a marker left by an earlier run; remove does not fail when there is none.
    fs::remove(marker);
    EXPECT_FALSE(TutoEditorController::IsModeOn());
    fs::create_directories(marker.parent_path());
    // The file is empty on purpose: its presence counts, not its content.
    std::ofstream(marker) << "";
    EXPECT_TRUE(TutoEditorController::IsModeOn());
    fs::remove(marker);
    EXPECT_FALSE(TutoEditorController::IsModeOn());
}

// A tutorial with no steps is still a loaded one, which differs from a file that failed to parse:
// it can be given steps and saved.
TEST_F(TutoEditorTest, FileWithoutScreenLoadsEmptyAndNewStepAppendsTheFirst)
{
    WriteTutorial("Empty", R"(<category title="Basics"/>)");
    Open();
    EXPECT_EQ(mBuilder->GetTutoZoneSelection(), &Picker()) << "the builder keeps the zone picker it built";
    mController->LoadTutoFromPath((mTutorials / "Empty.xml").string());
    EXPECT_TRUE(mController->IsLoaded());
    EXPECT_TRUE(mController->GetSteps().empty());
    EXPECT_FALSE(mController->HasCurrentStep());
    // With no current step to insert after, the new one goes to the end of the root, behind the
    // category, and becomes current.
    mController->NewStep();
    ASSERT_EQ(mController->GetSteps().size(), 1u);
    XmlNode* root = mController->GetRoot();
    ASSERT_NE(root->last_node(), nullptr);
    EXPECT_EQ(XmlName(root->last_node()), "screen");
    // The step has to hold the very node that is in the document; a copy would let edits miss the
    // saved file.
    EXPECT_EQ(root->last_node(), Current().GetElement());
    ASSERT_TRUE(mController->SaveTutorial());
    // Elements the step list does not know, here the category, have to survive the save.
    EXPECT_NE(Read(mTutorials / "Empty.xml").find("<category title=\"Basics\"/>"), std::string::npos);
    EXPECT_NE(Read(mTutorials / "Empty.xml").find("title=\"No Title\""), std::string::npos);
}

// Makes the save fail in printing, then shows that the old file is untouched and that the same
// controller can save once the text is right.
TEST_F(TutoEditorTest, AFailedSaveKeepsTheFile)
{
    WriteTutorial("T", R"(<screen cond="next" title="A"/>)");
    Open();
    const std::string before = Read(mTutorials / "T.xml");
    mController->LoadTutoFromPath((mTutorials / "T.xml").string());
    // Text that is not UTF-8 cannot be printed: nothing is written.
    Current().mComponents = {"Bad \xC3"};
    // The byte C3 opens a two-byte UTF-8 sequence and the second byte never comes, so the text
    // cannot be printed. The refusal has to come before the file on disk is opened for writing, or
    // the old content would be lost.
    EXPECT_FALSE(mController->SaveTutorial());
    EXPECT_EQ(Read(mTutorials / "T.xml"), before);
    Current().mComponents = {"Button A"};
    EXPECT_TRUE(mController->SaveTutorial());
    EXPECT_NE(Read(mTutorials / "T.xml").find("components=\"Button A\""), std::string::npos);
    // Looks at the folder after one failed and one successful save, so leftovers of either would
    // show.
    for (const auto& entry : fs::directory_iterator(mTutorials))
        EXPECT_EQ(entry.path().extension(), ".xml") << "no temporary file left: " << entry.path();
}

// 255 stands for a tutorial that is open in the editor but not in the runtime's list, such as a
// file from another folder. It can still be edited and saved.
TEST_F(TutoEditorTest, IndexInTheRuntimesListOr255)
{
    WriteTutorial("01_Intro", R"(<screen cond="next" title="One"/>)");
    fs::create_directories(mFolder / "elsewhere");
    std::ofstream(mFolder / "elsewhere" / "Other.xml") << R"(<rootnode><screen cond="next" title="X"/></rootnode>)";
    Open();
    // The name is the file name without ".xml", as the runtime lists it.
    mController->LoadTutoFromName("01_Intro");
    EXPECT_EQ(mController->GetTutorialIndex(), 0);
    EXPECT_EQ(mController->GetSteps().size(), 1u);
    mController->LoadTutoFromPath((mFolder / "elsewhere" / "Other.xml").string());
    EXPECT_TRUE(mController->IsLoaded());
    EXPECT_EQ(mController->GetTutorialIndex(), 255);
    // A file that is no tutorial loads nothing that could be saved over it.
    std::ofstream(mFolder / "elsewhere" / "Broken.xml") << "<rootnode><screen";
    // Other.xml was loaded until now. The failed load has to drop it as well, otherwise a save
    // could write its steps although the author had asked for another file.
    mController->LoadTutoFromPath((mFolder / "elsewhere" / "Broken.xml").string());
    EXPECT_FALSE(mController->IsLoaded());
    EXPECT_FALSE(mController->SaveTutorial());
    EXPECT_EQ(Read(mFolder / "elsewhere" / "Broken.xml"), "<rootnode><screen");
}

// Follows ids through skipping, adding and deleting. Ids start as the position of the "screen" in
// the file, so A, B and C would be 0, 1 and 2; B has an unreadable zone and leaves the gap 0, 2.
TEST_F(TutoEditorTest, StepsKeepUniqueIdsAndTheDocumentInStep)
{
    WriteTutorial(
        "T",
        R"(<screen cond="next" title="A"/><screen cond="next" title="B"><zone x="1" y="x" w="1" h="1"/></screen><screen cond="next" title="C"/>)");
    Open();
    mController->LoadTutoFromPath((mTutorials / "T.xml").string());
    EXPECT_EQ(Ids(), (std::vector<int>{0, 2})) << "the unreadable step is skipped, its id not reused";
    mController->SelectStep(2);
    // Takes 3, one above the highest id, not the free 1: that still belongs to the skipped element
    // in the document.
    mController->NewStep();
    EXPECT_EQ(Ids(), (std::vector<int>{0, 2, 3}));
    // The argument is an id. Taken as a position, 2 would have hit the step just added.
    mController->DeleteStep(2);
    EXPECT_EQ(Current().GetId(), 3) << "the current step stays current";
    // Each new step goes after the current one and becomes current itself, hence 4 and then 5 at
    // the end.
    mController->NewStep();
    mController->NewStep();
    EXPECT_EQ(Ids(), (std::vector<int>{0, 3, 4, 5}));
    // Deleting the current step makes the previous one current, the first the next one.
    mController->DeleteStep(5);
    EXPECT_EQ(Current().GetId(), 4);
    // Neither 0 nor 3 is current, so step 4 stays current although its position moves from third
    // to first.
    mController->DeleteStep(0);
    mController->DeleteStep(3);
    EXPECT_EQ(Current().GetId(), 4);
    // An unknown id changes nothing, rather than leaving the editor without a current step.
    mController->SelectStep(77);
    EXPECT_EQ(Current().GetId(), 4);
    // The zone is given to the picker directly, so it is what the picker shows when the last step
    // goes.
    TutoZone shown;
    shown.mArea = {1, 2, 3, 4};
    Picker().SetZones({shown});
    mController->DeleteStep(4);
    EXPECT_FALSE(mController->HasCurrentStep());
    EXPECT_EQ(Picker().GetZones().size(), 1u) << "with no step left, the picker keeps what it showed";
    // Counts the elements in the document, not the step list: deleted steps must be unlinked from
    // it, or they would come back at the next save.
    int screens = 0;
    for (XmlNode* screen = mController->GetRoot()->first_node("screen"); screen != nullptr;
         screen = screen->next_sibling("screen"))
        ++screens;
    EXPECT_EQ(screens, 1) << "only the unreadable step's element is left";
}

// A step the editor cannot read is skipped but saved as it was, its older
// step text included.
TEST_F(TutoEditorTest, AnUnreadableStepKeepsItsTextThroughASave)
{
    // Both steps carry the older text attribute, so one save shows both treatments side by side: A
    // is converted, B is left alone.
    WriteTutorial(
        "T",
        R"(<screen cond="next" title="A" text="First"/><screen cond="next" title="B" text="Kept"><zone x="1" y="x" w="1" h="1"/></screen>)");
    Open();
    mController->LoadTutoFromPath((mTutorials / "T.xml").string());
    ASSERT_EQ(Ids(), (std::vector<int>{0}));
    ASSERT_TRUE(mController->SaveTutorial());
    const std::string saved = Read(mTutorials / "T.xml");
    // The tag ends in ">" and not "/>" because the unreadable zone is still inside it.
    EXPECT_NE(saved.find(R"(<screen cond="next" title="B" text="Kept">)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"(<body text="First" style="body"/>)"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(R"(title="A" text="First")"), std::string::npos) << "the read step's text moved: " << saved;
}

// Zones drawn on the current step and not yet stored stay when another row
// is removed (reloading the picker from the step would put its older zones
// back in their place).
TEST_F(TutoEditorTest, RemovingAnotherRowKeepsTheZonesDrawnOnTheCurrentStep)
{
    // The zone is set on the picker and not on the step, the state between drawing and storing.
    WriteTutorial("T", R"(<screen cond="next" title="A"/><screen cond="next" title="B"/>)");
    Open();
    mController->LoadTutoFromPath((mTutorials / "T.xml").string());
    ASSERT_EQ(Ids(), (std::vector<int>{0, 1}));
    // Step 1 has to be current before the zone is drawn, since drawn zones belong to the current
    // step.
    mController->SelectStep(1);
    TutoZone drawn;
    drawn.mArea = {10, 20, 30, 40};
    Picker().SetZones({drawn});
    // Removes the row above the current one, so the position of the current step changes but not
    // the step itself.
    mController->DeleteStep(0);
    ASSERT_EQ(Current().GetId(), 1);
    ASSERT_EQ(Picker().GetZones().size(), 1u) << "the drawn zone was thrown away";
    EXPECT_EQ(Picker().GetZones().front().mArea, drawn.mArea);
}

// Clicks reach the controller because Open made it the GUI's listener, and the edit mode decides
// what a click means. The test walks through the components, switches and zones modes on one step,
// so each part starts from the lists the previous one left.
TEST_F(TutoEditorTest, PickingComponentsAndSwitchesByClicking)
{
    WriteTutorial(
        "T",
        R"(<screen cond="next" title="A" components="Label C" listeners="Label D"><signal dest="Button B" slot="SwitchOff"/></screen>)");
    Open();
    mController->LoadTutoFromPath((mTutorials / "T.xml").string());
    // Label C from the components and Label D from the listeners are both picked; Button B is a
    // switch and is counted among the slots instead.
    EXPECT_EQ(mController->GetPickedComponents().size(), 2u);
    ASSERT_EQ(mController->GetSwitchSlots().size(), 1u);
    // Slots read from the step get keys from 0 upward, so the one signal has key 0.
    EXPECT_EQ(mController->GetSwitchSlots().at(0).mSlot, kSwitchOff);

    // Setting the mode does not stand alone in these tests: RefreshHighlights follows it, so that
    // the highlights match the new mode before they are checked.
    mController->SetEditMode(TutoEditorController::kModeComponents);
    mController->RefreshHighlights();
    EXPECT_TRUE(mController->IsHighlighted(&Get<SmartComponent>("Label D")));
    Click("Label D");
    EXPECT_TRUE(Current().mListeners.empty()) << "a listener clicked leaves both lists";
    EXPECT_FALSE(mController->IsHighlighted(&Get<SmartComponent>("Label D")));
    Click("Button A");
    // A newly clicked component is appended to the components, never to the listeners, even though
    // Label D was a listener before.
    EXPECT_EQ(Current().mComponents, (std::vector<std::string>{"Label C", "Button A"}));
    EXPECT_TRUE(mController->IsHighlighted(&Get<SmartComponent>("Button A")));
    EXPECT_FALSE(Picker().isVisible());

    mController->SetEditMode(TutoEditorController::kModeSwitches);
    // Key 1 holds nothing yet. Key 0 with Button B is left as it is, to show that the two do not
    // disturb each other.
    mController->SetSelectedSwitchKey(1);
    mController->RefreshHighlights();
    // Button A is still among the step's components, but that highlight belongs to the other mode.
    EXPECT_FALSE(mController->IsHighlighted(&Get<SmartComponent>("Button A")));
    Click("Label C");
    EXPECT_EQ(mController->GetSwitchSlots().size(), 1u) << "not a button: nothing";
    Click("Button A");
    ASSERT_EQ(mController->GetSwitchSlots().count(1), 1u);
    // The 1 beside Button A is the slot SwitchOn, what a new switch starts with; it is not the
    // key, which happens to be 1 too.
    EXPECT_EQ(Current().mSignals, (std::map<std::string, int>{{"Button A", 1}, {"Button B", 2}}));
    EXPECT_TRUE(mController->IsHighlighted(&Get<SmartComponent>("Button A")));
    // A button already held by another key is not taken over.
    Click("Button B");
    EXPECT_EQ(mController->GetSwitchSlots().at(1).mName, "Button A") << "Button B has key 0";
    Click("Button A");
    EXPECT_EQ(mController->GetSwitchSlots().count(1), 0u) << "a second click clears the key";
    EXPECT_EQ(Current().mSignals, (std::map<std::string, int>{{"Button B", 2}}));
    // Another switch for a key that holds one: the key takes it, and the
    // step keeps sending the one it held.
    Click("Button A");
    Click("Button C");
    EXPECT_EQ(mController->GetSwitchSlots().at(1).mName, "Button C");
    EXPECT_EQ(Current().mSignals, (std::map<std::string, int>{{"Button A", 1}, {"Button B", 2}, {"Button C", 1}}));

    mController->SetEditMode(TutoEditorController::kModeZones);
    mController->RefreshHighlights();
    EXPECT_TRUE(Picker().isVisible());
    Click("Button A");
    // The two are Label C and Button A from the first part; a click that still picked would have
    // removed Button A.
    EXPECT_EQ(Current().mComponents.size(), 2u) << "zone mode picks nothing";
}

// The controller keeps pointers to GUI components, so it has to forget a component at the moment
// the GUI deletes it. Label D is a picked component and Button B a switch, which covers both
// lists.
TEST_F(TutoEditorTest, DeletedComponentsLeaveThePickedList)
{
    WriteTutorial(
        "T",
        R"(<screen cond="next" title="A" components="Label C;Label D"><signal dest="Button B" slot="SwitchOn"/></screen>)");
    Open();
    mController->LoadTutoFromPath((mTutorials / "T.xml").string());
    mController->SetEditMode(TutoEditorController::kModeComponents);
    mController->RefreshHighlights();
    SmartComponent& main = Get<SmartComponent>("Main Panel");
    for (const char* name : {"Label D", "Button B"})
    {
        SmartComponent* gone = &Get<SmartComponent>(name);
        // The name is taken out of the shared map before the component is destroyed, so that a
        // lookup cannot return a dead pointer.
        mBuilder->GetShared().mComponents.erase(name);
        main.DeleteSmartChild(gone);
    }
    // Label C is left of the two; the only switch went with Button B.
    EXPECT_EQ(mController->GetPickedComponents().size(), 1u);
    EXPECT_TRUE(mController->GetSwitchSlots().empty());
    // Highlights walk only live components now.
    mController->SetEditMode(TutoEditorController::kModeNone);
    // Going to no mode and back makes the controller clear and set its highlights again, which
    // would touch freed memory if a deleted component were still listed.
    mController->RefreshHighlights();
    mController->SetEditMode(TutoEditorController::kModeComponents);
    mController->RefreshHighlights();
    EXPECT_TRUE(mController->IsHighlighted(&Get<SmartComponent>("Label C")));
}

// Builds a dictionary folder from the system's English one and a small extra list, then checks
// which words give a warning line and what the line looks like.
TEST_F(TutoEditorTest, SpellWarningsCarryTheSuggestions)
{
    Open();
    const fs::path resources = mFolder / "dictionaries";
    fs::create_directories(resources / "dictionary");
    // The system dictionary is an outside dependency, so its absence skips the test instead of
    // failing it.
    if (!fs::exists(Vorlake::JuceVorlakeLib::HunspellSpellingDictionary::kDefaultAffixFile))
        GTEST_SKIP() << "no system dictionary";
    // The copies take the names the checker looks for, in a "dictionary" folder under the path
    // passed to OpenSpellChecker.
    fs::copy_file(Vorlake::JuceVorlakeLib::HunspellSpellingDictionary::kDefaultAffixFile,
                  resources / "dictionary" / "en_US.aff");
    fs::copy_file(Vorlake::JuceVorlakeLib::HunspellSpellingDictionary::kDefaultDictionaryFile,
                  resources / "dictionary" / "en_US.dic");
    // The extra list is a dictionary of its own: its count line is no word,
    // and a word's affix flags give its forms.
    std::ofstream(resources / "dictionary" / "en_US_vorlake.dic") << "2\nKyvorak\nGlimp/S\n";
    ASSERT_TRUE(mController->OpenSpellChecker(resources.string()));
    // Only "Teh" is wrong. "Kyvorak" stands in the extra list, and "Glimps" is the form that the S
    // flag gives to Glimp; the comma and the exclamation mark are not part of the words.
    mController->CheckSpell("Teh sound, Kyvorak! Glimps");
    ASSERT_EQ(mController->GetSpellWarnings().size(), 1u) << ::testing::PrintToString(mController->GetSpellWarnings());
    // A line starts with the word and an arrow and has a space after its last suggestion.
    EXPECT_EQ(mController->GetSpellWarnings()[0].rfind("Teh -> ", 0), 0u) << mController->GetSpellWarnings()[0];
    EXPECT_EQ(mController->GetSpellWarnings()[0].back(), ' ');
    // The count stays 1 because the line for "Teh" is still there: a check adds to the warnings
    // and does not clear them first.
    mController->CheckSpell("Qzxqzxqzxqzx");
    EXPECT_EQ(mController->GetSpellWarnings().size(), 1u) << "a word without suggestions adds no line";

    // Cleared by hand, so that the empty list at the end can only come from the check that
    // follows.
    mController->GetSpellWarnings().clear();
    // After a failed open the dictionary opened before is not used any longer: "Teh", reported
    // above, now gives nothing.
    EXPECT_FALSE(mController->OpenSpellChecker((mFolder / "none").string()));
    mController->CheckSpell("Teh sound");
    EXPECT_TRUE(mController->GetSpellWarnings().empty());
}

// Checks how the picker's zones are written over zone tags in free text, and which tags are left
// as they stand.
TEST_F(TutoEditorTest, ZoneTextsRewriteOnlySelfClosingZones)
{
    Open();
    SmartComponent& bar = Get<SmartComponent>("Label C");
    TutoZone parented;
    parented.mArea = {1, 2, 3, 4};
    parented.mId = "5";
    parented.mParent = &bar;
    parented.mOffsetY = 6;
    // Copied after the other fields are set, so it differs in mParentName alone. Had it been used
    // for the rewrite, "Kept" would be open to notice in the text.
    TutoZone named = parented;
    named.mParentName = "Kept";
    Picker().SetZones({parented, parented, named, parented});
    std::string text = R"(<a/><zone x="0"></zone><b/><zone x="9"/><zone x="8" /><zone x="7">)";
    mController->RewriteZonesInText(text, 3);
    // One tag changes, the one with x="9". The parent is written as "Label C", the component's
    // name, because mParentName is empty. The tag with a separate closing tag and the last one,
    // not self-closing, keep their text.
    EXPECT_EQ(
        text,
        R"(<a/><zone x="0"></zone><b/><zone x="1" y="2" w="3" h="4" id="5" parent="Label C" offset-y="6" /><zone x="8" /><zone x="7">)");
    // The tag never ends, so the search for its end has to stop at the end of the text and leave
    // it alone.
    std::string unterminated = R"(<zone x="0")";
    mController->RewriteZonesInText(unterminated, 0);
    EXPECT_EQ(unterminated, R"(<zone x="0")");
}

// -- Files -------------------------------------------------------------------------------------------

TEST_F(TutoEditorTest, CreateTutorialWritesTheTemplateOnlyInsideTheFolder)
{
    // Runs through the life of a tutorial file: created from the template, refused under bad
    // names, duplicated, deleted, and finally asked for when the folder is gone.
    Open();
    ASSERT_TRUE(mController->CreateTutorial("T1", false));
    EXPECT_EQ(Read(mTutorials / "T1.xml"),
              "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t</screen>\n</rootnode>");
    EXPECT_TRUE(mController->IsLoaded());
    EXPECT_EQ(mController->GetSteps().size(), 1u);
    EXPECT_EQ(mController->GetTutorialIndex(), 0) << "the runtime read it again";
    // An existing file is not overwritten, so the name T1 cannot be used twice.
    EXPECT_FALSE(mController->CreateTutorial("T1", false));
    for (const char* name : {"../x", "..", "", "a/b", "a\\b", "."})
        EXPECT_FALSE(mController->CreateTutorial(name, false)) << name;
    // This is where "../x" would have landed if the name had been joined to the folder unchecked.
    EXPECT_FALSE(fs::exists(mFolder / "gui_xml" / "x.xml"));
    // A duplicate is the saved open tutorial, byte for byte.
    Current().mComponents = {"Button A"};
    // The change above was made in memory only. Duplicating saves T1 first and copies it
    // afterwards, so both files hold Button A; T2 is then the open tutorial.
    ASSERT_TRUE(mController->CreateTutorial("T2", true));
    EXPECT_EQ(Read(mTutorials / "T2.xml"), Read(mTutorials / "T1.xml"));
    EXPECT_NE(Read(mTutorials / "T2.xml").find("components=\"Button A\""), std::string::npos);
    // Deletes the open tutorial, T2, and its file. The runtime reads the folder again, which
    // leaves T1 as its one entry.
    mController->DeleteTutorial();
    EXPECT_FALSE(fs::exists(mTutorials / "T2.xml"));
    EXPECT_FALSE(mController->IsLoaded());
    EXPECT_TRUE(mController->GetSteps().empty());
    EXPECT_EQ(mController->GetTutorialIndex(), 0);
    EXPECT_EQ(mAction->GetTutoNames(), (std::vector<std::string>{"T1"}));
    fs::remove_all(mTutorials);
    // Returns true although nothing is written, and the folder must not be made on the way.
    EXPECT_TRUE(mController->CreateTutorial("T3", false)) << "no folder: nothing to do";
    EXPECT_FALSE(fs::exists(mTutorials));
}

// The folder is written with a trailing separator, as an author's setting
// may give it: the backup still goes beside it, never inside.
TEST_F(TutoEditorTest, BackupMovesTheFilesIntoAFolderBesideTheTutorials)
{
    // With a trailing separator, parent_path() of "tutorials/" is "tutorials" itself, so a folder
    // name built from it without care would fall inside. The path is changed before Open, because
    // the runtime receives it there.
    mTutorials = fs::path(mTutorials.string() + "/");
    Open();
    std::ofstream(mTutorials / "notes.txt") << "n";
    mController->BackupTutorials();
    // Collects the entries by their prefix, since the rest of the name is the time of the backup.
    const auto backups = [&](const fs::path& inFolder) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(inFolder))
            if (entry.path().filename().string().rfind("tutorials_backup_", 0) == 0)
                found.push_back(entry.path());
        return found;
    };
    const fs::path parent = mFolder / "gui_xml";
    // notes.txt alone is no reason for a backup; at least one tutorial file has to be there.
    EXPECT_TRUE(backups(parent).empty()) << "no .xml: no backup";

    WriteTutorial("T1", R"(<screen cond="next" title="A"/>)");
    std::ofstream(mTutorials / "pic.png") << "png";
    fs::create_directories(mTutorials / "sub");
    // A link to nothing cannot be copied: the backup stops there and the
    // author is told which; the files moved before it stay moved.
    fs::create_symlink(mFolder / "missing", mTutorials / "zz_broken.xml");
    std::string told;
    mController->SetMessageReporter([&](const std::string& inMessage) { told = inMessage; });
    // RunFileOperation turns the failure inside the call into false and a message to the reporter,
    // which is how the author learns of it.
    EXPECT_FALSE(mController->RunFileOperation("Backup", [&] { mController->BackupTutorials(); }));
    EXPECT_NE(told.find("zz_broken.xml"), std::string::npos) << told;
    EXPECT_TRUE(backups(mTutorials).empty()) << "not inside the tutorials folder";
    ASSERT_EQ(backups(parent).size(), 1u);
    const fs::path backup = backups(parent)[0];
    EXPECT_EQ(Read(backup / "T1.xml"), "<rootnode><screen cond=\"next\" title=\"A\"/></rootnode>");
    EXPECT_EQ(Read(backup / "pic.png"), "png");
    // Files of any type move once a backup takes place, so notes.txt goes too. These checks need
    // the broken link to be reached after the other files, and its name sorts last for that.
    EXPECT_TRUE(fs::exists(backup / "notes.txt"));
    EXPECT_FALSE(fs::exists(mTutorials / "T1.xml"));
    EXPECT_FALSE(fs::exists(mTutorials / "pic.png"));
    // is_symlink looks at the link itself; exists would follow it to nothing and return false.
    EXPECT_TRUE(fs::is_symlink(mTutorials / "zz_broken.xml"));
    EXPECT_TRUE(fs::is_directory(mTutorials / "sub")) << "sub-folders stay";
    // Day, full month name and time in the C locale, with nothing after.
    const std::string stamp = backup.filename().string().substr(std::string("tutorials_backup_").size());
    // A stamp looks like "04-January_20-09-59". The month is limited to 31 letters to leave room
    // for the terminator, and %n stores how far the scan came without adding to the count of 5.
    int day = 0, hour = 0, minute = 0, second = 0, end = 0;
    char month[32] = {};
    EXPECT_EQ(std::sscanf(stamp.c_str(), "%2d-%31[A-Za-z]_%2d-%2d-%2d%n", &day, month, &hour, &minute, &second, &end),
              5)
        << stamp;
    // For the stamp above both are 19. Anything after the seconds, such as a line break, would
    // make the stamp longer than the scan.
    EXPECT_EQ(static_cast<std::size_t>(end), stamp.size()) << stamp;
}

// Goes from a step preset to the exported archive: a preset is stored and linked to its step, the
// runtime's reader finds it, then one tutorial is exported as a file and afterwards all of them as
// a folder with a zip beside it.
TEST_F(TutoEditorTest, StepPresetsAndExportsWithTheirArchive)
{
    Open();
    ASSERT_TRUE(mController->CreateTutorial("T1", false));
    mController->NewStep();
    // Positions count from 1, so the step added after the template's own is 2, and the preset is
    // named T1_Step2.
    ASSERT_EQ(mController->GetCurrentStepPosition(), 2);
    // Supplies the sound to be stored. Its name "any" has to be replaced by the step's preset
    // name, which the read-back below checks.
    mController->SetStateSource([](Vorlake::JuceVorlakeLib::PresetData& outPreset) {
        outPreset = Vorlake::JuceVorlakeLib::PresetData(
            Vorlake::JuceVorlakeLib::PresetDataId("Tutorials", "any", "Keys", "Ann"));
        outPreset.mId.mInstrumentId = 25;
        return true;
    });
    const fs::path preset = fs::path(mPresetsRoot) / "KYV V" / "Tutorials" / "T1_Step2";
    std::ofstream(fs::path(mPresetsRoot) / "old") << "kept";
    ASSERT_TRUE(mController->RunFileOperation("Save preset", [&] { mController->SaveStepPreset(); }));
    ASSERT_TRUE(fs::exists(preset));
    Vorlake::JuceVorlakeLib::PresetData read;
    EXPECT_TRUE(Vorlake::JuceVorlakeLib::PresetData::ReadPresetFile(preset, read, 0));
    EXPECT_EQ(read.mId.mName, "T1_Step2");
    // The step keeps the path relative to the presets root, with a leading slash, and not the path
    // on this machine.
    EXPECT_EQ(Current().mPreset, "/KYV V/Tutorials/T1_Step2");
    // Stored again: replaced in place, never lost on the way.
    ASSERT_TRUE(mController->RunFileOperation("Save preset", [&] { mController->SaveStepPreset(); }));
    EXPECT_TRUE(fs::exists(preset));
    // The preset reference is so far only in memory; the reader below works on the file's text.
    ASSERT_TRUE(mController->SaveTutorial());
    // The runtime's reader takes the step preset.
    TutorialSet set;
    std::string category;
    std::string news;
    Vorlake::JuceVorlakeLib::DeclarativeUI::SShared shared;
    // Reads with a fresh shared object, so nothing the editor holds can help the reader find the
    // preset.
    ASSERT_TRUE(ReadTutorialText({"T1", (mTutorials / "T1.xml").string()}, Read(mTutorials / "T1.xml"), shared,
                                 mPresetsRoot, category, news, set));
    ASSERT_EQ(set.mTutorials[0].mSteps.size(), 2u);
    EXPECT_EQ(set.mTutorials[0].mSteps[1].mPreset, "/KYV V/Tutorials/T1_Step2");

    // One tutorial: replaces a file of its name in the target folder.
    const fs::path target = mFolder / "export";
    fs::create_directories(target);
    std::ofstream(target / "T1.xml") << "old";
    // With false, the open tutorial alone is written straight into the target, without a dated
    // folder or an archive.
    ASSERT_TRUE(mController->RunFileOperation("Export", [&] { mController->ExportTutorials(target.string(), false); }));
    EXPECT_EQ(Read(target / "T1.xml"), Read(mTutorials / "T1.xml"));

    // A folder put by hand among the step presets goes along with what it
    // holds; a linked folder (here one leading back to the step presets) is
    // left out, and the author is told.
    fs::create_directories(preset.parent_path() / "Drafts" / "Old");
    std::ofstream(preset.parent_path() / "Drafts" / "Idea") << "idea";
    // The link leads to the folder that contains it, so an export that followed it would copy into
    // itself without end.
    fs::create_directory_symlink(preset.parent_path(), preset.parent_path() / "Loop");
    std::string told;
    mController->SetMessageReporter([&](const std::string& inMessage) { told = inMessage; });
    // Set up just before the export, so what it holds comes from this call. The author's message
    // gives the bare name, the log the path.
    xmltest::LogCapture log;
    ASSERT_TRUE(mController->RunFileOperation("Export", [&] { mController->ExportTutorials(target.string(), true); }));
    EXPECT_EQ(told, "The export left out what is neither a preset file nor a folder: Loop");
    EXPECT_TRUE(log.Contains("Loop\": not a preset file or folder")) << log.All();
    fs::path exported;
    // The archive's name begins with the same prefix, hence the test for a directory.
    for (const auto& entry : fs::directory_iterator(target))
        if (entry.is_directory() && entry.path().filename().string().rfind("export_tutorials_", 0) == 0)
            exported = entry.path();
    ASSERT_FALSE(exported.empty());
    EXPECT_TRUE(fs::exists(exported / "T1.xml"));
    EXPECT_TRUE(fs::exists(exported / "presets" / "T1_Step2"));
    EXPECT_EQ(Read(exported / "presets" / "Drafts" / "Idea"), "idea");
    EXPECT_TRUE(fs::is_directory(exported / "presets" / "Drafts" / "Old"));
    EXPECT_FALSE(fs::exists(exported / "presets" / "Loop"));
    const fs::path archive = exported.string() + ".zip";
    ASSERT_TRUE(fs::exists(archive));
    Vorlake::zip::ZipFile zip;
    zip.ReadArchive(std::filesystem::path(archive));
    std::vector<std::string> names;
    for (const auto& entry : zip.mDirectory)
        names.push_back(entry.mName);
    // Names are relative to the export folder, and folders are entries of their own ending in "/",
    // which is what keeps the empty Drafts/Old. Loop must not appear here either.
    EXPECT_EQ(names, (std::vector<std::string>{"T1.xml", "presets/", "presets/Drafts/", "presets/Drafts/Idea",
                                               "presets/Drafts/Old/", "presets/T1_Step2"}));
    EXPECT_EQ(zip.mFiles.at("presets/Drafts/Idea"), "idea");
    EXPECT_EQ(zip.mFiles.at("T1.xml"), Read(mTutorials / "T1.xml"));
    // The archive's listing as the author sees it.
    const std::string listing = (mFolder / "listing.txt").string();
    // The paths are quoted for the shell, and a result other than 0 means unzip could not list the
    // archive.
    ASSERT_EQ(std::system(("unzip -l '" + archive.string() + "' > '" + listing + "'").c_str()), 0);
    const std::string text = Read(listing);
    EXPECT_NE(text.find("T1.xml"), std::string::npos);
    EXPECT_NE(text.find("presets/"), std::string::npos);
    // The listing's header does name the archive, but there the folder's name is followed by
    // ".zip", so the slash makes this find a root entry alone.
    EXPECT_EQ(text.find(exported.filename().string() + "/"), std::string::npos) << "no root entry";
    EXPECT_LT(text.find("T1.xml"), text.find("presets/"));
}

// Two tutorials of one name (in sub-folders of the tutorials folder): the
// later replaces the earlier in the export, as in its archive, and the
// author is told. A name that is no file name is left out, and told too. A
// second export in the same second reuses the folder's name.
TEST_F(TutoEditorTest, ExportAllTellsOfSharedAndUnusableNames)
{
    WriteTutorial("T1", R"(<screen cond="next" title="Top"/>)");
    fs::create_directories(mTutorials / "sub");
    std::ofstream(mTutorials / "sub" / "T1.xml") << R"(<rootnode><screen cond="next" title="Sub"/></rootnode>)";
    // A backslash is an ordinary character in a file name on this platform, so the file can be
    // written and listed, yet its name is refused for the export.
    WriteTutorial("a\\b", R"(<screen cond="next" title="Slash"/>)");
    Open();
    // Files in sub-folders are listed too, under their bare names: T1 twice and a\b once.
    ASSERT_EQ(mAction->GetTutorials().size(), 3u);
    std::vector<std::string> told;
    mController->SetMessageReporter([&](const std::string& inMessage) { told.push_back(inMessage); });
    const fs::path target = mFolder / "export";
    fs::create_directories(target);
    // Run twice in a row so that both exports usually fall in the same second. The messages are
    // collected in one list, so each run has to tell both of them again.
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(mController->RunFileOperation("Export", [&] {
            mController->ExportTutorials(target.string(), true);
        })) << Join(told);
    const std::string shared = "Several tutorials are named \"T1\": the export holds the last of each";
    const std::string refused = "The export left out the tutorials whose name cannot be a file name: \"a\\b\"";
    EXPECT_EQ(told, (std::vector<std::string>{shared, refused, shared, refused}));
    fs::path exported;
    for (const auto& entry : fs::directory_iterator(target))
    {
        // The folder and its archive are named after the time
        // ("04-January_20-09-59"): a second folder of that name would end in "_2".
        const std::string name = entry.path().filename().string();
        const std::string stem = entry.path().stem().string();
        // The size test keeps size() - 2 from wrapping around on a short name. A time with the
        // seconds 02 ends in "-02" and does not match.
        EXPECT_FALSE(stem.size() > 2 && stem.compare(stem.size() - 2, 2, "_2") == 0) << name;
        // If the two runs fall in different seconds there are two folders. Either will do, as both
        // were exported from the same tutorials.
        if (entry.is_directory())
            exported = entry.path();
    }
    ASSERT_FALSE(exported.empty());
    // The tutorial from the sub-folder comes later in the list and has replaced the one from the
    // top.
    EXPECT_EQ(Read(exported / "T1.xml"), Read(mTutorials / "sub" / "T1.xml"));
    EXPECT_FALSE(fs::exists(exported / "a\\b.xml"));
    Vorlake::zip::ZipFile zip;
    zip.ReadArchive(std::filesystem::path(exported.string() + ".zip"));
    std::vector<std::string> names;
    for (const auto& entry : zip.mDirectory)
        names.push_back(entry.mName);
    // T1.xml is in the archive once, not twice, and "presets/" is there although no step preset
    // was stored.
    EXPECT_EQ(names, (std::vector<std::string>{"T1.xml", "presets/"}));
    EXPECT_EQ(zip.mFiles.at("T1.xml"), Read(mTutorials / "sub" / "T1.xml"));
}
