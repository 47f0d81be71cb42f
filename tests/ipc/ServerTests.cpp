#include "IpcTestSupport.h"

#include "ipc/IPCServer.h"
#include "ipc/NamedPipeClient.h"
#include "tests/basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Vorlake::IPC;
using namespace std::chrono_literals;

namespace
{

struct Received
{
    std::string mText;
    bool mReply = false;
    std::string mSource;
    std::int64_t mId = 0;
};

// Records every message; answers with a fixed text when a reply is expected.
class Recorder
{
public:
    MessageHandler Handler(std::string inAnswer = "ok")
    {
        return [this, inAnswer](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inText,
                                bool inReply) {
            bool first = false;
            bool second = false;
            if (inReply)
            {
                first = inSession->Send(inAnswer);
                second = inSession->Send("again");
            }
            std::lock_guard<std::mutex> lock(mMutex);
            mMessages.push_back({inText, inReply, inSession->GetSource(), inSession->GetId()});
            mSends.push_back({first, second});
            mLastSession = inSession;
            mChanged.notify_all();
        };
    }
    bool WaitFor(std::size_t inCount, std::chrono::milliseconds inTimeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, inTimeout, [&] { return mMessages.size() >= inCount; });
    }
    std::vector<Received> Messages()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMessages;
    }
    std::vector<std::pair<bool, bool>> Sends()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSends;
    }
    std::weak_ptr<IMessageServer::Session> LastSession()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLastSession;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Received> mMessages;
    std::vector<std::pair<bool, bool>> mSends;
    std::weak_ptr<IMessageServer::Session> mLastSession;
};

template <class Predicate>
bool Eventually(Predicate inPredicate, std::chrono::milliseconds inTimeout = 5s)
{
    const auto end = std::chrono::steady_clock::now() + inTimeout;
    while (std::chrono::steady_clock::now() < end)
    {
        if (inPredicate())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return inPredicate();
}

// The worker hands locally posted messages to the handler once per pass of
// its loop, after it has retried its pipe instances and flushed the queued
// notifications. A marker posted once the one before it was handled goes to a
// later pass: when the second is handled, a whole pass has run since the call.
bool RunPasses(IPCServer& ioServer, Recorder& ioRecorder, int inPasses)
{
    for (int pass = 0; pass < inPasses; ++pass)
    {
        const std::size_t before = ioRecorder.Messages().size();
        ioServer.PostLocalMessage("pass", std::to_string(pass));
        if (!ioRecorder.WaitFor(before + 1))
            return false;
    }
    return true;
}

class ServerTest : public ::testing::Test
{
protected:
    ipctest::PipeFolder mFolder;
    Recorder mRecorder;
};

} // namespace

TEST_F(ServerTest, LifecycleListeningAndIds)
{
    IPCServer server("S");
    EXPECT_FALSE(server.IsRunning());
    EXPECT_TRUE(server.Start(mRecorder.Handler("first")));
    EXPECT_TRUE(server.IsRunning());
    EXPECT_TRUE(server.IsListening());
    EXPECT_EQ(server.GetConnectedSessionCount(), 0u);
    Recorder other;
    EXPECT_TRUE(server.Start(other.Handler("second")));

    // The private folder and its owner-only socket.
    struct stat folder
    {
    };
    ASSERT_EQ(::lstat(mFolder.Path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat socket
    {
    };
    ASSERT_EQ(::lstat((mFolder.Path() / "Vorlake.S").c_str(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    {
        ipctest::RawClient client("S");
        ASSERT_TRUE(client.IsOpen()) << client.OpenError();
        ASSERT_TRUE(client.Write(ComposeRequest("tool", true, "help")));
        std::string reply;
        ASSERT_TRUE(client.Read(reply));
        // The first handler answered; the second Send of a message did nothing.
        EXPECT_EQ(reply, "source:S\nmessage:first");
        EXPECT_EQ(server.GetConnectedSessionCount(), 1u);
        EXPECT_TRUE(server.IsListening());
    }
    ASSERT_TRUE(mRecorder.WaitFor(1));
    const auto messages = mRecorder.Messages();
    EXPECT_EQ(messages[0].mText, "help");
    EXPECT_TRUE(messages[0].mReply);
    EXPECT_EQ(messages[0].mSource, "tool");
    // Two instances listened from the start: the client took one of ids 1 and 2.
    EXPECT_GE(messages[0].mId, 1);
    EXPECT_LE(messages[0].mId, 2);
    EXPECT_EQ(mRecorder.Sends()[0], std::make_pair(true, false));
    EXPECT_TRUE(other.Messages().empty());

    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(server.Stop());
    EXPECT_FALSE(server.IsRunning());
    // The socket goes with the last instance.
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "Vorlake.S"));

    // Ids start at 1 again after a new Start.
    Recorder again;
    ASSERT_TRUE(server.Start(again.Handler()));
    {
        ipctest::RawClient client("S");
        ASSERT_TRUE(client.Write(ComposeRequest("t", true, "x")));
        std::string reply;
        ASSERT_TRUE(client.Read(reply));
    }
    ASSERT_TRUE(again.WaitFor(1));
    EXPECT_LE(again.Messages()[0].mId, 2);
}

// A handler that refuses to be copied once armed: the worker copies it into
// its first pipe instance, so it fails before its first pass.
struct CopyRefusingHandler
{
    explicit CopyRefusingHandler(std::shared_ptr<std::atomic<bool>> inArmed) : mArmed(std::move(inArmed)) {}
    CopyRefusingHandler(const CopyRefusingHandler& inOther) : mArmed(inOther.mArmed)
    {
        if (mArmed->load())
            throw std::runtime_error("copy refused");
    }
    void operator()(std::shared_ptr<IMessageServer::Session>, const std::string&, bool) const {}
    std::shared_ptr<std::atomic<bool>> mArmed;
};

// The start answers false instead of waiting for a worker that already ended;
// the server can then be started again.
TEST_F(ServerTest, AWorkerFailingBeforeItsFirstPassFailsTheStart)
{
    auto armed = std::make_shared<std::atomic<bool>>(false);
    MessageHandler refusing{CopyRefusingHandler(armed)};
    armed->store(true);
    IPCServer server("F");
    EXPECT_FALSE(server.Start(std::move(refusing)));
    EXPECT_FALSE(server.IsRunning());
    EXPECT_FALSE(server.Stop());
    ASSERT_TRUE(server.Start(mRecorder.Handler()));
    {
        ipctest::RawClient client("F");
        ASSERT_TRUE(client.Write(ComposeRequest("t", true, "x")));
        std::string reply;
        ASSERT_TRUE(client.Read(reply));
        EXPECT_EQ(reply, "source:F\nmessage:ok");
    }
    EXPECT_TRUE(server.Stop());
}

TEST_F(ServerTest, RequestsWithoutReplyLongMessagesAndMalformedHeaders)
{
    IPCServer server("S");
    ASSERT_TRUE(server.Start(mRecorder.Handler()));
    ipctest::RawClient client("S");
    ASSERT_TRUE(client.IsOpen());
    // No reply line: no reply expected, Send refuses, nothing is written.
    ASSERT_TRUE(client.Write("source:tool\nmessage:quiet"));
    // A 5000-byte request, read by the session in 1024-byte pieces, arrives whole.
    const std::string big(5000, 'b');
    ASSERT_TRUE(client.Write(ComposeRequest("tool", true, big)));
    std::string reply;
    ASSERT_TRUE(client.Read(reply));
    EXPECT_EQ(reply, "source:S\nmessage:ok");
    ASSERT_TRUE(mRecorder.WaitFor(2));
    auto messages = mRecorder.Messages();
    EXPECT_EQ(messages[0].mText, "quiet");
    EXPECT_FALSE(messages[0].mReply);
    EXPECT_EQ(mRecorder.Sends()[0], std::make_pair(false, false));
    EXPECT_EQ(messages[1].mText, big);

    // A malformed header closes the session: the client sees the pipe break.
    for (const char* bad : {"sourc", "hello:x\nmessage:y", "source:a\nreply:7\nmessage:y", "source:a\nwhat:y"})
    {
        SCOPED_TRACE(bad);
        ipctest::RawClient broken("S");
        ASSERT_TRUE(broken.Write(bad));
        std::string nothing;
        EXPECT_FALSE(broken.Read(nothing));
    }
    EXPECT_EQ(mRecorder.Messages().size(), 2u);
}

TEST_F(ServerTest, OversizedRequestClosesOnlyItsSession)
{
    IPCServer server("S");
    ASSERT_TRUE(server.Start(mRecorder.Handler()));
    {
        ipctest::RawClient flood("S");
        std::thread writer([&] { flood.Write(ComposeRequest("c", true, std::string(2 * 1024 * 1024, 'x'))); });
        std::string reply;
        EXPECT_FALSE(flood.Read(reply));
        writer.join();
    }
    ipctest::RawClient next("S");
    ASSERT_TRUE(next.Write(ComposeRequest("c", true, "ping")));
    std::string reply;
    ASSERT_TRUE(next.Read(reply));
    EXPECT_EQ(reply, "source:S\nmessage:ok");
    ASSERT_TRUE(mRecorder.WaitFor(1));
    EXPECT_EQ(mRecorder.Messages().size(), 1u);
    EXPECT_EQ(mRecorder.Messages()[0].mText, "ping");
}

TEST_F(ServerTest, PostedMessagesAndNotifications)
{
    IPCServer server("S");
    server.PostLocalMessage("early", "dropped");
    ASSERT_TRUE(server.Start(mRecorder.Handler()));
    server.PostLocalMessage("a", "b");
    ASSERT_TRUE(mRecorder.WaitFor(1));
    auto messages = mRecorder.Messages();
    EXPECT_EQ(messages[0].mText, "b");
    EXPECT_EQ(messages[0].mSource, "a");
    EXPECT_EQ(messages[0].mId, -1);
    EXPECT_FALSE(messages[0].mReply);

    // A session connected but never answered keeps its notification queued.
    ipctest::RawClient client("S");
    ASSERT_TRUE(client.Write("source:c\nreply:0\nmessage:hi"));
    ASSERT_TRUE(mRecorder.WaitFor(2));
    const auto session = mRecorder.LastSession();
    server.SendNotification(session, "news");
    ASSERT_TRUE(RunPasses(server, mRecorder, 2));
    EXPECT_TRUE(server.HasPendingNotifications());
    // Once it has answered, the notification follows the reply.
    ASSERT_TRUE(client.Write(ComposeRequest("c", true, "ask")));
    std::string reply;
    ASSERT_TRUE(client.Read(reply));
    EXPECT_EQ(reply, "source:S\nmessage:ok");
    ASSERT_TRUE(client.Read(reply));
    EXPECT_EQ(reply, "source:S\nnotif:news");
    EXPECT_TRUE(Eventually([&] { return !server.HasPendingNotifications(); }));
}

TEST_F(ServerTest, FolderMustBePrivate)
{
    // Group access, a symlink in its place: no instance is made, nothing is reachable.
    std::filesystem::create_directories(mFolder.Path());
    ::chmod(mFolder.Path().c_str(), 0750);
    {
        IPCServer server("S");
        ASSERT_TRUE(server.Start(mRecorder.Handler()));
        EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "Vorlake.S"));
        ipctest::RawClient client("S");
        EXPECT_FALSE(client.IsOpen());
        EXPECT_EQ(client.OpenError(), ERROR_ACCESS_DENIED);
    }
    std::filesystem::remove(mFolder.Path());
    const auto real = mFolder.Parent() / "real";
    std::filesystem::create_directories(real);
    ::chmod(real.c_str(), 0700);
    std::filesystem::create_directory_symlink(real, mFolder.Path());
    const std::string name = std::string(kPipeNamePrefix) + "S";
    const HANDLE pipe =
        CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 1024, 1024, 0, nullptr);
    EXPECT_EQ(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::is_empty(real));
}

TEST_F(ServerTest, LiveSocketIsNeverTakenStaleOneIs)
{
    std::filesystem::create_directories(mFolder.Path());
    ::chmod(mFolder.Path().c_str(), 0700);
    const std::string path = (mFolder.Path() / "Vorlake.S").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const std::string name = std::string(kPipeNamePrefix) + "S";

    // Another process's live server (a listening socket not made by this layer).
    const int live = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(live, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(live, 4), 0);
    HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 1024, 1024, 0, nullptr);
    EXPECT_EQ(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
    EXPECT_TRUE(std::filesystem::exists(path));
    ::close(live);

    // Its socket file left behind with nobody listening is replaced.
    pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 1024, 1024, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    CloseHandle(pipe);

    // A plain file of that name is not ours to remove.
    {
        std::ofstream(path) << "data";
    }
    pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 1024, 1024, 0, nullptr);
    EXPECT_EQ(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// A process of another user id reaches the socket (its file-system id is
// ours, so the folder lets it through): it is turned away before a byte is
// read, and it never reaches the handler.
TEST_F(ServerTest, PeerOfAnotherUserIsClosedAtOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer under another user id";
    IPCServer server("S");
    ASSERT_TRUE(server.Start(mRecorder.Handler()));
    const auto outcome = ipctest::RequestAsAnotherUser((mFolder.Path() / "Vorlake.S").string(),
                                                       ComposeRequest("intruder", true, "help"));
    if (outcome == ipctest::PeerOutcome::NotPermitted)
        GTEST_SKIP() << "seteuid is not permitted here";
    EXPECT_EQ(outcome, ipctest::PeerOutcome::Closed);
    EXPECT_TRUE(mRecorder.Messages().empty());
    ASSERT_TRUE(RunPasses(server, mRecorder, 2));
    // Only the markers reached the handler.
    for (const Received& message : mRecorder.Messages())
        EXPECT_EQ(message.mSource, "pass") << message.mText;
    EXPECT_EQ(mRecorder.Messages().size(), 2u);
    EXPECT_EQ(server.GetConnectedSessionCount(), 0u);

    // Our own user is still served.
    ipctest::RawClient client("S");
    ASSERT_TRUE(client.Write(ComposeRequest("me", true, "x")));
    std::string reply;
    EXPECT_TRUE(client.Read(reply));
}

// Connections that send nothing used to take every instance, and every later
// client then failed for as long as they stayed: now the idle one heard from
// longest ago makes room for a new client, and a legitimate request behind
// 200 of them is answered within its client's 2 s.
TEST_F(ServerTest, IdleConnectionsNeverLockOutARequest)
{
    IPCServer server("S");
    ASSERT_TRUE(server.Start(mRecorder.Handler("answered")));
    const std::string name = std::string(kPipeNamePrefix) + "S";
    std::vector<HANDLE> idle;
    for (int i = 0; i < 200; ++i)
    {
        HANDLE pipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE)
            idle.push_back(pipe);
    }
    // More than the server has instances got in.
    EXPECT_GT(idle.size(), NamedPipeServer::kMaxSessions);

    NamedPipeClient client("tool", "S", {}, 2000, false);
    std::string reply;
    IPCErrorCode error = client.SendRequest("help", true);
    if (error == Success)
        error = client.WaitReply(reply);
    EXPECT_EQ(error.code, Success) << "error " << error.code;
    EXPECT_EQ(reply, "answered");
    ASSERT_TRUE(mRecorder.WaitFor(1));
    EXPECT_EQ(mRecorder.Messages()[0].mText, "help");
    EXPECT_LE(server.GetConnectedSessionCount(), NamedPipeServer::kMaxSessions);
    for (HANDLE pipe : idle)
        CloseHandle(pipe);
}

// Clients that asked for a long answer and never read it used to keep their
// instances for ever (each write waited on its client), and clients arriving
// together then pushed one another out: a reply left unread makes its session
// idle, so that all 20 newcomers are answered, and closes it past the deadline.
TEST_F(ServerTest, ClientsThatNeverReadTheirRepliesLeaveRoomForNewOnes)
{
    const std::string longAnswer(1024 * 1024, 'r');
    std::atomic<int> floods{0};
    IPCServer server("S");
    ASSERT_TRUE(
        server.Start([&](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inText, bool inReply) {
            if (inReply)
                inSession->Send(inText == "flood" ? longAnswer : "answered");
            if (inText == "flood")
                ++floods;
        }));
    std::vector<std::unique_ptr<ipctest::RawClient>> neverRead;
    for (int i = 0; i < 70; ++i)
    {
        auto client = std::make_unique<ipctest::RawClient>("S");
        if (client->IsOpen() && client->Write(ComposeRequest("reader", true, "flood")))
            neverRead.push_back(std::move(client));
    }
    EXPECT_GE(neverRead.size(), NamedPipeServer::kMaxSessions);
    // Every instance the server has holds an unread answer.
    ASSERT_TRUE(Eventually([&] { return floods.load() >= 60; }, 20s)) << floods.load();
    std::this_thread::sleep_for(NamedPipeSession::kStalledWrite + 300ms);

    constexpr int kNewcomers = 20;
    std::latch together(kNewcomers);
    std::vector<std::future<std::pair<int, std::string>>> answers;
    for (int i = 0; i < kNewcomers; ++i)
        answers.push_back(std::async(std::launch::async, [&] {
            NamedPipeClient client("tool", "S", {}, 5000, false);
            together.arrive_and_wait();
            std::string reply;
            IPCErrorCode error = client.SendRequest("help", true);
            if (error == Success)
                error = client.WaitReply(reply);
            return std::make_pair(error.code, reply);
        }));
    int answered = 0;
    for (auto& answer : answers)
    {
        const auto [code, reply] = answer.get();
        answered += code == Success && reply == "answered" ? 1 : 0;
    }
    EXPECT_EQ(answered, kNewcomers);

    // Left unread past the deadline, the answers give their instances back
    // while their clients still hold the pipe.
    EXPECT_TRUE(Eventually([&] { return server.GetConnectedSessionCount() == 0; }, 60s))
        << server.GetConnectedSessionCount();
}

// A connection silent past the read deadline, or one that stops half-way
// through its message, is closed; one that has spoken stays.
TEST_F(ServerTest, ASilentConnectionIsClosedAfterTheReadDeadline)
{
    IPCServer server("S");
    ASSERT_TRUE(server.Start(mRecorder.Handler()));
    const std::string name = std::string(kPipeNamePrefix) + "S";
    HANDLE silent = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(silent, INVALID_HANDLE_VALUE);
    ipctest::RawClient spoken("S");
    ASSERT_TRUE(spoken.IsOpen());
    ASSERT_TRUE(spoken.Write(ComposeRequest("c", true, "first")));
    std::string reply;
    ASSERT_TRUE(spoken.Read(reply));

    // The server leaves the silent connection (a generous bound: the deadline is seconds).
    EXPECT_TRUE(Eventually([&] { return PeekNamedPipe(silent, nullptr, 0, nullptr, nullptr, nullptr) == FALSE; }, 60s));
    CloseHandle(silent);

    ASSERT_TRUE(spoken.Write(ComposeRequest("c", true, "second")));
    ASSERT_TRUE(spoken.Read(reply));
    EXPECT_EQ(reply, "source:S\nmessage:ok");
}

// A refused pipe folder used to leave the console closed without a word: the
// reason is logged (and written to the terminal) once per start.
TEST_F(ServerTest, ARefusedFolderIsLoggedWithItsReason)
{
    kyvtest::FreshLogger fresh;
    kyvtest::LineCollector lines;
    CLog* log = CLog::GetInstance();
    log->SetLogInRelease(true, false);
    log->SetOutputListener(&lines);
    const std::string folder = mFolder.Path().string();
    const auto real = mFolder.Parent() / "real";
    struct Case
    {
        const char* mName;
        std::function<void()> mMake;
        std::string mReason;
    };
    const Case cases[] = {
        {"open to all",
         [&] {
             std::filesystem::create_directories(mFolder.Path());
             ::chmod(folder.c_str(), 0777);
         },
         "the pipe folder " + folder + " lets others in (mode 0777)"},
        {"another owner",
         [&] {
             std::filesystem::create_directories(mFolder.Path());
             ::chmod(folder.c_str(), 0700);
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         },
         "the pipe folder " + folder + " belongs to user 65534"},
        {"a link",
         [&] {
             std::filesystem::create_directories(real);
             ::chmod(real.c_str(), 0700);
             std::filesystem::create_directory_symlink(real, mFolder.Path());
         },
         "the pipe folder " + folder + " is a link"},
        // A fit folder, with another user's file where the socket goes.
        {"a file in the socket's place",
         [&] {
             std::filesystem::create_directories(mFolder.Path());
             ::chmod(folder.c_str(), 0700);
             const std::string socket = Win32Layer::PipeSocketPath(std::string(kPipeNamePrefix) + "S");
             std::ofstream(socket) << "in the way";
             ASSERT_EQ(::chown(socket.c_str(), 65534, 65534), 0);
         },
         "its pipe " + Win32Layer::PipeSocketPath(std::string(kPipeNamePrefix) + "S") +
             " cannot be made: a file of user 65534 is in its place (error 5)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder.Path(), ignored);
        c.mMake();
        EXPECT_EQ(Win32Layer::PipeFolderProblem(), c.mReason.rfind("the pipe folder ", 0) == 0 ? c.mReason : "");
        const std::size_t before = lines.Lines().size();
        {
            IPCServer server("S");
            ASSERT_TRUE(server.Start(mRecorder.Handler()));
            EXPECT_TRUE(Eventually([&] { return lines.Lines().size() > before; }));
            // Each pass retries the instances: the refusal is not said again.
            ASSERT_TRUE(RunPasses(server, mRecorder, 4));
        }
        const std::vector<std::string> all = lines.Lines();
        std::size_t said = 0;
        for (std::size_t i = before; i < all.size(); ++i)
            if (all[i].find("The console \"S\" is not open: " + c.mReason) != std::string::npos)
                ++said;
        EXPECT_EQ(said, 1u);
    }
    std::error_code ignored;
    std::filesystem::remove_all(mFolder.Path(), ignored);
    std::filesystem::create_directories(mFolder.Path());
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(Win32Layer::PipeFolderProblem(), "");
    log->SetOutputListener(nullptr);
}

namespace
{

// Answers "ok:TEXT" at once, but defers the reply to a line starting with
// "slow" and keeps its session for the test to answer later; a line starting
// with "ignore" gets neither (its session is kept too).
class DeferringHandler
{
public:
    MessageHandler Handler()
    {
        return [this](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inText, bool inReply) {
            std::lock_guard<std::mutex> lock(mMutex);
            mTexts.push_back(inText);
            if (inText.rfind("slow", 0) == 0)
            {
                mDeferred.push_back(inReply && inSession->DeferReply());
                mKept.push_back(inSession);
            }
            else if (inText.rfind("ignore", 0) == 0)
            {
                mDeferred.push_back(false);
                mKept.push_back(inSession);
            }
            else if (inReply)
            {
                const bool sent = inSession->Send("ok:" + inText);
                // A reply given, there is nothing left to defer.
                mDeferred.push_back(sent && inSession->DeferReply());
            }
            mChanged.notify_all();
        };
    }
    bool WaitFor(std::size_t inCount)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, 5s, [&] { return mTexts.size() >= inCount; });
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTexts;
    }
    std::vector<bool> Deferred()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mDeferred;
    }
    std::shared_ptr<IMessageServer::Session> Kept(std::size_t inIndex)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mKept.at(inIndex);
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mTexts;
    std::vector<bool> mDeferred;
    std::vector<std::shared_ptr<IMessageServer::Session>> mKept;
};

} // namespace

// A handler that defers a reply returns at once: other clients are read and
// answered meanwhile, the deferring session reads nothing more until its reply
// (given from another thread) is written, and a notification waits behind it.
TEST_F(ServerTest, DeferredReplyLeavesOtherClientsServedAndKeepsOrder)
{
    DeferringHandler handler;
    IPCServer server("S");
    ASSERT_TRUE(server.Start(handler.Handler()));
    ipctest::RawClient a("S");
    ipctest::RawClient b("S");
    std::string reply;
    ASSERT_TRUE(a.Write(ComposeRequest("a", true, "hello")));
    ASSERT_TRUE(a.Read(reply));
    EXPECT_EQ(reply, "source:S\nmessage:ok:hello");
    // The slow line, and right behind it the next one of the same client.
    ASSERT_TRUE(a.Write(ComposeRequest("a", true, "slow")));
    ASSERT_TRUE(a.Write(ComposeRequest("a", true, "after")));
    ASSERT_TRUE(handler.WaitFor(2));
    server.SendNotification(handler.Kept(0), "news");

    ASSERT_TRUE(b.Write(ComposeRequest("b", true, "quick")));
    ASSERT_TRUE(b.Read(reply));
    EXPECT_EQ(reply, "source:S\nmessage:ok:quick");
    EXPECT_EQ(handler.Texts(), (std::vector<std::string>{"hello", "slow", "quick"}));
    EXPECT_TRUE(server.HasPendingNotifications());

    std::async(std::launch::async, [&] {
        const auto session = handler.Kept(0);
        EXPECT_TRUE(session->Send("late"));
        EXPECT_FALSE(session->Send("twice"));
    }).get();
    ASSERT_TRUE(a.Read(reply));
    EXPECT_EQ(reply, "source:S\nmessage:late");
    // Then the next line's reply and the notification, in either order.
    std::vector<std::string> next(2);
    ASSERT_TRUE(a.Read(next[0]));
    ASSERT_TRUE(a.Read(next[1]));
    std::sort(next.begin(), next.end());
    EXPECT_EQ(next, (std::vector<std::string>{"source:S\nmessage:ok:after", "source:S\nnotif:news"}));
    EXPECT_EQ(handler.Texts(), (std::vector<std::string>{"hello", "slow", "quick", "after"}));
    EXPECT_EQ(handler.Deferred(), (std::vector<bool>{false, true, false, false}));
}

// What may be deferred and when a late Send is taken, case by case.
TEST_F(ServerTest, DeferReplyAndLateSends)
{
    struct Case
    {
        const char* mName;
        std::string mRequest;
        bool mDefers;
    };
    const Case cases[] = {
        {"no reply asked", "source:c\nreply:0\nmessage:slow quiet", false},
        {"reply asked", ComposeRequest("c", true, "slow asked"), true},
        // The handler returned without a reply: one given later is not taken.
        {"neither sent nor deferred", ComposeRequest("c", true, "ignore me"), false},
    };
    DeferringHandler handler;
    IPCServer server("S");
    ASSERT_TRUE(server.Start(handler.Handler()));
    std::size_t count = 0;
    std::size_t kept = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        ipctest::RawClient client("S");
        ASSERT_TRUE(client.Write(test.mRequest));
        ASSERT_TRUE(handler.WaitFor(++count));
        EXPECT_EQ(handler.Deferred().back(), test.mDefers);
        // Another client answered: the handler of this line has returned.
        ipctest::RawClient probe("S");
        std::string probed;
        ASSERT_TRUE(probe.Write(ComposeRequest("p", true, "probe")) && probe.Read(probed));
        ++count;
        EXPECT_EQ(handler.Kept(kept++)->Send("late"), test.mDefers);
        // The client's next line is read (and answered) only after that.
        ASSERT_TRUE(client.Write(ComposeRequest("c", true, "next")));
        std::string reply;
        ASSERT_TRUE(client.Read(reply));
        if (test.mDefers)
        {
            EXPECT_EQ(reply, "source:S\nmessage:late");
            ASSERT_TRUE(client.Read(reply));
        }
        EXPECT_EQ(reply, "source:S\nmessage:ok:next");
        ASSERT_TRUE(handler.WaitFor(++count));
    }
}

// A server that stops while a reply is owed closes that session, though the
// handler still holds it: the client sees the pipe break, and the reply given
// afterwards is refused.
TEST_F(ServerTest, StoppingWithAReplyOwedClosesThatSession)
{
    DeferringHandler handler;
    IPCServer server("S");
    ASSERT_TRUE(server.Start(handler.Handler()));
    ipctest::RawClient client("S");
    ASSERT_TRUE(client.Write(ComposeRequest("c", true, "slow")));
    ASSERT_TRUE(handler.WaitFor(1));
    auto reading = std::async(std::launch::async, [&] {
        std::string reply;
        return client.Read(reply);
    });
    EXPECT_TRUE(server.Stop());
    EXPECT_FALSE(reading.get());
    EXPECT_FALSE(handler.Kept(0)->Send("too late"));
}
