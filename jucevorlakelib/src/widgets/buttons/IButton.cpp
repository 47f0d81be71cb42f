/*
 * Implements a two-state button that can drive a parameter, with variants for a hover group, an
 * icon, a sliding knob and stepping through discrete values. Create picks the variant from the
 * type attribute, and ReadSpecificAttributes fills in looks, images and values later. Mouse, slots
 * and parameter notifications all change the state through SetToggleState, which writes the
 * parameter unless the change came from it, then fires signals, notifies listeners and switches
 * effects. Painting and hit testing choose a look from the toggle, enabled and hover states. The
 * variants call the base reading first, then add their own attributes.
 */
#include "widgets/buttons/IButton.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "VorlakeImageManager.h"
#include "graphics/AColour.h"
#include "graphics/ComponentFX.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{

// The main parameter's discrete value count, 0 without one.
int DiscreteCount(IViewControlled& ioView)
{
    if (!ioView.HasController())
        return 0;
    // The index -1 addresses the main parameter. A continuous one also gives 0, so callers can
    // read 0 as "no discrete steps".
    IBoundParameterController& controller = ioView.GetParameterController(-1);
    return controller.IsDiscrete() ? controller.GetDiscreteValueCount() : 0;
}
using ButtonMaker = std::unique_ptr<IButton> (*)(const std::string&, IViewControllerGenerator*,
                                                 const std::vector<int>&);

// Instances of this template share the ButtonMaker signature, so Create can store the chosen kind
// as a plain function pointer and call it after the parameters are read.
template <typename Kind>
std::unique_ptr<IButton> MakeButton(const std::string& inName, IViewControllerGenerator* inGenerator,
                                    const std::vector<int>& inIds)
{
    return std::make_unique<Kind>(inName, inGenerator, inIds);
}
} // namespace

IButton::IButton(const std::string& inName, IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : ButtonBase(inName), IViewControlled(inGenerator, inParamIds, this)
{
    // What the on looks do not set comes from the active look, then from the
    // component's normal look.
    mActiveDrawable.SetParentDrawable(&GetLook(kNormalLook));
    mHoverActiveDrawable.SetParentDrawable(&mActiveDrawable);
    mDisableActiveDrawable.SetParentDrawable(&mActiveDrawable);
    if (HasController())
        RegisterNamedSlots(*this);
}

// Reads what the kinds have in common. The parameter values are read here too, but the toggle
// state is not touched: ReadSpecificAttributes brings it into line afterwards.
void IButton::SetAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const std::string name = getName().toStdString();
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ConstantTable& constants = ioShared.mDoubleConstants;
    mMonostable = XMLUtils::GetBoolAttributeOrConstant("monostable", &inNode, style, mMonostable, constants);
    // The fallback here is false, not the current value as for monostable, so a read without the
    // attribute switches it off.
    mTrigOnMouseDown = XMLUtils::GetBoolAttributeOrConstant("trig-on-mouse-down", &inNode, style, false, constants);
    SetClickOnMouseDown(mTrigOnMouseDown);
    if (HasParameters())
        ReadParameterValues(inNode, ioShared);
    const std::pair<const char*, ADrawable*> looks[] = {{"active-", &mActiveDrawable},
                                                        {"hover-active-", &mHoverActiveDrawable},
                                                        {"disable-active-", &mDisableActiveDrawable}};
    // A look without any attribute of its own prefix is left uninitialised on purpose, and then
    // takes everything from its parent look.
    for (const auto& [prefix, look] : looks)
        if (XMLUtils::HasAttributeWithPrefix(prefix, &inNode, style))
            look->InitFromXML(&inNode, style, ioShared, prefix, false);
    // An absent or empty attribute is simply skipped, but a path that is given and cannot be
    // loaded stops the build with an error.
    for (const char* image : {"active-bg-image", "disable-active-bg-image", "hover-active-bg-image"})
    {
        const std::string path = ioShared.ExpandConstants(XMLUtils::GetStringAttribute(image, &inNode, style, ""));
        if (!path.empty() && !LoadNamedImage(image, path, true))
            KYV_THROW("Can't find image ", path, " for component ", name);
    }
    // Testing the picture's transparency needs a picture for the on state. Without one, hitTest
    // falls back to the component's plain hit test.
    if (!mAlphaHitTestOff && !HasNamedImage("active-bg-image"))
        mAlphaHitTestOff = true;
    // Emptied first so that a repeated read does not append to the old entries. ApplyFxStates
    // matches entries to effects by position, and while the lists are empty it changes nothing.
    mInactiveFxStates.clear();
    mActiveFxStates.clear();
    if (const ComponentFXList* effects = GetComponentFX())
        for (std::size_t i = 0; i < effects->size(); ++i)
        {
            // The effect's present setting becomes the off state's setting, and also the on
            // state's unless the attribute says otherwise. Attribute numbers start at 1, so
            // active-fx1-on belongs to the effect at index 0.
            const bool enabled = (*effects)[i]->IsEnabled();
            const std::string attribute = "active-fx" + std::to_string(i + 1) + "-on";
            mInactiveFxStates.push_back(enabled ? 1 : 0);
            mActiveFxStates.push_back(
                XMLUtils::GetBoolAttributeOrConstant(attribute, &inNode, style, enabled, constants) ? 1 : 0);
        }
}

void IButton::ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* /*inStyleNode*/, SShared& ioShared)
{
    SetAttributes(inNode, ioShared);
    // The binding's first refresh ran with the default values: the state is
    // taken again from the values just read.
    if (HasParameters() && GetStateFromParameter(-1) != GetToggleState())
        UpdateViewFromModel(-1);
    // Needed even when the state did not change, because SetToggleState returns early then and
    // would not apply the effect settings just read.
    ApplyFxStates(mToggleState);
}

// Finds the two normalised values that stand for on and off. A discrete parameter gives them as
// item indexes, a continuous one gives them directly.
void IButton::ReadParameterValues(const XmlNode& inNode, SShared& ioShared)
{
    const std::string name = getName().toStdString();
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ConstantTable& constants = ioShared.mDoubleConstants;
    mInvert = XMLUtils::GetBoolAttributeOrConstant("invert", &inNode, style, mInvert, constants);
    const int n = DiscreteCount(*this);
    if (n > 0)
    {
        const int last = n - 1;
        const int active = XMLUtils::GetAttributeWithMax<int>("active-discrete-value", &inNode, style, last, constants);
        const int inactive =
            XMLUtils::GetAttributeWithMax<int>("inactive-discrete-value", &inNode, style, 0, constants);
        // Turns an index into a normalised value: with 5 items, index 3 gives 3 / 4 = 0.75. A
        // parameter with a single item gives 0 for both states and so fails the equality check
        // below.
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
    // With equal values GetStateFromParameter could not tell on from off.
    if (mActiveValue == mInactiveValue)
        KYV_THROW("[IButton] ", name, ": active-value and inactive-value cannot be the same.");
}

float IButton::GetValueForState(bool inOn)
{
    // Without inversion, on gives the active value and off the inactive one. With inversion, on
    // equals mInvert and gives the inactive value, so the two are swapped.
    return inOn == mInvert ? mInactiveValue : mActiveValue;
}

bool IButton::GetStateFromParameter(int inIndex)
{
    const float v = GetParameterController(inIndex).GetNormalizedValue();
    // Compares exactly, and only with the active value. With an active value of 1, a parameter at
    // 0.5 reads as off, or as on when inverted.
    return (v == mActiveValue) != mInvert;
}

// The single place where the state changes. An unchanged state returns at once, so nothing is
// written or signalled twice, and a handler that sets the same state again does not loop.
void IButton::SetToggleState(bool inOn)
{
    if (inOn == mToggleState)
        return;
    mToggleState = inOn;
    // A change that came from the parameter is not written back to it, but the signals and
    // listeners below still hear of it.
    if (HasParameters() && !mUpdatingFromModel)
    {
        // The gesture lives only inside these braces, so it encloses the write and is over before
        // any signal handler runs.
        ScopedEditGesture gesture(*this);
        SetActiveParamsValue(GetValueForState(inOn), true);
    }
    if (mToggleStateChanged)
        (*mToggleStateChanged)(inOn ? 1 : 0);
    if (inOn && mToggledOn)
        (*mToggledOn)();
    if (!inOn && mToggledOff)
        (*mToggledOff)();
    NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnToggleStateChanged(this); });
    ApplyFxStates(inOn);
    repaint();
}

void IButton::ApplyFxStates(bool inOn)
{
    ComponentFXList* effects = GetComponentFX();
    const std::vector<std::uint8_t>& states = inOn ? mActiveFxStates : mInactiveFxStates;
    if (effects == nullptr)
        return;
    for (std::size_t i = 0; i < effects->size() && i < states.size(); ++i)
    {
        IComponentFX& effect = *(*effects)[i];
        // The cache is dropped only on the change from off to on, so an image from before the
        // effect was switched off is not reused. An effect that stays on keeps its cache, which
        // matters because this also runs before each paint.
        const bool enabled = states[i] != 0;
        if (enabled && !effect.IsEnabled())
            effect.DropCache();
        effect.SetEnabled(enabled);
    }
}

// The base class chooses among the off looks. In the on state, disabled takes precedence over
// hovered.
ADrawable& IButton::GetCurrentDrawable()
{
    if (!mToggleState)
        return SmartComponent::GetCurrentDrawable();
    if (!isEnabled())
        return mDisableActiveDrawable;
    return IsHovered() ? mHoverActiveDrawable : mActiveDrawable;
}

// A missing picture falls through to the next choice: a disabled button that is on but has no
// picture for that uses the plain active one, and without that the base class decides.
std::string IButton::GetCurrentBackgroundImageName() const
{
    if (mToggleState)
    {
        if (!isEnabled() && HasNamedImage("disable-active-bg-image"))
            return "disable-active-bg-image";
        if (IsHovered() && HasNamedImage("hover-active-bg-image"))
            return "hover-active-bg-image";
        if (HasNamedImage("active-bg-image"))
            return "active-bg-image";
    }
    return SmartComponent::GetCurrentBackgroundImageName();
}

void IButton::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // Read after the base layout, so the on looks receive the same current reference area as the
    // normal look and do not shift when the button toggles.
    const juce::Rectangle<float> reference = GetLook(kNormalLook).GetReferenceBounds();
    for (ADrawable* look : {&mActiveDrawable, &mHoverActiveDrawable, &mDisableActiveDrawable})
        look->SetReferenceBounds(reference);
}

// Decides whether a point belongs to the visible shape. The toolkit's own test comes first and a
// miss there is final. Then the alpha of the state's picture counts, or the background colour of
// the state's look if there is no picture.
bool IButton::hitTest(int inX, int inY)
{
    const bool hit = juce::Component::hitTest(inX, inY);
    if (mAlphaHitTestOff || !hit)
        return hit;
    const bool enabled = isEnabled();
    // This name stays in use when the state has no picture of its own, so an on or disabled button
    // may be tested against the normal picture.
    std::string name = "bg-image";
    const ADrawable* look = &GetLook(enabled ? kNormalLook : kDisabledLook);
    if (mToggleState)
    {
        look = enabled ? &mActiveDrawable : &mDisableActiveDrawable;
        const char* own = enabled ? "active-bg-image" : "disable-active-bg-image";
        if (HasNamedImage(own))
            name = own;
    }
    else if (!enabled && HasNamedImage("disable-bg-image"))
        name = "disable-bg-image";
    const juce::Image image = FindNamedImage(name);
    if (image.isValid() && getWidth() > 0 && getHeight() > 0)
    {
        // Maps the point from button to image pixels, as the picture may have another size: x = 30
        // in a button 100 wide gives pixel 15 in an image 50 wide.
        const int ix = static_cast<int>(static_cast<float>(inX * image.getWidth()) / static_cast<float>(getWidth()));
        const int iy = static_cast<int>(static_cast<float>(inY * image.getHeight()) / static_cast<float>(getHeight()));
        const bool inside = ix >= 0 && iy >= 0 && ix < image.getWidth() && iy < image.getHeight();
        const float alpha = inside ? image.getPixelAt(ix, iy).getFloatAlpha() : 0.0f;
        return alpha >= mAlphaHitTestThreshold;
    }
    // Without a picture, any background that is not fully transparent takes the click.
    return look->GetBackground().GetColour().getAlpha() != 0;
}

void IButton::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (IsInteractive())
        SmartComponent::mouseEnter(inEvent);
}

void IButton::mouseExit(const juce::MouseEvent& inEvent)
{
    if (IsInteractive())
        SmartComponent::mouseExit(inEvent);
}

void IButton::UpdateViewFromModel(int inIndex)
{
    if (!HasParameters())
        return;
    // The flag tells SetToggleState that the value came from the parameter. Without it the refresh
    // would write back the active or inactive value and replace whatever value was set elsewhere.
    mUpdatingFromModel = true;
    SetToggleState(GetStateFromParameter(inIndex));
    mUpdatingFromModel = false;
}

bool IButton::IsAssigning()
{
    const MidiAssignable* assignable = HasParameters() ? GetMidiAssignable() : nullptr;
    return assignable != nullptr && assignable->IsLearning();
}

void IButton::PrepareForPaint()
{
    SmartComponent::PrepareForPaint();
    // Applied again before painting, so the effects match the toggle state even if their enabled
    // flags were changed in between.
    ApplyFxStates(mToggleState);
}

void IButton::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    // Buttons without a parameter have nothing to assign, so they stop after the normal content.
    if (!IsInteractive() || !HasParameters())
        return;
    const MidiAssignable* assignable = GetMidiAssignable();
    if (assignable == nullptr || !assignable->PaintAssignOverlay(ioGraphics))
        return;
    // The overlay colour over the button's own shape: its picture, else its look.
    const juce::Image image = FindNamedImage(GetCurrentBackgroundImageName());
    // With the last argument true, JUCE uses the picture only as an alpha mask and fills it with
    // the context's current colour. An empty picture would mask everything out, hence the fallback
    // to the look.
    if (image.isValid() && !VorlakeImageManager::IsImageEmpty(image))
        ioGraphics.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
    else
        GetCurrentDrawable().FillWithColour(ioGraphics, assignable->GetAssignOverlayColour());
}

void IButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    // MIDI learn takes the press, and the release that goes with it.
    if (HasParameters())
    {
        // Stored anew at each press of a bound button, so that mouseUp can tell whether the
        // matching press was taken. A taken press neither toggles nor reaches the base handler.
        mPressConsumed = OfferPressToController(inEvent.mods.isRightButtonDown());
        if (mPressConsumed)
            return;
    }
    // A monostable button is on only while held, and this wins over trig-on-mouse-down. Otherwise
    // the state flips once per click, either here or in mouseUp. It changes before the base
    // handler runs, so whatever that triggers finds the new state.
    if (mMonostable)
        SetToggleState(true);
    else if (mTrigOnMouseDown)
        SetToggleState(!mToggleState);
    SmartComponent::mouseDown(inEvent);
}

void IButton::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive() || mPressConsumed)
        return;
    // Mirrors mouseDown: releases a monostable button, or flips the state if the press did not
    // already do so.
    if (mMonostable)
        SetToggleState(false);
    else if (!mTrigOnMouseDown)
        SetToggleState(!mToggleState);
    SmartComponent::mouseUp(inEvent);
}

// Sends the starting state once through the signals. Handlers connected during loading would
// otherwise hear nothing until the first change, since SetToggleState is silent while the state
// stays the same.
void IButton::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    ApplyFxStates(mToggleState);
    if (mToggleStateChanged)
        (*mToggleStateChanged)(mToggleState ? 1 : 0);
    if (mToggleState && mToggledOn)
        (*mToggledOn)();
    if (!mToggleState && mToggledOff)
        (*mToggledOff)();
}

// Returns true once a name is recognised, and passes unknown names to the base class. The signal
// pointers may stay null, which is why they are tested before each firing.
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

// The slots go through SetToggleState, so a bound button also writes its parameter when it is
// switched by a signal.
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
        // Any positive number means on, while zero and negative numbers mean off.
        RegisterSlot<void(int)>(inName, [this](int inValue) { SetToggleState(inValue > 0); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

// -- Mouse-over group ------------------------------------------------------------------------------

class MouseGroupButton::Listener : public MouseEnterGroup
{
public:
    explicit Listener(MouseGroupButton& ioButton) : MouseEnterGroup(ioButton), mButton(ioButton) {}
    void GroupEntered(const juce::MouseEvent& /*inEvent*/) override { SetHover(true); }
    void GroupExited(const juce::MouseEvent& /*inEvent*/) override { SetHover(false); }

private:
    // Repainted as the toolkit repaints a directly hovered component: only
    // when the button repaints on mouse activity (it has a hover look).
    void SetHover(bool inHover)
    {
        // The forced hover is set before the repaint request, so the paint already picks the hover
        // look.
        mButton.SetForcedHover(inHover);
        if (mButton.GetRepaintOnMouseActivity())
            mButton.repaint();
    }
    // A plain reference is enough, as the button owns its listener through mListener.
    MouseGroupButton& mButton;
};

void MouseGroupButton::ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    IButton::ReadSpecificAttributes(inNode, inStyleNode, ioShared);
    // The old listener is destroyed before the new one is built. With the assignment alone, both
    // would exist for a moment and refer to the same button.
    mListener.reset();
    mListener = std::make_unique<Listener>(*this);
}

// -- Icon ----------------------------------------------------------------------------------------

IconButton::IconButton(const std::string& inName, IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inParamIds)
    : IButton(inName, inGenerator, inParamIds)
{
    // By default the icon takes the caption's font and text style.
    mIcons[kIcon].SetParentDrawable(&GetLook(kNormalLook).GetTextDrawable());
    // Unset properties are looked up along a chain: hover-active falls back to active, active to
    // the plain icon, and that to the caption.
    for (const IconLook look : {kIconHover, kIconDisable, kIconActive})
        mIcons[look].SetParentDrawable(&mIcons[kIcon]);
    for (const IconLook look : {kIconHoverActive, kIconDisableActive})
        mIcons[look].SetParentDrawable(&mIcons[kIconActive]);
}

void IconButton::ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    IButton::ReadSpecificAttributes(inNode, inStyleNode, ioShared);
    // Read once the button has its bounds, which the icon's box is kept
    // relative to. Read at creation, before them, a box without a width or a
    // height got a negative or empty one for good, and the icon vanished.
    const XmlNode* style = inStyleNode;
    const ConstantTable& constants = ioShared.mDoubleConstants;
    static const char* const kPrefixes[kIconLookCount] = {"icon-",        "icon-hover-",        "icon-disable-",
                                                          "icon-active-", "icon-hover-active-", "icon-disable-active-"};
    // The position in the prefix table is the look's number, so the table must keep the order of
    // the IconLook enumerators.
    for (int look = 0; look < kIconLookCount; ++look)
        mIcons[look].InitFromXML(&inNode, style, ioShared, kPrefixes[look], true);
    mLinkedTextColours =
        XMLUtils::GetBoolAttributeOrConstant("icon-linked-text-colors", &inNode, style, mLinkedTextColours, constants);
    const std::string side =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("icon-auto-position", &inNode, style, ""));
    if (!side.empty())
    {
        // The result is a set of bits: 1 is top, 2 bottom, 4 left and 8 right, as UpdateIconLayout
        // uses them. All four together make 15, which names no single side and is refused.
        const int sides = ADrawable::GetSidesFromAttribute(side, getName().toStdString(), 1);
        if (sides == 15)
            throw CException("[WithIcon] Cannot use '1' as a valid icon-auto-position. Must either be 't', 'b', 'l' "
                             "or 'r'.",
                             "WithIcon::SetAttributes", __LINE__);
        mAutoPosition = sides;
    }
    mAutoPositionPadding =
        XMLUtils::GetAttributeWithMax<float>("icon-auto-position-padding", &inNode, style, mAutoPositionPadding,
                                             constants, std::numeric_limits<float>::max());
}

TextDrawable& IconButton::GetCurrentIcon()
{
    const bool enabled = isEnabled();
    const bool hovered = IsHovered();
    if (mToggleState)
        return mIcons[!enabled ? kIconDisableActive : (hovered ? kIconHoverActive : kIconActive)];
    return mIcons[!enabled ? kIconDisable : (hovered ? kIconHover : kIcon)];
}

// Runs at each paint, because the caption, the state and the size may have changed since the last
// one. It lays out only the current look's caption and the current icon.
void IconButton::UpdateIconLayout()
{
    TextDrawable& text = GetCurrentDrawable().GetTextDrawable();
    TextDrawable& icon = GetCurrentIcon();
    // The colour becomes the icon's own even when it inherits the same one,
    // so it stays once the linking is turned off and the caption changes.
    // The setter leaves an equal own colour alone and tells no one.
    if (mLinkedTextColours)
        icon.SetTextColour(text.GetTextColour());
    // No side was chosen, so the icon and the caption keep their own boxes.
    if (mAutoPosition == 0)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> all(0.0f, 0.0f, w, h);
    // Both get the whole button before being measured, so a narrow box left by the previous paint
    // does not limit the result.
    text.SetBounds(all);
    icon.SetBounds(all);
    const juce::Rectangle<float> textBox = text.MeasureText(text.GetDisplayText(), false);
    const juce::Rectangle<float> iconBox = icon.MeasureText(icon.GetDisplayText(), false);
    const float tw = textBox.getWidth();
    const float th = textBox.getHeight();
    const float iw = iconBox.getWidth();
    const float ih = iconBox.getHeight();
    const float g = std::max(GetRenderScale() * mAutoPositionPadding, 0.0f);
    const bool horizontal = mAutoPosition == 4 || mAutoPosition == 8;
    // The margin that centres icon, gap and text as a group. At width 200 with a text of 80, an
    // icon of 30 and a gap of 10 it is 40: an icon on the left spans 40 to 70 and the text 80 to
    // 160. If the group does not fit, the margin is 0 and the text box is shortened.
    const float m =
        horizontal ? std::max((w - (tw + iw + g)) / 2.0f, 0.0f) : std::max((h - (th + ih + g)) / 2.0f, 0.0f);
    switch (mAutoPosition)
    {
        case 1:
            icon.SetBounds({0.0f, m, w, ih});
            text.SetBounds({0.0f, ih + m + g, w, std::min(h - (ih + m + g), th)});
            break;
        case 2:
            icon.SetBounds({0.0f, h - m - ih, w, ih});
            text.SetBounds({0.0f, m, w, std::min(h - ih - 2.0f * m, th)});
            break;
        case 4:
            icon.SetBounds({m, 0.0f, iw, h});
            text.SetBounds({iw + m + g, 0.0f, std::min(w - (iw + m + g), tw), h});
            break;
        case 8:
            icon.SetBounds({w - m - iw, 0.0f, iw, h});
            text.SetBounds({m, 0.0f, std::min(w - iw - 2.0f * m, tw), h});
            break;
        default:
            // Any other side (a run-time write by number): each in its measured box.
            icon.SetBounds(iconBox);
            text.SetBounds(textBox);
            break;
    }
}

void IconButton::PaintContent(juce::Graphics& ioGraphics)
{
    // Must come before the base painting, which draws the caption in the box set here. The icon is
    // painted last and so lies on top.
    UpdateIconLayout();
    IButton::PaintContent(ioGraphics);
    GetCurrentIcon().Paint(ioGraphics);
}

// -- Toggle switch ---------------------------------------------------------------------------------

ToggleSwitchButton::ToggleSwitchButton(const std::string& inName, IViewControllerGenerator* inGenerator,
                                       const std::vector<int>& inParamIds)
    : IButton(inName, inGenerator, inParamIds)
{
    // What a state's knob does not set comes from the plain knob (the on
    // states' from the active knob).
    for (const KnobLook look : {kKnobHover, kKnobDisable, kKnobActive})
        mKnobs[look].SetParentDrawable(&mKnobs[kKnob]);
    for (const KnobLook look : {kKnobHoverActive, kKnobDisableActive})
        mKnobs[look].SetParentDrawable(&mKnobs[kKnobActive]);
}

// A change to a knob or one of its parts needs only a repaint. Other drawables are left to the
// base class.
void ToggleSwitchButton::OnDrawableChanged(IDrawable* inDrawable)
{
    for (ADrawable& knob : mKnobs)
        if (inDrawable == &knob || inDrawable == &knob.GetBackground() || inDrawable == &knob.GetBorder() ||
            inDrawable == &knob.GetTextDrawable() || inDrawable == &knob.GetForeground())
        {
            repaint();
            return;
        }
    IButton::OnDrawableChanged(inDrawable);
}

void ToggleSwitchButton::ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    IButton::ReadSpecificAttributes(inNode, inStyleNode, ioShared);
    // The other knob looks reach the button through their style parents.
    mKnobs[kKnob].SetRepaintHandler(this);
    // The knobs are placed in the button: their position attributes are read
    // against its bounds (the others inherit them from the plain knob).
    mKnobs[kKnob].SetReferenceBounds(getLocalBounds().toFloat());
    const XmlNode* style = inStyleNode;
    static const char* const kPrefixes[kKnobLookCount] = {
        "switch-",        "switch-hover-",        "switch-disable-",
        "switch-active-", "switch-hover-active-", "switch-disable-active-"};
    for (int look = 0; look < kKnobLookCount; ++look)
    {
        mKnobs[look].InitFromXML(&inNode, style, ioShared, kPrefixes[look], false);
        // The bounds are only stored here. LayoutChildren applies them once the button has a size
        // to resolve them against, and the pending flag set below makes it do so once per read.
        mKnobBounds[look] = IDrawable::ReadBoundsAttributes(&inNode, style, ioShared, kPrefixes[look]);
    }
    mKnobBoundsPending = true;
    mKnobsRead = true;
    ShadowEffect::CreateDropFromXml(mShadow, &inNode, style, ioShared, "switch-");
    // An empty side keeps the current one; a side of more than one letter or an
    // unknown letter fails the build with the side reader's message.
    const auto readSide = [&](const char* inAttribute, int inCurrent) {
        const std::string text =
            ioShared.ExpandConstants(XMLUtils::GetStringAttribute(inAttribute, &inNode, style, ""));
        return text.empty() ? inCurrent : ADrawable::GetSidesFromAttribute(text, getName().toStdString(), 1);
    };
    mSwitchPos = readSide("switch-pos", mSwitchPos);
    mSwitchActivePos = readSide("switch-active-pos", mSwitchActivePos);
    // Places the knobs now if the button already has its size. If not, this returns early and a
    // later layout does the work.
    LayoutChildren();
}

void ToggleSwitchButton::PlaceKnob(ADrawable& ioKnob, int inSide)
{
    const juce::Rectangle<float> reference = ioKnob.GetReferenceBounds();
    if (reference.isEmpty())
        return;
    const float w = reference.getWidth();
    const float h = reference.getHeight();
    const float dw = ioKnob.GetDrawBounds().getWidth();
    const float dh = ioKnob.GetDrawBounds().getHeight();
    // The smaller of the two centring margins is used on both axes, so the knob keeps an even
    // distance from the edges. A 20 by 20 knob in a 60 by 24 button gets min(20, 2) = 2: the left
    // side puts it at (2, 2) and the right side at (38, 2).
    const float m = std::min((w - dw) / 2.0f, (h - dh) / 2.0f);
    juce::Point<float> at;
    switch (inSide)
    {
        case 1:
        case 4:
            at = {m, m};
            break;
        case 2:
            at = {m, h - dh - m};
            break;
        case 8:
            at = {w - dw - m, m};
            break;
        default:
            // A combined side matches no case and leaves the knob at the top left corner, without
            // a margin.
            break;
    }
    ioKnob.SetBounds({at.x, at.y, dw, dh});
}

// The knobs are placed again at each layout, not only when read: a button
// that gets its size from a later layout (a flex item) would otherwise keep
// knobs placed against no size, outside the button, and a side written from
// the attribute table takes effect. Under a uniform scale this gives the
// same place as keeping the first placement relative to the button.
void ToggleSwitchButton::LayoutChildren()
{
    IButton::LayoutChildren();
    if (mKnobs[kKnob].GetRenderContext() == nullptr)
        mKnobs[kKnob].SetRenderContext(GetLook(kNormalLook).GetRenderContext());
    // The generic attributes size the button before its knobs are read: the
    // on knob placed then, at the plain knob's default size, kept the whole
    // button as its own size and covered it in the on state.
    if (getWidth() <= 0 || getHeight() <= 0 || !mKnobsRead)
        return;
    // Renewed at each layout and before the stored bounds are applied, since both those and
    // PlaceKnob measure against it.
    mKnobs[kKnob].SetReferenceBounds(getLocalBounds().toFloat());
    // Set only against a size: against none, a knob without a height of its
    // own had none (the "on" knob was not drawn) and one without a width was
    // as wide as the button, not as the part right of its x.
    if (std::exchange(mKnobBoundsPending, false))
        for (int look = 0; look < kKnobLookCount; ++look)
            mKnobs[look].SetBoundsFromAttributes(mKnobBounds[look]);
    // Only the plain and the active knob are placed. The hover and disabled looks have one of
    // these two as their parent.
    PlaceKnob(mKnobs[kKnob], mSwitchPos);
    PlaceKnob(mKnobs[kKnobActive], mSwitchActivePos);
}

juce::Rectangle<int> ToggleSwitchButton::GetKnobBounds(bool inOn) const
{
    // Reports the plain or the active knob whatever the hover or enabled state, rounded to whole
    // pixels.
    return mKnobs[inOn ? kKnobActive : kKnob].GetDrawBounds().toNearestInt();
}

ADrawable& ToggleSwitchButton::GetCurrentKnob()
{
    const bool enabled = isEnabled();
    const bool hovered = IsHovered();
    if (mToggleState)
        return mKnobs[!enabled ? kKnobDisableActive : (hovered ? kKnobHoverActive : kKnobActive)];
    return mKnobs[!enabled ? kKnobDisable : (hovered ? kKnobHover : kKnob)];
}

void ToggleSwitchButton::PaintContent(juce::Graphics& ioGraphics)
{
    IButton::PaintContent(ioGraphics);
    ADrawable& knob = GetCurrentKnob();
    const float scale = GetRenderScale();
    // Drawn between the button's content and the knob, so the shadow falls on the button and the
    // knob covers its inner part.
    if (mShadow.IsDrawnAt(scale))
        ShadowEffect::DrawForPath(mShadow, ioGraphics, knob.GetShape().ToPath(), scale);
    knob.Paint(ioGraphics);
}

// -- Increment -------------------------------------------------------------------------------------

void IncrementButton::ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    IButton::ReadSpecificAttributes(inNode, inStyleNode, ioShared);
    const std::string name = getName().toStdString();
    if (!HasParameters())
        KYV_THROW("[WithParamIncrement] ", name, " doesn't control any parameter.");
    const int n = DiscreteCount(*this);
    if (n <= 0)
        KYV_THROW("[WithParamIncrement] ", name, " doesn't control a discrete parameter.");
    // Set after the base reading, so it overrides a monostable attribute. A click then always
    // yields an on and an off change, and GetValueForState steps on just one of them.
    mMonostable = true;
    const XmlNode* style = inStyleNode;
    const ConstantTable& constants = ioShared.mDoubleConstants;
    // Reduced to less than one full round, with its sign kept: for 5 values, 7 becomes 2 and -6
    // becomes -1.
    mIncrement = XMLUtils::GetAttributeWithMax<int>("increment", &inNode, style, mIncrement, constants) % n;
    mWrap = XMLUtils::GetBoolAttributeOrConstant("wrap", &inNode, style, mWrap, constants);
    for (const std::string& item : ioShared.GetStringListAttribute("skip-values", &inNode, style, ","))
    {
        // An empty list means that no value is skipped. It is created at the first skipped item
        // with everything allowed, and the items then clear their entries.
        if (mAllowedValues.empty())
            mAllowedValues.assign(static_cast<std::size_t>(n), true);
        // Every item is an expression (a blank one fails as such), read as an
        // unsigned index: a negative one wraps to a value past the end.
        const double value = ArithmeticExpression::Evaluate(item, constants);
        const std::optional<unsigned> index = AttributeNumber<unsigned>::Convert(value);
        if (!index || *index >= static_cast<unsigned>(n))
            KYV_THROW("[WithParamIncrement] ", name, ": invalid skipped value ",
                      index ? std::to_string(*index) : FormatUnconvertible(value), ". Parameter only has ", n,
                      " discrete values.");
        mAllowedValues[*index] = false;
    }
    // At least one value must remain, because the searches and the skipping loop in
    // GetValueForState count on finding an allowed one.
    if (!mAllowedValues.empty() && std::none_of(mAllowedValues.begin(), mAllowedValues.end(), [](bool b) { return b; }))
        KYV_THROW("[WithParamIncrement] ", name, ": all its values are skipped, wtf bro ?");
}

// Gives the parameter value for a press or a release: the next allowed item on the stepping edge,
// the current value on the other. With trig-on-mouse-down the step happens at the press, otherwise
// at the release.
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
    const int cur = ItemOfNormalised(n, v);
    int lo = 0;
    int hi = n - 1;
    if (!mAllowedValues.empty())
    {
        // The first and last allowed items are the limits when not wrapping. With 6 values of
        // which 0 and 5 are skipped, lo is 1 and hi is 6 - 1 - 1 = 4, so a clamped step never ends
        // on a skipped item.
        lo = static_cast<int>(std::find(mAllowedValues.begin(), mAllowedValues.end(), true) - mAllowedValues.begin());
        hi =
            n - 1 -
            static_cast<int>(std::find(mAllowedValues.rbegin(), mAllowedValues.rend(), true) - mAllowedValues.rbegin());
    }
    // C++ keeps the sign of a remainder, so n is added before the second one: with 5 values, -1
    // becomes 4.
    const auto place = [&](int inT) { return mWrap ? ((inT % n) + n) % n : std::clamp(inT, lo, hi); };
    int t = place(cur + mIncrement);
    int previous = cur;
    const int direction = mIncrement > 0 ? 1 : -1;
    // Moves on one item at a time in the step's direction until an allowed one is found. With 5
    // values, item 2 skipped and a step of 1 from item 1, t goes from 2 to 3. The comparison with
    // the previous item ends the loop when place no longer moves, as with an increment of 0.
    while (!mAllowedValues.empty() && !mAllowedValues[static_cast<std::size_t>(t)] && t != previous)
    {
        previous = t;
        t = place(t + direction);
    }
    return NormalisedOfItem(t, n);
}

// -- Factory ---------------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> IButton::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    // A missing or empty type selects the plain button.
    const std::string type = shared.ExpandConstants(XMLUtils::GetStringAttribute("type", &inNode, style, ""));
    // The kind is chosen before the parameters are read: an unknown type is
    // the error reported, whatever the parameter attributes say.
    ButtonMaker maker = nullptr;
    if (type.empty())
        maker = &MakeButton<IButton>;
    else if (type == "mousegroup")
        maker = &MakeButton<MouseGroupButton>;
    else if (type == "toggle-switch")
        maker = &MakeButton<ToggleSwitchButton>;
    else if (type == "icon")
        maker = &MakeButton<IconButton>;
    else if (type == "increment")
        maker = &MakeButton<IncrementButton>;
    else
        KYV_THROW("IButton: Button unknown type='", type, "'");
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::vector<int> ids;
    IViewControllerGenerator* generator = nullptr;
    // An id of -1 means no parameter. The button then gets no ids and a null generator, and works
    // as a purely local toggle.
    if (record.mParamId != -1)
    {
        // The main parameter goes to the front of the ids handed to the view.
        ids = record.IdsWithMainFirst();
        generator = &ioBuilder;
    }
    std::unique_ptr<IButton> button = maker(inName, generator, ids);
    // The button's own attributes and its kind's are read later, from
    // ReadSpecificAttributes, once bound and placed.
    if (button->HasParameters())
        FinishParameterWidget(inNode, inName, shared, record, *button, *button, false);
    // Usage is recorded only when the shared state is the builder's own kind and asks for it. An
    // icon button adds both IButton and IButton_icon, a plain one only the first.
    if (auto* built = dynamic_cast<BuilderShared*>(&shared); built && built->mRecordUsedComponents)
    {
        built->mUsedComponentTags.insert("IButton");
        if (!type.empty())
            built->mUsedComponentTags.insert("IButton_" + type);
    }
    return button;
}

void RegisterIButtonWidget()
{
    UIBuilder::RegisterWidgetCreator("ibutton",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return IButton::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
