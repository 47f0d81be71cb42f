/*
 * Pins the numeric message tags, the packing of a message code and one interface id, then the
 * exact JSON text the metadata writer produces and two inconsistent inputs it must refuse with a
 * telling error.
 */
#include <gtest/gtest.h>

#include "platform/nks/metadata.h"
#include "platform/nks/nks.h"

TEST(Nks, MessageCodesCarryTagAndNumber)
{
    EXPECT_EQ(nks::kTagHostValueRequest, 0x4E49u);
    EXPECT_EQ(nks::kTagHostSizeRequest, 0x4E69u);
    EXPECT_EQ(nks::kTagHostSetValue, 0x6E69u);
    EXPECT_EQ(nks::kTagPluginMessage, 0x4B49u);
    // The tag fills the upper 16 bits and the number the lower 16: 0x4B49 and 20 (0x14) give
    // 0x4B490014, and both parts can be read back.
    const auto code = nks::makeCode(nks::kTagPluginMessage, 20);
    EXPECT_EQ(uint32_t(code), 0x4B490014u);
    EXPECT_EQ(nks::tagOf(code), nks::kTagPluginMessage);
    EXPECT_EQ(nks::numberOf(code), 20);
    const unsigned char hostCallback[16] = {0x66, 0xCE, 0x02, 0x22, 0xEF, 0x12, 0x48, 0x67,
                                            0xA2, 0x9B, 0x88, 0xE1, 0xF6, 0x56, 0x5E, 0x61};
    EXPECT_EQ(std::memcmp(nks::INKSHostCallback::iid.getBytes(), hostCallback, 16), 0);
}

TEST(Nks, MetadataIsWrittenAsJsonAndRefusedWhenInconsistent)
{
    using namespace nks::metadata::v1;
    Metadata m;
    m.performance.name = "Main";
    // The quotes inside the second name must come out escaped, or the JSON string would end early.
    m.performance.parameters = {{12, "Cutoff"}, {13, "Res \"Q\""}};
    m.pages = {{"Osc", {{"Mix", {{1, "Level"}}}}}};
    // Entries are keyed by parameter id, and the id becomes a quoted key in the JSON.
    m.values[1] = {kBipolar, 0, {}};
    m.values[2] = {kSwitch, 2, {"Off", "On"}};
    std::string out;
    ASSERT_TRUE(write(m, out));
    EXPECT_EQ(
        out,
        "{\"version\":1,\"performance\":{\"name\":\"Main\",\"parameters\":[{\"id\":12,\"name\":\"Cutoff\"},"
        "{\"id\":13,\"name\":\"Res \\\"Q\\\"\"}]},\"pages\":[{\"name\":\"Osc\",\"sections\":[{\"name\":\"Mix\","
        "\"parameters\":[{\"id\":1,\"name\":\"Level\"}]}]}],\"values\":{\"1\":{\"kind\":1,\"count\":0,\"names\":[]},"
        "\"2\":{\"kind\":2,\"count\":2,\"names\":[\"Off\",\"On\"]}}}");

    std::string error;
    Metadata tooMany = m;
    // Nine entries, one past the limit of 8.
    tooMany.performance.parameters.assign(9, {1, "x"});
    EXPECT_FALSE(write(tooMany, out, &error));
    EXPECT_NE(error.find("at most 8"), std::string::npos);
    Metadata mismatch = m;
    // The count says 4 but two names are given; the error identifies the entry by its key, 3.
    mismatch.values[3] = {kNamedValues, 4, {"sine", "saw"}};
    EXPECT_FALSE(write(mismatch, out, &error));
    EXPECT_NE(error.find("parameter 3"), std::string::npos);
}
