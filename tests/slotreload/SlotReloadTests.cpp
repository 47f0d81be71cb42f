// A part slot takes another instrument: the slot's parameters come from that
// instrument's description, its engine from the processor named after it,
// and the mixer renders the new engine in the slot; an empty instrument takes
// both away again.
#include "../mixer/MixerTestSupport.h"
#include "../presetmanager/PresetManagerFixture.h"
#include "DeclarativeUI/ContentDigest.h"

#include "Params/ProcessorDescriptors.h"
#include "Samples/SamplesManager.h"
#include "VST3/EngineHost.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "basictools/Resources.h"
#include "platform/vst3/parameterchanges.h"
#include "tests/support/FixtureEngine.h"

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace
{
using namespace presetmgrtest;
namespace fs = std::filesystem;

// "Aldern" in the catalogue: a part instrument with a description of its own.
constexpr std::uint32_t kPartInstrument = 2;

// The controller with an engine host of its own over a bundle-like folder:
// the engines' modules beside the description folder's "Contents".
class ReloadController : public TestController
{
public:
    void UseBundle(const fs::path& inResources) { mParamXML = (inResources / "Main.xml").string(); }
    bool StartEngines()
    {
        auto host = std::make_unique<EngineHost>();
        if (!host->Init(*this))
            return false;
        mEngineHost = std::move(host);
        InitAudioEntry();
        return true;
    }
    SlotRecord& Live(std::uint32_t inSlot) { return mSlots[0][inSlot]; }
    SlotActions& Actions(std::uint32_t inSlot) { return mSlotActions[inSlot]; }
    SlotRecord& Loading(std::uint32_t inSlot) { return mSlots[1][inSlot]; }
    // The part's views as a build leaves them: named after the instrument, shown.
    void MarkSlotViewsBuilt(std::uint32_t inSlot, const std::string& inName)
    {
        mSlotViewNames[inSlot] = inName;
        mGuiOpenFlags[inSlot] = true;
    }
};

kyvtest::FixtureJournal* JournalOf(const fs::path& inModule)
{
    void* handle = dlopen(inModule.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    auto* entry = reinterpret_cast<kyvtest::FixtureJournal* (*)()>(dlsym(handle, "EnginehostFixtureLog"));
    dlclose(handle);
    return entry != nullptr ? entry() : nullptr;
}

class SlotReload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestInstruments();
        const char* base = std::getenv("KYV_TEST_TMP");
        mFolder = (base != nullptr ? fs::path(base) : fs::temp_directory_path()) /
                  ("kyv-slotreload-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        const fs::path resources = mFolder / "Contents" / "Resources";
        const fs::path binaries = mFolder / "Contents" / "x86_64-linux";
        fs::create_directories(resources);
        fs::create_directories(binaries);
        fs::copy_file(KYV_FIXTURE_PASSTHROUGH, binaries / "FixtureMain.so");
        fs::copy_file(KYV_FIXTURE_PASSTHROUGH, binaries / "Aldern.so");
        // The bundle's digests, as the build writes them: its modules are
        // compared with them before they are loaded.
        std::ifstream engine(KYV_FIXTURE_PASSTHROUGH, std::ios::binary);
        const std::string digest = Vorlake::JuceVorlakeLib::MD5HexOfStream(engine);
        std::ofstream(resources / "modules.md5") << digest << "  Aldern.so\n" << digest << "  FixtureMain.so\n";
        mPartModule = binaries / "Aldern.so";
        std::ofstream(resources / "Aldern.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0">
  <vst>
    <param name="Gain" display_name="Part Gain" processor_paramname="Gain" processor_instance="aldern"
           defaultvalnorm="0.25"/>
    <param name="Cutoff" display_name="Part Cutoff" processor_paramname="Cutoff" processor_instance="aldern"
           defaultvalnorm="0.75"/>
    <param name="VST3_CtrlAllSoundsOff"/>
    <param name="VST3_CtrlAllNotesOff"/>
  </vst>
  <internal>
  </internal>
</rootnode>
)";
        std::ofstream(resources / "Aldern_actions.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <engine_cache max_count="2"/>
</rootnode>
)";
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(resources.string());

        auto* processors = ProcessorDescriptors::GetInstance();
        processors->Add(".\\FixtureMain.dll", "fixturemain", true);
        processors->Add(".\\Aldern.dll", "aldern", false);

        CLog::GetInstance()->SetCategoryLevel("timing", kLogInfo);
        mController = Steinberg::owned(new ReloadController());
        mController->PutInstrument(0, kTestInstrument);
        mController->UseBundle(resources);
        ASSERT_TRUE(mController->StartEngines());
    }
    void TearDown() override
    {
        mController = nullptr;
        ProcessorDescriptors::DestroyInstance();
        std::error_code error;
        fs::remove_all(mFolder, error);
    }
    PlugInsManager& Engines() { return *mController->GetEngineHost()->FindPlugInsManager(); }
    // Renders one block through the engine host's mixer; the blocks the
    // part's engine got afterwards.
    std::size_t RenderAndCountPartBlocks()
    {
        kyvtest::FixtureJournal* journal = JournalOf(mPartModule);
        if (journal == nullptr)
            return 0;
        const std::size_t before = journal->mBlocks.size();
        mixertest::HostBlock host(128);
        PresetTransitionState transition;
        mController->GetEngineHost()->FindMixer()->Process(host.mData, transition);
        return journal->mBlocks.size() - before;
    }
    // Writes a part preset of the instrument into the test folder and gives
    // the synchronous load request of it into slot 1.
    Vorlake::JuceVorlakeLib::PresetLoadRequest WritePartPreset(const std::string& inName, std::uint32_t inInstrument,
                                                               const std::map<std::string, float>& inValues = {})
    {
        PresetData preset;
        preset.mId.mName = inName;
        preset.mId.mPack = "Bank";
        preset.mId.mInstrumentId = static_cast<std::int32_t>(inInstrument);
        for (const auto& [name, value] : inValues)
            preset.mValues[name] = value;
        const fs::path file = mFolder / inName;
        EXPECT_TRUE(PresetData::WritePresetFile(file, preset));
        Vorlake::JuceVorlakeLib::PresetLoadRequest request;
        request.mPath = file.wstring();
        request.mSlot = 1;
        request.mInstrumentId = static_cast<std::int32_t>(inInstrument);
        request.mAsync = 0;
        return request;
    }

    fs::path mFolder;
    fs::path mPartModule;
    Steinberg::IPtr<ReloadController> mController;
    LogLines mLog;
};

TEST_F(SlotReload, PartSlotTakesTheInstrumentItsParametersAndItsEngine)
{
    ASSERT_EQ(Engines().GetSlotCount(), 3u);
    EXPECT_FALSE(Engines().GetCurrentSlot(1).HasHandler());
    EXPECT_EQ(RenderAndCountPartBlocks(), 0u) << "no engine plays in the empty part";

    mController->ReloadProcessorAndParams(1, kPartInstrument);

    // The parameters are the part instrument's, with its defaults.
    EXPECT_EQ(mController->GetSlotInstrumentId(1), kPartInstrument) << mLog.All();
    const SlotParamSet& params = mController->GetParamSet(1, false);
    ASSERT_GE(params.mVstParameters.size(), 2u);
    EXPECT_EQ(params.mVstParameters[0]->BaseParameter::GetName(), "Part Gain");
    EXPECT_FLOAT_EQ(mController->Float(VstId(0, 1)), 0.25f);
    EXPECT_FLOAT_EQ(mController->Float(VstId(1, 1)), 0.75f);
    EXPECT_TRUE(mController->Live(1).mInstrumentChanged);
    EXPECT_GE(mLog.Count("Reload params Aldern"), 1u) << mLog.All();
    EXPECT_GE(mLog.Count("Preload engine Aldern"), 1u) << mLog.All();

    // The engine waits in the pending entry for the exchange.
    EXPECT_TRUE(mController->Live(1).mEngineChanged);
    ASSERT_TRUE(Engines().GetSpareSlot(1).HasHandler());
    EXPECT_EQ(Engines().GetSpareSlot(1).mProcessorId, 1);
    EXPECT_FALSE(Engines().GetCurrentSlot(1).HasHandler());

    // Nothing has played yet: the exchange is made at once; the commit binds
    // the part's values to its engine and makes the part active.
    EXPECT_TRUE(mController->SwapEngine(1, static_cast<std::int32_t>(kPartInstrument), 0));
    ASSERT_TRUE(Engines().GetCurrentSlot(1).HasHandler());
    EXPECT_EQ(Engines().GetCurrentSlot(1).mProcessorId, 1);
    mController->SetFloat(VstId(0, 1), 0.5f);
    mController->CommitSlotSwap(1, false);
    EXPECT_FALSE(mController->Live(1).mEngineChanged);
    // The per-block conversion follows the part's new instrument: its value
    // mirror has the part's parameters, with the values just bound.
    ProcessDataManager* data = mController->GetEngineHost()->FindProcessDataManager();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetValueMirror().Find(VstId(0, 1)), nullptr);
    EXPECT_FLOAT_EQ(data->GetValueMirror().Get(VstId(0, 1)), 0.5f);
    kyvtest::FixtureJournal* journal = JournalOf(mPartModule);
    ASSERT_NE(journal, nullptr);
    EXPECT_NE(std::find(journal->mCalls.begin(), journal->mCalls.end(), "Gain=0.50"), journal->mCalls.end())
        << "the part's engine plays the part's values: " << testing::PrintToString(journal->mCalls) << mLog.All();
    EXPECT_GT(RenderAndCountPartBlocks(), 0u) << "the mixer renders the part's engine";
}

TEST_F(SlotReload, EmptyInstrumentTakesTheSlotsBehavioursAndEngineAway)
{
    mController->ReloadProcessorAndParams(1, kPartInstrument);
    ASSERT_TRUE(mController->SwapEngine(1, static_cast<std::int32_t>(kPartInstrument), 0));
    mController->CommitSlotSwap(1, false);
    ASSERT_TRUE(Engines().GetCurrentSlot(1).HasHandler());
    ASSERT_NE(mController->Actions(1).mEngineCache, nullptr) << mLog.All();

    mController->ReloadProcessorAndParams(1, 0);
    EXPECT_EQ(mController->GetSlotInstrumentId(1), 0u);
    EXPECT_TRUE(mController->GetParamSet(1, false).mVstParameters.empty());
    EXPECT_EQ(mController->Actions(1).mSamplesManager, nullptr);
    EXPECT_EQ(mController->Actions(1).mPolyLimiter, nullptr) << "the old instrument's limiter goes with it";
    EXPECT_EQ(mController->Actions(1).mEngineCache, nullptr) << "the old instrument's engine cache goes with it";
    ASSERT_TRUE(mController->SwapEngine(1, 0, 0));
    EXPECT_FALSE(Engines().GetCurrentSlot(1).HasHandler()) << "the part plays no engine any more";
    EXPECT_EQ(RenderAndCountPartBlocks(), 0u);
}

// A part whose description cannot be read gets no parameters, but the
// instrument's engine still goes into its pending entry, with instrument 0.
TEST_F(SlotReload, APartWhoseDescriptionIsBrokenStillTakesItsEngine)
{
    // In a folder of its own: a description is read once per process, by
    // its path, and the other tests read the good one.
    const fs::path broken = mFolder / "Broken";
    fs::create_directories(broken);
    std::ofstream(broken / "Aldern.xml") << "<rootnode><vst><param name=";
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(broken.string());

    mController->ReloadProcessorAndParams(1, kPartInstrument);

    EXPECT_EQ(mController->GetSlotInstrumentId(1), 0u) << mLog.All();
    EXPECT_TRUE(mController->GetParamSet(1, false).mVstParameters.empty());
    EXPECT_GE(mLog.Count("Preload engine Aldern"), 1u) << mLog.All();
    ASSERT_TRUE(Engines().GetSpareSlot(1).HasHandler()) << mLog.All();
    EXPECT_EQ(Engines().GetSpareSlot(1).mProcessorId, 1);
    // Exchanged, the engine renders in the part, without parameters.
    ASSERT_TRUE(mController->SwapEngine(1, 0, 0));
    mController->CommitSlotSwap(1, false);
    EXPECT_EQ(Engines().GetCurrentSlot(1).mProcessorId, 1);
    EXPECT_GT(RenderAndCountPartBlocks(), 0u) << mLog.All();
}

// A load that puts another instrument into a part closes the part's views
// when it is committed: they were bound to the parameters it swaps out. A
// load that keeps the instrument keeps the views.
TEST_F(SlotReload, CommittingAnotherInstrumentClosesThePartsViews)
{
    mController->ReloadProcessorAndParams(1, kPartInstrument);
    ASSERT_TRUE(mController->SwapEngine(1, static_cast<std::int32_t>(kPartInstrument), 0));
    mController->CommitSlotSwap(1, false);
    ASSERT_EQ(mController->GetSlotInstrumentId(1), kPartInstrument);

    struct Case
    {
        std::uint32_t mLoadedInstrument;
        bool mViewsStay;
    };
    for (const Case& test : {Case{kPartInstrument, true}, Case{0, false}})
    {
        SCOPED_TRACE(test.mLoadedInstrument);
        mController->MarkSlotViewsBuilt(1, "Aldern");
        mController->Loading(1).mInstrumentId = test.mLoadedInstrument;
        mController->CommitSlotSwap(1, true);
        EXPECT_EQ(mController->GetSlotInstrumentId(1), test.mLoadedInstrument);
        // This controller has no editor: closing the views forgets their
        // instrument, which makes the part's next build make new ones.
        EXPECT_EQ(mController->GetSlotViewName(1).empty(), !test.mViewsStay)
            << "the part's next build makes the new instrument's views";
    }
}

TEST_F(SlotReload, SlotZeroChangesOnlyWithPreloadingAndUnknownPartsAreLogged)
{
    const std::uint32_t before = mController->GetSlotInstrumentId(0);
    mController->ReloadProcessorAndParams(0, kPartInstrument);
    EXPECT_EQ(mController->GetSlotInstrumentId(0), before) << "without preloading slot 0 keeps its instrument";
    EXPECT_FALSE(mController->Live(0).mEngineChanged);

    // An instrument with no description and no processor: the slot stays
    // empty and the missing processor is named.
    mController->ReloadProcessorAndParams(2, 3);
    EXPECT_EQ(mController->GetSlotInstrumentId(2), 0u);
    EXPECT_GE(mLog.Count("The processor fullname has not been found in any libpath xml tags for "), 1u) << mLog.All();
}

// Loading a preset of the part instrument into part 1 goes the whole way: the
// part takes the instrument and its values, step 2 exchanges the engine the
// load prepared, and the mixer renders the part's engine with the preset's
// values.
TEST_F(SlotReload, APartPresetLoadPutsTheInstrumentAndItsEngineIntoThePart)
{
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 128, 48000.0};
    ASSERT_EQ(mController->setupProcessing(setup), Steinberg::kResultOk);
    ASSERT_TRUE(mController->IsEngineReady());
    const ContainerVersionScope containerVersion;

    PresetManager manager(mController.get());
    manager.PostLoad(WritePartPreset("Part Tone", kPartInstrument, {{"Gain", 0.4f}}));

    EXPECT_EQ(mController->GetSlotInstrumentId(1), kPartInstrument) << mLog.All();
    EXPECT_FLOAT_EQ(mController->Float(VstId(0, 1)), 0.4f);
    ASSERT_TRUE(Engines().GetCurrentSlot(1).HasHandler()) << mLog.All();
    EXPECT_EQ(Engines().GetCurrentSlot(1).mProcessorId, 1);
    EXPECT_FALSE(Engines().GetSpareSlot(1).HasHandler()) << "nothing prepared is left pending";
    kyvtest::FixtureJournal* journal = JournalOf(mPartModule);
    ASSERT_NE(journal, nullptr);
    EXPECT_NE(std::find(journal->mCalls.begin(), journal->mCalls.end(), "Gain=0.40"), journal->mCalls.end())
        << testing::PrintToString(journal->mCalls);
    EXPECT_GT(RenderAndCountPartBlocks(), 0u);
}

// A part instrument whose description names a mapping family the mapping
// file lacks cannot be set up: a synchronous load of it is refused with the
// reason logged, instead of the error leaving the load and ending the host.
TEST_F(SlotReload, APartWhoseMappingFamilyIsMissingIsRefusedByASynchronousLoad)
{
    // "Brevik" in the catalogue: read by this test only (a description is
    // read once per process).
    constexpr std::uint32_t kLostInstrument = 3;
    std::ofstream(mFolder / "Contents" / "Resources" / "Brevik.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="1.0.0">
  <vst>
    <param name="Gain" display_name="Part Gain" defaultvalnorm="0.25" mappable="1" mapping_param="Lost"/>
    <param name="VST3_CtrlAllSoundsOff"/>
    <param name="VST3_CtrlAllNotesOff"/>
  </vst>
  <internal>
    <param name="Lost0" is_mapping_param="1" mappable_param="Gain" datasize="4" transmittedtoprocessor="0"/>
  </internal>
</rootnode>
)";
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 128, 48000.0};
    ASSERT_EQ(mController->setupProcessing(setup), Steinberg::kResultOk);
    const ContainerVersionScope containerVersion;
    const Vorlake::JuceVorlakeLib::PresetLoadRequest request = WritePartPreset("Lost Tone", kLostInstrument);
    PresetManager manager(mController.get());
    EXPECT_NO_THROW(manager.PostLoad(request));
    EXPECT_EQ(mLog.Count("Can't find mapping family Lost"), 1u) << mLog.All();
    EXPECT_EQ(mLog.Count("Lost Tone failed: the mapping file"), 1u) << mLog.All();
    EXPECT_FALSE(manager.IsLoading()) << "a later load is not held off";
}

// A main instrument with a mod wheel and nothing per channel: the host maps
// controller 1 on every channel to that one parameter.
constexpr std::uint32_t kWheelInstrument = 97;

void RegisterWheelInstrument()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kWheelInstrument);
        for (const char* name : {"Level", "VST3_CtrlModWheel"})
        {
            ParamDescriptor descriptor;
            descriptor.mName = name;
            descriptor.mFlags = kParamSavedInPreset;
            set.AddVstDescriptor(descriptor);
        }
        set.AddMidiChannelParams("VST3_CtrlModWheel", 1);
    });
}

// The mod wheel moved on the main instrument's channel reaches the part's
// parameter that the part instrument's own MIDI preferences give controller 1,
// and the part's engine plays it; without those preferences the part has no
// parameter for the wheel and its engine hears nothing of it.
TEST_F(SlotReload, TheMainInstrumentsModWheelPlaysThePartThroughItsMidiPreferences)
{
    RegisterWheelInstrument();
    const fs::path installed =
        fs::path(Vorlake::Resources::GetInstance()->GetProgramDataFolder()) / "Vorlake" / "Aldern";
    ASSERT_FALSE(Vorlake::Resources::GetInstance()->GetProgramDataFolder().empty());
    mController->PutInstrument(0, kWheelInstrument);
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 128, 48000.0};
    ASSERT_EQ(mController->setupProcessing(setup), Steinberg::kResultOk);

    for (const bool withPreferences : {true, false})
    {
        SCOPED_TRACE(withPreferences ? "with the part's preferences" : "without them");
        std::error_code error;
        fs::remove_all(installed, error);
        if (withPreferences)
        {
            fs::create_directories(installed / "resources");
            std::ofstream(installed / "resources" / "plugin.prefmidi.xml")
                << R"(<rootnode><midiconfig name="Default">)"
                   R"(<assignment controller="1" channel="0" param="Cutoff"/></midiconfig></rootnode>)";
        }
        mController->ReloadProcessorAndParams(1, 0);
        mController->SwapEngine(1, 0, 0);
        mController->CommitSlotSwap(1, false);
        mController->ReloadProcessorAndParams(1, kPartInstrument);
        ASSERT_TRUE(mController->SwapEngine(1, static_cast<std::int32_t>(kPartInstrument), 0));
        mController->CommitSlotSwap(1, false);
        ASSERT_TRUE(Engines().GetCurrentSlot(1).HasHandler()) << mLog.All();

        // What the host sends for controller 1 on channel 1.
        Steinberg::Vst::ParamID wheel = 0;
        ASSERT_EQ(mController->getMidiControllerAssignment(0, 0, 1, wheel), Steinberg::kResultTrue);
        EXPECT_EQ(wheel, VstId(1, 0));

        kyvtest::FixtureJournal* journal = JournalOf(mPartModule);
        ASSERT_NE(journal, nullptr);
        const std::size_t before = journal->mBlocks.size();
        mixertest::HostBlock host(128);
        Steinberg::IPtr<Steinberg::Vst::ParameterChanges> changes =
            Steinberg::owned(new Steinberg::Vst::ParameterChanges(2));
        Steinberg::int32 index = 0;
        changes->addParameterData(wheel, index)->addPoint(0, 0.875, index);
        host.mData.inputParameterChanges = changes;
        PresetTransitionState transition;
        mController->GetEngineHost()->FindMixer()->Process(host.mData, transition);

        bool heard = false;
        for (std::size_t block = before; block < journal->mBlocks.size(); ++block)
            for (const auto& change : journal->mBlocks[block].mChanges)
                heard = heard || change.mValue == 0.875f;
        EXPECT_EQ(heard, withPreferences) << testing::PrintToString(journal->mCalls) << mLog.All();
        fs::remove_all(installed, error);
    }
}

// The host a samples manager asks for parameters: none here.
class NoParamsHost : public ISamplesManagerHost
{
public:
    std::string GetParamData(std::uint32_t) override { return {}; }
    void SetParamValue(std::uint32_t, std::uint32_t, const ParamValue&) override {}
    void RegisterParamListener(std::uint32_t, IParamListener*) override {}
    std::string GetParamName(std::uint32_t) override { return {}; }
    std::uint32_t TakeEditSourceId() override { return 40; }
};

// The preset manager's sample scan: the manager of the slot that plays the
// named instrument (none: this product's) lists the sample files of its
// Factory and User folders, subfolders on request, never through a folder link.
TEST_F(SlotReload, SampleScanListsTheChosenManagersFolders)
{
    const fs::path root = mFolder / "Samples";
    for (const char* folder : {"Factory/sub", "User", "Decoy"})
        fs::create_directories(root / folder);
    for (const char* file : {"Factory/a.wav", "Factory/sub/b.WAV", "Factory/notes.txt", "User/u.wav", "Decoy/d.wav"})
        std::ofstream(root / file) << "x";
    fs::create_directory_symlink(root / "Decoy", root / "User" / "link");
    SamplesManager::NodeSettings settings;
    settings.mExtensions = {".wav"};
    mController->Actions(0).mSamplesManager =
        std::make_unique<SamplesManager>(std::make_shared<NoParamsHost>(), 10, root.generic_string(), settings);
    PresetManager manager(mController.get());

    const std::string base = root.generic_string();
    std::vector<std::string> files{"kept"};
    manager.ScanSamples("", files, true);
    EXPECT_EQ(files, (std::vector<std::string>{"kept", base + "/Factory/a.wav", base + "/Factory/sub/b.WAV",
                                               base + "/User/u.wav"}));
    files.clear();
    manager.ScanSamples("", files, false);
    EXPECT_EQ(files, (std::vector<std::string>{base + "/Factory/a.wav", base + "/User/u.wav"}));
    files.clear();
    manager.ScanSamples("Aldern", files, true);
    EXPECT_TRUE(files.empty()) << "no slot plays that instrument";
}

// An index past the parts touches no slot: slot 0 would otherwise be marked
// to reload its engine parameters for an instrument it does not play.
TEST_F(SlotReload, AnIndexPastThePartsChangesNoSlot)
{
    mController->Live(0).mReload = false;
    const std::uint32_t instrument = mController->Live(0).mInstrumentId;
    for (const std::uint32_t slot : {3u, 7u})
    {
        mController->ReloadProcessorAndParams(slot, kPartInstrument);
        EXPECT_FALSE(mController->Live(0).mReload) << slot;
        EXPECT_EQ(mController->Live(0).mInstrumentId, instrument) << slot;
        EXPECT_EQ(mLog.Count("Reload params Aldern"), 0u) << mLog.All();
    }
}

} // namespace
