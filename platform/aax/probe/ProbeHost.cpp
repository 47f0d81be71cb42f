/*
 * Plays the host for an AAX module in one process: it loads the module, answers its interface
 * queries, runs its timers and descriptors on a supplied clock and prints its description as text.
 * HostUnknown is the entry to the services and the run loop. A Controller queues an instance's
 * automation requests, and Pump feeds them back as parameter updates and then has coefficients
 * generated, so nothing posted takes effect until the caller pumps. The queues and lists have no
 * locks, so calls must come from one thread.
 */
#include "platform/aax/probe/ProbeHost.h"

#include "platform/win32/ElfImage.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace AaxProbe
{

// --- Host services ------------------------------------------------------------

ACFRESULT HostServices::QueryInterface(acfIID inIID, void** outInterface)
{
    if (outInterface == nullptr)
        return ACF_E_INVALIDARG;
    *outInterface = nullptr;
    // On an unknown id the output has already been set to null, so a caller that ignores the
    // result does not keep a stale pointer.
    if (inIID != IID_IACFUnknown && inIID != IID_IAAXHostServices)
        return ACF_E_NOINTERFACE;
    *outInterface = static_cast<AAX_IHostServices*>(this);
    return ACF_OK;
}

// Keeps the report and returns success, so a failed assertion does not stop the probe.
// "/src/dsp/Gain.cpp", 42, "x > 0" and 3 become "Gain.cpp:42: x > 0 (flags 3)". The method is
// const by its interface, which is why mReports is mutable.
AAX_Result HostServices::HandleAssertFailure(const char* inFile, std::int32_t inLine, const char* inNote,
                                             std::int32_t inFlags) const
{
    std::string file = inFile != nullptr ? inFile : "";
    // Both separators count, so the folder is cut from Windows paths too and reports do not depend
    // on where the module was built. A name without a folder stays whole.
    if (const std::size_t slash = file.find_last_of("/\\"); slash != std::string::npos)
        file.erase(0, slash + 1);
    mReports.push_back(file + ":" + std::to_string(inLine) + ": " + (inNote != nullptr ? inNote : "") + " (flags " +
                       std::to_string(inFlags) + ")");
    return AAX_SUCCESS;
}

ACFRESULT RunLoop::QueryInterface(acfIID inIID, void** outInterface)
{
    if (outInterface == nullptr)
        return ACF_E_INVALIDARG;
    *outInterface = nullptr;
    if (inIID != IID_IACFUnknown && inIID != IID_IAAXHostRunLoop)
        return ACF_E_NOINTERFACE;
    *outInterface = static_cast<AAX_IHostRunLoop*>(this);
    return ACF_OK;
}

AAX_Result RunLoop::RegisterTimer(AAX_IRunLoopTimer* inTimer, std::uint32_t inMilliseconds)
{
    // A period of 0 is refused along with a null timer; such a timer would be due at every Run.
    if (inTimer == nullptr || inMilliseconds == 0)
        return AAX_ERROR_NULL_OBJECT;
    // Registering a known timer again changes its period and restarts its wait. This keeps one
    // entry per timer, which the search in Run relies on.
    for (Timer& timer : mTimers)
        if (timer.mTimer == inTimer)
        {
            timer.mPeriod = inMilliseconds;
            timer.mDue = mNow + inMilliseconds;
            return AAX_SUCCESS;
        }
    // The wait counts from the time given to the last Run, not from a real clock: at 100 ms, a 30
    // ms timer is first due at 130.
    mTimers.push_back({inTimer, static_cast<double>(inMilliseconds), mNow + inMilliseconds});
    return AAX_SUCCESS;
}

// Removing a timer that is not registered also succeeds. The call is allowed from inside a
// callback, because Run looks entries up again.
AAX_Result RunLoop::UnregisterTimer(AAX_IRunLoopTimer* inTimer)
{
    std::erase_if(mTimers, [&](const Timer& inEntry) { return inEntry.mTimer == inTimer; });
    return AAX_SUCCESS;
}

AAX_Result RunLoop::RegisterFd(AAX_IRunLoopFdHandler* inHandler, int inFd)
{
    if (inHandler == nullptr || inFd < 0)
        return AAX_ERROR_NULL_OBJECT;
    // Entries are not merged, so one handler can watch several descriptors.
    mFds.push_back({inHandler, inFd});
    return AAX_SUCCESS;
}

AAX_Result RunLoop::UnregisterFd(AAX_IRunLoopFdHandler* inHandler)
{
    // Drops every descriptor of this handler, since the call does not say which one is meant.
    std::erase_if(mFds, [&](const Fd& inEntry) { return inEntry.mHandler == inHandler; });
    return AAX_SUCCESS;
}

// Descriptors are served before timers, and a timer is called at most once per Run however late it
// is. The caller supplies the time, in milliseconds on the same scale from call to call.
void RunLoop::Run(double inNowMs)
{
    // Stored before any handler runs, so that a timer registered by one counts its period from
    // this Run.
    mNow = inNowMs;
    // A handler may register or unregister others while it runs: each is looked
    // up again before it is called.
    const std::vector<Fd> fds = mFds;
    for (const Fd& fd : fds)
    {
        pollfd entry{fd.mFd, POLLIN, 0};
        // The zero timeout makes poll return at once. An error or a hang-up without readable data
        // does not call the handler.
        if (::poll(&entry, 1, 0) <= 0 || !(entry.revents & POLLIN))
            continue;
        // Handler and descriptor must both still match: a handler that an earlier one moved to
        // another descriptor is not called for the old one.
        const bool registered = std::any_of(mFds.begin(), mFds.end(), [&](const Fd& inEntry) {
            return inEntry.mHandler == fd.mHandler && inEntry.mFd == fd.mFd;
        });
        if (registered)
            fd.mHandler->OnRunLoopFd(fd.mFd);
    }
    // Copied after the descriptor handlers have run, so timers they added are considered now,
    // while those added by a timer callback wait for the next Run.
    const std::vector<Timer> timers = mTimers;
    for (const Timer& due : timers)
    {
        auto it = std::find_if(mTimers.begin(), mTimers.end(),
                               [&](const Timer& inEntry) { return inEntry.mTimer == due.mTimer; });
        // Tests the current entry, not the copy, so a timer that an earlier callback registered
        // again waits for its new due time.
        if (it == mTimers.end() || it->mDue > inNowMs)
            continue;
        // Set before the call, because the callback may change mTimers and leave the iterator
        // invalid. The next time counts from now, so missed periods are not made up: a 30 ms timer
        // due at 130 and run at 200 is next due at 230.
        it->mDue = inNowMs + it->mPeriod;
        due.mTimer->OnRunLoopTimer();
    }
}

// Services and run loop are separate objects, so their ids are passed on to them; this object
// answers for the base interface alone.
ACFRESULT HostUnknown::QueryInterface(acfIID inIID, void** outInterface)
{
    if (inIID == IID_IAAXHostServices)
        return mServices.QueryInterface(inIID, outInterface);
    // A loop set by UseRunLoop takes precedence. The choice is made at each query, so a pointer
    // handed out earlier still leads to the earlier loop.
    if (inIID == IID_IAAXHostRunLoop)
        return mOtherLoop != nullptr ? mOtherLoop->QueryInterface(inIID, outInterface)
                                     : mRunLoop.QueryInterface(inIID, outInterface);
    if (outInterface == nullptr)
        return ACF_E_INVALIDARG;
    *outInterface = inIID == IID_IACFUnknown ? static_cast<IACFUnknown*>(this) : nullptr;
    return *outInterface != nullptr ? ACF_OK : ACF_E_NOINTERFACE;
}

// --- Module -------------------------------------------------------------------

Module::~Module()
{
    if (mHandle != nullptr)
        dlclose(mHandle);
}

bool Module::Load(const std::string& inPath)
{
    // A path without a folder would send dlopen to the system's library search.
    const std::string path = inPath.find('/') == std::string::npos ? "./" + inPath : inPath;
    // A module cut short would be mapped past its end (SIGBUS inside dlopen).
    if (const std::string problem = Win32Layer::CheckElfFile(path); !problem.empty())
    {
        // Returns before dlopen, so mHandle stays null and the destructor has nothing to close.
        mError = "refused module " + path + ": " + problem;
        return false;
    }
    // RTLD_NOW resolves the functions at load time, so a missing one fails here and not at its
    // first call. RTLD_LOCAL keeps the module's symbols from being used to resolve those of
    // libraries loaded later.
    mHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr)
    {
        // dlerror may return null, which must not be assigned to a std::string.
        const char* error = dlerror();
        mError = error != nullptr ? error : "the module does not load";
        return false;
    }
    bool complete = true;
    // Looks up one symbol and casts it to the type of the member it fills. A missing one does not
    // end the search, so Error() lists them all, as in "no entry point ACFStartup, no entry point
    // ACFShutdown".
    auto bind = [&](auto& outFunction, const char* inName) {
        outFunction = reinterpret_cast<std::remove_reference_t<decltype(outFunction)>>(dlsym(mHandle, inName));
        if (outFunction == nullptr)
        {
            mError += std::string(mError.empty() ? "" : ", ") + "no entry point " + inName;
            complete = false;
        }
    };
    bind(RegisterPlugin, "ACFRegisterPlugin");
    bind(RegisterComponent, "ACFRegisterComponent");
    bind(GetClassFactory, "ACFGetClassFactory");
    bind(CanUnloadNow, "ACFCanUnloadNow");
    bind(Startup, "ACFStartup");
    bind(Shutdown, "ACFShutdown");
    bind(GetSDKVersion, "ACFGetSDKVersion");
    // On false the file stays loaded until the destructor runs, and the entry points that were
    // found stay set; the caller goes by the result, not by the pointers.
    return complete;
}

// --- Controller ---------------------------------------------------------------

Controller::Controller(float inSampleRate, AAX_EStemFormat inInput, AAX_EStemFormat inOutput)
    : mSampleRate(inSampleRate), mInput(inInput), mOutput(inOutput)
{
}

// Requests are answered in the order they came, including those posted by the updates themselves.
// What the limit leaves over stays queued for the next call. Without parameters set, the requests
// are taken out and dropped.
void Controller::Pump(int inLimit)
{
    for (int answered = 0; !mRequests.empty() && answered < inLimit; ++answered)
    {
        // A copy, not a reference: the entry is removed before the update, which may add new
        // requests, and the copied string keeps the id valid during the call.
        const auto [identifier, value] = mRequests.front();
        mRequests.pop_front();
        if (mParameters != nullptr)
            mParameters->UpdateParameterNormalizedValue(identifier.c_str(), value, AAX_eUpdateSource_Parameter);
    }
    // Runs even when no request was queued, and after the updates, so that the packets reflect the
    // new values.
    if (mParameters != nullptr)
        mParameters->GenerateCoefficients();
}

AAX_Result Controller::GetSampleRate(float* outSampleRate) const
{
    // The getters here refuse a null output and leave reading the stored value free of side
    // effects.
    if (outSampleRate == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outSampleRate = mSampleRate;
    return AAX_SUCCESS;
}

AAX_Result Controller::GetInputStemFormat(AAX_EStemFormat* outFormat) const
{
    if (outFormat == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outFormat = mInput;
    return AAX_SUCCESS;
}

AAX_Result Controller::GetOutputStemFormat(AAX_EStemFormat* outFormat) const
{
    if (outFormat == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outFormat = mOutput;
    return AAX_SUCCESS;
}

AAX_Result Controller::SetSignalLatency(std::int32_t inSamples)
{
    // Only recorded for Latency() and GetSignalLatency; it does not change how the probe behaves.
    mLatency = inSamples;
    return AAX_SUCCESS;
}

AAX_Result Controller::GetSignalLatency(std::int32_t* outSamples) const
{
    if (outSamples == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outSamples = mLatency;
    return AAX_SUCCESS;
}

AAX_Result Controller::PostPacket(AAX_CFieldIndex inField, const void* inData, std::uint32_t inSize)
{
    // Null data is accepted with size 0 and gives an empty packet, which is still recorded.
    if (inData == nullptr && inSize != 0)
        return AAX_ERROR_NULL_OBJECT;
    Packet packet;
    packet.mField = inField;
    const auto* bytes = static_cast<const unsigned char*>(inData);
    // The bytes are copied, so the sender may reuse its buffer as soon as the call returns.
    packet.mBytes.assign(bytes, bytes + inSize);
    mPackets.push_back(std::move(packet));
    return AAX_SUCCESS;
}

// Registration is accepted without being recorded, so requests for ids that were never registered
// are queued just the same.
AAX_Result Controller::RegisterParameter(AAX_CParamID)
{
    return AAX_SUCCESS;
}

AAX_Result Controller::UnregisterParameter(AAX_CParamID)
{
    return AAX_SUCCESS;
}

// Queues the request without touching the parameter; the update follows in Pump. This also avoids
// calling back into the plug-in while it is still posting. The method is const by its interface,
// hence the mutable queue.
AAX_Result Controller::PostSetValueRequest(AAX_CParamID inParameterID, double inNormalizedValue) const
{
    // Refused because a std::string cannot be built from a null pointer.
    if (inParameterID == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    mRequests.emplace_back(inParameterID, inNormalizedValue);
    // Printing rounds to six significant digits, while the queue keeps the full value.
    if (mVerbose)
        std::printf("AAX SetParameterNormalizedValue %s %.6g\n", inParameterID, inNormalizedValue);
    return AAX_SUCCESS;
}

AAX_Result Controller::PostTouchRequest(AAX_CParamID inParameterID)
{
    // Touches and releases share one list, so their order can be checked: "touch gain" followed by
    // "release gain". A null id is recorded as an empty name.
    mTouches.push_back(std::string("touch ") + (inParameterID != nullptr ? inParameterID : ""));
    if (mVerbose)
        std::printf("AAX TouchParameter %s\n", inParameterID != nullptr ? inParameterID : "");
    return AAX_SUCCESS;
}

AAX_Result Controller::PostReleaseRequest(AAX_CParamID inParameterID)
{
    mTouches.push_back(std::string("release ") + (inParameterID != nullptr ? inParameterID : ""));
    if (mVerbose)
        std::printf("AAX ReleaseParameter %s\n", inParameterID != nullptr ? inParameterID : "");
    return AAX_SUCCESS;
}

// --- Description text ---------------------------------------------------------

std::string FourCCText(std::uint32_t inValue)
{
    std::string text;
    // Goes from the highest byte to the lowest, so 0x41424344 reads 'ABCD'.
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        // isalnum is defined for unsigned char values, so a byte above 127 must not reach it as a
        // negative char.
        const unsigned char c = static_cast<unsigned char>((inValue >> shift) & 0xFF);
        // One unsuitable byte rejects the whole value, so small numbers, whose upper bytes are
        // zero, give an empty text.
        if (!std::isalnum(c))
            return {};
        text += static_cast<char>(c);
    }
    return "'" + text + "'";
}

namespace
{
// The values pass through C varargs, so strings must come in as c_str() and types must match the
// format. Results longer than 511 characters are cut off.
std::string Format(const char* inFormat, auto... inValues)
{
    char text[512];
    std::snprintf(text, sizeof text, inFormat, inValues...);
    return text;
}

const char* NodeTypeName(std::int32_t inType)
{
    switch (inType)
    {
        case AAX_eMIDINodeType_LocalInput:
            return "local input";
        case AAX_eMIDINodeType_LocalOutput:
            return "local output";
        case AAX_eMIDINodeType_Global:
            return "global";
        case AAX_eMIDINodeType_Transport:
            return "transport";
        default:
            return "unknown";
    }
}

// Sizes, options and names appear just for the kinds that use them. A value outside the listed
// kinds leaves the switch and reads "unknown".
std::string FieldText(const AAX_SFieldRecord& inField)
{
    switch (inField.mKind)
    {
        case AAX_SFieldRecord::kAudioIn:
            return "audio input";
        case AAX_SFieldRecord::kAudioOut:
            return "audio output";
        case AAX_SFieldRecord::kAudioBufferLength:
            return "audio buffer length";
        case AAX_SFieldRecord::kSampleRate:
            return "sample rate";
        case AAX_SFieldRecord::kPrivateData:
            return Format("private data, %u bytes, options %d", inField.mSize, inField.mOption);
        case AAX_SFieldRecord::kDataInPort:
            // Every option other than unbuffered is shown as buffered.
            return Format("data-in port, %u bytes, %s", inField.mSize,
                          inField.mOption == AAX_eDataInPortType_Unbuffered ? "unbuffered" : "buffered");
        case AAX_SFieldRecord::kMIDINode:
            return Format("MIDI node \"%s\", type %d (%s), mask 0x%X", inField.mName.c_str(), inField.mOption,
                          NodeTypeName(inField.mOption), inField.mChannelMask);
    }
    return "unknown";
}

std::string PropertyValueText(AAX_EProperty inProperty, AAX_CPropertyValue inValue)
{
    // Stem formats are handled first, so that one whose bytes happen to be letters or digits is
    // not shown as a four-character code.
    if (inProperty == AAX_eProperty_InputStemFormat || inProperty == AAX_eProperty_OutputStemFormat)
        return Format("0x%X", static_cast<unsigned>(inValue));
    if (std::string code = FourCCText(static_cast<std::uint32_t>(inValue)); !code.empty())
        return code;
    // For other properties, 65 prints as 65, because its upper bytes are zero and FourCCText gives
    // nothing.
    return std::to_string(inValue);
}

const char* ProcPtrName(std::int32_t inID)
{
    switch (inID)
    {
        case kAAX_ProcPtrID_Create_EffectParameters:
            return "create effect parameters";
        case kAAX_ProcPtrID_Create_EffectGUI:
            return "create effect GUI";
        default:
            return "unknown";
    }
}
} // namespace

// Walks the record from the collection down to the process properties, indenting by level. Nothing
// run-dependent such as an address is written, so two runs can be compared as text.
std::string FormatDescription(const AAX_SCollectionRecord& inRecord)
{
    std::string text;
    text += "manufacturer: \"" + inRecord.mManufacturerName + "\"\n";
    // The version belongs to the collection, so it is repeated on the line of each package name.
    for (const std::string& package : inRecord.mPackageNames)
        text += "package: \"" + package + "\" version " + std::to_string(inRecord.mPackageVersion) + "\n";
    text += "effects: " + std::to_string(inRecord.mEffects.size()) + "\n";
    for (const AAX_SEffectRecord& effect : inRecord.mEffects)
    {
        text += "effect \"" + effect.mIdentifier + "\"\n";
        for (const std::string& name : effect.mNames)
            text += "  name: \"" + name + "\"\n";
        text += Format("  category: 0x%X\n", effect.mCategories);
        for (const AAX_SProcPtrRecord& proc : effect.mProcPtrs)
            text += Format("  procedure %d: %s\n", proc.mID, ProcPtrName(proc.mID));
        for (std::size_t c = 0; c < effect.mComponents.size(); ++c)
        {
            const AAX_SComponentRecord& component = effect.mComponents[c];
            // Fields by index, the order of the context record.
            std::vector<AAX_SFieldRecord> fields = component.mFields;
            // Sorts a copy, as the record is const. The stable sort keeps fields with equal
            // indices in their recorded order, so the output does not vary.
            std::stable_sort(fields.begin(), fields.end(),
                             [](const auto& inA, const auto& inB) { return inA.mIndex < inB.mIndex; });
            text += Format("  component %zu: %zu fields\n", c, fields.size());
            for (const AAX_SFieldRecord& field : fields)
                text += Format("    field %d: %s\n", field.mIndex, FieldText(field).c_str());
            for (std::size_t p = 0; p < component.mProcesses.size(); ++p)
            {
                const AAX_SProcessRecord& process = component.mProcesses[p];
                // Shows whether the optional procedures exist, not their addresses, which could
                // change from one load to the next.
                text += Format("    process %zu: native, instance init %s, background %s\n", p,
                               process.mInstanceInitProc != nullptr ? "yes" : "none",
                               process.mBackgroundProc != nullptr ? "yes" : "none");
                for (const auto& [property, value] : process.mProperties)
                    text += Format("      property %d = %s\n", property, PropertyValueText(property, value).c_str());
            }
        }
    }
    return text;
}

} // namespace AaxProbe
