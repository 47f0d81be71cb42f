// kyv-host against the built bundle: a macro automated by the host drives the
// operator level it is mapped to by default, block by block, in the audio; a
// bad mapping configuration file fails the instance's initialisation.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "SoundMeasures.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include <string>
#include <vector>

namespace
{

TEST(MacroEndToEnd, AnAutomatedMacroDrivesTheModulatorLevel)
{
    controllertest::IsolatedHome();
    const std::string wavPath = hosttest::tempDir() + "/macro-level.wav";
    // A held note; macro 1, which the host knows by the macro's name
    // "Brightness" (the output level of operator 2, the modulator of carrier
    // 1, by default), at 0 first, then stepped up every 0.3 s.
    std::vector<std::string> args = {"render", KYV_BUNDLE, "--out",        wavPath, "--seconds",
                                     "2.6",    "--note",   "69:0:2.6:100", "--set", "Brightness=0.0@0.1"};
    const std::vector<double> steps = {0.3, 0.45, 0.6, 0.75, 0.9, 1.0};
    for (std::size_t k = 0; k < steps.size(); ++k)
        args.insert(args.end(),
                    {"--set", "Brightness=" + std::to_string(steps[k]) + "@" + std::to_string(0.6 + 0.3 * k)});
    const hosttest::RunResult result = hosttest::runHost(args, controllertest::HostEnvironment());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find("refused"), std::string::npos) << result.out;

    const kyvhost::WavData wav = kyvhost::readWav(wavPath);
    // The macro at 0 leaves the carrier's sine; every step up from the middle
    // modulates it more (output levels are logarithmic: the low steps add
    // next to nothing), while the carrier plays on at its level.
    const double sine = soundtest::Edge(wav, 0.3, 0.55);
    const double level = soundtest::Rms(wav, 0.3, 0.55);
    EXPECT_GT(level, 1e-2);
    std::vector<double> edges;
    for (std::size_t k = 0; k < steps.size(); ++k)
        edges.push_back(soundtest::Edge(wav, 0.7 + 0.3 * k, 0.85 + 0.3 * k));
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_GE(edges[k], sine * 0.98) << "step " << k;
    for (std::size_t k = 2; k < edges.size(); ++k)
        EXPECT_GT(edges[k], edges[k - 1] * 1.05) << "step " << k;
    EXPECT_GT(edges.back(), sine * 4.0);
    EXPECT_GT(soundtest::Rms(wav, 2.2, 2.35), level * 0.5) << "the carrier plays on";
}

// The plug-in cannot start without its macro mappings; what the host shows
// names the bundle's mapping file and what is wrong with it.
TEST(MacroEndToEnd, AMissingOrBadMappingFileFailsTheInitialisationNamingIt)
{
    controllertest::IsolatedHome();
    namespace fs = std::filesystem;
    struct Case
    {
        const char* mName;
        // The mapping file as the case leaves it (nothing: removed).
        std::optional<std::string> mText;
        const char* mWhat;
    };
    const Case cases[] = {
        {"missing", std::nullopt, " is missing"},
        // A file that opens but holds nothing is damaged, not absent.
        {"empty", std::string(), " is damaged: "},
        {"not XML", std::string("<rootnode><param name="), " is damaged: "},
        // A configuration that is by instrument and by slot at once.
        {"by instrument and by slot",
         std::string(R"(<rootnode><param name="__Mapped__" dest_slot="current"><instrument name="KYV V"/>)"
                     R"(<slot id="0"/></param></rootnode>)"),
         " is damaged: "},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        const fs::path folder = fs::path(hosttest::tempDir()) / "bad-mapping";
        const fs::path bundle = folder / "KYV V.vst3";
        fs::remove_all(folder);
        fs::create_directories(folder);
        hosttest::copyBundle(KYV_BUNDLE, bundle.string());
        const fs::path mapping = bundle / "Contents" / "Resources" / "mapping.pref.xml";
        fs::remove(mapping);
        if (test.mText)
            std::ofstream(mapping) << *test.mText;
        const hosttest::RunResult result =
            hosttest::runHost({"info", bundle.string()}, controllertest::HostEnvironment());
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.exitCode, -1) << "the host crashed";
        EXPECT_NE(result.err.find("initialize failed"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("KYV V: The macro mappings could not be read: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("the mapping file " + mapping.string() + test.mWhat), std::string::npos)
            << result.err;
        // In the user's terms: no source position, no name of the code's own
        // ("mapping family", "Macro1_Mapped").
        const std::size_t start = result.err.find("KYV V: The macro mappings could not be read: ");
        const std::string end = " - the plug-in cannot start";
        const std::size_t stop = result.err.find(end, start);
        ASSERT_NE(stop, std::string::npos) << result.err;
        const std::string message = result.err.substr(start, stop + end.size() - start);
        EXPECT_FALSE(std::regex_search(message, std::regex(R"(\.(cpp|h):[0-9]+)"))) << message;
        EXPECT_EQ(message.find("family"), std::string::npos) << message;
        EXPECT_EQ(message.find("_Mapped"), std::string::npos) << message;
        fs::remove_all(folder);
    }
}

} // namespace
