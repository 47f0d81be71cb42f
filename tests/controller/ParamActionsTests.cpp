// The parameter behaviours of the actions file read by a controller: the
// reader's constants and includes, linked parameters and reseters.
#include "ControllerTestSupport.h"
#include "EditsTestSupport.h"

#include "GUI/JucedGuiParamController.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "actions/CustomablePresetParam.h"
#include "actions/LocalPresetManager.h"
#include "actions/LocalPresetReseter.h"
#include "actions/ModMatrixManager.h"
#include "actions/ParamInfoModifier.h"
#include "actions/ParamLinked.h"
#include "actions/ParamReseter.h"
#include "actions/PresetParametersLock.h"
#include "basictools/Exception.h"
#include "basictools/Resources.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/stringconvert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

using editstest::ActionsController;

// Counts the notifications of the parameters it is registered for.
class CountingListener : public IParamListener
{
public:
    // The value and the source are ignored, so a test reads from this how often a parameter was
    // announced and never what was announced. The controller calls it for the ids a test
    // registered with RegisterParamListener.
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue*, std::uint32_t) override
    {
        ++mCounts[inParamId];
    }
    // Tests read this directly. Reading an id with [] that was never announced creates an entry of
    // 0, so an expected count needs no check for a missing key. Nothing clears the counts: a later
    // expectation includes what earlier steps of the same test added.
    std::map<std::uint32_t, int> mCounts;
};

// GoogleTest makes a new fixture for each test, so a controller and the actions it has read last
// for one test. Within a test, loads add up on that controller: a second Load appends to the
// slot's lists instead of replacing them, which is why size checks depend on what was loaded
// before.
class ParamActionsTest : public ::testing::Test
{
protected:
    // The home is isolated before the controller is created, and the host exists before initialize
    // needs it. If the assertion fails, GoogleTest skips the test body but still runs TearDown,
    // which can use mController because it was set on the line before.
    void SetUp() override
    {
        mFolder = controllertest::IsolatedHome() + "/param_actions";
        std::filesystem::create_directories(mFolder);
        mHost = owned(new Vst::HostApplication("Test Host"));
        {
            // The capture ends with this block, so a capture opened in a test body starts after
            // the start-up messages and is not nested in this one.
            controllertest::LogCapture capture;
            mController = owned(new ActionsController());
            ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        }
    }
    // Terminate runs while the members are still alive. They are destroyed after it in reverse
    // order of declaration: first this fixture's reference to the host, then its reference to the
    // controller.
    void TearDown() override { mController->terminate(); }

    // Returns the full path, ready for Load. An existing file of that name is replaced, and the
    // folder must already exist, which SetUp sees to.
    std::string Write(const std::string& inName, const std::string& inBody)
    {
        const std::string path = mFolder + "/" + inName;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the path goes back to the caller. A named stream kept open could leave
        // the text in its buffer while the controller reads.
        std::ofstream(path) << inBody;
        return path;
    }
    // The message of the exception that loading the file throws (empty when none).
    std::string LoadError(const std::string& inPath)
    {
        // The text is copied into the returned string while the exception still exists. Something
        // thrown that does not derive from std::exception is not caught here and fails the test by
        // itself.
        try
        {
            mController->Load(inPath);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        // Reached when Load returned normally. Tests that expect success compare with the empty
        // string, so a failure prints the message that was thrown.
        return {};
    }
    // One file name serves all bodies, so a call overwrites the body before it. The controller is
    // the same too: what an earlier body added before it failed stays in the slot.
    std::string BodyError(const std::string& inBody) { return LoadError(Write("body_actions.xml", inBody)); }
    // Looks the name up among the main instrument's parameters in slot 0. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value; after an unknown name the
    // test therefore goes on with whatever id the lookup gave.
    std::uint32_t Id(const std::string& inName)
    {
        const auto [id, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, inName);
        EXPECT_TRUE(found) << inName;
        return id;
    }
    // The fallback -1 lies outside the normalised range 0..1, so a parameter without a value
    // cannot pass for one that holds an expected value.
    float Value(std::uint32_t inId) { return mController->GetFloatValue(inId).value_or(-1.f); }

    std::string mFolder;
    IPtr<ActionsController> mController;
    // Declared after the controller and therefore destroyed before it. Keep it a member: the host
    // has to be there for initialize in SetUp and is still held during terminate.
    IPtr<Vst::HostApplication> mHost;
};

TEST_F(ParamActionsTest, WithoutAFileTheNoticeIsLoggedAndTheControllerRuns)
{
    // The product ships an actions file; an instrument without one says so.
    struct WithoutActions : public editstest::EngineLessController
    {
        // The instrument name given here decides which resource files are looked up. The lookup
        // happens in the constructor, so the notice is logged during construction, without a call
        // to initialize.
        WithoutActions() { InitResourceFiles("KYV V Without Actions"); }
    };
    {
        // Must be open before the controller is constructed on the next line, because the notice
        // is logged by the constructor.
        controllertest::LogCapture capture;
        IPtr<WithoutActions> other = owned(new WithoutActions());
        EXPECT_TRUE(capture.Contains("There's no parameter actions XML."));
        EXPECT_TRUE(other->GetActionsXmlPath().empty());
    }
    // A controller without actions runs.
    EXPECT_TRUE(mController->GetActionsXmlPath().empty());
    // This empty start is what the other tests build on: the sizes they check on slot 0 count what
    // their own loads added.
    EXPECT_TRUE(mController->GetSlotActions(0).mActions.empty());
}

// A message is compared from its first character, spacing included, so a change to the wording in
// the reader has to be made here as well.
TEST_F(ParamActionsTest, BrokenConstantsAndRootsFailWithTheirMessage)
{
    struct Case
    {
        const char* mBody;
        const char* mMessage;
    };
    // Without a syntax version, "A" inside "AB" is a conflict, and ignore-if-exists does not lift
    // it. The same name twice is a different error, which syntax 2 still raises. The value "yes"
    // does not switch ignore-if-exists on, so that duplicate is reported too.
    const Case cases[] = {
        {"<other/>", "Node (rootnode) required not defined "},
        {R"(<rootnode><constants><string name="AB" value="1"/><string name="A" value="2"/></constants></rootnode>)",
         "Conflict in constant names (one is a substring of the other): A vs AB "},
        {R"(<rootnode><constants><string name="AB" value="1"/><string name="A" value="2" ignore-if-exists="1"/>
            </constants></rootnode>)",
         "Conflict in constant names (one is a substring of the other): A vs AB "},
        {R"(<rootnode><constants><double name="A" value="1"/><double name="A" value="2" ignore-if-exists="yes"/>
            </constants></rootnode>)",
         "Double constant Aalready exists !"},
        {R"(<rootnode syntax_version="2"><constants><string name="A" value="1"/><string name="A" value="2"/>
            </constants></rootnode>)",
         "String constant A already exists !"},
        {R"(<rootnode><constants><double name="-x" value="1"/></constants></rootnode>)",
         "Constants can't begin with a '-' or a number: -x"},
        {R"(<rootnode><constants><double name="x"/></constants></rootnode>)", "Attribute (value) required not defined"},
        {R"(<rootnode><constants><xmlfile filename="none.xml"/></constants></rootnode>)", "Could not find file "},
        {R"(<rootnode syntax_version="2"><param_linked><param name="${nope}"/></param_linked></rootnode>)",
         "In string \"${nope}\", constant not found: nope"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BodyError(c.mBody);
        // Only the start is compared, since messages such as "Could not find file " go on with
        // text that varies. Cutting from position 0 is valid for a shorter error as well: if
        // nothing was thrown, the empty string is compared with the message and the check fails.
        EXPECT_EQ(error.substr(0, std::string(c.mMessage).size()), c.mMessage) << c.mBody;
    }
}

// The version attribute is itself an expression, so "1+1" reads as 2. That permits "A" beside "AB"
// and makes ${name} the way to use a constant. Three files are loaded in turn on one controller,
// and the link counts below depend on that order.
TEST_F(ParamActionsTest, ConstantsFollowTheirSyntaxAndOrder)
{
    // Syntax 2 accepts overlapping names; numbers see the numbers before them;
    // an ignored duplicate keeps the first value; an unknown element ends the
    // section but not the file.
    const std::string error = BodyError(R"(<rootnode syntax_version="1+1">
  <constants>
    <string name="A" value="Op1KyvPos"/>
    <string name="AB" value="Op2KyvPos"/>
    <double name="n" value="2"/>
    <double name="m" value="n*3"/>
    <double name="n" value="5" ignore-if-exists="1"/>
    <unknown name="u"/>
    <string name="late" value="x"/>
  </constants>
  <param_linked unidirectional="${m}"><param name="${A}"/><param name="${AB}"/></param_linked>
  <param_linked><param name="${late}"/></param_linked>
</rootnode>)");
    // m is 6, which is no flag; with m at 1 the link reads; "late" was never defined.
    EXPECT_NE(error.find("unidirectional"), std::string::npos) << error;
    // Here n is 1 and m copies it, so unidirectional receives 1 and the first link is complete.
    // The second link then asks for "late", which stands after the unknown element and was
    // therefore not read.
    const std::string late = BodyError(R"(<rootnode syntax_version="2">
  <constants><string name="A" value="Op1KyvPos"/><string name="AB" value="Op2KyvPos"/>
    <double name="n" value="1"/><double name="m" value="n"/><unknown name="u"/><string name="late" value="x"/>
  </constants>
  <param_linked unidirectional="${m}"><param name="${A}" master="1"/><param name="${AB}"/></param_linked>
  <param_linked><param name="${late}"/></param_linked>
</rootnode>)");
    EXPECT_NE(late.find("constant not found: late"), std::string::npos) << late;
    // A failed load is not undone: the link read before the failing one stays in the slot. The
    // first file left none, because it failed on its first link.
    ASSERT_EQ(mController->GetSlotActions(0).mLinkedParams.size(), 1u);

    // Without a syntax version a constant is used by its bare name: "First" in an attribute
    // becomes Op1KyvPos, with no ${} around it.
    EXPECT_EQ(BodyError(R"(<rootnode>
  <constants><string name="First" value="Op1KyvPos"/><string name="Second" value="Op2KyvPos"/></constants>
  <param_linked><param name="First"/><param name="Second"/></param_linked>
</rootnode>)"),
              "");
    // One link from the file that failed half-way and one from this file. The new one is therefore
    // at index 1, where the next line looks for it.
    ASSERT_EQ(mController->GetSlotActions(0).mLinkedParams.size(), 2u);
    auto* linked = dynamic_cast<ParamLinked*>(mController->GetSlotActions(0).mLinkedParams[1].get());
    ASSERT_NE(linked, nullptr);
    // The member's id is signed and the parameter id unsigned; the cast avoids a comparison of
    // mixed signs. Matching the id of Op2KyvPos proves that the constant "Second" was replaced by
    // its value.
    EXPECT_EQ(linked->GetMembers()[1].mId, static_cast<std::int32_t>(Id("Op2KyvPos")));
}

TEST_F(ParamActionsTest, FilesThatIncludeEachOtherFailNamingTheChain)
{
    // Two kinds of loop: a.xml leads to b.xml and back through included actions, while
    // constants_loop.xml is the second entry point. Both must give an error and not recurse
    // without end.
    for (const char* file : {"a.xml", "constants_loop.xml"})
    {
        const std::string error = LoadError(std::string(KYV_ACTIONS_FIXTURES) + "/" + file);
        EXPECT_NE(error.find("include each other"), std::string::npos) << error;
        EXPECT_NE(error.find(file), std::string::npos) << error;
        // The chain has a second file in this case only, and the message must name that one as
        // well as the file the load started from.
        if (std::string(file) == "a.xml")
        {
            EXPECT_NE(error.find("b.xml"), std::string::npos) << error;
        }
    }
    // A missing include is no error: the line names it as the file wrote it.
    {
        controllertest::LogCapture capture;
        EXPECT_EQ(BodyError(R"(<rootnode><xmlfile_actions filename="absent.xml"/></rootnode>)"), "");
        EXPECT_TRUE(capture.Contains("[XML] Could not get file: absent.xml")) << capture.Dump();
    }
    // A file included twice, one after the other, is no loop.
    Write("leaf.xml", "<rootnode/>");
    // The loop check concerns a file that is met again while it is still being read. A finished
    // leaf.xml may come again, so a plain list of files already seen would wrongly refuse this
    // body.
    EXPECT_EQ(BodyError(R"(<rootnode><xmlfile_actions filename="leaf.xml"/><xmlfile_actions filename="leaf.xml"/>
</rootnode>)"),
              "");
}

// Covers three ways a linked group is brought in line: a change of a plain member, a change of the
// reversed member, and an explicit refresh after a silent write.
TEST_F(ParamActionsTest, LinkedParametersFollowEachOtherOnce)
{
    mController->Load(std::string(KYV_ACTIONS_FIXTURES) + "/linked_actions.xml");
    // The "meridox" link creates nothing.
    ASSERT_EQ(mController->GetSlotActions(0).mLinkedParams.size(), 1u);
    const std::uint32_t a = Id("Op1KyvPos");
    const std::uint32_t b = Id("Op2KyvPos");
    const std::uint32_t reversed = Id("Op3KyvPos");
    // Registered after the load, so the counts start at zero for the edits below and do not
    // include anything the load itself announced.
    CountingListener counter;
    for (std::uint32_t id : {a, b, reversed})
        mController->RegisterParamListener(id, &counter);

    // One edit of A reaches both others: B copies 0.3 and the reversed member takes 1 - 0.3 = 0.7.
    mController->SetParamValue(kSourceEditor, a, ParamValue(0.3f));
    EXPECT_FLOAT_EQ(Value(b), 0.3f);
    EXPECT_FLOAT_EQ(Value(reversed), 0.7f);
    // The echoes of the copies do not come back to A.
    EXPECT_EQ(counter.mCounts[a], 1);
    // One announcement for each follower too: the copy written to a member must not start another
    // round through the group.
    EXPECT_EQ(counter.mCounts[b], 1);
    EXPECT_EQ(counter.mCounts[reversed], 1);

    // A change of the reversed member mirrors into the others.
    mController->SetParamValue(kSourceEditor, reversed, ParamValue(0.9f));
    // The mirror works in both directions: 1 - 0.9 gives 0.1 for the plain members. The comparison
    // has a tolerance because 1 - 0.9f is not exactly 0.1f.
    EXPECT_NEAR(Value(a), 0.1f, 1e-6);
    EXPECT_NEAR(Value(b), 0.1f, 1e-6);
    // The listener is a local object registered by its address. It has to be removed before the
    // test body ends, because TearDown terminates the controller after the object is gone.
    for (std::uint32_t id : {a, b, reversed})
        mController->UnregisterParamListener(id, &counter);

    // A value written without notification (as a load's engine exchange leaves
    // it): refreshing the slot's linked parameters brings the group in line.
    mController->FindParamInSlot(a)->SetValue(ParamValue(0.6f), kSourceInternal, kNotifyNever);
    // Still the old value: kNotifyNever told no listener about the 0.6, so the link had no
    // occasion to act.
    EXPECT_NEAR(Value(b), 0.1f, 1e-6);
    mController->RefreshLinkedParams(0);
    // The value of A wins, although the other two still agreed with each other on the old one. The
    // reversed member gets 1 - 0.6 = 0.4.
    EXPECT_NEAR(Value(b), 0.6f, 1e-6);
    EXPECT_NEAR(Value(reversed), 0.4f, 1e-6);
}

TEST_F(ParamActionsTest, LinkSwitchAlignsAndMastersDrive)
{
    // The first link has a switch, Op4KyvPos, and no master, so while it is on either member
    // drives the other. The second has no switch and is always on, but works one way, from
    // Op5KyvPos to Op6KyvPos.
    mController->Load(Write("switch_actions.xml", R"(<rootnode>
  <param_linked link="Op4KyvPos"><param name="Op1KyvPos"/><param name="Op2KyvPos"/></param_linked>
  <param_linked unidirectional="1"><param name="Op5KyvPos" master="1"/><param name="Op6KyvPos"/></param_linked>
</rootnode>)"));
    const std::uint32_t a = Id("Op1KyvPos");
    const std::uint32_t b = Id("Op2KyvPos");
    const std::uint32_t link = Id("Op4KyvPos");
    // Both members are set to different values while the link is off. Otherwise the alignment
    // checked below could not be told from values that were equal already.
    mController->SetParamValue(kSourceEditor, b, ParamValue(0.2f));
    mController->SetParamValue(kSourceEditor, a, ParamValue(0.6f));
    EXPECT_FLOAT_EQ(Value(b), 0.2f); // linking starts off
    mController->SetParamValue(kSourceEditor, link, ParamValue(1.f));
    EXPECT_FLOAT_EQ(Value(b), 0.6f); // switching on aligns on the first member
    // The second member drives the first here. The first member is preferred only at the moment of
    // switching on, not for later edits.
    mController->SetParamValue(kSourceEditor, b, ParamValue(0.4f));
    EXPECT_FLOAT_EQ(Value(a), 0.4f);

    const std::uint32_t master = Id("Op5KyvPos");
    const std::uint32_t follower = Id("Op6KyvPos");
    mController->SetParamValue(kSourceEditor, follower, ParamValue(0.8f));
    // The master's own start value is not fixed by this test; it is enough that the follower's 0.8
    // did not travel back.
    EXPECT_NE(Value(master), 0.8f);
    mController->SetParamValue(kSourceEditor, master, ParamValue(0.25f));
    EXPECT_FLOAT_EQ(Value(follower), 0.25f);
}

// A preset load sets parameters one after the other. If the link acted in full during that time, a
// value already loaded could be overwritten by an alignment or by a follower, so the behaviour
// differs while the loading flag is set.
TEST_F(ParamActionsTest, WhileAPresetLoadsOnlyMastersDriveAndTheLinkStillSwitches)
{
    mController->Load(Write("loading_link_actions.xml", R"(<rootnode>
  <param_linked link="Op4KyvPos"><param name="Op1KyvPos" master="1"/><param name="Op2KyvPos"/></param_linked>
</rootnode>)"));
    // The link just loaded is the last in the list, so this does not depend on how many were there
    // before.
    auto* linked = dynamic_cast<ParamLinked*>(mController->GetSlotActions(0).mLinkedParams.back().get());
    ASSERT_NE(linked, nullptr);
    const std::uint32_t master = Id("Op1KyvPos");
    const std::uint32_t follower = Id("Op2KyvPos");
    // The link is still off, so master and follower can be given different values. An alignment at
    // the wrong moment would turn the follower's 0.2 into 0.1.
    mController->SetParamValue(kSourceEditor, master, ParamValue(0.1f));
    mController->SetParamValue(kSourceEditor, follower, ParamValue(0.2f));

    // Everything up to the matching call with false counts as part of a preset load, even though
    // the source passed with the values is the editor.
    mController->SetPresetLoading(true);
    // The link follows the loaded value without aligning the group.
    mController->SetParamValue(kSourceEditor, Id("Op4KyvPos"), ParamValue(1.f));
    // The switch's state must be taken over during the load although nothing is aligned; otherwise
    // the group would be unlinked while its switch shows on.
    EXPECT_TRUE(linked->IsLinkingOn());
    EXPECT_FLOAT_EQ(Value(follower), 0.2f);
    // A loaded follower value stays its own; a loaded master value drives.
    mController->SetParamValue(kSourceEditor, follower, ParamValue(0.3f));
    EXPECT_FLOAT_EQ(Value(master), 0.1f);
    mController->SetParamValue(kSourceEditor, master, ParamValue(0.6f));
    EXPECT_FLOAT_EQ(Value(follower), 0.6f);
    mController->SetParamValue(kSourceEditor, Id("Op4KyvPos"), ParamValue(0.f));
    EXPECT_FALSE(linked->IsLinkingOn());
    // Ends the loading state before TearDown terminates the controller.
    mController->SetPresetLoading(false);
}

TEST_F(ParamActionsTest, BrokenLinksFailWithTheirMessage)
{
    struct Case
    {
        const char* mBody;
        const char* mMessage;
    };
    // Feedback exists but is not an internal parameter, so it fails on its kind and not on its
    // name. The reverse flag is refused together with a link switch. A master flag of "yes" is an
    // error, whereas "1" is accepted in the tests above.
    const Case cases[] = {
        {"<rootnode><param_linked/></rootnode>", "[ParamLinked] Found no parameters to link "},
        {R"(<rootnode><param_linked><item name="Op1KyvPos"/></param_linked></rootnode>)",
         "[ParamLinked] Unknown node item"},
        {R"(<rootnode><param_linked><param/></param_linked></rootnode>)", "Attribute (name) required not defined"},
        {R"(<rootnode><param_linked><param name="Feedback"/></param_linked></rootnode>)",
         "ParamLinked must be used with internal parameters only"},
        {R"(<rootnode><param_linked link="Op4KyvPos"><param name="Op1KyvPos" reverse="1"/></param_linked>
            </rootnode>)",
         "[ParamLinked] reverse and link_param does not work well together"},
        {R"(<rootnode><param_linked><param name="Op1KyvPos" master="yes"/></param_linked></rootnode>)",
         "Invalid argument for attribute master"},
        // A link that names no parameter is an error, not a group linked for good.
        {R"(<rootnode><param_linked link="NoSuchLink"><param name="Op1KyvPos"/></param_linked></rootnode>)",
         "ParamInterface 4294967295 not found"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BodyError(c.mBody);
        EXPECT_EQ(error.substr(0, std::string(c.mMessage).size()), c.mMessage) << c.mBody;
    }
}

// The selector has four items at 0, 1/3, 2/3 and 1. A change of item applies the resets of that
// item and those under "all"; the test separates real item changes from repeated and re-announced
// ones.
TEST_F(ParamActionsTest, ReseterAppliesTheSelectedItemOnce)
{
    mController->Load(std::string(KYV_ACTIONS_FIXTURES) + "/reseter_actions.xml");
    ASSERT_EQ(mController->GetSlotActions(0).mActions.size(), 1u);
    // Held as a listener so the test can hand it notifications with a chosen value and source,
    // without changing the selector parameter in the controller.
    IParamListener* reseter = dynamic_cast<ParamReseter*>(mController->GetSlotActions(0).mActions[0].get());
    ASSERT_NE(reseter, nullptr);
    const std::uint32_t master = Id("Op 1 Amp Mod Sens");
    const std::uint32_t itemTarget = Id("Op1KyvPos");
    const std::uint32_t allTarget = Id("Op3KyvPos");
    CountingListener counter;
    mController->RegisterParamListener(itemTarget, &counter);

    // 1/3 of the range is item 1 of 0..3. The item's own reset puts Op1KyvPos at 0.25, and the
    // common one puts Op3KyvPos at 0.75.
    mController->SetParamValue(kSourceEditor, master, ParamValue(1.f / 3.f));
    EXPECT_FLOAT_EQ(Value(itemTarget), 0.25f);
    EXPECT_FLOAT_EQ(Value(allTarget), 0.75f);
    EXPECT_EQ(counter.mCounts[itemTarget], 1);

    // The same value again, and a change re-announced after a preset load, reset nothing.
    mController->SetParamValue(kSourceEditor, itemTarget, ParamValue(0.9f));
    mController->SetParamValue(kSourceEditor, allTarget, ParamValue(0.9f));
    const ParamValue same(1.f / 3.f);
    reseter->ParamChangedNotification(master, &same, kSourceEditor);
    // A re-announced value resets nothing, but it is remembered as the current item. That is why
    // the next notification with 1/3, which changed nothing a moment ago, counts as a change from
    // item 0 to item 1 and resets again.
    const ParamValue other(0.f);
    reseter->ParamChangedNotification(master, &other, kSourcePresetApplying);
    EXPECT_FLOAT_EQ(Value(itemTarget), 0.9f);
    EXPECT_FLOAT_EQ(Value(allTarget), 0.9f);
    // One from the reset and one from the test's own edit to 0.9. A third would mean that one of
    // the two notifications above had written the target.
    EXPECT_EQ(counter.mCounts[itemTarget], 2);

    // Item 2 resets a run of two; the value 1 is clamped to the last item.
    reseter->ParamChangedNotification(master, &same, kSourceEditor);
    EXPECT_FLOAT_EQ(Value(itemTarget), 0.25f);
    const ParamValue third(2.f / 3.f);
    reseter->ParamChangedNotification(master, &third, kSourceEditor);
    EXPECT_FLOAT_EQ(Value(Id("Op4KyvPos")), 0.1f);
    // The run is addressed by consecutive ids: an entry that covers two parameters resets the
    // named one and the one whose id follows it.
    EXPECT_FLOAT_EQ(Value(Id("Op4KyvPos") + 1), 0.1f); // the next id
    mController->UnregisterParamListener(itemTarget, &counter);
}

// With "from-item" only the user's own choice that leaves that item resets
// (an effect type chosen for an empty slot): not a choice from another item,
// nor a host's, a controller's or the controller's own change.
TEST_F(ParamActionsTest, AFromItemReseterFollowsOnlyTheUsersChoiceLeavingThatItem)
{
    mController->Load(Write("from_actions.xml", R"(<rootnode>
        <param_reseter src="Op 1 Amp Mod Sens" from-item="0">
          <child name="0"/><child name="1"/><child name="2"/><child name="3"/>
          <all><param name="Op1KyvPos" defaultvalnorm="0.25"/></all>
        </param_reseter></rootnode>)"));
    const std::uint32_t master = Id("Op 1 Amp Mod Sens");
    const std::uint32_t target = Id("Op1KyvPos");
    // mFrom is the selector's value before the tested change, mSource says who makes that change,
    // and mResets whether the target must be reset. The change itself is the same in every case:
    // to 1/3, item 1.
    struct Case
    {
        const char* mName;
        std::uint32_t mSource;
        float mFrom;
        bool mResets;
    };
    for (const Case& c : {Case{"editor, leaving item 0", kSourceEditor, 0.f, true},
                          Case{"editor gesture, leaving item 0", kSourceGesture, 0.f, true},
                          Case{"editor, from item 2", kSourceEditor, 2.f / 3.f, false},
                          Case{"host, leaving item 0", kSourceHost, 0.f, false},
                          Case{"MIDI controller, leaving item 0", kSourceMidiController, 0.f, false},
                          Case{"internal, leaving item 0", kSourceInternal, 0.f, false}})
    {
        SCOPED_TRACE(c.mName);
        // The order of these two writes matters. The selector is brought to its start value first,
        // by a source that does not trigger the reset, and the target is set to 0.9 after it, so
        // nothing the preparation did can be taken for the effect of the change that follows.
        mController->SetParamValue(kSourceInternal, master, ParamValue(c.mFrom));
        mController->SetParamValue(kSourceInternal, target, ParamValue(0.9f));
        mController->SetParamValue(c.mSource, master, ParamValue(1.f / 3.f));
        // 0.25 is the value from the "all" section and 0.9 the prepared one, so both outcomes are
        // checked and not just the reset.
        EXPECT_FLOAT_EQ(Value(target), c.mResets ? 0.25f : 0.9f);
    }
    // Outside an edit no value before it is told.
    EXPECT_FALSE(mController->GetValueBeforeEdit(master).has_value());
}

TEST_F(ParamActionsTest, BrokenResetersFailWithTheirMessage)
{
    struct Case
    {
        const char* mBody;
        const char* mMessage;
    };
    // The selector's items are named 0 to 3. A child must carry one of these names, and there must
    // be as many children as items. For default_item the valid range is 0 to 3 as well, so 4 is
    // the first value refused. A name that finds no parameter is reported with the attribute that
    // held it.
    const Case cases[] = {
        {R"(<rootnode><param_reseter src="Nope"/></rootnode>)", "[ParamReseter] master param not found"},
        {R"(<rootnode><param_reseter src="Op1KyvPos"/></rootnode>)",
         "[ParamReseter] SrcParam must be discrete: Op1KyvPos [param_reseter]"},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens"><child name="7"/></param_reseter></rootnode>)",
         "[ParamReseter] Child name:  7 not in params names."},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens"><child name="0"/></param_reseter></rootnode>)",
         "[ParamReseter] Number of child:  1 != Numbers of param values: 4"},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens"><other/></param_reseter></rootnode>)",
         "[ParamReseter] Unknown node other"},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens"><all><param name="Nope"/></all></param_reseter></rootnode>)",
         "[ParamReseter] Attribute name: no parameter named Nope"},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens" bypass-param="Nope"/></rootnode>)",
         "[ParamReseter] Attribute bypass-param: no parameter named Nope"},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens"><all><param name="Op1KyvPos" nb="2"/></all>
            </param_reseter></rootnode>)",
         "[ParamReseter] param must either have a \"name\" attribute"},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens"><all>
            <param name="Op1KyvPos" defaultvalnorm="0" default_item="0"/></all></param_reseter></rootnode>)",
         "[ParamReseter] param Op1KyvPos: \"defaultvalnorm\", \"defaultvalmapped\", and \"default_item\" are "
         "exclusive."},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens"><all>
            <param name="Op 2 Amp Mod Sens" default_item="4"/></all></param_reseter></rootnode>)",
         "[ParamReseter] Op 2 Amp Mod Sens: default_item 4 invalid. Parameter has 4 discrete values."},
        {R"(<rootnode><param_reseter src="Op 1 Amp Mod Sens" from-item="9"><child name="0"/><child name="1"/>
            <child name="2"/><child name="3"/></param_reseter></rootnode>)",
         "[ParamReseter] from-item 9 not in params names."},
        {R"(<rootnode><param_reseter_onload param="Nope"/></rootnode>)",
         "[ParamReseterOnLoad] Attribute param: no parameter named Nope"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BodyError(c.mBody);
        EXPECT_EQ(error.substr(0, std::string(c.mMessage).size()), c.mMessage) << c.mBody;
    }
}

// An amount v of the cells is stored in the engine parameter as (v + 1) / 2, so 0.5 means no
// modulation. Cells that route the same source to the same destination are added up first and the
// sum is then converted and clamped.
TEST_F(ParamActionsTest, ModMatrixSumsTheCellsThatRouteOnePair)
{
    mController->Load(std::string(KYV_ACTIONS_FIXTURES) + "/modmatrix_actions.xml");
    const std::uint32_t engine = Id("Op5KyvPos");
    // The id of row 0's source selector. Row 1's selector has the next id, which is why the loop
    // below adds the row index; the destination selectors work the same way.
    const std::uint32_t rows = Id("Op1KyvState");
    const std::uint32_t columns = Id("Op2KyvState");
    mController->SetParamValue(kSourceEditor, Id("Op3KyvPos"), ParamValue(0.1f));
    mController->SetParamValue(kSourceEditor, Id("Op3AdsrPos"), ParamValue(0.2f));
    mController->SetParamValue(kSourceEditor, Id("Op4KyvPos"), ParamValue(0.3f));
    mController->SetParamValue(kSourceEditor, Id("Op4AdsrPos"), ParamValue(0.1f));
    // With one engine source and destination, a selector has two steps: none, then 0.
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        mController->SetParamValue(kSourceEditor, rows + i, ParamValue(1.f));
        mController->SetParamValue(kSourceEditor, columns + i, ParamValue(1.f));
    }
    // The four amounts add up to 0.7, so the engine gets 1.7 / 2 = 0.85. The first two belong to
    // row 0 and the last two to row 1.
    EXPECT_NEAR(Value(engine), (0.1f + 0.2f + 0.3f + 0.1f + 1.f) * 0.5f, 1e-6);
    mController->SetParamValue(kSourceEditor, Id("Op4KyvPos"), ParamValue(0.9f));
    // The sum is now 0.1 + 0.2 + 0.9 + 0.1 = 1.3, which would give 1.15 and so leave the
    // normalised range.
    EXPECT_FLOAT_EQ(Value(engine), 1.f); // clamped
    // Row 1 leaves the pair: row 0 still routes it.
    mController->SetParamValue(kSourceEditor, rows + 1, ParamValue(0.f));
    // Row 0 alone contributes 0.3, giving 0.65. Changing one selector must therefore recompute the
    // pair from the cells that remain and not just reset it.
    EXPECT_NEAR(Value(engine), (0.1f + 0.2f + 1.f) * 0.5f, 1e-6);
    // Nothing routes it any more: back to zero amount.
    mController->SetParamValue(kSourceEditor, rows, ParamValue(0.f));
    EXPECT_FLOAT_EQ(Value(engine), 0.5f);

    // Changes re-announced after a preset load are left to the next refresh.
    auto* manager = dynamic_cast<ModMatrixManager*>(mController->GetSlotActions(0).mActions.back().get());
    ASSERT_NE(manager, nullptr);
    // Selecting row 0 again would restore 0.65 at once from the editor. With this source the
    // engine value stays until OnCurrentPresetChanged recomputes the matrix, so a load does not
    // recompute it for each selector.
    mController->SetParamValue(kSourcePresetApplying, rows, ParamValue(1.f));
    EXPECT_FLOAT_EQ(Value(engine), 0.5f);
    manager->OnCurrentPresetChanged();
    EXPECT_NEAR(Value(engine), (0.1f + 0.2f + 1.f) * 0.5f, 1e-6);
    // With one source and one destination, 0 is the only valid index on either side. Both
    // arguments are checked separately, and an index past the end throws instead of giving the id
    // of some other parameter.
    EXPECT_THROW(manager->GetEngineAmountParamId(1, 0), Vorlake::CException);
    EXPECT_THROW(manager->GetEngineAmountParamId(0, 1), Vorlake::CException);
}

// The matrix's parameter names are taken as written: a text constant whose
// name lies inside one of them changes nothing.
TEST_F(ParamActionsTest, ModMatrixNamesTakeNoConstants)
{
    // If the constant were applied, "Op5KyvPos" would turn into "Op5AdsrPos" and the matrix would
    // drive another existing parameter without an error. The test therefore watches both: the
    // named one must move and the other must not.
    mController->Load(Write("modmatrix_constants_actions.xml", R"(<rootnode>
  <constants><string name="Kyv" value="Adsr"/></constants>
  <modmatrixmanager nb-rows="1" nb-cols="1" engine-src="1" engine-dest="1">
    <first_amount param="Op5KyvPos"/>
    <first_gui_src param="Op1KyvState"/>
    <first_gui_dest param="Op2KyvState"/>
    <gui_amounts nb_amounts="1" param="Op3KyvPos"/>
  </modmatrixmanager>
</rootnode>)"));
    const float before = Value(Id("Op5AdsrPos"));
    mController->SetParamValue(kSourceEditor, Id("Op3KyvPos"), ParamValue(0.4f));
    mController->SetParamValue(kSourceEditor, Id("Op1KyvState"), ParamValue(1.f));
    mController->SetParamValue(kSourceEditor, Id("Op2KyvState"), ParamValue(1.f));
    // One cell with 0.4 gives 1.4 / 2 = 0.7 on the parameter named in the file.
    EXPECT_NEAR(Value(Id("Op5KyvPos")), (0.4f + 1.f) * 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(Value(Id("Op5AdsrPos")), before);
}

TEST_F(ParamActionsTest, ModMatrixSelectorSteps)
{
    // Four entries make five selector positions, with "none" at 0. For example, 0.5 x 4 = 2 is the
    // second entry, index 1, and 1 x 4 = 4 is the last, index 3. A value of 2 is past the range
    // and is held at that last index.
    const struct
    {
        float mValue;
        bool mSet;
        std::uint32_t mIndex;
    } cases[] = {{0.f, false, 0}, {0.25f, true, 0}, {0.5f, true, 1}, {0.75f, true, 2}, {1.f, true, 3}, {2.f, true, 3}};
    for (const auto& c : cases)
    {
        const ModMatrixManager::Selection selection = ModMatrixManager::SelectionOf(c.mValue, 4);
        EXPECT_EQ(selection.mSet, c.mSet) << c.mValue;
        // The index has a meaning only when something is selected, so for "none" it is not
        // compared.
        if (c.mSet)
        {
            EXPECT_EQ(selection.mIndex, c.mIndex) << c.mValue;
        }
    }
}

TEST_F(ParamActionsTest, AModMatrixAmountPlacedPastTheLastRowRoutesNothing)
{
    // The second amount of the run lands on row 1 of a one-row matrix.
    mController->Load(Write("modmatrix_past_actions.xml", R"(<rootnode>
  <modmatrixmanager nb-rows="1" nb-cols="1" engine-src="1" engine-dest="1">
    <first_amount param="Op5KyvPos"/><first_gui_src param="Op1KyvState"/><first_gui_dest param="Op2KyvState"/>
    <gui_amounts nb_amounts="2" param="Op3KyvPos"/>
  </modmatrixmanager>
</rootnode>)"));
    // The matrix has one row and one column, but two amounts are declared. The parameter after
    // Op3KyvPos is therefore a legal parameter that belongs to no row with selectors.
    const std::uint32_t engine = Id("Op5KyvPos");
    mController->SetParamValue(kSourceEditor, Id("Op1KyvState"), ParamValue(1.f));
    mController->SetParamValue(kSourceEditor, Id("Op2KyvState"), ParamValue(1.f));
    // Taken once the valid cell is routed. The test compares with this and not with a fixed
    // number, because it never sets the first amount itself.
    const float routed = Value(engine);
    mController->SetParamValue(kSourceEditor, Id("Op3KyvPos") + 1, ParamValue(0.9f));
    EXPECT_FLOAT_EQ(Value(engine), routed);
    auto* manager = dynamic_cast<ModMatrixManager*>(mController->GetSlotActions(0).mActions.back().get());
    ASSERT_NE(manager, nullptr);
    // The full recomputation takes another way than a single parameter change, and it too must
    // leave the surplus amount out.
    manager->OnCurrentPresetChanged();
    EXPECT_FLOAT_EQ(Value(engine), routed);
}

// A selector change that carries bytes instead of a value selects nothing,
// and the log says why.
TEST_F(ParamActionsTest, AModMatrixSelectorHoldingBytesCountsAsNoneAndLogs)
{
    mController->Load(std::string(KYV_ACTIONS_FIXTURES) + "/modmatrix_actions.xml");
    const std::uint32_t engine = Id("Op5KyvPos");
    const std::uint32_t rows = Id("Op1KyvState");
    const std::uint32_t columns = Id("Op2KyvState");
    mController->SetParamValue(kSourceEditor, Id("Op3KyvPos"), ParamValue(0.4f));
    mController->SetParamValue(kSourceEditor, rows, ParamValue(1.f));
    mController->SetParamValue(kSourceEditor, columns, ParamValue(1.f));
    // With the amount at 0.4 the engine is above its zero point. Without this check, the final 0.5
    // could also come from a matrix that had never routed anything.
    ASSERT_GT(Value(engine), 0.5f);
    auto* manager = dynamic_cast<ModMatrixManager*>(mController->GetSlotActions(0).mActions.back().get());
    ASSERT_NE(manager, nullptr);
    controllertest::LogCapture log;
    ParamValue bytes;
    // Turns the ParamValue into one that holds data, so asking it for a float is what produces the
    // logged line.
    bytes.SetData(nullptr, 3);
    // Sent straight to the manager, so the selector's value in the controller stays 1. The result
    // therefore shows how the manager reads the notification it was given.
    manager->ParamChangedNotification(rows, &bytes, kSourceEditor);
    EXPECT_TRUE(log.Contains("GetFloat called on a ParamValue containing data."));
    // Treated as "none", the selector takes the cell out of the pair, and with no cell left the
    // engine parameter returns to zero amount.
    EXPECT_FLOAT_EQ(Value(engine), 0.5f);
}

TEST_F(ParamActionsTest, BrokenModMatricesFailWithTheirMessage)
{
    // The four counts are the smallest valid ones, so the cases built on this fail because of the
    // nodes between head and tail. The first case is written out in full because it leaves out a
    // count.
    const std::string head = R"(<rootnode><modmatrixmanager nb-rows="1" nb-cols="1" engine-src="1" engine-dest="1">)";
    const std::string tail = "</modmatrixmanager></rootnode>";
    const std::string sources = R"(<first_amount param="Op5KyvPos"/><first_gui_src param="Op1KyvState"/>)";
    // The cases add one required node at a time, in the order in which they are looked for:
    // first_amount, first_gui_src, first_gui_dest, then gui_amounts. The last ones have all nodes
    // but name a parameter that is unknown or, for the engine amounts, of a kind that is saved in
    // presets.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<rootnode><modmatrixmanager nb-cols="1" engine-src="1" engine-dest="1"/></rootnode>)",
         "Attribute (nb-rows) required not defined"},
        {head + tail, "[ModMatrixManager] node first_amount missing"},
        {head + R"(<first_amount param="Op5KyvPos"/>)" + tail, "[ModMatrixManager] node first_gui_src missing"},
        {head + sources + tail, "[ModMatrixManager] node first_gui_dest missing"},
        {head + sources + R"(<first_gui_dest param="Op2KyvState"/>)" + tail,
         "[ModMatrixManager] must declare at least one gui_amounts node"},
        {head + R"(<first_amount param="Nope"/><first_gui_src param="Op1KyvState"/>)" +
             R"(<first_gui_dest param="Op2KyvState"/>)" + tail,
         "[ModMatrixManager] first_amount Attribute param: no parameter named Nope"},
        {head + sources + R"(<first_gui_dest param="Op2KyvState"/><gui_amounts nb_amounts="1" param="Nope"/>)" + tail,
         "[ModMatrixManager] gui_amounts Attribute param: no parameter named Nope"},
        {head + R"(<first_amount param="Feedback"/><first_gui_src param="Op1KyvState"/>)" +
             R"(<first_gui_dest param="Op2KyvState"/><gui_amounts nb_amounts="1" param="Op3KyvPos"/>)" + tail,
         "[ModMatrixManager] engine amounts parameter must not be saved in preset. Use notsedmodified=1"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = BodyError(body);
        EXPECT_EQ(error.substr(0, message.size()), message) << body;
    }
}

// The source has four items and the file four entries. Selecting an item changes how the
// destination is presented (name, unit, default, mapping), while its value changes only where the
// entry both asks for a reset and has a default.
TEST_F(ParamActionsTest, InfoModifierPresentsTheDestinationPerItem)
{
    mController->Load(Write("info_actions.xml", R"(<rootnode>
  <param_info_modifier src="Op 1 Amp Mod Sens" dest="Op1KyvPos">
    <child name="Time" unit="ms" defaultvalnorm="0.2" reset_on_change="0"/>
    <child name="Rate" mapping-min="0" mapping-max="10" defaultvalmapped="5"/>
    <child name="Ratio" unit="x" reset_on_change="1"/>
    <child name=""/>
  </param_info_modifier>
</rootnode>)"));
    const std::uint32_t source = Id("Op 1 Amp Mod Sens");
    const std::uint32_t destination = Id("Op1KyvPos");
    BaseParameter* param = mController->GetParamObject(destination);
    ASSERT_NE(param, nullptr);
    // Read before any entry is applied, so it is the name the last, empty entry has to bring back.
    const std::string original = mController->GetDescriptorOfId(destination).mDisplayName;
    // A value that is neither default used below, so a reset, or its absence, can be seen.
    mController->SetParamValue(kSourceEditor, destination, ParamValue(0.9f));

    // (items - 1) x value, truncated: 1/3 still selects entry 0; "0" still resets.
    mController->SetParamValue(kSourceEditor, source, ParamValue(0.33f));
    EXPECT_EQ(param->GetName(), "Time");
    EXPECT_EQ(param->GetUnit(), "ms");
    EXPECT_FLOAT_EQ(param->GetDefaultNormalized(), 0.2f);
    EXPECT_FLOAT_EQ(Value(destination), 0.2f);

    // A mapped default goes through the entry's mapping; no reset flag, no reset;
    // no unit keeps the previous one.
    mController->SetParamValue(kSourceEditor, destination, ParamValue(0.9f));
    // 3 x 0.34 = 1.02, which truncates to entry 1. Just below, 3 x 0.33 = 0.99 still gave entry 0.
    mController->SetParamValue(kSourceEditor, source, ParamValue(0.34f));
    EXPECT_EQ(param->GetName(), "Rate");
    EXPECT_EQ(param->GetUnit(), "ms");
    // The mapped default 5 in a range from 0 to 10 is 0.5 normalised.
    EXPECT_FLOAT_EQ(param->GetDefaultNormalized(), 0.5f);
    EXPECT_FLOAT_EQ(Value(destination), 0.9f);

    // A reset without a default leaves the value alone; an empty name gives the
    // descriptor's name back.
    mController->SetParamValue(kSourceEditor, source, ParamValue(0.67f));
    // 3 x 0.67 = 2.01 selects entry 2, whose unit replaces the "ms" kept until now.
    EXPECT_EQ(param->GetUnit(), "x");
    EXPECT_FLOAT_EQ(Value(destination), 0.9f);
    mController->SetParamValue(kSourceEditor, source, ParamValue(1.f));
    EXPECT_EQ(param->GetName(), original);
}

TEST_F(ParamActionsTest, BrokenInfoModifiersFailWithTheirMessage)
{
    // The bodies are fragments; the loop puts the root element around them. A mapped default needs
    // the entry's own mapping to be converted, so it is refused without one, and it cannot stand
    // beside a normalised default.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<param_info_modifier src="Nope" dest="Op1KyvPos"/>)",
         "[ParamInfoModifier] Attribute src: no parameter named Nope"},
        {R"(<param_info_modifier src="Op 1 Amp Mod Sens" dest="Nope"/>)",
         "[ParamInfoModifier] Attribute dest: no parameter named Nope"},
        {R"(<param_info_modifier src="Op 1 Amp Mod Sens" dest="Op1KyvPos"><item/></param_info_modifier>)",
         "[DISCRETE PARAM CONVERTER] Unknown node item"},
        {R"(<param_info_modifier src="Op 1 Amp Mod Sens" dest="Op1KyvPos"><child/></param_info_modifier>)",
         "Attribute (name) required not defined"},
        {R"(<param_info_modifier src="Op 1 Amp Mod Sens" dest="Op1KyvPos">
            <child name="A" defaultvalnorm="0" defaultvalmapped="0" mapping-min="0" mapping-max="1"/>
            </param_info_modifier>)",
         "Param A: can't have both defaultvalnorm and defaultvalmapped."},
        {R"(<param_info_modifier src="Op 1 Amp Mod Sens" dest="Op1KyvPos"><child name="A" defaultvalmapped="0"/>
            </param_info_modifier>)",
         "Param A: can't defaultvalmapped without a mapping."},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = BodyError("<rootnode>" + body + "</rootnode>");
        EXPECT_EQ(error.substr(0, message.size()), message) << body;
    }
}

TEST_F(ParamActionsTest, LocalPresetReseterAppliesItsFileWhenEnabled)
{
    const std::string fixtures = KYV_ACTIONS_FIXTURES;
    const std::string params = R"(<param name="Op1KyvPos"/><param name="Op2KyvPos"/><param name="Op3KyvPos"/>)";
    // Where the text breaks off at path=")" the raw string ends right after the opening quote of
    // the attribute, so the fixture folder lands inside the quotes. Keep these breaks in place
    // when editing the XML.
    mController->Load(Write("local_actions.xml", R"(<rootnode>
  <local_preset_reseter path=")" + fixtures + R"(/local_preset.xml" reset-enable-param="Op4KyvPos">)" +
                                                     params +
                                                     R"(</local_preset_reseter>
  <local_preset_reseter path=")" + fixtures + R"(/local_preset_short.xml" reset-enable-param="Nope">)" +
                                                     params + R"(</local_preset_reseter>
</rootnode>)"));
    auto& actions = mController->GetSlotActions(0).mActions;
    ASSERT_EQ(actions.size(), 2u);
    // The actions stand in the order of the file: index 0 has a real enable parameter, index 1
    // names one that does not exist.
    auto* reseter = dynamic_cast<LocalPresetReseter*>(actions[0].get());
    auto* shortFile = dynamic_cast<LocalPresetReseter*>(actions[1].get());
    ASSERT_NE(reseter, nullptr);
    ASSERT_NE(shortFile, nullptr);
    const std::uint32_t ids[] = {Id("Op1KyvPos"), Id("Op2KyvPos"), Id("Op3KyvPos")};
    for (std::uint32_t id : ids)
        mController->SetParamValue(kSourceEditor, id, ParamValue(0.9f));

    // 0.4 leaves the reset disabled and 0.5 enables it, so the switch point lies above 0.4 and 0.5
    // already counts as on.
    mController->SetParamValue(kSourceEditor, Id("Op4KyvPos"), ParamValue(0.4f));
    reseter->OnCurrentPresetChanged();
    EXPECT_FLOAT_EQ(Value(ids[0]), 0.9f);
    mController->SetParamValue(kSourceEditor, Id("Op4KyvPos"), ParamValue(0.5f));
    reseter->OnCurrentPresetChanged();
    // By position in the file, whatever its ids say.
    EXPECT_FLOAT_EQ(Value(ids[0]), 0.7f);
    EXPECT_FLOAT_EQ(Value(ids[1]), 0.2f);
    EXPECT_FLOAT_EQ(Value(ids[2]), 0.4f);

    // Two values for three parameters: logged, nothing applied (the unknown
    // enable parameter leaves the reset always enabled).
    {
        controllertest::LogCapture capture;
        // Lets this category's messages through at info level, so that the capture below can see
        // the one about the number of parameters.
        CLog::GetInstance()->SetCategoryLevel("LocalPresetReseter", kLogInfo);
        shortFile->OnCurrentPresetChanged();
        EXPECT_TRUE(capture.Contains("the number of params declared does not correspond"));
    }
    EXPECT_FLOAT_EQ(Value(ids[0]), 0.7f);
}

// A local preset file that does not parse is reported, naming the file, and
// changes nothing; the announcement of the new preset still reaches the
// listeners after it (it comes from the middle of a preset load).
TEST_F(ParamActionsTest, BrokenLocalPresetFileIsReportedAndTheOthersStillApply)
{
    // The param element is not closed before the root ends, so the text is not well-formed XML and
    // parsing fails as a whole.
    const std::string broken = Write("broken_local.xml", "<rootnode><param value=\"0.1\"></rootnode>");
    const std::string params = R"(<param name="Op1KyvPos"/><param name="Op2KyvPos"/><param name="Op3KyvPos"/>)";
    // The broken file has to come first: the test is about the listener after it. Both name an
    // enable parameter that does not exist, which leaves both resets enabled.
    mController->Load(Write("broken_local_actions.xml", R"(<rootnode>
  <local_preset_reseter path=")" + broken + R"(" reset-enable-param="Nope">)" +
                                                            params + R"(</local_preset_reseter>
  <local_preset_reseter path=")" + std::string(KYV_ACTIONS_FIXTURES) +
                                                            R"(/local_preset.xml" reset-enable-param="Nope">)" +
                                                            params + R"(</local_preset_reseter>
</rootnode>)"));
    const std::uint32_t ids[] = {Id("Op1KyvPos"), Id("Op2KyvPos"), Id("Op3KyvPos")};
    for (std::uint32_t id : ids)
        mController->SetParamValue(kSourceEditor, id, ParamValue(0.9f));
    // Opened after the load, so the errors expected below must have been logged during the
    // announcement, when the preset file is read.
    controllertest::LogCapture capture;
    CLog::GetInstance()->SetCategoryLevel("LocalPresetReseter", kLogInfo);
    ASSERT_NE(mController->GetPresetManager(), nullptr);
    // Goes through the preset manager and not to one reseter directly, as the previous test does.
    // An exception leaving the first listener would end the round before the second was reached.
    EXPECT_NO_THROW(mController->GetPresetManager()->NotifyCurrentPresetChanged());
    EXPECT_TRUE(capture.Contains("Error on reading XML file (" + broken + ")"));
    EXPECT_TRUE(capture.Contains("Failed to parse file: "));
    // The good file after it is applied as a whole.
    EXPECT_FLOAT_EQ(Value(ids[0]), 0.7f);
    EXPECT_FLOAT_EQ(Value(ids[1]), 0.2f);
    EXPECT_FLOAT_EQ(Value(ids[2]), 0.4f);
}

// A reseter and a local preset browser given the same shared path read one file: the folder
// is named after the slot instrument's full name, not its short display name.
TEST_F(ParamActionsTest, SharedLocalPresetReseterReadsTheBrowsersFile)
{
    ASSERT_NE(mController->GetPresetManager(), nullptr);
    std::filesystem::create_directories(Vorlake::Resources::GetInstance()->GetProgramDataFolder() + "/" +
                                        Vorlake::kMakerFolderName + "/Shared");
    std::string folderName;
    mController->GetPresetManager()->GetInstrumentName(folderName, 0);
    // If both names were equal, the test would pass whichever of them the reseter used for the
    // folder, so it stops here.
    ASSERT_NE(folderName, mController->GetInstrumentDisplayName());

    Vorlake::JuceVorlakeLib::LocalPresetManager browser("browser", nullptr, {}, nullptr);
    browser.mExtension = "xml";
    // The browser receives the full instrument name explicitly, while the reseter has to work it
    // out from its controller. Only if both arrive at the same folder does the reseter find the
    // file written below.
    browser.SetPresetsPath(mFolder, "LocalShared", true, folderName);
    std::ifstream fixture(std::string(KYV_ACTIONS_FIXTURES) + "/local_preset.xml");
    // Copies the fixture to where the browser keeps factory presets. This test does not create the
    // Factory folder itself, so after a failed write the scan below would not list "Soft". The
    // temporary stream is closed before the scan starts.
    std::ofstream(browser.GetPresetPath() / "Factory" / "Soft.xml") << fixture.rdbuf();
    browser.ScanPresets();
    ASSERT_EQ(browser.GetFactoryPresets(), std::vector<std::string>{"Soft"});

    // The path is relative and path-shared is set, so neither the shared root nor the instrument's
    // folder appears in the actions file. Nothing but the file name and its place under
    // LocalShared is given.
    mController->Load(Write("shared_actions.xml", R"(<rootnode>
  <local_preset_reseter path="LocalShared/Factory/Soft.xml" path-shared="1" reset-enable-param="Nope">
    <param name="Op1KyvPos"/><param name="Op2KyvPos"/><param name="Op3KyvPos"/>
  </local_preset_reseter>
</rootnode>)"));
    auto& actions = mController->GetSlotActions(0).mActions;
    ASSERT_EQ(actions.size(), 1u);
    auto* reseter = dynamic_cast<LocalPresetReseter*>(actions[0].get());
    ASSERT_NE(reseter, nullptr);
    reseter->OnCurrentPresetChanged();
    EXPECT_FLOAT_EQ(Value(Id("Op1KyvPos")), 0.7f);
    EXPECT_FLOAT_EQ(Value(Id("Op3KyvPos")), 0.4f);
}

TEST_F(ParamActionsTest, BrokenLocalPresetResetersFailWithTheirMessage)
{
    // A missing attribute is reported with the element's name in front, whereas an unknown
    // parameter in the list is reported with the name that was not found.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<local_preset_reseter path="p.xml" reset-enable-param="Op4KyvPos"><param name="Nope"/></local_preset_reseter>)",
         "[LocalPresetReseter] preset parameter not found: Nope"},
        {R"(<local_preset_reseter reset-enable-param="Op4KyvPos"/>)",
         "local_preset_reseter: Attribute (path) required not defined"},
        {R"(<local_preset_reseter path="p.xml"/>)",
         "local_preset_reseter: Attribute (reset-enable-param) required not defined"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = BodyError("<rootnode>" + body + "</rootnode>");
        EXPECT_EQ(error.substr(0, message.size()), message) << body;
    }
}

// At any time the target is tied to one proxy, in both directions. On a change of the selector the
// target keeps its value and the newly selected proxy takes it over; the proxy left behind keeps
// what it had.
TEST_F(ParamActionsTest, SwapperCouplesTheTargetToTheSelectedProxy)
{
    // "Op 1 Amp Mod Sens" has four items: four proxies.
    mController->Load(Write("swapper_actions.xml", R"(<rootnode>
  <discrete_param_swapper selector_param="Op 1 Amp Mod Sens" target_param="Op5KyvPos">
    <proxy_param title="Op1KyvPos"/><proxy_param title="Op2KyvPos"/>
    <proxy_param title="Op3KyvPos"/><proxy_param title="Op4KyvPos"/>
  </discrete_param_swapper>
</rootnode>)"));
    const std::uint32_t selector = Id("Op 1 Amp Mod Sens");
    const std::uint32_t target = Id("Op5KyvPos");
    const std::uint32_t proxies[] = {Id("Op1KyvPos"), Id("Op2KyvPos"), Id("Op3KyvPos"), Id("Op4KyvPos")};
    // Zero differs from all values used below, so a proxy that was written can be told from one
    // that was left alone.
    for (std::uint32_t id : proxies)
        mController->SetParamValue(kSourceEditor, id, ParamValue(0.f));
    mController->SetParamValue(kSourceEditor, target, ParamValue(0.6f));
    EXPECT_FLOAT_EQ(Value(proxies[0]), 0.6f);

    // With four items, 0.5 selects index 2. This is not the truncated (items - 1) x value of the
    // info modifier, which would give index 1.
    mController->SetParamValue(kSourceEditor, selector, ParamValue(0.5f));
    EXPECT_FLOAT_EQ(Value(proxies[2]), 0.6f); // the new proxy takes the target's value
    mController->SetParamValue(kSourceEditor, target, ParamValue(0.3f));
    EXPECT_FLOAT_EQ(Value(proxies[2]), 0.3f);
    // The proxy selected before no longer follows: it keeps 0.6 while the target has moved on to
    // 0.3.
    EXPECT_FLOAT_EQ(Value(proxies[0]), 0.6f);
    mController->SetParamValue(kSourceEditor, proxies[2], ParamValue(0.8f));
    EXPECT_FLOAT_EQ(Value(target), 0.8f);
    mController->SetParamValue(kSourceEditor, proxies[1], ParamValue(0.1f));
    EXPECT_FLOAT_EQ(Value(target), 0.8f); // unselected proxies change nothing
    mController->SetParamValue(kSourceEditor, selector, ParamValue(1.f));
    EXPECT_FLOAT_EQ(Value(proxies[3]), 0.8f); // the last proxy, not past it
}

// The two ready-made proxies are valid, so the cases reach the later checks. The count is compared
// only after the names are resolved, and the last case has the full four proxies so that it fails
// on the kind of Feedback and not on the number.
TEST_F(ParamActionsTest, BrokenSwappersFailWithTheirMessage)
{
    const std::string proxies = R"(<proxy_param title="Op1KyvPos"/><proxy_param title="Op2KyvPos"/>)";
    const std::pair<std::string, std::string> cases[] = {
        {R"(<discrete_param_swapper selector_param="Nope" target_param="Op5KyvPos"/>)",
         "[DISCRETE PARAM SWAPPER] Selector: Unknown Param ID: Nope"},
        {R"(<discrete_param_swapper selector_param="Op 1 Amp Mod Sens" target_param="Nope"/>)",
         "[DISCRETE PARAM SWAPPER] Target: Unknown Param ID: ("},
        {R"(<discrete_param_swapper selector_param="Op 1 Amp Mod Sens" target_param="Op5KyvPos">)" + proxies +
             R"(<proxy_param title="Nope"/></discrete_param_swapper>)",
         "[DISCRETE PARAM SWAPPER]  One of the Proxy Params ID undefined"},
        {R"(<discrete_param_swapper selector_param="Op 1 Amp Mod Sens" target_param="Op5KyvPos">)" + proxies +
             "</discrete_param_swapper>",
         "[DISCRETE PARAM SWAPPER] You should specify as much proxy_param (2) as items number in selector_param (4)"},
        {R"(<discrete_param_swapper selector_param="Op 1 Amp Mod Sens" target_param="Op5KyvPos">)" + proxies +
             R"(<proxy_param title="Op3KyvPos"/><proxy_param title="Feedback"/></discrete_param_swapper>)",
         "ParamForcer (discrete_param_swapper) : Only one param should be vst"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = BodyError("<rootnode>" + body + "</rootnode>");
        EXPECT_EQ(error.substr(0, message.size()), message) << body;
    }
}

TEST_F(ParamActionsTest, CustomablePresetWritesStepsAndFollowsHandEdits)
{
    // Four steps: presets 0 to 2, then the custom step.
    mController->Load(Write("custom_actions.xml", R"(<rootnode>
  <customablepresetparam>
    <preset_param name="Op 1 Amp Mod Sens"/>
    <param name="Op1KyvPos"/><param name="Op2KyvPos"/>
    <lock_param name="Op3KyvPos"/>
    <preset values="0.1,,0.2,"/>
    <preset><value value="0.3"/><value value="0.4"/></preset>
    <preset values="0.5,0.6"/>
  </customablepresetparam>
</rootnode>)"));
    // The selector has four positions: 0, 1/3, 2/3 and 1 for the three presets and the custom
    // step. A value between them is assigned to a step, as 0.5 is to preset 2 below.
    const std::uint32_t selector = Id("Op 1 Amp Mod Sens");
    const std::uint32_t a = Id("Op1KyvPos");
    const std::uint32_t b = Id("Op2KyvPos");
    mController->SetParamValue(kSourceEditor, selector, ParamValue(0.5f));
    EXPECT_FLOAT_EQ(Value(a), 0.5f);
    EXPECT_FLOAT_EQ(Value(b), 0.6f);
    mController->SetParamValue(kSourceEditor, selector, ParamValue(0.f));
    // Preset 0 is written as "0.1,,0.2,". The empty entries are skipped, which leaves two values
    // for the two parameters: 0.1 and 0.2.
    EXPECT_FLOAT_EQ(Value(a), 0.1f);
    EXPECT_FLOAT_EQ(Value(b), 0.2f);
    // A hand edit remembers the values and selects the custom step, keeping them.
    mController->SetParamValue(kSourceEditor, a, ParamValue(0.9f));
    // The edit moves the selector to the last step by itself. That step writes the remembered
    // values, here 0.9 and the untouched 0.2, so nothing the user hears changes.
    EXPECT_FLOAT_EQ(Value(selector), 1.f);
    EXPECT_FLOAT_EQ(Value(a), 0.9f);
    EXPECT_FLOAT_EQ(Value(b), 0.2f);
    // Locked: the selector writes nothing.
    mController->SetParamValue(kSourceEditor, Id("Op3KyvPos"), ParamValue(0.5f));
    // 0.3 would select preset 1 and write 0.3 and 0.4. With the lock on, the first parameter stays
    // at 0.9.
    mController->SetParamValue(kSourceEditor, selector, ParamValue(0.3f));
    EXPECT_FLOAT_EQ(Value(a), 0.9f);
}

TEST_F(ParamActionsTest, CustomablePresetRemembersWhatAPresetLoadBrings)
{
    // With and without clearing (two actions over parameters of their own):
    // after values arrive during a preset load, the custom step writes back
    // what was loaded, or zeros.
    const struct
    {
        bool mClear;
        const char* mSelector;
        const char* mA;
        const char* mB;
    } cases[] = {{false, "Op 1 Amp Mod Sens", "Op1KyvPos", "Op2KyvPos"},
                 {true, "Op 2 Amp Mod Sens", "Op4KyvPos", "Op5KyvPos"}};
    // The second round loads another file on the same controller while the action of the first
    // round is still there, which is why the rounds must not share a selector or affected
    // parameters.
    for (const auto& c : cases)
    {
        mController->Load(
            Write("custom_load_actions.xml",
                  std::string(R"(<rootnode><customablepresetparam clear-recall-values-on-preset-loading=")") +
                      (c.mClear ? "1" : "0") + R"("><preset_param name=")" + c.mSelector + R"("/><param name=")" +
                      c.mA + R"("/><param name=")" + c.mB + R"("/>
    <preset values="0.1,0.2"/><preset values="0.3,0.4"/><preset values="0.5,0.6"/>
  </customablepresetparam></rootnode>)"));
        const std::uint32_t selector = Id(c.mSelector);
        const std::uint32_t a = Id(c.mA);
        const std::uint32_t b = Id(c.mB);
        mController->SetParamValue(kSourceEditor, selector, ParamValue(0.f));
        // The flag is what separates these writes from hand edits. The source is the editor in
        // both cases, and without the flag the first write would move the selector to the custom
        // step.
        mController->SetPresetLoading(true);
        mController->SetParamValue(kSourceEditor, a, ParamValue(0.7f));
        mController->SetParamValue(kSourceEditor, b, ParamValue(0.8f));
        mController->SetPresetLoading(false);
        // The loaded values are no hand edit: the selector stays on preset 0.
        EXPECT_FLOAT_EQ(Value(selector), 0.f) << c.mClear;
        // Step 1 is the custom one. Without clearing it brings back 0.7 and 0.8 from the load;
        // with clearing there is nothing to recall and both parameters become 0.
        mController->SetParamValue(kSourceEditor, selector, ParamValue(1.f));
        EXPECT_FLOAT_EQ(Value(a), c.mClear ? 0.f : 0.7f) << c.mClear;
        EXPECT_FLOAT_EQ(Value(b), c.mClear ? 0.f : 0.8f) << c.mClear;
    }
}

TEST_F(ParamActionsTest, BrokenCustomablePresetsFailWithTheirMessage)
{
    // Leaves the element open for the cases to finish. It has one affected parameter, so a preset
    // needs exactly one value, and a selector with four items, so three presets are needed beside
    // the custom step.
    const std::string head =
        R"(<customablepresetparam><preset_param name="Op 1 Amp Mod Sens"/><param name="Op1KyvPos"/>)";
    const std::pair<std::string, std::string> cases[] = {
        {"<customablepresetparam/>", "[CustomablePresetParam] should declare one preset_param node"},
        // The selector is looked for before the affected parameters are read.
        {"<customablepresetparam><param/></customablepresetparam>",
         "[CustomablePresetParam] should declare one preset_param node"},
        {R"(<customablepresetparam><preset_param/></customablepresetparam>)", "Attribute (name) required not defined"},
        {head + R"(<preset><value/></preset></customablepresetparam>)", "Attribute (value) required not defined"},
        {head + R"(<preset values="1.2.3"/></customablepresetparam>)", "Unknown character or missing operator"},
        {head + R"(<preset values="0.1,0.2"/></customablepresetparam>)",
         "[CustomablePresetParam] not enough or too many values given in preset node"},
        {head + R"(<preset values="0.1"/></customablepresetparam>)",
         "[CustomablePresetParam] not enough preset nodes were given"},
        {R"(<customablepresetparam><preset_param name="Op1KyvPos"/></customablepresetparam>)",
         "[CustomablePresetParam] preset param must be discrete"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = BodyError("<rootnode>" + body + "</rootnode>");
        EXPECT_EQ(error.substr(0, message.size()), message) << body;
    }
}

TEST_F(ParamActionsTest, TemplateElementsExpandActionNodes)
{
    // Nested loops, and a loop over the items of a discrete parameter (its
    // four item names come from a parameter controller of the controller).
    mController->Load(Write("for_actions.xml", R"X(<rootnode syntax_version="2">
  <for src="I" from="1" to="3">
    <preset_parameters_lock lock="Op${I}KyvPos">
      <for src="J" in="4,5"><param name="Op${J}KyvPos"/></for>
    </preset_parameters_lock>
  </for>
  <for src="N" in="item_list(Op 1 Amp Mod Sens)">
    <preset_parameters_lock lock="Op 1 Amp Mod Sens"><param name="Op6KyvPos"/></preset_parameters_lock>
  </for>
</rootnode>)X"));
    const auto& locks = mController->GetSlotActions(0).mParamLocks;
    // Three locks come from the loop over 1 to 3 and four from the loop over the item names, one
    // for each item.
    ASSERT_EQ(locks.size(), 7u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        // The cast is to a reference, so a wrong type throws and fails the test instead of giving
        // a null pointer.
        const auto& lock = dynamic_cast<const PresetParametersLock&>(*locks[i]);
        EXPECT_EQ(lock.GetLockedValues().size(), 2u);
        EXPECT_EQ(lock.GetLockedValues().count(Id("Op4KyvPos")), 1u);
        EXPECT_EQ(lock.GetLockedValues().count(Id("Op5KyvPos")), 1u);
    }

    // The last body uses the delimiter X because its text contains a closing bracket followed by a
    // quote, which would end a plain raw string early.
    const std::pair<std::string, std::string> cases[] = {
        {"<array/>", "<array> and <replace> nodes are not supported in this context. Use <for> instead."},
        {R"(<replace src="x"/>)", "<array> and <replace> nodes are not supported in this context. Use <for> instead."},
        {R"X(<for src="N" in="item_list(Op1KyvPos)"/>)X", "item_list(param) needs a discrete parameter. Op1KyvPos"},
    };
    for (const auto& [body, message] : cases)
    {
        const std::string error = BodyError("<rootnode>" + body + "</rootnode>");
        EXPECT_EQ(error.substr(0, message.size()), message) << body;
    }
}

// Proxies and reset lists a <for>, a <replace> or an <array> generates count
// as written ones (each file in a controller of its own).
class GeneratedActionListsTest : public ParamActionsTest
{
protected:
    // Takes the children of both elements as text, so the two tests below check different template
    // elements against the same result. Both texts must produce Op1KyvPos onwards, in order: four
    // proxies for the four items and three parameters for the preset file.
    void ExpectSwapperAndReseter(const std::string& inProxies, const std::string& inResets)
    {
        const std::string fixtures = KYV_ACTIONS_FIXTURES;
        mController->Load(Write("swapper_for_actions.xml", R"(<rootnode syntax_version="2">
  <constants><string name="J" value="0"/></constants>
  <discrete_param_swapper selector_param="Op 1 Amp Mod Sens" target_param="Op5KyvPos">)" +
                                                               inProxies + R"(</discrete_param_swapper>
  <local_preset_reseter path=")" + fixtures + R"(/local_preset.xml" reset-enable-param="Op4KyvPos">)" +
                                                               inResets + R"(</local_preset_reseter>
</rootnode>)"));
        // The assertion returns from this helper only, not from the calling test, so nothing that
        // depends on it should follow the call.
        ASSERT_EQ(mController->GetSlotActions(0).mActions.size(), 2u);
        const std::uint32_t target = Id("Op5KyvPos");
        // The value 1 selects the last proxy. Op4KyvPos can follow the target only if the template
        // element was expanded to all four.
        mController->SetParamValue(kSourceEditor, Id("Op 1 Amp Mod Sens"), ParamValue(1.f));
        mController->SetParamValue(kSourceEditor, target, ParamValue(0.7f));
        EXPECT_FLOAT_EQ(Value(Id("Op4KyvPos")), 0.7f) << "the fourth generated proxy";
    }
};

TEST_F(GeneratedActionListsTest, SwapperProxiesAndReseterListsComeFromForElements)
{
    ExpectSwapperAndReseter(R"(<for src="I" from="1" to="4"><proxy_param title="Op${I}KyvPos"/></for>)",
                            R"(<for src="I" from="1" to="3"><param name="Op${I}KyvPos"/></for>)");
}

TEST_F(GeneratedActionListsTest, SwapperProxiesAndReseterListsComeFromReplaceAndArrayElements)
{
    // In the first list the replace stands directly among the children and acts on the proxy_param
    // after it; in the second it is enclosed in an array. J takes the place of the constant
    // declared as 0 in the file.
    ExpectSwapperAndReseter(R"(<replace src="J" from="1" to="4"/><proxy_param title="Op${J}KyvPos"/>)",
                            R"(<array><replace src="J" from="1" to="3"/><param name="Op${J}KyvPos"/></array>)");
}

TEST_F(ParamActionsTest, CustomablePresetChildrenComeFromTemplateElements)
{
    // The loop over S gives the presets 0.1, 0.2 and 0.2, 0.4. The loop over V stands inside a
    // single preset and gives it the values 3/10 and 4/10. Together they fill the three presets a
    // four-item selector needs.
    mController->Load(Write("custom_for_actions.xml", R"(<rootnode syntax_version="2">
  <customablepresetparam>
    <preset_param name="Op 1 Amp Mod Sens"/>
    <for src="I" from="1" to="2"><param name="Op${I}KyvPos"/></for>
    <for src="S" from="1" to="2"><preset values="${S}*0.1,${S}*0.2"/></for>
    <preset><for src="V" from="3" to="4"><value value="V/10"/></for></preset>
  </customablepresetparam>
</rootnode>)"));
    ASSERT_EQ(mController->GetSlotActions(0).mActions.size(), 1u);
    const std::uint32_t selector = Id("Op 1 Amp Mod Sens");
    const std::uint32_t a = Id("Op1KyvPos");
    const std::uint32_t b = Id("Op2KyvPos");
    // The selector starts at the last preset and goes down, so the step to 0 at the end is a real
    // change and must write preset 0.
    const std::tuple<float, float, float> steps[] = {{0.5f, 0.3f, 0.4f}, {0.25f, 0.2f, 0.4f}, {0.f, 0.1f, 0.2f}};
    for (const auto& [step, first, second] : steps)
    {
        mController->SetParamValue(kSourceEditor, selector, ParamValue(step));
        EXPECT_FLOAT_EQ(Value(a), first) << step;
        EXPECT_FLOAT_EQ(Value(b), second) << step;
    }
    // Values from a loop must still match the parameters in number.
    const std::string error = BodyError(R"(<rootnode><customablepresetparam><preset_param name="Op 1 Amp Mod Sens"/>
<param name="Op1KyvPos"/><preset><for src="V" from="1" to="2"><value value="V"/></for></preset>
</customablepresetparam></rootnode>)");
    // One affected parameter, but the loop yields two values. The number is checked after the
    // expansion, so a generated list is held to the same rule as a written one.
    EXPECT_EQ(error.rfind("[CustomablePresetParam] not enough or too many values given", 0), 0u) << error;
}

TEST_F(ParamActionsTest, ReseterChildrenAndResetsComeFromTemplateElements)
{
    // A loop gives the items, another the resets of every item: none of them may be left out.
    mController->Load(Write("reseter_for_actions.xml", R"(<rootnode syntax_version="2">
  <param_reseter src="Op 1 Amp Mod Sens">
    <for src="N" in="0,1,2"><child name="${N}"/></for>
    <child name="3"><for src="J" in="1,2"><param name="Op${J}KyvPos" defaultvalnorm="0.3"/></for></child>
    <all><for src="J" in="5,6"><param name="Op${J}KyvPos" defaultvalnorm="0.6"/></for></all>
  </param_reseter>
</rootnode>)"));
    ASSERT_EQ(mController->GetSlotActions(0).mActions.size(), 1u);
    // Selects item 3, the child written by hand after the three generated ones, whose own resets
    // come from a loop.
    mController->SetParamValue(kSourceEditor, Id("Op 1 Amp Mod Sens"), ParamValue(1.f));
    for (const char* name : {"Op1KyvPos", "Op2KyvPos"})
        EXPECT_FLOAT_EQ(Value(Id(name)), 0.3f) << name;
    // The common resets apply together with those of the item, and they are generated by a loop of
    // their own.
    for (const char* name : {"Op5KyvPos", "Op6KyvPos"})
        EXPECT_FLOAT_EQ(Value(Id(name)), 0.6f) << name;
}

TEST_F(ParamActionsTest, InfoModifierMappingReachesTheDisplayedValue)
{
    mController->Load(Write("info_mapping_actions.xml", R"(<rootnode>
  <param_info_modifier src="Op 1 Amp Mod Sens" dest="UnisonDetune">
    <child name="Narrow" mapping-min="0" mapping-max="10"/>
    <child name="Wide" mapping-min="0" mapping-max="100"/>
    <child name="Kept"/>
    <child name="Last" mapping-min="0" mapping-max="2"/>
  </param_info_modifier>
</rootnode>)"));
    const std::uint32_t source = Id("Op 1 Amp Mod Sens");
    const std::uint32_t destination = Id("UnisonDetune");
    // What the host shows, and what the editor's widgets map with.
    auto hostText = [&](float inNormalized) {
        // Asks for the text as a host does and reads the number at its start. std::stod ignores a
        // unit after the number and throws if the text does not begin with one, so an empty text
        // fails the test.
        Vst::String128 text{};
        EXPECT_EQ(mController->getParamStringByValue(destination, inNormalized, text), kResultOk);
        return std::stod(VST3::StringConvert::convert(text, 128));
    };
    // Created once, before the first entry is selected. It therefore has to pick up later changes
    // of the mapping and may not keep the one it found at the start.
    JucedGuiParamController binding(*mController, destination, nullptr, nullptr);
    // (items - 1) x value, truncated: 0.34 selects entry 1; an entry without a
    // mapping keeps the previous one.
    const std::tuple<float, double> cases[] = {{0.f, 5.}, {0.34f, 50.}, {0.67f, 50.}, {1.f, 1.}};
    // The second number is what 0.5 maps to: 5 in 0 to 10, 50 in 0 to 100, again 50 for "Kept",
    // which has no mapping, and 1 in 0 to 2.
    for (const auto& [selected, half] : cases)
    {
        mController->SetParamValue(kSourceEditor, source, ParamValue(selected));
        EXPECT_DOUBLE_EQ(hostText(0.5f), half) << selected;
        // Stops before the next line would use a null mapping. The mapping is asked for again in
        // each round because the entry may have replaced it.
        ASSERT_NE(binding.GetMapping(), nullptr);
        EXPECT_FLOAT_EQ(binding.GetMapping()->ToValue(0.5f), static_cast<float>(half)) << selected;
    }
}

} // namespace
