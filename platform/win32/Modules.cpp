// Module loading over the dynamic linker.
#include "platform/win32/ElfImage.h"
#include "platform/win32/Internal.h"
#include "platform/win32/Paths.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "platform/win32/ThreadLocalText.h"
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>

using namespace Win32Layer;
using namespace Win32Layer::Detail;

namespace
{
// One message per thread, so a failed load in one thread cannot overwrite the text that another
// thread is about to read through GetLastLoaderMessage.
thread_local ThreadLocalText<char, 1024> tLoaderMessage;

// "Kernel32.dll" is this layer itself: a fixed handle with a small export table.
char sKernel32Marker;
// Only the address of the marker matters: no other object can have it, so it cannot equal a handle
// from dlopen. It must not reach dlclose, dlsym or dlinfo, which is why GetProcAddress,
// FreeLibrary and GetModuleFileNameA test for it first.
HMODULE Kernel32Handle()
{
    return reinterpret_cast<HMODULE>(&sKernel32Marker);
}

struct Export
{
    const char* mName;
    FARPROC mAddress;
};
// GetProcAddress searches this table with strcmp, so the names match by exact case, unlike the
// module name itself.
const Export kKernel32Exports[] = {
    {"SetThreadDescription", reinterpret_cast<FARPROC>(&SetThreadDescription)},
    {"GetThreadDescription", reinterpret_cast<FARPROC>(&GetThreadDescription)},
};

bool EqualsNoCase(std::string_view inA, std::string_view inB)
{
    // The sizes are compared first because std::equal with three iterators reads as many
    // characters from inB as inA has. The casts to unsigned char are needed since tolower is
    // undefined for negative char values, which bytes above 0x7F can be.
    return inA.size() == inB.size() && std::equal(inA.begin(), inA.end(), inB.begin(), [](char inX, char inY) {
               return std::tolower(static_cast<unsigned char>(inX)) == std::tolower(static_cast<unsigned char>(inY));
           });
}

bool IsKernel32(std::string_view inName)
{
    return EqualsNoCase(inName, "kernel32.dll") || EqualsNoCase(inName, "kernel32");
}

HMODULE ToModule(void* inHandle)
{
    return static_cast<HMODULE>(inHandle);
}
void* ToHandle(HMODULE inModule)
{
    return static_cast<void*>(inModule);
}

// A VST 3 bundle folder "NAME.vst3" stands for its module
// "NAME.vst3/Contents/x86_64-linux/NAME.so"; any other name is returned as it is.
std::string BundleModule(const std::string& inName)
{
    std::string folder = inName;
    // Trailing separators are dropped so that the last one left stands in front of the bundle's
    // own name. The size test keeps a plain root path from becoming empty.
    while (folder.size() > 1 && folder.back() == kNativeSeparator)
        folder.pop_back();
    constexpr std::string_view suffix = ".vst3";
    std::error_code error;
    // The length test comes first and keeps the subtraction after it from wrapping around. The
    // disk is touched only for an absolute name with the right ending, and the error_code overload
    // makes a failed lookup count as "not a folder" instead of throwing.
    if (folder.size() <= suffix.size() || folder.compare(folder.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        !IsAbsolutePath(folder) || !std::filesystem::is_directory(folder, error))
        return inName;
    const std::size_t slash = folder.rfind(kNativeSeparator);
    // For "/vst/Foo.vst3" the size is 13, the slash is at 4 and the suffix takes 5, so the stem is
    // the 3 characters from position 5, "Foo".
    const std::string stem = folder.substr(slash + 1, folder.size() - slash - 1 - suffix.size());
    return folder + kNativeSeparator + "Contents" + kNativeSeparator + "x86_64-linux" + kNativeSeparator + stem +
           std::string(kSharedLibraryExtension);
}

HMODULE LoadLibraryUtf8(const std::string& inName)
{
    // Cleared before anything can fail, so a load that succeeds does not leave the text of an
    // earlier failure behind.
    tLoaderMessage.Clear();
    const std::string name = ModuleFileOf(inName);
    // Two forms pass: an absolute path, and a bare file name without a separator, which dlopen
    // looks up in the linker's own search path.
    if (name.empty() || (!IsAbsolutePath(name) && name.find(kNativeSeparator) != std::string::npos))
    {
        // A relative path would be resolved against the current directory.
        tLoaderMessage.Assign("refused relative library path: " + name);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The linker maps what the file's headers describe: a module cut short
    // would be read past its end (SIGBUS) rather than refused.
    if (IsAbsolutePath(name) && PathExists(name))
        if (const std::string problem = CheckElfFile(name); !problem.empty())
        {
            tLoaderMessage.Assign("refused module " + name + ": " + problem);
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return nullptr;
        }
    // Reading dlerror discards an error left by an earlier call, so the text fetched after a
    // failed dlopen belongs to that dlopen.
    dlerror();
    // RTLD_NOW resolves all functions at load time, so an unresolved one fails here rather than at
    // its first call. RTLD_LOCAL keeps the module's symbols from satisfying those of modules
    // loaded later.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr)
    {
        SetLastError(ERROR_SUCCESS);
        return ToModule(handle);
    }
    const char* message = dlerror();
    const std::string text = message != nullptr ? message : "unknown loader error";
    // The linker reports failures only as text, so the error code is chosen by searching it. A
    // module that exists but depends on an absent library also counts as missing, because its text
    // says "cannot open shared object", while an unresolved symbol gives ERROR_BAD_EXE_FORMAT.
    const bool missing = (IsAbsolutePath(name) && !PathExists(name)) ||
                         text.find("No such file") != std::string::npos ||
                         text.find("cannot open shared object") != std::string::npos;
    // A file that is there but that the linker will not take (another
    // architecture, a damaged one) is refused with its name, as the checks
    // above refuse theirs.
    if (IsAbsolutePath(name) && PathExists(name))
        tLoaderMessage.Assign("refused module " + name + ": " + text);
    else
        tLoaderMessage.Assign(text);
    SetLastError(missing ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
}

// The module without taking a reference (dlopen with RTLD_NOLOAD, then dlclose).
HMODULE FindLoaded(const std::string& inName, bool inAddReference)
{
    if (IsKernel32(inName))
        return Kernel32Handle();
    const std::string name = ToLibraryFileName(inName);
    // RTLD_NOLOAD finds a module only if it is already in the process, yet a hit still raises its
    // reference count. Without the dlclose below, each plain lookup would keep the module loaded
    // for good.
    void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // After this the handle is borrowed: it stays valid only as long as somebody else holds a
    // reference to the module.
    if (!inAddReference)
        dlclose(handle);
    return ToModule(handle);
}

HMODULE MainProgram()
{
    // A null name yields the handle of the main program, which is never unloaded, so the handle
    // remains usable after its reference is given back.
    void* handle = dlopen(nullptr, RTLD_LAZY);
    if (handle != nullptr)
        dlclose(handle);
    return ToModule(handle);
}

std::string ExecutablePath()
{
    std::string buffer(4096, '\0');
    // readlink writes no terminator, so the returned length alone decides where the path ends. A
    // failure or an empty result becomes an empty string, which GetModuleFileNameA reports as
    // ERROR_FILE_NOT_FOUND.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0)
        return {};
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}
} // namespace

namespace Win32Layer
{
// LoadLibraryUtf8 passes its name through this same function, so the result is the name a load of
// inName would hand to the linker.
std::string ModuleFileOf(std::string_view inName)
{
    return BundleModule(ToLibraryFileName(inName));
}

std::string GetLastLoaderMessage()
{
    return tLoaderMessage.Str();
}

// Stores a refusal in the same form as LoadLibraryUtf8 does, for the calling thread. It leaves the
// last error alone, and the next load on this thread clears the text.
void RefuseModule(const std::string& inPath, const std::string& inProblem)
{
    tLoaderMessage.Assign("refused module " + inPath + ": " + inProblem);
}
} // namespace Win32Layer

HMODULE LoadLibraryW(LPCWSTR inFileName)
{
    if (inFileName == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool invalid = false;
    return LoadLibraryUtf8(
        Utf16ToUtf8(std::u16string_view(inFileName, WideLength(inFileName)), "\xEF\xBF\xBD", invalid));
}

// Overload for the platform's 32-bit wchar_t: it builds UTF-16 text and passes it to the LPCWSTR
// version, which does the loading.
HMODULE LoadLibraryW(const wchar_t* inFileName)
{
    if (inFileName == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // wchar_t holds whole code points here.
    std::u16string text;
    for (const wchar_t* c = inFileName; *c != 0; ++c)
    {
        // Example: U+1F600 minus 0x10000 is 0xF600. Its upper bits 0x3D give 0xD83D and its lower
        // ten bits 0x200 give 0xDE00. Values above 0x10FFFF, including negative wchar_t values
        // after the cast, become 0xFFFD.
        auto code = static_cast<char32_t>(*c);
        if (code >= 0x10000 && code <= 0x10FFFF)
        {
            code -= 0x10000;
            text += static_cast<char16_t>(0xD800 + (code >> 10));
            text += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
        else
            text += static_cast<char16_t>(code <= 0xFFFF ? code : 0xFFFD);
    }
    return LoadLibraryW(text.c_str());
}

FARPROC GetProcAddress(HMODULE inModule, LPCSTR inName)
{
    if (inModule == nullptr || inName == nullptr)
    {
        SetLastError(inModule == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (inModule == Kernel32Handle())
    {
        for (const Export& entry : kKernel32Exports)
            if (std::strcmp(entry.mName, inName) == 0)
                return entry.mAddress;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(ToHandle(inModule), inName);
    if (symbol == nullptr)
    {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE inModule)
{
    if (inModule == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The marker handle carries no reference count, so releasing it succeeds any number of times
    // without effect.
    if (inModule == Kernel32Handle())
        return TRUE;
    if (dlclose(ToHandle(inModule)) != 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR inModuleName)
{
    if (inModuleName == nullptr)
        return MainProgram();
    bool invalid = false;
    return FindLoaded(Utf16ToUtf8(std::u16string_view(inModuleName, WideLength(inModuleName)), "?", invalid), false);
}

BOOL GetModuleHandleExA(DWORD inFlags, LPCSTR inModuleName, HMODULE* outModule)
{
    if (outModule == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *outModule = nullptr;
    // Windows counts a reference unless this flag is given, so the default here is to keep the one
    // that the lookup takes.
    const bool addReference = (inFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0;
    if ((inFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0)
    {
        *outModule = inModuleName == nullptr ? MainProgram() : FindLoaded(inModuleName, addReference);
        return *outModule != nullptr ? TRUE : FALSE;
    }
    // With the FROM_ADDRESS flag, inModuleName is not text but an address inside the wanted
    // module. dladdr1 finds the module that contains it, and its link_map supplies the name for
    // reopening it.
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(inModuleName, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // The linker records an empty name for the main program, so it cannot be reopened by name.
    if (map->l_name == nullptr || map->l_name[0] == '\0')
    {
        *outModule = MainProgram();
        return TRUE;
    }
    // The module is already mapped, so this only turns its name into a handle and takes a
    // reference, which is returned below when the caller did not ask for one.
    void* handle = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (!addReference)
        dlclose(handle);
    *outModule = ToModule(handle);
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE inModule, LPSTR outFileName, DWORD inSize)
{
    if (outFileName == nullptr || inSize == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path;
    if (inModule == Kernel32Handle())
    {
        HMODULE self = nullptr;
        // The marker lives in the module this code is linked into, so its address leads to that
        // module's real handle. The call then repeats once with a handle that dlinfo accepts.
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCSTR>(&sKernel32Marker), &self) == FALSE)
            return 0;
        return GetModuleFileNameA(self, outFileName, inSize);
    }
    if (inModule == nullptr)
        path = ExecutablePath();
    else
    {
        link_map* map = nullptr;
        if (dlinfo(ToHandle(inModule), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = (map->l_name == nullptr || map->l_name[0] == '\0') ? ExecutablePath() : std::string(map->l_name);
    }
    if (path.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // The text is cut as Windows does it. For the 7 characters of "/a/b.so" and a size of 4, the
    // buffer receives "/a/" and a terminator and 4 is returned; with a size of 8 everything fits
    // and 7 is returned. A result equal to inSize therefore means truncation.
    if (path.size() + 1 > inSize)
    {
        std::memcpy(outFileName, path.data(), inSize - 1);
        outFileName[inSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return inSize;
    }
    std::memcpy(outFileName, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}
