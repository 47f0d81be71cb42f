// Small test instruments, a controller that holds them in its slots, and a log
// collector, shared by the preset manager tests.
#pragma once

#include "../basictools/LogTestSupport.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/ClassicVoiceConvertor.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetManager.h"
#include "PresetManager/PresetParamWrapper.h"
#include "VST3/BaseController.h"
#include "platform/vst3/vst3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace presetmgrtest
{

using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;

// Instrument of the wrapper and manager tests: every flag the wrapper tests,
// versioned lists and mappings, data parameters and the reserved parameters.
inline constexpr std::uint32_t kTestInstrument = 90;
// Instrument without reserved parameters; its filter display has one item.
inline constexpr std::uint32_t kBareInstrument = 91;

// Internal descriptor indexes of kTestInstrument.
enum TestInternal : std::uint32_t
{
    kPresetLoading,
    kPresetMode,
    kMapControllerTab,
    kUrlAudioStreamerPlay,
    kFilterMode,
    kFilterDisplay,
    kBlob,
    kVarBlob,
    kStateOnly,
    kResetOnLoad,
    kMacroValue,
    kHardwareDisplay,
};
// Host-visible descriptor indexes of kTestInstrument.
enum TestVst : std::uint32_t
{
    kCutoff,
    kWave,
    kShape,
    kGain,
    kOptim,
    kOmit,
    kTransferOnly,
};

inline constexpr std::size_t kBlobSize = 8;

// Registers the test instruments once per process.
void RegisterTestInstruments();

inline std::uint32_t InternalId(std::uint32_t inIndex, std::uint32_t inSlot = 0)
{
    return kInternalParamFlag + inSlot * kSlotIdStride + inIndex;
}
inline std::uint32_t VstId(std::uint32_t inIndex, std::uint32_t inSlot = 0)
{
    return inSlot * kSlotIdStride + inIndex;
}

// Writes a preset of the test instrument named inName (pack "Bank") into the
// folder and returns the queued load request of its file.
inline Vorlake::JuceVorlakeLib::PresetLoadRequest WriteTestPreset(const std::filesystem::path& inFolder,
                                                                  const std::string& inName, PresetData inPreset)
{
    inPreset.mId.mName = inName;
    inPreset.mId.mPack = "Bank";
    inPreset.mId.mInstrumentId = static_cast<std::int32_t>(kTestInstrument);
    EXPECT_TRUE(PresetData::WritePresetFile(inFolder / inName, inPreset));
    Vorlake::JuceVorlakeLib::PresetLoadRequest request;
    request.mPath = (inFolder / inName).wstring();
    request.mInstrumentId = static_cast<std::int32_t>(kTestInstrument);
    request.mAsync = 1;
    return request;
}

// A voice converter with voices given by the test.
class FakeVoiceConvertor : public ISysexConvertor
{
public:
    bool LoadFile(const std::u16string&) override { return !mNames.empty(); }
    int GetVoiceCount() override { return static_cast<int>(mNames.size()); }
    const std::string& GetVoiceName(int inVoice) override { return mNames.at(static_cast<std::size_t>(inVoice)); }
    const std::vector<std::pair<std::string, float>>& GetVoiceParameters(int inVoice) override
    {
        mParams = {{"Voice", static_cast<float>(inVoice) / 100.f}};
        return mParams;
    }
    const std::vector<std::pair<std::string, std::string>>& GetVoiceStringParameters(int) override { return mStrings; }
    const std::string& GetLoadError() override { return mError; }
    const std::vector<std::string>& GetLoadWarnings() override { return mWarnings; }

    std::vector<std::string> mNames;
    std::vector<std::pair<std::string, float>> mParams;
    std::vector<std::pair<std::string, std::string>> mStrings{{"Bytes", "abc"}};
    std::string mError;
    std::vector<std::string> mWarnings;
};

// A float parameter of a test's own instrument: named and shown by inName,
// no flags.
inline ParamDescriptor PlainDescriptor(const std::string& inName, float inDefault = 0.f)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.mDisplayName = inName;
    descriptor.mDefaultValue = ParamValue(inDefault);
    descriptor.mFlags = 0;
    return descriptor;
}

// A controller whose slots hold the test instruments (without initialize).
class TestController : public BaseController
{
public:
    TestController();
    ISysexConvertor* GetVoiceConvertor() override { return mHasConvertor ? &mConvertor : nullptr; }
    void PutInstrument(std::uint32_t inSlot, std::uint32_t inInstrumentId)
    {
        ASSERT_TRUE(CreateParameters(GetSlotData(inSlot), inInstrumentId));
    }
    void SetApplyingInitialValues(bool inOn) { mApplyingInitialValues = inOn; }
    // As after the host's initialize: the undo history records.
    void MarkInitialised() { mInitialised = true; }
    // As after the host's initialize: the controller hears its own reserved
    // parameters (learn switch, MIDI services); taken back at destruction.
    void ListenToOwnParams() { RegisterOwnListeners(); }
    ~TestController() override { UnregisterOwnListeners(); }
    // A test's browser controller, lent to the controller (its hardware owner
    // asks the controller for it), and handed back before the test deletes it.
    void LendPresetBrowserController(PresetBrowserController* inBrowser) { mPresetBrowserController = inBrowser; }
    void TakeBackPresetBrowserController() { mPresetBrowserController = nullptr; }
    // Reads an actions file as slot 0's.
    void LoadActions(const std::string& inPath)
    {
        mActionsXML = inPath;
        LoadActionsXml(GetSlotData(0), "");
    }
    float Float(std::uint32_t inId) { return FindParamInSlot(inId)->GetValue()->GetFloat(); }
    std::string Bytes(std::uint32_t inId)
    {
        std::size_t size = 0;
        const std::uint8_t* data = FindParamInSlot(inId)->GetValue()->GetData(size);
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    void SetFloat(std::uint32_t inId, float inValue)
    {
        FindParamInSlot(inId)->SetValue(ParamValue(inValue), 0, kNotifyNever);
    }

    // The browser's steps and unhandled keys, told through the preset manager.
    void NotifyNavigation() override { ++mNavigations; }

    FakeVoiceConvertor mConvertor;
    bool mHasConvertor = true;
    int mNavigations = 0;
};

// A part load arrives as a part of the container (instrument 60), stamped
// with the container's catalogue version: while one lives, the registered
// container is of that version.
class ContainerVersionScope
{
public:
    ContainerVersionScope() : mSet(InstrumentParamDescArray::GetInstance()->Get(60)), mVersion(mSet.mVersion)
    {
        mSet.mVersion = {5, 0, 0};
    }
    ~ContainerVersionScope() { mSet.mVersion = mVersion; }
    ContainerVersionScope(const ContainerVersionScope&) = delete;
    ContainerVersionScope& operator=(const ContainerVersionScope&) = delete;

private:
    InstrumentParamDesc& mSet;
    decltype(InstrumentParamDesc::mVersion) mVersion;
};

// Counts the notifications of parameters it listens to.
class CountingParamListener : public IParamListener
{
public:
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue*, std::uint32_t) override
    {
        ++mCounts[inParamId];
    }
    std::map<std::uint32_t, int> mCounts;
};

// Collects the log lines written during its lifetime. Unlike a fresh logger
// per test, the process-wide logger stays: the preset loader's thread may write
// to it at any moment.
class LogLines : public kyvtest::LineCollector
{
public:
    LogLines()
    {
        CLog::GetInstance()->SetLogInRelease(true, false);
        CLog::GetInstance()->SetOutputListener(this);
    }
    ~LogLines() override { CLog::GetInstance()->SetOutputListener(nullptr); }
    std::size_t Count(const std::string& inText)
    {
        const std::vector<std::string> lines = Lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& inLine) {
            return inLine.find(inText) != std::string::npos;
        }));
    }
    std::string All()
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line + "\n";
        return all;
    }

private:
    kyvtest::CoutCapture mCout;
};

// The plug-in's manager, whose loads on the loader thread can be held at the
// manager's door, outside its load lock (as a long file read holds them).
class GatedManager : public PresetManager
{
public:
    using PresetManager::PresetManager;
    bool LoadRequestedPreset(PresetData& ioPreset, Vorlake::JuceVorlakeLib::PresetLoader& ioLoader,
                             const Vorlake::JuceVorlakeLib::PresetLoadRequest& inRequest) override
    {
        if (AsyncPresetLoader::IsLoaderThread())
        {
            std::unique_lock<std::mutex> lock(mGateMutex);
            mHeld = true;
            mGateChanged.notify_all();
            mGateChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mOpen; });
            mHeld = false;
        }
        return PresetManager::LoadRequestedPreset(ioPreset, ioLoader, inRequest);
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(mGateMutex);
        mOpen = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mGateMutex);
        mOpen = true;
        mGateChanged.notify_all();
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(mGateMutex);
        return mGateChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mHeld; });
    }

private:
    std::mutex mGateMutex;
    std::condition_variable mGateChanged;
    bool mOpen = true;
    bool mHeld = false;
};

// A controller with the test instrument in slot 0 and a preset manager over it.
class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestInstruments();
        mController = Steinberg::owned(new TestController());
        mController->PutInstrument(0, kTestInstrument);
        mManager = std::make_unique<PresetManager>(mController.get());
        mWrapper = dynamic_cast<PresetParamWrapper*>(&mManager->GetPresetParamWrapper());
        ASSERT_NE(mWrapper, nullptr);
        // Preset files the manager writes (imports, saves) go to a scratch folder
        // beside the database, never into the user's presets.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        mScratch = std::filesystem::path(KYV_OUTPUT_DIR) / "presetmanager" /
                   (std::string(test->test_suite_name()) + "." + test->name());
        std::filesystem::remove_all(mScratch);
        std::filesystem::create_directories(mScratch / "packs");
        mManager->SetPresetBrowserController(std::make_unique<PresetBrowserController>(
            (mScratch / "presets.db3").string(), std::vector<std::string>{"KYV V"}));
        mManager->SetPackImagesFolder(mScratch / "packs");
    }
    void TearDown() override
    {
        mManager.reset();
        mController = nullptr;
    }

    std::filesystem::path mScratch;
    Steinberg::IPtr<TestController> mController;
    std::unique_ptr<PresetManager> mManager;
    PresetParamWrapper* mWrapper = nullptr;
};

} // namespace presetmgrtest
