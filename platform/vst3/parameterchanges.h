// Host-side containers for a block's parameter changes.
#pragma once

#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ivstparameterchanges.h"

namespace Steinberg
{
namespace Vst
{

// The points of one parameter, kept in sample-offset order. A point at an offset
// that already has one replaces its value.
class ParameterValueQueue : public FObject, public IParamValueQueue
{
public:
    explicit ParameterValueQueue(ParamID paramId, int32 reservedPoints = 16);

    ParamID PLUGIN_API getParameterId() override { return paramId; }
    int32 PLUGIN_API getPointCount() override { return int32(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    void setParamID(ParamID id) { paramId = id; }
    void clear() { points.clear(); }

    DEFINE_INTERFACES
    DEF_INTERFACE(IParamValueQueue)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    struct Point
    {
        int32 offset;
        ParamValue value;
    };
    ParamID paramId;
    std::vector<Point> points;
};

// One queue per parameter. Queues are reused between blocks (clearQueue), so a
// host that reserves enough of them does not allocate while processing.
class ParameterChanges : public FObject, public IParameterChanges
{
public:
    explicit ParameterChanges(int32 maxParameters = 0);

    int32 PLUGIN_API getParameterCount() override { return usedQueueCount; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;

    void setMaxParameters(int32 maxParameters);
    void clearQueue();

    DEFINE_INTERFACES
    DEF_INTERFACE(IParameterChanges)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::vector<IPtr<ParameterValueQueue>> queues;
    int32 usedQueueCount = 0;
};

// Calls f (id, value) with the last point of every queue: the value a parameter
// ends the block with (what a host hands back to the controller).
template <class F>
void forEachLastValue(IParameterChanges* changes, F&& f)
{
    if (!changes)
        return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        IParamValueQueue* queue = changes->getParameterData(i);
        int32 offset = 0;
        ParamValue value = 0;
        if (queue && queue->getPointCount() > 0 &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultTrue && value >= 0.0 && value <= 1.0)
            f(queue->getParameterId(), value);
    }
}

} // namespace Vst
} // namespace Steinberg
