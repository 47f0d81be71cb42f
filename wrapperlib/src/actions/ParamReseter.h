// Parameters put back to reset values: when a discrete master selects an item,
// the resets of that item and those of every item; and one parameter put back
// to its default at the end of every preset load. With "from-item" the resets
// follow only the user's own choices that leave that item (an effect slot's
// first type, chosen in the editor, switches the slot's bypass off), never a
// host's, a preset's or a state's values.
#pragma once

#include "Params/BaseParameter.h"
#include "Preset/IPresetManager.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class ParamReseter final : public ISlotAction, public IParamListener
{
public:
    struct FloatReset
    {
        std::uint32_t mId = 0;
        float mValue = 0.f;
    };
    struct DataReset
    {
        std::uint32_t mId = 0;
        std::vector<std::uint8_t> mBytes;
    };
    struct ItemReset
    {
        std::string mName;
        std::vector<FloatReset> mFloats;
        std::vector<DataReset> mData;
    };

    static std::unique_ptr<ParamReseter> Create(const XmlNode* inElement, const std::string& inTag,
                                                ActionBuildContext& ioContext);
    ~ParamReseter() override;

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

private:
    explicit ParamReseter(BaseController& inController) : mController(inController) {}
    bool IsSuspended(std::uint32_t inSource) const;
    std::int64_t ItemIndexOf(float inValue) const;
    bool LeavesFromItem(std::uint32_t inSource) const;
    void Apply(const ItemReset& inResets, std::uint32_t inSource);

    ItemReset mAll;
    std::uint32_t mMasterId = 0;
    float mLastMasterValue = -1.f;
    std::vector<ItemReset> mItems;
    // The item whose leaving alone resets (-1: every change resets).
    std::int64_t mFromItem = -1;
    bool mBypassOnUndoRedo = false;
    BaseController& mController;
    std::int32_t mBypassId = -1;
    bool mBypassActive = false;
};

class ParamReseterOnLoad final : public ISlotAction,
                                 public IParamListener,
                                 public JuceVorlakeLib::IPresetManager::IListener
{
public:
    static std::unique_ptr<ParamReseterOnLoad> Create(const XmlNode* inElement, const std::string& inTag,
                                                      ActionBuildContext& ioContext);
    ~ParamReseterOnLoad() override;

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t) override {}
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override;

private:
    ParamReseterOnLoad(BaseController& inController, std::uint32_t inId) : mId(inId), mController(inController) {}

    std::uint32_t mId;
    BaseController& mController;
};

} // namespace Vorlake::WrapperLib
