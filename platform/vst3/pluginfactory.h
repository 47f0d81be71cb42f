// A class factory for plug-in modules: registered classes with their 8-bit and
// 16-bit information records and their create functions.
#pragma once

#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ipluginbase.h"

namespace Steinberg
{

// Create function: returns a new object carrying one reference, or null.
using FactoryCreateFunction = FUnknown* (*)(void* context);

class CPluginFactory : public FObject, public IPluginFactory3
{
public:
    explicit CPluginFactory(const PFactoryInfo& info);
    ~CPluginFactory() override;

    bool registerClass(const PClassInfo* info, FactoryCreateFunction createFunc, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, FactoryCreateFunction createFunc, void* context = nullptr);
    bool registerClass(const PClassInfoW* info, FactoryCreateFunction createFunc, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses() { classes.clear(); }
    FUnknown* getHostContext() const { return hostContext; }

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override { return int32(classes.size()); }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    // Creates the object and hands out the asked interface of it; an object that
    // does not offer that interface is released again (kNoInterface).
    tresult PLUGIN_API createInstance(FIDString cid, FIDString _iid, void** obj) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult PLUGIN_API setHostContext(FUnknown* context) override;

    DEFINE_INTERFACES
    DEF_INTERFACE(IPluginFactory)
    DEF_INTERFACE(IPluginFactory2)
    DEF_INTERFACE(IPluginFactory3)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    struct ClassEntry
    {
        PClassInfo2 info8;
        PClassInfoW info16;
        FactoryCreateFunction createFunc;
        void* context;
    };
    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    IPtr<FUnknown> hostContext;
};

} // namespace Steinberg
