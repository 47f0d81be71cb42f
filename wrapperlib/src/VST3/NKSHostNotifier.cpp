#include "VST3/NKSHostNotifier.h"

#include "platform/nks/nks.h"
#include "platform/vst2/audioeffect.h"

#include <cstring>
#include <iostream>

namespace Vorlake
{
namespace
{

struct SizeRecord
{
    std::int64_t mSize;
    bool mFlag;
};

template <class T>
std::int64_t Store(void* inPointer, T inValue)
{
    if (inPointer == nullptr)
        return 0;
    std::memcpy(inPointer, &inValue, sizeof inValue);
    return 1;
}

std::int64_t AnswerSize(void* inPointer, std::int64_t inSize, bool inFlag)
{
    // The size is answered even when the host gives nowhere to write it.
    if (inPointer != nullptr)
    {
        const SizeRecord record{inSize, inFlag};
        std::memcpy(inPointer, &record, sizeof record);
    }
    return 1;
}

} // namespace

bool NKSHostNotifier::SetKeyColour(std::uint8_t inKey, std::uint8_t inColour)
{
    const std::uint8_t bytes[2] = {inKey, inColour};
    return SendToHost(kKeyColourMessage, bytes, sizeof bytes);
}

bool NKSHostNotifier::SendKeyPairMessage(std::uint8_t inFirst, std::uint8_t inSecond)
{
    const std::uint8_t bytes[2] = {inFirst, inSecond};
    return SendToHost(kKeyPairMessage, bytes, sizeof bytes);
}

bool NKSHostNotifier::SendSingleByteMessage(std::uint8_t inByte)
{
    return SendToHost(kSingleByteMessage, &inByte, 1);
}

bool NKSHostNotifier::Vst2HostTakesNks() const
{
    if (mEffect == nullptr || mHostCallback == nullptr)
        return false;
    return mHostCallback(mEffect->getAeffect(), audioMasterCanDo, 0, 0, const_cast<char*>(nks::kVendorSpecificCanDo),
                         0.0f) > 0;
}

bool NKSHostNotifier::IsVendorSpecificHost() const
{
    return mEffect != nullptr && mEffect->getEditor() != nullptr && Vst2HostTakesNks();
}

bool NKSHostNotifier::SendToHost(std::uint16_t inNumber, const void* inData, std::int64_t inSize)
{
    if (mHostCallback == nullptr || mEffect == nullptr || !IsVendorSpecificHost())
        return false;
    const std::int32_t code = nks::makeCode(nks::kTagPluginMessage, inNumber);
    return mHostCallback(mEffect->getAeffect(), audioMasterVendorSpecific, code, static_cast<VstIntPtr>(inSize),
                         const_cast<void*>(inData), 0.0f) == 1;
}

std::int64_t NKSHostNotifier::HandleHostQuery(std::int32_t inCode, std::int64_t inValue, void* inPointer)
{
    const std::uint32_t tag = nks::tagOf(inCode);
    const std::uint16_t number = nks::numberOf(inCode);
    if (tag == nks::kTagHostValueRequest)
    {
        switch (number)
        {
            case 12:
                return Store<std::int32_t>(inPointer, 3);
            case 13:
                return Store<std::int32_t>(inPointer, 0);
            case 28:
                return Store<std::uint8_t>(inPointer, 1);
            case 32:
                return Store<std::int64_t>(inPointer, 2);
            default:
                return 0;
        }
    }
    if (tag == nks::kTagHostSizeRequest)
    {
        switch (number)
        {
            case 12:
                return AnswerSize(inPointer, 4, false);
            case 13:
                return AnswerSize(inPointer, 4, true);
            case 22:
            case 28:
                return AnswerSize(inPointer, 1, false);
            case 32:
                return AnswerSize(inPointer, 8, true);
            default:
                return 0;
        }
    }
    if (tag == nks::kTagHostSetValue && inPointer != nullptr)
    {
        if (number == 13 && inValue == 4)
        {
            std::int32_t mode = 0;
            std::memcpy(&mode, inPointer, sizeof mode);
            const char* word = mode == 2 ? "compact" : (mode == 1 ? "big" : "not embedded");
            std::cout << "Set the plugin to " << word << " view" << std::endl;
            return 1;
        }
        if (number == 32 && inValue == 8)
        {
            std::int64_t version = 0;
            std::memcpy(&version, inPointer, sizeof version);
            std::cout << "Current host version is: " << version << std::endl;
            return 1;
        }
    }
    return 0;
}

void NKSHostNotifier::SendKeyColor(std::int32_t inKey, std::int32_t inColor)
{
    if (inKey < 0 || inKey > 127)
        return;
    if (mSender)
    {
        const std::int32_t data[2] = {inKey, inColor};
        mSender(nks::kKeyColorCode, sizeof data, data);
    }
    SetKeyColour(static_cast<std::uint8_t>(inKey), static_cast<std::uint8_t>(inColor));
}

void NKSHostNotifier::SendKeyPressed(std::int32_t inKey, bool inOn)
{
    if (!mSender || inKey < 0 || inKey > 127)
        return;
    const std::int32_t data[2] = {inKey, inOn ? 1 : 0};
    mSender(nks::kKeyPressedCode, sizeof data, data);
}

} // namespace Vorlake
