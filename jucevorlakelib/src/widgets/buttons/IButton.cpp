#include "widgets/buttons/IButton.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Side letters: t top, b bottom, l left, r right, a all; a number is all when 1.
int ReadSide(const std::string& inText, int inCurrent)
{
    if (inText.empty())
        return inCurrent;
    switch (inText[0])
    {
        case 't':
            return 1;
        case 'b':
            return 2;
        case 'l':
            return 4;
        case 'r':
            return 8;
        case 'a':
            return 15;
        default:
            return inText == "1" ? 15 : 0;
    }
}

// The main parameter's discrete value count, 0 without one.
int DiscreteCount(IViewControlled& ioView)
{
    if (!ioView.HasController())
        return 0;
    IBoundParameterController& controller = ioView.GetParameterController(-1);
    return controller.IsDiscrete() ? controller.GetDiscreteValueCount() : 0;
}
} // namespace

IButton::IButton(const std::string& inName, IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : ButtonBase(inName), IViewControlled(inGenerator, inParamIds, this)
{
    if (HasController())
        RegisterNamedSlots(*this);
}

void IButton::SetAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const std::string name = getName().toStdString();
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ConstantTable& constants = ioShared.mDoubleConstants;
    mMonostable = XMLUtils::GetBoolAttributeOrConstant("monostable", &inNode, style, mMonostable, constants);
    mTrigOnMouseDown = XMLUtils::GetBoolAttributeOrConstant("trig-on-mouse-down", &inNode, style, false, constants);
    SetClickOnMouseDown(mTrigOnMouseDown);
    if (!HasParameters())
        return;
    mInvert = XMLUtils::GetBoolAttributeOrConstant("invert", &inNode, style, mInvert, constants);
    const int n = DiscreteCount(*this);
    if (n > 0)
    {
        const int last = n - 1;
        const int active = XMLUtils::GetAttributeWithMax<int>("active-discrete-value", &inNode, style, last, constants);
        const int inactive =
            XMLUtils::GetAttributeWithMax<int>("inactive-discrete-value", &inNode, style, 0, constants);
        mActiveValue = last > 0 ? static_cast<float>(active) / static_cast<float>(last) : 0.0f;
        mInactiveValue = last > 0 ? static_cast<float>(inactive) / static_cast<float>(last) : 0.0f;
    }
    else
    {
        const float max = std::numeric_limits<float>::max();
        mActiveValue =
            XMLUtils::GetAttributeWithMax<float>("active-value", &inNode, style, mActiveValue, constants, max);
        mInactiveValue =
            XMLUtils::GetAttributeWithMax<float>("inactive-value", &inNode, style, mInactiveValue, constants, max);
    }
    if (mActiveValue == mInactiveValue)
        KYV_THROW("[IButton] ", name, ": active-value and inactive-value cannot be the same.");
}

float IButton::GetValueForState(bool inOn)
{
    return inOn == mInvert ? mInactiveValue : mActiveValue;
}

bool IButton::GetStateFromParameter(int inIndex)
{
    const float v = GetParameterController(inIndex).GetNormalizedValue();
    return (v == mActiveValue) != mInvert;
}

void IButton::SetToggleState(bool inOn)
{
    if (inOn == mToggleState)
        return;
    mToggleState = inOn;
    if (HasParameters() && !mUpdatingFromModel)
        SetActiveParamsValue(GetValueForState(inOn), true);
    if (mToggleStateChanged)
        (*mToggleStateChanged)(inOn ? 1 : 0);
    if (inOn && mToggledOn)
        (*mToggledOn)();
    if (!inOn && mToggledOff)
        (*mToggledOff)();
    NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnToggleStateChanged(this); });
    repaint();
}

void IButton::UpdateViewFromModel(int inIndex)
{
    if (!HasParameters())
        return;
    mUpdatingFromModel = true;
    SetToggleState(GetStateFromParameter(inIndex));
    mUpdatingFromModel = false;
}

void IButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    if (mMonostable)
        SetToggleState(true);
    else if (mTrigOnMouseDown)
        SetToggleState(!mToggleState);
    SmartComponent::mouseDown(inEvent);
}

void IButton::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    if (mMonostable)
        SetToggleState(false);
    else if (!mTrigOnMouseDown)
        SetToggleState(!mToggleState);
    SmartComponent::mouseUp(inEvent);
}

void IButton::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    if (mToggleStateChanged)
        (*mToggleStateChanged)(mToggleState ? 1 : 0);
    if (mToggleState && mToggledOn)
        (*mToggledOn)();
    if (!mToggleState && mToggledOff)
        (*mToggledOff)();
}

bool IButton::RegisterSignalImpl(const std::string& inName)
{
    const auto voidSignal = [&](const char* inSignal, std::unique_ptr<SignalOf<void()>>& ioHolder) {
        return ProvideNamedSignal(*this, inName, inSignal, ioHolder);
    };
    if (ProvideNamedSignal(*this, inName, "ToggleStateChanged", mToggleStateChanged))
        return true;
    return voidSignal("ToggledOn", mToggledOn) || voidSignal("ToggledOff", mToggledOff) ||
           SmartComponent::RegisterSignalImpl(inName);
}

bool IButton::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SwitchOn" || inName == "SwitchOff")
    {
        const bool on = inName == "SwitchOn";
        RegisterSlot<void()>(inName, [this, on] { SetToggleState(on); });
        return true;
    }
    if (inName == "SetToggleState")
    {
        RegisterSlot<void(int)>(inName, [this](int inValue) { SetToggleState(inValue > 0); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

// -- Toggle switch ---------------------------------------------------------------------------------

void ToggleSwitchButton::SetAttributes(const XmlNode& inNode, SShared& ioShared)
{
    IButton::SetAttributes(inNode, ioShared);
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ConstantTable& constants = ioShared.mDoubleConstants;
    mKnobWidth = XMLUtils::GetAttributeWithMax<int>("switch-w", &inNode, style, mKnobWidth, constants);
    mKnobHeight = XMLUtils::GetAttributeWithMax<int>("switch-h", &inNode, style, mKnobHeight, constants);
    const auto colour = [&](const char* inName, juce::Colour inCurrent) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        return attribute ? AColour::ParseColourExpression(ioShared, std::string(XmlValue(attribute))) : inCurrent;
    };
    mKnobColour = colour("switch-bg-color", mKnobColour);
    mKnobActiveColour = colour("switch-active-bg-color", mKnobColour);
    mSwitchPos = ReadSide(XMLUtils::GetStringAttribute("switch-pos", &inNode, style, ""), mSwitchPos);
    mSwitchActivePos =
        ReadSide(XMLUtils::GetStringAttribute("switch-active-pos", &inNode, style, ""), mSwitchActivePos);
}

juce::Rectangle<int> ToggleSwitchButton::PlaceKnob(int inSide) const
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = std::min((w - mKnobWidth) / 2, (h - mKnobHeight) / 2);
    switch (inSide)
    {
        case 1:
        case 4:
            return {m, m, mKnobWidth, mKnobHeight};
        case 2:
            return {m, h - mKnobHeight - m, mKnobWidth, mKnobHeight};
        case 8:
            return {w - mKnobWidth - m, m, mKnobWidth, mKnobHeight};
        default:
            return {0, 0, mKnobWidth, mKnobHeight};
    }
}

void ToggleSwitchButton::PaintContent(juce::Graphics& ioGraphics)
{
    IButton::PaintContent(ioGraphics);
    ioGraphics.setColour(mToggleState ? mKnobActiveColour : mKnobColour);
    ioGraphics.fillRect(GetKnobBounds(mToggleState));
}

// -- Increment -------------------------------------------------------------------------------------

void IncrementButton::SetAttributes(const XmlNode& inNode, SShared& ioShared)
{
    IButton::SetAttributes(inNode, ioShared);
    const std::string name = getName().toStdString();
    if (!HasParameters())
        KYV_THROW("[WithParamIncrement] ", name, " doesn't control any parameter.");
    const int n = DiscreteCount(*this);
    if (n <= 0)
        KYV_THROW("[WithParamIncrement] ", name, " doesn't control a discrete parameter.");
    mMonostable = true;
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ConstantTable& constants = ioShared.mDoubleConstants;
    mIncrement = XMLUtils::GetAttributeWithMax<int>("increment", &inNode, style, mIncrement, constants) % n;
    mWrap = XMLUtils::GetBoolAttributeOrConstant("wrap", &inNode, style, mWrap, constants);
    const std::string skipped =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("skip-values", &inNode, style, ""));
    std::size_t start = 0;
    while (start < skipped.size())
    {
        const std::size_t comma = std::min(skipped.find(',', start), skipped.size());
        const std::string item = skipped.substr(start, comma - start);
        start = comma + 1;
        if (item.find_first_not_of(' ') == std::string::npos)
            continue;
        if (mAllowedValues.empty())
            mAllowedValues.assign(static_cast<std::size_t>(n), true);
        const double index = ArithmeticExpression::Evaluate(item, constants);
        if (index < 0 || index >= n)
            KYV_THROW("[WithParamIncrement] ", name, ": invalid skipped value ", static_cast<long long>(index),
                      ". Parameter only has ", n, " discrete values.");
        mAllowedValues[static_cast<std::size_t>(index)] = false;
    }
    if (!mAllowedValues.empty() && std::none_of(mAllowedValues.begin(), mAllowedValues.end(), [](bool b) { return b; }))
        KYV_THROW("[WithParamIncrement] ", name, ": all its values are skipped, wtf bro ?");
}

float IncrementButton::GetValueForState(bool inOn)
{
    IBoundParameterController& controller = GetParameterController(-1);
    const int n = controller.GetDiscreteValueCount();
    const float v = std::clamp(controller.GetNormalizedValue(), 0.0f, 1.0f);
    // The edge that does not step writes the current value back unchanged.
    const bool stepping = inOn == mTrigOnMouseDown;
    // A step over no values would divide by zero: stay where we are.
    if (!stepping || n <= 0)
        return v;
    const int cur = std::clamp(static_cast<int>(static_cast<float>(n) * v), 0, n - 1);
    int lo = 0;
    int hi = n - 1;
    if (!mAllowedValues.empty())
    {
        lo = static_cast<int>(std::find(mAllowedValues.begin(), mAllowedValues.end(), true) - mAllowedValues.begin());
        hi =
            n - 1 -
            static_cast<int>(std::find(mAllowedValues.rbegin(), mAllowedValues.rend(), true) - mAllowedValues.rbegin());
    }
    const auto place = [&](int inT) { return mWrap ? ((inT % n) + n) % n : std::clamp(inT, lo, hi); };
    int t = place(cur + mIncrement);
    int previous = cur;
    const int direction = mIncrement > 0 ? 1 : -1;
    while (!mAllowedValues.empty() && !mAllowedValues[static_cast<std::size_t>(t)] && t != previous)
    {
        previous = t;
        t = place(t + direction);
    }
    return n - 1 > 0 ? static_cast<float>(t) / static_cast<float>(n - 1) : 0.0f;
}

// -- Factory ---------------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> IButton::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const std::string type = shared.ExpandConstants(XMLUtils::GetStringAttribute("type", &inNode, style, ""));
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::vector<int> ids;
    IViewControllerGenerator* generator = nullptr;
    if (record.mParamId != -1)
    {
        ids = record.IdsWithMainFirst();
        generator = &ioBuilder;
    }
    std::unique_ptr<IButton> button;
    if (type.empty())
        button = std::make_unique<IButton>(inName, generator, ids);
    else if (type == "mousegroup" || type == "icon")
    {
        // Their features are not built yet: a plain button stands in.
        PlaceholderComponent::LogOnce("ibutton type", type, "IButton");
        button = std::make_unique<IButton>(inName, generator, ids);
    }
    else if (type == "toggle-switch")
        button = std::make_unique<ToggleSwitchButton>(inName, generator, ids);
    else if (type == "increment")
        button = std::make_unique<IncrementButton>(inName, generator, ids);
    else
        KYV_THROW("IButton: Button unknown type='", type, "'");
    button->SetAttributes(inNode, shared);
    if (button->HasParameters() && button->GetStateFromParameter(-1) != button->GetToggleState())
        button->UpdateViewFromModel(-1);
    return button;
}

void RegisterIButtonWidget()
{
    UIBuilder::RegisterWidgetCreator("ibutton",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return IButton::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
