// Inert stand-ins for the services the controller calls at start-up and
// shut-down whose subsystems are not part of the plug-in yet: MIDI learn
// configurations, the macro mapping manager, the hardware MIDI output and
// display managers, the preset browser controller and the performance
// recorder. Each keeps only the state the controller reads back and does
// nothing else; the real classes replace them with the same names.
#pragma once

#include "VorlakeProcessor/PerformanceManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;

// MIDI learn configurations (user, factory and fallback) and the assignment
// table of 16 channels x 130 controllers. The stand-in has no configuration
// files: loading marks it loaded and every look-up finds no assignment.
class MidiConfigManager
{
public:
    static constexpr int kNbChannels = 16;
    static constexpr int kNbControllersPerChannel = 130;

    struct AssignmentEntry
    {
        float mMin = -1.f;
        float mMax = -1.f;
        std::int32_t mParamId = 0;
    };

    MidiConfigManager();
    virtual ~MidiConfigManager() = default;

    void LoadUserMidiConfigs(bool inAll);
    bool IsLoaded() const { return mLoaded; }
    void SetLoaded(bool inLoaded) { mLoaded = inLoaded; }
    bool SetCurrentMidiConfigName(const std::string& inName);
    const std::string& GetCurrentMidiConfigName() const { return mCurrentConfigName; }
    // The assigned parameter id, or -1.
    std::int32_t GetAssignedParamId(int inController, int inChannel) const;

protected:
    std::vector<AssignmentEntry> mAssignments;
    std::vector<AssignmentEntry> mGlobalAssignments;
    std::string mCurrentConfigName;
    bool mLoaded = false;
};

// Macro mappings. The stand-in accepts the preset manager and keeps the ready,
// busy and slot-selection state.
class ParamMappingMgr
{
public:
    explicit ParamMappingMgr(BaseController* inController) : mController(inController) {}

    bool SetPresetManager(void* inPresetManager);
    void InitializeSlot(std::uint32_t inSlot, std::uint32_t inInstrumentId);
    void SwapSlotTables(std::uint32_t inSlot);
    void SelectSlot(std::uint32_t inSlot);
    void ResetAllMacros();
    void SetHardwareControllerNames(std::vector<std::string> inNames) { mHardwareNames = std::move(inNames); }

    bool mReady = false;
    bool mBusy = false;
    std::int32_t mSelectedSlot = -1;
    std::uint32_t mSlotInstrumentIds[3] = {0, 0, 0};

private:
    BaseController* mController;
    std::vector<std::string> mHardwareNames;
};

// The maker's hardware keyboards: controller definitions and MIDI output. The
// stand-in knows no definition, so no device is ever connected.
class OutputMidiManager
{
public:
    explicit OutputMidiManager(BaseController* inController) : mController(inController) {}
    std::vector<std::string> ParseControllerNames(const std::string& inPath, bool inFlag);
    bool HasCurrentController() const { return false; }
    std::vector<std::string> FindConnectedDevice() const { return {}; }
    BaseController* GetController() const { return mController; }

private:
    BaseController* mController;
};

class OutputHWManager
{
public:
    explicit OutputHWManager(BaseController* inController) : mController(inController) {}
    void SendSoftConnect(bool inOn) { mSoftConnectSent = inOn; }
    void ShowBrowsingDisplay(bool) {}
    bool mSoftConnectSent = false;

private:
    BaseController* mController;
};

// The preset browser controller over the preset database. The stand-in records
// what it was created with.
class PresetBrowserController
{
public:
    PresetBrowserController(std::string inDatabasePath, std::vector<std::string> inInstrumentNames)
        : mDatabasePath(std::move(inDatabasePath)), mInstrumentNames(std::move(inInstrumentNames))
    {
    }
    void InitFilterCategories(int, bool inCategoriesEnabled, int) { mCategoriesEnabled = inCategoriesEnabled; }
    void SetDatabaseExisted(bool inExisted) { mDatabaseExisted = inExisted; }

    std::string mDatabasePath;
    std::vector<std::string> mInstrumentNames;
    bool mCategoriesEnabled = false;
    bool mDatabaseExisted = false;
};

// Named measurements of the authoring tools ("Boot first message" in s,
// "Audio Engine Creation" in ms).
class PerformanceManagerImpl : public Performance::IPerformanceManager
{
public:
    struct Measure
    {
        std::string mLabel;
        std::string mUnit;
        float mValue = 0.f;
    };
    void AddMeasure(const std::string& inLabel, const std::string& inUnit, float inValue) override
    {
        mMeasures.push_back({inLabel, inUnit, inValue});
    }
    const std::vector<Measure>& GetMeasures() const { return mMeasures; }

private:
    std::vector<Measure> mMeasures;
};

} // namespace Vorlake::WrapperLib
