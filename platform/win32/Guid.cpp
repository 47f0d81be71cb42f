// GUIDs: creation and text form.
#include "platform/win32/Win32.h"

#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <random>

bool operator==(const GUID& inLeft, const GUID& inRight)
{
    return inLeft.Data1 == inRight.Data1 && inLeft.Data2 == inRight.Data2 && inLeft.Data3 == inRight.Data3 &&
           std::memcmp(inLeft.Data4, inRight.Data4, sizeof(inLeft.Data4)) == 0;
}

HRESULT CoCreateGuid(GUID* outGuid)
{
    if (outGuid == nullptr)
        return E_INVALIDARG;
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes)))
    {
        std::random_device device;
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    std::memcpy(&outGuid->Data1, bytes, 4);
    std::memcpy(&outGuid->Data2, bytes + 4, 2);
    std::memcpy(&outGuid->Data3, bytes + 6, 2);
    std::memcpy(outGuid->Data4, bytes + 8, 8);
    // Random GUIDs carry version 4 and the standard variant.
    outGuid->Data3 = static_cast<std::uint16_t>((outGuid->Data3 & 0x0FFF) | 0x4000);
    outGuid->Data4[0] = static_cast<std::uint8_t>((outGuid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}

int StringFromGUID2(REFGUID inGuid, LPWSTR outText, int inSize)
{
    constexpr int kLength = 39;
    if (outText == nullptr || inSize < kLength)
        return 0;
    char text[kLength + 1];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(inGuid.Data1), inGuid.Data2, inGuid.Data3, inGuid.Data4[0], inGuid.Data4[1],
                  inGuid.Data4[2], inGuid.Data4[3], inGuid.Data4[4], inGuid.Data4[5], inGuid.Data4[6], inGuid.Data4[7]);
    for (int i = 0; i < kLength; ++i)
        outText[i] = static_cast<WCHAR>(text[i]);
    return kLength;
}
