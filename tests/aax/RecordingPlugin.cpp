// A VST 3 instrument for the AAX shell's tests, built as "KYV V.vst3" so the
// shell takes it for the product: ten parameters (ids 0-9), CC 7 mapped to
// parameter 5, channel pressure to 7, pitch bend to 6, and parameter 9 the
// program change of a unit with a program list of 4 steps. Every event and
// parameter change a process call gets, and every value the host sets on the
// controller, is appended to the file $KYV_RECORDING_LOG, one line each. Its
// vendor is $KYV_RECORDING_VENDOR ("Vorlake" by default). A host change of
// parameter 8 makes it report 1000 edits of parameters 0 to 9. Its state is
// "KREC", the ten values and $KYV_RECORDING_STATE_PAD bytes more; a block that
// runs while a state is applied is counted (KyvRecordingBlocksInsideSetState);
// a state applied reports all values changed. Its editor view (320x240 once
// attached, which it asks its frame for) reports gestures on parameter 5 to an
// AAX shell that hands it its host. Switched on by the environment:
// $KYV_RECORDING_TIME records each block's musical time and transport state,
// $KYV_RECORDING_KEEP_VIEW keeps a reference of every view it makes (a view
// that outlives its editor), $KYV_RECORDING_ODD_ID adds an eleventh
// parameter whose id (100) is not its index, and $KYV_RECORDING_STATE_SIZE
// makes its state that many bytes long (a seek past the end, then one byte).
// Its view's removal and the controller's termination are recorded too.
#include "platform/vst3/iaaxhost.h"
#include "platform/vst3/ivstevents.h"
#include "platform/vst3/ivstmidimapping.h"
#include "platform/vst3/ivstparameterchanges.h"
#include "platform/vst3/linuxrunloop.h"
#include "platform/vst3/pluginfactory.h"
#include "platform/vst3/pluginview.h"
#include "platform/vst3/singlecomponenteffect.h"
#include "platform/vst3/unit.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// A host enters through GetPluginFactory, whose class entry builds RecordingPlugin objects, and
// these build the RecordingView editors. What they are asked to do goes as text through Record to
// a log named by the environment, so a test in another process can read it. Log lines come in the
// order of the calls, and RecordBlock adds the lines of an audio block. Two process-wide atomics
// link setState on one thread with process on another and serve the one exported counter. Most
// environment switches are read where they apply, so a change counts from the next such call; the
// vendor is read only when a factory is built.
#define RECORDING_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Only a value above 0.5 sets off the edits, so a host that puts this parameter back to 0 gets
// none.
constexpr ParamID kEditStorm = 8;
// Highest of the consecutive ids: the loops in initialize, getState and setState run up to it and
// the size of the state block is computed from it, so another value changes the state's format.
constexpr ParamID kProgram = 9;
constexpr UnitID kUnit = 1;
constexpr ProgramListID kPrograms = 1;

// Lies outside 0 to kProgram, so getState and setState leave this parameter out. It is added last
// and stands at index 10.
constexpr ParamID kOddId = 100;

// Shared by the instances in the process: a block of one instance is counted while another one
// applies a state.
std::atomic<bool> gInsideSetState{false};
std::atomic<int> gBlocksInsideSetState{0};
// Four bytes without a terminating zero, so they are copied and compared by length, not as a
// string.
constexpr char kStateMagic[4] = {'K', 'R', 'E', 'C'};

// Whether the plug-in records: without a log it allocates nothing while it plays.
bool Recording()
{
    // An empty value counts as unset, here and in Record.
    const char* path = std::getenv("KYV_RECORDING_LOG");
    return path != nullptr && *path != '\0';
}

// Opens, appends and closes for each line, so a line is in the file once the call returns, even if
// the process dies right after. A log that can't be opened drops the line without an error.
void Record(const std::string& inLine)
{
    const char* path = std::getenv("KYV_RECORDING_LOG");
    if (path == nullptr || *path == '\0')
        return;
    if (FILE* file = std::fopen(path, "a"))
    {
        std::fprintf(file, "%s\n", inLine.c_str());
        std::fclose(file);
    }
}

// Nine significant digits tell any two floats apart and drop trailing zeros: 0.5 gives "0.5", a
// third gives "0.333333333". The longest result fits the 32 bytes.
std::string Number(double inValue)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", inValue);
    return text;
}

// Records the first tick of the host's run loop.
class FirstTick : public FObject, public Linux::ITimerHandler
{
public:
    void PLUGIN_API onTimer() override
    {
        // The timer keeps firing until terminate unregisters it; the flag keeps the log to one
        // line per object.
        if (!mTicked)
            Record("run loop tick");
        mTicked = true;
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    bool mTicked = false;
};

// Besides logging its life cycle, the view plays the user's part: it asks for a new size and makes
// mouse gestures without any input.
class RecordingView : public CPluginView, public IAAXHostNotifier
{
public:
    RecordingView() : CPluginView(nullptr)
    {
        // The size before attachment differs from the one asked for in attached, so the request is
        // a real change.
        rect = ViewRect(0, 0, 200, 100);
        Record("createView");
    }
    // Runs when the last reference goes. For a view held by createView's list that is not before
    // the list itself is destroyed, so "view removed" can stand in the log without this line.
    ~RecordingView() override { Record("view destroyed"); }
    tresult PLUGIN_API removed() override
    {
        Record("view removed");
        return CPluginView::removed();
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        const tresult result = CPluginView::attached(parent, type);
        // The frame must have been set before attached is called; the line tells whether the host
        // kept that order.
        Record(std::string("attached ") + type + (plugFrame != nullptr ? " with frame" : " without frame"));
        if (plugFrame != nullptr)
        {
            ViewRect wanted(0, 0, 320, 240);
            // Set before the request, so a host that asks for the size from inside resizeView
            // already reads 320x240. The frame gets a pointer to the local copy, not to rect.
            rect = wanted;
            plugFrame->resizeView(this, &wanted);
        }
        return result;
    }
    tresult PLUGIN_API setAAXHost(Vorlake::IAAXHost* inHost) override
    {
        // One whole click, down, drag and up, is reported before the call returns. The host
        // pointer isn't kept, so nothing has to be released later, and null just does nothing.
        if (inHost != nullptr)
            for (const Vorlake::IAAXHost::Gesture gesture :
                 {Vorlake::IAAXHost::kMouseDown, Vorlake::IAAXHost::kMouseDrag, Vorlake::IAAXHost::kMouseUp})
                inHost->CallAAXHost(5, gesture);
        return kResultOk;
    }
    DEFINE_INTERFACES
    DEF_INTERFACE(IAAXHostNotifier)
    END_DEFINE_INTERFACES(CPluginView)
    REFCOUNT_METHODS(CPluginView)
};

// Processor and controller are one object, so the values set through setParamNormalized are the
// ones getState writes. Parameter changes that arrive in process are only logged and don't move
// those values.
class RecordingPlugin : public SingleComponentEffect, public IMidiMapping
{
public:
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult result = SingleComponentEffect::initialize(context);
        if (result != kResultOk)
            return result;
        addAudioInput(u"Stereo In", SpeakerArr::kStereo);
        addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
        addEventInput(u"Midi In", 16);
        for (ParamID id = 0; id < kProgram; ++id)
        {
            // Builds "P0" to "P8" by adding the id to the character '0', which works for one digit
            // only: kProgram can't go above 10 without another way to make the title.
            const std::u16string title = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + id));
            parameters.addParameter(title.c_str(), id, u"", 0, 0.0, ParameterInfo::kCanAutomate);
        }
        // Four steps mean five values, one for each of the programs A to E below: the normalized
        // value 0.25 is step 1, program "B". Step count and list length have to change together.
        parameters.addParameter(u"Program", kProgram, u"", 4, 0.0,
                                ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange, kUnit);
        if (std::getenv("KYV_RECORDING_ODD_ID") != nullptr)
            parameters.addParameter(u"Odd", kOddId, u"", 0, 0.0, ParameterInfo::kCanAutomate);
        // The unit names the list's id and the list names the unit's id; a host finds the programs
        // only if both agree.
        addUnit(new Unit(u"Programs", kUnit, kRootUnitId, kPrograms));
        auto* list = new ProgramList(u"Programs", kPrograms, kUnit);
        for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"})
            list->addProgram(name);
        addProgramList(list);
        // Asks the host's context for a run loop; the pointer stays null when the host offers
        // none, and the timer is then left out.
        mRunLoop = FUnknownPtr<Linux::IRunLoop>(context);
        Record(mRunLoop ? "run loop" : "no run loop");
        if (mRunLoop)
        {
            // Kept in a member because terminate must hand the same object back to unregister it.
            mTick = owned(new FirstTick());
            mRunLoop->registerTimer(mTick, 10);
        }
        return kResultOk;
    }

    tresult PLUGIN_API terminate() override
    {
        // The timer is unregistered while both pointers are still held, and before the base class
        // shuts down, so no tick reaches an object that is gone. Clearing them makes a second
        // terminate skip this step.
        Record("terminate");
        if (mRunLoop && mTick)
            mRunLoop->unregisterTimer(mTick);
        mTick = nullptr;
        mRunLoop = nullptr;
        return SingleComponentEffect::terminate();
    }

    tresult PLUGIN_API getUnitByBus(MediaType inType, BusDirection inDirection, int32 inBus, int32,
                                    UnitID& outUnit) override
    {
        // Ties the one event input, on whatever channel, to the unit with the program list, which
        // is how a host finds the parameter for a MIDI program change. For other buses outUnit is
        // left as it was.
        if (inType != kEvent || inDirection != kInput || inBus != 0)
            return kResultFalse;
        outUnit = kUnit;
        return kResultOk;
    }

    tresult PLUGIN_API getMidiControllerAssignment(int32 inBus, int16 inChannel, CtrlNumber inNumber,
                                                   ParamID& outID) override
    {
        // Only channel 0 is mapped although the event bus has 16: the same controller on channel 1
        // gets kResultFalse and outID stays untouched.
        if (inBus != 0 || inChannel != 0)
            return kResultFalse;
        if (inNumber == kCtrlVolume)
            outID = 5;
        else if (inNumber == kPitchBend)
            outID = 6;
        else if (inNumber == kAfterTouch)
            outID = 7;
        else
            return kResultFalse;
        return kResultOk;
    }

    tresult PLUGIN_API setParamNormalized(ParamID inID, ParamValue inValue) override
    {
        Record("setParamNormalized " + std::to_string(inID) + " " + Number(inValue));
        const tresult result = SingleComponentEffect::setParamNormalized(inID, inValue);
        // The edits call the base version, so they add no log lines, and the one that reaches
        // parameter 8 doesn't start the loop again from here. Without a component handler nothing
        // is reported.
        if (inID == kEditStorm && inValue > 0.5)
            if (IComponentHandler* handler = getComponentHandler())
                for (int i = 0; i < 1000; ++i)
                {
                    // Ids repeat every 10 edits and values every 97, so a parameter gets changing
                    // values below 1: edit 123 is parameter 3 at 26/97, about 0.268. Parameter 8
                    // is last written by edit 998 and ends at 28/97, not at the value the host
                    // set.
                    const ParamID id = static_cast<ParamID>(i % 10);
                    const double value = (i % 97) / 97.0;
                    SingleComponentEffect::setParamNormalized(id, value);
                    handler->performEdit(id, value);
                }
        return result;
    }

    IPlugView* PLUGIN_API createView(FIDString) override
    {
        auto* view = new RecordingView();
        if (std::getenv("KYV_RECORDING_KEEP_VIEW") != nullptr)
        {
            // Held where it stays reachable: the leak is the plug-in's on purpose.
            view->addRef();
            // The new view starts with one reference and addRef makes it two: owned takes over one
            // for the list without adding another, and the caller gets the other.
            static std::vector<IPtr<RecordingView>> kept;
            kept.push_back(owned(view));
        }
        return view;
    }

    tresult PLUGIN_API getState(IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        // The layout is the four magic bytes, then ten raw doubles in id order and in the
        // machine's byte order, 84 bytes in all. setState reads back just this.
        std::vector<char> bytes(kStateMagic, kStateMagic + 4);
        for (ParamID id = 0; id <= kProgram; ++id)
        {
            const double value = getParamNormalized(id);
            const char* raw = reinterpret_cast<const char*>(&value);
            bytes.insert(bytes.end(), raw, raw + sizeof value);
        }
        // Padding follows the values, so setState still finds them: a pad of 16 makes 100 bytes,
        // of which it reads the first 84.
        if (const char* pad = std::getenv("KYV_RECORDING_STATE_PAD"))
            bytes.resize(bytes.size() + static_cast<std::size_t>(std::atoi(pad)), 'p');
        int32 written = 0;
        const tresult result = state->write(bytes.data(), static_cast<int32>(bytes.size()), &written);
        // Runs only after the normal write succeeded. With a size of 1000 the last byte lands at
        // offset 999, far behind the 84 already written, and the host's stream has to cope with
        // the gap.
        if (const char* size = std::getenv("KYV_RECORDING_STATE_SIZE"); size != nullptr && result == kResultOk)
        {
            char last = 'z';
            state->seek(std::atoll(size) - 1, IBStream::kIBSeekSet, nullptr);
            return state->write(&last, 1, &written);
        }
        return result;
    }

    // Takes a while, so that a block running meanwhile would be seen.
    tresult PLUGIN_API setState(IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        gInsideSetState.store(true);
        char bytes[4 + 8 * (kProgram + 1)] = {};
        int32 read = 0;
        state->read(bytes, sizeof bytes, &read);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // A short read or a wrong magic refuses the state before any value is touched, so a state
        // is applied as a whole or not at all.
        const bool ours = read == static_cast<int32>(sizeof bytes) && std::memcmp(bytes, kStateMagic, 4) == 0;
        if (ours)
            for (ParamID id = 0; id <= kProgram; ++id)
            {
                double value = 0.0;
                // Copied bytewise because the values start at offset 4 and aren't aligned for a
                // double: parameter 3 is at 4 + 24 = 28.
                std::memcpy(&value, bytes + 4 + 8 * id, sizeof value);
                // The base version again: a restored value adds no setParamNormalized line, and
                // parameter 8 above 0.5 sets off no edits.
                SingleComponentEffect::setParamNormalized(id, value);
            }
        // Dropped before the handler is called, so blocks the host runs in answer to the restart
        // aren't counted.
        gInsideSetState.store(false);
        Record(std::string("setState ") + (ours ? "ok" : "refused") + " " + std::to_string(read));
        if (IComponentHandler* handler = getComponentHandler(); ours && handler != nullptr)
            handler->restartComponent(kParamValuesChanged);
        return ours ? kResultOk : kResultFalse;
    }

    tresult PLUGIN_API process(ProcessData& data) override
    {
        if (gInsideSetState.load())
            gBlocksInsideSetState.fetch_add(1);
        if (Recording())
            RecordBlock(data);
        // Output is the input at half level, 0.5 becoming 0.25, so a test can tell processed audio
        // from a plain copy. Output channels with no matching input are written as silence rather
        // than left with old data.
        for (int32 bus = 0; bus < data.numOutputs; ++bus)
            for (int32 c = 0; c < data.outputs[bus].numChannels; ++c)
                for (int32 s = 0; s < data.numSamples; ++s)
                    data.outputs[bus].channelBuffers32[c][s] = bus < data.numInputs && c < data.inputs[bus].numChannels
                                                                   ? data.inputs[bus].channelBuffers32[c][s] * 0.5f
                                                                   : 0.0f;
        return kResultOk;
    }

    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(SingleComponentEffect)
    REFCOUNT_METHODS(SingleComponentEffect)

private:
    IPtr<Linux::IRunLoop> mRunLoop;
    IPtr<FirstTick> mTick;

    // Lines come in a fixed order: block size, time, events, parameter changes. Events and changes
    // aren't merged by position; the number after "@" gives the sample offset within the block.
    static void RecordBlock(ProcessData& data)
    {
        Record("process " + std::to_string(data.numSamples));
        if (std::getenv("KYV_RECORDING_TIME") != nullptr && data.processContext != nullptr)
            Record("time " + Number(data.processContext->projectTimeMusic) +
                   ((data.processContext->state & ProcessContext::kPlaying) != 0 ? " playing" : " stopped"));
        if (IEventList* events = data.inputEvents)
            for (int32 i = 0; i < events->getEventCount(); ++i)
            {
                Event e{};
                if (events->getEvent(i, e) != kResultOk)
                    continue;
                // A note of pitch 60 at half velocity on sample 12 reads "noteon 0 60 0.5 @12
                // flags 0". Event types not named here leave no line.
                if (e.type == Event::kNoteOnEvent)
                    Record("noteon " + std::to_string(e.noteOn.channel) + " " + std::to_string(e.noteOn.pitch) + " " +
                           Number(e.noteOn.velocity) + " @" + std::to_string(e.sampleOffset) + " flags " +
                           std::to_string(e.flags));
                else if (e.type == Event::kNoteOffEvent)
                    Record("noteoff " + std::to_string(e.noteOff.channel) + " " + std::to_string(e.noteOff.pitch) +
                           " " + Number(e.noteOff.velocity) + " @" + std::to_string(e.sampleOffset));
                else if (e.type == Event::kPolyPressureEvent)
                    Record("polypressure " + std::to_string(e.polyPressure.pitch) + " " +
                           Number(e.polyPressure.pressure) + " @" + std::to_string(e.sampleOffset));
            }
        if (IParameterChanges* changes = data.inputParameterChanges)
            for (int32 i = 0; i < changes->getParameterCount(); ++i)
            {
                IParamValueQueue* queue = changes->getParameterData(i);
                // Each point of a queue gets its own line, not just the last one, so a ramp can be
                // checked. The null test must come first in the condition, as it guards the call
                // after it.
                for (int32 p = 0; queue != nullptr && p < queue->getPointCount(); ++p)
                {
                    int32 offset = 0;
                    ParamValue value = 0.0;
                    if (queue->getPoint(p, offset, value) == kResultOk)
                        Record("change " + std::to_string(queue->getParameterId()) + " " + Number(value) + " @" +
                               std::to_string(offset));
                }
            }
    }
};

FUnknown* CreateRecording(void*)
{
    // The class reaches FUnknown through several bases, so a direct conversion would be ambiguous;
    // going through IAudioProcessor picks one. The new object's first reference passes to the
    // caller.
    return static_cast<IAudioProcessor*>(new RecordingPlugin);
}

class RecordingFactory;
// Not an owner: the references belong to the callers of GetPluginFactory.
RecordingFactory* gFactory = nullptr;
class RecordingFactory : public CPluginFactory
{
public:
    using CPluginFactory::CPluginFactory;
    // Clears the pointer when the last reference goes, so the next GetPluginFactory builds a new
    // factory instead of handing out a dead one.
    ~RecordingFactory() override { gFactory = nullptr; }
};
} // namespace

// Sums the blocks of all instances since the module was loaded; nothing sets it back, so a test
// compares two readings.
RECORDING_EXPORT int KyvRecordingBlocksInsideSetState()
{
    return gBlocksInsideSetState.load();
}

RECORDING_EXPORT IPluginFactory* GetPluginFactory()
{
    // Each call gives the caller one reference to release, the later ones through addRef, the
    // first through new. A changed vendor shows only after the old factory is fully released.
    if (gFactory != nullptr)
    {
        gFactory->addRef();
        return gFactory;
    }
    const char* vendor = std::getenv("KYV_RECORDING_VENDOR");
    gFactory = new RecordingFactory(PFactoryInfo(vendor != nullptr ? vendor : "Vorlake", "https://example.invalid",
                                                 "mailto:tests@example.invalid", PFactoryInfo::kUnicode));
    static const FUID cid(0x4B595652, 0x65636F72, 0x64696E67, 0x506C7567);
    PClassInfo2 info(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "KYV Recording", 0, "Instrument", "",
                     "2.0.0", "VST 3.7.5");
    gFactory->registerClass(&info, CreateRecording);
    return gFactory;
}
