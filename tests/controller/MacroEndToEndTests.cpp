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

#include <string>
#include <vector>

namespace
{

TEST(MacroEndToEnd, AnAutomatedMacroDrivesTheOperatorLevel)
{
    controllertest::IsolatedHome();
    const std::string wavPath = hosttest::tempDir() + "/macro-level.wav";
    // A held note; macro 1, which the host knows by the macro's name
    // "Brightness" (the output levels of operators 1 and 2 by default;
    // operator 2's curve starts flat on its default 0, so operator 1, the
    // carrier heard by default, carries the steps) silent first, then stepped
    // up every 0.2 s.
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
    // The macro at 0 mutes the operators; every step up is louder than the last
    // (output levels are logarithmic: the low steps are quiet).
    const double muted = soundtest::Rms(wav, 0.3, 0.55);
    std::vector<double> levels;
    for (std::size_t k = 0; k < steps.size(); ++k)
        levels.push_back(soundtest::Rms(wav, 0.7 + 0.3 * k, 0.85 + 0.3 * k));
    EXPECT_LT(muted, 1e-4);
    EXPECT_GT(levels.front(), muted);
    EXPECT_GT(levels.back(), 1e-2);
    for (std::size_t k = 1; k < levels.size(); ++k)
        EXPECT_GT(levels[k], levels[k - 1] * 1.05) << "step " << k;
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
        {"empty", std::string(), " is empty or cannot be read"},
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
        fs::remove_all(folder);
    }
}

} // namespace
