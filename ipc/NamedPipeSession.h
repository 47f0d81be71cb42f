// One server-side instance of the named pipe: waits for a client, reads its
// messages, hands each complete one to the handler and writes the replies and
// notifications. Driven by NamedPipeServer's worker, under its sessions mutex;
// a deferred reply may be given from any thread.
#pragma once

#include "ipc/IMessageServer.h"
#include "platform/win32/Win32.h"

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <sstream>

namespace Vorlake::IPC
{

enum PipeState : int
{
    Connecting = 0,
    Reading = 1,
    Writing = 2,
    Answered = 3,
    Closed = 4,
};

class NamedPipeSession : public IMessageServer::Session, public std::enable_shared_from_this<NamedPipeSession>
{
public:
    static constexpr DWORD kReadBufferSize = 1024;
    // A request that grows beyond this closes the session: any program of
    // the machine may connect, and one that never ends its message would
    // make the plug-in's memory grow until the host runs out of it.
    static constexpr std::size_t kMaxRequestSize = 1024 * 1024;
    // A new connection has this long for its first whole message, and a
    // message begun this long for the rest of it: a client that connects and
    // sends nothing (or stops half-way) gives its instance back.
    static constexpr std::chrono::milliseconds kReadDeadline{5000};
    // A reply or notification the client leaves unread (the write stays
    // pending) counts as idle after this long, and the session is closed once
    // it stays unread for the read deadline: a client that never reads would
    // otherwise keep its instance for ever and crowd out the ones that do.
    static constexpr std::chrono::milliseconds kStalledWrite{1000};
    using Clock = std::chrono::steady_clock;

    // inEvent is the server's slot event, lent to the session.
    NamedPipeSession(std::int64_t inId, std::string inServerName, MessageHandler inHandler, HANDLE inEvent);
    ~NamedPipeSession() override;
    NamedPipeSession(const NamedPipeSession&) = delete;
    NamedPipeSession& operator=(const NamedPipeSession&) = delete;

    bool Send(const std::string& inText) override;
    bool DeferReply() override;
    bool IsConnected() const override { return true; }
    std::string GetSource() const override { return mSource; }
    std::int64_t GetId() const override { return mId; }

    PipeState GetState() const { return mState; }
    // The slot's event was signalled: collects the pending operation.
    void CompletePending();
    // Starts the read or write that the state asks for.
    void StartNextOperation();
    // Only in state Answered (false otherwise, and false while a reply is due,
    // so the notification waits); true once it was handled.
    bool WriteNotification(const std::string& inText);
    void Close();
    // Connected, and waiting for a first message or the rest of one, or for
    // the client to take a write, for longer than the read deadline.
    bool MissedDeadline(Clock::time_point inNow) const;
    // Connected and waiting for nothing but a next message (no piece of one
    // gathered, no reply or write due), or with a write the client has left
    // unread for longer than kStalledWrite. Such a session may be closed to
    // make room for a new client.
    bool IsIdle(Clock::time_point inNow) const;
    // When the client last sent or received something (or connected).
    Clock::time_point LastActivity() const { return mLastActivity; }

private:
    void CreatePipe();
    void Connected();
    // A write has waited for the client for longer than inLimit.
    bool WriteWaitedLonger(Clock::time_point inNow, std::chrono::milliseconds inLimit) const;
    // Gathers a piece of the message; false (and closed) when it grows too long.
    bool Append(DWORD inCount);
    void ProcessMessage();
    // A reply given turns into the write (state Writing); true while a
    // deferred one is still awaited.
    bool AwaitReply();
    // A reply is due that the session has not begun to write.
    bool ReplyDue() const;
    // The handler deferred the reply and it is not being written yet.
    bool ReplyDeferred() const;

    const std::int64_t mId;
    const std::string mServerName;
    std::string mSource;
    MessageHandler mHandler;
    HANDLE mPipe = INVALID_HANDLE_VALUE;
    OVERLAPPED mOverlapped{};
    bool mPending = false;
    PipeState mState = Closed;
    std::stringstream mReceived;
    std::size_t mReceivedSize = 0;
    // The reply's hand-over, shared with the threads that give deferred replies.
    mutable std::mutex mReplyMutex;
    bool mReplyExpected = false;
    bool mInHandler = false;
    bool mReplyDeferred = false;
    std::optional<std::string> mReply;
    // Whether a whole message came since the connection was made.
    bool mHadMessage = false;
    Clock::time_point mConnectedAt{};
    Clock::time_point mMessageBegun{};
    Clock::time_point mLastActivity{};
    // When the pending write began to wait for the client.
    Clock::time_point mWriteBegun{};
    std::string mOutgoing;
    std::array<char, kReadBufferSize> mReadBuffer{};
};

} // namespace Vorlake::IPC
