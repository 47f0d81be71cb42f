/*
 * Converts 16-byte ids between raw bytes and hexadecimal text, and fills the structures that
 * describe a plug-in factory and its classes. Printing and parsing both use the machine's byte
 * order, so text from toString read back by fromString gives the same bytes on one machine. The
 * structure constructors zero the whole object before they write a field, and fromAscii widens a
 * filled PClassInfo2.
 */
#include "platform/vst3/funknown.h"

#include <cstdio>
#include <random>

#include "platform/vst3/ipluginbase.h"
#include "platform/vst3/stringconvert.h"

namespace Steinberg
{

namespace
{
// Copying through memcpy avoids the alignment and aliasing trouble of casting a char pointer to T.
template <class T>
T readNative(const char8* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}
template <class T>
void writeNative(char8* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}
int hexDigit(char8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// Each digit shifts the value left by four bits, so "1F" gives 1 and then 31. On failure out holds
// only the digits before the bad one.
bool parseHex(const char8* text, int digits, uint64& out)
{
    out = 0;
    for (int i = 0; i < digits; ++i)
    {
        const int d = hexDigit(text[i]);
        if (d < 0)
            return false;
        out = (out << 4) | uint64(d);
    }
    return true;
}
} // namespace

bool FUID::generate()
{
    std::random_device device;
    std::mt19937_64 engine(device());
    for (int i = 0; i < 16; i += 8)
        writeNative<uint64>(data + i, engine());
    return true;
}

void FUID::toString(char8* string) const
{
    if (!string)
        return;
    // On a little-endian machine the leading bytes 01 02 03 04 print as 04030201, while the last
    // eight keep their order. The uint8 casts stop a byte such as FF from being sign-extended to
    // FFFFFFFF, which would push later digits out of the buffer.
    std::snprintf(string, 33, "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", readNative<uint32>(data),
                  unsigned(readNative<uint16>(data + 4)), unsigned(readNative<uint16>(data + 6)), uint8(data[8]),
                  uint8(data[9]), uint8(data[10]), uint8(data[11]), uint8(data[12]), uint8(data[13]), uint8(data[14]),
                  uint8(data[15]));
}

std::string FUID::toString() const
{
    char8 text[33];
    toString(text);
    return text;
}

std::string FUID::toRegistryString() const
{
    const std::string s = toString();
    return "{" + s.substr(0, 8) + "-" + s.substr(8, 4) + "-" + s.substr(12, 4) + "-" + s.substr(16, 4) + "-" +
           s.substr(20, 12) + "}";
}

bool FUID::fromString(const char8* string)
{
    if (!string || std::strlen(string) != 32)
        return false;
    // Parsing goes into a local buffer so that a bad digit found late cannot leave the id half
    // changed.
    TUID parsed;
    uint64 v = 0;
    if (!parseHex(string, 8, v))
        return false;
    writeNative<uint32>(parsed, uint32(v));
    if (!parseHex(string + 8, 4, v))
        return false;
    writeNative<uint16>(parsed + 4, uint16(v));
    if (!parseHex(string + 12, 4, v))
        return false;
    writeNative<uint16>(parsed + 6, uint16(v));
    for (int i = 0; i < 8; ++i)
    {
        // With i = 0 this reads digits 16 and 17 into byte 8, with i = 7 digits 30 and 31 into
        // byte 15.
        if (!parseHex(string + 16 + 2 * i, 2, v))
            return false;
        parsed[8 + i] = char8(uint8(v));
    }
    std::memcpy(data, parsed, 16);
    return true;
}

PFactoryInfo::PFactoryInfo(const char8* vendorText, const char8* urlText, const char8* emailText, int32 flagBits)
{
    // Has to run before the fields are written, since it clears the entire object.
    std::memset(this, 0, sizeof(PFactoryInfo));
    strncpy8(vendor, vendorText, kNameSize);
    strncpy8(url, urlText, kURLSize);
    strncpy8(email, emailText, kEmailSize);
    flags = flagBits;
}

PClassInfo::PClassInfo(const TUID classId, int32 cardinalityValue, const char8* categoryText, const char8* nameText)
{
    std::memset(this, 0, sizeof(PClassInfo));
    // A null class id leaves cid all zero.
    if (classId)
        std::memcpy(cid, classId, 16);
    cardinality = cardinalityValue;
    strncpy8(category, categoryText, kCategorySize);
    strncpy8(name, nameText, kNameSize);
}

PClassInfo2::PClassInfo2(const TUID classId, int32 cardinalityValue, const char8* categoryText, const char8* nameText,
                         int32 classFlagBits, const char8* subCategoriesText, const char8* vendorText,
                         const char8* versionText, const char8* sdkVersionText)
{
    std::memset(this, 0, sizeof(PClassInfo2));
    if (classId)
        std::memcpy(cid, classId, 16);
    cardinality = cardinalityValue;
    strncpy8(category, categoryText, PClassInfo::kCategorySize);
    strncpy8(name, nameText, PClassInfo::kNameSize);
    classFlags = uint32(classFlagBits);
    strncpy8(subCategories, subCategoriesText, kSubCategoriesSize);
    strncpy8(vendor, vendorText, kVendorSize);
    strncpy8(version, versionText, kVersionSize);
    strncpy8(sdkVersion, sdkVersionText, kVersionSize);
}

void PClassInfoW::fromAscii(const PClassInfo2& ci2)
{
    std::memset(this, 0, sizeof(PClassInfoW));
    std::memcpy(cid, ci2.cid, 16);
    cardinality = ci2.cardinality;
    // category and subCategories stay 8-bit text and are copied whole; the other text fields are
    // converted.
    std::memcpy(category, ci2.category, sizeof(category));
    // strnlen bounds the read to the field, so text that fills it without a terminator does not
    // run into the next member.
    VST3::StringConvert::convert(std::string(ci2.name, strnlen(ci2.name, sizeof(ci2.name))), name,
                                 PClassInfo::kNameSize);
    classFlags = ci2.classFlags;
    std::memcpy(subCategories, ci2.subCategories, sizeof(subCategories));
    VST3::StringConvert::convert(std::string(ci2.vendor, strnlen(ci2.vendor, sizeof(ci2.vendor))), vendor, kVendorSize);
    VST3::StringConvert::convert(std::string(ci2.version, strnlen(ci2.version, sizeof(ci2.version))), version,
                                 kVersionSize);
    VST3::StringConvert::convert(std::string(ci2.sdkVersion, strnlen(ci2.sdkVersion, sizeof(ci2.sdkVersion))),
                                 sdkVersion, kVersionSize);
}

} // namespace Steinberg
