// The controller definition reader: what each element and attribute gives,
// and the refusals a file author sees.
#include "Midi/ControllerDefinitionReader.h"

#include <gtest/gtest.h>

#include <map>

using namespace Vorlake::WrapperLib;

namespace
{

// No such file is opened, because the XML comes from strings. The path serves as the prefix
// expected in some refusals.
constexpr const char* kFile = "/defs/controllers.prefmidi.xml";

// Parameters the definitions may name: "Volume" (continuous), "Arp" (two
// value names), "Mode" (four value names).
ControllerReadContext Context()
{
    // The resolver lambda uses this map without capturing it, and it runs after Context has
    // returned. That works because the map is static; a plain local would have to be captured by
    // value.
    static const std::map<std::string, std::uint32_t> ids = {{"Volume", 1}, {"Arp", 2}, {"Mode", 3}};
    ControllerReadContext context;
    context.mFilePath = kFile;
    // UINT32_MAX stands for an unknown name. The reader turns it into the "bad parameter name"
    // refusal, so no real parameter here may have that id.
    context.mResolver = [](const std::string& inName) {
        const auto it = ids.find(inName);
        return it == ids.end() ? UINT32_MAX : it->second;
    };
    // The second member is the number of value names, which the reader compares with the number of
    // items or values in an action. Volume gets the default info, and lists of one, two or no
    // values pass for it in the tests below.
    context.mParamLookup = [](std::int32_t inId) {
        if (inId == 2)
            return ControllerParamInfo{true, 2};
        if (inId == 3)
            return ControllerParamInfo{true, 4};
        return ControllerParamInfo{};
    };
    return context;
}

std::vector<ControllerDefinition> Read(const std::string& inControllers)
{
    // The wrapper element lets a caller pass several controllers side by side. The document is
    // destroyed on return, so a definition must not keep pointers into the XML.
    std::unique_ptr<XmlDocument> document = ParseXmlString("<rootnode>" + inControllers + "</rootnode>", false);
    std::vector<ControllerDefinition> controllers;
    ParseControllerElements(Context(), document->GetRoot(), controllers);
    return controllers;
}

// One controller "Orvex" with a port and the given children.
ControllerDefinition ReadOrvex(const std::string& inChildren, const std::string& inAttributes = "")
{
    // The midiname gives the controller a port, without which it is refused before its children
    // matter to a test. Extra attributes go on the controller element itself, not on a child.
    std::vector<ControllerDefinition> controllers =
        Read("<controller name=\"Orvex\" midiname=\"Orvex 49\" " + inAttributes + ">" + inChildren + "</controller>");
    // ASSERT_EQ cannot be used in a function that returns a value, so a wrong count is recorded
    // and execution goes on. The next line therefore has to cope with an empty vector, on which
    // front() would be undefined.
    EXPECT_EQ(controllers.size(), 1u);
    return controllers.empty() ? ControllerDefinition() : controllers.front();
}

// Turns the outcome into text, so that a test compares one string whether the input was refused or
// not. Input that is wrongly accepted shows up as "(accepted)" in the failure message.
std::string RefusalOf(const std::string& inControllers)
{
    try
    {
        Read(inControllers);
    }
    catch (const std::exception& error)
    {
        return RefusalText(error);
    }
    return "(accepted)";
}

// Builds the same element as ReadOrvex, but goes through RefusalOf because no definition is
// expected back.
std::string OrvexRefusal(const std::string& inChildren, const std::string& inAttributes = "")
{
    return RefusalOf("<controller name=\"Orvex\" midiname=\"Orvex 49\" " + inAttributes + ">" + inChildren +
                     "</controller>");
}

} // namespace

TEST(ControllerDefinitionReader, RefusalsNameTheFileTheControllerAndTheFault)
{
    struct Case
    {
        // Placed inside the controller's start tag, while mChildren goes between its tags. Either
        // may be empty. mMessage is the whole text, compared exactly, down to stray quotes and
        // trailing newlines.
        std::string mAttributes;
        std::string mChildren;
        std::string mMessage;
    };
    const std::string file = kFile;
    // Some limits rest on Context: Volume is id 1, hence "paramid 1", and Arp has two value names,
    // so a single item or value is one short. A control may be a sum: "3+4" is 7 and collides with
    // the plain 7. The same parameter given twice is reported by name across two action nodes, but
    // by id within one list. The last number row fails because 99999999999 does not fit in 32
    // bits.
    const std::vector<Case> cases = {
        {"midiforward=\"ALL\"", "", file + ": midiforward: expected (0/1/all/parts), got 'ALL'."},
        {"", "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"1\" onvalue=\"128\"/>",
         "Orvex: onvalue must be between 0 and 127."},
        {"", "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"1\" onvalue=\"-1\"/>",
         "Orvex: onvalue must be between 0 and 127."},
        {"", "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"1\" onvalue=\"high\"/>",
         "Orvex: Bad onvalue: high"},
        {"", "<device outputname=\"A\" outputname=\"B\" inputname=\"C\"/>",
         file + ": Orvex : device node can have only 1 input name and 1 output name."},
        {"", "<device outputname=\"A\"/>",
         file + ": Orvex : In device nodes, you must give both outputname and inputname, or just midiname by itself."},
        {"", "<device midiname=\"A\" inputname=\"B\"/>",
         file + ": Orvex : In device nodes, you must give both outputname and inputname, or just midiname by itself."},
        {"", "<device midiname=\"\"/>", file + ": Orvex : output name required in device node."},
        {"", "<action type=\"blink\" version=\"1\" param=\"Volume\" itemid=\"1\"/>",
         "Orvex: Unknown midi message type 'blink'"},
        {"", "<action type=\"set_value\" version=\"4\" param=\"Volume\" itemid=\"1\"/>",
         "Orvex: Bad version for action node: '4'. Max version is 3"},
        {"", "<action type=\"set_value\" version=\"-1\" param=\"Volume\" itemid=\"1\"/>",
         "Orvex: Bad version for action node: '-1'. Max version is 3"},
        {"", "<action type=\"set_value\" version=\"3\" param=\"Volume\" itemid=\"1\"/>",
         "Orvex: Action 'set_value' not supported by protocol version 3"},
        {"", "<action type=\"set_value\" param=\"Volume\" itemid=\"1\"/>", "Attribute (version) required not defined"},
        {"", "<action type=\"set_value\" version=\"1\" itemid=\"1\"/>",
         "  Orvex: single action node requires \"init\" \"on_close\" or \"param\" attribute.\n  Did you mean "
         "\"actions\" instead of \"action\" ?\n"},
        {"", "<action type=\"lcd\" version=\"2\" init=\"1\"/>",
         "Orvex: lcd or soft_connect action can't be done at init."},
        {"", "<actions type=\"soft_connect\" version=\"3\"><init/></actions>",
         "Orvex: lcd, display_value or soft_connect action can't be done at init."},
        {"",
         "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"1\"/>"
         "<action type=\"set_led\" version=\"1\" param=\"Volume\" itemid=\"2\"/>",
         "Orvex: param Volume has been assigned twice."},
        {"",
         "<actions type=\"set_value\" version=\"1\"><param param=\"Volume\" itemid=\"1\"/><param param=\"Volume\" "
         "itemid=\"2\"/></actions>",
         "Orvex: paramid 1 have been assigned two times."},
        {"",
         "<actions type=\"set_value\" version=\"1\"><control control=\"7\" itemid=\"1\"/><control control=\"3+4\" "
         "itemid=\"2\"/></actions>",
         "Orvex: cc 7 has been assigned twice."},
        {"", "<action type=\"set_value\" version=\"1\" param=\"Nothing\" itemid=\"1\"/>",
         "Orvex: bad parameter name: Nothing"},
        {"", "<action type=\"lcd\" version=\"2\" param=\"Volume\" onvalue=\"1\"/>",
         "Orvex: lcd: can't have 'onvalue' attribute."},
        {"",
         "<action type=\"set_value\" version=\"1\" param=\"Arp\" itemid=\"1\" onvalue=\"1\" senddiscreteval=\"1\"/>",
         "Orvex: can't have both 'onvalue' and 'senddiscreteval'."},
        {"", "<action type=\"set_value\" version=\"1\" init=\"1\" itemid=\"1\" senddiscreteval=\"1\"/>",
         "Orvex: 'senddiscreteval' needs a param."},
        {"",
         "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"1\" onlyfromcc=\"1\" "
         "transmitfromrpn=\"1\"/>",
         "Orvex: onlyfromcc can't be used with transmitfromcc, transmitfromrpn or transmitfromother."},
        {"", "<action type=\"lcd\" version=\"2\" param=\"Volume\" itemid=\"1\"/>",
         "Orvex: lcd action can't have an itemid attribute or a list of items.'"},
        {"", "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"1\"><item itemid=\"2\"/></action>",
         "Orvex: action on param Volume: can't have an itemid attribute and a list of items'"},
        {"", "<action type=\"set_value\" version=\"1\" init=\"1\"/>",
         "Orvex: action on init : must have either an itemid attribute or a list of items'"},
        {"", "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"x\"/>", "Orvex: Bad itemid: x"},
        {"", "<action type=\"set_led\" version=\"1\" param=\"Arp\"><item itemid=\"1\"/></action>",
         "Orvex: nb items (1) MUST BE EQUAL to param nb items (2)"},
        {"", "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"1\" index=\"2\"/>",
         "Orvex: action set_value does not support 'index' attribute"},
        {"", "<action type=\"set_value\" version=\"1\" init=\"1\" itemid=\"1\"><value string=\"1\"/></action>",
         "Orvex: action set_value on param - missing parameter attribute."},
        {"", "<action type=\"set_value\" version=\"1\" param=\"Volume\" itemid=\"1\"><value string=\"1\"/></action>",
         "Orvex: action set_value don't support group values."},
        {"",
         "<action type=\"set_led_color_string\" version=\"2\" param=\"Arp\" itemid=\"1\"><value "
         "string=\"1\"/></action>",
         "Orvex: Param values nb items (1) MUST BE EQUAL to param (id=2, itemid=1) nb items (2)"},
        {"", "<action type=\"set_led\" version=\"1\" param=\"Volume\"><item/></action>",
         "Orvex: must have EITHER an itemid=Item HW or all_items_off='1' (all others items are off)"},
        {"", "<action type=\"set_led\" version=\"1\" param=\"Volume\"><item itemid=\"0\"/></action>",
         "Orvex: cannot have itemid=0. You must use all_items_off='1' (all others items are off)"},
        {"", "<action type=\"set_led\" version=\"1\" param=\"Volume\"><item all_items_off=\"yes\"/></action>",
         "Orvex: noitem=1 is the only syntax enabled with attribute all_items_off"},
        // Numbers that do not convert name where they are, never a bare conversion error.
        {"", "<action type=\"set_value\" version=\"x2\" param=\"Volume\" itemid=\"1\"/>",
         file + ": Orvex: bad number in attribute 'version': 'x2'"},
        {"", "<action type=\"set_value\" version=\"1\" subcommandid=\"zz\" param=\"Volume\" itemid=\"1\"/>",
         file + ": Orvex: bad number in attribute 'subcommandid': 'zz'"},
        {"patchid_global=\"99999999999\"", "",
         file + ": Orvex: bad number in attribute 'patchid_global': '99999999999'"},
    };
    // The children and attributes are printed on a mismatch because the rows have no names; they
    // are the only way to tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(OrvexRefusal(c.mChildren, c.mAttributes), c.mMessage) << c.mChildren << " " << c.mAttributes;

    // These four go through RefusalOf directly, since OrvexRefusal supplies both a name and a
    // midiname and so could not produce a controller that lacks one of them.
    EXPECT_EQ(RefusalOf("<controller name=\"Orvex\" outputname=\"A\"/>"),
              file + ": Orvex : outputname is not supported on the main <controller> node. Please use one <device> "
                     "node per inputname/outputname pair.");
    // Two midiname attributes count as two outputs, but the explicit inputname gives one input, so
    // the lists cannot be paired.
    EXPECT_EQ(RefusalOf("<controller name=\"Orvex\" midiname=\"A\" midiname=\"B\" inputname=\"C\"/>"),
              file + ": Orvex : there must be as much midi input names as output names.(or don't give any input name "
                     "to use the same as output).");
    EXPECT_EQ(RefusalOf("<controller name=\"Orvex\"/>"),
              file + ": Orvex : You must give at least 1 output name (the prefered way is to have a <device> node for "
                     "each outputname + inputname).");
    // With no name to quote, the message carries neither the controller nor the file.
    EXPECT_EQ(RefusalOf("<controller midiname=\"A\"/>"), "Attribute (name) required not defined");
}

TEST(ControllerDefinitionReader, NumbersAndListsReadAsTheFileMeansThem)
{
    const ControllerDefinition orvex = ReadOrvex(
        "<action type=\"set_value\" version=\"2x\" subcommandid=\"010\" param=\"Volume\" itemid=\"4\" "
        "onvalue=\"0x7F\"/>"
        "<action type=\"set_led\" version=\"1\" param=\"Mode\"><item itemid=\"3\"/><item all_items_off=\"1\"/>"
        "<item itemid=\"5\"/><item itemid=\"6\"/></action>"
        "<action type=\"set_led_color_string\" version=\"3\" param=\"Arp\" itemid=\"2\">"
        "<value string=\"0xFF0000\"/><value string=\"0xF00\"/></action>"
        "<actions type=\"set_led_color_string\" version=\"2\"><init itemid=\"9\"/></actions>",
        "patchid_setvalues=\"0x10\" patchid_global=\"017\"");
    // The prefix picks the base, as strtol does with base 0: "0x10" is 16, and the leading zero
    // makes "017" octal, 1 * 8 + 7 = 15.
    EXPECT_EQ(orvex.mPatchIdSetValues, 16);
    EXPECT_EQ(orvex.mPatchIdGlobal, 15);
    // Actions are keyed by parameter id, so 1 is Volume. Version "2x" reads as 2 because
    // conversion stops at the first character that does not fit, whereas "x2" has no leading digit
    // and is refused. "010" is octal 8 and "0x7F" is 127, the highest onvalue allowed.
    const ControllerAction& value = orvex.mParamActions.at(1);
    EXPECT_EQ(value.mVersion, 2);
    EXPECT_EQ(value.mSubCommandId, 8);
    EXPECT_EQ(value.mOnValue, 127);
    EXPECT_EQ(value.mItemId, 4);
    EXPECT_EQ(value.mParamId, 1);
    // all_items_off is stored as item 0 in its own place in the list, which is why a written
    // itemid of 0 is refused. Mode has four value names, so exactly four items are needed, and the
    // off entry counts as one of them.
    EXPECT_EQ(orvex.mParamActions.at(3).mItems, (std::vector<std::int32_t>{3, 0, 5, 6}));
    // "0xFF0000" becomes three raw bytes, while the shorter "0xF00" becomes an empty string that
    // still takes its place, keeping the count at Arp's two. The explicit length 3 matters: built
    // from the literal alone, the expected string would end at the first zero byte.
    EXPECT_EQ(orvex.mParamActions.at(2).mValues, (std::vector<std::string>{std::string("\xFF\x00\x00", 3), ""}));
    // An <init> child in an <actions> list gives an init action, with no parameter or control as
    // its trigger.
    ASSERT_EQ(orvex.mInitActions.size(), 1u);
    EXPECT_EQ(orvex.mInitActions[0].mItemId, 9);

    // The Done-when's item list: (3, all_items_off) gives [3, 0].
    const ControllerDefinition pair = ReadOrvex("<action type=\"set_value\" version=\"1\" param=\"Volume\">"
                                                "<item itemid=\"3\"/><item all_items_off=\"1\"/></action>");
    EXPECT_EQ(pair.mParamActions.at(1).mItems, (std::vector<std::int32_t>{3, 0}));

    // Here, at version 2 and without the 0x prefix, the value is kept as text, comma included. One
    // value is enough because Volume has no value names to match; with Arp it would be refused.
    const ControllerDefinition plain =
        ReadOrvex("<action type=\"set_led_color_string\" version=\"2\" param=\"Volume\" itemid=\"2\">"
                  "<value string=\"FF8000,5\"/></action>");
    EXPECT_EQ(plain.mParamActions.at(1).mValues, (std::vector<std::string>{"FF8000,5"}));

    struct Forward
    {
        const char* mText;
        int mMode;
    };
    // "1" and "all" mean the same mode. The words are case-sensitive: "ALL" is among the refusals
    // above.
    for (const Forward& forward : {Forward{"0", 0}, Forward{"1", 1}, Forward{"all", 1}, Forward{"parts", 2}})
        EXPECT_EQ(ReadOrvex("", std::string("midiforward=\"") + forward.mText + "\"").mMidiForward, forward.mMode)
            << forward.mText;
}

TEST(ControllerDefinitionReader, PortsTriggersIndexesAndFlags)
{
    // Ports: the controller's own names first, then each device's pair.
    const std::vector<ControllerDefinition> controllers =
        Read("<controller name=\"A\" midiname=\"one\" midiname=\"two\"/>"
             "<controller name=\"B\" midiname=\"own\"><device inputname=\"in\" outputname=\"out\"/></controller>");
    ASSERT_EQ(controllers.size(), 2u);
    // A midiname goes into both lists, so that equal indexes form a pair. For controller B, index
    // 0 is "own" with "own" and index 1 is "out" with "in"; adding to one list alone would shift
    // the pairs after it.
    EXPECT_EQ(controllers[0].mOutputNames, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(controllers[0].mInputNames, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(controllers[1].mOutputNames, (std::vector<std::string>{"own", "out"}));
    EXPECT_EQ(controllers[1].mInputNames, (std::vector<std::string>{"own", "in"}));
    // Neither setting is mentioned in the XML, so these are the defaults.
    EXPECT_TRUE(controllers[0].mOpenOutput);
    EXPECT_TRUE(controllers[0].mSleepBetweenMessages);

    const ControllerDefinition orvex = ReadOrvex(
        // init wins over param: an init action, the parameter not a trigger.
        "<action type=\"set_value\" version=\"1\" init=\"1\" param=\"Volume\" itemid=\"1\"/>"
        "<actions type=\"set_property\" version=\"3\" index=\"3\">"
        "<param param=\"Volume\" itemid=\"1\"/><param param=\"Mode\" itemid=\"2\" index=\"7\"/>"
        "<control control=\"2*10\" itemid=\"3\"/><control control=\"21\" itemid=\"4\" onlyifchanged=\"0\"/>"
        "</actions>"
        "<actions type=\"set_value\" version=\"2\"><param param=\"Arp\" itemid=\"5\" onlyfromcc=\"1\" "
        "async=\"1\"/></actions>"
        "<flags lock_in_category=\"1\" display_values=\"1\"/><flags lock_in_category=\"0\" "
        "singleinstance_link=\"true\"/>");
    // Volume appears as an init action and again as a trigger in the list below it. This is
    // accepted because the init action does not claim the parameter; if it did, the second use
    // would be refused as assigned twice.
    ASSERT_EQ(orvex.mInitActions.size(), 1u);
    // The three keys are Volume (1), Arp (2) and Mode (3).
    EXPECT_EQ(orvex.mParamActions.size(), 3u);
    // An index on the <actions> node is passed on to its children unless a child gives its own:
    // Volume inherits 3, Mode overrides it with 7.
    EXPECT_EQ(orvex.mParamActions.at(1).mIndex, 3);
    EXPECT_EQ(orvex.mParamActions.at(3).mIndex, 7);
    // "2*10" is evaluated before it is used as the key, so the action is found under 20. The same
    // number is stored in mControl, and mParamId stays at -1 because no parameter triggers it.
    const ControllerAction& cc20 = orvex.mControlActions.at(20);
    EXPECT_EQ(cc20.mIndex, 3);
    EXPECT_EQ(cc20.mControl, 20);
    EXPECT_EQ(cc20.mParamId, -1);
    // onlyifchanged is on unless the file turns it off, as control 21 does with "0".
    EXPECT_TRUE(cc20.mOnlyIfChanged);
    EXPECT_FALSE(orvex.mControlActions.at(21).mOnlyIfChanged);
    const ControllerAction& arp = orvex.mParamActions.at(2);
    // 255 is what mIndex holds when neither the list nor the child gives an index.
    EXPECT_EQ(arp.mIndex, 255);
    // onlyfromcc leaves CC as the one source of the three that is on. That is why the reader
    // refuses it together with any of the transmitfrom attributes.
    EXPECT_TRUE(arp.mTransmitFromCC);
    EXPECT_FALSE(arp.mTransmitFromRPN);
    EXPECT_FALSE(arp.mTransmitFromOther);
    EXPECT_TRUE(arp.mAsync);
    // The whole mask is compared, 1 + 512 = 513, so an extra bit from either <flags> node would
    // fail the test as much as a missing one.
    EXPECT_EQ(orvex.mFlags, (1u << 0) | (1u << 9));

    // send_current_values, rpn and nrpn read no version: they get 1.
    const ControllerDefinition replay = ReadOrvex("<action type=\"send_current_values\" init=\"1\"/>"
                                                  "<action type=\"rpn\" version=\"9\" param=\"Volume\" itemid=\"1\"/>");
    // A set_value without a version, or with one above 3, is refused. Here the missing version and
    // the "9" both pass, because the attribute is not looked at for these types.
    EXPECT_EQ(replay.mInitActions.at(0).mVersion, 1);
    EXPECT_EQ(replay.mParamActions.at(1).mVersion, 1);

    // senddiscreteval stores the parameter's number of value names.
    EXPECT_EQ(ReadOrvex("<action type=\"set_value\" version=\"1\" param=\"Mode\" itemid=\"1\" senddiscreteval=\"1\"/>")
                  .mParamActions.at(3)
                  .mDiscreteValueCount,
              4);
}

TEST(ControllerDefinitionReader, StandaloneSettings)
{
    // The open-all-inputs attribute sits on <defaultcontroller>, not on <standalone>, so the
    // reader takes it as a second argument. Both arguments point into the document, so parsing has
    // to finish before the lambda returns and the document is destroyed.
    const auto read = [](const std::string& inStandalone, const std::string& inDefault) {
        std::unique_ptr<XmlDocument> document = ParseXmlString(
            "<rootnode><defaultcontroller name=\"A\" " + inDefault + "/>" + inStandalone + "</rootnode>", false);
        const XmlNode* root = document->GetRoot();
        return ParseStandaloneElement(
            root->first_node("standalone"),
            FindXmlAttribute(root->first_node("defaultcontroller"), "standaloneopenallinputs"));
    };
    const StandaloneSettings settings =
        read("<standalone openalloutputs=\"1\" midiinputs=\",In A,,In B,\" excludedmidioutputs=\"X\"/>",
             "standaloneopenallinputs=\"1\"");
    // True although <standalone> does not mention inputs: the value comes from the default
    // controller's attribute. Output is enabled too, without an enablemidioutput attribute.
    EXPECT_TRUE(settings.mOpenAllInputs);
    EXPECT_TRUE(settings.mOpenAllOutputs);
    EXPECT_TRUE(settings.mEnableMidiOutput);
    // The list is split at commas and empty pieces are dropped, so the leading, doubled and
    // trailing commas add no blank names.
    EXPECT_EQ(settings.mMidiInputs, (std::vector<std::string>{"In A", "In B"}));
    EXPECT_EQ(settings.mExcludedMidiOutputs, (std::vector<std::string>{"X"}));
    // With neither the element nor the attribute present, the reader must not throw, and inputs
    // stay closed.
    EXPECT_FALSE(read("", "").mOpenAllInputs);

    // The explicit std::string is needed because all returns of a lambda without a declared return
    // type must deduce to the same type.
    const auto refusal = [&](const std::string& inStandalone) {
        try
        {
            read(inStandalone, "");
        }
        catch (const std::exception& error)
        {
            return RefusalText(error);
        }
        return std::string("(accepted)");
    };
    // openallinputs is "0" here and still conflicts, so its presence counts, not its value.
    EXPECT_EQ(refusal("<standalone openallports=\"1\" openallinputs=\"0\"/>"),
              "<standalone> node : Can't use both openallports and (openallinputs or openalloutputs)");
    EXPECT_EQ(refusal("<standalone openalloutputs=\"1\" enablemidioutput=\"0\"/>"),
              "<standalone> node : openalloutputs=\"1\" and enablemidioutput=\"0\" are incompatible.");
}
