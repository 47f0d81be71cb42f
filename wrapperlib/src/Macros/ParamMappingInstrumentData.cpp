#include "Macros/ParamMappingInstrumentData.h"

#include "Preset/InstrumentCatalog.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::WrapperLib
{

namespace
{
namespace Catalog = JuceVorlakeLib::InstrumentCatalog;

constexpr std::size_t kMaxEnvelopeSteps = 31;

std::string Text(const XmlNode* inNode, std::string_view inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
}

bool Has(const XmlNode* inNode, std::string_view inName)
{
    return FindXmlAttribute(inNode, inName) != nullptr;
}

float FloatOr(const XmlNode* inNode, std::string_view inName, float inDefault)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr ? ParseFloatLikeStof(std::string(XmlValue(attribute))) : inDefault;
}

template <class Visit>
void ForEachChild(const XmlNode* inNode, Visit&& inVisit)
{
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            inVisit(child);
}

// A condition from a "condition" element or a "dest" carrying condition
// attributes; false when it lacks "if" or "param" or has no test (unless "if" is "1").
bool ReadCondition(const XmlNode* inElement, const MappingRange& inInherited, MappingCondition& outCondition)
{
    if (!Has(inElement, "if") || !Has(inElement, "param"))
        return false;
    MappingCondition condition;
    condition.mIfParam = Text(inElement, "if");
    condition.mParam = Text(inElement, "param");
    bool tested = false;
    for (const auto& [name, field] :
         {std::pair<std::string_view, float MappingCondition::*>{"discrete_value", &MappingCondition::mDiscreteValue},
          {"not_discrete_value", &MappingCondition::mNotDiscreteValue},
          {"value", &MappingCondition::mValue},
          {"greater_than", &MappingCondition::mGreaterThan},
          {"less_than", &MappingCondition::mLessThan}})
    {
        if (tested || !Has(inElement, name))
            continue;
        condition.*field = FloatOr(inElement, name, -1.0f);
        tested = true;
    }
    if (!tested && condition.mIfParam != "1")
        return false;
    condition.mDisplayName = Text(inElement, "display_name");
    condition.mElseParam = Text(inElement, "else_param");
    condition.mElseDisplayName = Text(inElement, "else_display_name");
    if (!Has(inElement, "else_display_name") && !condition.mElseParam.empty() && !condition.mDisplayName.empty())
        condition.mElseDisplayName = condition.mDisplayName;
    condition.mRange = inInherited;
    ParamMappingInstrumentData::ReadRange(inElement, condition.mRange);
    outCondition = std::move(condition);
    return true;
}

bool Holds(const MappingCondition& inCondition, const MappingParamProbe& inProbe)
{
    const float v = inProbe.mValue;
    int step = 0;
    if (inProbe.mItemCount > 0)
        step = std::clamp(static_cast<int>(static_cast<float>(inProbe.mItemCount) * v), 0,
                          static_cast<int>(inProbe.mItemCount) - 1);
    if (inCondition.mDiscreteValue != -1.0f)
        return static_cast<float>(step) == inCondition.mDiscreteValue;
    if (inCondition.mNotDiscreteValue != -1.0f)
        return static_cast<float>(step) != inCondition.mNotDiscreteValue;
    if (inCondition.mValue != -1.0f)
        return v == inCondition.mValue;
    if (inCondition.mGreaterThan != -1.0f)
        return v >= inCondition.mGreaterThan;
    if (inCondition.mLessThan != -1.0f)
        return v <= inCondition.mLessThan;
    return true;
}
} // namespace

void ParamMappingInstrumentData::ReadRange(const XmlNode* inElement, MappingRange& ioRange)
{
    for (const auto& [name, field] :
         {std::pair<std::string_view, std::string MappingRange::*>{"min", &MappingRange::mMin},
          {"max", &MappingRange::mMax},
          {"env_ymin", &MappingRange::mEnvYMin},
          {"env_xmid", &MappingRange::mEnvXMid},
          {"env_ymid", &MappingRange::mEnvYMid},
          {"env_ymax", &MappingRange::mEnvYMax}})
        if (Has(inElement, name))
            ioRange.*field = Text(inElement, name);
    for (std::size_t k = 1;; ++k)
    {
        const std::string name = "env_step" + std::to_string(k);
        if (!Has(inElement, name))
            break;
        if (ioRange.mEnvSteps.size() >= kMaxEnvelopeSteps)
            KYV_THROW("Does not support more than 31 steps (e.g 32 points) on envelopes - you must modify both "
                      "gui-macro.xml and macro-internal-params.xml");
        ioRange.mEnvSteps.push_back(Text(inElement, name));
    }
}

bool ParamMappingInstrumentData::LoadDefaultParams(const XmlNode* inElement,
                                                   std::vector<MappingDestination>& outDestinations,
                                                   InstrumentMappingInfo& ioInfo)
{
    outDestinations.clear();
    ioInfo.mLinks.clear();
    ioInfo.mNames.clear();
    ioInfo.mDisplay.clear();
    ioInfo.mBipolar.clear();
    bool continuousSeen = false;
    ForEachChild(inElement, [&](const XmlNode* inChild) {
        const std::string_view tag = XmlName(inChild);
        if (tag == "dest")
        {
            MappingDestination destination;
            destination.mName = GetRequiredAttribute(inChild, "name");
            if (const XmlAttribute* selectable = FindXmlAttribute(inChild, "selectable"))
                destination.mSelectable = GetBoolAttribute(selectable, XmlName(inChild));
            destination.mDisplayName = Text(inChild, "display_name");
            destination.mDisplayParamName = Text(inChild, "display_param_name");
            ReadRange(inChild, destination.mRange);
            if (!destination.mRange.mEnvSteps.empty() && continuousSeen)
                throw CException("[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping",
                                 "Vorlake::WrapperLib::ParamMappingInstrumentData::LoadDefaultParams", __LINE__);
            if (destination.mRange.mEnvSteps.empty() && !destination.mName.empty())
                continuousSeen = true;
            MappingCondition own;
            if (ReadCondition(inChild, destination.mRange, own))
                destination.mConditions.push_back(std::move(own));
            ForEachChild(inChild, [&](const XmlNode* inGrandChild) {
                const std::string_view childTag = XmlName(inGrandChild);
                MappingCondition condition;
                if (childTag == "condition" && ReadCondition(inGrandChild, destination.mRange, condition))
                    destination.mConditions.push_back(std::move(condition));
                else if (childTag == "layout")
                    destination.mLayout.emplace_back(GetRequiredAttribute(inGrandChild, "name"),
                                                     GetRequiredAttribute(inGrandChild, "param"));
            });
            outDestinations.push_back(std::move(destination));
        }
        else if (tag == "link")
        {
            if (!Has(inChild, "name") || !Has(inChild, "linked_param") || !Has(inChild, "linked_value"))
                return;
            ParamLink link;
            link.mName = Text(inChild, "name");
            link.mLinkedParam = Text(inChild, "linked_param");
            link.mLinkedValue = FloatOr(inChild, "linked_value", 1.0f);
            link.mLinkedIfValue = FloatOr(inChild, "linked_if_value", -1.0f);
            if (Has(inChild, "linked_param2") && Has(inChild, "linked_value2"))
            {
                link.mLinkedParam2 = Text(inChild, "linked_param2");
                link.mLinkedValue2 = FloatOr(inChild, "linked_value2", 1.0f);
            }
            link.mLinkedIfValue2 = FloatOr(inChild, "linked_if_value2", -1.0f);
            ioInfo.mLinks.push_back(std::move(link));
        }
        else if (tag == "names")
        {
            if (Has(inChild, "name") && Has(inChild, "display_param_name"))
                ioInfo.mNames.emplace_back(Text(inChild, "name"), Text(inChild, "display_param_name"));
        }
        else if (tag == "display")
        {
            if (!Has(inChild, "param") || !Has(inChild, "display_name"))
                return;
            ParamDisplayName display;
            display.mParam = Text(inChild, "param");
            display.mDisplayName = Text(inChild, "display_name");
            display.mCondParam = Text(inChild, "cond_param");
            display.mCondDiscreteValue =
                Has(inChild, "cond_discrete_value") ? ParseIntLikeStoi(Text(inChild, "cond_discrete_value")) : 0;
            ioInfo.mDisplay.push_back(std::move(display));
        }
        else if (tag == "bipolar")
        {
            if (Has(inChild, "name"))
                ioInfo.mBipolar.push_back(Text(inChild, "name"));
        }
    });
    return !outDestinations.empty();
}

std::uint32_t ParamMappingInstrumentData::GetInstrumentIndex(const XmlNode* inElement)
{
    const std::string name = GetRequiredAttribute(inElement, "name");
    std::uint32_t index = Catalog::GetIndexFromName(name);
    if (index == 0)
        index = Catalog::GetIndexFromFullName(name);
    if (index != 0 && index < kCatalogueSize)
        return index;
    CLog::Write("parameters", kLogError, "[XML] Mapping : bad instrument name found : ", name);
    return 0;
}

bool ParamMappingInstrumentData::LoadInstruments(const XmlNode* inParam, std::vector<MappingPage>& ioPages,
                                                 std::vector<std::vector<DefaultMappingMacro>>& ioMacros,
                                                 std::vector<InstrumentMappingInfo>& ioInfos)
{
    ioPages.resize(kCatalogueSize);
    for (const XmlNode* child = inParam->first_node("instrument"); child != nullptr;
         child = child->next_sibling("instrument"))
    {
        const std::uint32_t index = GetInstrumentIndex(child);
        if (index == 0)
            return false;
        if (!LoadDefaultParams(child, ioPages[index], ioInfos[index]))
        {
            if (index == 60)
                return true;
            CLog::Write("parameters", kLogError, "[XML] Mapping : instrument ", Catalog::GetName(index), " not found.");
            return false;
        }
        if (const XmlNode* macros = child->first_node("defaultmappingmacro"))
        {
            std::vector<InstrumentMappingInfo> discarded(kCatalogueSize);
            LoadDefaultMappingMacros(macros, ioMacros, discarded, index);
        }
    }
    return true;
}

bool ParamMappingInstrumentData::LoadDefaultMappingMacros(const XmlNode* inElement,
                                                          std::vector<std::vector<DefaultMappingMacro>>& ioMacros,
                                                          std::vector<InstrumentMappingInfo>& ioInfos,
                                                          std::uint32_t inIndex)
{
    if (inIndex >= ioMacros.size())
        return false;
    ioMacros[inIndex].clear();
    if (inElement == nullptr)
        return true;
    for (const XmlNode* child = inElement->first_node("macro"); child != nullptr; child = child->next_sibling("macro"))
    {
        DefaultMappingMacro macro;
        macro.mName = Text(child, "name");
        macro.mDisplayParamName = Text(child, "display_param_name");
        LoadDefaultParams(child, macro.mDestinations, ioInfos[inIndex]);
        ioMacros[inIndex].push_back(std::move(macro));
    }
    return true;
}

ResolvedMapping ResolveMappingDestination(const MappingDestination& inDestination, const MappingParamLookup& inLookup,
                                          std::int32_t inSlot)
{
    ResolvedMapping result{inDestination.mName, inDestination.mRange};
    for (const MappingCondition& condition : inDestination.mConditions)
    {
        if (condition.mIfParam == "1")
            return {condition.mParam, condition.mRange};
        const MappingParamProbe probe = inLookup(condition.mIfParam);
        if (!probe.mFound)
        {
            CLog::Write("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", condition.mIfParam,
                        "' in slot ", inSlot);
            return result;
        }
        if (Holds(condition, probe))
            return {condition.mParam, condition.mRange};
        if (!condition.mElseParam.empty())
            return {condition.mElseParam, condition.mRange};
    }
    return result;
}

} // namespace Vorlake::WrapperLib
