/*
 * Loads a small fixture library from sandbox folders through SharedLibrary, calls into it and
 * frees it, with the process's own memory map as witness that it really came and went. Refused
 * loads are judged by their error text, which keeps the Windows wording and its line end. The last
 * test needs no library: it calls the MIDI output port's static event callback directly and looks
 * at what reaches a recording listener.
 */
#include "ResourcesTestSupport.h"
#include "basictools/DynamicLibrary.h"
#include "basictools/DynamicLibraryPortCallback.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

using namespace Vorlake;
using kyvtest::ResourcesSandbox;
namespace fs = std::filesystem;

namespace
{
// The kernel names mapped files in /proc/self/maps, so this answer does not depend on what
// SharedLibrary says of itself. The match is textual: pass an absolute path without symbolic
// links, because the map shows the resolved one.
bool MappedInProcess(const fs::path& inFile)
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(inFile.string()) != std::string::npos;
}
} // namespace

TEST(SharedLibrary, LoadsALibraryFoundInTheSharedFolder)
{
    ResourcesSandbox sandbox("library_shared");
    const fs::path x64 = sandbox.mProgramData / "Vorlake" / "Shared" / "x64";
    fs::create_directories(x64);
    fs::copy_file(KYV_FIXTURE_LIBRARY, x64 / "kyvfixture.so");

    SharedLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    // Asking for a symbol before a load is allowed and gives null.
    EXPECT_EQ(library.GetSymbol("KyvFixtureAnswer"), nullptr);

    // The bare name has neither folder nor extension; the map check below shows that the lookup
    // led to the copy in Shared/x64.
    const std::string path = GetDyLibFullPath("kyvfixture");
    ASSERT_TRUE(library.LoadLib(path)) << library.GetErrorText();
    EXPECT_TRUE(library.GetErrorText().empty());
    auto answer = library.GetFunction<int (*)()>("KyvFixtureAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.GetSymbol("NoSuchSymbol"), nullptr);
    EXPECT_TRUE(MappedInProcess(x64 / "kyvfixture.so"));

    // Once freed, the code behind "answer" is unmapped, so the pointer must not be called after
    // this.
    library.Free();
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetSymbol("KyvFixtureAnswer"), nullptr);
    EXPECT_FALSE(MappedInProcess(x64 / "kyvfixture.so"));
}

TEST(SharedLibrary, FailedLoadsKeepTheSystemMessage)
{
    ResourcesSandbox sandbox("library_missing");
    struct Case
    {
        std::string mPath;
        std::string mError;
    };
    // The path asked for ends in .dll while the file written is text.so. Getting "not a valid
    // shared library" instead of "could not be found" shows that the .so beside the asked name was
    // tried.
    const fs::path notALibrary = sandbox.mRoot / "text.dll";
    kyvtest::WriteFile(sandbox.mRoot / "text.so", "not a library");
    // In the last path \xC3 opens a two-byte UTF-8 sequence that "(" cannot continue, so the name
    // fails before it is a matter of finding a file.
    const Case cases[] = {
        {(sandbox.mRoot / "x64" / "missing.dll").string(), "The specified module could not be found.\r\n"},
        {notALibrary.string(), "The file is not a valid shared library for this platform.\r\n"},
        {"libkyv_not_installed.so.3", "The specified module could not be found.\r\n"},
        {"/opt/\xC3(bad-utf8)/x.so",
         "No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    };
    for (const Case& entry : cases)
    {
        // A new object for each case, so an error text cannot be left over from the case before.
        SharedLibrary library;
        EXPECT_FALSE(library.LoadLib(entry.mPath)) << entry.mPath;
        EXPECT_EQ(library.GetErrorText(), entry.mError) << entry.mPath;
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(library.GetSymbol("KyvFixtureAnswer"), nullptr);
    }
}

TEST(SharedLibrary, NeverLoadsALibraryPlantedInTheCurrentDirectory)
{
    ResourcesSandbox sandbox("library_cwd");
    const fs::path cwdFolder = sandbox.mRoot / "cwd";
    fs::create_directories(cwdFolder / "x64");
    // Both copies exist and would load, so "not found" below can only mean that the relative path
    // was refused.
    fs::copy_file(KYV_FIXTURE_LIBRARY, cwdFolder / "kyvfixture.so");
    fs::copy_file(KYV_FIXTURE_LIBRARY, cwdFolder / "x64" / "kyvfixture.so");
    kyvtest::ScopedWorkingDirectory cwd(cwdFolder);

    for (const char* path : {"./kyvfixture.dll", "kyvfixture.dll", "x64/kyvfixture.so", "x64\\kyvfixture.dll"})
    {
        SharedLibrary library;
        EXPECT_FALSE(library.LoadLib(path)) << path;
        EXPECT_EQ(library.GetErrorText(), "The specified module could not be found.\r\n") << path;
    }
}

TEST(SharedLibrary, LoadingAgainFreesTheLibraryHeldBefore)
{
    ResourcesSandbox sandbox("library_reload");
    const fs::path first = sandbox.mRoot / "first.so";
    // Two copies under two names: with a single path the map could not tell the old load from the
    // new one.
    const fs::path second = sandbox.mRoot / "second.so";
    fs::copy_file(KYV_FIXTURE_LIBRARY, first);
    fs::copy_file(KYV_FIXTURE_LIBRARY, second);

    {
        SharedLibrary library;
        ASSERT_TRUE(library.LoadLib(first.string()));
        ASSERT_TRUE(library.LoadLib(second.string()));
        EXPECT_FALSE(MappedInProcess(first));
        EXPECT_TRUE(MappedInProcess(second));
        // A failed load leaves nothing held either.
        EXPECT_FALSE(library.LoadLib((sandbox.mRoot / "missing.so").string()));
        EXPECT_FALSE(MappedInProcess(second));
        // Held again so that the destructor has something to free.
        ASSERT_TRUE(library.LoadLib(first.string()));
    }
    // The destructor frees it.
    EXPECT_FALSE(MappedInProcess(first));

    // A bare system name still goes to the system's own search, unlike the bare fixture name in
    // the test above.
    SharedLibrary system;
    ASSERT_TRUE(system.LoadLib("libm.so.6")) << system.GetErrorText();
    EXPECT_NE(system.GetSymbol("cos"), nullptr);
}

namespace
{
struct RecordingListener : ISingleMidiOutputListener
{
    void OnLockStateChanged(int) override {}
    void OnPortEvent(const std::uint8_t* inBuffer, std::size_t inSize, std::uintptr_t inParam1,
                     std::uintptr_t inParam2) override
    {
        // Copies the bytes, so a recorded event does not depend on the caller's buffer after the
        // call.
        mEvents.push_back({std::vector<std::uint8_t>(inBuffer, inBuffer + inSize), inParam1, inParam2});
    }
    struct Event
    {
        std::vector<std::uint8_t> mBytes;
        std::uintptr_t mParam1, mParam2;
    };
    std::vector<Event> mEvents;
};
} // namespace

TEST(SingleMidiOutputPort, EventCallbackForwardsTheLowByteToTheFactoryListener)
{
    SingleMidiOutputPortFactory factory;
    SingleMidiOutputPort port(&factory);
    RecordingListener listener;

    // Neither a null port nor a port whose factory has no listener may crash the callback.
    SingleMidiOutputPort::EventCallback(nullptr, 0x90, 1, 2);
    SingleMidiOutputPort::EventCallback(&port, 0x90, 1, 2); // no listener yet
    EXPECT_TRUE(listener.mEvents.empty());

    factory.SetListener(&listener);
    // 0x1F3 is wider than a byte: its low eight bits, 0xF3, are the one byte forwarded. The
    // all-ones second parameter shows that parameters pass through at full width.
    SingleMidiOutputPort::EventCallback(&port, 0x1F3, 7, static_cast<std::uintptr_t>(-1));
    ASSERT_EQ(listener.mEvents.size(), 1u);
    EXPECT_EQ(listener.mEvents[0].mBytes, std::vector<std::uint8_t>{0xF3});
    EXPECT_EQ(listener.mEvents[0].mParam1, 7u);
    EXPECT_EQ(listener.mEvents[0].mParam2, static_cast<std::uintptr_t>(-1));
}
