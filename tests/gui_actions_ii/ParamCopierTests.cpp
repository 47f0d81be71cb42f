// The parameter block copier: blocks laid out at a stride, copies of selected
// blocks, pastes onto the target block and the undo step around them.
#include "../jucevorlakelib/DeclarativeUI/UiLogCapture.h"
#include "ParamBlockFixture.h"

#include "actions/ParamCopier.h"

#include "Undo/UndoSystem.h"

#include <algorithm>

namespace
{
using namespace paramblocktest;
using Vorlake::JuceVorlakeLib::IUndoSystem;
using Vorlake::JuceVorlakeLib::IUndoSystemGetter;
using Vorlake::JuceVorlakeLib::ParamCopier;

// The plug-in's undo history over the test model: every recorded edit is one
// change that writes the old or new value back.
class ModelHistory : public IUndoSystemGetter
{
public:
    explicit ModelHistory(ParameterModel& ioModel)
        : mUndo([] { return std::int64_t{0}; }, [](std::function<void()>) { return false; })
    {
        // The model now holds a pointer to this object and a callback that captures it, so both
        // must be taken back before the history is destroyed, as the undo test does in its last
        // lines.
        ioModel.SetUndoSystemGetter(this);
        ioModel.SetEditRecorder([this, &ioModel](const ParameterModel::Edit& inEdit) {
            // Undo and redo write through SetValue as well. Skipping edits while mUndo is busy
            // keeps those writes from being recorded as new changes. Data edits are left out,
            // since the change below replays plain values only.
            if (mUndo.IsBusy() || inEdit.mIsData)
                return;
            // The lambdas run after this call has returned, so they take a copy of the edit and
            // not the reference.
            const ParameterModel::Edit edit = inEdit;
            mUndo.AddLambdaChange(
                [&ioModel, edit] {
                    ioModel.SetValue(edit.mId, edit.mAfter, true);
                    return true;
                },
                [&ioModel, edit] {
                    ioModel.SetValue(edit.mId, edit.mBefore, true);
                    return true;
                },
                "edit");
        });
    }
    void AddUndoListener(IUndoSystem::Listener* inListener) override { mUndo.AddListener(inListener); }
    void RemoveUndoListener(IUndoSystem::Listener* inListener) override { mUndo.RemoveListener(inListener); }
    IUndoSystem* GetUndoSystem() override { return &mUndo; }

    Vorlake::WrapperLib::UndoSystem mUndo;
};

constexpr int kBlock = 10;
// The ids between the end of one block and the start of the next. The jump attribute in the tests
// has to agree with it; together with kBlock it makes a stride of 12.
constexpr int kJump = 2;

class ParamCopierTest : public BlockModelTest
{
protected:
    ParamCopierTest()
    {
        // Four blocks of ten with two unrelated ids after each.
        for (int b = 0; b < 4; ++b)
            for (int k = 0; k < kBlock + kJump; ++k)
            {
                const std::string name = "B" + std::to_string(b) + " " + std::to_string(k);
                // Each block parameter gets a value of its own: block 2, offset 3 holds 0.203.
                // Comparing values therefore tells which block a paste came from, and none of them
                // equals the default 0.5.
                const float value = static_cast<float>(b * 100 + k) / 1000.0f;
                mModel.Add({name, name, {}, 0.5f, value});
            }
        for (int s = 0; s < 4; ++s)
            mModel.Add({"Sel " + std::to_string(s), "Sel", {}, 0.0f, 0.0f});
        mModel.Add({"Target", "Target", {"none", "1", "2", "3"}, 0.0f, 0.0f});
        mModel.Add({"D0", "D0", {}, 0.0f, 0.0f});
        mModel.Add({"D1", "D1", {}, 0.0f, 0.0f});
        // D0 is exactly at the limit and D1 one byte above it. They are added one after the other
        // so that D1 becomes the second block when D0 alone is declared as the first.
        mModel.SetDataSize(mModel.FindId("D0"), ParamCopier::kMaxDataSize);
        mModel.SetDataSize(mModel.FindId("D1"), ParamCopier::kMaxDataSize + 1);
    }

    bool BuildCopier(const std::string& inAttributes, const std::string& inFirst = "B0 0",
                     const std::string& inLast = "B0 9")
    {
        NewRoot();
        std::string params;
        for (int s = 0; s < 4; ++s)
            params += "<multiple_params param=\"Sel " + std::to_string(s) + "\"/>";
        // The copier tells its parameters apart by position: the selectors, then the first and
        // last parameter of block 0, then the target.
        params += "<multiple_params param=\"" + inFirst + "\"/><multiple_params param=\"" + inLast +
                  "\"/><multiple_params param=\"Target\"/>";
        const bool built =
            Build("<components x=\"0\" y=\"0\"/><actions><param_copier title=\"A\" selectors_count=\"4\" " +
                  inAttributes + ">" + params + "</param_copier></actions>");
        if (built)
        {
            Listen<void(int)>("CopySignal",
                              [this](int inBlock) { mEvents.push_back("Copy " + std::to_string(inBlock)); });
            Listen<void(int)>("PasteSignal",
                              [this](int inBlock) { mEvents.push_back("Paste " + std::to_string(inBlock)); });
            Listen<void()>("CopySignalVoid", [this] { mEvents.push_back("CopyVoid"); });
            Listen<void()>("PasteSignalVoid", [this] { mEvents.push_back("PasteVoid"); });
        }
        return built;
    }
    ParamCopier& Copier() { return FindAction<ParamCopier>(*mBuilder, "A"); }
    template <class Sig, class... Args>
    void Call(const std::string& inSlot, Args... inArgs)
    {
        CallSlot<Sig>(Copier(), inSlot, inArgs...);
    }
    template <class Sig, class F>
    void Listen(const std::string& inSignal, F inFunction)
    {
        ListenSignal<Sig>(Copier(), inSignal, inFunction);
    }
    // Block 1 starts at 100 + 12 = 112. Offsets 0 to 9 are inside the block, 10 and 11 name the
    // two unrelated ids after it.
    static int Id(int inBlock, int inOffset) { return kFirst + inBlock * (kBlock + kJump) + inOffset; }
    std::vector<float> BlockValues(int inBlock)
    {
        std::vector<float> values;
        for (int k = 0; k < kBlock; ++k)
            values.push_back(Value(Id(inBlock, k)));
        return values;
    }
    void Select(int inBlock, float inValue)
    {
        mModel.SetValue(mModel.FindId("Sel " + std::to_string(inBlock)), inValue, false);
    }
    // Stores the index as a fraction of the four items, so index 2 becomes 0.5 and index 0 stays
    // 0.
    void Target(int inIndex) { mModel.SetValue(mModel.FindId("Target"), static_cast<float>(inIndex) / 4.0f, false); }

    std::vector<std::string> mEvents;
};

TEST_F(ParamCopierTest, BlocksAreLaidOutAtTheStride)
{
    ASSERT_TRUE(BuildCopier("jump=\"2\"")) << Error();
    const std::vector<int>& ids = Copier().GetParamIds();
    ASSERT_EQ(ids.size(), 4u + 40u + 1u);
    for (int b = 0; b < 4; ++b)
    {
        // For block 2 this is entry 24, which must be id 124, and its last parameter is entry 33
        // with id 133. The list has no holes although the ids jump, as the unrelated ones are left
        // out.
        EXPECT_EQ(ids[4 + static_cast<std::size_t>(b) * 10], kFirst + 12 * b) << b;
        EXPECT_EQ(ids[4 + static_cast<std::size_t>(b) * 10 + 9], kFirst + 12 * b + 9) << b;
    }
    EXPECT_EQ(ids.front(), mModel.FindId("Sel 0"));
    EXPECT_EQ(ids.back(), mModel.FindId("Target"));
}

TEST_F(ParamCopierTest, BadDeclarationsAreRefused)
{
    EXPECT_FALSE(BuildCopier("jump=\"2\"", "B0 9", "B0 0"));
    EXPECT_NE(Error().find("the last parameter of the first block comes before its first one"), std::string::npos)
        << Error();
    NewRoot();
    EXPECT_FALSE(
        Build("<components x=\"0\" y=\"0\"/><actions><param_copier title=\"A\" selectors_count=\"4\"><multiple_params "
              "param=\"Sel 0\"/></param_copier></actions>"));
    EXPECT_NE(Error().find("[ParamCopier] invalid number of parameters :1"), std::string::npos) << Error();
}

TEST_F(ParamCopierTest, SelectedBlocksPasteFromTheTargetOn)
{
    ASSERT_TRUE(BuildCopier("jump=\"2\"")) << Error();
    const auto block1 = BlockValues(1);
    const auto block3 = BlockValues(3);
    Select(1, 1.0f);
    Select(3, 1.0f);
    Select(2, 0.999f); // not exactly one: no part of a copy
    Call<void()>("Copy");
    EXPECT_EQ(Copier().GetCopiedCount(), 20);
    // Copied blocks land side by side from the index on, without the gap they had in the source:
    // block 1 goes to 2 and block 3 to 3.
    Call<void(int)>("PasteAtIndex", 2);
    EXPECT_EQ(BlockValues(2), block1);
    EXPECT_EQ(BlockValues(3), block3);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"Copy 1", "Copy 3", "CopyVoid", "Paste 2", "Paste 3", "PasteVoid"}));

    // Pastes stay inside the blocks: from 3 only the first copied block lands,
    // from -1 only the second, into block 0.
    const auto before0 = BlockValues(0);
    mEvents.clear();
    Call<void(int)>("PasteAtIndex", 3);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"Paste 3", "PasteVoid"}));
    mEvents.clear();
    Call<void(int)>("PasteAtIndex", -1);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"Paste 0", "PasteVoid"}));
    EXPECT_NE(BlockValues(0), before0);
    // The paste at 3 has already put the values of block 1 into block 3, so this match shows that
    // a paste uses the values from the time of the copy and does not read the source again.
    EXPECT_EQ(BlockValues(0), block3);
    // The unrelated ids between blocks are never written.
    EXPECT_FLOAT_EQ(Value(Id(0, 10)), 0.010f);
}

TEST_F(ParamCopierTest, NothingIsPastedBeforeACopy)
{
    for (const std::string attributes : {"jump=\"2\"", "jump=\"2\" paste-in-selected=\"1\""})
    {
        ASSERT_TRUE(BuildCopier(attributes)) << Error();
        mEvents.clear();
        // One block is selected and a target is set, so both modes have somewhere to paste. That
        // leaves the missing copy as the reason why nothing is written.
        Select(0, 1.0f);
        Target(2);
        const auto before = BlockValues(0);
        // With nothing copied, Paste sends no signal at all, while PasteAtIndex still ends with
        // PasteSignalVoid although no value is written.
        Call<void()>("Paste");
        EXPECT_TRUE(mEvents.empty()) << attributes;
        Call<void(int)>("PasteAtIndex", 0);
        EXPECT_EQ(BlockValues(0), before) << attributes;
        EXPECT_EQ(mEvents, (std::vector<std::string>{"PasteVoid"})) << attributes;
        // An index outside the blocks copies nothing.
        mEvents.clear();
        Call<void(int)>("CopyAtIndex", 4);
        Call<void(int)>("CopyAtIndex", -1);
        EXPECT_TRUE(mEvents.empty()) << attributes;
        EXPECT_EQ(Copier().GetCopiedCount(), 0);
        Select(0, 0.0f);
    }
}

TEST_F(ParamCopierTest, TargetAndSelectedModesChooseTheBlocks)
{
    // The target parameter's index less one, or the index itself with not-empty.
    const struct
    {
        std::string mAttributes;
        int mTargetIndex;
        // The block expected to be written, or -1 for none. Target index 2 means block 1, or block
        // 2 with not-empty. Index 0 less one is -1, outside the blocks, so PasteSignalVoid comes
        // alone.
        int mWritten;
    } cases[] = {{"jump=\"2\"", 2, 1}, {"jump=\"2\" not-empty=\"1\"", 2, 2}, {"jump=\"2\"", 0, -1}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(BuildCopier(c.mAttributes)) << Error();
        Call<void(int)>("CopyAtIndex", 3);
        Target(c.mTargetIndex);
        mEvents.clear();
        Call<void()>("Paste");
        std::vector<std::string> expected;
        if (c.mWritten >= 0)
            expected.push_back("Paste " + std::to_string(c.mWritten));
        expected.push_back("PasteVoid");
        EXPECT_EQ(mEvents, expected) << c.mAttributes << " " << c.mTargetIndex;
    }

    ASSERT_TRUE(BuildCopier("jump=\"2\" paste-in-selected=\"1\"")) << Error();
    // Read only now, since the cases above have pasted into block 1.
    const auto block1 = BlockValues(1);
    Call<void(int)>("CopyAtIndex", 1);
    Select(0, 1.0f);
    // A selector at 0.999 is enough to make its block a destination, whereas Copy wants exactly
    // one. The single copied block goes into both selected blocks.
    Select(2, 0.999f);
    mEvents.clear();
    Call<void()>("Paste");
    EXPECT_EQ(mEvents, (std::vector<std::string>{"Paste 0", "Paste 2", "PasteVoid"}));
    EXPECT_EQ(BlockValues(0), block1);
    EXPECT_EQ(BlockValues(2), block1);
}

TEST_F(ParamCopierTest, ResetCopiesTakeTheResetValues)
{
    // The third parameter of block 0 resets to 0.75, apart from its default 0.5.
    mModel.Find(Id(0, 2))->mReset = 0.75f;
    ASSERT_TRUE(BuildCopier("jump=\"2\"")) << Error();
    Call<void(int)>("CopyAtIndexAsReset", 0);
    Call<void(int)>("PasteAtIndex", 1);
    // The current values of block 0, 0.000 to 0.009, must not appear here: the copy takes mReset,
    // which is 0.5 except for offset 2.
    std::vector<float> expected(kBlock, 0.5f);
    expected[2] = 0.75f;
    EXPECT_EQ(BlockValues(1), expected);
}

TEST_F(ParamCopierTest, PasteFirstAndLastMakeOneUndoStep)
{
    ModelHistory history(mModel);
    // With not-empty, target index 2 means block 2. In the name, @ becomes the block number
    // counted from 1, hence "Paste to 3" below.
    ASSERT_TRUE(BuildCopier("jump=\"2\" not-empty=\"1\" transaction_name=\"Paste to @\"")) << Error();
    const auto block1 = BlockValues(1);
    const auto block2 = BlockValues(2);
    Call<void(int)>("CopyAtIndex", 1);
    Target(2);
    const int before = history.mUndo.GetNumTransactions();
    // PasteFirst opens the transaction and leaves it open, and PasteLast closes it. The edits of
    // the whole block end up as one entry, which a single Undo takes back.
    Call<void()>("PasteFirst");
    EXPECT_TRUE(history.mUndo.IsInTransaction());
    Call<void()>("PasteLast");
    EXPECT_FALSE(history.mUndo.IsInTransaction());
    EXPECT_EQ(BlockValues(2), block1);
    ASSERT_EQ(history.mUndo.GetNumTransactions(), before + 1);
    EXPECT_EQ(history.mUndo.GetEntryName(before + 1), "Paste to 3");
    history.mUndo.Undo();
    EXPECT_EQ(BlockValues(2), block2);
    // The history is a local and is destroyed before mModel, which belongs to the fixture. The
    // model must let go of the pointer and the callback first.
    mModel.SetUndoSystemGetter(nullptr);
    mModel.SetEditRecorder({});
}

TEST_F(ParamCopierTest, DataBlocksAboveTheLimitAreNotCopied)
{
    NewRoot();
    std::string params;
    for (int s = 0; s < 2; ++s)
        params += "<multiple_params param=\"Sel " + std::to_string(s) + "\"/>";
    // D0 is both first and last, so a block is one parameter. Without a jump the next block starts
    // at the next id, which is D1.
    params += "<multiple_params param=\"D0\"/><multiple_params param=\"D0\"/><multiple_params param=\"Target\"/>";
    ASSERT_TRUE(
        Build("<components x=\"0\" y=\"0\"/><actions><param_copier title=\"A\" selectors_count=\"2\" is_data=\"1\">" +
              params + "</param_copier></actions>"))
        << Error();
    const int d0 = mModel.FindId("D0");
    std::vector<std::uint8_t> bytes(ParamCopier::kMaxDataSize, 7);
    mModel.SetData(d0, bytes.data(), bytes.size(), false);
    uitest::LogCapture log;
    Call<void(int)>("CopyAtIndex", 0);
    EXPECT_EQ(Copier().GetCopiedCount(), 1);
    // Wipes the source, so the sevens can come back only from the bytes the copier kept.
    std::fill(bytes.begin(), bytes.end(), 0);
    mModel.SetData(d0, bytes.data(), bytes.size(), false);
    Call<void(int)>("PasteAtIndex", 0);
    EXPECT_EQ(mModel.GetData(d0), std::vector<std::uint8_t>(ParamCopier::kMaxDataSize, 7));
    // Block 1 is D1, of 1281 bytes.
    Call<void(int)>("CopyAtIndex", 1);
    // The refused copy also drops the earlier one: the count goes from 1 to 0.
    EXPECT_EQ(Copier().GetCopiedCount(), 0);
    bool logged = false;
    for (const auto& line : log.TakeLines())
        logged = logged || (line.mCategory == "parameters" &&
                            line.mText.find("[Param Copier] : param data is bigger than max allowed : 1281") !=
                                std::string::npos);
    EXPECT_TRUE(logged);
}

} // namespace

namespace
{
// A data parameter whose block is empty (nothing chosen yet) is still a data
// parameter: a value copy refuses it and a data copy takes its empty block,
// while a plain parameter is refused by a data copy.
TEST_F(ParamCopierTest, EmptyDataBlocksStillCountAsData)
{
    // E1 directly follows E0, so with E0 declared as a block of one parameter, block 0 is the data
    // parameter and block 1 the plain one.
    mModel.Add({"E0", "E0", {}, 0.0f, 0.25f});
    mModel.Add({"E1", "E1", {}, 0.0f, 0.75f});
    const int e0 = mModel.FindId("E0");
    // Setting a size, even 0, is what makes E0 a data parameter, so HasData must not depend on
    // there being bytes.
    mModel.SetDataSize(e0, 0);
    ASSERT_TRUE(mModel.HasData(e0));
    const struct
    {
        const char* mMode;
        int mBlock;
        int mCopied;
    } cases[] = {{"", 0, 0}, {"", 1, 1}, {"is_data=\"1\"", 0, 1}, {"is_data=\"1\"", 1, 0}};
    for (const auto& c : cases)
    {
        NewRoot();
        ASSERT_TRUE(Build(
            std::string("<components x=\"0\" y=\"0\"/><actions><param_copier title=\"A\" selectors_count=\"2\" ") +
            c.mMode +
            "><multiple_params param=\"Sel 0\"/><multiple_params param=\"Sel 1\"/><multiple_params "
            "param=\"E0\"/><multiple_params param=\"E0\"/><multiple_params "
            "param=\"Target\"/></param_copier></actions>"))
            << Error();
        Call<void(int)>("CopyAtIndex", c.mBlock);
        EXPECT_EQ(Copier().GetCopiedCount(), c.mCopied) << c.mMode << " block " << c.mBlock;
    }
}
} // namespace
