#include "widgets/TextBox.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "graphics/AColour.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The number at the start of a typed text, as an unsigned 32-bit value held
// in 32 signed bits (blanks skipped, "0x" accepted in base 16, the rest
// ignored): nothing when no number starts it (logged), -1 beyond 32 bits
// (logged). strtoull reads the same under any LC_NUMERIC.
std::optional<std::int32_t> ReadTextNumber(const std::string& inText, bool inHex)
{
    const char* begin = inText.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long long read = std::strtoull(begin, &end, inHex ? 16 : 10);
    const std::size_t first = inText.find_first_not_of(" \t");
    const bool negativeText = first != std::string::npos && inText[first] == '-';
    if (end == begin || negativeText)
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "the text entered in textbox is non ", inHex ? "hexa" : "",
                    "decimal : ", inText);
        return std::nullopt;
    }
    if (errno == ERANGE || read > 0xFFFFFFFFull)
    {
        CLog::Write("gui", kLogWarning, "the integer entered in textbox is too big : ", inText, ".");
        return -1;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(read));
}

std::string FormatNumber(std::int32_t inValue, bool inHex)
{
    if (!inHex)
        return std::to_string(inValue);
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(inValue));
    return text;
}
} // namespace

TextBoxAttribute TextBoxAttribute::Read(const XmlNode& inNode, SShared& ioShared, const std::string& inTag)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    TextBoxAttribute a;
    const std::string type = XMLUtils::GetStringAttribute("data-type", &inNode, style, "string");
    static const std::pair<const char*, TextBoxDataType> kTypes[] = {
        {"string", TextBoxDataType::kString},
        {"filename", TextBoxDataType::kFilename},
        {"limited-string", TextBoxDataType::kLimitedString},
        {"dec", TextBoxDataType::kDec},
        {"hex", TextBoxDataType::kHex}};
    const auto it =
        std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& inType) { return type == inType.first; });
    if (it == std::end(kTypes))
        KYV_THROW(inTag, ": unknown data type '", type, "'");
    a.mDataType = it->second;
    const std::string password =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("password-char", &inNode, style, ""));
    if (!password.empty())
    {
        // One UTF-16 code unit: one character of the basic plane.
        const juce::String text = juce::String::fromUTF8(password.c_str(), static_cast<int>(password.size()));
        if (text.length() != 1 || text[0] > 0xFFFF)
            KYV_THROW(inTag, ": password-char: must be only one unicode character.");
        a.mPasswordChar = text[0];
    }
    // A flag may name a constant of the file.
    const auto flag = [&](const char* inName, bool inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        return attribute == nullptr
                   ? inDefault
                   : XMLUtils::ParseBoolAttributeWithConstants(attribute, inTag, ioShared.mDoubleConstants,
                                                               ioShared.mStringConstants,
                                                               ioShared.GetSyntaxVersion() >= 2);
    };
    const auto number = [&](const char* inName, int inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        return attribute == nullptr
                   ? inDefault
                   : static_cast<int>(XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants));
    };
    // Transparent white means "not set": a file may not ask for it.
    const auto colour = [&](const char* inName) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        if (attribute == nullptr)
            return TextBox::kUnset;
        const juce::uint32 value = AColour::ColourFromAttribute(attribute, ioShared).getARGB();
        if (value == TextBox::kUnset)
            KYV_THROW("Cannot use transparentwhite colour for attribute ", inName, " on component ", inTag,
                      " as it is the default value");
        return value;
    };
    a.mEditable = flag("editable", false);
    a.mUseIBeamCursor = a.mEditable && flag("use-ibeam-cursor", false);
    a.mFitToText = flag("fit-to-text", false);
    a.mShowScrollbar = flag("show-scrollbar", false);
    a.mScrollbarWidth = number("scrollbar-width", -1);
    a.mMaxLength = number("max-length", 0);
    a.mMultiLine = flag("multiline", false);
    if (XMLUtils::GetAttribute("multiline", &inNode, style) != nullptr)
        a.mReturnStartsNewLine = flag("return-starts-new-line", false);
    a.mImmediateTextUpdate = flag("immediate-text-update", true);
    a.mHighlightColour = colour("highlight-color");
    a.mHighlightedTextColour = colour("highlighted-text-color");
    a.mFocusedBorderColour = colour("focused-border-color");
    a.mEmptyText = ioShared.ExpandConstants(XMLUtils::GetStringAttribute("empty-text", &inNode, style, ""));
    a.mDontEditOnSimpleClick = flag("dont-edit-on-simple-click", false);
    a.mDiscreteOffset =
        XMLUtils::GetAttributeWithMax<int>("discrete-offset", &inNode, style, 0, ioShared.mDoubleConstants);
    a.mJustifyTextEditor = flag("justify-text-editor", false);
    a.mHideEditorIfNotFocused = flag("hide-editor-if-not-focused", false);
    a.mForceEmptyText = flag("force-empty-text", false);
    return a;
}

// Every release of the application reaches the box: one outside it ends editing.
class TextBox::GlobalMouseHandler : public juce::MouseListener
{
public:
    explicit GlobalMouseHandler(TextBox& ioBox) : mBox(ioBox)
    {
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    }
    ~GlobalMouseHandler() override { juce::Desktop::getInstance().removeGlobalMouseListener(this); }
    void mouseUp(const juce::MouseEvent& inEvent) override { mBox.OnGlobalMouseUp(inEvent); }

private:
    TextBox& mBox;
};

TextBox::TextBox(const std::string& inName, const TextBoxAttribute& inAttributes)
    : SmartComponent(inName), mDataType(inAttributes.mDataType), mMaxLength(inAttributes.mMaxLength),
      mEditor(*this, inName + " TextEditor"), mDiscreteOffset(inAttributes.mDiscreteOffset),
      mHideEditorIfNotFocused(inAttributes.mHideEditorIfNotFocused), mForceEmptyText(inAttributes.mForceEmptyText),
      mEmptyText(inAttributes.mEmptyText), mShowScrollbar(inAttributes.mShowScrollbar),
      mImmediateTextUpdate(inAttributes.mImmediateTextUpdate), mFitToText(inAttributes.mFitToText),
      mJustifyTextEditor(inAttributes.mJustifyTextEditor), mDontEditOnSimpleClick(inAttributes.mDontEditOnSimpleClick),
      mFocusedBorderColour(inAttributes.mFocusedBorderColour),
      mGlobalMouseHandler(std::make_unique<GlobalMouseHandler>(*this))
{
    mEnabledBackgroundColour = GetLookColour(kBackgroundColour, kNormalLook);
    SetEditable(inAttributes.mEditable);
    addAndMakeVisible(mEditor);
    mEditor.setPopupMenuEnabled(false);
    mEditor.addListener(this);
    // The box takes the clicks and hands them to the editor itself, and gives
    // the editor the focus when editing starts.
    mEditor.setInterceptsMouseClicks(false, false);
    mEditor.setWantsKeyboardFocus(mEditable);
    InstallFilter();
    if (inAttributes.mPasswordChar != 0)
        mEditor.setPasswordCharacter(inAttributes.mPasswordChar);
    if (inAttributes.mMultiLine)
        mEditor.setMultiLine(true, true);
    mEditor.setReturnKeyStartsNewLine(inAttributes.mReturnStartsNewLine);
    // The editor would show scroll bars by default: only "show-scrollbar" does.
    mEditor.setScrollbarsShown(inAttributes.mShowScrollbar);
    if (inAttributes.mScrollbarWidth != -1)
        mEditor.setScrollBarThickness(inAttributes.mScrollbarWidth > 0 ? inAttributes.mScrollbarWidth
                                                                       : getLookAndFeel().getDefaultScrollbarWidth());
    if (inAttributes.mHighlightColour != kUnset)
        mEditor.setColour(juce::TextEditor::highlightColourId, juce::Colour(inAttributes.mHighlightColour));
    if (inAttributes.mHighlightedTextColour != kUnset)
        mEditor.setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(inAttributes.mHighlightedTextColour));
    // The box handles Escape and Return, then its parents hear them too.
    mEditor.setEscapeAndReturnKeysConsumed(false);
    if (inAttributes.mUseIBeamCursor)
        setMouseCursor(juce::MouseCursor::IBeamCursor);
    for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        mEditor.setColour(id, juce::Colours::transparentBlack);
    SetLookColour(kBackgroundColour, kNormalLook, juce::Colours::black);
    // The box's own text colour step: the editor takes it, and the record's
    // placeholder is shown in it, also in a box built in code.
    TextBox::SetTextColour(juce::Colours::white);
    SetLookColour(kBorderColour, kNormalLook, juce::Colours::white);
    SetEditing(false);
    RegisterSignal<void(const std::string&)>("TextValidatedSuccessfully", &mTextValidated);
}

TextBox::~TextBox()
{
    mEditor.removeListener(this);
    mGlobalMouseHandler.reset();
}

bool TextBox::RegisterSignalImpl(const std::string& inName)
{
    const auto create = [&](auto& ioSignal) {
        using Signal = typename std::decay_t<decltype(ioSignal)>::element_type;
        if (!ioSignal)
        {
            ioSignal = std::make_unique<Signal>();
            RegisterSignal(inName, ioSignal.get());
        }
        return true;
    };
    if (inName == "ReturnKeyPressed")
        return create(mReturnKeyPressed);
    if (inName == "EscapeKeyPressed")
        return create(mEscapeKeyPressed);
    if (inName == "TextEditorFocusLost")
        return create(mTextEditorFocusLost);
    if (inName == "CurrentlyEditing")
        return create(mCurrentlyEditing);
    return SmartComponent::RegisterSignalImpl(inName);
}

bool TextBox::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SetTextBoxText")
    {
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inText) { SetText(inText); });
        return true;
    }
    if (inName == "SetEditable")
    {
        RegisterSlot<void(int)>(inName, [this](int inValue) { SetEditable(inValue != 0); });
        return true;
    }
    if (inName == "OpenEditor")
    {
        RegisterSlot<void(int)>(inName, [this](int inValue) { SetEditing(inValue != 0); });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

void TextBox::SetEditable(bool inEditable)
{
    mNotChangingEditable = false;
    if (!inEditable)
    {
        CommitText();
        SetEditing(false);
    }
    mNotChangingEditable = true;
    mEditor.setEnabled(inEditable);
    // An editable box's editor takes the focus a dialog or window hands on
    // to its first field: otherwise the keys typed into a dialog just opened
    // (a Save As name) go to no field and are lost.
    mEditor.setWantsKeyboardFocus(inEditable);
    mEditable = inEditable;
    enablementChanged();
}

void TextBox::enablementChanged()
{
    // A box the user cannot type into, disabled or read only, shows its
    // disabled colour as its background, whatever that colour is. Not before
    // loading ends: the file's own background, read after this, would be
    // taken for the disabled one and lost for the enabled state.
    const bool disabled = mLoaded && !IsInteractive();
    if (mLoaded)
        SetLookColour(kBackgroundColour, kNormalLook, disabled ? mDisableColour : mEnabledBackgroundColour);
    mShowsDisabledBackground = disabled;
    SmartComponent::enablementChanged();
}

void TextBox::SelectAllText()
{
    SmartComponent::focusGained(focusChangedDirectly);
    UpdateEditorTitle();
    GrabEditorFocus();
    // Each move is a transaction of its own: the caret ends at the end of the
    // text with the whole text selected behind it.
    mEditor.moveCaretToTop(false);
    mEditor.moveCaretToEnd(true);
}

void TextBox::GrabEditorFocus()
{
    // A read-only box's editor wants no focus of its own: it is handed over
    // for the moment.
    const bool wanted = mEditor.getWantsKeyboardFocus();
    mEditor.setWantsKeyboardFocus(true);
    if (mEditor.isShowing())
        mEditor.grabKeyboardFocus();
    mEditor.setWantsKeyboardFocus(wanted && mEditor.isEnabled());
}

void TextBox::UpdateEditorTitle()
{
    mEditor.setTitle(juce::String::fromUTF8(GetText().c_str()));
}

bool TextBox::EllipsizeOn() const
{
    return GetLook(kNormalLook).GetTextDrawable().GetEllipsize();
}

std::string TextBox::Ellipsize(const std::string& inText)
{
    const juce::Font font = mEditor.getFont();
    juce::String text = juce::String::fromUTF8(inText.c_str());
    const auto wide = [&] {
        return std::ceil(font.getStringWidthFloat(text)) > static_cast<float>(mEditor.getWidth());
    };
    bool cut = false;
    while (text.isNotEmpty() && wide())
    {
        text = text.dropLastCharacters(1);
        cut = true;
    }
    if (!cut)
        return inText;
    text = text.dropLastCharacters(3) + "...";
    mTextShortened = true;
    mShortenedText = text.toStdString();
    return mShortenedText;
}

void TextBox::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    if (!IsInteractive())
        return;
    if (isShowing())
        SelectAllText();
    if (EllipsizeOn())
        OnTextValidated(mFullText);
    SetEditing(!mDontEditOnSimpleClick || mEditing);
    mEditor.mouseDown(inEvent.getEventRelativeTo(&mEditor));
    repaint();
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDoubleClick(inEvent);
    if (!IsInteractive())
        return;
    mEditing = true;
    UpdateColours(true);
    if (mHideEditorIfNotFocused)
    {
        mEditor.setVisible(true);
        SetTextDisplay(false);
    }
    if (mSelectAllOnEdit)
        SelectAllText();
    if (mCurrentlyEditing)
        (*mCurrentlyEditing)(1);
    // From the start of the caret's line to the end of the text.
    const juce::Rectangle<int> caret = mEditor.getCaretRectangle();
    const int lineStart = mEditor.getTextIndexAt(0, caret.getCentreY());
    mEditor.setHighlightedRegion({std::max(0, lineStart), mEditor.getTotalNumChars()});
    repaint();
}

void TextBox::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (IsInteractive() && mEditor.isCaretVisible() && !mEditor.isReadOnly() && mEditor.isEnabled())
        mEditor.mouseDrag(inEvent.getEventRelativeTo(&mEditor));
}

void TextBox::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (mInWheel)
        return;
    juce::Component::mouseWheelMove(inEvent, inWheel);
    if (!mShowScrollbar)
        return;
    const juce::ScopedValueSetter<bool> guard(mInWheel, true);
    mEditor.mouseWheelMove(inEvent.getEventRelativeTo(&mEditor), inWheel);
}

void TextBox::focusGained(FocusChangeType inCause)
{
    if (mSelectAllOnFocus)
    {
        if (mHideEditorIfNotFocused && !(mEditor.isVisible() && EditorHasFocus()))
        {
            mEditing = true;
            if (mCurrentlyEditing)
                (*mCurrentlyEditing)(1);
            mEditor.setVisible(true);
            SetTextDisplay(false);
        }
        SelectAllText();
    }
    SmartComponent::focusGained(inCause);
}

void TextBox::focusOfChildComponentChanged(FocusChangeType /*inCause*/)
{
    if (IsInteractive() && EditorHasFocus())
    {
        UpdateColours(true);
        return;
    }
    UpdateColours(false);
    mEditor.setHighlightedRegion({0, 0});
}

// The box is editable text for assistive tools.
class TextBox::TextBoxAH : public juce::AccessibilityHandler
{
public:
    explicit TextBoxAH(TextBox& ioBox)
        : juce::AccessibilityHandler(
              ioBox, juce::AccessibilityRole::editableText,
              juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press, [&ioBox] { ioBox.Press(); }))
    {
    }
};

std::unique_ptr<juce::AccessibilityHandler> TextBox::createAccessibilityHandler()
{
    return std::make_unique<TextBoxAH>(*this);
}

void TextBox::SetAccessibilityTexts(const juce::String& inTitle, const juce::String& inDescription,
                                    const juce::String& inHelp, bool inNotify)
{
    mEditor.setTitle(inTitle);
    mEditor.setDescription(inDescription);
    mEditor.setHelpText(inHelp);
    if (inNotify)
        if (juce::AccessibilityHandler* handler = mEditor.getAccessibilityHandler())
            handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
    SmartComponent::SetAccessibilityTexts(inTitle, inDescription, inHelp, inNotify);
}

void TextBox::SetTextColour(juce::Colour inColour)
{
    SmartComponent::SetTextColour(inColour);
    mEditor.setColour(juce::TextEditor::textColourId, GetLook(kNormalLook).GetTextDrawable().GetTextColour());
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    // The text already there takes the colour too.
    const juce::String text = mEditor.getText();
    mEditor.setText({}, false);
    mEditor.setText(text, false);
    repaint();
}

void TextBox::SetFont(const juce::Font& inFont, bool inSetSize)
{
    SmartComponent::SetFont(inFont, inSetSize);
    mEditor.applyFontToAllText(GetLook(kNormalLook).GetTextDrawable().GetFont(), true);
}

namespace
{
// A row of the box's table read and written through the box's operations.
void BoxRow(AttributesTable& ioTable, std::string_view inName, AttributeKind inKind, AttributeValue inDefault,
            std::function<AttributeValue(TextBox&)> inGet, std::function<void(TextBox&, const AttributeValue&)> inSet)
{
    AttributeAccessor& row = ioTable.AddAttribute(inName);
    row.mKind = inKind;
    row.mDefault = std::move(inDefault);
    row.mGetter = [inGet](const AttributesHolder& inHolder) {
        return inGet(const_cast<TextBox&>(dynamic_cast<const TextBox&>(inHolder)));
    };
    row.mSetter = [inSet](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        inSet(dynamic_cast<TextBox&>(ioHolder), inValue);
    };
    row.mFlags = AttributeAccessor::kWritable;
}

// A colour row over one of the editor's colours.
void EditorColourRow(AttributesTable& ioTable, std::string_view inName, int inColourId)
{
    BoxRow(
        ioTable, inName, AttributeKind::Colour, AttributeValue(juce::Colour(TextBox::kUnset)),
        [inColourId](TextBox& ioBox) { return AttributeValue(ioBox.GetEditor().findColour(inColourId)); },
        [inColourId](TextBox& ioBox, const AttributeValue& inValue) {
            ioBox.GetEditor().setColour(inColourId, static_cast<juce::Colour>(inValue));
        });
}
} // namespace

const AttributesTable& TextBox::GetAttributes() const
{
    static const AttributesTable table = [&base = SmartComponent::GetAttributes()] {
        using K = AttributeKind;
        AttributesTable t = SliderReading::CopyTable(base, "textbox");
        BoxRow(
            t, "editable", K::Bool, AttributeValue(false),
            [](TextBox& ioBox) { return AttributeValue(ioBox.IsInteractive()); },
            [](TextBox& ioBox, const AttributeValue& inValue) { ioBox.SetEditable(static_cast<bool>(inValue)); });
        KYV_SLIDER_ROW(TextBox, t, "show-scrollbar", K::Bool, bool, false, mShowScrollbar);
        EditorColourRow(t, "highlight-color", juce::TextEditor::highlightColourId);
        EditorColourRow(t, "highlighted-text-color", juce::TextEditor::highlightedTextColourId);
        BoxRow(
            t, "focused-border-color", K::Colour, AttributeValue(juce::Colour(kUnset)),
            [](TextBox& ioBox) { return AttributeValue(juce::Colour(ioBox.mFocusedBorderColour)); },
            [](TextBox& ioBox, const AttributeValue& inValue) {
                ioBox.mFocusedBorderColour = static_cast<juce::Colour>(inValue).getARGB();
            });
        BoxRow(
            t, "multiline", K::Bool, AttributeValue(false),
            [](TextBox& ioBox) { return AttributeValue(ioBox.mEditor.isMultiLine()); },
            [](TextBox& ioBox, const AttributeValue& inValue) {
                ioBox.mEditor.setMultiLine(static_cast<bool>(inValue));
            });
        BoxRow(
            t, "return-starts-new-line", K::Bool, AttributeValue(false),
            [](TextBox& ioBox) { return AttributeValue(ioBox.mEditor.getReturnKeyStartsNewLine()); },
            [](TextBox& ioBox, const AttributeValue& inValue) {
                ioBox.mEditor.setReturnKeyStartsNewLine(static_cast<bool>(inValue));
            });
        KYV_SLIDER_ROW(TextBox, t, "immediate-text-update", K::Bool, bool, true, mImmediateTextUpdate);
        BoxRow(
            t, "empty-text", K::String, AttributeValue(std::string()),
            [](TextBox& ioBox) { return AttributeValue(ioBox.mEmptyText); },
            [](TextBox& ioBox, const AttributeValue& inValue) {
                ioBox.SetEmptyText(static_cast<const std::string&>(inValue));
            });
        KYV_SLIDER_ROW(TextBox, t, "discrete-offset", K::Int, int, 0, mDiscreteOffset);
        return t;
    }();
    return table;
}

void TextBox::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    PlaceEditor();
    if (!mEditor.isMultiLine())
    {
        const juce::Font font = GetLook(kNormalLook).GetTextDrawable().GetFont();
        mEditor.setBorder(juce::BorderSize<int>(0));
        mEditor.setIndents(4, (mEditor.getHeight() - static_cast<int>(font.getHeight())) / 2);
    }
    mEditor.applyFontToAllText(GetLook(kNormalLook).GetTextDrawable().GetFont(), true);
}

void TextBox::CommitText()
{
    OnTextValidated(EditorValue());
}

std::string TextBox::EditorValue() const
{
    // The editor showing the text cut short with "..." still holds the box's
    // value: committing the cut form would lose the end of the name.
    std::string shown = mEditor.getText().toStdString();
    return mTextShortened && shown == mShortenedText ? GetText() : shown;
}

void TextBox::FinishEditing()
{
    if (mEditor.hasKeyboardFocus(true))
    {
        CommitText();
        SetEditing(false);
        return;
    }
    mEditor.moveCaretToEnd(false);
}

void TextBox::EndEditingIfFocusLeft()
{
    if (hasKeyboardFocus(true))
    {
        mEditor.moveCaretToEnd(false);
        return;
    }
    if (!mEditing)
        return;
    CommitText();
    SetEditing(false);
}

void TextBox::SetEmptyText(const std::string& inText)
{
    mEmptyText = inText;
    const juce::Colour colour =
        GetLook(kNormalLook).GetTextDrawable().GetTextColour().withAlpha(static_cast<juce::uint8>(0xB2));
    mEditor.setTextToShowWhenEmpty(juce::String::fromUTF8(inText.c_str()), colour);
}

void TextBox::ForceEmptyText()
{
    if (mForceEmptyText && mEditor.isEmpty())
        mEditor.setText(juce::String::fromUTF8(mEmptyText.c_str()), true);
}

void TextBox::ShowEditorFor(bool inEditing, bool inEmpty)
{
    if (!mHideEditorIfNotFocused)
        return;
    const bool shown = inEditing || inEmpty;
    mEditor.setVisible(shown);
    SetTextDisplay(!shown);
}

void TextBox::UpdateColours(bool inEditing)
{
    // While editing the border takes the focused colour, and vanishes when no
    // focused colour is given; the caret takes the focused colour or the text's.
    if (inEditing)
    {
        SetLookColour(kBorderColour, kNormalLook, juce::Colour(mFocusedBorderColour));
        mEditor.setColour(juce::CaretComponent::caretColourId,
                          mFocusedBorderColour != kUnset ? juce::Colour(mFocusedBorderColour)
                                                         : GetLook(kNormalLook).GetTextDrawable().GetTextColour());
    }
    else
        SetLookColour(kBorderColour, kNormalLook, mBorderColour);
    repaint();
}

void TextBox::OnGlobalMouseUp(const juce::MouseEvent& inEvent)
{
    // A selection made by dragging survives its release.
    if (inEvent.mouseWasDraggedSinceMouseDown() && !mEditor.getHighlightedRegion().isEmpty())
        return;
    // Where the pointer is, not where the press began: a press in the box
    // released outside it ends the edit too.
    if (getLocalBounds().contains(inEvent.getEventRelativeTo(this).getPosition()))
        return;
    // The release of the click that opened the edit (the menu item that
    // opened the box's dialog) would otherwise end the edit at once, and the
    // loss of focus that follows, a click on Cancel, would report the text
    // the user never validated as validated successfully.
    if (inEvent.mouseDownTime.toMilliseconds() < mEditingSinceMs)
        return;
    if (mEditor.hasKeyboardFocus(true) || mEditing)
    {
        SetValidateOnFocusLoss(true);
        SetEditing(false);
    }
}

void TextBox::InstallFilter()
{
    using Mode = TextInputFilter::Mode;
    switch (mDataType)
    {
        case TextBoxDataType::kFilename:
            mFilter = std::make_unique<TextInputFilter>(mMaxLength, "\\/:*?\"<>|", Mode::Remove);
            break;
        case TextBoxDataType::kLimitedString:
            mFilter = std::make_unique<TextInputFilter>(mMaxLength, kFileNameCharacters, Mode::Keep);
            break;
        case TextBoxDataType::kDec:
            mFilter = std::make_unique<TextInputFilter>(mMaxLength, "0123456789", Mode::Keep);
            break;
        case TextBoxDataType::kHex:
            mFilter = std::make_unique<TextInputFilter>(mMaxLength, "0123456789ABCDEFabcdefx", Mode::Keep);
            break;
        case TextBoxDataType::kString:
            mFilter = std::make_unique<TextInputFilter>(mMaxLength, juce::String(), Mode::Keep);
            break;
    }
    mEditor.setInputFilter(mFilter.get(), false);
}

void TextBox::SetInputFilter(int inMaxLength, const std::string& inAllowed)
{
    mMaxLength = inMaxLength;
    // The editor lets the old filter go before the new one replaces it.
    auto filter = std::make_unique<TextInputFilter>(inMaxLength, juce::String::fromUTF8(inAllowed.c_str()),
                                                    TextInputFilter::Mode::Keep);
    mEditor.setInputFilter(filter.get(), false);
    mFilter = std::move(filter);
}

void TextBox::SetEditing(bool inEditing)
{
    if (inEditing && !mEditing)
        mEditingSinceMs = juce::Time::currentTimeMillis();
    mEditing = inEditing;
    UpdateColours(inEditing);
    ShowEditorFor(inEditing, mEditor.isEmpty());
    // An editor that hides outside editing loses the focus with its
    // visibility; one that stays shown (empty) gives it away. Otherwise the
    // field keeps the focus, so the next keys still reach it.
    if (!inEditing && mHideEditorIfNotFocused && mEditor.isVisible() && mEditor.hasKeyboardFocus(true))
        mEditor.giveAwayKeyboardFocus();
    if (inEditing && mSelectAllOnEdit)
        SelectAllText();
    if (mCurrentlyEditing)
        (*mCurrentlyEditing)(inEditing ? 1 : 0);
}

void TextBox::DeselectText()
{
    if (!IsInteractive())
        return;
    mEditor.moveCaretToEnd(false);
    repaint();
}

std::string TextBox::Type(const std::string& inText)
{
    mEditor.setText({}, false);
    mEditor.insertTextAtCaret(juce::String::fromUTF8(inText.c_str()));
    return mEditor.getText().toStdString();
}

std::string TextBox::FilterInputText(const std::string& inText, TextBoxDataType inType)
{
    if (inText.empty())
        return {};
    if (inType != TextBoxDataType::kDec && inType != TextBoxDataType::kHex)
    {
        // What typing the text into the empty editor would leave in it, in
        // one pass that stops at the length limit, without the editor (whose
        // layout of a long text took seconds).
        const juce::CharPointer_UTF8 text(inText.c_str());
        const juce::String filtered =
            mFilter != nullptr ? mFilter->Filter(text, mFilter->GetMaxLength()) : juce::String(text);
        return EditorLineBreaks(filtered, mEditor.isMultiLine()).toStdString();
    }
    const bool hex = inType == TextBoxDataType::kHex;
    const std::optional<std::int32_t> value = ReadTextNumber(inText, hex);
    if (!value)
        return {};
    return FormatNumber(*value, hex);
}

void TextBox::OnTextValidated(const std::string& inText)
{
    const std::string old = GetText();
    if (inText != old)
        ADrawable::SetText(FilterInputText(inText, mDataType));
    // An editor with the focus shows the text itself, unfiltered, as the
    // user types it (a press puts the whole of a shortened text back for
    // editing); otherwise the value, shortened when it is too long. The
    // toolkit posts its change notifications: one that arrives after the
    // focus has gone shows the value too.
    std::string shown = inText;
    if (!(mEditable && EditorHasFocus()))
    {
        mTextShortened = false;
        shown = EllipsizeOn() ? Ellipsize(GetText()) : GetText();
    }
    mEditor.setText(juce::String::fromUTF8(shown.c_str()), false);
    if (!mEditing)
        ShowEditorFor(false, GetText().empty());
    if (GetText() != old)
    {
        repaint();
        OnTextChanged();
        Emit(kTextChanged, GetText());
    }
    if (mFitToText)
    {
        mFitToTextMargin = 30;
        FitWidthToText();
    }
}

void TextBox::ShowValue(const std::string& inValue)
{
    const std::string inText = inValue.empty() && mForceEmptyText && !mEditing ? mEmptyText : inValue;
    if (inText == GetText())
        return;
    ADrawable::SetText(inText);
    if (EllipsizeOn())
        mFullText = inText;
    mEditor.setText(juce::String::fromUTF8(inText.c_str()), false);
    if (mHideEditorIfNotFocused && !mEditing)
        ShowEditorFor(false, mEditor.isEmpty());
    repaint();
}

void TextBox::OnTextChanged()
{
    NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnTextBoxEvent(this); });
}

void TextBox::NotifyValidated(bool inSuccess)
{
    NotifyListeners(
        [this, inSuccess](ISmartComponentListener& ioListener) { ioListener.OnTextBoxStateChanged(this, inSuccess); });
    if (inSuccess)
        mTextValidated(GetText());
}

void TextBox::SetText(const std::string& inText)
{
    OnTextValidated(inText);
    if (EllipsizeOn())
        mFullText = inText;
    // The start of the caret's line, nothing selected.
    const int start = mEditor.getTextIndexAt(0, mEditor.getCaretRectangle().getCentreY());
    mEditor.setCaretPosition(std::max(0, start));
    if (mTooltip != inText)
        mTooltip = inText;
}

bool TextBox::Editor::keyPressed(const juce::KeyPress& inKey)
{
    constexpr int kCommand = juce::ModifierKeys::commandModifier;
    const bool undoKey = inKey == juce::KeyPress('z', kCommand, 0) ||
                         inKey == juce::KeyPress('z', kCommand | juce::ModifierKeys::shiftModifier, 0) ||
                         inKey == juce::KeyPress('y', kCommand, 0);
    // Not taken: the key goes on to the parents, where the plug-in's own
    // undo and redo keys are.
    if (undoKey && mBox.LeavesUndoKeysToHistory())
        return false;
    return juce::TextEditor::keyPressed(inKey);
}

void TextBox::textEditorTextChanged(juce::TextEditor& /*ioEditor*/)
{
    // Every keystroke commits, unless the box waits for Return or the loss of focus.
    if (!mImmediateTextUpdate && !EllipsizeOn())
        return;
    mFullText = EditorValue();
    if (!mImmediateTextUpdate)
        return;
    OnTextValidated(mFullText);
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    if (!ioEditor.isEnabled() || ioEditor.getReturnKeyStartsNewLine())
        return;
    ForceEmptyText();
    CommitText();
    SetEditing(false);
    if (mReturnKeyPressed)
        (*mReturnKeyPressed)();
    mValidatingByReturn = true;
    NotifyValidated(true);
    mValidatingByReturn = false;
    NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnReturnKeyPressed(this); });
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor& ioEditor)
{
    if (!ioEditor.isEnabled())
        return;
    // The last committed value comes back.
    mEditor.setText(juce::String::fromUTF8(GetText().c_str()), false);
    OnTextChanged();
    SetEditing(false);
    if (mEscapeKeyPressed)
        (*mEscapeKeyPressed)();
    NotifyValidated(false);
}

void TextBox::textEditorFocusLost(juce::TextEditor& /*ioEditor*/)
{
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && focused != &mEditor)
    {
        mEditing = false;
        if (mCurrentlyEditing)
            (*mCurrentlyEditing)(0);
    }
    ForceEmptyText();
    CommitText();
    if (std::exchange(mValidateOnFocusLoss, false))
        NotifyValidated(true);
    if (mTextEditorFocusLost)
        (*mTextEditorFocusLost)();
}

void TextBox::UpdateAfterChildrenLoading()
{
    // The editor shows the text; the drawable drawing it too would double it.
    SetTextDisplay(false);
    // A multi-line box whose drawable draws its text (the editor hidden
    // outside editing) lays it out on lines as the editor does.
    TextDrawable& ownText = GetLook(kNormalLook).GetTextDrawable();
    if (mEditor.isMultiLine() && ownText.GetLayoutMode() == 0)
        ownText.SetLayoutMode(1);
    // The text, colour and font the XML gave the drawable are the editor's:
    // the editor was still empty when the attributes were read.
    const TextDrawable& text = ownText;
    mEditor.applyColourToAllText(text.GetTextColour(), true);
    mEditor.applyFontToAllText(text.GetFont(), true);
    const juce::String shown = juce::String::fromUTF8(GetText().c_str());
    if (mEditor.getText() != shown)
        mEditor.setText(shown, false);
    // The file's text is the full text a press puts back for editing: an
    // empty one would be committed over it.
    if (EllipsizeOn() && mFullText.empty())
        mFullText = GetText();
    if (mJustifyTextEditor)
        mEditor.setJustification(
            juce::Justification(text.GetJustification() != 0 ? text.GetJustification() : juce::Justification::centred));
    if (!mEmptyText.empty())
        SetEmptyText(mEmptyText);
    // The border is kept on so that the edit-mode border can appear; a box
    // without a border of its own has an unset (invisible) one outside editing.
    mBorderColour = GetBorderEnabled() ? GetLookColour(kBorderColour, kNormalLook) : juce::Colour(kUnset);
    if (!GetBorderEnabled())
        SetLookColour(kBorderColour, kNormalLook, mBorderColour);
    SetBorderEnabled(true);
    ShowEditorFor(mEditing, mEditor.isEmpty());
    PlaceEditor();
    if (!mShowsDisabledBackground)
        mEnabledBackgroundColour = GetLookColour(kBackgroundColour, kNormalLook);
    mLoaded = true;
    enablementChanged();
}

void TextBox::resized()
{
    SmartComponent::resized();
    PlaceEditor();
}

void TextBox::PlaceEditor()
{
    // Where the text drawable draws.
    mEditor.setBounds(GetLook(kNormalLook).GetTextDrawable().GetDrawBounds().toNearestInt());
}

namespace
{
// The byte block of a data parameter; nullptr for a parameter holding a value
// (a binding may offer the block interface and still have no block).
IDataParameterController* DataBlockOf(IBoundParameterController& inController)
{
    auto* data = dynamic_cast<IDataParameterController*>(&inController);
    return data != nullptr && data->GetDataSize() > 0 ? data : nullptr;
}
} // namespace

std::unique_ptr<SmartComponent> TextBox::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    // The errors name the node's own tag ("textbox" or "data_message_textbox").
    const TextBoxAttribute attributes = TextBoxAttribute::Read(inNode, shared, std::string(XmlName(&inNode)));
    // Only a "param" attribute (of the node or its style) makes a bound box;
    // parameter child nodes alone leave it a plain one.
    if (XMLUtils::GetAttribute("param", &inNode, shared.GetStyleNode(inNode)) == nullptr)
        return std::make_unique<TextBox>(inName, attributes);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto box = std::make_unique<TextBoxControlled>(inName, attributes, &ioBuilder, record.mParamId);
    if (!box->HasController())
        return box;
    IBoundParameterController& controller = box->GetParameterController(-1);
    if (DataBlockOf(controller) == nullptr)
    {
        if (!controller.IsDiscrete())
            KYV_THROW(inName, ": TextBox parameter must be data or discrete.");
        if (attributes.mDataType != TextBoxDataType::kDec && attributes.mDataType != TextBoxDataType::kHex)
            KYV_THROW(inName, ": TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\".");
    }
    box->UpdateViewFromModel(-1);
    return box;
}

// -- TextBoxControlled ---------------------------------------------------------------------------

TextBoxControlled::TextBoxControlled(const std::string& inName, const TextBoxAttribute& inAttributes,
                                     IViewControllerGenerator* inGenerator, int inParamId)
    : TextBox(inName, inAttributes), IViewControlled(inGenerator, {inParamId}, this)
{
    RegisterNamedSlots(*this);
}

bool TextBoxControlled::LeavesUndoKeysToHistory() const
{
    return HasController() && EditorValue() == GetText();
}

void TextBoxControlled::NotifyValidated(bool inSuccess)
{
    TextBox::NotifyValidated(inSuccess);
    if (std::exchange(mEditGestureOpen, false))
        EndEditOfActiveParams();
}

std::string TextBoxControlled::EncodeText(const std::string& inText, TextBoxDataType inType)
{
    if (inType != TextBoxDataType::kDec && inType != TextBoxDataType::kHex)
        return inText;
    const std::optional<std::int32_t> value = ReadTextNumber(inText, inType == TextBoxDataType::kHex);
    if (!value)
        return {};
    const auto bits = static_cast<std::uint32_t>(*value);
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    return bytes;
}

void TextBoxControlled::UpdateViewFromModel(int /*inParamId*/)
{
    if (!HasController())
        return;
    IBoundParameterController& controller = GetParameterController(-1);
    const bool number = mDataType == TextBoxDataType::kDec || mDataType == TextBoxDataType::kHex;
    const bool hex = mDataType == TextBoxDataType::kHex;
    std::string text;
    if (IDataParameterController* data = DataBlockOf(controller))
    {
        const std::vector<std::uint8_t> block = data->GetData();
        text.assign(block.begin(), block.end());
        if (!number)
        {
            // A text shorter than its block is padded with zero bytes. They
            // are not shown: a character typed after them would fall beyond
            // the block's size when written back, and the edit would be lost.
            text.resize(std::min(text.size(), text.find('\0')));
        }
        else
        {
            // Little-endian; a shorter block counts its missing bytes as zero.
            std::uint32_t bits = 0;
            for (std::size_t i = 0; i < 4 && i < text.size(); ++i)
                bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
            text = FormatNumber(static_cast<std::int32_t>(bits), hex);
        }
    }
    else
    {
        const int n = controller.GetDiscreteValueCount();
        const float v = controller.GetNormalizedValue();
        const int index = ItemOfNormalised(n, v);
        text = FormatNumber(static_cast<std::int32_t>(index + mDiscreteOffset), hex);
    }
    ShowValue(text);
    if (mTextUpdated)
        (*mTextUpdated)(GetText());
}

void TextBoxControlled::OnTextChanged()
{
    TextBox::OnTextChanged();
    if (!HasController())
        return;
    IBoundParameterController& controller = GetParameterController(-1);
    const std::string text = GetText();
    // A typed value is one edit for the host: its first change opens the
    // edit, the end of the edit (NotifyValidated) closes it. A value set from
    // elsewhere (a slot, the program) is an edit of its own, so that no edit
    // is left open in the host.
    const bool typing = IsEditing() || GetEditor().hasKeyboardFocus(true);
    const auto open = [this] {
        if (!mEditGestureOpen && mNotChangingEditable)
        {
            BeginEditOfActiveParams();
            mEditGestureOpen = true;
        }
    };
    const auto closeUnlessTyping = [this, typing] {
        if (!typing && std::exchange(mEditGestureOpen, false))
            EndEditOfActiveParams();
    };
    if (IDataParameterController* data = DataBlockOf(controller))
    {
        std::string bytes = EncodeText(text, mDataType);
        bytes.resize(data->GetDataSize(), '\0');
        open();
        data->SetData(bytes.data(), bytes.size(), true);
        closeUnlessTyping();
        return;
    }
    const int n = controller.GetDiscreteValueCount();
    // The edit opens with the change, before the text is judged; ten
    // characters or more may not fit: the parameter's value is shown again.
    open();
    if (text.empty() || text.size() >= 10)
    {
        UpdateViewFromModel(GetParamIdFromIdx(0));
        closeUnlessTyping();
        return;
    }
    const long long read = std::strtoll(text.c_str(), nullptr, mDataType == TextBoxDataType::kHex ? 16 : 10);
    long long value = read - mDiscreteOffset;
    bool clamped = false;
    if (value >= n)
    {
        value = n - 1;
        clamped = true;
    }
    const float normalized = NormalisedOfItem(std::max(value, 0LL), n);
    SetActiveParamsValue(normalized, clamped || value < 0);
    closeUnlessTyping();
}

bool TextBoxControlled::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "TextUpdated")
    {
        if (!mTextUpdated)
        {
            mTextUpdated = std::make_unique<SignalOf<void(const std::string&)>>();
            RegisterSignal<void(const std::string&)>(inName, mTextUpdated.get());
        }
        return true;
    }
    return TextBox::RegisterSignalImpl(inName);
}

// -- CodeBox ---------------------------------------------------------------------------------------

CodeBox::CodeBox(const std::string& inName, const TextBoxAttribute& inAttributes) : TextBox(inName, inAttributes) {}

void CodeBox::SetCode(const std::string& inText)
{
    mRuns.clear();
    const auto add = [this](std::string inRun, juce::uint32 inColour) {
        if (!inRun.empty())
            mRuns.emplace_back(std::move(inRun), juce::Colour(inColour));
    };
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < inText.size())
    {
        if (inText[i] == '"')
        {
            add(inText.substr(start, i - start), kTextColour);
            const std::size_t close = inText.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? inText.size() : close + 1;
            add(inText.substr(i, end - i), kQuotedColour);
            start = i = end;
        }
        else if (mDelimiters.find(inText[i]) != std::string::npos)
        {
            add(inText.substr(start, i - start), kTextColour);
            add(inText.substr(i, 1), kDelimiterColour);
            start = i = i + 1;
        }
        else
            ++i;
    }
    add(inText.substr(start), kTextColour);

    // The runs go in unfiltered and without committing anything on the way.
    mEditor.setInputFilter(nullptr, false);
    mEditor.removeListener(this);
    mEditor.clear();
    for (const auto& [run, colour] : mRuns)
    {
        mEditor.setColour(juce::TextEditor::textColourId, colour);
        mEditor.moveCaretToEnd();
        mEditor.insertTextAtCaret(juce::String::fromUTF8(run.c_str()));
    }
    mEditor.addListener(this);
    InstallFilter();
    ADrawable::SetText(inText);
    mEditor.setColour(juce::TextEditor::textColourId, juce::Colour(kTextColour));
}

void RegisterTextBoxWidget()
{
    for (const char* tag : {"textbox", "data_message_textbox"})
        UIBuilder::RegisterWidgetCreator(
            tag, [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
                return TextBox::Create(ioBuilder, inNode, inTitle);
            });
    UIBuilder::RegisterWidgetCreator(
        "codebox", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return std::make_unique<CodeBox>(inTitle, TextBoxAttribute::Read(inNode, ioBuilder.GetShared(), "codebox"));
        });
}

} // namespace Vorlake::JuceVorlakeLib
