/*
 * Turns the mixed content of an XML node into styled runs and draws them as one wrapped block of
 * text. Create walks the content nodes through AddContentNode, which fills a list of runs and a
 * list of parameter ids; a parameter run keeps its position in the id list, so that list must
 * reach the constructor in the order it was collected. BuildLayout then resolves the text of the
 * runs and caches the laid-out result, and PaintContent draws this cache without reading a
 * parameter. A change of value, box or scale therefore shows up only after BuildLayout has run
 * again.
 */
#include "widgets/sequencer/TextLayout.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AFont.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::Editors
{
using namespace DeclarativeUI;

namespace
{
// The name is taken with its length because rapidxml can be told to leave names without a
// terminating zero.
std::string NameOf(const XmlNode& inNode)
{
    return std::string(inNode.name(), inNode.name_size());
}

// Throws on the first child whatever its type, so plain text inside a "br" or "param" is refused
// just like a nested element.
void RefuseChildren(const XmlNode& inNode)
{
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        KYV_THROW("[TextLayout] node <", NameOf(inNode), "> can't have child nodes ! (Found ", NameOf(*child), ")");
    }
}
} // namespace

TextLayout::TextLayout(const std::string& inName, std::vector<TextRun> inRuns, IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mRuns(std::move(inRuns))
{
}

TextLayout::~TextLayout() = default;

// Text without a line feed is returned untouched, spaces included. Otherwise the spaces before the
// first other character are kept, each line is trimmed and the lines are joined with nothing
// between them: "  Gain\n    dB" becomes "  GaindB".
std::string TextLayout::NormalizeText(const std::string& inText)
{
    if (inText.find('\n') == std::string::npos)
        return inText;
    const std::size_t first = inText.find_first_not_of(' ');
    const std::string leading = inText.substr(0, first == std::string::npos ? inText.size() : first);
    juce::StringArray pieces;
    pieces.addTokens(juce::String(inText.substr(leading.size())), "\n", "");
    std::string joined;
    for (const juce::String& piece : pieces)
        joined += piece.trim().toStdString();
    return leading + joined;
}

void TextLayout::AddContentNode(const XmlNode& inNode, const TextStyle& inStyle, SShared& ioShared,
                                std::vector<TextRun>& ioRuns, std::vector<int>& ioParamIds)
{
    if (inNode.type() == rapidxml::node_data || inNode.type() == rapidxml::node_cdata)
    {
        TextRun run;
        run.mStyle = inStyle;
        run.mKind = TextRun::kText;
        // Constants are expanded after the normalizing, so line feeds and spaces that come from a
        // constant's value are not stripped.
        run.mText = ioShared.ExpandConstants(NormalizeText(std::string(inNode.value(), inNode.value_size())));
        ioRuns.push_back(std::move(run));
        return;
    }
    if (inNode.type() != rapidxml::node_element)
        return;
    const std::string name = NameOf(inNode);
    if (name == "br")
    {
        RefuseChildren(inNode);
        // This line feed goes straight into a run, past NormalizeText, which would remove it.
        ioRuns.push_back({inStyle, TextRun::kText, "\n", 0});
    }
    else if (name == "param")
    {
        RefuseChildren(inNode);
        const std::string param = XMLUtils::GetRequiredStringAttribute("param", &inNode, nullptr, "TextLayout");
        // The builder's own name lookup, without the numeric reading of the
        // widget attribute reader: a number naming no parameter would make a
        // run that shows nothing where the value belongs, and no error.
        bool internal = false;
        const unsigned found =
            ioShared.mParameterIdResolver ? ioShared.mParameterIdResolver("TextLayout", param, internal) : ~0u;
        // ~0u becomes -1 as an int, so a missing resolver ends in the throw below, as does a name
        // for which the resolver returns that value.
        const int id = static_cast<int>(found);
        if (id == -1)
            KYV_THROW("Param id not found ", param);
        // The size before the push is the index the id is about to get, so the run has to be added
        // first. A parameter named twice gets two entries, one for each run.
        ioRuns.push_back({inStyle, TextRun::kParameter, {}, ioParamIds.size()});
        ioParamIds.push_back(id);
    }
    else if (name == "font")
    {
        SliderReading::Reader r(inNode, ioShared);
        if (const XmlAttribute* style = inNode.first_attribute("style"))
            r.mStyle = ioShared.GetRequiredStyleNode(style);
        // Working on a copy lets nested spans inherit what they don't override, while the siblings
        // after this node keep the outer style.
        TextStyle inner = inStyle;
        if (r.Has("text-color"))
            inner.mColour = r.Colour("text-color", juce::Colour());
        if (const std::optional<std::string> font = r.Text("font"))
            inner.mFont = AFont::GetInstance()->GetFont(*font);
        if (r.Has("fontsize"))
            inner.mSize = r.Float("fontsize", 0.0f);
        for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
            AddContentNode(*child, inner, ioShared, ioRuns, ioParamIds);
    }
    else
        KYV_THROW("[TextLayout] found unknown node <", name, "> !");
}

std::unique_ptr<SmartComponent> TextLayout::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    std::vector<TextRun> runs;
    std::vector<int> ids;
    // The visitor may append from several content nodes; runs and ids keep growing across them, so
    // the stored indices stay valid for the combined list.
    UIBuilderUtils::ExpandTemplateNodes(
        &inNode, shared, "content",
        [&](const XmlNode& inContent) {
            for (const XmlNode* child = inContent.first_node(); child != nullptr; child = child->next_sibling())
                AddContentNode(*child, {}, shared, runs, ids);
        },
        0);
    auto layout = std::make_unique<TextLayout>(inName, std::move(runs), &ioBuilder, ids);
    if (!ids.empty())
        layout->InitMidiAssignables(nullptr, layout.get());
    return layout;
}

std::string TextLayout::GetRunText(const TextRun& inRun)
{
    switch (inRun.mKind)
    {
        case TextRun::kText:
            return inRun.mText;
        case TextRun::kParameter:
        {
            // Each run reads its own entry of the list, whichever entry is
            // current. An entry left unbound (a name the resolver did not
            // find, or an entry moved to no parameter) shows nothing: the
            // checked read would throw out of a layout or a paint, which
            // ends the editor.
            const std::vector<ParamControllerEntry>& entries = GetEntries();
            if (inRun.mParameterIndex >= entries.size() || !entries[inRun.mParameterIndex].mController)
                return {};
            IBoundParameterController& controller = GetParameterControllerChecked(inRun.mParameterIndex);
            // A data parameter holds its text in its block, up to the first zero
            // byte; an empty block is an empty text, not the parameter's number.
            if (const auto* data = dynamic_cast<const IDataParameterController*>(&controller);
                data != nullptr && data->IsDataParameter())
            {
                const std::vector<std::uint8_t> bytes = data->GetData();
                // A block without a zero byte is used to its full length.
                const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
                return std::string(bytes.begin(), end);
            }
            return controller.GetValueText();
        }
        // A run left at its default kind adds no text.
        default:
            return {};
    }
}

juce::AttributedString TextLayout::BuildAttributedString()
{
    const TextDrawable& text = GetCurrentDrawable().GetTextDrawable();
    const juce::Colour colour = text.GetTextColour();
    const juce::Font base = text.GetFont();
    const float baseSize = base.getHeightInPoints();
    const float s = GetRenderScale();
    juce::AttributedString attributed;
    attributed.setLineSpacing(0.0f);
    attributed.setReadingDirection(juce::AttributedString::natural);
    attributed.setWordWrap(juce::AttributedString::byWord);
    attributed.setJustification(juce::Justification(text.GetJustification()));
    for (const TextRun& run : mRuns)
    {
        juce::Font font = run.mStyle.mFont.value_or(base);
        // A run's own size is multiplied by the render scale, while the drawable's font height is
        // used as it stands: at scale 2 a fontsize of 12 gives 24 points. A run that names a font
        // but no size takes the drawable's height, not the height its font came with.
        const float size = run.mStyle.mSize ? s * *run.mStyle.mSize : baseSize;
        font = font.withPointHeight(size);
        attributed.append(juce::String(GetRunText(run)), font, run.mStyle.mColour.value_or(colour));
    }
    return attributed;
}

void TextLayout::BuildLayout()
{
    // The box width decides where the words wrap, so the layout holds for this box alone;
    // PaintContent draws into the same drawable's bounds.
    const juce::Rectangle<float> box = GetCurrentDrawable().GetTextDrawable().GetDrawBounds();
    mLayout.createLayout(BuildAttributedString(), box.getWidth(), box.getHeight());
}

void TextLayout::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    mLayout.draw(ioGraphics, GetCurrentDrawable().GetTextDrawable().GetDrawBounds());
}

void TextLayout::UpdateAfterChildrenLoading()
{
    // PaintContent draws the runs itself, so the ordinary text display is switched off for the
    // widget and for its normal, hover and disabled looks.
    SetTextDisplay(false);
    for (const LookState state : {kNormalLook, kHoverLook, kDisabledLook})
        GetLook(state).SetTextDisplay(false);
    BuildLayout();
}

void TextLayout::LayoutChildren()
{
    // The base goes first, so that the text is wrapped against the bounds its layout leaves
    // behind.
    SmartComponent::LayoutChildren();
    BuildLayout();
}

void TextLayout::UpdateViewFromModel(int /*inParamId*/)
{
    // Whichever parameter changed, all runs are read again, since a longer value can move the line
    // breaks of the text after it. This must come before the repaint, which would otherwise show
    // the old cache.
    BuildLayout();
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib::Editors
