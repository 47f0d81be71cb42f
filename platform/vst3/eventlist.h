// Host-side list of a block's events.
#pragma once

#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ivstevents.h"

namespace Steinberg
{
namespace Vst
{

// A bounded list: once maxSize events are held, addEvent answers kOutOfMemory
// instead of allocating on the audio thread.
class EventList : public FObject, public IEventList
{
public:
    explicit EventList(int32 maxSize = 2048);

    int32 PLUGIN_API getEventCount() override { return int32(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override;
    tresult PLUGIN_API addEvent(Event& e) override;

    void clear() { events.clear(); }
    void setMaxSize(int32 maxSize);
    Event* getEventByIndex(int32 index);

    DEFINE_INTERFACES
    DEF_INTERFACE(IEventList)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::vector<Event> events;
    int32 maxEvents;
};

} // namespace Vst
} // namespace Steinberg
