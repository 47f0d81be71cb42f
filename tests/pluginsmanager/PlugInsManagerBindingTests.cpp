// Binding parameter descriptors to engine parameters by name: a small
// description against an in-process engine that lacks a name, and the
// product's own description against the built engine module.
#include "PlugInsManagerTestSupport.h"

#include "Params/ProcessorDescriptors.h"
#include "VorlakeProcessor/ContentLoader.h"
#include "basictools/Resources.h"

#include <filesystem>

namespace
{
using namespace pluginsmanagertest;

// Each test fills the descriptor set of its own instrument id (9001 to 9004), because the sets
// live in a process-wide array.
constexpr std::uint32_t kFixtureInstrument = 9001;

// Builds a descriptor for processor 0, the engine "Main" of these tests. The default of 0.75 shows
// up in the journal as "=0.75", which tells a default from the 1.00 and 0.00 sent around a load.
WL::ParamDescriptor Named(const std::string& inName, const std::string& inEngineName, std::uint32_t inTarget)
{
    WL::ParamDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.mProcessorIdx = 0;
    descriptor.mProcessorParamName = inEngineName;
    descriptor.mTransmission = inTarget;
    descriptor.mDefaultValue = 0.75f;
    return descriptor;
}

// The engine "Main" registered, and the descriptor set of a fixture instrument.
WL::InstrumentParamDesc& MainEngineInstrument(std::uint32_t inInstrument)
{
    // Starting from an empty list gives "Main" index 0, the index that Named() writes into each
    // descriptor. It also clears what a test left behind when a failed ASSERT made it return
    // before its own clean-up.
    WL::ProcessorDescriptors::DestroyInstance();
    WL::ProcessorDescriptors::GetInstance()->Add(".\\main.dll", "Main", true);
    return WL::InstrumentParamDescArray::GetInstance()->Add(inInstrument);
}

// Slot 0 of an initialised manager with a "Main" engine of these parameters;
// null when the engine could not be put there.
WL::SlotEntry* MainEngineInSlot0(WL::PlugInsManager& ioManager, WL::IParametersModifier& ioController,
                                 FixtureJournal& ioJournal, std::vector<std::string> inParameters,
                                 std::uint32_t inInstrument)
{
    // The order matters to the callers: the manager is initialised, then given its factories, and
    // only then asked for an engine instance. The factories write to the journal, so callers
    // declare it before the manager and it is destroyed after it.
    if (!ioManager.Init(&ioController, nullptr))
        return nullptr;
    ioManager.AddPlugInFactory(0, MakeFactories(ioJournal, std::move(inParameters)));
    WL::SlotEntry& entry = ioManager.GetCurrentSlot(0);
    if (!ioManager.PutProcessorInstanceInSlot(entry, 0, static_cast<std::int32_t>(inInstrument)))
        return nullptr;
    return &entry;
}

TEST(Binding, EngineMissingANameFailsTheBindingWithItsMessages)
{
    WL::InstrumentParamDesc& set = MainEngineInstrument(kFixtureInstrument);
    // The checks below address descriptors by position, so the set is filled only while it is
    // empty. A second fill in the same process, as in a repeated run, would add duplicates.
    if (set.mVstParamDescriptors.empty())
    {
        // Each descriptor stands for one outcome. Gain binds and gets its value, Lost names a
        // parameter that the engine lacks, and NoName gives no engine name. Quiet binds but gets
        // no value, OtherEngine belongs to processor 1 and is passed over, and PreOnly needs a
        // pre-processor that this slot lacks.
        set.AddVstDescriptor(Named("Gain", "A", WL::kTargetProcessor));
        set.AddVstDescriptor(Named("Lost", "Missing", WL::kTargetProcessor));
        set.AddVstDescriptor(Named("NoName", "", WL::kTargetProcessor));
        WL::ParamDescriptor quiet = Named("Quiet", "B", WL::kTargetProcessor);
        quiet.mFlags |= WL::kParamIgnoredOnLoad;
        set.AddVstDescriptor(quiet);
        WL::ParamDescriptor other = Named("OtherEngine", "Nowhere", WL::kTargetProcessor);
        other.mProcessorIdx = 1;
        set.AddVstDescriptor(other);
        set.AddVstDescriptor(Named("PreOnly", "Drive", WL::kTargetPreProcessor));
        // The reserved tail the description reader appends (94 host-visible ones).
        for (int i = 0; i < 94; ++i)
            set.AddVstDescriptor(
                Named("Reserved" + std::to_string(i), "Reserved" + std::to_string(i), WL::kTargetProcessor));
        set.AddInternalDescriptor(Named("Loading", "PresetLoading", WL::kTargetProcessor));
    }

    LogLines log; // outlives the manager, whose clean-up thread logs
    FixtureJournal journal;
    DefaultsController controller(kFixtureInstrument);
    NoParameters parameters(kFixtureInstrument);
    WL::PlugInsManager manager;
    WL::SlotEntry* slot = MainEngineInSlot0(manager, controller, journal, {"A", "B"}, kFixtureInstrument);
    ASSERT_NE(slot, nullptr);
    WL::SlotEntry& entry = *slot;

    // One failing descriptor makes the whole result false, yet the walk goes on: Quiet, which
    // comes after Lost and NoName, is still bound. The repeated call further down returns true, so
    // earlier failures are not reported twice.
    EXPECT_FALSE(manager.BindParameters(entry, true, {&parameters, 0}, {}));
    EXPECT_EQ(log.Count("param `Missing` not found in the engine `Main`. Meaning VST not recognized"), 1u) << log.All();
    EXPECT_EQ(log.Count("the parameter NoName did not provide processor_paramname informations and can't be "
                        "connected"),
              1u);
    EXPECT_EQ(log.Count("could not set bindinginfo of the descriptor "), 1u); // PreOnly without pre-processor
    EXPECT_EQ(log.Count("[XML] Binding between vst3 and engine parameters FAILED for slot 0"), 1u);
    // This shorter text would match any lost name, so the single hit is the message for Missing.
    // Nowhere and PresetLoading have left none either.
    EXPECT_EQ(log.Count("not found in the engine `Main`"), 1u) << "reserved names are dropped silently";

    // The engine has the parameters A and B, so Gain gets index 0 and Quiet index 1. OtherEngine
    // at position 4 stays unbound. Six descriptors come before the reserved ones, so position 10
    // is Reserved4, which is no longer transmitted after its name was not found.
    EXPECT_EQ(set.mVstParamDescriptors[0].mEngineParamIdx, 0u);
    EXPECT_EQ(set.mVstParamDescriptors[3].mEngineParamIdx, 1u);
    EXPECT_EQ(set.mVstParamDescriptors[4].mEngineParamIdx, WL::kUnboundEngineParam);
    EXPECT_FALSE(set.mVstParamDescriptors[10].IsTransmitted());
    EXPECT_FALSE(set.mInternalParamDescriptors[0].IsTransmitted());
    const std::vector<std::string> calls = journal.Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Main:A=0.75"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "Main:B=0.75"), calls.end()) << "ignoreonload got a value";

    // A second binding of the same instance only sends values.
    EXPECT_TRUE(manager.BindParameters(entry, true, {&parameters, 0}, {}));
    WL::ProcessorDescriptors::DestroyInstance();
}

TEST(Binding, EngineValuesAreReadBackForTheUserInterface)
{
    constexpr std::uint32_t kInstrument = 9002;
    WL::InstrumentParamDesc& set = MainEngineInstrument(kInstrument);
    if (set.mVstParamDescriptors.empty())
    {
        set.AddVstDescriptor(Named("Gain", "A", WL::kTargetProcessor));
        WL::ParamDescriptor meter = Named("Meter", "B", WL::kTargetProcessor);
        // This flag puts the parameter into the list of values that are always read back. Gain
        // lacks it, so the list has one item although two parameters are bound.
        meter.mEngineListener = true;
        set.AddVstDescriptor(meter);
    }
    FixtureJournal journal;
    DefaultsController controller(kInstrument);
    NoParameters parameters(kInstrument);
    WL::PlugInsManager manager;
    WL::SlotEntry* slot = MainEngineInSlot0(manager, controller, journal, {"A", "B"}, kInstrument);
    ASSERT_NE(slot, nullptr);
    WL::SlotEntry& entry = *slot;
    ASSERT_TRUE(manager.BindParameters(entry, true, {&parameters, 0}, {}));
    ASSERT_EQ(manager.GetUiReadBackLists(0).mAlways.size(), 1u);

    EXPECT_FALSE(manager.SwapReadBackLists()); // nothing read yet
    // The first number is the engine's index of B. The value 0.375 has an exact binary form, so it
    // comes back without rounding.
    entry.mHandler->SendParameterChange({1, 0, 0.375f});
    EXPECT_TRUE(manager.ReadBackSlotValues(0));
    EXPECT_FALSE(manager.ReadBackSlotValues(2)); // no engine in that slot
    ASSERT_TRUE(manager.SwapReadBackLists());
    // Values reach the user interface's list only through the swap, so the item is fetched after
    // it. Before anything was read the swap returned false.
    const WL::ReadBackItem& item = manager.GetUiReadBackLists(0).mAlways[0];
    EXPECT_EQ(item.mEngineId, 1u);
    EXPECT_FLOAT_EQ(item.mValue.GetFloat(), 0.375f);
    WL::ProcessorDescriptors::DestroyInstance();
}

// A controller whose slot mode selects the second table of loading markers,
// which names one parameter for slot 0.
class MarkerController : public DefaultsController
{
public:
    MarkerController(std::uint32_t inInstrumentId, std::int32_t inMarkerId)
        : DefaultsController(inInstrumentId), mMarkerId(inMarkerId)
    {
    }
    std::int32_t GetSlotMode() override { return 1; }
    std::int32_t GetLoadingMarkerParamId(std::uint32_t inTable, std::uint32_t inSlot) override
    {
        // Any other table or slot gets -1, so the marker values appear in the journal only if the
        // manager asks for table 1, as the slot mode tells it to.
        return inTable == 1 && inSlot == 0 ? mMarkerId : -1;
    }

private:
    std::int32_t mMarkerId;
};

TEST(Binding, LoadingMarkerAndAllSoundsOffFrameTheValues)
{
    constexpr std::uint32_t kInstrument = 9003;
    WL::InstrumentParamDesc& set = MainEngineInstrument(kInstrument);
    if (set.mVstParamDescriptors.empty())
    {
        set.AddVstDescriptor(Named("Gain", "A", WL::kTargetProcessor));
        set.AddVstDescriptor(Named("VST3_CtrlAllSoundsOff", "Off", WL::kTargetProcessor));
        set.AddVstDescriptor(Named("Loader", "Mark", WL::kTargetProcessor));
    }
    LogLines log;
    FixtureJournal journal;
    // Id 2 fits both countings: Loader is the third descriptor and Mark the third engine
    // parameter.
    MarkerController controller(kInstrument, 2);
    NoParameters parameters(kInstrument);
    WL::PlugInsManager manager;
    WL::SlotEntry* slot = MainEngineInSlot0(manager, controller, journal, {"A", "Off", "Mark"}, kInstrument);
    ASSERT_NE(slot, nullptr);
    WL::SlotEntry& entry = *slot;

    // Keeps the journal lines with '=', the values sent, in their order, and drops other calls.
    // The journal is held by reference, so a later call sees what was added after the journal was
    // cleared.
    auto valuesSent = [&journal] {
        std::vector<std::string> values;
        for (const std::string& call : journal.Calls())
            if (call.find('=') != std::string::npos)
                values.push_back(call);
        return values;
    };
    ASSERT_TRUE(manager.BindParameters(entry, true, {&parameters, 0}, {})) << log.All();
    // The marker goes up first, the all-sounds-off pulse follows before any
    // descriptor is bound, and the marker comes down after every value.
    const std::vector<std::string> first = {"Main:Mark=1.00", "Main:Off=1.00",  "Main:Off=0.00", "Main:A=0.75",
                                            "Main:Off=0.75",  "Main:Mark=0.75", "Main:Mark=0.00"};
    EXPECT_EQ(valuesSent(), first);
    // The pulse needs the engine index of this parameter before the walk reaches its descriptor.
    // The walk then still sends the defaults of Off and Mark, which is why both show 0.75 after
    // their first values and Mark needs its final 0.00.
    EXPECT_EQ(set.mVstParamDescriptors[1].mEngineParamIdx, 1u) << "all-sounds-off bound before the walk";

    // A bound instance binds nothing again, but the frame around the values stays.
    journal.mCalls.clear();
    ASSERT_TRUE(manager.BindParameters(entry, true, {&parameters, 0}, {}));
    // None of the 0.75 defaults is sent again; only the marker and the pulse remain.
    const std::vector<std::string> again = {"Main:Mark=1.00", "Main:Off=1.00", "Main:Off=0.00", "Main:Mark=0.00"};
    EXPECT_EQ(valuesSent(), again);
    WL::ProcessorDescriptors::DestroyInstance();
}

TEST(Binding, SharedDataBlockReachesThePreProcessorWhenTheEngineRefusesIt)
{
    constexpr std::uint32_t kInstrument = 9004;
    WL::InstrumentParamDesc& set = MainEngineInstrument(kInstrument);
    if (set.mVstParamDescriptors.empty())
    {
        WL::ParamDescriptor blob = Named("Blob", "Blob", WL::kTargetBoth);
        // The block is three bytes long, without the terminating null, and the journal shows it as
        // "3 abc".
        blob.mDefaultValue.SetData("abc", 3);
        set.AddVstDescriptor(blob);
    }
    LogLines log;
    FixtureJournal journal;
    DefaultsController controller(kInstrument);
    NoParameters parameters(kInstrument);
    WL::PlugInsManager manager;
    // The slot is set up by hand here because the engine and the pre-processor need different
    // configurations, one of which refuses data.
    ASSERT_TRUE(manager.Init(&controller, nullptr));
    // The slot's engine refuses every data block; the pre-processor takes them.
    kyvtest::FixtureConfig refusing = FirstGeneration({"A", "Blob"});
    refusing.mRefuseData = true;
    WL::ProcessorFactoryPair factories;
    // The factory pair owns both objects and is moved into the manager. They keep only a plain
    // pointer to the journal, which therefore has to outlive the manager.
    factories.mProcessorFactory.reset(new kyvtest::FixtureFactory("Main", refusing, &journal));
    factories.mPreProcessorFactory.reset(new kyvtest::FixtureFactory("Pre", FirstGeneration({"Blob"}), &journal));
    manager.AddPlugInFactory(0, std::move(factories));
    WL::SlotEntry& entry = manager.GetCurrentSlot(0);
    ASSERT_TRUE(manager.PutProcessorInstanceInSlot(entry, 0, static_cast<std::int32_t>(kInstrument)));

    // The refusal by the engine still makes the result false, although the pre-processor accepted
    // its copy.
    EXPECT_FALSE(manager.BindParameters(entry, true, {&parameters, 0}, {}));
    EXPECT_EQ(log.Count("set parameter data failed for param Blob param id 0"), 1u) << log.All();
    const std::vector<std::string> calls = journal.Calls();
    // The journal line gives the engine's own index, the size and the content. Blob comes after A
    // in the engine, so it is 1 there, but it is the only parameter of the pre-processor and so 0.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Main:SetData 1 3 abc"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Pre:SetData 0 3 abc"), calls.end())
        << "the pre-processor's copy of a shared block was dropped";
    WL::ProcessorDescriptors::DestroyInstance();
}

#ifdef KYV_PROCESSOR_DIR
// With the plug-in's own binary folders given, the engine module is looked for
// there, never in the resource folders: those hold user-reachable folders, and
// a module is code that runs. (The description is read once per process, so
// this runs inside the test above.)
void ExpectEnginesLoadFromTheOwnFoldersOnly(WL::IParametersModifier& ioController)
{
    namespace fs = std::filesystem;
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kyv-engine-folders-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path empty = pattern;
    LogLines log;
    {
        WL::PlugInsManager manager;
        ASSERT_TRUE(manager.Init(&ioController, nullptr));
        // The first folder holds no module, so loading succeeds only if the search goes on to the
        // next one.
        manager.SetEngineFolders({empty.string(), KYV_PROCESSOR_DIR});
        EXPECT_TRUE(manager.LoadPlugInsFactories()) << log.All();
        EXPECT_TRUE(manager.AreFactoriesLoaded());
        EXPECT_TRUE(manager.GetCurrentSlot(0).HasHandler());
    }
    {
        // The module sits in a resource folder only (the test above added it).
        WL::PlugInsManager manager;
        ASSERT_TRUE(manager.Init(&ioController, nullptr));
        manager.SetEngineFolders({empty.string()});
        // Loading fails, yet AreFactoriesLoaded() is true afterwards: it tells that the attempt is
        // over, not that it worked. Whether the slot has an engine is seen from HasHandler().
        EXPECT_FALSE(manager.LoadPlugInsFactories());
        EXPECT_TRUE(manager.AreFactoriesLoaded());
        EXPECT_FALSE(manager.GetCurrentSlot(0).HasHandler());
        // Both managers write to the same log, so a count of 1 also shows that the first manager,
        // which passed the empty folder, did not report a missing library.
        EXPECT_EQ(log.Count("unable to find lib: "), 1u) << log.All();
        EXPECT_EQ(log.Count("(" + empty.string() + "/"), 1u) << log.All();
        EXPECT_EQ(log.Count("could not load the engine \n[LOG] ## processor_name.c_str() = "), 1u) << log.All();
    }
    fs::remove_all(empty);
}
#endif

TEST(Binding, ProductDescriptionBindsToTheEngineModule)
{
    WL::ProcessorDescriptors::DestroyInstance();
    const std::filesystem::path description = std::filesystem::path(KYV_SOURCE_DIR) / "resources" / "KYV V.xml";
    {
        // The loader lives only in this block. What it read stays in the process-wide descriptor
        // sets, where the manager finds it later.
        WL::ContentLoader loader(WL::PlugInsManager::kOwnInstrumentId, true, {});
        ASSERT_EQ(loader.Run(description.string(), "TestHost"), 1);
    }
#ifdef KYV_PROCESSOR_DIR
    // No engine folders are set on the manager below, so the module is found through the resource
    // folders. The helper called at the end relies on this entry too, to show that a manager with
    // its own folders does not use it.
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_PROCESSOR_DIR);
#endif
    DefaultsController controller(WL::PlugInsManager::kOwnInstrumentId);
    NoParameters parameters(WL::PlugInsManager::kOwnInstrumentId);
    LogLines log;
    WL::PlugInsManager manager;
    ASSERT_TRUE(manager.Init(&controller, nullptr));
    ASSERT_TRUE(manager.LoadPlugInsFactories()) << log.All();
    WL::SlotEntry& entry = manager.GetCurrentSlot(0);
    ASSERT_TRUE(entry.HasHandler());
    EXPECT_TRUE(manager.BindParameters(entry, true, {&parameters, 0}, {}));
    EXPECT_EQ(log.Count("not found"), 0u) << log.All().substr(0, 4000);
    EXPECT_EQ(log.Count("[XML] Binding between vst3 and engine parameters OK"), 1u);
    const WL::InstrumentParamDesc& set = *WL::FindInstrumentParamDesc(WL::PlugInsManager::kOwnInstrumentId);
    // An empty set would pass the log checks above, so the descriptors that really reached an
    // engine parameter are counted. Dropped ones are no longer transmitted and don't count. The
    // limit is a loose lower bound, so small changes to the description don't break the test.
    std::size_t bound = 0;
    for (const WL::ParamDescriptor& descriptor : set.mVstParamDescriptors)
        if (descriptor.IsTransmitted() && descriptor.mEngineParamIdx != WL::kUnboundEngineParam)
            ++bound;
    EXPECT_GT(bound, 1000u);
#ifdef KYV_PROCESSOR_DIR
    // Has to run before the descriptors are destroyed, because the managers it creates load the
    // engines named there.
    ExpectEnginesLoadFromTheOwnFoldersOnly(controller);
#endif
    WL::ProcessorDescriptors::DestroyInstance();
}

} // namespace
