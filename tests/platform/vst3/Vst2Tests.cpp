// The VST 2 wrapper around a VST 3 class (the VST 2 state reader: Vst2PersistenceTests.cpp).
#include <gtest/gtest.h>

#include "platform/vst2/vst2wrapper.h"
#include "platform/vst3/linuxrunloop.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/pluginfactory.h"
#include "platform/vst3/singlecomponenteffect.h"
#include "platform/vst3/stringconvert.h"

#include <fcntl.h>
#include <unistd.h>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Synth instances alive: 1 while a wrapper exists, 0 after effClose or a refused creation.
int gLive = 0;
// The name the synth read from its host context during initialize, which shows who the class
// believes its host to be.
std::string gHostName;
int gNoteOns = 0;
bool gOffersEditor = false;
std::string gEditorEvents;
// Starts at -1, outside the normalized range 0 to 1, so a value that never arrived can't pass for
// a real one.
double gLastGain = -1;

// A descriptor handler that notes its calls; the first one also reads what
// waits on the second's descriptor into a queue of its own, as a toolkit's
// message handler does when it makes a request on its display connection.
int gPipes[2][2] = {{-1, -1}, {-1, -1}};
// The handlers' names in call order, so a string such as "first second " checks both which ones
// ran and in what order.
std::string gFdCalls;
// Bytes the first handler took from the second pipe that still wait for the second handler.
// Nothing but the second handler or a new test round sets it back to 0.
int gQueued = 0;

class PipeHandler : public FObject, public Linux::IEventHandler
{
public:
    explicit PipeHandler(int index) : mIndex(index) {}
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override
    {
        char bytes[64];
        gFdCalls += mIndex == 0 ? "first " : "second ";
        if (mIndex == 0)
        {
            // Loops until read() returns no more data. The pipes are opened with O_NONBLOCK, so an
            // empty one makes read() fail at once; a blocking pipe would hang here.
            while (::read(gPipes[0][0], bytes, sizeof bytes) > 0)
            {
            }
            // Empties the other handler's pipe too and counts the bytes: "abc" leaves 3 in gQueued
            // and nothing on the descriptor for a later poll to see.
            for (ssize_t n = 0; (n = ::read(gPipes[1][0], bytes, sizeof bytes)) > 0;)
                gQueued += int(n);
        }
        else
        {
            while (::read(gPipes[1][0], bytes, sizeof bytes) > 0)
            {
            }
            // Clears the queue even when the pipe was already empty, which is the case when the
            // first handler ran before.
            gQueued = 0;
        }
    }
    // Makes IEventHandler reachable through queryInterface and sends its reference counting to
    // FObject, so that a run loop holding the interface pointer keeps the whole object alive.
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    int mIndex;
};

// An editor that runs its descriptors on the run loop its frame offers.
class RunLoopView : public EditorView
{
public:
    RunLoopView(EditController* controller, ViewRect* size) : EditorView(controller, size) {}
    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        // The base class attaches first and its result is returned at the end, unless the frame is
        // absent or offers no run loop, which makes the call fail.
        const tresult result = EditorView::attached(parent, type);
        Linux::IRunLoop* loop = nullptr;
        if (plugFrame == nullptr ||
            plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk)
            return kResultFalse;
        // queryInterface has already added a reference, so owned() adopts it; adding another would
        // leak the loop.
        mLoop = owned(loop);
        for (int i = 0; i < 2; ++i)
        {
            mHandlers[i] = owned(new PipeHandler(i));
            // Registers the read end of each pipe, with the index that tells the handler which
            // role to play. The view keeps its own reference to each handler so that removed() can
            // name it again.
            mLoop->registerEventHandler(mHandlers[i], gPipes[i][0]);
        }
        return result;
    }
    // Takes the handlers off the loop before the base class finishes the removal, so input that
    // arrives after closing reaches neither of them.
    tresult PLUGIN_API removed() override
    {
        for (IPtr<PipeHandler>& handler : mHandlers)
            mLoop->unregisterEventHandler(handler);
        return EditorView::removed();
    }

private:
    IPtr<Linux::IRunLoop> mLoop;
    IPtr<PipeHandler> mHandlers[2];
};

// Makes createView return the RunLoopView; it has no effect unless gOffersEditor is set as well.
bool gRunLoopView = false;

class Vst2TestSynth : public SingleComponentEffect
{
public:
    Vst2TestSynth() { ++gLive; }
    ~Vst2TestSynth() override { --gLive; }
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        if (SingleComponentEffect::initialize(context) != kResultOk)
            return kResultFalse;
        // Asks the context for the host interface; if there is none, the name stays empty instead
        // of a null pointer being called.
        FUnknownPtr<IHostApplication> host(context);
        String128 name = {};
        if (host)
            host->getName(name);
        gHostName = VST3::StringConvert::convert(name);
        // One stereo output and no audio input give the VST 2 effect its 2 outputs and 0 inputs.
        addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
        addEventInput(u"Midi In", 16);
        // The ids 4 and 9 differ on purpose from the VST 2 indexes 0 and 1, so a mix-up of id and
        // index shows in the tests. The step count of 1 makes "Mode" a switch with the texts Off
        // and On.
        parameters.addParameter(u"Gain", 4, u"dB", 0, 0.5);
        parameters.addParameter(u"Mode", 9, u"", 1, 0.0);
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing(TBool) override { return kResultOk; }
    IPlugView* PLUGIN_API createView(FIDString name) override
    {
        // The null check has to come before the comparison, since a std::string can't be built
        // from a null pointer.
        if (!gOffersEditor || !name || std::string(name) != ViewType::kEditor)
            return nullptr;
        ViewRect size(0, 0, 640, 480);
        if (gRunLoopView)
            return new RunLoopView(this, &size);
        return new EditorView(this, &size);
    }
    void editorAttached(EditorView*) override { gEditorEvents += "attached "; }
    void editorRemoved(EditorView*) override { gEditorEvents += "removed "; }
    // Records what the wrapper passes in and writes a constant, so the tests can check events,
    // parameter changes and audio of one block separately. The event and parameter lists may be
    // null, which the loop conditions allow for.
    tresult PLUGIN_API process(ProcessData& data) override
    {
        for (int32 i = 0; data.inputEvents && i < data.inputEvents->getEventCount(); ++i)
        {
            Event e{};
            if (data.inputEvents->getEvent(i, e) == kResultOk && e.type == Event::kNoteOnEvent)
                ++gNoteOns;
        }
        for (int32 i = 0; data.inputParameterChanges && i < data.inputParameterChanges->getParameterCount(); ++i)
        {
            IParamValueQueue* q = data.inputParameterChanges->getParameterData(i);
            int32 offset = 0;
            // Takes the last point of the queue, the value in force at the end of the block.
            // Changes to other ids are ignored.
            if (q->getParameterId() == 4)
                q->getPoint(q->getPointCount() - 1, offset, gLastGain);
        }
        for (int32 c = 0; c < data.outputs[0].numChannels; ++c)
            for (int32 s = 0; s < data.numSamples; ++s)
                data.outputs[0].channelBuffers32[c][s] = 0.25f;
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        char text[] = "state-bytes";
        // Eleven bytes without a terminator, the size effGetChunk must report.
        return state->write(text, 11, nullptr);
    }
    // Accepts a single text, so the wrapper's answer to effSetChunk can be seen to follow this
    // result: 1 for "other-bytes" and 0 for "wrong-bytes". Reading at most 11 bytes into 12 zeroed
    // ones keeps the text terminated.
    tresult PLUGIN_API setState(IBStream* state) override
    {
        char text[12] = {};
        int32 read = 0;
        state->read(text, 11, &read);
        restored = text;
        return restored == "other-bytes" ? kResultOk : kResultFalse;
    }
    std::string restored;
};

FUnknown* createSynth(void*)
{
    // Picks one of the class's several paths to FUnknown, which would otherwise be ambiguous.
    return static_cast<IAudioProcessor*>(new Vst2TestSynth);
}

const FUID kSynthId(0x11111111, 0x22222222, 0x33333333, 0x44444444);

struct HostLog
{
    // Opcode, index and the float argument of each callback, oldest first.
    std::vector<std::tuple<VstInt32, VstInt32, float>> calls;
};
HostLog gHost;

// Logs each call before answering it. Version 2400 stands for VST 2.4, the product string is
// copied into the caller's buffer, and 0 tells the wrapper that a request isn't handled.
VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt)
{
    gHost.calls.emplace_back(opcode, index, opt);
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetProductString && ptr)
    {
        std::strcpy(static_cast<char*>(ptr), "Test DAW");
        return 1;
    }
    return 0;
}

IPtr<CPluginFactory> makeFactory()
{
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(PFactoryInfo("Vendor", "", "", PFactoryInfo::kUnicode)));
    // The subcategory "Instrument|Synth" is what the synth flag and the plug-in category of the
    // VST 2 effect are checked against.
    PClassInfo2 info(kSynthId, PClassInfo::kManyInstances, kVstAudioEffectClass, "Test Synth", 0, "Instrument|Synth",
                     "", "1.13.4.6366", "VST 3.7.5");
    factory->registerClass(&info, createSynth);
    return factory;
}

} // namespace

TEST(Vst2Wrapper, PresentsTheClassToAVst2Host)
{
    IPtr<CPluginFactory> factory = makeFactory();
    gHost = {};
    AudioEffect* wrapper = Vst2Wrapper::create(factory, kSynthId, vstFourCC('K', 'y', 'v', '1'), hostCallback);
    ASSERT_NE(wrapper, nullptr);
    AEffect* effect = wrapper->getAeffect();
    // The class sees the wrapper as its host; the real host's product string, "Test DAW", is
    // available from the wrapper instead.
    EXPECT_EQ(gHostName, "VST2 Wrapper");
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->uniqueID, vstFourCC('K', 'y', 'v', '1'));
    EXPECT_EQ(effect->numParams, 2);
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_TRUE(effect->flags & effFlagsIsSynth);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_FALSE(effect->flags & effFlagsHasEditor); // the class offers no view
    EXPECT_EQ(static_cast<Vst2Wrapper*>(wrapper)->getHostProductString(), "Test DAW");

    char text[64] = {};
    effect->dispatcher(effect, effGetParamName, 0, 0, text, 0);
    EXPECT_STREQ(text, "Gain");
    effect->dispatcher(effect, effGetParamLabel, 0, 0, text, 0);
    EXPECT_STREQ(text, "dB");
    // Index 1 is the parameter with id 9. The exact 0.9 is kept for getParameter, while the
    // display rounds to the upper of its two steps and shows "On".
    effect->setParameter(effect, 1, 0.9f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.9f);
    effect->dispatcher(effect, effGetParamDisplay, 1, 0, text, 0);
    EXPECT_STREQ(text, "On");
    EXPECT_EQ(effect->getParameter(effect, 7), 0.f); // out of range reads 0
    effect->dispatcher(effect, effGetEffectName, 0, 0, text, 0);
    EXPECT_STREQ(text, "Test Synth");
    EXPECT_EQ(effect->dispatcher(effect, effGetPlugCategory, 0, 0, nullptr, 0), kPlugCategSynth);
    char canDo[] = "receiveVstMidiEvent";
    EXPECT_EQ(effect->dispatcher(effect, effCanDo, 0, 0, canDo, 0), 1);

    // Chunks are the component state.
    void* chunk = nullptr;
    // The wrapper sets the pointer and returns the size; the memory stays the wrapper's, so the
    // test doesn't free it. The bytes have no terminator, hence the string built with a length.
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0);
    ASSERT_EQ(size, 11);
    EXPECT_EQ(std::string(static_cast<char*>(chunk), 11), "state-bytes");
    char other[] = "other-bytes";
    EXPECT_EQ(effect->dispatcher(effect, effSetChunk, 0, 11, other, 0), 1);
    char bad[] = "wrong-bytes";
    EXPECT_EQ(effect->dispatcher(effect, effSetChunk, 0, 11, bad, 0), 0);

    // A block with MIDI: a note-on and CC-less data; the queued parameter arrives too.
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.f);
    effect->dispatcher(effect, effSetBlockSize, 0, 64, nullptr, 0);
    // Sample rate and block size are given before the effect is switched on, because a VST 3
    // component takes its processing setup while inactive.
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);
    // Set between blocks, so the value has to wait and reach process() with the next one. 0.75 is
    // exact in a float, which allows the comparison as double below.
    effect->setParameter(effect, 0, 0.75f);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    note.deltaFrames = 3;
    // Status 0x90 is a note-on for the first MIDI channel; the next two bytes are key 60 and
    // velocity 100.
    note.midiData[0] = char(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    VstEvents events{};
    events.numEvents = 1;
    // VST 2 lists hold generic event pointers; the type field set above tells the receiver that
    // this one is a MIDI event.
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    gNoteOns = 0;
    effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0);
    float left[64], right[64];
    float* outputs[] = {left, right};
    // The effect has no inputs, so a null input array is passed.
    effect->processReplacing(effect, nullptr, outputs, 64);
    EXPECT_EQ(gNoteOns, 1);
    EXPECT_DOUBLE_EQ(gLastGain, 0.75);
    EXPECT_EQ(left[63], 0.25f);
    EXPECT_EQ(right[0], 0.25f);
    effect->processReplacing(effect, nullptr, outputs, 64);
    EXPECT_EQ(gNoteOns, 1); // events are used once

    // Edits made by the plug-in reach the host as automation of the right index.
    static_cast<Vst2Wrapper*>(wrapper)->getController()->setComponentHandler(nullptr);
    // The edit names parameter id 9 and must reach the host as index 1.
    static_cast<Vst2Wrapper*>(wrapper)->onPerformEdit(9, 0.5);
    // A reference into the log, valid until the next callback adds an entry, so it is read before
    // the effect is called again.
    const auto& last = gHost.calls.back();
    EXPECT_EQ(std::get<0>(last), audioMasterAutomate);
    EXPECT_EQ(std::get<1>(last), 1);
    EXPECT_FLOAT_EQ(std::get<2>(last), 0.5f);

    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0);
    EXPECT_EQ(gLive, 1);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0); // deletes the wrapper
    EXPECT_EQ(gLive, 0);
    // Just the test's own reference is left, so the deleted wrapper has given its reference back.
    EXPECT_EQ(factory->getRefCount(), 1);
}

TEST(Vst2Wrapper, EditorWrapsTheControllersView)
{
    IPtr<CPluginFactory> factory = makeFactory();
    // Set before the wrapper is created, because the editor flag is expected on the new effect
    // right away. Without it the same class yields an effect without an editor.
    gOffersEditor = true;
    gEditorEvents.clear();
    AudioEffect* wrapper = Vst2Wrapper::create(factory, kSynthId, 1, hostCallback);
    ASSERT_NE(wrapper, nullptr);
    AEffect* effect = wrapper->getAeffect();
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    // The wrapper fills in the pointer and keeps the rectangle. Its 640 by 480 is the size
    // createView gave the view.
    ERect* rect = nullptr;
    EXPECT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 640);
    EXPECT_EQ(rect->bottom, 480);
    // Its address merely serves as a parent handle that isn't null; no real window is involved.
    int window = 0;
    EXPECT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, &window, 0), 1);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    EXPECT_EQ(gEditorEvents, "attached removed ");
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    EXPECT_EQ(gLive, 0);
    gOffersEditor = false;
}

// The host's idle runs every descriptor that had input when it began, even
// when an earlier handler has read that input meanwhile: the toolkit's X
// events wait in its own queue then, and only its handler takes them out.
TEST(Vst2Wrapper, EditorIdleRunsEachDescriptorReadyAtItsStart)
{
    // Non-blocking ends are required because the handlers read until read() fails.
    for (auto& pipe : gPipes)
        ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
    IPtr<CPluginFactory> factory = makeFactory();
    gOffersEditor = gRunLoopView = true;
    AudioEffect* wrapper = Vst2Wrapper::create(factory, kSynthId, 1, hostCallback);
    ASSERT_NE(wrapper, nullptr);
    AEffect* effect = wrapper->getAeffect();
    int window = 0;
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, &window, 0), 1);
    struct Round
    {
        bool first, second;
        const char* calls;
    };
    // The last round is the critical one. Both pipes are ready, the first handler moves the 3
    // bytes of "abc" into the queue, and the second must still run to bring gQueued back to 0.
    // Polling again after the first handler would find the second pipe empty, giving "first " and
    // 3 left over.
    const Round rounds[] = {
        {false, false, ""}, {true, false, "first "}, {false, true, "second "}, {true, true, "first second "}};
    for (const Round& round : rounds)
    {
        gFdCalls.clear();
        gQueued = 0;
        if (round.first)
        {
            ASSERT_EQ(::write(gPipes[0][1], "x", 1), 1);
        }
        if (round.second)
        {
            ASSERT_EQ(::write(gPipes[1][1], "abc", 3), 3);
        }
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
        EXPECT_EQ(gFdCalls, round.calls) << round.first << round.second;
        EXPECT_EQ(gQueued, 0) << "input left in the second handler's queue";
    }
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    // Closed, the editor's descriptors are no longer run.
    gFdCalls.clear();
    // This byte stays unread in the pipe, so the descriptor is ready during the idle call and a
    // handler still registered would be run.
    ASSERT_EQ(::write(gPipes[1][1], "x", 1), 1);
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    EXPECT_EQ(gFdCalls, "");
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    gOffersEditor = gRunLoopView = false;
    // Each descriptor is replaced by -1 as it is closed, so no stale number stays in the global
    // array.
    for (auto& pipe : gPipes)
        for (int& fd : pipe)
            ::close(std::exchange(fd, -1));
}

TEST(Vst2Wrapper, RefusesUnknownClassesAndMissingHosts)
{
    IPtr<CPluginFactory> factory = makeFactory();
    // First an id the factory doesn't know, then a known class without a host callback; each must
    // return null and leave no synth alive.
    EXPECT_EQ(Vst2Wrapper::create(factory, FUID(1, 2, 3, 4), 0, hostCallback), nullptr);
    EXPECT_EQ(Vst2Wrapper::create(factory, kSynthId, 0, nullptr), nullptr);
    EXPECT_EQ(gLive, 0);
}

TEST(Vst2Wrapper, CompatibilityIdOfTheReplacedPlugin)
{
    const FUID id = convertVST2UID_To_FUID(vstFourCC('K', 'y', 'v', '1'), "KYV V");
    // The id is built from characters: "VST" is 565354, "Kyv1" is 4B797631, then the name in lower
    // case, "kyv v", is 6B79762076, and zeros fill the 16 bytes. Passing true asks for the
    // controller's id, which starts with "VSE", 565345, instead.
    EXPECT_EQ(id.toString(), "5653544B7976316B7976207600000000");
    EXPECT_EQ(convertVST2UID_To_FUID(vstFourCC('K', 'y', 'v', '1'), "KYV V", true).toString().substr(0, 6), "565345");
}
