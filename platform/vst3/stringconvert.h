// UTF-8 <-> UTF-16 conversion for the 16-bit texts of the binary interface.
#pragma once

#include <string>

#include "platform/vst3/funknown.h"

namespace VST3
{
namespace StringConvert
{

std::u16string convert(const std::string& utf8);
std::string convert(const std::u16string& utf16);
// Reads a NUL-terminated 16-bit text, at most maxChars characters (null gives "").
std::string convert(const Steinberg::char16* utf16, int32_t maxChars = 0x7FFFFFFF);
// Writes utf8 as UTF-16 into dest (room for destChars characters, terminator
// included), cutting it to destChars - 1 characters. False when dest is null.
bool convert(const std::string& utf8, Steinberg::char16* dest, int32_t destChars);

} // namespace StringConvert
} // namespace VST3

namespace Steinberg
{
// Length of a NUL-terminated 16-bit text (0 for null).
int32 strlen16(const char16* text);
// Copies at most destChars - 1 characters and terminates.
void strncpy16(char16* dest, const char16* source, int32 destChars);
// Copies at most destChars - 1 bytes and pads the rest with NUL.
void strncpy8(char8* dest, const char8* source, int32 destChars);
} // namespace Steinberg
