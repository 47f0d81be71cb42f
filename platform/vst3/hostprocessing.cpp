/*
 * Sizes the bus records a process call reads and moves parameter changes between two threads
 * through a ring. prepare asks the component for its audio buses, fills the member vectors and
 * points the inherited inputs and outputs at them; preparedChannels reads the same arrays back.
 * addChange moves the write index and getNextChange the read index. transferChangesTo and
 * removeChanges both drain through getNextChange, so they belong to the reader thread.
 */
#include "platform/vst3/hostprocessing.h"

namespace Steinberg
{
namespace Vst
{

bool HostProcessData::prepare(IComponent& inComponent, int32 inSymbolicSampleSize)
{
    unprepare();
    symbolicSampleSize = inSymbolicSampleSize;
    // The bus and channel vectors get their final size before any pointer into them is stored.
    // Resizing them later would leave channelBuffers32, inputs or outputs pointing at freed
    // memory.
    auto build = [&](BusDirection inDirection, std::vector<AudioBusBuffers>& outBuffers,
                     std::vector<std::vector<Sample32*>>& outChannels) {
        const int32 count = inComponent.getBusCount(kAudio, inDirection);
        outBuffers.assign(static_cast<std::size_t>(count > 0 ? count : 0), AudioBusBuffers());
        outChannels.assign(outBuffers.size(), {});
        for (std::size_t i = 0; i < outBuffers.size(); ++i)
        {
            BusInfo info{};
            // A bus whose getBusInfo fails, or that reports a negative count, keeps its record
            // with zero channels, so record i still belongs to bus i.
            const int32 channels = inComponent.getBusInfo(kAudio, inDirection, static_cast<int32>(i), info) == kResultOk
                                       ? (info.channelCount > 0 ? info.channelCount : 0)
                                       : 0;
            outChannels[i].assign(static_cast<std::size_t>(channels), nullptr);
            outBuffers[i].numChannels = channels;
            outBuffers[i].channelBuffers32 = outChannels[i].empty() ? nullptr : outChannels[i].data();
        }
    };
    build(kInput, mInputBuffers, mInputChannels);
    build(kOutput, mOutputBuffers, mOutputChannels);
    numInputs = static_cast<int32>(mInputBuffers.size());
    numOutputs = static_cast<int32>(mOutputBuffers.size());
    inputs = mInputBuffers.empty() ? nullptr : mInputBuffers.data();
    outputs = mOutputBuffers.empty() ? nullptr : mOutputBuffers.data();
    return true;
}

void HostProcessData::unprepare()
{
    mInputBuffers.clear();
    mOutputBuffers.clear();
    mInputChannels.clear();
    mOutputChannels.clear();
    numInputs = numOutputs = 0;
    inputs = outputs = nullptr;
}

int32 HostProcessData::preparedChannels(BusDirection inDirection, int32 inBus) const
{
    const auto& channels = inDirection == kInput ? mInputChannels : mOutputChannels;
    if (inBus < 0 || static_cast<std::size_t>(inBus) >= channels.size())
        return 0;
    return static_cast<int32>(channels[static_cast<std::size_t>(inBus)].size());
}

void ParameterChangeTransfer::setMaxParameters(int32 inEntries)
{
    mEntries.assign(static_cast<std::size_t>(inEntries > 0 ? inEntries : 0), Entry());
    // Equal indices mean an empty ring. Relaxed order is enough because neither thread may use the
    // ring during this call.
    mWrite.store(0, std::memory_order_relaxed);
    mRead.store(0, std::memory_order_relaxed);
}

bool ParameterChangeTransfer::addChange(ParamID inID, ParamValue inValue, int32 inSampleOffset)
{
    const int32 size = capacity();
    if (size < 2)
        return false;
    const int32 write = mWrite.load(std::memory_order_relaxed);
    const int32 next = (write + 1) % size;
    // With 4 entries and write at 3, next wraps to 0; if read is still 0, three changes are
    // waiting and this one is refused. The acquire pairs with the release in getNextChange, so a
    // slot is reused after the reader has copied it.
    if (next == mRead.load(std::memory_order_acquire))
        return false;
    mEntries[static_cast<std::size_t>(write)] = {inID, inValue, inSampleOffset};
    mWrite.store(next, std::memory_order_release);
    return true;
}

bool ParameterChangeTransfer::getNextChange(ParamID& outID, ParamValue& outValue, int32& outSampleOffset)
{
    const int32 size = capacity();
    if (size < 2)
        return false;
    const int32 read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire))
        return false;
    const Entry& entry = mEntries[static_cast<std::size_t>(read)];
    outID = entry.mID;
    outValue = entry.mValue;
    outSampleOffset = entry.mOffset;
    mRead.store((read + 1) % size, std::memory_order_release);
    return true;
}

void ParameterChangeTransfer::transferChangesTo(ParameterChanges& ioChanges)
{
    ParamID id = 0;
    ParamValue value = 0.0;
    int32 offset = 0;
    while (getNextChange(id, value, offset))
    {
        int32 index = 0;
        // The change has already left the ring, so it is dropped when no queue comes back. index
        // takes the queue's position first, then the point's.
        if (IParamValueQueue* queue = ioChanges.addParameterData(id, index))
            queue->addPoint(offset, value, index);
    }
}

void ParameterChangeTransfer::removeChanges()
{
    ParamID id = 0;
    ParamValue value = 0.0;
    int32 offset = 0;
    // The condition does the work. Draining through the read index, instead of zeroing both,
    // leaves the write index to its own thread.
    while (getNextChange(id, value, offset))
    {
    }
}

} // namespace Vst
} // namespace Steinberg
