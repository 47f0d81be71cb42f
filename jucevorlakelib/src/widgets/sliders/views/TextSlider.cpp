#include "widgets/sliders/views/TextSlider.h"

#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "graphics/IDrawable.h"
#include "widgets/FocusFrame.h"
#include "widgets/TextColourHover.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/StartupTables.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// What a note name is typed with ("C#3", "A-1"), numbers included.
constexpr const char* kNoteCharacters = "-0.123456789#ABCDEFGabcdefg";
constexpr const char* kNoteLetters = "ABCDEFGabcdefg";

// Made only of the characters a number is typed with; an empty name is (it
// reads as 0).
bool IsNumberText(const std::string& inText)
{
    return inText.find_first_not_of(kTypedNumberCharacters) == std::string::npos;
}

juce::Colour Over(juce::Colour inBase, juce::Colour inOverlay)
{
    return inBase.getAlpha() == 0 ? inOverlay : inBase.overlaidWith(inOverlay);
}

void SetUpDownCursor(ISlider& ioSlider)
{
    ioSlider.setMouseCursor(ioSlider.isEnabled() || ioSlider.mReactToMouseWhenDisabled
                                ? juce::MouseCursor::UpDownResizeCursor
                                : juce::MouseCursor::NormalCursor);
}
// The engine's text of a value less its unit ("25.0 %" reads "25.0"), for a
// box whose row or column names the unit. A text that does not end with the
// unit (seconds shown as "ms") keeps it.
std::string WithoutUnit(const std::string& inText, const std::string& inUnit)
{
    const std::string suffix = " " + inUnit;
    if (inUnit.empty() || inText.size() <= suffix.size() ||
        inText.compare(inText.size() - suffix.size(), suffix.size(), suffix) != 0)
        return inText;
    return inText.substr(0, inText.size() - suffix.size());
}
} // namespace

TextSlider::TextSlider(const std::string& inName, const ISliderAttribute& inAttributes,
                       IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : ISlider(inName, inAttributes, inGenerator, inParamIds)
{
    setWantsKeyboardFocus(true);
    mEditor->setInputRestrictions(6, kTypedNumberCharacters);
    mEditor->addListener(this);
    // As SetEditing(false) leaves it: hidden, letting clicks through.
    mEditor->setInterceptsMouseClicks(false, false);
    mEditor->setCaretVisible(false);
    addChildComponent(*mEditor);
}

TextSlider::~TextSlider()
{
    mOutsideClicks.Stop();
    mEditor->removeListener(this);
}

juce::TextEditor& TextSlider::Editor()
{
    return *mEditor;
}

void TextSlider::ApplyEditorStyle()
{
    if (!mEditorStyle)
        return;
    const EditorStyle& style = *mEditorStyle;
    mEditor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    // Without it the look-and-feel's bevel frames the field being typed in.
    mEditor->setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    mEditor->setColour(juce::TextEditor::textColourId, style.mText);
    mEditor->setColour(juce::TextEditor::highlightColourId, style.mText);
    mEditor->setColour(juce::TextEditor::outlineColourId, style.mText);
    mEditor->setColour(juce::CaretComponent::caretColourId, style.mText);
    mEditor->setColour(juce::TextEditor::highlightedTextColourId, style.mHighlightedText);
    mEditor->setJustification(style.mJustification);
    mEditor->setFont(style.mFont);
}

void TextSlider::OutsideClicks::Start()
{
    // Added from the message loop: the desktop's listener list may be the
    // one announcing the click that got us here.
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<TextSlider>(&mOwner)] {
        if (safe == nullptr || safe->mOutsideClicks.mListening)
            return;
        juce::Desktop::getInstance().addGlobalMouseListener(&safe->mOutsideClicks);
        safe->mOutsideClicks.mListening = true;
    });
}

void TextSlider::OutsideClicks::Stop()
{
    if (!mListening)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    mListening = false;
}

void TextSlider::OutsideClicks::mouseDown(const juce::MouseEvent& inEvent)
{
    juce::Component* target = inEvent.eventComponent;
    const juce::TextEditor* editor = mOwner.mEditor.get();
    // The toolkit calls the desktop's listeners after the pressed component's
    // own mouse down: a press on the slider itself (a second click on the
    // field, or one beside its open editor) ends here too and closes it.
    if (editor != nullptr && (target == editor || editor->isParentOf(target)))
        return;
    if (mOwner.mKbdEditable)
        mOwner.SetEditing(false);
}

void TextSlider::SetViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    const std::string name = getName().toStdString();
    mDisplayMapping = r.Bool("display-mapping", true);
    if (mDisplayMapping)
    {
        mDisplayUnit = r.Bool("display-unit", false);
        mUnit = r.Text("unit", {});
        mAdaptPrecision = r.Bool("adapt-precision", false);
    }
    mDisplayParamText = r.Bool("display-param-text", false);
    mParamTextUnit = r.Bool("param-text-unit", true);
    mDisplayTooltip = r.Bool("display-tooltip", false);
    mPrecisionDisplayed = r.Int("precision-displayed", 3);
    // Every "text-for-value" of the node, else those of its style node.
    const XmlNode* textForValueNode = &inNode;
    if (inNode.first_attribute("text-for-value") == nullptr)
        if (const XmlNode* style = ioShared.GetStyleNode(&inNode))
            textForValueNode = style;
    for (const XmlAttribute* attribute = textForValueNode->first_attribute("text-for-value"); attribute != nullptr;
         attribute = attribute->next_attribute("text-for-value"))
    {
        const std::string text = ioShared.ExpandConstants(std::string(XmlValue(attribute)));
        const std::size_t semicolon = text.find(';');
        if (semicolon == std::string::npos)
            KYV_THROW("text-for-value attribute malformed in ", name, ". Should be 'value_in_float;text'.");
        const double value = ArithmeticExpression::Evaluate(text.substr(0, semicolon), ioShared.mDoubleConstants);
        mTextForValue[static_cast<float>(value)] = text.substr(semicolon + 1);
    }
    mSpanHeight = r.Float("span-height", mSpanHeight);
    mRoundedSpan = r.Bool("rounded-span", mRoundedSpan);
    mBipolarSpanEqualThickness = r.Bool("bipolar-span-equal-thickness", mBipolarSpanEqualThickness);
    mValueMarker = r.Bool("value-marker", mValueMarker);
    mFuzzyMarkerSpan = r.Bool("fuzzy-marker-span", mFuzzyMarkerSpan);
    mKbdEditable = r.Bool("kbd-editable", mKbdEditable);
    mDisplayArrows = r.Bool("display-arrows", mDisplayArrows);
    if (mDisplayArrows)
    {
        mArrowsColour = AColour::GetRequiredColourAttribute("arrows-color", r.mNode, r.mStyle, ioShared, {});
        if (r.Has("arrows-hover-color"))
        {
            mArrowsHoverColour = r.Colour("arrows-hover-color", mArrowsHoverColour);
            SetRepaintOnMouseActivity(true);
        }
        mArrowIcon = r.Text("arrow-icon", mArrowIcon);
        mArrowsSize = r.Float("arrows-size", mArrowsSize);
        mArrowsFont = AFont::GetInstance()->GetFont(r.Text("arrows-font", "Vorlake.ttf"));
    }
    mTextPrefix = r.Text("text-prefix", {});
    mNoteOffset.reset();
    if (inNode.first_attribute("text-note-offset") != nullptr)
        mNoteOffset = r.Int("text-note-offset", 0);
    mShowTextEditorOnClick = r.Bool("show-text-editor-on-click", false);
    // The text the construction showed was made before these options: the
    // next refresh writes it again.
    mShownText = -2.0f;
}

void TextSlider::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    ISlider::ReadExtraAttributes(inNode, inStyleNode, ioShared);
    ReadTextColourHover(*this, inNode, inStyleNode, ioShared, juce::Colour(0x00000000u));
}

float TextSlider::TextAreaHeight() const
{
    return mValueMarker ? static_cast<float>((getHeight() + 1) / 2) : static_cast<float>(getHeight());
}

void TextSlider::ProbeNumericItems()
{
    mItemsAreNumbers = false;
    mItemOrder = 0;
    if (!HasController())
        return;
    const std::vector<std::string> names = GetParameterController(GetShownParamId()).GetDiscreteValueNames();
    if (names.empty())
        return;
    mItemsAreNumbers = std::all_of(names.begin(), names.end(), IsNumberText);
    if (!mItemsAreNumbers)
        return;
    std::vector<float> numbers;
    for (const std::string& name : names)
        numbers.push_back(PotardMapper::ReadLeadingFloat(name).value_or(0.0f));
    bool ascending = true;
    bool descending = true;
    for (std::size_t i = 1; i < numbers.size(); ++i)
    {
        ascending = ascending && numbers[i] > numbers[i - 1];
        descending = descending && numbers[i] < numbers[i - 1];
    }
    mItemOrder = ascending ? 1 : descending ? 2 : 0;
}

void TextSlider::UpdateViewFromModel(int inParamId)
{
    ISlider::UpdateViewFromModel(inParamId);
    const int shown = GetShownParamId();
    if (inParamId != shown || !HasController())
        return;
    const float v = GetViewValue(shown);
    if (v == mShownText && !GetText().empty())
        return;
    mShownText = v;
    std::string text;
    if (mDisplayTooltip)
    {
        std::vector<ParamTooltipInfo> entries;
        GetTooltipEntries(entries);
        for (const ParamTooltipInfo& entry : entries)
            if (entry.mParamId == inParamId)
                text = entry.mValueText;
        // The tooltip line is shown as it is, without the prefix.
        SetText(text);
        repaint();
        return;
    }
    if (mDisplayMapping)
    {
        IBoundParameterController& controller = GetParameterController(shown);
        const auto match = mTextForValue.lower_bound(v);
        const std::string_view note = mNoteOffset && controller.GetDiscreteValueCount() > 0
                                          ? MidiNoteName(controller.GetDiscreteIndex() + *mNoteOffset)
                                          : std::string_view();
        if (match != mTextForValue.end() && match->first == v)
            text = match->second;
        else if (!note.empty())
            text = std::string(note);
        else
        {
            if (mDisplayParamText)
                text = mParamTextUnit ? controller.GetValueText()
                                      : WithoutUnit(controller.GetValueText(), GetParameterUnit(shown));
            else if (controller.GetDiscreteValueCount() > 0)
                text = GetDisplayText(shown, true, false, mPrecisionDisplayed);
            else
                text = PotardMapper::Format(GetPlainValue(shown), mPrecisionDisplayed, true);
            const std::string unit = mUnit.empty() ? GetParameterUnit(shown) : mUnit;
            if (!mDisplayParamText && mDisplayUnit && !unit.empty())
                text += " " + unit;
        }
    }
    else
        text = PotardMapper::Format(v, mPrecisionDisplayed, true);
    if (!mTextPrefix.empty())
        text = mTextPrefix + text;
    SetText(text);
    repaint();
}

void TextSlider::SetCurrentParamIndex(int inIndex)
{
    ISlider::SetCurrentParamIndex(inIndex);
    ProbeNumericItems();
    mShownText = -2.0f;
    UpdateViewFromModel(GetShownParamId());
}

void TextSlider::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    RegisterSlot<void(int)>("DisplayMapping", [this](int inValue) {
        mDisplayMapping = inValue > 0;
        mShownText = -2.0f;
        UpdateViewFromModel(GetShownParamId());
    });
    RegisterSlot<void(const std::string&)>("SetArrowsColor", [this](const std::string& inText) {
        mArrowsColour = AColour::ColourFromText(inText);
        repaint();
    });
    SetUpDownCursor(*this);
    SetEditing(false);
    Editor().setInputRestrictions(6, mNoteOffset ? kNoteCharacters : kTypedNumberCharacters);
    const TextDrawable& text = GetTextDrawable();
    mEditorStyle = EditorStyle{text.GetTextColour(), GetBackground().GetColour(),
                               juce::Justification(text.GetJustification()), text.GetFont()};
    ApplyEditorStyle();
    ProbeNumericItems();
    if (mValueMarker)
    {
        TextDrawable& member = GetLook(kNormalLook).GetTextDrawable();
        const juce::Rectangle<float> bounds = member.GetDrawBounds();
        member.SetBounds(bounds.withHeight(static_cast<float>((getHeight() + 1) / 2)));
    }
    PlaceArrows();
}

float TextSlider::GetArrowsSize() const
{
    return mArrowsSize >= 0.0f ? mArrowsSize * GetRenderScale() : static_cast<float>(getHeight());
}

void TextSlider::PlaceArrows()
{
    if (!mDisplayArrows)
        return;
    // The value text keeps clear of the glyph at the right.
    TextDrawable& member = GetLook(kNormalLook).GetTextDrawable();
    const juce::Rectangle<float> bounds = member.GetDrawBounds();
    const float width =
        std::max(0.0f, static_cast<float>(getWidth()) - std::trunc(GetArrowsSize() / 2.0f) - bounds.getX());
    member.SetBounds(bounds.withWidth(width));
}

void TextSlider::enablementChanged()
{
    SetUpDownCursor(*this);
    SmartComponent::enablementChanged();
    repaint();
}

void TextSlider::SetEditing(bool inEditing)
{
    mEditing = inEditing;
    SetTextDisplay(!inEditing);
    mEditor->setVisible(inEditing);
    mEditor->setInterceptsMouseClicks(inEditing, inEditing);
    mEditor->setCaretVisible(inEditing);
    if (inEditing)
    {
        const juce::Rectangle<float> bounds = GetTextDrawable().GetDrawBounds();
        // A text area without size would give an editor the user types into
        // without seeing it: the whole field then.
        mEditor->setBounds(bounds.isEmpty() ? getLocalBounds() : bounds.toNearestInt());
        juce::Font font = GetTextDrawable().GetFont();
        font.setHeight(std::min(font.getHeight(), static_cast<float>(getHeight() + 2)));
        mEditor->setFont(font);
        if (mEditor->isShowing())
            mEditor->grabKeyboardFocus();
    }
    else
    {
        mEditor->clear();
        mOutsideClicks.Stop();
        mFocused = false;
    }
    repaint();
}

bool TextSlider::OnMouseEvent(int inKind, const juce::MouseEvent& /*inEvent*/, int& /*ioParamId*/)
{
    if (inKind == kMouseDown && mKbdEditable && !hasKeyboardFocus(true))
    {
        mEditor->clear();
        if (isShowing())
            grabKeyboardFocus();
        mFocused = true;
        repaint();
    }
    return false;
}

void TextSlider::mouseDown(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent != this)
        return;
    mClickInTextArea = GetTextDrawable().GetDrawBounds().contains(inEvent.position);
    // A click chooses the field also when the toolkit had handed it the focus
    // by itself before (the neighbour of a box whose list just closed): no
    // focus change follows then, and the digits typed next are for it all
    // the same.
    if (hasKeyboardFocus(false))
        mFocused = true;
    ISlider::mouseDown(inEvent);
    mOutsideClicks.Start();
}

void TextSlider::mouseUp(const juce::MouseEvent& inEvent)
{
    if (inEvent.eventComponent != this)
        return;
    if (mShowTextEditorOnClick && mKbdEditable && IsStillClick(inEvent) && inEvent.getLengthOfMousePress() > 133)
        textEditorTextChanged(Editor());
    ISlider::mouseUp(inEvent);
}

void TextSlider::mouseMagnify(const juce::MouseEvent& inEvent, float inScale)
{
    // A pinch belongs to what holds the field (a zoomable view), not to the value.
    if (juce::Component* parent = getParentComponent())
        parent->mouseMagnify(inEvent.getEventRelativeTo(parent), inScale);
}

bool TextSlider::keyPressed(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys modifiers = inKey.getModifiers();
    const bool ret = inKey.getKeyCode() == juce::KeyPress::returnKey && !modifiers.isShiftDown() &&
                     !modifiers.isCtrlDown() && !modifiers.isAltDown();
    const bool escape = inKey == juce::KeyPress::escapeKey;
    if (mEditing)
    {
        // Handled here rather than through the editor's own announcements,
        // which arrive later on the message loop.
        if (ret)
            textEditorReturnKeyPressed(Editor());
        else if (escape)
            SetEditing(false);
        else if (inKey.getKeyCode() == juce::KeyPress::tabKey && !inKey.getModifiers().isCtrlDown() &&
                 !inKey.getModifiers().isAltDown())
        {
            // Tab keeps what was typed, as Return does, and then moves on:
            // leaving a field by Tab must not throw the number away. A text
            // that names no value closes the field as it was.
            if (!ApplyTypedText(Editor().getText().toStdString()))
                SetEditing(false);
            return ISlider::keyPressed(inKey);
        }
        else
        {
            // The editor holds the focus while editing: a key it hands on
            // (a shortcut it has no use for) ends the editing unapplied and
            // takes its ordinary meaning.
            SetEditing(false);
            return ISlider::keyPressed(inKey);
        }
        return true;
    }
    if (mKbdEditable && mFocused)
    {
        const juce::juce_wchar c = inKey.getTextCharacter();
        const bool number =
            c > 0 && c < 128 &&
            std::string_view(kTypedNumberCharacters).find(static_cast<char>(c)) != std::string_view::npos;
        // A note name starts with its letter.
        const bool noteLetter = mNoteOffset && c > 0 && c < 128 &&
                                std::string_view(kNoteLetters).find(static_cast<char>(c)) != std::string_view::npos;
        if (number || noteLetter || escape || ret)
        {
            juce::TextEditor& editor = Editor();
            const bool used = editor.keyPressed(inKey);
            if (!editor.isEmpty())
                textEditorTextChanged(editor);
            return used;
        }
    }
    // Closing drops only the frame and the digit watch, not the keyboard
    // focus: the arrows still step the value.
    SetEditing(false);
    return ISlider::keyPressed(inKey);
}

void TextSlider::focusGained(FocusChangeType inCause)
{
    // Only a focus the user moved here (Tab; a click sets it itself) makes
    // the field take typed digits and Return. A focus the toolkit hands on by
    // itself, as when the focused control of a section the user just switched
    // away is hidden, must not: the next digits typed would edit a parameter
    // the user never picked. Such a focus draws no frame either.
    if (inCause != focusChangedDirectly)
        mFocused = true;
    SmartComponent::focusGained(inCause);
}

void TextSlider::focusLost(FocusChangeType inCause)
{
    // A window that gets the keyboard focus for the first time (the click
    // into the field was the first into the editor) hands it to its top
    // component, after the click gave it to the field: the field stays
    // focused for typing while the component takes the focus back.
    const juce::Component* now = getCurrentlyFocusedComponent();
    if (inCause == focusChangedDirectly && mFocused && !mEditing && now != nullptr && now == getTopLevelComponent())
    {
        SmartComponent::focusLost(inCause);
        return;
    }
    // The editor taking the focus is part of the editing.
    if (!mEditing)
        mFocused = false;
    SmartComponent::focusLost(inCause);
}

void TextSlider::textEditorTextChanged(juce::TextEditor& /*inEditor*/)
{
    if (mFocused && !mEditing)
        SetEditing(true);
}

namespace
{
// The MIDI note of a typed note name ("C3", "c#3", " F#-1 "), -1 for any
// other text.
int NoteOfTypedText(const std::string& inText)
{
    std::string name = juce::String(inText).trim().toStdString();
    if (name.empty())
        return -1;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return MidiNoteFromName(name);
}
} // namespace

bool TextSlider::ApplyTypedText(const std::string& inText)
{
    if (!HasController())
        return false;
    // The leading number of the text, 0 when there is none; never an exception
    // out of a key handler, whatever the text or the locale.
    const float c = PotardMapper::ReadLeadingFloat(inText).value_or(0.0f);
    const int main = GetMainParamId();
    IBoundParameterController& controller = GetParameterController(main);
    const int count = controller.GetDiscreteValueCount();
    const auto snapIndex = [&](int inIndex) {
        const float v = NormalisedOfItem(inIndex, count);
        SnapMainValue(mReverse ? 1.0f - v : v);
    };
    if (const int note = NoteOfTypedText(inText); mNoteOffset && count > 0 && note >= 0)
    {
        const int index = note - *mNoteOffset;
        if (index < 0 || index >= count)
            return false;
        snapIndex(index);
        SetEditing(false);
        return true;
    }
    try
    {
        if (count == 0)
        {
            const float v = GetMapperFor(main).ToNormalized(c);
            SnapMainValue(mReverse ? 1.0f - v : v);
        }
        else if (mItemsAreNumbers)
        {
            const std::vector<std::string> names = controller.GetDiscreteValueNames();
            std::vector<float> numbers;
            for (const std::string& name : names)
                numbers.push_back(PotardMapper::ReadLeadingFloat(name).value_or(0.0f));
            int index = -1;
            if (mItemOrder == 1)
            {
                const auto it = std::lower_bound(numbers.begin(), numbers.end(), c);
                index = it == numbers.end() ? count - 1 : static_cast<int>(it - numbers.begin());
            }
            else if (mItemOrder == 2)
            {
                const auto it = std::find_if(numbers.begin(), numbers.end(), [c](float n) { return n <= c; });
                index = it == numbers.end() ? count - 1 : static_cast<int>(it - numbers.begin());
            }
            else
            {
                const auto it = std::find(numbers.begin(), numbers.end(), c);
                if (it == numbers.end())
                    return false;
                index = static_cast<int>(it - numbers.begin());
            }
            snapIndex(index);
        }
        else
            snapIndex(std::max(0, static_cast<int>(c)));
    }
    catch (const std::exception&)
    {
        return false;
    }
    SetEditing(false);
    return true;
}

void TextSlider::textEditorReturnKeyPressed(juce::TextEditor& inEditor)
{
    if (mEditing)
        ApplyTypedText(inEditor.getText().toStdString());
}

void TextSlider::textEditorEscapeKeyPressed(juce::TextEditor& /*inEditor*/)
{
    SetEditing(false);
}

void TextSlider::textEditorFocusLost(juce::TextEditor& /*inEditor*/)
{
    if (mEditing)
        SetEditing(false);
}

void TextSlider::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const float h = TextAreaHeight();
    const auto w = static_cast<float>(getWidth());
    if (mFocused && !mEditing && GetRoundedCornersSize() <= 0.0f)
        PaintFocusFrame(ioGraphics, w, h, GetTextDrawable().GetTextColour());
    // Transparent black is "no hover colour"; any other one, a transparent
    // one included, is the hover colour.
    const juce::Colour arrows =
        isMouseOver(true) && mArrowsHoverColour != juce::Colour(0x00000000u) ? mArrowsHoverColour : mArrowsColour;
    if (mDisplayArrows && arrows.getAlpha() > 0)
    {
        const float s = GetArrowsSize();
        juce::Font font = mArrowsFont;
        const juce::Typeface::Ptr typeface = font.getTypefacePtr();
        const float factor = typeface != nullptr ? typeface->getHeightToPointsFactor() : 1.0f;
        font.setHeight(factor > 0.0f ? s / factor : s);
        const juce::String icon = juce::String::fromUTF8(mArrowIcon.c_str());
        const float box = std::max(s, font.getStringWidthFloat(icon));
        ioGraphics.setColour(arrows);
        ioGraphics.setFont(font);
        ioGraphics.drawText(icon, juce::Rectangle<float>(w - box, 0.0f, box, static_cast<float>(getHeight())),
                            juce::Justification::left, false);
    }
    if ((isEnabled() || GetReactToMouseWhenDisabled()) && PaintLearnOverlay(ioGraphics))
        ioGraphics.fillRect(juce::Rectangle<float>(0.0f, 0.0f, w, h));
    // Over the component's shape, not its bounds: rounded corners stay clear.
    PaintDisabledOverlay(ioGraphics);
}

void TextSlider::DrawSpan(juce::Graphics& ioGraphics, float /*inFrom*/, float inAmount, juce::Colour inBase,
                          juce::Colour inOverlay, bool inBothSides)
{
    ioGraphics.setColour(Over(inBase, inOverlay));
    const float h = TextAreaHeight();
    const float r = mRoundedSpan ? mSpanHeight * h / 2.0f : 0.0f;
    const float m = static_cast<float>(getWidth()) / 2.0f;
    const float length = m - 2.0f * r;
    const auto bar = [&](float inA, float inHeight) {
        const float width = 2.0f * r + (length - 1.0f) * std::fabs(inA);
        const float y = h - inHeight * h - 1.0f;
        const juce::Rectangle<float> area = inA >= 0.0f ? juce::Rectangle<float>(m - r, y, width, inHeight * h)
                                                        : juce::Rectangle<float>(m + r - width, y, width, inHeight * h);
        if (r > 0.0f)
            ioGraphics.fillRoundedRectangle(area, r);
        else
            ioGraphics.fillRect(area);
    };
    bar(inAmount, mSpanHeight);
    if (inBothSides)
        bar(-inAmount, mBipolarSpanEqualThickness ? mSpanHeight : mSpanHeight / 2.0f);
}

void TextSlider::DrawValueMarker(juce::Graphics& ioGraphics, float /*inValue*/, juce::Colour inBase,
                                 juce::Colour inOverlay, int inParamId)
{
    if (!mValueMarker)
        return;
    ioGraphics.setColour(Over(inBase, inOverlay));
    ioGraphics.setFont(GetTextDrawable().GetFont());
    const float h = static_cast<float>(getHeight());
    ioGraphics.drawText(juce::String(GetDisplayText(inParamId, mDisplayMapping, mDisplayUnit, mPrecisionDisplayed)),
                        juce::Rectangle<float>(0.0f, h / 2, static_cast<float>(getWidth()), h / 2),
                        juce::Justification(GetTextDrawable().GetJustification()), true);
}

void TextSlider::DrawValueWithRange(juce::Graphics& ioGraphics, const SliderValueRange& inRange, juce::Colour inBase,
                                    juce::Colour inOverlay, int inParamId)
{
    if (!mFuzzyMarkerSpan)
    {
        DrawValueMarker(ioGraphics, inRange.mValue, inBase, inOverlay, inParamId);
        return;
    }
    if (inRange.mFrom > inRange.mTo)
        return;
    const float h = TextAreaHeight();
    const float r = mRoundedSpan ? mSpanHeight * h / 2.0f : 0.0f;
    const float length = static_cast<float>(getWidth()) - 2.0f * r;
    const float x0 = r + inRange.mFrom * length;
    const float x1 = r + inRange.mTo * length;
    const auto faded = [&](float inFactor) {
        return inBase.withAlpha(
            static_cast<juce::uint8>(std::min(255.0f, static_cast<float>(inBase.getAlpha()) * inFactor)));
    };
    const float y = h - mSpanHeight * h - 1.0f;
    ioGraphics.setGradientFill(
        juce::ColourGradient(faded(inRange.mFromOpacity), x0, y, faded(inRange.mToOpacity), x1, y, false));
    const juce::Rectangle<float> area(x0, y, x1 - x0, mSpanHeight * h);
    if (r > 0.0f)
        ioGraphics.fillRoundedRectangle(area, r);
    else
        ioGraphics.fillRect(area);
}

const AttributesTable& TextSlider::GetAttributes() const
{
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        AttributesTable t = SliderReading::CopyTable(ISlider::GetAttributes(), "textslider");
        KYV_SLIDER_ROW(TextSlider, t, "display-mapping", K::Bool, bool, true, mDisplayMapping);
        KYV_SLIDER_ROW(TextSlider, t, "display-unit", K::Bool, bool, false, mDisplayUnit);
        KYV_SLIDER_ROW(TextSlider, t, "unit", K::String, std::string, std::string(), mUnit);
        KYV_SLIDER_ROW(TextSlider, t, "precision-displayed", K::Int, int, 3, mPrecisionDisplayed);
        KYV_SLIDER_ROW(TextSlider, t, "adapt-precision", K::Bool, bool, false, mAdaptPrecision);
        KYV_SLIDER_ROW(TextSlider, t, "span-height", K::Double, float, 0.2f, mSpanHeight);
        KYV_SLIDER_ROW(TextSlider, t, "rounded-span", K::Bool, bool, false, mRoundedSpan);
        KYV_SLIDER_ROW(TextSlider, t, "value-marker", K::Bool, bool, false, mValueMarker);
        return t;
    }();
    return table;
}

// -- Curve slope slider --------------------------------------------------------------------------

void CurveSlopeSlider::SetViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    mRising = r.Bool("rising", true);
    mMargin = r.Float("margin", 6.0f);
    mCurveSize = r.Float("curve-size", 4.0f);
    mReverse = mRising;
}

void CurveSlopeSlider::enablementChanged()
{
    SetUpDownCursor(*this);
    SmartComponent::enablementChanged();
    repaint();
}

void CurveSlopeSlider::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    SetUpDownCursor(*this);
}

void CurveSlopeSlider::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    if (!HasController())
        return;
    const float s = GetRenderScale();
    const auto W = static_cast<float>(getWidth());
    const auto H = static_cast<float>(getHeight());
    const float e = std::min(W, H) - 2.0f * s * mMargin;
    // Margins as wide as the slider leave no square: with a negative side the
    // curve would be drawn mirrored, outside the slider.
    if (e <= 0.0f)
        return;
    const float left = (W - e) / 2;
    const float top = (H - e) / 2;
    float v = GetParameterController(GetMainParamId()).GetNormalizedValue();
    if (mRising)
        v = 1.0f - v;
    if (mReverse)
        v = 1.0f - v;
    juce::Path curve;
    if (mRising)
    {
        curve.startNewSubPath(left, top + e);
        curve.quadraticTo(left + e * v, top + e * v, left + e, top);
    }
    else
    {
        curve.startNewSubPath(left, top);
        curve.quadraticTo(left + e * v, top + e * (1.0f - v), left + e, top + e);
    }
    ioGraphics.setColour(GetTextDrawable().GetTextColour());
    ioGraphics.strokePath(curve, juce::PathStrokeType(s * mCurveSize, juce::PathStrokeType::curved));
}

const AttributesTable& CurveSlopeSlider::GetAttributes() const
{
    static const AttributesTable table = [this] {
        using K = AttributeKind;
        AttributesTable t = SliderReading::CopyTable(ISlider::GetAttributes(), "curveslopeslider");
        KYV_SLIDER_STORE_ROW(CurveSlopeSlider, t, "curve-size", K::Double, float, 4.0f, mCurveSize);
        KYV_SLIDER_STORE_ROW(CurveSlopeSlider, t, "margin", K::Double, float, 6.0f, mMargin);
        KYV_SLIDER_STORE_ROW(CurveSlopeSlider, t, "rising", K::Bool, bool, true, mRising);
        return t;
    }();
    return table;
}

} // namespace Vorlake::JuceVorlakeLib
