/*
 * Builds knobs, faders, bars and draggable texts from XML nodes and ties them to a parameter.
 * Create reads the node, constructs the slider, loads its pictures and then finishes the binding.
 * Mouse, number entry and reset glide all work on a view value, mirrored when the style is
 * reversed, and write it through SnapToPrecision, which rounds, sets the parameter and fires the
 * signals. UpdateViewFromModel brings the parameter back to the screen by choosing a frame or a
 * text, and PaintContent draws it by style. An edit gesture opened on the press stays open until
 * the release.
 */
#include "widgets/Slider.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/NumberText.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Numbers ----------------------------------------------------------------------------------

namespace SliderNumbers
{
std::string Format(float inValue, int inPrecision)
{
    return MappingTools::FormatParamValue(inValue, inPrecision);
}

std::optional<float> Parse(const std::string& inText)
{
    const auto first = inText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = inText.find_last_not_of(" \t");
    const char* begin = inText.data() + first;
    const char* end = inText.data() + last + 1;
    // std::from_chars accepts a leading minus but no leading plus, so the plus is stepped over by
    // hand.
    if (*begin == '+')
        ++begin;
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value);
    // from_chars stops at the first character it can't use and still reports success, so the end
    // pointer is compared too. It also reads "inf" and "nan", which the finite test turns away.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Rounds by formatting and reading back, so the stored number is the one the formatted text shows,
// with no second rounding rule that could disagree with the display.
float Round(float inValue, int inPrecision)
{
    // A text that reads as no number keeps the value: the reader's exception
    // would leave the mouse or timer handler that rounds and end the host.
    return Parse(Format(inValue, inPrecision)).value_or(inValue);
}
} // namespace SliderNumbers

namespace
{
// The whole text is one decimal integer (with an optional sign).
bool ReadWholeInt(const std::string& inText, int& outValue)
{
    // strtol would skip leading white space and treat an empty text as 0, so the first character
    // is checked beforehand. On a false return outValue keeps what it held, and callers rely on
    // that to retain a default.
    if (inText.empty() ||
        !(std::isdigit(static_cast<unsigned char>(inText[0])) || inText[0] == '-' || inText[0] == '+'))
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success; a stale ERANGE from an
    // earlier call would reject a good number.
    errno = 0;
    const long value = std::strtol(inText.c_str(), &end, 10);
    // A lone "-" converts nothing and leaves end on the sign, so it fails here as "64px" does. The
    // comparison with the int limits matters where long is wider than int.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    outValue = static_cast<int>(value);
    return true;
}

// The number at the start of the text, 0 when there is none (the C atof rule,
// with a '.' decimal point under any locale).
float LeadingReal(const std::string& inText)
{
    const auto first = inText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return 0.0f;
    const char* begin = inText.data() + first;
    const char* end = inText.data() + inText.size();
    if (*begin == '+')
        ++begin;
    float value = 0.0f;
    const auto result = std::from_chars(begin, end, value);
    // What follows the number is ignored: "0.5px" gives 0.5. A number too large or too small for a
    // float reports an error and reads as 0.
    return result.ec == std::errc() ? value : 0.0f;
}

} // namespace

// Returns false and leaves outMapping alone when the node and its style name no part of a mapping.
// Once one of the three attributes is present both bounds are required, and a missing one throws;
// only the curve has a default, "linear".
bool ReadNodeMapping(const XmlNode& inNode, const XmlNode* inStyle, MappingTools::ParamMapping& outMapping)
{
    const auto has = [&](const char* inName) { return XMLUtils::GetAttribute(inName, &inNode, inStyle) != nullptr; };
    const auto text = [&](const char* inName) { return XMLUtils::GetStringAttribute(inName, &inNode, inStyle, ""); };
    if (!has("mapping") && !has("mapping-min") && !has("mapping-max"))
        return false;
    if (!has("mapping-min"))
        KYV_THROW("Attribute (", "mapping-min", ") required not defined");
    if (!has("mapping-max"))
        KYV_THROW("Attribute (", "mapping-max", ") required not defined");
    // Filled as a local and moved out at the end, so an exception while parsing leaves the
    // caller's mapping as it was.
    MappingTools::ParamMapping mapping;
    MappingTools::ParsePotardMapping(mapping.mStorage, has("mapping") ? text("mapping") : "linear");
    mapping.mMin = LeadingReal(text("mapping-min"));
    mapping.mMax = LeadingReal(text("mapping-max"));
    // -1 stands for no precision: SnapToPrecision then leaves a continuous value unrounded. The
    // constructor may replace both numbers from the mapping-precision attributes.
    mapping.mPrecision = -1;
    mapping.mFinetunePrecision = -1;
    mapping.RebindCurrent();
    outMapping = std::move(mapping);
    return true;
}

namespace
{
// Frames are numbered from 1, so code that fetches a picture passes the frame minus 1. A count of
// 0 or less, which means there is no strip, gives frame 1.
int FrameFor(int inImageNb, float inValue)
{
    if (inImageNb <= 0)
        return 1;
    return 1 + ItemOfNormalised(inImageNb, inValue);
}

// The pointer on the screen, without rounding to whole pixels: fine drags
// move by fractions of a pixel's worth.
juce::Point<float> ScreenPosition(const juce::MouseEvent& inEvent)
{
    // With no component to convert from, the whole-pixel position the event carries has to do.
    if (inEvent.eventComponent == nullptr)
        return inEvent.getScreenPosition().toFloat();
    return inEvent.eventComponent->localPointToGlobal(inEvent.position);
}

// Compares the full ARGB value with the marker for a colour nobody set. This differs from a colour
// with alpha 0, which callers test for separately.
bool IsUnset(juce::Colour inColour)
{
    return inColour.getARGB() == SmartComponent::kUnsetColour;
}
} // namespace

// -- Reset glide ------------------------------------------------------------------------------

class Slider::ResetTimer : public juce::Timer
{
public:
    // Holds a plain reference to the slider. The slider owns the timer through a unique_ptr and
    // stops it in its destructor, so no callback arrives after the slider has gone.
    explicit ResetTimer(Slider& ioOwner) : mOwner(ioOwner) {}
    void timerCallback() override { mOwner.StepResetGlide(); }

private:
    Slider& mOwner;
};

// -- Reading and construction -----------------------------------------------------------------

SSliderAttribute Slider::InitFromXml(const XmlNode& inNode, SShared& ioShared)
{
    // Reads the settings before a slider exists, so the constructor receives finished values.
    // Lookups take both the node and its style, and an attribute found in neither keeps its
    // default.
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    SSliderAttribute a;
    const auto has = [&](const char* inName) { return XMLUtils::GetAttribute(inName, &inNode, style) != nullptr; };
    const auto text = [&](const char* inName) { return XMLUtils::GetStringAttribute(inName, &inNode, style, ""); };
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("style", &inNode, style))
    {
        // The names are matched exactly, including case. A name that isn't in the table is logged
        // and leaves a.mStyle at its default instead of failing the build.
        static const std::pair<const char*, int> kStyles[] = {{"kHorizontalBar", kHorizontalBar},
                                                              {"kHorizontalFader", kHorizontalFader},
                                                              {"kHorizontalFaderAndBar", kHorizontalFaderAndBar},
                                                              {"kVerticalBar", kVerticalBar},
                                                              {"kVerticalFader", kVerticalFader},
                                                              {"kVerticalFaderAndBar", kVerticalFaderAndBar},
                                                              {"kDraggableText", kDraggableText},
                                                              {"kDraggableIcon", kDraggableIcon}};
        const std::string name(XmlValue(attribute));
        const auto it = std::find_if(std::begin(kStyles), std::end(kStyles),
                                     [&](const auto& inStyle) { return name == inStyle.first; });
        if (it != std::end(kStyles))
            a.mStyle = it->second;
        else
            CLog::Write("description", kLogWarning, "unknown style :", name, ", set it to default value kRotaryKnob");
    }
    if (has("inner-width"))
        a.mInnerWidth = LeadingReal(text("inner-width"));
    // Written as a negated range test so that NaN, which LeadingReal can return for the text
    // "nan", fails it as well and becomes 1, the full width.
    if (!(a.mInnerWidth >= 0.0f && a.mInnerWidth <= 1.0f))
        a.mInnerWidth = 1.0f;
    a.mShiftPx = static_cast<int>(LeadingReal(text("shift-px")));
    a.mStyleReverse = XMLUtils::GetBoolAttribute("style-reverse", &inNode, style, false);
    a.mCircular = XMLUtils::GetBoolAttribute("circular", &inNode, style, false);
    a.mFineTune = XMLUtils::GetBoolAttribute("fine-tune", &inNode, style, true);
    a.mFollowMouse = XMLUtils::GetBoolAttribute("follow-mouse", &inNode, style, false);
    // For switches whose value may be given through the shared constants. The way the text is
    // parsed depends on the syntax version, with 2 as the turning point.
    const auto boolWithConstants = [&](const char* inName, bool inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        if (attribute == nullptr)
            return inDefault;
        return XMLUtils::ParseBoolAttributeWithConstants(attribute, inName, ioShared.mDoubleConstants,
                                                         ioShared.mStringConstants, ioShared.GetSyntaxVersion() >= 2);
    };
    a.mUnboundedDrag = boolWithConstants("unbounded-drag", true);
    if (has("image"))
    {
        a.mImage = ioShared.ExpandConstants(text("image"));
        if (const XmlAttribute* count = XMLUtils::GetAttribute("image-nb", &inNode, style))
        {
            // A plain integer is taken directly, and constants are expanded only when that fails,
            // so "64" doesn't go through the constant tables.
            const std::string number(XmlValue(count));
            // Otherwise the leading integer of the constant-expanded text, as
            // stoi reads it ("64px" gives 64).
            if (!ReadWholeInt(number, a.mImageNb))
                try
                {
                    a.mImageNb = ParseIntLikeStoi(ioShared.ExpandConstants(number));
                }
                catch (const std::logic_error&)
                {
                    // stoi's own "invalid stoi argument" would leave the GUI
                    // author without the attribute's name or its text.
                    KYV_THROW("Attribute (image-nb) is not a number: ", number);
                }
        }
        else
        {
            // Without image-nb the frame count comes from the file name: "knob_64.png" has the
            // stem "knob_64", and the part after its last underscore gives 64. A name with no such
            // number is an error for a rotary knob; other styles keep the default count and may
            // use a single picture.
            const std::string stem = std::filesystem::path(a.mImage).stem().string();
            const auto underscore = stem.rfind('_');
            const std::string tail = underscore == std::string::npos ? std::string() : stem.substr(underscore + 1);
            if (!ReadWholeInt(tail, a.mImageNb) && a.mStyle == kRotaryKnob)
                KYV_THROW("Attribute (", "image-nb", ") required not defined");
        }
    }
    a.mShowGhost = boolWithConstants("show-ghost", false);
    a.mHasMapping = ReadNodeMapping(inNode, style, a.mMapper);
    // Plain integers read by atoi, so text that isn't a number gives 0 and not the default. The
    // default applies only when the attribute is absent.
    const auto integer = [&](const char* inName, int inDefault) {
        return has(inName) ? std::atoi(text(inName).c_str()) : inDefault;
    };
    a.mMappingPrecision = integer("mapping-precision", -1);
    a.mMappingPrecisionFinetune = integer("mapping-precision-finetune", -1);
    // Values that may be arithmetic expressions over the numeric constants. The results are
    // doubles, and the integer settings below drop the fraction.
    const auto expression = [&](const char* inName, double inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        return attribute ? XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants) : inDefault;
    };
    a.mAutomaticResetMs = static_cast<int>(expression("automatic-reset-ms", -1.0));
    a.mFaderCursorSize = static_cast<int>(expression("fader-cursor-size", 0.0));
    a.mDiscreteValueOffset = static_cast<int>(expression("discrete-value-offset", 0.0));
    a.mOrigin = static_cast<float>(expression("origin", 0.0));
    a.mCroppingMin = integer("cropping-min", 0);
    a.mCroppingMax = integer("cropping-max", 0);
    if (const XmlAttribute* hover = XMLUtils::GetAttribute("hover-color", &inNode, style))
        a.mHoverColour = AColour::ColourFromAttribute(hover, ioShared).getARGB();
    return a;
}

Slider::Slider(const std::string& inName, const SSliderAttribute& inAttributes, IViewControllerGenerator* inGenerator,
               const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mImageNb(inAttributes.mImageNb),
      mStyle(inAttributes.mStyle), mStyleReverse(inAttributes.mStyleReverse), mCircular(inAttributes.mCircular),
      mFineTune(inAttributes.mFineTune), mFollowMouse(inAttributes.mFollowMouse),
      mUnboundedDrag(inAttributes.mUnboundedDrag), mDiscreteValueOffset(inAttributes.mDiscreteValueOffset),
      mFaderCursorSize(inAttributes.mFaderCursorSize), mOrigin(inAttributes.mOrigin),
      mInnerWidth(inAttributes.mInnerWidth), mShiftPx(inAttributes.mShiftPx), mCroppingMin(inAttributes.mCroppingMin),
      mCroppingMax(inAttributes.mCroppingMax), mHoverColour(inAttributes.mHoverColour),
      mShowGhost(inAttributes.mShowGhost), mResetTimer(std::make_unique<ResetTimer>(*this))
{
    // The number editor exists just for the draggable text. In the other styles mValueEditor stays
    // null, which is why the methods that use it test the pointer first.
    if (mStyle == kDraggableText)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        mValueEditor = std::make_unique<juce::TextEditor>();
        // At most six characters from digits, minus and point can be entered, so the reading in
        // CommitValueEditor meets few kinds of bad text.
        mValueEditor->setInputRestrictions(6, "-0.123456789");
        mValueEditor->setSelectAllWhenFocused(true);
        mValueEditor->setColour(juce::TextEditor::textColourId, juce::Colour(0xFFFF0000));
        mValueEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0xFFFF9900).withAlpha(0.4f));
        mValueEditor->setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00000000));
        // addChildComponent adds the editor without making it visible; ShowValueEditor shows it
        // when a number is to be typed.
        addChildComponent(*mValueEditor);
    }
    else
        SetGraphicalControl(true);
    RegisterNamedSlots(*this);
    // The signals are registered by address, so the members have to stay where they are as long as
    // the registration is in use.
    RegisterSignal<void(double)>("ParameterValueChanged", &mValueChanged);
    RegisterSignal<void(int, float)>("ParameterValueChangedWithParamId", &mValueChangedWithId);
    RegisterSignal<void(int)>("DiscreteParameterValueChanged", &mDiscreteValueChanged);
    RegisterSlot<void(int)>("Reverse", [this](int inValue) { mStyleReverse = inValue > 0; });
    RegisterSlot<void(int)>("SetNbDiscretizationSteps", [this](int inValue) { mNbDiscretizationSteps = inValue; });
    RegisterSlot<void(const std::string&)>("SetImage", [this](const std::string& inImage) {
        if (!LoadNamedImageStrip("image", inImage))
            CLog::Write("gui", kLogError, "Slider ", getName(), ": can't load image ", inImage);
    });
    RegisterSlot<void(double)>("SetSecondaryValue",
                               [this](double inValue) { SetSecondaryValue(static_cast<float>(inValue)); });
    // A slider edits its parameter: one whose "param" is missing or misspelt
    // fails the build with the view's own error rather than stand on screen
    // moving nothing, with no sign of why.
    IBoundParameterController* controller = Controller();
    // Controller() gives null when nothing is bound, whereas GetParameterController raises the
    // error. The code after this point can use the controller without testing it.
    if (controller == nullptr)
        GetParameterController(-1);
    if (controller->IsDiscrete())
        mNbValues = controller->GetDiscreteValueCount();
    else if (mDiscreteValueOffset != 0)
        KYV_THROW("The slider attribute discrete-value-offset can be used only for discrete parameters.");
    // The parameter's own mapping comes first, the node's mapping replaces it further down, and
    // the precision attributes then override whichever mapping is in force. Changing this order
    // would change which setting wins.
    if (controller->GetMapping() != nullptr)
        mMapper = *controller->GetMapping();
    mGuiOldValueNormalized = GetViewValue();
    mFineResidue = FineResidue(mMapper.ToValue(mGuiOldValueNormalized));
    // A virtual call from a constructor runs this class's version even when a derived slider is
    // being built. Derived classes get their own refresh later, from UpdateAfterChildrenLoading.
    UpdateViewFromModel(-1);
    if (inAttributes.mHasMapping)
        mMapper = inAttributes.mMapper;
    if (inAttributes.mMappingPrecision != -1)
    {
        mMapper.mPrecision = inAttributes.mMappingPrecision;
        // When no fine precision is given the normal one serves for both. The two roundings in
        // FineResidue then agree and the residue is 0.
        mMapper.mFinetunePrecision = inAttributes.mMappingPrecisionFinetune != -1
                                         ? inAttributes.mMappingPrecisionFinetune
                                         : inAttributes.mMappingPrecision;
    }
    if (inAttributes.mAutomaticResetMs != -1)
        mResetTimeMs = inAttributes.mAutomaticResetMs;
}

Slider::~Slider()
{
    // Leaves the modal state before the component goes, so the number entry doesn't keep the rest
    // of the interface blocked.
    if (mValueEditor && isCurrentlyModal())
        exitModalState(0);
    // A gesture left open by a drag is closed by the parameter bindings as
    // they go, after this.
    mResetTimer->stopTimer();
}

// The steps depend on each other: the picture has to be loaded before the slider can take its
// size, and the constructor has already chosen the frame whose size is read. FinishBinding comes
// last, on a slider that is otherwise complete.
std::unique_ptr<SmartComponent> Slider::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const auto [ids, attributes, record] = ReadNode(ioBuilder, inNode, inName);
    auto slider = std::make_unique<Slider>(inName, attributes, &ioBuilder, ids);
    slider->LoadSliderImage(attributes, "slider");
    const XmlAttribute* focusedBg = XMLUtils::GetAttribute("focused-bg-color", &inNode, style);
    const XmlAttribute* focusedBorder = XMLUtils::GetAttribute("focused-border-color", &inNode, style);
    // The two focus colours count as a pair. With one of them missing both stay unset, and
    // ShowValueEditor and UpdateAfterChildrenLoading then leave the editor's own colours in place.
    if (focusedBg != nullptr && focusedBorder != nullptr)
    {
        slider->mFocusedBgColour = AColour::ColourFromAttribute(focusedBg, shared).getARGB();
        slider->mFocusedBorderColour = AColour::ColourFromAttribute(focusedBorder, shared).getARGB();
    }
    // The presence of the attribute is what counts; its text isn't read. It makes a double click
    // open the number entry even on a parameter that could be reset.
    slider->mTypeValue = XMLUtils::GetAttribute("type-value", &inNode, style) != nullptr;
    slider->SizeToNamedImage("image");
    FinishBinding(ioBuilder, inNode, inName, record, *slider);
    return slider;
}

// The part of building that Create and HoverableSlider::Create share. It returns the ids to bind,
// the settings and the full record, which FinishBinding needs again once the slider exists.
std::tuple<std::vector<int>, SSliderAttribute, ParametersAttributes>
Slider::ReadNode(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // Must come before the ids are copied, so that the main parameter leads the list the slider is
    // bound to.
    record.PutMainFirst();
    std::vector<int> ids = record.mParamIds;
    // A "param" that resolves to nothing stands unbound in front of the list:
    // the build fails on it rather than the knob silently driving the list's
    // next parameter.
    if (record.mHasMainParam && record.mParamId == -1 && ids.size() > 1)
        KYV_THROW("An IViewControlled does not have its IParameterController param_id ",
                  static_cast<std::uint32_t>(record.mParamId));
    return {std::move(ids), InitFromXml(inNode, shared), std::move(record)};
}

void Slider::FinishBinding(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                           const ParametersAttributes& inRecord, Slider& ioSlider)
{
    FinishParameterWidget(inNode, inName, ioBuilder.GetShared(), inRecord, ioSlider, ioSlider, false);
}

// An empty image name is allowed and leaves the slider to be drawn with plain fills. A named
// picture that can't be loaded stops the build; more than one frame selects the strip loader,
// anything else the single picture.
void Slider::LoadSliderImage(const SSliderAttribute& inAttributes, const char* inKind)
{
    if (inAttributes.mImage.empty())
        return;
    const std::string name = getName().toStdString();
    if (inAttributes.mImageNb > 1)
    {
        if (!LoadNamedImageStrip("image", inAttributes.mImage))
            KYV_THROW("Can't find image strip ", inAttributes.mImage, " for ", inKind, " ", name);
    }
    else if (!LoadNamedImage("image", inAttributes.mImage, true))
        KYV_THROW("Can't find image ", inAttributes.mImage, " for ", inKind, " ", name);
}

// Creates the scaled-value signal the first time somebody asks for it. A repeated request finds it
// in place and registers nothing new. Until then the pointer is null and SnapToPrecision skips the
// emission.
bool Slider::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "ValueScaledChanged")
    {
        if (!mValueScaledChanged)
        {
            mValueScaledChanged = std::make_unique<SignalOf<void(double, double)>>();
            RegisterSignal<void(double, double)>(inName, mValueScaledChanged.get());
        }
        return true;
    }
    return SmartComponent::RegisterSignalImpl(inName);
}

// -- Values -----------------------------------------------------------------------------------

float Slider::GetViewValue()
{
    // A slider node that binds no parameter still builds; reading through no
    // controller here, in SnapToPrecision, the reset glide or the number
    // entry would dereference a null pointer out of a mouse or key handler
    // and end the host.
    IBoundParameterController* controller = Controller();
    if (controller == nullptr)
        return 0.0f;
    // The result is in view terms: clamped to 0..1, put on a step if the parameter is discrete,
    // and mirrored with style-reverse.
    return QuantizeValue(std::clamp(controller->GetNormalizedValue(), 0.0f, 1.0f));
}

// Turns a parameter value into a view value. With style-reverse a continuous 0.25 becomes 0.75,
// and SnapToPrecision applies the same mirror again to get back to 0.25 before writing.
float Slider::QuantizeValue(float inValue) const
{
    float x = inValue;
    if (mNbValues > 0)
    {
        const int index = ItemOfNormalised(mNbValues, x);
        x = NormalisedOfItem(index, mNbValues);
    }
    return mStyleReverse ? 1.0f - x : x;
}

// The part of a plain value that shows only at the fine precision. If the normal precision shows
// 12.3 and the fine one 12.34, the residue is 0.04.
float Slider::FineResidue(float inPlain) const
{
    return SliderNumbers::Round(inPlain, mMapper.mFinetunePrecision) -
           SliderNumbers::Round(inPlain, mMapper.mPrecision);
}

// The path by which press, drag, toggle, reset and typed number reach the parameter. It takes a
// view value, undoes the mirror, rounds, writes and then tells the listeners. The reference
// argument is only read, so callers that need the value actually reached ask GetViewValue
// afterwards.
void Slider::SnapToPrecision(float& ioViewValue)
{
    float v = mStyleReverse ? 1.0f - ioViewValue : ioViewValue;
    int discreteIndex = -1;
    if (mNbValues > 0)
    {
        discreteIndex = ItemOfNormalised(mNbValues, v);
        v = NormalisedOfItem(discreteIndex, mNbValues);
    }
    else if (mMapper.mPrecision != -1)
    {
        // The plain value moves in steps of the shown precision and keeps the
        // part below it that a fine drag left.
        const float plain = mMapper.ToValue(v);
        // A normal drag lands on the coarse steps plus the kept residue. If the plain value rounds
        // to 12.6 and the residue is 0.04, then 12.64 is written. While a fine drag is active the
        // fine rounding replaces both parts.
        float c = SliderNumbers::Round(plain, mMapper.mPrecision);
        if (mFineActive)
            c = SliderNumbers::Round(plain, mMapper.mFinetunePrecision);
        else if (mFineResidue != 0.0f)
            c += mFineResidue;
        v = mMapper.ToNormalized(c);
    }
    // No parameter bound: nothing to write through (a null controller).
    IBoundParameterController* controller = Controller();
    if (controller == nullptr)
        return;
    // Listeners of the discrete signal run before the parameter is written; those of the three
    // signals further down run after it.
    if (discreteIndex >= 0)
        mDiscreteValueChanged(discreteIndex);
    SetActiveParamsValue(v, true);
    // Looks up the id under which the controller is bound, for the signals that carry it. It stays
    // -1 if no entry holds this controller.
    int id = -1;
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mController.get() == controller)
            id = entry.mParamId;
    if (mValueScaledChanged)
        (*mValueScaledChanged)(static_cast<double>(id), static_cast<double>(mMapper.ToValue(v)));
    // The signals carry v, the value in the parameter's own direction, and not the mirrored view
    // value.
    mValueChanged(static_cast<double>(v));
    mValueChangedWithId(id, v);
}

// An id of -1 means the main parameter. A discrete value is shown as its index plus the offset:
// index 2 with an offset of 1 reads "3". CommitValueEditor subtracts the same offset from a typed
// number.
std::string Slider::GetValueText(int inParamId)
{
    IBoundParameterController* controller = inParamId == -1 ? Controller() : &GetParameterController(inParamId);
    if (controller == nullptr)
        return {};
    const float value = std::clamp(controller->GetNormalizedValue(), 0.0f, 1.0f);
    // The index the view shows (mirrored with "style-reverse"), the one a
    // typed number selects.
    if (mNbValues > 0)
        return std::to_string(ItemOfNormalised(controller->GetDiscreteValueCount(), QuantizeValue(value)) +
                              mDiscreteValueOffset);
    const float plain = mMapper.ToValue(value);
    // The longer text appears only when the value has a part below the normal precision, so a fine
    // adjustment stays visible after the drag while round values keep the short form.
    const bool fine = std::fabs(FineResidue(plain)) > 0.0f;
    return SliderNumbers::Format(plain, fine ? mMapper.mFinetunePrecision : mMapper.mPrecision);
}

int Slider::FrameOf(float inValue) const
{
    return mImageNb == 0 ? 1 : FrameFor(mImageNb, inValue);
}

// Called when the parameter may have changed, whichever one it was. For a draggable text it stores
// the name that PaintDraggableText later draws, and for the other styles it picks the frame.
void Slider::UpdateViewFromModel(int /*inParamId*/)
{
    if (mStyle == kDraggableText)
    {
        IBoundParameterController* controller = Controller();
        if (mNbValues != -1 && controller != nullptr)
        {
            const std::vector<std::string> names = controller->GetDiscreteValueNames();
            const float value = QuantizeValue(std::clamp(controller->GetNormalizedValue(), 0.0f, 1.0f));
            const int index = ItemOfNormalised(controller->GetDiscreteValueCount(), value);
            // The list of names may be shorter than the count of values; an index beyond it leaves
            // the former text. Comparing first avoids setting the same text again.
            if (index < static_cast<int>(names.size()) && GetLook(kNormalLook).GetText() != names[index])
                GetLook(kNormalLook).SetText(names[static_cast<std::size_t>(index)]);
        }
        repaint();
        return;
    }
    const int frame = FrameOf(GetViewValue());
    // With a strip, a change too small to reach another frame needs no repaint. Without one the
    // bar or cursor moves continuously, so each call repaints.
    if (frame != mFrameIndex || mImageNb == 0)
    {
        mFrameIndex = frame;
        repaint();
    }
}

// Sets the ghost, a second value drawn beside the real one; a negative value means there is none.
// The call has no effect unless show-ghost is set. The ghost keeps a frame index of its own so
// that the two can differ.
void Slider::SetSecondaryValue(float inValue)
{
    if (!mShowGhost)
        return;
    mGhostValue = inValue;
    if (mStyle == kDraggableText)
        return;
    // A cleared ghost shows at the next repaint of the slider.
    if (inValue < 0.0f)
        return;
    const int frame = FrameOf(inValue);
    if (mImageNb == 0 || frame != mGhostFrameIndex)
    {
        mGhostFrameIndex = frame;
        repaint();
    }
}

// -- Mouse ------------------------------------------------------------------------------------

float Slider::GetDragRange(const juce::MouseEvent& inEvent)
{
    // Returns how many pixels of movement cover the whole value range, and sets mFineActive on the
    // way. SnapToPrecision reads that flag, so a drag has to call this before it writes.
    mFineActive = false;
    // With follow-mouse the range is the slider's own length, so the value keeps pace with the
    // pointer. This returns before the fine mode is looked at, which therefore doesn't apply here.
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
        return static_cast<float>(IsHorizontal() ? getWidth() : getHeight());
    if (mFineTune && (inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown()))
    {
        mFineActive = true;
        // 25 pixels move the value by 25 / 4000 = 0.00625 in fine mode, against 25 / 250 = 0.1 in
        // the ordinary case.
        return 4000.0f;
    }
    if (mNbValues > 0 && mStyle == kVerticalFader)
        return 2.0f * static_cast<float>(getHeight());
    return 250.0f;
}

// Opens the gesture unless one is open already, and reports whether this call did it. Begin and
// end therefore stay paired when an edit is started inside another one.
bool Slider::OpenEditGesture()
{
    if (mGestureOpen)
        return false;
    BeginEditOfActiveParams();
    mGestureOpen = true;
    return true;
}

// May be called with no gesture open, when it does nothing, so the release needn't know whether
// the press got as far as opening one.
void Slider::CloseEditGesture()
{
    if (!mGestureOpen)
        return;
    EndEditOfActiveParams();
    mGestureOpen = false;
}

void Slider::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!PassesDisabledGate())
        return;
    // The press opens the gesture the release closes: the host sees one edit
    // for the whole drag.
    OpenEditGesture();
    // The residue is taken before the press can move the value, so that a jump or a normal drag
    // carries on the fine part the value had when it was pressed.
    const float view = GetViewValue();
    mFineResidue = FineResidue(mMapper.ToValue(view));
    // The controller's first look at the press picks the learn target; the
    // learn state of the binding then keeps the value as it is.
    OfferPressToController(inEvent.mods.isRightButtonDown());
    // The gesture opened above remains open on this path; mouseUp closes it before it looks at
    // anything else about the drag.
    if (IsAssigning())
        return;
    // Before the first layout the reference height is 0: the cursor keeps its
    // unscaled size instead of a division by zero, whose infinite cursor would
    // make every press jump.
    const float reference = mReferenceHeight > 0 ? static_cast<float>(mReferenceHeight) : 1.0f;
    // The cursor size is given for the height at first layout and grows with the slider: size 20
    // at a reference height of 200 becomes 40 at a height of 400.
    const float cursor = mReferenceHeight > 0
                             ? static_cast<float>(getHeight()) / reference * static_cast<float>(mFaderCursorSize)
                             : static_cast<float>(mFaderCursorSize);
    const auto screen = ScreenPosition(inEvent);
    mLastMouseX = screen.x;
    mLastMouseY = screen.y;
    float t = -1.0f;
    float size = 0.0f;
    if (mStyle == kVerticalFader || mStyle == kVerticalBar || mStyle == kVerticalFaderAndBar ||
        mStyle == kDraggableIcon)
    {
        size = static_cast<float>(getHeight());
        // The value rises upwards while y grows downwards: y = 50 in a height of 200 gives 0.75.
        // Styles that match neither branch keep a size of 0, so pressing them moves nothing.
        t = std::clamp(1.0f - inEvent.position.y / size, 0.0f, 1.0f);
    }
    else if (IsHorizontal())
    {
        size = static_cast<float>(getWidth());
        t = inEvent.position.x / size;
    }
    // At no length (a slider not laid out yet) t would be infinite or NaN
    // and written to the parameter: the press moves nothing then.
    if (size > 0.0f && (!mJumpOnlyOutsideCursor || (cursor > 0.0f && std::abs(t - view) > cursor * 0.5f / size)))
        SnapToPrecision(t);
    // The value is read back after the possible jump, because rounding or steps may have put it
    // elsewhere than t. The drag counts on from here.
    mGuiOldValueNormalized = GetViewValue();
    // Unbounded movement lets a drag go on past the edge of the screen. It is asked for only with
    // a real mouse, since a finger has no pointer that could be moved freely.
    if (mUnboundedDrag && inEvent.source.isMouse())
        inEvent.source.enableUnboundedMouseMovement(true);
    SmartComponent::mouseDown(inEvent);
}

// Writes one notice for a drag movement. In the call from Slider the sensitivity is the drag range
// in pixels, the difference is the normalised step and the offset is the movement in pixels.
void LogValueDrag(const char* inWidget, const char* inAxis, float inOld, float inNew, float inSensitivity,
                  float inDifference, float inOffset)
{
    CLog::Write("gui_event", kLogNotice, inWidget, "::MouseDrag mGuiOldValueNormalized", inAxis, "=", inOld,
                " - mParamFloatValue=", inNew, "\n", "[LOG] ## ", "sensitivity", " = ", inSensitivity, "\n",
                "[LOG] ## ", "mouseDiff", inAxis, " = ", inDifference, "\n", "[LOG] ## ", "offset", inAxis, " = ",
                inOffset);
}

void Slider::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!PassesDisabledGate())
        return;
    // The widget editor moves a selected component with Shift held: the drag
    // is its, not the value's.
    if (mDragDisabled || IsAssigning() || (IsSelected() && inEvent.mods.isShiftDown()))
    {
        SmartComponent::mouseDrag(inEvent);
        return;
    }
    const float range = GetDragRange(inEvent);
    const auto screen = ScreenPosition(inEvent);
    // Movement since the last accepted event, positive to the right or upwards. Positions are in
    // screen coordinates, so they don't depend on where the component stands.
    const float delta = IsHorizontal() ? screen.x - mLastMouseX : mLastMouseY - screen.y;
    // Remembered until the release, where it tells a click from a drag: it blocks the two-step
    // toggle and allows the pointer to be put back.
    mMoved = mMoved || delta != 0.0f;
    // A drag range of 0 (a slider of no size) would give an infinite step,
    // or NaN for no movement, written to the parameter.
    const float d = range > 0.0f ? delta / range : 0.0f;
    // mGuiOldValueNormalized holds the unrounded position of the drag. Starting from the rounded
    // parameter instead would lose movements smaller than half a step, and a slow drag would stand
    // still.
    float h = mGuiOldValueNormalized + d;
    if (const int n = mNbDiscretizationSteps; n != -1)
    {
        // Small movements add up until they make one step.
        if (std::fabs(d) < 0.1f)
        {
            LogValueDrag("Slider", "", mGuiOldValueNormalized, GetViewValue(), range, d, delta);
            SmartComponent::mouseDrag(inEvent);
            return;
        }
        const int index = ItemOfNormalised(n, mGuiOldValueNormalized) + (d > 0.0f ? 1 : -1);
        h = std::clamp(NormalisedOfItem(index, n), 0.0f, 1.0f);
    }
    // Wraps the value round the ends: 1.2 becomes 0.2 and -0.2 becomes 0.8. Exactly 1 stays 1.
    if (mCircular)
    {
        if (h > 1.0f)
            h = std::fmod(h, 1.0f);
        if (h < 0.0f)
            h = 1.0f - std::fmod(-h, 1.0f);
    }
    // With a bounded pointer the overshoot is kept, so it has to be dragged
    // back before the value moves again.
    if (mUnboundedDrag)
        h = std::clamp(h, 0.0f, 1.0f);
    mGuiOldValueNormalized = h;
    mLastMouseX = screen.x;
    mLastMouseY = screen.y;
    // The parameter gets a clamped copy, while the stored position may lie outside 0..1 when the
    // pointer is bounded.
    float snapped = std::clamp(h, 0.0f, 1.0f);
    SnapToPrecision(snapped);
    LogValueDrag("Slider", "", mGuiOldValueNormalized, GetViewValue(), range, d, delta);
    SmartComponent::mouseDrag(inEvent);
}

void Slider::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!PassesDisabledGate())
        return;
    // The toggle of a two-step slider is written before the edit closes: a
    // write after the gesture ended is not recorded by a host writing
    // automation in touch or latch mode, whose lane then plays the old value
    // back over the user's click, lost. A press that MIDI
    // learn took changed nothing, and neither does its release: the click
    // that picks the slider for learning would otherwise flip the user's
    // setting and mark the preset modified, an edit nobody asked for.
    if (mNbDiscretizationSteps == 2 && !mMoved && !IsAssigning())
    {
        float toggled = GetViewValue() > 0.0f ? 0.0f : 1.0f;
        SnapToPrecision(toggled);
    }
    CloseEditGesture();
    // The pointer is put back at the slider only if it moved; after a plain click it stays where
    // it was. The restore point is in component coordinates and is converted to global ones for
    // this.
    if (mUnboundedDrag && inEvent.source.isMouse() && mMoved)
        EndUnboundedDrag(inEvent, localPointToGlobal(PointerRestorePoint()));
    mMoved = false;
    SmartComponent::mouseUp(inEvent);
    mResetTimer->stopTimer();
    // The glide back to the default runs in steps of about 10 ms: a reset time of 500 makes 50
    // steps. The release restarts it from the present value, so a glide still running is dropped.
    mResetRemaining = static_cast<int>(std::ceil(static_cast<double>(mResetTimeMs) * 0.1));
    mResetStartValue = GetViewValue();
    if (mResetTimeMs > 0)
        mResetTimer->startTimer(std::min(mResetTimeMs, 10));
}

// Finds the place, in component coordinates, where the pointer should reappear after an unbounded
// drag, so that it sits on the part that shows the value. Styles whose value has no place along an
// axis use the centre.
juce::Point<int> Slider::PointerRestorePoint()
{
    const int w = getWidth();
    const int h = getHeight();
    const float v = GetViewValue();
    if (mStyle == kRotaryKnob || mStyle == kDraggableText)
        return {w / 2, h / 2};
    const bool fader = mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar || mStyle == kHorizontalFader ||
                       mStyle == kHorizontalFaderAndBar;
    // A single cursor picture: the pointer lands on the middle of the picture.
    if (fader && mImageNb == 0 && HasNamedImage("image"))
        return GetCursorBounds(FindNamedImage("image"), v).getCentre();
    // Otherwise a margin keeps it off the ends: the cursor size for faders,
    // a twentieth of the travel for bars and the icon.
    const float c = fader ? static_cast<float>(mFaderCursorSize) : 0.0f;
    if (IsHorizontal())
    {
        // For a bar 200 wide the margin is 10 on each side, so the value 0.5 gives 180 * 0.5 + 10
        // = 100.
        const int half = static_cast<int>(std::max(c * 0.5f, static_cast<float>(w) * 0.05f));
        return {static_cast<int>(static_cast<float>(w - 2 * half) * v) + half, h / 2};
    }
    const int half = static_cast<int>(std::max(c * 0.5f, static_cast<float>(h) * 0.05f));
    // Counted from the bottom: at a height of 200 with a margin of 10, the value 0.25 gives 200 -
    // 45 - 10 = 145.
    return {w / 2, h - static_cast<int>(static_cast<float>(h - 2 * half) * v) - half};
}

bool Slider::IsResetGliding() const
{
    return mResetTimer->isTimerRunning();
}

// Does one step of the glide and then starts the timer for the next. It stops the timer first, so
// every early return also ends the glide.
void Slider::StepResetGlide()
{
    mResetTimer->stopTimer();
    IBoundParameterController* controller = Controller();
    const int steps = static_cast<int>(std::ceil(static_cast<double>(mResetTimeMs) * 0.1));
    // No parameter bound (a null controller), or nothing left to glide.
    if (controller == nullptr || steps <= 0 || mResetRemaining <= 0)
        return;
    const float target = controller->GetDefaultNormalizedValue();
    // A straight line from the start value to the default. With 50 steps from 1.0 to 0.5 the first
    // step gives 0.5 + 0.5 * 49 / 50 = 0.99, and the last one, with a single step remaining, gives
    // the default itself.
    float value =
        target + (mResetStartValue - target) * static_cast<float>(mResetRemaining - 1) / static_cast<float>(steps);
    SnapToPrecision(value);
    if (mResetRemaining > 1)
    {
        // For a reset time of 500 the first interval works out as 0 and is raised to 1 ms; the
        // later ones are capped at 10. The lower limit keeps the interval positive when the time
        // is no multiple of 10.
        const int interval = mResetTimeMs - 10 * mResetRemaining;
        --mResetRemaining;
        mResetTimer->startTimer(std::max(1, std::min(interval, 10)));
    }
    else
        mResetRemaining = 0;
}

// True while the binding waits for a MIDI control. Presses, drags and double clicks then leave the
// value alone. A slider with nothing assignable reports false.
bool Slider::IsAssigning()
{
    const MidiAssignable* assignable = GetMidiAssignable();
    return assignable != nullptr && assignable->IsLearning();
}

// Paints the learn tint over the part that shows the value. A false answer from the assignable
// means there is nothing to tint.
void Slider::PaintAssignOverlay(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<float> inArea)
{
    const MidiAssignable* assignable = GetMidiAssignable();
    if (assignable == nullptr || !assignable->PaintAssignOverlay(ioGraphics))
        return;
    if (inImage.isValid())
        ioGraphics.drawImage(inImage, inArea, juce::RectanglePlacement::stretchToFit, true);
    else
        ioGraphics.fillRect(inArea);
}

void Slider::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (IsAssigning())
        return;
    IBoundParameterController* controller = Controller();
    // A parameter that refuses resets keeps its value: the number entry of a
    // draggable text opens instead.
    const bool canReset = controller != nullptr && controller->AcceptsReset();
    if (mStyle == kDraggableText && (!canReset || mTypeValue))
    {
        if (!PassesDisabledGate())
            return;
        ShowValueEditor(true);
        SmartComponent::mouseDoubleClick(inEvent);
        return;
    }
    if (canReset)
    {
        float x;
        if (inEvent.mods.isCtrlDown())
        {
            // Keeps the value, rounded to the shown precision.
            mFineActive = false;
            mFineResidue = 0.0f;
            x = std::clamp(controller->GetNormalizedValue(), 0.0f, 1.0f);
        }
        else
            x = controller->GetDefaultNormalizedValue();
        // SnapToPrecision expects a view value, so the parameter value is put on its step and
        // mirrored first.
        float view = QuantizeValue(x);
        // The release closed the press's gesture: a reset written outside one
        // is not recorded by a host in touch or latch automation, and the
        // lane's next point takes it back.
        ScopedEditGesture gesture(*this);
        SnapToPrecision(view);
    }
    SmartComponent::mouseDoubleClick(inEvent);
}

// Lets clicks through where the picture is nearly transparent. This applies to rotary knobs and
// vertical faders; the other styles, and sliders with the test switched off, accept their whole
// rectangle.
bool Slider::hitTest(int inX, int inY)
{
    if (mAlphaHitTestOff || (mStyle != kRotaryKnob && mStyle != kVerticalFader))
        return true;
    const juce::Image frame = mImageNb > 1 ? GetNamedImageFrame("image", mFrameIndex - 1) : FindNamedImage("image");
    // A zero-size slider would divide by zero below: the infinite pixel
    // position converts to an int with undefined behaviour.
    if (!frame.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Scales the position to the picture's own pixels: x = 10 in a slider 64 wide with a frame 128
    // wide reads column 20.
    const int px = static_cast<int>(static_cast<double>(frame.getWidth()) / getWidth() * inX);
    const int py = static_cast<int>(static_cast<double>(frame.getHeight()) / getHeight() * inY);
    if (px < 0 || py < 0 || px >= frame.getWidth() || py >= frame.getHeight())
        return false;
    // An alpha of 64 out of 255, about a quarter, is enough to count as part of the knob, so soft
    // edges still respond.
    return frame.getPixelAt(px, py).getAlpha() >= 64;
}

// -- Number entry -----------------------------------------------------------------------------

void Slider::ShowValueEditor(bool inShow)
{
    // Opens or closes the number entry. Closing doesn't read the text: a caller that wants the
    // number has to run CommitValueEditor first.
    if (!mValueEditor)
        return;
    if (inShow)
    {
        if (mFocusedBgColour != kUnsetColour)
            mValueEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colour(mFocusedBgColour));
        mValueEditor->setText(GetValueText(-1), true);
        mValueEditor->setVisible(true);
        mValueEditor->addListener(this);
        // While the slider is modal a click elsewhere arrives in inputAttemptWhenModal, which
        // closes the editor. The test avoids entering the modal state twice.
        if (juce::Component::getCurrentlyModalComponent() != this)
            enterModalState(false);
        // On a hidden page the toolkit refuses the focus and, in a debug
        // build, its assertion stops the host (SIGTRAP without a debugger).
        if (mValueEditor->isShowing())
            mValueEditor->grabKeyboardFocus();
        mValueEditor->setCaretVisible(true);
        return;
    }
    if (mFocusedBgColour != kUnsetColour)
        mValueEditor->setColour(juce::TextEditor::backgroundColourId, GetLookColour(kBackgroundColour, kNormalLook));
    // The listener goes first: hiding an editor that has the focus makes it lose the focus, and
    // textEditorFocusLost would otherwise call back into this method.
    mValueEditor->removeListener(this);
    if (isCurrentlyModal())
        exitModalState(0);
    mValueEditor->setVisible(false);
    mValueEditor->setCaretVisible(false);
}

// Turns the typed text into a view value and writes it. Bad text leaves the parameter as it was,
// and closing the editor is left to the caller.
void Slider::CommitValueEditor()
{
    // No parameter bound: the typed number has nowhere to go (a null
    // controller out of the key handler).
    if (!mValueEditor || Controller() == nullptr)
        return;
    const std::string text = mValueEditor->getText().toStdString();
    // Text that is no number is reported and changes nothing: it must never
    // throw out of the key handler.
    float value = 0.0f;
    if (mNbValues < 1)
    {
        // The number the text starts with ("12.5." reads 12.5), as a typed
        // number is read everywhere; the rest is ignored.
        std::optional<float> parsed = ReadLeadingFloat(text);
        // Infinity and NaN are treated like text without a number, so they don't reach the
        // mapping.
        if (parsed && !std::isfinite(*parsed))
            parsed.reset();
        if (!parsed)
        {
            std::cout << "std::invalid_argument" << std::endl;
            return;
        }
        value = mMapper.ToNormalized(*parsed);
    }
    else
    {
        int parsed = 0;
        const auto first = text.find_first_not_of(" \t");
        // For a blank text begin is set to the end, which gives from_chars an empty range and so
        // an error. Text after the integer is ignored: "3.7" selects 3.
        const char* begin = text.data() + (first == std::string::npos ? text.size() : first);
        const char* end = text.data() + text.size();
        const auto result = std::from_chars(begin, end, parsed);
        if (result.ec == std::errc::result_out_of_range)
        {
            std::cout << "std::out_of_range" << std::endl;
            return;
        }
        if (result.ec != std::errc() || begin == end)
        {
            std::cout << "std::invalid_argument" << std::endl;
            return;
        }
        // Takes off the offset that GetValueText added: with an offset of 1 a typed 3 means index
        // 2. A number below the offset selects the first item.
        const int index = std::max(parsed - mDiscreteValueOffset, 0);
        value = NormalisedOfItem(index, mNbValues);
    }
    // A typed value is one edit for the host: written outside a gesture it is
    // not recorded in touch or latch automation, and the lane takes it back.
    ScopedEditGesture gesture(*this);
    SnapToPrecision(value);
}

void Slider::textEditorReturnKeyPressed(juce::TextEditor& /*ioEditor*/)
{
    // The order matters: the text is read while the editor is still open, and the editor then
    // closes whether or not the text was a number.
    CommitValueEditor();
    ShowValueEditor(false);
}

void Slider::textEditorEscapeKeyPressed(juce::TextEditor& /*ioEditor*/)
{
    ShowValueEditor(false);
}

void Slider::textEditorFocusLost(juce::TextEditor& /*ioEditor*/)
{
    // Leaving the editor in any way other than the return key discards the typed text.
    ShowValueEditor(false);
}

void Slider::inputAttemptWhenModal()
{
    if (mValueEditor && mValueEditor->isVisible())
        ShowValueEditor(false);
}

// -- Layout -----------------------------------------------------------------------------------

void Slider::UpdateAfterChildrenLoading()
{
    // Runs once the look and the size from the layout are known, which the constructor can't use
    // yet: the editor's font and colours come from the look.
    if (mValueEditor)
    {
        if (mFocusedBgColour != kUnsetColour)
        {
            mValueEditor->setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(mFocusedBgColour));
            mValueEditor->setColour(juce::TextEditor::outlineColourId, juce::Colour(mFocusedBorderColour));
            mValueEditor->setColour(juce::CaretComponent::caretColourId, juce::Colour(mFocusedBorderColour));
            mValueEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(mFocusedBorderColour));
            mValueEditor->setColour(juce::TextEditor::textColourId, GetLookColour(kTextColour, kNormalLook));
        }
        mValueEditor->setFont(GetLook(kNormalLook).GetTextDrawable().GetFont());
    }
    // This height is the reference for later resizing. The cursor size in mouseDown and the shift
    // and cropping in GetCursorBounds are scaled by the present height over this one.
    mReferenceHeight = getHeight();
    // The first refresh after layout: the OpenGL knob built on this class
    // takes the face its render thread draws (value and size) only in its
    // UpdateViewFromModel, and without this call it draws nothing at all, an
    // invisible knob, until its parameter first changes.
    UpdateViewFromModel(-1);
    // The range test relies on the four fader styles standing next to each other in the enum. With
    // a single picture the alpha test would compare clicks with the cursor stretched over the
    // whole slider, so it is switched off.
    if (mStyle >= kVerticalFader && mStyle <= kHorizontalFaderAndBar && !mAlphaHitTestOff && mImageNb <= 1)
    {
        CLog::Write("gui", kLogError, "The Fader/Bar slider ", getName(),
                    " with only one image should have the attribute alpha-hit-test to 0. The fader/bar is not "
                    "supported in the hittest.",
                    KYV_LOG_HERE);
        mAlphaHitTestOff = true;
    }
}

void Slider::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (!mValueEditor)
        return;
    mValueEditor->setBounds(getLocalBounds());
    juce::Font font = GetLook(kNormalLook).GetTextDrawable().GetFont();
    // The size starts from the look's font on each layout, so it recovers when the slider grows
    // again. It is capped at the editor's height plus 2: a 20 high font in an editor 14 high
    // becomes 16.
    font.setHeight(std::min(font.getHeight(), static_cast<float>(mValueEditor->getHeight() + 2)));
    mValueEditor->setFont(font);
}

// Fills in just the dimensions the layout left at 0. A slider 40 wide without a height takes the
// height of a 64 by 64 picture and becomes 40 by 64. An unknown picture changes nothing.
void Slider::SizeToNamedImage(const std::string& inName)
{
    int w = 0;
    int h = 0;
    const bool known =
        mImageNb < 2 ? GetNamedImageSize(inName, w, h) : GetNamedImageFrameSize(inName, mFrameIndex - 1, w, h);
    if (!known)
        return;
    setSize(getWidth() > 0 ? getWidth() : w, getHeight() > 0 ? getHeight() : h);
}

// -- Drawing ----------------------------------------------------------------------------------

juce::Rectangle<int> Slider::GetCursorBounds(const juce::Image& inImage, float inValue) const
{
    // Places a single cursor picture along the track. The picture is scaled to fill the slider's
    // other dimension and keeps its proportions; an empty rectangle comes back when there is no
    // usable picture.
    if (!inImage.isValid() || inImage.getWidth() <= 0 || inImage.getHeight() <= 0)
        return {};
    const int w = getWidth();
    const int h = getHeight();
    if (mStyle != kVerticalFader && mStyle != kVerticalFaderAndBar)
    {
        // A 20 by 40 picture in a slider 200 by 20 becomes 10 wide, and the value 0.5 puts its
        // left edge at 190 * 0.5 = 95.
        const int cw = static_cast<int>(static_cast<float>(inImage.getWidth()) * static_cast<float>(h) /
                                        static_cast<float>(inImage.getHeight()));
        return {static_cast<int>(static_cast<float>(w - cw) * inValue), 0, cw, h};
    }
    const int ch = static_cast<int>(static_cast<float>(inImage.getHeight()) * static_cast<float>(w) /
                                    static_cast<float>(inImage.getWidth()));
    // The cursor's top edge moves over the height less the cursor, so the whole picture stays
    // inside at both ends. Height 200 and cursor 10 leave a travel of 190.
    const int travel = h - ch;
    int y = static_cast<int>((1.0f - inValue) * static_cast<float>(travel));
    int x = 0;
    int width = w;
    // Scale 1 before the first layout (reference height 0): a division by zero
    // would place the cursor at an infinite offset, an int conversion with
    // undefined behaviour.
    const float k = mReferenceHeight > 0 ? static_cast<float>(h) / static_cast<float>(mReferenceHeight) : 1.0f;
    if (mShiftPx != 0)
    {
        // The cursor slides sideways as it moves.
        const int s = std::abs(static_cast<int>(static_cast<float>(mShiftPx) * k));
        // The cursor gives up the width it slides through. A positive shift moves it to the right
        // as the value rises, a negative one to the left.
        width = w - s;
        x = mShiftPx > 0 ? static_cast<int>(static_cast<float>(s) * inValue)
                         : static_cast<int>(static_cast<float>(s) * (1.0f - inValue));
    }
    // No cropping when the cursor fills the track (travel 0): it divides by
    // the travel, and the infinite position converts with undefined behaviour.
    if ((mCroppingMin != 0 || mCroppingMax != 0) && travel != 0)
    {
        const float a = static_cast<float>(mCroppingMin) * k;
        const float b = static_cast<float>(mCroppingMax) * k;
        // Stretches the travel beyond the slider's edges: y = 0 becomes -a, and y = travel becomes
        // travel + b. Transparent margins in the picture can thus leave the track while the
        // visible cursor reaches its ends.
        y = static_cast<int>(((b + a) / static_cast<float>(travel) + 1.0f) * static_cast<float>(y) - a);
    }
    return {x, y, width, ch};
}

// The look used when there is no picture to draw. The bar is at least one pixel high, so it
// remains visible when value and origin coincide.
void Slider::PaintPlainBar(juce::Graphics& ioGraphics, float inValue)
{
    const int w = getWidth();
    const int h = getHeight();
    const int y1 = static_cast<int>((1.0f - inValue) * static_cast<float>(h));
    const int yo = static_cast<int>(static_cast<float>(h) * mOrigin);
    const juce::Rectangle<int> bar(0, std::min(y1, yo), w, std::max(std::abs(y1 - yo), 1));
    ioGraphics.setColour(GetLookColour(kBackgroundColour, kNormalLook));
    ioGraphics.fillRect(bar);
    const juce::Colour fg = GetLookColour(kForegroundColour, kNormalLook);
    if (!IsUnset(fg))
    {
        // With a foreground gradient the bar fades out towards its origin. A
        // bar at its origin (y1 = yo) is filled plainly: a gradient whose two
        // points coincide divides by their distance, zero, and converts the
        // infinite scale to an int (undefined behaviour).
        if (GetLook(kNormalLook).GetForeground().GetGradientEnabled() && y1 != yo)
            ioGraphics.setGradientFill(juce::ColourGradient(fg, 0.0f, static_cast<float>(y1), juce::Colour(0x00FFFFFFu),
                                                            0.0f, static_cast<float>(yo), false));
        else
            ioGraphics.setColour(fg);
        ioGraphics.fillRect(bar);
    }
    // The learn tint every other look shows: without it a knob or fader
    // drawn as this bar gave no sign in MIDI learn that it can learn, nor
    // that a click made it the learn target.
    PaintAssignOverlay(ioGraphics, {}, bar.toFloat());
    GetLook(kNormalLook).PaintBorder(ioGraphics);
}

void Slider::PaintHoverTint(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<float> inArea) const
{
    // isEnabled also answers for the ancestors.
    if (mHoverColour.getAlpha() == 0 || !isEnabled() || !IsHovered())
        return;
    ioGraphics.setColour(mHoverColour);
    // The picture serves as a mask for the hover colour, so the tint covers its visible shape and
    // not the rectangle around it.
    ioGraphics.drawImage(inImage, inArea, juce::RectanglePlacement::stretchToFit, true);
}

void Slider::PaintStrip(juce::Graphics& ioGraphics, float inValue)
{
    // mFrameIndex counts from 1 and the strip from 0. Without a strip the single picture is used,
    // and without any picture, or with a count of 0, the plain bar takes over.
    const juce::Image frame = mImageNb > 1 ? GetNamedImageFrame("image", mFrameIndex - 1) : FindNamedImage("image");
    if (!frame.isValid() || mImageNb <= 0)
    {
        PaintPlainBar(ioGraphics, inValue);
        return;
    }
    const auto area = getLocalBounds().toFloat();
    // JUCE draws pictures with the opacity of the current colour, so an earlier translucent colour
    // would otherwise fade the knob.
    ioGraphics.setOpacity(1.0f);
    ioGraphics.drawImage(frame, area);
    PaintAssignOverlay(ioGraphics, frame, area);
    if (mShowGhost && mGhostValue >= 0.0f)
    {
        const juce::Image ghost = mImageNb > 1 ? GetNamedImageFrame("image", mGhostFrameIndex - 1) : frame;
        if (ghost.isValid())
        {
            // Only the alpha of this colour has an effect here, since the picture is drawn with
            // its own colours: the ghost frame appears at about half opacity over the real one.
            ioGraphics.setColour(
                GetLookColour(kBackgroundColour, kNormalLook).withAlpha(static_cast<juce::uint8>(128)));
            ioGraphics.drawImage(ghost, area);
        }
    }
    PaintHoverTint(ioGraphics, frame, area);
    const juce::Colour fg = GetLookColour(kForegroundColour, kNormalLook);
    if (!IsUnset(fg) && fg.getAlpha() > 0)
    {
        // From here on the frame is a mask: the foreground colour, and for a disabled slider the
        // disable colour, are laid over its shape as the topmost layers.
        ioGraphics.setColour(fg);
        ioGraphics.drawImage(frame, area, juce::RectanglePlacement::stretchToFit, true);
    }
    if (!isEnabled() && mDisableColour.getAlpha() > 0)
    {
        ioGraphics.setColour(mDisableColour);
        ioGraphics.drawImage(frame, area, juce::RectanglePlacement::stretchToFit, true);
    }
}

void Slider::PaintBar(juce::Graphics& ioGraphics, float inValue)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour bg = GetLookColour(kBackgroundColour, kNormalLook);
    const juce::Colour fg = GetLookColour(kForegroundColour, kNormalLook);
    const bool plainBar = mStyle == kHorizontalBar || mStyle == kVerticalBar;
    const juce::Image image = FindNamedImage("image");
    // A style with bar and cursor gets no ghost here, because PaintFaderCursor, which runs after
    // this, draws the ghost of the cursor.
    const bool ghost = mShowGhost && plainBar && mGhostValue >= 0.0f && mGhostValue != inValue;
    const juce::Colour ghostColour = fg.withAlpha(static_cast<juce::uint8>(128)).contrasting(0.1f);
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (IsHorizontal())
    {
        const int fw = static_cast<int>(static_cast<float>(w) * inValue);
        int bh = h;
        int inset = 0;
        if (mInnerWidth < 1.0f)
        {
            // The bar is narrowed across its direction and centred: a height of 21 with an inner
            // width of 0.5 gives ceil(10.5) = 11 and an inset of 5.
            bh = static_cast<int>(std::ceil(static_cast<float>(h) * mInnerWidth));
            inset = (h - bh) / 2;
        }
        ioGraphics.setColour(bg);
        ioGraphics.fillRect(0, inset, w, bh);
        // In the styles with a cursor the same picture name holds the cursor, so it is used as the
        // bar's filling only for the pure bar.
        if (image.isValid() && mStyle == kHorizontalBar)
        {
            ioGraphics.drawImage(image, juce::Rectangle<int>(0, inset, fw, bh).toFloat());
            PaintAssignOverlay(ioGraphics, image, juce::Rectangle<int>(0, inset, w, h).toFloat());
            return;
        }
        const int ox = static_cast<int>(static_cast<float>(w) * mOrigin);
        const juce::Rectangle<int> bar(std::min(fw, ox), inset, std::abs(fw - ox), bh);
        ioGraphics.setColour(fg);
        ioGraphics.fillRect(bar);
        PaintAssignOverlay(ioGraphics, {}, bar.toFloat());
        if (ghost)
        {
            const int gx = static_cast<int>(static_cast<float>(w) * mGhostValue);
            const int bw = bar.getWidth();
            ioGraphics.setColour(ghostColour);
            // Marks the stretch between value and ghost if the ghost lies further on, else the
            // part up to the ghost. With origin 0, a width of 200 and a value of 0.5, a ghost of
            // 0.75 covers 100 to 150 and one of 0.25 covers 0 to 50.
            if (gx >= bw)
                ioGraphics.fillRect(bw, inset, gx - bw, bh);
            else
                ioGraphics.fillRect(0, inset, gx, bh);
        }
        return;
    }
    int bw = w;
    int inset = 0;
    if (mInnerWidth < 1.0f)
    {
        bw = static_cast<int>(std::ceil(static_cast<float>(w) * mInnerWidth));
        inset = (w - bw) / 2;
    }
    const int fh = static_cast<int>(static_cast<float>(h) * inValue);
    // The filling grows from the bottom, so its top edge is the height less the filled part.
    const int top = h - fh;
    ioGraphics.setColour(bg);
    ioGraphics.fillRect(inset, 0, bw, h);
    if (image.isValid() && mStyle == kVerticalBar)
    {
        ioGraphics.drawImage(image, juce::Rectangle<int>(inset, top, bw, fh).toFloat());
        PaintAssignOverlay(ioGraphics, image, juce::Rectangle<int>(inset, top, w, h).toFloat());
        return;
    }
    ioGraphics.setColour(fg);
    ioGraphics.fillRect(inset, top, bw, fh);
    PaintAssignOverlay(ioGraphics, {}, juce::Rectangle<int>(inset, top, bw, fh).toFloat());
    if (ghost)
    {
        const int gh = static_cast<int>(static_cast<float>(h) * mGhostValue);
        const int gt = h - gh;
        ioGraphics.setColour(ghostColour);
        // In a height of 200 with a value of 0.5, a ghost of 0.75 fills from 50 to 100, above the
        // bar; a ghost of 0.25 fills the lowest 50 pixels, over it.
        if (gt <= top)
            ioGraphics.fillRect(inset, gt, bw, top - gt);
        else
            ioGraphics.fillRect(inset, gt, bw, gh);
    }
}

void Slider::PaintFaderCursor(juce::Graphics& ioGraphics, float inValue)
{
    // A count above 0 means each frame shows the whole fader, which is a matter for PaintStrip.
    // The same call covers a missing picture, where PaintStrip falls back to the plain bar.
    if (mImageNb > 0 || !HasNamedImage("image"))
    {
        PaintStrip(ioGraphics, inValue);
        return;
    }
    const juce::Image cursor = FindNamedImage("image");
    const juce::Rectangle<int> r = GetCursorBounds(cursor, inValue);
    ioGraphics.setOpacity(1.0f);
    ioGraphics.drawImage(cursor, r.toFloat());
    PaintAssignOverlay(ioGraphics, cursor, r.toFloat());
    if (mShowGhost && mGhostValue >= 0.0f && mGhostValue != inValue)
    {
        // The ghost takes the size of the real cursor and is moved along the track only.
        juce::Rectangle<int> g = r;
        if (mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar)
            g.setY(static_cast<int>(static_cast<float>(getHeight() - r.getHeight()) * (1.0f - mGhostValue)));
        else
            g.setX(static_cast<int>(static_cast<float>(getWidth() - r.getWidth()) * mGhostValue));
        ioGraphics.setColour(GetLookColour(kBackgroundColour, kNormalLook).withAlpha(static_cast<juce::uint8>(128)));
        ioGraphics.drawImage(cursor, g.toFloat());
    }
    PaintHoverTint(ioGraphics, cursor, r.toFloat());
}

namespace
{
// Flags of 0 mean that the look sets no alignment, so the caller's default applies.
juce::Justification JustificationOr(int inFlags, juce::Justification inDefault)
{
    return inFlags != 0 ? juce::Justification(inFlags) : inDefault;
}
} // namespace

void Slider::PaintDraggableText(juce::Graphics& ioGraphics)
{
    const ADrawable& look = GetLook(kNormalLook);
    look.PaintBackground(ioGraphics);
    const TextDrawable& text = look.GetTextDrawable();
    ioGraphics.setColour(GetLookColour(kTextColour, kNormalLook));
    ioGraphics.setFont(text.GetFont());
    // A discrete parameter shows the name that UpdateViewFromModel stored in the look; a
    // continuous one is formatted anew at each paint.
    const std::string shown = mNbValues > 0 ? look.GetText() : GetValueText(-1);
    ioGraphics.drawFittedText(shown, getLocalBounds(),
                              JustificationOr(text.GetJustification(), juce::Justification::centred), 1, 0.0f);
    PaintAssignOverlay(ioGraphics, {}, getLocalBounds().toFloat());
    if (!isEnabled() && mDisableColour.getAlpha() > 0)
    {
        ioGraphics.setColour(mDisableColour);
        ioGraphics.fillRect(getLocalBounds());
    }
}

void Slider::PaintDraggableIcon(juce::Graphics& ioGraphics, float inValue)
{
    const int w = getWidth();
    const int h = getHeight();
    ioGraphics.setColour(GetLookColour(kBackgroundColour, kNormalLook));
    ioGraphics.fillRect(0, 0, w, h);
    const int y1 = static_cast<int>((1.0f - inValue) * static_cast<float>(h));
    const int yo = static_cast<int>(static_cast<float>(h) * mOrigin);
    int x = 0;
    int bw = w;
    if (mInnerWidth < 1.0f)
    {
        bw = static_cast<int>(std::ceil(static_cast<float>(w) * mInnerWidth));
        x = bw / 2;
    }
    const juce::Colour fg = GetLookColour(kForegroundColour, kNormalLook);
    if (!IsUnset(fg))
    {
        ioGraphics.setColour(fg);
        ioGraphics.fillRect(x, std::min(y1, yo), bw, std::max(std::abs(y1 - yo), 1));
    }
    // The label rides on the value.
    const TextDrawable& text = GetLook(kNormalLook).GetTextDrawable();
    const juce::Font font = text.GetFont();
    const int m = std::min(w, h);
    ioGraphics.setColour(GetLookColour(kTextColour, kNormalLook));
    ioGraphics.setFont(font);
    ioGraphics.drawText(
        GetLook(kNormalLook).GetText(),
        juce::Rectangle<int>(0, y1 - static_cast<int>(font.getHeight() * 0.5f), m, static_cast<int>(font.getHeight())),
        JustificationOr(text.GetJustification(), juce::Justification::centred), false);
}

void Slider::PaintContent(juce::Graphics& ioGraphics)
{
    // Read once, so that bar and cursor in one paint show the same value even if the parameter
    // changes meanwhile.
    const float v = GetViewValue();
    switch (mStyle)
    {
        case kRotaryKnob:
            PaintStrip(ioGraphics, v);
            break;
        case kVerticalFader:
        case kHorizontalFader:
            PaintFaderCursor(ioGraphics, v);
            break;
        case kVerticalFaderAndBar:
        case kHorizontalFaderAndBar:
            // The bar goes first, since its background fill would cover the cursor.
            PaintBar(ioGraphics, v);
            PaintFaderCursor(ioGraphics, v);
            break;
        case kDraggableText:
            PaintDraggableText(ioGraphics);
            break;
        case kDraggableIcon:
            PaintDraggableIcon(ioGraphics, v);
            break;
        // The horizontal and vertical bar, which have no case of their own, end here.
        default:
            PaintBar(ioGraphics, v);
            break;
    }
}

// -- Hoverable knob ---------------------------------------------------------------------------

std::unique_ptr<SmartComponent> HoverableSlider::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    // Builds a knob with a second strip for the pointer being over it. The normal strip has to
    // load. The hover-image attribute is required too, but a strip that fails to load is
    // tolerated, and GetTargetBounds allows for it.
    SShared& shared = ioBuilder.GetShared();
    const auto [ids, attributes, record] = ReadNode(ioBuilder, inNode, inName);
    auto slider = std::make_unique<HoverableSlider>(inName, attributes, &ioBuilder, ids);
    if (!slider->LoadNamedImageStrip("image", attributes.mImage))
        KYV_THROW("Can't find image strip ", attributes.mImage, " for slider ", inName);
    const XmlNode* style = shared.GetStyleNode(inNode);
    const XmlAttribute* hover = XMLUtils::GetAttribute("hover-image", &inNode, style);
    if (hover == nullptr)
        KYV_THROW("Attribute (", "hover-image", ") required not defined");
    slider->LoadNamedImageStrip("hover-image", shared.ExpandConstants(std::string(XmlValue(hover))));
    if (const XmlAttribute* radius = XMLUtils::GetAttribute("hit-radius", &inNode, style))
    {
        const float value = LeadingReal(std::string(XmlValue(radius)));
        if (value > 0.0f)
            slider->mHitRadius = value;
    }
    int normalWidth = 0;
    int hoverWidth = 0;
    int ignored = 0;
    slider->GetNamedImageFrameSize("image", 0, normalWidth, ignored);
    slider->GetNamedImageFrameSize("hover-image", 0, hoverWidth, ignored);
    // The wider strip sets the size, which leaves room for the hover picture. If the hover strip
    // didn't load its width stays 0 and the normal one is chosen.
    slider->SizeToNamedImage(normalWidth > hoverWidth ? "image" : "hover-image");
    FinishBinding(ioBuilder, inNode, inName, record, *slider);
    return slider;
}

// The component has the size of the larger hover picture, so the normal knob is drawn smaller and
// centred. Frames 60 and 80 wide in a component of 80 by 80 give a scale of 0.75: 60 by 60 at
// offset 10.
juce::Rectangle<int> HoverableSlider::GetTargetBounds() const
{
    const int w = getWidth();
    const int h = getHeight();
    if (mCurrentImageName != "image")
        return {0, 0, w, h};
    int normalWidth = 0;
    int hoverWidth = 0;
    int ignored = 0;
    GetNamedImageFrameSize("image", mFrameIndex - 1, normalWidth, ignored);
    GetNamedImageFrameSize("hover-image", mFrameIndex - 1, hoverWidth, ignored);
    // A hover strip that could not be loaded has no width to scale by: the
    // normal knob then fills the component.
    if (hoverWidth <= 0)
        return {0, 0, w, h};
    const float s = static_cast<float>(normalWidth) / static_cast<float>(hoverWidth);
    return {static_cast<int>((1.0f - s) * static_cast<float>(w) * 0.5f),
            static_cast<int>(static_cast<float>(h) * (1.0f - s) * 0.5f), static_cast<int>(static_cast<float>(w) * s),
            static_cast<int>(static_cast<float>(h) * s)};
}

void HoverableSlider::mouseEnter(const juce::MouseEvent& /*inEvent*/)
{
    // This name decides both the strip that PaintContent draws from and the rectangle that
    // GetTargetBounds gives it.
    mCurrentImageName = "hover-image";
}

void HoverableSlider::mouseExit(const juce::MouseEvent& /*inEvent*/)
{
    mCurrentImageName = "image";
}

// Accepts the pointer inside a circle round the centre, then applies the base class's picture
// test. The factor scales the squared radius: in a width of 80, a factor of 1 gives sqrt(1600) =
// 40 pixels and 0.25 gives 20.
bool HoverableSlider::hitTest(int inX, int inY)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float dx = static_cast<float>(inX) - 0.5f * w;
    const float dy = static_cast<float>(inY) - 0.5f * h;
    if (dx * dx + dy * dy >= mHitRadius * 0.25f * w * w)
        return false;
    return Slider::hitTest(inX, inY);
}

void HoverableSlider::PaintContent(juce::Graphics& ioGraphics)
{
    const juce::Image frame = GetNamedImageFrame(mCurrentImageName, mFrameIndex - 1);
    if (!frame.isValid())
        return;
    const auto target = GetTargetBounds().toFloat();
    ioGraphics.setOpacity(1.0f);
    ioGraphics.drawImage(frame, target);
    PaintAssignOverlay(ioGraphics, frame, target);
    ioGraphics.setColour(GetLookColour(kForegroundColour, kNormalLook));
    ioGraphics.drawImage(frame, target, juce::RectanglePlacement::stretchToFit, true);
}

// -- Factory ----------------------------------------------------------------------------------

std::vector<int> BoundIds(const ParametersAttributes& inRecord)
{
    // With no main parameter the list is used as it stands; otherwise the main id is put in front.
    // ListIds, in contrast, returns the list without looking at the main parameter.
    return inRecord.mParamId == -1 ? inRecord.mParamIds : inRecord.IdsWithMainFirst();
}

std::vector<int> ListIds(const ParametersAttributes& inRecord)
{
    return inRecord.mParamIds;
}

void RegisterSliderWidgets()
{
    // Knob and fader share one creator, because the style attribute and not the widget name
    // decides how the slider looks and moves.
    const auto create = [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                           bool& /*ioChildren*/) { return Slider::Create(ioBuilder, inNode, inTitle); };
    UIBuilder::RegisterWidgetCreator("knob", create);
    UIBuilder::RegisterWidgetCreator("fader", create);
    UIBuilder::RegisterWidgetCreator(
        "hoverable_knob", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                             bool& /*ioChildren*/) { return HoverableSlider::Create(ioBuilder, inNode, inTitle); });
    const auto createDouble = [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                 bool& /*ioChildren*/) { return DoubleSlider::Create(ioBuilder, inNode, inTitle); };
    UIBuilder::RegisterWidgetCreator("double_knob", createDouble);
    UIBuilder::RegisterWidgetCreator("double_fader", createDouble);
}

} // namespace Vorlake::JuceVorlakeLib
