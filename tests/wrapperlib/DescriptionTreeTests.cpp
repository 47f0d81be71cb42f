// Blocks: repetition, names, display names, processor names, groups, IDX_
// references, and the order and automatable rule of the parameter tree.
#include "description_test_support.h"

namespace
{

using namespace descriptiontest;

// Asks for exactly as many names as the case expects, so the comparison of the descriptor count is
// what shows a surplus parameter. That count includes kAddedVst descriptors on top of the ones the
// case declares.
TEST(DescriptionBlocks, RepetitionNames)
{
    struct Case
    {
        const char* mBlock;
        std::vector<std::string> mNames;
    };
    // A repetition number enters the name when nbblock is given, so Filter stays bare while Op
    // becomes Op1. With firstblock 0, block2_name still means the second repetition, the one that
    // would have been Op1. A count of 2.9 is cut to 2, and 0 drops the block but not the sibling
    // after it. An empty parameter or block name adds no separator. The underscore attribute acts
    // on its own block alone: Op1 joins Env1 directly, yet Env1 keeps its underscore before R.
    const Case cases[] = {
        {"<block name=\"Filter\"><param name=\"Cutoff\"/></block>", {"Filter_Cutoff"}},
        {"<block name=\"Op\" nbblock=\"3\"><param name=\"Level\"/></block>", {"Op1_Level", "Op2_Level", "Op3_Level"}},
        {"<block name=\"Op\" nbblock=\"2\" firstblock=\"0\" block2_name=\"Last\"><param name=\"L\"/></block>",
         {"Op0_L", "Last_L"}},
        {"<block name=\"Op\" nbblock=\"2.9\"><param name=\"\"/></block>", {"Op1", "Op2"}},
        {"<block name=\"Op\" nbblock=\"0\"><param name=\"L\"/></block><param name=\"After\"/>", {"After"}},
        {"<block name=\"Op\" nbblock=\"2\" underscore=\"0\"><block name=\"Env\" nbblock=\"2\"><param name=\"R\"/>"
         "</block></block>",
         {"Op1Env1_R", "Op1Env2_R", "Op2Env1_R", "Op2Env2_R"}},
        {"<block name=\"\" group_name=\"G\"><param name=\"A\"/></block>", {"A"}},
        {"<block name=\"Voice\" nbblock=\"2\" name_list=\"Names\"><param name=\"X\"/></block>", {"Lead_X", "Bass_X"}},
    };
    for (const Case& c : cases)
    {
        // The item list is present for all cases, though just the name_list case refers to it. Its
        // texts then replace the numbered block names.
        Reading reading{Description(
            c.mBlock, "", "<item_list name=\"Names\"><item text=\"Lead\"/><item text=\"Bass\"/></item_list>")};
        ASSERT_TRUE(reading.Ok()) << c.mBlock << reading.Log();
        EXPECT_EQ(reading.VstNames(c.mNames.size()), c.mNames) << c.mBlock;
        EXPECT_EQ(reading.Set().mVstParamDescriptors.size(), c.mNames.size() + kAddedVst) << c.mBlock;
    }
}

TEST(DescriptionBlocks, DisplayNamesProcessorNamesAndGroups)
{
    // Three levels of nesting show which ancestors feed which text: the full name, the display
    // name, the processor name and the two group names each follow rules of their own. The
    // trailing space in "Operator " matters, because the repetition number is appended directly.
    Reading reading{Description(
        "<block name=\"Op\" nbblock=\"3\" display_name=\"Operator \" block_procname=\"OP\">"
        "  <block name=\"Env\" nbblock=\"2\">"
        "    <param name=\"Rate\" display_name=\"Operator IDX_Op envelope IDX_Env\" processor_paramname=\"R\"/>"
        "    <block name=\"Deep\"><param name=\"X\"/></block>"
        "  </block>"
        "  <param name=\"Level\"/>"
        "</block>"
        "<block name=\"Osc\" block_procname_no_prefix=\"1\"><param name=\"Gain\" processor_paramname=\"G\"/></block>"
        "<block name=\"Lfo\" nbblock=\"2\" block1_displayname=\"First IDX_Lfo\" parent_group_name=\"Mod\""
        " group_name=\"L IDX_Lfo\"><param name=\"Rate\"/></block>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const ParamDescriptor& rate = reading.Param("Op3_Env2_Rate");
    // Block display names come first, then the parameter's own. Env has no display name and falls
    // back to Env2, and both IDX_ references in the parameter's text become the numbers of this
    // repetition, 3 and 2.
    EXPECT_EQ(rate.mDisplayName, "Operator 3 Env2 Operator 3 envelope 2");
    // A block without block_procname under a processor prefix keeps the prefix with its separator.
    EXPECT_EQ(rate.mProcessorParamName, "OP3__R");
    EXPECT_EQ(rate.mParentGroupName, "Operator 3");
    EXPECT_EQ(rate.mGroupName, "Env2");
    // The outermost block gives the parent group and the next one the group, so a third level such
    // as Deep changes neither.
    const ParamDescriptor& deep = reading.Param("Op3_Env2_Deep_X");
    EXPECT_EQ(deep.mParentGroupName, "Operator 3");
    EXPECT_EQ(deep.mGroupName, "Env2");
    // Without processor_paramname the full parameter name is used, and the OP prefix of the outer
    // block does not enter it.
    EXPECT_EQ(deep.mProcessorParamName, "Op3_Env2_Deep_X");
    EXPECT_EQ(reading.Param("Op1_Level").mDisplayName, "Operator 1 Level");
    EXPECT_EQ(reading.Param("Osc_Gain").mProcessorParamName, "G");
    // A display name given for one repetition replaces the whole text, so no number is appended:
    // the 1 comes from IDX_Lfo. The second repetition has none and falls back to Lfo2.
    EXPECT_EQ(reading.Param("Lfo1_Rate").mDisplayName, "First 1 Rate");
    EXPECT_EQ(reading.Param("Lfo2_Rate").mDisplayName, "Lfo2 Rate");
    EXPECT_EQ(reading.Param("Lfo2_Rate").mParentGroupName, "Mod");
    EXPECT_EQ(reading.Param("Lfo2_Rate").mGroupName, "L 2");
}

TEST(DescriptionBlocks, BadBlocksFail)
{
    // Each pair holds the XML and a fragment of the expected message. Counts are evaluated as
    // expressions, so 1 / 0 arrives as infinity. In the nested case D yields 65536 parameters,
    // which passes; C would make 65536 * 65536 = 4294967296, so the error names C, before the
    // product can reach the outer blocks and wrap.
    const std::pair<std::string, std::string> cases[] = {
        {"<block name=\"Op\" nbblock=\"-1\"><param name=\"A\"/></block>", "Bad nbblock in block Op: -1"},
        {"<block name=\"Op\" nbblock=\"1 / 0\"><param name=\"A\"/></block>", "Bad nbblock in block Op: inf"},
        {"<block name=\"Op\" nbblock=\"1000000000\"><param name=\"A\"/></block>", "(attribute nbblock, at most"},
        // Each count within its limit, but 65536^4 parameters wrap the total to 0.
        {"<block name=\"A\" nbblock=\"65536\"><block name=\"B\" nbblock=\"65536\"><block name=\"C\" "
         "nbblock=\"65536\"><block name=\"D\" nbblock=\"65536\"><param name=\"P\"/></block></block></block></block>",
         "Bad nbblock in block C: 65536 (65536 repetitions of 65536 parameters pass the limit of 100000"},
        {"<block nbblock=\"2\"><param name=\"A\"/></block>", "Attribute (name) required not defined"},
        {"<block name=\"Op\" nbblock=\"2\" name_list=\"Missing\"><param name=\"A\"/></block>",
         "can't find item_list Missing for block Op"},
        {"<block name=\"Op\" nbblock=\"3\" name_list=\"Two\"><param name=\"A\"/></block>",
         "item_list Two has 2 values but block Op expects 3"},
        {"<block name=\"Op\" nbblock=\"2\"><param name=\"A\" display_name=\"IDX_Env\"/></block>",
         "Couldn't find idx in block Env for parameter Op1_A"},
        {"<block name=\"Op\" nbblock=\"2\"><param name=\"A\" display_name=\"IDX__x\"/></block>",
         "Empty block name in 'IDX__x' for parameter Op1_A"},
        {"<param name=\"A\" automatable=\"0\"/><param name=\"B\"/>",
         "Parameter B can't be automatable because the previous parameter  is non automatable."},
        {"<params/>", "Node not enabled params under parent vst"},
        {"<param name=\"A\"/><param name=\"A\"/>", "A: duplicate parameter name."},
    };
    const std::string two = "<item_list name=\"Two\"><item text=\"a\"/><item text=\"b\"/></item_list>";
    // The helper gets the table and a function that wraps a case's XML in a full description, with
    // the two-item list that the size mismatch case needs.
    ExpectReadingsFail(cases, [&](const auto& vst) { return Description(vst, "", two); });
}

// The order rule that rejects an automatable parameter after a non-automatable one in the vst
// section does not hold for internal parameters, which are given in the second argument.
TEST(DescriptionBlocks, InternalParametersMayMixAutomatableAndNot)
{
    Reading reading{Description("<param name=\"V\"/>", "<param name=\"A\" automatable=\"0\"/><param name=\"B\"/>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    // Internal parameters count from 0 on their own, whatever the vst section holds, and the flag
    // keeps their ids apart: here V does not shift A or B.
    EXPECT_EQ(reading.Set().FindDescriptorByName("A").first, kInternalParamFlag | 0u);
    EXPECT_EQ(reading.Set().FindDescriptorByName("B").first, kInternalParamFlag | 1u);
    EXPECT_EQ(reading.Param("A").mVstFlags, kVstReadOnly);
    EXPECT_EQ(reading.Param("B").mVstFlags, kVstNoFlags);
}

TEST(DescriptionBlocks, ResolveBlockIndexes)
{
    EXPECT_EQ(ContentLoader::ResolveBlockIndexes("Operator IDX_Op envelope", "Op3_Env2_Rate", 0),
              "Operator 3 envelope");
    // A block name ends where the next IDX_ starts, so adjacent references resolve separately to 3
    // and 2.
    EXPECT_EQ(ContentLoader::ResolveBlockIndexes("IDX_OpIDX_Env", "Op3_Env2_Rate", 0), "32");
    // Operator starts with Op but has no number after it, so it is passed over and Op12 is the
    // match. The last argument is added to the index: 12 - 1 = 11.
    EXPECT_EQ(ContentLoader::ResolveBlockIndexes("IDX_Op", "Operator_Op12", -1), "11");
    EXPECT_EQ(ContentLoader::ResolveBlockIndexes("no reference", "Op1", 0), "no reference");
    // The index does not fit in 32 bits and has to raise an error instead of giving a wrapped
    // number.
    EXPECT_THROW(ContentLoader::ResolveBlockIndexes("IDX_Op", "Op99999999999", 0), Vorlake::CException);
}

} // namespace
