// The named-pipe client: one reader thread does all pipe I/O; a caller queues
// one request at a time and collects its outcome through a promise. Messages
// that come unasked (notifications) go to the notification handler, on the
// reader thread.
#pragma once

#include "ipc/IMessageClient.h"
#include "platform/win32/Win32.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace Vorlake::IPC
{

class NamedPipeClient : public IMessageClient
{
public:
    static constexpr DWORD kReadBufferSize = 1024;
    // A reply that grows beyond this closes the pipe (IoError): gathered
    // without a bound, a server that never ends its message (a damaged or
    // foreign one on the pipe's name) would take the client's memory until
    // the process was ended.
    static constexpr std::size_t kMaxReplySize = 64 * 1024 * 1024;
    static constexpr DWORD kPollMilliseconds = 10;
    // How long a client without a time-out tries again while the server is busy.
    static constexpr std::uint32_t kBusyPatienceMs = 5000;

    // inTimeoutMs 0: no limit. Throws std::system_error when the thread cannot start.
    NamedPipeClient(std::string inName, std::string inServerName, NotificationHandler inHandler,
                    std::uint32_t inTimeoutMs, bool inConnectNow);
    ~NamedPipeClient() override;
    NamedPipeClient(const NamedPipeClient&) = delete;
    NamedPipeClient& operator=(const NamedPipeClient&) = delete;

    IPCErrorCode Send(const std::string& inText, bool inCheckConnection) override;
    IPCErrorCode SendRequest(const std::string& inText, bool inCheckConnection) override;
    IPCErrorCode WaitReply(std::string& outReply) override;
    ConnectionCheck CheckConnection() override;
    IPCErrorCode Connect() override;
    // Only a server of that process is spoken to (0: any of this user's): a
    // connection that reaches another process's is closed at once and
    // fails with IoError, its message naming that process. The pipe's name is
    // the same for every process: without the check, a host's console lines
    // could reach another program's plug-in (its presets saved over, imported
    // into, loaded) and that plug-in's replies be taken as success here; the
    // message names the process, as a bare IoError would leave the user no
    // sign why the console of a running plug-in does not answer.
    void RequireServerProcess(std::uint32_t inProcessId);

private:
    // Pipe mutex held.
    IPCErrorCode ConnectLocked();
    void ClosePipeLocked();
    bool PipeAnswersLocked();
    // Waits for the operation of the OVERLAPPED until done or the time-out.
    IPCErrorCode Await(DWORD& outCount, DWORD& outError);
    IPCErrorCode Write(bool inReplyFlag);
    IPCErrorCode ExchangeWithReply();
    IPCErrorCode ReadMessage(std::stringstream& ioBuffer, std::size_t inBuffered, bool& outNotification);
    void StartRead();
    void CompletedRead();
    void ReadRestAndDeliver(DWORD inFirstCount);
    void Deliver(std::stringstream& ioBuffer);

    // Busy while a request is outstanding, else the connection check's error.
    IPCErrorCode Admit(bool inCheckConnection);
    bool QueueRequest(const std::string& inText, bool inReplyExpected);
    IPCErrorCode Collect(std::string* outReply);
    void ReaderLoop();

    const std::uint32_t mTimeoutMs;
    std::uint32_t mRequiredServerProcess = 0;
    NotificationHandler mHandler;

    std::mutex mPipeMutex;
    HANDLE mPipe = INVALID_HANDLE_VALUE;
    HANDLE mEvent = nullptr;
    OVERLAPPED mOverlapped{};
    bool mPending = false;
    std::array<char, kReadBufferSize> mReadBuffer{};

    std::string mReplyText;
    std::string mRequestSource;
    std::string mRequestText;
    bool mRequestReplyExpected = false;
    std::atomic<bool> mRequestPending{false};
    std::promise<IPCErrorCode> mPromise;
    std::future<IPCErrorCode> mFuture;
    bool mOutstanding = false;
    bool mCollecting = false;
    std::mutex mRequestMutex;
    std::condition_variable mRequestFree;
    // Wakes the reader thread when a request is queued or the client stops.
    HANDLE mWake = nullptr;

    std::atomic<bool> mStop{false};
    std::thread mReader;
};

} // namespace Vorlake::IPC
