/*
 * Runs the Win32 calls of the compatibility layer on a POSIX system and checks known folders, text
 * conversion, system messages, thread names, GUIDs and path helpers. The folder tests mostly go
 * through one helper that makes the lookup and turns the returned wide path into UTF-8 for
 * comparison. They steer the lookup through environment variables held by scoped objects, which
 * put the old values back when a scope ends. The environment belongs to the whole process, so
 * these tests must run one after another within it.
 */
#include "TestSupport.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Win32.h"
#include "tests/support/FifoWatchdog.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>

using Win32Test::ScopedEnv;

namespace
{

// Gives the folder as UTF-8, or an empty string when the call hands back no path. The HRESULT is
// stored before the conversion, so a caller can check it in both cases.
std::string KnownFolder(REFKNOWNFOLDERID inId, HRESULT* outResult = nullptr, DWORD inFlags = KF_FLAG_DEFAULT)
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(inId, inFlags, nullptr, &path);
    if (outResult != nullptr)
        *outResult = result;
    std::string text;
    if (path != nullptr)
    {
        // A length of -1 makes the returned size count the terminating null. "/tmp" gives 5, the
        // string is filled with five characters, and pop_back() then removes the null that would
        // make every comparison fail.
        const int size = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
        text.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, path, -1, text.data(), size, nullptr, nullptr);
        text.pop_back();
    }
    // CoTaskMemFree accepts null, so a failed lookup needs no branch of its own.
    CoTaskMemFree(path);
    return text;
}

} // namespace

TEST(Win32KnownFolders, EnvironmentOverridesSandboxEachFolder)
{
    const auto folder = Win32Test::MakeTempFolder("known_override");
    struct Case
    {
        const KNOWNFOLDERID* mId;
        const char* mVariable;
    };
    // ProgramFiles and ProgramFilesX64 share one variable, while the x86 folder has its own.
    const Case cases[] = {
        {&FOLDERID_ProgramData, "KYV_PROGRAMDATA_DIR"},
        {&FOLDERID_RoamingAppData, "KYV_USERDATA_DIR"},
        {&FOLDERID_LocalAppData, "KYV_LOCALDATA_DIR"},
        {&FOLDERID_Desktop, "KYV_DESKTOP_DIR"},
        {&FOLDERID_Downloads, "KYV_DOWNLOADS_DIR"},
        {&FOLDERID_Profile, "KYV_PROFILE_DIR"},
        {&FOLDERID_ProgramFiles, "KYV_PROGRAMFILES_DIR"},
        {&FOLDERID_ProgramFilesX64, "KYV_PROGRAMFILES_DIR"},
        {&FOLDERID_ProgramFilesX86, "KYV_PROGRAMFILES_X86_DIR"},
    };
    for (const Case& entry : cases)
    {
        // The test does not create this folder, so an override has to come back without having to
        // exist. The space and the two-byte "é" also have to survive the trip through UTF-16.
        const std::string wanted = (folder / entry.mVariable / "sub dir é").string();
        {
            // Trailing separators of either kind are dropped.
            ScopedEnv env(entry.mVariable, wanted + "/\\");
            // Starts as the opposite of the expected result, so the check passes only if the
            // call's own result arrived here. The failure case below starts from S_OK for the same
            // reason.
            HRESULT result = E_FAIL;
            EXPECT_EQ(KnownFolder(*entry.mId, &result), wanted) << entry.mVariable;
            EXPECT_EQ(result, S_OK);
        }
        // A variable that is set but empty or relative makes the lookup fail; it does not fall
        // back to the default folder.
        for (const char* unusable : {"", "relative/folder"})
        {
            ScopedEnv env(entry.mVariable, std::string(unusable));
            HRESULT result = S_OK;
            EXPECT_EQ(KnownFolder(*entry.mId, &result), "") << entry.mVariable << " = '" << unusable << "'";
            EXPECT_EQ(result, E_FAIL);
        }
    }
}

TEST(Win32KnownFolders, DefaultsFollowHomeAndXdgFolders)
{
    const auto home = Win32Test::MakeTempFolder("known_home");
    ScopedEnv envHome("HOME", home.string());
    // Values from the session running the tests would take the place of the defaults below HOME,
    // so they are unset until the end of the test.
    ScopedEnv a("KYV_PROGRAMDATA_DIR", std::nullopt), b("KYV_USERDATA_DIR", std::nullopt),
        c("KYV_DESKTOP_DIR", std::nullopt), d("KYV_DOWNLOADS_DIR", std::nullopt), e("KYV_PROFILE_DIR", std::nullopt),
        f("XDG_DATA_HOME", std::nullopt), g("XDG_CONFIG_HOME", std::nullopt), h("XDG_DESKTOP_DIR", std::nullopt),
        i("XDG_DOWNLOAD_DIR", std::nullopt), j("KYV_PROGRAMFILES_X86_DIR", std::nullopt);

    std::filesystem::create_directories(home / ".config");
    // Only the desktop is listed, so Downloads has to come from the built-in default, and $HOME
    // has to be expanded by the reader. The stream is a temporary, closed at the end of the
    // statement, so the text is in the file before the first lookup.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       << "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";

    EXPECT_EQ(KnownFolder(FOLDERID_Profile), home.string());
    EXPECT_EQ(KnownFolder(FOLDERID_ProgramData), (home / ".local/share").string());
    EXPECT_EQ(KnownFolder(FOLDERID_RoamingAppData), (home / ".config").string());
    EXPECT_EQ(KnownFolder(FOLDERID_Desktop), (home / "Bureau").string());
    EXPECT_EQ(KnownFolder(FOLDERID_Downloads), (home / "Downloads").string());
    // The x86 program folder has no default: without its variable the lookup fails.
    HRESULT result = S_OK;
    EXPECT_EQ(KnownFolder(FOLDERID_ProgramFilesX86, &result), "");
    EXPECT_EQ(result, E_FAIL);

    {
        ScopedEnv xdg("XDG_DATA_HOME", "/opt/xdg-data");
        EXPECT_EQ(KnownFolder(FOLDERID_ProgramData), "/opt/xdg-data");
    }
    {
        // Relative XDG values are ignored.
        ScopedEnv xdg("XDG_DATA_HOME", "xdg-data");
        EXPECT_EQ(KnownFolder(FOLDERID_ProgramData), (home / ".local/share").string());
    }

    // KF_FLAG_CREATE creates a missing folder.
    EXPECT_FALSE(std::filesystem::exists(home / "Downloads"));
    EXPECT_EQ(KnownFolder(FOLDERID_Downloads, &result, KF_FLAG_CREATE), (home / "Downloads").string());
    EXPECT_TRUE(std::filesystem::is_directory(home / "Downloads"));

    const GUID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // Any non-null value serves here, as it is never dereferenced. It shows that a failed call
    // sets the output pointer to null.
    PWSTR path = reinterpret_cast<PWSTR>(&result);
    EXPECT_EQ(SHGetKnownFolderPath(unknown, 0, nullptr, &path), E_INVALIDARG);
    EXPECT_EQ(path, nullptr);
}

// A FIFO nobody writes to in place of user-dirs.dirs: opening it to read
// would wait for a writer for ever. The lookup has ten seconds.
TEST(Win32KnownFolders, AFifoInPlaceOfTheUserDirsFileCountsAsNoFile)
{
    const auto home = Win32Test::MakeTempFolder("known_fifo");
    ScopedEnv envHome("HOME", home.string());
    ScopedEnv a("KYV_DESKTOP_DIR", std::nullopt), b("XDG_CONFIG_HOME", std::nullopt),
        c("XDG_DESKTOP_DIR", std::nullopt);
    std::filesystem::create_directories(home / ".config");
    const std::filesystem::path fifo = home / ".config" / "user-dirs.dirs";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // An empty optional means that the lookup did not finish in time. Otherwise the result must be
    // the plain default, as if the file did not exist.
    const std::optional<std::string> desktop =
        testsupport::RunReleasingFifo<std::string>(fifo, 10, [] { return KnownFolder(FOLDERID_Desktop); });
    ASSERT_TRUE(desktop) << "the lookup of the desktop folder is held by " << fifo;
    EXPECT_EQ(*desktop, (home / "Desktop").string());
}

TEST(Win32Text, ConversionsBetweenUtf16AndUtf8)
{
    struct Case
    {
        std::u16string mWide;
        std::string mNarrow;
    };
    // The cases cover UTF-8 lengths of one to four bytes. The clef lies outside the basic plane,
    // so it is a surrogate pair in UTF-16 and has to become one four-byte sequence.
    const Case cases[] = {
        {u"", ""},
        {u"plain", "plain"},
        {u"caf\u00e9 \u20ac", "caf\xC3\xA9 \xE2\x82\xAC"},
        {u"clef \U0001D11E", "clef \xF0\x9D\x84\x9E"},
    };
    for (const Case& entry : cases)
    {
        std::string narrow(64, '\0');
        // CP_ACP is expected to give UTF-8 here. The count includes the terminator, hence the 1
        // taken off below: "plain" returns 6 and five characters are compared, and the empty
        // string returns 1.
        const int count = WideCharToMultiByte(CP_ACP, 0, entry.mWide.c_str(), -1, narrow.data(), 64, nullptr, nullptr);
        ASSERT_GT(count, 0);
        EXPECT_EQ(narrow.substr(0, static_cast<std::size_t>(count) - 1), entry.mNarrow);

        std::u16string wide(64, u'\0');
        const int wideCount = MultiByteToWideChar(CP_UTF8, 0, entry.mNarrow.c_str(), -1, wide.data(), 64);
        ASSERT_GT(wideCount, 0);
        EXPECT_EQ(wide.substr(0, static_cast<std::size_t>(wideCount) - 1), entry.mWide);
    }

    // An unpaired surrogate has no narrow form: default character, or failure when strict.
    const char16_t broken[] = {u'a', 0xD800, u'b', 0};
    char out[16] = {};
    BOOL usedDefault = FALSE;
    // Four is 'a', the default character, 'b' and the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, broken, -1, out, 16, nullptr, &usedDefault), 4);
    EXPECT_STREQ(out, "a?b");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, broken, -1, out, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    // Invalid UTF-8 (a lone continuation byte, an overlong form) becomes U+FFFD or fails when strict.
    WCHAR wide[16] = {};
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \x80 escape. The overlong pair C0 AF gives a single U+FFFD, so the count is a, U+FFFD, b,
    // U+FFFD and the terminator: 5.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0,
                                  "a\x80"
                                  "b\xC0\xAF",
                                  -1, wide, 16),
              5);
    EXPECT_EQ(std::u16string(wide), u"a\uFFFDb\uFFFD");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80", -1, wide, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    // Size queries and short buffers.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9\u00e9", 2, nullptr, 0, nullptr, nullptr), 4);
    // With an explicit length of 2 no terminator is written, so the text needs exactly 4 bytes and
    // 3 must fail.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9\u00e9", 2, out, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Win32Text, SystemMessagesAndUnknownNumbers)
{
    char buffer[128];
    EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                             0, buffer, sizeof(buffer), nullptr),
              0u);
    // The text ends in a line break, which whoever prints it has to allow for.
    EXPECT_STREQ(buffer, "The system cannot find the file specified.\r\n");
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 987654, 0, buffer, sizeof(buffer), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Win32Threads, NamesAreCutForTheSystemAndKeptWholeForLogs)
{
    struct Case
    {
        std::u16string mName;
        std::string mSystemName;
    };
    // The system keeps 15 bytes plus a terminator. "PresetLoaderThread" loses its last three
    // letters; the last case has 14 + 2 = 16 bytes, so the whole "é" goes and 14 remain.
    const Case cases[] = {
        {u"Slot A", "Slot A"},
        {u"OutputMidiMgr", "OutputMidiMgr"},
        {u"PresetLoaderThread", "PresetLoaderThr"},
        // "é" takes two bytes: the cut never splits it.
        {u"abcdefghijklmn\u00e9", "abcdefghijklmn"},
    };
    for (const Case& entry : cases)
    {
        // A separate thread leaves the test runner's own name alone. It holds the entry by
        // reference, so it is joined before the loop moves on.
        std::thread worker([&entry] {
            ASSERT_EQ(SetThreadDescription(GetCurrentThread(), entry.mName.c_str()), S_OK);
            char system[32] = {};
            pthread_getname_np(pthread_self(), system, sizeof(system));
            EXPECT_EQ(std::string(system), entry.mSystemName);
            PWSTR full = nullptr;
            ASSERT_EQ(GetThreadDescription(GetCurrentThread(), &full), S_OK);
            EXPECT_EQ(std::u16string(full), entry.mName);
            // The returned string belongs to the caller and is released with LocalFree.
            LocalFree(full);
        });
        worker.join();
    }
    int dummy = 0;
    EXPECT_EQ(SetThreadDescription(&dummy, u"other"), E_INVALIDARG);
    EXPECT_NE(GetCurrentThreadId(), 0u);
}

TEST(Win32Guid, RandomVersionFourGuidsWithTheirTextForm)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 64; ++i)
    {
        GUID guid{};
        ASSERT_EQ(CoCreateGuid(&guid), S_OK);
        // The top four bits of Data3 hold the version and the top two bits of Data4[0] the
        // variant, which must be binary 10. The fixed GUID below would pass too: 0x4567 >> 12 is
        // 4, and 0x01 & 0xC0 would be 0, so only its version does.
        EXPECT_EQ(guid.Data3 >> 12, 4);
        EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
        WCHAR text[39];
        ASSERT_EQ(StringFromGUID2(guid, text, 39), 39);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);

    const GUID fixed = {0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    WCHAR text[39];
    ASSERT_EQ(StringFromGUID2(fixed, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{0123ABCD-4567-89EF-0123-456789ABCDEF}");
    // The text has 38 characters and needs a 39th place for the terminator.
    EXPECT_EQ(StringFromGUID2(fixed, text, 38), 0);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(Win32Paths, BothSeparatorsGiveNativePaths)
{
    using namespace Win32Layer;
    EXPECT_EQ(ToNativePath("C:\\a\\b/c"), "C:/a/b/c");
    // Separators on both sides of the joint become one, and an empty first part adds no leading
    // slash.
    EXPECT_EQ(JoinPath("/opt/kyv\\", "\\resources\\log.conf"), "/opt/kyv/resources/log.conf");
    EXPECT_EQ(JoinPath("", "a\\b"), "a/b");
    // The extension is matched without regard to case, but only as an extension: the bare name
    // "dll" stays as it is.
    EXPECT_EQ(ToLibraryFileName("x64\\sqlite.DLL"), "x64/sqlite.so");
    EXPECT_EQ(ToLibraryFileName("libsqlite3.so.0"), "libsqlite3.so.0");
    EXPECT_EQ(ToLibraryFileName("dll"), "dll");
    EXPECT_TRUE(IsAbsolutePath("/usr"));
    EXPECT_TRUE(IsAbsolutePath("\\usr"));
    EXPECT_FALSE(IsAbsolutePath("C:\\usr"));
    EXPECT_FALSE(IsAbsolutePath("usr"));
    EXPECT_TRUE(PathExists("\\usr\\lib"));
    // Relative paths are never looked up in the current directory.
    EXPECT_FALSE(PathExists("."));
    EXPECT_FALSE(PathExists(""));
}
