// Shared helpers of the preset file, location and bank tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace presettest
{
// A fresh folder per test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        // KYV_TEST_TMP moves the folders elsewhere; without it they go to the system's temporary
        // directory.
        const char* base = std::getenv("KYV_TEST_TMP");
        const std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
        // Null when no test is running, for instance in a static object; the name then stays "pf-"
        // plus the process id.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "pf-";
        if (info != nullptr)
            name += std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterised tests have a slash in their names, which would nest folders: "pf-A/B-C/0"
        // becomes "pf-A_B-C_0".
        for (char& c : name)
            if (c == '/')
                c = '_';
        // The process id keeps test processes running in parallel apart. Two objects alive in one
        // test share this path, and the second wipes the first's files.
        mPath = root / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TempFolder()
    {
        // The overload with an error code reports failure without throwing, as a destructor must
        // not throw.
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

inline std::string ReadBytes(const std::filesystem::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    std::ostringstream bytes;
    // A missing or empty file gives an empty string, not an error.
    bytes << stream.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& inPath, const std::string& inBytes)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream stream(inPath, std::ios::binary | std::ios::trunc);
    stream << inBytes;
}

inline std::filesystem::path Fixture(const std::string& inName)
{
    return std::filesystem::path(KYV_FIXTURES_DIR) / "presets" / inName;
}
} // namespace presettest
