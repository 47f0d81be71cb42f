#include "widgets/TextBox.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Removes forbidden characters from typed input, then applies the length limit.
class RemoveCharactersFilter : public juce::TextEditor::InputFilter
{
public:
    RemoveCharactersFilter(juce::String inForbidden, int inMaxLength)
        : mForbidden(std::move(inForbidden)), mMaxLength(inMaxLength)
    {
    }
    juce::String filterNewText(juce::TextEditor& ioEditor, const juce::String& inNewInput) override
    {
        juce::String kept = inNewInput.removeCharacters(mForbidden);
        if (mMaxLength > 0)
            kept = kept.substring(0, mMaxLength -
                                         (ioEditor.getTotalNumChars() - ioEditor.getHighlightedRegion().getLength()));
        return kept;
    }

private:
    juce::String mForbidden;
    int mMaxLength;
};

constexpr const char* kLimitedCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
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
        KYV_THROW(inTag, ": data-type: unknown value ", type);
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
    a.mMaxLength = XMLUtils::GetAttributeWithMax<int>("max-length", &inNode, style, 0, ioShared.mDoubleConstants);
    a.mEditable = XMLUtils::GetBoolAttribute("editable", &inNode, style, true);
    return a;
}

TextBox::TextBox(const std::string& inName, const TextBoxAttribute& inAttributes)
    : SmartComponent(inName), mDataType(inAttributes.mDataType), mMaxLength(inAttributes.mMaxLength),
      mEditor(inName + " TextEditor")
{
    addAndMakeVisible(mEditor);
    mEditor.setPopupMenuEnabled(false);
    mEditor.addListener(this);
    InstallFilter();
    if (inAttributes.mPasswordChar != 0)
        mEditor.setPasswordCharacter(inAttributes.mPasswordChar);
    mEditor.setEnabled(inAttributes.mEditable);
    for (const int id : {juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                         juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId})
        mEditor.setColour(id, juce::Colours::transparentBlack);
    mEditor.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    SetLookColour(kBackgroundColour, kNormalLook, juce::Colours::black);
    SetLookColour(kTextColour, kNormalLook, juce::Colours::white);
    SetLookColour(kBorderColour, kNormalLook, juce::Colours::white);
    RegisterSignal<void(const std::string&)>("TextValidatedSuccessfully", &mTextValidated);
}

TextBox::~TextBox()
{
    mEditor.removeListener(this);
}

void TextBox::InstallFilter()
{
    switch (mDataType)
    {
        case TextBoxDataType::kFilename:
            mEditor.setInputFilter(new RemoveCharactersFilter("\\/:*?\"<>|", mMaxLength), true);
            break;
        case TextBoxDataType::kLimitedString:
            mEditor.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(mMaxLength, kLimitedCharacters),
                                   true);
            break;
        case TextBoxDataType::kDec:
            mEditor.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(mMaxLength, "0123456789"), true);
            break;
        case TextBoxDataType::kHex:
            mEditor.setInputFilter(
                new juce::TextEditor::LengthAndCharacterRestriction(mMaxLength, "0123456789ABCDEFabcdefx"), true);
            break;
        case TextBoxDataType::kString:
            mEditor.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(mMaxLength, {}), true);
            break;
    }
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
        const juce::String saved = mEditor.getText();
        const std::string filtered = Type(inText);
        mEditor.setText(saved, false);
        return filtered;
    }
    const bool hex = inType == TextBoxDataType::kHex;
    const char* begin = inText.c_str();
    char* end = nullptr;
    errno = 0;
    // strtoull reads the same under any LC_NUMERIC (no decimal point involved).
    const unsigned long long read = std::strtoull(begin, &end, hex ? 16 : 10);
    const bool negativeText =
        inText.find_first_not_of(" \t") != std::string::npos && inText[inText.find_first_not_of(" \t")] == '-';
    if (end == begin || negativeText)
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "the text entered in textbox is non ", hex ? "hexa" : "",
                    "decimal : ", inText);
        return {};
    }
    std::int32_t value;
    if (errno == ERANGE || read > 0xFFFFFFFFull)
    {
        CLog::Write("gui", kLogWarning, "the integer entered in textbox is too big : ", inText, ".");
        value = -1;
    }
    else
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(read));
    if (!hex)
        return std::to_string(value);
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(value));
    return text;
}

void TextBox::OnTextValidated(const std::string& inText)
{
    const std::string old = GetText();
    if (inText != old)
        ADrawable::SetText(FilterInputText(inText, mDataType));
    mEditor.setText(juce::String::fromUTF8(GetText().c_str()), false);
    if (GetText() != old)
    {
        repaint();
        Emit(kTextChanged, GetText());
    }
}

void TextBox::SetText(const std::string& inText)
{
    OnTextValidated(inText);
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    if (!ioEditor.isEnabled())
        return;
    OnTextValidated(ioEditor.getText().toStdString());
    mTextValidated(GetText());
}

void TextBox::resized()
{
    SmartComponent::resized();
    mEditor.setBounds(getLocalBounds());
}

std::unique_ptr<SmartComponent> TextBox::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    if (HasParameterAttributes(&inNode, shared))
    {
        // Bound text boxes show data or discrete parameters only.
        const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
        if (record.mParamId != -1)
        {
            auto controller = ioBuilder.CreateViewController(record.mParamId, nullptr, nullptr);
            if (controller && !controller->IsDiscrete())
                KYV_THROW(inName, ": TextBox parameter must be data or discrete.");
        }
    }
    return std::make_unique<TextBox>(inName, TextBoxAttribute::Read(inNode, shared, "textbox"));
}

void RegisterTextBoxWidget()
{
    UIBuilder::RegisterWidgetCreator("textbox",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return TextBox::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
