#include "widgets/midilearn/MidiConfigManagerAdapter.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::MidiLearn
{

namespace
{
AssignmentView ViewOf(const MidiAssignmentEntry& inEntry)
{
    return {true, inEntry.mParamId, inEntry.GetMin(), inEntry.GetMax(), inEntry.mRelative, inEntry.mEditable};
}
} // namespace

MidiConfigManagerAdapter::MidiConfigManagerAdapter(MidiConfigManager& ioManager, NameOf inNameOf, int inChangedParamId,
                                                   AssignModeSetter inAssignMode)
    : mManager(ioManager), mNameOf(std::move(inNameOf)), mChangedParamId(inChangedParamId),
      mAssignMode(std::move(inAssignMode))
{
    mManager.AddMidiConfigListener(this);
}

MidiConfigManagerAdapter::~MidiConfigManagerAdapter()
{
    mManager.RemoveMidiConfigListener(this);
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiLearnManagerDeleted();
}

AssignmentView MidiConfigManagerAdapter::GetAssignment(int inController, int inChannel, bool inUseFallback) const
{
    const MidiConfigManager::AssignmentInfo info = mManager.GetAssignment(inController, inChannel, inUseFallback);
    if (!info.mFound)
        return {};
    const MidiAssignmentEntry* entry = mManager.GetCurrentConfig().Find(inController, inChannel);
    return {true, info.mParamId, info.mMin, info.mMax, info.mRelative, entry != nullptr && entry->mEditable};
}

AssignmentView MidiConfigManagerAdapter::GetEntry(int inController, int inChannel, bool inFallback) const
{
    const MidiAssignmentEntry* entry = ConfigOf(inFallback).Find(inController, inChannel);
    return entry != nullptr ? ViewOf(*entry) : AssignmentView{};
}

std::vector<std::pair<int, int>> MidiConfigManagerAdapter::GetParamAssignments(int inParamId, bool inFallback,
                                                                               bool inOnlyNonExclusive) const
{
    // The manager keeps every assignment exclusive.
    std::vector<std::pair<int, int>> pairs;
    if (inOnlyNonExclusive)
        return pairs;
    for (const auto& [key, entry] : ConfigOf(inFallback).mAssignments)
        if (entry.mParamId == inParamId)
            pairs.emplace_back(key % kNbControllersPerChannel, key / kNbControllersPerChannel);
    return pairs;
}

bool MidiConfigManagerAdapter::SetMIDICCAssigned(int inParamId, int inController, int inChannel, bool inFallback,
                                                 bool /*inNotifyHost*/)
{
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
    return mNameOf ? mNameOf(inParamId) : std::to_string(inParamId);
}

void MidiConfigManagerAdapter::SetMidiAssignMode(bool inOn)
{
    if (mAssignMode)
        mAssignMode(inOn);
}

void MidiConfigManagerAdapter::SetParamIdSelectedForMidiCCAssignment(int inParamId, bool inFallback)
{
    mManager.NotifyLearnTargetChanged(inParamId, inFallback);
}

void MidiConfigManagerAdapter::SetCurrentMidiConfigName(const ConfigKey& inKey)
{
    mManager.SetCurrentMidiConfigName(inKey.mName);
}

bool MidiConfigManagerAdapter::MidiConfigExists(const ConfigKey& inKey) const
{
    const auto& configs = mManager.GetMidiConfigs();
    return std::any_of(configs.begin(), configs.end(), [&inKey](const MidiConfig& inConfig) {
        return inConfig.mName == inKey.mName && inConfig.mFactory == inKey.mFactory;
    });
}

std::vector<std::string> MidiConfigManagerAdapter::GetMidiConfigNames(bool inFactory) const
{
    std::vector<std::string> names;
    for (const MidiConfig& config : mManager.GetMidiConfigs())
        if (config.mFactory == inFactory)
            names.push_back(config.mName);
    return names;
}

void MidiConfigManagerAdapter::StoreCurrentMidiConfigAs(const std::string& inName)
{
    MidiConfig copy = mManager.GetCurrentConfig();
    copy.mName = inName.substr(0, 127);
    copy.mFactory = false;
    copy.mModified = false;
    mManager.AddMidiConfig(copy);
    mManager.SetCurrentMidiConfigName(copy.mName);
}

void MidiConfigManagerAdapter::DeleteMidiConfig(const ConfigKey& inKey)
{
    mManager.DeleteMidiConfig(inKey.mName);
    for (auto& [controller, name] : mDefaults)
        if (name == inKey.mName && !inKey.mFactory)
            name.clear();
}

void MidiConfigManagerAdapter::SetCurrentFallbackMidiConfigName(const std::string& inName)
{
    mFallbackName = inName;
    mManager.SetCurrentFallbackMidiConfigName(inName);
    for (IMidiLearnListener* listener : Listeners())
        listener->OnFallbackMidiConfigChanged();
}

void MidiConfigManagerAdapter::SelectMidiConfigForController(const std::string& inName)
{
    const std::string user = GetDefaultConfigForController(inName);
    mManager.SetCurrentMidiConfigName(user.empty() ? GetControllerFamilyName(inName) : user);
    NotifyMidiConfigChanged();
}

std::string MidiConfigManagerAdapter::GetDefaultConfigForController(const std::string& inController) const
{
    const auto found = mDefaults.find(inController);
    return found != mDefaults.end() ? found->second : std::string();
}

void MidiConfigManagerAdapter::SetDefaultConfigForController(const std::string& inController, const std::string& inName)
{
    mDefaults[inController] = inName;
}

void MidiConfigManagerAdapter::RemoveListener(IMidiLearnListener* inListener)
{
    std::erase(mListeners, inListener);
}

void MidiConfigManagerAdapter::OnMidiConfigListChanged()
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiConfigChanged();
}

void MidiConfigManagerAdapter::OnMidiLearnTargetChanged(std::int32_t inParamId, bool inFlag)
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnParamSelectedForMidiCCAssignment(inParamId, inFlag);
}

void MidiConfigManagerAdapter::OnAssignmentChanged(std::int32_t inParamId, std::int32_t inController,
                                                   std::int32_t inChannel, float inA, float inB, float /*inC*/)
{
    // The manager reports changes of the current configuration only.
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiAssignmentChanged(inParamId, inController, inChannel, inA, inB, false);
}

void MidiConfigManagerAdapter::OnRangeChanged(std::int32_t inController, std::int32_t inChannel, float inMin,
                                              float inMax, bool inGlobal)
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiAssignmentRangeChanged(inController, inChannel, inMin, inMax, inGlobal);
}

void MidiConfigManagerAdapter::OnRelativeChanged(std::int32_t inController, bool inGlobal)
{
    for (IMidiLearnListener* listener : Listeners())
        listener->OnMidiAssignmentRelativeChanged(inController, inGlobal);
}

} // namespace Vorlake::JuceVorlakeLib::MidiLearn
