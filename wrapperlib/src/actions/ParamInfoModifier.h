// The presentation of a destination parameter that follows a discrete source:
// each item of the source gives the destination a name, and optionally a
// mapping, a unit and a default (to which it may also be reset).
#pragma once

#include "Params/BaseParameter.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class ParamInfoModifier final : public ISlotAction, public IParamListener
{
public:
    struct ItemInfo
    {
        std::string mName;
        bool mResetOnChange = false;
        std::optional<float> mDefault;
        std::optional<MappingTools::ParamMapping> mMapping;
        std::optional<std::string> mUnit;
    };

    static std::unique_ptr<ParamInfoModifier> Create(const XmlNode* inElement, ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    const std::vector<ItemInfo>& GetItems() const { return mItems; }
    // The mapping the destination follows now (the last selected item's), if any.
    const std::optional<MappingTools::ParamMapping>& GetCurrentMapping() const { return mCurrentMapping; }

private:
    ParamInfoModifier(BaseController& inController, std::vector<ItemInfo> inItems, std::uint32_t inSource,
                      std::uint32_t inDestination);

    std::vector<ItemInfo> mItems;
    BaseController& mController;
    std::uint32_t mSourceId;
    std::uint32_t mDestinationId;
    std::optional<MappingTools::ParamMapping> mCurrentMapping;
};

} // namespace Vorlake::WrapperLib
