// UTF-16 <-> UTF-8 conversion, system error texts and the thread's last error.
#include "platform/win32/Internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Win32Layer::Detail
{

namespace
{
void AppendUtf8(std::string& ioText, char32_t inCode)
{
    if (inCode < 0x80)
        ioText += static_cast<char>(inCode);
    else if (inCode < 0x800)
    {
        ioText += static_cast<char>(0xC0 | (inCode >> 6));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    }
    else if (inCode < 0x10000)
    {
        ioText += static_cast<char>(0xE0 | (inCode >> 12));
        ioText += static_cast<char>(0x80 | ((inCode >> 6) & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    }
    else
    {
        ioText += static_cast<char>(0xF0 | (inCode >> 18));
        ioText += static_cast<char>(0x80 | ((inCode >> 12) & 0x3F));
        ioText += static_cast<char>(0x80 | ((inCode >> 6) & 0x3F));
        ioText += static_cast<char>(0x80 | (inCode & 0x3F));
    }
}
} // namespace

std::string Utf16ToUtf8(std::u16string_view inText, std::string_view inReplacement, bool& outInvalid)
{
    outInvalid = false;
    std::string result;
    result.reserve(inText.size());
    for (std::size_t i = 0; i < inText.size(); ++i)
    {
        const char32_t unit = inText[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < inText.size() && inText[i + 1] >= 0xDC00 &&
            inText[i + 1] <= 0xDFFF)
        {
            AppendUtf8(result, 0x10000 + ((unit - 0xD800) << 10) + (inText[i + 1] - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            outInvalid = true;
            result += inReplacement;
        }
        else
            AppendUtf8(result, unit);
    }
    return result;
}

std::u16string Utf8ToUtf16(std::string_view inText, bool& outInvalid)
{
    outInvalid = false;
    std::u16string result;
    result.reserve(inText.size());
    std::size_t i = 0;
    while (i < inText.size())
    {
        const auto lead = static_cast<unsigned char>(inText[i]);
        int extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead < 0x80)
        {
            result += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        else
            extra = -1;
        bool valid = extra > 0;
        std::size_t next = i + 1;
        if (valid)
        {
            for (int k = 0; k < extra; ++k, ++next)
            {
                if (next >= inText.size() || (static_cast<unsigned char>(inText[next]) & 0xC0) != 0x80)
                {
                    valid = false;
                    break;
                }
                code = (code << 6) | (static_cast<unsigned char>(inText[next]) & 0x3F);
            }
        }
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (!valid)
        {
            outInvalid = true;
            result += u'\xFFFD';
            // Skip the lead byte and any continuation bytes that belonged to it.
            i = std::max(i + 1, next);
            continue;
        }
        if (code >= 0x10000)
        {
            code -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (code >> 10));
            result += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
        else
            result += static_cast<char16_t>(code);
        i = next;
    }
    return result;
}

std::size_t WideLength(LPCWSTR inText)
{
    std::size_t length = 0;
    while (inText[length] != 0)
        ++length;
    return length;
}

WCHAR* AllocateWide(std::u16string_view inText)
{
    auto* buffer = static_cast<WCHAR*>(std::malloc((inText.size() + 1) * sizeof(WCHAR)));
    if (buffer == nullptr)
        return nullptr;
    std::memcpy(buffer, inText.data(), inText.size() * sizeof(WCHAR));
    buffer[inText.size()] = 0;
    return buffer;
}

} // namespace Win32Layer::Detail

using namespace Win32Layer::Detail;

namespace
{
thread_local DWORD tLastError = ERROR_SUCCESS;

// The system's texts for the error numbers this layer produces.
const char* SystemMessageText(DWORD inError)
{
    switch (inError)
    {
        case ERROR_SUCCESS:
            return "The operation completed successfully.\r\n";
        case ERROR_FILE_NOT_FOUND:
            return "The system cannot find the file specified.\r\n";
        case ERROR_PATH_NOT_FOUND:
            return "The system cannot find the path specified.\r\n";
        case ERROR_ACCESS_DENIED:
            return "Access is denied.\r\n";
        case ERROR_INVALID_HANDLE:
            return "The handle is invalid.\r\n";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "Not enough memory resources are available to process this command.\r\n";
        case ERROR_INVALID_PARAMETER:
            return "The parameter is incorrect.\r\n";
        case ERROR_INSUFFICIENT_BUFFER:
            return "The data area passed to a system call is too small.\r\n";
        case ERROR_MOD_NOT_FOUND:
            return "The specified module could not be found.\r\n";
        case ERROR_PROC_NOT_FOUND:
            return "The specified procedure could not be found.\r\n";
        case ERROR_BAD_EXE_FORMAT:
            return "The file is not a valid shared library for this platform.\r\n";
        case ERROR_NO_UNICODE_TRANSLATION:
            return "No mapping for the Unicode character exists in the target multi-byte code page.\r\n";
        default:
            return nullptr;
    }
}

// The converted text's size (outSize 0) or the text copied into the caller's buffer.
template <typename Char>
int CopyConverted(const std::basic_string<Char>& inText, Char* outText, int outSize)
{
    if (outSize == 0)
        return static_cast<int>(inText.size());
    if (outText == nullptr || inText.size() > static_cast<std::size_t>(outSize))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(outText, inText.data(), inText.size() * sizeof(Char));
    return static_cast<int>(inText.size());
}
} // namespace

DWORD GetLastError()
{
    return tLastError;
}
void SetLastError(DWORD inError)
{
    tLastError = inError;
}

DWORD FormatMessageA(DWORD inFlags, LPCVOID, DWORD inMessageId, DWORD, LPSTR outBuffer, DWORD inSize, va_list*)
{
    if ((inFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || outBuffer == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = SystemMessageText(inMessageId);
    if (text == nullptr)
    {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    const auto length = static_cast<DWORD>(std::strlen(text));
    if ((inFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0)
    {
        auto* buffer = static_cast<char*>(std::malloc(std::max<DWORD>(length + 1, inSize)));
        if (buffer == nullptr)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(buffer, text, length + 1);
        *reinterpret_cast<char**>(outBuffer) = buffer;
        return length;
    }
    if (inSize < length + 1)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(outBuffer, text, length + 1);
    return length;
}

HLOCAL LocalFree(HLOCAL inMemory)
{
    std::free(inMemory);
    return nullptr;
}

void CoTaskMemFree(LPVOID inMemory)
{
    std::free(inMemory);
}

int WideCharToMultiByte(UINT inCodePage, DWORD inFlags, LPCWSTR inText, int inCount, LPSTR outText, int outSize,
                        LPCSTR inDefaultChar, LPBOOL outUsedDefault)
{
    if (inText == nullptr || inCount == 0 || inCount < -1 || outSize < 0 ||
        (inCodePage != CP_ACP && inCodePage != CP_UTF8) ||
        (inCodePage == CP_UTF8 && (inDefaultChar != nullptr || outUsedDefault != nullptr)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t count = inCount == -1 ? WideLength(inText) + 1 : static_cast<std::size_t>(inCount);
    const bool strict = (inFlags & WC_ERR_INVALID_CHARS) != 0;
    // CP_UTF8 writes U+FFFD for an unpaired surrogate, CP_ACP the default character.
    const std::string_view replacement = inCodePage == CP_UTF8
                                             ? std::string_view("\xEF\xBF\xBD")
                                             : std::string_view(inDefaultChar ? inDefaultChar : "?", 1);
    bool invalid = false;
    const std::string converted = Utf16ToUtf8(std::u16string_view(inText, count), replacement, invalid);
    if (outUsedDefault != nullptr)
        *outUsedDefault = invalid ? TRUE : FALSE;
    if (invalid && strict)
    {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return CopyConverted(converted, outText, outSize);
}

int MultiByteToWideChar(UINT inCodePage, DWORD inFlags, LPCSTR inText, int inCount, LPWSTR outText, int outSize)
{
    if (inText == nullptr || inCount == 0 || inCount < -1 || outSize < 0 ||
        (inCodePage != CP_ACP && inCodePage != CP_UTF8))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t count = inCount == -1 ? std::strlen(inText) + 1 : static_cast<std::size_t>(inCount);
    bool invalid = false;
    const std::u16string converted = Utf8ToUtf16(std::string_view(inText, count), invalid);
    if (invalid && (inFlags & MB_ERR_INVALID_CHARS) != 0)
    {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return CopyConverted(converted, outText, outSize);
}

void OutputDebugStringA(LPCSTR inText)
{
    if (inText != nullptr && std::getenv("KYV_DEBUG_OUTPUT") != nullptr)
        std::fputs(inText, stderr);
}
