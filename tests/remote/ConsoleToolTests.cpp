// kyv-console, the console's command line tool, against a server of our own
// and against the console of a live instance of the bundle.
#include "HostTestSupport.h"
#include "IpcTestSupport.h"

#include "RemoteTestSupport.h"
#include "StandaloneInstance.h"
#include "ipc/IPCClient.h"
#include "ipc/IPCServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

using namespace Vorlake::IPC;
using namespace std::chrono_literals;

namespace
{

struct Heard
{
    std::string mText;
    bool mReply = false;
    std::string mSource;
};

class ConsoleToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Start(
            [this](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inText, bool inReply) {
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    mHeard.push_back({inText, inReply, inSession->GetSource()});
                }
                inSession->Send("ok");
            }));
    }
    // The server's thread writes the members below: it stops before they go.
    void TearDown() override { mServer.Stop(); }
    std::vector<Heard> HeardSoFar()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mHeard;
    }

    ipctest::PipeFolder mFolder;
    IPCServer mServer{"S"};
    std::mutex mMutex;
    std::vector<Heard> mHeard;
};

} // namespace

TEST_F(ConsoleToolTest, LinesToANamedServer)
{
    const auto result =
        hosttest::runProgram(KYV_CONSOLE_EXE, {"--server", "S", "--name", "c", "ping", "--complete 0 s"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "ok\nok\n");
    const auto heard = HeardSoFar();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].mText, "ping");
    EXPECT_TRUE(heard[0].mReply);
    EXPECT_EQ(heard[0].mSource, "c");
    EXPECT_EQ(heard[1].mText, "--complete 0 s");

    // No server of that name: an error naming it, and a failing status.
    const auto absent = hosttest::runProgram(KYV_CONSOLE_EXE, {"--server", "T", "help"});
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_NE(absent.err.find("\"T\" did not answer \"help\": IoError"), std::string::npos) << absent.err;
    EXPECT_EQ(hosttest::runProgram(KYV_CONSOLE_EXE, {"--timeout", "x"}).exitCode, 2);
}

TEST_F(ConsoleToolTest, OversizedRequestClosesItsSessionOnly)
{
    const std::string file = (mFolder.Parent() / "lines.txt").string();
    {
        std::ofstream out(file);
        out << std::string(2 * 1024 * 1024, 'x') << "\nping\n";
    }
    const auto flood = hosttest::runProgram(KYV_CONSOLE_EXE, {"--server", "S", "--file", file});
    EXPECT_EQ(flood.exitCode, 1);
    EXPECT_NE(flood.err.find("IoError"), std::string::npos) << flood.err;
    EXPECT_TRUE(HeardSoFar().empty());
    const auto next = hosttest::runProgram(KYV_CONSOLE_EXE, {"--server", "S", "ping"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.out, "ok\n");
}

TEST(ConsoleTool, TheConsoleOfALiveInstance)
{
    ipctest::PipeFolder folder;
    remotetest::StandaloneInstance standalone;
    ASSERT_TRUE(standalone.IsLinked());
    ASSERT_TRUE(standalone.RequestConsole());
    auto run = std::async(std::launch::async, [] {
        return hosttest::runProgram(KYV_CONSOLE_EXE, {"help --complete 1 he", "HELP", "help help"});
    });
    ASSERT_TRUE(standalone.PumpUntilReady(run));
    const auto result = run.get();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The body rule of the messages drops the final line feed of a reply.
    EXPECT_EQ(result.out, "help\n"
                          "Error: command 'HELP' not found. Type 'help' for a list of commands.\n"
                          "help [command] :\n    this help. Type 'help <command>' for more info on a specific "
                          "commmand.\n");
}

// kyv-host standalone --hold keeps an instance open for kyv-console, as the
// developer guide shows: the console answers while it holds, and the session closes
// as usual afterwards.
TEST(ConsoleTool, AHeldStandaloneInstanceAnswersKyvConsole)
{
    ipctest::PipeFolder folder;
    auto host = std::async(std::launch::async, [] {
        return hosttest::runHost({"standalone", KYV_BUNDLE, "--send", "2", "--hold", "8"},
                                 remotetest::HostEnvironment());
    });
    hosttest::RunResult console;
    const auto deadline = std::chrono::steady_clock::now() + 6s;
    do
    {
        std::this_thread::sleep_for(200ms);
        console = hosttest::runProgram(KYV_CONSOLE_EXE, {"--timeout", "2000", "help help"});
    } while (console.exitCode != 0 && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(console.exitCode, 0) << console.err;
    EXPECT_EQ(console.out.rfind("help [command] :", 0), 0u) << console.out;
    const hosttest::RunResult held = host.get();
    EXPECT_EQ(held.exitCode, 0) << held.err;
    EXPECT_NE(held.out.find("Holding the instance open for 8 s"), std::string::npos) << held.out;
    EXPECT_NE(held.out.find("Held for the whole time"), std::string::npos) << held.out;
}

// Another process of the user serves the console's name (an instance whose
// console opened first): a stand-alone instance's own console then cannot
// open, and its host says so rather than sending its lines to that one.
TEST(ConsoleTool, AHostWhoseInstanceHasNoConsoleSendsNothingToAnotherProcess)
{
    ipctest::PipeFolder folder;
    std::mutex mutex;
    std::vector<std::string> heard;
    IPCServer other{IPCClient::kServerName};
    ASSERT_TRUE(other.Start([&](std::shared_ptr<IMessageServer::Session> inSession, const std::string& inText, bool) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            heard.push_back(inText);
        }
        inSession->Send("the other instance's reply");
    }));
    // The other console answers before the host starts.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    hosttest::RunResult ready;
    do
        ready = hosttest::runProgram(KYV_CONSOLE_EXE, {"--server", IPCClient::kServerName, "ping"});
    while (ready.exitCode != 0 && std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(ready.exitCode, 0) << ready.err;
    {
        std::lock_guard<std::mutex> lock(mutex);
        heard.clear();
    }

    const hosttest::RunResult host = hosttest::runHost(
        {"standalone", KYV_BUNDLE, "--send", "2", "--console", "get_preset"}, remotetest::HostEnvironment());
    EXPECT_NE(host.exitCode, 0) << host.out;
    EXPECT_NE(host.err.find("This plug-in instance's console is not open (another instance's console answers): "
                            "\"get_preset\" was not sent"),
              std::string::npos)
        << host.err;
    EXPECT_EQ(host.out.find("the other instance's reply"), std::string::npos) << host.out;
    other.Stop();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(heard.empty()) << heard.front();
}
