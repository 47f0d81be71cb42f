/*
 * Keeps a main and a fallback list of MIDI configurations, each with a working copy of the
 * selected entry, and answers which parameter a controller drives. Edits go to a working copy;
 * those that change what a controller does end in PublishSnapshot, which resolves the listed cells
 * into tables that GetPublishedAssignment reads without touching the lists.
 * StoreCurrentMidiConfigInList puts a modified copy back, and has to run before another main
 * configuration is selected if the edits are to be kept. ComputeTakeoverValue decides whether an
 * incoming value may move a parameter, using a state per cell. MidiRPN gathers RPN and NRPN bytes
 * into whole messages.
 */
#include "Midi/MidiConfigManager.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// Slightly less than one 7-bit step, about 0.00781 against 0.00787, so a control one whole step
// away from the parameter does not yet count as being on it.
constexpr float kCatchTolerance = 1.f / 128.f;
constexpr float kMinimumScaleStep = 1.f / 64.f;
constexpr float kScaleDamping = 0.8f;
constexpr float kSevenBitStep = 1.f / 127.f;
constexpr std::size_t kCells = MidiAssignmentConfig::kNbAssignableControllers;
// Fallback configurations of generic layouts answer only while no current configuration is named.
constexpr const char* kGenericFallbacks[] = {"Default", "Generic 9 Knobs + 9 Faders"};
} // namespace

// Model names are placeholders for the hardware definitions that name them.
const std::array<const char*, MidiConfigManager::kNbControllerNames> MidiConfigManager::kControllerNames = {
    "Generic MIDI Controller",
    "Generic 9 Knobs",
    "Generic 9 Knobs + 9 Faders",
    "Tavrin 3 25",
    "Tavrin 3 49",
    "Tavrin 3 61",
    "Tavrin 3 88",
    "Orvex Mk2",
    "Orvex Mk2 49",
    "Orvex Mk2 61",
    "Orvex Mk2 88",
    "Pelto",
    "Pelto 32",
    "Pelto 49",
    "Pelto 61",
    "Pelto Mini"};
const std::array<const char*, MidiConfigManager::kNbControllerFamilies> MidiConfigManager::kControllerFamilies = {
    "Generic", "Tavrin 3", "Pelto"};

// Answers true once a data byte is stored, the moment to try BuildMessages; parameter bytes and
// unrelated controllers answer false. Controllers 99 and 98 carry the MSB and LSB of an NRPN
// number, 101 and 100 those of an RPN number, 6 and 38 those of the value.
bool MidiRPN::Store(int inController, std::int32_t inChannel, std::uint8_t inByte)
{
    const bool parameter = inController >= 98 && inController <= 101;
    if (!parameter && inController != 6 && inController != 38)
        return false;
    // A data byte on another channel forgets the data bytes too, not only a
    // parameter byte: a message would otherwise join the MSB of one channel's
    // controller to the LSB of another's and apply that value, made of two
    // unrelated controllers, to the parameter chosen on the first channel.
    if (inChannel != mChannel)
    {
        mDataMsb = kMissing;
        mDataLsb = kMissing;
        mChannel = inChannel;
    }
    if (parameter)
    {
        (inController == 99 || inController == 101 ? mParamMsb : mParamLsb) = inByte;
        // The latest parameter byte decides the kind. It also discards the data bytes gathered so
        // far, which belonged to the previous parameter number.
        mNrpn = inController == 99 || inController == 98;
        mDataMsb = kMissing;
        mDataLsb = kMissing;
        return false;
    }
    (inController == 6 ? mDataMsb : mDataLsb) = inByte;
    return true;
}

RpnNrpnMessage MidiRPN::BuildMessages()
{
    // Nothing is built until all four bytes are 7-bit values; until then the bytes gathered are
    // kept. Parameter bytes 1 and 8 make number 1 * 128 + 8 = 136, data bytes 64 and 0 make value
    // 8192.
    if (mParamMsb >= 0x80 || mParamLsb >= 0x80 || mDataMsb >= 0x80 || mDataLsb >= 0x80)
        return {};
    RpnNrpnMessage message;
    message.mNumber = static_cast<std::uint16_t>(mParamMsb * 128 + mParamLsb);
    message.mValue = static_cast<std::uint16_t>(mDataMsb * 128 + mDataLsb);
    message.mNrpn = mNrpn;
    message.mChannel = mChannel;
    message.mPresent = true;
    const char* kind = mNrpn ? "NPRN" : "RPN";
    CLog::Write("midi", kLogDebug, "<== ", kind, " Param MSB : ", static_cast<int>(mParamMsb),
                " LSB : ", static_cast<int>(mParamLsb), " => ", message.mNumber);
    CLog::Write("midi", kLogDebug, "<== ", kind, " Data  MSB : ", static_cast<int>(mDataMsb),
                " LSB : ", static_cast<int>(mDataLsb), " => ", message.mValue);
    // A message uses its bytes up: the next one needs its parameter number sent again, not just
    // new data bytes.
    mParamMsb = mParamLsb = mDataMsb = mDataLsb = kMissing;
    mNrpn = false;
    return message;
}

// The per-cell tables get their full size here and are indexed by cell from then on. Publishing at
// once gives readers a snapshot before any configuration is loaded.
MidiConfigManager::MidiConfigManager() : mTakeover(kCells), mAudioTakeover(kCells), mEntryResets(kCells)
{
    mEmptyConfig.mName.clear();
    PublishSnapshot();
}

// -- Lists ------------------------------------------------------------------------------------------

int MidiConfigManager::FindMidiConfigIndex(const MidiConfigKey& inKey, const ConfigList& inList)
{
    for (std::size_t i = 0; i < inList.size(); ++i)
        if (inList[i].mName == inKey.mName && inList[i].mFactory == inKey.mFactory)
            return static_cast<int>(i);
    return -1;
}

int MidiConfigManager::FindMidiConfigIndex(const MidiConfigKey& inKey, bool inFallback) const
{
    return FindMidiConfigIndex(inKey, ListOf(inFallback));
}

bool MidiConfigManager::MidiConfigExists(const MidiConfigKey& inKey, bool inFallback) const
{
    return FindMidiConfigIndex(inKey, inFallback) >= 0;
}

// LoadFile marks the fallback configurations it lists as factory ones, hence the fixed true here
// and in the fallback selection.
bool MidiConfigManager::FallbackMidiConfigExists(const std::string& inName) const
{
    return MidiConfigExists({inName, true}, true);
}

// An unknown key gives mEmptyConfig. The reference leads into the list, so adding, replacing or
// deleting configurations can change or invalidate it; the overload by name returns a copy
// instead.
const MidiAssignmentIndex& MidiConfigManager::GetMidiConfig(const MidiConfigKey& inKey, bool inFallback) const
{
    const int index = FindMidiConfigIndex(inKey, inFallback);
    return index >= 0 ? ListOf(inFallback)[static_cast<std::size_t>(index)] : mEmptyConfig;
}

MidiAssignmentIndex MidiConfigManager::GetMidiConfig(const std::string& inName, bool inFactory) const
{
    return GetMidiConfig(MidiConfigKey{inName, inFactory});
}

std::vector<std::string> MidiConfigManager::GetMidiConfigNames(bool inFactory) const
{
    std::vector<std::string> names;
    for (const MidiAssignmentIndex& config : mConfigs)
        if (config.mFactory == inFactory)
            names.push_back(config.mName);
    return names;
}

// The slot is looked up by inKey but filled with ioRecord, whose own name may differ. The caller's
// record loses its modified mark as well. A working copy of the same configuration keeps its old
// content until the entry is selected again, and nothing is published here.
void MidiConfigManager::AddOrReplaceMidiConfig(const MidiConfigKey& inKey, MidiAssignmentIndex& ioRecord,
                                               bool inFallback)
{
    ioRecord.mModified = false;
    ConfigList& list = ListOf(inFallback);
    const int index = FindMidiConfigIndex(inKey, list);
    if (index >= 0)
        list[static_cast<std::size_t>(index)] = ioRecord;
    else
        list.push_back(ioRecord);
}

void MidiConfigManager::AddMidiConfig(MidiAssignmentIndex inRecord)
{
    AddOrReplaceMidiConfig(inRecord.GetKey(), inRecord, false);
    NotifyMidiConfigChanged();
}

void MidiConfigManager::MergeEditableAssignments(const MidiConfigKey& inKey, MidiAssignmentIndex& ioRecord,
                                                 bool inFallback)
{
    ConfigList& list = ListOf(inFallback);
    const int index = FindMidiConfigIndex(inKey, list);
    if (index < 0)
        return;
    ioRecord.mModified = false;
    list[static_cast<std::size_t>(index)].MergeEditableFrom(ioRecord);
}

void MidiConfigManager::DeleteMidiConfig(const MidiConfigKey& inKey)
{
    const int index = FindMidiConfigIndex(inKey, mConfigs);
    if (index >= 0)
    {
        const std::string name = mConfigs[static_cast<std::size_t>(index)].mName;
        mConfigs.erase(mConfigs.begin() + index);
        // A deleted configuration cannot stay current, so the empty factory one takes over; a
        // factory load makes sure that it is listed.
        if (name == mCurrentConfigName)
            SetCurrentMidiConfigName(MidiConfigKey{kEmptyConfigName, true});
    }
    if (!inKey.mFactory)
        for (std::string& entry : mDefaultConfigForController)
            if (entry == inKey.mName)
            {
                entry.clear();
                break;
            }
    NotifyMidiConfigChanged();
}

void MidiConfigManager::DeleteMidiConfig(const std::string& inName)
{
    // A user configuration goes before a factory one of the same name: the factory flag is set
    // only when no user configuration has the name.
    DeleteMidiConfig(MidiConfigKey{inName, !MidiConfigExists({inName, false})});
}

// -- Selection ----------------------------------------------------------------------------------------

void MidiConfigManager::SetCurrentMidiConfigName(const MidiConfigKey& inKey)
{
    // Takeover states tell how far the controls had caught the old configuration's parameters, so
    // a new name starts them afresh. The same name keeps them and just reloads the working copy
    // from the list; edits not stored there are overwritten.
    if (inKey.mName != mCurrentConfigName)
        ResetAllTakeoverStates();
    mCurrentConfigName = inKey.mName;
    CLog::Write("midi", kLogNotice, "SetCurrentMidiConfigName ", inKey.mName);
    const int index = FindMidiConfigIndex(inKey, mConfigs);
    if (index >= 0)
        mCurrentConfig = mConfigs[static_cast<std::size_t>(index)];
    else if (!mConfigs.empty())
        mCurrentConfig = mConfigs.front();
    PublishSnapshot();
}

bool MidiConfigManager::SetCurrentMidiConfigName(const std::string& inName)
{
    const bool user = MidiConfigExists({inName, false});
    SetCurrentMidiConfigName(MidiConfigKey{inName, !user});
    return user || MidiConfigExists({inName, true});
}

void MidiConfigManager::SetCurrentFallbackMidiConfigName(const std::string& inName)
{
    // Judged before the name changes below. A call with the name already selected still reloads
    // the working copy and publishes, which LoadFile relies on after a merge, but it resets no
    // takeover state and tells no listener.
    const bool changed = inName != mCurrentFallbackConfigName;
    if (changed)
    {
        ResetAllTakeoverStates();
        // Edits of the outgoing fallback configuration survive in its list.
        const int outgoing = FindMidiConfigIndex({mCurrentFallbackConfigName, true}, mFallbackConfigs);
        if (outgoing >= 0)
            mFallbackConfigs[static_cast<std::size_t>(outgoing)] = mCurrentFallbackConfig;
    }
    CLog::Write("midi", kLogNotice, "SetCurrentFallbackMidiConfigName ", inName);
    const int index = FindMidiConfigIndex({inName, true}, mFallbackConfigs);
    if (index >= 0)
    {
        mCurrentFallbackConfigName = inName;
        mCurrentFallbackConfig = mFallbackConfigs[static_cast<std::size_t>(index)];
    }
    else
    {
        // With an empty name, ResolveAssignment no longer asks the fallback configuration at all.
        mCurrentFallbackConfigName.clear();
        mCurrentFallbackConfig = mEmptyConfig;
    }
    PublishSnapshot();
    if (changed)
        for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
            listener->OnFallbackMidiConfigChanged();
}

// The renaming happens once, while the copy is still an unmodified factory one; later edits keep
// the new name. With a user "Generic" already listed, editing the factory "Generic" yields
// "Generic_1", and the factory entry stays as it was in the list. A fallback copy keeps its name
// and flag.
void MidiConfigManager::MarkCurrentMidiConfigModified(bool inFallback)
{
    if (inFallback)
    {
        mCurrentFallbackConfig.mModified = true;
        return;
    }
    if (!mCurrentConfig.mModified && mCurrentConfig.mFactory)
    {
        // A factory configuration becomes a user one before its first change:
        // under its own name while no user configuration has it, else under
        // its name, "_" and the first number no user configuration has. The
        // numbers go on past 99: stopping there took the user's own "_99"
        // configuration's name, and storing the edit then replaced that
        // configuration.
        std::string name = mCurrentConfigName;
        for (int i = 1; MidiConfigExists({name, false}); ++i)
            name = mCurrentConfigName + "_" + std::to_string(i);
        mCurrentConfig.SetName(name);
        mCurrentConfigName = mCurrentConfig.mName;
        mCurrentConfig.mFactory = false;
    }
    mCurrentConfig.mModified = true;
}

// An unmodified copy is left alone. The mark is cleared before copying so that the listed entry is
// unmodified too. The main list is searched with a user key because MarkCurrentMidiConfigModified
// has turned an edited factory configuration into a user one by then.
void MidiConfigManager::StoreCurrentMidiConfigInList(bool inFallback)
{
    MidiAssignmentIndex& working = WorkingCopy(inFallback);
    if (!working.mModified)
        return;
    const MidiConfigKey key =
        inFallback ? MidiConfigKey{mCurrentFallbackConfigName, true} : MidiConfigKey{mCurrentConfigName, false};
    ConfigList& list = ListOf(inFallback);
    const int index = FindMidiConfigIndex(key, list);
    working.mModified = false;
    if (index >= 0)
        list[static_cast<std::size_t>(index)] = working;
    else
    {
        list.push_back(working);
        CLog::Write("midi", kLogWarning, "Cannot find current midi config in list. A new one will be created.");
    }
}

// The answer is an index the per-controller arrays can take: an unknown name is logged and gives
// 0, an empty one gives 0 silently.
int MidiConfigManager::GetControllerIndex(const std::string& inName)
{
    for (int i = 0; i < kNbControllerNames; ++i)
        if (inName == kControllerNames[static_cast<std::size_t>(i)])
            return i;
    if (!inName.empty())
        CLog::Write("midi", kLogError, "Unknown midi controller name required ", inName);
    return 0;
}

// Matches by substring, in table order: "Generic 9 Knobs" contains "Generic" and gives 0. A name
// that contains no family gives 0 as well.
int MidiConfigManager::GetControllerFamily(const std::string& inName)
{
    for (int i = 0; i < kNbControllerFamilies; ++i)
        if (inName.find(kControllerFamilies[static_cast<std::size_t>(i)]) != std::string::npos)
            return i;
    return 0;
}

void MidiConfigManager::SetDefaultConfigForController(int inIndex, const std::string& inName)
{
    if (inIndex >= 0 && inIndex < kNbControllerNames)
        mDefaultConfigForController[static_cast<std::size_t>(inIndex)] = inName;
}

// The configuration chosen for this controller goes first and is looked up as a user one. Without
// a choice, the factory configuration of the controller's family is taken, which works because
// LoadFile insists on the family names for factory configurations.
void MidiConfigManager::SelectMidiConfigForController(const std::string& inControllerName)
{
    const std::string& chosen =
        mDefaultConfigForController[static_cast<std::size_t>(GetControllerIndex(inControllerName))];
    if (!chosen.empty())
        SetCurrentMidiConfigName(MidiConfigKey{chosen, false});
    else
        SetCurrentMidiConfigName(
            MidiConfigKey{kControllerFamilies[static_cast<std::size_t>(GetControllerFamily(inControllerName))], true});
    NotifyMidiConfigChanged();
}

bool MidiConfigManager::SelectDefaultMidiConfigIfFactoryUnmodified(const std::string& inControllerName)
{
    if (!mCurrentConfig.mFactory || mCurrentConfig.mModified)
        return false;
    SelectMidiConfigForController(inControllerName);
    return true;
}

// The flag decides which configuration ResolveAssignment asks first, so the cells have to be
// resolved and published again.
void MidiConfigManager::SetLoaded(bool inLoaded)
{
    mConfigsLoaded = inLoaded;
    PublishSnapshot();
}

// -- Look-ups -------------------------------------------------------------------------------------------

int MidiConfigManager::GetAssignableControllerIndex(int inController, int inChannel)
{
    // The note ends the assertion's own line: a separate line would be lost
    // when the assertion throws.
    const auto check = [](bool inOk, const char* inCondition, const char* inNote) {
        if (!inOk)
            CLog::WriteAssertFailIn("internal", inCondition, __LINE__, "jucevorlakelib/src/Midi/IMidiAssignmentManager",
                                    inNote);
    };
    // Each check is reported on its own; the sum is answered whatever they
    // found, and whoever indexes a table with it checks the cell first
    // (IsValidCell).
    const int result = inController + inChannel * kNbControllersPerChannel;
    // The last check does not cover this one: controller 130 on channel 0 gives 130, a valid
    // index, but it is the cell of controller 0 on channel 1.
    check(inController < kNbControllersPerChannel, "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel",
          "out of range CC");
    check(inChannel < kNbChannels, "channel < MidiAssignmentConfig::kNbChannels", "out of range channel");
    check(result >= 0 && result < MidiAssignmentConfig::kNbAssignableControllers,
          "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers", "out of range controller index");
    return result;
}

// Decides which configuration answers for a cell. Once loaded, the current one wins wherever it
// assigns a parameter, then the fallback is asked, then the current one again, which covers the
// time before loading and entries without a parameter. In the current configuration kTakeoverNone
// stands for the global mode and is replaced by it here.
MidiAssignmentInfo MidiConfigManager::ResolveAssignment(int inController, int inChannel, bool inUseFallback) const
{
    const std::int32_t globalMode = mGlobalTakeoverMode.load(std::memory_order_relaxed);
    const auto fromCurrent = [&] {
        MidiAssignmentInfo info = mCurrentConfig.GetCCAssignment(inController, inChannel);
        if (info.mFound && info.mTakeoverMode == kTakeoverNone)
            info.mTakeoverMode = globalMode;
        return info;
    };
    if (!IsValidCell(inController, inChannel))
        return {};
    if (mConfigsLoaded && mCurrentConfig.FindAssignment(inController, inChannel) != -1)
        return fromCurrent();
    if (inUseFallback && !mCurrentFallbackConfigName.empty())
    {
        MidiAssignmentInfo fallback = mCurrentFallbackConfig.GetCCAssignment(inController, inChannel);
        const bool generic = std::any_of(std::begin(kGenericFallbacks), std::end(kGenericFallbacks),
                                         [&](const char* inName) { return mCurrentFallbackConfigName == inName; });
        // A generic fallback steps aside as soon as a current configuration is named; another one
        // keeps answering for cells the current configuration leaves free. An ignored entry is
        // answered as not found, and the search ends there instead of going back to the current
        // configuration.
        if (fallback.mFound && (!generic || mCurrentConfigName.empty()))
        {
            if (fallback.mIgnore)
                fallback.mFound = false;
            return fallback;
        }
        // A read-only fallback has the last word: its answer is returned here whether or not it
        // found something.
        if (mCurrentFallbackConfig.mReadOnly)
            return fallback;
    }
    return fromCurrent();
}

MidiAssignmentInfo MidiConfigManager::GetAssignment(int inController, int inChannel, bool inUseFallback) const
{
    return ResolveAssignment(inController, inChannel, inUseFallback);
}

void MidiConfigManager::PublishSnapshot()
{
    // A cell that neither configuration lists resolves to the not-found value
    // the snapshot starts with: only the listed cells are resolved (a restore
    // publishes once, and a configuration lists a few dozen of 2,080 cells).
    static const MidiAssignmentSnapshot kNothingListed{};
    auto snapshot = std::make_unique<MidiAssignmentSnapshot>(kNothingListed);
    const auto resolve = [&](std::int32_t inKey) {
        if (inKey < 0 || inKey >= MidiAssignmentConfig::kNbAssignableControllers)
            return;
        // Takes controller + channel * 130 apart: key 267 is controller 7 on channel 2.
        const int controller = inKey % kNbControllersPerChannel;
        const int channel = inKey / kNbControllersPerChannel;
        const auto index = static_cast<std::size_t>(inKey);
        snapshot->mWithFallback[index] = ResolveAssignment(controller, channel, true);
        snapshot->mWithoutFallback[index] = ResolveAssignment(controller, channel, false);
    };
    for (const auto& [key, entry] : mCurrentConfig.mCCAssignments)
        resolve(key);
    for (const auto& [key, entry] : mCurrentFallbackConfig.mCCAssignments)
        resolve(key);
    mPublisher.Publish(std::move(snapshot));
}

MidiAssignmentInfo MidiConfigManager::GetPublishedAssignment(int inController, int inChannel, bool inUseFallback,
                                                             std::size_t inReader) const
{
    if (!IsValidCell(inController, inChannel))
        return {};
    const MidiAssignmentSnapshot* snapshot = mPublisher.Acquire(inReader);
    const auto index = static_cast<std::size_t>(inController + inChannel * kNbControllersPerChannel);
    // Copied while the snapshot is held: once it is released, nothing keeps the snapshot alive for
    // this reader, so the pointer must not be used after that.
    const MidiAssignmentInfo info = inUseFallback ? snapshot->mWithFallback[index] : snapshot->mWithoutFallback[index];
    mPublisher.Release(inReader);
    return info;
}

std::int32_t MidiConfigManager::GetAssignedParamId(int inController, int inChannel, bool inFallback) const
{
    if (!IsValidCell(inController, inChannel))
        return -1;
    return GetCurrentMidiConfig(inFallback).FindAssignment(inController, inChannel);
}

std::vector<std::pair<int, int>> MidiConfigManager::GetParamAssignments(std::int32_t inParamId, bool inFallback,
                                                                        bool inOnlyNonExclusive) const
{
    const MidiAssignmentIndex& config = GetCurrentMidiConfig(inFallback);
    std::vector<std::pair<int, int>> result;
    auto [first, last] = config.mParamIndex.equal_range(inParamId);
    for (auto it = first; it != last; ++it)
    {
        const MidiControllerRef& ref = it->second;
        if (ref.mKind != kMidiControllerCC || ref.mNumber < 0)
            continue;
        if (inOnlyNonExclusive && !config.IsNonExclusive(ref.mNumber, ref.mChannel))
            continue;
        result.emplace_back(ref.mNumber, ref.mChannel);
    }
    return result;
}

namespace
{
// The parameter of an RPN (or, with inNrpn, an NRPN) entry of a configuration.
bool FindRpnEntry(const MidiAssignmentIndex& inConfig, std::int32_t inNumber, std::int32_t inChannel, bool inNrpn,
                  std::int32_t& outId)
{
    return inNrpn ? inConfig.FindNRPNAssignment(inNumber, inChannel, outId)
                  : inConfig.FindRPNAssignment(inNumber, inChannel, outId);
}
} // namespace

std::int32_t MidiConfigManager::FindRpnParamId(std::int32_t inNumber, std::int32_t inChannel, bool inNrpn) const
{
    std::int32_t id = -1;
    // The fallback configuration is asked first here, unlike for a CC, so its entry wins when both
    // configurations list the number.
    for (const MidiAssignmentIndex* config : {&mCurrentFallbackConfig, &mCurrentConfig})
        if (FindRpnEntry(*config, inNumber, inChannel, inNrpn, id))
            return id;
    return -1;
}

// -- Changes --------------------------------------------------------------------------------------------

bool MidiConfigManager::SetMIDICCAssigned(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel,
                                          bool inFallback)
{
    CLog::Write("midi", kLogInfo, "MidiConfigManager::SetMIDICCAssigned [CC ", inController, ",Ch", inChannel, "]");
    // Controller -1 means unassign: the parameter loses its CC entries on all channels except the
    // non-exclusive ones. The answer is true as soon as it had any, even if they were all kept.
    if (inController == -1)
    {
        // GetParamAssignments returns a list of its own, so removing entries in the loop does not
        // disturb the iteration.
        const auto assignments = GetParamAssignments(inParamId, inFallback);
        if (assignments.empty())
            return false;
        for (const auto& [controller, channel] : assignments)
        {
            MidiAssignmentIndex& config = WorkingCopy(inFallback);
            if (config.IsNonExclusive(controller, channel))
                continue;
            config.RemoveCCAssignment(controller, channel);
            MarkCurrentMidiConfigModified(inFallback);
            ResetTakeoverState(controller, channel);
            NotifyMidiAssignmentChanged(-1, controller, channel, 0.f, 0.f, inFallback);
        }
        PublishSnapshot();
        return true;
    }
    // A channel outside 0 to 15 is refused too: its entry would lie outside
    // the 2,080-cell table, where no incoming controller reaches it, the
    // audio thread never resolves it and no configuration file keeps it, so
    // answering true would report as made an assignment that never works.
    if (!IsValidCell(inController, inChannel))
    {
        CLog::WriteAssertFail("false", __LINE__, LogFileBaseName(__FILE__));
        return false;
    }
    // A full table refuses the assignment: answering true and telling the
    // listeners of it would report as made an assignment that is not there.
    if (!WorkingCopy(inFallback).AddCCAssignment(inController, inChannel, inParamId, false, false))
        return false;
    // Assigning a cell again starts with the full range instead of one set earlier, in line with
    // the 0 and 1 the listeners are told.
    WorkingCopy(inFallback).SetRange(inController, inChannel, 0.f, 1.f);
    MarkCurrentMidiConfigModified(inFallback);
    ResetTakeoverState(inController, inChannel);
    PublishSnapshot();
    NotifyMidiAssignmentChanged(inParamId, inController, inChannel, 0.f, 1.f, inFallback);
    return true;
}

// The working copy is changed and marked before PublishSnapshot, because the snapshot is a
// resolved copy that later changes do not reach. Listeners come last, so one that asks for the
// published assignment gets the new one.
bool MidiConfigManager::SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback)
{
    if (!IsValidCell(inController, inChannel) || !WorkingCopy(inFallback).HasAssignment(inController, inChannel))
        return false;
    WorkingCopy(inFallback).SetRelative(inController, inChannel, inRelative);
    MarkCurrentMidiConfigModified(inFallback);
    PublishSnapshot();
    for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        listener->OnMidiAssignmentRelativeChanged(inController, inFallback);
    return true;
}

bool MidiConfigManager::SetAssignmentTakeover(std::int32_t inMode, int inController, int inChannel, bool inFallback)
{
    if (inMode < 0 || inMode >= kNbTakeoverModes || !IsValidCell(inController, inChannel) ||
        !WorkingCopy(inFallback).HasAssignment(inController, inChannel))
        return false;
    WorkingCopy(inFallback).SetTakeoverMode(inController, inChannel, inMode);
    // The state was built under the old mode, a caught control for instance, so the new mode has
    // to start without it.
    ResetTakeoverState(inController, inChannel);
    MarkCurrentMidiConfigModified(inFallback);
    PublishSnapshot();
    for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        listener->OnMidiAssignmentRelativeChanged(inController, inFallback);
    return true;
}

bool MidiConfigManager::SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inFallback)
{
    if (!IsValidCell(inController, inChannel) || !WorkingCopy(inFallback).HasAssignment(inController, inChannel))
        return false;
    WorkingCopy(inFallback).SetRange(inController, inChannel, inMin, inMax);
    MarkCurrentMidiConfigModified(inFallback);
    PublishSnapshot();
    for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        listener->OnMidiAssignmentRangeChanged(inController, inChannel, inMin, inMax, inFallback);
    return true;
}

bool MidiConfigManager::SetAssignmentEditable(bool inEditable, int inController, int inChannel, bool inFallback)
{
    if (!IsValidCell(inController, inChannel) || !WorkingCopy(inFallback).HasAssignment(inController, inChannel))
        return false;
    WorkingCopy(inFallback).SetEditable(inController, inChannel, inEditable);
    return true;
}

bool MidiConfigManager::SetRPNAssignmentEditable(bool inEditable, int inNumber, int inChannel, bool inIsNRPN,
                                                 bool inFallback)
{
    std::int32_t id = -1;
    MidiAssignmentIndex& config = WorkingCopy(inFallback);
    if (!FindRpnEntry(config, inNumber, inChannel, inIsNRPN, id))
        return false;
    config.SetRPNEditable(inNumber, inChannel, inEditable, inIsNRPN);
    return true;
}

bool MidiConfigManager::SetAssignmentNonExclusive(bool inNonExclusive, int inController, int inChannel, bool inFallback)
{
    if (!IsValidCell(inController, inChannel) || !WorkingCopy(inFallback).HasAssignment(inController, inChannel))
        return false;
    WorkingCopy(inFallback).SetNonExclusive(inController, inChannel, inNonExclusive);
    return true;
}

bool MidiConfigManager::SetRPNAssignmentNonExclusive(bool inNonExclusive, int inNumber, int inChannel, bool inIsNRPN,
                                                     bool inFallback)
{
    std::int32_t id = -1;
    MidiAssignmentIndex& config = WorkingCopy(inFallback);
    if (!FindRpnEntry(config, inNumber, inChannel, inIsNRPN, id))
        return false;
    config.SetRPNNonExclusive(inNumber, inChannel, inNonExclusive, inIsNRPN);
    return true;
}

bool MidiConfigManager::SetAssignmentTakeoverMode(std::int32_t inMode, int inController, int inChannel, bool inFallback)
{
    if (!IsValidCell(inController, inChannel) || !WorkingCopy(inFallback).HasAssignment(inController, inChannel) ||
        inMode < 0 || inMode >= kNbTakeoverModes)
        return false;
    WorkingCopy(inFallback).SetTakeoverMode(inController, inChannel, inMode);
    MarkCurrentMidiConfigModified(inFallback);
    ResetTakeoverState(inController, inChannel);
    PublishSnapshot();
    return true;
}

void MidiConfigManager::SetTakeoverModeOnAllChannels(int inController, std::int32_t inMode)
{
    if (inMode < 0 || inMode >= kNbTakeoverModes)
        return;
    bool changed = false;
    for (int channel = 0; channel < kNbChannels; ++channel)
        if (IsValidCell(inController, channel) && WorkingCopy(false).HasAssignment(inController, channel))
        {
            WorkingCopy(false).SetTakeoverMode(inController, channel, inMode);
            ResetTakeoverState(inController, channel);
            changed = true;
        }
    if (changed)
        PublishSnapshot();
}

void MidiConfigManager::SetGlobalTakeoverMode(std::int32_t inMode)
{
    // ResolveAssignment writes the global mode into the snapshot, so a change needs a new one and
    // an equal mode does not. exchange stores the mode and gives back the old one in a single
    // step.
    if (mGlobalTakeoverMode.exchange(inMode, std::memory_order_relaxed) != inMode)
        PublishSnapshot();
}

// -- Takeover ---------------------------------------------------------------------------------------------

bool MidiConfigManager::ApplyTakeover(TakeoverState& s, std::int32_t inMode, float inIncoming, float& ioValue) const
{
    const float v = ioValue;
    const auto take = [&] {
        ioValue = inIncoming;
        s.mLastOutput = inIncoming;
        s.mLastIncoming = inIncoming;
        return true;
    };
    const auto refuse = [&] {
        s.mLastOutput = v;
        s.mLastIncoming = inIncoming;
        return false;
    };
    // A caught parameter that no longer has the value written last was moved by something else, so
    // the control has to catch it again. The comparison is exact: the caller has to hand the value
    // back unrounded.
    if (s.mCaught == 1 && s.mLastOutput != v)
        s = TakeoverState();
    if (inMode == kTakeoverNone || inMode == kTakeoverKnob || s.mCaught == 1)
        return take();
    const float d = inIncoming - v;
    if (std::fabs(d) <= kCatchTolerance)
    {
        s.mCaught = 1;
        return take();
    }
    const float u = s.mLastIncoming;
    if (inIncoming == u)
        return refuse();
    if (inMode == kTakeoverHook)
    {
        // The control has to cross the parameter. With the value at 0.5, moving from 0.3 to 0.6
        // crosses and catches it; from 0.3 to 0.4 stays on one side and is refused. A negative
        // last position gives no side to compare with.
        if (u < 0.f || (u - v) * d > 0.f)
            return refuse();
        s.mCaught = 1;
        return take();
    }
    if (inMode == kTakeoverScale)
    {
        if (u < 0.f)
            return refuse();
        const float e = inIncoming - u;
        // c is the parameter's room in the direction of movement, dd the control's. With the value
        // at 0.5 and the control going from 0.7 to 0.8, c is 0.5 and dd 0.2, so the step is 0.1 *
        // 0.5 / 0.2 = 0.25 and the value becomes 0.75. Going from 0.2 to 0.3, dd is 0.7 and the
        // damped step is about 0.057.
        const float c = e > 0.f ? 1.f - v : v;
        const float dd = e > 0.f ? 1.f - inIncoming : inIncoming;
        float step = 0.f;
        if (dd == 0.f)
            step = 0.f;
        else if (c > dd)
            step = std::copysign(std::max(std::fabs(e) * c / dd, kMinimumScaleStep), e >= 0.f ? 1.f : -1.f);
        else
            step = e * (c / dd) * kScaleDamping;
        const float n = std::clamp(v + step, 0.f, 1.f);
        ioValue = n;
        // A positive product means the value has not yet met the control, so the scaled value
        // stands. Otherwise the two have met: the control counts as caught and its own position is
        // taken.
        if ((inIncoming - n) * d > 0.f)
        {
            s.mLastOutput = n;
            s.mLastIncoming = inIncoming;
            return true;
        }
        s.mCaught = 1;
        return take();
    }
    return refuse();
}

bool MidiConfigManager::ComputeTakeoverValue(int inBank, int inController, int inChannel, std::int32_t inMode,
                                             float inIncoming, float& ioValue)
{
    if (inMode == kTakeoverGlobal)
        inMode = mGlobalTakeoverMode.load(std::memory_order_relaxed);
    if (inMode == kTakeoverLegacyRelative)
    {
        // The 7-bit value is a signed step: 1 to 63 up, 65 to 127 down. An input of 1.0 gives 128
        // and is cut to 127. Step value 1 gives 65/127 and 65 gives 63/127, on either side of the
        // centre 64/127. No state is involved, so the bank and the cell are not checked for this
        // mode.
        const int m = std::clamp(static_cast<int>(inIncoming * 128.f), 0, 127);
        const int r = m < 64 ? m : 64 - m;
        ioValue = static_cast<float>(64 + r) * kSevenBitStep;
        return true;
    }
    if (inBank < 0 || inBank >= kTakeoverBanks || !IsValidCell(inController, inChannel))
        return false;
    const auto index = static_cast<std::size_t>(inController + inChannel * kNbControllersPerChannel);
    if (inBank == 0)
        return ApplyTakeover(mTakeover[index], inMode, inIncoming, ioValue);
    // The audio thread's entry: a reset asked since its last visit starts it afresh.
    AudioTakeoverState& entry = mAudioTakeover[index];
    // A reset raises one of the two counters, so a sum other than the one seen last means that a
    // reset was asked. The thread asking for it does not write this entry; the old state is
    // dropped here, and ApplyTakeover starts from a fresh one.
    const std::uint32_t resets =
        mAllResets.load(std::memory_order_relaxed) + mEntryResets[index].load(std::memory_order_relaxed);
    TakeoverState state;
    if (entry.mResetSeen.load(std::memory_order_relaxed) != resets)
        entry.mResetSeen.store(resets, std::memory_order_relaxed);
    else
        state = {entry.mLastIncoming.load(std::memory_order_relaxed), entry.mLastOutput.load(std::memory_order_relaxed),
                 entry.mCaught.load(std::memory_order_relaxed)};
    const bool applied = ApplyTakeover(state, inMode, inIncoming, ioValue);
    entry.mLastIncoming.store(state.mLastIncoming, std::memory_order_relaxed);
    entry.mLastOutput.store(state.mLastOutput, std::memory_order_relaxed);
    entry.mCaught.store(state.mCaught, std::memory_order_relaxed);
    return applied;
}

void MidiConfigManager::ResetTakeoverState(int inController, int inChannel)
{
    if (!IsValidCell(inController, inChannel))
        return;
    const auto index = static_cast<std::size_t>(inController + inChannel * kNbControllersPerChannel);
    mTakeover[index] = TakeoverState();
    // The plain entry is cleared at once, the audio thread's only through this counter, when
    // ComputeTakeoverValue next visits the cell.
    mEntryResets[index].fetch_add(1, std::memory_order_relaxed);
}

void MidiConfigManager::ResetAllTakeoverStates()
{
    std::fill(mTakeover.begin(), mTakeover.end(), TakeoverState());
    mAllResets.fetch_add(1, std::memory_order_relaxed);
}

// -- Listeners ----------------------------------------------------------------------------------------------

void MidiConfigManager::AddListener(IListener* inListener)
{
    if (inListener != nullptr)
        mListeners.insert(inListener);
}

void MidiConfigManager::RemoveListener(IListener* inListener)
{
    mListeners.erase(inListener);
}

void MidiConfigManager::NotifyMidiConfigChanged()
{
    // A listener may remove itself while it is told.
    for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        listener->OnMidiConfigChanged();
}

void MidiConfigManager::NotifyMidiAssignmentChanged(std::int32_t inParamId, int inController, int inChannel,
                                                    float inMin, float inMax, bool inFallback)
{
    // The list is fixed before the first call: a listener added meanwhile is first told of the
    // next change.
    for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        listener->OnMidiAssignmentChanged(inParamId, inController, inChannel, inMin, inMax, inFallback);
}

void MidiConfigManager::NotifyLearnTargetChanged(std::int32_t inParamId, bool inFallback)
{
    for (IListener* listener : std::vector<IListener*>(mListeners.begin(), mListeners.end()))
        listener->OnParamSelectedForMidiCCAssignment(inParamId, inFallback);
}

} // namespace Vorlake::JuceVorlakeLib
