#include "ipc/NamedPipeSession.h"

#include "ipc/MessageFormat.h"

namespace Vorlake::IPC
{

NamedPipeSession::NamedPipeSession(std::int64_t inId, std::string inServerName, MessageHandler inHandler,
                                   HANDLE inEvent)
    : mId(inId), mServerName(std::move(inServerName)), mHandler(std::move(inHandler))
{
    mOverlapped.hEvent = inEvent;
    CreatePipe();
    if (mPipe == INVALID_HANDLE_VALUE)
        return;
    if (ConnectNamedPipe(mPipe, &mOverlapped) != FALSE)
    {
        // An overlapped connect reports pending or connected, never done.
        Close();
        return;
    }
    switch (GetLastError())
    {
        case ERROR_PIPE_CONNECTED:
            // The client came between creation and connect: nothing will signal it.
            mPending = false;
            Connected();
            if (SetEvent(mOverlapped.hEvent) == FALSE)
                Close();
            break;
        case ERROR_IO_PENDING:
            mPending = true;
            mState = Connecting;
            break;
        default:
            Close();
            break;
    }
}

NamedPipeSession::~NamedPipeSession()
{
    Close();
}

void NamedPipeSession::CreatePipe()
{
    // The pipe layer makes every pipe reachable by this user only (a private
    // folder, an owner-only socket, the peer's user checked on every connection),
    // so no security descriptor is passed. An access list open to everyone
    // would let any local user's program drive this user's plug-in (load,
    // save and delete presets, change parameters): refused as unsafe.
    const std::string name = kPipeNamePrefix + mServerName;
    mPipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                             PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_REJECT_REMOTE_CLIENTS | PIPE_WAIT,
                             PIPE_UNLIMITED_INSTANCES, kReadBufferSize, kReadBufferSize, 0, nullptr);
}

void NamedPipeSession::Connected()
{
    mState = Reading;
    mHadMessage = false;
    mConnectedAt = mLastActivity = Clock::now();
}

bool NamedPipeSession::WriteWaitedLonger(Clock::time_point inNow, std::chrono::milliseconds inLimit) const
{
    return mState == Writing && mPending && inNow - mWriteBegun > inLimit;
}

bool NamedPipeSession::MissedDeadline(Clock::time_point inNow) const
{
    if (WriteWaitedLonger(inNow, kReadDeadline))
        return true;
    if (mState != Reading && mState != Answered)
        return false;
    if (mReceivedSize > 0)
        return inNow - mMessageBegun > kReadDeadline;
    return !mHadMessage && !ReplyDue() && inNow - mConnectedAt > kReadDeadline;
}

bool NamedPipeSession::IsIdle(Clock::time_point inNow) const
{
    return ((mState == Reading || mState == Answered) && mReceivedSize == 0 && !ReplyDue()) ||
           WriteWaitedLonger(inNow, kStalledWrite);
}

bool NamedPipeSession::ReplyDue() const
{
    std::lock_guard<std::mutex> lock(mReplyMutex);
    return mReplyExpected || mReplyDeferred;
}

bool NamedPipeSession::ReplyDeferred() const
{
    std::lock_guard<std::mutex> lock(mReplyMutex);
    return mReplyDeferred;
}

bool NamedPipeSession::Send(const std::string& inText)
{
    std::lock_guard<std::mutex> lock(mReplyMutex);
    if (!mReplyExpected || !(mInHandler || mReplyDeferred))
        return false;
    mReplyExpected = false;
    mReply = inText;
    // A deferred reply wakes the worker to write it. Under the lock: a session
    // closed meanwhile has lent its slot's event to the next one, which a
    // stray signal would break.
    if (!mInHandler)
        SetEvent(mOverlapped.hEvent);
    return true;
}

bool NamedPipeSession::DeferReply()
{
    std::lock_guard<std::mutex> lock(mReplyMutex);
    if (!mInHandler || !mReplyExpected)
        return false;
    mReplyDeferred = true;
    return true;
}

bool NamedPipeSession::AwaitReply()
{
    std::lock_guard<std::mutex> lock(mReplyMutex);
    if (mReply)
    {
        mOutgoing = ComposeReply(mServerName, *mReply);
        mReply.reset();
        mReplyDeferred = false;
        mState = Writing;
        return false;
    }
    if (!mReplyDeferred)
        return false;
    // Nothing is read until the reply is there, and the event the last read
    // left signalled would wake the worker for this slot on every pass.
    ResetEvent(mOverlapped.hEvent);
    return true;
}

bool NamedPipeSession::Append(DWORD inCount)
{
    mLastActivity = Clock::now();
    if (mReceivedSize == 0)
        mMessageBegun = mLastActivity;
    mReceivedSize += inCount;
    if (mReceivedSize > kMaxRequestSize)
    {
        Close();
        return false;
    }
    mReceived.write(mReadBuffer.data(), inCount);
    return true;
}

void NamedPipeSession::ProcessMessage()
{
    MessageHeader header;
    if (!ParseHeader(mReceived, header))
    {
        Close();
        return;
    }
    mSource = header.mSource;
    {
        std::lock_guard<std::mutex> lock(mReplyMutex);
        mReplyExpected = header.mReplyExpected;
        mReplyDeferred = false;
        mReply.reset();
        mInHandler = true;
    }
    mHadMessage = true;
    if (mHandler)
    {
        const std::string body = ReadBody(mReceived);
        mHandler(shared_from_this(), body, header.mReplyExpected);
    }
    {
        std::lock_guard<std::mutex> lock(mReplyMutex);
        mInHandler = false;
    }
    // A reply given in the handler is written next; a deferred one is awaited.
    AwaitReply();
    mReceived.clear();
    mReceived.str(std::string());
    mReceivedSize = 0;
}

void NamedPipeSession::CompletePending()
{
    if (!mPending)
        return;
    DWORD count = 0;
    const bool done = GetOverlappedResult(mPipe, &mOverlapped, &count, FALSE) != FALSE;
    const DWORD error = done ? ERROR_SUCCESS : GetLastError();
    if (done)
        mPending = false;
    switch (mState)
    {
        case Connecting:
            if (done)
                Connected();
            else
                Close();
            break;
        case Reading:
        case Answered:
            if (done)
            {
                if (count >= 1 && count <= kReadBufferSize)
                {
                    if (Append(count))
                        ProcessMessage();
                }
                else
                    Close();
            }
            else if (error == ERROR_MORE_DATA)
            {
                mState = Reading;
                mPending = false;
                Append(count == 0 ? kReadBufferSize : count);
            }
            else if (error == ERROR_OPERATION_ABORTED)
                mPending = false;
            else
                Close();
            break;
        case Writing:
            if (done && count == mOutgoing.size())
            {
                mState = Answered;
                mLastActivity = Clock::now();
            }
            else
                Close();
            break;
        case Closed:
            break;
    }
}

void NamedPipeSession::StartNextOperation()
{
    if ((mState == Reading || mState == Answered) && AwaitReply())
        return;
    DWORD count = 0;
    switch (mState)
    {
        case Reading:
        case Answered:
            if (ReadFile(mPipe, mReadBuffer.data(), kReadBufferSize, &count, &mOverlapped) != FALSE)
            {
                if (count == 0)
                {
                    Close();
                    break;
                }
                mState = Reading;
                mPending = false;
                if (Append(count))
                    ProcessMessage();
                break;
            }
            switch (GetLastError())
            {
                case ERROR_IO_PENDING:
                    mPending = true;
                    break;
                case ERROR_MORE_DATA:
                    mState = Reading;
                    mPending = false;
                    Append(count == 0 ? kReadBufferSize : count);
                    break;
                default:
                    Close();
                    break;
            }
            break;
        case Writing:
            if (WriteFile(mPipe, mOutgoing.data(), static_cast<DWORD>(mOutgoing.size()), &count, &mOverlapped) != FALSE)
            {
                if (count == mOutgoing.size())
                {
                    mPending = false;
                    mState = Answered;
                    mLastActivity = Clock::now();
                }
                else
                    Close();
            }
            else if (GetLastError() == ERROR_IO_PENDING)
            {
                mPending = true;
                mWriteBegun = Clock::now();
            }
            else
                Close();
            break;
        case Connecting:
        case Closed:
            break;
    }
}

bool NamedPipeSession::WriteNotification(const std::string& inText)
{
    // A deferred reply comes first: the client waits for it.
    if (mState != Answered || ReplyDeferred())
        return false;
    if (mPending)
    {
        CancelIo(mPipe);
        CompletePending();
    }
    if (mState == Writing || ReplyDeferred())
    {
        // A message that had arrived meanwhile is answered first; the
        // notification stays queued rather than replacing that reply (or
        // going ahead of one deferred: no write may be pending when the
        // deferred reply wakes the slot).
        StartNextOperation();
        return false;
    }
    if (mState != Closed)
    {
        mState = Writing;
        mOutgoing = ComposeNotification(mServerName, inText);
        StartNextOperation();
    }
    return true;
}

void NamedPipeSession::Close()
{
    {
        // A reply that comes after this goes nowhere.
        std::lock_guard<std::mutex> lock(mReplyMutex);
        mReplyExpected = false;
        mReplyDeferred = false;
        mReply.reset();
    }
    if (mPipe != INVALID_HANDLE_VALUE)
    {
        CancelIo(mPipe);
        if (mState == Reading || mState == Writing)
            DisconnectNamedPipe(mPipe);
        CloseHandle(mPipe);
        ResetEvent(mOverlapped.hEvent);
    }
    mPipe = INVALID_HANDLE_VALUE;
    mPending = false;
    mState = Closed;
}

} // namespace Vorlake::IPC
