// The description builder: constants, loops, conditions, components,
// actions, and the "[SYXML]" messages an author gets.
#include "HardwareUiFixture.h"

namespace hwtest
{
namespace
{

// Wraps a body in the root element the builder expects, so each test spells out only the nodes it
// is about. The body goes in unchecked, which lets the error cases leave out or misplace whole
// sections.
std::string File(const std::string& inBody)
{
    return "<rootnode>" + inBody + "</rootnode>";
}

// A file that declares no constants still gets IS_MERIDOX, so a condition may name it without the
// author defining it first.
TEST_F(HardwareUiTest, AFileWithoutConstantsBuildsWithIsMeridoxZero)
{
    // Build returns the error text, so an empty string means the tree was built. Attributes on the
    // syxcomponents node itself apply to the root component, which is why the root's text becomes
    // "top".
    ASSERT_EQ(Build(File("<syxcomponents text='top'><syxcomponent title='A' text='a'/></syxcomponents>")), "");
    // This must be an ASSERT, because the next line dereferences the result of Find.
    ASSERT_NE(mShared->mDoubleConstants.Find("IS_MERIDOX"), nullptr);
    EXPECT_EQ(*mShared->mDoubleConstants.Find("IS_MERIDOX"), 0.0);
    EXPECT_EQ(mRoot->GetText(), "top");
    ASSERT_EQ(mRoot->GetChildren().size(), 1u);
    EXPECT_EQ(mRoot->GetChildren()[0]->GetText(), "a");
    // A component built from the file is ready once Build returns, while the root that holds it is
    // not.
    EXPECT_TRUE(mRoot->GetChildren()[0]->IsReady());
    EXPECT_FALSE(mRoot->IsReady());
}

TEST_F(HardwareUiTest, ForCreatesOneButtonPerStepTitledThroughTheConstants)
{
    // Names are replaced inside longer words too: in round 2 PREFIXIDX becomes "B" followed by
    // "2", giving the title B2, and "Button IDX" becomes "Button 2". Both ends of the range count,
    // so 1 to 3 makes three buttons.
    const std::string loop = "<constants><string name='PREFIX' value='B'/></constants>"
                             "<syxcomponents><for src='IDX' from='1' to='3'>"
                             "<test_button title='PREFIXIDX' text='Button IDX' index='IDX'/></for></syxcomponents>";
    ASSERT_EQ(Build(File(loop)), "");
    ASSERT_EQ(mRoot->GetChildren().size(), 3u);
    for (int i = 1; i <= 3; ++i)
    {
        auto& button = Get<RecordingButton>("B" + std::to_string(i));
        EXPECT_EQ(button.GetText(), "Button " + std::to_string(i));
        // The index is optional on a button, so its presence is asserted before the value is read.
        ASSERT_TRUE(button.GetIndex().has_value());
        EXPECT_EQ(*button.GetIndex(), static_cast<std::uint64_t>(i));
    }
    // The title does not contain IDX, so each round asks for B1 again. The second round is the
    // first to clash, since titles must be unique within a build.
    const std::string same = "<syxcomponents><for src='IDX' from='1' to='3'>"
                             "<test_button title='B1'/></for></syxcomponents>";
    EXPECT_NE(Build(File(same)).find("[SYXML] Component B1 already found."), std::string::npos);
}

// The value is cut to a whole number before it is tested, so 0.9 counts as 0 and fails with either
// flag. With "false", 1 is taken and 2 is not; with "true", 2 is taken and 0 is not. The constant
// may be an expression: TWO - 1 gives 1 and is taken with "false".
TEST_F(HardwareUiTest, IfConditionsTruncateAndNeedPositiveOrNegativeAboveOne)
{
    struct Case
    {
        const char* mConstant;
        const char* mPositive;
        // Whether the component inside the condition is expected to exist after the build.
        bool mTaken;
    } cases[] = {
        {"1", "false", true},   {"2", "false", false},      {"2", "true", true},           {"0.9", "false", false},
        {"0.9", "true", false}, {"TWO - 1", "false", true}, {"IS_MERIDOX", "true", false},
    };
    for (const Case& c : cases)
    {
        const std::string file = File(std::string("<constants><double name='TWO' value='2'/></constants>"
                                                  "<syxcomponents><if constant='") +
                                      c.mConstant + "' positive_or_negative='" + c.mPositive +
                                      "'><syxcomponent title='X'/></if></syxcomponents>");
        // A condition that is not met is no error, so Build succeeds for both outcomes. Each build
        // starts with a fresh set of components; otherwise the X from the first case would still
        // be found in the second.
        ASSERT_EQ(Build(file), "") << c.mConstant;
        EXPECT_EQ(mShared->FindComponent("X") != nullptr, c.mTaken) << c.mConstant << " " << c.mPositive;
    }
}

TEST_F(HardwareUiTest, AuthorErrorsNameWhatIsWrong)
{
    // The loop limits work at different points. From 798339266 down to 3, both ends included, is
    // 798339264 values, over the limit for one loop. A loop of 65536 is just allowed, but with one
    // component per round the limit of 256 components stops it long before 4096 rounds. The 100 by
    // 100 loops build nothing, yet their 10000 inner rounds exceed 4096.
    struct Case
    {
        const char* mBody;
        // Matched as a part of the returned error, so a case can give just the piece that
        // identifies the problem.
        const char* mMessage;
    } cases[] = {
        {"<constants><xmlfile/></constants><syxcomponents/>", "[SYXML] No support for xmlfile in constants node."},
        {"<syxcomponents><foo title='F'/></syxcomponents>",
         "[SYXML] Cannot create component with tag foo: tag not recognized"},
        {"<syxcomponents><test_screen title='S'/><test_browser title='Br'/></syxcomponents>",
         "[SYXML] Controller browser not initialized "},
        {"<constants/>", "Node (syxcomponents) required not defined "},
        {"<syxcomponents><syxcomponent/></syxcomponents>", "Attribute (title) required not defined"},
        {"<constants><double name='D' value='1'/><double name='D' value='2'/></constants><syxcomponents/>",
         "already exists"},
        {"<constants><unknown/></constants><syxcomponents/>", "Attribute (name) required not defined"},
        {"<syxcomponents/><actions><launch title='L'/></actions>", "[SYXML] Unsupported action launch title = L"},
        {"<syxcomponents><syxcomponent title='A'/></syxcomponents><actions><connect/></actions>",
         "[SYXML] connect needs"},
        {"<syxcomponents><syxcomponent title='A'/></syxcomponents><actions><connect signal='Shown'/></actions>",
         "can't have attribute"},
        {"<syxcomponents><syxcomponent title='A'/></syxcomponents>"
         "<actions><connect signal='Shown' src='Z' slot='ResetColor' dest='A'/></actions>",
         "[SYXML] 'Z' not found in components and actions."},
        {"<syxcomponents><syxcomponent title='A'/></syxcomponents>"
         "<actions><connect signal='Nope' src='A' slot='ResetColor' dest='A'/></actions>",
         "[SYXML] Cannot connect signal Nope from component  (A) to slot ResetColor for component (A)"},
        {"<syxcomponents><syxcomponent title='A'/></syxcomponents>"
         "<actions><multi_connect signal='Shown' slot='ResetColor'><src name='A'/></multi_connect></actions>",
         "[SYXML][multi_connect] Missing sources or destinations"},
        {"<syxcomponents><syxcomponent title='A'/></syxcomponents>"
         "<actions><multi_connect signal='Shown' slot='ResetColor'><other/></multi_connect></actions>",
         "[SYXML][multi_connect] Unknown node other, or missing name attribute"},
        {"<syxcomponents><syxcomponent title='A' color='notacolour'/></syxcomponents>",
         "Attribute color malformed notacolour"},
        // A range of 800 million buttons is refused before the first is built.
        {"<syxcomponents><syxcomponent title='G'><for src='N' from='798339266' to='3'>"
         "<syxcomponent title='B N'/></for></syxcomponent></syxcomponents>",
         "gives 798339264 values, more than the 65536 a loop may have"},
        // Nested loops multiply: their rounds count together, whether or not
        // they build anything, and so do the components.
        {"<syxcomponents><for src='N' from='1' to='65536'><for src='M' from='1' to='65536'>"
         "<syxcomponent title='B N M'/></for></for></syxcomponents>",
         "[SYXML] More than 256 components"},
        {"<syxcomponents><for src='N' from='1' to='100'><for src='M' from='1' to='100'>"
         "<if constant='0'><syxcomponent title='B N M'/></if></for></for></syxcomponents>",
         "[SYXML] The loops run more than 4096 rounds in all"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(File(c.mBody));
        EXPECT_NE(error.find(c.mMessage), std::string::npos) << c.mBody << "\n -> " << error;
    }
    // Not passed through File, so the root element is the wrong one. Build then returns "false"
    // instead of a message, and the explanation is found in the log.
    EXPECT_EQ(Build("<other/>"), "false");
    EXPECT_TRUE(mLog.Has(" Error on opening XML document test.xml"));
}

TEST_F(HardwareUiTest, ConnectionsFromTheFileCarrySignalsAndEndWithTheTree)
{
    // Two sources and two destinations would make four links, but A to A is left out, leaving A to
    // C, B to A and B to C. The backticks enclose the text argument that the slot is called with.
    const std::string file = File("<syxcomponents><test_browser title='Br'>"
                                  "<test_node title='A'/><test_node title='B'/><test_node title='C'/>"
                                  "<test_button title='K' index='2'/></test_browser></syxcomponents>"
                                  "<actions><connect signal='ButtonPressed' src='K' slot='HideComponent' dest='A'/>"
                                  "<multi_connect signal='Hidden' slot='SetText(`gone`)'>"
                                  "<src name='A'/><src name='B'/><dest name='A'/><dest name='C'/></multi_connect>"
                                  "</actions>");
    ASSERT_EQ(Build(file), "");
    // The event carries index 2, which is K's. K's ButtonPressed hides A, and A's Hidden signal
    // then sets C's text, so one press runs through both kinds of connection.
    mManager.SendEventToBrowser(ButtonEvent(2, true));
    EXPECT_FALSE(Get<RecordingNode>("A").GetVisibleFlag());
    // A hid itself: C hears it, A does not (a node is never its own destination).
    EXPECT_EQ(Get<RecordingNode>("C").GetText(), "gone");
    // B is never hidden, so the only thing that could have changed A's text here is a link from A
    // to itself.
    EXPECT_EQ(Get<RecordingNode>("A").GetText(), "");
    // Dropping the context and then the tree leaves no connection behind.
    mShared.reset();
    // The components outlive the shared context here, so their teardown must not depend on it.
    // Afterwards the manager must no longer point to the browser that was part of the tree.
    mRoot.reset();
    EXPECT_EQ(mManager.GetSysexBrowser(), nullptr);
}

// The second group with a title already in use does not fail the build. It is kept alive with the
// other actions but cannot be found by title, so the first group keeps the name.
TEST_F(HardwareUiTest, ATabGroupTitleUsedTwiceStaysOwnedButUnregistered)
{
    const std::string file = File("<syxcomponents><test_button title='K0'/><test_button title='K1'/></syxcomponents>"
                                  "<actions><tab_group title='G'><controller control='K0'/></tab_group>"
                                  "<tab_group title='G'><controller control='K1'/></tab_group></actions>");
    ASSERT_EQ(Build(file), "");
    EXPECT_EQ(mShared->mOwnedActions.size(), 2u);
    EXPECT_EQ(mShared->mActions.size(), 1u);
    // Only the registered group is selected once the tree is built.
    EXPECT_TRUE(Get<RecordingButton>("K0").IsOn());
    // K1 belongs to the group that was not registered, so nothing switches it on.
    EXPECT_FALSE(Get<RecordingButton>("K1").IsOn());
}

} // namespace
} // namespace hwtest
