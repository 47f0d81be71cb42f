// The one object a host creates from the plug-in module: VST 3 component, audio
// processor and edit controller at once. It reads the instrument description,
// builds the parameters of its slots, publishes units and program lists, and
// hands parameters, slot data and reserved parameters to the rest of the
// plug-in.
#pragma once

#include "GUI/StandaloneHostNotifier.h"
#include "Macros/MacroWidgetBridge.h"
#include "Macros/ParamMappingMgr.h"
#include "Midi/IMidiAssignmentManager.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "Params/Preferences.h"
#include "Params/VstParam.h"
#include "Preset/IPresetManager.h"
#include "Remote/RemoteController.h"
#include "VST3/AudioEntry.h"
#include "VST3/ControllerMappingHost.h"
#include "VST3/ControllerStateData.h"
#include "VST3/DefaultPreset.h"
#include "VST3/HostActionEchoes.h"
#include "VST3/NKSHostNotifier.h"
#include "VST3/PluginBrowserController.h"
#include "VST3/ReservedParams.h"
#include "VST3/UndoControllerLink.h"
#include "VST3/WellKnownParamIds.h"
#include "VorlakeProcessor/AudioPreviewStreamer.h"
#include "basictools/XmlTools.h"
#include "platform/nks/metadata.h"
#include "platform/nks/nks.h"
#include "platform/standalone/istandalonehost.h"
#include "platform/vst3/ipresetcatalogue.h"
#include "platform/vst3/irefusalreason.h"
#include "platform/vst3/istateapplication.h"
#include "platform/vst3/ivstmidimapping.h"
#include "platform/vst3/linuxrunloop.h"
#include "platform/vst3/singlecomponenteffect.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace juce
{
class ScopedJuceInitialiser_GUI;
class PopupMenu;
} // namespace juce

// The classic voice file importer of a product (none by default).
class ISysexConvertor;

namespace Vorlake::JuceVorlakeLib
{
struct FileToImport;
}

namespace Vorlake::JuceVorlakeLib::Performance
{
class IPerformanceManager;
}

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class IdlePageBuilder;
}

namespace Vorlake::WrapperLib
{

class BaseController;
class ControllerHardwareOwner;
class StatisticsSink;
class RemoteController;
class BaseControllerMessageListener;
class PresetManager;
class AsyncPresetLoader;
class ContentLoader;
class JuceMessagePump;
class JucedUIBuilder;
class JucedViewComp;
class JucedBaseView;
class PolyLimiter;
struct ActionBuildContext;
struct SampleExportInfo;
struct SampleFileTransfer;

// Engine hosting as the controller's processing set-up sees it: the engine
// host loads the engine module named by the description, creates the engines
// and binds them to the parameters. It is installed by CreateEngineHost; until
// engine hosting provides one, the controller runs without an engine (every
// processing call outputs silence).
class IEngineHost
{
public:
    virtual ~IEngineHost() = default;
    // Loads the engine module and creates the engines; false on failure.
    virtual bool Init(BaseController& ioController) = 0;
    // After a failed Init: true when the engine manager refused its own set-up
    // (before any engine module was loaded).
    virtual bool DidManagerInitFail() const { return false; }
    // After a successful Init: the milliseconds the engine module's load and
    // the engines' creation took (the manager's own set-up not included).
    virtual float GetEngineCreationMs() const { return 0.0f; }
    // Binds the parameters of a slot (0: every slot with an instrument) to its engine.
    virtual bool BindParamsToEngines(BaseController& ioController, std::uint32_t inSlot) = 0;
    // Stops and releases every engine; called by terminate before the parameters go.
    virtual void Release() = 0;
    // The engine-hosting objects the controller's audio entry drives (null
    // while the host has none): the engines per slot, the per-block
    // conversion, the mixer and the swap view of the slots' engine entries.
    virtual PlugInsManager* FindPlugInsManager() { return nullptr; }
    virtual ProcessDataManager* FindProcessDataManager() { return nullptr; }
    virtual PlugInsMixer* FindMixer() { return nullptr; }
    virtual ISwapSlots* FindSwapSlots() { return nullptr; }
    // Engine preloading: the engines of the slots are made ready before a
    // load needs them (slot 0's again for each load).
    virtual bool IsPreloading() const { return false; }
    // The processor of the engine a slot plays now, -1 when it plays none.
    virtual std::int32_t GetSlotProcessor(std::uint32_t /*inSlot*/) const { return -1; }
    // Puts an engine of the processor for the instrument into the slot's
    // pending entry, taken into service by the slot's next engine exchange
    // (processor -1: an empty entry); with inBind the pending engine gets the
    // slot's parameter values at once. False when no engine could be made.
    virtual bool PrepareSlotEngine(BaseController& /*ioController*/, std::uint32_t /*inSlot*/,
                                   std::int32_t /*inProcessor*/, std::int32_t /*inInstrumentId*/, bool /*inBind*/)
    {
        return false;
    }
    // The caller holds the slot's swap lock: the engine waiting in the pending
    // entry for an exchange gets the slot's parameter values now. True when
    // there was nothing to bind.
    virtual bool BindPendingEngine(BaseController& /*ioController*/, std::uint32_t /*inSlot*/) { return true; }
};

// Built before every other base: holds the UI toolkit's GUI support, which the
// first instance of the process starts and the last one stops.
class BaseControllerInitFirst
{
protected:
    BaseControllerInitFirst();
    ~BaseControllerInitFirst();

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mGuiInitialiser;
};

// One slot of the controller: 0 the product's own instrument, 1 and 2 the parts
// of a two-part preset.
// The parameter objects of one slot in one set (live or loading).
struct SlotParamSet
{
    std::vector<std::unique_ptr<InternalParam>> mInternalParameters;
    // Host-visible parameters by index in the slot. Slot 0's are held by the
    // SDK container too (the host sees them there); this list finds them by
    // index without the container's search by id.
    std::vector<Steinberg::IPtr<VstParam>> mVstParameters;
    // While a load prepares this set: which values it wrote (by index); the
    // others are carried over from the live set when the set is swapped in.
    std::vector<std::uint8_t> mLoadedInternal;
    std::vector<std::uint8_t> mLoadedVst;
};

struct SlotRecord
{
    SlotRecord() = default;
    SlotRecord(const SlotRecord&) = delete;
    SlotRecord& operator=(const SlotRecord&) = delete;

    // The record's parameters. A commit of a prepared load exchanges the
    // parameter sets of the live and the loading record of a slot with one
    // pointer store, so that a reader on another thread that takes the set
    // once sees all of the old values or all of the new ones.
    SlotParamSet& Params() { return *mParams.load(std::memory_order_acquire); }
    const SlotParamSet& Params() const { return *mParams.load(std::memory_order_acquire); }

    std::uint32_t mInstrumentId = 0;
    std::string mInstrumentName;
    SlotParamSet mOwnParams;
    std::atomic<SlotParamSet*> mParams{&mOwnParams};
    Preferences mPreferences;
    std::map<std::string, float> mFloatValues;
    std::map<std::string, std::string> mStringValues;
    std::atomic<bool> mBusy{false};
    // The last reload of the slot's instrument: it asked for the engine to be
    // made again, and it changed the instrument.
    bool mReload = false;
    bool mInstrumentChanged = false;
    bool mPendingNotification = false;
    bool mEngineChanged = false;
    bool mMappingTablesChanged = false;

    // Releases the parameters and owned objects and empties the record.
    void Clear();
};

// The slot records, parameters and listener registry that an operation on a
// slot works with: the live set, or the loading set on the preset loader's thread.
struct SlotData
{
    SlotRecord* mRecord = nullptr;
    Steinberg::Vst::ParameterContainer* mParameters = nullptr;
    ParameterNotifier* mNotifier = nullptr;
    std::uint32_t mSlot = 0;
    bool mLoading = false;
};

class BaseController : public BaseControllerInitFirst,
                       public Steinberg::Vst::SingleComponentEffect,
                       // The controller is its own MIDI configuration manager and answers
                       // the learn questions of the editor's widgets.
                       public JuceVorlakeLib::IMidiAssignmentManager,
                       public IParamManager,
                       public IParamListener,
                       // Host faces of the edit, MIDI mapping and NKS services (BaseControllerMidi.cpp).
                       public Steinberg::Vst::IMidiMapping,
                       public nks::INKS1Plugin,
                       public nks::INKSMetadataPlugin,
                       // Current-preset and modification events of the preset manager (BaseControllerPresets.cpp).
                       public JuceVorlakeLib::IPresetManager::IListener,
                       // The stand-alone host's channel (BaseControllerStandalone.cpp).
                       public StandaloneHostNotifier,
                       public standalone::IStandaloneHostLink,
                       // Why a state was refused (BaseControllerState.cpp).
                       public kyv::IRefusalReason,
                       // Whether a state handed by the host is still being applied (BaseControllerState.cpp).
                       public kyv::IStateApplication,
                       // Whether the preset catalogue is still being filled (BaseControllerState.cpp).
                       public kyv::IPresetCatalogue,
                       // What the hardware controllers' output asks of its owner (BaseControllerControllers.cpp).
                       public IOutputMidiOwner
{
public:
    // The product this controller serves.
    static constexpr std::uint32_t kMainInstrumentId = 25;
    static constexpr std::uint32_t kSlotCount = 3;
    static constexpr std::int32_t kProgramChannels = 16;
    static constexpr std::int32_t kProgramsPerChannel = 128;
    static constexpr std::int32_t kFirstGroupUnitId = 17;

    BaseController();
    ~BaseController() override;

    // -- Host entry (IPluginBase, IUnitInfo) -----------------------------------------
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* inContext) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    // The audio thread's entry: forwards to the audio entry (AudioEntry.h).
    // Without an engine host every block is silence (outputs cleared, silence
    // flags set); with one, the engine host renders it.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& ioData) override;
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType inType, Steinberg::Vst::BusDirection inDir,
                                               Steinberg::int32 inBusIndex, Steinberg::int32 inChannel,
                                               Steinberg::Vst::UnitID& outUnitId) override;

    // -- Host kinds (host name kept at initialize) -------------------------------------
    bool IsVst3AuWrapper() const { return mHostName == "VST3-AU Wrapper"; }
    bool IsVst2Wrapper() const { return mHostName == "VST2 Wrapper"; }
    bool IsStandaloneWrapper() const { return mHostName == "Standalone Vorlake"; }
    virtual bool IsAAXShellHost() const { return mHostName == "Vorlake AAX Wrapper"; }
    bool IsPlainVst3Host() const;
    const std::string& GetHostName() const { return mHostName; }
    // 1 Live, 2 Logic, 3 FL, 4 Cubase, 5 SONAR, 6 Studio One, 7 ProTools, 10 Reaper,
    // 11 Digital Performer, 0 any other.
    int GetHostCode() const { return mHostCode; }
    // The host families whose quirks the controller works around (several
    // host kinds share a code); kHostOther for every other host.
    enum HostCode : int
    {
        kHostOther = 0,
        kHostLive = 1,
        kHostLogic = 2,
        kHostFruityLoops = 3,
        kHostCubase = 4,
        kHostSonar = 5,
        kHostStudioOne = 6,
        kHostProTools = 7,
        kHostReaper = 10,
        kHostDigitalPerformer = 11,
    };
    static int HostCodeOfHostKind(std::int32_t inHostKind);

    // -- Product hooks -------------------------------------------------------------------
    virtual ISysexConvertor* GetVoiceConvertor() { return nullptr; }
    // True when the product's own catalogue entry is an effect.
    virtual bool IsEffect() const;
    virtual bool UsesAudioPreview() const { return false; }
    // The converter of presets saved with older versions of an instrument's
    // parameters; this product's converts nothing.
    virtual VersionnedPresetConverter& GetVersionnedPresetConverter() { return VersionnedPresetConverter::GetShared(); }
    // Converts part inPart of a preset, played by the instrument inInstrumentId,
    // with the converter; true when the preset was changed.
    bool ConvertPreset(JuceVorlakeLib::PresetData& ioPreset, std::uint32_t inPart, std::uint32_t inInstrumentId)
    {
        PresetConversionContext context;
        PresetSlotNames::Build(context, InstrumentParamDescArray::GetInstance(), inPart, ioPreset, inInstrumentId);
        return GetVersionnedPresetConverter().ConvertPreset(context);
    }
    // The audio preview of a product that uses one (made by InitProcessing).
    AudioPreviewStreamer* GetPreviewStreamer() const { return mPreviewStreamer.get(); }
    // The engine host of InitProcessing; null runs without an engine.
    virtual std::unique_ptr<IEngineHost> CreateEngineHost() { return nullptr; }
    // The data manager the engine host converts host blocks with, made when
    // it sets up its engines (a product may give its own); the caller owns it.
    virtual std::unique_ptr<ProcessDataManager> CreateProcessDataManager();
    virtual bool InitProcessing();
    virtual void CreatePresetBrowserController(const std::string& inDatabasePath,
                                               const std::vector<std::string>& inInstrumentNames);
    virtual OutputMidiManager* CreateOutputMidiManager();
    virtual void CreateOutputHWManager();
    // The description reader of one instrument (bound to its descriptors when
    // they exist), owned by the caller: the controller's own, which also
    // registers the engine processors (inReadProcessors 1), and every part's (0).
    virtual std::unique_ptr<ContentLoader> CreateContentLoader(std::uint32_t inInstrumentId,
                                                               std::uint32_t inReadProcessors,
                                                               const std::vector<std::string>& inControllerNames);
    virtual void ClearUnitLists();

    // -- Resources --------------------------------------------------------------------------
    // Finds the description, actions, GUI and MIDI controller files named after the
    // instrument (its file name without extension) and makes the description's
    // folder the resources folder.
    void InitResourceFiles(const std::string& inInstrumentName);
    // The plug-in module's file name without folder, extension or "lib" prefix.
    static std::string GetModuleName();
    const std::string& GetParamXmlPath() const { return mParamXML; }
    const std::string& GetGuiXmlPath() const { return mGUIXML; }
    const std::string& GetActionsXmlPath() const { return mActionsXML; }
    const std::string& GetMidiControllersPath() const { return mMidiControllersPath; }
    const std::string& GetAccessibilityStatePath() const { return mAccessibilityStatePath; }
    // Reads the GUI file's "database" element: the instruments of the preset browser.
    bool InitPresetDatabase(std::vector<std::uint32_t>& outInstrumentIds);
    PresetBrowserController* GetPresetBrowserController() const { return mPresetBrowserController; }

    // -- Slots and parameters -------------------------------------------------------------
    SlotData GetSlotData(std::uint32_t inSlot);
    bool CreateParameters(const SlotData& inSlotData, std::uint32_t inInstrumentId);
    void CreateProgramLists();
    void CommitSlotSwap(std::uint32_t inSlot, bool inSwapValues);
    // Product hook: a part slot (1 or 2) has taken the set a load prepared
    // for it (nothing by default).
    virtual void OnSlotChanged(std::uint32_t /*inSlot*/) {}
    // Empties what the user interface queued for a slot's engine, with the
    // slot held still; notes waiting in its MIDI queues are kept while the
    // host plays.
    void FreeSlotQueues(std::uint32_t inSlot);
    // Makes a slot hold an instrument (0: none): its parameters, actions,
    // preferences and engine, in the loading set while a load prepares it.
    // Slot 0 changes only with engine preloading (its engine is made again).
    void ReloadProcessorAndParams(std::uint32_t inSlot, std::uint32_t inInstrumentId);
    // Before a slot takes another instrument: its preferences are saved, the
    // current preset forgets the part, its views close and its behaviours go.
    void SwapSlotParamObjects(std::uint32_t inSlot);
    // The engine host holds engines and the host has set processing up.
    bool IsEngineReady() const;
    // A preset of a multi-part instrument, before its values are applied:
    // the slots it loads take the instruments it names (load step 1).
    void PrepareSlotsForPreset(const JuceVorlakeLib::PresetData& inPreset, std::uint32_t inSlot);
    // Loader thread, before a load writes the slot's loading set: false when
    // that set cannot take the load (slot 0: the live slots hold another
    // arrangement of instruments; a part: it would change instrument), which
    // then applies its values on the message thread. A part's set gets the
    // parameters of the instrument it keeps.
    bool BeginLoadingSet(std::uint32_t inSlot, std::uint32_t inInstrumentId);
    // Notes that a load wrote this parameter of the loading set.
    void MarkLoadedValue(std::uint32_t inParamId);
    // Message thread, before the commit: the loading set takes over from the
    // live one how each parameter is shown (titles, units, groups, mappings
    // set since it was created), every value the load did not write (settings
    // kept across presets, edits made while the load was prepared) with its
    // changed flag, and each value it wrote is flagged changed as a write over
    // the live value would have flagged it.
    // The parameters the description marks "keptonload" follow their kind
    // (KeptOnLoad), whatever the load wrote.
    void CopyKeptValues(std::uint32_t inSlot);
    void CopyDescribedKeptValues(std::uint32_t inInstrumentId, SlotParamSet& inFrom, SlotParamSet& ioTo);
    // Notes a change of how a live parameter is shown (title, unit, group,
    // mapping, default): the next commit of a loading set carries it over.
    void NotePresentationEdit(std::uint32_t inParamId);
    // The parameters of a slot's live or loading set (for inspection).
    const SlotParamSet& GetParamSet(std::uint32_t inSlot, bool inLoading) const;
    // Overridable: a product may notify its slots its own way.
    virtual void RequestSlotNotification(std::uint32_t inSlot, int inType,
                                         const std::function<void()>& inCallback = {});
    void NotifyAllParams(std::int32_t inSlot, int inType, const std::function<void()>& inCallback);
    void NotifySlotParams(std::uint32_t inSlot, int inType);

    // The parameter object of an id in its slot context, or null. An id of
    // slot 0, 1 or 2 without a parameter at its index is logged ("Param not
    // found (wrong id) ") with where it was looked for.
    BaseParameter* FindParamInSlot(std::uint32_t inParamId, bool inLogMissing = true);
    // The same look-up, named for the callers that expect the parameter.
    BaseParameter* FindParamOrLog(std::uint32_t inParamId);
    // The parameter object of an id; logs and throws std::out_of_range when absent.
    ParamInterface* GetParamInterface(std::uint32_t inParamId) override;
    ParamInterface* RegisterParamListener(std::uint32_t inParamId, IParamListener* inListener) override;
    void UnregisterParamListener(std::uint32_t inParamId, IParamListener* inListener);
    bool RegisterReservedInternalListener(std::uint32_t inIndex, std::uint32_t inSlot, IParamListener* inListener);
    bool UnregisterReservedInternalListener(std::uint32_t inIndex, std::uint32_t inSlot, IParamListener* inListener);
    bool RegisterReservedGlobalListener(std::uint32_t inIndex, std::uint32_t inSlot, IParamListener* inListener);
    bool UnregisterReservedGlobalListener(std::uint32_t inIndex, std::uint32_t inSlot, IParamListener* inListener);
    ParamInterface* GetReservedGlobalParam(std::uint32_t inIndex, std::uint32_t inSlot);
    ParamInterface* GetReservedVstParam(std::uint32_t inIndex, std::uint32_t inSlot);
    ParamInterface* GetReservedInternalParam(std::uint32_t inIndex, std::uint32_t inSlot);
    std::optional<std::uint32_t> GetReservedGlobalParamId(std::uint32_t inIndex, std::uint32_t inSlot) const;
    std::optional<std::uint32_t> GetReservedInternalParamId(std::uint32_t inIndex, std::uint32_t inSlot) const;
    std::optional<std::uint32_t> GetReservedVstParamId(std::uint32_t inIndex, std::uint32_t inSlot) const;
    bool HasReservedVstParam(std::uint32_t inIndex, std::uint32_t inSlot) const;
    // The part's parameter that a MIDI controller parameter of slot 0 drives in
    // part slot 1 or 2 (its MIDI controller row and column); none when the part
    // has no parameter for it.
    std::optional<std::uint32_t> GetPartControllerParamId(std::uint32_t inMainParamId, std::uint32_t inSlot) const;
    bool HasReservedInternalParam(std::uint32_t inIndex, std::uint32_t inSlot) const;
    // A host-visible parameter's host flags, item count and name; false for -1 or an unknown id.
    bool GetParamInfo(std::uint32_t inParamId, std::uint32_t& outFlags, std::size_t& outItemCount,
                      std::string& outName);

    // -- Accessors ---------------------------------------------------------------------------
    float GetParamValueAndChanged(std::uint32_t inParamId, bool& outChanged);
    float GetParamValueById(std::uint32_t inParamId);
    // The value bytes (4 for a float), or size 0 and null for an unknown id.
    const std::uint8_t* GetParamData(std::uint32_t inParamId, std::size_t& outSize, bool& outChanged);
    const std::uint8_t* GetParamDataView(std::uint32_t inParamId, std::size_t& outSize);
    // The value bytes as text (a data value's bytes, a float's 4 bytes); empty
    // for an unknown id.
    std::string_view GetParamStringValue(std::uint32_t inParamId);
    // Index 0 to 2: whether the slot's view is open; 3: the multi-core switch.
    bool GetGuiOpenFlag(std::uint32_t inIndex) const;
    bool IsSlotActive(std::uint32_t inSlot) const;
    std::uint32_t GetSlotInstrumentId(std::uint32_t inSlot) const;
    // The preset loader's state on the loader's thread, else 0.
    int GetLoaderState() const;
    // Hands the three opaque arguments to the preset manager's selection hook;
    // false without a preset manager.
    bool ForwardToPresetManager(const void* inFirst, const void* inSecond, const void* inThird);
    // The three hooks of the editor view, given their arguments when an editor
    // is open (JucedBaseView::ViewHookA to C): a binding's after-change, begin
    // and end of gesture come through them.
    void ForwardToViewA(const void* inFirst, const void* inSecond, const void* inThird);
    void ForwardToViewB(const void* inFirst, const void* inSecond, const void* inThird);
    void ForwardToViewC(const void* inFirst, const void* inSecond, const void* inThird);
    bool IsBusy() const;
    void SetSlotsBusy(bool inBusy);
    const ParamDescriptor& GetDescriptorOfId(std::uint32_t inParamId) const;
    // What a look-up answers for a parameter no instrument describes.
    const ParamDescriptor& GetDefaultDescriptor() const { return mDescriptorProxy.GetDefaultDescriptor(); }
    // The title, default, unit (the parameter's second text, shown after its
    // value) and mapping setters change the parameter object only: the
    // descriptors are read once per process and shared by every instance, so
    // writing into them would change the parameters of the other instances.
    bool SetParamTitle(std::uint32_t inParamId, const std::string& inTitle);
    bool SetParamDefaultValue(std::uint32_t inParamId, float inValue);
    bool SetParamSecondText(std::uint32_t inParamId, const std::string& inText);
    // The value mapping the parameter's texts (host and editor) follow from now on.
    bool SetParamMapping(std::uint32_t inParamId, const MappingTools::ParamMapping& inMapping);
    bool HasParam(const std::string& inName, std::uint32_t inInstrumentId) const;
    bool GetParamFlag10(const std::string& inName, std::uint32_t inInstrumentId, float& outDefault) const;
    bool GetParamFlag0(const std::string& inName, std::uint32_t inInstrumentId, float& outDefault) const;
    bool GetParamFlag1Unless15(const std::string& inName, std::uint32_t inInstrumentId, float& outDefault) const;
    bool GetParamFlag8(const std::string& inName, std::uint32_t inInstrumentId) const;
    ParamMappingMgr& GetParamMappingMgr() { return mParamMappingMgr; }
    // The model of the macro panel and the parameter selectors.
    MacroWidgetBridge& GetMacroWidgetBridge() { return mMacroWidgetBridge; }
    JuceVorlakeLib::IMidiAssignmentManager& GetMidiAssignmentManager() { return *this; }
    void ApplySlotPreferences(std::uint32_t inSlot);
    // A part instrument's MIDI controller rows, from its own parameters or,
    // for those only the main instrument has, from its "plugin.prefmidi.xml".
    void ApplySlotMidiPreferences(const SlotData& inSlotData, std::uint32_t inInstrumentId,
                                  const std::string& inFullName);
    void SaveSlotPreferences(std::uint32_t inSlot, std::optional<std::uint32_t> inParamId = std::nullopt);
    // The preference file of the product's own slot ("plugin.pref.xml").
    Preferences& GetPreferences() { return mSlots[0][0].mPreferences; }
    bool FindInSlotStringList(const std::string& inKey, std::string& outValue, std::uint32_t inSlot) const;
    // Writes 8 zero bytes into every stream parameter of the instrument in the slot.
    void ResetSlotDataParams(std::uint32_t inInstrumentId, std::uint32_t inSlot);
    // Stores a value in a parameter object and tells its listeners (origin code given).
    bool SetParamValue(std::uint32_t inOrigin, std::uint32_t inParamId, const ParamValue& inValue);

    // -- IParamManager and listener ----------------------------------------------------------
    std::uint32_t RegisterController(std::uint32_t inParamId, IParamListener* inListener) override;
    void UnregisterController(std::uint32_t inParamId, IParamListener* inListener) override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inOrigin) override;

    // == Instrument views of slots 1 and 2 (BaseControllerSlotViews.cpp) ========================
    // Builds the views of an instrument (its GUI file, or its side panel when
    // light) inside slot 0's "Slot n View", moving its toolbars and settings
    // panel into slot 0's containers. False (logged) when something is missing.
    bool BuildInstrumentViews(std::uint32_t inSlot, const std::string& inName, bool inLight, bool inReload);
    // Gives the moved parts back and deletes the slot's views and builder;
    // returns the slot's previous GUI-open state.
    bool CloseSlotViews(std::uint32_t inSlot, bool inResetVisible);
    // Ends the root view's named-signal connections into a slot's UI.
    void DisconnectRootFrom(JucedUIBuilder& ioSlotBuilder);
    // Unsets the root view's OpenGL background when it lies in the container
    // (a slot's views about to go).
    void ForgetSlotBackground(const JuceVorlakeLib::DeclarativeUI::SmartComponent& inContainer);
    // After a preset load: the slot's views follow the slot's instrument.
    void BuildSlotGui(std::uint32_t inSlot);
    // The instrument of part inSlot (1 or 2) in the preset manager's current
    // preset; 0 when there is no such part.
    std::uint32_t GetPartInstrumentId(std::uint32_t inSlot) const;
    bool BuildLightSlotGui(std::uint32_t inSlot);
    void ReleaseSlotViews();
    JucedUIBuilder* GetSlotUIBuilder(std::uint32_t inSlot) const
    {
        return inSlot < kSlotCount ? mSlotUIBuilders[inSlot].get() : nullptr;
    }
    const std::string& GetSlotViewName(std::uint32_t inSlot) const { return mSlotViewNames[inSlot % kSlotCount]; }
    bool IsSlotGuiOpen(std::uint32_t inSlot) const { return inSlot < kSlotCount && mGuiOpenFlags[inSlot].load(); }
    // The editor or a slot's views are being built or reloaded (a slot's
    // build holds its record's busy byte).
    bool AreSlotViewsBusy() const
    {
        return mEditorViewsBusy.load() || mSlots[0][1].mBusy.load() || mSlots[0][2].mBusy.load();
    }
    // While one lives the main editor is being built (opened or reloaded):
    // the writes its widgets and actions make meanwhile are no user's edits.
    // When the outermost ends, the macro selectors show what they are mapped to.
    class EditorBuildScope
    {
    public:
        explicit EditorBuildScope(BaseController& ioController);
        ~EditorBuildScope();
        EditorBuildScope(const EditorBuildScope&) = delete;
        EditorBuildScope& operator=(const EditorBuildScope&) = delete;

    private:
        BaseController& mController;
    };
    void SetLightSlotViews(bool inOn) { mLightSlotViews = inOn; }

    // == Reserved parameter reactions (BaseControllerNotifications.cpp) ======================
    // What a change of one of the controller's own reserved parameters does,
    // on the message thread (other threads post it here).
    void DispatchReservedParamChange(std::uint32_t inParamId, float inValue, std::uint32_t inSource);
    // Whether a browsing source is ignored: while a browser toolbar popup
    // shows, and for every source but the host, MIDI controllers and the editor.
    bool IsPresetBrowserKindAllowed(std::uint32_t inSource) const;
    RemoteController* GetRemoteController() const { return mRemoteController.get(); }
    // The long press of the parts tab (controller timer 3) fired.
    void OnControllerTabLongPress();
    // Work posted by the reactions still queued or delayed: dropped from now on.
    void StopReservedParamReactions();

    // == Hardware browsing services and deferred tasks (BaseControllerHardware.cpp) ============
    // Runs a reaction of the hardware side; an exception it throws is logged
    // with the entry's name and goes no further.
    template <typename Reaction>
    static void RunHardwareEntry(const char* inEntry, Reaction&& inReaction) noexcept
    {
        try
        {
            inReaction();
        }
        catch (const std::exception& error)
        {
            LogHardwareEntryError(inEntry, error.what());
        }
        catch (...)
        {
            LogHardwareEntryError(inEntry, "unknown exception");
        }
    }
    static void LogHardwareEntryError(const char* inEntry, const char* inWhat) noexcept;
    // The text every browser service throws when the preset manager has no browser controller.
    static constexpr const char* kNoBrowserControllerError = "The preset Browser Controller hasn't been created yet";
    // Shows (or loads) the browser's selection on the hardware; inFromTimer: timer 1 of the listener.
    void SyncBrowserSelection(bool inFromTimer);
    bool IsHardwareDisplayRefreshed() const { return mHardwareDisplayRefreshed; }
    // Moves the part the hardware edits on (main, part 1, part 2).
    bool CycleHardwarePart();
    void SendBrowsingStatusToHardware();
    // Hands the hardware display manager to the browser's playlist controller (none: detached).
    void AttachHardwareToPlaylists();
    // Hides the open editor's and slot views' tooltips and clears their
    // message display (posted to the message thread from any other).
    void HideViewTooltips();
    // A short message at the foot of the open editor (nothing without one);
    // from any thread.
    void ShowEditorNotification(const std::string& inText);
    void RequestBrowserView();
    // Chooses the hardware controller whose item matches the device name
    // (port number and letter case aside) and tells the browser the name.
    void SelectHardwareControllerByName(const std::string& inDeviceName);
    bool SetBrowseType(int inType);
    // A MIDI output port did not open: retried, then shown when the controller
    // definition asks for it (once the editor exists).
    void ReportMidiOutputFailure(const std::string& inText);
    void ShowMidiPortPopup(const std::string& inText);
    // The shared MIDI port's lock state changed (message thread): 2 when this
    // instance holds the port. Shown in "MIDI Controller Lock".
    void OnMidiControllerLockState(std::int32_t inLockState) override;
    // Before the hardware controller changes: the pad controller's display
    // is cleared.
    void ResetHardwareDisplayBeforeControllerChange() override;
    // The pad controller's display shows "_Q" (the plug-in leaves it).
    void SendDisplayQuitMessage();
    // The shared single-port library is missing: the user is told once.
    void ShowMissingFilesNotice() override;
    // Text settings of slot 0 kept with the state ("MidiController": the last
    // selected hardware controller); empty when unset.
    std::string GetStoredTextSetting(const std::string& inName) const override;
    void SetStoredTextSetting(const std::string& inName, const std::string& inValue) override;
    // The gesture in progress, -1 when none (read by the output MIDI manager on any thread).
    std::int32_t GetEditInProgressParamId() const override
    {
        const std::uint32_t id = mEditedParamId.load(std::memory_order_relaxed);
        return id == kNoParamId ? -1 : static_cast<std::int32_t>(id);
    }
    // The preset browser and the hardware display follow the hardware controller.
    void OnHardwareControllerChanged(const std::string& inName, bool inSelected) override;
    // Reads the controller definitions into the output MIDI manager and
    // registers it for the parameters they name (initialisation).
    void LoadHardwareControllerDefinitions();
    // The hardware controller at start, from the devices plugged in (names of
    // their definitions) and the stored choice; shown in "MIDI Controller".
    void ChooseStartHardwareController(const std::vector<std::string>& inConnected);
    // Delay of the popup's "Retry".
    static constexpr int kMidiPortRetryDelayMs = 200;

    // == Part, macro and hardware-controller services (BaseControllerParts.cpp) ==============
    bool SetMonoParams(bool inMonoInput, bool inMonoOutput);
    void ResetMidiControllerParam();
    // The macros: the items of "Macro Edited" (0 without it).
    std::int32_t GetMacroCount();
    bool IsAnyMacroEdited();
    bool HasInternalParamMapped();
    bool GenerateDefaultMacros(int inPart, const std::string& inData);
    void ReloadSlotMappings(int inPart, const std::string& inData);
    JuceVorlakeLib::PresetData GetCurrentPresetData();
    virtual void ShowHardwareString(const std::string& inText);
    void SetVariation(float inPosition);
    // The accessibility state file ("1" on, "0" off) and the process-wide flag.
    void SetAccessibilityState(bool inOn);
    // (value, read): read is false when the file cannot be opened.
    std::pair<bool, bool> ReadAccessibilityState() const;
    // The state file's text means on: its first line is exactly "1" (a line
    // ended by "\r\n" holds the '\r' and is not).
    static bool IsAccessibilityOnText(std::string_view inText);
    static bool IsAccessibilityOn();
    void SetSlotActive(std::uint32_t inSlot, std::int32_t inInstrumentId);
    void OnSlotPresetApplied(std::uint32_t inSlot);
    void SetPartTranspose(int inPart, int inValue, bool inTranspose);
    void StepPartMidiChannel(int inPart, int inStep);
    void StepSplitNote(int inStep);
    void SetKeyboardNote(std::int32_t inOffset, bool inOn, bool inForce);
    // Follows an MPE parameter of slot 0; true when the MPE state changed.
    bool UpdateMpeState(std::uint32_t inParamId);
    // Browsing from the hardware, once the browser's presets are populated.
    // A filter step is whole steps and a fraction; the browser adds the
    // fractions up, so amounts below one step still move it in the end.
    void HwBrowseFilter(int inStep, bool inSingleStep, float inFraction = 0.f);
    void HwValidateFilter(bool inPressed);
    void HwBrowsePreset(int inStep);
    void HwValidatePreset(bool inPressed);
    // The browser with its filters and results brought up to date for hardware browsing.
    PresetBrowserController& BrowsableBrowser();
    // The next release of the validate button loads nothing.
    void SkipNextValidation() { mSkipNextValidation = true; }
    bool IsMpeEnabled() const { return mMpeEnabled; }
    std::int32_t GetMpeMasterChannel() const { return mMpeMasterChannel; }
    std::int32_t GetMpeSlideController() const { return mMpeSlideController; }
    std::int32_t GetMpeMemberChannels() const { return mMpeMemberChannels; }
    // Whether the current transfer gesture already toggled a parameter, and
    // whether the held part button served an edit (both kept by the mapping manager).
    bool IsParamTransferred(std::uint32_t inParamId) const
    {
        return mParamMappingMgr.IsTransferred(static_cast<std::int32_t>(inParamId));
    }
    bool ArePartsEdited() const { return mParamMappingMgr.IsPartButtonUsed(); }

    // == Stand-alone host hooks (BaseControllerStandalone.cpp) =================================
    // A stand-alone host connected: after what was kept for it, the hardware
    // controller's devices, the pending values and, last, the rate range (17).
    void AttachStandaloneHost(IStandaloneHostListener* inListener) override;
    // A message of the stand-alone host: true when it changed something.
    bool OnHostMessage(std::int32_t inKind, const void* inData, std::size_t inSize);
    // IStandaloneHostLink, the same for a host in another module.
    Steinberg::tresult PLUGIN_API setHostListener(standalone::IHostListener* inListener) override;
    Steinberg::tresult PLUGIN_API onHostMessage(Steinberg::int32 inKind, const void* inData,
                                                Steinberg::int64 inSize) override;
    OutputMidiManager* GetOutputMidiManager() const { return mOutputMidiManager.get(); }

    // == Editor (BaseControllerEditor.cpp) ==================================================
    // The plug-in view for "editor": builds the GUI the first time, then hands
    // the kept root component to every new view. Null (logged) on failure.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString inName) override;
    void editorAttached(Steinberg::Vst::EditorView* inView) override;
    void editorRemoved(Steinberg::Vst::EditorView* inView) override;
    void editorDestroyed(Steinberg::Vst::EditorView* inView) override;
    // Builds slot 0's editor (inReload reads the images and fonts again) and
    // the parts' side-panel views; false when any of them failed (a failed
    // main GUI leaves the root showing the error).
    bool LoadGui(bool inReload = false);
    // Whether the last LoadGui built the main GUI file.
    bool IsGuiLoaded() const { return mGuiLoaded; }
    // True once after each GUI load: the load's "GuiLoaded" is then
    // emitted by whichever shows the new GUI first (the next editor open, or
    // the live view's rebuild).
    bool TakeGuiLoadedSignal() { return std::exchange(mGuiLoadedSignalDue, false); }
    // The full path of slot 0's GUI file (the instrument's, else the one named
    // after the module) in the resource folders; empty, logged, when missing.
    std::string FindGuiFile() const;
    // Has the live editor view build the GUI anew (through LoadGui); false
    // when no editor is open or the rebuild failed.
    bool RebuildGui();
    // Destroys the GUI (root, widgets, their parameter bindings).
    void ReleaseGui();
    // "1.13.4.6366": stamped into saved presets and compared with the resources version.
    static std::string GetInstrumentVersion();
    // The text shown when the installed resources do not match this build;
    // empty when they match.
    static std::string MakeResourcesVersionMessage(const std::string& inResourcesVersion);
    // The resources version the description declares (read at the first GUI
    // load unless set before); one that is not the instrument's (an empty one
    // too) is reported.
    void SetResourcesVersion(std::string inVersion) { mResourcesVersion = std::move(inVersion); }
    // Work that needs the editor: run, in order, by the next createView.
    void QueueDeferredTask(std::function<void(BaseController&)> inTask);
    // "GUI Visible" and the GUI-open flags follow the editor's attachment.
    void SetGuiVisible(bool inVisible);
    // The attached editor's host window was hidden or minimised (false) or
    // shown again (true): "GUI Visible" follows, so the engine skips the work
    // only an editor on screen needs. The editor stays open meanwhile.
    void SetEditorVisible(bool inVisible);
    bool IsEditorVisible() const { return mEditorVisible.load(); }
    // Writes the names of the slot's parameters (host-visible, then internal)
    // as XML; an empty path writes to the desktop. False for slots above 2 or
    // when the file cannot be written.
    bool ExportParamNames(const std::string& inPath, std::uint32_t inSlot);
    static void WriteParamNames(std::ostream& ioOut, const InstrumentParamDesc* inDescriptors);
    JucedUIBuilder* GetUIBuilder() const { return mUIBuilder.get(); }
    // The builder of a slot's views (slot 0: the editor's); throws
    // std::runtime_error when the slot has none.
    JucedUIBuilder& GetUIBuilder(std::uint32_t inSlot) const;
    JucedViewComp* GetViewComp() const { return mViewComp.get(); }
    Steinberg::Vst::EditorView* GetPlugView() const { return mPlugView; }
    int GetGuiLoadCount() const { return mGuiLoadCount; }
    // Whether no editor of this module has reported its start-up time yet.
    static bool IsFirstCreateViewPending();
    // The editor size the user last chose (resolution menu, resize corner,
    // host zoom), kept while the controller lives: an editor built again
    // opens at it when it still fits. Empty until a choice is made.
    const std::string& GetChosenResolution() const { return mChosenResolution; }
    void SetChosenResolution(std::string inName) { mChosenResolution = std::move(inName); }
    // Shows "Unsupported Sample Rate" in the GUI's "MessagePopup" while the
    // rate is outside the engine's range, and asks the host for a restart.
    void ShowSampleRateWarning();
    // Closes the "Unsupported Sample Rate" popup once a supported rate is back.
    void CloseSampleRateWarning();
    // The editor's error popup saying why the plug-in is silent: its engine
    // module was refused (nothing when it loaded).
    void ShowEngineProblem();
    // The product's builder; the wrapper's own by default.
    virtual std::unique_ptr<JucedUIBuilder> CreateUIBuilder(std::uint32_t inSlot,
                                                            JuceVorlakeLib::DeclarativeUI::SmartComponent& ioRoot);
    // A builder made as CreateUIBuilder makes it, for a caller that keeps it
    // (inName is not read).
    virtual std::unique_ptr<JucedUIBuilder> MakeUIBuilder(std::uint32_t inSlot, const std::string& inName,
                                                          JuceVorlakeLib::DeclarativeUI::SmartComponent& ioRoot);
    // The editor's root view component ("JUCED_VIEW_COMP"), replacing the
    // previous one, with the controller's performance recorder.
    virtual void CreateJucedViewComp();

    // -- Messages to the message thread --------------------------------------------------------
    void NotifyController(int inKind, int inArgument, float inValue);
    void NotifyAllSlotsLater(int inType);
    // The work of a message, on the message thread.
    void HandleControllerMessage(int inKind, int inFirst, int inSecond, const ParamValue& inValue);
    // The UI toolkit registry of running controllers.
    static void InitJuceGui(BaseController* inController);
    static void ShutdownJuceGui(BaseController* inController);
    // Message thread, once the editors' X server went away: every open editor closes.
    static void CloseEditorsOnLostDisplay();
    static std::size_t GetJuceGuiControllerCount();
    // Frees the registry for a module being unloaded; nothing while a
    // controller still exists (a host may release one at process exit).
    static void ReleaseJuceRegistry();

    // == State chunks and default preset (BaseControllerState.cpp) ============================
    // One state serves component and controller: the text archive of the current
    // preset with the current values and a few reserved context keys.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* ioState) override;
    // Reads the state aside and posts its application to the message thread; a
    // refused state changes nothing and the host gets the error.
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* inState) override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* inState) override;
    Steinberg::tresult readState(Steinberg::IBStream* inState, JuceVorlakeLib::PresetData& outPreset);
    // Message thread: applies the newest received state (message kind 2).
    bool ApplyReceivedState();
    // The current preset is the host's saved state: restored by setState, or
    // received and waiting for the message thread. The editor then offers no
    // welcome tour (the tutorial runtime asks through a hook this class sets).
    bool IsCurrentPresetFromHostState() const;
    static void InstallRestoredStateQuery();
    // Applies a preset with its reserved keys (taken out of ioData).
    bool setStateFromPresetData(JuceVorlakeLib::PresetData& ioData, bool inApplyModified);
    // Reads the default preset of a bank into the default preset data.
    bool InitDefaultPreset(const std::string& inBank);
    // Whether the default preset found at initialize was applied; true when
    // there was none to apply.
    bool GetDefaultPresetResult() const { return mDefaultPresetResult; }
    // Message kind 5: 1.0 mono, 0.5 mono to stereo, 0.0 stereo (one host only).
    void loadMonoStereoDefault(const ParamValue& inValue);
    bool IsStateReceived() const;
    JuceVorlakeLib::PresetData GetDefaultPresetData() const;
    void ResetDefaultPresetData();
    JuceVorlakeLib::PresetData GetReceivedStateData() const;
    // == end of state chunks =================================================================

    // -- State for the rest of the plug-in and for tests ---------------------------------
    bool IsInitialised() const { return mInitialised.load(); }
    bool IsNotReady() const { return mNotReady.load(); }
    std::uint32_t GetMainInstrumentId() const { return mInstrumentId; }
    // The descriptor set of the controller's own instrument (null before its
    // description was read).
    const InstrumentParamDesc* GetMainInstrumentDescriptors() const { return FindInstrumentParamDesc(mInstrumentId); }
    const std::string& GetInstrumentDisplayName() const { return mInstrumentDisplayName; }
    // The product's information (a JSON object from "<instrument>_product.json"
    // among the resources; void when there is none), read once.
    const juce::var& GetProductInformation();
    std::int64_t GetPanicParamId() const { return mPanicParamId; }
    // The instance's performance recorder (from construction to destruction).
    JuceVorlakeLib::Performance::IPerformanceManager& GetPerformanceManager() { return *mPerformanceManager; }
    // The recorder, or null when there is none (the console's "perf" says so).
    JuceVorlakeLib::Performance::IPerformanceManager* FindPerformanceManager() { return mPerformanceManager.get(); }
    ParameterNotifier& GetParameterNotifier() { return mNotifier; }
    IEngineHost* GetEngineHost() const { return mEngineHost.get(); }
    OutputHWManager* GetOutputHWManager() const { return mOutputHWManager.get(); }
    bool IsProgramChangeChannelSet() const { return mProgramChangeChannel != 0; }
    std::int32_t GetProgramChangeChannel() const { return mProgramChangeChannel; }
    // Number of controllers alive in the process.
    static int GetLiveControllerCount();
    // Whether the process has begun to exit (its exit handlers run).
    static bool IsProcessExiting();

    // == Preset manager state (read and written by the plug-in's PresetManager) ==============
    // Set while the controller applies its initial parameter values.
    bool IsApplyingInitialValues() const { return mApplyingInitialValues.load(); }
    // Load step 1 is applying a preset's values.
    bool GetLoadStep1Flag() const { return mLoadStep1Flag.load(); }
    void SetLoadStep1Flag(bool inFlag) { mLoadStep1Flag.store(inFlag); }
    std::atomic<bool> mLoadStep1Flag{false};
    // The preset loader whose thread may prepare loads in the loading set
    // (set and cleared by the loader itself).
    void AttachPresetLoader(AsyncPresetLoader* inLoader) { mPresetLoader.store(inLoader); }
    void DetachPresetLoader(AsyncPresetLoader* inLoader) { mPresetLoader.compare_exchange_strong(inLoader, nullptr); }
    std::atomic<AsyncPresetLoader*> mPresetLoader{nullptr};
    // Ids of live parameters shown otherwise since the last commit, by slot.
    std::unordered_set<std::uint32_t> mPresentationEdits[kSlotCount];
    // == End of preset manager state ==========================================================

    // == Audio processing entry, engine swap and slot pauses =====================================
    // (AudioEntry.cpp, AudioEntrySwap.cpp; the entry itself is mAudio.)
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inInputs,
                                                     Steinberg::int32 inInputCount,
                                                     Steinberg::Vst::SpeakerArrangement* inOutputs,
                                                     Steinberg::int32 inOutputCount) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& ioSetup) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool inState) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool inState) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;
    // The remote-control console of this controller ("KYV V.control"); the caller owns it.
    virtual std::unique_ptr<RemoteController> CreateRemoteController();
    // A new console in place of the current one (the stand-alone host's message 2).
    void RenewRemoteController();
    // Pauses a slot and waits (at most 0.1 s) until it is silent; ResumeSlot lets it play again.
    void WaitSlotIdle(std::uint32_t inSlot);
    void ResumeSlot(std::uint32_t inSlot);
    // Exchanges a slot's engine for its pending one when the slot's engine-change
    // byte of the set (0 live, 1 loading) is set; false when the hand-over timed out.
    bool SwapEngine(std::uint32_t inSlot, std::int32_t inInstanceId, std::uint32_t inSet);
    bool SwapAllEngines(const std::array<std::int32_t, kSlotCount>& inInstanceIds, std::uint32_t inSet);
    // Retires the engines the audio thread has taken out of service (message thread).
    void FinishEngineSwap();
    // Every slot's prepared engine back to the engine cache, except the ones a
    // swap that timed out still waits to put into service.
    void ReleasePreparedEngines();
    // A swap that timed out (the host stopped processing) leaves the new
    // engine waiting until blocks come again: it takes the values the load
    // gave the slot (slot 0: every slot) as the engine in service did.
    bool BindWaitingEngines(std::uint32_t inSlot);
    // Takes or releases the processing lock of a slot (slot 0: of every slot);
    // a release of slot 0 first takes over the "MultiCore" setting.
    void LockSlots(bool inLock, std::uint32_t inSlot);
    // The audio path takes the current "MultiCore" value (slot 2's thread choice).
    void TakeOverMultiCore();
    // Moves the values the engines produced into the parameters (message thread).
    void ApplyEngineOutputs();
    // Writes the address of each of the slot's stream buffers into the
    // instrument's stream parameter of the same stream id. Throws CException
    // when two stream parameters name the same stream.
    void BindStreamParams(std::uint32_t inInstrumentId, std::uint32_t inSlot);
    // Fetches and clears whether process ran since the last fetch.
    bool FetchAndClearProcessHasRun() { return mAudio.mProcessHasRun.exchange(false); }
    bool IsEngineFlagSet() const { return mAudio.mSlotActivity.load(); }
    bool IsSampleRateSupported() const { return mAudio.mSampleRateSupported.load(); }
    double GetMinSampleRate() const { return mMinSampleRate; }
    double GetMaxSampleRate() const { return mMaxSampleRate; }
    AudioEntry& GetAudio() { return mAudio; }
    // The smooth preset transition of the engine host and of the audio path's
    // engine exchange, set together: the exchange keeps its own copy of the
    // kind, and a kind written to the host alone would change no transition.
    void SetPresetTransition(std::int32_t inKind, bool inWaitForAsyncLoad);
    // Reports of the audio thread and the periodic engine work (message thread,
    // every 10 ms; the engine data and values when inFullPeriod, every 20 ms).
    void RunAudioTimer(bool inFullPeriod);
    // == end of audio processing entry ===========================================================

    // == Parameter edits, MIDI mapping, actions file and NKS ===================================
    // (BaseControllerEdits.cpp, BaseControllerMidi.cpp, BaseControllerActions.cpp,
    // BaseControllerNks.cpp.) Hooks that the preset manager and the undo system fill
    // are the plain virtual functions marked "hook".

    // The edit sources (Params/EditSource.h), also as BaseController::kSource...
    using enum EditSource;
    static constexpr std::uint32_t kNoParamId = 0xFFFFFFFFu;

    // FUnknown: the MIDI mapping and NKS faces, then the single-component bases.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid, void** outObject) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }
    // IRefusalReason: the log's line for the last state this thread had refused.
    Steinberg::tresult PLUGIN_API getLastRefusal(Steinberg::char8* outText, Steinberg::int32 inSize) override;
    // IStateApplication: true until a received state is applied and the preset
    // load it started has ended.
    Steinberg::tresult PLUGIN_API isApplyingState() override;
    // IPresetCatalogue: true while the browser's population pass (this
    // instance's, or another's it follows) has not ended.
    Steinberg::tresult PLUGIN_API isFillingPresetCatalogue() override;
    // A preset load queued or running on the loader's thread, or still being
    // finished by the preset manager; false without a preset manager.
    bool IsPresetLoadUnderway();

    // Host values (also the MIDI controller, NRPN/RPN, bank select and program
    // change messages hosts deliver as parameter changes). Ids and values are
    // range-checked before any table is indexed.
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID inId,
                                                     Steinberg::Vst::ParamValue inValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID inId) override;
    // The parameter's value text; an item naming a macro gives the macro's own name.
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID inId,
                                                        Steinberg::Vst::ParamValue inValue,
                                                        Steinberg::Vst::String128 outText) override;
    // A value the host sent only in the processor's parameter queue, taken as
    // the host's value change (MIDI controller and program change parameters
    // aside: they are events, not settings).
    void FollowProcessorHostValue(Steinberg::Vst::ParamID inId, float inValue);
    // IMidiMapping.
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 inBusIndex, Steinberg::int16 inChannel,
                                                              Steinberg::Vst::CtrlNumber inController,
                                                              Steinberg::Vst::ParamID& outId) override;
    // NKS.
    Steinberg::int64 PLUGIN_API vendorSpecific(Steinberg::int32 inOpcode, Steinberg::int64 inSize,
                                               void* inData) override;
    Steinberg::int32 PLUGIN_API getMetadata(Steinberg::IBStream* inStream) override;

    // The edit pipeline. SetParamValue (declared above) posts to the message
    // thread when called elsewhere; on it the pipeline runs.
    bool PerformEditOnMessageThread(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue);
    bool performEdit(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue, BaseParameter* inParam,
                     std::uint32_t inSlot);
    using EditController::performEdit;
    void BeginEdit(std::uint32_t inSource, std::uint32_t inParamId);
    void EndEdit(std::uint32_t inSource, std::uint32_t inParamId);
    // A gesture whose begin reaches the host with its first change: a press
    // that moves nothing sends the host no empty begin and end.
    void BeginEditOnFirstChange(std::uint32_t inSource, std::uint32_t inParamId);
    // Whether the host's parameter list holds the id: only those get the host's begin and end edit.
    static bool IsHostParamId(std::uint32_t inParamId);
    void ChangeRegisteredController(IParamListener* inListener, std::uint32_t inOldId, std::uint32_t inNewId);
    // Unregisters a listener, logging an id that names no parameter under the caller's names.
    void UnregisterControllerFrom(std::uint32_t inParamId, IParamListener* inListener, const char* inIdExpression,
                                  const char* inIndexExpression, const char* inFunction);
    // The MIDI-learn target (reserved internal parameter 3), or -1.
    std::int32_t MIDICCAssignmentParamChanged() override;
    virtual void SendParamToProcessor(std::uint32_t inParamId, const ParamValue& inValue);
    virtual int AccelerateEncoder(int inDelta);
    // True when MIDI learn consumed the controller.
    virtual bool LearnMidiController(int inController, int inChannel);
    virtual bool ResolveNrpnMessage(std::uint32_t& outId, ParamValue& outValue, const MidiRPN::Message& inMessage);
    // Product hooks: controllers MIDI learn may take; (id, value) pairs linked to an edit.
    // Learning skips the controllers that select banks and the channel mode
    // messages; the assignment list may still set any controller up to 129.
    virtual bool IsLearnableController(int inController)
    {
        return inController != 0 && inController != 32 && inController <= 119;
    }
    // What MIDI learn says of a controller the instrument keeps for one of its
    // fixed controller parameters: the host maps such a controller straight
    // to that parameter, so it never reaches the learn.
    virtual std::string FixedControllerLearnText(int inController, const std::string& inParamName);
    virtual std::vector<std::pair<std::uint32_t, float>> GetLinkedParamValues(std::uint32_t /*inParamId*/,
                                                                              float /*inValue*/)
    {
        return {};
    }
    // Hooks of the undo system: an edit's change, whether a gesture is recorded,
    // and the end of the last open gesture (drop empty transactions).
    // == Undo history and its recording (BaseControllerUndo.cpp, UndoControllerLink.h) ==========
    // With inForce the source rule is skipped (an owner's edit recorded by the macros).
    virtual void AddParameterUndoableChange(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inOld,
                                            const ParamValue& inNew, bool inForce = false);
    virtual bool ShouldRecordUndo(std::uint32_t inSource, std::uint32_t inParamId);
    virtual void OnEditGesturesEnded();
    // The history, its recording and the face the editor and hardware controllers use.
    ControllerUndo& GetControllerUndo() { return mControllerUndo; }
    JuceVorlakeLib::IUndoSystemGetter& GetUndoSystemGetter() { return mControllerUndo; }
    UndoSystem& GetUndoSystem() { return mControllerUndo.GetUndo(); }
    // Switching recording off with inClear set empties the history.
    void SetUndoRecording(bool inOn, bool inClear, bool inUnused = false);
    bool IsUndoRecording() const;
    // Called around a preset load by the preset manager: the load becomes one undoable change.
    bool BeginPresetChangeUndo(std::int32_t inLoadArgument);
    void EndPresetChangeUndo();
    void RestoreUndoRecording(bool inA, bool inB);
    // == End of undo ===========================================================================
    // Hooks of the preset manager: preset load in progress, and marking the current preset modified.
    virtual bool IsPresetLoading() const { return mPresetLoading.load(); }
    void SetPresetLoading(bool inLoading) { mPresetLoading.store(inLoading); }
    // A host state or preset data is being applied.
    bool IsApplyingState() const { return mSettingStateFromPresetData.load(); }
    // The preset manager marks its current preset modified ("*" after its name).
    virtual void MarkPresetModified(std::uint32_t inParamId, std::uint32_t inSlot, std::int32_t inSingleId);
    // Look-ups; null or nothing for ids without a parameter.
    BaseParameter* GetParamObject(std::uint32_t inParamId) { return FindParamOrLog(inParamId); }
    InternalParam* GetInternalParamObject(std::uint32_t inParamId);
    std::optional<float> GetFloatValue(std::uint32_t inParamId);
    // The value a parameter had before the edit whose listeners run now:
    // nothing outside such an edit (a listener that must know what an edit
    // left, such as the item a list leaves, asks here).
    std::optional<ParamValue> GetValueBeforeEdit(std::uint32_t inParamId) const;
    // Encoder helpers of the hardware controller code.
    float DecodeRelativeEncoder(std::uint32_t inParamId, float inValue);
    void ApplyEncoderIncrement(std::uint32_t inParamId, float inIncrement);
    float ToggleFromController(std::uint32_t inParamId, float inValue);
    std::uint32_t GetEditedParamId() const { return mEditedParamId.load(std::memory_order_relaxed); }
    std::uint32_t GetParamIdAutomation() const { return mParamIdAutomation; }
    const std::set<std::uint32_t>& GetIdsUnderEdition() const { return mIdsUnderEdition; }

    // MIDI mapping and MIDI learn.
    bool SetMIDICCAssigned(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel, bool inGlobal,
                           bool inNotifyHost);
    bool SetMIDICCAssigned(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel,
                           bool inGlobal) override
    {
        return SetMIDICCAssigned(inParamId, inController, inChannel, inGlobal, true);
    }
    void NotifyMidiConfigChanged() override;
    void NotifyMidiAssignmentChanged(std::int32_t inParamId, int inController, int inChannel, float inMin, float inMax,
                                     bool inFallback) override;
    using MidiConfigManager::DeleteMidiConfig;
    void DeleteMidiConfig(const JuceVorlakeLib::MidiConfigKey& inKey) override;
    // The configuration a state kept: its XML text (a name in older states).
    void RestoreMidiConfigFromState(const std::string& inText);
    // Edits of an entry mark the configuration modified before they change it.
    bool SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback) override;
    bool SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inFallback) override;
    bool SetAssignmentEditable(bool inEditable, int inController, int inChannel, bool inFallback) override;
    // -- IMidiAssignmentManager: the learn state lives in reserved internal parameters
    bool IsAfterTouchController(int inController) override { return inController == 128; }
    bool IsPitchBendController(int inController) override { return inController == 129; }
    bool CheckAssignmentTableSize(int inChannels, int inControllers) override
    {
        return inChannels == kNbChannels && inControllers == kNbControllersPerChannel;
    }
    bool IsMidiAssignModeOn() override { return IsMidiLearnActive(); }
    void SetMidiAssignMode(bool inOn) override { SetMidiLearnActive(inOn); }
    void SetParamIdSelectedForMidiCCAssignment(std::int32_t inParamId, bool inFallback) override
    {
        SetMidiLearnTarget(inParamId, inFallback);
    }
    std::int32_t GetMidiAssignParamId() override { return GetMidiLearnParamId(); }
    std::int32_t GetMidiAssignmentChangedParamId() override { return GetAssignmentChangedParamId(); }
    // The descriptor's name; empty for -1.
    std::string GetParamName(std::int32_t inParamId) override;
    bool IsMidiLearnActive() const { return mMidiLearnActive.load(); }
    // Whether the macro assign mode offers the parameter to the selected macro
    // when it is picked (SetLastSelectedParameterId).
    bool IsOfferedToMacro(std::uint32_t inParamId) const;
    // Each slot has its own learn flag; slot 0's is the plug-in's MIDI learn,
    // which the assignment services follow.
    void SetMidiLearnActive(bool inActive, std::uint32_t inSlot = 0);
    // Switches off the learn flag of every slot where it is on.
    void SwitchMidiLearnOffInEverySlot();
    std::int32_t GetMidiLearnTarget() { return MIDICCAssignmentParamChanged(); }
    void SetMidiLearnTarget(std::int32_t inParamId, bool inFlag);
    void ClearMidiLearnTarget() { SetMidiLearnTarget(-1, false); }
    std::int32_t GetMidiLearnParamId() const;
    std::int32_t GetAssignmentChangedParamId() const;
    // A widget's pick of a parameter for MIDI learn or the macro assign mode;
    // inComponent is the widget the user picked it on (null for a pick made
    // without one). The pick is the same whichever widget made it.
    void SetLastSelectedParameterId(std::uint32_t inParamId, bool inRemove, bool inSwitchLearn,
                                    const JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent = nullptr);
    // A binding's notice that its widget changed the parameter, or began or
    // ended a gesture on it: passed on to the editor view's hooks A, B and C
    // (the parameter id's address, the widget, null).
    void NotifyParamChangedByWidget(std::uint32_t inParamId,
                                    const JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent);
    void NotifyWidgetGesture(std::uint32_t inParamId, const JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                             bool inBegin);

    // Actions file of a slot.
    void LoadActionsXml(const SlotData& inSlotData, const std::string& inInstrumentName);
    // After a load exchanged engines: every linked-parameter object of the slot
    // gets the current value of each of its parameters again (-1.0 for a
    // missing or data parameter).
    void RefreshLinkedParams(std::uint32_t inSlot);
    virtual void ParseActionNodes(const SlotData& inSlotData, const XmlNode* inElement, ActionBuildContext& ioContext,
                                  const std::string& inBaseFolder);
    // One action node after template expansion: the tag dispatch.
    void ParseActionNode(const SlotData& inSlotData, const XmlNode* inNode, ActionBuildContext& ioContext,
                         const std::string& inBaseFolder);
    // Product hook for elements the table does not know (creates nothing here).
    virtual std::unique_ptr<ISlotAction> CreateProductAction(const XmlNode* /*inElement*/,
                                                             ActionBuildContext& /*ioContext*/)
    {
        return nullptr;
    }
    // Product hook, reached through the preset manager: the user stepped to
    // the previous or next preset, or pressed a key the browser left alone.
    // This product does nothing more on it.
    virtual void NotifyNavigation() {}
    // The next free edit source number (13 upward) for a behaviour object.
    std::uint32_t TakeEditSourceId() { return RegisterController(kNoParamId, nullptr); }
    SlotActions& GetSlotActions(std::uint32_t inSlot) { return mSlotActions[inSlot < kSlotCount ? inSlot : 0]; }
    // The polyphony limiter of a slot (null without one); binding gives every
    // limiter its slot's instrument (none at terminate).
    PolyLimiter* GetPolyLimiter(std::uint32_t inSlot) const;
    void BindPolyLimiters(bool inTerminate = false);
    // What the engine receives for a parameter in place of its value, when a limiter decides it.
    std::optional<float> GetPolyLimitedValue(std::uint32_t inSlot, std::uint32_t inParamId) const;
    // After a preset's values are set: the locks of the loaded slots (0: every
    // slot) write the user's values back; true when one wrote a parameter.
    bool ApplyParamLocks(std::uint32_t inLoadedSlot);
    // The samples managers of the loaded slots (every slot for a whole preset) look their files up again.
    void ReloadSlotSamples(std::uint32_t inLoadedSlot);

    // Sample files that travel with presets (BaseControllerSamples.cpp).
    enum class SampleTransferStep
    {
        Export,
        Hardware,
    };
    // The sample settings of an instrument: this product's from slot 0's
    // samples manager, another's from the first slot holding it, or, when no
    // slot holds it, from its actions file in the resources. False when it has
    // none; every error is logged and gives false.
    bool GetSamplesExportInfo(std::uint32_t inInstrumentId, SampleExportInfo& outInfo);
    // The samples manager of the instrument named by inItem (its full name;
    // empty: this product's) lists the sample files of its folders.
    void ScanPresetSampleFolders(const std::string& inItem, std::vector<std::string>& ioFiles, bool inRecursive);
    // The export or hardware step of the preset's instrument on one preset
    // (its sample records rewritten, the files to move appended); nothing when
    // the instrument has no sample settings. False when the step could not run
    // (hardware: no samples folder, nothing listed).
    bool RunSampleExportStep(JuceVorlakeLib::PresetData& ioPreset, std::vector<SampleFileTransfer>& ioFiles,
                             SampleTransferStep inStep);
    // The import step on one preset of a bank: entries left in the list hold
    // their full destination. False when an entry had to be refused.
    bool RunSampleExportStep(JuceVorlakeLib::PresetData& ioPreset, std::vector<JuceVorlakeLib::FileToImport>& ioFiles);
    // Runs the hardware step, then hands the preset with its sample files to
    // the hardware output. False, with nothing sent, when the step failed.
    // With inConvert the preset is first converted for its own instrument (a
    // preset of an older parameter version is sent as the hardware reads it).
    bool PrepareToSendToHardware(JuceVorlakeLib::PresetData& ioPreset, std::vector<SampleFileTransfer>& outFiles,
                                 bool inConvert = false);

    // NKS metadata and key lights.
    nks::metadata::v1::Section GetNksPerformanceSection();
    std::vector<nks::metadata::v1::Group> GetNksPages();
    // Writes the performance section and the pages to the desktop's
    // "<instrument>_NKS2.txt" and shows them as a popup menu at the mouse
    // (choosing an item does nothing); the menu is empty when the file cannot
    // be written.
    virtual void ShowNksPages();
    // The page file's lines into the stream, the same entries into the menu
    // (item ids 1, 2, 3 ... in writing order).
    static void WriteNksPages(std::ostream& ioOut, juce::PopupMenu& ioMenu,
                              const nks::metadata::v1::Section& inPerformance,
                              const std::vector<nks::metadata::v1::Group>& inPages);
    // Reads an instrument's parameter description ("<full name>.xml" in the
    // resource folders) once per process: (true, path) when it is read or was
    // read before, (false, path) when it could not be parsed, (false, "")
    // when no such file exists.
    std::pair<bool, std::string> ReadParamFile(std::uint32_t inInstrumentId);
    std::map<int, nks::metadata::v1::ValueInfo> GetNksValueInfo();
    // Key colours after a change of a reserved key-zone parameter (-1: all rules that apply to any id).
    void UpdateNksKeyColors(std::int64_t inParamId);
    NKSHostNotifier& GetNksHostNotifier() { return mNksNotifier; }

    // Set-up and release of these services, called by initialize and terminate.
    void InitEditServices();
    void ReleaseEditServices();
    // Applies the value of the input channel filter, the takeover mode or an
    // MPE setting (one restart request per real change); false for other ids.
    bool ApplyMidiServiceParam(std::uint32_t inParamId);
    // The user's MIDI configurations file.
    std::string GetUserMidiConfigPath() const;
    // Reads the factory, user and fallback MIDI configurations and selects the current one.
    void LoadMidiConfigurations();
    // == end of parameter edits, MIDI mapping, actions file and NKS ===========================

    // == Preset manager in the controller's lifecycle (BaseControllerPresets.cpp) ==============
    // Created by initialize, deleted by terminate; null outside that span.
    PresetManager* GetPresetManager() const { return mPresetManager.get(); }
    // IPresetManager::IListener: the hardware display follows the current preset and its edits.
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override;
    void OnPresetLoadingFinished() override {}
    void OnPresetModified(const JuceVorlakeLib::PresetDataId& inId, int inPart, int inEntry) override;
    // Copies the manager's modified state to the hardware display and refreshes it.
    virtual void OnPresetChanged();
    // == end of preset manager ==================================================================

protected:
    // == Preset manager steps of initialize, terminate and destruction (BaseControllerPresets.cpp)
    // Creates the manager (replacing an earlier one), listens to it, points it at
    // the presets root and links it to the undo history.
    void CreatePresetManager();
    // Hands the manager to the macro mappings and prepares slot 0's tables; false when refused.
    bool ConnectPresetManagerMappings();
    // No load waits or starts any more; the load running on the loader thread finishes first.
    void StopPresetManager();
    // Unlinks the manager from the undo history and the mappings, then deletes it.
    void DeletePresetManager();
    std::unique_ptr<PresetManager> mPresetManager;
    // == end ====================================================================================

    // The steps of initialize after the host context is held; false fails it.
    bool InitializeSteps(Steinberg::FUnknown* inContext);
    void TerminateSteps();
    // Registers the controller for the reserved parameters of slot 0 it reacts to.
    void RegisterOwnListeners();
    void UnregisterOwnListeners();
    void ApplyAccessibilitySwitch();
    void StartMessagePump();
    void StopMessagePump();
    ParamInterface* ReservedParamOrThrow(ReservedGroup inGroup, std::uint32_t inIndex, std::uint32_t inSlot);
    const ReservedParamIdTable& CurrentReservedTable() const;
    const WellKnownParamIds& CurrentParamIdSet() const;
    static void SetGuiReloadMode(bool inOn);
    void ClearSlotRecords();

    // Lifecycle flags (the audio thread reads them).
    std::atomic<bool> mInitialised{false};
    std::atomic<bool> mNotReady{false};
    // The next listener id: 0 to 12 are the fixed edit sources. Atomic: the
    // preset loader's thread creates behaviours while the editor registers.
    std::atomic<std::uint32_t> mNextListenerId{13};
    // Reserved ids and MIDI controller rows in use (0) and of the set being prepared (1).
    WellKnownParamIds mParamIdSets[2] = {WellKnownParamIds(0), WellKnownParamIds(1)};
    InstrumentParamDescProxy mDescriptorProxy{kSlotCount};
    std::shared_ptr<JuceVorlakeLib::Performance::IPerformanceManager> mPerformanceManager;
    // The recorder as the mixer's statistics sink (set at processing set-up).
    std::shared_ptr<StatisticsSink> mStatisticsSink;
    ParameterNotifier mNotifier;
    std::string mParamXML;
    std::string mActionsXML;
    std::string mMidiControllersPath;
    std::string mGUIXML;
    std::string mAccessibilityStatePath;
    // Live (0) and loading (1) slot records; the loading set's slot 0 parameters.
    SlotRecord mSlots[2][kSlotCount];
    Steinberg::Vst::ParameterContainer mLoadingParameters;
    std::unique_ptr<BaseControllerMessageListener> mMessageListener;
    std::unique_ptr<OutputMidiManager> mOutputMidiManager;
    std::map<std::string, std::string> mStoredTextSettings;
    std::unique_ptr<ControllerHardwareOwner> mHardwareOwner;
    std::unique_ptr<OutputHWManager> mOutputHWManager;
    // The preset manager's browser controller (the manager owns it and deletes
    // it with itself); null while the manager has none.
    PresetBrowserController* mPresetBrowserController = nullptr;
    std::unique_ptr<IParamMappingHost> mMappingHost{MakeControllerMappingHost(*this)};
    ParamMappingMgr mParamMappingMgr{*mMappingHost};
    MacroWidgetBridge mMacroWidgetBridge{mParamMappingMgr, *mMappingHost};
    std::unique_ptr<ContentLoader> mContentLoader;
    Steinberg::IPtr<Steinberg::FUnknown> mNksHostCallback;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
    Steinberg::IPtr<JuceMessagePump> mMessagePump;
    // The editor: the GUI is built once and kept across editor openings; the
    // plug-in view is the host's (only the live one is remembered).
    std::unique_ptr<JucedViewComp> mViewComp;
    // Started by createView for an NKS host (VST3/NksColorTimer.h); every
    // later createView replaces it.
    class NKSColorUpdaterTimer;
    std::unique_ptr<NKSColorUpdaterTimer> mNksColorTimer;
    std::unique_ptr<AudioPreviewStreamer> mPreviewStreamer;
    std::unique_ptr<AudioPreviewHousekeeping> mPreviewHousekeeping;
    std::unique_ptr<JucedUIBuilder> mUIBuilder;
    // Builds the hidden pages while the open editor is left alone (goes
    // before the builder it works on).
    std::unique_ptr<JuceVorlakeLib::DeclarativeUI::IdlePageBuilder> mIdlePages;
    Steinberg::Vst::EditorView* mPlugView = nullptr;
    bool mGuiLoaded = false;
    bool mGuiLoadedSignalDue = false;
    // Why the engine module was refused (the plug-in then stays silent); empty when it loaded.
    std::string mEngineProblem;
    int mGuiLoadCount = 0;
    std::string mChosenResolution;
    std::optional<std::string> mResourcesVersion;
    std::deque<std::function<void(BaseController&)>> mDeferredTasks;
    std::string mHostName;
    int mHostCode = 0;
    std::uint32_t mInstrumentId = 0;
    std::string mInstrumentDisplayName;
    // Set on the message thread while a state or preset is applied; process() reads it.
    std::atomic<bool> mSettingStateFromPresetData{false};
    // == State chunks (BaseControllerState.cpp) ================================================
    // Product hook after a state was received (nothing by default).
    virtual void OnStateReceived() {}
    // Reads the default preset at initialize, before the parameters exist;
    // true when one was read.
    bool ReadDefaultPresetAtStart();
    // Applies the default preset read by ReadDefaultPresetAtStart, once the
    // parameters and the engines exist; true when it was applied.
    bool InitStateAtStart(bool inHasDefaultPreset);
    // The state to save, from any thread: built on the message thread when
    // called elsewhere (bounded wait).
    std::shared_ptr<const JuceVorlakeLib::PresetData> BuildStatePreset();
    // On the message thread: the preset manager's current preset with the
    // current values of the "savedinstate" parameters and the reserved keys,
    // kept as the baseline of saves from other threads.
    std::shared_ptr<const JuceVorlakeLib::PresetData> BuildStatePresetOfManager(PresetManager& ioManager);
    // Without a preset manager: the controller's own identity and values.
    JuceVorlakeLib::PresetData BuildStatePresetWithoutManager();
    void AddReservedStateKeys(JuceVorlakeLib::PresetData& ioPreset, const PresetManager* inManager);
    // Message thread: keeps the state a save from another thread falls back on
    // (when the message thread does not answer) in step with the current preset.
    void RefreshStateBaseline();
    // While one lives, refreshes of the baseline wait and are made once, when
    // the outermost one goes: a state applied announces its preset several
    // times, and each refresh reads every parameter.
    class BaselineRefreshBatch
    {
    public:
        explicit BaselineRefreshBatch(BaseController& ioController);
        ~BaselineRefreshBatch();
        BaselineRefreshBatch(const BaselineRefreshBatch&) = delete;
        BaselineRefreshBatch& operator=(const BaselineRefreshBatch&) = delete;

    private:
        BaseController& mController;
    };
    int mBaselineBatchDepth = 0;
    bool mBaselineRefreshPending = false;
    // The values of the parameters saved in states (descriptor flag "savedinstate").
    template <typename Visit>
    void ForEachStateParam(Visit&& inVisit);
    void CollectStateValues(JuceVorlakeLib::PresetData& ioPreset);
    // After a state's preset was loaded: the values the state carries for
    // parameters saved in states but in no preset (a preset load leaves them
    // alone); true when one changed.
    bool ApplyStateOnlyValues(const JuceVorlakeLib::PresetData& inState);
    ControllerStateData mStateStore;
    // == end of state chunks =================================================================
    std::unique_ptr<IEngineHost> mEngineHost;
    std::atomic<bool> mApplyingInitialValues{false};
    std::int64_t mPanicParamId = -1;
    double mMinSampleRate = 44100.0;
    double mMaxSampleRate = 384000.0;
    bool mDefaultPresetResult = true;
    std::int32_t mProgramChangeChannel = 0;
    // GUI-open flags of slots 0 to 2 and the multi-core switch.
    std::atomic<bool> mGuiOpenFlags[4] = {false, false, false, false};
    std::atomic<bool> mEditorVisible{false};
    // Ids the controller listens to for its own reactions.
    std::vector<std::uint32_t> mOwnListenerIds;

    // == State of the audio processing entry (AudioEntry.cpp) ==================================
    // The audio entry reads the engines, the load flags and the effect kind,
    // and reports through SetParamValue and ApplyEngineOutputs.
    friend class AudioEntry;
    friend class ControllerHardwareOwner;
    // Resolves ids, buses and the rate range once the engines exist (end of InitProcessing).
    void InitAudioEntry();
    // The mixer reports every block to the performance recorder.
    void AttachMixerStatistics(PlugInsMixer& ioMixer);
    // Waits until no process call is inside and keeps later ones out (terminate).
    void CloseAudioEntry();
    AudioEntry mAudio{*this};
    // == end ======================================================================================

    // == State of parameter edits, MIDI mapping, actions file and NKS ==========================
    // Program change or bank select from MIDI: the preset browser selects (channel filter applied).
    void SelectProgramFromMidi(std::int32_t inChannel, float inValue);
    // Throws std::runtime_error when the preset browser controller does not exist.
    PresetBrowserController& PresetBrowserControllerOrThrow();
    void SwitchKeyboardNotesOff();
    // Hook of the part services: a value handed over while a part transfer is armed.
    virtual void AnnounceParamTransfer(std::uint32_t inParamId, float inValue);
    std::string CurrentHardwareControllerName() const;
    // The MIDI controller messages of setParamNormalized (helper id, value 0..1).
    Steinberg::tresult HandleMidiControllerMessage(std::uint32_t inParamId, float inValue);
    // While MIDI learn waits for a controller: a host value on a fixed
    // controller parameter (the mod wheel's) is that controller moved, which
    // the learn cannot take; the editor says so once per target and controller.
    void TellFixedControllerInLearn(std::uint32_t inParamId);
    std::optional<std::pair<std::int32_t, std::int32_t>> mFixedControllerTold;
    Steinberg::tresult SetParamNormalizedSteps(Steinberg::Vst::ParamID inId, Steinberg::Vst::ParamValue inValue);
    // The reserved host-visible parameters whose change triggers an action
    // (browse steps, presses, buttons) rather than holding a value; their
    // host changes are handled once however many ways they arrive.
    bool IsHostActionParam(std::uint32_t inParamId) const;
    HostActionEchoes mHostActionEchoes;
    std::uint32_t mParamIdAutomation = kNoParamId;
    // Read from other threads (the hardware output's notifications).
    void OpenEdit(std::uint32_t inSource, std::uint32_t inParamId, bool inOnFirstChange);
    // The host's begin edit of a gesture waiting for its first change, once.
    void OpenHostEdit(std::uint32_t inHostId);
    // The host's beginEdit. Inside the AAX shell the editor's view first sends
    // the mouse-down of the press that opens the edit, if it has not yet: the
    // press reaches the view's mouse listener only after the control acted on
    // it, and the AAX host would see the touch before the mouse-down.
    void SendHostBeginEdit(std::uint32_t inHostId);
    std::atomic<std::uint32_t> mEditedParamId{kNoParamId};
    // The host gestures begun and not yet ended, and those still waiting for
    // their first change: one drag can
    // hold gestures on two parameters at once (a point's time and level), and
    // each must reach the host closed.
    std::set<std::uint32_t> mOpenHostEdits;
    std::set<std::uint32_t> mWaitingHostEdits;
    std::uint32_t mPerformEditParamId = kNoParamId;
    // The edits being applied, innermost last, each with its value before
    // (a listener's own edit nests in the edit that called it).
    std::vector<std::pair<std::uint32_t, ParamValue>> mEditsInProgress;
    std::set<std::uint32_t> mIdsUnderEdition;
    std::chrono::steady_clock::time_point mLastEditTime{};
    // The undo history and its recording (UndoControllerLink.h).
    ControllerUndo mControllerUndo{*this};
    std::atomic<bool> mPresetLoading{false};
    std::atomic<bool> mMidiLearnActive{false};
    MidiRPN mMidiRpn;
    bool mMpeEnabled = false;
    std::int32_t mMpeMasterChannel = 0;
    std::int32_t mMpeSlideController = 74;
    std::int32_t mMpeMemberChannels = 15;
    // Set while the controller selects slots (no preset-modified marking then).
    std::atomic<bool> mSlotSelecting{false};
    SlotActions mSlotActions[kSlotCount];
    NKSHostNotifier mNksNotifier;
    // Slot views: the builder of each slot's UI, its instrument, and the
    // byte that is set while a slot's views are being built.
    std::unique_ptr<JucedUIBuilder> mSlotUIBuilders[kSlotCount];
    std::string mSlotViewNames[kSlotCount];
    std::atomic<bool> mEditorViewsBusy{false};
    int mEditorBuildDepth = 0;
    bool mLightSlotViews = false;
    std::optional<juce::var> mProductInformation;
    // Reserved parameter reactions: the token that work posted to the
    // message thread checks (reset at terminate), and their state.
    std::shared_ptr<int> mReactionsAlive = std::make_shared<int>(0);
    std::unique_ptr<RemoteController> mRemoteController;
    bool mLatencyReported = false;
    bool mLongPressFired = false;
    bool mActiveFilterPresetOn = false;
    bool mActiveFilterCategoryOn = false;
    // inName names the action in the log line of a failure.
    void RunWhenPresetsPopulated(const char* inName, std::function<void()> inAction);
    void RunWhenPresetsPopulated(std::function<void()> inAction)
    {
        RunWhenPresetsPopulated(PresetBrowserController::kQueuedActionName, std::move(inAction));
    }
    // Hardware and part services: the reserved parameter of a name in slot 0.
    std::optional<std::uint32_t> ReservedGlobalIdByName(std::string_view inName) const;
    // Steps an item-list parameter by inStep items (clamped); the new index, or -1 without it.
    std::int32_t StepItemParam(std::uint32_t inParamId, std::int32_t inStep);
    bool mHardwareDisplayRefreshed = false;
    bool mSkipNextValidation = false;
    // A browsing button pressed starts the long-press timer (true), released stops it (false).
    bool HoldBrowsingButton(bool inPressed);
    // Checked by the MIDI port popup's delayed "Retry"; terminate replaces it.
    std::shared_ptr<int> mHardwareServicesAlive = std::make_shared<int>(0);
    // Passes the notifier's messages on to a stand-alone host in another module.
    class HostListenerBridge : public IStandaloneHostListener
    {
    public:
        void OnStandaloneHostMessage(std::int32_t inMessage, const void* inPayload) override
        {
            if (mTarget != nullptr)
                mTarget->onPluginMessage(inMessage, inPayload);
        }
        standalone::IHostListener* mTarget = nullptr;
    };
    HostListenerBridge mHostListenerBridge;
    void ChooseHardwareController(std::uint32_t inParamId, std::uint32_t inSource);
    void ControllerTabPressed(bool inPressed);
    // The connected controller has a parts screen of its own ("Pelto").
    bool IsPartsEditController() const;
    // The current preset is a two-part multi preset with both parts set.
    bool HasBothParts() const;
    // == end ================================================================================
};

} // namespace Vorlake::WrapperLib
