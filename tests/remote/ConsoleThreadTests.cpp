// Lines over the pipe: the server's worker hands each to the message thread
// and the reply follows when it has run; a line that a long command keeps
// waiting is answered busy, and a console that goes meanwhile leaves no one
// waiting.
#include "ConsoleTestSupport.h"
#include "IpcTestSupport.h"

#include "ipc/IPCClient.h"

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <future>

using namespace Vorlake::WrapperLib;
using namespace Vorlake::IPC;
using namespace std::chrono_literals;

namespace
{

std::pair<int, std::string> AskAndPump(IMessageClient& ioClient, const std::string& inLine)
{
    auto answer = ipctest::Ask(ioClient, inLine);
    EXPECT_TRUE(
        remotetest::MessageThread::PumpUntil([&] { return answer.wait_for(0ms) == std::future_status::ready; }));
    return answer.get();
}

class ConsoleThreadTest : public ::testing::Test
{
protected:
    ipctest::PipeFolder mFolder;
};

} // namespace

TEST_F(ConsoleThreadTest, LinesRunOnTheMessageThread)
{
    remotetest::LogLines log;
    remotetest::MessageThread thread;
    auto console = remotetest::MakeConsole();
    IPCClient client("tool", nullptr);
    auto [error, reply] = AskAndPump(client, "help --complete 1 he");
    EXPECT_EQ(error, Success);
    EXPECT_EQ(reply, "help");
    std::tie(error, reply) = AskAndPump(client, "foo");
    EXPECT_EQ(reply, "Error: command 'foo' not found. Type 'help' for a list of commands.");
    EXPECT_TRUE(log.Contains("Received:\nfoo"));
    EXPECT_TRUE(log.Contains("Replied:\nError: command 'foo'"));
    // A message without reply still runs: the reply goes nowhere.
    EXPECT_EQ(client.Send("bar", true), Success);
    EXPECT_TRUE(remotetest::MessageThread::PumpUntil([&] { return log.Contains("Received:\nbar"); }));
    std::tie(error, reply) = AskAndPump(client, "");
    EXPECT_EQ(reply, "Error: empty command");
}

// A client of another program may send its line as a notification that asks
// for a reply: the console runs it, answers, and the session stays open for
// the next line.
TEST_F(ConsoleThreadTest, NotificationAskingAReplyKeepsTheSession)
{
    remotetest::LogLines log;
    remotetest::MessageThread thread;
    auto console = remotetest::MakeConsole();
    ipctest::RawClient client("KYV V.control");
    ASSERT_TRUE(client.IsOpen());
    const auto exchange = [&](const std::string& inMessage) {
        auto reply = std::async(std::launch::async, [&client, inMessage] {
            std::string text;
            return client.Write(inMessage) && client.Read(text) ? text : std::string("<pipe broke>");
        });
        EXPECT_TRUE(
            remotetest::MessageThread::PumpUntil([&] { return reply.wait_for(0ms) == std::future_status::ready; }));
        return reply.get();
    };
    EXPECT_EQ(exchange("source:other\nreply:1\nnotif:help --complete 1 hel"), "source:KYV V.control\nmessage:help");
    EXPECT_TRUE(log.Contains("Received:\nhelp --complete 1 hel"));
    EXPECT_EQ(exchange("source:other\nreply:1\nmessage:foo"),
              "source:KYV V.control\nmessage:Error: command 'foo' not found. Type 'help' for a list of commands.");
}

TEST_F(ConsoleThreadTest, WithoutMessageManager)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    auto console = remotetest::MakeConsole();
    IPCClient client("tool", nullptr);
    ASSERT_EQ(client.SendRequest("help", true), Success);
    std::string reply;
    ASSERT_EQ(client.WaitReply(reply), Success);
    EXPECT_EQ(reply, "Error: Can't execute command: message manager not created.");
}

// The controller replaces its console (the host's second kind-2 message)
// while a line waits for the message thread: no hang, no reply to the line,
// and the new console serves the next one.
TEST_F(ConsoleThreadTest, ReplacedWhileALineWaits)
{
    remotetest::MessageThread thread;
    auto console = remotetest::MakeConsole();
    IPCClient client("tool", nullptr);
    auto waiting = ipctest::Ask(client, "help");
    // The worker has posted the line; the message thread has not run it.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (console->GetWaitingLineCount() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(console->GetWaitingLineCount(), 1u);

    const auto start = std::chrono::steady_clock::now();
    console = remotetest::MakeConsole();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    // The abandoned line's posted call finds nothing to do.
    remotetest::MessageThread::Pump(50ms);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    const auto [error, reply] = waiting.get();
    EXPECT_NE(error, Success);
    EXPECT_TRUE(reply.empty());

    const auto [again, listing] = AskAndPump(client, "help --complete 1 hel");
    EXPECT_EQ(again, Success);
    EXPECT_EQ(listing, "help");
}

// A replacement asked for while a command runs waits until it returns.
TEST_F(ConsoleThreadTest, ReplacementWaitsForTheRunningCommand)
{
    remotetest::MessageThread thread;
    auto console = remotetest::MakeConsole();
    bool replaced = false;
    console->CallWhenCommandReturns([&] { replaced = true; });
    EXPECT_TRUE(replaced);
    EXPECT_FALSE(console->IsRunningCommand());
}

// A process of another user id that reaches the socket is turned away before
// its line is read: nothing is received or logged.
TEST_F(ConsoleThreadTest, PeerOfAnotherUserIsNotHeard)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer under another user id";
    remotetest::LogLines log;
    remotetest::MessageThread thread;
    auto console = remotetest::MakeConsole();
    const auto outcome = ipctest::RequestAsAnotherUser((mFolder.Path() / "Vorlake.KYV V.control").string(),
                                                       ComposeRequest("intruder", true, "help"),
                                                       [] { Vorlake::WrapperLib::JuceMessagePump::DispatchPending(); });
    if (outcome == ipctest::PeerOutcome::NotPermitted)
        GTEST_SKIP() << "seteuid is not permitted here";
    EXPECT_EQ(outcome, ipctest::PeerOutcome::Closed);
    remotetest::MessageThread::Pump(100ms);
    EXPECT_FALSE(log.Contains("Received:"));
}

namespace
{

// A log output that holds the message thread inside the command whose
// "Received:" line it sees, until released: a command that runs long. With
// inDispatch it lets the message loop run meanwhile, as a modal dialog does.
class HoldingLog : public remotetest::LogLines
{
public:
    explicit HoldingLog(std::string inLine, bool inDispatch = false)
        : mMarker("Received:\n" + std::move(inLine)), mDispatch(inDispatch)
    {
    }
    void Write(const std::string& inLine) override
    {
        remotetest::LogLines::Write(inLine);
        if (inLine.find(mMarker) == std::string::npos)
            return;
        std::unique_lock<std::mutex> lock(mMutex);
        mHeld = true;
        mChanged.notify_all();
        // Let go by itself after a while, so that a failing test ends.
        const auto end = std::chrono::steady_clock::now() + 30s;
        if (!mDispatch)
            mChanged.wait_until(lock, end, [this] { return mReleased; });
        while (mDispatch && !mReleased && std::chrono::steady_clock::now() < end)
        {
            lock.unlock();
            JuceMessagePump::DispatchPending();
            std::this_thread::sleep_for(1ms);
            lock.lock();
        }
    }
    void WaitHeld()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, 30s, [this] { return mHeld; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

private:
    const std::string mMarker;
    const bool mDispatch;
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHeld = false;
    bool mReleased = false;
};

const std::string kHelpHelp = "help [command] :\n    this help. Type 'help <command>' for more info on a specific "
                              "commmand.";
const std::string kFooNotFound = "Error: command 'foo' not found. Type 'help' for a list of commands.";

// Client A's "help help" holds the message thread (the test thread, pumped
// here) while inMeanwhile drives other clients from a thread of its own once
// it is held: what all of them saw, in order.
std::vector<std::string> WhileHeld(HoldingLog& ioLog, IPCClient& ioA,
                                   const std::function<void(ipctest::EventLog&)>& inMeanwhile)
{
    ipctest::EventLog events;
    auto driver = std::async(std::launch::async, [&] {
        ioLog.WaitHeld();
        events.Add("held");
        inMeanwhile(events);
        ioLog.Release();
    });
    auto longAnswer = std::async(std::launch::async, [&] {
        const auto answer = ipctest::Ask(ioA, "help help").get();
        events.Add("A: " + answer.second);
    });
    EXPECT_TRUE(remotetest::MessageThread::PumpUntil(
        [&] { return longAnswer.wait_for(0ms) == std::future_status::ready; }, 60s));
    driver.get();
    longAnswer.get();
    return events.Get();
}

} // namespace

// While one client's command holds the message thread, another client is
// answered busy (a line sent at once and one sent after the command has run
// a while), its line without reply still runs afterwards, and its next line
// after the command gets the usual answer.
TEST_F(ConsoleThreadTest, ALineBehindALongCommandIsAnsweredBusy)
{
    remotetest::MessageThread thread;
    HoldingLog log("help help");
    auto console = remotetest::MakeConsole();
    IPCClient a("a", nullptr);
    IPCClient b("b", nullptr);
    const std::string busy = "Error: busy: another console command is running (help help), try again";
    const auto seen = WhileHeld(log, a, [&](ipctest::EventLog& ioEvents) {
        ioEvents.Add("B: " + ipctest::Ask(b, "help --complete 1 he").get().second);
        ioEvents.Add("B: " + ipctest::Ask(b, "help --complete 1 hel").get().second);
        ioEvents.Add(b.Send("bar", true) == Success ? "B sent bar" : "B could not send bar");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"held", "B: " + busy, "B: " + busy, "B sent bar", "A: " + kHelpHelp}));
    EXPECT_TRUE(remotetest::MessageThread::PumpUntil([&] { return log.Contains("Received:\nbar"); }));
    EXPECT_FALSE(log.Contains("Received:\nhelp --complete 1 he"));

    // With the message thread free, both clients get their answers.
    auto fromA = ipctest::Ask(a, "help --complete 1 he");
    auto fromB = ipctest::Ask(b, "foo");
    EXPECT_TRUE(remotetest::MessageThread::PumpUntil([&] {
        return fromA.wait_for(0ms) == std::future_status::ready && fromB.wait_for(0ms) == std::future_status::ready;
    }));
    EXPECT_EQ(fromA.get(), std::make_pair(static_cast<int>(Success), std::string("help")));
    EXPECT_EQ(fromB.get().second, kFooNotFound);
    EXPECT_EQ(console->GetWaitingLineCount(), 0u);
}

// A command that lets the message loop run while it lasts (a modal dialog
// does) runs another client's lines inside it: they get their replies, not
// busy, also once it has held the message thread past the busy limit.
TEST_F(ConsoleThreadTest, ALineDuringACommandThatDispatchesRunsInIt)
{
    remotetest::MessageThread thread;
    HoldingLog log("help help", true);
    auto console = remotetest::MakeConsole();
    IPCClient a("a", nullptr);
    IPCClient b("b", nullptr);
    const auto seen = WhileHeld(log, a, [&](ipctest::EventLog& ioEvents) {
        ioEvents.Add("B: " + ipctest::Ask(b, "help --complete 1 he").get().second);
        std::this_thread::sleep_for(RemoteController::kBusyAfter + 100ms);
        ioEvents.Add("B: " + ipctest::Ask(b, "foo").get().second);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"held", "B: help", "B: " + kFooNotFound, "A: " + kHelpHelp}));
    EXPECT_EQ(console->GetWaitingLineCount(), 0u);
}
