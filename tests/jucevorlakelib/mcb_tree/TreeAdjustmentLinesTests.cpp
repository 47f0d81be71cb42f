// The line formats of the browsers' tree adjustment files: fields split at
// ";" with empty fields dropped, reorder lines that use their first three
// fields, regroup lines of exactly three, and restriction lines that name a
// node in any field, however long the line.
#include "MultiColumnBrowser/TreeAdjustmentLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace Vorlake::JuceVorlakeLib;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A line of inCount fields "f0;f1;...", each followed by inGap extra ';'.
std::string ManyFields(std::size_t inCount, std::size_t inGap = 0)
{
    std::string line;
    for (std::size_t i = 0; i < inCount; ++i)
        line += "f" + std::to_string(i) + std::string(inGap + 1, ';');
    return line;
}
} // namespace

TEST(TreeAdjustmentLines, LinesAreReadForTheFieldsTheyNeed)
{
    struct Case
    {
        std::string line;
        bool reorder;
        bool regroup;
    };
    const Case cases[] = {
        {"", false, false},
        {";;;", false, false},
        {"a;b", false, false},
        {"a;;b;;;c", true, true},
        {";a;b;c;", true, true},
        {"a;b;c;d", true, false},
        {ManyFields(3, 2000), true, true},
        {ManyFields(20000), true, false},
        {ManyFields(20000, 3), true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line.substr(0, 40));
        TreeAdjustmentLines::GroupsBuilder reorder;
        TreeAdjustmentLines::GroupsBuilder regroup;
        EXPECT_EQ(TreeAdjustmentLines::AddReorderLine(c.line, false, reorder), c.reorder);
        EXPECT_EQ(TreeAdjustmentLines::AddRegroupLine(c.line, regroup), c.regroup);
        const std::vector<std::string_view> fields = TreeAdjustmentLines::SplitFields(c.line);
        EXPECT_EQ(fields.size() >= 3, c.reorder);
        if (c.reorder)
        {
            // name;parent;target: grouped by the parent.
            ASSERT_EQ(reorder.Groups().size(), 1u);
            EXPECT_EQ(reorder.Groups()[0].path, fields[1]);
            EXPECT_EQ(reorder.Groups()[0].entries, (Pairs{{std::string(fields[0]), std::string(fields[2])}}));
        }
        if (c.regroup)
        {
            // key;name;value: grouped by the key.
            ASSERT_EQ(regroup.Groups().size(), 1u);
            EXPECT_EQ(regroup.Groups()[0].path, fields[0]);
        }
        for (const std::string_view field : fields)
            EXPECT_TRUE(TreeAdjustmentLines::LineNames(c.line, field));
        EXPECT_FALSE(TreeAdjustmentLines::LineNames(c.line, "f"));
    }
}

TEST(TreeAdjustmentLines, GroupsKeepTheOrderTheirKeysAreFirstMet)
{
    TreeAdjustmentLines::GroupsBuilder groups;
    for (const char* line : {"k;a;1", "j;b;2", "k;c;3", "k;a;4"})
        ASSERT_TRUE(TreeAdjustmentLines::AddRegroupLine(line, groups));
    ASSERT_EQ(groups.Groups().size(), 2u);
    EXPECT_EQ(groups.Groups()[0].path, "k");
    EXPECT_EQ(groups.Groups()[0].entries, (Pairs{{"a", "1"}, {"c", "3"}, {"a", "4"}}));
    EXPECT_EQ(groups.Groups()[1].path, "j");
    EXPECT_EQ(groups.Groups()[1].entries, (Pairs{{"b", "2"}}));

    TreeAdjustmentLines::GroupsBuilder legacy;
    EXPECT_TRUE(TreeAdjustmentLines::AddReorderLine("n;p;##LEGACY", true, legacy));
    EXPECT_TRUE(legacy.Groups().empty());
    EXPECT_TRUE(TreeAdjustmentLines::AddReorderLine("n;p;##LEGACY", false, legacy));
    EXPECT_EQ(legacy.Groups().size(), 1u);
}
