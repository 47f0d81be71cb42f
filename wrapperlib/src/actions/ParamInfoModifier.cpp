#include "actions/ParamInfoModifier.h"

#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"
#include "VorlakeProcessor/ContentLoader.h"
#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{

std::unique_ptr<ParamInfoModifier> ParamInfoModifier::Create(const XmlNode* inElement, ActionBuildContext& ioContext)
{
    // A name that names no parameter fails here, naming the attribute and the
    // name, rather than with the registration's bare id (source) or never at
    // all (destination, whose -1 would reach the controller at every change).
    const char* kOwner = "[ParamInfoModifier]";
    const std::uint32_t source = ioContext.ResolveRequiredParam(kOwner, "src", GetRequiredAttribute(inElement, "src"));
    const std::uint32_t destination =
        ioContext.ResolveRequiredParam(kOwner, "dest", GetRequiredAttribute(inElement, "dest"));
    // Mappings are read as in the instrument description, over the file's constants.
    ContentLoader::ParsingContext mappings(nullptr, nullptr);
    for (const auto& [name, value] : ioContext.mNumberConstants)
        mappings.mArithmeticConstants.Assign(name, value);
    mappings.mStringConstants = ioContext.mConstants;

    std::vector<ItemInfo> items;
    for (const XmlNode* child = inElement->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        if (XmlName(child) != "child")
            KYV_THROW("[DISCRETE PARAM CONVERTER] Unknown node ", XmlName(child));
        ItemInfo item;
        item.mName = ioContext.ExpandText(GetRequiredAttribute(child, "name"));
        item.mResetOnChange = FindXmlAttribute(child, "reset_on_change") != nullptr;
        item.mMapping = ContentLoader::ReadMappingAttributesOfNode(child, item.mName, mappings);
        const XmlAttribute* mapped = FindXmlAttribute(child, "defaultvalmapped");
        const XmlAttribute* norm = FindXmlAttribute(child, "defaultvalnorm");
        if (mapped != nullptr && norm != nullptr)
            KYV_THROW("Param ", item.mName, ": can't have both defaultvalnorm and defaultvalmapped.");
        if (mapped != nullptr && !item.mMapping)
            KYV_THROW("Param ", item.mName, ": can't defaultvalmapped without a mapping.");
        // Leading decimal numbers with '.' as the point whatever the host's
        // locale (strtof would read "0.5" as 0 under a comma locale).
        if (mapped != nullptr)
            item.mDefault = item.mMapping->ToNormalized(ParseFloatLikeStrtof(XmlValue(mapped)));
        else if (norm != nullptr)
            item.mDefault = ParseFloatLikeStrtof(XmlValue(norm));
        if (const XmlAttribute* unit = FindXmlAttribute(child, "unit"))
            item.mUnit = std::string(XmlValue(unit));
        items.push_back(std::move(item));
    }
    BaseController& controller = *ioContext.mController;
    std::unique_ptr<ParamInfoModifier> modifier(
        new ParamInfoModifier(controller, std::move(items), source, destination));
    controller.RegisterParamListener(source, modifier.get());
    return modifier;
}

ParamInfoModifier::ParamInfoModifier(BaseController& inController, std::vector<ItemInfo> inItems,
                                     std::uint32_t inSource, std::uint32_t inDestination)
    : mItems(std::move(inItems)), mController(inController), mSourceId(inSource), mDestinationId(inDestination)
{
}

const std::string& ParamInfoModifier::GetKind() const
{
    static const std::string kKind = "param_info_modifier";
    return kKind;
}

void ParamInfoModifier::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t)
{
    if (inParamId != mSourceId || inValue == nullptr || mItems.empty())
        return;
    const auto count = static_cast<std::int64_t>(mController.GetDescriptorOfId(mSourceId).GetItemList().mNames.size());
    const float value = inValue->IsFloat() ? inValue->GetFloat() : 0.f;
    // A source with more items than entries keeps to the last entry.
    const auto index = std::clamp(static_cast<std::int64_t>(static_cast<float>(count - 1) * value), std::int64_t{0},
                                  static_cast<std::int64_t>(mItems.size()) - 1);
    const ItemInfo& item = mItems[static_cast<std::size_t>(index)];
    mController.SetParamTitle(mDestinationId, item.mName);
    if (item.mMapping)
    {
        mCurrentMapping = item.mMapping;
        mController.SetParamMapping(mDestinationId, *item.mMapping);
    }
    if (item.mUnit)
        mController.SetParamSecondText(mDestinationId, *item.mUnit);
    if (item.mDefault)
    {
        mController.SetParamDefaultValue(mDestinationId, *item.mDefault);
        if (item.mResetOnChange)
            mController.SetParamValue(kSourceInternal, mDestinationId, ParamValue(*item.mDefault));
    }
}

} // namespace Vorlake::WrapperLib
