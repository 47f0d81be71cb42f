// The general two-state button of the declarative editor, its option records
// read from GUI XML, and the parameter-bound and stepping variants built on it.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// The data-less base every button-like widget shares.
class ButtonBase : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    virtual bool GetToggleState() const = 0;
    virtual void SetToggleState(bool inOn) = 0;
};

// Creates an owned signal the first time its name is asked for and registers
// it under that name; false when the name asked for is another one.
template <class Sig>
bool ProvideNamedSignal(DeclarativeUI::Signals& ioOwner, const std::string& inAsked, const char* inName,
                        std::unique_ptr<DeclarativeUI::SignalOf<Sig>>& ioHolder)
{
    if (inAsked != inName)
        return false;
    if (!ioHolder)
    {
        ioHolder = std::make_unique<DeclarativeUI::SignalOf<Sig>>();
        ioOwner.RegisterSignal<Sig>(inAsked, ioHolder.get());
    }
    return true;
}

// Colours are ARGB; 0x00FFFFFF means "not given".
inline constexpr std::uint32_t kUnsetArgb = 0x00FFFFFFu;
// A colour given to a slot as text: hexadecimal ARGB as strtoul reads it with
// base 16 (a leading 0x is taken); anything else is kUnsetArgb.
std::uint32_t ArgbFromSlotText(const std::string& inText);

struct ToggleAttribute
{
    std::string mImgOn;
    std::string mImgHoverOn;
    std::string mImgOff;
    std::string mImgDisable;
    std::string mImgHoverOff;
    bool mIsToggle = true;
    bool mTrigOnMouseDown = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;
    std::uint32_t mTextColorActive = 0;
    std::uint32_t mTextColorHover = 0;
    std::uint32_t mTextColorHoverActive = kUnsetArgb;
    std::uint32_t mBgActiveColor = 0;
    std::uint32_t mBorderActiveColor = 0;
    std::uint32_t mBorderHoverColor = 0;
    std::uint32_t mBorderHoverActiveColor = kUnsetArgb;
    std::uint32_t mHoverActiveColor = 0;
    std::string mTextActive;
    std::string mIconTextActive;
    std::string mHoverText;
    bool mTextGlowActive = false;
    // Two entries per component effect, in effect order: its on flag in the
    // off state, then in the on state.
    std::vector<std::uint8_t> mFxStates;
};

// An icon text (glyphs of an icon font) shown beside, above or instead of
// the caption. Sizes and the rectangle are pixels as read, fractions of the
// button's size once it is laid out.
struct IconAttribute
{
    bool mIsIcon = false;
    std::string mText;
    std::string mFontName;
    juce::Font mFont;
    float mFontSize = 0.0f;
    float mRelativeFontSize = 0.0f;
    float mX = 0.0f;
    float mY = 0.0f;
    float mW = 0.0f;
    float mH = 0.0f;
    float mMarginBefore = -1.0f;
    float mMarginAfter = -1.0f;
    float mTextMarginAfter = 0.0f;
    bool mVertical = false;
    bool mTextBeforeIcon = false;
    bool mMarginsRelative = true;
    bool mAutoLayout = true;
    float mRotation = 0.0f;
};

// The knob of a toggle switch drawn inside the button; sizes in unscaled
// pixels, positions as side codes (1 top, 2 bottom, 4 left, 8 right).
struct SwitchAttribute
{
    bool mOn = false;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    std::uint32_t mColour = kUnsetArgb;
    std::uint32_t mInactiveColour = kUnsetArgb;
    bool mHasInactiveColour = false;
    int mPosition = 4;
    int mActivePosition = 8;
    float mShadowRadius = 0.0f;
    std::uint32_t mShadowColour = 0x80000000u;
    float mShadowX = 0.0f;
    float mShadowY = 0.0f;
    float mBorderThickness = 0.0f;
    std::uint32_t mBorderColour = kUnsetArgb;
};

class Button : public ButtonBase
{
public:
    Button(const std::string& inName, bool inIsToggle);
    ~Button() override;

    static ToggleAttribute GetToggleAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    static SwitchAttribute GetSwitchAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // Overwrites the fields of the caller's record that the node gives; with
    // "switch" absent or false only mOn is written.
    static void GetSwitchAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, SwitchAttribute& ioSwitch);
    static IconAttribute GetIconAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // The node asks for an icon: its tag is the icon kind's, or "is-icon"
    // (on it or its style, a boolean that may name a constant) is true.
    static bool IsIconNode(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, std::string_view inIconTag);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    bool GetToggleState() const override { return mToggleState; }
    void SetToggleState(bool inOn) override;
    bool IsToggle() const { return mIsToggle; }
    // The table "button": the component's attributes and the button's options.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    void SetToggleAttributes(const ToggleAttribute& inAttributes);
    void SetIconAttributes(const IconAttribute& inIcon);
    void SetIconFontName(const std::string& inName);
    // Lays the icon and the caption out in the button (automatic layout).
    void UpdateIcon();
    // Replaces the icon's glyphs only (call UpdateIcon after).
    void SetIconText(const std::string& inText) { mIcon.mText = inText; }
    // The icon's font height as a share of the button's width (call
    // UpdateIcon after).
    void SetIconRelativeSize(float inRatio) { mIcon.mRelativeFontSize = inRatio; }
    // Shows the given glyphs as the icon (none when empty) and lays it out.
    void ShowIconText(const std::string& inText);
    // The glyphs the icon takes when the button goes on (empty: it keeps its own).
    const std::string& GetActiveIconText() const { return !mIconTextActive.empty() ? mIconTextActive : mActiveText; }
    void DrawIconText(juce::Graphics& ioGraphics);
    const IconAttribute& GetIcon() const { return mIcon; }
    // The glyphs the icon shows while the button is off (kept while it is on).
    const std::string& GetOffIconText() const { return mToggleState ? mOffIconText : mIcon.mText; }
    // Where the icon text is drawn, in component pixels.
    juce::Rectangle<float> GetIconBounds() const;
    void SetSwitch(const SwitchAttribute& inSwitch) { mSwitch = inSwitch; }
    const SwitchAttribute& GetSwitch() const { return mSwitch; }
    // Where the switch knob is drawn for a state, in component coordinates.
    juce::Rectangle<float> GetSwitchKnobBounds(bool inOn) const;
    void SetInactiveText(const std::string& inText);
    void SetActiveText(const std::string& inText);
    void ApplyStateColours(bool inOn);
    // The text colours of the off and on states (ARGB), applied by ApplyStateColours.
    void SetStateTextColours(std::uint32_t inOff, std::uint32_t inOn)
    {
        mTextColoursSet = true;
        mInactiveTextColour = inOff;
        mActiveTextColour = inOn;
    }
    // The text colour while hovered (ARGB; transparent white is none).
    void SetHoverTextColour(std::uint32_t inColour)
    {
        mHoverTextColour = inColour;
        ApplyStateColours(mToggleState);
    }
    void ApplyBorderStateColours(bool inOn);
    // The border colours of the on state and of the hovered off state (ARGB), applied at once.
    void SetStateBorderColours(std::uint32_t inOn, std::uint32_t inHover);
    void SetBorderHoverColour(std::uint32_t inHover);
    // The text and background colours of a state, whichever state the button
    // is in now (the normal look's colour where the states share one).
    juce::Colour GetStateTextColour(bool inOn) const;
    juce::Colour GetStateBackgroundColour(bool inOn) const;
    void SetOverrideColour(std::uint32_t inColour);
    // The background of the off state (switches the state colours on); shown
    // at once when the button is off.
    void SetInactiveBackgroundColour(std::uint32_t inColour);
    // Switches the component effects to their flags for a state.
    void ApplyFxStates(bool inOn);

    // The image of a state: disabled, else hover, else plain; may be invalid
    // (no such image, or an svg image, which is drawn from its path).
    virtual juce::Image GetStateImage(bool inOn) const;
    // The name of the named image GetStateImage chooses.
    std::string GetStateImageName(bool inOn) const;
    // The off hover image is an svg file that loads.
    bool IsSvgHoverImage() const;
    void DrawStateImage(juce::Graphics& ioGraphics, const juce::Image& inImage);
    void DrawSwitch(juce::Graphics& ioGraphics);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // The disabled colour over the button's shape, only while the state has
    // no image (a state image shows the disablement itself).
    void PaintDisabledOverlay(juce::Graphics& ioGraphics) override;
    ADrawable& GetCurrentDrawable() override;
    // A button that keeps its accessibility title while disabled or off
    // screen, instead of handing it to the component around it.
    void SetKeepsAccessibleTitle(bool inKeeps) { mKeepsAccessibleTitle = inKeeps; }
    bool KeepsAccessibleTitle() const { return mKeepsAccessibleTitle; }

protected:
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    // Interactive: enabled with all parents, or told to react when disabled.
    bool IsInteractive() const;
    // Whether a press or release with this event may toggle.
    bool IsClickAllowed(const juce::MouseEvent& inEvent) const;
    bool TriggersOnMouseDown() const { return mTrigOnMouseDown; }
    // The base class's press and release, skipping this class's toggling.
    void SmartMouseDown(const juce::MouseEvent& inEvent) { SmartComponent::mouseDown(inEvent); }
    void SmartMouseUp(const juce::MouseEvent& inEvent) { SmartComponent::mouseUp(inEvent); }

    bool mIsToggle;
    bool mToggleState = false;
    bool mTrigOnMouseDown = false;
    bool mRightClickOnly = false;
    bool mLeftClickOnly = false;

private:
    struct ButtonAH;
    // Loads a state image: a bitmap, or an svg file kept by its path.
    bool LoadStateImage(const std::string& inName, const std::string& inPath);
    // The off hover image differs from the off image (a repaint shows it).
    bool HasDistinctHoverImage() const;
    void SetHoverBackground(std::uint32_t inColour);
    void SwapIconText(bool inOn, const std::string& inActive, std::string& ioSaved);
    void SetNormalColour(LookColour inWhich, std::uint32_t inColour);
    void SetHoverColour(LookColour inWhich, std::uint32_t inColour);
    std::uint32_t CurrentHoverBackground() const;

    bool mTextColoursSet = false;
    bool mKeepsAccessibleTitle = false;
    std::uint32_t mInactiveTextColour = kUnsetArgb;
    std::uint32_t mActiveTextColour = kUnsetArgb;
    std::uint32_t mHoverTextColour = kUnsetArgb;
    std::uint32_t mHoverActiveTextColour = kUnsetArgb;
    bool mBackgroundColoursSet = false;
    bool mBorderColoursSet = false;
    std::uint32_t mActiveBackgroundColour = kUnsetArgb;
    std::uint32_t mInactiveBackgroundColour = 0;
    std::uint32_t mActiveBorderColour = kUnsetArgb;
    std::uint32_t mInactiveBorderColour = 0;
    // The foreground given back when the button is enabled again.
    std::uint32_t mEnabledForegroundColour = 0;
    std::uint32_t mBorderHoverColour = kUnsetArgb;
    std::uint32_t mBorderHoverActiveColour = kUnsetArgb;
    std::uint32_t mSavedHoverBackgroundColour = kUnsetArgb;
    bool mHoverBackgroundSaved = false;
    std::uint32_t mHoverActiveColour = kUnsetArgb;
    std::string mActiveText;
    std::string mInactiveText;
    std::string mHoverText;
    bool mTextGlowActive = false;
    std::vector<std::uint8_t> mFxStates;
    IconAttribute mIcon;
    std::string mIconTextActive;
    std::string mSavedIconText;
    std::string mOffIconText;
    bool mIconFontFollowsWidth = true;
    SwitchAttribute mSwitch;

    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mToggleStateChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mToggleStateChangedInverted;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mToggleOn;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mToggleOff;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mToggleStatus;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mToggleStatusInverted;
};

// A button bound to one parameter: its state writes a configured value, and
// the parameter's value sets its state.
class ButtonControlled : public Button, public DeclarativeUI::IViewControlled
{
public:
    ButtonControlled(const std::string& inName, bool inIsToggle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     int inParamId);
    // Bound to several parameters; the first one is the button's value.
    ButtonControlled(const std::string& inName, bool inIsToggle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const std::vector<int>& inParamIds);
    ~ButtonControlled() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SetButtonControlledAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // Completes a constructed bound button from its node, as every bound
    // button kind does: toggle, icon ("is-icon" or the tag
    // "icon-buttoncontrolled") and switch attributes, the bound attributes,
    // then the parameter list, macro, tooltip options and MIDI learn.
    void InitFromXml(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                     const ToggleAttribute& inToggle, const DeclarativeUI::ParametersAttributes& inRecord);
    // The table "buttoncontrolled": the button's rows.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    void SetToggleState(bool inOn) override;
    void SendStateToParameter();
    void UpdateViewFromModel(int inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    // The state image, then the MIDI-learn overlay while learning.
    void PaintContent(juce::Graphics& ioGraphics) override;

    float GetStateOnValue() const { return mStateOnValue; }
    // What a press and its release do once MIDI learn has declined the
    // press: for a widget that offers the press itself (the learn target
    // sees each press once).
    void PressAfterLearnOffer(const juce::MouseEvent& inEvent);
    void ReleaseAfterLearnOffer(const juce::MouseEvent& inEvent);
    // Other code may choose which value switching the button on writes (a
    // selector item the button stands for).
    void SetStateOnValue(float inValue) { mStateOnValue = inValue; }
    float GetStateOffValue() const { return mStateOffValue; }
    bool IsFading() const;
    // One step of the fade that shows an off reading of the parameter (what
    // the timer runs).
    void StepFade();

private:
    class FadeTimer;
    float ReadDiscreteStateValue(const XmlNode& inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared,
                                 bool inOn);

    bool mInvert = false;
    float mStateOnValue = 1.0f;
    float mStateOffValue = 0.0f;
    bool mMidiOnly = false;
    bool mPressTaken = false;
    int mResetMs = 0;
    int mStepsLeft = 0;
    float mFadeStart = 0.0f;
    std::unique_ptr<FadeTimer> mFadeTimer;
    DeclarativeUI::SignalOf<void(double)> mValueChanged;
    DeclarativeUI::SignalOf<void(int, float)> mValueChangedWithId;
};

// A momentary button that steps a discrete parameter by a number of values,
// wrapping or stopping at the ends and passing over skipped values.
class CircularButton : public Button, public DeclarativeUI::IViewControlled
{
public:
    CircularButton(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId,
                   int inStep, bool inWrap, std::set<int> inSkipped);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void StepParameter();
    void UpdateViewFromModel(int /*inParamId*/) override {}
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    // The state image, then the MIDI-learn overlay while learning.
    void PaintContent(juce::Graphics& ioGraphics) override;

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    int mStep;
    bool mWrap;
    bool mPressTaken = false;
    std::set<int> mSkippedValues;
    DeclarativeUI::SignalOf<void(int, float)> mValueChangedWithId;
};

// Puts the creators of the control widgets (buttons and sliders) into the UI
// builder's factory; the builders of the editor and the UI probe call it before
// building (only the first call registers).
void RegisterControlWidgets();

} // namespace Vorlake::JuceVorlakeLib
