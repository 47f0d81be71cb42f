// The component framework under the AAX interfaces: reference-counted objects
// that answer interface queries by four-character interface ids, the entry
// point types of a plug-in module, and the count of a module's live objects
// that decides whether it may be unloaded.
#pragma once

#include "platform/aax/AAX.h"

#include <atomic>
#include <cstdint>

using ACFRESULT = std::int32_t;
using acfIID = AAX_CTypeID;
using acfCLSID = AAX_CTypeID;
using acfUInt32 = std::uint32_t;
using acfUInt64 = std::uint64_t;

enum : ACFRESULT
{
    ACF_OK = 0,
    ACF_E_NOINTERFACE = -1,
    ACF_E_UNEXPECTED = -2,
    ACF_E_INVALIDARG = -3,
};

// Interface ids of this layer.
constexpr acfIID IID_IACFUnknown = AAX_FourCC("Unkn");
constexpr acfIID IID_IAAXHostServices = AAX_FourCC("AXhs");
constexpr acfIID IID_IAAXCollection = AAX_FourCC("AXcl");
constexpr acfIID IID_IAAXEffectParameters = AAX_FourCC("AXep");
constexpr acfIID IID_IAAXEffectGUI = AAX_FourCC("AXeg");

class IACFUnknown
{
public:
    virtual ACFRESULT QueryInterface(acfIID inIID, void** outInterface) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IACFUnknown() = default;
};

// What a plug-in module hands back from registration (the collection), and its
// components (none in the shell).
class IACFPluginDefinition : public IACFUnknown
{
};
class IACFComponentDefinition : public IACFUnknown
{
};

// The number of this module's framework objects alive right now.
std::int32_t ACFGetLiveObjectCount();

// Reference counting and the live-object count for the objects a plug-in module
// hands to its host. An object starts with one reference (the creator's) and
// deletes itself when the last one goes. The count holds the objects that keep
// the module in use (effect parameters and GUIs); the description a host keeps
// after registration is made uncounted.
class CACFUnknown
{
public:
    explicit CACFUnknown(bool inCounted = true);
    CACFUnknown(const CACFUnknown&) = delete;
    CACFUnknown& operator=(const CACFUnknown&) = delete;

    std::uint32_t InternalAddRef();
    std::uint32_t InternalRelease();

protected:
    virtual ~CACFUnknown();

private:
    std::atomic<std::uint32_t> mRefCount{1};
    const bool mCounted;
};

// The three framework methods of a class built on CACFUnknown, answering
// IACFUnknown and the given interface id with the given base.
#define AAX_DECLARE_ACF_UNKNOWN(inInterfaceID, inInterface)                                                            \
    ACFRESULT QueryInterface(acfIID inIID, void** outInterface) override                                               \
    {                                                                                                                  \
        if (outInterface == nullptr)                                                                                   \
            return ACF_E_INVALIDARG;                                                                                   \
        if (inIID == IID_IACFUnknown || inIID == (inInterfaceID))                                                      \
        {                                                                                                              \
            *outInterface = static_cast<inInterface*>(this);                                                           \
            InternalAddRef();                                                                                          \
            return ACF_OK;                                                                                             \
        }                                                                                                              \
        *outInterface = nullptr;                                                                                       \
        return ACF_E_NOINTERFACE;                                                                                      \
    }                                                                                                                  \
    std::uint32_t AddRef() override                                                                                    \
    {                                                                                                                  \
        return InternalAddRef();                                                                                       \
    }                                                                                                                  \
    std::uint32_t Release() override                                                                                   \
    {                                                                                                                  \
        return InternalRelease();                                                                                      \
    }

// The entry points a plug-in module exports (C linkage).
extern "C"
{
    using ACFRegisterPluginProc = ACFRESULT (*)(IACFUnknown* inHost, IACFPluginDefinition** outDefinition);
    using ACFRegisterComponentProc = ACFRESULT (*)(IACFUnknown* inHost, acfUInt32 inIndex,
                                                   IACFComponentDefinition** outDefinition);
    using ACFGetClassFactoryProc = ACFRESULT (*)(IACFUnknown* inHost, acfCLSID inClassID, acfIID inIID,
                                                 void** outFactory);
    using ACFCanUnloadNowProc = ACFRESULT (*)(IACFUnknown* inHost);
    using ACFStartupProc = ACFRESULT (*)(IACFUnknown* inHost);
    using ACFShutdownProc = ACFRESULT (*)(IACFUnknown* inHost);
    using ACFGetSDKVersionProc = ACFRESULT (*)(acfUInt64* outVersion);
}
