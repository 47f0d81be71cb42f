// Named pipes, events and waits, implemented over Unix domain sockets.
//
// A pipe name "\\.\pipe\NAME" is the socket NAME in a private folder of the
// user: $KYV_PIPE_DIR, else $XDG_RUNTIME_DIR/Vorlake, else /tmp/vorlake-<uid>.
// The folder must be a real folder (no symlink) owned by the user with no
// access for group or others, and the socket is made 0600; a server refuses a
// folder that is not so, and a client too. Every accepted connection whose peer
// runs under another user id is closed before a byte is read, and a client
// refuses a server of another user. Only the same user reaches a pipe, whatever
// security attributes the caller passes (they are ignored).
//
// Messages keep their boundaries (each write is one length-prefixed frame on
// the stream): a read into a buffer smaller than the message gives the first
// piece with ERROR_MORE_DATA and the rest on later reads; nothing is cut. All
// instances of one name in a process share one listening socket; a live socket
// of that name owned by another process is never unlinked or taken over, a
// stale one (nobody listening) is replaced.
//
// Overlapped operations complete inside the calls of this layer (the waits,
// GetOverlappedResult, CancelIo): a wait on an operation's event is what moves
// it on, as the Win32 waits are what the callers use.
#pragma once

#include "platform/win32/Win32.h"

#include <string>

using ULONG_PTR = std::uintptr_t;
using LPDWORD = DWORD*;
using ULONG = std::uint32_t;
using PULONG = ULONG*;

struct OVERLAPPED
{
    ULONG_PTR Internal;     // the operation's error code, STATUS_PENDING while it runs
    ULONG_PTR InternalHigh; // the bytes transferred
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

constexpr ULONG_PTR STATUS_PENDING = 0x103;

constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_PIPE_BUSY = 231;
constexpr DWORD ERROR_NO_DATA = 232;
constexpr DWORD ERROR_PIPE_NOT_CONNECTED = 233;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_PIPE_CONNECTED = 535;
constexpr DWORD ERROR_PIPE_LISTENING = 536;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_IO_INCOMPLETE = 996;
constexpr DWORD ERROR_IO_PENDING = 997;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;

constexpr DWORD PIPE_ACCESS_DUPLEX = 0x00000003;
constexpr DWORD PIPE_TYPE_BYTE = 0x00000000;
constexpr DWORD PIPE_TYPE_MESSAGE = 0x00000004;
constexpr DWORD PIPE_READMODE_BYTE = 0x00000000;
constexpr DWORD PIPE_READMODE_MESSAGE = 0x00000002;
constexpr DWORD PIPE_WAIT = 0x00000000;
constexpr DWORD PIPE_REJECT_REMOTE_CLIENTS = 0x00000008;
constexpr DWORD PIPE_UNLIMITED_INSTANCES = 255;

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// --- Events and waits ---------------------------------------------------------
// Unnamed events only (a name fails with ERROR_NOT_SUPPORTED).
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES inAttributes, BOOL inManualReset, BOOL inInitialState, LPCSTR inName);
BOOL SetEvent(HANDLE inEvent);
BOOL ResetEvent(HANDLE inEvent);
// Waits for any one of up to 64 events (inWaitAll is not supported): the index
// of the lowest signalled one (an auto-reset event is reset), WAIT_TIMEOUT, or
// WAIT_FAILED with the error (a handle that is not an event: ERROR_INVALID_HANDLE).
DWORD WaitForMultipleObjects(DWORD inCount, const HANDLE* inHandles, BOOL inWaitAll, DWORD inMilliseconds);
DWORD WaitForSingleObject(HANDLE inHandle, DWORD inMilliseconds);
// Events and pipes.
BOOL CloseHandle(HANDLE inHandle);

// --- Pipes --------------------------------------------------------------------
// A server instance: inOpenMode must be PIPE_ACCESS_DUPLEX (FILE_FLAG_OVERLAPPED
// optional); the buffer sizes and the time-out are advisory. Fails with
// ERROR_INVALID_NAME (not a pipe name, or too long for a socket path),
// ERROR_ACCESS_DENIED (the folder is not private, or the name is taken by a file
// that is not our socket) or ERROR_PIPE_BUSY (another process serves the name).
HANDLE CreateNamedPipeA(LPCSTR inName, DWORD inOpenMode, DWORD inPipeMode, DWORD inMaxInstances, DWORD inOutBufferSize,
                        DWORD inInBufferSize, DWORD inDefaultTimeOut, LPSECURITY_ATTRIBUTES inAttributes);
// Waits for a client. Overlapped: ERROR_IO_PENDING, or ERROR_PIPE_CONNECTED when
// one was already waiting (the event is then not signalled).
BOOL ConnectNamedPipe(HANDLE inPipe, LPOVERLAPPED inOverlapped);
// Drops the server instance's client; the instance can connect again.
BOOL DisconnectNamedPipe(HANDLE inPipe);
// The client end: only pipe names, inAccess GENERIC_READ | GENERIC_WRITE,
// OPEN_EXISTING. ERROR_FILE_NOT_FOUND when no server serves the name,
// ERROR_PIPE_BUSY when its queue is full, ERROR_ACCESS_DENIED when the folder is
// not private or the server runs under another user.
HANDLE CreateFileA(LPCSTR inName, DWORD inAccess, DWORD inShareMode, LPSECURITY_ATTRIBUTES inAttributes,
                   DWORD inDisposition, DWORD inFlags, HANDLE inTemplate);
// One operation of each kind may be pending per handle. A read of a closed or
// broken pipe fails with ERROR_BROKEN_PIPE, a write with ERROR_NO_DATA.
BOOL ReadFile(HANDLE inFile, LPVOID outBuffer, DWORD inSize, LPDWORD outRead, LPOVERLAPPED inOverlapped);
BOOL WriteFile(HANDLE inFile, LPCVOID inBuffer, DWORD inSize, LPDWORD outWritten, LPOVERLAPPED inOverlapped);
BOOL GetOverlappedResult(HANDLE inFile, LPOVERLAPPED inOverlapped, LPDWORD outTransferred, BOOL inWait);
// Pending operations that cannot complete now end with ERROR_OPERATION_ABORTED
// (their events are signalled). A write cancelled half sent breaks the pipe.
BOOL CancelIo(HANDLE inFile);
// Succeeds while the pipe is connected and its peer has not left. The bytes
// waiting are reported as available; none is copied (outRead is 0).
BOOL PeekNamedPipe(HANDLE inPipe, LPVOID outBuffer, DWORD inSize, LPDWORD outRead, LPDWORD outAvailable,
                   LPDWORD outLeftThisMessage);
// The client end's server process (the one whose socket it reached); fails
// with ERROR_INVALID_HANDLE on a server instance, ERROR_PIPE_NOT_CONNECTED
// when not connected.
BOOL GetNamedPipeServerProcessId(HANDLE inPipe, PULONG outProcessId);
// Only the read mode is kept (inCollectCount and inTimeout must be null).
BOOL SetNamedPipeHandleState(HANDLE inPipe, LPDWORD inMode, LPDWORD inCollectCount, LPDWORD inTimeout);

namespace Win32Layer
{
// The folder of the pipe sockets (see above), and the socket of a pipe name
// (empty when the name is not a pipe name).
std::string PipeFolder();
std::string PipeSocketPath(const std::string& inPipeName);
// Why the pipe folder is refused ("... is a link", "... belongs to user 0",
// "... lets others in (mode 0777)"), empty when it is fit (or can be made).
std::string PipeFolderProblem();
} // namespace Win32Layer
