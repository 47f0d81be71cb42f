// The parameter block modifier: copies of a block of consecutive parameters
// declared from name templates, and their reset, copy, cut and swap.
#include "../../gui_actions_ii/ParamBlockFixture.h"
#include "../DeclarativeUI/UiLogCapture.h"

#include "actions/ParamBlockModifier.h"

#include <algorithm>

namespace
{
using namespace paramblocktest;
using Vorlake::JuceVorlakeLib::ParamBlockModifier;

// The last parameter of each copy, "Blob", holds four bytes of data.
class ParamBlockModifierTest : public ParamBlockTest
{
protected:
    ParamBlockModifierTest()
    {
        // Adds the twelfth parameter to each copy, at offset kSize - 1, with the same 0.25 that
        // the tests expect after a reset.
        AddBlocks("Blob", 0.25f, [](int) { return 0.25f; });
        for (int copy = 0; copy < kCopies; ++copy)
            mModel.SetDataSize(Id(copy, kSize - 1), 4);
        // Keeps the ids only. Tests use them to tell a write that notifies from a quiet one.
        mModel.AddChangeListener([this](int inId, float) { mNotified.push_back(inId); });
    }

    // Builds one modifier "M" in a file of the given syntax version.
    bool BuildModifier(const std::string& inAttributes, const std::string& inChildren = {}, int inSyntax = 2)
    {
        // Several tests build more than once, and each build has to start from an empty root.
        NewRoot();
        // The file is written out in full because the syntax version sits on the root node. It
        // declares no components, since the modifier works on parameters alone.
        const std::string path =
            Write("gui.xml", "<rootnode syntax_version=\"" + std::to_string(inSyntax) +
                                 "\"><components x=\"0\" y=\"0\"/><actions><param_block_modifier title=\"M\" " +
                                 inAttributes + ">" + inChildren + "</param_block_modifier></actions></rootnode>");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
        return mBuilder->BuildUI(path, {}, {}, true, nullptr);
    }
    // Looked up anew on each call, because BuildModifier replaces the builder; a reference kept
    // over a rebuild would be left dangling.
    ParamBlockModifier& Modifier() { return FindAction<ParamBlockModifier>(*mBuilder, "M"); }
    // The signature is spelled out by the caller and has to be that of the slot, while the
    // argument types are deduced.
    template <class Sig, class... Args>
    void Call(const std::string& inSlot, Args... inArgs)
    {
        CallSlot<Sig>(Modifier(), inSlot, inArgs...);
    }
    // Keeps the order of the entries, so the tests check how the copies follow each other as well
    // as which ids are bound.
    std::vector<int> BoundIds()
    {
        std::vector<int> ids;
        for (const auto& entry : Modifier().GetEntries())
            ids.push_back(entry.mParamId);
        return ids;
    }

    // Ids in the order the model reported them. If it is still empty after an action, nothing was
    // written with notification.
    std::vector<int> mNotified;
};

// The macro stands for the number of the copy, counted from 1, so this names "Env 1 Attack" up to
// "Env 4 Attack". Slots count from 0 instead: slot 0 is "Env 1".
const std::string kTemplate = "block-start-param=\"Env ${BLOCK_IDX} Attack\" max-block=\"4\"";

// Checks which parameters a template binds, with and without a block size, in both syntaxes and
// when declared by a child node.
TEST_F(ParamBlockModifierTest, TemplateBindsEveryCopyOfTheBlock)
{
    ASSERT_TRUE(BuildModifier(kTemplate)) << Error();
    std::vector<int> expected;
    // Four copies of twelve parameters, starting at id 100, end at 147.
    for (int id = 100; id <= 147; ++id)
        expected.push_back(id);
    EXPECT_EQ(BoundIds(), expected);
    ASSERT_EQ(Modifier().GetGroups().size(), 1u);
    EXPECT_EQ(Modifier().GetGroups()[0][0].start, 100u);
    // No block size is given, so the twelve is worked out from the parameters themselves.
    EXPECT_EQ(Modifier().GetGroups()[0][0].size, 12u);

    // The bare-name syntax finds the macro the same way.
    ASSERT_TRUE(BuildModifier("block-start-param=\"Env BLOCK_IDX Attack\" max-block=\"2\"", {}, 1)) << Error();
    // Two copies of twelve. The size is still found when the macro is written without its braces.
    EXPECT_EQ(BoundIds().size(), 24u);
    // A "block" child declares its template as written, under either syntax,
    // and an ignore list names it so.
    for (int syntax : {1, 2})
    {
        // The same declarations must give the same result under both syntaxes, each with its own
        // spelling of the macro.
        const std::string macro = syntax == 1 ? "BLOCK_IDX" : "${BLOCK_IDX}";
        ASSERT_TRUE(BuildModifier("max-block=\"4\"",
                                  "<block block-start-param=\"Env " + macro +
                                      " Attack\"/><copy_ignore "
                                      "block-start-param=\"Env " +
                                      macro + " Attack\"><multiple_params param=\"Env " + macro +
                                      " Decay\"/></copy_ignore>",
                                  syntax))
            << syntax << ": " << Error();
        EXPECT_EQ(BoundIds().size(), 48u) << syntax;
        // Attack is 100 in the first copy, so Decay, the next one, is 101. The list holds the
        // first copy's id only.
        EXPECT_EQ(Modifier().GetGroups()[0][0].copyIgnore, std::vector<std::uint32_t>{101}) << syntax;
    }
    // A block size narrower than the copies binds only that many per copy.
    ASSERT_TRUE(BuildModifier(kTemplate + " block-size=\"3\"")) << Error();
    // Each copy still starts twelve after the one before; the smaller size leaves out its tail and
    // does not move the copies together.
    EXPECT_EQ(BoundIds(), (std::vector<int>{100, 101, 102, 112, 113, 114, 124, 125, 126, 136, 137, 138}));
}

// Each declaration breaks one rule, and the build must fail with a message that says which: the
// macro missing or repeated, a start value out of range, a block size of 13 where a copy holds 12,
// or a name that leads nowhere.
TEST_F(ParamBlockModifierTest, BadDeclarationsAreRefusedWithTheirCause)
{
    const struct
    {
        std::string mAttributes;
        std::string mChildren;
        std::string mError;
    } cases[] = {
        {"block-start-param=\"Env 1 Attack\" max-block=\"4\"", "",
         "M: block-start-param attribute MUST contain the BLOCK_IDX macro."},
        {"block-start-param=\"Env ${BLOCK_IDX} ${BLOCK_IDX}\" max-block=\"4\"", "",
         "M: block-start-param attribute must contain the BLOCK_IDX macro ONLY ONCE."},
        {kTemplate + " start-value=\"-1\"", "", "M: invalid start value."},
        {kTemplate + " start-value=\"9\"", "", "M: can't have a start value greater than 8"},
        {"block-start-param=\"Env ${BLOCK_IDX} Attack\"", "", "Attribute (max-block) required not defined"},
        {"max-block=\"4\"", "", "M: param_block_modifier needs at least one block-start-param attribute."},
        {"max-block=\"4\"", "<block/>", "M: Attribute (block-start-param) required not defined"},
        {"block-start-param=\"Env ${BLOCK_IDX} Decay\" max-block=\"4\"", "",
         "M: block-start-param 'Env ${BLOCK_IDX} Decay' is not the first param of the block. There's at least one "
         "parameter before: 'Env 1 Attack'"},
        {kTemplate + " block-size=\"13\"", "", "M: param_block_modifier block-size is greater than the size of"},
        {kTemplate, "<copy_ignore block-start-param=\"Env ${BLOCK_IDX} Decay\"/>",
         "Env ${BLOCK_IDX} Decay is not a valid param name"},
        {kTemplate, "<copy_ignore block-start-param=\"Env ${BLOCK_IDX} Attack\"/>",
         "No parameters found to add to the list of parameters to ignore"},
        {"block-start-param=\"Env ${BLOCK_IDX} Nothing\" max-block=\"4\"", "",
         "Vst Parameter (name:Env 1 Nothing,idx:-1) not defined for component M"},
        {kTemplate, "<group first-param-block-1=\"Env 1 Attack\" first-param-block-2=\"Env 2 Attack\"/>",
         "M: group attribute first-param-block-2 names no declared block."},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildModifier(c.mAttributes, c.mChildren)) << c.mAttributes;
        // Only part of the message is compared, and the attributes are printed too, because the
        // cases share one loop.
        EXPECT_NE(mBuilder->GetLastError().find(c.mError), std::string::npos) << c.mAttributes << "\n"
                                                                              << mBuilder->GetLastError();
    }
    // The first-parameter check only stands in for a missing block size.
    EXPECT_TRUE(BuildModifier("block-start-param=\"Env ${BLOCK_IDX} Decay\" max-block=\"4\" block-size=\"2\""))
        << Error();
}

// A slot out of range, or the same slot given twice, is logged as an error and the call changes
// nothing.
TEST_F(ParamBlockModifierTest, BadIndicesOnlyLog)
{
    ASSERT_TRUE(BuildModifier(kTemplate)) << Error();
    // Differs from the reset value of 0.25, so a reset that got through by mistake would show.
    Set(Id(1, 0), 0.9f);
    // Created after the build, so only what the calls log is captured.
    uitest::LogCapture log;
    // The valid slots are 0 to 3, so -1 and 4 lie just outside at either end.
    Call<void(int)>("ResetBlock", -1);
    Call<void(int)>("ResetBlock", 4);
    Call<void(int, int)>("SwapBlock", 1, 1);
    Call<void(int, int)>("CopyPasteBlock", 2, 2);
    // The source is valid here and the destination is not, so the error names 7 and the source
    // must not be reset either.
    Call<void(int, int)>("CutPasteBlock", 0, 7);
    const std::vector<std::string> expected = {
        "Trying to reset slot: -1 whereas mMaxIndex=3", "Trying to reset slot: 4 whereas mMaxIndex=3",
        "inLIdx: 1must be different than inRIdx:1", "inSrcIdx: 2must be different than inDestIdx:2",
        "Trying to reset slot: 7 whereas mMaxIndex=3"};
    const auto lines = log.TakeLines();
    std::vector<std::string> texts;
    for (const auto& line : lines)
        if (line.mCategory == "gui" && line.mLevel == "error")
            texts.push_back(line.mText);
    EXPECT_EQ(texts, expected);
    EXPECT_FLOAT_EQ(Value(Id(1, 0)), 0.9f);
    // Nothing cleared this list after the value was set above, so the fixture's own writes do not
    // notify either.
    EXPECT_TRUE(mNotified.empty());

    // A count of 0 is accepted when building but leaves a highest index of -1, so even slot 0 is
    // refused.
    ASSERT_TRUE(BuildModifier("block-start-param=\"Env ${BLOCK_IDX} Attack\" max-block=\"0\"")) << Error();
    Call<void(int)>("ResetBlock", 0);
    EXPECT_NE(log.Find("Trying to reset slot: 0 whereas mMaxIndex=-1"), "");
}

// One block is copied, then cut, and the first destination is reset, all with Decay kept out of
// copies. Each step starts from what the step before left behind.
TEST_F(ParamBlockModifierTest, ResetCopyAndCutWriteWithNotification)
{
    ASSERT_TRUE(BuildModifier(kTemplate, "<copy_ignore block-start-param=\"Env ${BLOCK_IDX} Attack\">"
                                         "<multiple_params param=\"Env ${BLOCK_IDX} Decay\"/></copy_ignore>"))
        << Error();
    for (int t = 0; t < kSize; ++t)
        Set(Id(1, t), 0.5f + 0.01f * static_cast<float>(t));
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    mModel.SetData(Id(1, 11), bytes, 4, false);

    Call<void(int, int)>("CopyPasteBlock", 1, 2);
    EXPECT_FLOAT_EQ(Value(Id(2, 0)), 0.5f);
    EXPECT_FLOAT_EQ(Value(Id(2, 1)), 0.25f); // ignored by copies
    // Offset 10 is the last plain parameter: 0.5 + 0.10 = 0.6.
    EXPECT_FLOAT_EQ(Value(Id(2, 10)), 0.6f);
    // For the data parameter it is the bytes that travel, whatever number it holds.
    EXPECT_EQ(mModel.GetData(Id(2, 11)), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(Value(Id(1, 0)), 0.5f); // the source stays
    EXPECT_NE(std::find(mNotified.begin(), mNotified.end(), Id(2, 0)), mNotified.end());

    Call<void(int, int)>("CutPasteBlock", 1, 3);
    EXPECT_FLOAT_EQ(Value(Id(3, 0)), 0.5f);
    // The destination keeps its own Decay, since a cut writes there by the same rules as a copy.
    EXPECT_FLOAT_EQ(Value(Id(3, 1)), 0.25f);
    // A cut resets the whole source, ignored parameters included.
    for (int t = 0; t < kSize - 1; ++t)
        EXPECT_FLOAT_EQ(Value(Id(1, t)), 0.25f) << t;
    EXPECT_EQ(mModel.GetData(Id(1, 11)), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    Call<void(int)>("ResetBlock", 2);
    for (int t = 0; t < kSize - 1; ++t)
        EXPECT_FLOAT_EQ(Value(Id(2, t)), 0.25f) << t;
    EXPECT_EQ(mModel.GetData(Id(2, 11)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Offset 3 stands for the block here: a reset reports its changes just as a copy does.
    EXPECT_NE(std::find(mNotified.begin(), mNotified.end(), Id(2, 3)), mNotified.end());
}

// A data parameter whose block is empty (nothing chosen yet) is still a data
// parameter: no reset, copy or cut writes a number into it or from it.
TEST_F(ParamBlockModifierTest, AnEmptyDataBlockIsHandledAsData)
{
    ASSERT_TRUE(BuildModifier(kTemplate)) << Error();
    // A size of 0 leaves the parameter without bytes, while the same parameter in the other copies
    // still has four.
    mModel.SetDataSize(Id(1, 11), 0);
    // Neither number is the reset value of 0.25, and they differ from each other, so a number
    // written by a reset or taken over by a copy would show.
    Set(Id(1, 11), 0.7f);
    Set(Id(2, 11), 0.9f);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    mModel.SetData(Id(2, 11), bytes, 4, false);

    Call<void(int)>("ResetBlock", 1);
    EXPECT_FLOAT_EQ(Value(Id(1, 11)), 0.7f);
    // The empty block is what reaches the destination: its bytes are cleared
    // and its number is left alone.
    Call<void(int, int)>("CopyPasteBlock", 1, 2);
    EXPECT_FLOAT_EQ(Value(Id(2, 11)), 0.9f);
    EXPECT_EQ(mModel.GetData(Id(2, 11)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // The copy has just cleared these bytes, so they are filled again for the cut to have
    // something to clear.
    mModel.SetData(Id(2, 11), bytes, 4, false);
    Call<void(int, int)>("CutPasteBlock", 1, 2);
    // A cut also resets its source, and this shows that the reset leaves the number of an empty
    // data parameter alone.
    EXPECT_FLOAT_EQ(Value(Id(1, 11)), 0.7f);
    EXPECT_FLOAT_EQ(Value(Id(2, 11)), 0.9f);
    EXPECT_EQ(mModel.GetData(Id(2, 11)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // The empty block cannot take the other's bytes: a swap leaves both.
    mModel.SetData(Id(2, 11), bytes, 4, false);
    Call<void(int, int)>("SwapBlock", 1, 2);
    EXPECT_FLOAT_EQ(Value(Id(1, 11)), 0.7f);
    EXPECT_FLOAT_EQ(Value(Id(2, 11)), 0.9f);
    EXPECT_EQ(mModel.GetData(Id(2, 11)), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(ParamBlockModifierTest, ResetAndCutTakeTheResetValueApartFromTheDefault)
{
    // "Decay" of every copy resets to 0.75 although its default is 0.25.
    for (int copy = 0; copy < kCopies; ++copy)
        mModel.Find(Id(copy, 1))->mReset = 0.75f;
    ASSERT_TRUE(BuildModifier(kTemplate)) << Error();
    for (int t = 0; t < kSize - 1; ++t)
    {
        // 0.5 is neither the default nor the reset value, so it is clear afterwards which of the
        // two was written.
        Set(Id(1, t), 0.5f);
        Set(Id(2, t), 0.5f);
    }

    Call<void(int)>("ResetBlock", 2);
    EXPECT_FLOAT_EQ(Value(Id(2, 1)), 0.75f);
    EXPECT_FLOAT_EQ(Value(Id(2, 0)), 0.25f);

    Call<void(int, int)>("CutPasteBlock", 1, 3);
    // The destination takes the source's 0.5; the reset value goes only to the source that was
    // cut.
    EXPECT_FLOAT_EQ(Value(Id(3, 1)), 0.5f);
    EXPECT_FLOAT_EQ(Value(Id(1, 1)), 0.75f);
    EXPECT_FLOAT_EQ(Value(Id(1, 0)), 0.25f);
}

// A swap works in both directions at once, leaves Sustain where it is, sends a signal before and
// after, and notifies no parameter change.
TEST_F(ParamBlockModifierTest, SwapExchangesQuietlyAndKeepsIgnoredParameters)
{
    ASSERT_TRUE(BuildModifier(kTemplate, "<swap_ignore block-start-param=\"Env ${BLOCK_IDX} Attack\">"
                                         "<multiple_params param=\"Env ${BLOCK_IDX} Sustain\"/></swap_ignore>"))
        << Error();
    for (int t = 0; t < kSize - 1; ++t)
    {
        Set(Id(0, t), 0.1f);
        Set(Id(3, t), 0.9f);
    }
    const std::uint8_t left[4] = {7, 7, 7, 7};
    // Only the first copy gets bytes; the fourth still holds zeros, so the data must be seen to
    // move both ways.
    mModel.SetData(Id(0, 11), left, 4, false);
    mNotified.clear();

    int before = 0;
    int after = 0;
    ListenSignal<void()>(Modifier(), "BeforeSwap", [&] { ++before; });
    // Adding the first counter makes this 1 only if the first signal came once and earlier. In the
    // opposite order it would add 0.
    ListenSignal<void()>(Modifier(), "AfterSwap", [&] { after += before; });
    RegistryEntry entry;
    // Asking for an unknown signal is answered with false.
    EXPECT_FALSE(Modifier().GetSignal("Other", entry));

    Call<void(int, int)>("SwapBlock", 0, 3);
    EXPECT_EQ(after, 1);
    EXPECT_FLOAT_EQ(Value(Id(0, 0)), 0.9f);
    EXPECT_FLOAT_EQ(Value(Id(3, 0)), 0.1f);
    EXPECT_FLOAT_EQ(Value(Id(0, 2)), 0.1f); // ignored by swaps
    EXPECT_FLOAT_EQ(Value(Id(3, 2)), 0.9f);
    EXPECT_EQ(mModel.GetData(Id(3, 11)), (std::vector<std::uint8_t>{7, 7, 7, 7}));
    EXPECT_EQ(mModel.GetData(Id(0, 11)), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // The list was emptied just before, so the swap alone would be to blame for any id in it.
    EXPECT_TRUE(mNotified.empty());
}

// Slots follow the order of the groups, not the numbers in the names: slot 0 starts at "Env 4
// Attack" and slot 1 at "Env 2 Decay".
TEST_F(ParamBlockModifierTest, GroupsSelectTheirOwnParameters)
{
    ASSERT_TRUE(BuildModifier("block-start-param=\"Env ${BLOCK_IDX} Attack\" max-block=\"3\" block-size=\"2\"",
                              "<group first-param-block-1=\"Env 4 Attack\"/><group first-param-block-1=\"Env 2 "
                              "Decay\"/>"))
        << Error();
    // Each group binds two parameters from its own first one, so the second group is shifted by
    // one and takes offsets 1 and 2.
    EXPECT_EQ(BoundIds(), (std::vector<int>{Id(3, 0), Id(3, 1), Id(1, 1), Id(1, 2)}));
    Set(Id(3, 0), 0.7f);
    Set(Id(3, 1), 0.8f);
    Call<void(int, int)>("CopyPasteBlock", 0, 1);
    // Parameters are paired by their place in the group, so Attack of the fourth copy goes to
    // Decay of the second, and Decay goes to Sustain.
    EXPECT_FLOAT_EQ(Value(Id(1, 1)), 0.7f);
    EXPECT_FLOAT_EQ(Value(Id(1, 2)), 0.8f);
    // Attack of the second copy lies before its group's first parameter and so is never touched.
    EXPECT_FLOAT_EQ(Value(Id(1, 0)), 0.25f);
    // Index 2 is within "max-block" but has no group: nothing changes.
    Call<void(int)>("ResetBlock", 2);
    Call<void(int)>("ResetBlock", 0);
    // The valid slot is still reset after the one without a group, and the other group keeps the
    // value it was given.
    EXPECT_FLOAT_EQ(Value(Id(3, 0)), 0.25f);
    EXPECT_FLOAT_EQ(Value(Id(1, 1)), 0.7f);
}
} // namespace
