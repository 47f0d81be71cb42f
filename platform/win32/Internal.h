// Helpers shared by the files of the Win32 layer (not part of its interface).
#pragma once

#include "platform/win32/Win32.h"

#include <string>
#include <string_view>

namespace Win32Layer::Detail
{

// UTF-16 -> UTF-8. Unpaired surrogates become inReplacement (when it is not
// empty) and set outInvalid.
std::string Utf16ToUtf8(std::u16string_view inText, std::string_view inReplacement, bool& outInvalid);
// UTF-8 -> UTF-16. Invalid sequences become U+FFFD and set outInvalid.
std::u16string Utf8ToUtf16(std::string_view inText, bool& outInvalid);
// The length of a zero-terminated UTF-16 text.
std::size_t WideLength(LPCWSTR inText);
// A copy in a buffer that LocalFree and CoTaskMemFree release; null when out of memory.
WCHAR* AllocateWide(std::u16string_view inText);

} // namespace Win32Layer::Detail
