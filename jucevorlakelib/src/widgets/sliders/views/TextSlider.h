// The value field: shows the parameter's value as the component's text, is
// dragged like any slider, and takes a typed number (digits open an in-place
// editor, Return applies it). Also the curve-slope view, which shows its value
// as the bend of a curve.
#pragma once

#include "widgets/sliders/ISlider.h"

#include <map>
#include <memory>
#include <optional>

namespace Vorlake::JuceVorlakeLib
{

class TextSlider : public ISlider, public juce::TextEditor::Listener
{
public:
    TextSlider(const std::string& inName, const ISliderAttribute& inAttributes,
               DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    ~TextSlider() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseMagnify(const juce::MouseEvent& inEvent, float inScale) override;
    void enablementChanged() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;
    void UpdateAfterChildrenLoading() override;
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void SetCurrentParamIndex(int inIndex) override;
    void DrawSpan(juce::Graphics& ioGraphics, float inFrom, float inAmount, juce::Colour inBase, juce::Colour inOverlay,
                  bool inBothSides) override;
    void DrawValueMarker(juce::Graphics& ioGraphics, float inValue, juce::Colour inBase, juce::Colour inOverlay,
                         int inParamId) override;
    void DrawValueWithRange(juce::Graphics& ioGraphics, const SliderValueRange& inRange, juce::Colour inBase,
                            juce::Colour inOverlay, int inParamId) override;
    void SetViewAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    bool OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId) override;
    bool FeaturesHandleMouse() const override { return !mClickInTextArea; }
    void UpdateViewFromModel(int inParamId) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    void textEditorTextChanged(juce::TextEditor& inEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& inEditor) override;
    void textEditorFocusLost(juce::TextEditor& inEditor) override;

    // Applies a typed text as Return does; false when nothing was applied (the
    // editor stays open).
    bool ApplyTypedText(const std::string& inText);
    void SetEditing(bool inEditing);
    bool IsEditing() const { return mEditing; }
    bool IsFocused() const { return mFocused; }
    // The in-place editor, hidden while not editing.
    juce::TextEditor& GetEditor() { return Editor(); }
    void ProbeNumericItems();
    // The listener of the desktop's mouse downs that closes the field (editor
    // and focus frame) when a click lands anywhere but in the editor, the
    // slider itself included; it listens from the slider's mouse down until
    // the field closes.
    juce::MouseListener& GetOutsideClickListener() { return mOutsideClicks; }
    bool IsListeningForOutsideClicks() const { return mOutsideClicks.mListening; }
    // The arrow glyph's size: arrows-size at the render scale, else the height.
    float GetArrowsSize() const;

    bool mDisplayTooltip = false;
    bool mDisplayMapping = true;
    bool mDisplayUnit = false;
    std::string mUnit;
    bool mDisplayParamText = false;
    // "param-text-unit": the engine's text keeps its unit (a table's cells
    // leave it to their row's label).
    bool mParamTextUnit = true;
    bool mAdaptPrecision = false;
    bool mShowTextEditorOnClick = false;
    int mPrecisionDisplayed = 3;
    bool mKbdEditable = true;
    bool mItemsAreNumbers = false;
    int mItemOrder = 0;
    std::map<float, std::string> mTextForValue;
    float mSpanHeight = 0.2f;
    bool mRoundedSpan = false;
    bool mBipolarSpanEqualThickness = false;
    bool mValueMarker = false;
    // Value ranges are drawn as a gradient bar instead of the value marker.
    bool mFuzzyMarkerSpan = false;
    bool mDisplayArrows = false;
    juce::Colour mArrowsColour{0x00000000u};
    juce::Colour mArrowsHoverColour{0x00000000u};
    juce::Font mArrowsFont;
    std::string mArrowIcon{"\xEE\xA9\x8A"}; // U+EA4A
    float mArrowsSize = -1.0f;
    std::string mTextPrefix;
    // Items shown and typed as MIDI note names ("C3" is note 60): item i is
    // the note i + offset ("text-note-offset").
    std::optional<int> mNoteOffset;

private:
    class OutsideClicks : public juce::MouseListener
    {
    public:
        explicit OutsideClicks(TextSlider& ioOwner) : mOwner(ioOwner) {}
        void mouseDown(const juce::MouseEvent& inEvent) override;
        void Start();
        void Stop();
        TextSlider& mOwner;
        bool mListening = false;
    };

    // The editor's look, taken from the text when the widget is loaded.
    struct EditorStyle
    {
        juce::Colour mText;
        juce::Colour mHighlightedText;
        juce::Justification mJustification{juce::Justification::left};
        juce::Font mFont;
    };

    float TextAreaHeight() const;
    void PlaceArrows();
    juce::TextEditor& Editor();
    void ApplyEditorStyle();

    std::unique_ptr<juce::TextEditor> mEditor = std::make_unique<juce::TextEditor>();
    std::optional<EditorStyle> mEditorStyle;
    bool mEditing = false;
    bool mFocused = false;
    bool mClickInTextArea = false;
    float mShownText = -2.0f;
    OutsideClicks mOutsideClicks{*this};
};

class CurveSlopeSlider : public ISlider
{
public:
    using ISlider::ISlider;
    void enablementChanged() override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void SetViewAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    bool mRising = true;
    float mMargin = 6.0f;
    float mCurveSize = 4.0f;
};

} // namespace Vorlake::JuceVorlakeLib
