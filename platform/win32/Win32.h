// The Win32 names the product uses, implemented on Linux: module loading over
// dlopen, known folders over XDG/$HOME folders, UTF-16 <-> UTF-8 conversion,
// system error texts, thread names, GUIDs and window-frame metrics. Wide text
// is UTF-16 (WCHAR is char16_t); narrow text is UTF-8, which plays the part of
// the ANSI code page.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using BOOL = int;
using HRESULT = std::int32_t;
using WCHAR = char16_t;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPBOOL = BOOL*;
using HANDLE = void*;
using HLOCAL = void*;
using LPVOID = void*;
using LPCVOID = const void*;

// A loaded module. Opaque: the value is the loader's handle.
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// --- Results and errors -------------------------------------------------------
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr bool SUCCEEDED(HRESULT inResult)
{
    return inResult >= 0;
}
constexpr bool FAILED(HRESULT inResult)
{
    return inResult < 0;
}

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

// The calling thread's last error number.
DWORD GetLastError();
void SetLastError(DWORD inError);

// --- System messages ----------------------------------------------------------
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr DWORD MAKELANGID(WORD inPrimary, WORD inSub)
{
    return static_cast<DWORD>((inSub << 10) | inPrimary);
}

// Only FORMAT_MESSAGE_FROM_SYSTEM is supported: the text of a system error number
// (ending with "\r\n"), copied into the buffer or, with
// FORMAT_MESSAGE_ALLOCATE_BUFFER, into a new buffer stored at *(char**)outBuffer
// and released with LocalFree. Returns the text's length, 0 when the number has
// no text (last error ERROR_MR_MID_NOT_FOUND) or the buffer is too small.
DWORD FormatMessageA(DWORD inFlags, LPCVOID inSource, DWORD inMessageId, DWORD inLanguageId, LPSTR outBuffer,
                     DWORD inSize, va_list* inArguments);
HLOCAL LocalFree(HLOCAL inMemory);
void CoTaskMemFree(LPVOID inMemory);

// --- Text conversion ----------------------------------------------------------
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

// UTF-16 -> UTF-8 (CP_ACP and CP_UTF8 both mean UTF-8 here). inCount -1 means
// "up to and including the terminating zero". With outSize 0 returns the size
// needed. An unpaired surrogate becomes the default character '?' and sets
// *outUsedDefault (CP_ACP), or fails with ERROR_NO_UNICODE_TRANSLATION under
// WC_ERR_INVALID_CHARS. A too small buffer fails with ERROR_INSUFFICIENT_BUFFER.
int WideCharToMultiByte(UINT inCodePage, DWORD inFlags, LPCWSTR inText, int inCount, LPSTR outText, int outSize,
                        LPCSTR inDefaultChar, LPBOOL outUsedDefault);
// UTF-8 -> UTF-16, same conventions; invalid UTF-8 becomes U+FFFD, or fails with
// ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS.
int MultiByteToWideChar(UINT inCodePage, DWORD inFlags, LPCSTR inText, int inCount, LPWSTR outText, int outSize);

// --- Modules ------------------------------------------------------------------
// Loads a shared library. A name ending in ".dll" (any case) is looked for as
// ".so"; both separators are accepted. An absolute path is loaded as it is; a
// bare file name is a system library, found by the system's library search
// (never in the current directory); a relative path with folders is refused
// (ERROR_MOD_NOT_FOUND), because it would be resolved against the current
// directory. Failures set ERROR_MOD_NOT_FOUND (file or one of its dependencies
// missing) or ERROR_BAD_EXE_FORMAT (not a loadable library). A VST 3 bundle
// folder ("/x/NAME.vst3") loads its module "Contents/x86_64-linux/NAME.so".
// Each successful load must be matched by one FreeLibrary.
HMODULE LoadLibraryW(LPCWSTR inFileName);
// The same with the C library's wide strings.
HMODULE LoadLibraryW(const wchar_t* inFileName);
// Looks an exported function up by name; null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE inModule, LPCSTR inName);
BOOL FreeLibrary(HMODULE inModule);

// A module already loaded, without taking a reference: null means the main
// program; "Kernel32.dll" is this layer itself (it exports SetThreadDescription
// and GetThreadDescription). Other names are matched against the file names of
// the loaded libraries (".dll" read as ".so").
HMODULE GetModuleHandleW(LPCWSTR inModuleName);
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x00000001;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;
// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, inModuleName is an address inside
// the module wanted. Without GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT the
// module gets a reference that FreeLibrary releases.
BOOL GetModuleHandleExA(DWORD inFlags, LPCSTR inModuleName, HMODULE* outModule);
// The full path of a module's file (null: the main program). Returns the length
// copied; a path that does not fit is cut (zero-terminated) with
// ERROR_INSUFFICIENT_BUFFER and the result is inSize.
DWORD GetModuleFileNameA(HMODULE inModule, LPSTR outFileName, DWORD inSize);

// --- GUIDs and known folders --------------------------------------------------
struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using REFGUID = const GUID&;
using KNOWNFOLDERID = GUID;
using REFKNOWNFOLDERID = const KNOWNFOLDERID&;
bool operator==(const GUID& inLeft, const GUID& inRight);
inline bool operator!=(const GUID& inLeft, const GUID& inRight)
{
    return !(inLeft == inRight);
}

// A new random (version 4) GUID.
HRESULT CoCreateGuid(GUID* outGuid);
// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (39 characters with the zero);
// returns the characters written, zero included, or 0 when inSize is too small.
int StringFromGUID2(REFGUID inGuid, LPWSTR outText, int inSize);

// Known folders. On this platform each maps to a folder of the user's session
// and can be overridden by an environment variable (an absolute path; an empty
// value means "the system has no such folder"):
//   FOLDERID_ProgramData        KYV_PROGRAMDATA_DIR, else $XDG_DATA_HOME, else ~/.local/share
//   FOLDERID_RoamingAppData     KYV_USERDATA_DIR, else $XDG_CONFIG_HOME, else ~/.config
//   FOLDERID_LocalAppData       KYV_LOCALDATA_DIR, else $XDG_DATA_HOME, else ~/.local/share
//   FOLDERID_Desktop            KYV_DESKTOP_DIR, else $XDG_DESKTOP_DIR, else ~/Desktop
//   FOLDERID_Downloads          KYV_DOWNLOADS_DIR, else $XDG_DOWNLOAD_DIR, else ~/Downloads
//   FOLDERID_Profile            KYV_PROFILE_DIR, else $HOME, else the account's home
//   FOLDERID_ProgramFiles(X64)  KYV_PROGRAMFILES_DIR, else /usr/local/lib
//   FOLDERID_ProgramFilesX86    KYV_PROGRAMFILES_X86_DIR, else none
// XDG variables holding relative paths are ignored, as the XDG rules ask.
extern const KNOWNFOLDERID FOLDERID_ProgramData;
extern const KNOWNFOLDERID FOLDERID_RoamingAppData;
extern const KNOWNFOLDERID FOLDERID_LocalAppData;
extern const KNOWNFOLDERID FOLDERID_Desktop;
extern const KNOWNFOLDERID FOLDERID_Downloads;
extern const KNOWNFOLDERID FOLDERID_Profile;
extern const KNOWNFOLDERID FOLDERID_ProgramFiles;
extern const KNOWNFOLDERID FOLDERID_ProgramFilesX64;
extern const KNOWNFOLDERID FOLDERID_ProgramFilesX86;

constexpr DWORD KF_FLAG_DEFAULT = 0x00000000;
constexpr DWORD KF_FLAG_CREATE = 0x00008000;
// The folder's path without a trailing separator, in a buffer released with
// CoTaskMemFree (*outPath is null on failure). E_INVALIDARG for an unknown id,
// E_FAIL when the folder is not available; with KF_FLAG_CREATE a missing folder
// is created. The folder need not exist otherwise.
HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID inFolderId, DWORD inFlags, HANDLE inToken, PWSTR* outPath);

// --- Threads ------------------------------------------------------------------
// The pseudo handle of the calling thread (only this handle is accepted below).
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();
void Sleep(DWORD inMilliseconds);
// Names the calling thread. The system keeps at most 15 bytes of UTF-8 (cut at a
// character boundary); GetThreadDescription returns the full name.
HRESULT SetThreadDescription(HANDLE inThread, PCWSTR inDescription);
// The full name of the calling thread, in a buffer released with LocalFree.
HRESULT GetThreadDescription(HANDLE inThread, PWSTR* outDescription);

// --- Process memory -------------------------------------------------------------
// The pseudo handle of the calling process (only this handle is accepted below).
HANDLE GetCurrentProcess();

struct PROCESS_MEMORY_COUNTERS
{
    DWORD cb;
    DWORD PageFaultCount;
    std::size_t PeakWorkingSetSize;
    std::size_t WorkingSetSize;
    std::size_t QuotaPeakPagedPoolUsage;
    std::size_t QuotaPagedPoolUsage;
    std::size_t QuotaPeakNonPagedPoolUsage;
    std::size_t QuotaNonPagedPoolUsage;
    std::size_t PagefileUsage;
    std::size_t PeakPagefileUsage;
};
using PPROCESS_MEMORY_COUNTERS = PROCESS_MEMORY_COUNTERS*;

// The working set is the resident set of /proc/self/status (VmRSS), its peak
// the high-water mark (VmHWM); the page-file figures are the virtual size and
// its peak (VmSize, VmPeak); the quota and page-fault fields are 0. FALSE
// (last error ERROR_INVALID_PARAMETER) for another process or a short cb,
// FALSE when the status cannot be read.
BOOL GetProcessMemoryInfo(HANDLE inProcess, PPROCESS_MEMORY_COUNTERS outCounters, DWORD inSize);

// --- Theme metrics -------------------------------------------------------------
// A visual-style theme. There are no themes here: the handle is not looked at
// (callers pass null, the desktop's defaults).
struct HTHEME__;
using HTHEME = HTHEME__*;
constexpr int SM_CYSIZE = 31;         // the height of a window's caption buttons
constexpr int SM_CXPADDEDBORDER = 92; // the padding of a window's sizing border
// The window manager draws the frame of the host's window, and there is none
// to measure before the window is shown: the sizes of a common desktop frame at
// 96 dots per inch (padded border 4, caption buttons 22). 0 for any other id.
int GetThemeSysSize(HTHEME inTheme, int inSizeId);

// --- Debugging ----------------------------------------------------------------
// There is no debugger channel here: the text goes to the standard error stream
// when the environment variable KYV_DEBUG_OUTPUT is set, and nowhere otherwise.
void OutputDebugStringA(LPCSTR inText);

// --- Named pipes, events and waits --------------------------------------------
#include "platform/win32/NamedPipes.h"
