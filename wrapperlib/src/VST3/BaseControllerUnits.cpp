// Units and program lists, slot preferences and the small accessors of the controller.
#include "VST3/BaseController.h"

#include "GUI/JucedView.h"
#include "PresetManager/PresetManager.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "basictools/Log.h"
#include "platform/vst3/stringconvert.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::WrapperLib
{
namespace
{
namespace Vst = Steinberg::Vst;

// Gives the UTF-16 text the VST3 SDK takes. The result is a temporary, so where its c_str() is
// passed straight on, the pointer holds only until that statement ends. Vst::Unit copies its
// title, which is why this is enough for the calls below.
std::u16string Utf16(const std::string& inText)
{
    return VST3::StringConvert::convert(inText);
}

// Reduces a full parameter id to its index. ResolveDescriptor puts the internal flag back
// afterwards.
std::uint32_t IndexOf(std::uint32_t inParamId)
{
    return ParamId(inParamId).Index();
}

} // namespace

// -- Units and program lists -----------------------------------------------------------------

void BaseController::CreateProgramLists()
{
    addUnit(new Vst::Unit(u"Root", Vst::kRootUnitId, Vst::kNoParentUnitId, Vst::kNoProgramListId));

    // Without a reserved program-change parameter, no channel units or lists are made and only the
    // root and the groups remain.
    if (const auto programChange = GetReservedVstParamId(kReservedVstProgramChange, 0))
        for (Steinberg::int32 channel = 1; channel <= kProgramChannels; ++channel)
        {
            const std::u16string unitName = Utf16("Program Ch" + std::to_string(channel));
            // Unit ids count from 1 because 0 is the root, while list ids count from 0. Channel 3
            // gets unit 3, list 2 and the parameter at programChange + 2. getUnitByBus relies on
            // the same numbering.
            addUnit(new Vst::Unit(unitName.c_str(), channel, Vst::kRootUnitId, channel - 1));
            if (Vst::Parameter* param = parameters.getParameter(*programChange + channel - 1))
            {
                param->setUnitID(channel);
                NotePresentationEdit(*programChange + channel - 1);
            }
            const std::u16string listName = Utf16("ProgramList Ch" + std::to_string(channel));
            // The list carries both numbers: its own id, which the unit refers to, and the id of
            // the unit it belongs to. The two must agree with the addUnit call above, or the host
            // cannot match the list to its channel.
            auto* list = new Vst::ProgramList(listName.c_str(), channel - 1, channel);
            for (int program = 1; program <= kProgramsPerChannel; ++program)
                list->addProgram(Utf16("ProgramChange " + std::to_string(program)).c_str());
            addProgramList(list);
        }

    // Parameter groups: the NKS pages (the same groups, sections and skipped
    // parameters), one unit per group, and one per section when a group has
    // two or more. Every parameter of a section goes into its unit.
    Vst::UnitID nextUnit = kFirstGroupUnitId;
    for (const nks::metadata::v1::Group& group : GetNksPages())
    {
        // Ids are handed out in page order. If the counter is at n, a group with sections A and B
        // takes n for itself, n+1 for A and n+2 for B, and the next group starts at n+3. A group
        // with one section takes only n. Reordering the pages therefore renumbers the units.
        const Vst::UnitID groupUnit = nextUnit++;
        addUnit(new Vst::Unit(Utf16(group.name).c_str(), groupUnit, Vst::kRootUnitId));
        const bool split = group.sections.size() >= 2;
        for (const nks::metadata::v1::Section& section : group.sections)
        {
            // A lone section gets no unit of its own, so its parameters sit directly in the
            // group's unit.
            Vst::UnitID unit = groupUnit;
            if (split)
            {
                unit = nextUnit++;
                addUnit(new Vst::Unit(Utf16(section.name).c_str(), unit, groupUnit));
            }
            for (const nks::metadata::v1::Parameter& entry : section.parameters)
                if (Vst::Parameter* param = parameters.getParameter(entry.id))
                {
                    // A later assignment replaces an earlier one: a parameter listed in two
                    // sections ends in the unit of the last. Ids with no registered parameter are
                    // skipped.
                    param->setUnitID(unit);
                    NotePresentationEdit(entry.id);
                }
        }
    }
}

// Tells the host which unit an event channel plays. Only the first event input is mapped; for
// other buses, directions or channels it returns kResultFalse and leaves outUnitId untouched.
Steinberg::tresult PLUGIN_API BaseController::getUnitByBus(Vst::MediaType inType, Vst::BusDirection inDir,
                                                           Steinberg::int32 inBusIndex, Steinberg::int32 inChannel,
                                                           Vst::UnitID& outUnitId)
{
    if (inType == Vst::kEvent && inDir == Vst::kInput && inBusIndex == 0 && inChannel >= 0 &&
        inChannel < kProgramChannels)
    {
        // The host counts channels from 0 and the units start at 1, so channel index 2 gives unit
        // 3, the one CreateProgramLists made for "Program Ch3".
        outUnitId = inChannel + 1;
        return Steinberg::kResultOk;
    }
    return Steinberg::kResultFalse;
}

// -- Values ------------------------------------------------------------------------------------

float BaseController::GetParamValueAndChanged(std::uint32_t inParamId, bool& outChanged)
{
    outChanged = false;
    BaseParameter* param = FindParamInSlot(inParamId);
    // A data value has no float: -1.0 says so, where reading it as a float
    // would hand the caller 0, a value the parameter does not hold.
    if (param == nullptr || !param->GetValue()->IsFloat())
        return -1.f;
    outChanged = param->HasPendingChange();
    return param->GetValue()->GetFloat();
}

float BaseController::GetParamValueById(std::uint32_t inParamId)
{
    bool changed = false;
    return GetParamValueAndChanged(inParamId, changed);
}

// Returns a pointer to the bytes held by the parameter's value, not a copy made here. Size and
// mark are cleared first, so an unknown id yields null, 0 and false.
const std::uint8_t* BaseController::GetParamData(std::uint32_t inParamId, std::size_t& outSize, bool& outChanged)
{
    outSize = 0;
    outChanged = false;
    BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr)
        return nullptr;
    outChanged = param->HasPendingChange();
    return param->GetValue()->GetData(outSize);
}

const std::uint8_t* BaseController::GetParamDataView(std::uint32_t inParamId, std::size_t& outSize)
{
    bool changed = false;
    return GetParamData(inParamId, outSize, changed);
}

// The view owns nothing: it covers the bytes GetParamDataView returned and must not be kept once
// the value may change. The length comes from the stored size, not from a terminating zero. An
// unknown parameter gives an empty view.
std::string_view BaseController::GetParamStringValue(std::uint32_t inParamId)
{
    std::size_t size = 0;
    const std::uint8_t* data = GetParamDataView(inParamId, size);
    return data != nullptr ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
}

bool BaseController::ForwardToPresetManager(const void* inFirst, const void* inSecond, const void* inThird)
{
    return mPresetManager && mPresetManager->ForwardSelectionHook(inFirst, inSecond, inThird);
}

void BaseController::ForwardToViewA(const void* inFirst, const void* inSecond, const void* inThird)
{
    // dynamic_cast of a null pointer gives null, so a closed editor and a view of another class
    // are both passed over silently. The two forwards below work in the same way.
    if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView))
        view->ViewHookA(inFirst, inSecond, inThird);
}

void BaseController::ForwardToViewB(const void* inFirst, const void* inSecond, const void* inThird)
{
    if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView))
        view->ViewHookB(inFirst, inSecond, inThird);
}

void BaseController::ForwardToViewC(const void* inFirst, const void* inSecond, const void* inThird)
{
    if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView))
        view->ViewHookC(inFirst, inSecond, inThird);
}

bool BaseController::GetGuiOpenFlag(std::uint32_t inIndex) const
{
    // The fourth flag after the three slots' views is the multi-core switch.
    if (inIndex == kSlotCount)
        return mAudio.mMultiCore.load();
    // The range test comes first, so an index above kSlotCount returns false without reading the
    // array.
    return inIndex < kSlotCount && mGuiOpenFlags[inIndex].load();
}

// An instrument id of 0 means an empty slot. An index out of range also reads as 0 and so counts
// as inactive.
bool BaseController::IsSlotActive(std::uint32_t inSlot) const
{
    return GetSlotInstrumentId(inSlot) != 0;
}

std::uint32_t BaseController::GetSlotInstrumentId(std::uint32_t inSlot) const
{
    // There are two rows of slot records, and loader state 1 switches this lookup to the second.
    // The preference methods and IsBusy read row 0 directly, so during that state they may see
    // another instrument than this method reports.
    return inSlot < kSlotCount ? mSlots[GetLoaderState() == 1 ? 1 : 0][inSlot].mInstrumentId : 0;
}

// Busy means any slot of row 0 is marked, initial values are being applied, or a state is being
// set from preset data.
bool BaseController::IsBusy() const
{
    for (const SlotRecord& record : mSlots[0])
        if (record.mBusy.load())
            return true;
    return mApplyingInitialValues || mSettingStateFromPresetData;
}

// The mapping manager makes, when the flag drops, the slot selection asked
// while it was set.
void BaseController::SetSlotsBusy(bool inBusy)
{
    // One record is enough to mark the whole controller, because IsBusy looks for any marked slot.
    // The flag is stored before the mapping manager is told, so whatever the manager does on the
    // drop already finds this record's flag cleared.
    mSlots[0][0].mBusy.store(inBusy);
    mParamMappingMgr.SetBusy(inBusy);
}

// Finds the descriptor through the instrument now in the id's slot, so the same id can give
// another descriptor after a load. An id outside the slots gets the default descriptor, so callers
// always receive a valid reference.
const ParamDescriptor& BaseController::GetDescriptorOfId(std::uint32_t inParamId) const
{
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    if (slot >= kSlotCount)
        return mDescriptorProxy.GetDefaultDescriptor();
    return mDescriptorProxy.GetDescriptorFromParamId(inParamId, GetSlotInstrumentId(slot));
}

// An empty title restores the descriptor's display name, or its plain name if it has none. Returns
// false only for an unknown parameter.
bool BaseController::SetParamTitle(std::uint32_t inParamId, const std::string& inTitle)
{
    BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr)
        return false;
    const ParamDescriptor& descriptor = GetDescriptorOfId(inParamId);
    const std::string title =
        inTitle.empty() ? (descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName) : inTitle;
    // An unchanged title ends here, which spares the host a restartComponent call and the re-read
    // of all titles that follows from it.
    if (param->GetName() == title)
        return true;
    param->SetName(title);
    NotePresentationEdit(inParamId);
    // The host is told only about parameters it can see, and only once the controller is
    // initialised. While initial values or a preset state are applied the call is left out, or a
    // load would send one restart per renamed parameter.
    if (componentHandler && mInitialised && (inParamId & kInternalParamFlag) == 0 && !mApplyingInitialValues &&
        !mSettingStateFromPresetData)
        componentHandler->restartComponent(Vst::kParamTitlesChanged);
    return true;
}

// The parameter's second text (the text after its value). The descriptor
// keeps its own: descriptors are shared by every instance of the process, and
// one instance's text would show in the others.
bool BaseController::SetParamSecondText(std::uint32_t inParamId, const std::string& inText)
{
    BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr)
        return false;
    param->SetUnit(inText);
    NotePresentationEdit(inParamId);
    return true;
}

// Only the parameter object takes the mapping: descriptors are shared by
// every instance of the process, and one instance's mapping would change the
// values of the others.
bool BaseController::SetParamMapping(std::uint32_t inParamId, const MappingTools::ParamMapping& inMapping)
{
    BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr)
        return false;
    // The mapping is copied into a shared constant object, so the caller's own may go away or
    // change afterwards without effect on the parameter.
    param->SetMapping(std::make_shared<const MappingTools::ParamMapping>(inMapping));
    NotePresentationEdit(inParamId);
    // The host re-reads the value texts of a host-visible parameter.
    if (componentHandler && mInitialised && (inParamId & kInternalParamFlag) == 0 && !mApplyingInitialValues &&
        !mSettingStateFromPresetData)
        componentHandler->restartComponent(Vst::kParamValuesChanged);
    return true;
}

bool BaseController::SetParamDefaultValue(std::uint32_t inParamId, float inValue)
{
    BaseParameter* param = FindParamInSlot(inParamId);
    if (param == nullptr)
        return false;
    param->SetDefaultNormalized(inValue);
    NotePresentationEdit(inParamId);
    return true;
}

// -- Descriptor queries by name ----------------------------------------------------------------

namespace
{
// Goes from name to id to descriptor for an instrument, with no need for it to be loaded in a
// slot. Null means the name did not resolve or the instrument has no descriptor set. The pointer
// refers into that shared set.
const ParamDescriptor* ResolveDescriptor(const std::string& inName, std::uint32_t inInstrumentId)
{
    const auto [id, found] = ResolveParamIdFromString(inInstrumentId, inName);
    if (!found)
        return nullptr;
    const InstrumentParamDesc* set = FindInstrumentParamDesc(inInstrumentId);
    if (set == nullptr)
        return nullptr;
    // The descriptor set is looked up without a slot, so the id is cut down to its index. The
    // internal flag is added back because host-visible and internal parameters have separate
    // lists, and the same index exists in both.
    return &set->GetDescriptor(IndexOf(id) | (id & kInternalParamFlag));
}

// Data parameters have no float default and report 0 here, so a 0 alone does not tell the two
// kinds apart.
float DefaultOf(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mDefaultValue.IsFloat() ? inDescriptor.mDefaultValue.GetFloat() : 0.f;
}
} // namespace

bool BaseController::HasParam(const std::string& inName, std::uint32_t inInstrumentId) const
{
    return ResolveParamIdFromString(inInstrumentId, inName).second;
}

// Tests kParamOptimizedSave. outDefault is filled as soon as the name resolves, even when the
// answer is false, and is left untouched for an unknown name. The next two queries treat it the
// same way.
bool BaseController::GetParamFlag10(const std::string& inName, std::uint32_t inInstrumentId, float& outDefault) const
{
    const ParamDescriptor* descriptor = ResolveDescriptor(inName, inInstrumentId);
    if (descriptor == nullptr)
        return false;
    outDefault = DefaultOf(*descriptor);
    return (descriptor->mFlags & kParamOptimizedSave) != 0;
}

bool BaseController::GetParamFlag0(const std::string& inName, std::uint32_t inInstrumentId, float& outDefault) const
{
    const ParamDescriptor* descriptor = ResolveDescriptor(inName, inInstrumentId);
    if (descriptor == nullptr)
        return false;
    outDefault = DefaultOf(*descriptor);
    return (descriptor->mFlags & kParamSavedInState) != 0;
}

bool BaseController::GetParamFlag1Unless15(const std::string& inName, std::uint32_t inInstrumentId,
                                           float& outDefault) const
{
    const ParamDescriptor* descriptor = ResolveDescriptor(inName, inInstrumentId);
    if (descriptor == nullptr)
        return false;
    outDefault = DefaultOf(*descriptor);
    // This flag overrides the preset flag: a parameter carrying both answers false, though its
    // default has already been handed out.
    if ((descriptor->mFlags & kParamSavedOnlyWhenMacroChanged) != 0)
        return false;
    return (descriptor->mFlags & kParamSavedInPreset) != 0;
}

bool BaseController::GetParamFlag8(const std::string& inName, std::uint32_t inInstrumentId) const
{
    const ParamDescriptor* descriptor = ResolveDescriptor(inName, inInstrumentId);
    return descriptor != nullptr && (descriptor->mFlags & kParamResetOnLoad) != 0;
}

// -- Preferences -------------------------------------------------------------------------------

void BaseController::ApplySlotPreferences(std::uint32_t inSlot)
{
    if (inSlot >= kSlotCount || (inSlot != 0 && mSlots[0][inSlot].mInstrumentId == 0))
        return;
    SlotRecord& record = mSlots[0][inSlot];
    const std::uint32_t instrument = record.mInstrumentId;
    // While the controller starts, the engine was bound before the
    // preferences were read: it gets their values directly.
    PlugInHandler* engine = nullptr;
    PlugInsManager* engines = nullptr;
    // Both pointers are set together, so a non-null engine implies a non-null manager, which the
    // hold below depends on. After initialisation both stay null and values go through the
    // parameter objects only.
    if (inSlot == 0 && !mInitialised && mEngineHost)
        if (PlugInsManager* manager = mEngineHost->FindPlugInsManager(); manager && manager->GetSlotCount() > 0)
        {
            engine = manager->GetCurrentSlot(0).mHandler.get();
            engines = manager;
        }
    const auto apply = [&](const std::string& inName, const ParamValue& inValue) {
        // Preferences are keyed by name, so a name the instrument no longer has is skipped, as is
        // one whose descriptor is not flagged for the preference file.
        const auto [id, found] = FindSlotParamIdByName(instrument, inSlot, inName);
        if (!found)
            return;
        const ParamDescriptor& descriptor = GetDescriptorOfId(id);
        if ((descriptor.mFlags & kParamSavedInPrefFile) == 0)
            return;
        // A value of the other kind (a float saved under a data parameter, or
        // data under a float one) is not stored nor sent to the engine; the
        // MPE settings and the program-change channel are refreshed for it
        // all the same.
        const bool floatDescriptor = descriptor.mDefaultValue.IsFloat();
        const bool sameKind = floatDescriptor == inValue.IsFloat();
        // Data passes whatever its length. A float also needs the variable-size flag or a declared
        // default of at least 4 bytes.
        if (sameKind && (!floatDescriptor || (descriptor.mFlags & kParamVariableSize) != 0 ||
                         descriptor.mDefaultValue.GetSize() >= 4))
            if (BaseParameter* param = FindParamInSlot(id))
                param->SetValue(ParamValue(inValue), kSourceHost, kNotifyAlways);
        if (sameKind && engine != nullptr && descriptor.mEngineParamIdx != kUnboundEngineParam)
        {
            // The audio thread may already process slot 0 once its engine
            // exists: the engine is written only while the slot is held.
            struct SlotHold
            {
                PlugInsManager& mEngines;
                // Pauses the slot for the life of the object, and the destructor resumes it at the
                // end of this block even if an engine call throws. Each value has its own short
                // pause.
                explicit SlotHold(PlugInsManager& ioEngines) : mEngines(ioEngines) { mEngines.SetSlotPaused(true, 0); }
                ~SlotHold() { mEngines.SetSlotPaused(false, 0); }
                SlotHold(const SlotHold&) = delete;
                SlotHold& operator=(const SlotHold&) = delete;
            } hold(*engines);
            if (inValue.IsFloat())
                engine->SetParameterValue(descriptor, inValue.GetFloat(), 0);
            else
            {
                std::size_t size = 0;
                const std::uint8_t* bytes = inValue.GetData(size);
                const auto length = static_cast<std::int32_t>(size);
                engine->SetData(descriptor.mEngineParamIdx, bytes, &length);
            }
        }
        UpdateMpeState(id);
        if (id == GetReservedInternalParamId(kReservedInternalMidiChannel, 0))
        {
            const ParamInterface* param = FindParamInSlot(id);
            const auto count = param != nullptr ? static_cast<std::int32_t>(param->GetNbItems()) : 0;
            std::int32_t item = 0;
            const float number = inValue.IsFloat() ? inValue.GetFloat() : 0.f;
            // Turns the normalised value into an item index by cutting the range into equal parts.
            // With 17 items, 0.5 gives 8.5 and so item 8, while 1.0 gives 17, which the clamp
            // brings back to 16. A data value or a parameter without items selects item 0.
            if (count > 0)
                item = std::clamp(static_cast<std::int32_t>(number * static_cast<float>(count)), 0, count - 1);
            mProgramChangeChannel = item;
        }
    };
    // Floats are applied first and data after them, both through the same checks.
    for (const auto& [name, value] : record.mPreferences.mParams)
        apply(name, ParamValue(value));
    for (const auto& [name, bytes] : record.mPreferences.mData)
    {
        ParamValue value;
        value.SetData(bytes.data(), bytes.size());
        apply(name, value);
    }
}

// With an id, stores that one parameter; without, stores the whole instrument. An instrument
// without descriptors returns before the file is written.
void BaseController::SaveSlotPreferences(std::uint32_t inSlot, std::optional<std::uint32_t> inParamId)
{
    if (inSlot >= kSlotCount)
        return;
    SlotRecord& record = mSlots[0][inSlot];
    if (record.mInstrumentId == 0 && inSlot != 0)
        return;
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(record.mInstrumentId);
    if (descriptors == nullptr)
        return;
    const auto store = [&](std::uint32_t inId, const ParamDescriptor& inDescriptor, bool inAll) {
        const BaseParameter* param = FindParamInSlot(inId);
        if (param == nullptr)
            return;
        const ParamValue& value = *param->GetValue();
        if (inDescriptor.mDefaultValue.IsFloat())
        {
            // A full save leaves out an optimized-save float that equals its default. A single
            // edit writes it anyway: with a default of 0.5, a user returning to 0.5 replaces the
            // 0.2 saved earlier, which would otherwise come back at the next start.
            if (value.IsFloat() &&
                (!inAll || (inDescriptor.mFlags & kParamOptimizedSave) == 0 || value != inDescriptor.mDefaultValue))
                record.mPreferences.SetValue(inDescriptor.mName, value.GetFloat());
        }
        else
        {
            std::size_t size = 0;
            const std::uint8_t* bytes = value.GetData(size);
            record.mPreferences.SetData(inDescriptor.mName, bytes, size);
        }
    };
    if (inParamId)
    {
        store(*inParamId, GetDescriptorOfId(*inParamId), false);
    }
    else
    {
        // Every parameter of the instrument, host-visible then internal;
        // applying the file takes back only those kept in the preferences.
        for (std::uint32_t index = 0; index < descriptors->mVstParamDescriptors.size(); ++index)
            store(ParamId::FromFlaggedIndex(inSlot, index).Raw(), descriptors->mVstParamDescriptors[index], true);
        // The flag goes into the index before the id is built, or index 0 of this list would give
        // the id of the first host-visible parameter.
        for (std::uint32_t index = 0; index < descriptors->mInternalParamDescriptors.size(); ++index)
            store(ParamId::FromFlaggedIndex(inSlot, index | kInternalParamFlag).Raw(),
                  descriptors->mInternalParamDescriptors[index], true);
    }
    // Written at once, also for a single edit: a host killed before terminate
    // would otherwise lose the preference the user just changed.
    record.mPreferences.Save();
}

// Looks up a string kept with the slot. outValue is written only on success, so a caller can
// preset it with a fallback.
bool BaseController::FindInSlotStringList(const std::string& inKey, std::string& outValue, std::uint32_t inSlot) const
{
    if (inSlot >= kSlotCount)
        return false;
    const auto& values = mSlots[0][inSlot].mStringValues;
    const auto found = values.find(inKey);
    if (found == values.end())
        return false;
    outValue = found->second;
    return true;
}

void BaseController::ResetSlotDataParams(std::uint32_t inInstrumentId, std::uint32_t inSlot)
{
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(inInstrumentId);
    if (descriptors == nullptr || inSlot >= kSlotCount)
        return;
    // These entries are indices that may carry the internal flag, not full ids: the slot is added
    // only when the id is built below.
    for (std::uint32_t index : descriptors->mStreamParamIds)
    {
        // The range check wants the bare index and, separately, whether it is host-visible, as the
        // two lists differ in length. Entries beyond their list are skipped.
        if (IsParamIndexOutOfRange(inInstrumentId, index & ~kInternalParamFlag, (index & kInternalParamFlag) == 0))
            continue;
        ParamValue zeros;
        zeros.SetData(nullptr, 8);
        SetParamValue(kSourceEngine, ParamId::FromFlaggedIndex(inSlot, index).Raw(), zeros);
    }
}

} // namespace Vorlake::WrapperLib
