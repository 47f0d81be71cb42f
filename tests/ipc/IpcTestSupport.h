// A private pipe folder per test, and a raw client of the pipe layer that
// writes and reads whole messages without the IPC client.
#pragma once

#include "ipc/IMessageClient.h"
#include "ipc/MessageFormat.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ipctest
{

class PipeFolder
{
public:
    PipeFolder()
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        std::filesystem::path root = base != nullptr ? base : "/tmp/kyv-test-tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "ipc-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed under " + root.string());
        mParent = pattern;
        // The pipe folder itself is made by the layer.
        mFolder = mParent / "pipes";
        ::setenv("KYV_PIPE_DIR", mFolder.c_str(), 1);
    }
    ~PipeFolder()
    {
        ::unsetenv("KYV_PIPE_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(mParent, ignored);
    }
    const std::filesystem::path& Path() const { return mFolder; }
    const std::filesystem::path& Parent() const { return mParent; }

private:
    std::filesystem::path mParent;
    std::filesystem::path mFolder;
};

// Blocking client end: every call waits until done.
class RawClient
{
public:
    explicit RawClient(const std::string& inServer)
    {
        const std::string name = Vorlake::IPC::kPipeNamePrefix + inServer;
        mPipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        mError = mPipe == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    ~RawClient()
    {
        if (mPipe != INVALID_HANDLE_VALUE)
            CloseHandle(mPipe);
    }
    bool IsOpen() const { return mPipe != INVALID_HANDLE_VALUE; }
    DWORD OpenError() const { return mError; }

    bool Write(const std::string& inMessage)
    {
        DWORD written = 0;
        return WriteFile(mPipe, inMessage.data(), static_cast<DWORD>(inMessage.size()), &written, nullptr) != FALSE &&
               written == inMessage.size();
    }
    // One whole message; false when the pipe broke first.
    bool Read(std::string& outMessage, DWORD inPiece = 1024)
    {
        outMessage.clear();
        std::string piece(inPiece, '\0');
        for (;;)
        {
            DWORD read = 0;
            const BOOL done = ReadFile(mPipe, piece.data(), inPiece, &read, nullptr);
            if (done == FALSE && GetLastError() != ERROR_MORE_DATA)
                return false;
            outMessage.append(piece.data(), read);
            if (done != FALSE)
                return true;
        }
    }

private:
    HANDLE mPipe = INVALID_HANDLE_VALUE;
    DWORD mError = ERROR_SUCCESS;
};

// A request and its reply on a second thread: (error code, reply).
inline std::future<std::pair<int, std::string>> Ask(Vorlake::IPC::IMessageClient& ioClient, const std::string& inLine)
{
    return std::async(std::launch::async, [&ioClient, inLine] {
        std::string reply;
        Vorlake::IPC::IPCErrorCode error = ioClient.SendRequest(inLine, true);
        if (error == Vorlake::IPC::Success)
            error = ioClient.WaitReply(reply);
        return std::make_pair(error.code, reply);
    });
}

// What threads saw, in the order they saw it.
class EventLog
{
public:
    void Add(std::string inEvent)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.push_back(std::move(inEvent));
    }
    std::vector<std::string> Get() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEvents;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mEvents;
};

enum class PeerOutcome
{
    Closed,       // the server closed the connection without a byte
    Answered,     // the server answered
    NotPermitted, // this process may not take another user id
    NoConnection, // the socket could not be reached
};

// A child process under user id 65534 that keeps our file-system id (so the
// private folder and the socket let it through) connects to the socket, sends
// one request as a client would frame it and waits for a byte. The caller's
// function runs meanwhile (a message loop to pump, for example).
inline PeerOutcome RequestAsAnotherUser(const std::string& inSocket, const std::string& inRequest,
                                        const std::function<void()>& inWhileWaiting = {})
{
    const pid_t child = ::fork();
    if (child < 0)
        return PeerOutcome::NoConnection;
    if (child == 0)
    {
        if (::seteuid(65534) != 0)
            ::_exit(10);
        ::setfsuid(0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, inSocket.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(11);
        const auto size = static_cast<std::uint32_t>(inRequest.size());
        const unsigned char header[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                                         static_cast<unsigned char>(size >> 16),
                                         static_cast<unsigned char>(size >> 24)};
        ::send(fd, header, 4, MSG_NOSIGNAL);
        ::send(fd, inRequest.data(), inRequest.size(), MSG_NOSIGNAL);
        char byte = 0;
        ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 12);
    }
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0)
    {
        if (inWhileWaiting)
            inWhileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 11;
    return code == 0    ? PeerOutcome::Closed
           : code == 10 ? PeerOutcome::NotPermitted
           : code == 12 ? PeerOutcome::Answered
                        : PeerOutcome::NoConnection;
}

} // namespace ipctest
