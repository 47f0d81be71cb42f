// The element of every filter entry list: a toggle button whose text is one
// entry name. A long name is shown shortened in the middle while the button
// keeps (and answers) the whole name; the button can show a small delete
// glyph, and an editable one opens a text editor over itself on mouse-up so
// the user can type a new name (Return or clicking elsewhere takes it,
// Escape keeps the old one).
#pragma once

#include "DeclarativeUI/MouseEnterGroup.h"
#include "widgets/Button.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class TextBox;

// inText when it has at most inLength bytes (or inLength is 0 or less); else
// its first inLength - 4 bytes, "..." and its last 4 bytes. Both cuts move to
// the nearest UTF-8 character boundary inside the kept part, so the result is
// valid UTF-8 whenever inText is; a length below 4 keeps no head.
std::string EllipsizeMiddle(const std::string& inText, int inLength);

class EditableButton : public Button, public MouseEnterGroup, public juce::TextEditor::Listener
{
public:
    static constexpr int kTagEditorMaxLength = 32;

    EditableButton(const std::string& inName, bool inEditable);
    ~EditableButton() override;

    // The tag "editablebutton": toggle options, "editable" and
    // "respect-text-display"; its editor takes 32 characters of the name set.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The whole name; the drawable shows it shortened when it is longer than
    // the ellipsis length.
    void SetText(const std::string& inText) override;
    std::string GetText() const override;
    // What the button shows (the shortened form of a long name).
    std::string GetDisplayedText() const { return ADrawable::GetText(); }
    // Names longer than inLength bytes are shortened; 0 never. The text is
    // shown again with the new length.
    void SetEllipsisLength(int inLength);
    int GetEllipsisLength() const { return mEllipsisLength; }

    void SetEditable(bool inEditable);
    bool IsEditable() const { return mEditable; }
    // What the name editor accepts: at most inMaxLength characters (0 or
    // less: any number), each one of inCharacters (empty: any).
    void SetEditorInput(int inMaxLength, const std::string& inCharacters);
    int GetEditorMaxLength() const { return mEditorMaxLength; }
    const std::string& GetEditorCharacters() const { return mEditorCharacters; }
    void SetRespectTextDisplay(bool inRespect) { mRespectTextDisplay = inRespect; }
    // A momentary button switches back off on mouse-up.
    void SetMomentary(bool inMomentary) { mIsToggle = !inMomentary; }
    // Makes the button react to mouse-down or mouse-up only.
    void SetToggleOnMouseDown(bool inOnDown)
    {
        mTrigOnMouseDown = inOnDown;
        SetClickOnMouseDown(inOnDown);
    }
    void SetLeftClickOnly(bool inLeftOnly) { mLeftClickOnly = inLeftOnly; }

    // Adds the delete glyph (once): a small button of the icon font that
    // leaves its clicks to the element under it.
    // The close cross of the icon font (U+E905): a glyph for AddDeleteButton.
    static constexpr const char* kCloseGlyph = "\xEE\xA4\x85";
    void AddDeleteButton(const std::string& inGlyph);
    Button* GetDeleteButton() const { return mDeleteButton.get(); }
    // Null until the first edit.
    TextBox* GetTextEditor() const;
    bool IsEditing() const { return mEditing; }
    // The name editor over the text, focused with the whole name selected.
    void StartEditing();

    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void LayoutChildren() override;
    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;

    void textEditorTextChanged(juce::TextEditor& /*ioEditor*/) override {}
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorFocusLost(juce::TextEditor& ioEditor) override;

private:
    class NameEditor;
    void CreateTextEditor();
    void ShowText(const std::string& inText);
    // Takes the editor's text as the new name (or keeps the old one).
    void FinishEditing(bool inTakeText);
    void EndEditing();

    std::unique_ptr<NameEditor> mTextEditor;
    std::unique_ptr<Button> mDeleteButton;
    int mEllipsisLength = 0;
    std::string mFullText;
    bool mSettingText = false;
    int mEditorMaxLength = 0;
    std::string mEditorCharacters;
    bool mEditable;
    bool mRespectTextDisplay = false;
    bool mEditing = false;
};

} // namespace Vorlake::JuceVorlakeLib
