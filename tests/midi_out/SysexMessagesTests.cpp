// The bytes every SysEx handler sends, and the data-byte rule: nothing at or
// above 0x80 ever goes between F0 and F7.
#include "Midi/SysexMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Vorlake::WrapperLib;

namespace
{

// Stands in for the real SysEx output and keeps messages as hex text, so an expected byte string
// can be compared directly. Nothing here clears the lists, so a Recorder used for several calls
// accumulates; most checks therefore take a fresh one.
class Recorder final : public ISysexOutput
{
public:
    void Send(const SysexBytes& inMessage) override { mMessages.push_back(FormatSysexBytes(inMessage)); }
    void Log(int inLevel, const std::string& inText) override
    {
        mLines.push_back(std::to_string(inLevel) + " " + inText);
    }
    // Counts every call under its key but writes a line only for the first. A test can thus tell a
    // handler that reported twice and was silenced (count 2, one line) from one that reported
    // once.
    void LogOnce(const std::string& inKey, const std::string& inText) override
    {
        if (++mOnce[inKey] == 1)
            mLines.push_back("once " + inText);
    }
    std::vector<std::string> mMessages;
    std::vector<std::string> mLines;
    std::map<std::string, int> mOnce;
};

// An item id of -1 stands for no item; group tests leave it so and fill mItems instead. The
// parameter id is fixed at 1.
ControllerAction Action(std::int64_t inType, int inVersion, std::int32_t inItem = -1)
{
    ControllerAction action;
    action.mType = inType;
    action.mVersion = inVersion;
    action.mItemId = inItem;
    action.mParamId = 1;
    return action;
}

// Calls the handler straight from the table, with no check for a null entry, so the type and
// version must name a filled slot. Versions count from 1 and the table from 0, hence the minus
// one. The result is everything the recorder holds, including messages from earlier calls. The two
// patch ids differ by default, so the expected bytes show which one a handler used: 10 for
// set_value, 11 for set_led.
std::vector<std::string> Handle(const ControllerAction& inAction, float inValue, Recorder& ioRecorder,
                                std::int32_t inPatchSet = 0x10, std::int32_t inPatchGlobal = 0x11)
{
    SysexContext context{inPatchSet, inPatchGlobal, "Orvex", true, &ioRecorder};
    const SysexValue value = SysexValue::OfFloat(inValue);
    kSysexActionHandlers[inAction.mType][inAction.mVersion - 1](context, inAction, value);
    return ioRecorder.mMessages;
}

std::vector<std::string> Handle(const ControllerAction& inAction, float inValue)
{
    Recorder recorder;
    return Handle(inAction, inValue, recorder);
}

// Passes the text with its length, so NUL bytes inside it reach the handler. The two patch ids are
// fixed here, unlike in Handle.
std::vector<std::string> HandleText(const ControllerAction& inAction, const std::string& inText, Recorder& ioRecorder)
{
    SysexContext context{0x10, 0x11, "Orvex", true, &ioRecorder};
    const SysexValue value = SysexValue::OfBytes(reinterpret_cast<const std::uint8_t*>(inText.data()), inText.size());
    kSysexActionHandlers[inAction.mType][inAction.mVersion - 1](context, inAction, value);
    return ioRecorder.mMessages;
}

using Messages = std::vector<std::string>;

} // namespace

TEST(SysexMessages, OneItemMessagesOfEveryHandler)
{
    struct Case
    {
        const char* mName;
        ControllerAction mAction;
        float mValue;
        std::string mBytes;
    };
    // With an on value set, the value's size does not scale the byte: 0.1 still sends 100, which
    // is 64 in hex.
    ControllerAction onValue = Action(kActionSetValue, 2, 3);
    onValue.mOnValue = 100;
    ControllerAction steps = Action(kActionSetValue, 1, 3);
    steps.mDiscreteValueCount = 4;
    // A negative step count must still give a valid data byte; the expected value is 0.
    ControllerAction negativeSteps = Action(kActionSetValue, 1, 3);
    negativeSteps.mDiscreteValueCount = -2;
    ControllerAction subCommand = Action(kActionSetValueWide, 2, 9);
    // 0x105 does not fit one byte; the message is expected to carry only 05.
    subCommand.mSubCommandId = 0x105;
    ControllerAction connect = Action(kActionConnect, 3, 4);
    connect.mSubCommandId = 2;
    ControllerAction property = Action(kActionSetProperty, 3, 4);
    property.mSubCommandId = 1;
    property.mIndex = 6;
    ControllerAction soft = Action(kActionSoftConnect, 3);
    soft.mSubCommandId = 5;
    // Scaled values round to nearest: 0.5 * 127 = 63.5 goes out as 40 hex (64), and 0.25 * 127 =
    // 31.75 as 20 hex (32). Fourteen-bit values go high seven bits first: 0.5 gives 8192, sent as
    // 40 00. Item 200 in version 1 loses its top bit, C8 becoming 48.
    const std::vector<Case> cases = {
        {"set_value v1 0.5", Action(kActionSetValue, 1, 5), 0.5f, "f0 00 20 6b 02 02 03 05 40 f7 "},
        {"set_value v1 1.0", Action(kActionSetValue, 1, 5), 1.0f, "f0 00 20 6b 02 02 03 05 7f f7 "},
        {"set_value v1 item 200 masked", Action(kActionSetValue, 1, 200), 0.0f, "f0 00 20 6b 02 02 03 48 00 f7 "},
        {"set_value v1 steps", steps, 1.0f, "f0 00 20 6b 02 02 03 03 03 f7 "},
        {"set_value v1 negative steps", negativeSteps, 0.9f, "f0 00 20 6b 02 02 03 03 00 f7 "},
        {"set_value v2 sc0 00", Action(kActionSetValue, 2, 7), 0.25f, "f0 00 20 6b 7f 42 02 10 00 07 20 f7 "},
        {"set_value v2 onvalue", onValue, 0.1f, "f0 00 20 6b 7f 42 02 10 00 03 64 f7 "},
        {"set_led v1 at 0.5 is off", Action(kActionSetLed, 1, 2), 0.5f, "f0 00 20 6b 02 08 03 02 00 f7 "},
        {"set_led v2 on", Action(kActionSetLed, 2, 2), 0.6f, "f0 00 20 6b 7f 42 02 11 10 02 7f f7 "},
        {"set_led_color v2", Action(kActionSetLedColor, 2, 2), 1.0f, "f0 00 20 6b 7f 42 02 11 11 02 7f f7 "},
        {"set_value_wide v2 1.0", Action(kActionSetValueWide, 2, 9), 1.0f, "f0 00 20 6b 7f 42 0a 10 00 09 7f 7f f7 "},
        {"set_value_wide v2 sc low 8 bits", subCommand, 0.0f, "f0 00 20 6b 7f 42 0a 10 05 09 00 00 f7 "},
        {"connect v3", connect, 0.0f, "f0 00 20 6b 7f 42 00 11 02 04 f7 "},
        {"set_property v3", property, 0.5f, "f0 00 20 6b 7f 42 00 10 01 04 06 40 00 f7 "},
        {"soft_connect v3 1.0", soft, 1.0f, "f0 00 20 6b 7f 42 00 11 05 01 f7 "},
        {"soft_connect v3 0.9", soft, 0.9f, "f0 00 20 6b 7f 42 00 11 05 00 f7 "},
        {"soft_connect v3 -0.5 is its integer part", soft, -0.5f, "f0 00 20 6b 7f 42 00 11 05 00 f7 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Handle(c.mAction, c.mValue), Messages{c.mBytes}) << c.mName;
}

TEST(SysexMessages, ItemGroups)
{
    ControllerAction group = Action(kActionSetValue, 1);
    group.mItems = {3, 0, 5};
    // 0.4 selects position 1, the "all off" entry: zeros to 3 and 5 only.
    EXPECT_EQ(Handle(group, 0.4f), (Messages{"f0 00 20 6b 02 02 03 03 00 f7 ", "f0 00 20 6b 02 02 03 05 00 f7 "}));

    ControllerAction on = Action(kActionSetValue, 2);
    on.mItems = {3, 5};
    on.mOnValue = 100;
    Recorder recorder;
    // 0.9 selects the second entry, item 5. All items are zeroed first and the on value comes
    // last; in the other order the zero would switch the chosen item off again.
    EXPECT_EQ(Handle(on, 0.9f, recorder),
              (Messages{"f0 00 20 6b 7f 42 02 10 00 03 00 f7 ", "f0 00 20 6b 7f 42 02 10 00 05 00 f7 ",
                        "f0 00 20 6b 7f 42 02 10 00 05 64 f7 "}));
    EXPECT_EQ(recorder.mLines, (std::vector<std::string>{"0 SetValue: set itemids [3,5] values to 0.",
                                                         "0 SetValue: set itemid 5 value to 100"}));

    ControllerAction wide = Action(kActionSetValueWide, 2);
    wide.mItems = {1, 2};
    // Only the last message is checked, the one for the selected item. Without an on value it
    // carries 127 as the pair 00 7f, not the 7f 7f that a single item gets at 1.0.
    EXPECT_EQ(Handle(wide, 0.0f).back(), "f0 00 20 6b 7f 42 0a 10 00 01 00 7f f7 ");

    ControllerAction multiple = Action(kActionSetValue, 2);
    multiple.mItems = {1, 2};
    multiple.mUseMultipleItems = true;
    Recorder refused;
    EXPECT_TRUE(Handle(multiple, 0.5f, refused).empty());
    EXPECT_EQ(refused.mLines, (std::vector<std::string>{"4 SetValue: mUseMultipleItems support not implemented."}));

    ControllerAction colours = Action(kActionSetLedColor, 2);
    colours.mItems = {0, 4};
    colours.mOnValue = 9;
    // The 0 entry gets no message, while item 4 receives the on value 9 although the value is 0.0.
    EXPECT_EQ(Handle(colours, 0.0f), Messages{"f0 00 20 6b 7f 42 02 11 11 04 09 f7 "});

    ControllerAction property = Action(kActionSetProperty, 3);
    property.mItems = {0, 4};
    property.mUseMultipleItems = true;
    property.mSubCommandId = 1;
    // With mUseMultipleItems, set_property addresses every entry, and here 0 is an ordinary item
    // id that gets its own message.
    EXPECT_EQ(Handle(property, 0.0f),
              (Messages{"f0 00 20 6b 7f 42 00 10 01 00 00 00 00 f7 ", "f0 00 20 6b 7f 42 00 10 01 04 00 00 00 f7 "}));
}

TEST(SysexMessages, TextsAndColourStrings)
{
    ControllerAction lcd = Action(kActionLcd, 2);
    Recorder recorder;
    const Messages long120 = HandleText(lcd, std::string(120, 'a'), recorder);
    ASSERT_EQ(long120.size(), 1u);
    // The formatter writes three characters per byte, so this is the byte count. Nine bytes
    // precede the text and F7 follows it, which leaves 99 of the 120 characters: longer text is
    // cut, not refused.
    EXPECT_EQ(long120[0].size() / 3, 109u);
    Recorder nul;
    EXPECT_TRUE(HandleText(lcd, std::string(1, '\0'), nul).empty());
    Recorder second;
    // The explicit length of 9 keeps the leading NUL, where a plain literal would end at once. A
    // NUL in front does not suppress the text after it, while a lone NUL sends nothing.
    EXPECT_EQ(HandleText(lcd, std::string("\0Line two", 9), second).size(), 1u);
    Recorder number;
    EXPECT_TRUE(Handle(lcd, 0.5f, number).empty());
    // Bytes of 80 and more: one "?" per UTF-8 character.
    Recorder accents;
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of "cho" is one.
    EXPECT_EQ(HandleText(lcd,
                         "\xC3\x89"
                         "cho",
                         accents),
              Messages{"f0 00 20 6b 7f 42 04 11 60 3f 63 68 6f f7 "});

    ControllerAction v3 = Action(kActionLcd, 3);
    v3.mSubCommandId = 0x85;
    Recorder masked;
    // Version 3 masks where version 2 substitutes: 81 becomes 01 rather than a question mark, and
    // sub-command 85 becomes 05.
    EXPECT_EQ(HandleText(v3,
                         "\x81"
                         "A",
                         masked),
              Messages{"f0 00 20 6b 7f 42 00 11 05 01 41 f7 "});

    ControllerAction colour = Action(kActionSetLedColorString, 3, 2);
    // The value picks the entry: 0.0 the first, 1.0 the second. The number after the comma becomes
    // the last data byte, 0 when absent. Colour components shrink to seven bits, FF to 7f and 40
    // to 20; the zero blue of FF8000 is expected as 01.
    colour.mValues = {"404040", "FF8000,5"};
    EXPECT_EQ(Handle(colour, 1.0f), Messages{"f0 00 20 6b 7f 42 00 11 03 02 7f 40 01 05 f7 "});
    EXPECT_EQ(Handle(colour, 0.0f), Messages{"f0 00 20 6b 7f 42 00 11 03 02 20 20 20 00 f7 "});
    ControllerAction badCount = colour;
    badCount.mValues = {"FF8000,many"};
    Recorder logged;
    // An unreadable count does not stop the message: the colour is still sent with count 0, and
    // the problem is logged.
    EXPECT_EQ(Handle(badCount, 0.0f, logged), Messages{"f0 00 20 6b 7f 42 00 11 03 02 7f 40 01 00 f7 "});
    ASSERT_FALSE(logged.mLines.empty());
    EXPECT_NE(logged.mLines.back().find("has no number after its comma"), std::string::npos);

    ControllerAction v2 = Action(kActionSetLedColorString, 2, 2);
    // Version 2 takes three raw bytes instead of hex digits, so the length must be given to get
    // past the 00. FF arrives as 3f.
    v2.mValues = {std::string("\xFF\x00\x10", 3)};
    EXPECT_EQ(Handle(v2, 0.0f), Messages{"f0 00 20 6b 7f 42 04 11 10 02 3f 00 10 f7 "});
    ControllerAction noTexts = Action(kActionSetLedColorString, 2, 2);
    EXPECT_TRUE(Handle(noTexts, 0.0f).empty());
}

TEST(SysexMessages, FieldsThatDoNotFitADataByteSendNothingAndLogOnce)
{
    Recorder recorder;
    const ControllerAction item200 = Action(kActionSetValue, 2, 200);
    EXPECT_TRUE(Handle(item200, 0.5f, recorder).empty());
    EXPECT_TRUE(Handle(item200, 0.7f, recorder).empty());
    ASSERT_EQ(recorder.mOnce.size(), 1u);
    // Both refusals reach LogOnce under one key although their values differ, so a moving control
    // cannot flood the log.
    EXPECT_EQ(recorder.mOnce.begin()->second, 2);
    EXPECT_EQ(std::count_if(recorder.mLines.begin(), recorder.mLines.end(),
                            [](const std::string& inLine) {
                                // Searching backwards from position 0 can match only at the start,
                                // which makes this a prefix test.
                                return inLine.rfind("once Orvex: set_value v2: item id 200 does not fit", 0) == 0;
                            }),
              1);

    // A patch id of 0x80 refuses every v2 value message, a count of 200 a v3 colour.
    Recorder patch;
    EXPECT_TRUE(Handle(Action(kActionSetLed, 2, 1), 1.0f, patch, 0x10, 0x80).empty());
    ControllerAction colour = Action(kActionSetLedColorString, 3, 2);
    colour.mValues = {"FFFFFF,200"};
    EXPECT_TRUE(Handle(colour, 0.0f).empty());
    // A connect without item id has nothing to address.
    EXPECT_TRUE(Handle(Action(kActionConnect, 3), 0.0f).empty());
}

TEST(SysexMessages, ValueDerivationsAndTable)
{
    EXPECT_EQ(SysexValue7(1.0f), 127);
    EXPECT_EQ(SysexValue14(1.0f), 16383);
    EXPECT_EQ(SysexStepValue(1.0f, 4), 3);
    EXPECT_EQ(SysexValue7(-3.0f), 0);
    // The clamp has to come before the conversion to an integer, since converting a float outside
    // the integer's range is undefined.
    EXPECT_EQ(SysexValue7(1e30f), 127);
    EXPECT_EQ(SysexListIndex(0.4f, 3), 1u);
    // Rows with no version at all: only send_current_values, the manager's own.
    for (int type = 0; type < kActionTypeCount; ++type)
    {
        bool any = false;
        for (int version = 0; version < kProtocolVersionCount; ++version)
            any = any || kSysexActionHandlers[type][version] != nullptr;
        // Handle would call a null pointer for a type whose row is empty, so a new action type
        // needs at least one handler or its own exception here.
        EXPECT_EQ(any, type != kActionSendCurrentValues) << ControllerActionTypeName(type);
    }
    // rpn and nrpn stay muted.
    EXPECT_TRUE(Handle(Action(kActionRpn, 1, 1), 1.0f).empty());
}
