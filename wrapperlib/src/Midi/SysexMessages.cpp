/*
 * Turns a controller action and its current value into MIDI SysEx frames and sends them through
 * the output held by the context. The table kSysexActionHandlers gives the handler for an action
 * type and a protocol version; a handler works out which items to address and scales the float
 * value to a small integer, then builds one frame per item. Data bytes must stay below 0x80, and
 * this is kept in two ways: DataBytes refuses a message with a field that does not fit, while
 * other paths mask the byte to seven bits or replace it. The handlers keep no state between calls:
 * patch ids, the controller name and the output come from the context.
 */
#include "SysexMessages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace Vorlake::WrapperLib
{

namespace
{

constexpr int kDebug = 0;
constexpr int kInfo = 1;
constexpr int kError = 4;

// Stream formatting keeps the log short: 0.5 gives "0.5", where std::to_string would give
// "0.500000".
std::string FloatText(float inValue)
{
    std::ostringstream stream;
    stream << inValue;
    return stream.str();
}

// Joins the ids for a log line: 3, 0, 7 gives "3,0,7", and an empty list gives an empty string.
// Zero entries are listed here even where the sending loop skips them.
std::string IdList(const std::vector<std::int32_t>& inItems)
{
    std::string text;
    for (std::size_t i = 0; i < inItems.size(); ++i)
        text += (i == 0 ? "" : ",") + std::to_string(inItems[i]);
    return text;
}

// A data byte that is written as it is: a value outside 0..127 would end or
// corrupt the frame, so the message is not sent and the refusal logged once.
class DataBytes
{
public:
    DataBytes(SysexContext& ioContext, const ControllerAction& inAction) : mContext(ioContext), mAction(inAction) {}

    // Returns the byte, or logs the refusal, marks the whole message as failed and returns
    // nullopt. It does not stop at the first bad field: the remaining fields of the frame are
    // still checked, so each bad one gets its own log call.
    std::optional<std::uint8_t> operator()(const char* inField, std::int64_t inValue)
    {
        if (inValue >= 0 && inValue <= 0x7F)
            return static_cast<std::uint8_t>(inValue);
        const std::string type(ControllerActionTypeName(mAction.mType));
        // The field name and the value are both part of the key, so another bad value in the same
        // field is reported separately.
        const std::string key =
            mContext.mControllerName + '\n' + type + '\n' + inField + '\n' + std::to_string(inValue);
        mContext.mOutput->LogOnce(
            key, mContext.mControllerName + ": " + type + " v" + std::to_string(mAction.mVersion) + ": " + inField +
                     " " + std::to_string(inValue) + " does not fit in a MIDI data byte (0..127): message not sent.");
        mFailed = true;
        return std::nullopt;
    }
    bool Failed() const { return mFailed; }

private:
    SysexContext& mContext;
    const ControllerAction& mAction;
    // Once set it is never cleared, so one object serves one message. The handlers create a new
    // one for each item, and a refused item therefore does not hold back the next.
    bool mFailed = false;
};

// Keeps the low eight bits, not seven, so that DataBytes can still refuse the result: an id of -1
// becomes 255 and is rejected, and so is 200. Larger numbers wrap first: 300 becomes 44, which
// passes.
std::uint8_t Low8(std::int32_t inValue)
{
    return static_cast<std::uint8_t>(inValue & 0xFF);
}

// Sends the bytes of a message whose checked fields all fit.
void SendChecked(SysexContext& ioContext, DataBytes& inBytes,
                 std::initializer_list<std::optional<std::uint8_t>> inFrame)
{
    // The frame's fields are evaluated before this body runs, and inBytes is a reference, so
    // Failed() already covers all of them here. The test must come before the loop, which
    // dereferences each optional without looking.
    if (inBytes.Failed())
        return;
    SysexBytes message;
    message.reserve(inFrame.size());
    for (const std::optional<std::uint8_t>& byte : inFrame)
        message.push_back(*byte);
    ioContext.mOutput->Send(message);
}

// The first rule that applies wins: a fixed on value (0 counts as set) ignores inValue, then a
// step count gives a step number, and only then is the full range used. With 4 steps and no on
// value, 0.5 gives step 2; with neither, it gives 64, or 8192 when wide.
int PlainValue(const ControllerAction& inAction, float inValue, bool inWide)
{
    if (inAction.mOnValue >= 0)
        return inAction.mOnValue;
    if (inAction.mDiscreteValueCount != 0)
        return SysexStepValue(inValue, inAction.mDiscreteValueCount);
    return inWide ? SysexValue14(inValue) : SysexValue7(inValue);
}

// A negative on value means none is configured, and the highest data byte, 127, is used.
int OnValue(const ControllerAction& inAction)
{
    return inAction.mOnValue >= 0 ? inAction.mOnValue : 127;
}

// The comparison is strict: 0.5 itself is still off.
int LedValue(const ControllerAction& inAction, float inValue)
{
    return inValue > 0.5f ? OnValue(inAction) : 0;
}

// A negative sub-command id is sent as 0 here. The V3 handlers that pass the id through Low8 and
// DataBytes behave differently: there -1 becomes 255 and the message is refused.
std::int32_t Sc0(const ControllerAction& inAction)
{
    return inAction.mSubCommandId < 0 ? 0 : Low8(inAction.mSubCommandId);
}

// The group procedure of the value and LED handlers: every item off, then the
// selected one (when it is not the "all off" entry) on.
struct GroupLines
{
    // These pieces only word the log lines; they have no effect on what is sent.
    const char* mGroupPrefix;
    const char* mGroupSuffix;
    const char* mSelectedPrefix;
    const char* mSelectedMiddle;
};

// Works like a radio group. With items 0, 10, 11 and value 0.5 the index is 1 (3 * 0.5 = 1.5,
// truncated): 10 and 11 are sent 0, then 10 is sent the on value. At value 0 the entry 0 is
// selected, so both items stay off.
template <typename SendItem>
void SendItemGroup(SysexContext& ioContext, const ControllerAction& inAction, float inValue, const GroupLines& inLines,
                   SendItem inSendItem)
{
    // An empty list has no entry for the index taken below.
    if (inAction.mItems.empty())
        return;
    const std::size_t selected = SysexListIndex(inValue, inAction.mItems.size());
    ioContext.mOutput->Log(kDebug, inLines.mGroupPrefix + IdList(inAction.mItems) + inLines.mGroupSuffix);
    // The off messages go out before the on message, and they include the selected item. In the
    // opposite order the selected item would end up off.
    for (const std::int32_t id : inAction.mItems)
        if (id != 0)
            inSendItem(id, 0);
    const std::int32_t on = inAction.mItems[selected];
    if (on != 0)
    {
        ioContext.mOutput->Log(kDebug, inLines.mSelectedPrefix + std::to_string(on) + inLines.mSelectedMiddle +
                                           std::to_string(OnValue(inAction)));
        inSendItem(on, OnValue(inAction));
    }
}

constexpr GroupLines kValueLines{"SetValue: set itemids [", "] values to 0.", "SetValue: set itemid ", " value to "};
constexpr GroupLines kLedLines{"SetLed: set itemids [", "] LEDs to 0.", "SetLed: set itemid ", " LED to "};
constexpr GroupLines kWideLines{"SetValueWide: set itemids [", "] values to 0.", "SetValueWide: set itemid ",
                                " value to "};

// One item (the action's item id) or the item group; inName and inValueWord
// shape the single-item line, inMultipleRefused names the handler that
// refuses multiple-item lists.
template <typename SendItem>
void SendOneOrGroup(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue,
                    int inValueSent, const char* inName, const char* inValueWord, bool inMultipleRefused,
                    const GroupLines& inLines, SendItem inSendItem)
{
    // A single item id takes precedence over the list, and -1 means there is none. An id of 0 is
    // sent here, whereas in a list 0 is the "all off" entry and gets no message.
    if (inAction.mItemId != -1)
    {
        ioContext.mOutput->Log(kDebug, std::string(inName) + ": itemid " + std::to_string(inAction.mItemId) +
                                           inValueWord + std::to_string(inValueSent) +
                                           " (float val: " + FloatText(inValue.mFloat) + ")");
        inSendItem(inAction.mItemId, inValueSent);
        return;
    }
    if (inAction.mItems.empty())
        return;
    if (inMultipleRefused && inAction.mUseMultipleItems)
    {
        ioContext.mOutput->Log(kError, std::string(inName) + ": mUseMultipleItems support not implemented.");
        return;
    }
    // inValueSent is not passed on: a group sends only 0 and the on value, and uses the float just
    // to select the entry.
    SendItemGroup(ioContext, inAction, inValue.mFloat, inLines, inSendItem);
}

void SetValue(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue, bool inV2)
{
    // Version 2 checks its ids and value and refuses the message if one does not fit. Version 1
    // masks them to seven bits, so its check never fails: an on value of 200 goes out as 72 in
    // version 1 and is refused in version 2.
    const auto sendItem = [&](std::int32_t inId, int inSent) {
        DataBytes bytes(ioContext, inAction);
        if (inV2)
            SendChecked(ioContext, bytes,
                        {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, bytes("patch id", Low8(ioContext.mPatchIdSetValues)),
                         bytes("sub-command id", Sc0(inAction)), bytes("item id", Low8(inId)), bytes("value", inSent),
                         0xF7});
        else
            SendChecked(ioContext, bytes,
                        {0xF0, 0x00, 0x20, 0x6B, 0x02, 0x02, 0x03, static_cast<std::uint8_t>(inId & 0x7F),
                         static_cast<std::uint8_t>(inSent & 0x7F), 0xF7});
    };
    SendOneOrGroup(ioContext, inAction, inValue, PlainValue(inAction, inValue.mFloat, false), "SetValue", ", value ",
                   true, kValueLines, sendItem);
}

void SetValueV1(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    SetValue(ioContext, inAction, inValue, false);
}

void SetValueV2(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    SetValue(ioContext, inAction, inValue, true);
}

void SetLed(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue, bool inV2)
{
    // Same split between checked and masked fields as in SetValue, but the version 2 frame carries
    // the global patch id, not the one for setting values, and a fixed 0x10 in place of the
    // sub-command id.
    const auto sendItem = [&](std::int32_t inId, int inSent) {
        DataBytes bytes(ioContext, inAction);
        if (inV2)
            SendChecked(ioContext, bytes,
                        {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, bytes("patch id", Low8(ioContext.mPatchIdGlobal)),
                         0x10, bytes("item id", Low8(inId)), bytes("LED value", inSent), 0xF7});
        else
            SendChecked(ioContext, bytes,
                        {0xF0, 0x00, 0x20, 0x6B, 0x02, 0x08, 0x03, static_cast<std::uint8_t>(inId & 0x7F),
                         static_cast<std::uint8_t>(inSent & 0x7F), 0xF7});
    };
    SendOneOrGroup(ioContext, inAction, inValue, LedValue(inAction, inValue.mFloat), "SetLed", ", LED value ", false,
                   kLedLines, sendItem);
}

void SetLedV1(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    SetLed(ioContext, inAction, inValue, false);
}

void SetLedV2(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    SetLed(ioContext, inAction, inValue, true);
}

// A single item follows the value: the on value above 0.5, otherwise 0. A list is not treated as a
// radio group here: each non-zero item gets the on value whatever the float is.
void SetLedColorV2(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    const auto sendItem = [&](std::int32_t inId, int inColour) {
        DataBytes bytes(ioContext, inAction);
        SendChecked(ioContext, bytes,
                    {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, bytes("patch id", Low8(ioContext.mPatchIdGlobal)), 0x11,
                     bytes("item id", Low8(inId)), bytes("colour", inColour), 0xF7});
    };
    if (inAction.mItemId != -1)
    {
        const int colour = LedValue(inAction, inValue.mFloat);
        ioContext.mOutput->Log(kDebug, "SetLedColor: itemid " + std::to_string(inAction.mItemId) + ", LED color" +
                                           std::to_string(colour) + " (float val: " + FloatText(inValue.mFloat) + ")");
        sendItem(inAction.mItemId, colour);
        return;
    }
    if (inAction.mItems.empty())
        return;
    ioContext.mOutput->Log(kDebug, "SetLed: set itemids [" + IdList(inAction.mItems) + "] LEDs color to " +
                                       std::to_string(OnValue(inAction)));
    for (const std::int32_t id : inAction.mItems)
        if (id != 0)
            sendItem(id, OnValue(inAction));
}

void SetValueWideV2(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    // The value goes out as two data bytes, the upper seven bits first: 8192 becomes 0x40 0x00 and
    // 16383 becomes 0x7F 0x7F. Both halves are masked, so only the patch, sub-command and item ids
    // can cause a refusal.
    const auto sendItem = [&](std::int32_t inId, int inWide) {
        DataBytes bytes(ioContext, inAction);
        SendChecked(ioContext, bytes,
                    {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x0A, bytes("patch id", Low8(ioContext.mPatchIdSetValues)),
                     bytes("sub-command id", Sc0(inAction)), bytes("item id", Low8(inId)),
                     static_cast<std::uint8_t>((inWide >> 7) & 0x7F), static_cast<std::uint8_t>(inWide & 0x7F), 0xF7});
    };
    SendOneOrGroup(ioContext, inAction, inValue, PlainValue(inAction, inValue.mFloat, true), "SetValueWide", ", value ",
                   true, kWideLines, sendItem);
}

void DisplayStringV2(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    const std::string raw(reinterpret_cast<const char*>(inValue.mBytes), inValue.mSize);
    ioContext.mOutput->Log(kDebug, "DisplayString: value " + raw);
    if (inValue.mIsFloat || inValue.mSize == 0)
        return;
    // Line one: up to its first NUL, at most 16 bytes; line two: after it, at
    // most 16 bytes up to and including a line feed.
    std::size_t first = 0;
    while (first < raw.size() && first < 16 && raw[first] != '\0')
        ++first;
    // A NUL that ends line one is skipped; without one, line two starts where line one stopped.
    // "AB", NUL, "CD" gives lengths 2 and 2, and twenty characters without a NUL or line feed give
    // 16 and 4.
    std::size_t secondStart = first < raw.size() && raw[first] == '\0' ? first + 1 : first;
    std::size_t second = 0;
    while (secondStart + second < raw.size() && second < 16)
    {
        ++second;
        if (raw[secondStart + second - 1] == '\n')
            break;
    }
    // The two lengths serve only this test; the frame below carries the text unsplit. As an empty
    // value has already returned, a lone NUL is what gets here with both lengths 0.
    if (first == 0 && second == 0)
        return;
    ioContext.mOutput->Log(kInfo, "[DisplayString] " + raw);
    DataBytes bytes(ioContext, inAction);
    const std::optional<std::uint8_t> patch = bytes("patch id", Low8(ioContext.mPatchIdGlobal));
    if (!patch)
        return;
    // Replacing comes before cutting: each non-ASCII sequence is a single '?' by then, so the
    // limit of 99 bytes cannot split a character.
    const std::string text = SevenBitText(inValue.mBytes, inValue.mSize);
    ioContext.mOutput->Send(BuildSysexTextMessage(0x60, text.substr(0, 99), *patch, -1));
}

// Nothing is refused on this path, because BuildSysexV3Message masks the ids and the payload to
// seven bits. An empty value still produces a frame, made of the header and the end byte.
void DisplayStringV3(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    ioContext.mOutput->Send(
        BuildSysexV3Message(ioContext.mPatchIdGlobal, Low8(inAction.mSubCommandId), inValue.mBytes, inValue.mSize));
}

// Picks the text for the current value, or returns null when the action has no single item or no
// texts. With three texts, 0.5 selects the second. The result points into the action's own list,
// so it must not be used after that list changes.
const std::string* SelectedColourText(SysexContext& ioContext, const ControllerAction& inAction,
                                      const SysexValue& inValue)
{
    if (inAction.mItemId == -1 || inAction.mValues.empty())
        return nullptr;
    const std::string& text = inAction.mValues[SysexListIndex(inValue.mFloat, inAction.mValues.size())];
    ioContext.mOutput->Log(kDebug,
                           "SetLedColorString: itemid " + std::to_string(inAction.mItemId) + ", LED color" + text);
    return &text;
}

void SetLedColorStringV2(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    const std::string* text = SelectedColourText(ioContext, inAction, inValue);
    if (text == nullptr)
        return;
    DataBytes bytes(ioContext, inAction);
    const std::optional<std::uint8_t> patch = bytes("patch id", Low8(ioContext.mPatchIdGlobal));
    // Both ids are checked before the test below, so a message with two bad ids logs both.
    const std::optional<std::uint8_t> item = bytes("item id", Low8(inAction.mItemId));
    if (bytes.Failed())
        return;
    ioContext.mOutput->Send(BuildSysexTextMessage(
        16, SevenBitText(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()), *patch, *item));
}

// The colour part of "RRGGBB,n": hex digits accumulate, anything else is skipped.
std::uint32_t HexColour(std::string_view inText)
{
    // "#FF8000" gives 0xFF8000, as the '#' is skipped. With more than six digits the earlier ones
    // move up past bit 23, and the caller, which reads three channels of eight bits, uses the last
    // six.
    std::uint32_t colour = 0;
    for (const char c : inText)
    {
        // The cast matters: std::isdigit is undefined for a negative char, which a non-ASCII byte
        // can be.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
        if (digit >= 0)
            colour = (colour << 4) | static_cast<std::uint32_t>(digit);
    }
    return colour;
}

// Maps 0..255 to 1..127: 0 gives 1, 128 gives 64 and 255 gives 127. The result always fits a data
// byte, which is why the caller does not check the channels.
std::uint8_t ScaledChannel(std::uint32_t inChannel)
{
    return static_cast<std::uint8_t>(static_cast<float>(inChannel) * 0.49411768f + 1.0f);
}

// Traced for "FF8000,5": the part before the comma gives the channels 127, 64 and 1, the part
// after it gives the count 5, and the frame is the header, item id, three channels, count and end
// byte.
void SetLedColorStringV3(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    const std::string* text = SelectedColourText(ioContext, inAction, inValue);
    if (text == nullptr)
        return;
    const std::size_t comma = text->find(',');
    // Stays 0 when the text has no comma, which is accepted without a log line.
    std::int64_t n = 0;
    if (comma != std::string::npos)
    {
        const std::string count = text->substr(comma + 1);
        char* end = nullptr;
        const long long parsed = std::strtoll(count.c_str(), &end, 10);
        // strtoll leaves end at the start when it finds no number; that is the only way to tell
        // this from a real 0.
        if (end == count.c_str())
            ioContext.mOutput->Log(kError, ioContext.mControllerName + ": set_led_color_string: '" + *text +
                                               "' has no number after its comma: 0 sent.");
        else
            n = parsed & 0xFF;
    }
    // Without a comma the length is npos, so the whole text is read as the colour.
    const std::uint32_t colour = HexColour(std::string_view(*text).substr(0, comma));
    DataBytes bytes(ioContext, inAction);
    // The patch id is masked by the header builder, so only the item id and the count can lead to
    // a refusal. A count of 200 is refused, while 256 has already been reduced to 0.
    SysexBytes message = BuildSysexV3Header(ioContext.mPatchIdGlobal, 0x03);
    const std::optional<std::uint8_t> item = bytes("item id", Low8(inAction.mItemId));
    const std::optional<std::uint8_t> count = bytes("count", n);
    if (bytes.Failed())
        return;
    message.insert(message.end(), {*item, ScaledChannel((colour >> 16) & 0xFF), ScaledChannel((colour >> 8) & 0xFF),
                                   ScaledChannel(colour & 0xFF), *count, 0xF7});
    ioContext.mOutput->Send(message);
}

// The value plays no part. An action without a sub-command or item id holds -1, which Low8 turns
// into 255, so no message is sent.
void ConnectV3(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue&)
{
    DataBytes bytes(ioContext, inAction);
    SendChecked(ioContext, bytes,
                {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, bytes("patch id", Low8(ioContext.mPatchIdGlobal)),
                 bytes("sub-command id", Low8(inAction.mSubCommandId)), bytes("item id", Low8(inAction.mItemId)),
                 0xF7});
}

void SetPropertyV3(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    // The on value is not consulted here, unlike in PlainValue: the property follows the float in
    // steps or over 0..127.
    const int value = inAction.mDiscreteValueCount != 0 ? SysexStepValue(inValue.mFloat, inAction.mDiscreteValueCount)
                                                        : SysexValue7(inValue.mFloat);
    const auto sendItem = [&](std::int32_t inId) {
        DataBytes bytes(ioContext, inAction);
        SendChecked(ioContext, bytes,
                    {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, bytes("patch id", Low8(ioContext.mPatchIdSetValues)),
                     bytes("sub-command id", Low8(inAction.mSubCommandId)), bytes("item id", Low8(inId)),
                     bytes("index", inAction.mIndex), bytes("property value", value), 0x00, 0xF7});
    };
    if (inAction.mItemId != -1)
    {
        sendItem(inAction.mItemId);
        return;
    }
    if (inAction.mItems.empty())
        return;
    if (!inAction.mUseMultipleItems)
    {
        ioContext.mOutput->Log(kError, "SetProperty: Group ids classic behavior not implemented.");
        return;
    }
    // All items get the same value, with no off pass and no selected entry, and an id of 0 is sent
    // like the others.
    for (const std::int32_t id : inAction.mItems)
        sendItem(id);
}

void SoftConnectV3(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    // The range test has to precede the cast, since converting a float that does not fit the
    // integer type is undefined; NaN fails both comparisons and so becomes -1. A value of 5.9
    // sends 5, and 128 is refused by the byte check.
    const float f = inValue.mFloat;
    // The integer part, also of a value just below 0 (0); a value too large
    // for it, or no number, is refused as a byte that does not fit.
    const std::int64_t whole = f > -1e9f && f < 1e9f ? static_cast<std::int64_t>(f) : -1;
    DataBytes bytes(ioContext, inAction);
    SendChecked(ioContext, bytes,
                {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x00, bytes("patch id", Low8(ioContext.mPatchIdGlobal)),
                 bytes("sub-command id", Low8(inAction.mSubCommandId)), bytes("value", whole), 0xF7});
}

// RPN and NRPN output stays muted: nothing unmutes it, and the value is still
// recorded by the dispatcher.
void SendRpnOrNrpn(SysexContext& ioContext, const ControllerAction&, const SysexValue&, bool)
{
    if (ioContext.mRpnOutputMuted)
        return;
}

void SendRpnAction(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    SendRpnOrNrpn(ioContext, inAction, inValue, false);
}

void SendNrpnAction(SysexContext& ioContext, const ControllerAction& inAction, const SysexValue& inValue)
{
    SendRpnOrNrpn(ioContext, inAction, inValue, true);
}

} // namespace

// Rows follow the action type and columns the protocol version, with version 1 at column 0, so the
// position of a row is what ties it to its type. A null entry means that the type has no message
// in that version, and it must be tested for before the call.
const SysexActionHandler kSysexActionHandlers[kActionTypeCount][kProtocolVersionCount] = {
    {SetValueV1, SetValueV2, nullptr},
    {SetLedV1, SetLedV2, nullptr},
    {nullptr, SetLedColorV2, nullptr},
    {nullptr, DisplayStringV2, DisplayStringV3},
    {nullptr, nullptr, nullptr},
    {SendRpnAction, SendRpnAction, SendRpnAction},
    {SendNrpnAction, SendNrpnAction, SendNrpnAction},
    {nullptr, SetValueWideV2, nullptr},
    {nullptr, SetLedColorStringV2, SetLedColorStringV3},
    {nullptr, nullptr, ConnectV3},
    {nullptr, nullptr, SetPropertyV3},
    {nullptr, nullptr, SoftConnectV3},
};

namespace
{
// Truncates to an integer in 0..inMax. The negated comparison also sends NaN to 0, and both limits
// are applied before the cast, which would be undefined for a float outside the int range.
int Scaled(float inValue, float inScale, int inMax)
{
    const float scaled = inScale * inValue;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= static_cast<float>(inMax))
        return inMax;
    return static_cast<int>(scaled);
}
} // namespace

// Cuts 0..1 into 128 equal parts: 0.5 gives 64, and 1.0 would give 128 but is held at 127.
int SysexValue7(float inValue)
{
    return Scaled(inValue, 128.0f, 127);
}

// The same division into 16384 parts: 0.25 gives 4096 and 1.0 gives 16383.
int SysexValue14(float inValue)
{
    return Scaled(inValue, 16384.0f, 16383);
}

// Each step covers an equal share of 0..1: with 4 steps, 0.25 gives 1, 0.74 gives 2, and 0.75 up
// to 1.0 gives 3. A count of 0 or less gives 0.
int SysexStepValue(float inValue, std::int32_t inCount)
{
    return inCount > 0 ? Scaled(inValue, static_cast<float>(inCount), inCount - 1) : 0;
}

// The 0 returned for an empty list is not a usable index, so callers test for an empty list first.
std::size_t SysexListIndex(float inValue, std::size_t inCount)
{
    return inCount == 0
               ? 0
               : static_cast<std::size_t>(Scaled(inValue, static_cast<float>(inCount), static_cast<int>(inCount) - 1));
}

// The patch id, command, item id and text are written without a seven-bit check, so the caller
// must have made them fit, as the version 2 handlers do with DataBytes and SevenBitText.
SysexBytes BuildSysexTextMessage(std::uint8_t inCommand, const std::string& inBytes, std::int32_t inPatchId,
                                 std::int32_t inItemId)
{
    SysexBytes message{0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x04, Low8(inPatchId), inCommand};
    // The item id and the text share 99 bytes, so an item id leaves 98 for the text. A longer text
    // is cut, and the frame never exceeds 109 bytes: nine in front, 99 here and the end byte.
    std::size_t room = 99;
    if (inItemId != -1)
    {
        message.push_back(Low8(inItemId));
        --room;
    }
    message.insert(message.end(), inBytes.begin(),
                   inBytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, inBytes.size())));
    message.push_back(0xF7);
    return message;
}

// Returns an open frame: the caller appends its data and then the closing 0xF7.
SysexBytes BuildSysexV3Header(std::int32_t inPatchId, std::uint8_t inCommand)
{
    // Data bytes of a SysEx frame have their top bit clear: a patch id of 80
    // or more would be a status byte and end the frame there.
    return {0xF0,
            0x00,
            0x20,
            0x6B,
            0x7F,
            0x42,
            0x00,
            static_cast<std::uint8_t>(inPatchId & 0x7F),
            static_cast<std::uint8_t>(inCommand & 0x7F)};
}

SysexBytes BuildSysexV3Message(std::int32_t inPatchId, std::uint8_t inCommand, const std::uint8_t* inBytes,
                               std::size_t inSize)
{
    SysexBytes message = BuildSysexV3Header(inPatchId, inCommand);
    // Masking keeps the length but alters bytes of 0x80 and above: 0xE9 becomes 0x69. Unlike
    // BuildSysexTextMessage, this sets no limit on the length.
    for (std::size_t i = 0; i < inSize; ++i)
        message.push_back(static_cast<std::uint8_t>(inBytes[i] & 0x7F));
    message.push_back(0xF7);
    return message;
}

// Each byte takes three characters, with the space after the last one kept: 0xF0 0x0A gives "f0 0a
// ".
std::string FormatSysexBytes(const std::uint8_t* inBytes, std::size_t inSize)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(inSize * 3);
    for (std::size_t i = 0; i < inSize; ++i)
    {
        text += kDigits[inBytes[i] >> 4];
        text += kDigits[inBytes[i] & 0x0F];
        text += ' ';
    }
    return text;
}

// Makes UTF-8 text fit for data bytes. ASCII, including NUL and line feed, passes unchanged, and a
// multi-byte character becomes one '?': the bytes 0x41 0xC3 0xA9 give "A?". The result is never
// longer than the input.
std::string SevenBitText(const std::uint8_t* inBytes, std::size_t inSize)
{
    std::string text;
    text.reserve(inSize);
    for (std::size_t i = 0; i < inSize;)
    {
        // The index advances here, not in the loop header, because a lead byte may consume further
        // bytes below.
        const std::uint8_t byte = inBytes[i++];
        if (byte < 0x80)
        {
            text += static_cast<char>(byte);
            continue;
        }
        // A lead byte takes its continuation bytes with it.
        if (byte >= 0xC0)
            while (i < inSize && (inBytes[i] & 0xC0) == 0x80)
                ++i;
        // A continuation byte without a lead byte before it also ends up here and gets a '?' of
        // its own.
        text += '?';
    }
    return text;
}

} // namespace Vorlake::WrapperLib
