// The console of the real bundle: through kyv-host as a user runs it, and
// through the host library for what only a live instance shows (the socket,
// a replacement while a line waits, a second client during a long import).
#include "HostTestSupport.h"
#include "IpcTestSupport.h"
#include "RemoteTestSupport.h"

#include "StandaloneInstance.h"
#include "ipc/IPCClient.h"
#include "ipc/NamedPipeClient.h"
#include "tests/platform/win32/TestSupport.h"
#include "ziptool/src/ZipFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

using namespace Vorlake::IPC;
using namespace std::chrono_literals;

TEST(ConsoleBundle, LinesThroughKyvHost)
{
    ipctest::PipeFolder pipes;
    const auto result =
        hosttest::runHost({"standalone", KYV_BUNDLE, "--send", "2", "--console", "help", "--console", "", "--console",
                           "x\\", "--console", "foo", "--console", "--complete 0 s", "--console", "help --complete 3"},
                          remotetest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    const std::string head = "Sent 2: changed\nAvailable commands: (type 'help <command>' for more info)\n"
                             "    cc channel number value [number value ...] :\n        send one or more MIDI CCs";
    EXPECT_NE(out.find(head), std::string::npos) << out;
    const std::string tail =
        "    smooth_preset_transition on|off:\n        Enabled or disables smooth preset transitions.\n"
        "Error: empty command\n"
        "Error: can't parse command: cannot end with escape\n"
        "Error: command 'foo' not found. Type 'help' for a list of commands.\n"
        "save\nsaveas\nsaveto\nset\nset1\nset2\nshow_macro\nsignal\nsmooth_preset_transition\n"
        "Error: internal autocompletion error.\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;

    // Without the stand-alone host's request there is no console to reach.
    const auto none = hosttest::runHost({"standalone", KYV_BUNDLE, "--console", "help"}, remotetest::HostEnvironment());
    EXPECT_NE(none.exitCode, 0);
    EXPECT_NE(none.err.find("The console did not answer \"help\": IoError"), std::string::npos) << none.err;
}

TEST(ConsoleBundle, SocketOnlyOnRequestAndReplacedWithoutHanging)
{
    ipctest::PipeFolder folder;
    remotetest::StandaloneInstance standalone;
    ASSERT_TRUE(standalone.IsLinked());
    auto& instance = standalone.Instance();
    const auto socket = folder.Path() / "Vorlake.KYV V.control";
    // An instance the host did not ask for a console has no socket.
    instance.runLoop().settle(50);
    EXPECT_FALSE(std::filesystem::exists(socket));

    ASSERT_TRUE(standalone.RequestConsole());
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(folder.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(socket.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    IPCClient client("test", nullptr);
    const auto ask = [&client](const std::string& inLine) { return ipctest::Ask(client, inLine); };
    const auto pumpUntilReady = [&](auto& ioFuture) { return standalone.PumpUntilReady(ioFuture); };
    auto first = ask("help --complete 1 hel");
    ASSERT_TRUE(pumpUntilReady(first));
    EXPECT_EQ(first.get(), std::make_pair(int(Success), std::string("help")));

    // A line reaches the worker, which waits for the message thread; the host
    // (on that thread) asks for a new console meanwhile.
    auto waiting = ask("help");
    std::this_thread::sleep_for(300ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(standalone.RequestConsole());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ASSERT_TRUE(pumpUntilReady(waiting));
    EXPECT_NE(waiting.get().first, int(Success));
    auto next = ask("foo");
    ASSERT_TRUE(pumpUntilReady(next));
    EXPECT_EQ(next.get().second, "Error: command 'foo' not found. Type 'help' for a list of commands.");

    // Without the stand-alone host listening, MIDI cannot be injected: refused
    // before the arguments are looked at.
    standalone.DetachListener();
    for (const char* line : {"note on 0 60 100", "cc 99", "midi zz"})
    {
        auto refused = ask(line);
        ASSERT_TRUE(pumpUntilReady(refused));
        EXPECT_EQ(refused.get().second, "Error: midi commands only available in standalone.") << line;
    }
}

// A large import holds the message thread for seconds: a second client is
// answered meanwhile, busy, and the line it was refused never runs; once the
// import has replied, both are served as usual. (The server's thread waited
// for each reply, so the second client went unread until the import ended.)
TEST(ConsoleBundle, ASecondClientIsAnsweredWhileAnImportRuns)
{
    namespace fs = std::filesystem;
    // Seconds of saves on these machines: well over the time after which a
    // waiting line is answered busy.
    constexpr int kCount = 3000;
    const fs::path data = hosttest::tempDir();
    const Win32Test::ScopedEnv programData("KYV_PROGRAMDATA_DIR", data.string());
    const std::string archive = (data / "many.zip").string();
    {
        Vorlake::zip::ZipFile zip;
        for (int i = 0; i < kCount; ++i)
            zip.AddFile("KYV/User/Many/p" + std::to_string(i),
                        remotetest::PresetNamed("Many", "Many " + std::to_string(i)));
        zip.WriteArchive(archive);
    }
    const fs::path imported = data / "Vorlake" / "Presets" / "KYV V" / "User" / "Many";
    const auto importedCount = [&] {
        std::error_code ignored;
        return std::distance(fs::directory_iterator(imported, ignored), fs::directory_iterator());
    };

    ipctest::PipeFolder folder;
    remotetest::StandaloneInstance standalone;
    ASSERT_TRUE(standalone.IsLinked());
    ASSERT_TRUE(standalone.RequestConsole());
    // The import's client waits as long as the import takes: under load it
    // outlasts the usual reply time-out of 15 s, which is not what is tested.
    NamedPipeClient first("first", IPCClient::kServerName, nullptr, 0, false);
    IPCClient second("second", nullptr);
    const auto askAndPump = [&](IMessageClient& ioClient, const std::string& inLine) {
        auto answer = ipctest::Ask(ioClient, inLine);
        EXPECT_TRUE(standalone.PumpUntilReady(answer));
        return answer.get();
    };
    const auto feedbackBefore = askAndPump(second, "get Feedback");
    ASSERT_EQ(feedbackBefore.first, int(Success));
    ASSERT_EQ(feedbackBefore.second.rfind("Feedback: ", 0), 0u) << feedbackBefore.second;
    ASSERT_NE(feedbackBefore.second, "Feedback: 3.500000(0.500000)");

    ipctest::EventLog events;
    std::atomic<bool> importReplied{false};
    auto import = std::async(std::launch::async, [&] {
        const auto reply = ipctest::Ask(first, "import " + archive).get();
        events.Add("first: " + std::to_string(reply.first) + " " + reply.second);
        importReplied = true;
    });
    auto meanwhile = std::async(std::launch::async, [&] {
        // A preset written: the import runs on the message thread now. A
        // loaded machine may take a minute to get there; an import that
        // replied without writing one shows in the order of the events.
        while (importedCount() == 0 && !importReplied)
            std::this_thread::sleep_for(5ms);
        events.Add(importedCount() > 0 ? "import running" : "import replied before writing a preset");
        const auto reply = ipctest::Ask(second, "set Feedback 3.5").get();
        events.Add("second: " + std::to_string(reply.first) + " " + reply.second);
    });
    const auto bothDone = [&] {
        return import.wait_for(0ms) == std::future_status::ready &&
               meanwhile.wait_for(0ms) == std::future_status::ready;
    };
    while (!bothDone())
        standalone.Instance().runLoop().idle(1);
    import.get();
    meanwhile.get();

    const std::string busy = "second: 0 Error: busy: another console command is running (import ";
    const auto seen = events.Get();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "import running");
    EXPECT_TRUE(seen[1].starts_with(busy) && seen[1].ends_with("), try again")) << seen[1];
    EXPECT_EQ(seen[2], "first: 0 ");
    EXPECT_EQ(importedCount(), kCount);

    // The refused line did not run; the console serves both clients again.
    EXPECT_EQ(askAndPump(second, "get Feedback"), feedbackBefore);
    EXPECT_EQ(askAndPump(first, "set Feedback 3.5").second, "\"Feedback\" -> 3.500000 (0.500000n)");
    EXPECT_EQ(askAndPump(second, "get Feedback").second, "Feedback: 3.500000(0.500000)");
    fs::remove_all(data);
}
