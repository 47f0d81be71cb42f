// The stand-alone parameter and preset model: lets the declarative UI build
// and show a GUI with no plug-in controller behind it (the widget editor's own
// window). Every binding, preset operation and MIDI-assignment query of the
// widgets built by a BasicUIBuilder lands here, in one process-wide store of
// parameter descriptors whose lookups answer a default descriptor for any id
// they do not hold.
#pragma once

#include "DeclarativeUI/Builder/BuilderServices.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "Midi/IMidiAssignmentManager.h"
#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetLoader.h"

#include "basictools/Singleton.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A namespace of their own: JuceVorlakeLib already has a
// BasicMidiAssignmentManager (Midi/IMidiAssignmentManager.h, the in-memory
// learn manager), and two classes of one name there would either break the
// build or have a caller reach the wrong one.
namespace Vorlake::JuceVorlakeLib::Basics
{

struct BasicParameterDescriptor
{
    bool mHasData = false;
    std::int32_t mId = 0;
    std::int32_t mIndexAttribute = -1;
    std::string mName;
    std::string mDisplayName;
    bool mIsDiscrete = false;
    bool mIsResetable = true;
    float mDefaultValue = 0.5f;
    float mValue = 0.5f;
    std::string mUnit;
    std::vector<std::string> mExtraTexts;
    std::vector<std::string> mTextArray;
    MappingTools::ParamMapping mMapping;
    std::string mTextDesc = "Hello world !";
    std::set<DeclarativeUI::IViewControlled*> mListeners;
    // The store owns the bytes: a shared buffer keeps copies of a descriptor
    // (the default one handed out by value) from freeing them twice.
    std::vector<std::uint8_t> mData;
    std::uint32_t mDataSize = 0;
    std::int32_t mIntAttribute = -1;
};

class BasicParametersDescriptors : public CSingleton<BasicParametersDescriptors>
{
public:
    // The entry of the id, else the default descriptor.
    const BasicParameterDescriptor& Get(std::int32_t inId) const;
    // The entry of the id, null when the store does not hold it: writes to
    // absent ids are dropped.
    BasicParameterDescriptor* Find(std::int32_t inId);
    const std::map<std::int32_t, BasicParameterDescriptor>& GetMap() const { return mMap; }
    // What reads of absent ids answer.
    const BasicParameterDescriptor& GetDefault() const { return mDefault; }
    // Entries are entered by the code that uses the store (tests, tools); the
    // model itself never adds any.
    std::map<std::int32_t, BasicParameterDescriptor>& EditMap() { return mMap; }
    // Listener lists of absent ids are kept on the default descriptor, so
    // every binding leaves again what it joined.
    BasicParameterDescriptor& ListenersOf(std::int32_t inId);

    void SetValue(std::int32_t inId, float inValue, bool inNotify);
    // False when no parameter has the id.
    bool SetData(std::int32_t inId, const void* inBytes, std::uint32_t inSize, bool inNotify);

private:
    friend class CSingleton<BasicParametersDescriptors>;
    BasicParametersDescriptors() = default;
    void Notify(std::int32_t inId);

    std::map<std::int32_t, BasicParameterDescriptor> mMap;
    std::string mText;
    BasicParameterDescriptor mDefault;
};

class BasicParameterController : public DeclarativeUI::IBoundParameterController,
                                 public DeclarativeUI::IDataParameterController
{
public:
    BasicParameterController(std::int32_t inId, DeclarativeUI::IViewControlled* inView);
    ~BasicParameterController() override;

    std::int32_t GetId() const { return mId; }
    void SetId(std::int32_t inId) { mId = inId; }
    DeclarativeUI::IViewControlled* GetView() const { return mView; }

    // -- The parameter's description -------------------------------------------
    std::string GetName() const override { return Descriptor().mName; }
    std::string GetTitle() const override { return Descriptor().mDisplayName; }
    std::string GetDisplayName() const { return Descriptor().mDisplayName; }
    bool IsValid() const { return !Descriptor().mName.empty(); }
    bool IsDiscrete() const override { return Descriptor().mIsDiscrete; }
    int GetDiscreteValueCount() const override { return static_cast<int>(Descriptor().mTextArray.size()); }
    int GetDiscreteIndex() const override;
    std::vector<std::string> GetDiscreteValueNames() const override { return Descriptor().mTextArray; }
    const std::vector<std::string>& GetTextArray() const { return Descriptor().mTextArray; }
    const MappingTools::ParamMapping* GetMapping() const override { return &Descriptor().mMapping; }
    bool AcceptsReset() const override { return Descriptor().mIsResetable; }
    bool IsAutomatable() const { return false; }
    bool IsBypass() const { return false; }
    bool IsDataParameter() const { return Descriptor().mHasData; }
    std::int32_t GetIntAttribute() const { return Descriptor().mIntAttribute; }
    std::string GetUnit() const override { return Descriptor().mUnit; }
    std::string GetTextDesc() const { return Descriptor().mTextDesc; }
    std::string GetDescription() const override { return GetTextDesc(); }

    // -- Values -----------------------------------------------------------------
    float GetValue() const { return Descriptor().mValue; }
    float GetNormalizedValue() const override { return GetValue(); }
    float GetDefaultNormalizedValue() const override { return Descriptor().mDefaultValue; }
    float GetDefaultValue() const { return Descriptor().mDefaultValue; }
    // The discrete index for a discrete parameter, else the mapped value.
    float GetPlainValue() const;
    std::string GetValueText() const override;
    void SetValue(float inValue, bool inNotify);
    bool SetNormalizedValue(float inValue, bool inNotify) override
    {
        SetValue(inValue, inNotify);
        return true;
    }

    // -- Data -------------------------------------------------------------------
    std::size_t GetDataSize() const override { return Descriptor().mDataSize; }
    std::vector<std::uint8_t> GetData() const override { return Descriptor().mData; }
    std::string GetDataAsString() const;
    bool SetData(const void* inData, std::size_t inSize, bool inNotify) override;

private:
    const BasicParameterDescriptor& Descriptor() const;

    std::int32_t mId;
    void* mUnused = nullptr;
    DeclarativeUI::IViewControlled* mView;
};

class BasicPresetManager;

// A singleton class like the rest of the model, but its instance is the one
// the builder makes and the preset manager owns.
class BasicPresetParamWrapper : public IPresetParamWrapper, public CSingleton<BasicPresetParamWrapper>
{
public:
    explicit BasicPresetParamWrapper(BasicPresetManager* inManager);

    void ApplyValue(const PresetData& inPreset, std::uint32_t inParamId, int inFlag) override;
    void ReadValue(PresetData& ioPreset, std::uint32_t inParamId, int inFlag) override;
    std::string GetParamDisplayNameOfId(std::uint32_t inParamId) override;
    std::string GetParamNameOfId(std::uint32_t inParamId) override;
    int GetParamGroup(std::uint32_t inParamId) override;
    ParamIds GetParamIds(std::uint32_t inPart, int inFlag) override;
    std::string GetInstrumentVersion(std::int32_t inPresetType) override { return GetPresetVersion(inPresetType); }
    // "2.2" for type 3, "3.3" for 6, "1.1.1.1" for 60; empty otherwise.
    static std::string GetPresetVersion(std::int32_t inPresetType);
};

// Loads with the plain loader: at once, on the calling thread.
class BasicPresetManager : public IPresetManager, public CSingleton<BasicPresetManager>
{
public:
    ~BasicPresetManager() override = default;
    bool IsSoundDesignMode() override { return mSoundDesignMode; }

private:
    friend class CSingleton<BasicPresetManager>;
    BasicPresetManager();
    bool mSoundDesignMode = false;
};

class BasicMidiAssignmentManager : public JuceVorlakeLib::IMidiAssignmentManager,
                                   public DeclarativeUI::IMidiAssignmentManager,
                                   public CSingleton<BasicMidiAssignmentManager>
{
public:
    bool IsAfterTouchController(int) override { return false; }
    bool IsPitchBendController(int) override { return false; }
    bool CheckAssignmentTableSize(int, int) override { return true; }
    bool CheckAssignmentTableSize(int, int) const override { return true; }
    bool IsMidiAssignModeOn() override { return false; }
    void SetMidiAssignMode(bool) override {}
    std::int32_t MIDICCAssignmentParamChanged() override { return -1; }
    void SetParamIdSelectedForMidiCCAssignment(std::int32_t, bool) override {}
    std::int32_t GetMidiAssignParamId() override { return -1; }
    std::int32_t GetMidiAssignmentChangedParamId() override { return -1; }
    std::string GetParamName(std::int32_t) override { return {}; }

private:
    friend class CSingleton<BasicMidiAssignmentManager>;
    BasicMidiAssignmentManager() = default;
};

// A builder whose widgets are all bound to the stand-alone store. Builders
// alive at the same time share the preset and MIDI-assignment singletons: the
// last one destroyed frees them, since freeing them with the first would
// leave the others reading freed managers (a use after free, a crash).
class BasicUIBuilder : public DeclarativeUI::UIBuilder
{
public:
    explicit BasicUIBuilder(DeclarativeUI::SmartComponent* inRoot);
    ~BasicUIBuilder() override;

    std::unique_ptr<DeclarativeUI::IBoundParameterController>
    CreateViewController(int inParamId, DeclarativeUI::SmartComponent* inComponent,
                         DeclarativeUI::IViewControlled* inView) override;
    // Moves a controller (and its view's listening) to another id; null does nothing.
    static void ChangeParameterControllerId(BasicParameterController* ioController, std::int32_t inId);
    // A rebound widget keeps its controller, moved by ChangeParameterControllerId;
    // a controller another generator made is left to the caller (false).
    bool ChangeParameterController(DeclarativeUI::IBoundParameterController* ioController, int inParamId) override;
    // One "gui" notice line per store entry.
    static void DumpParametersInfos(bool inUnused = false);
    // The build context's generator slot lists the store.
    void DumpParameters(bool inListAll) override { DumpParametersInfos(inListAll); }
    // The id of the first descriptor of that name; the empty name is the
    // default descriptor's. Throws CException "Param not found: NAME".
    static std::int32_t GetParamIdFromName(const std::string& inName);
    unsigned GetParameterIdFromName(std::string_view inTitle, std::string_view inName, bool& ioInternal) override;

    // How many basic builders exist right now.
    static int GetLiveCount();

private:
    // The shared managers, made (under the count's lock) before the builder
    // base that is handed them.
    struct Managers
    {
        IPresetManager* mPresets = nullptr;
        DeclarativeUI::IMidiAssignmentManager* mMidi = nullptr;
    };
    static Managers AcquireManagers();
    BasicUIBuilder(DeclarativeUI::SmartComponent* inRoot, const Managers& inManagers);
};

} // namespace Vorlake::JuceVorlakeLib::Basics
