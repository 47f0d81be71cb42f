#include "Macros/ParamMappingInstrumentData.h"

#include "Preset/InstrumentCatalog.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>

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

// "IDX" replaced by the index of a container-level loop, whatever its value.
std::string WithLoopIndex(std::string inText, std::int32_t inIdx)
{
    ReplaceAllInPlace(inText, "IDX", std::to_string(inIdx));
    return inText;
}

// The parameter names of a condition inside a "for": "IDX2" first, then "IDX"
// (an index of -1 replaces nothing).
std::string Substituted(std::string inText, std::int32_t inIdx, std::int32_t inIdx2)
{
    if (inIdx == -1)
        return inText;
    if (inIdx2 != -1)
        ReplaceAllInPlace(inText, "IDX2", std::to_string(inIdx2));
    return WithLoopIndex(std::move(inText), inIdx);
}

int StepIndex(const MappingParamProbe& inProbe)
{
    return ItemOfNormalised(static_cast<int>(inProbe.mItemCount), inProbe.mValue);
}

enum class Test
{
    Step,
    NotStep,
    Equal,
    NotEqual,
    AtLeast,
    AtMost
};

// The first test whose value is set (not -1) decides; none set: true.
bool FirstSetTest(const MappingParamProbe& inProbe, std::initializer_list<std::pair<float, Test>> inTests)
{
    const float value = inProbe.mValue;
    const auto step = static_cast<float>(StepIndex(inProbe));
    for (const auto& [x, test] : inTests)
    {
        if (x == -1.0f)
            continue;
        switch (test)
        {
            case Test::Step:
                return step == x;
            case Test::NotStep:
                return step != x;
            case Test::Equal:
                return value == x;
            case Test::NotEqual:
                return value != x;
            case Test::AtLeast:
                return value >= x;
            case Test::AtMost:
                return value <= x;
        }
    }
    return true;
}

bool Holds(const MappingCondition& inCondition, const MappingParamProbe& inProbe)
{
    if (inCondition.mSampleActive)
        return inProbe.mSampleActive;
    return FirstSetTest(inProbe, {{inCondition.mDiscreteValue, Test::Step},
                                  {inCondition.mNotDiscreteValue, Test::NotStep},
                                  {inCondition.mValue, Test::Equal},
                                  {inCondition.mGreaterThan, Test::AtLeast},
                                  {inCondition.mLessThan, Test::AtMost}});
}

// The second test of a condition, on the "and_if" parameter.
bool HoldsToo(const MappingCondition& inCondition, const MappingParamProbe& inProbe)
{
    return FirstSetTest(inProbe, {{inCondition.mAndGreaterThan, Test::AtLeast},
                                  {inCondition.mAndLessThan, Test::AtMost},
                                  {inCondition.mAndDiscreteValue, Test::Step},
                                  {inCondition.mAndNotDiscreteValue, Test::NotStep},
                                  {inCondition.mAndValue, Test::Equal},
                                  {inCondition.mAndNotValue, Test::NotEqual}});
}

// The third test, on the "and2_if" parameter.
bool HoldsAsWell(const MappingCondition& inCondition, const MappingParamProbe& inProbe)
{
    return FirstSetTest(inProbe, {{inCondition.mAnd2DiscreteValue, Test::Step},
                                  {inCondition.mAnd2NotDiscreteValue, Test::NotStep},
                                  {inCondition.mAnd2Value, Test::Equal},
                                  {inCondition.mAnd2NotValue, Test::NotEqual}});
}

constexpr const char* kBadFor = "[XML] Mapping : For Node bad formed (from and to are mandatory)";

// The bounds of a container-level "for" (display and bipolar repetitions); none
// (logged) when one is missing.
std::optional<std::pair<int, int>> ContainerLoop(const XmlNode* inFor)
{
    if (!Has(inFor, "from") || !Has(inFor, "to"))
    {
        CLog::Write("parameters", kLogError, kBadFor);
        return std::nullopt;
    }
    return std::pair{ParseIntLikeStoi(Text(inFor, "from")), ParseIntLikeStoi(Text(inFor, "to"))};
}

// A display entry; inside a container loop (an index given) it needs its
// condition, and "IDX" takes the index in its parameter names.
std::optional<ParamDisplayName> ReadDisplay(const XmlNode* inElement, std::optional<int> inLoopIdx)
{
    if (!Has(inElement, "param") || !Has(inElement, "display_name"))
        return std::nullopt;
    if (inLoopIdx && (!Has(inElement, "cond_param") || !Has(inElement, "cond_discrete_value")))
        return std::nullopt;
    const auto named = [&](std::string inText) {
        return inLoopIdx ? WithLoopIndex(std::move(inText), *inLoopIdx) : inText;
    };
    ParamDisplayName display;
    display.mParam = named(Text(inElement, "param"));
    display.mDisplayName = Text(inElement, "display_name");
    display.mCondParam = named(Text(inElement, "cond_param"));
    display.mCondDiscreteValue =
        Has(inElement, "cond_discrete_value") ? ParseIntLikeStoi(Text(inElement, "cond_discrete_value")) : 0;
    return display;
}

MappingDestination ReadDestination(const XmlNode* inElement)
{
    MappingDestination destination;
    destination.mName = GetRequiredAttribute(inElement, "name");
    if (const XmlAttribute* selectable = FindXmlAttribute(inElement, "selectable"))
        destination.mSelectable = GetBoolAttribute(selectable, XmlName(inElement));
    destination.mDisplayName = Text(inElement, "display_name");
    destination.mDisplayParamName = Text(inElement, "display_param_name");
    ParamMappingInstrumentData::ReadRange(inElement, destination.mRange);
    // The element itself may carry a condition, on its own range.
    MappingCondition own;
    if (ParamMappingInstrumentData::ReadCondition(inElement, own))
        destination.mConditions.push_back(std::move(own));
    ForEachChild(inElement, [&](const XmlNode* inChild) {
        const std::string_view tag = XmlName(inChild);
        if (tag == "condition")
        {
            MappingCondition condition;
            condition.mRange = destination.mRange;
            if (ParamMappingInstrumentData::ReadCondition(inChild, condition))
                destination.mConditions.push_back(std::move(condition));
        }
        else if (tag == "for")
        {
            if (!Has(inChild, "from") || !Has(inChild, "to"))
                KYV_THROW(kBadFor);
            const int from = ParseIntLikeStoi(Text(inChild, "from"));
            const int to = ParseIntLikeStoi(Text(inChild, "to"));
            for (int idx = from; idx <= to; ++idx)
            {
                std::int32_t idx2 = -1;
                if (Has(inChild, "idx2"))
                {
                    const std::map<std::string, double> constants{{"IDX", static_cast<double>(idx)}};
                    idx2 = static_cast<std::int32_t>(
                        std::trunc(ArithmeticExpression::Evaluate(Text(inChild, "idx2"), constants)));
                }
                for (const XmlNode* c = inChild->first_node("condition"); c != nullptr;
                     c = c->next_sibling("condition"))
                {
                    MappingCondition condition;
                    condition.mRange = destination.mRange;
                    if (ParamMappingInstrumentData::ReadCondition(c, condition, idx, idx2))
                        destination.mConditions.push_back(std::move(condition));
                }
            }
        }
    });
    for (const XmlNode* layout = inElement->first_node("layout"); layout != nullptr;
         layout = layout->next_sibling("layout"))
        destination.mLayout.emplace_back(GetRequiredAttribute(layout, "name"), GetRequiredAttribute(layout, "param"));
    return destination;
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

bool ParamMappingInstrumentData::ReadCondition(const XmlNode* inElement, MappingCondition& ioCondition,
                                               std::int32_t inIdx, std::int32_t inIdx2)
{
    if (!Has(inElement, "if") || !Has(inElement, "param"))
        return false;
    MappingCondition& c = ioCondition;
    c.mIfParam = Substituted(Text(inElement, "if"), inIdx, inIdx2);
    c.mParam = Substituted(Text(inElement, "param"), inIdx, inIdx2);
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
        c.*field = FloatOr(inElement, name, -1.0f);
        tested = true;
    }
    if (!tested && Has(inElement, "sample_active"))
    {
        c.mSampleActive = true;
        tested = true;
    }
    if (!tested && c.mIfParam != "1")
        return false;
    c.mDisplayName = Text(inElement, "display_name");
    if (Has(inElement, "and_if"))
    {
        c.mAndIf = Substituted(Text(inElement, "and_if"), inIdx, inIdx2);
        c.mAndDiscreteValue = FloatOr(inElement, "and_discrete_value", -1.0f);
        c.mAndNotDiscreteValue = FloatOr(inElement, "and_not_discrete_value", -1.0f);
        c.mAndValue = FloatOr(inElement, "and_value", -1.0f);
        c.mAndNotValue = FloatOr(inElement, "and_not_value", -1.0f);
        c.mAndGreaterThan = FloatOr(inElement, "and_greater_than", -1.0f);
        c.mAndLessThan = FloatOr(inElement, "and_less_than", -1.0f);
        if (Has(inElement, "and2_if"))
        {
            c.mAnd2If = Substituted(Text(inElement, "and2_if"), inIdx, inIdx2);
            c.mAnd2DiscreteValue = FloatOr(inElement, "and2_discrete_value", -1.0f);
            c.mAnd2NotDiscreteValue = FloatOr(inElement, "and2_not_discrete_value", -1.0f);
            c.mAnd2Value = FloatOr(inElement, "and2_value", -1.0f);
            c.mAnd2NotValue = FloatOr(inElement, "and2_not_value", -1.0f);
        }
    }
    c.mElseParam = Substituted(Text(inElement, "else_param"), inIdx, inIdx2);
    c.mElseDisplayName = Text(inElement, "else_display_name");
    if (!Has(inElement, "else_display_name") && !c.mElseParam.empty() && !c.mDisplayName.empty())
        c.mElseDisplayName = c.mDisplayName;
    ReadRange(inElement, c.mRange);
    return true;
}

bool ParamMappingInstrumentData::LoadDefaultParams(const XmlNode* inElement,
                                                   std::vector<MappingDestination>& outDestinations,
                                                   InstrumentMappingInfo& ioInfo)
{
    outDestinations.clear();
    for (const XmlNode* dest = inElement->first_node("dest"); dest != nullptr; dest = dest->next_sibling("dest"))
        outDestinations.push_back(ReadDestination(dest));
    bool continuousSeen = false;
    for (const MappingDestination& destination : outDestinations)
    {
        if (!destination.mRange.mEnvSteps.empty() && continuousSeen)
            throw CException("[Mapping] Cannot define a discrete parameter after a continuous parameter on mapping",
                             "Vorlake::WrapperLib::ParamMappingInstrumentData::LoadDefaultParams", __LINE__);
        if (destination.mRange.mEnvSteps.empty() && !destination.mName.empty())
            continuousSeen = true;
    }

    ioInfo.mLinks.clear();
    for (const XmlNode* child = inElement->first_node("link"); child != nullptr; child = child->next_sibling("link"))
    {
        if (!Has(child, "name") || !Has(child, "linked_param") || !Has(child, "linked_value"))
            continue;
        ParamLink link;
        link.mName = Text(child, "name");
        link.mLinkedParam = Text(child, "linked_param");
        link.mLinkedValue = FloatOr(child, "linked_value", 1.0f);
        link.mLinkedIfValue = FloatOr(child, "linked_if_value", -1.0f);
        if (Has(child, "linked_param2") && Has(child, "linked_value2"))
        {
            link.mLinkedParam2 = Text(child, "linked_param2");
            link.mLinkedValue2 = FloatOr(child, "linked_value2", 1.0f);
        }
        link.mLinkedIfValue2 = FloatOr(child, "linked_if_value2", -1.0f);
        ioInfo.mLinks.push_back(std::move(link));
    }

    ioInfo.mNames.clear();
    for (const XmlNode* child = inElement->first_node("names"); child != nullptr; child = child->next_sibling("names"))
        if (Has(child, "name") && Has(child, "display_param_name"))
            ioInfo.mNames.emplace_back(Text(child, "name"), Text(child, "display_param_name"));

    ioInfo.mDisplay.clear();
    for (const XmlNode* child = inElement->first_node("display"); child != nullptr;
         child = child->next_sibling("display"))
        if (auto display = ReadDisplay(child, std::nullopt))
            ioInfo.mDisplay.push_back(std::move(*display));
    std::vector<std::pair<const XmlNode*, std::pair<int, int>>> loops;
    for (const XmlNode* loop = inElement->first_node("for"); loop != nullptr; loop = loop->next_sibling("for"))
        if (const auto bounds = ContainerLoop(loop))
            loops.emplace_back(loop, *bounds);
    for (const auto& [loop, bounds] : loops)
        for (int idx = bounds.first; idx <= bounds.second; ++idx)
            for (const XmlNode* child = loop->first_node("display"); child != nullptr;
                 child = child->next_sibling("display"))
                if (auto display = ReadDisplay(child, idx))
                    ioInfo.mDisplay.push_back(std::move(*display));
    // What the destinations name themselves.
    for (const MappingDestination& destination : outDestinations)
    {
        for (const MappingCondition& condition : destination.mConditions)
        {
            if (!condition.mParam.empty() && !condition.mDisplayName.empty())
                ioInfo.mDisplay.push_back({condition.mParam, condition.mDisplayName, {}, -1});
            if (!condition.mElseParam.empty() && !condition.mElseDisplayName.empty())
                ioInfo.mDisplay.push_back({condition.mElseParam, condition.mElseDisplayName, {}, -1});
        }
        if (!destination.mDisplayName.empty())
            ioInfo.mDisplay.push_back({destination.mName, destination.mDisplayName, {}, -1});
        if (!destination.mDisplayParamName.empty())
            ioInfo.mNames.emplace_back(destination.mName, destination.mDisplayParamName);
    }

    ioInfo.mBipolar.clear();
    for (const XmlNode* child = inElement->first_node("bipolar"); child != nullptr;
         child = child->next_sibling("bipolar"))
        if (Has(child, "name"))
            ioInfo.mBipolar.push_back(Text(child, "name"));
    for (const auto& [loop, bounds] : loops)
        for (int idx = bounds.first; idx <= bounds.second; ++idx)
            for (const XmlNode* child = loop->first_node("bipolar"); child != nullptr;
                 child = child->next_sibling("bipolar"))
                if (Has(child, "name"))
                    ioInfo.mBipolar.push_back(WithLoopIndex(Text(child, "name"), idx));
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
    // An index past the list has no macros to hold: nothing is read (a write
    // there would run past the list), and the read is no failure.
    if (inIndex >= ioMacros.size())
        return true;
    ioMacros[inIndex].clear();
    if (inElement == nullptr)
        return true;
    for (const XmlNode* child = inElement->first_node("macro"); child != nullptr; child = child->next_sibling("macro"))
    {
        // Appended first: a macro whose destinations fail to read stays in
        // the list with those read up to the failure.
        DefaultMappingMacro& macro = ioMacros[inIndex].emplace_back();
        macro.mName = Text(child, "name");
        macro.mDisplayParamName = Text(child, "display_param_name");
        LoadDefaultParams(child, macro.mDestinations, ioInfos[inIndex]);
    }
    return true;
}

ResolvedMapping ResolveMappingDestination(const MappingDestination& inDestination, const MappingParamLookup& inLookup,
                                          std::int32_t inSlot)
{
    ResolvedMapping result{inDestination.mName, inDestination.mRange};
    auto lookup = [&](const std::string& inName) {
        MappingParamProbe probe = inLookup(inName);
        if (!probe.mFound)
            CLog::Write("parameters", kLogError, "ParamMappingMgr: Can't find parameter '", inName, "' in slot ",
                        inSlot);
        return probe;
    };
    for (const MappingCondition& condition : inDestination.mConditions)
    {
        if (condition.mIfParam == "1")
            return {condition.mParam, condition.mRange};
        const MappingParamProbe probe = lookup(condition.mIfParam);
        if (!probe.mFound)
            return result;
        bool holds = Holds(condition, probe);
        if (!condition.mAndIf.empty())
            if (const MappingParamProbe second = lookup(condition.mAndIf); second.mFound)
            {
                holds = holds && HoldsToo(condition, second);
                if (!condition.mAnd2If.empty())
                    if (const MappingParamProbe third = lookup(condition.mAnd2If); third.mFound)
                        holds = holds && HoldsAsWell(condition, third);
            }
        if (holds)
            return {condition.mParam, condition.mRange};
        if (!condition.mElseParam.empty())
            return {condition.mElseParam, condition.mRange};
    }
    return result;
}

} // namespace Vorlake::WrapperLib
