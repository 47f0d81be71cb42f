// The module's entry points: the VST 3 class factory with the audio module
// class and the compatibility class, the VST 2 entry, and the module entry and
// exit functions that hosts on Linux call.
#include "controller/gui/KYVController.h"

#include "Params/ParameterDescriptors.h"
#include "Params/ProcessorDescriptors.h"
#include "Performance/PerformanceManagerImpl.h"
#include "Preset/IPresetParamWrapper.h"
#include "VST3/NksVst2Wrapper.h"
#include "VST3/PluginCompatibility.h"
#include "basictools/Log.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"
#include "platform/vst2/vst2wrapper.h"
#include "platform/vst3/pluginfactory.h"

#include <atomic>
#include <cstring>

#define KYV_EXPORT extern "C" __attribute__((visibility("default")))

using namespace Steinberg;

namespace
{

constexpr const char* kProductName = "KYV V";
constexpr const char* kVendor = "Vorlake";
// The one version of the build: the about box and saved presets show it too.
constexpr const char* kVersion = Vorlake::JuceVorlakeLib::kProductVersionText;
constexpr const char* kSdkVersion = "VST 3.7.5";
constexpr const char* kSubCategories = "Instrument|Synth";
constexpr const char* kAudioModuleCategory = "Audio Module Class";
constexpr const char* kCompatibilityCategory = "Plugin Compatibility Class";

// "lroVVASIKyv1Proc" as 16 bytes.
constexpr TUID kAudioModuleClassId = {'l', 'r', 'o', 'V', 'V', 'A', 'S', 'I', 'K', 'y', 'v', '1', 'P', 'r', 'o', 'c'};
constexpr unsigned char kCompatibilityClassBytes[16] = {0x6A, 0x4B, 0xFD, 0x4A, 0xD7, 0x35, 0x40, 0xC2,
                                                        0xA5, 0xC3, 0x14, 0x14, 0xFB, 0x7D, 0x15, 0xE6};
// The VST 2 unique id "Kyv1", first character in the most significant byte.
constexpr VstInt32 kVst2UniqueId = ('K' << 24) | ('y' << 16) | ('v' << 8) | '1';

std::atomic<int> sModuleCounter{0};

// When the module is loaded (its process attach), before any host call, it
// keeps its own handle and the folder of its file: the resources, the logs
// and the libraries beside it are found from there.
struct ModuleAttach
{
    ModuleAttach() { Vorlake::RememberCurrentModule(); }
} sModuleAttach;

// The module's process-wide registries (the instruments' descriptor sets, the
// engine processors they declare, the resource folders, the descriptions read
// and the toolkit's users) go when the host unloads the module, so that a host
// loading and unloading it again and again loses no memory. No instance exists
// any more at that point, unless a host still holds one at process exit.
struct ModuleRegistries
{
    ~ModuleRegistries()
    {
        Vorlake::WrapperLib::InstrumentParamDescArray::DestroyInstance();
        Vorlake::WrapperLib::ProcessorDescriptors::DestroyInstance();
        Vorlake::Resources::DestroyInstance();
        if (Vorlake::WrapperLib::BaseController::GetLiveControllerCount() == 0)
        {
            Vorlake::MultiThreadLoader::ReleaseRegistry();
            Vorlake::WrapperLib::BaseController::ReleaseJuceRegistry();
            Vorlake::JuceVorlakeLib::Performance::PerformanceManagerImpl::ReleaseSamplingThread();
        }
    }
} sModuleRegistries;

class KyvPluginFactory;
KyvPluginFactory* sFactory = nullptr;

class KyvPluginFactory : public CPluginFactory
{
public:
    using CPluginFactory::CPluginFactory;
    ~KyvPluginFactory() override { sFactory = nullptr; }
};

// One class record: the class id and category given, every other field the product's.
PClassInfo2 MakeClassInfo(const TUID inClassId, const char* inCategory)
{
    return PClassInfo2(inClassId, PClassInfo::kManyInstances, inCategory, kProductName, 0, kSubCategories, "", kVersion,
                       kSdkVersion);
}

const PClassInfo2& AudioModuleClassInfo()
{
    static const PClassInfo2 info = MakeClassInfo(kAudioModuleClassId, kAudioModuleCategory);
    return info;
}

const PClassInfo2& CompatibilityClassInfo()
{
    static const PClassInfo2 info = [] {
        TUID id;
        std::memcpy(id, kCompatibilityClassBytes, 16);
        return MakeClassInfo(id, kCompatibilityCategory);
    }();
    return info;
}

FUnknown* CreateCompatibility(void*)
{
    try
    {
        auto* object = new Vorlake::WrapperLib::PluginCompatibility(
            FUID(kAudioModuleClassId), Vst::convertVST2UID_To_FUID(kVst2UniqueId, kProductName, false));
        return static_cast<IPluginCompatibility*>(object);
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

KYV_EXPORT IPluginFactory* GetPluginFactory()
{
    try
    {
        if (sFactory != nullptr)
        {
            sFactory->addRef();
            return sFactory;
        }
        auto* factory = new KyvPluginFactory(PFactoryInfo(kVendor, "https://www.vorlake.invalid",
                                                          "mailto:support@vorlake.invalid", PFactoryInfo::kUnicode));
        sFactory = factory;
        factory->registerClass(&AudioModuleClassInfo(), &Vorlake::KYV::KYVController::CreateInstance);
        factory->registerClass(&CompatibilityClassInfo(), &CreateCompatibility);
        return factory;
    }
    catch (...)
    {
        return nullptr;
    }
}

KYV_EXPORT bool InitDll()
{
    ++sModuleCounter;
    return true;
}

KYV_EXPORT bool ExitDll()
{
    return --sModuleCounter >= 0;
}

KYV_EXPORT bool ModuleEntry(void*)
{
    return InitDll();
}

KYV_EXPORT bool ModuleExit()
{
    return ExitDll();
}

KYV_EXPORT AEffect* VSTPluginMain(audioMasterCallback inHost)
{
    try
    {
        if (inHost == nullptr || inHost(nullptr, 1, 0, 0, nullptr, 0.f) == 0)
            return nullptr;
        IPluginFactory* factory = GetPluginFactory();
        if (factory == nullptr)
            return nullptr;
        AudioEffect* effect =
            Vorlake::WrapperLib::NksVst2Wrapper::create(factory, kAudioModuleClassId, kVst2UniqueId, inHost);
        factory->release();
        return effect != nullptr ? effect->getAeffect() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

KYV_EXPORT AEffect* MAIN(audioMasterCallback inHost)
{
    return VSTPluginMain(inHost);
}
