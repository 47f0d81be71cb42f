// Shared helpers of the Win32 layer tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace Win32Test
{

// A fresh empty folder for one test, below the test run's temporary folder.
inline std::filesystem::path MakeTempFolder(const std::string& inName)
{
    const char* base = std::getenv("KYV_TEST_TMP");
    std::filesystem::path folder =
        (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
        ("win32_" + inName + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return std::filesystem::canonical(folder);
}

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* inName, std::optional<std::string> inValue) : mName(inName)
    {
        if (const char* old = std::getenv(inName))
            mOld = old;
        if (inValue)
            ::setenv(inName, inValue->c_str(), 1);
        else
            ::unsetenv(inName);
    }
    ~ScopedEnv()
    {
        if (mOld)
            ::setenv(mName.c_str(), mOld->c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

// Restores the working directory at the end of a scope.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& inFolder) : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(inFolder);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(mOld); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path mOld;
};

} // namespace Win32Test
