/*
 * Stores parameter changes in a pool of queues, of which the first usedQueueCount are in use for
 * the current block. Adding a parameter finds its queue or takes the next pooled one, and points
 * are then added to that queue. Clearing just resets the count, so the queue objects survive for
 * the next block.
 */
#include "platform/vst3/parameterchanges.h"

#include <algorithm>

namespace Steinberg
{
namespace Vst
{

ParameterValueQueue::ParameterValueQueue(ParamID id, int32 reservedPoints) : paramId(id)
{
    points.reserve(size_t(std::max(reservedPoints, 1)));
}

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= int32(points.size()))
        return kResultFalse;
    sampleOffset = points[size_t(index)].offset;
    value = points[size_t(index)].value;
    return kResultTrue;
}

tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Binary search for the first point not before sampleOffset, which keeps the points sorted.
    // With points at 0 and 64, adding 32 inserts at index 1, while adding 64 overwrites the value
    // there.
    auto it = std::lower_bound(points.begin(), points.end(), sampleOffset,
                               [](const Point& p, int32 offset) { return p.offset < offset; });
    if (it != points.end() && it->offset == sampleOffset)
    {
        it->value = value;
    }
    else
    {
        it = points.insert(it, Point{sampleOffset, value});
    }
    index = int32(it - points.begin());
    return kResultTrue;
}

ParameterChanges::ParameterChanges(int32 maxParameters)
{
    setMaxParameters(maxParameters);
}

void ParameterChanges::setMaxParameters(int32 maxParameters)
{
    // Only ever grows the pool; a smaller or negative maximum changes nothing.
    while (int32(queues.size()) < maxParameters)
        queues.push_back(owned(new ParameterValueQueue(kNoParamId)));
}

void ParameterChanges::clearQueue()
{
    // Old points stay in the queues until addParameterData hands those queues out again.
    usedQueueCount = 0;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= usedQueueCount)
        return nullptr;
    return queues[size_t(index)].get();
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (int32 i = 0; i < usedQueueCount; ++i)
    {
        if (queues[size_t(i)]->getParameterId() == id)
        {
            index = i;
            return queues[size_t(i)].get();
        }
    }
    // Allocates only when the pool is used up.
    if (usedQueueCount >= int32(queues.size()))
        queues.push_back(owned(new ParameterValueQueue(id)));
    ParameterValueQueue* queue = queues[size_t(usedQueueCount)].get();
    // A pooled queue may still hold the ID and points of an earlier parameter, so both are reset
    // before it is returned.
    queue->setParamID(id);
    queue->clear();
    index = usedQueueCount++;
    return queue;
}

} // namespace Vst
} // namespace Steinberg
