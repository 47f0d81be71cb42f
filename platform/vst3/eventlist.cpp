/*
 * Keeps a block's events in a vector whose storage is reserved up to the limit in advance, so that
 * appending below it needs no reallocation.
 */
#include "platform/vst3/eventlist.h"

#include <algorithm>

namespace Steinberg
{
namespace Vst
{

EventList::EventList(int32 maxSize)
{
    setMaxSize(maxSize);
}

void EventList::setMaxSize(int32 maxSize)
{
    // A negative limit counts as 0, which makes addEvent refuse each event; lowering the limit
    // below the current count drops the last added events.
    maxEvents = std::max(maxSize, 0);
    events.reserve(size_t(maxEvents));
    if (int32(events.size()) > maxEvents)
        events.resize(size_t(maxEvents));
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= int32(events.size()))
        return kInvalidArgument;
    e = events[size_t(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e)
{
    if (int32(events.size()) >= maxEvents)
        return kOutOfMemory;
    events.push_back(e);
    return kResultOk;
}

Event* EventList::getEventByIndex(int32 index)
{
    if (index < 0 || index >= int32(events.size()))
        return nullptr;
    return &events[size_t(index)];
}

} // namespace Vst
} // namespace Steinberg
