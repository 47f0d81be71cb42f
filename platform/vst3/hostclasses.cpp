/*
 * Supplies the objects a host uses to exchange messages with plug-ins: a typed attribute list, a
 * message that owns such a list, and an application object that names the host and creates both.
 * Each attribute id holds one value of one type, and a getter answers kResultFalse unless the
 * stored type matches. Objects from createInstance belong to the caller, who has to release them.
 */
#include "platform/vst3/hostclasses.h"

#include <algorithm>

#include "platform/vst3/stringconvert.h"

namespace Steinberg
{
namespace Vst
{

tresult PLUGIN_API HostAttributeList::setInt(AttrID id, int64 value)
{
    if (!id)
        return kInvalidArgument;
    // Replaces whatever the id held, even a value of another type: after setInt and then setFloat
    // on one id, getInt answers kResultFalse.
    values[id] = value;
    return kResultOk;
}

tresult PLUGIN_API HostAttributeList::getInt(AttrID id, int64& value)
{
    if (!id)
        return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<int64>(it->second))
        return kResultFalse;
    value = std::get<int64>(it->second);
    return kResultOk;
}

tresult PLUGIN_API HostAttributeList::setFloat(AttrID id, double value)
{
    if (!id)
        return kInvalidArgument;
    values[id] = value;
    return kResultOk;
}

tresult PLUGIN_API HostAttributeList::getFloat(AttrID id, double& value)
{
    if (!id)
        return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<double>(it->second))
        return kResultFalse;
    value = std::get<double>(it->second);
    return kResultOk;
}

tresult PLUGIN_API HostAttributeList::setString(AttrID id, const TChar* string)
{
    if (!id || !string)
        return kInvalidArgument;
    values[id] = std::u16string(string);
    return kResultOk;
}

tresult PLUGIN_API HostAttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes)
{
    if (!id || !string || sizeInBytes < sizeof(TChar))
        return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<std::u16string>(it->second))
        return kResultFalse;
    // The size is in bytes but the copy counts characters: 256 bytes give room for 128, and an odd
    // last byte is ignored.
    strncpy16(string, std::get<std::u16string>(it->second).c_str(), int32(sizeInBytes / sizeof(TChar)));
    return kResultOk;
}

tresult PLUGIN_API HostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes)
{
    // Null data is accepted with size zero and stores an empty block.
    if (!id || (!data && sizeInBytes > 0))
        return kInvalidArgument;
    const auto* bytes = static_cast<const uint8*>(data);
    values[id] = std::vector<uint8>(bytes, bytes + sizeInBytes);
    return kResultOk;
}

tresult PLUGIN_API HostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes)
{
    if (!id)
        return kInvalidArgument;
    const auto it = values.find(id);
    if (it == values.end() || !std::holds_alternative<std::vector<uint8>>(it->second))
        return kResultFalse;
    const auto& bytes = std::get<std::vector<uint8>>(it->second);
    // Hands out the stored bytes without copying, so the pointer lasts until the id is set again
    // or the list is destroyed.
    data = bytes.data();
    sizeInBytes = uint32(bytes.size());
    return kResultOk;
}

// owned adopts the reference the new list starts with; adding another would keep the list alive
// after the message is gone.
HostMessage::HostMessage() : attributes(owned(new HostAttributeList)) {}
HostMessage::~HostMessage() = default;

HostApplication::HostApplication(const std::string& name) : hostName(name) {}

tresult PLUGIN_API HostApplication::getName(String128 name)
{
    if (!name)
        return kInvalidArgument;
    VST3::StringConvert::convert(hostName, name, 128);
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance(TUID cid, TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !_iid)
        return kInvalidArgument;
    // Both ids have to name the same interface; asking for a message through another interface id,
    // FUnknown included, gives kResultFalse and a null obj.
    if (FUnknownPrivate::iidEqual(cid, IMessage::iid) && FUnknownPrivate::iidEqual(_iid, IMessage::iid))
    {
        *obj = static_cast<IMessage*>(new HostMessage);
        return kResultTrue;
    }
    if (FUnknownPrivate::iidEqual(cid, IAttributeList::iid) && FUnknownPrivate::iidEqual(_iid, IAttributeList::iid))
    {
        *obj = static_cast<IAttributeList*>(new HostAttributeList);
        return kResultTrue;
    }
    return kResultFalse;
}

} // namespace Vst
} // namespace Steinberg
