// Module-level interfaces: the plug-in base and the class factory with its
// class-information records.
#pragma once

#include "platform/vst3/funknown.h"

namespace Steinberg
{

class IPluginBase : public FUnknown
{
public:
    // Pairs with terminate. context is the host's object, passed as a bare FUnknown, so the
    // plug-in has to query it for the interface it wants, such as IHostApplication.
    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
    virtual tresult PLUGIN_API terminate() = 0;
    static constexpr FUID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};

protected:
    ~IPluginBase() = default;
};

struct PFactoryInfo
{
    // Single bits that can be combined in PFactoryInfo::flags. Bit 2 is not used here, so the
    // values cannot be renumbered as a plain sequence without changing what hosts read.
    enum FactoryFlags
    {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    // These sizes fix the memory layout shared between host and module, both of which compile
    // their own copy of the record. Each includes the terminating zero, so a vendor name has room
    // for 63 bytes.
    enum
    {
        kURLSize = 256,
        kEmailSize = 128,
        kNameSize = 64
    };

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;

    // Clearing the whole object by bytes works because the members are plain arrays and integers.
    // A member with its own constructor, such as a std::string, would be destroyed by it.
    PFactoryInfo() { std::memset(this, 0, sizeof(PFactoryInfo)); }
    PFactoryInfo(const char8* vendorText, const char8* urlText, const char8* emailText, int32 flagBits);
};

struct PClassInfo
{
    enum ClassCardinality
    {
        // The largest int32, used as a cardinality that sets no practical limit on instances.
        kManyInstances = 0x7FFFFFFF
    };
    enum
    {
        kCategorySize = 32,
        kNameSize = 64
    };

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];

    PClassInfo() { std::memset(this, 0, sizeof(PClassInfo)); }
    PClassInfo(const TUID classId, int32 cardinalityValue, const char8* categoryText, const char8* nameText);
};

// Repeats the members of PClassInfo in the same order and appends to them, rather than deriving
// from it. The array sizes of the shared members are taken from PClassInfo so that the two cannot
// drift apart.
struct PClassInfo2
{
    enum
    {
        kVendorSize = 64,
        kVersionSize = 64,
        kSubCategoriesSize = 128
    };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];

    PClassInfo2() { std::memset(this, 0, sizeof(PClassInfo2)); }
    PClassInfo2(const TUID classId, int32 cardinalityValue, const char8* categoryText, const char8* nameText,
                int32 classFlagBits, const char8* subCategoriesText, const char8* vendorText, const char8* versionText,
                const char8* sdkVersionText);
};

struct PClassInfoW
{
    enum
    {
        kVendorSize = 64,
        kVersionSize = 64,
        kSubCategoriesSize = 128
    };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    // Counted in 16-bit units, so this array takes 128 bytes where the 8-bit name takes 64.
    // category and subCategories stay 8-bit in this record too.
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char16 vendor[kVendorSize];
    char16 version[kVersionSize];
    char16 sdkVersion[kVersionSize];

    PClassInfoW() { std::memset(this, 0, sizeof(PClassInfoW)); }
    // The 16-bit texts are converted from the 8-bit record (UTF-8).
    void fromAscii(const PClassInfo2& ci2);
};

class IPluginFactory : public FUnknown
{
public:
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 PLUGIN_API countClasses() = 0;
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // Although typed as strings, cid and _iid carry the 16 raw bytes of an identifier. They may
    // contain zero bytes, so they must be compared by length and not with string functions.
    virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString _iid, void** obj) = 0;
    static constexpr FUID iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};

protected:
    ~IPluginFactory() = default;
};

// Each newer factory derives from the one before and adds its functions at the end, which keeps
// the earlier function table intact for hosts that know just the older interface. Reordering or
// inserting functions would break that.
class IPluginFactory2 : public IPluginFactory
{
public:
    virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;
    static constexpr FUID iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2
{
public:
    virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    // Gives the factory a context before any class is created from it, apart from the one each
    // object receives in initialize.
    virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;
    static constexpr FUID iid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};

protected:
    ~IPluginFactory3() = default;
};

// The function a module exports as "GetPluginFactory".
using GetFactoryProc = IPluginFactory* (*)();

} // namespace Steinberg
