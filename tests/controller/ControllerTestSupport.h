// Shared set-up of the controller tests: a private home and program-data folder
// so that preference and state files never touch the user's own.
#pragma once

#include "basictools/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace controllertest
{

// Points HOME and the program-data, user-data and local-data folders at a
// fresh folder (once per test, at its first call) and returns it.
const std::string& IsolatedHome();

// The GUI file of a bundle's resources folder (with the product file beside
// it) copied into the test's own folder (made again at each call); returns
// the copy's path. A
// controller told to take its GUI file from there writes what a rebuild
// records beside the copy, never into the built bundle.
std::string ScratchGuiFile(const std::string& inResources);

// Number of threads of this process.
int ThreadCount();

// Keeps the bundle's module mapped for the rest of the run. The module itself
// frees what it holds when it is unloaded (ModuleUnload checks it), but the
// GL libraries it brings in for the editor (the software renderer, the
// toolkit's GL context) keep a few objects that would be reported as leaks
// once they are unmapped with it.
void KeepModuleLoaded();

// Environment for kyv-host runs: the host process unloads the module, and
// with it those GL libraries, at exit; leak checking of the module's own
// objects is done in process.
std::vector<std::string> HostEnvironment();

// Collects the log lines written while it is installed.
class LogCapture : public CLog::Output
{
public:
    LogCapture()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("description", kLogInfo);
        log->SetOutputListener(this);
    }
    ~LogCapture() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false, false);
    }
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(inLine);
    }
    bool Contains(const std::string& inText)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::string& line : mLines)
            if (line.find(inText) != std::string::npos)
                return true;
        return false;
    }

    std::string Dump()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::string text;
        for (const std::string& line : mLines)
            text += line + "\n";
        return text;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

} // namespace controllertest
