// The editable text field: shows a text, edits it in an embedded editor and
// filters what can be typed by a data type and a length limit.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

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
    bool mEditable = true;

    // inTag names the node in the errors.
    static TextBoxAttribute Read(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, const std::string& inTag);
};

class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    TextBox(const std::string& inName, const TextBoxAttribute& inAttributes);
    ~TextBox() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The text as the data type stores it: filtered strings, numbers in
    // decimal or "0x" hexadecimal; the empty text when no number starts it.
    std::string FilterInputText(const std::string& inText, TextBoxDataType inType);
    void SetText(const std::string& inText) override;
    void OnTextValidated(const std::string& inText);
    // The text a user typing inText into the empty editor gets.
    std::string Type(const std::string& inText);
    juce::TextEditor& GetEditor() { return mEditor; }
    TextBoxDataType GetDataType() const { return mDataType; }

    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void resized() override;

private:
    void InstallFilter();

    TextBoxDataType mDataType;
    int mMaxLength;
    juce::TextEditor mEditor;
    DeclarativeUI::SignalOf<void(const std::string&)> mTextValidated;
};

void RegisterTextBoxWidget();

} // namespace Vorlake::JuceVorlakeLib
