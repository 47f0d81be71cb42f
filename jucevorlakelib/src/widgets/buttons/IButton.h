// The composable two-state button ("ibutton"), optionally bound to
// parameters, and the composed kinds its "type" attribute selects.
#pragma once

#include "DeclarativeUI/MouseEnterGroup.h"
#include "graphics/ComponentFX.h"
#include "graphics/TextDrawable.h"
#include "widgets/Button.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IButton : public ButtonBase, public DeclarativeUI::IViewControlled
{
public:
    IButton(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
            const std::vector<int>& inParamIds);
    // "type" selects the composed kind; the node's attributes are read.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The button's own attributes, read after the binding, the generic
    // attributes and the effect stack.
    void SetAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // SetAttributes, then the state of the bound parameter under the values
    // read. A composed kind reads its feature's attributes after this.
    void ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode,
                                DeclarativeUI::SShared& ioShared) override;
    bool GetToggleState() const override { return mToggleState; }
    void SetToggleState(bool inOn) override;
    virtual float GetValueForState(bool inOn);
    virtual bool GetStateFromParameter(int inIndex);
    void UpdateViewFromModel(int inIndex) override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // The component's look, then the MIDI-learn overlay when it shows.
    void PaintContent(juce::Graphics& ioGraphics) override;
    // The state owns the effect flags: whatever else switched an effect, the
    // flags of the current state are put back before each paint.
    void PrepareForPaint() override;
    void LayoutChildren() override;
    // The on state has its own looks (normal, hover, disabled) and images;
    // without them it shows the off state's.
    ADrawable& GetCurrentDrawable() override;
    std::string GetCurrentBackgroundImageName() const override;

    ADrawable& GetActiveDrawable() { return mActiveDrawable; }
    ADrawable& GetHoverActiveDrawable() { return mHoverActiveDrawable; }
    ADrawable& GetDisableActiveDrawable() { return mDisableActiveDrawable; }

    // The table "ibutton": the component's attributes, the on-state looks
    // under their prefixes, "monostable", the on-state images and
    // "trig-on-mouse-down".
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    // Every drawable attribute under a prefix, acting on the drawable of the
    // addressed button that inDrawable gives.
    static void AddPrefixedAttributes(DeclarativeUI::AttributesTable& ioTable, const std::string& inPrefix,
                                      std::function<ADrawable&(IButton&)> inDrawable);

    float GetActiveValue() const { return mActiveValue; }
    float GetInactiveValue() const { return mInactiveValue; }

    bool mMonostable = false;

protected:
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    bool HasParameters() const { return HasController(); }
    bool IsInteractive() const { return isEnabled() || mReactToMouseWhenDisabled; }
    // A MIDI-learn assignment mode is on for the main parameter.
    bool IsAssigning();
    // "invert" and the two state values, for a button with parameters.
    void ReadParameterValues(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    bool mToggleState = false;
    bool mTrigOnMouseDown = false;
    float mActiveValue = 1.0f;
    float mInactiveValue = 0.0f;
    bool mInvert = false;

    // Switches the component effects to their flags for a state.
    void ApplyFxStates(bool inOn);

private:
    ADrawable mActiveDrawable;
    ADrawable mHoverActiveDrawable;
    ADrawable mDisableActiveDrawable;
    std::vector<std::uint8_t> mInactiveFxStates;
    std::vector<std::uint8_t> mActiveFxStates;
    bool mUpdatingFromModel = false;
    // The last press went to MIDI learn: its release is ignored too.
    bool mPressConsumed = false;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mToggledOn;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mToggledOff;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mToggleStateChanged;
};

// A toggle button whose knob slides to the side of its state; the knob has
// its own looks per state ("switch-", "switch-hover-", "switch-disable-",
// "switch-active-", "switch-hover-active-", "switch-disable-active-").
class ToggleSwitchButton : public IButton
{
public:
    ToggleSwitchButton(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inParamIds);
    // The knobs, their shadow and sides, after the button's bounds.
    void ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode,
                                DeclarativeUI::SShared& ioShared) override;
    // Puts a knob look at a side of the button (1 top, 2 bottom, 4 left, 8 right).
    void PlaceKnob(ADrawable& ioKnob, int inSide);
    juce::Rectangle<int> GetKnobBounds(bool inOn) const;
    ADrawable& GetCurrentKnob();
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // A change to any knob look (its fill, border or text included) repaints
    // the button: the knob is drawn over it.
    void OnDrawableChanged(IDrawable* inDrawable) override;
    // The ibutton table, the constant "type" and the kind's own rows.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

private:
    enum KnobLook
    {
        kKnob,
        kKnobHover,
        kKnobDisable,
        kKnobActive,
        kKnobHoverActive,
        kKnobDisableActive,
        kKnobLookCount
    };
    ADrawable mKnobs[kKnobLookCount];
    // The knobs' own position attributes, set once the button has a size: a
    // missing width or height extends to the button's edge.
    IDrawable::BoundsAttributes mKnobBounds[kKnobLookCount];
    bool mKnobBoundsPending = false;
    // Set by the reader: no knob is placed before it.
    bool mKnobsRead = false;
    ShadowEffect mShadow;
    int mSwitchPos = 4;
    int mSwitchActivePos = 8;
};

// A momentary button that steps a discrete parameter at each click.
class IncrementButton : public IButton
{
public:
    using IButton::IButton;
    // The step, the wrap and the skipped values, after the binding.
    void ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode,
                                DeclarativeUI::SShared& ioShared) override;
    float GetValueForState(bool inOn) override;
    bool GetStateFromParameter(int /*inIndex*/) override { return mToggleState; }
    // The ibutton table, the constant "type" and the kind's own rows.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

private:
    int mIncrement = 1;
    bool mWrap = true;
    std::vector<bool> mAllowedValues;
};

// A button that shows its hover look while the pointer is over it or any of
// its children.
class MouseGroupButton : public IButton
{
public:
    using IButton::IButton;
    // Starts watching the button and its children.
    void ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode,
                                DeclarativeUI::SShared& ioShared) override;
    MouseEnterGroup* GetMouseGroup() const { return mListener.get(); }
    // The ibutton table, the constant "type" and the kind's own rows.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

private:
    class Listener;
    std::unique_ptr<MouseEnterGroup> mListener;
};

// A button with an icon (a text, usually glyphs of an icon font) placed
// beside its caption, with its own look per state.
class IconButton : public IButton
{
public:
    IconButton(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
               const std::vector<int>& inParamIds);
    // The icon's attributes, after the button's own and its bounds.
    void ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode,
                                DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // Places the icon and the caption of the current state side by side,
    // centred together.
    void UpdateIconLayout();
    TextDrawable& GetCurrentIcon();
    // The ibutton table, the constant "type" and the kind's own rows.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

private:
    enum IconLook
    {
        kIcon,
        kIconHover,
        kIconDisable,
        kIconActive,
        kIconHoverActive,
        kIconDisableActive,
        kIconLookCount
    };
    TextDrawable mIcons[kIconLookCount];
    bool mLinkedTextColours = true;
    int mAutoPosition = 4;
    float mAutoPositionPadding = 10.0f;
};

void RegisterIButtonWidget();

} // namespace Vorlake::JuceVorlakeLib
