// Loading engine modules: the real engine, fixture modules with and without
// their entry points, and how long a module stays loaded.
#include "EngineHostTestSupport.h"

#include "VorlakeProcessor/ProcessorFactories.h"
#include "basictools/Exception.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace enginehosttest;
using Vorlake::SharedLibrary;

namespace
{
// Whether the module at the path is still mapped in the process.
bool IsLoaded(const char* inPath)
{
    // RTLD_NOLOAD never loads anything: it gives a handle only if the module is already mapped.
    // That handle adds a reference, so it has to be closed again, or the check itself would keep
    // the module loaded.
    void* handle = dlopen(inPath, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

// Gets the journal through a function exported by the fixture module, or null if the module does
// not export it. The journal is handed out by the module, so read it only while the module is
// mapped.
FixtureJournal* FixtureLog(const SharedLibrary& inLibrary)
{
    auto get = inLibrary.GetFunction<FixtureJournal* (*)()>("EnginehostFixtureLog");
    return get != nullptr ? get() : nullptr;
}

std::filesystem::path TempDir()
{
    const char* base = std::getenv("KYV_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(base != nullptr ? base : "/tmp") / "enginehost";
    // An existing folder is no error here, so each test can call this again. Files from earlier
    // runs stay in place.
    std::filesystem::create_directories(dir);
    return dir;
}
} // namespace

TEST(EngineModuleLoading, RealEngineReportsItsIdentity)
{
    LogLines log;
    SharedLibrary library;
    WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, KYV_PROCESSOR_MODULE);
    ASSERT_TRUE(pair.mProcessorFactory);
    EXPECT_FALSE(pair.mPreProcessorFactory);
    const WL::FactoryIdentity identity = WL::ReadFactoryIdentity(*pair.mProcessorFactory);
    EXPECT_EQ(identity.mVersion, "1.10.0");
    EXPECT_EQ(identity.mName, "KYV V");

    // Each line must appear exactly once. The vendor is taken from the identity just read, so the
    // test checks that log and factory agree without fixing the text.
    const std::vector<std::string> expected = {std::string("Loading PlugIn ") + KYV_PROCESSOR_MODULE + "...",
                                               "Loaded.",
                                               "Factory Create Ptr found.",
                                               "Factory loaded",
                                               " -- Version : 1.10.0",
                                               " -- Vendor  : " + identity.mVendor,
                                               " -- Name    : KYV V"};
    for (const std::string& text : expected)
        EXPECT_EQ(log.Count(text), 1u) << text;
    EXPECT_NE(log.Find("Loading PlugIn").find("notice"), std::string::npos);
    EXPECT_NE(log.Find("Factory loaded").find("process"), std::string::npos);
}

TEST(EngineModuleLoading, FailuresGiveTheNullPairAndOneLine)
{
    const std::filesystem::path notALibrary = TempDir() / "not_a_module.so";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the loader sees the file.
    std::ofstream(notALibrary) << "plain text";
    // A link to nothing does not open for reading: not there, and the loader
    // is never asked. A FIFO opens (without blocking) and is the loader's to refuse.
    const std::filesystem::path danglingLink = TempDir() / "dangling_engine.so";
    // A link or FIFO left by an earlier run would make its creation fail. Removing a link takes
    // away the link itself, not its target.
    std::filesystem::remove(danglingLink);
    std::filesystem::create_symlink(TempDir() / "no_such_engine.so", danglingLink);
    const std::filesystem::path fifo = TempDir() / "fifo_engine.so";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        std::string mPath;
        std::string mLine;
    };
    // The cases follow the stages of loading: the path cannot be opened, the loader refuses the
    // file, the entry point is missing, and the entry point returns null. Texts ending in "Error :
    // " leave the system's own wording open.
    const std::vector<Case> cases = {
        {"/nonexistent/engine.so", "Library not found - Path = /nonexistent/engine.so"},
        {danglingLink.string(), "Library not found - Path = " + danglingLink.string()},
        {fifo.string(), "Library not loaded - Path = " + fifo.string() + " Error : "},
        {notALibrary.string(), "Library not loaded - Path = " + notALibrary.string() + " Error : "},
        {KYV_FIXTURE_NOFACTORY, "Factory Create Error : "},
        {KYV_FIXTURE_NULLFACTORY, "ERROR : Factory could not be created"},
    };
    for (const Case& c : cases)
    {
        LogLines log;
        SharedLibrary library;
        WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, c.mPath);
        EXPECT_FALSE(pair.mProcessorFactory) << c.mPath;
        EXPECT_FALSE(pair.mPreProcessorFactory) << c.mPath;
        const std::string line = log.Find(c.mLine);
        EXPECT_FALSE(line.empty()) << c.mLine;
        EXPECT_NE(line.find("error"), std::string::npos) << line;
        EXPECT_EQ(log.Count("Factory loaded"), 0u);
    }
}

namespace
{
// The first inLength bytes of a module, as a copy cut short would hold them.
std::filesystem::path CutCopy(const std::string& inModule, std::uintmax_t inLength, const std::string& inName)
{
    // One folder per length lets the copy keep the file name of the module, so the log shows a
    // realistic path and copies of different lengths do not overwrite each other.
    const std::filesystem::path folder = TempDir() / ("cut-" + std::to_string(inLength));
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / inName;
    std::ifstream in(inModule, std::ios::binary);
    std::string bytes(inLength, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(inLength));
    // If the module is shorter than inLength, the rest of the buffer is still zeros. Shrinking it
    // to the bytes really read keeps padding out of the copy.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
    return copy;
}
} // namespace

// A module cut short used to be mapped past its end (SIGBUS inside the
// linker): the engine and the plug-in module are refused with their file
// named, and the process goes on.
TEST(EngineModuleLoading, ModulesCutShortAreRefusedWithTheFileNamed)
{
    struct Case
    {
        std::string mModule;
        std::string mName;
        std::uintmax_t mLength;
        std::string mReason;
    };
    // A 64-bit ELF header takes 64 bytes. Ten bytes do not hold it, and exactly 64 hold it but
    // nothing of the program header table. 200000 bytes keep that table but end before a segment
    // does. One byte less than the full size only damages the section table at the end.
    std::vector<Case> cases = {
        {KYV_PROCESSOR_MODULE, "kyvProcessor.so", 200000, "cut short: segment"},
        {KYV_PROCESSOR_MODULE, "kyvProcessor.so", 64, "cut short: the program header table"},
        {KYV_PROCESSOR_MODULE, "kyvProcessor.so", 10, "not an ELF module"},
        {KYV_PROCESSOR_MODULE, "kyvProcessor.so", std::filesystem::file_size(KYV_PROCESSOR_MODULE) - 1,
         "cut short: the section table"},
    };
#ifdef KYV_PLUGIN_MODULE
    cases.push_back({KYV_PLUGIN_MODULE, "KYV V.so", 200000, "cut short: segment"});
#endif
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName + " cut to " + std::to_string(c.mLength) + " bytes");
        const std::filesystem::path copy = CutCopy(c.mModule, c.mLength, c.mName);
        LogLines log;
        SharedLibrary library;
        WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, copy.string());
        EXPECT_FALSE(pair.mProcessorFactory);
        // A refusal must leave the holder empty, unlike a module that loads but lacks its entry
        // point, which stays in the holder.
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(library.GetErrorText(), "The file is not a valid shared library for this platform.\r\n");

        const std::string line = log.Find("Loader: refused module " + copy.string());
        EXPECT_NE(line.find(c.mReason), std::string::npos) << line;
        EXPECT_FALSE(IsLoaded(copy.c_str()));
    }
    // The whole module still loads.
    SharedLibrary whole;
    // A check on the checks: the same module loads when complete, so the refusals above come from
    // the cutting.
    EXPECT_TRUE(WL::LoadProcessorFactories(whole, KYV_PROCESSOR_MODULE).mProcessorFactory);
}

TEST(EngineModuleLoading, MissingProcessorEntryNeverCallsThePreProcessorEntry)
{
    SharedLibrary library;
    WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, KYV_FIXTURE_NOFACTORY);
    EXPECT_FALSE(pair);
    // The module stays loaded in the holder after this failure.
    ASSERT_TRUE(library.IsLoaded());
    // The fixture notes each entry point that is called. An empty journal shows that the processor
    // entry is looked up before the pre-processor entry is called, even though the pre-processor
    // factory is created first when both exist.
    FixtureJournal* calls = FixtureLog(library);
    ASSERT_NE(calls, nullptr);
    EXPECT_TRUE(calls->mCalls.empty());
}

TEST(EngineModuleLoading, NullProcessorFactoryDestroysThePreProcessorFactory)
{
    SharedLibrary library;
    WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, KYV_FIXTURE_NULLFACTORY);
    EXPECT_FALSE(pair);
    FixtureJournal* calls = FixtureLog(library);
    ASSERT_NE(calls, nullptr);
    // The pre-processor factory is made first, so it already exists when the processor entry
    // returns null. It has to be destroyed again, while its module is still loaded, because the
    // caller gets either a processor factory or nothing.
    EXPECT_EQ(calls->mCalls,
              (std::vector<std::string>{"GetPreProcessorFactory", "GetProcessorFactory", "Factory destroyed Pre"}));
}

TEST(EngineModuleLoading, BothEntriesGiveBothFactoriesPreProcessorFirst)
{
    SharedLibrary library;
    WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, KYV_FIXTURE_PREPRO);
    ASSERT_TRUE(pair.mProcessorFactory);
    ASSERT_TRUE(pair.mPreProcessorFactory);
    EXPECT_EQ(WL::ReadFactoryIdentity(*pair.mPreProcessorFactory).mName, "Pre");
    EXPECT_EQ(WL::ReadFactoryIdentity(*pair.mProcessorFactory).mName, "Passthrough");
    FixtureJournal* calls = FixtureLog(library);
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->mCalls, (std::vector<std::string>{"GetPreProcessorFactory", "GetProcessorFactory"}));

    // Only the processor entry: no pre-processor factory.
    SharedLibrary other;
    WL::ProcessorFactoryPair single = WL::LoadProcessorFactories(other, KYV_FIXTURE_PASSTHROUGH);
    EXPECT_TRUE(single.mProcessorFactory);
    EXPECT_FALSE(single.mPreProcessorFactory);
}

TEST(EngineModuleLoading, ReusedHolderFreesTheFirstModule)
{
    SharedLibrary library;
    {
        // The inner scope is needed: a pair holds its own share of the module, so while this one
        // lived, reusing the holder would not unload the module.
        WL::ProcessorFactoryPair first = WL::LoadProcessorFactories(library, KYV_FIXTURE_PASSTHROUGH);
        ASSERT_TRUE(first);
    }
    // The holder alone keeps the module mapped now. Loading another one through it gives up that
    // last share.
    EXPECT_TRUE(IsLoaded(KYV_FIXTURE_PASSTHROUGH));
    WL::ProcessorFactoryPair second = WL::LoadProcessorFactories(library, KYV_FIXTURE_PREPRO);
    ASSERT_TRUE(second);
    EXPECT_FALSE(IsLoaded(KYV_FIXTURE_PASSTHROUGH));
    EXPECT_TRUE(IsLoaded(KYV_FIXTURE_PREPRO));
}

TEST(EngineModuleLoading, ModuleOutlivesEveryFactoryAndProcessorItMade)
{
    LogLines log;
    // On the heap, so that the test can destroy the holder while the handler goes on working.
    auto library = std::make_unique<SharedLibrary>();
    WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(*library, KYV_FIXTURE_PASSTHROUGH);
    ASSERT_TRUE(pair);
    auto handler =
        std::make_unique<WL::PlugInHandler>("Passthrough", 25, pair.mProcessorFactory.get(), nullptr, pair.mModule);
    ASSERT_TRUE(handler->InitProcessor(false));
    // Fetched now, because the holder is about to be reused and could no longer find this module's
    // function.
    FixtureJournal* calls = FixtureLog(*library);
    ASSERT_NE(calls, nullptr);

    // The caller reuses its holder and drops the factories: the processor
    // still runs in the loaded module.
    WL::ProcessorFactoryPair other = WL::LoadProcessorFactories(*library, KYV_FIXTURE_PREPRO);
    library.reset();
    // Destroys the factory and the pair's share of the module, and the journal's last entry
    // confirms it. From here on the handler has only the processor it already made and its own
    // share.
    pair = WL::ProcessorFactoryPair{};
    ASSERT_TRUE(IsLoaded(KYV_FIXTURE_PASSTHROUGH));
    EXPECT_EQ(calls->mCalls.back(), "Factory destroyed Passthrough");

    const float rate = 48000.0f;
    EXPECT_TRUE(handler->SetUpProcessing(&rate));
    HostRecord host;
    host.Begin(64);
    EXPECT_TRUE(handler->Process(host.mData));
    // 64 host samples arrive as two engine blocks, so the processor really runs after its factory
    // is gone.
    EXPECT_EQ(calls->mBlocks.size(), 2u);

    // The handler holds the last share. Its destructor has to terminate and destroy the processor
    // before it lets go of the module, since that code lives there. After this line the journal
    // pointer must not be used.
    handler.reset();
    EXPECT_FALSE(IsLoaded(KYV_FIXTURE_PASSTHROUGH));
    EXPECT_EQ(log.Count("Dtor (call terminate) for plugins Passthrough..."), 1u);
}

TEST(EngineModuleLoading, DuplicateNamesInAModuleEngineThrowAfterTheScan)
{
    LogLines log;
    SharedLibrary library;
    WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, KYV_FIXTURE_TWINS);
    ASSERT_TRUE(pair);
    WL::PlugInHandler handler("Twins", 25, pair.mProcessorFactory.get(), nullptr, pair.mModule);
    try
    {
        handler.InitProcessor(false);
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it.
        FAIL() << "no exception";
    }
    catch (const Vorlake::CException& e)
    {
        // The whole text is compared, including the function and the number after it, so the test
        // has to follow when the place of the throw changes.
        EXPECT_STREQ(e.what(), "[PluginHandler] Duplicate param name found in processor during initialisation"
                               "(Vorlake::WrapperLib::PlugInHandler::Init:186)");
    }
    EXPECT_FALSE(handler.IsInitialized());
    // The scan goes through all parameters before it throws, so one run reports both repeats of
    // Gain, at the indices 2 and 3. The first Gain is not reported, which keeps the total at two.
    EXPECT_EQ(log.Count("Duplicate param name: Gain, idx: 2, paramId:2"), 1u);
    EXPECT_EQ(log.Count("Duplicate param name: Gain, idx: 3, paramId:3"), 1u);
    EXPECT_EQ(log.Count("Duplicate param name"), 2u);
}

TEST(EngineModuleLoading, RealEngineRunsThroughTheHandler)
{
    SharedLibrary library;
    WL::ProcessorFactoryPair pair = WL::LoadProcessorFactories(library, KYV_PROCESSOR_MODULE);
    ASSERT_TRUE(pair);
    WL::PlugInHandler handler("KYV V", 25, pair.mProcessorFactory.get(), nullptr, pair.mModule);
    ASSERT_TRUE(handler.InitProcessor(false));
    EXPECT_EQ(handler.GetProcessingKind(), 5);
    EXPECT_EQ(handler.GetInfo().mBlockSize, 32);
    EXPECT_EQ(handler.GetInfo().mOutputChannelCount, 2);
    EXPECT_EQ(handler.GetFeedbackStreamCount(), 1u);
    EXPECT_GT(handler.GetParameterInfos(0).size(), 1000u);
    // One table is keyed by id and the other by name. A repeated id would shrink the first, so
    // equal sizes on an engine that did not throw for a repeated name mean that both are unique.
    EXPECT_EQ(handler.GetParameterInfos(0).size(), handler.GetParameterIds().size());
    const float rate = 48000.0f;
    EXPECT_TRUE(handler.SetUpProcessing(&rate));
    const float badRate = 0.0f;
    // A sample rate of 0 is refused even though the handler was set up successfully just before.
    EXPECT_FALSE(handler.SetUpProcessing(&badRate));
}
