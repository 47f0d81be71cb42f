// The plug-in's preset manager: construction, the reserved parameters that
// mirror preset and browsing state, conversions guarded against running loads,
// per-slot values, names and value texts, and the forwarders to the controller.
#include "PresetManager/PresetManager.h"

#include "GUI/JucedUIBuilder.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetManagerHelpers.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetManager/AsyncPresetLoader.h"
#include "PresetManager/PresetParamWrapper.h"
#include "Undo/UndoSystem.h"
#include "VST3/BaseController.h"
#include "VorlakeProcessor/ProcessDataManager.h"
#include "basictools/AtomicFileQuiet.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"
#include "basictools/XmlTools.h"
#include "Json/UsageEventsFile.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

namespace Vorlake::WrapperLib
{

namespace
{

// The id both ends of a preset carry when its parts have macros and instruments of their own.
// ResetMacroRanges tests the same id as the literal 60, so the two have to change together.
constexpr std::int32_t kMultiPartHostInstrument = 60;

// The full catalogue name of an instrument, with its version suffix.
std::string FullNameOf(std::uint32_t inInstrumentId)
{
    return JuceVorlakeLib::InstrumentCatalog::GetFullName(inInstrumentId, true);
}

// Clears the two product fields of one id in place. SavePreset runs it on the copy it is about to
// write, once for the whole preset's id and once for each slot id, so neither level carries these
// fields into the saved data.
void StripPerSaveFields(PresetDataId& ioId)
{
    ioId.mProductIds.clear();
    ioId.mProductInfo.clear();
}

} // namespace

// -- Construction ------------------------------------------------------------------------------

std::unique_ptr<PresetLoader> MakeAsyncPresetLoader(PresetManager* inManager, BaseController* inController)
{
    // Runs inside the constructor's initialiser list, before the base and the members of inManager
    // are built. The pointer may be stored at this point but not called through: the loader's
    // thread starts here, and it may reach the manager only once a request has been posted.
    return std::make_unique<AsyncPresetLoader>(inManager, inController);
}

// Answers for the main instrument only. outInfo is assigned before it is tested, so a false answer
// can also leave a value in it that is not an object; callers go by the result and not by whether
// outInfo changed.
bool PresetManager::GetProductInfo(std::uint32_t inInstrumentId, juce::var& outInfo)
{
    if (mController == nullptr || inInstrumentId != mController->GetMainInstrumentId())
        return false;
    outInfo = mController->GetProductInformation();
    return outInfo.getDynamicObject() != nullptr;
}

// The base receives the loader first and mController is set after it, so nothing in the base's
// construction may rely on the controller. The body then installs the parameter wrapper, which
// loads and version checks go through, before the loader gets an observer that captures this
// object.
PresetManager::PresetManager(BaseController* inController)
    : IPresetManager(MakeAsyncPresetLoader(this, inController)), mController(inController)
{
    SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(this, inController));
    // The marker files are read here and the three modes kept in members. SetSoundDesignMode
    // updates its member and its file together, so a manager built later starts in the mode chosen
    // last.
    const JuceVorlakeLib::ModeMarkers markers = JuceVorlakeLib::LoadModeMarkerFiles();
    mSoundDesignAvailable = markers.mSoundDesignAvailable;
    mSoundDesignMode = markers.mSoundDesignMode;
    mValidatorMode = markers.mValidatorMode;
    // Until a preset becomes current, code that asks for the current instrument finds the
    // product's own id.
    mCurrentPreset.mId.mInstrumentId = JuceVorlakeLib::kProductInstrumentId;
    // Every load's result reaches the preset toolbar (on the message thread).
    if (auto* loader = dynamic_cast<AsyncPresetLoader*>(mAsyncPresetLoader.get()))
        loader->SetLoadResultObserver([this](int inResult) { ReportLoadResult(inResult); });
}

void PresetManager::ReportLoadResult(int inResult)
{
    GetPresetBrowserController().ReportLoadResult(inResult);
}

PresetManager::~PresetManager()
{
    // The loader's thread calls back into this object: it ends before the
    // members it uses go.
    if (mAsyncPresetLoader)
        mAsyncPresetLoader->Stop();
}

// -- Reserved parameters ------------------------------------------------------------------------

void PresetManager::SetReservedGlobal(std::uint32_t inIndex, std::uint32_t inSlot, float inValue)
{
    // The lookup answers with an empty optional when the controller has no such parameter for this
    // index and slot, and the write is then dropped without a log line. Writes made here carry
    // kPresetOrigin, which tells them apart from edits of other origins.
    if (mController == nullptr)
        return;
    if (const auto id = mController->GetReservedGlobalParamId(inIndex, inSlot))
        mController->SetParamValue(kPresetOrigin, *id, ParamValue(inValue));
}

// The same path as SetReservedGlobal, but the index is looked up among the internal reserved
// parameters. The two index sets are separate, so a kReservedGlobal constant must not be passed
// here.
void PresetManager::SetReservedInternal(std::uint32_t inIndex, std::uint32_t inSlot, float inValue)
{
    if (mController == nullptr)
        return;
    if (const auto id = mController->GetReservedInternalParamId(inIndex, inSlot))
        mController->SetParamValue(kPresetOrigin, *id, ParamValue(inValue));
}

void PresetManager::SetHardwareFilterMode(float inValue)
{
    SetReservedInternal(kReservedInternalHardwareFilterMode, 0, inValue);
}

// Turns an item index into the 0 to 1 value of the parameter by dividing it by the last index.
// With five names the last index is 4: an input of 2.7 is cut to 2 and stored as 0.5, and an input
// of 9 is clamped to 4 and stored as 1.0.
void PresetManager::SetHardwareFilterDisplay(float inItemIndex)
{
    if (mController == nullptr)
        return;
    const auto id = mController->GetReservedInternalParamId(kReservedInternalHardwareFilterDisplay, 0);
    if (!id)
        return;
    // The item count comes from the parameter's own descriptor, so the division stays in step with
    // the list when names are added or removed.
    const std::size_t count = mController->GetDescriptorOfId(*id).GetItemList().mNames.size();
    float value = 0.f;
    // A list of one name would divide by zero, and an empty one has no last index at all; both
    // keep the value 0.
    if (count > 1)
    {
        // The index is cut to an integer; one outside the list shows its nearest
        // end. Stored as it came, a value above 1.0 (or NaN) would reach the
        // readers that turn this parameter into an item index: past the end of
        // the item list (a read beyond its names) or, for NaN, a conversion to
        // an integer with no defined result.
        const float last = static_cast<float>(count - 1);
        const float index = std::isnan(inItemIndex) ? 0.f : std::clamp(inItemIndex, 0.f, last);
        value = std::trunc(index) / last;
    }
    mController->SetParamValue(kPresetOrigin, *id, ParamValue(value));
}

void PresetManager::SetMapControllerTab(float inValue)
{
    SetReservedGlobal(kReservedGlobalMapControllerTab, 0, inValue);
}

// Answers 0 without a controller or when the parameter does not exist. 0 is also a valid stored
// value, so the caller cannot tell the cases apart.
float PresetManager::GetMapControllerTab()
{
    if (mController == nullptr)
        return 0.f;
    const auto id = mController->GetReservedGlobalParamId(kReservedGlobalMapControllerTab, 0);
    return id ? mController->GetParamValueById(*id) : 0.f;
}

// Stops the preview by writing 0 to its play parameter instead of calling the streamer, so it
// needs no streamer to exist and does nothing for a controller without that parameter.
void PresetManager::StopPreviewPlayback()
{
    SetReservedGlobal(kReservedGlobalUrlAudioStreamerPlay, 0, 0.f);
}

// Calls come in pairs: true opens the undo bracket through BeginPresetChange, and false closes it
// through EndPresetChange and tells the listeners. A load that ends early still has to make the
// closing call, or the bracket stays open.
void PresetManager::SetPresetLoadingParam(bool inLoading, std::uint32_t inPart)
{
    if (mController == nullptr)
        return;
    // The controller's flag changes for every part and before the parameter is written, so code
    // that reacts to the write already finds the new state.
    mController->SetPresetLoading(inLoading);
    // Only a whole-preset load (part 0) shows in the parameter. While the controller applies its
    // initial values the parameter is left alone too, but the flag above and the undo bracket
    // below are handled as usual.
    if (inPart == 0 && !mController->IsApplyingInitialValues())
    {
        if (const auto id = mController->GetReservedGlobalParamId(kReservedGlobalPresetLoading, 0))
        {
            CLog::Write("audio_engine", kLogNotice, "[Controller] set param PresetLoading to ", inLoading ? 1 : 0);
            mController->SetParamValue(kPresetOrigin, *id, ParamValue(inLoading ? 1.f : 0.f));
        }
    }
    if (inLoading)
        BeginPresetChange(false);
    else
    {
        // The bracket is closed before the notification goes out, so changes that a listener makes
        // in answer to it do not start inside the undo step of the load.
        EndPresetChange();
        NotifyPresetLoadingFinished();
    }
}

// Part 0 stands for the whole preset and part n for entry n - 1 of mSlotIds. A part without an
// entry takes the whole preset's mode: with one slot id, part 2 would need index 1, so mId is read
// instead, while the value still goes to slot 2's parameter.
void PresetManager::UpdatePresetModeParam(int inPart)
{
    const PresetDataId* id = &mCurrentPreset.mId;
    if (inPart > 0 && static_cast<std::size_t>(inPart - 1) < mCurrentPreset.mSlotIds.size())
        id = &mCurrentPreset.mSlotIds[static_cast<std::size_t>(inPart - 1)];
    SetReservedGlobal(kReservedGlobalPresetMode, static_cast<std::uint32_t>(inPart),
                      id->mMode == PresetDataId::eMode_Multi ? 1.f : 0.f);
}

// -- Controller state ----------------------------------------------------------------------------

void PresetManager::SetControllerFlag(bool inFlag)
{
    if (mController != nullptr)
        mController->SetLoadStep1Flag(inFlag);
}

bool PresetManager::GetControllerFlag()
{
    return mController != nullptr && mController->GetLoadStep1Flag();
}

bool PresetManager::IsPresetLoading()
{
    return mController != nullptr && mController->IsPresetLoading();
}

bool PresetManager::GetLoadContext()
{
    return mController != nullptr && mController->IsApplyingInitialValues();
}

// Covers a load being applied and the controller's initial values. It does not ask the loader's
// pending flag, which IsLoadPending reads and which the two conversions test before they touch the
// current preset.
bool PresetManager::IsLoadBusy()
{
    return IsPresetLoading() || GetLoadContext();
}

bool PresetManager::IsEngineFlagSet()
{
    // The audio path's slot-activity byte (written by every block that runs the mixer).
    return mController != nullptr && mController->IsEngineFlagSet();
}

bool PresetManager::IsLoadPending() const
{
    return mAsyncPresetLoader && mAsyncPresetLoader->IsPending();
}

void PresetManager::ClearLoadPending()
{
    if (mAsyncPresetLoader)
        mAsyncPresetLoader->SetPending(false);
}

// -- Current preset and conversions -------------------------------------------------------------

void PresetManager::SetCurrentPreset(const PresetData& inPreset, const std::filesystem::path& inPath,
                                     std::uint32_t inPart)
{
    // The base stores the preset first, because everything below reads mCurrentPreset.
    IPresetManager::SetCurrentPreset(inPreset, inPath, inPart);
    // A single preset of a multi-capable instrument, set as the whole preset, reports its mode on
    // part 1 instead of part 0. UpdatePresetModeParam then reads the first slot id, or the whole
    // preset's id when there are no slot ids.
    std::uint32_t part = inPart;
    if (part == 0 && mCurrentPreset.mId.mMode == PresetDataId::eMode_Single &&
        JuceVorlakeLib::IsMultiCapableInstrument(mCurrentPreset.mId.mInstrumentId))
        part = 1;
    UpdatePresetModeParam(static_cast<int>(part));
}

// Two conditions have to hold: the preset's id allows overwriting, and either sound design mode is
// on or a preset has been loaded. The mode replaces only the second condition; it does not open a
// preset that cannot be overwritten.
bool PresetManager::CanSaveCurrentPresetFromHardware()
{
    return CanOverwritePreset(mCurrentPreset.mId) && (IsSoundDesignMode() || mPresetLoaded.load());
}

// The base marks the preset first, so an edit counts as a modification whether or not the
// conversion below takes place.
void PresetManager::MarkPresetModified(std::uint32_t inParamId, std::uint32_t inPart, std::uint32_t inEntry)
{
    IPresetManager::MarkPresetModified(inParamId, inPart, inEntry);
    // Only a single preset of the multi-part instrument can be converted, and only by a parameter
    // addressed to slot 0. Once ConvertToMulti has set the mode to multi, this test ends the
    // method early, so later edits do not convert again.
    if (mCurrentPreset.mId.mInstrumentId != kMultiPartHostInstrument ||
        mCurrentPreset.mId.mMode != PresetDataId::eMode_Single || ParamId(inParamId).Slot() != 0)
        return;
    const ParamDescriptor& descriptor =
        InstrumentParamDescProxy(kMaxSlotCount).GetDescriptorFromParamId(inParamId, kMultiPartHostInstrument);
    // A part-level parameter of a single container edited (flag bit 0 clear,
    // or a descriptor of host kind 4): the preset now uses its parts.
    if ((descriptor.mFlags & kParamSavedInState) == 0 || descriptor.mVstFlags == 4)
        ConvertToMulti();
}

// Changes only the ids and the modified mark of the current preset; no parameter value is written
// here. MarkPresetModified ignores the result: an edit refused during a pending load leaves the
// mode single, so the next fitting edit tries again.
bool PresetManager::ConvertToMulti()
{
    if (IsLoadPending())
    {
        CLog::Write("preset", kLogWarning, "Cannot convert to multi during a preset load");
        return false;
    }
    CLog::Write("preset", kLogNotice, "Convert Single On Slot 1 To Multi ", mCurrentPreset.mId.GetDebugDescription());
    PresetDataId& id = mCurrentPreset.mId;
    id.mMode = PresetDataId::eMode_Multi;
    id.mSlotFlagA = true; // multi activated
    // The second flag needs both parts to name an instrument. With part ids 60 and 0 it stays as
    // it was, while with two ids other than 0 it is set. Instruments other than 1 and 60 leave it
    // untouched.
    if ((id.mInstrumentId == 1 || id.mInstrumentId == kMultiPartHostInstrument) && id.mInstrumentPart1 != 0 &&
        id.mInstrumentPart2 != 0 && !id.mSlotFlagB)
        id.mSlotFlagB = true; // both parts in use
    mModified = true;
    // Sent after the mode, the flags and the modified mark are set, so a listener that reads the
    // current preset sees the finished conversion.
    NotifyOnMessageThread(JuceVorlakeLib::IPresetManagerMessageListener::kCurrentPresetChanged);
    ClearLoadPending();
    return true;
}

// False means that a load was pending and nothing changed. True says only that the base was asked
// to convert; what the base answers is not passed on.
bool PresetManager::ConvertToSingle(int inRemovedSlot)
{
    if (IsLoadPending())
    {
        CLog::Write("preset", kLogWarning, "Cannot come back to single during a preset load");
        return false;
    }
    IPresetManager::ConvertToSingle(inRemovedSlot);
    ClearLoadPending();
    return true;
}

// The parameter is updated after the base's conversion because its value is read from the
// converted ids. mEditedPart decides which slot's parameter is written.
void PresetManager::ConvertCurrentEditedPresetFromSingleToMulti(bool inCopyValues)
{
    IPresetManager::ConvertCurrentEditedPresetFromSingleToMulti(inCopyValues);
    UpdatePresetModeParam(mEditedPart);
}

// Without a controller only the base's edited part changes. With one, the views and the macro
// mappings follow it, so both show the part that is being edited.
void PresetManager::SetEditedPart(int inPart)
{
    IPresetManager::SetEditedPart(inPart);
    if (mController == nullptr)
        return;
    // A part edited shows its instrument's views (built only when the slot's
    // instrument changed since they were last built, and only with an editor
    // open). A part without a slot record of views is refused there.
    if (inPart != 0)
        mController->BuildSlotGui(static_cast<std::uint32_t>(inPart));
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    mappings.SelectSlot(inPart);
    // Macro mapping is edited on a part; back on the whole preset it ends.
    if (inPart == 0 && mappings.IsMappingModeOn())
        mappings.SetMappingModeParam(false);
}

void PresetManager::RemoveSlot(int inSlot)
{
    // A preset with no name or no pack is left as it is, and so is a negative slot, which the
    // conversion to unsigned would turn into a very large index. Only the preset's data changes
    // here.
    if (inSlot >= 0 && !mCurrentPreset.mId.mName.empty() && !mCurrentPreset.mId.mPack.empty())
        mCurrentPreset.RemoveSlot(static_cast<std::uint32_t>(inSlot));
}

// Works on a copy because inPreset may be the current preset, whose ids have to keep their product
// fields in memory. The base then saves the stripped copy and, if asked, makes it current.
bool PresetManager::SavePreset(const PresetData& inPreset, std::uint32_t inPart, bool inMakeCurrent)
{
    PresetData copy = inPreset;
    StripPerSaveFields(copy.mId);
    for (PresetDataId& id : copy.mSlotIds)
        StripPerSaveFields(id);
    return IPresetManager::SavePreset(copy, inPart, inMakeCurrent);
}

bool PresetManager::CheckPresetVersions(const PresetData& inPreset, std::int32_t inInstrumentId)
{
    return JuceVorlakeLib::CheckPresetVersionsWith(GetPresetParamWrapper(), inPreset, inInstrumentId);
}

// Captures what the plug-in holds at the moment of the call, which can differ from
// GetCurrentPreset once values have been edited. Without a controller the result is a
// default-constructed preset, so callers that need real values check the controller first.
PresetData PresetManager::GetStatePresetData()
{
    PresetData preset;
    if (mController != nullptr)
        CapturePreset(preset, 0);
    return preset;
}

// -- Macro mappings --------------------------------------------------------------------------------

bool PresetManager::GenerateDefaultMacros(int inPart, const std::string& inData)
{
    return mController != nullptr && mController->GenerateDefaultMacros(inPart, inData);
}

// True means that the data was handed to the controller. It says nothing of whether the mappings
// in it could be used.
bool PresetManager::LoadPartMappings(int inPart, const std::string& inData)
{
    if (mController == nullptr)
        return false;
    mController->ReloadSlotMappings(inPart, inData);
    return true;
}

// Walks the four macros and answers whether any call reported a repair. For the multi-part
// instrument that makes twelve calls, slots 1 and 2 before slot 0 for each macro; for other
// instruments it makes four.
bool PresetManager::RemapMacros()
{
    if (mController == nullptr)
        return false;
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    // The parts of a multi-part preset have macros of their own.
    const bool parts = mCurrentPreset.mId.mInstrumentId == kMultiPartHostInstrument;
    // Read before the walk, because the walk itself moves the selection that is put back at the
    // end.
    const std::int32_t slot = mappings.GetCurrentSlot();
    const std::int32_t edited = mappings.GetEditedMacroIndex();
    bool repaired = false;
    for (std::int32_t macro = 0; macro < 4; ++macro)
    {
        if (parts)
        {
            // The call stands on the left of the || on purpose. With repaired first, the
            // evaluation would stop at the first repair and the remaining macros would never be
            // processed.
            repaired = mappings.UnmapRemapParam(1, macro) || repaired;
            repaired = mappings.UnmapRemapParam(2, macro) || repaired;
        }
        repaired = mappings.UnmapRemapParam(0, macro) || repaired;
    }
    // Each step of the walk selects the macro it walks: left so, every preset
    // load would show the fourth macro's destinations in place of those of the
    // macro the user was editing, whose row then reads as lost.
    mappings.RestoreEditedSelection(slot, edited);
    return repaired;
}

// -- Modes -------------------------------------------------------------------------------------------

void PresetManager::SetSoundDesignMode(int inOn)
{
    mSoundDesignMode = inOn != 0;
    // The result of the write is not looked at: if the file cannot be written, the mode still
    // holds for this session and callers see no error.
    WriteFileAtomicallyQuietly(JuceVorlakeLib::GetSoundDesignMarkerPath(), mSoundDesignMode ? "1" : "0");
}

// -- Names and values --------------------------------------------------------------------------------

void PresetManager::GetInstrumentName(std::string& outName, std::uint32_t inPart)
{
    // Without a controller there is no slot to ask, so the product's own instrument supplies the
    // name, whatever part was given.
    const std::uint32_t instrument = mController != nullptr
                                         ? mController->GetSlotInstrumentId(inPart)
                                         : static_cast<std::uint32_t>(JuceVorlakeLib::kProductInstrumentId);
    outName = FullNameOf(instrument);
}

// Searches the instrument of slot 0 only, from the first descriptor on. When several parameters
// share a display name the first one wins, and outName stays empty when none matches.
void PresetManager::GetParamNameOfDisplayName(std::string& outName, const std::string& inDisplayName)
{
    outName.clear();
    if (mController == nullptr)
        return;
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(mController->GetSlotInstrumentId(0));
    if (descriptors == nullptr)
        return;
    for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
        if (descriptor.mDisplayName == inDisplayName)
        {
            outName = descriptor.mName;
            return;
        }
}

void PresetManager::GetParamDisplayNameOfName(std::string& outName, std::int32_t inInstrumentId,
                                              const std::string& inName)
{
    // The given name is the default answer, so an unknown instrument or parameter still yields a
    // text that can be shown.
    outName = inName;
    // Ids of 0 and below are refused before the conversion to unsigned, where -1 would become
    // 4294967295.
    const InstrumentParamDesc* descriptors =
        inInstrumentId > 0 ? FindInstrumentParamDesc(static_cast<std::uint32_t>(inInstrumentId)) : nullptr;
    if (descriptors == nullptr)
        return;
    const auto [index, found] = descriptors->FindDescriptorByName(inName);
    if (found)
        outName = descriptors->GetDescriptor(index).mDisplayName;
}

// Gives the display name and the value as text. Parameters without an item list show a converted
// number; the others show an item name, taken from the list that fits the version the preset was
// saved with, since an index into today's list could name another item.
void PresetManager::FormatPresetParamValue(std::pair<std::string, std::string>& outNameAndValue,
                                           std::int32_t inInstrumentId, const std::string& inName, float inValue,
                                           const Version& inPresetVersion)
{
    const InstrumentParamDesc* descriptors = mController != nullptr && inInstrumentId > 0
                                                 ? FindInstrumentParamDesc(static_cast<std::uint32_t>(inInstrumentId))
                                                 : nullptr;
    // Missing descriptors and an unknown name end in the same found == false, and the base then
    // does the formatting. The index has no meaning in that case.
    const auto [index, found] =
        descriptors != nullptr ? descriptors->FindDescriptorByName(inName) : std::pair<std::uint32_t, bool>{0, false};
    if (!found)
        return IPresetManager::FormatPresetParamValue(outNameAndValue, inInstrumentId, inName, inValue,
                                                      inPresetVersion);
    const ParamDescriptor& descriptor = descriptors->GetDescriptor(index);
    std::ostringstream text;
    if (descriptor.mItemList == nullptr)
    {
        // The normalised value is converted by the parameter's mapping and printed in the stream's
        // default format, which keeps six significant digits and adds no unit.
        text << descriptor.mMapping.ToValue(inValue);
        outNameAndValue = {descriptor.mDisplayName, text.str()};
        return;
    }
    // The item list the preset's version knew.
    const ItemList* list = descriptor.mItemList;
    const auto& entries = descriptor.mVersionedMappings;
    if (!entries.empty())
    {
        // The entries have to be in ascending version order: the last one is taken as the newest,
        // and the loop below keeps the last entry that qualifies. A preset newer than that last
        // entry uses the descriptor's current list.
        const auto& newest = entries.back().mVersion;
        if (IsVersionLowerOrEqual(inPresetVersion, Version{newest.mMajor, newest.mMinor, newest.mBugfix}))
        {
            // Picks the last entry strictly older than the preset, or the first entry when none is
            // older. With entries 1.0.0, 1.2.0 and 2.0.0, a preset of 1.5.0 gets the list of
            // 1.2.0, one of 1.2.0 gets that of 1.0.0, and one of 0.9.0 also gets that of 1.0.0.
            const VersionedDescriptor* chosen = &entries.front();
            for (const VersionedDescriptor& entry : entries)
            {
                const Version version{entry.mVersion.mMajor, entry.mVersion.mMinor, entry.mVersion.mBugfix};
                if (IsVersionLowerOrEqual(version, inPresetVersion) && !(version == inPresetVersion))
                    chosen = &entry;
            }
            // An entry that carries a mapping but no item list has no items to name.
            list = chosen->mItemList;
        }
    }
    // The chosen entry may have no list, and a list may have no names. Both give a count of 0 and
    // an empty item text, and ItemOfNormalised is never asked for an index into nothing.
    const std::size_t count = list != nullptr ? list->mNames.size() : 0;
    const std::string item = count == 0 ? std::string() : list->mNames[ItemOfNormalised(count, inValue)];
    outNameAndValue = {descriptor.mDisplayName, item};
}

// -- Per-slot values -----------------------------------------------------------------------------

bool PresetManager::GetPartFloatValue(const std::string& inKey, float& outValue, std::uint32_t inPart)
{
    // outValue is written only when the key is found, so a caller can put its default there
    // beforehand. The slot bound is tested before the record is fetched.
    if (mController == nullptr || inPart >= kMaxSlotCount)
        return false;
    const auto& values = mController->GetSlotData(inPart).mRecord->mFloatValues;
    const auto found = values.find(inKey);
    if (found == values.end())
        return false;
    outValue = found->second;
    return true;
}

bool PresetManager::GetPartTextValue(const std::string& inKey, std::string& outText, std::uint32_t inPart)
{
    return mController != nullptr && mController->FindInSlotStringList(inKey, outText, inPart);
}

void PresetManager::SetPartFloatValue(const std::string& inKey, float inValue, bool inSave, std::uint32_t inPart)
{
    if (mController == nullptr || inPart >= kMaxSlotCount)
        return;
    // Adds the key when it is new and replaces the value otherwise. Without inSave the change
    // stays in the slot's record in memory until something saves that slot's preferences.
    mController->GetSlotData(inPart).mRecord->mFloatValues[inKey] = inValue;
    if (inSave)
        mController->SaveSlotPreferences(inPart);
}

void PresetManager::SetPartTextValue(const std::string& inKey, std::string&& inText, bool inSave, std::uint32_t inPart)
{
    // Leaving here does not move from inText, so the caller's string is still intact when the call
    // is refused.
    if (mController == nullptr || inPart >= kMaxSlotCount)
        return;
    mController->GetSlotData(inPart).mRecord->mStringValues[inKey] = std::move(inText);
    if (inSave)
        mController->SaveSlotPreferences(inPart);
}

void PresetManager::SetPartTextValueCopy(const std::string& inKey, const std::string& inText, bool inSave,
                                         std::uint32_t inPart)
{
    // The text is copied into a temporary because SetPartTextValue takes over the string it is
    // given; the caller's own stays unchanged.
    SetPartTextValue(inKey, std::string(inText), inSave, inPart);
}

void PresetManager::SetSlotParamValueCache(std::uint32_t inParamId, float inValue)
{
    // Once terminate has begun the engine host and its value arrays are being
    // taken down: a write then could land in an array being freed.
    if (mController == nullptr || mController->IsNotReady())
        return;
    // The engine host and its data manager may each be absent, and the value is then dropped. Only
    // the value mirror is written; the controller's parameter is not set here.
    IEngineHost* engines = mController->GetEngineHost();
    if (ProcessDataManager* data = engines != nullptr ? engines->FindProcessDataManager() : nullptr)
        data->GetValueMirror().Set(inParamId, inValue);
}

// -- Forwarders -----------------------------------------------------------------------------------

// The builder of the open editor (null while none is open).
JucedUIBuilder* PresetManager::GetUIBuilder()
{
    return mController != nullptr ? mController->GetUIBuilder() : nullptr;
}

// A new builder of a part's views over the given component; the caller owns
// it. Null without a controller, a part beyond the slots or a component that
// is no widget.
void PresetManager::CreateUIBuilder(JucedUIBuilder*& outBuilder, int inPart, juce::Component* inComponent)
{
    // Cleared before the checks, so a refused call leaves null and not a pointer from an earlier
    // one. A null component is refused as well, since a dynamic_cast of null gives null.
    outBuilder = nullptr;
    auto* root = dynamic_cast<JuceVorlakeLib::DeclarativeUI::SmartComponent*>(inComponent);
    if (mController == nullptr || root == nullptr || inPart < 0 ||
        inPart >= static_cast<int>(BaseController::kSlotCount))
        return;
    outBuilder = new JucedUIBuilder(*mController, root, static_cast<std::uint32_t>(inPart));
}

void PresetManager::UpdateHardwareOutput(const std::string& inText)
{
    if (mController != nullptr)
        mController->ShowHardwareString(inText);
}

void PresetManager::RefreshAfterDatabaseUpdate()
{
    IPresetManager::RefreshAfterDatabaseUpdate();
    if (mController != nullptr)
        if (PresetBrowserController* browser = mController->GetPresetBrowserController())
            browser->RunActionsAfterPopulation();
}

OutputHWManager* PresetManager::GetOutputHWManager()
{
    return mController != nullptr ? mController->GetOutputHWManager() : nullptr;
}

void PresetManager::SelectHardwareControllerByName(const std::string& inDeviceName)
{
    if (mController != nullptr)
        mController->SelectHardwareControllerByName(inDeviceName);
}

bool PresetManager::GetPreference(const std::string& inName, float& outValue)
{
    // With a controller its map is the only store asked: a name missing there is not looked up in
    // the base. SetPreference picks its store by the same test, so a value is read from where it
    // was written.
    if (mController == nullptr)
        return IPresetManager::GetPreference(inName, outValue);
    return FindPreference(mController->GetPreferences().mGuiValues, inName, outValue);
}

void PresetManager::SetPreference(const std::string& inName, float inValue, bool inSave)
{
    if (mController == nullptr)
    {
        IPresetManager::SetPreference(inName, inValue, inSave);
        return;
    }
    Preferences& preferences = mController->GetPreferences();
    preferences.mGuiValues[inName] = inValue;
    // A failed save is logged by the file's writer; the value stays for this session.
    if (inSave)
        preferences.Save();
}

bool PresetManager::IsAccessibilityMode()
{
    return BaseController::IsAccessibilityOn();
}

// Brings macro range parameters that lie outside 0 to 1 back to the nearest end and applies the
// whole state again. True means that something was corrected and applied; false covers nothing to
// correct, no controller and a state that was refused.
bool PresetManager::ResetMacroRanges()
{
    if (mController == nullptr)
        return false;
    const auto instrument = static_cast<std::uint32_t>(GetCurrentPreset().mId.mInstrumentId);
    // Slot 0's macros; a multi instrument's two parts have macros of their own.
    const bool allSlots = instrument == 60;
    // A range parameter of a macro mapping, by its descriptor (the names differ by instrument).
    const auto isRange = [&](const std::string& inKey) {
        // Slot keys have the form "_Slot2_Macro...". The search for the second underscore starts
        // at 5, just past "_Slot", and finds it at 6 here, so the name proper starts at 7. Keys
        // without the prefix are compared from 0.
        const bool slotted = inKey.rfind("_Slot", 0) == 0;
        if (slotted && !allSlots)
            return false;
        const std::size_t separator = slotted ? inKey.find('_', 5) : std::string::npos;
        if (slotted && separator == std::string::npos)
            return false;
        // The position is never past the end of the key: for "_Slot1_" it is 7, the length itself,
        // and compare then sees an empty text and answers no match instead of throwing.
        if (inKey.compare(slotted ? separator + 1 : 0, 5, "Macro") != 0)
            return false;
        // The name test above is only a quick filter. The descriptor's flags decide, so a macro
        // parameter that is neither the minimum nor the maximum of a mapping is left alone.
        const auto [id, found] = ResolveParamIdFromString(instrument, inKey);
        return found && (mController->GetDescriptorOfId(id).mMappingFlags &
                         (kMappingMinValueParameter | kMappingMaxValueParameter)) != 0;
    };
    // The loaded preset holds the values as the file gave them; the state,
    // what the plug-in holds now.
    PresetData state = GetStatePresetData();
    bool reset = false;
    const auto clampInto = [&](const std::string& inKey, float inValue) {
        // The value is tested first, so names are resolved only for values outside the range.
        if ((inValue >= 0.0f && inValue <= 1.0f) || !isRange(inKey))
            return;
        // The correction goes into the captured state, not into the current preset. A range that
        // the file gives as 1.3 is stored as 1.0, and one of -0.2 as 0.0.
        state.mValues.Write()[inKey] = std::clamp(inValue, 0.0f, 1.0f);
        reset = true;
    };
    // The file's values go first. What they correct is already in range when the second loop reads
    // the state, so that loop only adds keys which went out of range otherwise.
    for (const auto& [key, value] : GetCurrentPreset().mValues)
        clampInto(key, value);
    // Walks a copy of the map, because clampInto writes to the state's own map while the loop
    // runs.
    for (const auto& [key, value] : PresetData::ValueMap(state.mValues.Read()))
        clampInto(key, value);
    // A state with nothing to correct is not applied again, which spares the plug-in a full state
    // change for no difference.
    if (reset && !SetStateFromPresetData(state, 0))
        return false;
    return reset;
}

void PresetManager::WriteEventsJson(const std::string& inCategory, const std::string& inEvent,
                                    const nlohmann::json& inContent, int inRevision)
{
    // The missing folder cases are thrown as exceptions so that they end in the same log line as a
    // failed append. An event that cannot be written is logged and dropped; the caller gets no
    // result and no standard exception.
    try
    {
        if (mController == nullptr)
            throw std::runtime_error("no controller, no user data folder");
        // The events file is kept in the folder of the preferences file. An empty preferences path
        // has no parent folder to write to, hence the check that follows.
        const std::filesystem::path preferences =
            JuceVorlakeLib::PresetPathFromUtf8(mController->GetPreferences().GetFilePath());
        if (preferences.empty())
            throw std::runtime_error("no user data folder");
        JuceVorlakeLib::UsageEventsFile(preferences.parent_path())
            .Append(inCategory, inEvent, inContent, inRevision, static_cast<std::int64_t>(std::time(nullptr)));
    }
    catch (const std::exception& error)
    {
        CLog::Write("stats", kLogError, "[PresetManager::WriteEventsJson] ", inCategory, " ", inEvent, ": ",
                    error.what());
    }
}

void PresetManager::ShowNksPages()
{
    if (mController != nullptr)
        mController->ShowNksPages();
}

void PresetManager::NotifyNavigation()
{
    if (mController != nullptr)
        mController->NotifyNavigation();
}

bool PresetManager::QueryMidiAssignment()
{
    return mController != nullptr && mController->IsMidiLearnActive();
}

void PresetManager::ScanSamples(const std::string& inItem, std::vector<std::string>& ioFiles, bool inFlag)
{
    if (mController != nullptr)
        mController->ScanPresetSampleFolders(inItem, ioFiles, inFlag);
}

bool PresetManager::ProductQueryA()
{
    return false;
}

bool PresetManager::ProductQueryB()
{
    return false;
}

bool PresetManager::ProductQueryC()
{
    return false;
}

bool PresetManager::SetStateFromPresetData(const PresetData& inPreset, std::uint32_t)
{
    // The part argument has no name because it is not used: the preset is applied as a whole
    // state, whichever part the caller gives.
    if (mController == nullptr)
        return false;
    // The controller takes its reserved keys out of the preset it applies.
    PresetData preset = inPreset;
    return mController->setStateFromPresetData(preset, true);
}

bool PresetManager::ReadParamFile(int inInstrumentId)
{
    // Ids of 0 and below are refused before the conversion to unsigned. Of the controller's pair
    // only the first member, the success flag, is passed on.
    if (mController == nullptr || inInstrumentId <= 0)
        return false;
    return mController->ReadParamFile(static_cast<std::uint32_t>(inInstrumentId)).first;
}

void PresetManager::SetPreviewUrl(const std::string& inUrl)
{
    // Only a product with audio previews has a streamer; it reopens a
    // playing preview at the new address itself.
    if (mController != nullptr)
        if (AudioPreviewStreamer* streamer = mController->GetPreviewStreamer())
            streamer->SetUrl(inUrl);
}

JuceVorlakeLib::IUndoSystem* PresetManager::GetUndoSystem()
{
    // The undo system belongs to the controller, so the pointer is good only as long as the
    // controller is. Callers have to expect null.
    return mController != nullptr ? &mController->GetUndoSystem() : nullptr;
}

JuceVorlakeLib::IUndoSystemGetter* PresetManager::GetUndoSystemGetter()
{
    return mController != nullptr ? &mController->GetUndoSystemGetter() : nullptr;
}

bool PresetManager::BeginPresetChange(std::int32_t inLoadArgument)
{
    // SetPresetLoadingParam passes false, which arrives here as 0. Without a controller the answer
    // is false and no bracket is opened; EndPresetChange then does nothing either, so the pair
    // stays balanced.
    return mController != nullptr && mController->BeginPresetChangeUndo(inLoadArgument);
}

void PresetManager::EndPresetChange()
{
    if (mController != nullptr)
        mController->EndPresetChangeUndo();
}

void PresetManager::RestoreUndoRecording(bool inA, bool inB)
{
    if (mController != nullptr)
        mController->RestoreUndoRecording(inA, inB);
}

bool PresetManager::HasVoiceConvertor()
{
    return mController != nullptr && mController->GetVoiceConvertor() != nullptr;
}

} // namespace Vorlake::WrapperLib
