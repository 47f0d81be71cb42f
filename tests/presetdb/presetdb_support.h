// Shared helpers of the preset database tests: a temporary folder, the log
// lines of the "database" category, a second connection that holds the file
// locked, and running kyv-presetdb.
#pragma once

#include "LogTestSupport.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace presetdbtest
{
namespace fs = std::filesystem;
using Vorlake::JuceVorlakeLib::Database;
using Vorlake::JuceVorlakeLib::PresetBrowserModel;
using Vorlake::JuceVorlakeLib::ScopedTransaction;

inline fs::path MakeTempFolder()
{
    const char* base = std::getenv("KYV_TEST_TMP");
    const fs::path root = base != nullptr ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(root);
    std::string pattern = (root / "presetdb-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("no temporary folder");
    return pattern;
}

// Collects the log lines of the database category while it exists.
class DatabaseLog : public kyvtest::LineCollector
{
public:
    explicit DatabaseLog(int inLevel = kLogDebug)
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("database", inLevel);
        log->SetOutputListener(this);
    }
    ~DatabaseLog() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetCategoryLevel("database", kLogWarning);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    DatabaseLog(const DatabaseLog&) = delete;
    DatabaseLog& operator=(const DatabaseLog&) = delete;
    // The lines since construction or the last Clear.
    std::vector<std::string> Recent()
    {
        std::vector<std::string> lines = Lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(mFrom, lines.size())));
        return lines;
    }
    int Count(const std::string& inText)
    {
        const std::vector<std::string> lines = Recent();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&inText](const std::string& inLine) {
            return inLine.find(inText) != std::string::npos;
        }));
    }
    bool Has(const std::string& inText) { return Count(inText) > 0; }
    // A line whose message is exactly the text (after the log's prefix).
    bool HasMessage(const std::string& inText)
    {
        for (std::string line : Recent())
        {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (line.size() >= inText.size() && line.compare(line.size() - inText.size(), inText.size(), inText) == 0)
                return true;
        }
        return false;
    }
    void Clear() { mFrom = Lines().size(); }
    std::string All()
    {
        std::string all;
        for (const std::string& line : Recent())
            all += line;
        return all;
    }

private:
    std::size_t mFrom = 0;
};

// Sets an environment variable for the scope and restores it.
class ScopedEnv
{
public:
    ScopedEnv(const char* inName, const std::string& inValue) : mName(inName)
    {
        if (const char* old = std::getenv(inName))
            mOld = old;
        mHad = std::getenv(inName) != nullptr;
        setenv(inName, inValue.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (mHad)
            setenv(mName, mOld.c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    std::string mOld;
    bool mHad = false;
};

// Another connection (as another plug-in instance) that holds the write lock
// of the file from construction until inHoldFor has passed.
class LockHolder
{
public:
    // inWrite false takes the lock without writing (no table of its own in the file).
    LockHolder(const fs::path& inFile, std::chrono::milliseconds inHoldFor,
               const std::string& inBegin = "BEGIN EXCLUSIVE", bool inWrite = true)
        : mDatabase(inFile.string())
    {
        mDatabase.execute(inBegin);
        if (inWrite)
        {
            mDatabase.execute("CREATE TABLE IF NOT EXISTS LockHolder (x INTEGER)");
            mDatabase.execute("INSERT INTO LockHolder VALUES (1)");
        }
        mThread = std::thread([this, inHoldFor] {
            std::this_thread::sleep_for(inHoldFor);
            mDatabase.execute("ROLLBACK");
        });
    }
    ~LockHolder() { mThread.join(); }

private:
    Database mDatabase;
    std::thread mThread;
};

struct RunResult
{
    int mExitCode = -1;
    std::string mOut;
    std::string mErr;
};

inline std::string ShellQuote(const std::string& inText)
{
    std::string out = "'";
    for (const char c : inText)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string Slurp(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program with NAME=VALUE settings added to the environment.
inline RunResult Run(const fs::path& inFolder, const std::string& inProgram, const std::vector<std::string>& inArgs,
                     const std::vector<std::string>& inEnv = {})
{
    std::string command = "env";
    for (const std::string& setting : inEnv)
        command += " " + ShellQuote(setting);
    command += " " + ShellQuote(inProgram);
    for (const std::string& arg : inArgs)
        command += " " + ShellQuote(arg);
    const fs::path out = inFolder / "run.out";
    const fs::path err = inFolder / "run.err";
    command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
    const int status = std::system(command.c_str());
    RunResult result;
    if (status != -1 && WIFEXITED(status))
        result.mExitCode = WEXITSTATUS(status);
    result.mOut = Slurp(out);
    result.mErr = Slurp(err);
    fs::remove(out);
    fs::remove(err);
    return result;
}

inline RunResult RunTool(const fs::path& inFolder, const std::vector<std::string>& inArgs,
                         const std::vector<std::string>& inEnv = {})
{
    return Run(inFolder, KYV_PRESETDB_EXE, inArgs, inEnv);
}

// The rows of a query, each as its columns joined by "|".
inline std::vector<std::string> Rows(Database& inDatabase, const std::string& inSql)
{
    std::vector<std::string> rows;
    inDatabase.query(inSql, {}, [&rows](int inCount, char** inValues, char**) {
        std::string row;
        for (int i = 0; i < inCount; ++i)
            row += (i == 0 ? "" : "|") + std::string(inValues[i] != nullptr ? inValues[i] : "NULL");
        rows.push_back(row);
    });
    return rows;
}

// The fixture banks: A (user) and B (factory), three presets each.
inline const fs::path kFixtureBanks = fs::path(KYV_FIXTURES_DIR) / "presetdb";

// Enters every preset file of the fixture banks into the file, as a scan does
// (the other files beside the banks are fixtures of the population).
inline void AddFixturePresets(const std::string& inDatabase)
{
    PresetBrowserModel model(inDatabase, {"KYV V"});
    model.AddInstrumentsAndVariations({25});
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kFixtureBanks / "KYV V"))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
    {
        Vorlake::JuceVorlakeLib::PresetDataId id;
        ASSERT_TRUE(Vorlake::JuceVorlakeLib::PresetData::ReadPresetId(file, id, 0)) << file;
        const int key = model.AddOrUpdatePreset(id, file.string(), id.mSaveTime);
        ASSERT_NE(key, 0) << file;
        auto characteristics = model.GetCharacteristics();
        model.LinkPresetToCharacteristics(id.mCharacteristics, key, characteristics);
    }
}

class PresetDbTest : public ::testing::Test
{
protected:
    void SetUp() override { mFolder = MakeTempFolder(); }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    fs::path File(const std::string& inName = "db.db3") const { return mFolder / inName; }
    fs::path mFolder;
};

// A model over a new file in the test's folder.
class ModelTest : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        mModel = std::make_unique<PresetBrowserModel>(File().string(), std::vector<std::string>{"KYV V"});
        ASSERT_TRUE(mModel->IsUsable());
    }
    void TearDown() override
    {
        mModel.reset();
        PresetDbTest::TearDown();
    }
    Database& Db() { return mModel->GetDatabase(); }
    std::unique_ptr<PresetBrowserModel> mModel;
};

} // namespace presetdbtest
