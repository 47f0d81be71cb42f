// The data dispatcher: blocks of a data parameter spread over parameters and
// rebuilt from them, and values forwarded between parameters.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "../DeclarativeUI/UiLogCapture.h"

#include "actions/DataDispatcher.h"
#include "actions/Layout.h"

#include <cstring>

namespace
{
using namespace uibuildertest;

// The sizes of the two data parameters decide what fits. A one-byte block and a float use 5 of
// Blob's 7 bytes and leave 2, too few for Triple, while blocks of 1, 2, 1 and 3 bytes fill it
// exactly.
class DataDispatcherTest : public UIBuilderTest
{
protected:
    DataDispatcherTest()
    {
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
        mBlob = mModel.Add({"Blob", "Blob", {}, 0.0f, 0.0f});
        mModel.SetDataSize(mBlob, 7);
        mTriple = mModel.Add({"Triple", "Triple", {}, 0.0f, 0.0f});
        mModel.SetDataSize(mTriple, 3);
    }
    // Starts from a new root, so one test can build several dispatchers in turn. The ids taken in
    // the constructor are still used after such a rebuild, so the model has to outlive the root.
    bool BuildActions(const std::string& inActions)
    {
        NewRoot();
        return Build("<components x=\"0\" y=\"0\"/><actions>" + inActions + "</actions>");
    }
    float Value(const std::string& inName) { return mModel.Find(mModel.FindId(inName))->mValue; }
    // The final true matches the SetValue calls below that are expected to set the dispatcher off;
    // those that merely prepare a target pass false.
    void SetBlob(const std::vector<std::uint8_t>& inBytes)
    {
        mModel.SetData(mBlob, inBytes.data(), inBytes.size(), true);
    }
    // Puts one byte first, then a float at offset 1, then the rest. The float goes in through
    // memcpy because offset 1 is not aligned for a float, and it keeps the machine's own byte
    // order.
    static std::vector<std::uint8_t> Bytes(std::uint8_t inFirst, float inFloat, std::vector<std::uint8_t> inRest)
    {
        std::vector<std::uint8_t> bytes{inFirst, 0, 0, 0, 0};
        std::memcpy(bytes.data() + 1, &inFloat, sizeof inFloat);
        bytes.insert(bytes.end(), inRest.begin(), inRest.end());
        return bytes;
    }

    int mBlob = -1;
    int mTriple = -1;
};

TEST_F(DataDispatcherTest, BlocksThatDoNotFitAreLoggedAndLeftAlone)
{
    ASSERT_TRUE(BuildActions(R"(<data_dispatcher title="D" param="Blob">
        <data_block forward_to="P1" block_size="1"/><data_block forward_to="P2"/>
        <data_block forward_to="Triple" block_size="3"/></data_dispatcher>)"))
        << Error();
    uitest::LogCapture log;
    // P1 reads its byte as a fraction of 255: 51 / 255 = 0.2. P2 names no block_size and takes the
    // four bytes of a float. That leaves 9 and 8, and Triple keeps its zeros rather than take a
    // partial copy.
    SetBlob(Bytes(51, 0.75f, {9, 8}));
    EXPECT_FLOAT_EQ(Value("P1"), 0.2f);
    EXPECT_FLOAT_EQ(Value("P2"), 0.75f);
    EXPECT_EQ(mModel.GetData(mTriple), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_FALSE(log.Find("Data Dispatcher : there is more target blocks than available data !").empty());
}

TEST_F(DataDispatcherTest, SkipShiftsTheNextBlockWithoutBinding)
{
    ASSERT_TRUE(BuildActions(R"(<data_dispatcher title="D" param="Blob">
        <data_block forward_to="P1" block_size="1"/><data_block skip="2"/>
        <data_block forward_to="P3" block_size="1"/><data_block forward_to="Triple" block_size="3"/>
        </data_dispatcher>)"))
        << Error();
    auto& dispatcher = dynamic_cast<Vorlake::JuceVorlakeLib::DataDispatcher&>(*mBuilder->FindComponentListener("D"));
    EXPECT_EQ(dispatcher.GetEntries().size(), 4u); // source and three targets, no gap
    // 255 gives 1.0, the skip passes over 1 and 2, 102 / 255 gives 0.4, and the last three bytes
    // reach Triple unchanged.
    SetBlob({255, 1, 2, 102, 7, 8, 9});
    EXPECT_FLOAT_EQ(Value("P1"), 1.0f);
    EXPECT_FLOAT_EQ(Value("P3"), 0.4f);
    EXPECT_EQ(mModel.GetData(mTriple), (std::vector<std::uint8_t>{7, 8, 9}));
}

TEST_F(DataDispatcherTest, TargetsRebuildTheSourceOnlyWhenAsked)
{
    ASSERT_TRUE(BuildActions(R"(<data_dispatcher title="D" param="Blob">
        <data_block forward_to="P1"/><data_block forward_to="P2"/></data_dispatcher>)"))
        << Error();
    // Without build_data_when_children_changed the link runs one way, from the source to its
    // targets.
    mModel.SetValue(mModel.FindId("P2"), 0.5f, true);
    EXPECT_EQ(mModel.GetData(mBlob), std::vector<std::uint8_t>(7, 0));

    ASSERT_TRUE(BuildActions(R"(<data_dispatcher title="D" param="Blob" build_data_when_children_changed="1">
        <data_block forward_to="P1"/><data_block forward_to="P2"/></data_dispatcher>)"))
        << Error();
    // P1 covers bytes 0 to 3, so its value must read back from the start of the block. P2 would
    // need bytes 4 to 7, one more than there is.
    mModel.SetValue(mModel.FindId("P1"), 0.25f, true);
    const std::vector<std::uint8_t> data = mModel.GetData(mBlob);
    ASSERT_EQ(data.size(), 7u);
    float first = 0.0f;
    std::memcpy(&first, data.data(), sizeof first);
    EXPECT_FLOAT_EQ(first, 0.25f);
    // The second float does not fit in 7 bytes: nothing past the block is read.
    EXPECT_EQ(data[4] + data[5] + data[6], 0);
}

TEST_F(DataDispatcherTest, ForwardModeCopiesUnderItsConditions)
{
    const struct
    {
        std::string mAttributes;
        float mSource;
        float mTarget;
        float mExpected;
    } continuous[] = {
        {"", 0.25f, 0.5f, 0.25f},
        {R"(if_dest_equals="0.5")", 0.25f, 0.5f, 0.25f},
        {R"(if_dest_equals="1")", 0.25f, 0.5f, 0.5f},
    };
    for (const auto& c : continuous)
    {
        ASSERT_TRUE(BuildActions(R"(<data_dispatcher title="D" param="P4" forward_to="P5" )" + c.mAttributes + "/>"))
            << Error();
        // The target is prepared before the source is set, because its value at that moment
        // decides the copy: 0.5 matches "0.5" and is overwritten, but does not match "1" and
        // stays.
        mModel.SetValue(mModel.FindId("P5"), c.mTarget, false);
        mModel.SetValue(mModel.FindId("P4"), c.mSource, true);
        EXPECT_FLOAT_EQ(Value("P5"), c.mExpected) << c.mAttributes;
    }

    // Stepped target of 5 items: source index 1 plus offset 2 gives item 3 of 4.
    ASSERT_TRUE(BuildActions(R"(<data_dispatcher title="D" param="Size" forward_to="Mode" dest_offset="2"/>)"))
        << Error();
    // Mode starts at 0 so that the result must come from the forward. Item 3 of 0 to 4 is 3 / 4 =
    // 0.75; without the offset, item 1 would give 0.25.
    mModel.SetValue(mModel.FindId("Mode"), 0.0f, false);
    mModel.SetValue(mModel.FindId("Size"), 0.5f, true);
    EXPECT_FLOAT_EQ(Value("Mode"), 0.75f);

    // Numbers that are not numbers, or too big for a float, stop the build
    // with the conversion's own message.
    const struct
    {
        const char* mAttribute;
        const char* mMessage;
    } badNumbers[] = {
        {R"(dest_offset="two")", "invalid stof argument"},
        {R"(if_dest_equals="1e39")", "stof argument out of range"},
    };
    for (const auto& c : badNumbers)
    {
        // 1e39 is well-formed but above the largest float, about 3.4e38. Both expected texts match
        // the wording Microsoft's standard library uses for std::stof; other libraries word theirs
        // differently.
        EXPECT_FALSE(BuildActions(std::string(R"(<data_dispatcher title="D" param="P4" forward_to="P5" )") +
                                  c.mAttribute + "/>"));
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
    // A block with a skip alone was accepted above; one with neither a target nor a skip fails the
    // build.
    EXPECT_FALSE(BuildActions(R"(<data_dispatcher title="D" param="P4"><data_block/></data_dispatcher>)"));
    EXPECT_NE(Error().find("No parameter attribute for node data_block"), std::string::npos) << Error();
    EXPECT_FALSE(BuildActions(R"(<data_dispatcher title="D" param="P4"><block/></data_dispatcher>)"));
    EXPECT_NE(Error().find("[DATA DISPATCHER] Unknown node block"), std::string::npos) << Error();
}

} // namespace
