/*
 * Paces a plug-in's processing against a steady clock, with input that is silence plus notes and
 * controller edits. Starting the object starts the instance, a repeating timer and a thread that
 * loops over blocks. Notes travel to that thread, and reported parameter values travel back,
 * through lists guarded by one mutex, which is held just long enough to swap or update them. The
 * timer then passes the values to the controller. An exception on the audio thread is kept as text
 * and thrown again by stop(), on the caller's thread.
 */
#include "platform/host/LiveAudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/host/HostError.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/linuxrunloop.h"
#include "platform/vst3/parameterchanges.h"

namespace kyvhost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Hands what the processor reported to the controller on the host's thread,
// as hosts pass output parameter changes on to the edit controller.
class LiveAudio::ReportTimer : public FObject, public Linux::ITimerHandler
{
public:
    explicit ReportTimer(LiveAudio& owner) : mOwner(&owner) {}
    void PLUGIN_API onTimer() override
    {
        if (mOwner != nullptr)
            mOwner->applyReportedValues();
    }
    // The timer object is reference counted and can outlive its owner if someone else still holds
    // it; with the pointer cleared, a late tick does nothing.
    void forget() { mOwner = nullptr; }

    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    LiveAudio* mOwner;
};

LiveAudio::LiveAudio(PluginInstance& instance, double sampleRate, int32 blockSize)
    : mInstance(instance), mSampleRate(sampleRate), mBlockSize(blockSize)
{
    // Checked before anything starts, because a throwing constructor gets no destructor call to
    // undo it.
    if (instance.buses(kAudio, kOutput).empty())
        throw HostError("The plug-in has no audio output to play");
    instance.start(sampleRate, blockSize, kRealtime);
    mTimer = owned(new ReportTimer(*this));
    instance.runLoop().registerTimer(mTimer, 10);
    // Set before the thread exists; otherwise run() could read false and return without processing
    // a block.
    mRunning = true;
    mThread = std::thread([this] { run(); });
}

LiveAudio::~LiveAudio()
{
    // stop() can throw the audio thread's error, and an exception leaving a destructor would end
    // the program. Callers who want the error must call stop() themselves.
    try
    {
        stop();
    }
    catch (...)
    {
    }
}

void LiveAudio::stop()
{
    // The order matters: once the thread is joined no more values can be reported, so the last
    // applyReportedValues() misses none, and the instance is stopped only when nothing is
    // processing.
    mRunning = false;
    if (mThread.joinable())
        mThread.join();
    if (mTimer)
    {
        mInstance.runLoop().unregisterTimer(mTimer);
        applyReportedValues();
        mTimer->forget();
        mTimer = nullptr;
    }
    mInstance.stop();
    std::string error;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The swap empties mError, so a second call does not throw the same error again.
        std::swap(error, mError);
    }
    if (!error.empty())
        throw HostError(error);
}

void LiveAudio::noteOn(int pitch, int velocity)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Velocity 0 in this list means note off, so a press is raised to at least 1: noteOn(60, 0)
    // queues (60, 1). Pressing a held pitch again queues another note on but lists the pitch once.
    mPendingNotes.emplace_back(pitch, std::clamp(velocity, 1, 127));
    if (std::find(mHeld.begin(), mHeld.end(), pitch) == mHeld.end())
        mHeld.push_back(pitch);
}

void LiveAudio::noteOff(int pitch)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPendingNotes.emplace_back(pitch, 0);
    mHeld.erase(std::remove(mHeld.begin(), mHeld.end(), pitch), mHeld.end());
}

void LiveAudio::allNotesOff()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (int pitch : mHeld)
        mPendingNotes.emplace_back(pitch, 0);
    mHeld.clear();
}

std::vector<int> LiveAudio::heldNotes() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHeld;
}

void LiveAudio::applyReportedValues()
{
    std::vector<std::pair<ParamID, double>> values;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Taken out under the lock and applied after it, so the audio thread never waits for the
        // controller's work.
        values.swap(mReported);
    }
    for (const auto& [id, value] : values)
        mInstance.controller()->setParamNormalized(id, value);
}

void LiveAudio::run()
{
    const std::vector<BusDescription> inputBuses = mInstance.buses(kAudio, kInput);
    const std::vector<BusDescription> outputBuses = mInstance.buses(kAudio, kOutput);
    std::vector<std::vector<float>> storage;
    std::vector<std::vector<float*>> pointers;
    std::vector<AudioBusBuffers> inBuffers(inputBuses.size()), outBuffers(outputBuses.size());
    for (const auto* buses : {&inputBuses, &outputBuses})
        for (const BusDescription& bus : *buses)
        {
            pointers.emplace_back();
            for (int32 c = 0; c < bus.channelCount; ++c)
            {
                storage.emplace_back(size_t(mBlockSize), 0.0f);
                pointers.back().push_back(storage.back().data());
            }
        }
    // Pointers are taken once every vector is in place.
    size_t s = 0;
    for (auto& bus : pointers)
        for (auto& p : bus)
            p = storage[s++].data();
    // Inputs come first in pointers, then outputs. With one input and two output buses, b = 1 is
    // outBuffers[0]. A bus without channels gets a null pointer.
    for (size_t b = 0; b < inputBuses.size() + outputBuses.size(); ++b)
    {
        const bool input = b < inputBuses.size();
        AudioBusBuffers& buffers = input ? inBuffers[b] : outBuffers[b - inputBuses.size()];
        buffers.numChannels = input ? inputBuses[b].channelCount : outputBuses[b - inputBuses.size()].channelCount;
        buffers.silenceFlags = 0;
        buffers.channelBuffers32 = pointers[b].empty() ? nullptr : pointers[b].data();
    }

    IPtr<ParameterChanges> inChanges = owned(new ParameterChanges(64));
    IPtr<ParameterChanges> outChanges = owned(new ParameterChanges(64));
    IPtr<EventList> inEvents = owned(new EventList(512));
    IPtr<EventList> outEvents = owned(new EventList(512));
    ProcessContext context{};
    context.sampleRate = mSampleRate;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid | ProcessContext::kContTimeValid;

    const auto started = std::chrono::steady_clock::now();
    int64 position = 0;
    std::vector<std::pair<int, int>> notes;
    try
    {
        while (mRunning)
        {
            inChanges->clearQueue();
            outChanges->clearQueue();
            inEvents->clear();
            outEvents->clear();
            int32 index = 0;
            for (const auto& [id, value] : mInstance.handler().takePendingEdits())
                if (auto* q = inChanges->addParameterData(id, index))
                    q->addPoint(0, value, index);
            // Must be empty before the swap below, which hands its contents to mPendingNotes;
            // leftovers would be played again in the next block.
            notes.clear();
            {
                std::lock_guard<std::mutex> lock(mMutex);
                notes.swap(mPendingNotes);
            }
            // Events keep the order of the calls and all fall on the block's first sample.
            // Velocity 127 becomes 1.0.
            for (const auto& [pitch, velocity] : notes)
            {
                Event e{};
                e.busIndex = 0;
                e.sampleOffset = 0;
                if (velocity > 0)
                {
                    e.type = Event::kNoteOnEvent;
                    e.noteOn = {0, int16(pitch), 0.0f, float(velocity) / 127.0f, 0, -1};
                }
                else
                {
                    e.type = Event::kNoteOffEvent;
                    e.noteOff = {0, int16(pitch), 0.0f, -1, 0.0f};
                }
                inEvents->addEvent(e);
            }
            // Clears inputs and outputs alike: the plug-in hears silence, and no output carries
            // over from the previous block.
            for (auto& channel : storage)
                std::fill(channel.begin(), channel.end(), 0.0f);
            context.continousTimeSamples = position;
            context.projectTimeSamples = position;

            ProcessData data = makeProcessData(kRealtime, mBlockSize, inBuffers, outBuffers, inChanges, outChanges,
                                               inEvents, outEvents, &context);
            mInstance.processOnAudioThread(data);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                // Keeps one entry per parameter: 0.2 followed by 0.5 before the timer fires leaves
                // just 0.5, so the list cannot grow with the number of blocks.
                forEachLastValue(outChanges, [&](ParamID id, ParamValue value) {
                    const auto known = std::find_if(mReported.begin(), mReported.end(),
                                                    [id](const auto& entry) { return entry.first == id; });
                    if (known != mReported.end())
                        known->second = value;
                    else
                        mReported.emplace_back(id, value);
                });
            }
            // Counts frames since the start, and the deadline is computed from that total, so one
            // late block does not delay the later ones. At 48000 Hz with 512-frame blocks, the
            // first wait ends 10666 microseconds after the start.
            position += mBlockSize;
            ++mBlocks;
            // The next block is due once this one has been played.
            std::this_thread::sleep_until(started +
                                          std::chrono::microseconds(int64(double(position) * 1e6 / mSampleRate)));
        }
    }
    catch (const std::exception& error)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mError = std::string("Live audio stopped: ") + error.what();
    }
}

} // namespace kyvhost
