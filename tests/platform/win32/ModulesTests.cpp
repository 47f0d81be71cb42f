/*
 * Exercises Win32 module calls on top of Linux shared libraries: a library is loaded by a
 * Windows-style or Linux path, its symbols are looked up, handles and addresses are traced back to
 * file names, and the handle is freed. Failures are checked through two channels, the GetLastError
 * number and the loader's own message text. Both describe the latest failure, so they are read
 * straight after the call concerned. Copies of one fixture library in temporary folders are
 * planted, wrapped in bundles or cut short.
 */
#include "TestSupport.h"
#include "platform/win32/Paths.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Widens byte by byte without decoding UTF-8, so it suits ASCII paths; a letter stored as two
// bytes would become two wrong units.
std::u16string Wide(const std::string& inText)
{
    return std::u16string(inText.begin(), inText.end());
}

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text itself and stores its address
// through the buffer argument, hence the cast of a pointer to a pointer. The text is copied before
// LocalFree releases it, and an unknown number gives an empty string.
std::string SystemMessage(DWORD inError)
{
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, inError,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = length != 0 ? std::string(buffer, length) : std::string();
    LocalFree(buffer);
    return text;
}

// A null module stands for the main program. The string is built from the returned length.
std::string ModuleFileName(HMODULE inModule)
{
    char buffer[4096];
    const DWORD length = GetModuleFileNameA(inModule, buffer, sizeof(buffer));
    return std::string(buffer, length);
}

} // namespace

TEST(Win32Modules, LoadsLibraryByAbsolutePathWithDllNameAndBindsSymbols)
{
    const std::string soPath = KYV_WIN32_FIXTURE_LIBRARY;
    // Replaces the three characters ".so" with ".DLL", a name that isn't on disk. The loader has
    // to find the .so behind it, upper case included, and report that real path.
    const std::string dllPath = soPath.substr(0, soPath.size() - 3) + ".DLL";

    HMODULE module = LoadLibraryW(Wide(dllPath).c_str());
    ASSERT_NE(module, nullptr) << Win32Layer::GetLastLoaderMessage();
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "KyvFixtureAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(ModuleFileName(module), soPath);

    EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(SystemMessage(GetLastError()), "The specified procedure could not be found.\r\n");

    // The address of a symbol leads back to its module.
    HMODULE fromAddress = nullptr;
    // UNCHANGED_REFCOUNT means this handle holds no reference of its own, so the single
    // FreeLibrary below balances the one load.
    ASSERT_TRUE(
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(answer), &fromAddress));
    EXPECT_EQ(ModuleFileName(fromAddress), soPath);

    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Win32Modules, BackslashPathsAndCWideStringsAreAccepted)
{
    std::string path = KYV_WIN32_FIXTURE_LIBRARY;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // On Linux wchar_t is 32 bits wide while the other tests pass 16-bit strings, so this covers
    // the second string type LoadLibraryW accepts.
    const std::wstring wide(path.begin(), path.end());
    HMODULE module = LoadLibraryW(wide.c_str());
    ASSERT_NE(module, nullptr) << Win32Layer::GetLastLoaderMessage();
    EXPECT_NE(GetProcAddress(module, "KyvFixtureName"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Win32Modules, FailuresCarryTheirErrorNumbers)
{
    const auto folder = Win32Test::MakeTempFolder("modules_fail");
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the load is tried.
        std::ofstream(folder / "notalibrary.so") << "plain text, not a library";
    }
    struct Case
    {
        std::string mPath;
        DWORD mError;
    };
    // The second path asks for .dll while the file on disk ends in .so. A format error instead of
    // "not found" shows that the name was mapped and the file opened.
    const Case cases[] = {
        {(folder / "missing.dll").string(), ERROR_MOD_NOT_FOUND},
        {(folder / "notalibrary.dll").string(), ERROR_BAD_EXE_FORMAT},
        {"libkyv_no_such_system_library.so.7", ERROR_MOD_NOT_FOUND},
    };
    for (const Case& entry : cases)
    {
        // Clears the number left by the previous case, which could otherwise make this one pass.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryW(Wide(entry.mPath).c_str()), nullptr) << entry.mPath;
        EXPECT_EQ(GetLastError(), entry.mError) << entry.mPath;
        EXPECT_FALSE(SystemMessage(entry.mError).empty());
        EXPECT_FALSE(Win32Layer::GetLastLoaderMessage().empty());
    }
    EXPECT_EQ(SystemMessage(ERROR_MOD_NOT_FOUND), "The specified module could not be found.\r\n");
}

TEST(Win32Modules, NeverLoadsFromTheCurrentDirectory)
{
    // A library planted in the current directory must not be picked up by a
    // relative path, with or without folders.
    const auto folder = Win32Test::MakeTempFolder("modules_cwd");
    std::filesystem::create_directories(folder / "sub");
    std::filesystem::copy_file(KYV_WIN32_FIXTURE_LIBRARY, folder / "planted.so");
    std::filesystem::copy_file(KYV_WIN32_FIXTURE_LIBRARY, folder / "sub" / "planted.so");
    Win32Test::ScopedWorkingDirectory cwd(folder);

    // Both planted copies exist and are valid libraries, so a refusal can come only from the path
    // being relative. A bare name counts as relative here too, unlike that of a system library.
    for (const char* name : {"./planted.dll", "sub/planted.dll", "sub\\planted.dll", "planted.dll", "planted.so"})
    {
        HMODULE module = LoadLibraryW(Wide(name).c_str());
        EXPECT_EQ(module, nullptr) << name;
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << name;
        if (module != nullptr)
            FreeLibrary(module);
    }
    // The same file by its absolute path loads.
    HMODULE module = LoadLibraryW(Wide((folder / "planted.so").string()).c_str());
    ASSERT_NE(module, nullptr);
    FreeLibrary(module);
}

TEST(Win32Modules, SystemLibrariesLoadByName)
{
    // A bare name is accepted when the system's library search finds it, and the module then
    // reports an absolute path.
    HMODULE module = LoadLibraryW(u"libm.so.6");
    ASSERT_NE(module, nullptr) << Win32Layer::GetLastLoaderMessage();
    EXPECT_NE(GetProcAddress(module, "cos"), nullptr);
    const std::string path = ModuleFileName(module);
    EXPECT_TRUE(Win32Layer::IsAbsolutePath(path)) << path;
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Win32Modules, MainProgramAndKernel32)
{
    char self[4096];
    // readlink() adds no terminator, so the string is made from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self));
    ASSERT_GT(length, 0);
    const std::string exe(self, static_cast<std::size_t>(length));

    EXPECT_EQ(ModuleFileName(nullptr), exe);
    EXPECT_EQ(ModuleFileName(GetModuleHandleW(nullptr)), exe);
    HMODULE fromAddress = nullptr;
    // Static, so that its address lies in the program's own image; a local variable would sit on
    // the stack, which belongs to no module.
    static int sAnchor = 0;
    ASSERT_TRUE(
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&sAnchor), &fromAddress));
    EXPECT_EQ(ModuleFileName(fromAddress), exe);

    // A short buffer gets a cut, terminated path.
    char small[8];
    // With 8 bytes of room, 7 characters and the terminator are written and the return value is
    // the buffer size, 8: "/usr/bin/app" would become "/usr/bi".
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), sizeof(small));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), exe.substr(0, 7));

    // Thread naming is found the way a Windows program looks it up at run time.
    HMODULE kernel = GetModuleHandleW(u"Kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    using SetDescription = HRESULT (*)(HANDLE, PCWSTR);
    auto set = reinterpret_cast<SetDescription>(GetProcAddress(kernel, "SetThreadDescription"));
    // The lookup must yield the very function the program links to. The kernel handle doesn't
    // offer every Win32 name, as the failed lookup of CreateFileW shows.
    ASSERT_EQ(set, &SetThreadDescription);
    EXPECT_EQ(GetProcAddress(kernel, "CreateFileW"), nullptr);
    EXPECT_TRUE(FreeLibrary(kernel));
}

TEST(Win32Modules, AVst3BundleFolderLoadsItsLinuxModule)
{
    // A bundle "Fixture.vst3" holding the fixture library as its module.
    const std::filesystem::path root = Win32Test::MakeTempFolder("bundle");
    // The module inside a bundle carries the bundle's own name with .so in the folder for the
    // architecture, and this inner path is what the loaded handle reports.
    const std::filesystem::path binary = root / "Fixture.vst3" / "Contents" / "x86_64-linux";
    std::filesystem::create_directories(binary);
    std::filesystem::copy_file(KYV_WIN32_FIXTURE_LIBRARY, binary / "Fixture.so");
    // The trailing slash must not change which module is found.
    for (const std::string& name : {(root / "Fixture.vst3").string(), (root / "Fixture.vst3").string() + "/"})
    {
        SCOPED_TRACE(name);
        HMODULE module = LoadLibraryW(Wide(name).c_str());
        ASSERT_NE(module, nullptr) << Win32Layer::GetLastLoaderMessage();
        EXPECT_EQ(ModuleFileName(module), (binary / "Fixture.so").string());
        EXPECT_TRUE(FreeLibrary(module));
    }
    // A bundle without its module, and a plain file named like a bundle, are no modules.
    std::filesystem::create_directories(root / "Empty.vst3");
    std::ofstream(root / "File.vst3") << "not a library";
    for (const char* name : {"Empty.vst3", "File.vst3"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadLibraryW(Wide((root / name).string()).c_str()), nullptr);
    }
}

// A module cut short used to be mapped past its end (SIGBUS inside dlopen):
// copies of the fixture library cut at any length are refused with the file
// named and what is wrong, and the whole copy still loads.
TEST(Win32Modules, ModulesCutShortAreRefusedWithTheFileNamed)
{
    const std::string source = KYV_WIN32_FIXTURE_LIBRARY;
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that the fixed lengths in the table, up to 1000, really cut the file.
    ASSERT_GT(bytes.size(), 4096u);
    const std::string folder = Win32Test::MakeTempFolder("cut_modules").string();
    struct Case
    {
        std::size_t mLength;
        std::string mReason;
    };
    // Each length ends in a later part of the file. A 64-bit ELF header takes 64 bytes, so 40 cuts
    // into it, while 64 keeps it whole but leaves no program headers. At 1000 a segment runs past
    // the end, and one missing byte damages the section table, which lies last.
    const Case cases[] = {
        {0, "not an ELF module"},          {10, "not an ELF module"},
        {40, "cut short: the ELF header"}, {64, "cut short: the program header table"},
        {1000, "cut short: segment"},      {bytes.size() - 1, "cut short: the section table"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mLength) + " bytes");
        const std::string path = folder + "/cut-" + std::to_string(c.mLength) + ".so";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, c.mLength);
        EXPECT_EQ(LoadLibraryW(Wide(path).c_str()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
        const std::string message = Win32Layer::GetLastLoaderMessage();
        // rfind with position 0 can match only at the start, so this is a prefix check; the
        // message may go on with details after the reason.
        EXPECT_EQ(message.rfind("refused module " + path + ": " + c.mReason, 0), 0u) << message;
    }
    // The same bytes written whole must load, which shows that the refusals above come from the
    // cut and not from the copying.
    const std::string whole = folder + "/whole.so";
    std::ofstream(whole, std::ios::binary | std::ios::trunc) << bytes;
    HMODULE module = LoadLibraryW(Wide(whole).c_str());
    ASSERT_NE(module, nullptr) << Win32Layer::GetLastLoaderMessage();
    EXPECT_TRUE(FreeLibrary(module));
}
