/*
 * Runs the pipe client against real servers and checks the result codes of its request and reply
 * cycle. Most tests start an echo server in the same process, whose handler records what arrives
 * and answers according to the text. A client holds one request at a time: SendRequest fills the
 * slot and WaitReply empties it, with a reply, a timeout or an error. The last two tests use no
 * IPCServer: one answers with an oversized message from a bare pipe, the other puts a listening
 * socket of another user in the server's place.
 */
#include "IpcTestSupport.h"

#include "ipc/IPCClient.h"
#include "ipc/IPCServer.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

using namespace Vorlake::IPC;
using namespace std::chrono_literals;

namespace
{

// The handler runs outside the test's own thread, so mReceived is touched under mMutex. A test's
// server is a local variable and is therefore destroyed before these members, which the handler
// uses.
class ClientTest : public ::testing::Test
{
protected:
    // A server that echoes "re:" and the text, after an optional notification.
    void StartEcho(IPCServer& ioServer, bool inNotifyFirst = false)
    {
        // A failed ASSERT in a helper leaves the helper, not the test that called it. The handler
        // keeps a reference to ioServer, so the server must stay in place while it runs.
        ASSERT_TRUE(ioServer.Start([&ioServer, inNotifyFirst, this](std::shared_ptr<IMessageServer::Session> inSession,
                                                                    const std::string& inText, bool inReply) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mReceived.push_back({inText, inReply, inSession->GetSource()});
            }
            if (inNotifyFirst)
                ioServer.SendNotification(inSession, "first");
            // The request is recorded but gets no answer, which is how a test brings about a
            // timeout.
            if (inText == "silence")
                return;
            if (inText == "big")
                inSession->Send(std::string(4 * 1024 * 1024, 'r'));
            else
                inSession->Send("re:" + inText);
        }));
    }
    struct Got
    {
        std::string mText;
        bool mReply;
        std::string mSource;
    };
    // Returns a copy made under the lock, so the caller can look at it while the handler goes on
    // recording.
    std::vector<Got> Received()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }

    ipctest::PipeFolder mFolder;
    std::mutex mMutex;
    std::vector<Got> mReceived;
};

} // namespace

TEST_F(ClientTest, RequestsRepliesAndTheRequestSlot)
{
    IPCServer server("S");
    StartEcho(server);
    NamedPipeClient client("c", "S", nullptr, 5000, true);
    std::string reply = "untouched";
    // With no request pending, WaitReply returns at once and leaves the string as it was. A
    // timeout, by contrast, empties it.
    EXPECT_EQ(client.WaitReply(reply), NoRequest);
    EXPECT_EQ(reply, "untouched");

    ASSERT_EQ(client.SendRequest("ping", false), Success);
    // The slot is taken until WaitReply has fetched the reply, so a second request is turned away
    // rather than queued.
    EXPECT_EQ(client.SendRequest("second", false), Busy);
    ASSERT_EQ(client.WaitReply(reply), Success);
    EXPECT_EQ(reply, "re:ping");
    EXPECT_EQ(client.WaitReply(reply), NoRequest);

    // The request as the server's handler sees it: body, reply flag, source.
    auto received = Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].mText, "ping");
    EXPECT_TRUE(received[0].mReply);
    EXPECT_EQ(received[0].mSource, "c");

    // A message without reply, written before Send returns.
    EXPECT_EQ(client.Send("note", false), Success);
    // Send returns once the message is written, which can be before the handler has recorded it.
    // The test therefore polls, for 500 * 2 ms = 1 s at most.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 500 && Received().size() < 2; ++i)
            std::this_thread::sleep_for(2ms);
        return Received().size() == 2;
    }());
    EXPECT_FALSE(Received()[1].mReply);

    // A 4 MiB reply arrives whole.
    ASSERT_EQ(client.SendRequest("big", false), Success);
    ASSERT_EQ(client.WaitReply(reply), Success);
    EXPECT_EQ(reply, std::string(4 * 1024 * 1024, 'r'));
}

TEST_F(ClientTest, NotificationBeforeTheReply)
{
    IPCServer server("S");
    StartEcho(server, true);
    // The mutex and the notes are declared before the client, so they outlive it and its callback.
    std::mutex mutex;
    std::vector<std::string> notes;
    NamedPipeClient client(
        "c", "S",
        [&](const std::string& inBody) {
            std::lock_guard<std::mutex> lock(mutex);
            notes.push_back(inBody);
        },
        5000, true);
    std::string reply;
    // The first exchange answers the session; the notification of the second comes after it.
    ASSERT_EQ(client.SendRequest("one", false), Success);
    ASSERT_EQ(client.WaitReply(reply), Success);
    EXPECT_EQ(reply, "re:one");
    ASSERT_EQ(client.SendRequest("two", false), Success);
    ASSERT_EQ(client.WaitReply(reply), Success);
    EXPECT_EQ(reply, "re:two");
    // Notifications arrive independently of the replies, so the loop waits up to about a second
    // for two. One is enough for the checks below.
    for (int i = 0; i < 500; ++i)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (notes.size() >= 2)
                break;
        }
        std::this_thread::sleep_for(2ms);
    }
    // Declared after the client, this lock is released before the client is destroyed, so a
    // callback still waiting for the mutex cannot hold up the client's end.
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_GE(notes.size(), 1u);
    EXPECT_EQ(notes[0], "first");
}

TEST_F(ClientTest, NoServerTimeoutAndTwoClients)
{
    {
        // No server has been started yet. Both ways of sending must fail quickly, and the failed
        // SendRequest must not leave the slot taken, hence NoRequest below.
        IPCClient absent("c", nullptr);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(absent.Send("x", true), IoError);
        EXPECT_EQ(absent.SendRequest("x", true), IoError);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        std::string reply;
        EXPECT_EQ(absent.WaitReply(reply), NoRequest);
    }
    IPCServer server("S");
    StartEcho(server);
    {
        NamedPipeClient client("c", "S", nullptr, 300, true);
        ASSERT_EQ(client.SendRequest("silence", false), Success);
        std::string reply = "x";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.WaitReply(reply), Timeout);
        const auto waited = std::chrono::steady_clock::now() - start;
        // The timeout is 300 ms; the bound sits a little lower to allow for differences in timing.
        EXPECT_GE(waited, 250ms);
        EXPECT_TRUE(reply.empty());
        // The pipe was closed; a check reconnects.
        const ConnectionCheck check = client.CheckConnection();
        EXPECT_EQ(check.error, Success);
        EXPECT_TRUE(check.reconnected);
    }
    // Two clients at once, each answered.
    NamedPipeClient first("a", "S", nullptr, 5000, true);
    NamedPipeClient second("b", "S", nullptr, 5000, true);
    std::string firstReply, secondReply;
    // The threads store their replies and check nothing themselves. A failed exchange shows up
    // after the joins as an empty string, and the joins also make the strings ready to read.
    std::thread one([&] {
        if (first.SendRequest("1", false) == Success)
            first.WaitReply(firstReply);
    });
    std::thread two([&] {
        if (second.SendRequest("2", false) == Success)
            second.WaitReply(secondReply);
    });
    one.join();
    two.join();
    EXPECT_EQ(firstReply, "re:1");
    EXPECT_EQ(secondReply, "re:2");
}

TEST_F(ClientTest, ReplyOverTheLimitIsAnIoError)
{
    // A raw server that answers one frame header announcing 65 MiB, then data.
    std::filesystem::create_directories(mFolder.Path());
    ::chmod(mFolder.Path().c_str(), 0700);
    const std::string name = std::string(kPipeNamePrefix) + "S";
    // The pipe is created before the client starts, so the client finds it whether or not the
    // thread has reached ConnectNamedPipe.
    HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 1024, 1024, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    std::thread server([&] {
        // A client that connects before this call makes it fail with ERROR_PIPE_CONNECTED, which
        // still means a usable connection.
        if (ConnectNamedPipe(pipe, nullptr) == FALSE && GetLastError() != ERROR_PIPE_CONNECTED)
            return;
        char buffer[1024];
        DWORD read = 0;
        // A message longer than the buffer arrives in pieces, with ERROR_MORE_DATA until the last
        // one. The loop reads the request to its end before the answer is written.
        while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) == FALSE && GetLastError() == ERROR_MORE_DATA)
        {
        }
        const std::string huge = "source:S\nmessage:" + std::string(65 * 1024 * 1024, 'h');
        DWORD written = 0;
        WriteFile(pipe, huge.data(), static_cast<DWORD>(huge.size()), &written, nullptr);
    });
    {
        // The inner block destroys the client before the join. That closes its end of the pipe, so
        // a server still busy with the large write can finish.
        NamedPipeClient client("c", "S", nullptr, 10000, true);
        ASSERT_EQ(client.SendRequest("x", false), Success);
        std::string reply;
        EXPECT_EQ(client.WaitReply(reply), IoError);
    }
    server.join();
    CloseHandle(pipe);
}

TEST_F(ClientTest, ServerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a server under another user id";
    std::filesystem::create_directories(mFolder.Path());
    ::chmod(mFolder.Path().c_str(), 0700);
    const std::string path = (mFolder.Path() / "Vorlake.S").string();
    // The child reports through this pipe whether its socket is listening, so the parent does not
    // try to connect too early.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(ready[0]);
        // seteuid makes the listening socket belong to user 65534. It also changes the user id for
        // file access, so setfsuid has to follow it: as root again, the child can still create the
        // socket in the 0700 folder.
        char ok = ::seteuid(65534) == 0 ? 1 : 0;
        ::setfsuid(0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and one byte is held back, so the path stays terminated even if
        // it is cut.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (ok && (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0))
            ok = 0;
        [[maybe_unused]] auto written = ::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char ok = 0;
    // The parent has closed its own write end, so if the child dies early this read returns 0 and
    // the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    // The child would otherwise stay in pause(), so it is killed and reaped before the skip leaves
    // the test.
    if (ok == 0)
    {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        GTEST_SKIP() << "seteuid is not permitted here";
    }
    const std::string name = std::string(kPipeNamePrefix) + "S";
    const HANDLE pipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr);
    // The socket exists and is listening, so the failure comes from the check of its owner:
    // opening the pipe is refused before any data is exchanged.
    EXPECT_EQ(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}
