// The built bundle loaded the way hosts load it: factory, entry points, the
// compatibility object, units and program lists, and repeated lifecycles.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"
#include "platform/host/Renderer.h"
#include "platform/vst2/aeffect.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/stringconvert.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

std::string Utf8(const TChar* inText)
{
    return VST3::StringConvert::convert(inText);
}

class ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        controllertest::KeepModuleLoaded();
    }
};

TEST_F(ModuleTest, FactoryIsSharedAndCountsReferences)
{
    kyvhost::PluginModule module(KYV_BUNDLE);
    using GetFactory = IPluginFactory* (*)();
    auto get = reinterpret_cast<GetFactory>(module.symbol("GetPluginFactory"));
    ASSERT_NE(get, nullptr);
    // The count a fresh reference gives, less that reference.
    const auto references = [](IPluginFactory* inFactory) {
        const uint32 count = inFactory->addRef() - 1;
        inFactory->release();
        return count;
    };
    IPluginFactory* first = get();
    const uint32 afterFirst = references(first);
    IPluginFactory* second = get();
    EXPECT_EQ(first, module.factory());
    EXPECT_EQ(second, first);
    EXPECT_EQ(references(second), afterFirst + 1) << "a later call adds one reference";
    second->release();
    first->release();

    PFactoryInfo info;
    ASSERT_EQ(module.factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Vorlake");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(std::string(info.email).rfind("mailto:", 0), 0u) << info.email;

    // The two classes in their order, every field but id and category shared,
    // the same in the 16-bit records.
    const auto classes = kyvhost::listClasses(module);
    ASSERT_EQ(classes.size(), 2u);
    const unsigned char compatibilityId[16] = {0x6A, 0x4B, 0xFD, 0x4A, 0xD7, 0x35, 0x40, 0xC2,
                                               0xA5, 0xC3, 0x14, 0x14, 0xFB, 0x7D, 0x15, 0xE6};
    EXPECT_EQ(std::memcmp(classes[0].cid.getBytes(), "lroVVASIKyv1Proc", 16), 0);
    EXPECT_EQ(std::memcmp(classes[1].cid.getBytes(), compatibilityId, 16), 0);
    EXPECT_EQ(classes[0].category, "Audio Module Class");
    EXPECT_EQ(classes[1].category, "Plugin Compatibility Class");
    ASSERT_NE(module.factory3(), nullptr);
    for (int32 i = 0; i < 2; ++i)
    {
        const kyvhost::ClassDescription& c = classes[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.name, "KYV V") << i;
        EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances) << i;
        EXPECT_EQ(c.classFlags, 0u) << i;
        EXPECT_EQ(c.subCategories, "Instrument|Synth") << i;
        EXPECT_EQ(c.vendor, "") << i;
        EXPECT_EQ(c.version, "1.13.4.6366") << i;
        EXPECT_EQ(c.sdkVersion, "VST 3.7.5") << i;
        PClassInfoW wide;
        ASSERT_EQ(module.factory3()->getClassInfoUnicode(i, &wide), kResultOk) << i;
        EXPECT_EQ(Utf8(wide.name), "KYV V") << i;
        EXPECT_STREQ(wide.subCategories, "Instrument|Synth") << i;
        EXPECT_EQ(Utf8(wide.version), "1.13.4.6366") << i;
    }

    for (const char* name : {"InitDll", "ExitDll", "ModuleEntry", "ModuleExit", "VSTPluginMain", "MAIN"})
        EXPECT_NE(module.symbol(name), nullptr) << name;
    using InitProc = bool (*)();
    auto initDll = reinterpret_cast<InitProc>(module.symbol("InitDll"));
    auto exitDll = reinterpret_cast<InitProc>(module.symbol("ExitDll"));
    EXPECT_TRUE(initDll());
    EXPECT_TRUE(exitDll());
}

TEST_F(ModuleTest, CompatibilityObjectNamesTheReplacedPlugin)
{
    kyvhost::PluginModule module(KYV_BUNDLE);
    const auto classes = kyvhost::listClasses(module);
    ASSERT_EQ(classes.size(), 2u);
    ASSERT_EQ(classes[1].category, "Plugin Compatibility Class");

    void* object = nullptr;
    ASSERT_EQ(module.factory()->createInstance(classes[1].cid.getBytes(), IPluginCompatibility::iid, &object),
              kResultOk);
    auto* compatibility = static_cast<IPluginCompatibility*>(object);
    EXPECT_EQ(compatibility->getCompatibilityJSON(nullptr), kResultFalse);

    auto stream = owned(new MemoryStream());
    ASSERT_EQ(compatibility->getCompatibilityJSON(stream), kResultOk);
    std::string text(static_cast<const char*>(stream->getData()), static_cast<std::size_t>(stream->getSize()));
    // New: the audio module class "lroVVASIKyv1Proc"; Old: "VST" + "Kyv1" + "kyv v" padded with zeros.
    EXPECT_EQ(text, "[{\"New\": \"566F726C415649534B79763150726F63\",\"Old\": "
                    "[\"565354"
                    "4B797631"
                    "6B7976207600000000\"],},]");
    compatibility->release();
}

TEST_F(ModuleTest, Vst2EntryRefusesAHostWithoutVersion)
{
    kyvhost::PluginModule module(KYV_BUNDLE);
    using Main = AEffect* (*)(audioMasterCallback);
    auto vstMain = reinterpret_cast<Main>(module.symbol("VSTPluginMain"));
    auto alias = reinterpret_cast<Main>(module.symbol("MAIN"));
    ASSERT_NE(vstMain, nullptr);
    const audioMasterCallback silentHost = [](AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
        return 0;
    };
    EXPECT_EQ(vstMain(silentHost), nullptr);
    EXPECT_EQ(alias(silentHost), nullptr);
    EXPECT_EQ(vstMain(nullptr), nullptr);
}

TEST_F(ModuleTest, ProgramChangeUnitsAndParameterGroups)
{
    kyvhost::PluginModule module(KYV_BUNDLE);
    kyvhost::PluginInstance instance(module);
    FUnknownPtr<IUnitInfo> units(instance.controller());
    ASSERT_TRUE(units);

    UnitInfo root{};
    ASSERT_EQ(units->getUnitInfo(0, root), kResultOk);
    EXPECT_EQ(root.id, kRootUnitId);
    EXPECT_EQ(Utf8(root.name), "Root");

    ASSERT_EQ(units->getProgramListCount(), 16);
    for (int32 channel = 1; channel <= 16; ++channel)
    {
        UnitInfo unit{};
        ASSERT_EQ(units->getUnitInfo(channel, unit), kResultOk);
        EXPECT_EQ(unit.id, channel);
        EXPECT_EQ(unit.parentUnitId, kRootUnitId);
        EXPECT_EQ(Utf8(unit.name), "Program Ch" + std::to_string(channel));
        EXPECT_EQ(unit.programListId, channel - 1);

        ProgramListInfo list{};
        ASSERT_EQ(units->getProgramListInfo(channel - 1, list), kResultOk);
        EXPECT_EQ(Utf8(list.name), "ProgramList Ch" + std::to_string(channel));
        EXPECT_EQ(list.programCount, 128);
    }
    String128 name{};
    ASSERT_EQ(units->getProgramName(15, 127, name), kResultOk);
    EXPECT_EQ(Utf8(name), "ProgramChange 128");

    // Group units follow from 17, each under the root or under its group.
    ASSERT_GT(units->getUnitCount(), 17);
    UnitInfo group{};
    ASSERT_EQ(units->getUnitInfo(17, group), kResultOk);
    EXPECT_EQ(group.id, 17);
    EXPECT_EQ(group.parentUnitId, kRootUnitId);

    // Every host parameter sits in a unit that exists.
    std::set<UnitID> ids;
    for (int32 i = 0; i < units->getUnitCount(); ++i)
    {
        UnitInfo unit{};
        ASSERT_EQ(units->getUnitInfo(i, unit), kResultOk);
        ids.insert(unit.id);
    }
    for (const auto& param : instance.parameters())
        EXPECT_EQ(ids.count(param.unitId), 1u) << param.title;
    // The groups are the NKS pages: the MIDI controller helpers, which no
    // page shows, are in no group and stay at the root.
    int helpers = 0;
    for (const auto& param : instance.parameters())
        if (param.title.rfind("MIDI CC helper", 0) == 0 || param.title.rfind("MPE_", 0) == 0)
        {
            ++helpers;
            EXPECT_EQ(param.unitId, kRootUnitId) << param.title;
        }
    EXPECT_GT(helpers, 0);

    struct BusCase
    {
        MediaType type;
        BusDirection dir;
        int32 bus;
        int32 channel;
        tresult result;
        UnitID unit;
    };
    for (const BusCase& c :
         {BusCase{kEvent, kInput, 0, 0, kResultOk, 1}, BusCase{kEvent, kInput, 0, 15, kResultOk, 16},
          BusCase{kEvent, kInput, 0, 16, kResultFalse, -99}, BusCase{kEvent, kInput, 1, 0, kResultFalse, -99},
          BusCase{kAudio, kOutput, 0, 0, kResultFalse, -99}})
    {
        UnitID unit = -99;
        EXPECT_EQ(units->getUnitByBus(c.type, c.dir, c.bus, c.channel, unit), c.result) << c.channel;
        EXPECT_EQ(unit, c.unit) << c.channel;
    }
}

// Hosts see normalised values only: every parameter's value and default lie in
// 0..1, the MIDI controller helpers' "no value yet" mark included.
TEST_F(ModuleTest, EveryParameterValueAndDefaultIsNormalised)
{
    kyvhost::PluginModule module(KYV_BUNDLE);
    kyvhost::PluginInstance instance(module);
    std::vector<std::string> outside;
    const auto params = instance.parameters();
    ASSERT_GT(params.size(), 2080u);
    for (const auto& param : params)
    {
        const double value = instance.controller()->getParamNormalized(param.id);
        for (const auto& [what, number] : {std::pair{"default", param.defaultNormalized}, std::pair{"value", value}})
            if (!(number >= 0.0 && number <= 1.0))
                outside.push_back(param.title + " " + what + " " + std::to_string(number));
    }
    EXPECT_TRUE(outside.empty()) << outside.size() << " outside 0..1, first: " << outside.front();
}

// A host whose instance is released by the process exit, after the module's
// own static objects are gone: the process ends cleanly (under ASan: no use
// after free), whether the module is then unloaded or stays.
TEST(ModuleExit, AnInstanceReleasedFromAStaticDestructorEndsCleanly)
{
    controllertest::IsolatedHome();
    const std::string folder = hosttest::tempDir();
    for (const char* mode : {"instance", "module", "active"})
    {
        SCOPED_TRACE(mode);
        std::string command = "env";
        for (const std::string& setting : controllertest::HostEnvironment())
            command += " '" + setting + "'";
        command += std::string(" '") + KYV_EXIT_RELEASE_HOST + "' '" + KYV_BUNDLE + "' " + mode + " 2>'" + folder +
                   "/err.txt'";
        const int status = std::system(command.c_str());
        std::ifstream file(folder + "/err.txt");
        const std::string err((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        EXPECT_NE(err.find("released at exit"), std::string::npos) << err;
        EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
        EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    }
    std::filesystem::remove_all(folder);
}

// Whether a module of that file name is mapped into this process.
bool IsMapped(const std::string& inFileName)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(inFileName) != std::string::npos)
            return true;
    return false;
}

// A host that rescans or reloads plug-ins frees the module each time: after
// ModuleExit and dlclose nothing of it stays mapped, however often it was
// loaded, used and let go in the process.
TEST(ModuleUnload, ThirtyLoadsAndUnloadsLeaveNothingMapped)
{
    controllertest::IsolatedHome();
    ASSERT_FALSE(IsMapped("KYV V.so")) << "the test needs a process that has not kept the module";
    for (int cycle = 0; cycle < 30; ++cycle)
    {
        {
            // What the module's globals hold goes with it: the leak checker
            // finds nothing of these loads at exit.
            kyvhost::PluginModule module(KYV_BUNDLE);
            kyvhost::PluginInstance instance(module);
            instance.setState(instance.getState());
            if (cycle % 10 == 0)
            {
                kyvhost::RenderOptions options;
                options.seconds = 0.05;
                options.notes.push_back(kyvhost::parseNote("69:0:0.05:100"));
                kyvhost::render(instance, options);
            }
        }
        EXPECT_FALSE(IsMapped("KYV V.so")) << "cycle " << cycle;
        EXPECT_FALSE(IsMapped("kyvProcessor.so")) << "cycle " << cycle;
    }
}

TEST_F(ModuleTest, TenLifecyclesLeaveNoThreadBehind)
{
    kyvhost::PluginModule module(KYV_BUNDLE);
    // A sanitizer runtime starts a thread of its own with the process's first
    // other thread: it is there before the count.
    std::thread([] {}).join();
    const int before = controllertest::ThreadCount();
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        {
            // create, initialize, (queries), terminate, release
            kyvhost::PluginInstance instance(module);
            EXPECT_GT(instance.parameters().size(), 2080u) << cycle;
        }
        // A stopped toolkit thread is reported finished a moment before the
        // system thread itself ends: a thread still ending gets that moment.
        int count = controllertest::ThreadCount();
        for (int wait = 0; wait < 200 && count != before; ++wait)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            count = controllertest::ThreadCount();
        }
        EXPECT_EQ(count, before) << cycle;
    }
}

TEST_F(ModuleTest, TwoInstancesAtOnceAndTerminateThenInitialize)
{
    kyvhost::PluginModule module(KYV_BUNDLE);
    auto first = std::make_unique<kyvhost::PluginInstance>(module);
    auto second = std::make_unique<kyvhost::PluginInstance>(module, "Second Host");
    EXPECT_EQ(first->parameters().size(), second->parameters().size());
    first.reset();
    EXPECT_GT(second->parameters().size(), 2080u);

    // The same object initialised again after terminate runs the whole start.
    FUnknownPtr<IPluginBase> base(second->component());
    ASSERT_TRUE(base);
    EXPECT_EQ(base->terminate(), kResultOk);
    EXPECT_EQ(second->controller()->getParameterCount(), 0);
    auto context = owned(new HostApplication("Again"));
    EXPECT_EQ(base->initialize(context->unknownCast()), kResultOk);
    EXPECT_GT(second->controller()->getParameterCount(), 2080);
}

} // namespace
