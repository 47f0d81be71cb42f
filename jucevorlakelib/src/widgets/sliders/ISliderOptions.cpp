// The common slider options: read from a slider node, and the slider's
// attribute table.
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <cfloat>
#include <sstream>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using SliderReading::Reader;

namespace
{
// The words match exactly, case included, so "Click" throws. The node reader and the
// "drag-release-pos" row of the attribute table both come here and so accept the same four words.
// The node name serves only the error message.
int ParseDragReleasePos(const std::string& inText, std::string_view inNodeName)
{
    if (inText == "click")
        return ISliderAttribute::kReleaseClick;
    if (inText == "middle")
        return ISliderAttribute::kReleaseMiddle;
    if (inText == "value")
        return ISliderAttribute::kReleaseValue;
    if (inText == "clip-to-bounds")
        return ISliderAttribute::kReleaseClipToBounds;
    KYV_THROW(inNodeName, ": unknown drag-release-pos : '", inText, "'");
}

// "1" and "0" are other spellings of "all" and "none". GetSliderAttribute passes "1" for a node
// without the attribute, so snapping is on unless it is turned off.
int ParseSnapMode(const std::string& inText)
{
    if (inText == "1" || inText == "all")
        return ISliderAttribute::kSnapAll;
    if (inText == "0" || inText == "none")
        return ISliderAttribute::kSnapNone;
    if (inText == "main")
        return ISliderAttribute::kSnapMain;
    if (inText == "features")
        return ISliderAttribute::kSnapFeatures;
    KYV_THROW("Unknown value for snap-to-precision: ", inText);
}

// A decimal number of an attribute, read without the process locale.
float ReadDecimal(const Reader& inReader, std::string_view inName)
{
    const std::string text = inReader.Text(inName, {});
    // Text after the number is ignored: "12px" reads as 12. Text that does not begin with a number
    // throws below.
    const std::optional<float> value = PotardMapper::ReadLeadingFloat(text);
    if (!value)
        KYV_THROW("Attribute ", inName, " is not a number: '", text, "'");
    return *value;
}
} // namespace

// Most reads pass the field's present value as the fallback, so an absent attribute keeps what the
// caller put there. The sensitivities, the snap mode and mHasCustomPrecision do not: they are set
// anew on each call. A throw part way leaves the fields read so far changed.
void ISlider::GetSliderAttribute(const XmlNode& inNode, SShared& ioShared, ISliderAttribute& outOptions)
{
    const Reader r(inNode, ioShared);
    const std::string nodeName(XmlName(&inNode));
    if (r.Has("horizontal"))
        outOptions.mOrientation = r.Bool("horizontal", false) ? 1 : 0;
    outOptions.mReverse = r.Bool("reverse", outOptions.mReverse);
    outOptions.mFineTune = r.Bool("fine-tune", outOptions.mFineTune);
    outOptions.mFollowMouse = r.Bool("follow-mouse", outOptions.mFollowMouse);
    // The fallback is a fixed number, not the field, so a sensitivity set by the caller beforehand
    // is replaced.
    outOptions.mSensitivity = r.Float("sensitivity", 0.004f);
    // Has to follow the line above, since the fallback is a sixteenth of the sensitivity just
    // read: 0.004 gives 0.00025, and 0.016 gives 0.001.
    outOptions.mFineSensitivity = r.Float("fine-sensitivity", outOptions.mSensitivity * 0.0625f);
    outOptions.mDiscreteAutoSensitivity = r.Bool("discrete-auto-sensitivity", outOptions.mDiscreteAutoSensitivity);
    outOptions.mValueWrap = r.Bool("value-wrap", outOptions.mValueWrap);
    outOptions.mWheelNbItemsOffset = r.Int("wheel-nb-items-offset", outOptions.mWheelNbItemsOffset);
    outOptions.mUseWheel = r.Bool("use-wheel", outOptions.mUseWheel);
    outOptions.mDiscreteWheel = r.Bool("discrete-wheel", outOptions.mDiscreteWheel);
    if (auto text = r.Text("show-standard-tooltip"))
        outOptions.mTooltipTemplate = *text;
    outOptions.mUnboundedDrag = r.Bool("unbounded-drag", outOptions.mUnboundedDrag);
    // The parser runs only on a present attribute, since it throws on any word it does not know.
    if (auto text = r.Text("drag-release-pos"))
        outOptions.mDragReleasePos = ParseDragReleasePos(*text, nodeName);
    outOptions.mMoveInParent = r.Bool("move-in-parent", outOptions.mMoveInParent);
    outOptions.mDiscreteWheelStepMapped =
        static_cast<float>(r.Double("discrete-wheel-step-mapped", outOptions.mDiscreteWheelStepMapped));
    // One of the three attributes is enough to ask for a custom mapping, and both bounds are then
    // required. A node with "mapping" alone throws for "mapping-min"; one with both bounds and no
    // name gets a linear mapping.
    if (r.Has("mapping") || r.Has("mapping-min") || r.Has("mapping-max"))
    {
        outOptions.mHasCustomMapping = true;
        const std::string name =
            r.Has("mapping") ? XMLUtils::GetStringAttribute("mapping", r.mNode, r.mStyle, "") : std::string("linear");
        // Reported from the slider's own place on every build, for a GUI-file
        // author, whichever file reads the options.
        const auto require = [&r](const char* inAttribute) {
            if (!r.Has(inAttribute))
                throw CException(MakeMessage("Attribute (", inAttribute, ") required not defined"),
                                 "jucevorlakelib/src/widgets/sliders/ISlider", __LINE__);
            return ReadDecimal(r, inAttribute);
        };
        const float min = require("mapping-min");
        const float max = require("mapping-max");
        outOptions.mCustomMapping = PotardMapper::FromName(name, min, max);
    }
    // The cast drops the fraction, so "2.9" gives 2 decimals.
    if (r.Has("mapping-precision"))
        outOptions.mMappingPrecision = static_cast<int>(ReadDecimal(r, "mapping-precision"));
    if (r.Has("mapping-precision-finetune"))
        outOptions.mMappingPrecisionFineTune = static_cast<int>(ReadDecimal(r, "mapping-precision-finetune"));
    // Set by presence, not by value: a precision of -1 written in the node still counts as custom.
    outOptions.mHasCustomPrecision = r.Has("mapping-precision") || r.Has("mapping-precision-finetune");
    outOptions.mSnapToPrecision = ParseSnapMode(r.Text("snap-to-precision", "1"));
    outOptions.mAutomaticResetMs = r.Int("automatic-reset-ms", outOptions.mAutomaticResetMs);
    // The flag travels as an int with an upper limit of 1, hence the conversion to 1 or 0 going in
    // and the test against 0 coming out.
    outOptions.mHoverAnimation =
        XMLUtils::GetAttributeWithMax<int>("hover-animation", r.mNode, r.mStyle, outOptions.mHoverAnimation ? 1 : 0,
                                           ioShared.mDoubleConstants, 1) != 0;
    outOptions.mDiscreteValueOffset = r.Int("discrete-value-offset", outOptions.mDiscreteValueOffset);
    outOptions.mSliderTooltip = r.Bool("slider-tooltip", outOptions.mSliderTooltip);
    // Assigned only when present, so the 0.0 fallback cannot pass for a reset value the node never
    // gave.
    if (r.Has("custom-reset-value"))
        outOptions.mCustomResetValue = r.Float("custom-reset-value", 0.0f);
}

// Splits at '+' and joins the flags of the words: "shift+left" gives the shift and left button
// flags together. Blanks are not trimmed, so "shift + left" throws on 'shift '.
int ISlider::ParseMouseModifiers(const std::string& inText)
{
    int flags = 0;
    std::size_t start = 0;
    // The "<=" allows a pass with start at the very end of the text. A trailing '+' therefore
    // yields an empty word and throws, and so does an empty text, which ReadMouseModifiers keeps
    // away from here.
    while (start <= inText.size())
    {
        std::size_t end = inText.find('+', start);
        if (end == std::string::npos)
            end = inText.size();
        const std::string word = inText.substr(start, end - start);
        // "any" clears the flags gathered so far instead of adding one, so the order matters:
        // "shift+any+left" leaves only the left button.
        if (word == "shift")
            flags |= juce::ModifierKeys::shiftModifier;
        else if (word == "ctrl" || word == "cmd")
            flags |= juce::ModifierKeys::ctrlModifier;
        else if (word == "alt")
            flags |= juce::ModifierKeys::altModifier;
        else if (word == "left")
            flags |= juce::ModifierKeys::leftButtonModifier;
        else if (word == "right")
            flags |= juce::ModifierKeys::rightButtonModifier;
        else if (word == "middle")
            flags |= juce::ModifierKeys::middleButtonModifier;
        else if (word == "any")
            flags = 0;
        else
            KYV_THROW("unknown mouse modifier '", word, "'");
        // Steps over the '+'. After the last word end is the text's size, so start passes it and
        // the loop stops.
        start = end + 1;
    }
    return flags;
}

int ISlider::ReadMouseModifiers(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                                int inDefault, SShared& ioShared)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inStyleNode);
    if (attribute == nullptr)
        return inDefault;
    // Constants are expanded before the test for emptiness, so an attribute whose constant expands
    // to nothing gives the default, as an absent one does.
    const std::string text = ioShared.ExpandConstants(std::string(XmlValue(attribute)));
    return text.empty() ? inDefault : ParseMouseModifiers(text);
}

// The table is built on the first call, through the slider that makes it, and then shared by all
// sliders. Nothing that differs between instances may go into it.
const AttributesTable& ISlider::GetAttributes() const
{
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        // The rows go into a copy, so the component's own table does not gain the slider's
        // attributes.
        AttributesTable t = SliderReading::CopyTable(SmartComponent::GetAttributes(), "slider");
        // The defaults in these rows are separate from the fallbacks in GetSliderAttribute;
        // changing one does not change the other.
        KYV_SLIDER_STORE_ROW(ISlider, t, "horizontal", K::Int, int, 0, mOrientation);
        KYV_SLIDER_STORE_ROW(ISlider, t, "reverse", K::Bool, bool, false, mReverse);
        KYV_SLIDER_STORE_ROW(ISlider, t, "mapping-precision-finetune", K::Int, int, -1, mMappingPrecisionFineTune);
        KYV_SLIDER_STORE_ROW(ISlider, t, "fine-tune", K::Bool, bool, true, mFineTune);
        KYV_SLIDER_STORE_ROW(ISlider, t, "show-standard-tooltip", K::String, std::string, std::string(),
                             mTooltipTemplate);
        KYV_SLIDER_STORE_ROW(ISlider, t, "follow-mouse", K::Bool, bool, false, mFollowMouse);
        KYV_SLIDER_STORE_ROW(ISlider, t, "unbounded-drag", K::Bool, bool, true, mUnboundedDrag);
        // The field is an int but the attribute is written as a word, so the row gets its own
        // parser. The owner's name takes the place of the node name in the error.
        KYV_SLIDER_STORE_ROW(ISlider, t, "drag-release-pos", K::Int, int, 0, mDragReleasePos).mParser =
            [](const std::string& inText, const std::string& inOwner) {
                return AttributeValue(ParseDragReleasePos(inText, inOwner));
            };
        KYV_SLIDER_STORE_ROW(ISlider, t, "value-wrap", K::Bool, bool, false, mValueWrap);
        KYV_SLIDER_STORE_ROW(ISlider, t, "discrete-value-offset", K::Int, int, 0, mDiscreteValueOffset);
        KYV_SLIDER_STORE_ROW(ISlider, t, "use-wheel", K::Bool, bool, false, mUseWheel);
        KYV_SLIDER_STORE_ROW(ISlider, t, "wheel-nb-items-offset", K::Int, int, 1, mWheelNbItemsOffset);
        KYV_SLIDER_STORE_ROW(ISlider, t, "discrete-wheel", K::Bool, bool, false, mDiscreteWheel);
        KYV_SLIDER_STORE_ROW(ISlider, t, "discrete-wheel-step-mapped", K::Double, float, 0.1f,
                             mDiscreteWheelStepMapped);
        KYV_SLIDER_STORE_ROW(ISlider, t, "slider-tooltip", K::Bool, bool, true, mSliderTooltip);
        return t;
    }();
    return table;
}

} // namespace Vorlake::JuceVorlakeLib
