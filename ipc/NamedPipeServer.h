// The named-pipe message server: one worker thread runs up to 64 pipe
// instances of one name, hands every received message to the handler and
// writes replies, queued notifications and locally posted messages.
#pragma once

#include "ipc/IMessageServer.h"
#include "ipc/NamedPipeSession.h"

#include <atomic>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <vector>

namespace Vorlake::IPC
{

class NamedPipeServer : public IMessageServer
{
public:
    static constexpr std::size_t kMaxSessions = MAXIMUM_WAIT_OBJECTS;
    static constexpr DWORD kWaitMilliseconds = 50;

    explicit NamedPipeServer(std::string inName);
    ~NamedPipeServer() override;
    NamedPipeServer(const NamedPipeServer&) = delete;
    NamedPipeServer& operator=(const NamedPipeServer&) = delete;

    void SetThreadName(const std::string& inName) override;
    bool Start(MessageHandler inHandler) override;
    bool IsRunning() const override { return mRunning.load(); }
    bool Stop() override;
    void SendNotification(const std::weak_ptr<Session>& inSession, const std::string& inText) override;
    bool HasPendingNotifications() const override;
    bool IsListening() const override;
    std::uint32_t GetConnectedSessionCount() const override;
    void PostLocalMessage(const std::string& inSource, const std::string& inText) override;

private:
    void Run();
    void CreateInstance();
    // Closes the sessions past their deadline (sessions mutex held).
    void CloseStaleSessions();
    // All slots taken: the idle session heard from longest ago is closed and
    // its slot returned, so that a new client always finds an instance
    // (sessions mutex held; the end when none is idle).
    std::vector<std::shared_ptr<NamedPipeSession>>::iterator FreeOldestIdle();
    void FlushNotifications();
    // The console cannot open: the reason goes to the log and the terminal.
    void ReportRefusal(DWORD inError);
    void HandlePosted();
    void ServiceSlot(std::size_t inIndex);
    // Closes the sessions and their events (the worker's end, or a failed start).
    void ReleaseInstances();

    std::string mThreadName;
    MessageHandler mHandler;
    std::vector<std::shared_ptr<NamedPipeSession>> mSessions;
    std::vector<HANDLE> mEvents;
    mutable std::mutex mSessionsMutex;
    int mInstancesToCreate = 0;
    std::list<std::pair<std::weak_ptr<Session>, std::string>> mNotifications;
    mutable std::mutex mNotificationsMutex;
    std::deque<std::pair<std::string, std::string>> mPosted;
    std::mutex mPostedMutex;
    std::atomic<bool> mStop{false};
    std::atomic<std::uint8_t> mStarted{0};
    std::uint64_t mNextId = 0;
    // Whether this start has said why its pipe cannot be made (worker thread).
    bool mRefusalReported = false;
    std::future<void> mWorker;
    // From Start until Stop has collected the worker (read from any thread).
    std::atomic<bool> mRunning{false};
};

} // namespace Vorlake::IPC
