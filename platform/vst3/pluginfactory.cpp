/*
 * Keeps a table of registered classes and answers a host's questions about them from it. The
 * registerClass overloads turn any record they are given into an 8-bit and a 16-bit form and store
 * both, so the getClassInfo family only checks the index and copies. createInstance looks a class
 * up by its 16-byte id, runs the stored create function and passes on the interface asked for.
 * Classes have to be registered before a host counts or creates them, and indexes follow the order
 * of registration.
 */
#include "platform/vst3/pluginfactory.h"

#include "platform/vst3/stringconvert.h"

namespace Steinberg
{

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}
CPluginFactory::~CPluginFactory() = default;

// Copies the fields that PClassInfo shares with PClassInfo2 into a local record and leaves the
// storing to the PClassInfo2 overload. The local may die on return because that overload copies it
// into the table.
bool CPluginFactory::registerClass(const PClassInfo* info, FactoryCreateFunction createFunc, void* context)
{
    if (!info || !createFunc)
        return false;
    PClassInfo2 info2;
    std::memcpy(info2.cid, info->cid, 16);
    info2.cardinality = info->cardinality;
    std::memcpy(info2.category, info->category, sizeof info2.category);
    std::memcpy(info2.name, info->name, sizeof info2.name);
    return registerClass(&info2, createFunc, context);
}

// Builds the 16-bit record once, here, so that later queries need no conversion. No check is made
// for an id that is already in the table: a second entry with the same id is listed and counted,
// but createInstance stops at the first. The context pointer is stored as it is, so what it points
// to must live as long as the class can be created.
bool CPluginFactory::registerClass(const PClassInfo2* info, FactoryCreateFunction createFunc, void* context)
{
    if (!info || !createFunc)
        return false;
    ClassEntry entry;
    entry.info8 = *info;
    entry.info16.fromAscii(*info);
    entry.createFunc = createFunc;
    entry.context = context;
    classes.push_back(entry);
    return true;
}

// Goes the other way: the 16-bit record is taken whole and the 8-bit one derived from it.
bool CPluginFactory::registerClass(const PClassInfoW* info, FactoryCreateFunction createFunc, void* context)
{
    if (!info || !createFunc)
        return false;
    ClassEntry entry;
    entry.info16 = *info;
    std::memcpy(entry.info8.cid, info->cid, 16);
    entry.info8.cardinality = info->cardinality;
    // Category and subCategories are 8-bit text in both records, so they are copied as bytes;
    // name, vendor, version and sdkVersion are 16-bit here and have to be converted.
    std::memcpy(entry.info8.category, info->category, sizeof entry.info8.category);
    strncpy8(entry.info8.name, VST3::StringConvert::convert(info->name, PClassInfo::kNameSize).c_str(),
             PClassInfo::kNameSize);
    entry.info8.classFlags = info->classFlags;
    std::memcpy(entry.info8.subCategories, info->subCategories, sizeof entry.info8.subCategories);
    strncpy8(entry.info8.vendor, VST3::StringConvert::convert(info->vendor, PClassInfoW::kVendorSize).c_str(),
             PClassInfo2::kVendorSize);
    strncpy8(entry.info8.version, VST3::StringConvert::convert(info->version, PClassInfoW::kVersionSize).c_str(),
             PClassInfo2::kVersionSize);
    strncpy8(entry.info8.sdkVersion, VST3::StringConvert::convert(info->sdkVersion, PClassInfoW::kVersionSize).c_str(),
             PClassInfo2::kVersionSize);
    entry.createFunc = createFunc;
    entry.context = context;
    classes.push_back(entry);
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    // Comparing info8 is enough, since the overloads fill its cid whichever record they were
    // given.
    for (const auto& entry : classes)
        if (FUnknownPrivate::iidEqual(entry.info8.cid, cid.getBytes()))
            return true;
    return false;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    // Valid indexes run from 0 to size - 1, so an empty table rejects every index.
    if (!info || index < 0 || index >= int32(classes.size()))
        return kInvalidArgument;
    const PClassInfo2& src = classes[size_t(index)].info8;
    std::memcpy(info->cid, src.cid, 16);
    info->cardinality = src.cardinality;
    std::memcpy(info->category, src.category, sizeof info->category);
    std::memcpy(info->name, src.name, sizeof info->name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info || index < 0 || index >= int32(classes.size()))
        return kInvalidArgument;
    *info = classes[size_t(index)].info8;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info || index < 0 || index >= int32(classes.size()))
        return kInvalidArgument;
    *info = classes[size_t(index)].info16;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
    // Checked apart from the other arguments so that *obj can be set to null before any later
    // failure returns.
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !_iid)
        return kInvalidArgument;
    for (const auto& entry : classes)
    {
        if (!FUnknownPrivate::iidEqual(entry.info8.cid, cid))
            continue;
        // The first entry with this id decides the outcome; if it fails, no later duplicate is
        // tried.
        FUnknown* instance = entry.createFunc(entry.context);
        if (!instance)
            return kOutOfMemory;
        // A successful query adds a reference of its own. The count goes from 1 after creation to
        // 2 here and back to 1 after release, which leaves the caller as sole holder. If the query
        // fails, the same release drops the last reference.
        const tresult result = instance->queryInterface(_iid, obj);
        instance->release();
        if (result != kResultOk || !*obj)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
    // The smart pointer holds a reference to the context until another one, or null, is set or the
    // factory is destroyed.
    hostContext = context;
    return kResultOk;
}

} // namespace Steinberg
