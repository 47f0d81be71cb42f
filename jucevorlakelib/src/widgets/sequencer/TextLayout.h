// Rich text written inside the widget's XML node: literal text, line
// breaks ("br"), the live display text of parameters ("param") and spans
// with their own colour, font and size ("font"). The text is rebuilt when
// a named parameter changes; the widget's text drawable gives the default
// colour, font, justification and the box.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// Kept apart from the word-wrapping helper of the same name in graphics/.
namespace Editors
{

struct TextStyle
{
    std::optional<juce::Colour> mColour;
    std::optional<juce::Font> mFont;
    std::optional<float> mSize;
};

struct TextRun
{
    enum Kind
    {
        kText,
        kParameter,
        kEmpty
    };
    TextStyle mStyle;
    Kind mKind = kEmpty;
    std::string mText;
    std::size_t mParameterIndex = 0;
};

class TextLayout : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    TextLayout(const std::string& inName, std::vector<TextRun> inRuns,
               DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    ~TextLayout() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The text of an XML text node as shown: indentation and line feeds of
    // a multi-line text vanish (explicit breaks use "br").
    static std::string NormalizeText(const std::string& inText);
    static void AddContentNode(const XmlNode& inNode, const TextStyle& inStyle, DeclarativeUI::SShared& ioShared,
                               std::vector<TextRun>& ioRuns, std::vector<int>& ioParamIds);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    std::string GetRunText(const TextRun& inRun);
    const std::vector<TextRun>& GetRuns() const { return mRuns; }
    const juce::TextLayout& GetLayout() const { return mLayout; }
    juce::AttributedString BuildAttributedString();

private:
    void BuildLayout();

    std::vector<TextRun> mRuns;
    juce::TextLayout mLayout;
};

} // namespace Editors
} // namespace Vorlake::JuceVorlakeLib
