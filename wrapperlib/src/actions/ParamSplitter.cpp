/*
 * Turns an item change of a discrete source parameter into a write of one destination parameter,
 * and for merge cases turns a destination change back into a source item. Create parses the cases
 * and registers the object as listener on the source and on merge destinations. A notification for
 * the source goes to Split, where the first matching case computes the value, and one for a
 * destination goes to Merge, which rebuilds the index from the case's pattern. Both directions
 * write under mListenerId, which ParamChangedNotification ignores, so a write does not bounce back
 * into the opposite direction.
 */
#include "actions/ParamSplitter.h"

#include "DeclarativeUI/XMLUtils.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlReader.h"
#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::WrapperLib
{
namespace
{

// A required attribute's text with the file's constants substituted.
std::string ActionText(const XmlNode* inElement, const char* inName, const ActionBuildContext& inContext)
{
    return inContext.ExpandText(GetRequiredAttribute(inElement, inName));
}

// A case whose whole value text equals this, after constants are substituted, flips its
// destination and never reaches the expression evaluator.
const std::string kInverse = "INV";

} // namespace

// With pattern "1aa0", a covers bits [1, 3), so index 12 (binary 1100) gives (12 >> 1) & 3 = 2
// under the name "_a_".
std::map<std::string, double> ParamSplitter::BitPattern::VariablesOf(std::uint32_t inIndex) const
{
    std::map<std::string, double> variables;
    for (const auto& [name, range] : mVariables)
    {
        const int width = range.second - range.first;
        // The 64-bit one matters for a group of 32 bits: shifting a 32-bit one by its full width
        // would be undefined.
        const std::uint64_t bits = (static_cast<std::uint64_t>(inIndex) >> range.first) & ((1ull << width) - 1);
        variables[std::string("_") + name + "_"] = static_cast<double>(bits);
    }
    return variables;
}

// The leftmost character is the highest bit. '0' and '1' are fixed bits, '?' accepts both, and any
// other character names a bit group. "1aa0" gives mask 9, value 8 and a = [1, 3), so it matches
// indexes 8, 10, 12 and 14. An empty text has mask 0 and matches every index.
ParamSplitter::BitPattern ParamSplitter::ParseBitPattern(const std::string& inText)
{
    // The mask and the value are 32-bit words, so a longer pattern could not be stored.
    if (inText.size() > 32)
        KYV_THROW("[param_splitter] bit_pattern is too long: ", inText);
    BitPattern pattern;
    int bit = static_cast<int>(inText.size());
    for (const char c : inText)
    {
        --bit;
        if (c == '0' || c == '1')
        {
            pattern.mMask |= 1u << bit;
            if (c == '1')
                pattern.mValue |= 1u << bit;
        }
        else if (c != '?')
        {
            // Bits are visited downwards, so a group starts at its highest bit and grows by
            // lowering its low end. A repeat is accepted only directly below the previous one:
            // "aa0" is fine, "a0a" throws.
            const auto found = pattern.mVariables.find(c);
            if (found == pattern.mVariables.end())
                pattern.mVariables[c] = {bit, bit + 1};
            else if (found->second.first == bit + 1)
                found->second.first = bit;
            else
                KYV_THROW("[param_splitter] pattern for variable ", std::string(1, c), " is not continguous: ", inText);
        }
    }
    return pattern;
}

// Throws on a source that is missing or not discrete and on a malformed case, so a splitter that
// is returned has a valid source and well-formed patterns.
std::unique_ptr<ParamSplitter> ParamSplitter::Create(const XmlNode* inElement, ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    const std::string sourceName = ActionText(inElement, "param", ioContext);
    // Without a resolver each name counts as unresolved (-1), which for the source ends in the
    // throw below.
    const std::int64_t source = ioContext.mResolveParamId ? ioContext.mResolveParamId(sourceName) : -1;
    if (source < 0)
        KYV_THROW("[param_splitter] source param not found");
    const ParamDescriptor& sourceDescriptor = controller.GetDescriptorOfId(static_cast<std::uint32_t>(source));
    if (!sourceDescriptor.mIsList)
        KYV_THROW("[param_splitter] source param must be discrete: ", sourceDescriptor.mName);

    std::vector<SplitCase> cases;
    // Children a template or a <for> generates count as written ones.
    ioContext.ForEachExpandedChild(inElement, {}, [&](const XmlNode& inChild) {
        if (inChild.type() != rapidxml::node_element)
            return;
        const std::string name(XmlName(&inChild));
        if (name != "case")
            KYV_THROW("[param_splitter] unknown node '", name, "'");
        SplitCase entry;
        const std::string patternText = ActionText(&inChild, "bit_pattern", ioContext);
        const std::string destination = ActionText(&inChild, "param", ioContext);
        entry.mExpression = ActionText(&inChild, "value", ioContext);
        // "merge" may also come from the case's style node.
        if (const XmlAttribute* merge = JuceVorlakeLib::DeclarativeUI::XMLUtils::GetAttribute(
                "merge", &inChild, ioContext.mShared.GetStyleNode(inChild)))
            entry.mMerge = GetBoolAttributeWithConstants(merge, XmlName(&inChild), ioContext.mNumberConstants);
        entry.mDestinationId = ioContext.mResolveParamId ? ioContext.mResolveParamId(destination) : -1;
        entry.mPattern = ParseBitPattern(patternText);

        if (entry.mMerge)
        {
            // Folding back puts one item number into one bit group, so the pattern must have
            // exactly one. This also makes the begin() below valid.
            if (entry.mPattern.mVariables.size() != 1)
                KYV_THROW("Only 1 variable is allowed when using the `merge` attribute ");
            const BaseParameter* target =
                entry.mDestinationId >= 0 ? controller.FindParamInSlot(static_cast<std::uint32_t>(entry.mDestinationId))
                                          : nullptr;
            if (target == nullptr || !target->IsList())
                KYV_THROW("Parameter declared with attribute `merge` are required to be discrete: `", destination, "`");
            const auto& range = entry.mPattern.mVariables.begin()->second;
            // Each item of the destination needs its own bit value: a two-bit group takes at most
            // 4 items, and a fifth would be cut off when merged.
            if (target->GetNbItems() > (1ull << (range.second - range.first)))
                KYV_THROW("The value does not fit in the bit pattern");
        }
        cases.push_back(std::move(entry));
    });

    std::unique_ptr<ParamSplitter> splitter(
        new ParamSplitter(controller, static_cast<std::uint32_t>(source), std::move(cases)));
    // The id is taken before registering, so that the first notification can already be compared
    // with it.
    splitter->mListenerId = controller.TakeEditSourceId();
    controller.RegisterParamListener(splitter->mSourceParam, splitter.get());
    // Only merge cases have to hear about their destination; the others are written and never read
    // back.
    for (const SplitCase& entry : splitter->mCases)
        if (entry.mMerge)
            controller.RegisterParamListener(static_cast<std::uint32_t>(entry.mDestinationId), splitter.get());
    return splitter;
}

ParamSplitter::ParamSplitter(BaseController& inController, std::uint32_t inSourceParam, std::vector<SplitCase> inCases)
    : mSourceParam(inSourceParam), mCases(std::move(inCases)), mController(inController)
{
}

const std::string& ParamSplitter::GetKind() const
{
    static const std::string kKind = "param_splitter";
    return kKind;
}

// A parameter that is not found counts as having no items.
std::size_t ParamSplitter::ItemCount(std::uint32_t inParamId) const
{
    const BaseParameter* param = mController.FindParamInSlot(inParamId);
    return param != nullptr ? param->GetNbItems() : 0;
}

// Cases are tried in the order they were written and the first match wins, so a specific pattern
// must stand before a more general one. An index that no case matches writes nothing.
void ParamSplitter::Split(float inValue)
{
    const auto index =
        static_cast<std::uint32_t>(ItemOfNormalised(ItemCount(mSourceParam), static_cast<double>(inValue)));
    const auto found = std::find_if(mCases.begin(), mCases.end(),
                                    [index](const SplitCase& inCase) { return inCase.mPattern.Matches(index); });
    if (found == mCases.end())
        return;
    const auto destination = static_cast<std::uint32_t>(found->mDestinationId);
    float result = 0.f;
    // The inverse depends on the destination's current value and not on the index: 0.25 becomes
    // 0.75.
    if (found->mExpression == kInverse)
        result = 1.f - mController.GetParamValueById(destination);
    else
    {
        double value = 0.0;
        try
        {
            value = ArithmeticExpression::Evaluate(found->mExpression, found->mPattern.VariablesOf(index));
        }
        catch (const std::exception& error)
        {
            // An expression that fails here (text left over, an unknown
            // variable) would otherwise leave the notification and the
            // parameter change that made it, and a host's or a preset load's
            // change would stop half-way through its listeners: the case is
            // skipped and the error logged instead.
            CLog::Write("description", kLogError, "[param_splitter] cannot evaluate '", found->mExpression,
                        "': ", error.what());
            return;
        }
        // For a list destination the expression yields an item number, for any other the
        // normalised value itself.
        result = static_cast<float>(value);
        if (found->mDestinationId >= 0)
            if (const BaseParameter* target = mController.FindParamInSlot(destination); target && target->IsList())
            {
                const std::size_t count = target->GetNbItems();
                // Fractions are dropped before scaling: 2.7 on a list of 4 items becomes item 2,
                // or 2 / 3 = 0.667. A list of one item or none has no span to divide by and gets
                // 0.
                result = count > 1 ? static_cast<float>(std::trunc(result) / static_cast<double>(count - 1)) : 0.f;
            }
    }
    // NaN needs its own test because std::clamp would return it unchanged; infinities and values
    // outside the range end at 0 or 1.
    result = std::isnan(result) ? 0.f : std::clamp(result, 0.f, 1.f);
    mController.SetParamValue(mListenerId, destination, ParamValue(result));
}

// Runs Split backwards: the destination's item number is placed in the case's bit group and the
// resulting index is written to the source.
void ParamSplitter::Merge(std::uint32_t inParamId, float inValue)
{
    const auto found = std::find_if(mCases.begin(), mCases.end(), [inParamId](const SplitCase& inCase) {
        return inCase.mDestinationId == static_cast<std::int64_t>(inParamId);
    });
    if (found == mCases.end())
        return;
    const auto field = static_cast<std::uint32_t>(ItemOfNormalised(ItemCount(inParamId), static_cast<double>(inValue)));
    // Starting from the fixed bits makes the new index match the pattern again; '?' positions come
    // out as 0.
    std::uint32_t bits = found->mPattern.mValue;
    for (const auto& [name, range] : found->mPattern.mVariables)
    {
        const int width = range.second - range.first;
        const std::uint32_t mask = static_cast<std::uint32_t>(((1ull << width) - 1) << range.first);
        // With "1aa0" and item 2, the start value is 8 and the mask 6, so the result is 8 | (2 <<
        // 1) = 12, the index from which Split reads 2 again.
        bits = (bits & ~mask) | ((field << range.first) & mask);
    }
    const std::size_t count = ItemCount(mSourceParam);
    const float value = NormalisedOfItem(bits, count);
    // The flag covers what the id alone can't: notifications with another source that reach this
    // object while the write is still running.
    mWritingBack = true;
    mController.SetParamValue(mListenerId, mSourceParam, ParamValue(value));
    mWritingBack = false;
}

void ParamSplitter::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource)
{
    // Source 6 is ignored in both directions, as are this object's own writes.
    if (inSource == mListenerId || inSource == 6 || mWritingBack || inValue == nullptr)
        return;
    // A value of another kind than float is handled as 0.
    const float value = inValue->GetKind() == ParamValue::kFloat ? inValue->GetFloat() : 0.f;
    // Sources 4 and 5 still split the source parameter but never merge, so under them a
    // destination change leaves the source as it is.
    if (inParamId == mSourceParam)
        Split(value);
    else if (inSource != 4 && inSource != 5)
        Merge(inParamId, value);
}

} // namespace Vorlake::WrapperLib
