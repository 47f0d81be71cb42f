/*
 * Places a component against a named reference inside the component's parent. ReadAttributes fills
 * the settings, ResolveReferences turns the container names into component pointers, and
 * InitRefPosition then computes, checks and stores the position, so they run in that order.
 * mRelativeX and mRelativeY change meaning on the way: -1 when not given, then pixels in the
 * parent, and finally fractions of the parent's size. The alignment is one integer whose low three
 * bits select the vertical rule and whose next three select the horizontal one.
 */
#include "DeclarativeUI/ReferencePosition.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
constexpr const char* kInitLocation = "Vorlake::JuceVorlakeLib::DeclarativeUI::ReferencePosition::InitRefPosition";

// The attribute under its name, else under its earlier name (with a warning).
const XmlAttribute* GetWithEarlierName(const XmlNode* inNode, const XmlNode* inStyleNode, const char* inName,
                                       const char* inEarlierName, const std::string& inComponentName,
                                       const char** outUsedName = nullptr)
{
    // The current name wins, and the earlier one is looked up, with its warning, only when the
    // current one is absent. When neither exists, outUsedName is left untouched, so the caller's
    // initial value stands.
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inStyleNode))
    {
        if (outUsedName)
            *outUsedName = inName;
        return attribute;
    }
    const XmlAttribute* earlier = XMLUtils::GetAttribute(inEarlierName, inNode, inStyleNode);
    if (earlier != nullptr)
    {
        CLog::Write("gui", kLogWarning, "Old xml parameter used for component ", inComponentName, ": replace ",
                    inEarlierName, " by ", inName);
        if (outUsedName)
            *outUsedName = inEarlierName;
    }
    return earlier;
}

int ReadRelativePadding(const XmlAttribute* inAttribute, const char* inName, const std::string& inComponentName,
                        const SShared& inShared)
{
    const double value = ArithmeticExpression::Evaluate(XmlValue(inAttribute), inShared.mDoubleConstants);
    CLog::Write("gui", kLogWarning, "Old xml parameter used for component ", inComponentName, ": replace ", inName,
                " by alignment and padding.");
    // Rounded half away from zero.
    return TruncateToInt(inName, std::round(value));
}

[[noreturn]] void BadAlignment(std::string_view inText)
{
    KYV_THROW("bad alignment syntax for reference position: \"", inText, "\"");
}

// The bits of a letter and its modifier.
std::int32_t PairBits(char inLetter, char inModifier)
{
    // T and B use values 1 to 4 and L and R multiples of 8 up to 32, so one of each can be
    // combined with a bitwise or. The values must match the cases in ComputeAlignedPosition.
    const bool outside = inModifier == 'O';
    switch (inLetter)
    {
        case 'T':
            return outside ? 1 : 2;
        case 'B':
            return outside ? 3 : 4;
        case 'L':
            return outside ? 8 : 16;
        case 'R':
            return outside ? 32 : 24;
        default:
            break;
    }
    BadAlignment(std::string{inLetter, inModifier});
}
} // namespace

void ReferencePosition::ReadAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                                       const std::string& inComponentName, const SShared& inShared)
{
    const ConstantTable& doubles = inShared.mDoubleConstants;
    if (const XmlAttribute* relX = XMLUtils::GetAttribute("custom-comp-x-rel", inNode, inStyleNode))
    {
        mPaddingX = ReadRelativePadding(relX, "custom-comp-x-rel", inComponentName, inShared);
        mAlignment = 0;
    }
    if (const XmlAttribute* x = GetWithEarlierName(inNode, inStyleNode, "rf-x", "custom-comp-x", inComponentName))
        mRelativeX = static_cast<float>(ArithmeticExpression::Evaluate(XmlValue(x), doubles));
    if (const XmlAttribute* relY = XMLUtils::GetAttribute("custom-comp-y-rel", inNode, inStyleNode))
    {
        mPaddingY = ReadRelativePadding(relY, "custom-comp-y-rel", inComponentName, inShared);
        mAlignment = 0;
    }
    if (const XmlAttribute* y = GetWithEarlierName(inNode, inStyleNode, "rf-y", "custom-comp-y", inComponentName))
        mRelativeY = static_cast<float>(ArithmeticExpression::Evaluate(XmlValue(y), doubles));

    const char* alignmentName = nullptr;
    if (GetWithEarlierName(inNode, inStyleNode, "rf-alignment", "custom-comp-placement", inComponentName,
                           &alignmentName))
    {
        mAlignment = ParseAlignment(XMLUtils::GetRequiredAttribute(inShared, alignmentName, inNode, inStyleNode));
        // Coordinates and an alignment exclude each other, but "0" parses to kNoAlignment and may
        // stand beside rf-x and rf-y.
        if (mAlignment != kNoAlignment && (mRelativeX != -1.0f || mRelativeY != -1.0f))
            KYV_THROW(inComponentName, " : ", "rf-alignment", " is not compatible with rf-{x|y}[-rel]");
        // Starts with the current name, which stays in use when neither padding attribute is
        // present. The single value read then replaces the paddings of both axes.
        const char* paddingName = "rf-padding-alignment";
        GetWithEarlierName(inNode, inStyleNode, "rf-padding-alignment", "padding-around-comp", inComponentName,
                           &paddingName);
        mPaddingX = mPaddingY = XMLUtils::GetAttributeWithMax<int>(paddingName, inNode, inStyleNode, 0, doubles);
    }
    if (const XmlAttribute* change =
            GetWithEarlierName(inNode, inStyleNode, "rf-change-comp-pos", "change-comp-pos", inComponentName))
        mChangeCompPos = GetBoolAttributeWithConstants(change, XmlName(inNode), doubles);
}

std::int32_t ReferencePosition::ParseAlignment(std::string_view inText)
{
    // "0" is not the same as zero bits: it gives 128, no alignment, while "C" gives 0, centred on
    // both axes.
    if (inText == "0")
        return kNoAlignment;
    if (inText.empty())
        BadAlignment(inText);
    std::int32_t bits = 0;
    std::size_t next = 1;
    if (inText[0] != 'C')
    {
        if (inText.size() < 2)
            BadAlignment(inText);
        bits = PairBits(inText[0], inText[1]);
        next = 2;
    }
    // A missing second unit or a C leaves the other axis at 0, which means centred: "TOC" gives 1,
    // above the reference and centred horizontally.
    if (next >= inText.size() || inText[next] == 'C')
        return bits;
    if (next + 1 >= inText.size())
        BadAlignment(inText);
    // "TOLI" gives 1 | 16 = 17, and "CTO" gives 0 | 1 = 1.
    return bits | PairBits(inText[next], inText[next + 1]);
}

void ReferencePosition::ResolveReferences(const SmartComponent& inRoot)
{
    for (const std::string& name : mContainerRefs)
    {
        // Every listed name must be found, or the whole call throws. The pointers are not owned,
        // so the components must outlive their use here.
        SmartComponent* found = inRoot.FindChild(name, true);
        if (found == nullptr)
            KYV_THROW("[SmartComponent] Mandatory child ", name, " not found");
        mReferences[name] = found;
        mReferenceName = name;
    }
}

SmartComponent* ReferencePosition::CurrentReference() const
{
    // Uses find because the method is const and must not add an entry for an unknown name.
    const auto it = mReferences.find(mReferenceName);
    return it == mReferences.end() ? nullptr : it->second;
}

void ReferencePosition::ComputeAlignedPosition(SmartComponent& ioComponent)
{
    SmartComponent* reference = CurrentReference();
    juce::Component* parent = ioComponent.getParentComponent();
    if (reference == nullptr || parent == nullptr)
        return;
    // The reference can sit anywhere in the component tree, so its corner is converted to the
    // parent's coordinates before any arithmetic.
    const juce::Point<int> origin = parent->getLocalPoint(reference, juce::Point<int>());
    const float rx = static_cast<float>(origin.x);
    const float ry = static_cast<float>(origin.y);
    const float rw = static_cast<float>(reference->getWidth());
    const float rh = static_cast<float>(reference->getHeight());
    const float w = static_cast<float>(ioComponent.getWidth());
    const float h = static_cast<float>(ioComponent.getHeight());
    const float scale = ioComponent.GetRenderScale();
    // Only the padding is scaled: a padding of 5 at render scale 2 moves the component by 10
    // pixels.
    const float px = scale * static_cast<float>(mPaddingX);
    const float py = scale * static_cast<float>(mPaddingY);

    float y = 0.0f;
    // For a reference at y 200 with height 20, a component of height 40 and a padding of 5, case 1
    // gives 200 - 40 + 5 = 165.
    switch (mAlignment & 7)
    {
        case 1:
            y = ry - h + py;
            break;
        // An inside T lines up the bottom edges, so a taller component reaches up past the
        // reference. An inside B (case 4) lines up the top edges.
        case 2:
            y = ry + rh - h + py;
            break;
        case 3:
            y = ry + rh - py;
            break;
        case 4:
            y = ry - py;
            break;
        default:
            y = ry + rh / 2 - h / 2;
            break;
    }
    float x = 0.0f;
    // The horizontal rules mirror the vertical ones: 8 and 32 put the component beside the
    // reference, 16 lines up the right edges and 24 the left ones.
    switch (mAlignment & 0x38)
    {
        case 8:
            x = rx - w + px;
            break;
        case 16:
            x = rx + rw - w + px;
            break;
        case 24:
            x = rx - px;
            break;
        case 32:
            x = rx + rw - px;
            break;
        default:
            x = rx + rw / 2 - w / 2;
            break;
    }
    const float pw = static_cast<float>(parent->getWidth());
    const float ph = static_cast<float>(parent->getHeight());
    // In a parent 300 high, a component of height 40 at y 280 is moved to 260. If it is taller
    // than its parent, the clamp cannot make it fit and InitRefPosition throws. The negated
    // comparison also turns NaN into 0.
    mRelativeY = !(y >= 0.0f) ? 0.0f : std::min(ph - h, y);
    mRelativeX = !(x >= 0.0f) ? 0.0f : std::min(pw - w, x);
}

void ReferencePosition::InitRefPosition(SmartComponent& ioComponent)
{
    SmartComponent* reference = CurrentReference();
    juce::Component* parent = ioComponent.getParentComponent();
    if (reference == nullptr || parent == nullptr)
        return;
    if (mAlignment == kNoAlignment)
    {
        // One given coordinate is enough to take this branch, but the other then stays -1 and is
        // rejected below, so both are needed.
        if (mRelativeX != -1.0f || mRelativeY != -1.0f)
            mPlaced = true;
        else
        {
            // A reference at y 200 and a height of 40 give y 160. Nothing is clamped here: a
            // reference too close to the parent's top gives a negative y and the check below
            // throws.
            const juce::Point<int> origin = parent->getLocalPoint(reference, juce::Point<int>());
            mRelativeX = static_cast<float>(origin.x);
            mRelativeY = static_cast<float>(origin.y - ioComponent.getHeight());
        }
    }
    else
        ComputeAlignedPosition(ioComponent);

    const int w = ioComponent.getWidth();
    const int h = ioComponent.getHeight();
    const int pw = parent->getWidth();
    const int ph = parent->getHeight();
    // Written as a negation so that NaN is rejected along with negative values.
    if (!(mRelativeX >= 0.0f))
        throw CException("Component not well positionned - x:" + FormatFixed(mRelativeX), kInitLocation, __LINE__);
    // Touching the parent's far edge is allowed: x 60 with width 40 fits a parent of width 100.
    if (static_cast<float>(w) + mRelativeX > static_cast<float>(pw))
        throw CException(MakeMessage("Component too large - x:", FormatFixed(mRelativeX), " w:", w, " pw:", pw,
                                     " for component ", mReferenceName),
                         kInitLocation, __LINE__);
    if (!(mRelativeY >= 0.0f))
        throw CException("Component not well positionned - y:" + FormatFixed(mRelativeY), kInitLocation, __LINE__);
    if (static_cast<float>(h) + mRelativeY > static_cast<float>(ph))
        throw CException(MakeMessage("Component too high - y:", FormatFixed(mRelativeY), " h:", h, " ph:", ph,
                                     " for component ", mReferenceName),
                         kInitLocation, __LINE__);
    // The division comes last because the checks work in pixels; x 60 in a parent 100 wide is
    // stored as 0.6. Without an alignment, the method therefore expects pixels or -1 on entry, not
    // fractions stored by an earlier call.
    mRelativeX /= static_cast<float>(pw);
    mRelativeY /= static_cast<float>(ph);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
