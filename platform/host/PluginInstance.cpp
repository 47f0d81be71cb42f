/*
 * Creates a VST 3 plug-in from a module and drives it through its life: start() sets it up and
 * activates it, process() sends blocks, stop() undoes the activation in reverse order. Calls into
 * the plug-in's interfaces here go through guarded(), which turns escaping exceptions into
 * HostError, while result codes are judged separately at each call. Restoring a state file feeds
 * the component and a separate controller from two streams, then works the run loop until the
 * plug-in reports that it is done. The flags mActive and mProcessing record how far start() came,
 * and stop() relies on them.
 */
#include "platform/host/PluginInstance.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/host/HostError.h"
#include "platform/host/HostFiles.h"
#include "platform/vst3/ipresetcatalogue.h"
#include "platform/vst3/irefusalreason.h"
#include "platform/vst3/istateapplication.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/stringconvert.h"

namespace kyvhost
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Upper bounds for counts the plug-in reports. A number outside them is refused before it drives a
// loop or an allocation.
constexpr int32 kMaxBuses = 64;
constexpr int32 kMaxChannels = 64;
constexpr int32 kMaxParameters = 1000000;

// Runs one plug-in call; a C++ exception that escapes the plug-in becomes a HostError.
template <class F>
auto guarded(const char* what, F&& call) -> decltype(call())
{
    try
    {
        // Only exceptions are translated here. A failure code comes back as an ordinary value, and
        // the caller must look at it.
        return call();
    }
    catch (const HostError&)
    {
        // A HostError keeps its own message instead of being wrapped in a second one.
        throw;
    }
    catch (const std::exception& e)
    {
        throw HostError(std::string("Plug-in call ") + what + " threw an exception: " + e.what());
    }
    catch (...)
    {
        throw HostError(std::string("Plug-in call ") + what + " threw an exception");
    }
}

// Anything but kResultOk counts as failure, kResultFalse and kNotImplemented included. Calls where
// one of those is an acceptable answer must not go through here.
void check(const char* what, tresult result)
{
    if (result != kResultOk)
        throw HostError(std::string("Plug-in call ") + what + " failed: " + resultName(result));
}

// Factory records hold text in fixed-size fields. The length is capped at the field size, so a
// field filled to its last character needs no terminator.
std::string text8(const char8* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}
std::string text16(const char16* text, int32 size)
{
    return VST3::StringConvert::convert(text, size);
}

// On success the caller owns a reference and must release it. A null object, a refusal and a
// missing interface all give null, with nothing to release.
template <class I>
I* query(FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    void* obj = nullptr;
    const tresult result = guarded("queryInterface", [&] { return unknown->queryInterface(I::iid, &obj); });
    return result == kResultOk ? static_cast<I*>(obj) : nullptr;
}

std::string lower(std::string s)
{
    // The parameter is unsigned because tolower is undefined for negative char values, which bytes
    // of non-ASCII text can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

} // namespace

// Gives one entry per factory index, in the factory's order. A single record that cannot be read
// throws, so a caller never sees a partial list.
std::vector<ClassDescription> listClasses(const PluginModule& module)
{
    std::vector<ClassDescription> out;
    IPluginFactory* factory = module.factory();
    const int32 count = guarded("countClasses", [&] { return factory->countClasses(); });
    if (count < 0 || count > 10000)
        throw HostError("Plug-in factory reports " + std::to_string(count) + " classes");
    for (int32 i = 0; i < count; ++i)
    {
        ClassDescription d;
        if (IPluginFactory2* f2 = module.factory2())
        {
            PClassInfo2 info;
            check("getClassInfo2", guarded("getClassInfo2", [&] { return f2->getClassInfo2(i, &info); }));
            d.cid = FUID(info.cid);
            d.cardinality = info.cardinality;
            d.category = text8(info.category, sizeof info.category);
            d.name = text8(info.name, sizeof info.name);
            d.classFlags = info.classFlags;
            d.subCategories = text8(info.subCategories, sizeof info.subCategories);
            d.vendor = text8(info.vendor, sizeof info.vendor);
            d.version = text8(info.version, sizeof info.version);
            d.sdkVersion = text8(info.sdkVersion, sizeof info.sdkVersion);
        }
        else
        {
            PClassInfo info;
            check("getClassInfo", guarded("getClassInfo", [&] { return factory->getClassInfo(i, &info); }));
            d.cid = FUID(info.cid);
            d.cardinality = info.cardinality;
            d.category = text8(info.category, sizeof info.category);
            d.name = text8(info.name, sizeof info.name);
        }
        out.push_back(d);
    }
    return out;
}

PluginInstance::PluginInstance(PluginModule& module, const std::string& hostName)
    : mHostContext(owned(new HostContext(hostName))), mHandler(owned(new ComponentHandler))
{
    bool found = false;
    for (const auto& c : listClasses(module))
    {
        // The first match in factory order wins; further audio classes in the same module are
        // ignored.
        if (c.category == kVstAudioEffectClass)
        {
            mClass = c;
            found = true;
            break;
        }
    }
    if (!found)
        throw HostError("Plug-in module " + module.path() + " has no class of category \"Audio Module Class\"");

    // The context and handler are declared before mProvider, so they exist before this call and
    // are destroyed only after the provider.
    if (!mProvider.setup(module.factory(), mClass.cid, mHostContext->unknownCast(), mHandler, mClass.name))
        throw HostError(mProvider.error());
}

PluginInstance::~PluginInstance()
{
    try
    {
        // An exception leaving a destructor would end the program, so it is swallowed, and the
        // teardown below still runs.
        stop();
    }
    catch (...)
    {
        // Nothing more can be done for a plug-in that fails while going away.
    }
    // Comes before the run loop is cleared, so the plug-in can still take back its own
    // registrations while it shuts down.
    mProvider.teardown();
    // Registrations a plug-in forgot must not outlive its module.
    mHostContext->runLoop().clear();
}

// The position in the result is the bus index the plug-in uses for that type and direction.
std::vector<BusDescription> PluginInstance::buses(MediaType type, BusDirection dir) const
{
    std::vector<BusDescription> out;
    const int32 count = guarded("getBusCount", [&] { return component()->getBusCount(type, dir); });
    if (count < 0 || count > kMaxBuses)
        throw HostError("Plug-in reports " + std::to_string(count) + " buses (" + (type == kAudio ? "audio" : "event") +
                        (dir == kInput ? " input" : " output") + ")");
    for (int32 i = 0; i < count; ++i)
    {
        BusInfo info{};
        check("getBusInfo", guarded("getBusInfo", [&] { return component()->getBusInfo(type, dir, i, info); }));
        BusDescription d;
        d.name = text16(info.name, 128);
        d.channelCount = info.channelCount;
        d.busType = info.busType;
        d.flags = info.flags;
        // The upper limit holds for audio buses only, since channels of an event bus are not audio
        // buffers. A negative count is refused for both.
        if (d.channelCount < 0 || (type == kAudio && d.channelCount > kMaxChannels))
            throw HostError("Plug-in bus \"" + d.name + "\" reports " + std::to_string(d.channelCount) + " channels");
        out.push_back(d);
    }
    return out;
}

// Asks the plug-in anew each time and caches nothing, so a call costs a full pass over the
// parameters.
std::vector<ParameterDescription> PluginInstance::parameters() const
{
    std::vector<ParameterDescription> out;
    const int32 count = guarded("getParameterCount", [&] { return controller()->getParameterCount(); });
    if (count < 0 || count > kMaxParameters)
        throw HostError("Plug-in reports " + std::to_string(count) + " parameters");
    // Stands after the range check: a negative count converted to size_t would ask for an enormous
    // allocation.
    out.reserve(size_t(count));
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info{};
        // Tested by hand rather than with check(), so that the error can name the index.
        const tresult result = guarded("getParameterInfo", [&] { return controller()->getParameterInfo(i, info); });
        if (result != kResultOk)
            throw HostError("Plug-in call getParameterInfo (" + std::to_string(i) + ") failed: " + resultName(result));
        ParameterDescription d;
        d.id = info.id;
        d.title = text16(info.title, 128);
        d.shortTitle = text16(info.shortTitle, 128);
        d.units = text16(info.units, 128);
        d.stepCount = info.stepCount;
        d.defaultNormalized = info.defaultNormalizedValue;
        d.unitId = info.unitId;
        d.flags = info.flags;
        out.push_back(d);
    }
    return out;
}

uint32 PluginInstance::latency() const
{
    return guarded("getLatencySamples", [&] { return processor()->getLatencySamples(); });
}

// The value is passed on as reported. It may be kInfiniteTail, so test for that before using it as
// a length.
uint32 PluginInstance::tail() const
{
    return guarded("getTailSamples", [&] { return processor()->getTailSamples(); });
}

// Tries the id, then the exact title, then the title without case, each over the whole list;
// within a pass the first match wins. The id argument is left untouched when the result is false.
bool PluginInstance::findParameter(const std::string& idOrTitle, ParamID& id) const
{
    const auto params = parameters();
    // The test for empty is needed because all_of is true for an empty range. A text of digits
    // that matches no id still goes on to the titles, so a parameter titled "2" can be found.
    if (!idOrTitle.empty() &&
        std::all_of(idOrTitle.begin(), idOrTitle.end(), [](unsigned char c) { return std::isdigit(c); }))
    {
        // Kept wider than a ParamID, so that a large number does not wrap onto a valid id:
        // 4294967297 matches nothing instead of id 1.
        const unsigned long long value = std::strtoull(idOrTitle.c_str(), nullptr, 10);
        for (const auto& p : params)
            if (p.id == value)
            {
                id = p.id;
                return true;
            }
    }
    // Finishes before case is ignored, so "gain" finds the parameter of exactly that title even
    // when "Gain" comes earlier.
    for (const auto& p : params)
        if (p.title == idOrTitle)
        {
            id = p.id;
            return true;
        }
    const std::string wanted = lower(idOrTitle);
    for (const auto& p : params)
        if (lower(p.title) == wanted)
        {
            id = p.id;
            return true;
        }
    return false;
}

bool PluginInstance::midiControllerParameter(int16 channel, int16 controllerNumber, ParamID& id) const
{
    IMidiMapping* mapping = query<IMidiMapping>(controller());
    if (!mapping)
        return false;
    // A local receives the answer, so the caller's id changes only when the plug-in confirms the
    // assignment. The query is always for event bus 0.
    ParamID result = kNoParamId;
    const tresult answer = guarded("getMidiControllerAssignment", [&] {
        return mapping->getMidiControllerAssignment(0, channel, controllerNumber, result);
    });
    mapping->release();
    if (answer != kResultOk)
        return false;
    id = result;
    return true;
}

// Reads the component's state only; the controller's own getState is not called.
std::vector<char> PluginInstance::getState() const
{
    MemoryStream stream;
    check("IComponent::getState", guarded("getState", [&] { return component()->getState(&stream); }));
    return stream.getBytes();
}

// Two streams are made because each has its own read position. The component leaves the first one
// wherever it stopped reading, while a separate controller must start at the first byte.
void PluginInstance::setState(const std::vector<char>& bytes)
{
    auto stream = owned(new MemoryStream(bytes.data(), TSize(bytes.size())));
    auto copy = owned(new MemoryStream(bytes.data(), TSize(bytes.size())));
    setStateFrom(*stream, *copy);
}

void PluginInstance::setStateFromFile(const std::string& path, const std::string& what)
{
    auto stream = owned(new FileStream(path, what));
    auto copy = owned(new FileStream(path, what));
    setStateFrom(*stream, *copy);
}

void PluginInstance::restoreStateFile(const std::string& path)
{
    // Going on after a refused state would pass the init sound off as the saved one.
    // The plug-in reads the file as a stream: one too large is refused unread.
    // An empty file is no saved state (a plug-in writes at least its header):
    // the plug-in takes an empty state as nothing to restore, and the render
    // would pass its init sound off as the file's.
    std::error_code error;
    // A path that is missing or whose size cannot be read falls through, so that the file reader
    // below reports it.
    if (std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) == 0 && !error)
        throw HostError("The state file " + path + " is empty: it holds no saved state");
    try
    {
        setStateFromFile(path, "state file");
    }
    catch (const HostError& e)
    {
        const std::string what = e.what();
        // Read errors are told from refusals by their text alone: rfind with position 0 matches
        // only at the start. A read error worded differently would be reported as a refusal.
        if (what.rfind("Cannot read ", 0) == 0)
            throw;
        throw HostError("The plug-in refused the state in " + path + ": " + what);
    }
    // Kept outside the try block, so that running out of time is not reported as a refused state.
    waitForStateApplied(path);
}

void PluginInstance::waitForStateApplied(const std::string& path)
{
    waitUntilApplied("applying the state in " + path);
}

namespace
{
// Works the run loop while inBusy answers yes. The bound is for a plug-in that
// never ends, not a pace: the loop runs while the answer is yes, however
// loaded the machine is.
template <typename Ask>
void idleWhile(RunLoop& inLoop, Ask inBusy, const std::string& inError)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool busy = true;
    // The question comes before the clock, so work that ends right at the limit still counts as
    // done, and a first answer of no returns without running the loop. Idling matters because the
    // plug-in may need its run loop handlers to finish; merely sleeping could hold it up.
    while ((busy = inBusy()) && std::chrono::steady_clock::now() < limit)
        inLoop.idle(5);
    if (busy)
        throw HostError(inError);
}
} // namespace

void PluginInstance::waitUntilApplied(const std::string& inWhat)
{
    // A plug-in that does not say when it is done gets only --settle.
    auto* application = query<kyv::IStateApplication>(controller());
    if (application == nullptr)
        return;
    try
    {
        // Any answer other than kResultTrue ends the wait, error codes included.
        idleWhile(
            runLoop(),
            [&] { return guarded("isApplyingState", [&] { return application->isApplyingState(); }) == kResultTrue; },
            "The plug-in did not finish " + inWhat + " within two minutes");
    }
    catch (...)
    {
        // The queried reference has to be given back on a timeout or an exception too.
        application->release();
        throw;
    }
    application->release();
}

void PluginInstance::waitUntilCatalogued()
{
    auto* catalogue = query<kyv::IPresetCatalogue>(controller());
    // Unlike waitUntilApplied(), a missing interface is an error here: returning quietly would
    // claim a filled catalogue that nobody confirmed.
    if (catalogue == nullptr)
        throw HostError("The plug-in does not say when its preset catalogue is filled (--settle presets)");
    try
    {
        idleWhile(
            runLoop(),
            [&] {
                return guarded("isFillingPresetCatalogue", [&] { return catalogue->isFillingPresetCatalogue(); }) ==
                       kResultTrue;
            },
            "The plug-in did not finish filling its preset catalogue within two minutes");
    }
    catch (...)
    {
        catalogue->release();
        throw;
    }
    catalogue->release();
}

// The component goes first, and if it refuses, the controller is not touched. If the controller
// refuses, the component already has the new state; nothing is rolled back.
void PluginInstance::setStateFrom(IBStream& componentStream, IBStream& controllerStream)
{
    const auto checkRefusal = [this](const char* what, tresult result) {
        if (result == kResultOk)
            return;
        // Asked straight after the failed call, since the plug-in's reason belongs to the last
        // call it refused on this thread.
        const std::string reason = lastRefusal();
        throw HostError(std::string("Plug-in call ") + what + " failed: " + resultName(result) +
                        (reason.empty() ? std::string() : ": " + reason));
    };
    checkRefusal("IComponent::setState", guarded("setState", [&] { return component()->setState(&componentStream); }));
    // In a single-component plug-in the same object is also the controller, and it has just read
    // the state.
    if (!isSingleComponent())
        checkRefusal("IEditController::setComponentState",
                     guarded("setComponentState", [&] { return controller()->setComponentState(&controllerStream); }));
}

std::string PluginInstance::lastRefusal() const
{
    // The component's reason takes precedence; the controller is asked only when the component
    // offers none.
    for (FUnknown* unknown : {static_cast<FUnknown*>(component()), static_cast<FUnknown*>(controller())})
    {
        auto* reasons = query<kyv::IRefusalReason>(unknown);
        if (reasons == nullptr)
            continue;
        // Filled with zeros, so a plug-in that answers kResultOk without writing anything reads as
        // having no reason.
        char text[4096] = {};
        const tresult result = guarded("getLastRefusal", [&] { return reasons->getLastRefusal(text, sizeof text); });
        reasons->release();
        if (result == kResultOk && text[0] != '\0')
            return text;
    }
    return {};
}

// The value goes out as given, so the caller keeps it within the normalized range of 0 to 1.
void PluginInstance::setControllerParameter(ParamID id, double normalized)
{
    const tresult result =
        guarded("setParamNormalized", [&] { return controller()->setParamNormalized(id, normalized); });
    if (result != kResultOk)
        throw HostError("Plug-in refused the value " + std::to_string(normalized) + " for parameter " +
                        std::to_string(id) + ": " + resultName(result));
}

// The order is set by VST 3: arrangements and setupProcessing while the component is inactive,
// then bus activation, setActive and last setProcessing.
void PluginInstance::start(double sampleRate, int32 maxBlockSize, int32 processMode)
{
    ProcessSetup setup{processMode, kSample32, maxBlockSize, sampleRate};
    if (guarded("canProcessSampleSize", [&] { return processor()->canProcessSampleSize(kSample32); }) != kResultOk)
        throw HostError("Plug-in cannot process 32-bit float samples");
    // Confirm the arrangements the plug-in proposes, as hosts do before set-up; a
    // plug-in that refuses its own proposal keeps whatever it had.
    std::vector<SpeakerArrangement> arrangements[2];
    // One bus without an arrangement drops the whole proposal. With two inputs of which one fails,
    // the list would hold one entry for two buses, and entries are matched by position.
    bool complete = true;
    for (BusDirection dir : {kInput, kOutput})
    {
        const int32 count = int32(buses(kAudio, dir).size());
        for (int32 i = 0; i < count; ++i)
        {
            SpeakerArrangement arr = 0;
            if (guarded("getBusArrangement", [&] { return processor()->getBusArrangement(dir, i, arr); }) == kResultOk)
                arrangements[dir].push_back(arr);
            else
                complete = false;
        }
    }
    if (complete)
        guarded("setBusArrangements", [&] {
            return processor()->setBusArrangements(arrangements[kInput].data(), int32(arrangements[kInput].size()),
                                                   arrangements[kOutput].data(), int32(arrangements[kOutput].size()));
        });
    check("setupProcessing", guarded("setupProcessing", [&] { return processor()->setupProcessing(setup); }));
    // Every bus is switched on, event buses and auxiliary ones included. The result of activateBus
    // is not looked at, so a refusal does not stop the start.
    for (MediaType type : {kAudio, kEvent})
    {
        for (BusDirection dir : {kInput, kOutput})
        {
            const int32 count = int32(buses(type, dir).size());
            for (int32 i = 0; i < count; ++i)
                guarded("activateBus", [&] { return component()->activateBus(type, dir, i, true); });
        }
    }
    check("setActive", guarded("setActive", [&] { return component()->setActive(true); }));
    // Set before setProcessing is tried, so that if that step throws, stop() still deactivates the
    // component.
    mActive = true;
    // Processors may answer kNotImplemented here; only a plain refusal is an error.
    const tresult processing = guarded("setProcessing", [&] { return processor()->setProcessing(true); });
    if (processing != kResultOk && processing != kNotImplemented)
        throw HostError("Plug-in call setProcessing failed: " + resultName(processing));
    // Also set after kNotImplemented, so stop() makes the matching call with false.
    mProcessing = true;
}

// Goes through the steps of start() backwards. The flags make a second call, or one without a
// start, do nothing, and result codes are ignored because there is no step left to withhold.
void PluginInstance::stop()
{
    if (mProcessing && processor())
        guarded("setProcessing", [&] { return processor()->setProcessing(false); });
    mProcessing = false;
    if (mActive && component())
        guarded("setActive", [&] { return component()->setActive(false); });
    mActive = false;
}

// The result only points into the caller's vectors and objects. They must stay alive, and the
// vectors must not be resized, until the block has been processed.
ProcessData makeProcessData(int32 processMode, int32 numSamples, std::vector<AudioBusBuffers>& inputs,
                            std::vector<AudioBusBuffers>& outputs, IParameterChanges* inChanges,
                            IParameterChanges* outChanges, IEventList* inEvents, IEventList* outEvents,
                            ProcessContext* context)
{
    ProcessData data;
    data.processMode = processMode;
    // Has to agree with the sample size that start() passes to setupProcessing.
    data.symbolicSampleSize = kSample32;
    data.numSamples = numSamples;
    data.numInputs = int32(inputs.size());
    data.numOutputs = int32(outputs.size());
    // data() of an empty vector may be non-null, so a plug-in without inputs is given an explicit
    // null.
    data.inputs = inputs.empty() ? nullptr : inputs.data();
    data.outputs = outputs.data();
    data.inputParameterChanges = inChanges;
    data.outputParameterChanges = outChanges;
    data.inputEvents = inEvents;
    data.outputEvents = outEvents;
    data.processContext = context;
    return data;
}

void PluginInstance::process(ProcessData& data)
{
    check("process", guarded("process", [&] { return processor()->process(data); }));
    // Plug-in handlers run here, between blocks and on the calling thread, which is why this call
    // is guarded too. A failed block throws first and skips it.
    guarded("a run loop handler", [&] { return runLoop().idle(0); });
}

// Whoever uses this must work runLoop() from the host's own thread, or what the plug-in registered
// there does not run.
void PluginInstance::processOnAudioThread(ProcessData& data)
{
    check("process", guarded("process", [&] { return processor()->process(data); }));
}

} // namespace kyvhost
