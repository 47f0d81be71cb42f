/*
 * A button that shows a name, shortened if need be, and lets the user edit it in place. Text
 * setting keeps the whole name apart from the displayed one, and GetText chooses between them by
 * the ellipsis length. An edit runs from mouse-up through StartEditing to FinishEditing, which the
 * name editor triggers on Return, Escape or loss of focus; mEditing makes sure that only the first
 * of these reports counts. The editor is created on the first edit, then hidden and reused. The
 * rest places the editor and the delete glyph and restores the colours when the pointer leaves.
 */
#include "PresetBrowser/EditableButton.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "graphics/AFont.h"
#include "widgets/TextBox.h"

#include "basictools/Log.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// UTF-8 continuation bytes have the form 10xxxxxx: 0x97 masks to 0x80 and is one, while the lead
// byte 0xC3 masks to 0xC0 and is not.
bool IsContinuationByte(char inByte)
{
    return (static_cast<unsigned char>(inByte) & 0xC0u) == 0x80u;
}

} // namespace

// "Long Ambient Pad" has 16 bytes; with length 12 the head is its first 8 and the tail its last 4,
// giving "Long Amb... Pad".
std::string EllipsizeMiddle(const std::string& inText, int inLength)
{
    if (inLength <= 0 || inText.size() <= static_cast<std::size_t>(inLength))
        return inText;
    // The head ends before a character that would be cut, the tail starts
    // after one: both stay whole characters.
    std::size_t head = inLength > 4 ? static_cast<std::size_t>(inLength - 4) : 0;
    // In "caféteria" (10 bytes) with length 8 the head of 4 bytes would split the two-byte é, so
    // it shrinks to "caf" and the result is "caf...eria".
    while (head > 0 && IsContinuationByte(inText[head]))
        --head;
    std::size_t tail = inText.size() - 4;
    while (tail < inText.size() && IsContinuationByte(inText[tail]))
        ++tail;
    return inText.substr(0, head) + "..." + inText.substr(tail);
}

// The name editor tells the button after it has handled a key or the loss
// of focus itself.
class EditableButton::NameEditor : public TextBox
{
public:
    // The button owns this editor, so the reference stays valid for as long as the editor lives.
    NameEditor(const std::string& inName, EditableButton& ioOwner) : TextBox(inName, {}), mOwner(ioOwner) {}

    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override
    {
        // The order matters: the owner's handler ends the edit, which empties and hides this box,
        // so the base class has to see the text before that.
        TextBox::textEditorReturnKeyPressed(ioEditor);
        mOwner.textEditorReturnKeyPressed(ioEditor);
    }
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override
    {
        TextBox::textEditorEscapeKeyPressed(ioEditor);
        mOwner.textEditorEscapeKeyPressed(ioEditor);
    }
    void textEditorFocusLost(juce::TextEditor& ioEditor) override
    {
        TextBox::textEditorFocusLost(ioEditor);
        mOwner.textEditorFocusLost(ioEditor);
    }

private:
    EditableButton& mOwner;
};

EditableButton::EditableButton(const std::string& inName, bool inEditable)
    : Button(inName, true), MouseEnterGroup(static_cast<juce::Component&>(*this)), mEditable(inEditable)
{
}

EditableButton::~EditableButton()
{
    DisconnectIncomingConnections();
}

std::unique_ptr<SmartComponent> EditableButton::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const ToggleAttribute toggle = GetToggleAttribute(inNode, shared);
    // True only when the attribute is present, on the node or its style, and parses as true; a
    // missing one means false.
    const auto flag = [&](const char* inAttribute) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, style);
        return attribute != nullptr &&
               XMLUtils::ParseBoolAttributeWithConstants(attribute, inAttribute, shared.mDoubleConstants,
                                                         shared.mStringConstants, shared.GetSyntaxVersion() >= 2);
    };
    const bool editable = flag("editable");
    auto button = std::make_unique<EditableButton>(inName, editable);
    button->SetEditable(editable);
    button->SetMomentary(!toggle.mIsToggle);
    button->SetToggleAttributes(toggle);
    button->SetLookColour(kBorderColour, kNormalLook, juce::Colour(kUnsetArgb));
    // No editor exists yet, so the limits are only stored here; CreateTextEditor applies them.
    button->SetEditorInput(kTagEditorMaxLength, kFileNameCharacters);
    button->SetRespectTextDisplay(flag("respect-text-display"));
    return button;
}

// -- Text ---------------------------------------------------------------------------------------

void EditableButton::ShowText(const std::string& inText)
{
    // While the flag is set GetText answers the displayed text, so a call to it from within
    // Button::SetText gets the shortened string and not the whole name.
    mSettingText = true;
    Button::SetText(inText);
    mSettingText = false;
}

void EditableButton::SetText(const std::string& inText)
{
    // Without shortening, the drawable holds the whole name and mFullText is left as it was;
    // GetText does not read it in this mode.
    if (mEllipsisLength <= 0)
    {
        ShowText(inText);
        return;
    }
    mFullText = inText;
    ShowText(EllipsizeMiddle(inText, mEllipsisLength));
}

std::string EditableButton::GetText() const
{
    if (mEllipsisLength > 0 && !mSettingText)
        return mFullText;
    return ADrawable::GetText();
}

void EditableButton::SetEllipsisLength(int inLength)
{
    // Read before the length changes, because GetText picks its source by that length. Going from
    // 12 to 0 the other way round would take the shortened text for the name.
    const std::string whole = GetText();
    mEllipsisLength = inLength;
    SetText(whole);
}

// -- Editing ------------------------------------------------------------------------------------

void EditableButton::SetEditorInput(int inMaxLength, const std::string& inCharacters)
{
    mEditorMaxLength = inMaxLength;
    mEditorCharacters = inCharacters;
    if (mTextEditor != nullptr)
        mTextEditor->SetInputFilter(inMaxLength, inCharacters);
}

TextBox* EditableButton::GetTextEditor() const
{
    return mTextEditor.get();
}

void EditableButton::SetEditable(bool inEditable)
{
    mEditable = inEditable;
    if (mTextEditor == nullptr)
        return;
    // Turning editing off in the middle of an edit closes it properly: the box commits first, then
    // gives up its editing state.
    if (!inEditable && mTextEditor->IsEditing())
    {
        mTextEditor->CommitText();
        mTextEditor->SetEditing(false);
    }
    mTextEditor->GetEditor().setEnabled(inEditable);
    // Tested only now, since a loss of focus reported during the steps above may already have
    // finished the edit and cleared mEditing.
    if (!inEditable && mEditing)
        EndEditing();
}

void EditableButton::CreateTextEditor()
{
    mTextEditor = std::make_unique<NameEditor>(getName().toStdString() + "_textEditor", *this);
    TextBox& box = *mTextEditor;
    juce::TextEditor& editor = box.GetEditor();
    // Hidden before it is added, and addChildComponent leaves it so; StartEditing shows it once it
    // holds the name.
    box.setVisible(false);
    const juce::Font font = GetTextFont();
    box.SetFont(font, true);
    editor.setFont(font);
    // The editor is often made by the click that switched the button on: its
    // highlight and background are those of the off state, not the current.
    const juce::Colour text = GetLookColour(kTextColour, kNormalLook);
    const juce::Colour background = GetLookColour(kBackgroundColour, kNormalLook);
    editor.setColour(juce::TextEditor::highlightColourId, GetStateTextColour(false));
    editor.setColour(juce::TextEditor::highlightedTextColourId, background.withMultipliedAlpha(0.8f));
    box.SetLookColour(kBackgroundColour, kNormalLook, GetStateBackgroundColour(false));
    box.SetLookColour(kTextColour, kNormalLook, text);
    editor.setColour(juce::TextEditor::textColourId, text);
    // Hands over the limits that SetEditorInput could only store while there was no editor.
    box.SetInputFilter(mEditorMaxLength, mEditorCharacters);
    editor.setEnabled(mEditable);
    addChildComponent(box);
    LayoutChildren();
}

void EditableButton::StartEditing()
{
    if (!mEditable)
        return;
    // Hides the drawn name so that it does not show behind the editor; EndEditing turns it on
    // again under the same condition.
    if (!mRespectTextDisplay)
        SetTextDisplay(false);
    if (mTextEditor == nullptr)
        CreateTextEditor();
    TextBox& box = *mTextEditor;
    box.setEnabled(true);
    box.GetEditor().setEnabled(true);
    // GetText gives the whole name, so the user never edits the shortened form.
    box.SetText(GetText());
    // The name is UTF-8 and has to be converted as such; false keeps this from being reported as a
    // text change.
    box.GetEditor().setText(juce::String::fromUTF8(GetText().c_str()), false);
    // The editor's text colour applies only to text added later, so what it already holds is
    // recoloured explicitly.
    box.GetEditor().applyColourToAllText(GetLookColour(kTextColour, kNormalLook), true);
    box.setVisible(true);
    LayoutChildren();
    // Set before the box takes over, because FinishEditing ignores every report that arrives while
    // the flag is false.
    mEditing = true;
    box.SetEditing(true);
    repaint();
}

void EditableButton::mouseUp(const juce::MouseEvent& inEvent)
{
    Button::mouseUp(inEvent);
    // A further mouse-up during an edit must not start it again, as that would replace what the
    // user has typed with the old name.
    if (mEditable && !mEditing)
        StartEditing();
}

void EditableButton::FinishEditing(bool inTakeText)
{
    if (!mEditing)
        return;
    // Set first: ending the edit takes the focus away, which reports again.
    mEditing = false;
    // The text has to be taken before EndEditing, which empties the editor. After Escape this is
    // skipped and the old name stays.
    if (inTakeText && mTextEditor != nullptr)
        SetText(mTextEditor->GetEditor().getText().toStdString());
    EndEditing();
    // The click that opened the editor may have switched the button on, so the end of the edit
    // switches it off.
    SetToggleState(false);
}

void EditableButton::textEditorReturnKeyPressed(juce::TextEditor& /*ioEditor*/)
{
    FinishEditing(true);
}

void EditableButton::textEditorEscapeKeyPressed(juce::TextEditor& /*ioEditor*/)
{
    FinishEditing(false);
}

void EditableButton::textEditorFocusLost(juce::TextEditor& /*ioEditor*/)
{
    FinishEditing(true);
}

void EditableButton::EndEditing()
{
    // SetEditable comes here without passing through FinishEditing, so the flag is cleared again
    // before SetEditing(false) can cause another focus report.
    mEditing = false;
    // In this mode StartEditing left the text display alone, so there is nothing to restore; a
    // button that does not display its text ends the edit with an empty one.
    if (mRespectTextDisplay)
    {
        if (!GetTextDisplay())
            SetText({});
    }
    else
        SetTextDisplay(true);
    if (mTextEditor != nullptr)
    {
        TextBox& box = *mTextEditor;
        box.SetEditing(false);
        box.setEnabled(false);
        box.setVisible(false);
        box.GetEditor().setText({}, false);
    }
    LayoutChildren();
    repaint();
}

// -- Delete glyph, layout and hover -------------------------------------------------------------

void EditableButton::AddDeleteButton(const std::string& inGlyph)
{
    // A second call changes nothing, even with another glyph.
    if (mDeleteButton != nullptr)
        return;
    mDeleteButton = std::make_unique<Button>(getName().toStdString() + " delete", false);
    Button& glyph = *mDeleteButton;
    glyph.setInterceptsMouseClicks(false, false);
    juce::Font font;
    std::string fontName = "Vorlake.ttf";
    std::string glyphText = inGlyph;
    try
    {
        font = AFont::GetInstance()->GetFont(fontName);
    }
    catch (const std::exception&)
    {
        // Without the icon font: a multiplication sign of the system's sans
        // serif font (the icon looks its font up by name).
        font = ALookAndFeel::GetInstance()->GetDefaultFont();
        fontName = juce::Font::getDefaultSansSerifFontName().toStdString();
        glyphText = "\xC3\x97";
    }
    // Starts from the element's own icon settings, so whatever is not overridden below carries
    // over to the glyph.
    IconAttribute icon = GetIcon();
    icon.mIsIcon = true;
    icon.mFontName = fontName;
    icon.mFont = font;
    icon.mText = glyphText;
    // Compares the requested glyph, not the text finally used, so the fallback sign standing in
    // for the close cross is drawn at 0.6 as well.
    icon.mRelativeFontSize = inGlyph == kCloseGlyph ? 0.6f : 1.0f;
    glyph.SetIconAttributes(icon);
    glyph.SetLookColour(kTextColour, kNormalLook, GetLookColour(kTextColour, kNormalLook));
    glyph.SetLookColour(kBackgroundColour, kNormalLook, juce::Colour(kUnsetArgb));
    glyph.SetLookColour(kBackgroundColour, kHoverLook, juce::Colour(kUnsetArgb));
    addAndMakeVisible(glyph);
    // The element's own icon, if it draws one, gives the glyph's corner the
    // room: two pixels high whatever the element's width.
    SetIconRelativeSize(getWidth() > 0 ? 2.0f / static_cast<float>(getWidth()) : 2.0f);
    LayoutChildren();
    UpdateIcon();
}

void EditableButton::LayoutChildren()
{
    // The base class goes first, so that the text position read below belongs to the current size.
    Button::LayoutChildren();
    const int h = getHeight();
    // The glyph is a square of three quarters of the height. For a button of 200 by 24, b is 18
    // and e is 3, which puts it at x = 200 - 21 - 3 = 176 and y = 4.
    const int b = h * 3 / 4;
    const int e = std::max(0, (h - b) / 2);
    if (mTextEditor != nullptr)
    {
        // The editor begins where the name is drawn, so the text does not jump when an edit
        // starts, and it reaches to the right edge.
        const int x = static_cast<int>(GetTextDrawable().GetDrawBounds().getX());
        mTextEditor->setBounds(x, 0, getWidth() - x, h);
    }
    if (mDeleteButton != nullptr)
        mDeleteButton->setBounds(getWidth() - static_cast<int>(1.2 * b) - e, e + 1, b, b);
}

// The button's own enter and exit handling is not run again from the group:
// the toolkit already calls it for the button itself, and a second call would
// send the hover signal and the listeners' enter and exit twice.
void EditableButton::GroupEntered(const juce::MouseEvent& /*inEvent*/)
{
    if (mDeleteButton != nullptr)
        repaint();
}

void EditableButton::GroupExited(const juce::MouseEvent& /*inEvent*/)
{
    // The normal background is set from the toggle state first, before the state and border
    // colours are applied for that same state.
    if (mDeleteButton != nullptr)
        SetLookColour(kBackgroundColour, kNormalLook, GetStateBackgroundColour(GetToggleState()));
    ApplyStateColours(GetToggleState());
    ApplyBorderStateColours(GetToggleState());
    repaint();
}

void EditableButton::mouseExit(const juce::MouseEvent& inEvent)
{
    // While the group still counts the pointer as inside, the state colours are applied once more;
    // the base class handles the exit in either case.
    if (IsInside())
    {
        ApplyStateColours(GetToggleState());
        repaint();
    }
    Button::mouseExit(inEvent);
}

} // namespace Vorlake::JuceVorlakeLib
