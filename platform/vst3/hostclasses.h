// Host-side objects a host hands to plug-ins: the host application context,
// messages and attribute lists.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ivsthostapplication.h"
#include "platform/vst3/ivstmessage.h"

namespace Steinberg
{
namespace Vst
{

class HostAttributeList : public FObject, public IAttributeList
{
public:
    tresult PLUGIN_API setInt(AttrID id, int64 value) override;
    tresult PLUGIN_API getInt(AttrID id, int64& value) override;
    tresult PLUGIN_API setFloat(AttrID id, double value) override;
    tresult PLUGIN_API getFloat(AttrID id, double& value) override;
    tresult PLUGIN_API setString(AttrID id, const TChar* string) override;
    // Copies at most sizeInBytes bytes, always terminated.
    tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
    tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
    tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

    DEFINE_INTERFACES
    DEF_INTERFACE(IAttributeList)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    using Value = std::variant<int64, double, std::u16string, std::vector<uint8>>;
    std::map<std::string, Value> values;
};

class HostMessage : public FObject, public IMessage
{
public:
    HostMessage();
    ~HostMessage() override;

    FIDString PLUGIN_API getMessageID() override { return messageId.c_str(); }
    void PLUGIN_API setMessageID(FIDString id) override { messageId = id ? id : ""; }
    IAttributeList* PLUGIN_API getAttributes() override { return attributes; }

    DEFINE_INTERFACES
    DEF_INTERFACE(IMessage)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::string messageId;
    IPtr<HostAttributeList> attributes;
};

// The context a host passes to initialize: its name and the objects it can make
// for plug-ins (messages and attribute lists).
class HostApplication : public FObject, public IHostApplication
{
public:
    explicit HostApplication(const std::string& name = "KYV Host");

    tresult PLUGIN_API getName(String128 name) override;
    tresult PLUGIN_API createInstance(TUID cid, TUID _iid, void** obj) override;

    DEFINE_INTERFACES
    DEF_INTERFACE(IHostApplication)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    std::string hostName;
};

} // namespace Vst
} // namespace Steinberg
