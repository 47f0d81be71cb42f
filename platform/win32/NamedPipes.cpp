// Named pipes, events and waits over Unix domain sockets (see NamedPipes.h).
//
// Every handle is an id in one table guarded by one mutex; an operation on a
// handle that was closed fails with ERROR_INVALID_HANDLE instead of touching
// freed memory. Pending operations make progress with non-blocking socket
// calls whenever a wait, GetOverlappedResult or CancelIo looks at them; a
// blocking wait polls the sockets of the operations whose events it waits for,
// plus an eventfd of its own that SetEvent from another thread writes to.
#include "platform/win32/Internal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace
{

// The escaped text is 9 characters long; IsPipeName takes the length as sizeof minus 1 to leave
// out the terminator.
constexpr const char kPipePrefix[] = "\\\\.\\pipe\\";
// Each message travels as a 4-byte payload length, lowest byte first, followed by the payload. A
// stream socket keeps no message borders, so both ends depend on this framing.
constexpr std::size_t kFrameHeader = 4;
constexpr std::size_t kReceiveChunk = 64 * 1024;

// A manual-reset event stays signalled until ResetEvent or a new operation clears it. An
// auto-reset one is cleared by the wait that reports it, under the state mutex, so one signal
// releases one waiter.
struct Event
{
    bool mManualReset = true;
    bool mSignalled = false;
};

// One listening socket, shared by every server instance of its name in this process.
struct Listener
{
    std::string mPath;
    int mFd = -1;
    // Identity of the socket file, filled in once OpenListener has succeeded. Until then both stay
    // 0, so the destructor does not take a file it failed to bind for its own.
    dev_t mDevice = 0;
    ino_t mInode = 0;

    ~Listener()
    {
        // Only our own socket file is removed: a name taken over since is left alone.
        struct stat info
        {
        };
        if (::lstat(mPath.c_str(), &info) == 0 && info.st_dev == mDevice && info.st_ino == mInode)
            ::unlink(mPath.c_str());
        if (mFd >= 0)
            ::close(mFd);
    }
};

enum class OpKind
{
    Connect,
    Read,
    Write
};

// One operation in progress. The OVERLAPPED and the buffer belong to the caller and must stay
// valid until Complete runs; mPending tells whether the other fields mean anything.
struct Op
{
    bool mPending = false;
    OVERLAPPED* mOverlapped = nullptr;
    HANDLE mEvent = nullptr;
    char* mBuffer = nullptr;
    DWORD mSize = 0;
};

// One end of a pipe. A server end holds a Listener and gets its mFd from an accepted client; a
// client end has no Listener and is created with mFd already connected. An mFd of -1 means not
// connected, while mBroken marks a connection that failed but has not been closed yet.
struct Pipe
{
    bool mServer = false;
    bool mOverlapped = false;
    DWORD mReadMode = PIPE_READMODE_BYTE;
    std::shared_ptr<Listener> mListener;
    int mFd = -1;
    bool mBroken = false;
    // Incoming stream: raw bytes, and the frame being delivered.
    std::string mIn;
    // Bytes of mIn before this position are already consumed; Fill removes them later in one go.
    std::size_t mInPos = 0;
    bool mInFrame = false;
    // Payload bytes of the current frame that no read has delivered yet. It carries the rest of a
    // message over from one ReadFile to the next.
    std::uint64_t mFrameLeft = 0;
    // Outgoing frame (header and payload) and how much of it went out.
    std::string mOut;
    // Counts header bytes too, so any value above 0 means the peer may already have seen part of
    // the frame.
    std::size_t mOutSent = 0;
    // One slot for each kind, so a read and a write may be pending together, but not two reads.
    Op mConnect, mRead, mWrite;

    ~Pipe() { CloseConnection(); }

    // Clears the buffers along with the socket, so that the next client of a server instance
    // cannot receive leftovers of the previous one. Pending operations are not touched:
    // DisconnectNamedPipe and CloseHandle end them with Abort first.
    void CloseConnection()
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = -1;
        mBroken = false;
        mIn.clear();
        mInPos = 0;
        mInFrame = false;
        mFrameLeft = 0;
        mOut.clear();
        mOutSent = 0;
    }
    Op& OpOf(OpKind inKind) { return inKind == OpKind::Connect ? mConnect : inKind == OpKind::Read ? mRead : mWrite; }
};

// Holds either an event or a pipe. FindEvent and FindPipe return null for the other kind, so a
// handle of the wrong kind fails just like an unknown one.
struct Object
{
    std::unique_ptr<Event> mEvent;
    std::unique_ptr<Pipe> mPipe;
};

struct State
{
    std::mutex mMutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> mHandles;
    // Ids start above zero and only grow, so a handle is never null and a closed one is not handed
    // out again for a new object.
    std::uintptr_t mNextHandle = 0x1000;
    // Weak references: the pipes own the Listener, and it disappears with the last of them. An
    // expired entry makes OpenListener bind the name anew.
    std::map<std::string, std::weak_ptr<Listener>> mListeners;
    // The eventfds of waits that are blocking now, added and removed under mMutex.
    std::set<int> mWaiters;
};

State& Global()
{
    static State state;
    return state;
}

std::uintptr_t IdOf(HANDLE inHandle)
{
    return reinterpret_cast<std::uintptr_t>(inHandle);
}

HANDLE AddHandle(State& ioState, std::shared_ptr<Object> inObject)
{
    const std::uintptr_t id = ioState.mNextHandle;
    ioState.mNextHandle += 4;
    ioState.mHandles.emplace(id, std::move(inObject));
    return reinterpret_cast<HANDLE>(id);
}

// The pointer is good only while the mutex is held. Code that releases the lock must look the
// handle up again afterwards, as CloseHandle may have removed it.
Object* Find(State& ioState, HANDLE inHandle)
{
    const auto found = ioState.mHandles.find(IdOf(inHandle));
    return found == ioState.mHandles.end() ? nullptr : found->second.get();
}

Event* FindEvent(State& ioState, HANDLE inHandle)
{
    Object* object = Find(ioState, inHandle);
    return object != nullptr ? object->mEvent.get() : nullptr;
}

Pipe* FindPipe(State& ioState, HANDLE inHandle)
{
    Object* object = Find(ioState, inHandle);
    return object != nullptr ? object->mPipe.get() : nullptr;
}

// Wakes every blocked wait, so it looks at the events again.
void WakeWaiters(State& ioState)
{
    const std::uint64_t one = 1;
    // The write adds to the eventfd's counter and makes it readable. Its result can be ignored:
    // the descriptor does not block, and a counter too full to take more is readable already.
    for (int fd : ioState.mWaiters)
        [[maybe_unused]] const auto written = ::write(fd, &one, sizeof one);
}

// A null or closed event is passed over, so an operation without an event, or whose event was
// closed meanwhile, still completes.
void Signal(State& ioState, HANDLE inEvent)
{
    if (Event* event = FindEvent(ioState, inEvent))
    {
        event->mSignalled = true;
        WakeWaiters(ioState);
    }
}

void Unsignal(State& ioState, HANDLE inEvent)
{
    if (Event* event = FindEvent(ioState, inEvent))
        event->mSignalled = false;
}

// The single place where an operation ends. The results are stored before the event is signalled,
// so a waiter that wakes finds them in place. Dropping mOverlapped afterwards matters because the
// caller may free or reuse that memory from then on.
void Complete(State& ioState, Op& ioOp, DWORD inError, std::size_t inCount)
{
    ioOp.mPending = false;
    if (ioOp.mOverlapped != nullptr)
    {
        ioOp.mOverlapped->Internal = inError;
        ioOp.mOverlapped->InternalHigh = inCount;
    }
    Signal(ioState, ioOp.mEvent);
    ioOp.mOverlapped = nullptr;
}

uid_t ExpectedPeerUid()
{
    return ::geteuid();
}

// Asks the kernel who is at the other end, for accepted clients as well as for servers that
// CreateFileA reached. If the query fails, the peer counts as a stranger.
bool PeerIsUs(int inFd)
{
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    return ::getsockopt(inFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ExpectedPeerUid();
}

// --- Progress of the operations (state mutex held) -----------------------------

// Accepts the next client of this user; true once the operation has completed.
bool ProgressConnect(State& ioState, Pipe& ioPipe)
{
    for (;;)
    {
        // The accepted socket is made non-blocking, since reads and writes run with the state
        // mutex held and must not stall there.
        const int fd = ::accept4(ioPipe.mListener->mFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
        {
            // No client is waiting, or the one that was has gone. The operation stays pending and
            // the next look tries again.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
                return false;
            Complete(ioState, ioPipe.mConnect, ERROR_BROKEN_PIPE, 0);
            return true;
        }
        // Another user's process is turned away before a byte is read.
        if (!PeerIsUs(fd))
        {
            ::close(fd);
            continue;
        }
        // Must come before mFd is set: it closes whatever mFd holds and would otherwise close the
        // new client.
        ioPipe.CloseConnection();
        ioPipe.mFd = fd;
        Complete(ioState, ioPipe.mConnect, ERROR_SUCCESS, 0);
        return true;
    }
}

// One receive into the incoming buffer: 1 got bytes, 0 would block, -1 the peer left or failed.
int Fill(Pipe& ioPipe)
{
    // Consumed bytes are removed only when they make up at least half of the buffer, so no more is
    // moved than was consumed. With 600 of 1000 bytes used, 400 move to the front; with 400 used,
    // nothing happens yet.
    if (ioPipe.mInPos > 0 && ioPipe.mInPos * 2 >= ioPipe.mIn.size())
    {
        ioPipe.mIn.erase(0, ioPipe.mInPos);
        ioPipe.mInPos = 0;
    }
    const std::size_t old = ioPipe.mIn.size();
    // The buffer grows by a full chunk for recv to write into and is then cut back to what
    // arrived. A failed recv returns -1, which counts as 0 bytes here.
    ioPipe.mIn.resize(old + kReceiveChunk);
    const ssize_t received = ::recv(ioPipe.mFd, ioPipe.mIn.data() + old, kReceiveChunk, MSG_DONTWAIT);
    ioPipe.mIn.resize(old + static_cast<std::size_t>(std::max<ssize_t>(received, 0)));
    if (received > 0)
        return 1;
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return 0;
    return -1;
}

// Works on buffered bytes first and receives more only when they do not suffice, so complete
// frames that arrived before the peer left are still delivered. One read takes bytes from one
// frame at most.
bool ProgressRead(State& ioState, Pipe& ioPipe)
{
    Op& op = ioPipe.mRead;
    for (;;)
    {
        const std::size_t buffered = ioPipe.mIn.size() - ioPipe.mInPos;
        if (!ioPipe.mInFrame && buffered >= kFrameHeader)
        {
            const auto* header = reinterpret_cast<const unsigned char*>(ioPipe.mIn.data() + ioPipe.mInPos);
            // The bytes 0x2C 0x01 0x00 0x00 give 44 + 1 * 256 = 300 payload bytes.
            ioPipe.mFrameLeft = std::uint64_t(header[0]) | std::uint64_t(header[1]) << 8 |
                                std::uint64_t(header[2]) << 16 | std::uint64_t(header[3]) << 24;
            ioPipe.mInPos += kFrameHeader;
            ioPipe.mInFrame = true;
            continue;
        }
        if (ioPipe.mInFrame)
        {
            // The read completes once all of want is buffered, never with less. For a 10-byte
            // message and a 4-byte buffer, three reads return 4 and 4 bytes with ERROR_MORE_DATA
            // and then 2 with ERROR_SUCCESS. An empty message completes at once with 0 bytes.
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(op.mSize, ioPipe.mFrameLeft));
            if (buffered >= want)
            {
                // A read of size 0 may come with a null buffer, which memcpy must not be given.
                if (want > 0)
                    std::memcpy(op.mBuffer, ioPipe.mIn.data() + ioPipe.mInPos, want);
                ioPipe.mInPos += want;
                ioPipe.mFrameLeft -= want;
                const bool more = ioPipe.mFrameLeft > 0;
                // While part of the message is left, the next read continues with its payload;
                // otherwise the next bytes are taken as a header.
                ioPipe.mInFrame = more;
                Complete(ioState, op, more ? ERROR_MORE_DATA : ERROR_SUCCESS, want);
                return true;
            }
        }
        const int filled = Fill(ioPipe);
        if (filled == 0)
            return false;
        if (filled < 0)
        {
            // A frame the peer did not finish is not delivered in part: the read reports 0 bytes.
            ioPipe.mBroken = true;
            Complete(ioState, op, ERROR_BROKEN_PIPE, 0);
            return true;
        }
    }
}

bool ProgressWrite(State& ioState, Pipe& ioPipe)
{
    Op& op = ioPipe.mWrite;
    while (ioPipe.mOutSent < ioPipe.mOut.size())
    {
        // MSG_NOSIGNAL turns a vanished peer into an error code; without it the SIGPIPE signal
        // would by default end the process.
        const ssize_t sent = ::send(ioPipe.mFd, ioPipe.mOut.data() + ioPipe.mOutSent,
                                    ioPipe.mOut.size() - ioPipe.mOutSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0)
        {
            // The socket's buffer is full for now. mOutSent remembers the position, and the next
            // call continues from there.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                return false;
            ioPipe.mBroken = true;
            ioPipe.mOut.clear();
            ioPipe.mOutSent = 0;
            Complete(ioState, op, ERROR_NO_DATA, 0);
            return true;
        }
        ioPipe.mOutSent += static_cast<std::size_t>(sent);
    }
    // The count reported to the caller leaves out the header: 304 bytes sent mean 300 written. The
    // subtraction cannot wrap, since StartTransfer puts a header into mOut before a write becomes
    // pending.
    const std::size_t payload = ioPipe.mOut.size() - kFrameHeader;
    ioPipe.mOut.clear();
    ioPipe.mOutSent = 0;
    Complete(ioState, op, ERROR_SUCCESS, payload);
    return true;
}

// Returns true when the operation is no longer pending, also when it had ended before the call.
// Callers can therefore call it repeatedly and stop at the first true.
bool Progress(State& ioState, Pipe& ioPipe, OpKind inKind)
{
    if (!ioPipe.OpOf(inKind).mPending)
        return true;
    switch (inKind)
    {
        case OpKind::Connect:
            return ProgressConnect(ioState, ioPipe);
        case OpKind::Read:
            return ProgressRead(ioState, ioPipe);
        case OpKind::Write:
            return ProgressWrite(ioState, ioPipe);
    }
    return true;
}

// The socket and poll events an operation waits on (fd -1 when none).
pollfd PollOf(const Pipe& inPipe, OpKind inKind)
{
    // A listening socket becomes readable when a client is waiting to be accepted, so a connect
    // polls for input just as a read does.
    switch (inKind)
    {
        case OpKind::Connect:
            return {inPipe.mListener ? inPipe.mListener->mFd : -1, POLLIN, 0};
        case OpKind::Read:
            return {inPipe.mFd, POLLIN, 0};
        case OpKind::Write:
            return {inPipe.mFd, POLLOUT, 0};
    }
    return {-1, 0, 0};
}

// GetOverlappedResult keeps a pointer to one of these elements, which works because the array has
// static lifetime.
constexpr OpKind kKinds[] = {OpKind::Connect, OpKind::Read, OpKind::Write};

// Ends what is pending on a pipe (CancelIo, DisconnectNamedPipe, CloseHandle).
void Abort(State& ioState, Pipe& ioPipe, bool inTryFirst)
{
    for (OpKind kind : kKinds)
    {
        Op& op = ioPipe.OpOf(kind);
        // With inTryFirst, as CancelIo asks, an operation that can finish right now keeps its real
        // result instead of being reported as aborted.
        if (!op.mPending || (inTryFirst && Progress(ioState, ioPipe, kind)))
            continue;
        // A frame half sent cannot be taken back: the stream is lost.
        if (kind == OpKind::Write && ioPipe.mOutSent > 0 && ioPipe.mFd >= 0)
        {
            ::shutdown(ioPipe.mFd, SHUT_RDWR);
            ioPipe.mBroken = true;
        }
        if (kind == OpKind::Write)
        {
            ioPipe.mOut.clear();
            ioPipe.mOutSent = 0;
        }
        Complete(ioState, op, ERROR_OPERATION_ABORTED, 0);
    }
}

// Starts an operation: the event is reset and signalled again when it completes.
void Begin(State& ioState, Op& ioOp, OVERLAPPED* inOverlapped, char* inBuffer, DWORD inSize)
{
    // Called with the mutex held, before the first Progress. STATUS_PENDING in Internal is what
    // GetOverlappedResult checks, and resetting the event keeps a signal of an earlier operation
    // from being taken for this one.
    ioOp.mPending = true;
    ioOp.mOverlapped = inOverlapped;
    ioOp.mEvent = inOverlapped != nullptr ? inOverlapped->hEvent : nullptr;
    ioOp.mBuffer = inBuffer;
    ioOp.mSize = inSize;
    if (inOverlapped != nullptr)
    {
        inOverlapped->Internal = STATUS_PENDING;
        inOverlapped->InternalHigh = 0;
        Unsignal(ioState, ioOp.mEvent);
    }
}

BOOL Fail(DWORD inError)
{
    SetLastError(inError);
    return FALSE;
}

// Blocks until the operation of a handle without FILE_FLAG_OVERLAPPED has
// completed; the lock is released while it polls.
void WaitSynchronously(State& ioState, std::unique_lock<std::mutex>& ioLock, HANDLE inHandle, OpKind inKind)
{
    for (;;)
    {
        // Looked up in each round because another thread may close the handle while the lock is
        // released. CloseHandle aborts the operation before removing the pipe, so the caller's
        // OVERLAPPED then already holds ERROR_OPERATION_ABORTED.
        Pipe* pipe = FindPipe(ioState, inHandle);
        if (pipe == nullptr || Progress(ioState, *pipe, inKind))
            return;
        // Copied while the lock is held, as the pipe may be gone during the poll. The poll is not
        // registered with mWaiters, so its 100 ms limit bounds how long a close from another
        // thread goes unnoticed.
        pollfd fd = PollOf(*pipe, inKind);
        ioLock.unlock();
        ::poll(&fd, 1, 100);
        ioLock.lock();
    }
}

// The result stored in an OVERLAPPED (or in a synchronous operation's own).
BOOL Result(const OVERLAPPED& inOverlapped, LPDWORD outCount)
{
    // The count is stored before the error is examined, so a read that ends with ERROR_MORE_DATA
    // returns FALSE but still tells how many bytes it delivered.
    if (outCount != nullptr)
        *outCount = static_cast<DWORD>(inOverlapped.InternalHigh);
    const auto error = static_cast<DWORD>(inOverlapped.Internal);
    if (error == ERROR_SUCCESS)
    {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    return Fail(error);
}

// --- Names and folders ----------------------------------------------------------

bool IsPipeName(const std::string& inName, std::string& outRest)
{
    // For "\\.\pipe\Foo" the rest is "Foo". It becomes a file name inside the pipe folder, so
    // separators and the names "." and ".." are refused, as they would lead out of that folder.
    // The prefix must match by exact case.
    const std::size_t prefix = sizeof kPipePrefix - 1;
    if (inName.size() <= prefix || inName.compare(0, prefix, kPipePrefix) != 0)
        return false;
    outRest = inName.substr(prefix);
    return outRest != "." && outRest != ".." && outRest.find('/') == std::string::npos &&
           outRest.find('\\') == std::string::npos && outRest.find('\0') == std::string::npos;
}

// Creates the folder when missing (when asked) and checks that it is private:
// a real folder of this user, no access for anyone else.
DWORD CheckFolder(const std::string& inFolder, bool inCreate)
{
    if (inFolder.empty())
        return ERROR_PATH_NOT_FOUND;
    // A folder that exists already is no failure; it goes through the same checks as a new one.
    // mkdir creates the last component only, so a missing parent gives ERROR_PATH_NOT_FOUND.
    if (inCreate && ::mkdir(inFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return ERROR_PATH_NOT_FOUND;
    struct stat info
    {
    };
    if (::lstat(inFolder.c_str(), &info) != 0)
        return ERROR_FILE_NOT_FOUND;
    // lstat does not follow links, so a link to a folder fails the S_ISDIR test. Mode 0755 leaves
    // 055 after the mask and is denied, while 0700 leaves 0 and passes.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

bool MakeAddress(const std::string& inPath, sockaddr_un& outAddress)
{
    std::memset(&outAddress, 0, sizeof outAddress);
    outAddress.sun_family = AF_UNIX;
    // One byte is kept for the terminator. Linux has 108 bytes in sun_path, so a path may be up to
    // 107 bytes long.
    if (inPath.size() >= sizeof outAddress.sun_path)
        return false;
    std::memcpy(outAddress.sun_path, inPath.c_str(), inPath.size() + 1);
    return true;
}

// Whether a process listens on the socket file.
bool SocketIsLive(const sockaddr_un& inAddress)
{
    // OpenListener deletes the file when this returns false, so doubt counts as live: only a
    // refused connection or a file that has vanished proves that nobody listens.
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return true;
    const int result = ::connect(probe, reinterpret_cast<const sockaddr*>(&inAddress), sizeof inAddress);
    const bool refused = result != 0 && (errno == ECONNREFUSED || errno == ENOENT);
    ::close(probe);
    return !refused;
}

std::shared_ptr<Listener> OpenListener(State& ioState, const std::string& inPath, DWORD& outError)
{
    // Server instances of one name in this process share a single socket, and each accepts its own
    // client from the common queue. outError is set only when null is returned.
    if (auto shared = ioState.mListeners[inPath].lock())
        return shared;
    sockaddr_un address{};
    if (!MakeAddress(inPath, address))
    {
        outError = ERROR_INVALID_NAME;
        return nullptr;
    }
    auto listener = std::make_shared<Listener>();
    listener->mPath = inPath;
    listener->mFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener->mFd < 0)
    {
        outError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    // Two attempts at most. The first may find the name taken and clear a stale file away; if the
    // second fails as well, the name is given up.
    for (int attempt = 0;; ++attempt)
    {
        if (::bind(listener->mFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        if (errno != EADDRINUSE || attempt > 0)
        {
            outError = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        // The name is taken: only a stale socket of ours is replaced.
        struct stat info
        {
        };
        if (::lstat(inPath.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        {
            outError = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        if (SocketIsLive(address))
        {
            outError = ERROR_PIPE_BUSY;
            return nullptr;
        }
        ::unlink(inPath.c_str());
    }
    struct stat info
    {
    };
    // The mode is narrowed before listen, and a socket that does not listen yet refuses
    // connections. On failure the file is unlinked here, because the destructor does not recognise
    // it until its device and inode are stored.
    if (::chmod(inPath.c_str(), 0600) != 0 || ::lstat(inPath.c_str(), &info) != 0 || ::listen(listener->mFd, 64) != 0)
    {
        ::unlink(inPath.c_str());
        outError = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    listener->mDevice = info.st_dev;
    listener->mInode = info.st_ino;
    ioState.mListeners[inPath] = listener;
    return listener;
}

} // namespace

namespace Win32Layer
{

// Server and client each work out the folder from their own environment, so they meet only if this
// gives both the same path. The runtime folder is used only if it is absolute; the last choice
// carries the user id, for example one ending in "-1000" for user 1000.
std::string PipeFolder()
{
    if (const char* folder = std::getenv("KYV_PIPE_DIR"); folder != nullptr && folder[0] != '\0')
        return folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/Vorlake";
    return "/tmp/vorlake-" + std::to_string(::geteuid());
}

// Puts into words the conditions that CheckFolder tests, without creating anything. A missing
// folder is no problem, since CreateNamedPipeA makes it; an empty result means nothing was found.
std::string PipeFolderProblem()
{
    const std::string folder = PipeFolder();
    struct stat info
    {
    };
    if (::lstat(folder.c_str(), &info) != 0)
        return errno == ENOENT ? std::string()
                               : "the pipe folder " + folder + " cannot be read: " + std::strerror(errno);
    if (S_ISLNK(info.st_mode))
        return "the pipe folder " + folder + " is a link";
    if (!S_ISDIR(info.st_mode))
        return "the pipe folder " + folder + " is not a folder";
    if (info.st_uid != ::geteuid())
        return "the pipe folder " + folder + " belongs to user " + std::to_string(info.st_uid);
    if ((info.st_mode & 077) != 0)
    {
        // The mask leaves four octal digits at most, such as "0755", which fit with the
        // terminator.
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return "the pipe folder " + folder + " lets others in (mode " + mode + ")";
    }
    return {};
}

// Joins folder and name as CreateNamedPipeA and CreateFileA do. An invalid pipe name gives an
// empty string.
std::string PipeSocketPath(const std::string& inPipeName)
{
    std::string rest;
    if (!IsPipeName(inPipeName, rest))
        return {};
    return PipeFolder() + "/" + rest;
}

} // namespace Win32Layer

// --- Events and waits -------------------------------------------------------------

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL inManualReset, BOOL inInitialState, LPCSTR inName)
{
    // Events live in this process's table only, so a name that other processes could open is
    // refused.
    if (inName != nullptr)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto object = std::make_shared<Object>();
    object->mEvent = std::make_unique<Event>();
    object->mEvent->mManualReset = inManualReset != FALSE;
    object->mEvent->mSignalled = inInitialState != FALSE;
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    SetLastError(ERROR_SUCCESS);
    return AddHandle(state, std::move(object));
}

BOOL SetEvent(HANDLE inEvent)
{
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (FindEvent(state, inEvent) == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    Signal(state, inEvent);
    return TRUE;
}

BOOL ResetEvent(HANDLE inEvent)
{
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    if (FindEvent(state, inEvent) == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    Unsignal(state, inEvent);
    return TRUE;
}

// Each round moves the matching pipe operations on, then looks at the events, then sleeps until a
// socket or its own eventfd is ready. No background thread does this work, so an overlapped
// operation advances only during calls like this one.
DWORD WaitForMultipleObjects(DWORD inCount, const HANDLE* inHandles, BOOL inWaitAll, DWORD inMilliseconds)
{
    if (inCount == 0 || inCount > MAXIMUM_WAIT_OBJECTS || inHandles == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (inWaitAll != FALSE)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    // Fixed once, so being woken for nothing does not lengthen the wait. It is not consulted for
    // INFINITE.
    const auto deadline = Clock::now() + std::chrono::milliseconds(inMilliseconds);
    State& state = Global();
    std::unique_lock<std::mutex> lock(state.mMutex);
    int wake = -1;
    // Must run with the mutex held. The descriptor leaves mWaiters before it is closed, so
    // WakeWaiters cannot write to a number that has since been reused for something else.
    const auto finish = [&](DWORD inResult) {
        if (wake >= 0)
        {
            state.mWaiters.erase(wake);
            ::close(wake);
        }
        return inResult;
    };
    const std::vector<HANDLE> handles(inHandles, inHandles + inCount);
    std::vector<pollfd> fds;
    for (;;)
    {
        // Moves on the operations that signal these events.
        fds.clear();
        for (auto& [id, object] : state.mHandles)
        {
            Pipe* pipe = object->mPipe.get();
            if (pipe == nullptr)
                continue;
            for (OpKind kind : kKinds)
            {
                const Op& op = pipe->OpOf(kind);
                if (!op.mPending || std::find(handles.begin(), handles.end(), op.mEvent) == handles.end())
                    continue;
                // An operation that completes here signals its event, which the scan below finds
                // in the same round. One that cannot go on adds its socket to the poll.
                if (!Progress(state, *pipe, kind))
                    if (const pollfd fd = PollOf(*pipe, kind); fd.fd >= 0)
                        fds.push_back(fd);
            }
        }
        // The lowest signalled index wins: if entries 1 and 2 are both signalled, the result is
        // WAIT_OBJECT_0 + 1 and entry 2 keeps its signal. Handles are looked up in each round, so
        // closing one during the wait ends it with WAIT_FAILED.
        for (DWORD i = 0; i < inCount; ++i)
        {
            Event* event = FindEvent(state, handles[i]);
            if (event == nullptr)
            {
                SetLastError(ERROR_INVALID_HANDLE);
                return finish(WAIT_FAILED);
            }
            if (event->mSignalled)
            {
                if (!event->mManualReset)
                    event->mSignalled = false;
                return finish(WAIT_OBJECT_0 + i);
            }
        }
        const auto now = Clock::now();
        // Tested after the scan, so a timeout of 0 still looks at the events once.
        if (inMilliseconds != INFINITE && now >= deadline)
            return finish(WAIT_TIMEOUT);
        // Created only when the wait really has to block, and registered before the lock is
        // released. A SetEvent that falls between the scan and the poll thus leaves the eventfd
        // readable, and the poll returns at once.
        if (wake < 0)
        {
            wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (wake < 0)
            {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return WAIT_FAILED;
            }
            state.mWaiters.insert(wake);
        }
        fds.push_back({wake, POLLIN, 0});
        // Rounded up: with 0.4 ms left the timeout is 1, whereas rounding down would give 0 and
        // make the loop spin until the deadline.
        const int timeout =
            inMilliseconds == INFINITE
                ? -1
                : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        lock.unlock();
        ::poll(fds.data(), fds.size(), timeout);
        std::uint64_t drained = 0;
        // Resets the eventfd's counter so that the next poll can sleep. If a socket ended the poll
        // there is nothing to read, and the non-blocking read just fails.
        [[maybe_unused]] const auto read = ::read(wake, &drained, sizeof drained);
        lock.lock();
    }
}

DWORD WaitForSingleObject(HANDLE inHandle, DWORD inMilliseconds)
{
    return WaitForMultipleObjects(1, &inHandle, FALSE, inMilliseconds);
}

BOOL CloseHandle(HANDLE inHandle)
{
    State& state = Global();
    std::shared_ptr<Object> object;
    {
        std::lock_guard<std::mutex> lock(state.mMutex);
        const auto found = state.mHandles.find(IdOf(inHandle));
        if (found == state.mHandles.end())
            return Fail(ERROR_INVALID_HANDLE);
        // This reference keeps the object alive past the erase. It is released while the mutex is
        // still held, so removing a last Listener's socket file cannot overlap with OpenListener
        // binding the same path.
        object = found->second;
        // Runs before the handle is erased, so that callers still waiting find
        // ERROR_OPERATION_ABORTED in their OVERLAPPED and their events signalled.
        if (object->mPipe)
            Abort(state, *object->mPipe, false);
        state.mHandles.erase(found);
        // Waits on this handle look again, no longer find it and return WAIT_FAILED.
        WakeWaiters(state);
        // The last instance of a name takes its listening socket with it.
        object.reset();
    }
    return TRUE;
}

// --- Pipes ----------------------------------------------------------------------

HANDLE CreateNamedPipeA(LPCSTR inName, DWORD inOpenMode, DWORD, DWORD, DWORD, DWORD, DWORD, LPSECURITY_ATTRIBUTES)
{
    std::string rest;
    if (inName == nullptr || !IsPipeName(inName, rest))
    {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // PIPE_ACCESS_DUPLEX is the inbound and outbound bits together, so a pipe for one direction
    // only is refused.
    if ((inOpenMode & PIPE_ACCESS_DUPLEX) != PIPE_ACCESS_DUPLEX)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string folder = Win32Layer::PipeFolder();
    if (const DWORD error = CheckFolder(folder, true); error != ERROR_SUCCESS)
    {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    DWORD error = ERROR_SUCCESS;
    // The socket listens from here on, so clients can queue up before ConnectNamedPipe is called.
    auto listener = OpenListener(state, folder + "/" + rest, error);
    if (!listener)
    {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_shared<Object>();
    object->mPipe = std::make_unique<Pipe>();
    object->mPipe->mServer = true;
    object->mPipe->mOverlapped = (inOpenMode & FILE_FLAG_OVERLAPPED) != 0;
    object->mPipe->mListener = std::move(listener);
    SetLastError(ERROR_SUCCESS);
    return AddHandle(state, std::move(object));
}

BOOL ConnectNamedPipe(HANDLE inPipe, LPOVERLAPPED inOverlapped)
{
    State& state = Global();
    std::unique_lock<std::mutex> lock(state.mMutex);
    Pipe* pipe = FindPipe(state, inPipe);
    if (pipe == nullptr || !pipe->mServer)
        return Fail(ERROR_INVALID_HANDLE);
    // Holds even if the client has left: a server instance must go through DisconnectNamedPipe
    // before it can take the next one.
    if (pipe->mFd >= 0)
        return Fail(ERROR_PIPE_CONNECTED);
    if (pipe->mConnect.mPending)
        return Fail(ERROR_PIPE_LISTENING);
    const bool overlapped = pipe->mOverlapped && inOverlapped != nullptr;
    // Stands in for the caller's OVERLAPPED in a synchronous call. It may live on the stack
    // because this function does not return before the operation has ended.
    OVERLAPPED own{};
    Begin(state, pipe->mConnect, overlapped ? inOverlapped : &own, nullptr, 0);
    if (!overlapped)
    {
        pipe->mConnect.mEvent = nullptr;
        WaitSynchronously(state, lock, inPipe, OpKind::Connect);
        return Result(own, nullptr);
    }
    if (!ProgressConnect(state, *pipe))
        return Fail(ERROR_IO_PENDING);
    // A client was already waiting: reported as such, the event left as it is.
    Unsignal(state, inOverlapped->hEvent);
    // The overlapped form returns FALSE in each case, and the last error tells them apart:
    // ERROR_IO_PENDING, ERROR_PIPE_CONNECTED or the reason for a failure.
    if (inOverlapped->Internal != ERROR_SUCCESS)
        return Fail(static_cast<DWORD>(inOverlapped->Internal));
    return Fail(ERROR_PIPE_CONNECTED);
}

BOOL DisconnectNamedPipe(HANDLE inPipe)
{
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    Pipe* pipe = FindPipe(state, inPipe);
    if (pipe == nullptr || !pipe->mServer)
        return Fail(ERROR_INVALID_HANDLE);
    // Abort needs the socket still open to shut down a half-sent frame, so it precedes
    // CloseConnection. The Listener stays, and the instance can accept again.
    Abort(state, *pipe, false);
    pipe->CloseConnection();
    return TRUE;
}

HANDLE CreateFileA(LPCSTR inName, DWORD inAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD inDisposition, DWORD inFlags,
                   HANDLE)
{
    std::string rest;
    if (inName == nullptr || !IsPipeName(inName, rest))
    {
        // Only pipes are opened through this layer.
        SetLastError(inName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    if (inDisposition != OPEN_EXISTING || (inAccess & (GENERIC_READ | GENERIC_WRITE)) == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string folder = Win32Layer::PipeFolder();
    // A client does not create the folder: if it is missing, no server has made it, and the result
    // is ERROR_FILE_NOT_FOUND.
    if (const DWORD error = CheckFolder(folder, false); error != ERROR_SUCCESS)
    {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    sockaddr_un address{};
    if (!MakeAddress(folder + "/" + rest, address))
    {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    // A Unix socket connects without waiting for the server to accept, so success may only mean
    // being queued. If the queue is full, the non-blocking call fails with EAGAIN, reported as
    // ERROR_PIPE_BUSY.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        // Saved at once, since close may change errno.
        const int error = errno;
        ::close(fd);
        SetLastError(error == EAGAIN                            ? ERROR_PIPE_BUSY
                     : error == EACCES || error == EPERM        ? ERROR_ACCESS_DENIED
                     : error == ENOENT || error == ECONNREFUSED ? ERROR_FILE_NOT_FOUND
                                                                : ERROR_BROKEN_PIPE);
        return INVALID_HANDLE_VALUE;
    }
    // A server of another user is not spoken to.
    if (!PeerIsUs(fd))
    {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_shared<Object>();
    object->mPipe = std::make_unique<Pipe>();
    object->mPipe->mOverlapped = (inFlags & FILE_FLAG_OVERLAPPED) != 0;
    object->mPipe->mFd = fd;
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    SetLastError(ERROR_SUCCESS);
    return AddHandle(state, std::move(object));
}

namespace
{

// ReadFile and WriteFile: starts the operation and completes it now when it can.
BOOL StartTransfer(HANDLE inFile, OpKind inKind, char* inBuffer, DWORD inSize, LPDWORD outCount,
                   LPOVERLAPPED inOverlapped)
{
    State& state = Global();
    std::unique_lock<std::mutex> lock(state.mMutex);
    Pipe* pipe = FindPipe(state, inFile);
    if (pipe == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (inBuffer == nullptr && inSize > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    // Separates a server whose ConnectNamedPipe is still pending from one that has no connection
    // and is not waiting for any.
    if (pipe->mFd < 0)
        return Fail(pipe->mConnect.mPending ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED);
    if (pipe->mBroken)
        return Fail(inKind == OpKind::Read ? ERROR_BROKEN_PIPE : ERROR_NO_DATA);
    Op& op = pipe->OpOf(inKind);
    if (op.mPending)
        return Fail(ERROR_INVALID_PARAMETER);
    const bool overlapped = pipe->mOverlapped && inOverlapped != nullptr;
    // A handle opened for overlapped use needs an OVERLAPPED for each transfer. On a synchronous
    // handle a given OVERLAPPED is ignored and the local one is used.
    if (pipe->mOverlapped && inOverlapped == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    if (outCount != nullptr)
        *outCount = 0;
    if (inKind == OpKind::Write)
    {
        const std::uint32_t size = inSize;
        // A size of 70000 is 0x00011170 and is sent as 0x70 0x11 0x01 0x00.
        const unsigned char header[kFrameHeader] = {
            static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
            static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
        pipe->mOut.assign(reinterpret_cast<const char*>(header), kFrameHeader);
        // Header and payload are copied into one buffer, so a pending write no longer needs the
        // caller's memory.
        pipe->mOut.append(inBuffer, inSize);
        pipe->mOutSent = 0;
    }
    OVERLAPPED own{};
    Begin(state, op, overlapped ? inOverlapped : &own, inBuffer, inSize);
    if (!overlapped)
    {
        op.mEvent = nullptr;
        WaitSynchronously(state, lock, inFile, inKind);
        return Result(own, outCount);
    }
    // Tries right away. If the transfer finishes here, the caller gets the result directly and the
    // event is signalled as well.
    if (!Progress(state, *pipe, inKind))
        return Fail(ERROR_IO_PENDING);
    return Result(*inOverlapped, outCount);
}

} // namespace

BOOL ReadFile(HANDLE inFile, LPVOID outBuffer, DWORD inSize, LPDWORD outRead, LPOVERLAPPED inOverlapped)
{
    return StartTransfer(inFile, OpKind::Read, static_cast<char*>(outBuffer), inSize, outRead, inOverlapped);
}

BOOL WriteFile(HANDLE inFile, LPCVOID inBuffer, DWORD inSize, LPDWORD outWritten, LPOVERLAPPED inOverlapped)
{
    // The buffer is copied: it is never written to.
    return StartTransfer(inFile, OpKind::Write, const_cast<char*>(static_cast<const char*>(inBuffer)), inSize,
                         outWritten, inOverlapped);
}

BOOL GetOverlappedResult(HANDLE inFile, LPOVERLAPPED inOverlapped, LPDWORD outTransferred, BOOL inWait)
{
    if (inOverlapped == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    State& state = Global();
    std::unique_lock<std::mutex> lock(state.mMutex);
    for (;;)
    {
        Pipe* pipe = FindPipe(state, inFile);
        if (pipe == nullptr)
            return Fail(ERROR_INVALID_HANDLE);
        // The operation is recognised by the address of its OVERLAPPED. No match means it has
        // already ended, and its result is read from the structure itself.
        const OpKind* pending = nullptr;
        for (const OpKind& kind : kKinds)
            if (pipe->OpOf(kind).mPending && pipe->OpOf(kind).mOverlapped == inOverlapped)
                pending = &kind;
        if (pending == nullptr || Progress(state, *pipe, *pending))
        {
            // Still marked pending although this pipe has no such operation: the OVERLAPPED was
            // started on another handle.
            if (inOverlapped->Internal == STATUS_PENDING)
                return Fail(ERROR_IO_INCOMPLETE);
            return Result(*inOverlapped, outTransferred);
        }
        if (inWait == FALSE)
            return Fail(ERROR_IO_INCOMPLETE);
        pollfd fd = PollOf(*pipe, *pending);
        lock.unlock();
        ::poll(&fd, 1, 100);
        lock.lock();
    }
}

BOOL CancelIo(HANDLE inFile)
{
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    Pipe* pipe = FindPipe(state, inFile);
    if (pipe == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    // Covers each pending operation of the handle, whichever thread started it. Those that can
    // finish immediately do so and keep their result.
    Abort(state, *pipe, true);
    return TRUE;
}

BOOL GetNamedPipeServerProcessId(HANDLE inPipe, PULONG outProcessId)
{
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    Pipe* pipe = FindPipe(state, inPipe);
    if (pipe == nullptr || pipe->mServer || outProcessId == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (pipe->mFd < 0)
        return Fail(ERROR_PIPE_NOT_CONNECTED);
    // The process that made the server's socket connection, as the kernel
    // recorded it when the client connected.
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    if (::getsockopt(pipe->mFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return Fail(ERROR_BROKEN_PIPE);
    *outProcessId = static_cast<ULONG>(credentials.pid);
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE inPipe, LPVOID, DWORD, LPDWORD outRead, LPDWORD outAvailable, LPDWORD outLeftThisMessage)
{
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    Pipe* pipe = FindPipe(state, inPipe);
    if (pipe == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (pipe->mFd < 0)
        return Fail(pipe->mConnect.mPending ? ERROR_PIPE_LISTENING : ERROR_PIPE_NOT_CONNECTED);
    if (pipe->mBroken)
        return Fail(ERROR_BROKEN_PIPE);
    const std::size_t buffered = pipe->mIn.size() - pipe->mInPos;
    if (buffered == 0)
    {
        char probe = 0;
        // Asked only when nothing is buffered, so data already received is reported even if the
        // peer has left. MSG_PEEK leaves the byte in the socket for the next read; a result of 0
        // means the peer has closed.
        const ssize_t peeked = ::recv(pipe->mFd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return Fail(ERROR_BROKEN_PIPE);
    }
    // No data is copied out by this call, so the count of bytes read is 0.
    if (outRead != nullptr)
        *outRead = 0;
    if (outAvailable != nullptr)
        *outAvailable = static_cast<DWORD>(std::min<std::size_t>(buffered, 0xFFFFFFFFu));
    if (outLeftThisMessage != nullptr)
        *outLeftThisMessage = static_cast<DWORD>(std::min<std::uint64_t>(pipe->mFrameLeft, 0xFFFFFFFFu));
    return TRUE;
}

BOOL SetNamedPipeHandleState(HANDLE inPipe, LPDWORD inMode, LPDWORD inCollectCount, LPDWORD inTimeout)
{
    State& state = Global();
    std::lock_guard<std::mutex> lock(state.mMutex);
    Pipe* pipe = FindPipe(state, inPipe);
    if (pipe == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (inCollectCount != nullptr || inTimeout != nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    if (inMode != nullptr)
    {
        // The message read-mode bit is the only one that may be set; a mode with any other bit is
        // refused and the old one stays.
        if ((*inMode & ~PIPE_READMODE_MESSAGE) != 0)
            return Fail(ERROR_INVALID_PARAMETER);
        pipe->mReadMode = *inMode;
    }
    return TRUE;
}
