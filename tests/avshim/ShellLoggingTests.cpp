// The shell's own logger and resource lookup: OutputFile folder variables,
// bare file names on the desktop, the missing-conf line, the not-found warning
// of a lookup, and log.conf applied by the description.
#include "Avshim_Describe.h"
#include "basictools/LogConf.h"
#include "tests/basictools/ResourcesTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using kyvtest::ResourcesSandbox;
using kyvtest::ScopedEnvironment;
using kyvtest::WriteFile;

namespace
{
std::string ReadAll(const fs::path& inPath)
{
    std::ifstream file(inPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Applies a conf file to a fresh logger as the shell does and answers the log
// file it opened ("" when none).
std::string ApplyConf(const fs::path& inConf)
{
    CLog::DestroyInstance();
    CLog* log = CLog::GetInstance();
    {
        std::lock_guard<std::mutex> lock(log->GetMutex());
        log->InitLog(inConf.string(), "", false);
    }
    return log->GetOpenedFileName();
}
} // namespace

TEST(AvshimLogging, OutputFileVariablesNameKnownFoldersOnce)
{
    const fs::path root = kyvtest::MakeSandboxFolder("avshim_vars");
    ScopedEnvironment desktop("KYV_DESKTOP_DIR", (root / "desk").string());
    ScopedEnvironment downloads("KYV_DOWNLOADS_DIR", (root / "down").string());
    ScopedEnvironment profile("KYV_PROFILE_DIR", (root / "home").string());
    const std::string conf = (root / "conf" / "log.conf").string();
    const std::string confDir = (root / "conf").string();
    struct Case
    {
        std::string mValue, mExpected;
    };
    const Case cases[] = {
        {"${CONF_DIR}/shell.log", confDir + "/shell.log"},
        {"${DESKTOP_DIR}/a.log", (root / "desk").string() + "/a.log"},
        {"${DOWNLOADS_DIR}/b.log", (root / "down").string() + "/b.log"},
        {"${USER_DIR}/logs/c.log", (root / "home").string() + "/logs/c.log"},
        // Only the first variable is read.
        {"${USER_DIR}/x/${DESKTOP_DIR}/y.log", (root / "home").string() + "/x/${DESKTOP_DIR}/y.log"},
        // Unknown names and unfinished marks stay as written.
        {"${FOO}/a.log", "${FOO}/a.log"},
        {"${CONF_DIR/a.log", "${CONF_DIR/a.log"},
        // The value's first closing brace counts: one before the mark leaves
        // no variable.
        {"}${CONF_DIR}/a.log", "}${CONF_DIR}/a.log"},
        {"a}b${CONF_DIR}/x.log", "a}b${CONF_DIR}/x.log"},
        {"plain.log", "plain.log"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandLogOutputVariable(c.mValue, conf), c.mExpected) << c.mValue;
}

TEST(AvshimLogging, AFolderTheSystemLacksLeavesTheValueUnchanged)
{
    // An empty variable: the system has no desktop folder.
    ScopedEnvironment desktop("KYV_DESKTOP_DIR", std::string());
    EXPECT_EQ(ExpandLogOutputVariable("${DESKTOP_DIR}/a.log", "/some/log.conf"), "${DESKTOP_DIR}/a.log");
    // A conf path without a folder gives no folder either.
    EXPECT_EQ(ExpandLogOutputVariable("${CONF_DIR}/a.log", "log.conf"), "${CONF_DIR}/a.log");
}

TEST(AvshimLogging, TheLogFileGoesWhereTheConfSays)
{
    const fs::path root = kyvtest::MakeSandboxFolder("avshim_output");
    ScopedEnvironment desktop("KYV_DESKTOP_DIR", (root / "desktop").string());
    fs::create_directories(root / "desktop");
    fs::create_directories(root / "conf" / "${FOO}");
    struct Case
    {
        std::string mOutputFile;
        fs::path mExpected;
    };
    const Case cases[] = {
        {"${CONF_DIR}/shell.log", root / "conf" / "shell.log"},
        {"shell.log", root / "desktop" / "shell.log"},
        // As written: a relative folder is the conf file's.
        {"${FOO}/a.log", root / "conf" / "${FOO}" / "a.log"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mOutputFile);
        const fs::path conf = root / "conf" / "log.conf";
        WriteFile(conf, "OutputFile " + c.mOutputFile + "\nExtendedFilename 0\nparameters info\n");
        EXPECT_EQ(ApplyConf(conf), c.mExpected.string());
        CLog::Write("parameters", kLogInfo, "a line of the shell");
        CLog::DestroyInstance();
        EXPECT_NE(ReadAll(c.mExpected).find("a line of the shell"), std::string::npos);
    }
}

TEST(AvshimLogging, AMissingConfIsAlwaysSaid)
{
    const fs::path root = kyvtest::MakeSandboxFolder("avshim_missing");
    kyvtest::CoutCapture out;
    const fs::path conf = root / "nowhere" / "log.conf";
    EXPECT_EQ(ApplyConf(conf), "");
    EXPECT_NE(out.Text().find("Conf file " + conf.string() + " not found.\n"), std::string::npos);
    CLog::DestroyInstance();
}

TEST(AvshimLogging, AMissedLookupWritesOneWarningWithEveryTriedPath)
{
    ResourcesSandbox sandbox("avshim_lookup");
    EXPECT_FALSE(sandbox.Get().FindFile("no-such-file.conf").has_value());
    const std::vector<std::string> lines = sandbox.mLines.Lines();
    int warnings = 0;
    for (const std::string& line : lines)
    {
        if (line.find("[CONF] File not found on ") == std::string::npos)
            continue;
        ++warnings;
        EXPECT_NE(line.find("| warning |"), std::string::npos) << line;
    }
    EXPECT_EQ(warnings, 1);
    // Every folder of the list, each tried path followed by a newline.
    std::string all;
    for (const std::string& line : lines)
        all += line;
    for (const std::string& folder : sandbox.Get().GetSearchFolders())
        EXPECT_NE(all.find(folder + "no-such-file.conf\n"), std::string::npos) << folder;
}

TEST(AvshimLogging, ALookupFindsTheShellsFoldersButNeverTheCurrentDirectory)
{
    ResourcesSandbox sandbox("avshim_found");
    const fs::path cwd = sandbox.mRoot / "cwd";
    WriteFile(cwd / "log.conf", "OutputFile planted.log\n");
    kyvtest::ScopedWorkingDirectory here(cwd);
    EXPECT_FALSE(sandbox.Get().FindFile("log.conf").has_value());

    // The product folder of the shell's module in the program-data folder.
    WriteFile(sandbox.ProductFolder() / "log.conf", "parameters info\n");
    const std::optional<std::string> found = sandbox.Get().FindFile("log.conf");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (sandbox.ProductFolder() / "log.conf").string());
}

TEST(AvshimLogging, TheDescriptionAppliesTheShellsLogConf)
{
    ResourcesSandbox sandbox("avshim_describe_conf");
    const fs::path log = sandbox.mRoot / "shell.log";
    WriteFile(sandbox.ProductFolder() / "log.conf",
              "OutputFile " + log.string() + "\nExtendedFilename 0\ndescription info\n");
    CLog::GetInstance()->SetOutputListener(nullptr);
    CLog::DestroyInstance();
    AAX_CEffectCollection* collection = nullptr;
    IACFPluginDefinition* definition = nullptr;
    ASSERT_EQ(AAXRegisterPlugin(nullptr, &definition, &GetEffectDescriptions), ACF_OK);
    collection = static_cast<AAX_CEffectCollection*>(static_cast<AAX_IDescriptionRecord*>(definition));
    EXPECT_EQ(collection->GetRecord().mEffects.size(), 1u);
    definition->Release();
    CLog::DestroyInstance();
    const std::string text = ReadAll(log);
    for (const char* line :
         {"GetEffectDescriptions", " Entry point on our plugin KYV V", " Avshim_GetPlugInDescription KYV V",
          " Avshim_DescribeAlgorithmComponent KYV V", "Private data added"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}
