// The remote-control console of a controller: a text command channel named
// after the product, and the set of keys it reports held. This is the part
// the controller's audio entry and the stand-alone host listener rely on; the
// console's command server is not part of this build.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <utility>

namespace Vorlake::WrapperLib
{

class BaseController;

class RemoteController
{
public:
    static constexpr std::size_t kKeyCount = 128;

    RemoteController(BaseController* inController, std::string inChannelName)
        : mController(inController), mChannelName(std::move(inChannelName))
    {
    }

    BaseController* GetController() const { return mController; }
    const std::string& GetChannelName() const { return mChannelName; }

    // Keys by MIDI note number; numbers outside 0..127 are ignored.
    void SetKeyHeld(int inKey, bool inHeld)
    {
        if (inKey >= 0 && static_cast<std::size_t>(inKey) < kKeyCount)
            mHeldKeys.set(static_cast<std::size_t>(inKey), inHeld);
    }
    bool IsKeyHeld(int inKey) const
    {
        return inKey >= 0 && static_cast<std::size_t>(inKey) < kKeyCount &&
               mHeldKeys.test(static_cast<std::size_t>(inKey));
    }
    std::size_t GetHeldKeyCount() const { return mHeldKeys.count(); }

private:
    BaseController* mController;
    std::string mChannelName;
    std::bitset<kKeyCount> mHeldKeys;
};

} // namespace Vorlake::WrapperLib
