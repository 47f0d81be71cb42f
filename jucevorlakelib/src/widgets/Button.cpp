#include "widgets/Button.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/ComponentFX.h"

#include "basictools/Exception.h"

#include <cerrno>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Slot colours: hexadecimal ARGB; anything else is "no colour".
std::uint32_t ArgbFromSlotText(const std::string& inText)
{
    const char* begin = inText.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(begin, &end, 16);
    if (end == begin || errno == ERANGE || value > 0xFFFFFFFFul)
        return kUnsetArgb;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t ReadArgb(SShared& ioShared, std::string_view inName, const XmlNode& inNode, const XmlNode* inStyle)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, inStyle);
    if (attribute == nullptr)
        return kUnsetArgb;
    return AColour::ParseColourExpression(ioShared, ioShared.ExpandConstants(std::string(XmlValue(attribute))))
        .getARGB();
}

bool IsSet(std::uint32_t inColour)
{
    return inColour != kUnsetArgb;
}
} // namespace

// -- Construction and options -----------------------------------------------------------------

Button::Button(const std::string& inName, bool inIsToggle) : ButtonBase(inName), mIsToggle(inIsToggle)
{
    setWantsKeyboardFocus(true);
}

Button::~Button() = default;

ToggleAttribute Button::GetToggleAttribute(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    ToggleAttribute t;
    const auto text = [&](std::string_view inName) {
        return ioShared.ExpandConstants(XMLUtils::GetStringAttribute(inName, &inNode, style, ""));
    };
    const std::string path = text("img-path");
    t.mImgOn = text("img-on");
    t.mImgOff = text("img-off");
    if (!path.empty())
    {
        // One folder holding the usual file names.
        const std::string base = path.back() == '/' ? path : path + "/";
        if (t.mImgOn.empty())
            t.mImgOn = base + "on.png";
        if (t.mImgOff.empty())
            t.mImgOff = base + "off.png";
    }
    t.mImgHoverOn = text("img-hover-on");
    if (t.mImgHoverOn.empty())
        t.mImgHoverOn = t.mImgOn;
    t.mImgHoverOff = text("img-hover-off");
    if (t.mImgHoverOff.empty())
        t.mImgHoverOff = t.mImgOff;
    t.mImgDisable = text("img-disable");
    t.mIsToggle = !XMLUtils::GetBoolAttribute("monostable", &inNode, style, false);
    t.mTrigOnMouseDown = XMLUtils::GetBoolAttribute("istrigonmousedown", &inNode, style, !t.mIsToggle);
    t.mRightClickOnly = XMLUtils::GetBoolAttribute("right-click-only", &inNode, style, false);
    t.mLeftClickOnly = XMLUtils::GetBoolAttribute("left-click-only", &inNode, style, false);
    t.mTextColorActive = ReadArgb(ioShared, "text-color-active", inNode, style);
    t.mTextColorHover = ReadArgb(ioShared, "text-color-hover", inNode, style);
    t.mTextColorHoverActive = ReadArgb(ioShared, "text-color-hover-active", inNode, style);
    t.mBgActiveColor = ReadArgb(ioShared, "bg-active-color", inNode, style);
    t.mBorderActiveColor = ReadArgb(ioShared, "border-active-color", inNode, style);
    t.mBorderHoverColor = ReadArgb(ioShared, "border-hover-color", inNode, style);
    t.mBorderHoverActiveColor = ReadArgb(ioShared, "border-hover-active-color", inNode, style);
    t.mHoverActiveColor = ReadArgb(ioShared, "hover-active-color", inNode, style);
    t.mTextActive = text("text-active");
    t.mIconTextActive = text("icon-text-active");
    t.mHoverText = text("hover-text");
    t.mTextGlowActive = XMLUtils::GetBoolAttribute("text-glow-active", &inNode, style, false);
    // Per effect: on in both states unless a state says otherwise.
    const auto flag = [&](const std::string& inName, bool inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        if (attribute == nullptr)
            return inDefault;
        return XMLUtils::ParseBoolAttributeWithConstants(attribute, inName, ioShared.mDoubleConstants,
                                                         ioShared.mStringConstants, ioShared.GetSyntaxVersion() >= 2);
    };
    for (int n = 1;; ++n)
    {
        const std::string name = "fx" + std::to_string(n);
        if (text(name).empty())
            break;
        const bool on = flag(name + "-on", true);
        const bool off = flag(name + "-on-state-off", on);
        const bool act = flag(name + "-on-state-on", off);
        t.mFxStates.push_back(off ? 1 : 0);
        t.mFxStates.push_back(act ? 1 : 0);
    }
    return t;
}

SwitchAttribute Button::GetSwitchAttribute(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    SwitchAttribute s;
    s.mEnabled = true;
    s.mKnobWidth = XMLUtils::GetAttributeWithMax<int>("switch-knob-width", &inNode, style, s.mKnobWidth,
                                                      ioShared.mDoubleConstants);
    s.mKnobHeight = XMLUtils::GetAttributeWithMax<int>("switch-knob-height", &inNode, style, s.mKnobHeight,
                                                       ioShared.mDoubleConstants);
    s.mMargin =
        XMLUtils::GetAttributeWithMax<int>("switch-margin", &inNode, style, s.mMargin, ioShared.mDoubleConstants);
    const std::uint32_t colour = ReadArgb(ioShared, "switch-color", inNode, style);
    if (IsSet(colour))
        s.mColour = colour;
    return s;
}

void Button::SetToggleAttributes(const ToggleAttribute& inAttributes)
{
    const std::pair<const char*, const std::string*> images[] = {{"img-on", &inAttributes.mImgOn},
                                                                 {"img-off", &inAttributes.mImgOff},
                                                                 {"img-hover-on", &inAttributes.mImgHoverOn},
                                                                 {"img-hover-off", &inAttributes.mImgHoverOff},
                                                                 {"img-disable", &inAttributes.mImgDisable}};
    for (const auto& [name, path] : images)
        if (!path->empty() && !LoadNamedImage(name, *path, true))
            KYV_THROW("Can't find image for button ", getName().toStdString());
    if (HasNamedImage("img-on") && (getWidth() == 0 || getHeight() == 0))
        SetSizeFromImage("img-on");
    mTrigOnMouseDown = inAttributes.mTrigOnMouseDown;
    SetClickOnMouseDown(mTrigOnMouseDown);
    mTextColoursSet = true;
    mActiveTextColour = inAttributes.mTextColorActive;
    ApplyStateColours(mToggleState);
    mHoverTextColour = inAttributes.mTextColorHover;
    mHoverActiveTextColour = inAttributes.mTextColorHoverActive;
    SetOverrideColour(inAttributes.mBgActiveColor);
    mBorderColoursSet = true;
    mActiveBorderColour = inAttributes.mBorderActiveColor;
    ApplyBorderStateColours(mToggleState);
    mBorderHoverColour = inAttributes.mBorderHoverColor;
    mBorderHoverActiveColour = inAttributes.mBorderHoverActiveColor;
    mActiveText = inAttributes.mTextActive;
    if (mToggleState && !mActiveText.empty())
        GetLook(kNormalLook).SetText(mActiveText);
    mRightClickOnly = inAttributes.mRightClickOnly;
    mLeftClickOnly = inAttributes.mLeftClickOnly;
    mHoverActiveColour = inAttributes.mHoverActiveColor;
    mTextGlowActive = inAttributes.mTextGlowActive;
    GetLook(kNormalLook).GetTextDrawable().SetGlow(mToggleState);
    mHoverText = inAttributes.mHoverText;
    mFxStates = inAttributes.mFxStates;
}

void Button::ApplyFxStates(bool inOn)
{
    ComponentFXList* effects = GetComponentFX();
    if (effects == nullptr)
        return;
    for (std::size_t i = 0; i < effects->size() && 2 * i + 1 < mFxStates.size(); ++i)
    {
        IComponentFX& effect = *(*effects)[i];
        const bool enabled = mFxStates[2 * i + (inOn ? 1 : 0)] != 0;
        // An effect coming back is rendered anew.
        if (enabled && !effect.IsEnabled())
            effect.DropCache();
        effect.SetEnabled(enabled);
    }
}

std::unique_ptr<SmartComponent> Button::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ToggleAttribute t = GetToggleAttribute(inNode, shared);
    auto button = std::make_unique<Button>(inName, t.mIsToggle);
    button->SetToggleAttributes(t);
    const XmlNode* style = shared.GetStyleNode(inNode);
    if (XMLUtils::GetBoolAttribute("switch", &inNode, style, false))
        button->SetSwitch(GetSwitchAttribute(inNode, shared));
    return button;
}

// -- State --------------------------------------------------------------------------------------

void Button::SetInactiveText(const std::string& inText)
{
    mInactiveText = inText;
    if (!mToggleState)
        GetLook(kNormalLook).SetText(inText);
}

void Button::SetActiveText(const std::string& inText)
{
    mActiveText = inText;
    if (mToggleState)
        GetLook(kNormalLook).SetText(inText);
}

void Button::SetNormalColour(LookColour inWhich, std::uint32_t inColour)
{
    SetLookColour(inWhich, kNormalLook, juce::Colour(inColour));
}

void Button::SetHoverColour(LookColour inWhich, std::uint32_t inColour)
{
    SetLookColour(inWhich, kHoverLook, juce::Colour(inColour));
}

std::uint32_t Button::CurrentHoverBackground() const
{
    const juce::Colour own = GetLook(kHoverLook).GetBackground().GetColour();
    return GetRepaintOnMouseActivity() ? own.getARGB() : kUnsetArgb;
}

void Button::SetHoverBackground(std::uint32_t inColour)
{
    if (IsSet(inColour))
        SetHoverColour(kBackgroundColour, inColour);
    else
        SetHoverColour(kBackgroundColour, kUnsetArgb);
    SetRepaintOnMouseActivity(IsSet(inColour));
}

void Button::ApplyStateColours(bool inOn)
{
    if (mTextColoursSet)
        SetNormalColour(kTextColour, inOn ? mActiveTextColour : mInactiveTextColour);
    if (!IsSet(mHoverTextColour))
        return;
    std::uint32_t c;
    if (IsSet(mHoverActiveTextColour) && isEnabled() && inOn)
        c = mHoverActiveTextColour;
    else if (mTextColoursSet && inOn)
        c = mActiveTextColour;
    else if (!isEnabled())
        return;
    else
        c = mHoverTextColour;
    SetHoverColour(kTextColour, c);
}

void Button::ApplyBorderStateColours(bool inOn)
{
    if (mBorderColoursSet)
        SetNormalColour(kBorderColour, inOn ? mActiveBorderColour : mInactiveBorderColour);
    if (!IsSet(mBorderHoverColour))
        return;
    std::uint32_t c;
    if (IsSet(mBorderHoverActiveColour) && isEnabled() && inOn)
        c = mBorderHoverActiveColour;
    else if (mBorderColoursSet && inOn)
        c = mActiveBorderColour;
    else if (!isEnabled())
        return;
    else
        c = mBorderHoverColour;
    SetHoverColour(kBorderColour, c);
}

void Button::SetOverrideColour(std::uint32_t inColour)
{
    mBackgroundColoursSet = true;
    mActiveBackgroundColour = inColour;
    if (!mToggleState)
        return;
    SetNormalColour(kBackgroundColour, inColour);
    SetHoverBackground(IsSet(mHoverActiveColour) ? mHoverActiveColour : inColour);
}

void Button::SetToggleState(bool inOn)
{
    if (!mActiveText.empty() && inOn != mToggleState)
    {
        // The caption shown while off comes back when the button goes off.
        ADrawable& look = GetLook(kNormalLook);
        if (inOn)
        {
            mInactiveText = look.GetText();
            look.SetText(mActiveText);
        }
        else
            look.SetText(mInactiveText);
    }
    ApplyStateColours(inOn);
    ApplyBorderStateColours(inOn);
    if (mBackgroundColoursSet)
    {
        SetNormalColour(kBackgroundColour, inOn ? mActiveBackgroundColour : mInactiveBackgroundColour);
        if (!mHoverBackgroundSaved)
        {
            mSavedHoverBackgroundColour = CurrentHoverBackground();
            mHoverBackgroundSaved = true;
        }
        const std::uint32_t c = inOn ? (IsSet(mHoverActiveColour) ? mHoverActiveColour : mActiveBackgroundColour)
                                     : mSavedHoverBackgroundColour;
        SetHoverBackground(c);
    }
    if (mTextGlowActive)
        GetLook(kNormalLook).GetTextDrawable().SetGlow(inOn);
    ApplyFxStates(inOn);
    if (inOn != mToggleState)
    {
        mToggleState = inOn;
        if (mToggleStateChanged)
            (*mToggleStateChanged)(inOn ? 1 : 0);
        if (mToggleStateChangedInverted)
            (*mToggleStateChangedInverted)(inOn ? 0 : 1);
        if (inOn && mToggleOn)
            (*mToggleOn)();
        if (!inOn && mToggleOff)
            (*mToggleOff)();
        NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnToggleStateChanged(this); });
        repaint();
    }
    if (mToggleStatus)
        (*mToggleStatus)(mToggleState ? 1 : 0);
    if (mToggleStatusInverted)
        (*mToggleStatusInverted)(mToggleState ? 0 : 1);
}

// -- Signals and slots ----------------------------------------------------------------------------

bool Button::RegisterSignalImpl(const std::string& inName)
{
    const auto intSignal = [&](const char* inSignal, std::unique_ptr<SignalOf<void(int)>>& ioHolder) {
        return ProvideNamedSignal(*this, inName, inSignal, ioHolder);
    };
    const auto voidSignal = [&](const char* inSignal, std::unique_ptr<SignalOf<void()>>& ioHolder) {
        return ProvideNamedSignal(*this, inName, inSignal, ioHolder);
    };
    return intSignal("ToggleStateChanged", mToggleStateChanged) ||
           intSignal("ToggleStateChangedInverted", mToggleStateChangedInverted) || voidSignal("ToggleOn", mToggleOn) ||
           voidSignal("ToggleOff", mToggleOff) || intSignal("ToggleStatus", mToggleStatus) ||
           intSignal("ToggleStatusInverted", mToggleStatusInverted) || SmartComponent::RegisterSignalImpl(inName);
}

bool Button::RegisterSlotImpl(const std::string& inName)
{
    // Every slot ends with a repaint of the button.
    const auto voidSlot = [&](const char* inSlot, std::function<void()> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void()>(inName, [this, inCall] {
            inCall();
            repaint();
        });
        return true;
    };
    const auto intSlot = [&](const char* inSlot, std::function<void(int)> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void(int)>(inName, [this, inCall](int inValue) {
            inCall(inValue);
            repaint();
        });
        return true;
    };
    const auto textSlot = [&](const char* inSlot, std::function<void(const std::string&)> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void(const std::string&)>(inName, [this, inCall](const std::string& inText) {
            inCall(inText);
            repaint();
        });
        return true;
    };
    const auto colourSlot = [&](const char* inSlot, std::function<void(std::uint32_t)> inCall) {
        return textSlot(inSlot, [inCall](const std::string& inText) { inCall(ArgbFromSlotText(inText)); });
    };
    if (inName == "ChangeToggleStateBasedOnMiddle")
    {
        RegisterSlot<void(double)>(inName, [this](double inValue) {
            SetToggleState(inValue > 0.5);
            repaint();
        });
        return true;
    }
    return voidSlot("SwitchOn", [this] { SetToggleState(true); }) ||
           voidSlot("SwitchOff", [this] { SetToggleState(false); }) ||
           colourSlot("SetSwitchColor", [this](std::uint32_t c) { mSwitch.mColour = c; }) ||
           voidSlot("InverseToggleState", [this] { SetToggleState(!mToggleState); }) ||
           intSlot("ChangeToggleState", [this](int v) { SetToggleState(v != 0); }) ||
           intSlot("ChangeToggleStateReversed", [this](int v) { SetToggleState(v == 0); }) ||
           textSlot("SetTextInactive", [this](const std::string& t) { SetInactiveText(t); }) ||
           textSlot("SetTextActive", [this](const std::string& t) { SetActiveText(t); }) ||
           colourSlot("SetTextColorInactive",
                      [this](std::uint32_t c) {
                          mTextColoursSet = true;
                          mInactiveTextColour = c;
                          ApplyStateColours(mToggleState);
                      }) ||
           colourSlot("SetTextColorActive",
                      [this](std::uint32_t c) {
                          mTextColoursSet = true;
                          mActiveTextColour = c;
                          ApplyStateColours(mToggleState);
                      }) ||
           colourSlot("SetTextColorHover", [this](std::uint32_t c) { mHoverTextColour = c; }) ||
           colourSlot("SetBackgroundColorInactive",
                      [this](std::uint32_t c) {
                          mBackgroundColoursSet = true;
                          mInactiveBackgroundColour = c;
                          if (!mToggleState)
                              SetNormalColour(kBackgroundColour, c);
                      }) ||
           colourSlot("SetBackgroundColorActive", [this](std::uint32_t c) { SetOverrideColour(c); }) ||
           colourSlot("SetBackgroundColorHover",
                      [this](std::uint32_t c) {
                          SetHoverBackground(c);
                          mSavedHoverBackgroundColour = c;
                      }) ||
           colourSlot("SetBorderColorInactive",
                      [this](std::uint32_t c) {
                          mBorderColoursSet = true;
                          mInactiveBorderColour = c;
                          ApplyBorderStateColours(mToggleState);
                      }) ||
           colourSlot("SetBorderColorActive",
                      [this](std::uint32_t c) {
                          mBorderColoursSet = true;
                          mActiveBorderColour = c;
                          ApplyBorderStateColours(mToggleState);
                      }) ||
           intSlot("DisplayHoverImage", [this](int v) { mForcedHover = v > 0; }) ||
           SmartComponent::RegisterSlotImpl(inName);
}

// -- Mouse ----------------------------------------------------------------------------------------

bool Button::IsInteractive() const
{
    return isEnabled() || mReactToMouseWhenDisabled;
}

bool Button::IsClickAllowed(const juce::MouseEvent& inEvent) const
{
    const bool right = inEvent.mods.isRightButtonDown();
    return (!mRightClickOnly || right) && (!mLeftClickOnly || !right);
}

void Button::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    if (mTrigOnMouseDown && IsClickAllowed(inEvent))
        SetToggleState(!mToggleState);
    SmartComponent::mouseDown(inEvent);
}

void Button::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    if (!mIsToggle)
        SetToggleState(false);
    // Over the button: the release point lies in its bounds, or it shows hovered.
    const bool over = getLocalBounds().contains(inEvent.getPosition()) || IsHovered();
    if (!over && !inEvent.source.isTouch())
        return;
    const bool toolSkips =
        (mClickFlags[0] && inEvent.mods.isAltDown()) || (mClickFlags[1] && inEvent.mods.isShiftDown());
    if (!mTrigOnMouseDown && mIsToggle && !toolSkips && IsClickAllowed(inEvent))
        SetToggleState(!mToggleState);
    SmartComponent::mouseUp(inEvent);
}

void Button::mouseEnter(const juce::MouseEvent& inEvent)
{
    if ((!mToggleState && IsSet(mHoverTextColour)) || (mToggleState && IsSet(mHoverActiveTextColour)))
        ApplyStateColours(mToggleState);
    if ((!mToggleState && IsSet(mBorderHoverColour)) || (mToggleState && IsSet(mBorderHoverActiveColour)))
        ApplyBorderStateColours(mToggleState);
    if (!mHoverText.empty())
        GetLook(kHoverLook).SetText(mHoverText);
    repaint();
    SmartComponent::mouseEnter(inEvent);
}

void Button::mouseExit(const juce::MouseEvent& inEvent)
{
    if (!mHoverText.empty())
    {
        const std::string& text = mToggleState ? mActiveText : mInactiveText;
        if (!text.empty())
            GetLook(kNormalLook).SetText(text);
    }
    repaint();
    SmartComponent::mouseExit(inEvent);
}

bool Button::hitTest(int inX, int inY)
{
    const bool hit = juce::Component::hitTest(inX, inY);
    if (mAlphaHitTestOff && hit)
        return true;
    const juce::Image image = FindNamedImage(mToggleState ? "img-on" : "img-off");
    if (image.isValid() && getWidth() > 0 && getHeight() > 0)
    {
        const int ix = static_cast<int>(static_cast<double>(image.getWidth()) / getWidth() * inX);
        const int iy = static_cast<int>(static_cast<double>(image.getHeight()) / getHeight() * inY);
        const bool inside = ix >= 0 && iy >= 0 && ix < image.getWidth() && iy < image.getHeight();
        const float alpha = inside ? image.getPixelAt(ix, iy).getFloatAlpha() : 0.0f;
        return alpha < mAlphaHitTestThreshold ? false : hit;
    }
    if (GetLookColour(kBackgroundColour, kNormalLook).getAlpha() == 0)
        return false;
    return hit;
}

void Button::enablementChanged()
{
    SmartComponent::enablementChanged();
    repaint();
}

// -- Life cycle and drawing -----------------------------------------------------------------------

void Button::UpdateAfterChildrenLoading()
{
    const std::uint32_t text = GetLookColour(kTextColour, kNormalLook).getARGB();
    if (!mTextColoursSet || !IsSet(mInactiveTextColour))
        mInactiveTextColour = text;
    if (!IsSet(mActiveTextColour))
        mActiveTextColour = mInactiveTextColour;
    mInactiveBackgroundColour = GetLookColour(kBackgroundColour, kNormalLook).getARGB();
    if (!IsSet(mActiveBackgroundColour))
        mActiveBackgroundColour = mInactiveBackgroundColour;
    mInactiveBorderColour = GetLookColour(kBorderColour, kNormalLook).getARGB();
    if (!IsSet(mActiveBorderColour))
        mActiveBorderColour = mInactiveBorderColour;
}

void Button::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    ApplyFxStates(mToggleState);
    if (mToggleStatus)
        (*mToggleStatus)(mToggleState ? 1 : 0);
    if (mToggleStatusInverted)
        (*mToggleStatusInverted)(mToggleState ? 0 : 1);
}

ADrawable& Button::GetCurrentDrawable()
{
    if (!mIsToggle && mToggleState)
        return GetLook(kNormalLook);
    return SmartComponent::GetCurrentDrawable();
}

juce::Image Button::GetStateImage(bool inOn) const
{
    if (!isEnabled() && HasNamedImage("img-disable"))
        return FindNamedImage("img-disable");
    const bool hover = IsHovered();
    if (inOn)
        return FindNamedImage(hover && HasNamedImage("img-hover-on") ? "img-hover-on" : "img-on");
    return FindNamedImage(hover && HasNamedImage("img-hover-off") ? "img-hover-off" : "img-off");
}

void Button::DrawStateImage(juce::Graphics& ioGraphics, const juce::Image& inImage)
{
    if (inImage.isValid())
    {
        const auto area = getLocalBounds().toFloat();
        ioGraphics.drawImage(inImage, area);
        if (!isEnabled())
        {
            ioGraphics.setColour(mDisableColour);
            ioGraphics.drawImage(inImage, area, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    SmartComponent::PaintContent(ioGraphics);
    DrawSwitch(ioGraphics);
}

void Button::PaintContent(juce::Graphics& ioGraphics)
{
    DrawStateImage(ioGraphics, GetStateImage(mToggleState));
}

juce::Rectangle<int> Button::GetSwitchKnobBounds(bool inOn) const
{
    const int y = (getHeight() - mSwitch.mKnobHeight) / 2;
    const int x = inOn ? getWidth() - mSwitch.mMargin - mSwitch.mKnobWidth : mSwitch.mMargin;
    return {x, y, mSwitch.mKnobWidth, mSwitch.mKnobHeight};
}

void Button::DrawSwitch(juce::Graphics& ioGraphics)
{
    if (!mSwitch.mEnabled)
        return;
    ioGraphics.setColour(juce::Colour(mSwitch.mColour));
    ioGraphics.fillEllipse(GetSwitchKnobBounds(mToggleState).toFloat());
}

} // namespace Vorlake::JuceVorlakeLib
