// The SysEx messages of the controllers (manufacturer bytes 00 20 6B): one
// handler per action type and protocol version turns an action and a value
// into complete messages (F0 to F7) and hands each to an output.
#pragma once

#include "ControllerDefinition.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

using SysexBytes = std::vector<std::uint8_t>;

// What a handler reads of a parameter value: its number (0 for a byte value,
// whose reading has already been reported) and its bytes (a float's own four).
struct SysexValue
{
    bool mIsFloat = true;
    float mFloat = 0.0f;
    const std::uint8_t* mBytes = nullptr;
    std::size_t mSize = 0;

    static SysexValue OfFloat(const float& inValue)
    {
        return {true, inValue, reinterpret_cast<const std::uint8_t*>(&inValue), sizeof(float)};
    }
    static SysexValue OfBytes(const std::uint8_t* inBytes, std::size_t inSize)
    {
        return {false, 0.0f, inBytes, inSize};
    }
};

// Where the handlers' messages and log lines go.
class ISysexOutput
{
public:
    virtual ~ISysexOutput() = default;
    virtual void Send(const SysexBytes& inMessage) = 0;
    // Levels are those of CLog (debug 0, info 1, error 4), category "midi".
    virtual void Log(int inLevel, const std::string& inText) = 0;
    // A refusal that repeats on every change: logged once per key.
    virtual void LogOnce(const std::string& inKey, const std::string& inText) = 0;
};

// What a handler reads of the manager.
struct SysexContext
{
    std::int32_t mPatchIdSetValues = 0;
    std::int32_t mPatchIdGlobal = 0;
    std::string mControllerName;
    bool mRpnOutputMuted = true;
    ISysexOutput* mOutput = nullptr;
};

using SysexActionHandler = void (*)(SysexContext& ioContext, const ControllerAction& inAction,
                                    const SysexValue& inValue);

// Row: action type, column: protocol version - 1; null where the version has
// no message for the type (send_current_values is the manager's own).
extern const SysexActionHandler kSysexActionHandlers[kActionTypeCount][kProtocolVersionCount];

// The value derivations the handlers share (f in 0..1 normally).
int SysexValue7(float inValue);
int SysexValue14(float inValue);
int SysexStepValue(float inValue, std::int32_t inCount);
std::size_t SysexListIndex(float inValue, std::size_t inCount);

// F0 00 20 6B 7F 42 04, patch id, command, the item id when not -1, the
// bytes (at most 99 counted from the item id on), F7.
SysexBytes BuildSysexTextMessage(std::uint8_t inCommand, const std::string& inBytes, std::int32_t inPatchId,
                                 std::int32_t inItemId);
// F0 00 20 6B 7F 42 00, patch id & 7F, command & 7F.
SysexBytes BuildSysexV3Header(std::int32_t inPatchId, std::uint8_t inCommand);
// The header, every byte & 7F, F7.
SysexBytes BuildSysexV3Message(std::int32_t inPatchId, std::uint8_t inCommand, const std::uint8_t* inBytes,
                               std::size_t inSize);

// Each byte as two lower-case hex digits followed by one blank.
std::string FormatSysexBytes(const std::uint8_t* inBytes, std::size_t inSize);
inline std::string FormatSysexBytes(const SysexBytes& inBytes)
{
    return FormatSysexBytes(inBytes.data(), inBytes.size());
}

// Text for a SysEx frame: every UTF-8 character with a byte of 80 or more
// (and every stray such byte) becomes "?". The frame carries the text's bytes
// as they are, and a byte of 80 or more is a status byte to every receiver:
// an accented preset name would end the frame there, the keyboard would drop
// the message and read the rest of the name as other MIDI messages.
std::string SevenBitText(const std::uint8_t* inBytes, std::size_t inSize);

} // namespace Vorlake::WrapperLib
