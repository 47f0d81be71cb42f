#include "basictools/DynamicLibrary.h"

#include <vector>

namespace Vorlake
{

namespace
{
// The system's text for an error number, exactly as returned; the number in
// decimal when the system has no text for it.
std::string SystemErrorText(DWORD inError)
{
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, inError,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = (length != 0 && buffer != nullptr) ? std::string(buffer, length) : std::to_string(inError);
    LocalFree(buffer);
    return text;
}
} // namespace

SharedLibrary::~SharedLibrary()
{
    Free();
}

bool SharedLibrary::LoadLib(const std::string& inPath)
{
    // Loading over a held library would leak it: free it first.
    Free();
    mErrorText.clear();
    mNotFound = false;

    // Paths are UTF-8; an invalid sequence is an error, not a different file name.
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, inPath.c_str(), -1, nullptr, 0);
    std::vector<WCHAR> widePath(size > 0 ? static_cast<std::size_t>(size) : 1, 0);
    if (size <= 0 || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, inPath.c_str(), -1, widePath.data(), size) == 0)
    {
        mErrorText = SystemErrorText(GetLastError());
        return false;
    }
    mHandle = LoadLibraryW(widePath.data());
    if (mHandle == nullptr)
    {
        const DWORD error = GetLastError();
        mErrorText = SystemErrorText(error);
        mNotFound = error == ERROR_MOD_NOT_FOUND;
    }
    return mHandle != nullptr;
}

void* SharedLibrary::GetSymbol(const char* inName) const
{
    if (mHandle == nullptr || inName == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(mHandle, inName));
}

void SharedLibrary::Free()
{
    if (mHandle != nullptr)
    {
        FreeLibrary(mHandle);
        mHandle = nullptr;
    }
}

} // namespace Vorlake
