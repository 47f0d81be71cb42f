/*
 * Keeps the entries that tie MIDI controllers to parameters in three hash tables, one each for
 * control changes, RPNs and NRPNs, keyed by number and channel packed into one integer. A fourth
 * table leads back from a parameter to its controllers, so adding, removing and merging have to
 * update both sides together. Adding clears the controller first, checks for room, then takes the
 * parameter away from its other controllers unless a non-exclusive flag keeps them. Ranges are
 * stored as 7-bit or 14-bit steps and given out as fractions from 0 to 1.
 */
#include "Midi/MidiAssignmentIndex.h"

#include "basictools/Log.h"

#include <cmath>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr float kSevenBitStep = 1.f / 127.f;
constexpr float kFourteenBitStep = 1.f / 16383.f;
} // namespace

// Turns a fraction into a whole step count. With 127 steps, 0.5 gives 63.5 and is stored as 64;
// with 16383 steps, 0.25 gives 4095.75 and is stored as 4096. Infinities end up at 0 or at
// inSteps.
std::int32_t QuantiseRange(double inValue, std::int32_t inSteps)
{
    // What is no number stores as 0; everything else is kept within the steps.
    if (std::isnan(inValue))
        return 0;
    // NaN has to be gone by now: clamp would hand it through, and converting it to an integer is
    // undefined.
    const double clamped = std::clamp(inValue, 0.0, 1.0);
    return static_cast<std::int32_t>(std::round(clamped * inSteps));
}

// The capacity counts per table, not for the three together. Callers ask this for a key that is
// not yet in the table, since overwriting an existing entry takes no extra slot.
bool MidiAssignmentIndex::HasRoom(std::size_t inSize, const char* inWhat) const
{
    if (inSize < mCapacity)
        return true;
    CLog::Write("midi", kLogError, "[MidiAssignmentIndex] the ", inWhat, " table of the midi config ", mName,
                " is full (", mCapacity, " entries): assignment refused");
    return false;
}

// Returns null for a missing entry, which is how the setters turn into no-ops. The pointer goes
// into the hash table itself, and inserting or erasing there can move entries, so it must not be
// kept across either.
MidiCCAssignment* MidiAssignmentIndex::FindCC(int inController, int inChannel)
{
    const auto found = mCCAssignments.find(ControllerIndex(inController, inChannel));
    // A robin_map iterator shows the mapped value as const through ->, so write access has to go
    // through value().
    return found != mCCAssignments.end() ? &found.value() : nullptr;
}

const MidiCCAssignment* MidiAssignmentIndex::FindCCEntry(int inController, int inChannel) const
{
    const auto found = mCCAssignments.find(ControllerIndex(inController, inChannel));
    return found != mCCAssignments.end() ? &found->second : nullptr;
}

MidiRPNAssignment* MidiAssignmentIndex::FindRPN(int inNumber, int inChannel, bool inIsNRPN)
{
    RPNTable& table = RPNTableOf(inIsNRPN);
    const auto found = table.find(RPNKey(inNumber, inChannel));
    return found != table.end() ? &found.value() : nullptr;
}

const MidiRPNAssignment* MidiAssignmentIndex::FindRPN(int inNumber, int inChannel, bool inIsNRPN) const
{
    const RPNTable& table = RPNTableOf(inIsNRPN);
    const auto found = table.find(RPNKey(inNumber, inChannel));
    return found != table.end() ? &found->second : nullptr;
}

// Stays true for an entry whose parameter was cleared to -1 but which was kept for its flags;
// FindAssignment tells the two apart.
bool MidiAssignmentIndex::HasAssignment(int inController, int inChannel) const
{
    return FindCCEntry(inController, inChannel) != nullptr;
}

// Gives -1 both when there is no entry and when a kept entry currently has no parameter.
std::int32_t MidiAssignmentIndex::FindAssignment(int inController, int inChannel) const
{
    const MidiCCAssignment* entry = FindCCEntry(inController, inChannel);
    return entry != nullptr ? entry->mParamId : -1;
}

// A stored 64 comes back as about 0.504. A missing entry reads as 0 here and as 1 in GetMax, so
// together they describe the full range.
float MidiAssignmentIndex::GetMin(int inController, int inChannel) const
{
    const MidiCCAssignment* entry = FindCCEntry(inController, inChannel);
    return entry != nullptr ? static_cast<float>(entry->mMin) * kSevenBitStep : 0.f;
}

float MidiAssignmentIndex::GetMax(int inController, int inChannel) const
{
    const MidiCCAssignment* entry = FindCCEntry(inController, inChannel);
    return entry != nullptr ? static_cast<float>(entry->mMax) * kSevenBitStep : 1.f;
}

bool MidiAssignmentIndex::IsRelative(int inController, int inChannel) const
{
    const MidiCCAssignment* entry = FindCCEntry(inController, inChannel);
    return entry != nullptr && entry->mRelative == 1;
}

void MidiAssignmentIndex::SetRelative(int inController, int inChannel, bool inRelative)
{
    if (MidiCCAssignment* entry = FindCC(inController, inChannel))
        entry->mRelative = inRelative ? 1 : 0;
}

// Both ends are clamped on their own and stored in the order given; a minimum above the maximum is
// not swapped.
void MidiAssignmentIndex::SetRange(int inController, int inChannel, float inMin, float inMax)
{
    if (MidiCCAssignment* entry = FindCC(inController, inChannel))
    {
        entry->mMin = static_cast<std::uint8_t>(QuantiseRange(inMin, 127));
        entry->mMax = static_cast<std::uint8_t>(QuantiseRange(inMax, 127));
    }
}

void MidiAssignmentIndex::SetTakeoverMode(int inController, int inChannel, std::int32_t inMode)
{
    if (MidiCCAssignment* entry = FindCC(inController, inChannel))
        entry->mTakeoverMode = inMode;
}

bool MidiAssignmentIndex::IsEditable(int inController, int inChannel) const
{
    const MidiCCAssignment* entry = FindCCEntry(inController, inChannel);
    return entry != nullptr && entry->mEditable;
}

void MidiAssignmentIndex::SetEditable(int inController, int inChannel, bool inEditable)
{
    if (MidiCCAssignment* entry = FindCC(inController, inChannel))
        entry->mEditable = inEditable;
}

bool MidiAssignmentIndex::IsNonExclusive(int inController, int inChannel) const
{
    const MidiCCAssignment* entry = FindCCEntry(inController, inChannel);
    return entry != nullptr && entry->mNonExclusive;
}

void MidiAssignmentIndex::SetNonExclusive(int inController, int inChannel, bool inNonExclusive)
{
    if (MidiCCAssignment* entry = FindCC(inController, inChannel))
        entry->mNonExclusive = inNonExclusive;
}

// Callers need to look at mFound before mParamId: for a missing entry the parameter reads 0, not
// -1. A kept entry without a parameter is the reverse case, found but with -1.
MidiAssignmentInfo MidiAssignmentIndex::GetCCAssignment(int inController, int inChannel) const
{
    MidiAssignmentInfo info;
    const MidiCCAssignment* entry = FindCCEntry(inController, inChannel);
    if (entry == nullptr)
        return info;
    info.mParamId = entry->mParamId;
    info.mFound = true;
    info.mMin = static_cast<float>(entry->mMin) * kSevenBitStep;
    info.mMax = static_cast<float>(entry->mMax) * kSevenBitStep;
    info.mTakeoverMode = entry->mTakeoverMode;
    info.mRelative = entry->mRelative != 0;
    info.mIgnore = entry->mIgnore;
    info.mOnlyIfChanged = entry->mOnlyIfChanged;
    return info;
}

// Removes at most one link from a parameter to a controller, and does nothing when there is none.
// It touches the parameter index alone, so pointers and iterators into the assignment tables stay
// valid across the call.
void MidiAssignmentIndex::EraseReference(std::int32_t inParamId, std::int32_t inKind, std::int32_t inKey)
{
    // The key is rebuilt from the reference with the stride of its kind: controller 7 on channel 2
    // is 7 + 2 x 130 = 267. The kind is compared as well, because an RPN and an NRPN with the same
    // number and channel share the same key.
    const int stride = inKind == kMidiControllerCC ? MidiAssignmentConfig::kNbControllersPerChannel
                                                   : MidiAssignmentConfig::kNbRPNNumbers;
    auto [first, last] = mParamIndex.equal_range(inParamId);
    for (auto it = first; it != last; ++it)
        if (it->second.mKind == inKind && it->second.mNumber + it->second.mChannel * stride == inKey)
        {
            mParamIndex.erase(it);
            return;
        }
}

void MidiAssignmentIndex::RemoveCCAssignment(int inController, int inChannel)
{
    const std::int32_t key = ControllerIndex(inController, inChannel);
    // An ignored entry is left as it is, together with its reference; AddCCAssignment can still
    // overwrite it.
    const auto found = mCCAssignments.find(key);
    if (found == mCCAssignments.end() || found->second.mIgnore)
        return;
    // Copied out because the erase below invalidates the iterator, while the reference still has
    // to be found by the old parameter.
    const std::int32_t oldParam = found->second.mParamId;
    // Editable and non-exclusive entries stay in the table without a parameter, so that their
    // flags survive until the controller is assigned again.
    if (found->second.mEditable || found->second.mNonExclusive)
        found.value().mParamId = -1;
    else
        mCCAssignments.erase(found);
    EraseReference(oldParam, kMidiControllerCC, key);
}

// Works as for control changes, except that RPN entries have no ignore flag that could hold the
// removal back.
void MidiAssignmentIndex::RemoveRPNAssignment(int inNumber, int inChannel, bool inIsNRPN)
{
    RPNTable& table = RPNTableOf(inIsNRPN);
    const std::int32_t key = RPNKey(inNumber, inChannel);
    const auto found = table.find(key);
    if (found == table.end())
        return;
    const std::int32_t oldParam = found->second.mParamId;
    if (found->second.mEditable || found->second.mNonExclusive)
        found.value().mParamId = -1;
    else
        table.erase(found);
    EraseReference(oldParam, inIsNRPN ? kMidiControllerNRPN : kMidiControllerRPN, key);
}

// Makes the controller in inRef the parameter's sole owner, as far as the flags allow. A
// non-exclusive controller in inRef leaves all the others alone, and another controller that is
// itself non-exclusive keeps its link.
void MidiAssignmentIndex::RemoveOtherAssignmentsOfParam(std::int32_t inParamId, const MidiControllerRef& inRef)
{
    bool protect = false;
    if (inRef.mKind == kMidiControllerCC)
        protect = IsNonExclusive(inRef.mNumber, inRef.mChannel);
    else
        protect = IsRPNNonExclusive(inRef.mNumber, inRef.mChannel, inRef.mKind == kMidiControllerNRPN);
    if (protect)
        return;
    // Collect first: removing an assignment erases references of this very range.
    std::vector<MidiControllerRef> others;
    auto [first, last] = mParamIndex.equal_range(inParamId);
    for (auto it = first; it != last; ++it)
    {
        const MidiControllerRef& ref = it->second;
        // A number of -1 is the default of a reference and addresses no controller.
        if (ref.mNumber == -1)
            continue;
        const bool nonExclusive = ref.mKind == kMidiControllerCC
                                      ? IsNonExclusive(ref.mNumber, ref.mChannel)
                                      : IsRPNNonExclusive(ref.mNumber, ref.mChannel, ref.mKind == kMidiControllerNRPN);
        if (!nonExclusive)
            others.push_back(ref);
    }
    // A reference whose entry no longer carries this parameter (left over from
    // an ignored entry, or written by a damaged file) only loses the
    // reference: removing the entry would drop another parameter's assignment.
    for (const MidiControllerRef& ref : others)
    {
        if (ref.mKind == kMidiControllerCC)
        {
            const std::int32_t key = ControllerIndex(ref.mNumber, ref.mChannel);
            const MidiCCAssignment* entry = FindCCEntry(ref.mNumber, ref.mChannel);
            // Ignored entries take the other branch because RemoveCCAssignment returns early for
            // them and would leave the reference behind.
            if (entry != nullptr && entry->mParamId == inParamId && !entry->mIgnore)
                RemoveCCAssignment(ref.mNumber, ref.mChannel);
            else
                EraseReference(inParamId, kMidiControllerCC, key);
        }
        else
        {
            const bool nrpn = ref.mKind == kMidiControllerNRPN;
            const MidiRPNAssignment* entry = FindRPN(ref.mNumber, ref.mChannel, nrpn);
            if (entry != nullptr && entry->mParamId == inParamId)
                RemoveRPNAssignment(ref.mNumber, ref.mChannel, nrpn);
            else
                EraseReference(inParamId, ref.mKind, RPNKey(ref.mNumber, ref.mChannel));
        }
    }
}

// Assigns the controller to the parameter, replacing what it had. The range and relative mode
// start afresh, while the takeover mode and the editable and non-exclusive flags of an entry that
// survived the removal carry over.
bool MidiAssignmentIndex::AddCCAssignment(int inController, int inChannel, std::int32_t inParamId, bool inIgnore,
                                          bool inOnlyIfChanged)
{
    const std::int32_t key = ControllerIndex(inController, inChannel);
    RemoveCCAssignment(inController, inChannel);
    // Tested before the parameter's other controllers are dropped, so a refusal leaves those
    // assignments in place. Replacing an erased entry finds the slot that was just freed.
    if (!mCCAssignments.contains(key) && !HasRoom(mCCAssignments.size(), "control change"))
        return false;
    // Has to come before the reference into the table is taken, since the removals can erase
    // entries and move others. It also has to come before the new reference is indexed, or that
    // one would be collected among the others.
    RemoveOtherAssignmentsOfParam(inParamId, {inController, inChannel, kMidiControllerCC});
    MidiCCAssignment& entry = mCCAssignments[key];
    if (entry.mParamId != -1)
        // An ignored entry survived the removal: its old reference goes.
        EraseReference(entry.mParamId, kMidiControllerCC, key);
    mParamIndex.emplace(inParamId, MidiControllerRef{inController, inChannel, kMidiControllerCC});
    entry.mParamId = inParamId;
    entry.mRelative = 0;
    entry.mMin = 0;
    entry.mMax = 127;
    entry.mOnlyIfChanged = inOnlyIfChanged;
    entry.mIgnore = inIgnore;
    return true;
}

// Follows the order of AddCCAssignment: clear, check for room, drop the others, then index and
// store. Unlike there, the range is not reset, so an entry kept for its flags keeps its old range;
// a new one starts with the full 0 to 16383.
bool MidiAssignmentIndex::AddRPNAssignment(int inNumber, int inChannel, std::int32_t inParamId, bool inSendByAction,
                                           bool inIsNRPN)
{
    RPNTable& table = RPNTableOf(inIsNRPN);
    const std::int32_t key = RPNKey(inNumber, inChannel);
    RemoveRPNAssignment(inNumber, inChannel, inIsNRPN);
    if (!table.contains(key) && !HasRoom(table.size(), inIsNRPN ? "NRPN" : "RPN"))
        return false;
    const std::int32_t kind = inIsNRPN ? kMidiControllerNRPN : kMidiControllerRPN;
    RemoveOtherAssignmentsOfParam(inParamId, {inNumber, inChannel, kind});
    mParamIndex.emplace(inParamId, MidiControllerRef{inNumber, inChannel, kind});
    MidiRPNAssignment& entry = table[key];
    entry.mParamId = inParamId;
    entry.mSendByAction = inSendByAction;
    return true;
}

std::pair<float, float> MidiAssignmentIndex::GetRPNRange(int inNumber, int inChannel, bool inIsNRPN) const
{
    const MidiRPNAssignment* entry = FindRPN(inNumber, inChannel, inIsNRPN);
    if (entry == nullptr)
        return {0.f, 1.f};
    return {static_cast<float>(entry->mMin) * kFourteenBitStep, static_cast<float>(entry->mMax) * kFourteenBitStep};
}

void MidiAssignmentIndex::SetRPNRange(int inNumber, int inChannel, float inMin, float inMax, bool inIsNRPN)
{
    if (MidiRPNAssignment* entry = FindRPN(inNumber, inChannel, inIsNRPN))
    {
        entry->mMin = static_cast<std::uint16_t>(QuantiseRange(inMin, 16383));
        entry->mMax = static_cast<std::uint16_t>(QuantiseRange(inMax, 16383));
    }
}

void MidiAssignmentIndex::SetRPNEditable(int inNumber, int inChannel, bool inEditable, bool inIsNRPN)
{
    if (MidiRPNAssignment* entry = FindRPN(inNumber, inChannel, inIsNRPN))
        entry->mEditable = inEditable;
}

bool MidiAssignmentIndex::IsRPNNonExclusive(int inNumber, int inChannel, bool inIsNRPN) const
{
    const MidiRPNAssignment* entry = FindRPN(inNumber, inChannel, inIsNRPN);
    return entry != nullptr && entry->mNonExclusive;
}

void MidiAssignmentIndex::SetRPNNonExclusive(int inNumber, int inChannel, bool inNonExclusive, bool inIsNRPN)
{
    if (MidiRPNAssignment* entry = FindRPN(inNumber, inChannel, inIsNRPN))
        entry->mNonExclusive = inNonExclusive;
}

// Leaves outParamId untouched when it returns false. A true result can still deliver -1, from an
// entry kept after its parameter was removed.
bool MidiAssignmentIndex::FindRPNAssignment(int inNumber, int inChannel, std::int32_t& outParamId) const
{
    const MidiRPNAssignment* entry = FindRPN(inNumber, inChannel, false);
    if (entry == nullptr)
        return false;
    outParamId = entry->mParamId;
    return true;
}

bool MidiAssignmentIndex::FindNRPNAssignment(int inNumber, int inChannel, std::int32_t& outParamId) const
{
    const MidiRPNAssignment* entry = FindRPN(inNumber, inChannel, true);
    if (entry == nullptr)
        return false;
    outParamId = entry->mParamId;
    return true;
}

// Walks this record's own entries, so keys found solely in the other record are not added. Entries
// are changed in place and never inserted or erased, which keeps the iterators valid while the
// parameter index is updated.
void MidiAssignmentIndex::MergeEditableFrom(const MidiAssignmentIndex& inOther)
{
    for (auto it = mCCAssignments.begin(); it != mCCAssignments.end(); ++it)
    {
        if (!it->second.mEditable)
            continue;
        // Undoes ControllerIndex: key 267 gives controller 267 % 130 = 7 and channel 267 / 130 =
        // 2.
        const int controller = it->first % MidiAssignmentConfig::kNbControllersPerChannel;
        const int channel = it->first / MidiAssignmentConfig::kNbControllersPerChannel;
        MidiCCAssignment& entry = it.value();
        const MidiCCAssignment* other = inOther.FindCCEntry(controller, channel);
        const std::int32_t oldParam = entry.mParamId;
        // With no counterpart the entry loses its parameter, and the getters below supply their
        // missing-entry values: range 0 to 127, not relative.
        entry.mParamId = other != nullptr ? other->mParamId : -1;
        entry.mMin = static_cast<std::uint8_t>(QuantiseRange(inOther.GetMin(controller, channel), 127));
        entry.mMax = static_cast<std::uint8_t>(QuantiseRange(inOther.GetMax(controller, channel), 127));
        entry.mRelative = inOther.IsRelative(controller, channel) ? 1 : 0;
        entry.mIgnore = other != nullptr && other->mIgnore;
        // The parameter index follows the entry.
        if (oldParam != entry.mParamId)
        {
            // Cleared entries are not listed in the index, so -1 is neither looked up nor added.
            if (oldParam != -1)
                EraseReference(oldParam, kMidiControllerCC, it->first);
            if (entry.mParamId != -1)
                mParamIndex.emplace(entry.mParamId, MidiControllerRef{controller, channel, kMidiControllerCC});
        }
    }
    // One routine serves both tables; inKind must match the table passed, as it goes into the
    // references. An editable entry without a counterpart keeps what it has. Ranges are copied as
    // raw steps, with no detour through fractions.
    const auto mergeRpn = [&](RPNTable& ioTable, const RPNTable& inTable, std::int32_t inKind) {
        for (auto it = ioTable.begin(); it != ioTable.end(); ++it)
        {
            if (!it->second.mEditable)
                continue;
            const auto other = inTable.find(it->first);
            if (other == inTable.end())
                continue;
            MidiRPNAssignment& entry = it.value();
            const std::int32_t oldParam = entry.mParamId;
            entry.mParamId = other->second.mParamId;
            entry.mMin = other->second.mMin;
            entry.mMax = other->second.mMax;
            if (oldParam != entry.mParamId)
            {
                if (oldParam != -1)
                    EraseReference(oldParam, inKind, it->first);
                // The key is split again for the reference: 16389 is number 5 on channel 1.
                if (entry.mParamId != -1)
                    mParamIndex.emplace(entry.mParamId,
                                        MidiControllerRef{it->first % MidiAssignmentConfig::kNbRPNNumbers,
                                                          it->first / MidiAssignmentConfig::kNbRPNNumbers, inKind});
            }
        }
    };
    mergeRpn(mNRPNAssignments, inOther.mNRPNAssignments, kMidiControllerNRPN);
    mergeRpn(mRPNAssignments, inOther.mRPNAssignments, kMidiControllerRPN);
}

bool MidiAssignmentIndex::SameAssignments(const MidiAssignmentIndex& inOther) const
{
    // Keys are unique, so equal sizes plus every key of this control change table being found in
    // the other mean the same set of keys; no pass in the other direction is needed.
    if (mCCAssignments.size() != inOther.mCCAssignments.size())
        return false;
    for (const auto& [key, entry] : mCCAssignments)
    {
        const auto other = inOther.mCCAssignments.find(key);
        if (other == inOther.mCCAssignments.end())
            return false;
        const MidiCCAssignment& b = other->second;
        // Everything that defines the assignment; onlyIfChanged is not part of it.
        if (entry.mParamId != b.mParamId || entry.mRelative != b.mRelative || entry.mMin != b.mMin ||
            entry.mMax != b.mMax || entry.mTakeoverMode != b.mTakeoverMode || entry.mIgnore != b.mIgnore ||
            entry.mEditable != b.mEditable || entry.mNonExclusive != b.mNonExclusive)
            return false;
    }
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
