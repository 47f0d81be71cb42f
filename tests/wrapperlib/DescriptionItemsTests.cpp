// Item lists on parameters: step by step, by reference, versioned, defaults,
// and generated from/to ranges with their cache.
#include "description_test_support.h"
#include "tests/jucevorlakelib/DeclarativeUI/DecimalCommaLocale.h"

namespace
{

using namespace descriptiontest;

// Handed to Description as shared lists. Waves gives no processor values, so its items count from
// 0; Explicit sets them; Newer is Waves with a fourth item, so the item count tells which of the
// two was used.
const std::string kLists = R"XML(
    <item_list name="Waves"><item text="Sine"/><item text="Saw"/><item text="Square"/></item_list>
    <item_list name="Explicit"><item text="Ten" processorvalue="10"/><item text="Twenty" processorvalue="20"/></item_list>
    <item_list name="Newer"><item text="Sine"/><item text="Saw"/><item text="Square"/><item text="Noise"/></item_list>
)XML";

std::vector<std::string> Names(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.GetItemList().mNames;
}
std::vector<std::int32_t> Values(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.GetItemList().mValues;
}

TEST(DescriptionItems, StepByStepAndReferencedLists)
{
    Reading reading{Description(R"XML(
        <param name="Mode"><item text="Off"/><item text="On"/><item text="Auto"/></param>
        <param name="Last" default_item="2"><item text="Off"/><item text="On"/><item text="Auto"/></param>
        <param name="One" default_item="0"><item text="Only"/></param>
        <param name="Explicit"><item text="A" processorvalue="10"/><item text="B" processorvalue="20"/>
                               <item text="C" processorvalue="30"/></param>
        <param name="Shared"><item_list name="Waves"/></param>
        <param name="Extended"><item_list name="Waves"/><item text="Noise"/></param>
        <param name="Skipped"><item text="A"/><if constant="0"><item text="Hidden"/></if><item text="B"/></param>
        <param name="Mixed" transmittedtoprocessor="0"><item text="A" processorvalue="5"/><item text="B"/></param>)XML",
                                "", kLists)};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const ParamDescriptor& mode = reading.Param("Mode");
    EXPECT_TRUE(mode.mIsList);
    EXPECT_EQ(Names(mode), (std::vector<std::string>{"Off", "On", "Auto"}));
    EXPECT_EQ(Values(mode), (std::vector<std::int32_t>{0, 1, 2}));
    // Without processorvalue an item's value is its position, and mIsIdentity records that value
    // and index agree. Explicit, with 10, 20, 30, must have it false.
    EXPECT_TRUE(mode.GetItemList().mIsIdentity);
    EXPECT_FLOAT_EQ(mode.mDefaultValue.GetFloat(), 0.f);
    // Default and reset value differ when default_item is absent: 0 and 0.5. With default_item 2
    // of three items both become 2 / (3 - 1) = 1.
    EXPECT_FLOAT_EQ(mode.mResetValueNorm, 0.5f);
    EXPECT_FLOAT_EQ(reading.Param("Last").mDefaultValue.GetFloat(), 1.f);
    EXPECT_FLOAT_EQ(reading.Param("Last").mResetValueNorm, 1.f);
    // Dividing by the item count less one would be 0 / 0 for a single item; the expected default
    // is 0.
    EXPECT_FLOAT_EQ(reading.Param("One").mDefaultValue.GetFloat(), 0.f);
    EXPECT_EQ(Values(reading.Param("Explicit")), (std::vector<std::int32_t>{10, 20, 30}));
    EXPECT_FALSE(reading.Param("Explicit").GetItemList().mIsIdentity);
    EXPECT_EQ(Names(reading.Param("Shared")), (std::vector<std::string>{"Sine", "Saw", "Square"}));
    // Adding Noise to a referenced list must make a new list; appending to the shared one would
    // give Shared a fourth item as well.
    EXPECT_NE(reading.Param("Extended").mItemList, reading.Param("Shared").mItemList);
    EXPECT_EQ(Values(reading.Param("Extended")), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // An item dropped by a false condition does not use up a value, so B gets 1 and not 2.
    EXPECT_EQ(Names(reading.Param("Skipped")), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Values(reading.Param("Skipped")), (std::vector<std::int32_t>{0, 1}));
    // Items count, not values: the item without a value takes the counter.
    EXPECT_EQ(Values(reading.Param("Mixed")), (std::vector<std::int32_t>{5, 1}));
    // The missing value is only logged here because the parameter is not transmitted to the
    // processor; the same mix without that attribute fails the reading in BadItemListsFail.
    EXPECT_TRUE(reading.Logged("uses item without specifying the value for the processor")) << reading.Log();
}

TEST(DescriptionItems, SharedNamedListIsTheRootDefinition)
{
    Reading reading{Description("<param name=\"A\"><item_list name=\"Waves\"/></param>"
                                "<param name=\"B\"><item_list name=\"Waves\"/></param>",
                                "", kLists)};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    // Compares the pointers, not the contents: an equal copy per parameter would fail.
    EXPECT_EQ(reading.Param("A").mItemList, reading.Param("B").mItemList);
}

TEST(DescriptionItems, VersionedItemLists)
{
    // default_item 3 exists only in Newer, which has four items, and gives 3 / (4 - 1) = 1. Waves
    // stops at item 2, so this shows that the default is taken against the last version's list.
    Reading reading{Description(R"XML(
        <param name="V" default_item="3"><item_list name="Waves" version="1.0.0"/>
                                         <item_list name="Newer" version="2.0.0"/></param>)XML",
                                "", kLists)};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const ParamDescriptor& v = reading.Param("V");
    ASSERT_EQ(v.mVersionedMappings.size(), 2u);
    EXPECT_EQ(v.mVersionedMappings[0].mItemList->mNames.size(), 3u);
    EXPECT_EQ(v.mItemList, v.mVersionedMappings[1].mItemList);
    EXPECT_FLOAT_EQ(v.mDefaultValue.GetFloat(), 1.f);
}

TEST(DescriptionItems, BadItemListsFail)
{
    // One character over the limit; the 256 used at the end of this test are accepted, so the two
    // mark the exact boundary.
    const std::string longText(257, 'x');
    // Pairs a parameter with the message expected for it, which may be just the beginning, as with
    // the 257 letters. The mix of versioned and plain items appears in both orders, because either
    // kind may be met first.
    const std::pair<std::string, std::string> cases[] = {
        {"<param name=\"P\" default_item=\"3\"><item text=\"A\"/><item text=\"B\"/><item text=\"C\"/></param>",
         "P: default_item 3 invalid. Parameter has 3 discrete values."},
        // The item number is written as the whole number it was truncated to.
        {"<param name=\"P\" default_item=\"1234567.8\"><item text=\"A\"/><item text=\"B\"/></param>",
         "P: default_item 1234567 invalid. Parameter has 2 discrete values."},
        {"<param name=\"P\" default_item=\"-2.5\"><item text=\"A\"/><item text=\"B\"/></param>",
         "P: default_item -2 invalid. Parameter has 2 discrete values."},
        {"<param name=\"P\"><item text=\"A\" processorvalue=\"2.5\"/></param>",
         "P uses a non int discrete value, the items should be mapped to int values for the processor"},
        {"<param name=\"P\"><item text=\"A\" processorvalue=\"5\"/><item text=\"B\"/></param>",
         "Attribute (processorvalue) required not defined"},
        {"<param name=\"P\"><item_list name=\"Explicit\"/><item text=\"C\"/></param>",
         "Can't use item_list with processor_value attributes when it's not the only node."},
        {"<param name=\"P\"><item_list name=\"Newer\" version=\"2.0.0\"/><item_list name=\"Waves\" version=\"1.0.0\"/>"
         "</param>",
         "Versionned item lists must be ordered by version number"},
        {"<param name=\"P\"><item_list name=\"Waves\" version=\"1.0.0\"/><item text=\"A\"/></param>",
         "P: can't have versionned item_list and normal items in the same param."},
        {"<param name=\"P\"><item text=\"A\"/><item_list name=\"Waves\" version=\"1.0.0\"/><item text=\"B\"/></param>",
         "P: can't have versionned item_list and normal items in the same param."},
        {"<param name=\"P\"><item_list name=\"Missing\"/></param>", "Item List Missing not existing"},
        {"<param name=\"P\"><item_list/></param>", "Attribute (name) required not defined"},
        {"<param name=\"P\"><item value=\"1\"/><item text=\"B\"/></param>", "Attribute (text) required not defined"},
        {"<param name=\"P\"><item text=\"" + longText + "\"/><item text=\"B\"/></param>", "Item too long xxx"},
    };
    // kLists goes in each time, so a case naming Waves, Newer or Explicit fails for the reason it
    // tests and not for a missing list.
    ExpectReadingsFail(cases, [&](const auto& param) { return Description(param, "", kLists); });
    Reading ok{Description("<param name=\"P\"><item text=\"" + std::string(256, 'y') + "\"/></param>")};
    EXPECT_TRUE(ok.Ok()) << ok.Log();
}

// -- Generated ranges -------------------------------------------------------------------------------

TEST(DescriptionRanges, GeneratedItems)
{
    struct Case
    {
        const char* mItem;
        std::vector<std::string> mNames;
    };
    // The text is a prefix to the number. A range whose from is above its to counts down.
    // Fractions in from and to are cut off, so 0.5 to 2.7 runs 0, 1, 2; with nb and step they are
    // kept, as in 0 + 3 * 0.5 = 1.5. An absent step counts as 1. Numbers are written in the short
    // default form, so a million appears as 1e+06.
    const Case cases[] = {
        {"<item from=\"1\" to=\"3\" text=\"Ch \"/>", {"Ch 1", "Ch 2", "Ch 3"}},
        {"<item from=\"5\" to=\"2\"/>", {"5", "4", "3", "2"}},
        {"<item from=\"3\" to=\"3\"/>", {"3"}},
        {"<item from=\"0.5\" to=\"2.7\"/>", {"0", "1", "2"}},
        {"<item from=\"0\" nb=\"4\" step=\"0.5\"/>", {"0", "0.5", "1", "1.5"}},
        {"<item from=\"0\" nb=\"3\"/>", {"0", "1", "2"}},
        {"<item from=\"1000000\" nb=\"1\"/>", {"1e+06"}},
        {"<item from=\"-2\" nb=\"2\" step=\"2\" text=\"x\"/>", {"x-2", "x0"}},
    };
    for (const Case& c : cases)
    {
        Reading reading{Description(std::string("<param name=\"P\">") + c.mItem + "</param>")};
        ASSERT_TRUE(reading.Ok()) << c.mItem << reading.Log();
        EXPECT_EQ(Names(reading.Param("P")), c.mNames) << c.mItem;
        // The values to expect are positions, whatever the numbers in the names: 5, 4, 3, 2 still
        // map to 0, 1, 2, 3.
        std::vector<std::int32_t> values(c.mNames.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<std::int32_t>(i);
        EXPECT_EQ(Values(reading.Param("P")), values) << c.mItem;
    }
}

TEST(DescriptionRanges, RangesAreCachedByTheirParameters)
{
    Reading reading{Description(R"XML(
        <param name="A"><item from="1" to="16" text="Ch "/></param>
        <param name="B"><item from="1" to="16" text="Ch "/></param>
        <param name="C"><item from="1" to="16" text="Channel "/></param>
        <param name="D"><item from="1" to="16" text="Ch " first-processor-value="100"/></param>
        <param name="E"><item text="Off"/><item text="All"/><item from="1" to="2"/></param>
        <param name="F"><item text="Off"/><item from="1" to="2" first-processor-value="10"/></param>
        <param name="G"><item from="0" nb="0"/></param>)XML")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    // A list is reused when range and text match. C has another text and gets its own; D differs
    // from A only in first-processor-value and is expected to take A's list, whose values end at
    // 15.
    EXPECT_EQ(reading.Param("A").mItemList, reading.Param("B").mItemList);
    EXPECT_NE(reading.Param("A").mItemList, reading.Param("C").mItemList);
    EXPECT_EQ(reading.Param("A").mItemList, reading.Param("D").mItemList);
    EXPECT_EQ(Values(reading.Param("A")).back(), 15);
    // A range after plain items carries on the count, so E's two numbers get 2 and 3, whereas
    // first-processor-value sets a new start: F's get 10 and 11 after Off at 0.
    EXPECT_EQ(Values(reading.Param("E")), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Values(reading.Param("F")), (std::vector<std::int32_t>{0, 10, 11}));
    // A count of 0 is a valid range with no items, so the reading still succeeds; a negative count
    // is refused in BadRangesAreRefused.
    EXPECT_TRUE(Names(reading.Param("G")).empty());
}

// A generated list is named by its range ("%f" numbers in the C locale), so a
// later parameter can take it by that name, under a host's locale too.
TEST(DescriptionRanges, GeneratedListsAreNamedTheSameUnderACommaLocale)
{
    // Has to exist before the reading, so that numbers are parsed and lists named while the comma
    // is in force.
    DecimalCommaNumeric locale;
    if (!locale.Active())
        GTEST_SKIP() << "no decimal-comma locale could be made";
    // Ratio must come first, since its range creates the list that Same looks up. With a decimal
    // comma in the name, 0,000000 instead of 0.000000, the lookup would find nothing.
    Reading reading{Description(R"XML(
        <param name="Ratio"><item from="0" nb="4" step="0.5"/></param>
        <param name="Same"><item_list name="__From0.000000_Step0.500000_Nb4"/></param>)XML")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    EXPECT_EQ(reading.Param("Same").mItemList, reading.Param("Ratio").mItemList);
    EXPECT_EQ(Names(reading.Param("Same")), (std::vector<std::string>{"0", "0.5", "1", "1.5"}));
}

TEST(DescriptionRanges, BadRangesAreRefused)
{
    // Attributes are expressions, so 1 / 0 arrives as inf and has to be refused before it becomes
    // an item count. The range 0 to 2000000000 has two finite ends but spans 2000000001 items,
    // hence a message naming both attributes.
    const std::pair<std::string, std::string> cases[] = {
        {"<item from=\"1\" to=\"3\" nb=\"3\"/>", "P: 'to' and 'nb' are mutually exclusive."},
        {"<item from=\"1\" to=\"3\" step=\"1\"/>",
         "P: 'to' and 'step' can't be used together. Use 'step' and 'nb' instead."},
        {"<item from=\"1\"/>", "P: 'from' requires 'to' or 'nb'."},
        {"<item from=\"0\" nb=\"-1\"/>", "parameter P: attribute nb = -1 is out of range"},
        {"<item from=\"0\" nb=\"1 / 0\"/>", "parameter P: attribute nb = inf is out of range"},
        {"<item from=\"0\" nb=\"100000000\"/>", "parameter P: attribute nb = 1e+08 is out of range"},
        {"<item from=\"0\" to=\"2000000000\"/>", "parameter P: attributes from = 0 and to = 2000000000 give"},
        {"<item from=\"0\" to=\"1e\"/>", "did you mean 'eq'"},
        {"<item from=\"1 / 0\" to=\"3\"/>", "parameter P: attribute from = inf is out of range"},
        {"<item from=\"0\" nb=\"2\" step=\"0 - 1 / 0\"/>", "parameter P: attribute step = -inf is out of range"},
    };
    for (const auto& [item, message] : cases)
    {
        Reading reading{Description("<param name=\"P\">" + item + "</param>")};
        // The result is checked beside the message because a message alone does not prove failure:
        // the missing processor value in Mixed is logged by a reading that succeeds.
        EXPECT_EQ(reading.Result(), 2) << item;
        EXPECT_TRUE(reading.Logged(message)) << item << "\n" << reading.Log();
        // The log must also name the description's file, not only the parameter.
        EXPECT_TRUE(reading.Logged(reading.Path().filename().string())) << reading.Log();
    }
}

} // namespace
