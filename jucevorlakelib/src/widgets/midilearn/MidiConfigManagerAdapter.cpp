/*
 * Puts the widgets' MIDI learn interface on top of an assignment manager. Calls from the widgets
 * go down to the manager, with keys, controller names and value ranges converted where the two
 * sides differ. Notifications come back the other way: the adapter registers itself as a listener
 * of the manager and repeats each event to its own listeners. The configurations themselves stay
 * in the manager, which is held by reference and must outlive the adapter, as the destructor still
 * calls it.
 */
#include "widgets/midilearn/MidiConfigManagerAdapter.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::MidiLearn
{

namespace
{
// Turns a stored entry into the view the widgets read. The entry keeps its range in MIDI steps,
// the view as fractions: 0 and 127 become 0.0 and 1.0, 64 becomes about 0.504. The casts come
// before the division, as an integer division would give 0 for every step below 127. The leading
// true marks the view as found.
AssignmentView ViewOf(const MidiCCAssignment& inEntry)
{
    return {true,
            inEntry.mParamId,
            static_cast<float>(inEntry.mMin) / 127.0f,
            static_cast<float>(inEntry.mMax) / 127.0f,
            inEntry.mRelative != 0,
            inEntry.mEditable,
            inEntry.mTakeoverMode};
}
} // namespace

// Builds the text from the assignment's own mode and consults the global mode just when the
// assignment defers to it. Numbers without a case of their own read "jump".
std::string DescribeTakeover(int inMode, int inGlobalMode)
{
    switch (inMode)
    {
        case kTakeoverGlobal:
        case 5:
            // Resolves the global mode through a second call and marks the result, so
            // kTakeoverGlobal with a global mode of kTakeoverHook gives "hook (global)". A global
            // mode that is itself kTakeoverGlobal is replaced by jump first, otherwise the text
            // would be looked up through the deferring case again.
            return DescribeTakeover(inGlobalMode == kTakeoverGlobal ? kTakeoverJump : inGlobalMode, -1) + " (global)";
        case kTakeoverHook:
            return "hook";
        case kTakeoverScale:
            return "scale";
        case 3:
            return "relative (old encoding)";
        default:
            return "jump";
    }
}

MidiConfigManagerAdapter::MidiConfigManagerAdapter(IMidiAssignmentManager& ioManager, Assigner inAssign)
    : mManager(ioManager), mAssign(std::move(inAssign))
{
    mManager.AddListener(this);
}

MidiConfigManagerAdapter::~MidiConfigManagerAdapter()
{
    // Unregister first, so that the manager no longer holds a pointer to this object. The
    // adapter's own listeners are then told, so they can drop their pointer to it.
    mManager.RemoveListener(this);
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiLearnManagerDeleted();
}

// Asks the manager to resolve the controller, with the fallback if requested, and takes the range
// as delivered, without the division by 127 that ViewOf does. The take-over mode is not filled in
// here; GetEntry supplies it.
AssignmentView MidiConfigManagerAdapter::GetAssignment(int inController, int inChannel, bool inUseFallback) const
{
    const MidiAssignmentInfo info = mManager.GetAssignment(inController, inChannel, inUseFallback);
    if (!info.mFound)
        return {};
    // The editable flag comes from the current configuration even when the fallback was allowed.
    // An assignment without an entry there is reported as not editable.
    const MidiCCAssignment* entry = mManager.GetCurrentConfig().FindCCEntry(inController, inChannel);
    return {true, info.mParamId, info.mMin, info.mMax, info.mRelative, entry != nullptr && entry->mEditable};
}

// Reads the stored entry of exactly one configuration, the current or the fallback one, without
// resolving from one to the other. A missing entry gives a default view.
AssignmentView MidiConfigManagerAdapter::GetEntry(int inController, int inChannel, bool inFallback) const
{
    const MidiCCAssignment* entry = mManager.GetCurrentMidiConfig(inFallback).FindCCEntry(inController, inChannel);
    return entry != nullptr ? ViewOf(*entry) : AssignmentView{};
}

std::vector<std::pair<int, int>> MidiConfigManagerAdapter::GetParamAssignments(int inParamId, bool inFallback,
                                                                               bool inOnlyNonExclusive) const
{
    return mManager.GetParamAssignments(inParamId, inFallback, inOnlyNonExclusive);
}

bool MidiConfigManagerAdapter::SetMIDICCAssigned(int inParamId, int inController, int inChannel, bool inFallback,
                                                 bool inNotifyHost)
{
    // An assigner given at construction replaces the manager call entirely, and its result is
    // returned. It also receives inNotifyHost, which the direct call has no parameter for.
    if (mAssign)
        return mAssign(inParamId, inController, inChannel, inFallback, inNotifyHost);
    return mManager.SetMIDICCAssigned(inParamId, inController, inChannel, inFallback);
}

void MidiConfigManagerAdapter::SetAssignmentRange(float inMin, float inMax, int inController, int inChannel,
                                                  bool inFallback)
{
    mManager.SetAssignmentRange(inMin, inMax, inController, inChannel, inFallback);
}

void MidiConfigManagerAdapter::SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback)
{
    mManager.SetAssignmentRelative(inRelative, inController, inChannel, inFallback);
}

std::string MidiConfigManagerAdapter::GetParamName(int inParamId) const
{
    return mManager.GetParamName(inParamId);
}

void MidiConfigManagerAdapter::SetMidiAssignMode(bool inOn)
{
    mManager.SetMidiAssignMode(inOn);
}

void MidiConfigManagerAdapter::SetParamIdSelectedForMidiCCAssignment(int inParamId, bool inFallback)
{
    mManager.SetParamIdSelectedForMidiCCAssignment(inParamId, inFallback);
}

void MidiConfigManagerAdapter::SetCurrentMidiConfigName(const ConfigKey& inKey)
{
    mManager.SetCurrentMidiConfigName(MidiConfigKey{inKey.mName, inKey.mFactory});
}

bool MidiConfigManagerAdapter::MidiConfigExists(const ConfigKey& inKey) const
{
    return mManager.MidiConfigExists(MidiConfigKey{inKey.mName, inKey.mFactory});
}

std::vector<std::string> MidiConfigManagerAdapter::GetMidiConfigNames(bool inFactory) const
{
    return mManager.GetMidiConfigNames(inFactory);
}

void MidiConfigManagerAdapter::StoreCurrentMidiConfigAs(const std::string& inName)
{
    MidiAssignmentIndex copy = mManager.GetCurrentConfig();
    // Reading the user file selects its default configuration: the copy
    // above keeps the edits being saved.
    mManager.LoadAllMIDIConfigs(false);
    copy.SetName(inName);
    copy.mFactory = false;
    // The key is taken after the name and the factory flag are set, so that storing and selecting
    // both address the new user configuration and not the one copied from.
    const MidiConfigKey key = copy.GetKey();
    mManager.AddOrReplaceMidiConfig(key, copy, false);
    mManager.SetCurrentMidiConfigName(key);
}

bool MidiConfigManagerAdapter::SaveCurrentMidiConfig()
{
    MidiAssignmentIndex copy = mManager.GetCurrentConfig();
    mManager.SaveMidiConfig(copy, false);
    // The save call's outcome is read from the manager's flag, so this query has to follow the
    // save directly.
    return !mManager.HasLastSaveFailed();
}

void MidiConfigManagerAdapter::DeleteMidiConfig(const ConfigKey& inKey)
{
    mManager.DeleteMidiConfig(MidiConfigKey{inKey.mName, inKey.mFactory});
}

std::string MidiConfigManagerAdapter::ImportMIDIConfigFromFile(const std::string& inPath)
{
    std::string name;
    // The manager fills in the name during the import. A failed import returns an empty string,
    // whatever was written to the name.
    return mManager.ImportMIDIConfigFromFile(inPath, name) ? name : std::string();
}

std::string MidiConfigManagerAdapter::GetDefaultConfigForController(const std::string& inController) const
{
    return mManager.GetDefaultConfigForController(MidiConfigManager::GetControllerIndex(inController));
}

// Converts the controller name to an index just as the getter does, so both reach the same
// default.
void MidiConfigManagerAdapter::SetDefaultConfigForController(const std::string& inController, const std::string& inName)
{
    mManager.SetDefaultConfigForController(MidiConfigManager::GetControllerIndex(inController), inName);
}

std::string MidiConfigManagerAdapter::GetControllerFamilyName(const std::string& inController) const
{
    // The family number is used directly as an index, so the order of kControllerFamilies must
    // match the numbers GetControllerFamily returns.
    return MidiConfigManager::kControllerFamilies[static_cast<std::size_t>(
        MidiConfigManager::GetControllerFamily(inController))];
}

void MidiConfigManagerAdapter::RemoveListener(IMidiLearnListener* inListener)
{
    // Removes every occurrence of the pointer; one that was never added changes nothing.
    std::erase(mListeners, inListener);
}

void MidiConfigManagerAdapter::OnMidiConfigChanged()
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiConfigChanged();
}

void MidiConfigManagerAdapter::OnParamSelectedForMidiCCAssignment(std::int32_t inParamId, bool inFallback)
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnParamSelectedForMidiCCAssignment(inParamId, inFallback);
}

// The range is passed on unscaled, in the units the manager reports.
void MidiConfigManagerAdapter::OnMidiAssignmentChanged(std::int32_t inParamId, int inController, int inChannel,
                                                       float inMin, float inMax, bool inFallback)
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiAssignmentChanged(inParamId, inController, inChannel, inMin, inMax, inFallback);
}

void MidiConfigManagerAdapter::OnMidiAssignmentRangeChanged(int inController, int inChannel, float inMin, float inMax,
                                                            bool inFallback)
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiAssignmentRangeChanged(inController, inChannel, inMin, inMax, inFallback);
}

void MidiConfigManagerAdapter::OnMidiAssignmentRelativeChanged(int inController, bool inFallback)
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiAssignmentRelativeChanged(inController, inFallback);
}

void MidiConfigManagerAdapter::OnFallbackMidiConfigChanged()
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnFallbackMidiConfigChanged();
}

} // namespace Vorlake::JuceVorlakeLib::MidiLearn
