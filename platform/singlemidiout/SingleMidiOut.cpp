// The shared single-port MIDI output: every client of a port (one per
// plug-in instance) sends through one device. The first client holds the
// port (lock state 2) and the others wait (0); when the holder lets go, every
// other client learns that the port may be taken (1). State changes are
// reported from the library's own thread, in order.
#include "platform/midi/MidiDevices.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// C linkage keeps the names unmangled for lookup by name, and default visibility keeps them
// exported even when the rest is built hidden.
#define KYV_SINGLEMIDIOUT_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

using StateCallback = void (*)(void* inUser, std::uint8_t inState);

// A client is identified by its handle, the key under which it sits in Port::mClients.
struct Client
{
    // May be null; such a client gets no reports and has to ask for its lock state.
    StateCallback mCallback = nullptr;
    void* mUser = nullptr;
};

// Outside the lock, an entry in mPorts means an open device with at least one client: Open erases
// an entry whose device failed, and Close erases it with the last client.
struct Port
{
    std::unique_ptr<Vorlake::MidiDevices::IOutputDevice> mDevice;
    std::map<std::int32_t, Client> mClients;
    // Either -1, when the port is free, or a key of mClients. Close restores this when the holder
    // itself leaves.
    std::int32_t mOwner = -1;
};

// Holds a copy of the client, not a reference, because Close may erase the map entry before the
// report is delivered.
struct Report
{
    Client mClient;
    std::uint8_t mState;
};

// Public methods take mMutex once and the private helpers expect it held. The mutex is not
// recursive, so a public method must not call another one.
class Library
{
public:
    Library() : mThread([this] { Deliver(); }) {}
    // Deliver leaves its loop only once the queue is empty, so reports still waiting at shutdown
    // reach their callbacks before join returns.
    ~Library()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mWake.notify_one();
        mThread.join();
    }

    // Returns the new handle, or -1 when the index is out of range or the device does not open.
    // The first client opens the device and later ones share it.
    std::int32_t Open(std::int32_t inPortIndex, StateCallback inCallback, void* inUser)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // operator[] creates the entry if it is missing, which is why the failure path below has
        // to erase it; otherwise IsOpen would count a port without a device.
        Port& port = mPorts[inPortIndex];
        if (port.mDevice == nullptr)
        {
            const std::vector<Vorlake::MidiDevices::OutputDeviceInfo> devices =
                Vorlake::MidiDevices::GetOutputDevices();
            std::string error;
            if (inPortIndex >= 0 && static_cast<std::size_t>(inPortIndex) < devices.size())
                port.mDevice = Vorlake::MidiDevices::OpenOutputDevice(
                    devices[static_cast<std::size_t>(inPortIndex)].mIdentifier, error);
            if (port.mDevice == nullptr)
            {
                mPorts.erase(inPortIndex);
                return -1;
            }
        }
        // One counter serves all ports and starts at 0, which leaves -1 free to mean failure or no
        // holder.
        const std::int32_t handle = mNextHandle++;
        port.mClients[handle] = {inCallback, inUser};
        if (port.mOwner == -1)
            port.mOwner = handle;
        // The first client is told 2, a second one 0. The report runs on the other thread and may
        // arrive before the caller has stored its handle.
        Queue(port.mClients[handle], StateOf(port, handle));
        return handle;
    }

    bool IsOpen(std::int32_t inPortIndex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPorts.count(inPortIndex) != 0;
    }

    void Close(std::int32_t inHandle, std::int32_t inPortIndex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Port* port = Find(inPortIndex, inHandle);
        if (port == nullptr)
            return;
        // The client goes before Release runs, so it gets no report about its own departure.
        port->mClients.erase(inHandle);
        if (port->mClients.empty())
            mPorts.erase(inPortIndex);
        else if (port->mOwner == inHandle)
            Release(*port);
    }

    bool Send(std::int32_t inHandle, std::int32_t inPortIndex, const std::uint8_t* inBytes, std::int32_t inSize)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Port* port = Find(inPortIndex, inHandle);
        // A free port accepts data from any of its clients; a held one from the holder alone.
        if (port == nullptr || inBytes == nullptr || inSize <= 0 || !MaySpeak(*port, inHandle))
            return false;
        // Sending under mMutex keeps messages of different clients from overlapping and stops
        // Close from destroying the device meanwhile.
        return port->mDevice->SendNow(inBytes, static_cast<std::size_t>(inSize));
    }

    bool CanSpeak(std::int32_t inHandle, std::int32_t inPortIndex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Port* port = Find(inPortIndex, inHandle);
        return port != nullptr && MaySpeak(*port, inHandle);
    }

    std::int32_t LockState(std::int32_t inHandle, std::int32_t inPortIndex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Port* port = Find(inPortIndex, inHandle);
        return port == nullptr ? 0 : StateOf(*port, inHandle);
    }

    // Succeeds on a free port and also for the current holder, in which case the states are
    // reported again. The caller is among those told: it gets 2, the others 0.
    bool Lock(std::int32_t inHandle, std::int32_t inPortIndex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Port* port = Find(inPortIndex, inHandle);
        if (port == nullptr || (port->mOwner != -1 && port->mOwner != inHandle))
            return false;
        port->mOwner = inHandle;
        for (const auto& [handle, client] : port->mClients)
            Queue(client, StateOf(*port, handle));
        return true;
    }

    // Unlocking and a soft disconnect both let the port go.
    bool Unlock(std::int32_t inHandle, std::int32_t inPortIndex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Port* port = Find(inPortIndex, inHandle);
        if (port == nullptr || port->mOwner != inHandle)
            return false;
        Release(*port);
        return true;
    }

private:
    // Null unless the handle was opened on this very port. The pointer is good only while mMutex
    // is held and the entry is not erased.
    Port* Find(std::int32_t inPortIndex, std::int32_t inHandle)
    {
        const auto it = mPorts.find(inPortIndex);
        if (it == mPorts.end() || it->second.mClients.count(inHandle) == 0)
            return nullptr;
        return &it->second;
    }
    static bool MaySpeak(const Port& inPort, std::int32_t inHandle)
    {
        return inPort.mOwner == -1 || inPort.mOwner == inHandle;
    }
    static std::uint8_t StateOf(const Port& inPort, std::int32_t inHandle)
    {
        // With holder 5, handle 5 reads 2 and handle 6 reads 0; with holder -1 both read 1.
        return inPort.mOwner == inHandle ? 2 : inPort.mOwner == -1 ? 1 : 0;
    }
    // Tells all remaining clients, including one that has just unlocked. Nobody is promoted to
    // holder; a client has to call Lock.
    void Release(Port& ioPort)
    {
        ioPort.mOwner = -1;
        for (const auto& [handle, client] : ioPort.mClients)
            Queue(client, 1);
    }
    // Called with mMutex held.
    void Queue(const Client& inClient, std::uint8_t inState)
    {
        if (inClient.mCallback == nullptr)
            return;
        mReports.push_back({inClient, inState});
        mWake.notify_one();
    }
    void Deliver()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;)
        {
            // The predicate covers wake-ups without cause and notifications sent before the wait
            // began.
            mWake.wait(lock, [this] { return mStopping || !mReports.empty(); });
            if (mReports.empty())
                return;
            const Report report = mReports.front();
            mReports.pop_front();
            // The callback runs unlocked so that it can call back into the library, for example to
            // lock a port on state 1, without deadlock.
            lock.unlock();
            report.mClient.mCallback(report.mClient.mUser, report.mState);
            lock.lock();
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::map<std::int32_t, Port> mPorts;
    std::deque<Report> mReports;
    std::int32_t mNextHandle = 0;
    bool mStopping = false;
    // Declared last so that the mutex, queue and flags exist before the thread starts using them.
    std::thread mThread;
};

Library& TheLibrary()
{
    // Built on the first call, which also starts the delivery thread; initialisation of a local
    // static is thread-safe.
    static Library library;
    return library;
}

} // namespace

KYV_SINGLEMIDIOUT_EXPORT std::int32_t SingleMidiOutput_OpenPort(std::int32_t inPortIndex, StateCallback inCallback,
                                                                void* inUser)
{
    return TheLibrary().Open(inPortIndex, inCallback, inUser);
}

// Asks about any client of this library, so no handle is needed.
KYV_SINGLEMIDIOUT_EXPORT std::int32_t SingleMidiOutput_IsPortOpened(std::int32_t inPortIndex)
{
    return TheLibrary().IsOpen(inPortIndex) ? 1 : 0;
}

KYV_SINGLEMIDIOUT_EXPORT void SingleMidiOutput_ClosePort(std::int32_t inHandle, std::int32_t inPortIndex)
{
    TheLibrary().Close(inHandle, inPortIndex);
}

KYV_SINGLEMIDIOUT_EXPORT bool SingleMidiOutput_SendDataNowToPort(std::int32_t inHandle, std::int32_t inPortIndex,
                                                                 const std::uint8_t* inBytes, std::int32_t inSize)
{
    return TheLibrary().Send(inHandle, inPortIndex, inBytes, inSize);
}

// The client stays registered and keeps its handle, so it can lock the port again without
// reopening it.
KYV_SINGLEMIDIOUT_EXPORT bool SingleMidiOutput_SendSoftDisconnect(std::int32_t inHandle, std::int32_t inPortIndex)
{
    return TheLibrary().Unlock(inHandle, inPortIndex);
}

KYV_SINGLEMIDIOUT_EXPORT bool SingleMidiOutput_CanSpeak(std::int32_t inHandle, std::int32_t inPortIndex)
{
    return TheLibrary().CanSpeak(inHandle, inPortIndex);
}

// Answers 0 for an unknown handle too, the same as for a port held by another client.
KYV_SINGLEMIDIOUT_EXPORT std::int32_t SingleMidiOutput_GetLockState(std::int32_t inHandle, std::int32_t inPortIndex)
{
    return TheLibrary().LockState(inHandle, inPortIndex);
}

KYV_SINGLEMIDIOUT_EXPORT bool SingleMidiOutput_LockPort(std::int32_t inHandle, std::int32_t inPortIndex)
{
    return TheLibrary().Lock(inHandle, inPortIndex);
}

KYV_SINGLEMIDIOUT_EXPORT void SingleMidiOutput_UnlockPort(std::int32_t inHandle, std::int32_t inPortIndex)
{
    TheLibrary().Unlock(inHandle, inPortIndex);
}
