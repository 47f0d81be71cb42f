/*
 * Checks the lookup functions that start from an instrument id: by name, by text with a slot
 * prefix, by engine index and by MIDI controller, plus the slot-aware proxy and the XML dump of
 * the names. A slot is folded into a parameter id as slot * 1000000 + index, with the top bit kept
 * for internal parameters. The fixture registers one small instrument, and a second id stays
 * unregistered to show what the functions return when there is no set to look in.
 */
#include "Params/InstrumentTable.h"
#include "Params/ParameterDescriptors.h"

#include "ParamsTestSupport.h"

#include <rapidxml/rapidxml.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Vorlake::WrapperLib;

namespace
{

constexpr std::uint32_t kInstrument = 25;
constexpr std::uint32_t kUnknownInstrument = 77;

// Without a display name the parameter name is used for both.
ParamDescriptor Named(const std::string& inName, const std::string& inDisplay = {})
{
    ParamDescriptor d;
    d.mName = inName;
    d.mDisplayName = inDisplay.empty() ? inName : inDisplay;
    return d;
}

// Stands in for the host's name lookup. Its answer differs from the catalogue's "KYV", so the log
// shows which of the two was used.
std::string InstrumentName(std::uint32_t inId)
{
    return inId == kInstrument ? "KYV V" : "?";
}

// One instrument: 10 host parameters (two of them MIDI helpers), 6 internal ones.
class LookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstrumentParamDescArray::DestroyInstance();
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kInstrument);
        for (int i = 0; i < 8; ++i)
            set.AddVstDescriptor(Named("vst" + std::to_string(i), "Host " + std::to_string(i)));
        // Must equal the id the first helper gets below: eight host parameters are already in, so
        // the helpers become 8 and 9.
        set.mFirstMIDIHelper = 8;
        for (int i = 0; i < 2; ++i)
        {
            ParamDescriptor helper = Named("MIDI CC helper " + std::to_string(i) + " [1]");
            helper.mVstFlags = kVstMidiCCHelper;
            set.AddVstDescriptor(helper);
        }
        for (int i = 0; i < 6; ++i)
            set.AddInternalDescriptor(Named("int" + std::to_string(i)));
        mSet = &set;
    }
    void TearDown() override { InstrumentParamDescArray::DestroyInstance(); }

    // Points into the registry, which owns the set; not valid after TearDown.
    InstrumentParamDesc* mSet = nullptr;
};

TEST_F(LookupTest, CountsAndNamesWithSlots)
{
    EXPECT_EQ(GetNbVstParams(kInstrument), 10u);
    EXPECT_EQ(GetNbInternalParams(kInstrument), 6u);
    EXPECT_EQ(GetFirstMIDICCHelperVstIndexOf(kInstrument), 8u);
    EXPECT_EQ(FindParamIdByName(kInstrument, "vst3"), std::make_pair(3u, true));
    // Slot 2 and index 3: 2 * 1000000 + 3. For an internal parameter the top bit is added as well,
    // as in the next check.
    EXPECT_EQ(FindSlotParamIdByName(kInstrument, 2, "vst3"), std::make_pair(2000003u, true));
    EXPECT_EQ(FindSlotParamIdByName(kInstrument, 1, "int2"), std::make_pair(0x80000000u + 1000002u, true));
    EXPECT_FALSE(FindSlotParamIdByName(kInstrument, 1, "nope").second);

    // Slot 0 has no prefix, so its names and ids equal the plain ones.
    EXPECT_EQ(MakeSlotParamName(0, "vst3"), "vst3");
    EXPECT_EQ(MakeSlotParamName(2, "vst3"), "_Slot2_vst3");

    struct Case
    {
        const char* text;
        std::uint32_t id;
        bool found;
    };
    const Case cases[] = {
        {"vst3", 3, true},
        {"_Slot2_vst3", 2000003, true},
        {"_Slot1_int1", 0x80000000u + 1000001, true},
        {"_Slot0_vst4", 4, true},
        {"_SlotX_vst3", 0, false},          // no digits: the whole text is the name
        {"_Slot2", 0, false},               // digits run to the end
        {"_Slot2-vst3", 0, false},          // no "_" after the digits
        {"_Slot3_vst3", 0, false},          // no such slot: never a wrapped id
        {"_Slot4000_vst3", 0, false},       // would wrap onto 4000000003 without the check
        {"_Slot99999999999_vst3", 0, false} // not a 32-bit number
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto [id, found] = ResolveParamIdFromString(kInstrument, c.text);
        EXPECT_EQ(found, c.found);
        // The id is compared only on success; its value after a failure is not part of what is
        // checked.
        if (c.found)
        {
            EXPECT_EQ(id, c.id);
        }
    }
    // A parameter really named like a slot prefix is still found.
    mSet->AddVstDescriptor(Named("_Slot7_odd"));
    // The next free host id is 10, after the ten that SetUp added.
    EXPECT_EQ(ResolveParamIdFromString(kInstrument, "_Slot7_odd"), std::make_pair(10u, true));
}

TEST_F(LookupTest, EngineIndexesMapBackToSlotIds)
{
    paramstest::LogLines log;
    mSet->SetDescriptorPlugInsBinding(0x80000000u | 3, std::nullopt, 500);
    mSet->SetDescriptorPlugInsBinding(4, std::nullopt, 501);
    std::uint32_t id = 0;
    // The binding stores the id without a slot; the slot passed in is added to the result, so one
    // binding serves every slot.
    EXPECT_TRUE(GetParamIdFromEngineParamIndex(kInstrument, 1, 500, id));
    EXPECT_EQ(id, 0x80000000u | 1000003);
    EXPECT_TRUE(GetParamIdFromEngineParamIndex(kInstrument, 2, 501, id));
    EXPECT_EQ(id, 2000004u);
    id = 12;
    // An engine index that was never bound leaves the output untouched. A binding whose target is
    // gone, further down, sets it to 0xFFFFFFFF and logs.
    EXPECT_FALSE(GetParamIdFromEngineParamIndex(kInstrument, 0, 999, id));
    EXPECT_EQ(id, 12u);

    // A binding to an index that is not there any more.
    mSet->mEngineParamToDescriptor[600] = 0x80000000u | 50;
    EXPECT_FALSE(GetParamIdFromEngineParamIndex(kInstrument, 0, 600, id));
    EXPECT_EQ(id, 0xFFFFFFFFu);
    EXPECT_EQ(log.Count("InstrumentParamDescProxy: out of range internal param index "), 1u);
    EXPECT_EQ(log.Count("[LOG] ## inSlotParamIdx = 50"), 1u);
    EXPECT_EQ(log.Count("[LOG] ## inInstrumentId = KYV"), 1u); // the catalogue's name of 25

    SetInstrumentNameLookup(&InstrumentName);
    EXPECT_TRUE(IsParamIndexOutOfRange(kInstrument, 10, true));
    // The lookup is global, so it is removed again before other tests run.
    SetInstrumentNameLookup(nullptr);
    EXPECT_EQ(log.Count("InstrumentParamDescProxy: out of range vst param index "), 1u);
    EXPECT_EQ(log.Count("[LOG] ## inInstrumentId = KYV V"), 1u);
    // The last valid indexes: ten host parameters end at 9 and six internal ones at 5.
    EXPECT_FALSE(IsParamIndexOutOfRange(kInstrument, 9, true));
    EXPECT_FALSE(IsParamIndexOutOfRange(kInstrument, 5, false));
}

TEST_F(LookupTest, MidiControllerParamsByChannel)
{
    // Entry 0 is the base parameter and entry channel + 1 the copy for that channel, so channel 3
    // gives entry 4. Channels outside the range, or without an entry, fall back to entry 0.
    mSet->mMidiControllerParams[1] = {0u, 1u, 2u, 3u, 4u};
    mSet->mMidiControllerParams[2] = {std::nullopt};
    EXPECT_EQ(GetMidiControllerParam(kInstrument, 1, 17), 0u);
    EXPECT_EQ(GetMidiControllerParam(kInstrument, 1, 0), 1u);
    EXPECT_EQ(GetMidiControllerParam(kInstrument, 1, 3), 4u);
    EXPECT_EQ(GetMidiControllerParam(kInstrument, 1, 15), 0u); // only five entries
    // Here entry 0 exists but is empty, so the fallback has nothing to give.
    EXPECT_FALSE(GetMidiControllerParam(kInstrument, 2, 0).has_value());
    EXPECT_FALSE(GetMidiControllerParam(kInstrument, 9, 0).has_value());

    mSet->AddChannelControllerParam("vst5", -1, 129);
    std::uint32_t id = 99;
    // The return value is 0 when found and 1 when not, the opposite of a bool. On a miss the
    // output keeps its value.
    EXPECT_EQ(GetChannelControllerParam(kInstrument, -1, 129, id), 0);
    EXPECT_EQ(id, 5u);
    id = 99;
    // Channel -1 is matched as an ordinary key, not as "any channel".
    EXPECT_EQ(GetChannelControllerParam(kInstrument, 0, 129, id), 1);
    EXPECT_EQ(id, 99u);

    // The helpers cover 2080 ids from the first one, so with 100 as the first the last is 100 +
    // 2079 = 2179.
    EXPECT_TRUE(IsMidiCCHelperParamId(100, 2179));
    EXPECT_FALSE(IsMidiCCHelperParamId(100, 2180));
    EXPECT_FALSE(IsMidiCCHelperParamId(100, 99));
    // An all-ones first id means there are no helpers. It needs its own check: in 32-bit
    // arithmetic 5 - 0xFFFFFFFF wraps to 6, which would look like a helper.
    EXPECT_FALSE(IsMidiCCHelperParamId(0xFFFFFFFFu, 5));
}

TEST_F(LookupTest, ProxyResolvesSlotsItHas)
{
    paramstest::LogLines log;
    const std::uint32_t slot2Id = 2 * 1000000 + 5;
    // Two slots are numbered 0 and 1, so an id in slot 2 is just outside.
    InstrumentParamDescProxy twoSlots(2);
    const ParamDescriptor& fallback = twoSlots.GetDescriptorFromParamId(slot2Id, kInstrument);
    EXPECT_EQ(&fallback, &twoSlots.GetDefaultDescriptor());
    EXPECT_EQ(log.Count("out of range param id 2000005. Deduced slot id :2"), 1u);
    std::uint32_t slot = 0;
    EXPECT_FALSE(twoSlots.GetSlotIdFromParamId(slot2Id, slot));
    // The deduced slot is written even though the call reports failure, so callers must test the
    // result.
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(log.Count("out of range slot id "), 1u);
    EXPECT_EQ(log.Count("[LOG] ## mSlotNb = 2"), 1u);

    InstrumentParamDescProxy threeSlots(3);
    EXPECT_EQ(threeSlots.GetDescriptorFromParamId(slot2Id, kInstrument).mName, "vst5");
    EXPECT_EQ(threeSlots.GetDescriptorFromParamId(0x80000000u | 1000005, kInstrument).mName, "int5");
    EXPECT_TRUE(threeSlots.GetSlotIdFromParamId(slot2Id, slot));
}

TEST_F(LookupTest, UnregisteredInstrumentsGiveNeutralResultsSilently)
{
    paramstest::LogLines log;
    InstrumentParamDescProxy proxy(3);
    std::uint32_t id = 7;
    EXPECT_EQ(GetNbVstParams(kUnknownInstrument), 0u);
    EXPECT_EQ(GetNbInternalParams(kUnknownInstrument), 0u);
    EXPECT_EQ(GetFirstMIDICCHelperVstIndexOf(kUnknownInstrument), static_cast<std::uint32_t>(-1));
    EXPECT_EQ(&GetParamDescriptor(proxy, kUnknownInstrument, 3), &proxy.GetDefaultDescriptor());
    EXPECT_FALSE(FindParamIdByName(kUnknownInstrument, "vst1").second);
    EXPECT_FALSE(FindSlotParamIdByName(kUnknownInstrument, 1, "vst1").second);
    EXPECT_FALSE(ResolveParamIdFromString(kUnknownInstrument, "_Slot1_vst1").second);
    EXPECT_FALSE(GetParamIdFromEngineParamIndex(kUnknownInstrument, 0, 1, id));
    EXPECT_TRUE(IsParamIndexOutOfRange(kUnknownInstrument, 0, true));
    EXPECT_FALSE(GetMidiControllerParam(kUnknownInstrument, 1, 1).has_value());
    EXPECT_EQ(GetChannelControllerParam(kUnknownInstrument, 0, 1, id), 1);
    // None of the failed lookups above may write to the output.
    EXPECT_EQ(id, 7u);
    EXPECT_TRUE(log.Lines().empty());
    // The dump is the exception: it has no neutral result and throws.
    EXPECT_THROW(DumpParamNames(kUnknownInstrument, "unused.xml"), std::out_of_range);
}

// Creates the "params" folder but not the file. KYV_TEST_TMP takes precedence over the system's
// temporary folder.
std::filesystem::path TempFile(const std::string& inName)
{
    const char* root = std::getenv("KYV_TEST_TMP");
    std::filesystem::path folder = root != nullptr ? root : std::filesystem::temp_directory_path();
    folder /= "params";
    std::filesystem::create_directories(folder);
    return folder / inName;
}

TEST_F(LookupTest, NamesFileIsWellFormedAndLeavesHelpersOut)
{
    // Characters that must be escaped inside an attribute value, followed by a two-byte UTF-8
    // character that must not break the parsing.
    mSet->GetDescriptor(1).mDisplayName = "Say \"hi\" & <go>";
    mSet->GetDescriptor(0x80000000u).mDisplayName = "Caf\xC3\xA9";
    const auto path = TempFile("KYV_ParamNames.xml");
    ASSERT_TRUE(DumpParamNames(kInstrument, path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();

    EXPECT_EQ(content.rfind("<rootnode>\n<vst>\n<param name=\"vst0\" display_name=\"Host 0\"/>\n", 0), 0u);
    EXPECT_NE(content.find("\n</vst>\n<internal>\n<param name=\"int0\""), std::string::npos);
    EXPECT_TRUE(content.ends_with("</internal>\n</rootnode>\n\n")) << content;
    EXPECT_EQ(content.find("MIDI CC helper"), std::string::npos);

    // It parses, and the names come back exactly.
    std::string buffer = content;
    // rapidxml parses in place and its nodes point into the buffer, so it works on a copy that
    // outlives the document.
    rapidxml::xml_document<char> document;
    ASSERT_NO_THROW(document.parse<0>(buffer.data()));
    const auto* vst = document.first_node("rootnode")->first_node("vst");
    const auto* second = vst->first_node("param")->next_sibling("param");
    EXPECT_STREQ(second->first_attribute("display_name")->value(), "Say \"hi\" & <go>");
    std::size_t count = 0;
    for (auto* p = vst->first_node("param"); p != nullptr; p = p->next_sibling("param"))
        ++count;
    // Ten host parameters less the two MIDI helpers.
    EXPECT_EQ(count, 8u);

    // The folders in this path were never created, so the file cannot be opened; the dump reports
    // that with false.
    EXPECT_FALSE(DumpParamNames(kInstrument, TempFile("missing") / "folder" / "names.xml"));
}

} // namespace
