// The single-parameter value control: a rotary knob drawn from an image strip,
// faders (a cursor along a track) and bars, dragged along one axis.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct SSliderAttribute
{
    std::string mImage;
    int mImageNb = 0;
    int mStyle = 0;
    MappingTools::ParamMapping mMapper;
    bool mHasMapping = false;
    int mMappingPrecision = -1;
    int mMappingPrecisionFinetune = -1;
    int mAutomaticResetMs = -1;
    bool mStyleReverse = false;
    int mDiscreteValueOffset = 0;
    bool mCircular = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    bool mUnboundedDrag = true;
    bool mShowGhost = false;
    int mFaderCursorSize = 0;
    float mOrigin = 0.0f;
    float mInnerWidth = 1.0f;
    int mShiftPx = 0;
    int mCroppingMin = 0;
    int mCroppingMax = 0;
    // "hover-color": the tint drawn over the slider's picture while hovered
    // (transparent: none).
    std::uint32_t mHoverColour = 0;
};

// The value mapping a widget node gives its value texts: "mapping" (a mapping
// text, "linear" when absent) from "mapping-min" to "mapping-max", both
// precisions automatic. False, with outMapping untouched, when neither the
// node nor its style has any of the three; a missing bound throws
// "Attribute (mapping-min) required not defined" (or mapping-max).
bool ReadNodeMapping(const XmlNode& inNode, const XmlNode* inStyle, MappingTools::ParamMapping& outMapping);

// Numbers as the slider shows and reads them: always with a '.' decimal point,
// whatever LC_NUMERIC says, and never throwing.
namespace SliderNumbers
{
// The plain value with that many decimals (negative: chosen by magnitude).
std::string Format(float inValue, int inPrecision);
// The whole text (blanks around it allowed) as a number; nothing otherwise.
std::optional<float> Parse(const std::string& inText);
// The value rounded to that many decimals, as the shown text gives it back.
float Round(float inValue, int inPrecision);
} // namespace SliderNumbers

class Slider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               private juce::TextEditor::Listener
{
public:
    enum Style
    {
        kRotaryKnob,
        kVerticalFader,
        kVerticalBar,
        kVerticalFaderAndBar,
        kHorizontalFader,
        kHorizontalBar,
        kHorizontalFaderAndBar,
        kDraggableText,
        kDraggableIcon
    };

    // Bound to the first id of the list; further ids are for derived sliders.
    Slider(const std::string& inName, const SSliderAttribute& inAttributes,
           DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    ~Slider() override;
    static SSliderAttribute InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // What every slider creator reads first: the ids to bind, the slider
    // attributes and the parameter attributes (which the creator applies
    // once the slider is made: FinishParameterWidget).
    static std::tuple<std::vector<int>, SSliderAttribute, DeclarativeUI::ParametersAttributes>
    ReadNode(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName);
    // What every slider creator ends with: the node's "param" stays the first
    // binding and its parameter list follows it (FinishParameterWidget).
    static void FinishBinding(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                              const DeclarativeUI::ParametersAttributes& inRecord, Slider& ioSlider);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Loads "image" as a strip (several frames) or a single picture; inKind
    // names the widget in the error.
    void LoadSliderImage(const SSliderAttribute& inAttributes, const char* inKind);

    float QuantizeValue(float inValue) const;
    virtual void SnapToPrecision(float& ioViewValue);
    virtual float GetDragRange(const juce::MouseEvent& inEvent);
    void UpdateViewFromModel(int inParamId) override;
    // The ghost: a second value drawn faintly (negative: none).
    virtual void SetSecondaryValue(float inValue);
    // The number shown for the parameter (-1: the shown one).
    std::string GetValueText(int inParamId);

    int GetStyle() const { return mStyle; }
    int GetImageNb() const { return mImageNb; }
    int GetFrameIndex() const { return mFrameIndex; }
    int GetGhostFrameIndex() const { return mGhostFrameIndex; }
    float GetViewValue();
    const MappingTools::ParamMapping& GetMapper() const { return mMapper; }
    bool IsResetGliding() const;
    // One step of the glide back to the default (what the timer runs).
    virtual void StepResetGlide();
    // The number entry of the draggable-text style (null for other styles).
    juce::TextEditor* GetValueEditor() const { return mValueEditor.get(); }
    void ShowValueEditor(bool inShow);
    // Reads the number entry into the parameter; text that is no number
    // changes nothing.
    void CommitValueEditor();
    // A width or height that is not positive takes the named image's (its
    // current frame's for a strip).
    void SizeToNamedImage(const std::string& inName);
    // Where a fader's cursor image is drawn for a value.
    juce::Rectangle<int> GetCursorBounds(const juce::Image& inImage, float inValue) const;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void inputAttemptWhenModal() override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    // Where the pointer comes back after an unbounded drag: on the value.
    juce::Point<int> PointerRestorePoint();

    // The drag lock: drags reach the listeners but move no value.
    bool mDragDisabled = false;
    // Jump-near-handle: a press near the current value does not move it.
    bool mJumpOnlyOutsideCursor = true;
    // The "unbounded-drag" option: the pointer is hidden and freed during a drag.
    void SetUnboundedDrag(bool inUnbounded) { mUnboundedDrag = inUnbounded; }
    // The edit gesture over the active parameters, as a press opens and a
    // release closes it; the open flag keeps one open at a time. Open returns
    // whether it opened one.
    bool OpenEditGesture();
    void CloseEditGesture();

    std::uint32_t mFocusedBgColour = 0x00FFFFFFu;
    std::uint32_t mFocusedBorderColour = 0x00FFFFFFu;
    bool mTypeValue = false;

protected:
    bool IsHorizontal() const { return mStyle >= kHorizontalFader && mStyle <= kHorizontalFaderAndBar; }
    // Draws inImage again into inArea filled with the hover colour, while the
    // enabled slider is hovered and the colour is not transparent.
    void PaintHoverTint(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<float> inArea) const;

    bool PassesDisabledGate() const { return isEnabled() || mReactToMouseWhenDisabled; }
    // A MIDI-learn assignment mode is on for the edited parameter: clicks,
    // drags and double clicks then change no value.
    bool IsAssigning();
    // The assignment overlay: when MIDI learn shows it, inImage is drawn into
    // inArea once more filled with the overlay colour (the whole area without
    // an image).
    void PaintAssignOverlay(juce::Graphics& ioGraphics, const juce::Image& inImage, juce::Rectangle<float> inArea);
    bool RegisterSignalImpl(const std::string& inName) override;
    // The controller shown and edited (null when nothing is bound).
    DeclarativeUI::IBoundParameterController* Controller() { return GetShownController(); }
    void PaintStrip(juce::Graphics& ioGraphics, float inValue);
    void PaintPlainBar(juce::Graphics& ioGraphics, float inValue);
    void PaintBar(juce::Graphics& ioGraphics, float inValue);
    void PaintFaderCursor(juce::Graphics& ioGraphics, float inValue);
    void PaintDraggableText(juce::Graphics& ioGraphics);
    void PaintDraggableIcon(juce::Graphics& ioGraphics, float inValue);
    float FineResidue(float inPlain) const;
    int FrameOf(float inValue) const;

    int mImageNb;
    int mNbValues = -1;
    int mNbDiscretizationSteps = -1;
    int mStyle;
    MappingTools::ParamMapping mMapper;
    float mFineResidue = 0.0f;
    bool mStyleReverse;
    bool mCircular;
    bool mFineTune;
    bool mFollowMouse;
    bool mUnboundedDrag;
    bool mFineActive = false;
    int mDiscreteValueOffset;
    int mFaderCursorSize;
    float mOrigin;
    float mInnerWidth;
    int mShiftPx;
    int mCroppingMin;
    int mCroppingMax;
    juce::Colour mHoverColour;
    int mReferenceHeight = 0;
    bool mShowGhost;
    float mGhostValue = -1.0f;
    int mGhostFrameIndex = 1;
    int mFrameIndex = 1;
    float mGuiOldValueNormalized = 0.0f;
    float mLastMouseX = 0.0f;
    float mLastMouseY = 0.0f;
    bool mMoved = false;
    bool mGestureOpen = false;
    DeclarativeUI::SignalOf<void(double)> mValueChanged;
    DeclarativeUI::SignalOf<void(int, float)> mValueChangedWithId;
    DeclarativeUI::SignalOf<void(int)> mDiscreteValueChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(double, double)>> mValueScaledChanged;

private:
    class ResetTimer;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorFocusLost(juce::TextEditor& ioEditor) override;

    int mResetTimeMs = 0;
    int mResetRemaining = 0;
    float mResetStartValue = 0.0f;
    std::unique_ptr<ResetTimer> mResetTimer;
    std::unique_ptr<juce::TextEditor> mValueEditor;
};

// A rotary knob with a second strip shown while the mouse is over it, and a
// round hit area.
class HoverableSlider : public Slider
{
public:
    using Slider::Slider;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // Where the current strip's frame is drawn: the normal strip shrunk in
    // the proportion of the two strips' widths, the hover strip over all.
    juce::Rectangle<int> GetTargetBounds() const;
    const std::string& GetCurrentImageName() const { return mCurrentImageName; }

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    float mHitRadius = 1.0f;

private:
    std::string mCurrentImageName = "image";
};

// A slider on two parameters: the first normally, the second while the right
// button or Shift is held at the press.
class DoubleSlider : public Slider
{
public:
    using Slider::Slider;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SelectParameter(int inIndex);
    float GetDragRange(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    // Both parameters go back to their defaults, whatever the enablement or
    // MIDI-learn state.
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    // The automatic reset steps the entry that was released.
    void StepResetGlide() override;

private:
    int mSelectedEntry = 0;
    int mGlideEntry = 0;
};

// The ids a node binds in order: its "param" first when it has one, else the
// ids of its parameter list alone.
std::vector<int> BoundIds(const DeclarativeUI::ParametersAttributes& inRecord);
// The ids of the node's parameter list alone, "param" left out: for the
// widgets whose slots are the positions of that list, where a "param" put in
// front would move every slot by one.
std::vector<int> ListIds(const DeclarativeUI::ParametersAttributes& inRecord);

void RegisterSliderWidgets();

// The drag line of the value widgets on "gui_event": "<inWidget>::MouseDrag
// mGuiOldValueNormalized<inAxis>=..." then the sensitivity, the value
// difference and the pixel offset of the move, one "[LOG] ## " line each.
void LogValueDrag(const char* inWidget, const char* inAxis, float inOld, float inNew, float inSensitivity,
                  float inDifference, float inOffset);

} // namespace Vorlake::JuceVorlakeLib
