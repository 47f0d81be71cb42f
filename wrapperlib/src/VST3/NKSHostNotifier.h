// The plug-in's end of the NKS vendor-specific exchange: answers the host's
// value and size requests and the values it sets, and sends key colours and
// small tagged messages to a VST 2 host that takes them. A VST 3 NKS host may
// also give a sender of its own through the controller's context.
#pragma once

#include "platform/vst2/aeffect.h"

#include <cstdint>
#include <functional>

class AudioEffectX;

namespace Vorlake
{

class NKSHostNotifier
{
public:
    // Message numbers sent to the host (tag 'KI').
    static constexpr std::uint16_t kKeyPairMessage = 19;
    static constexpr std::uint16_t kKeyColourMessage = 20;
    static constexpr std::uint16_t kSingleByteMessage = 22;

    // A VST 3 NKS host's send function: (code, size, data) -> answer.
    using Sender = std::function<std::int64_t(std::int32_t, std::int64_t, const void*)>;

    virtual ~NKSHostNotifier() = default;

    virtual bool SetKeyColour(std::uint8_t inKey, std::uint8_t inColour);
    virtual bool SendKeyPairMessage(std::uint8_t inFirst, std::uint8_t inSecond);
    virtual bool SendSingleByteMessage(std::uint8_t inByte);
    // True when the VST 2 host accepted the message (its callback answered 1).
    virtual bool SendToHost(std::uint16_t inNumber, const void* inData, std::int64_t inSize);

    // The VST 2 effect has an editor and its host answers yes to the NKS can-do question.
    bool IsVendorSpecificHost() const;
    // An NKS host: a VST 3 one gave its sender, or the VST 2 host answers yes
    // to the NKS can-do question (whether or not the editor exists yet).
    bool IsNKSHost() const { return HasHost() || Vst2HostTakesNks(); }
    // 1 when the query was handled, else 0.
    std::int64_t HandleHostQuery(std::int32_t inCode, std::int64_t inValue, void* inPointer);

    // Set by the VST 2 wrapper; the controller clears the callback at terminate.
    void SetEffect(AudioEffectX* inEffect, audioMasterCallback inHostCallback)
    {
        mEffect = inEffect;
        mHostCallback = inHostCallback;
    }
    void ClearHostCallback() { mHostCallback = nullptr; }
    AudioEffectX* GetEffect() const { return mEffect; }

    // -- The controller's key reports ----------------------------------------------------------
    void SetSender(Sender inSender) { mSender = std::move(inSender); }
    bool HasHost() const { return static_cast<bool>(mSender); }
    // A key's colour: to the VST 3 NKS host's sender and to a VST 2 NKS host.
    void SendKeyColor(std::int32_t inKey, std::int32_t inColor);
    void SendKeyPressed(std::int32_t inKey, bool inOn);

private:
    bool Vst2HostTakesNks() const;

    AudioEffectX* mEffect = nullptr;
    audioMasterCallback mHostCallback = nullptr;
    Sender mSender;
};

} // namespace Vorlake
