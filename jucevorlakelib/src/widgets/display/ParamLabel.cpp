/*
 * Shows a parameter as an integer with a unit, and turns a text glyph at constant speed. Each
 * widget's Create builds it from a GUI-file node and its style. The label has one route for
 * construction, loading and model changes: ShowValue takes the normalized value from the
 * controller, formats it and sets the text. The spinner has no angle member: its angle lives in
 * the normal look's text drawable, which the timer tick advances and switching off resets.
 * mSpinning holds what was asked for, while visibility decides whether the timer runs.
 */
#include "widgets/display/ParamLabel.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"

#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// One turn in radians. The constant in Spinner's constructor is this times the 20 of kTickMs, so
// changing kTickMs alone would change the speed.
constexpr double kTwoPi = 6.283185307179586;
}

// -- Parameter label ----------------------------------------------------------------------------

ParamLabel::ParamLabel(const std::string& inName, const std::string& inUnit, int inMinValue, int inMaxValue,
                       IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), mParamId(inParamId), mUnit(inUnit),
      mMinValue(inMinValue), mMaxValue(inMaxValue)
{
    // Base and members are set by now, so the value can show at once; with a negative id or no
    // controller the text stays untouched.
    ShowValue();
}

std::unique_ptr<SmartComponent> ParamLabel::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const XmlNode* style = shared.GetStyleNode(inNode);
    std::string unit;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("unit", &inNode, style))
        unit = shared.ExpandConstants(std::string(XmlValue(attribute)));
    // A missing attribute throws, but text that is no number counts as 0, because atoi reports no
    // error.
    auto required = [&](const char* inAttribute) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, style);
        if (attribute == nullptr)
            XMLUtils::ThrowRequiredAttribute(inAttribute, {});
        return std::atoi(std::string(XmlValue(attribute)).c_str());
    };
    const int minValue = required("min-val");
    const int maxValue = required("max-val");
    auto label = std::make_unique<ParamLabel>(inName, unit, minValue, maxValue, &ioBuilder, record.mParamId);
    ApplyParamDisplayOptions(label.get(), *label, ioBuilder.GetShared().mParamTooltipManager, record);
    return label;
}

std::string ParamLabel::FormatValue(float inNormalized, int inMinValue, int inMaxValue, const std::string& inUnit)
{
    const float span = static_cast<float>(inMaxValue - inMinValue);
    // The cast cuts towards zero and does not round: for 0 to 10, 0.58 gives 5.8 and shows 5; for
    // -10 to 10, 0.48 gives -0.4 and shows 0.
    const int value = static_cast<int>(span * inNormalized + static_cast<float>(inMinValue));
    return std::to_string(value) + " " + inUnit;
}

void ParamLabel::ShowValue()
{
    if (mParamId < 0 || !HasController())
        return;
    const float value = GetParameterController(mParamId).GetNormalizedValue();
    SetText(FormatValue(value, mMinValue, mMaxValue, mUnit));
    repaint();
}

void ParamLabel::UpdateViewFromModel(int /*inParamId*/)
{
    ShowValue();
}

// -- Spinner --------------------------------------------------------------------------------------

Spinner::Spinner(const std::string& inName, float inPeriodSeconds)
    : SmartComponent(inName), mAngularStep(125.66370614359172 / (static_cast<double>(inPeriodSeconds) * 1000.0))
{
    RegisterSlot<void(int)>("SetSpinning", [this](int inOn) { SetSpinning(inOn != 0); });
}

Spinner::~Spinner()
{
    stopTimer();
}

std::unique_ptr<SmartComponent> Spinner::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const bool spinning = XMLUtils::GetBoolAttribute("spinning", &inNode, style, true);
    const auto period = XMLUtils::GetRequiredAttributeWithMax<float>("period", &inNode, style, shared.mDoubleConstants);
    auto spinner = std::make_unique<Spinner>(inName, period);
    spinner->SetSpinning(spinning);
    return spinner;
}

float Spinner::GetAngle() const
{
    return GetCurrentDrawable().GetTextDrawable().GetRotation();
}

void Spinner::SetSpinning(bool inOn)
{
    mSpinning = inOn;
    // Switching off sets the glyph upright, so the next spin starts at angle 0. Hiding merely
    // stops the timer and keeps the angle.
    if (!inOn)
    {
        stopTimer();
        TextDrawable& text = GetLook(kNormalLook).GetTextDrawable();
        text.SetRotation(0.0f);
        text.SetRotationStyle(0);
        repaint();
        return;
    }
    // A hidden spinner just remembers the request, and visibilityChanged starts it later. A
    // running timer is left alone, since starting it again would delay its next tick.
    if (isVisible() && !isTimerRunning())
        startTimer(kTickMs);
}

void Spinner::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    if (mSpinning && isVisible() && isShowing())
        startTimer(kTickMs);
    else
        stopTimer();
}

void Spinner::timerCallback()
{
    Guarded("Spinner::timerCallback", [this] {
        TextDrawable& text = GetLook(kNormalLook).GetTextDrawable();
        // A period of 2 s gives a step of 125.66 / 2000 = 0.0628, so 100 ticks make a turn. fmod
        // keeps the angle below one turn; a sum that kept growing would lose precision as a float.
        const double angle = std::fmod(static_cast<double>(text.GetRotation()) + mAngularStep, kTwoPi);
        text.SetRotation(static_cast<float>(angle));
        text.SetRotationStyle(0);
        repaint();
    });
}

void RegisterParamLabelWidgets()
{
    UIBuilder::RegisterWidgetCreator(
        "param-label", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return ParamLabel::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("spinner",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return Spinner::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
