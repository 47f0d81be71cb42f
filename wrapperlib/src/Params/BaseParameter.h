// Parameter values (a float or a byte block), the abstract parameter, the
// listener interface and the per-slot listener registry; the parameter objects
// that hold a value, and the listener base with which a UI control follows one
// parameter.
#pragma once

#include "Params/EditSource.h"
#include "Params/ParamId.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Vorlake::MappingTools
{
class ParamMapping;
}

namespace Vorlake::WrapperLib
{

struct ItemList;
class ParameterNotifier;

// Origin code of an edit that is announced to the listeners without being stored.
inline constexpr std::uint32_t kOriginAnnounce = kSourceTakeoverPreview;

// The value of a parameter: a float (normally normalised) or a block of bytes,
// up to 16 bytes inline and larger ones on the heap.
class ParamValue
{
public:
    enum Kind : std::uint32_t
    {
        kFloat = 1,
        kHeapData = 2,
        kInlineData = 3,
    };
    static constexpr std::size_t kInlineCapacity = 16;

    ParamValue() { mPayload.mFloat = 0.f; }
    ParamValue(float inValue) { mPayload.mFloat = inValue; }
    ParamValue(const ParamValue& inOther);
    ParamValue(ParamValue&& ioOther) noexcept;
    ParamValue& operator=(const ParamValue& inOther);
    ParamValue& operator=(ParamValue&& ioOther) noexcept;
    ParamValue& operator=(float inValue);
    ~ParamValue() { ReleaseHeap(); }

    // Stores a byte block; a null source stores zeros of that length.
    void SetData(const void* inSource, std::size_t inLength);

    // The float of a float value; a byte block logs an error and gives 0.
    float GetFloat() const;
    // The value bytes (the float's own bytes for a float value).
    const std::uint8_t* GetData() const;
    // The same pointer with the size in bytes.
    const std::uint8_t* GetData(std::size_t& outSize) const
    {
        outSize = GetSize();
        return GetData();
    }

    Kind GetKind() const { return mKind; }
    bool IsFloat() const { return mKind == kFloat; }
    std::size_t GetSize() const { return mKind == kFloat ? 4 : static_cast<std::size_t>(mSize); }
    // The capacity of the heap buffer (0 unless the value is kHeapData).
    std::size_t GetCapacity() const
    {
        return mKind == kHeapData ? static_cast<std::size_t>(mPayload.mHeap.mCapacity) : 0;
    }

    bool operator==(const ParamValue& inOther) const;
    bool operator!=(const ParamValue& inOther) const { return !(*this == inOther); }

private:
    void ReleaseHeap();
    void TakeOver(ParamValue& ioOther) noexcept;

    Kind mKind = kFloat;
    union Payload
    {
        float mFloat;
        struct
        {
            std::uint8_t* mBuffer;
            std::uint64_t mCapacity;
        } mHeap;
        std::uint8_t mBytes[kInlineCapacity];
    } mPayload;
    std::uint64_t mSize = 4;
};

// Every parameter object.
class ParamInterface
{
public:
    virtual ~ParamInterface() = default;
    virtual const ParamValue* GetValue() const = 0;
    virtual const std::string& GetName() const = 0;
    virtual std::uint32_t GetId() const = 0;
    virtual float GetDefaultNormalized() const = 0;
    virtual bool IsList() const = 0;
    virtual std::size_t GetNbItems() const = 0;
};

// Base of everything that listens to parameters. Remembers the notifier it is
// registered in for each id, and unregisters itself there when destroyed.
class IParamListener
{
public:
    IParamListener() = default;
    IParamListener(const IParamListener&) = delete;
    IParamListener& operator=(const IParamListener&) = delete;
    virtual ~IParamListener();

    virtual void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                          std::uint32_t inOrigin) = 0;

    std::unordered_map<std::uint32_t, ParameterNotifier*> mRegistrations;
    bool mIsBeingDestroyed = false;
};

// Listeners by parameter id, per engine slot: the active map used for
// notifications and a pending map for listeners of a parameter set that is
// being prepared. Takes no lock; callers serialise (a loading set prepared
// on the loader thread clears no map: the message thread reads and edits
// them meanwhile).
class ParameterNotifier
{
public:
    using ListenerSet = std::unordered_set<IParamListener*>;
    using ListenerMap = std::unordered_map<std::uint32_t, ListenerSet>;

    ParameterNotifier() = default;
    ParameterNotifier(const ParameterNotifier&) = delete;
    ParameterNotifier& operator=(const ParameterNotifier&) = delete;
    // Clears every map, so that listeners that outlive it forget it.
    ~ParameterNotifier();

    // Registers a listener for an id (at most once per id, in one notifier).
    // Ids of slots this notifier does not have are logged and ignored.
    void AddListener(std::uint32_t inParamId, IParamListener* inListener, bool inPending);
    void RemoveListener(std::uint32_t inParamId, IParamListener* inListener);
    // Calls every listener of the id (in the active map) once.
    void NotifyListeners(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inOrigin);
    // Moves the slot's pending listeners into its active map.
    void MergePendingListeners(std::uint32_t inSlot);
    // Tells every listener of the map to forget its registrations of the
    // map's ids and empties it.
    void ClearListeners(ListenerMap& ioMap);
    // Clears every map of every slot and ignores removals from then on.
    void ClearAll();

    void SetIgnoreRemovals(bool inIgnore) { mIgnoreRemovals = inIgnore; }
    bool GetIgnoreRemovals() const { return mIgnoreRemovals; }

    const ListenerMap& GetActiveMap(std::uint32_t inSlot) const { return mActive[inSlot]; }
    const ListenerMap& GetPendingMap(std::uint32_t inSlot) const { return mPending[inSlot]; }

private:
    // The slot of an id, or false (logged) when the notifier has no such slot.
    static bool SlotOf(std::uint32_t inParamId, std::uint32_t& outSlot, const char* inOperation);

    ListenerMap mActive[kMaxSlotCount];
    ListenerMap mPending[kMaxSlotCount];
    bool mIgnoreRemovals = false;
};

// Notify modes of BaseParameter::SetValue.
enum NotifyMode : int
{
    kNotifyNever = 0,
    kNotifyAlways = 1,
    kNotifyIfChanged = 2,
};

// The value, names and notifier of one parameter object.
class BaseParameter : public ParamInterface
{
public:
    BaseParameter(std::uint32_t inId, std::string inName, bool inIsList, const ItemList* inItemList, std::string inUnit,
                  float inDefaultNormalized, ParameterNotifier* inNotifier);
    ~BaseParameter() override = default;

    const ParamValue* GetValue() const override { return &mValue; }
    const std::string& GetName() const override { return mName; }
    std::uint32_t GetId() const override { return mId; }
    float GetDefaultNormalized() const override { return mDefaultNormalized; }
    bool IsList() const override { return mIsList; }
    std::size_t GetNbItems() const override;
    virtual void SetName(const std::string& inName) { mName = inName; }
    virtual void SetDefaultNormalized(float inValue) { mDefaultNormalized = inValue; }
    virtual void NotifyListeners(const ParamValue* inValue, std::uint32_t inOrigin);
    // Lets the concrete class act on a stored value.
    virtual void ApplyValue(const ParamValue* inValue, std::uint32_t inOrigin) = 0;

    // Stores a value (moved in), applies it and notifies by the mode.
    void SetValue(ParamValue&& inValue, std::uint32_t inOrigin, int inNotifyMode);

    const std::string& GetUnit() const { return mUnit; }
    void SetUnit(const std::string& inUnit) { mUnit = inUnit; }
    // A value mapping that replaces the descriptor's while an action presents
    // the parameter differently (null: the descriptor's).
    virtual void SetMapping(std::shared_ptr<const MappingTools::ParamMapping> inMapping)
    {
        mMappingOverride = std::move(inMapping);
    }
    const MappingTools::ParamMapping* GetMappingOverride() const { return mMappingOverride.get(); }
    const ItemList& GetItemList() const { return *mItemList; }
    // Whether the value was written by a preset load (not by an edit, the host
    // or a copy through the controller): any later value clears it, so the
    // mark always tells where the current value came from.
    void MarkSetByPreset() { mSetByPreset = true; }
    bool IsSetByPreset() const { return mSetByPreset; }
    bool HasPendingChange() const { return mChanged; }
    void ClearPendingChange() { mChanged = false; }
    // Takes the other parameter's value and changed flag, unannounced (the
    // same parameter of the other set of slot records).
    void TakeStateOf(const BaseParameter& inOther);
    // The changed flag as storing this value over the other's would leave it.
    void MarkChangedOver(const BaseParameter& inOther);
    // Takes what the other shows of itself where it differs (name, unit,
    // default, value mapping), as edits of the live parameter had set it.
    virtual void TakePresentationOf(const BaseParameter& inOther);

protected:
    ParamValue mValue;
    std::string mName;
    std::string mUnit;
    std::shared_ptr<const MappingTools::ParamMapping> mMappingOverride;
    const ItemList* mItemList;
    ParameterNotifier* mNotifier;
    std::uint32_t mId;
    float mDefaultNormalized;
    bool mIsList;
    bool mChanged = false;
    bool mSetByPreset = false;
};

// A parameter that only the plug-in sees.
class InternalParam : public BaseParameter
{
public:
    // The initial value is a copy of the default (a float or a byte block).
    InternalParam(std::uint32_t inId, std::string inName, bool inIsList, const ItemList* inItemList, std::string inUnit,
                  const ParamValue& inDefaultValue, ParameterNotifier* inNotifier);
    void ApplyValue(const ParamValue*, std::uint32_t) override {}
};

// The parameter services a UI control uses (implemented by the controller).
class IParamManager
{
public:
    virtual ~IParamManager() = default;
    // Registers a listener for a parameter (nothing for id -1) and returns the
    // caller's own origin code.
    virtual std::uint32_t RegisterController(std::uint32_t inParamId, IParamListener* inListener) = 0;
    virtual void UnregisterController(std::uint32_t inParamId, IParamListener* inListener) = 0;
};

// Listener base with which a UI control follows one parameter; its own edits
// (origin = its controller number) are not echoed back to it.
class GuiParamController : public IParamListener
{
public:
    GuiParamController(IParamManager* inParamManager, std::uint32_t inParamId, void* inUserData);
    ~GuiParamController() override;

    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inOrigin) override;
    virtual void OnParamChanged(const ParamValue* inValue, std::uint32_t inOrigin) = 0;
    virtual void OnParamAnnounced(const ParamValue*) {}

    std::uint32_t GetParamId() const { return mParamId; }
    std::uint32_t GetControllerId() const { return mControllerId; }
    void* GetUserData() const { return mUserData; }

protected:
    IParamManager* mParamManager;
    std::uint32_t mParamId;
    std::uint32_t mControllerId;
    void* mUserData;
};

} // namespace Vorlake::WrapperLib
