#include "ipc/NamedPipeClient.h"

#include "ipc/MessageFormat.h"

#include <chrono>
#include <string>

namespace Vorlake::IPC
{

NamedPipeClient::NamedPipeClient(std::string inName, std::string inServerName, NotificationHandler inHandler,
                                 std::uint32_t inTimeoutMs, bool inConnectNow)
    : IMessageClient(std::move(inName), std::move(inServerName)), mTimeoutMs(inTimeoutMs),
      mHandler(std::move(inHandler))
{
    // No request is outstanding at first: the first promise is kept and collected at once.
    mPromise.set_value(kIPCSuccess);
    mPromise.get_future().get();
    mWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    mReader = std::thread([this] { ReaderLoop(); });
    if (inConnectNow)
    {
        std::lock_guard<std::mutex> lock(mPipeMutex);
        if (!PipeAnswersLocked())
            ConnectLocked();
    }
}

NamedPipeClient::~NamedPipeClient()
{
    mStop = true;
    SetEvent(mWake);
    {
        std::unique_lock<std::mutex> lock(mRequestMutex);
        if (mOutstanding && !mCollecting)
        {
            mCollecting = true;
            lock.unlock();
            mFuture.get();
            lock.lock();
            mOutstanding = false;
            mCollecting = false;
        }
    }
    mRequestFree.notify_all();
    mReader.join();
    std::lock_guard<std::mutex> lock(mPipeMutex);
    ClosePipeLocked();
    if (mEvent != nullptr)
        CloseHandle(mEvent);
    if (mWake != nullptr)
        CloseHandle(mWake);
}

// --- Connection ---------------------------------------------------------------------

void NamedPipeClient::ClosePipeLocked()
{
    if (mPipe == INVALID_HANDLE_VALUE)
        return;
    if (mPending)
        CancelIo(mPipe);
    CloseHandle(mPipe);
    mPipe = INVALID_HANDLE_VALUE;
    mPending = false;
}

bool NamedPipeClient::PipeAnswersLocked()
{
    char probe = 0;
    return mPipe != INVALID_HANDLE_VALUE && PeekNamedPipe(mPipe, &probe, 1, nullptr, nullptr, nullptr) != FALSE;
}

IPCErrorCode NamedPipeClient::ConnectLocked()
{
    ClosePipeLocked();
    const std::string name = kPipeNamePrefix + mServerName;
    // Every instance of the server busy: one is freed soon (the server closes
    // its oldest idle client to admit the new one), so the open is tried again
    // for a while. Failed at once, the client the server was about to admit
    // would lose the message it came to send, and its user would be told the
    // server is unreachable while it runs.
    const auto start = std::chrono::steady_clock::now();
    const auto patience = std::chrono::milliseconds(mTimeoutMs != 0 ? mTimeoutMs : kBusyPatienceMs);
    for (;;)
    {
        mPipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                            nullptr);
        if (mPipe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY ||
            std::chrono::steady_clock::now() - start >= patience)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    if (mPipe == INVALID_HANDLE_VALUE)
        return IoError;
    if (mRequiredServerProcess != 0)
    {
        ULONG server = 0;
        if (GetNamedPipeServerProcessId(mPipe, &server) == FALSE || server != mRequiredServerProcess)
        {
            ClosePipeLocked();
            IPCErrorCode refused(IoError);
            refused.message = "the pipe " + name + " is served by another process (" +
                              (server != 0 ? "process " + std::to_string(server) : std::string("unknown")) +
                              "), not by process " + std::to_string(mRequiredServerProcess);
            return refused;
        }
    }
    mPending = false;
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    if (event == nullptr)
    {
        ClosePipeLocked();
        return IoError;
    }
    if (mEvent != nullptr)
        CloseHandle(mEvent);
    mEvent = event;
    mOverlapped = OVERLAPPED{};
    mOverlapped.hEvent = mEvent;
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (SetNamedPipeHandleState(mPipe, &mode, nullptr, nullptr) == FALSE)
    {
        ClosePipeLocked();
        return IoError;
    }
    return kIPCSuccess;
}

void NamedPipeClient::RequireServerProcess(std::uint32_t inProcessId)
{
    std::lock_guard<std::mutex> lock(mPipeMutex);
    mRequiredServerProcess = inProcessId;
    // A connection made before is not taken on trust.
    ClosePipeLocked();
}

IPCErrorCode NamedPipeClient::Connect()
{
    std::lock_guard<std::mutex> lock(mPipeMutex);
    return ConnectLocked();
}

ConnectionCheck NamedPipeClient::CheckConnection()
{
    std::lock_guard<std::mutex> lock(mPipeMutex);
    if (PipeAnswersLocked())
        return {kIPCSuccess, false};
    return {ConnectLocked(), true};
}

// --- Requests --------------------------------------------------------------------

bool NamedPipeClient::QueueRequest(const std::string& inText, bool inReplyExpected)
{
    std::unique_lock<std::mutex> lock(mRequestMutex);
    if (mOutstanding)
    {
        if (mTimeoutMs == 0)
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mTimeoutMs);
        if (!mRequestFree.wait_until(lock, deadline, [this] { return !mOutstanding; }))
            return false;
    }
    mPromise = std::promise<IPCErrorCode>();
    mFuture = mPromise.get_future();
    mOutstanding = true;
    mRequestSource = mName;
    mRequestText = inText;
    mRequestReplyExpected = inReplyExpected;
    mRequestPending.store(true);
    SetEvent(mWake);
    return true;
}

IPCErrorCode NamedPipeClient::Collect(std::string* outReply)
{
    std::unique_lock<std::mutex> lock(mRequestMutex);
    if (!mOutstanding)
        return NoRequest;
    // A second caller waiting for the same reply would take the outcome a
    // second time: the future throws std::future_error, which ends the
    // program. It is told the client is busy instead.
    if (mCollecting)
        return Busy;
    mCollecting = true;
    lock.unlock();
    const IPCErrorCode result = mFuture.get();
    lock.lock();
    if (outReply != nullptr)
        *outReply = result == Success ? mReplyText : std::string();
    mOutstanding = false;
    mCollecting = false;
    lock.unlock();
    mRequestFree.notify_all();
    return result;
}

IPCErrorCode NamedPipeClient::Admit(bool inCheckConnection)
{
    {
        std::lock_guard<std::mutex> lock(mRequestMutex);
        if (mOutstanding)
            return Busy;
    }
    if (inCheckConnection)
        return CheckConnection().error;
    return kIPCSuccess;
}

IPCErrorCode NamedPipeClient::Send(const std::string& inText, bool inCheckConnection)
{
    if (const IPCErrorCode admitted = Admit(inCheckConnection); !(admitted == Success))
        return admitted;
    if (!QueueRequest(inText, false))
        return Busy;
    return Collect(nullptr);
}

IPCErrorCode NamedPipeClient::SendRequest(const std::string& inText, bool inCheckConnection)
{
    if (const IPCErrorCode admitted = Admit(inCheckConnection); !(admitted == Success))
        return admitted;
    return QueueRequest(inText, true) ? kIPCSuccess : IPCErrorCode(Busy);
}

IPCErrorCode NamedPipeClient::WaitReply(std::string& outReply)
{
    std::string reply;
    const IPCErrorCode result = Collect(&reply);
    if (!(result == NoRequest))
        outReply = reply;
    return result;
}

// --- Reader thread (pipe mutex held) ------------------------------------------------------

IPCErrorCode NamedPipeClient::Await(DWORD& outCount, DWORD& outError)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        if (GetOverlappedResult(mPipe, &mOverlapped, &outCount, FALSE) != FALSE)
        {
            outError = ERROR_SUCCESS;
            return kIPCSuccess;
        }
        outError = GetLastError();
        if (outError == ERROR_MORE_DATA)
            return kIPCSuccess;
        if (outError != ERROR_IO_INCOMPLETE)
        {
            ClosePipeLocked();
            return IoError;
        }
        if (mTimeoutMs != 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(mTimeoutMs))
        {
            ClosePipeLocked();
            return Timeout;
        }
        // Returns as soon as the operation completes, at the latest after one poll period.
        WaitForSingleObject(mEvent, kPollMilliseconds);
    }
}

IPCErrorCode NamedPipeClient::Write(bool inReplyFlag)
{
    const std::string message = ComposeRequest(mRequestSource, inReplyFlag, mRequestText);
    const auto size = static_cast<DWORD>(message.size());
    DWORD count = 0;
    if (WriteFile(mPipe, message.data(), size, &count, &mOverlapped) != FALSE)
        return kIPCSuccess;
    DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING)
    {
        const IPCErrorCode waited = Await(count, error);
        if (!(waited == Success))
            return waited;
        if (error == ERROR_SUCCESS && count == size)
            return kIPCSuccess;
    }
    ClosePipeLocked();
    return IoError;
}

IPCErrorCode NamedPipeClient::ReadMessage(std::stringstream& ioBuffer, std::size_t inBuffered, bool& outNotification)
{
    std::size_t buffered = inBuffered;
    for (;;)
    {
        DWORD count = 0;
        DWORD error = ERROR_SUCCESS;
        if (ReadFile(mPipe, mReadBuffer.data(), kReadBufferSize, &count, &mOverlapped) == FALSE)
            error = GetLastError();
        if (error == ERROR_IO_PENDING)
            if (const IPCErrorCode waited = Await(count, error); !(waited == Success))
                return waited;
        if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA)
        {
            ClosePipeLocked();
            return IoError;
        }
        const bool partial = error == ERROR_MORE_DATA;
        const DWORD piece = partial && count == 0 ? kReadBufferSize : count;
        buffered += piece;
        if (buffered > kMaxReplySize)
        {
            ClosePipeLocked();
            return IoError;
        }
        ioBuffer.write(mReadBuffer.data(), piece);
        if (partial)
            continue;
        if (ioBuffer.fail())
            return Failure;
        MessageHeader header;
        if (!ParseHeader(ioBuffer, header))
            return BadReply;
        outNotification = header.mNotification;
        return kIPCSuccess;
    }
}

IPCErrorCode NamedPipeClient::ExchangeWithReply()
{
    mReplyText.clear();
    if (const IPCErrorCode written = Write(true); !(written == Success))
        return written;
    for (;;)
    {
        std::stringstream buffer;
        bool notification = false;
        if (const IPCErrorCode read = ReadMessage(buffer, 0, notification); !(read == Success))
            return read;
        if (!notification)
        {
            mReplyText = ReadBody(buffer);
            return kIPCSuccess;
        }
        mPending = false;
        if (mHandler)
            mHandler(ReadBody(buffer));
    }
}

void NamedPipeClient::Deliver(std::stringstream& ioBuffer)
{
    MessageHeader header;
    if (!ParseHeader(ioBuffer, header))
        return;
    mPending = false;
    if (mHandler)
        mHandler(ReadBody(ioBuffer));
}

void NamedPipeClient::ReadRestAndDeliver(DWORD inFirstCount)
{
    std::stringstream buffer;
    buffer.write(mReadBuffer.data(), inFirstCount);
    bool notification = false;
    if (ReadMessage(buffer, inFirstCount, notification) == Success && notification)
    {
        mPending = false;
        if (mHandler)
            mHandler(ReadBody(buffer));
    }
}

void NamedPipeClient::StartRead()
{
    DWORD count = 0;
    if (ReadFile(mPipe, mReadBuffer.data(), kReadBufferSize, &count, &mOverlapped) != FALSE)
    {
        if (count > 0)
        {
            std::stringstream buffer;
            buffer.write(mReadBuffer.data(), count);
            Deliver(buffer);
        }
        return;
    }
    switch (GetLastError())
    {
        case ERROR_IO_PENDING:
            mPending = true;
            break;
        case ERROR_MORE_DATA:
            ReadRestAndDeliver(count == 0 ? kReadBufferSize : count);
            break;
        case ERROR_BROKEN_PIPE:
            ClosePipeLocked();
            break;
        default:
            break;
    }
}

void NamedPipeClient::CompletedRead()
{
    DWORD count = 0;
    if (GetOverlappedResult(mPipe, &mOverlapped, &count, FALSE) != FALSE)
    {
        mPending = false;
        if (count >= 1 && count <= kReadBufferSize)
        {
            std::stringstream buffer;
            buffer.write(mReadBuffer.data(), count);
            Deliver(buffer);
        }
        return;
    }
    const DWORD error = GetLastError();
    // Whatever ended the read, it is over (only an incomplete one goes on).
    // Left pending after an error that ends it (an aborted or failed read),
    // the reader would wait for a result that never comes: it would spin on
    // the finished read and never start another, and every later reply and
    // notification would be lost.
    if (error != ERROR_IO_INCOMPLETE)
        mPending = false;
    if (error == ERROR_MORE_DATA)
        ReadRestAndDeliver(count == 0 ? kReadBufferSize : count);
    else if (error == ERROR_BROKEN_PIPE)
        ClosePipeLocked();
}

void NamedPipeClient::ReaderLoop()
{
    while (!mStop.load())
    {
        std::unique_lock<std::mutex> lock(mPipeMutex);
        if (mPipe == INVALID_HANDLE_VALUE)
        {
            // A request cannot be written without a pipe: it ends now rather than never.
            if (mRequestPending.exchange(false))
                mPromise.set_value(IoError);
            lock.unlock();
            WaitForSingleObject(mWake, kPollMilliseconds);
            continue;
        }
        if (mRequestPending.exchange(false))
        {
            if (mPending)
            {
                mPending = false;
                CancelIo(mPipe);
                CompletedRead();
            }
            const IPCErrorCode result = mPipe == INVALID_HANDLE_VALUE ? IPCErrorCode(IoError)
                                        : mRequestReplyExpected       ? ExchangeWithReply()
                                                                      : Write(false);
            mPromise.set_value(result);
        }
        else if (mPending)
        {
            const HANDLE waits[2] = {mEvent, mWake};
            lock.unlock();
            const DWORD signalled = WaitForMultipleObjects(2, waits, FALSE, kPollMilliseconds);
            lock.lock();
            if (mPipe == INVALID_HANDLE_VALUE || !mPending || mEvent != waits[0])
                continue;
            if (signalled == WAIT_OBJECT_0)
                CompletedRead();
            else if (signalled != WAIT_TIMEOUT && signalled != WAIT_OBJECT_0 + 1)
            {
                mPending = false;
                CancelIo(mPipe);
                CompletedRead();
            }
        }
        else
            StartRead();
    }
    if (mRequestPending.exchange(false))
        mPromise.set_value(Busy);
}

} // namespace Vorlake::IPC
