// The one place where preset values and the controller's parameters meet:
// reads the current values of one or all slots into a PresetData, writes a
// PresetData's values into the parameters (converting values stored under
// older versions of the instrument description), lists parameter ids and gives
// a parameter's names, group and the instrument's version text.
//
// A transfer context selects which descriptors take part (mFilterMask: flag
// bits a descriptor must all carry; 0 selects none for applying, all for
// listing) and how values are written (mApplyMode).
#pragma once

#include "Params/BaseParameter.h"
#include "Preset/IPresetParamWrapper.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
class BaseParameter;
class InstrumentParamDesc;
class PresetManager;
struct ParamDescriptor;
struct SlotData;

using JuceVorlakeLib::PresetData;

class PresetParamWrapper final : public JuceVorlakeLib::IPresetParamWrapper
{
public:
    // mApplyMode values.
    static constexpr std::int32_t kApplyThroughParamNotifyAtOnce = 1;
    static constexpr std::int32_t kApplyThroughController = 2;
    static constexpr std::int32_t kApplyThroughParamDeferred = 4;
    // The loading flag of the operations: 1 addresses the loading set of slot records.
    static constexpr int kLoadingSet = 1;

    PresetParamWrapper(PresetManager* inManager, BaseController* inController);

    int ClearContext() override;
    void SelectAlternateLoadContext() override;
    void SelectLoadContext() override;
    void SelectCaptureContext(const PresetData& inPreset, std::uint32_t inPart, int inFlag) override;
    void SelectCopyContext() override;
    void SelectTransferContext(const PresetData& inPreset, std::uint32_t inPart, int inFlag) override;

    void BeforeRead(PresetData& ioPreset, std::uint32_t inSlot, int inLoading) override;
    void BeforeApply(PresetData& ioPreset, std::uint32_t inParamId, int inLoading) override;
    bool ApplyPart(PresetData& ioPreset, std::uint32_t inSlot, int inLoading) override;
    void ApplyValue(const PresetData& inPreset, std::uint32_t inParamId, int inLoading) override;
    void ReadValue(PresetData& ioPreset, std::uint32_t inParamId, int inLoading) override;
    std::string GetParamDisplayNameOfId(std::uint32_t inParamId) override;
    std::string GetParamNameOfId(std::uint32_t inParamId) override;
    int GetParamGroup(std::uint32_t inParamId) override;
    ParamIds GetParamIds(std::uint32_t inSlot, int inLoading) override;
    bool ApplyPresetData(PresetData& ioPreset, std::uint32_t inSlot, int inLoading) override;
    std::string GetInstrumentVersion(std::int32_t inInstrumentId) override;

    std::uint32_t GetFilterMask() const { return mFilterMask; }
    // Selects descriptors by flag bits without changing the apply mode (host
    // states read the "savedinstate" parameters this way).
    void SetFilterMask(std::uint32_t inMask) { mFilterMask = inMask; }
    std::int32_t GetApplyMode() const { return mApplyMode; }

    // Brings the stored value of one descriptor to the current description.
    static void ConvertStoredValue(PresetData& ioPreset, const ParamDescriptor& inDescriptor, const std::string& inKey,
                                   std::uint32_t inSlot);
    // The conversion itself, on a value of the preset's part inSlot.
    static void ConvertVersionedValue(const PresetData& inPreset, const ParamDescriptor& inDescriptor,
                                      std::uint32_t inSlot, float& ioValue);

protected:
    void ReadPartValues(PresetData& ioPreset, std::uint32_t inPart) override;

private:
    // A capture of a part as one walk over the preset's sorted maps: the steps
    // of BeforeRead and ReadValue in their order, sorted by key (steps on one
    // key keep their order). What it depends on is its key; a plan is made
    // once per key and kept.
    struct ReadStep
    {
        const std::string* mKey = nullptr;
        const ParamDescriptor* mDescriptor = nullptr;
        std::uint32_t mParamId = 0;
        bool mData = false;
        // False: the key goes whatever the value (a descriptor the context leaves out).
        bool mRead = false;
    };
    struct ReadPlanKey
    {
        std::uint32_t mPart = 0;
        std::uint32_t mFilterMask = 0;
        std::array<const void*, kMaxSlotCount> mDescriptorSets{};
        std::array<std::size_t, 2 * kMaxSlotCount> mListSizes{};
        bool operator==(const ReadPlanKey&) const = default;
    };
    struct ReadPlan
    {
        ReadPlanKey mKey;
        std::deque<std::string> mSlotKeys;
        std::vector<ReadStep> mSteps;
    };
    ReadPlanKey ReadPlanKeyOf(std::uint32_t inPart) const;
    const ReadPlan& ReadPlanOf(std::uint32_t inPart);

    // The instrument of a slot in the live or the loading records (0 beyond slot 2).
    std::uint32_t SlotInstrument(std::uint32_t inSlot, int inLoading) const;
    // Whether values a macro mapping drives go into captured presets: once
    // the user changed a macro.
    bool MappedValuesBelong() const;
    const ParamDescriptor& DescriptorOfId(std::uint32_t inParamId, int inLoading) const;
    // Whether the context selects a descriptor.
    bool Selects(const ParamDescriptor& inDescriptor) const;
    void ApplyOne(const SlotData& inSlotData, const std::string& inKey, const ParamDescriptor& inDescriptor,
                  const PresetData& inPreset, std::uint32_t inParamId);
    // ApplyOne with the stored value or text already found (null: the preset has none).
    void ApplyFound(const SlotData& inSlotData, const std::string& inKey, const ParamDescriptor& inDescriptor,
                    const PresetData& inPreset, std::uint32_t inParamId, const float* inStored,
                    const std::string* inStoredText);

    // The parameters of one slot in the order a load applies them (internal
    // list, then VST list), with their preset keys and the same entries sorted
    // by key: one walk of the preset's sorted tables finds every stored value,
    // instead of a search per parameter. Kept per slot and descriptor set.
    struct ApplyEntry
    {
        const ParamDescriptor* mDescriptor = nullptr;
        const std::string* mKey = nullptr;
        std::uint32_t mParamId = 0;
    };
    struct ApplyPlan
    {
        std::uint32_t mSlot = 0;
        const void* mDescriptorSet = nullptr;
        std::array<std::size_t, 2> mListSizes{};
        std::deque<std::string> mSlotKeys;
        std::vector<ApplyEntry> mEntries;
        std::vector<std::uint32_t> mByKey;
    };
    const ApplyPlan& ApplyPlanOf(std::uint32_t inSlot, const InstrumentParamDesc& inDescriptors);
    void WriteValue(const SlotData& inSlotData, const ParamDescriptor& inDescriptor, std::uint32_t inParamId,
                    ParamValue&& inValue);

    PresetManager* mManager;
    BaseController* mController;
    std::uint32_t mFilterMask = 0;
    std::int32_t mApplyMode = kApplyThroughParamDeferred;
    std::vector<std::unique_ptr<const ReadPlan>> mReadPlans;
    std::vector<std::unique_ptr<const ApplyPlan>> mApplyPlans;
    // What the walk found for each entry of a plan (reused between loads).
    std::vector<const float*> mFoundValues;
    std::vector<const std::string*> mFoundTexts;
};

// The preset key of a descriptor in a slot: its name, slot-qualified for slots 1 and 2.
std::string PresetKeyOf(const ParamDescriptor& inDescriptor, std::uint32_t inSlot);

} // namespace Vorlake::WrapperLib
