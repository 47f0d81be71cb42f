/*
 * Stores parameter values and carries each change to the listeners of the parameter's id.
 * BaseParameter::SetValue stores the value, lets the concrete class act on it through ApplyValue,
 * then calls the listeners through ParameterNotifier; GuiParamController drops echoes of its own
 * edits. A registration is kept on both sides, in the notifier's maps and in the listener's
 * mRegistrations, and the two must change together. Pending listeners hear nothing until
 * MergePendingListeners runs for their slot.
 */
#include "Params/BaseParameter.h"

#include "Params/ParameterDescriptors.h"
#include "basictools/Log.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

// -- ParamValue -------------------------------------------------------------------------

ParamValue::ParamValue(const ParamValue& inOther)
{
    mPayload.mFloat = 0.f;
    *this = inOther;
}

ParamValue::ParamValue(ParamValue&& ioOther) noexcept
{
    TakeOver(ioOther);
}

ParamValue& ParamValue::operator=(const ParamValue& inOther)
{
    if (this == &inOther)
        return *this;
    // SetData would turn the float into a kInlineData block of four bytes.
    if (inOther.mKind == kFloat)
        return *this = inOther.mPayload.mFloat;
    SetData(inOther.GetData(), static_cast<std::size_t>(inOther.mSize));
    return *this;
}

ParamValue& ParamValue::operator=(ParamValue&& ioOther) noexcept
{
    if (this != &ioOther)
    {
        // The old buffer has to go before TakeOver overwrites the pointer to it. In a self-move
        // this would free the buffer to be kept, hence the test above.
        ReleaseHeap();
        TakeOver(ioOther);
    }
    return *this;
}

ParamValue& ParamValue::operator=(float inValue)
{
    // ReleaseHeap decides by mKind, so it must run before mKind changes, or the buffer would leak.
    ReleaseHeap();
    mKind = kFloat;
    mPayload.mFloat = inValue;
    mSize = 4;
    return *this;
}

// Copies the whole union, so a heap buffer changes owner without an allocation. The source becomes
// the float 0 and no longer deletes the buffer. Anything this value held must be released before
// the call.
void ParamValue::TakeOver(ParamValue& ioOther) noexcept
{
    mKind = ioOther.mKind;
    mPayload = ioOther.mPayload;
    mSize = ioOther.mSize;
    ioOther.mKind = kFloat;
    ioOther.mPayload.mFloat = 0.f;
    ioOther.mSize = 4;
}

void ParamValue::ReleaseHeap()
{
    if (mKind == kHeapData)
    {
        delete[] mPayload.mHeap.mBuffer;
        mKind = kFloat;
        mPayload.mFloat = 0.f;
        mSize = 4;
    }
}

// A length of 0 gives an empty kInlineData block, not a float. The source may lie inside this
// value, so each branch reads it before freeing or overwriting its storage.
void ParamValue::SetData(const void* inSource, std::size_t inLength)
{
    if (inLength <= kInlineCapacity)
    {
        // Copy first: the source may be this value's own heap buffer.
        std::uint8_t bytes[kInlineCapacity] = {};
        if (inSource != nullptr && inLength > 0)
            std::memcpy(bytes, inSource, inLength);
        ReleaseHeap();
        mKind = kInlineData;
        std::memcpy(mPayload.mBytes, bytes, sizeof(bytes));
    }
    else if (mKind == kHeapData)
    {
        // A buffer is kept while its capacity lies between the new length and twice that length.
        // With a capacity of 100, 60 bytes reuse it (100 <= 120), but 40 bytes get a new buffer of
        // 40 (100 > 80).
        if (mPayload.mHeap.mCapacity < inLength || mPayload.mHeap.mCapacity > 2 * static_cast<std::uint64_t>(inLength))
        {
            // Filled before the old buffer is deleted, which may be the source; if new throws, the
            // value is still intact.
            auto* buffer = new std::uint8_t[inLength]();
            if (inSource != nullptr)
                std::memcpy(buffer, inSource, inLength);
            delete[] mPayload.mHeap.mBuffer;
            mPayload.mHeap.mBuffer = buffer;
            mPayload.mHeap.mCapacity = inLength;
        }
        else if (inSource == nullptr)
            std::memset(mPayload.mHeap.mBuffer, 0, inLength);
        else
            std::memmove(mPayload.mHeap.mBuffer, inSource, inLength);
    }
    else
    {
        // Filled before the payload is written, because the source may be the inline bytes, which
        // share the union with the pointer.
        auto* buffer = new std::uint8_t[inLength]();
        if (inSource != nullptr)
            std::memcpy(buffer, inSource, inLength);
        mKind = kHeapData;
        mPayload.mHeap.mBuffer = buffer;
        mPayload.mHeap.mCapacity = inLength;
    }
    mSize = inLength;
}

float ParamValue::GetFloat() const
{
    if (mKind == kFloat)
        return mPayload.mFloat;
    CLog::Write("internal", kLogError, "GetFloat called on a ParamValue containing data.");
    return 0.f;
}

// The pointer leads into this value or its buffer, so it lasts only until the value is next
// changed or destroyed.
const std::uint8_t* ParamValue::GetData() const
{
    if (mKind == kHeapData)
        return mPayload.mHeap.mBuffer;
    return mPayload.mBytes;
}

bool ParamValue::operator==(const ParamValue& inOther) const
{
    // A float never equals a block, even one with the same four bytes. Floats compare as numbers,
    // so a NaN differs even from itself and SetValue counts it as a change.
    if (mKind == kFloat || inOther.mKind == kFloat)
        return mKind == inOther.mKind && mPayload.mFloat == inOther.mPayload.mFloat;
    return mSize == inOther.mSize && std::memcmp(GetData(), inOther.GetData(), static_cast<std::size_t>(mSize)) == 0;
}

// -- IParamListener ------------------------------------------------------------------------

IParamListener::~IParamListener()
{
    // Set before the loop, so that RemoveListener leaves mRegistrations alone; erasing an entry
    // there would invalidate the loop's iterator.
    mIsBeingDestroyed = true;
    for (const auto& [id, notifier] : mRegistrations)
        if (notifier != nullptr)
            notifier->RemoveListener(id, this);
    mRegistrations.clear();
}

// -- ParameterNotifier -----------------------------------------------------------------------

ParameterNotifier::~ParameterNotifier()
{
    ClearAll();
}

bool ParameterNotifier::SlotOf(std::uint32_t inParamId, std::uint32_t& outSlot, const char* inOperation)
{
    outSlot = GetSlotOfParamId(inParamId);
    if (outSlot < kMaxSlotCount)
        return true;
    CLog::Write("internal", kLogError, KYV_LOG_HERE, "ParameterNotifier::", inOperation, ": parameter id ", inParamId,
                " names slot ", outSlot, ", outside the ", kMaxSlotCount, " slots; ignored");
    return false;
}

void ParameterNotifier::AddListener(std::uint32_t inParamId, IParamListener* inListener, bool inPending)
{
    std::uint32_t slot = 0;
    if (inListener == nullptr || !SlotOf(inParamId, slot, "AddListener"))
        return;
    // An id the listener already holds, in either map, makes this call do nothing. Adding a
    // pending listener again therefore does not activate it; MergePendingListeners does.
    if (!inListener->mRegistrations.try_emplace(inParamId, this).second)
        return;
    (inPending ? mPending : mActive)[slot][inParamId].insert(inListener);
}

void ParameterNotifier::RemoveListener(std::uint32_t inParamId, IParamListener* inListener)
{
    if (mIgnoreRemovals)
        return;
    std::uint32_t slot = 0;
    if (!SlotOf(inParamId, slot, "RemoveListener"))
        return;
    for (ListenerMap* map : {&mActive[slot], &mPending[slot]})
    {
        const auto entry = map->find(inParamId);
        if (entry == map->end() || entry->second.erase(inListener) == 0)
            continue;
        if (!inListener->mIsBeingDestroyed)
            inListener->mRegistrations.erase(inParamId);
        // No empty set stays behind, so an id found in a map has at least one listener.
        if (entry->second.empty())
            map->erase(entry);
        return;
    }
    CLog::Write("internal", kLogWarning, "Param ", inParamId, ":could not find listener to remove ", KYV_LOG_HERE);
}

void ParameterNotifier::NotifyListeners(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inOrigin)
{
    std::uint32_t slot = 0;
    if (!SlotOf(inParamId, slot, "NotifyListeners"))
        return;
    const auto entry = mActive[slot].find(inParamId);
    if (entry == mActive[slot].end())
        return;
    // A lone listener is called straight away (the common case of a state
    // load over thousands of parameters); several are called from a copy, so
    // that they may register or unregister during the calls.
    if (entry->second.size() == 1)
    {
        // The entry is not used after the call, because the listener may unregister itself during
        // it and so erase the entry.
        IParamListener* listener = *entry->second.begin();
        listener->ParamChangedNotification(inParamId, inValue, inOrigin);
        return;
    }
    const std::vector<IParamListener*> listeners(entry->second.begin(), entry->second.end());
    for (IParamListener* listener : listeners)
        listener->ParamChangedNotification(inParamId, inValue, inOrigin);
}

// Only the maps change: mRegistrations records the notifier, not which of its maps holds the
// listener, so it stays right.
void ParameterNotifier::MergePendingListeners(std::uint32_t inSlot)
{
    if (inSlot >= kMaxSlotCount)
    {
        CLog::Write("internal", kLogError, KYV_LOG_HERE, "ParameterNotifier::MergePendingListeners: slot ", inSlot,
                    " outside the ", kMaxSlotCount, " slots; ignored");
        return;
    }
    for (auto& [id, listeners] : mPending[inSlot])
        mActive[inSlot][id].insert(listeners.begin(), listeners.end());
    mPending[inSlot].clear();
}

void ParameterNotifier::ClearListeners(ListenerMap& ioMap)
{
    // Each listener forgets the ids of this map only: one that also listens in
    // another slot's map stays registered there, and unregisters there when
    // destroyed. Forgetting every id of this notifier would leave it in that
    // map after its destruction, and the next notification there would call
    // a deleted object (a crash).
    for (auto& [id, listeners] : ioMap)
        for (IParamListener* listener : listeners)
        {
            // Its destructor is walking mRegistrations, which must not change meanwhile.
            if (listener->mIsBeingDestroyed)
                continue;
            const auto registration = listener->mRegistrations.find(id);
            if (registration != listener->mRegistrations.end() && registration->second == this)
                listener->mRegistrations.erase(registration);
        }
    ioMap.clear();
}

void ParameterNotifier::ClearAll()
{
    for (std::uint32_t slot = 0; slot < kMaxSlotCount; ++slot)
    {
        ClearListeners(mActive[slot]);
        ClearListeners(mPending[slot]);
    }
    // The maps are empty now, so a later removal would find nothing and log a warning; the flag
    // makes RemoveListener return at once.
    mIgnoreRemovals = true;
}

// -- BaseParameter ---------------------------------------------------------------------------

BaseParameter::BaseParameter(std::uint32_t inId, std::string inName, bool inIsList, const ItemList* inItemList,
                             std::string inUnit, float inDefaultNormalized, ParameterNotifier* inNotifier)
    : mName(std::move(inName)), mUnit(std::move(inUnit)),
      mItemList(inItemList != nullptr ? inItemList : &ItemList::EmptyList()), mNotifier(inNotifier), mId(inId),
      mDefaultNormalized(inDefaultNormalized), mIsList(inIsList)
{
}

std::size_t BaseParameter::GetNbItems() const
{
    return mItemList->mNames.size();
}

void BaseParameter::NotifyListeners(const ParamValue* inValue, std::uint32_t inOrigin)
{
    if (mNotifier != nullptr)
        mNotifier->NotifyListeners(mId, inValue, inOrigin);
}

// The changed flag outlasts calls that do not notify. From 0.5, setting 0.7 with kNotifyNever
// leaves it set, so setting 0.7 again with kNotifyIfChanged does notify; a third 0.7 in that mode
// does not.
void BaseParameter::SetValue(ParamValue&& inValue, std::uint32_t inOrigin, int inNotifyMode)
{
    // Compared before the move, while mValue still holds the old value. A byte block counts as
    // changed even if its bytes are equal.
    if (!mChanged)
        mChanged = !(inValue.IsFloat() && inValue == mValue);
    mSetByPreset = false;
    mValue = std::move(inValue);
    ApplyValue(&mValue, inOrigin);
    if (inNotifyMode == kNotifyAlways || (inNotifyMode == kNotifyIfChanged && mChanged))
    {
        // Cleared before the call, so that a change a listener makes during the notification is
        // judged afresh.
        mChanged = false;
        NotifyListeners(GetValue(), inOrigin);
    }
}

void BaseParameter::TakeStateOf(const BaseParameter& inOther)
{
    // The flags are taken even when the values agree, since they tell how the value came about,
    // not what it is.
    mChanged = inOther.mChanged;
    mSetByPreset = inOther.mSetByPreset;
    // Most of these values are the same in both sets: only a difference is copied.
    if (mValue == inOther.mValue)
        return;
    mValue = inOther.mValue;
    // As a host value: the object only takes it, nothing is told.
    ApplyValue(&mValue, kSourceHost);
}

// Name, default and mapping go through virtual setters, so a subclass that overrides one sees the
// change. Mappings are compared by pointer, not by content.
void BaseParameter::TakePresentationOf(const BaseParameter& inOther)
{
    if (mName != inOther.mName)
        SetName(inOther.mName);
    if (mUnit != inOther.mUnit)
        mUnit = inOther.mUnit;
    if (mDefaultNormalized != inOther.mDefaultNormalized)
        SetDefaultNormalized(inOther.mDefaultNormalized);
    if (mMappingOverride != inOther.mMappingOverride)
        SetMapping(inOther.mMappingOverride);
}

// Uses the test of SetValue with the other's value as the old one. If the other holds 0.2 with no
// pending change, 0.2 here gives false and 0.3 gives true; a byte block gives true whatever it
// holds.
void BaseParameter::MarkChangedOver(const BaseParameter& inOther)
{
    mChanged = inOther.mChanged || !(mValue.IsFloat() && mValue == inOther.mValue);
}

// -- InternalParam -----------------------------------------------------------------------------

InternalParam::InternalParam(std::uint32_t inId, std::string inName, bool inIsList, const ItemList* inItemList,
                             std::string inUnit, const ParamValue& inDefaultValue, ParameterNotifier* inNotifier)
    : BaseParameter(inId, std::move(inName), inIsList, inItemList, std::move(inUnit),
                    inDefaultValue.IsFloat() ? inDefaultValue.GetFloat() : 0.f, inNotifier)
{
    // The base constructor takes only a float and leaves mValue at 0, so the real default,
    // possibly a block, is stored here.
    mValue = inDefaultValue;
}

// -- GuiParamController ------------------------------------------------------------------------

GuiParamController::GuiParamController(IParamManager* inParamManager, std::uint32_t inParamId, void* inUserData)
    : mParamManager(inParamManager), mParamId(inParamId), mControllerId(0), mUserData(inUserData)
{
    if (mParamManager != nullptr)
        mControllerId = mParamManager->RegisterController(inParamId, this);
}

// Runs before the base destructor, which removes any registrations left. The manager is not owned
// and must outlive this object.
GuiParamController::~GuiParamController()
{
    // An unbound controller (id -1) was never registered.
    if (mParamManager != nullptr && mParamId != static_cast<std::uint32_t>(-1))
        mParamManager->UnregisterController(mParamId, this);
}

void GuiParamController::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                                  std::uint32_t inOrigin)
{
    // The notifier also calls the listener that made the edit, so the echo is dropped here: a
    // control numbered 14 ignores origin 14 but follows an edit of origin 15.
    if (inOrigin == mControllerId || inParamId != mParamId)
        return;
    // An announced value is not stored, so it must not reach OnParamChanged as if it were the
    // current one.
    if (inOrigin == kOriginAnnounce)
        OnParamAnnounced(inValue);
    else
        OnParamChanged(inValue, inOrigin);
}

} // namespace Vorlake::WrapperLib
