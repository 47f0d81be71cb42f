// kyv-host against the built bundle: what a host sees before and after it
// creates an instance.
#include "ControllerTestSupport.h"

#include "DeclarativeUI/ContentDigest.h"
#include "HostTestSupport.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::istringstream in(inText);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& inLine)
{
    std::vector<std::string> fields;
    std::istringstream in(inLine);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }
};

TEST_F(EndToEndTest, InfoShowsTheFactoryAndTheInstance)
{
    for (const char* plugin : {KYV_BUNDLE, KYV_BUNDLE_MODULE})
    {
        const hosttest::RunResult result = hosttest::runHost({"info", plugin}, controllertest::HostEnvironment());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string& out = result.out;
        EXPECT_NE(out.find("Factory: vendor \"Vorlake\""), std::string::npos) << out;
        EXPECT_NE(out.find("flags 16\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Classes: 2\n"), std::string::npos) << out;
        const std::string common = "name \"KYV V\" cardinality 2147483647 flags 0 sub-categories \"Instrument|Synth\" "
                                   "vendor \"\" version \"1.13.4.6366\" sdk \"VST 3.7.5\"";
        EXPECT_NE(out.find("  [0] 566F726C415649534B79763150726F63 category \"Audio Module Class\" " + common),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("  [1] 4AFD4B6A35D7C240A5C31414FB7D15E6 category \"Plugin Compatibility Class\" " + common),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Instance: \"KYV V\" (single component)"), std::string::npos) << out;
        EXPECT_NE(out.find("Bus: audio output 0 \"Stereo Out\" channels 2 type main"), std::string::npos) << out;
        EXPECT_NE(out.find("Bus: event input 0 \"Midi In\" channels 16 type main"), std::string::npos) << out;
    }
}

TEST_F(EndToEndTest, ParamsListTheDescriptionsHostParameters)
{
    const hosttest::RunResult result = hosttest::runHost({"params", KYV_BUNDLE}, controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_GT(lines.size(), 2080u);

    int helpers = 0;
    int programChanges = 0;
    std::uint64_t expectedId = 0;
    for (const std::string& line : lines)
    {
        const std::vector<std::string> fields = Fields(line);
        ASSERT_EQ(fields.size(), 6u) << line;
        // Host parameters of slot 0 are numbered by their descriptor index.
        EXPECT_EQ(std::stoull(fields[0]), expectedId++) << line;
        if (fields[1].rfind("MIDI CC helper", 0) == 0)
            ++helpers;
        // Hosts take defaults as normalised values.
        const double defaultValue = std::stod(fields[4]);
        EXPECT_TRUE(defaultValue >= 0.0 && defaultValue <= 1.0) << line;
        if (fields[5].find("program-change") != std::string::npos)
            ++programChanges;
    }
    EXPECT_EQ(helpers, 2080);
    EXPECT_EQ(programChanges, 16);

    // The count agrees with what info reports.
    const hosttest::RunResult info = hosttest::runHost({"info", KYV_BUNDLE}, controllertest::HostEnvironment());
    EXPECT_NE(info.out.find("Parameters: " + std::to_string(lines.size()) + "\n"), std::string::npos);
}

TEST_F(EndToEndTest, RenderRunsWithTheMessagePumpAndTheEngineSounds)
{
    const std::string wav = hosttest::tempDir() + "/render.wav";
    const hosttest::RunResult result = hosttest::runHost(
        {"render", KYV_BUNDLE, "--out", wav, "--seconds", "0.1", "--note", "60:0:0.05:100", "--settle", "30"},
        controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<char> bytes = hosttest::readBytes(wav);
    ASSERT_GT(bytes.size(), 44u);
    // Float samples after the header: the engine renders the note.
    std::size_t nonZero = 0;
    for (std::size_t i = bytes.size() - 4800 * 2 * 4; i < bytes.size(); ++i)
        nonZero += bytes[i] != 0 ? 1 : 0;
    EXPECT_GT(nonZero, 0u);
}

// The bundle as hosts expect it (Contents/Resources) stays as shipped when the
// plug-in runs: what it writes goes to the user's folders, named after the product.
TEST_F(EndToEndTest, TheBundleStaysAsShippedAndTheUsersFoldersCarryTheProductsName)
{
    namespace fs = std::filesystem;
    const fs::path folder = hosttest::tempDir();
    const fs::path bundle = folder / "KYV V.vst3";
    hosttest::copyBundle(KYV_BUNDLE, bundle.string());
    ASSERT_TRUE(fs::is_regular_file(bundle / "Contents" / "Resources" / "KYV V.xml"));
    auto contents = [&] {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(bundle))
            entries.push_back(fs::relative(entry.path(), bundle).string());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const std::vector<std::string> shipped = contents();
    for (const auto& entry : fs::recursive_directory_iterator(bundle))
        EXPECT_FALSE(entry.is_directory() && fs::is_empty(entry.path())) << entry.path();

    std::vector<std::string> env = controllertest::HostEnvironment();
    env.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
    // The test programs point the user-data folder elsewhere; it wins over XDG.
    env.push_back("KYV_USERDATA_DIR=" + (folder / "config").string());
    env.push_back("KYV_PROGRAMDATA_DIR=" + (folder / "data").string());
    const hosttest::RunResult result =
        hosttest::runHost({"render", bundle.string(), "--out", (folder / "out.wav").string(), "--seconds", "0.1",
                           "--note", "60:0:0.05:100"},
                          env);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(contents(), shipped) << "the plug-in wrote into its bundle";
    EXPECT_TRUE(fs::is_directory(folder / "config" / "Vorlake" / "KYV V"));
    EXPECT_FALSE(fs::exists(folder / "config" / "Vorlake" / "Contents"));
    EXPECT_FALSE(fs::exists(folder / "data" / "Vorlake" / "Contents"));
    fs::remove_all(folder);
}

TEST_F(EndToEndTest, HostSurvivesAModuleWithoutItsResources)
{
    // A copy of the module without its resource folder: the instance cannot
    // read a description, initialize fails, and the host reports it cleanly.
    const std::string bundle = hosttest::tempDir() + "/Lone.vst3";
    const std::string binary = bundle + "/Contents/x86_64-linux";
    std::filesystem::create_directories(binary);
    std::filesystem::copy_file(KYV_BUNDLE_MODULE, binary + "/Lone.so");
    const hosttest::RunResult result = hosttest::runHost({"info", bundle}, controllertest::HostEnvironment());
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.exitCode, -1) << "the host crashed";
    EXPECT_NE(result.err.find("initialize failed"), std::string::npos) << result.err;
}

// The plug-in module itself cut short used to kill kyv-host (SIGBUS inside
// dlopen): it is refused, naming the file, and the host exits with an error.
TEST_F(EndToEndTest, APluginModuleCutShortIsRefusedByTheHost)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(hosttest::tempDir()) / "cut-module";
    fs::remove_all(folder);
    const fs::path module = folder / "KYV V.vst3" / "Contents" / "x86_64-linux" / "KYV V.so";
    fs::create_directories(module.parent_path());
    std::ifstream whole(KYV_BUNDLE_MODULE, std::ios::binary);
    std::string bytes(200000, '\0');
    whole.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(module, std::ios::binary) << bytes;
    const hosttest::RunResult result =
        hosttest::runHost({"info", (folder / "KYV V.vst3").string()}, controllertest::HostEnvironment());
    EXPECT_NE(result.exitCode, -1) << "the host crashed";
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find("refused module " + module.string() + ": cut short"), std::string::npos) << result.err;
    fs::remove_all(folder);
}

// Engine modules the loader cannot take used to kill the host (SIGBUS or
// SIGSEGV inside the linker), hang it (a FIFO) or fail its initialize: the
// plug-in now loads, stays silent and says why, naming the file. So does a
// damaged engine whose bundle's digest list is missing or odd: the list is
// what finds the damage, and a list that cannot serve is itself the refusal.
struct BrokenEngineCase
{
    const char* mName;
    // Makes the broken engine (or list) from the build's bytes at the path.
    void (*mBreak)(const std::filesystem::path& inEngine, const std::string& inBytes);
    // What follows "refused module <engine>: "; "LIST" stands for the
    // bundle's digest list.
    const char* mReason;
};

void WriteEngine(const std::filesystem::path& inEngine, const std::string& inBytes)
{
    // The copy may be a hard link to the build's engine: a new file replaces it.
    std::filesystem::remove(inEngine);
    std::ofstream(inEngine, std::ios::binary) << inBytes;
}

// What an interrupted copy leaves: whole headers, zeros after them.
void ZeroAfter4KB(const std::filesystem::path& inEngine, const std::string& inBytes)
{
    WriteEngine(inEngine, inBytes.substr(0, 4096) + std::string(inBytes.size() - 4096, '\0'));
}

std::filesystem::path DigestList(const std::filesystem::path& inEngine)
{
    return inEngine.parent_path().parent_path() / "Resources" / "modules.md5";
}

// The bundle's list rewritten by md5sum in binary mode: "<digest> *<name>".
void BinaryModeList(const std::filesystem::path& inEngine)
{
    std::ifstream in(DigestList(inEngine));
    std::string list;
    for (std::string line; std::getline(in, line);)
        list += line.substr(0, 32) + " *" + line.substr(34) + "\n";
    in.close();
    std::filesystem::remove(DigestList(inEngine));
    std::ofstream(DigestList(inEngine)) << list;
}

TEST_F(EndToEndTest, AnEngineTheLoaderCannotTakeGivesASilentPluginThatSaysWhy)
{
    namespace fs = std::filesystem;
    const BrokenEngineCase cases[] = {
        {"cut short",
         [](const fs::path& inEngine, const std::string& inBytes) { WriteEngine(inEngine, inBytes.substr(0, 200000)); },
         "cut short"},
        {"zeros after 4 KB", ZeroAfter4KB, "its contents are not those the build wrote"},
        // Another architecture, with its own digest listed: the linker itself
        // refuses it.
        {"another architecture",
         [](const fs::path& inEngine, const std::string& inBytes) {
             std::string bytes = inBytes;
             bytes[18] = static_cast<char>(183); // EM_AARCH64
             bytes[19] = 0;
             WriteEngine(inEngine, bytes);
             std::istringstream stream(bytes);
             fs::remove(DigestList(inEngine));
             std::ofstream(DigestList(inEngine))
                 << Vorlake::JuceVorlakeLib::MD5HexOfStream(stream) << "  " << inEngine.filename().string() << "\n";
         },
         ""},
        {"a FIFO",
         [](const fs::path& inEngine, const std::string&) {
             fs::remove(inEngine);
             ASSERT_EQ(::mkfifo(inEngine.c_str(), 0600), 0);
         },
         "not a regular file"},
        {"a folder",
         [](const fs::path& inEngine, const std::string&) {
             fs::remove(inEngine);
             fs::create_directory(inEngine);
         },
         "not a regular file"},
        {"missing", [](const fs::path& inEngine, const std::string&) { fs::remove(inEngine); }, "it is missing"},
        // A damaged engine behind a list that cannot vouch for it.
        {"zeroed, its list missing",
         [](const fs::path& inEngine, const std::string& inBytes) {
             ZeroAfter4KB(inEngine, inBytes);
             fs::remove(DigestList(inEngine));
         },
         "its bundle's digest list LIST is missing"},
        {"zeroed, its list empty",
         [](const fs::path& inEngine, const std::string& inBytes) {
             ZeroAfter4KB(inEngine, inBytes);
             fs::remove(DigestList(inEngine));
             std::ofstream(DigestList(inEngine)) << "\n";
         },
         "its bundle's digest list LIST is empty"},
        {"zeroed, its list a link to nothing",
         [](const fs::path& inEngine, const std::string& inBytes) {
             ZeroAfter4KB(inEngine, inBytes);
             fs::remove(DigestList(inEngine));
             fs::create_symlink(DigestList(inEngine).string() + ".gone", DigestList(inEngine));
         },
         "its bundle's digest list LIST is a link to nothing"},
        {"zeroed, its list a FIFO",
         [](const fs::path& inEngine, const std::string& inBytes) {
             ZeroAfter4KB(inEngine, inBytes);
             fs::remove(DigestList(inEngine));
             ASSERT_EQ(::mkfifo(DigestList(inEngine).c_str(), 0600), 0);
         },
         "its bundle's digest list LIST cannot be read (not a regular file)"},
        {"zeroed, its list without its line",
         [](const fs::path& inEngine, const std::string& inBytes) {
             ZeroAfter4KB(inEngine, inBytes);
             fs::remove(DigestList(inEngine));
             std::ofstream(DigestList(inEngine)) << "6d4ca9e9ea28b819ddd67508f2729d95  KYV V.so\n";
         },
         "its bundle's digest list LIST has no digest for kyvProcessor.so"},
        // md5sum's binary-mode form names the same file: its digest is compared.
        {"zeroed, its list in md5sum's binary form",
         [](const fs::path& inEngine, const std::string& inBytes) {
             ZeroAfter4KB(inEngine, inBytes);
             BinaryModeList(inEngine);
         },
         "its contents are not those the build wrote"},
    };
    std::ifstream whole(std::string(KYV_BUNDLE) + "/Contents/x86_64-linux/kyvProcessor.so", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(whole), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 200000u);
    for (const BrokenEngineCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        const fs::path folder = fs::path(hosttest::tempDir()) / "broken-engine";
        fs::remove_all(folder);
        const fs::path bundle = folder / "KYV V.vst3";
        hosttest::copyBundle(KYV_BUNDLE, bundle.string());
        const fs::path engine = bundle / "Contents" / "x86_64-linux" / "kyvProcessor.so";
        test.mBreak(engine, bytes);
        std::string reason = test.mReason;
        if (const std::size_t list = reason.find("LIST"); list != std::string::npos)
            reason.replace(list, 4, (fs::canonical(DigestList(engine).parent_path()) / "modules.md5").string());
        const std::string wav = (folder / "out.wav").string();
        const hosttest::RunResult result = hosttest::runProgram(
            "timeout",
            {"60", KYV_HOST_EXE, "render", bundle.string(), "--out", wav, "--seconds", "0.5", "--note", "60:0:0.3:100"},
            controllertest::HostEnvironment());
        EXPECT_NE(result.exitCode, -1) << "the host crashed";
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(
            result.err.find("The sound engine could not be loaded: refused module " + engine.string() + ": " + reason),
            std::string::npos)
            << result.err;
        // Only a rate the plug-in does not play at is named as the reason.
        EXPECT_EQ(result.err.find("may not play at"), std::string::npos) << result.err;
        if (!fs::exists(wav))
        {
            ADD_FAILURE() << "nothing rendered";
            continue;
        }
        const kyvhost::WavData out = kyvhost::readWav(wav);
        ASSERT_EQ(out.samples.size(), 2u);
        for (const std::vector<float>& channel : out.samples)
            EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float inSample) { return inSample == 0.0f; }));
        fs::remove_all(folder);
    }
}

// md5sum writes "<digest> *<name>" for a file it read in binary mode: a
// bundle whose list a user made that way plays as the build's does.
TEST_F(EndToEndTest, AnEngineListedInMd5sumsBinaryFormPlays)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(hosttest::tempDir()) / "binary-mode-list";
    fs::remove_all(folder);
    const fs::path bundle = folder / "KYV V.vst3";
    hosttest::copyBundle(KYV_BUNDLE, bundle.string());
    BinaryModeList(bundle / "Contents" / "x86_64-linux" / "kyvProcessor.so");
    const std::string wav = (folder / "out.wav").string();
    const hosttest::RunResult result = hosttest::runProgram(
        "timeout",
        {"60", KYV_HOST_EXE, "render", bundle.string(), "--out", wav, "--seconds", "0.5", "--note", "60:0:0.3:100"},
        controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("refused module"), std::string::npos) << result.err;
    const kyvhost::WavData out = kyvhost::readWav(wav);
    ASSERT_EQ(out.samples.size(), 2u);
    float peak = 0.0f;
    for (const float sample : out.samples[0])
        peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 1e-3f);
    fs::remove_all(folder);
}

} // namespace
