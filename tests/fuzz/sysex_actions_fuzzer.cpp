// libFuzzer target of the controllers' SysEx handlers: an action with any
// fields and any value, run through every handler of the table, sends only
// complete messages (F0 ... F7) whose data bytes are all below 0x80.
#include "wrapperlib/src/Midi/SysexMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Vorlake::WrapperLib;

namespace
{

// Stands in for the real output, so the checks run inside a handler's own call; a handler that
// sends nothing passes.
class CheckingOutput final : public ISysexOutput
{
public:
    void Send(const SysexBytes& inMessage) override
    {
        // The size is tested first because front() and back() are undefined on an empty message.
        if (inMessage.size() < 2 || inMessage.front() != 0xF0 || inMessage.back() != 0xF7)
            std::abort();
        // Skips the two framing bytes, which are above 0x7F themselves; F0 F7 alone has no data
        // bytes and passes.
        for (std::size_t i = 1; i + 1 < inMessage.size(); ++i)
            if (inMessage[i] >= 0x80)
                std::abort();
    }
    void Log(int, const std::string&) override {}
    void LogOnce(const std::string&, const std::string&) override {}
};

// Reads the input front to back; zeros once it runs out.
struct Reader
{
    const std::uint8_t* mData;
    std::size_t mSize;
    template <typename T>
    T Take()
    {
        // Zeroed first, so a short tail fills only the leading bytes: with one byte 05 left, a
        // four-byte take copies 05 and keeps three zeros.
        T value{};
        const std::size_t n = mSize < sizeof(T) ? mSize : sizeof(T);
        std::memcpy(&value, mData, n);
        // Moves by the bytes copied, not by sizeof(T), so the pointer stops at the end and mSize
        // cannot wrap below zero.
        mData += n;
        mSize -= n;
        return value;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    // The order and widths of the takes are the input format: changing one gives saved inputs
    // another meaning.
    Reader in{inData, inSize};
    ControllerAction action;
    action.mItemId = in.Take<std::int32_t>();
    action.mSubCommandId = in.Take<std::int32_t>();
    action.mOnValue = in.Take<std::int8_t>();
    action.mDiscreteValueCount = in.Take<std::int8_t>();
    action.mIndex = in.Take<std::uint8_t>();
    action.mUseMultipleItems = (in.Take<std::uint8_t>() & 1) != 0;
    const std::uint8_t itemCount = in.Take<std::uint8_t>() % 8;
    for (std::uint8_t i = 0; i < itemCount; ++i)
        action.mItems.push_back(in.Take<std::int16_t>());
    const std::uint8_t valueCount = in.Take<std::uint8_t>() % 4;
    for (std::uint8_t i = 0; i < valueCount; ++i)
    {
        // 0 to 23 characters, zero bytes and bytes from 0x80 up included; a length byte of 30
        // gives 6.
        const std::uint8_t length = in.Take<std::uint8_t>() % 24;
        std::string text;
        for (std::uint8_t j = 0; j < length; ++j)
            text += static_cast<char>(in.Take<std::uint8_t>());
        action.mValues.push_back(text);
    }
    const std::int32_t patchSet = in.Take<std::int32_t>();
    const std::int32_t patchGlobal = in.Take<std::int32_t>();
    const float number = in.Take<float>();
    const bool bytes = (in.Take<std::uint8_t>() & 1) != 0;

    CheckingOutput output;
    SysexContext context{patchSet, patchGlobal, "Fuzz", true, &output};
    // Built after the last take, so the byte form holds just what is left of the input, possibly
    // nothing. The float comes from raw bits and may be NaN or infinite.
    const SysexValue value = bytes ? SysexValue::OfBytes(in.mData, in.mSize) : SysexValue::OfFloat(number);
    // Versions count from 1 and table columns from 0, so version 1 is column 0; null entries are
    // skipped.
    for (int type = 0; type < kActionTypeCount; ++type)
        for (int version = 1; version <= kProtocolVersionCount; ++version)
            if (const SysexActionHandler handler = kSysexActionHandlers[type][version - 1])
            {
                // Set from the table position, not the input, so the action agrees with the
                // handler it is given to.
                action.mType = type;
                action.mVersion = version;
                handler(context, action, value);
            }
    return 0;
}
