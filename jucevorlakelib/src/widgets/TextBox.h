// The editable text field: shows a text, edits it in an embedded editor and
// filters what can be typed by a data type and a length limit.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/TextInputFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

enum class TextBoxDataType
{
    kString,
    kFilename,
    kLimitedString,
    kDec,
    kHex
};

struct TextBoxAttribute
{
    TextBoxDataType mDataType = TextBoxDataType::kString;
    juce::juce_wchar mPasswordChar = 0;
    int mMaxLength = 0;
    // A box is read only unless the file says "editable".
    bool mEditable = false;
    // Between the shown and the stored value of a discrete parameter.
    int mDiscreteOffset = 0;
    // A long text wraps at the box's width over its lines ("multiline"),
    // instead of a single line scrolled to its end; Return still validates
    // unless "return-starts-new-line" is set too.
    bool mMultiLine = false;
    bool mReturnStartsNewLine = false;
    bool mUseIBeamCursor = false;
    bool mFitToText = false;
    bool mShowScrollbar = false;
    // -1: not set; 0 or less: the look-and-feel's width.
    int mScrollbarWidth = -1;
    // Every keystroke commits the text (else Return and a loss of focus do).
    bool mImmediateTextUpdate = true;
    // Unset (transparent white): the editor's own colours.
    juce::uint32 mHighlightColour = 0x00FFFFFFu;
    juce::uint32 mHighlightedTextColour = 0x00FFFFFFu;
    juce::uint32 mFocusedBorderColour = 0x00FFFFFFu;
    // The placeholder of an empty editor.
    std::string mEmptyText;
    bool mDontEditOnSimpleClick = false;
    bool mJustifyTextEditor = false;
    bool mHideEditorIfNotFocused = false;
    // An empty text committed by Return or a loss of focus becomes the placeholder.
    bool mForceEmptyText = false;

    // inTag names the node in the errors.
    static TextBoxAttribute Read(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, const std::string& inTag);
};

class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    static constexpr juce::uint32 kUnset = 0x00FFFFFFu;
    TextBox(const std::string& inName, const TextBoxAttribute& inAttributes);
    ~TextBox() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The text as the data type stores it: filtered strings, numbers in
    // decimal or "0x" hexadecimal; the empty text when no number starts it.
    std::string FilterInputText(const std::string& inText, TextBoxDataType inType);
    void SetText(const std::string& inText) override;
    // Makes inText the box's value (filtered by the data type).
    virtual void OnTextValidated(const std::string& inText);
    // The text a user typing inText into the empty editor gets.
    std::string Type(const std::string& inText);
    juce::TextEditor& GetEditor() { return mEditor; }
    // What may be typed: at most inMaxLength characters (0: any number),
    // only those of inAllowed (empty: any).
    void SetInputFilter(int inMaxLength, const std::string& inAllowed);
    // Edit mode: the editor has the keyboard focus, the focused border shows,
    // and "CurrentlyEditing" tells it.
    virtual void SetEditing(bool inEditing);
    bool IsEditing() const { return mEditing; }
    // The border and caret of the state.
    void UpdateColours(bool inEditing);
    // Whether the box can be edited (a read-only box first commits and leaves
    // edit mode).
    void SetEditable(bool inEditable);
    bool IsInteractive() const { return mEditable && IsEnabledForMouse(); }
    // Gives the editor the keyboard focus with the whole text selected.
    void SelectAllText();
    // Gives the editor the keyboard focus, the caret left where it is.
    void GrabEditorFocus();
    // The editor's accessibility title is the text.
    virtual void UpdateEditorTitle();
    // inText cut, with "...", to the editor's width.
    std::string Ellipsize(const std::string& inText);
    // The editor's text becomes the box's value.
    void CommitText();
    // What committing now would make the value: the editor's text, or the
    // value itself while the editor shows it cut short.
    std::string EditorValue() const;
    // With the editor focused: commit and leave edit mode; else the caret
    // goes to the end.
    void FinishEditing();
    // Once the keyboard focus has left the box and its editor, an edit in
    // progress is committed and ends; while either still has it, the caret
    // goes to the end.
    void EndEditingIfFocusLeft();
    // Whether entering edit mode selects the whole text (the default).
    void SetSelectAllOnEdit(bool inSelectAll) { mSelectAllOnEdit = inSelectAll; }
    // Whether the text drawable shortens a long text with "...".
    bool EllipsizeOn() const;
    // Whether the editor shows the text shortened with "...".
    bool IsTextShortened() const { return mTextShortened; }
    // The placeholder of the empty editor, in the text colour at alpha 0xB2.
    void SetEmptyText(const std::string& inText);
    const std::string& GetEmptyText() const { return mEmptyText; }
    // The next loss of focus reports a successful validation.
    virtual void SetValidateOnFocusLoss(bool inValidate) { mValidateOnFocusLoss = inValidate; }
    bool GetImmediateTextUpdate() const { return mImmediateTextUpdate; }
    // Collapses the selection where it ends.
    void DeselectText();
    TextBoxDataType GetDataType() const { return mDataType; }

    // Called when the committed value changed.
    virtual void OnTextChanged();
    // Whether Ctrl+Z and its redo keys, pressed in the editor, leave the
    // editor's own typing history alone and reach the plug-in's history:
    // never for a box whose value lives only in the box.
    virtual bool LeavesUndoKeysToHistory() const { return false; }
    // The end of an edit: Return (success) or Escape (no success).
    virtual void NotifyValidated(bool inSuccess);
    // While the listeners hear of a validation: whether Return made it (a
    // loss of focus validates too, but asks nothing of a dialog).
    bool IsValidatingByReturn() const { return mValidatingByReturn; }

    void textEditorTextChanged(juce::TextEditor& ioEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorFocusLost(juce::TextEditor& ioEditor) override;
    void resized() override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void enablementChanged() override;
    void focusGained(FocusChangeType inCause) override;
    void focusOfChildComponentChanged(FocusChangeType inCause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void SetAccessibilityTexts(const juce::String& inTitle, const juce::String& inDescription,
                               const juce::String& inHelp, bool inNotify) override;
    void SetTextColour(juce::Colour inColour) override;
    void SetFont(const juce::Font& inFont, bool inSetSize) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    // A release anywhere outside the box ends its editing: the loss of focus
    // that follows validates.
    void OnGlobalMouseUp(const juce::MouseEvent& inEvent);

protected:
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;
    // Shows a value that comes from elsewhere (a parameter): nothing is
    // written back.
    void ShowValue(const std::string& inText);
    void InstallFilter();

    TextBoxDataType mDataType;
    int mMaxLength;
    // The editor's input filter (the editor does not own it: it outlives the
    // editor, and a text set in runs goes in without it for a while).
    std::unique_ptr<TextInputFilter> mFilter;
    // The toolkit's editor, which asks the box before it undoes typing.
    class Editor : public juce::TextEditor
    {
    public:
        Editor(TextBox& inBox, const juce::String& inName) : juce::TextEditor(inName), mBox(inBox) {}
        bool keyPressed(const juce::KeyPress& inKey) override;

    private:
        TextBox& mBox;
    };
    Editor mEditor;
    int mDiscreteOffset;

    // False while SetEditable commits: that commit opens no edit of its own.
    bool mNotChangingEditable = true;
    // Entering edit mode selects the whole text; so does the keyboard focus.
    bool mSelectAllOnEdit = true;
    bool mSelectAllOnFocus = true;
    // The whole text while the editor shows it shortened with "...".
    std::string mFullText;
    bool mTextShortened = false;
    // The cut form the editor was last given.
    std::string mShortenedText;
    bool mHideEditorIfNotFocused = false;
    bool mForceEmptyText = false;
    std::string mEmptyText;

private:
    class GlobalMouseHandler;
    class TextBoxAH;
    void PlaceEditor();
    bool EditorHasFocus() const { return mEditor.hasKeyboardFocus(true); }
    // An empty editor takes the placeholder as its text (force-empty-text).
    void ForceEmptyText();
    // The editor shows while editing or while inEmpty (the editor's own text
    // at an edit's start and end, the committed text after a validation).
    void ShowEditorFor(bool inEditing, bool inEmpty);

    bool mEditing = false;
    bool mValidatingByReturn = false;
    // When the current edit began: a release whose press came before it
    // (the click that opened the box's dialog) does not end it.
    juce::int64 mEditingSinceMs = 0;
    bool mEditable = true;
    bool mShowScrollbar = false;
    bool mImmediateTextUpdate = true;
    bool mFitToText = false;
    bool mJustifyTextEditor = false;
    bool mDontEditOnSimpleClick = false;
    bool mInWheel = false;
    bool mValidateOnFocusLoss = false;
    juce::uint32 mFocusedBorderColour = kUnset;
    // Set once the node is loaded: the disabled look waits for the attributes.
    bool mLoaded = false;
    // The border of the box outside edit mode.
    juce::Colour mBorderColour{kUnset};
    // The background while the box can be edited.
    juce::Colour mEnabledBackgroundColour;
    bool mShowsDisabledBackground = false;
    std::unique_ptr<GlobalMouseHandler> mGlobalMouseHandler;
    DeclarativeUI::SignalOf<void(const std::string&)> mTextValidated;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mReturnKeyPressed;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mEscapeKeyPressed;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mTextEditorFocusLost;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mCurrentlyEditing;
};

// A text box that shows and edits one parameter: a data parameter (its bytes
// as text, or its first four bytes as one integer) or a discrete parameter
// (its value index in decimal or hexadecimal, shifted by the discrete offset).
class TextBoxControlled : public TextBox, public DeclarativeUI::IViewControlled
{
public:
    TextBoxControlled(const std::string& inName, const TextBoxAttribute& inAttributes,
                      DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);

    // The bytes written to a data parameter for a committed text: strings
    // unchanged, numbers as four little-endian bytes (none for a text that is
    // no number, those of -1 for one beyond 32 bits).
    static std::string EncodeText(const std::string& inText, TextBoxDataType inType);

    void UpdateViewFromModel(int inParamId) override;
    // A typed value opens the parameter's edit once; the end of the edit
    // (NotifyValidated) closes it: one edit for the host per typed number.
    void OnTextChanged() override;
    void NotifyValidated(bool inSuccess) override;
    bool IsEditGestureOpen() const { return mEditGestureOpen; }
    // With nothing typed since the value was committed, the value's edit is
    // a step of the plug-in's history: Ctrl+Z there takes the whole rename
    // back, where the editor's typing history would write the old text again
    // as one more edit (and a second Ctrl+Z would bring the new text back).
    bool LeavesUndoKeysToHistory() const override;

protected:
    bool RegisterSignalImpl(const std::string& inName) override;

private:
    bool mEditGestureOpen = false;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mTextUpdated;
};

// A text box that shows XML-like source with its delimiters, quoted values
// and the rest in their own colours.
class CodeBox : public TextBox
{
public:
    static constexpr juce::uint32 kTextColour = 0xFFADD8E6u;
    static constexpr juce::uint32 kDelimiterColour = 0xFF808080u;
    static constexpr juce::uint32 kQuotedColour = 0xFFFF8C00u;

    CodeBox(const std::string& inName, const TextBoxAttribute& inAttributes);

    // Puts the text into the editor run by run, each in its colour, and makes
    // it the box's text.
    void SetCode(const std::string& inText);
    // The runs the last SetCode wrote, in order.
    const std::vector<std::pair<std::string, juce::Colour>>& GetCodeRuns() const { return mRuns; }

private:
    std::string mDelimiters = "<>/=";
    std::vector<std::pair<std::string, juce::Colour>> mRuns;
};

void RegisterTextBoxWidget();

} // namespace Vorlake::JuceVorlakeLib
