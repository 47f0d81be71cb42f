// Bus descriptions of a component.
#pragma once

#include <string>
#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ivstaudioprocessor.h"

namespace Steinberg
{
namespace Vst
{

class Bus : public FObject
{
public:
    Bus(const TChar* name, BusType busType, int32 flags);

    bool isActive() const { return active; }
    void setActive(TBool state) { active = state != 0; }
    void setName(const TChar* newName);
    const std::u16string& getName() const { return name; }
    BusType getBusType() const { return busType; }
    void setBusType(BusType type) { busType = type; }
    int32 getFlags() const { return flags; }
    virtual bool getInfo(BusInfo& info);

protected:
    std::u16string name;
    BusType busType;
    int32 flags;
    bool active = false;
};

class EventBus : public Bus
{
public:
    EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount);
    int32 getChannelCount() const { return channelCount; }
    bool getInfo(BusInfo& info) override;

protected:
    int32 channelCount;
};

class AudioBus : public Bus
{
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arr);
    SpeakerArrangement getArrangement() const { return speakerArr; }
    void setArrangement(const SpeakerArrangement& arr) { speakerArr = arr; }
    bool getInfo(BusInfo& info) override;

protected:
    SpeakerArrangement speakerArr;
};

// The buses of one media type and direction, in index order.
class BusList : public std::vector<IPtr<Bus>>
{
public:
    BusList(MediaType type, BusDirection direction) : type(type), direction(direction) {}
    MediaType getType() const { return type; }
    BusDirection getDirection() const { return direction; }

protected:
    MediaType type;
    BusDirection direction;
};

} // namespace Vst
} // namespace Steinberg
