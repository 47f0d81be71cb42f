/*
 * Carries MIDI bytes to a hardware output in one of two ways: straight to a device opened through
 * MidiDevices, or through functions bound at run time from a shared library. A factory opens a
 * port and hands its ownership to the caller; whole buffers and logged messages both end in the
 * port's own SendMessageNow. On the library side one static table maps tokens to factories:
 * opening a port adds a token, a lock-state report is looked up there, and closing the port
 * removes it. Library ports call through their factory's function pointers, so the factory must
 * outlive them.
 */
#include "Midi/MidiOutputPorts.h"

#include "Midi/SysexMessages.h"
#include "basictools/Log.h"
#include "basictools/ModuleDigests.h"
#include "basictools/Resources.h"
#include "platform/midi/MidiDevices.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <stdexcept>

namespace Vorlake::WrapperLib
{

// -- Both ports --------------------------------------------------------------------------------

bool IMidiOutputPort::SendBufferNow(const juce::MidiBuffer& inBuffer)
{
    // Events go out at once in buffer order; the sample position travels only as a time stamp and
    // nothing waits for it. A refused message ends the loop, with the earlier ones already sent.
    // An empty buffer counts as success.
    for (const juce::MidiMessageMetadata event : inBuffer)
    {
        juce::MidiMessage message = event.getMessage();
        message.setTimeStamp(event.samplePosition);
        if (!SendMessageNow(message))
            return false;
    }
    return true;
}

bool IMidiOutputPort::SendMessageLogged(const juce::MidiMessage& inMessage)
{
    // The level is tested first so that the byte text is built only when the log will take it.
    if (CLog::WouldWrite("midi", kLogDebug))
        CLog::Write("midi", kLogDebug,
                    FormatSysexBytes(inMessage.getRawData(), static_cast<std::size_t>(inMessage.getRawDataSize())));
    return SendMessageNow(inMessage);
}

std::vector<std::string> GetOutputDeviceNames()
{
    // Equal names are kept: dropping one would shift the positions that OpenPortByIndex takes.
    std::vector<std::string> names;
    for (const MidiDevices::OutputDeviceInfo& device : MidiDevices::GetOutputDevices())
        names.push_back(device.mName);
    return names;
}

// -- The toolkit's outputs ---------------------------------------------------------------------

JuceMidiOutputPort::JuceMidiOutputPort(std::unique_ptr<MidiDevices::IOutputDevice> inDevice)
    : mDevice(std::move(inDevice))
{
}

// Defined here because the header only forward-declares IOutputDevice, and the unique_ptr needs
// the complete type to delete it.
JuceMidiOutputPort::~JuceMidiOutputPort() = default;

bool JuceMidiOutputPort::SendMessageNow(const juce::MidiMessage& inMessage)
{
    mDevice->SendNow(inMessage.getRawData(), static_cast<std::size_t>(inMessage.getRawDataSize()));
    return true;
}

std::unique_ptr<IMidiOutputPort> JuceMidiOutputPortFactory::OpenPortByName(const std::string& inDeviceName)
{
    try
    {
        std::string error;
        std::unique_ptr<MidiDevices::IOutputDevice> device = MidiDevices::OpenOutputDevice(inDeviceName, error);
        // A null device becomes an exception so that it ends like any other failed open: one line
        // in the log and a null port for the caller.
        if (device == nullptr)
            throw std::runtime_error(error.empty() ? std::string("Couldn't open port") : error);
        return std::make_unique<JuceMidiOutputPort>(std::move(device));
    }
    catch (const std::exception& error)
    {
        CLog::Write("midi", kLogError, error.what());
        return nullptr;
    }
}

std::unique_ptr<IMidiOutputPort> JuceMidiOutputPortFactory::OpenPortByIndex(std::int32_t inPortIndex)
{
    // The devices are listed afresh, so the index counts in the present order: with two devices 0
    // and 1 are accepted, -1 and 2 give null.
    const std::vector<MidiDevices::OutputDeviceInfo> devices = MidiDevices::GetOutputDevices();
    if (inPortIndex < 0 || static_cast<std::size_t>(inPortIndex) >= devices.size())
    {
        CLog::Write("midi", kLogError, "Couldn't open port");
        return nullptr;
    }
    // The device is opened by mIdentifier, not by the mName that GetOutputDeviceNames lists, so
    // equal names do not matter as long as the identifiers differ.
    return OpenPortByName(devices[static_cast<std::size_t>(inPortIndex)].mIdentifier);
}

std::string JuceMidiOutputPortFactory::GetOpenErrorMessage(const std::string& inPortName)
{
    return "Couldn't open port " + inPortName + ".";
}

// -- The shared single-port library ------------------------------------------------------------

namespace
{

// Tokens handed to the library as user data: a state report for a token whose
// port has closed (or whose factory has gone) reaches nothing.
struct TokenRegistry
{
    // Guards both the map and the counter, for all factories together.
    std::mutex mMutex;
    std::unordered_map<std::uintptr_t, SingleMidiOutputPortFactory*> mFactories;
    // Starts at 1 because token 0 would reach StateCallback as a null pointer, which it ignores.
    std::uintptr_t mNext = 1;
};

TokenRegistry& Tokens()
{
    static TokenRegistry registry;
    return registry;
}

} // namespace

SingleMidiOutputPortFactory::SingleMidiOutputPortFactory(std::function<void(int)> inOnLockStateChanged,
                                                         const std::string& inLibraryPath)
    : onLockStateChanged(std::move(inOnLockStateChanged))
{
    std::string path = inLibraryPath;
    if (path.empty())
    {
        try
        {
            path = GetDyLibFullPath("lib" + mLibraryName);
        }
        catch (const std::runtime_error&)
        {
            throw std::runtime_error("Cannot locate the SingleMidiOut shared lib");
        }
    }
    // A damaged copy is refused before the linker maps it (it could crash
    // there): the instance then opens its ports itself, as without the library.
    if (const std::string problem = CheckModuleDigest(path); !problem.empty())
    {
        CLog::Write("midi", kLogError, "refused module ", path, ": ", problem);
        throw std::runtime_error("refused module " + path + ": " + problem);
    }
    if (!mLibrary.LoadLib(path))
        throw std::runtime_error("Cannot locate the SingleMidiOut shared lib");
    CLog::Write("midi", kLogDebug, "SingleMidiOut file loaded succesfully !\n");
    // The member's own type selects the function type, so the aliases in the header must match the
    // library's exports exactly. A missing function throws out of the constructor, and no
    // half-bound factory is left.
    const auto bind = [this](auto& outFunction, const char* inName) {
        outFunction = mLibrary.GetFunction<std::remove_reference_t<decltype(outFunction)>>(inName);
        if (outFunction == nullptr)
            throw std::runtime_error(std::string("Could not locate the function ") + inName + "\n");
    };
    bind(mOpenPort, "SingleMidiOutput_OpenPort");
    bind(mIsPortOpened, "SingleMidiOutput_IsPortOpened");
    bind(mClosePort, "SingleMidiOutput_ClosePort");
    bind(mSendDataNowToPort, "SingleMidiOutput_SendDataNowToPort");
    bind(mSendSoftDisconnect, "SingleMidiOutput_SendSoftDisconnect");
    bind(mGetLockState, "SingleMidiOutput_GetLockState");
    bind(mCanSpeak, "SingleMidiOutput_CanSpeak");
    bind(mLockPort, "SingleMidiOutput_LockPort");
    bind(mUnlockPort, "SingleMidiOutput_UnlockPort");
}

SingleMidiOutputPortFactory::~SingleMidiOutputPortFactory()
{
    // Ports must be gone already; drop any token still naming this factory.
    TokenRegistry& tokens = Tokens();
    // Taking the mutex also waits for a report that is just being delivered to this factory.
    std::lock_guard<std::mutex> lock(tokens.mMutex);
    std::erase_if(tokens.mFactories, [this](const auto& inEntry) { return inEntry.second == this; });
}

void SingleMidiOutputPortFactory::StateCallback(void* inUser, std::uint8_t inState)
{
    if (inUser == nullptr)
        return;
    TokenRegistry& tokens = Tokens();
    // Held while the report is delivered, so the port cannot close meanwhile.
    std::lock_guard<std::mutex> lock(tokens.mMutex);
    // The pointer is only a number used as a key and is never dereferenced, so a late report with
    // an old token simply finds nothing.
    const auto it = tokens.mFactories.find(reinterpret_cast<std::uintptr_t>(inUser));
    if (it == tokens.mFactories.end() || !it->second->onLockStateChanged)
        return;
    // The handler runs with the registry's mutex held: it must not open or close a library port on
    // this thread, since std::mutex is not recursive.
    it->second->onLockStateChanged(static_cast<int>(inState));
}

std::unique_ptr<IMidiOutputPort> SingleMidiOutputPortFactory::OpenPortByIndex(std::int32_t inPortIndex)
{
    TokenRegistry& tokens = Tokens();
    std::uintptr_t token = 0;
    {
        // Registered before the open, so a report made during mOpenPort already finds its factory.
        // The lock ends before that call, because the callback takes the same mutex.
        std::lock_guard<std::mutex> lock(tokens.mMutex);
        token = tokens.mNext++;
        tokens.mFactories.emplace(token, this);
    }
    const std::int32_t client = mOpenPort(inPortIndex, &StateCallback, reinterpret_cast<void*>(token));
    // Only a negative handle means failure; 0 is a valid client. The token is then withdrawn, as
    // no port will exist to do it.
    if (client < 0)
    {
        {
            std::lock_guard<std::mutex> lock(tokens.mMutex);
            tokens.mFactories.erase(token);
        }
        CLog::Write("midi", kLogError, "Can't open output midi port ", inPortIndex);
        return nullptr;
    }
    return std::make_unique<SingleMidiOutputPort>(inPortIndex, client, token, this);
}

std::string SingleMidiOutputPortFactory::GetOpenErrorMessage(const std::string& inPortName)
{
    return "To enjoy full controller integration with feedback, please disable the MIDI Port called " + inPortName +
           " in the DAW's MIDI Out preferences, then click Retry.";
}

SingleMidiOutputPort::SingleMidiOutputPort(std::int32_t inPortIndex, std::int32_t inClientHandle,
                                           std::uintptr_t inToken, SingleMidiOutputPortFactory* inFactory)
    : portIndex(inPortIndex), clientHandle(inClientHandle), token(inToken), factory(inFactory)
{
}

SingleMidiOutputPort::~SingleMidiOutputPort()
{
    {
        TokenRegistry& tokens = Tokens();
        std::lock_guard<std::mutex> lock(tokens.mMutex);
        // The token goes before the port is closed, so reports from here on reach nothing. The
        // mutex is released first, in case the library reports from inside the close.
        tokens.mFactories.erase(token);
    }
    if (portIndex >= 0)
        factory->mClosePort(clientHandle, portIndex);
}

bool SingleMidiOutputPort::LockPort()
{
    return factory->mLockPort(clientHandle, portIndex);
}

bool SingleMidiOutputPort::UnlockPort()
{
    // The library's unlock returns nothing, so true says only that the call was made.
    factory->mUnlockPort(clientHandle, portIndex);
    return true;
}

bool SingleMidiOutputPort::SendMessageNow(const juce::MidiMessage& inMessage)
{
    if (portIndex < 0)
        return false;
    return factory->mSendDataNowToPort(clientHandle, portIndex, inMessage.getRawData(), inMessage.getRawDataSize());
}

bool SingleMidiOutputPort::SendSoftDisconnect()
{
    return factory->mSendSoftDisconnect(clientHandle, portIndex);
}

bool SingleMidiOutputPort::CanSpeak()
{
    return factory->mCanSpeak(clientHandle, portIndex);
}

std::int32_t SingleMidiOutputPort::GetLockState()
{
    return factory->mGetLockState(clientHandle, portIndex);
}

} // namespace Vorlake::WrapperLib
