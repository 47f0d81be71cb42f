// Host-side helpers of a process call: the process data with one bus-buffer
// record per audio bus of a component (channel pointers set by the host each
// block, no sample memory of its own), and a fixed ring of parameter changes
// from one writer thread to one reader thread.
#pragma once

#include "platform/vst3/ivstaudioprocessor.h"
#include "platform/vst3/ivstcomponent.h"
#include "platform/vst3/parameterchanges.h"

#include <atomic>
#include <vector>

namespace Steinberg
{
namespace Vst
{

class HostProcessData : public ProcessData
{
public:
    HostProcessData() = default;
    ~HostProcessData() { unprepare(); }
    HostProcessData(const HostProcessData&) = delete;
    HostProcessData& operator=(const HostProcessData&) = delete;

    // One record per audio bus of each direction, its channel array as long as
    // the bus's channel count (all pointers null). Returns false without a component.
    bool prepare(IComponent& inComponent, int32 inSymbolicSampleSize = kSample32);
    void unprepare();
    // The channel count a bus was prepared with (0 for no such bus).
    int32 preparedChannels(BusDirection inDirection, int32 inBus) const;

private:
    std::vector<AudioBusBuffers> mInputBuffers;
    std::vector<AudioBusBuffers> mOutputBuffers;
    std::vector<std::vector<Sample32*>> mInputChannels;
    std::vector<std::vector<Sample32*>> mOutputChannels;
};

// Changes (id, value, sample offset) from ONE writer thread to ONE reader
// thread. An entry is stored before the write index that publishes it moves
// (release), and read after the index was seen (acquire). One entry stays free:
// a ring of n entries holds n - 1 changes; a change that does not fit is dropped.
class ParameterChangeTransfer
{
public:
    explicit ParameterChangeTransfer(int32 inEntries = 0) { setMaxParameters(inEntries); }
    // Not while either thread uses the ring.
    void setMaxParameters(int32 inEntries);
    bool addChange(ParamID inID, ParamValue inValue, int32 inSampleOffset);
    bool getNextChange(ParamID& outID, ParamValue& outValue, int32& outSampleOffset);
    // Every waiting change into the container (addParameterData, then addPoint), in order.
    void transferChangesTo(ParameterChanges& ioChanges);
    void removeChanges();
    int32 capacity() const { return static_cast<int32>(mEntries.size()); }

private:
    struct Entry
    {
        ParamID mID = 0;
        ParamValue mValue = 0.0;
        int32 mOffset = 0;
    };
    std::vector<Entry> mEntries;
    std::atomic<int32> mWrite{0};
    std::atomic<int32> mRead{0};
};

} // namespace Vst
} // namespace Steinberg
