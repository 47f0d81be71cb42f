// Runs aax-probe (and kyv-host) in a folder of the test's own: its program
// data, desktop and program files, with a plug-in bundle installed where the
// shell looks for it when the test asks.
#pragma once

#include "tests/platform/win32/TestSupport.h"
#include "tests/support/AnsweredWelcome.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace avshimtest
{
namespace fs = std::filesystem;

struct CommandRun
{
    std::string mOutput;
    int mStatus = -1;
};

inline std::string Quoted(const std::string& inText)
{
    return "'" + inText + "'";
}

inline std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::istringstream stream(inText);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

inline std::string ReadText(const fs::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ProbeFolder
{
public:
    explicit ProbeFolder(const std::string& inName) : mRoot(Win32Test::MakeTempFolder("avshim_probe_" + inName))
    {
        for (const char* folder : {"programdata", "desktop", "programfiles"})
            fs::create_directories(mRoot / folder);
    }
    const fs::path& Root() const { return mRoot; }
    // The bundle as the shell's fourth candidate, "Common Files" of the program files.
    void InstallBundle(const fs::path& inBundle)
    {
        fs::create_directories(mRoot / "programfiles" / "Common Files");
        fs::create_directory_symlink(inBundle, mRoot / "programfiles" / "Common Files" / "KYV V.vst3");
    }
    // A log.conf for the shell that writes the given categories to the console.
    void ShellLogging(const std::string& inLevels)
    {
        const fs::path folder = mRoot / "programdata" / "Vorlake" / "avshim";
        fs::create_directories(folder);
        std::ofstream(folder / "log.conf") << "LogInRelease 1\nLogOutputColors 0\n" << inLevels;
    }
    // Runs a command line there, with the extra environment ("NAME=VALUE ...").
    // The modules the programs unload leave what they allocated unreachable:
    // no leak check for them.
    CommandRun Run(const std::string& inCommand, const std::string& inEnvironment = "") const
    {
        const std::string command =
            "cd " + Quoted(mRoot.string()) + " && KYV_PROGRAMDATA_DIR=" + Quoted((mRoot / "programdata").string()) +
            " KYV_DESKTOP_DIR=" + Quoted((mRoot / "desktop").string()) +
            " KYV_PROGRAMFILES_DIR=" + Quoted((mRoot / "programfiles").string()) +
            " KYV_PROGRAMFILES_X86_DIR= ASAN_OPTIONS=detect_leaks=0 " + inEnvironment + " " + inCommand + " 2>&1";
        CommandRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr)
            return run;
        std::array<char, 4096> buffer;
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
            run.mOutput += buffer.data();
        run.mStatus = ::pclose(pipe);
        return run;
    }
    CommandRun Probe(const std::string& inArguments, const std::string& inEnvironment = "") const
    {
        return ProbeModule(AVSHIM_MODULE, inArguments, inEnvironment);
    }
    // The command (the first word of the arguments) on another shell module.
    CommandRun ProbeModule(const std::string& inModule, const std::string& inArguments,
                           const std::string& inEnvironment = "") const
    {
        const std::size_t space = inArguments.find(' ');
        return Run(Quoted(AAX_PROBE) + " " + inArguments.substr(0, space) + " " + Quoted(inModule) +
                       (space == std::string::npos ? "" : inArguments.substr(space)),
                   inEnvironment);
    }
    // The bundle's module installed in "Common Files" as a VST 2 plug-in is:
    // "KYV V.so" with its processor module, its resources and presets beside it.
    void InstallVst2(const fs::path& inBundle)
    {
        const fs::path folder = mRoot / "programfiles" / "Common Files";
        fs::create_directories(folder);
        for (const char* module : {"KYV V.so", "kyvProcessor.so"})
            fs::create_symlink(inBundle / "Contents" / "x86_64-linux" / module, folder / module);
        fs::create_directory_symlink(inBundle / "Contents" / "Resources", folder / "resources");
        fs::create_directory_symlink(inBundle / "Contents" / "preset", folder / "preset");
        // Its preferences are the product's, wherever its module sits.
        testsupport::PreAnswerWelcomePrompt(testsupport::UserDataFolder());
    }

private:
    fs::path mRoot;
};

// The RMS of a 32-bit float WAV file of the probe or of kyv-host.
inline double WavRms(const fs::path& inPath)
{
    const std::string bytes = ReadText(inPath);
    const std::size_t data = bytes.find("data");
    if (data == std::string::npos || data + 8 > bytes.size())
        return -1.0;
    const std::size_t count = (bytes.size() - data - 8) / 4;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        float sample = 0.0f;
        std::memcpy(&sample, bytes.data() + data + 8 + 4 * i, 4);
        sum += static_cast<double>(sample) * sample;
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

} // namespace avshimtest
