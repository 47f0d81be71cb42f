#include "platform/vst3/vstbus.h"

#include "platform/vst3/stringconvert.h"

namespace Steinberg
{
namespace Vst
{

Bus::Bus(const TChar* busName, BusType type, int32 busFlags) : busType(type), flags(busFlags)
{
    setName(busName);
}

void Bus::setName(const TChar* newName)
{
    name = newName ? std::u16string(newName) : std::u16string();
}

bool Bus::getInfo(BusInfo& info)
{
    strncpy16(info.name, name.c_str(), 128);
    info.busType = busType;
    info.flags = uint32(flags);
    return true;
}

EventBus::EventBus(const TChar* busName, BusType type, int32 busFlags, int32 channels)
    : Bus(busName, type, busFlags), channelCount(channels)
{
}

bool EventBus::getInfo(BusInfo& info)
{
    info.channelCount = channelCount;
    return Bus::getInfo(info);
}

AudioBus::AudioBus(const TChar* busName, BusType type, int32 busFlags, SpeakerArrangement arr)
    : Bus(busName, type, busFlags), speakerArr(arr)
{
}

bool AudioBus::getInfo(BusInfo& info)
{
    info.channelCount = SpeakerArr::getChannelCount(speakerArr);
    return Bus::getInfo(info);
}

} // namespace Vst
} // namespace Steinberg
