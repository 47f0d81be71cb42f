// Sandboxes for the resource, library and loading-job tests: a fresh temporary
// folder, environment overrides of the known folders, and a logger whose
// "description" lines are collected.
#pragma once

#include "LogTestSupport.h"
#include "basictools/Resources.h"
#include "tests/platform/win32/TestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace kyvtest
{

namespace fs = std::filesystem;

inline fs::path MakeSandboxFolder(const std::string& inName)
{
    return Win32Test::MakeTempFolder("resources_" + inName);
}

using ScopedEnvironment = Win32Test::ScopedEnv;
using Win32Test::ScopedWorkingDirectory;

// A fresh Resources instance over a sandboxed program-data folder, with the
// "description" log lines collected.
class ResourcesSandbox
{
public:
    explicit ResourcesSandbox(const std::string& inName, bool inWithProgramData = true)
        : mRoot(MakeSandboxFolder(inName)), mProgramData(mRoot / "programdata"),
          mEnv("KYV_PROGRAMDATA_DIR", inWithProgramData ? mProgramData.string() : std::string())
    {
        fs::create_directories(mProgramData);
        Vorlake::Resources::DestroyInstance();
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("description", kLogDebug);
        log->SetOutputListener(&mLines);
    }
    ~ResourcesSandbox()
    {
        Vorlake::Resources::DestroyInstance();
        CLog::GetInstance()->SetOutputListener(nullptr);
    }

    Vorlake::Resources& Get() { return *Vorlake::Resources::GetInstance(); }
    // The product folder in the program-data folder ("Vorlake/<product>").
    fs::path ProductFolder() { return mProgramData / Vorlake::kMakerFolderName / Get().GetProductName(); }

    bool Logged(const std::string& inText)
    {
        const auto lines = mLines.Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
    }
    int CountLogged(const std::string& inText)
    {
        const auto lines = mLines.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& inLine) {
            return inLine.find(inText) != std::string::npos;
        }));
    }

    FreshLogger mLogger;
    CoutCapture mCout;
    LineCollector mLines;
    fs::path mRoot;
    fs::path mProgramData;
    ScopedEnvironment mEnv;
};

inline void WriteFile(const fs::path& inPath, const std::string& inText = "x")
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath) << inText;
}

} // namespace kyvtest
