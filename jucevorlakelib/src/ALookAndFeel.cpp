#include "ALookAndFeel.h"

#include "DeclarativeUI/BasicShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
// Where an unknown setting is reported: a GUI file's author reads the name of
// the reader that refused it rather than a path of this source tree.
constexpr const char* kReaderName = "Vorlake::JuceVorlakeLib::BaseLookAndFeel::InitFromXML";

std::string AttributeText(const XmlNode* inNode, const char* inName)
{
    const auto* attribute = inNode->first_attribute(inName);
    // Thrown here, so that the author reads the look-and-feel reader as the
    // place of the error rather than the generic attribute reader.
    if (attribute == nullptr)
        KYV_THROW("Attribute (", inName, ") required not defined");
    return std::string(attribute->value(), attribute->value_size());
}
} // namespace

const std::map<std::string, std::vector<int>>& BaseLookAndFeel::CustomisableColours()
{
    static const std::map<std::string, std::vector<int>> table = {
        {"popupmenu-bg", {juce::PopupMenu::backgroundColourId}},
        {"popupmenu-text", {juce::PopupMenu::textColourId}},
        {"popupmenu-active-bg", {juce::PopupMenu::highlightedBackgroundColourId}},
        {"popupmenu-active-text", {juce::PopupMenu::highlightedTextColourId}},
        {"popupmenu-header-color", {juce::PopupMenu::headerTextColourId}},
        {"popupmenu-separator-color", {kPopupMenuSeparatorColourId}},
        {"scrollbar-bg", {juce::ScrollBar::backgroundColourId}},
        {"scrollbar-thumb", {juce::ScrollBar::thumbColourId}},
        {"combobox-bg", {juce::ComboBox::backgroundColourId}},
        {"combobox-text",
         {juce::ComboBox::textColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId}},
    };
    return table;
}

const std::vector<int>& BaseLookAndFeel::CopiedColourIds()
{
    static const std::vector<int> ids = {juce::PopupMenu::backgroundColourId,
                                         juce::PopupMenu::headerTextColourId,
                                         juce::PopupMenu::textColourId,
                                         juce::PopupMenu::highlightedBackgroundColourId,
                                         juce::PopupMenu::highlightedTextColourId,
                                         juce::ScrollBar::backgroundColourId,
                                         juce::ScrollBar::thumbColourId,
                                         juce::TextButton::buttonColourId,
                                         juce::TextButton::textColourOffId,
                                         juce::TextButton::textColourOnId,
                                         juce::ComboBox::outlineColourId,
                                         juce::ComboBox::backgroundColourId,
                                         juce::ComboBox::textColourId,
                                         juce::ComboBox::buttonColourId,
                                         juce::ComboBox::arrowColourId,
                                         juce::Label::textColourId,
                                         juce::TextEditor::backgroundColourId,
                                         juce::TextEditor::outlineColourId,
                                         juce::TextEditor::focusedOutlineColourId,
                                         juce::TextEditor::shadowColourId,
                                         juce::TextEditor::highlightColourId,
                                         juce::TextEditor::highlightedTextColourId,
                                         juce::TextEditor::textColourId,
                                         juce::CaretComponent::caretColourId,
                                         juce::TooltipWindow::backgroundColourId,
                                         juce::TooltipWindow::textColourId,
                                         juce::TooltipWindow::outlineColourId,
                                         juce::Slider::textBoxOutlineColourId};
    return ids;
}

BaseLookAndFeel::BaseLookAndFeel(const std::string& inName) : mName(inName)
{
    setUsingNativeAlertWindows(true);
    InitDefaultColours();
    mConstants = {
        {"combo-roundedcorner", 5.0f},          {"combo-two-triangles", 0.0f},   {"combo-txt-padding", 2.0f},
        {"scrollbar-roundedcorner", 0.0f},      {"scrollbar-thumbindent", 2.0f}, {"popupmenu-item-height", 32.0f},
        {"popupmenu-rounded-corner-size", 0.0f}};
    mStrings = {{"popupmenu-submenu-icon", ""}, {"popupmenu-tick-icon", ""}};
    mPopupMenuFont = juce::Font();
    InitCloseButtonImages();
}

void BaseLookAndFeel::InitCloseButtonImages()
{
    // The cross is a glyph of our own font. Without the font file the images
    // keep the toolkit's font: a look-and-feel that cannot be built would
    // leave the whole editor without one, for the sake of one button.
    juce::Font font;
    try
    {
        font = GetGlyphFont();
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, error.what());
    }
    const juce::Colour colours[] = {juce::Colours::white, juce::Colours::white.darker(0.3f),
                                    juce::Colours::white.darker(0.6f)};
    for (size_t i = 0; i < mCloseButtonImages.size(); ++i)
    {
        juce::DrawableText& image = mCloseButtonImages[i];
        image.setFont(font, true);
        image.setBoundingBox(juce::Parallelogram<float>({0.0f, 0.0f, 60.0f, 60.0f}));
        image.setFontHeight(60.0f);
        image.setText(juce::String(juce::CharPointer_UTF8("\xee\xa4\x85")));
        image.setColour(colours[i]);
    }
}

BaseLookAndFeel::BaseLookAndFeel(const std::string& inName, juce::LookAndFeel& inSource) : BaseLookAndFeel(inName)
{
    for (const int id : CopiedColourIds())
        setColour(id, inSource.findColour(id));
    if (auto* base = dynamic_cast<BaseLookAndFeel*>(&inSource))
    {
        mToolkitToggleButton = base->mToolkitToggleButton;
        mConstants = base->mConstants;
        mStrings = base->mStrings;
        mPopupMenuFont = base->mPopupMenuFont;
    }
}

void BaseLookAndFeel::InitDefaultColours()
{
    const AColour* named = AColour::GetInstance();
    setColour(juce::PopupMenu::backgroundColourId, named->GetColour("popupmenu-bg"));
    setColour(juce::PopupMenu::headerTextColourId, named->GetColour("popupmenu-header-color"));
    setColour(juce::PopupMenu::textColourId, named->GetColour("popupmenu-text"));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, named->GetColour("popupmenu-active-bg"));
    setColour(juce::PopupMenu::highlightedTextColourId, named->GetColour("popupmenu-active-text"));
    setColour(kPopupMenuSeparatorColourId, named->GetColour("popupmenu-separator-color"));
    setColour(juce::ScrollBar::backgroundColourId, named->GetColour("scrollbar-bg"));
    setColour(juce::ScrollBar::thumbColourId, named->GetColour("scrollbar-thumb"));
    setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF111111));
    setColour(juce::TextButton::textColourOffId, juce::Colour(0xFFFFFFFF));
    setColour(juce::TextButton::textColourOnId, juce::Colour(0xFF99B9E7));
    setColour(juce::ComboBox::outlineColourId, juce::Colour(0x00000000));
    setColour(juce::Label::textColourId, juce::Colour(0xFFD3D3D3));
    setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xFF000000));
    setColour(juce::TextEditor::outlineColourId, juce::Colour(0xFF808080));
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xFFD3D3D3));
    setColour(juce::TextEditor::shadowColourId, juce::Colour(0xFF555555));
    setColour(juce::TextEditor::highlightColourId, juce::Colour(0xFFFFFFFF));
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xFF000000));
    setColour(juce::TextEditor::textColourId, juce::Colour(0xFFFFFFFF));
    setColour(juce::CaretComponent::caretColourId, juce::Colour(0xFFFFFFFF));
    setColour(juce::TooltipWindow::backgroundColourId, juce::Colour(0xFF103D6A));
    setColour(juce::TooltipWindow::textColourId, juce::Colour(0xFFD3D3D3));
    setColour(juce::TooltipWindow::outlineColourId, juce::Colour(0xFF9AE6FF));
    setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000));
}

bool BaseLookAndFeel::InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inContext)
{
    return InitFromXML(inNode, inContext, [this](const std::string& inName, juce::Colour inColour) {
        const auto& table = CustomisableColours();
        const auto it = table.find(inName);
        if (it == table.end())
            KYV_THROW("Colour ", inName, " is not a part of the colors available for look'n'feel customization.");
        for (const int id : it->second)
            setColour(id, inColour);
    });
}

bool BaseLookAndFeel::InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inContext,
                                  const ColourSetter& inSetter)
{
    if (inNode == nullptr)
        return true;
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string element(child->name(), child->name_size());
        if (element == "xmlfile")
            Include(child, inContext, inSetter);
        else if (element == "user_togglebutton")
            mToolkitToggleButton = false;
        else if (element == "colour")
        {
            const std::string name = AttributeText(child, "name");
            const std::string value = AttributeText(child, "value");
            inSetter(name, AColour::ParseColourExpression(inContext, value));
        }
        else if (element == "constants")
        {
            const std::string name = AttributeText(child, "name");
            const std::string value = AttributeText(child, "value");
            const auto it = mConstants.find(name);
            if (it == mConstants.end())
                throw CException(MakeMessage("Attribute ", name, " not initialized on lookandfeel CTOR"), kReaderName,
                                 __LINE__);
            // The longest leading number ("1e" gives 1, "0x10" gives 16), with
            // '.' as the decimal point whatever the process locale; text that
            // does not start with a number, or one out of range, gives 0.
            double number = 0.0;
            try
            {
                number = ParseDoubleLikeStod(value);
            }
            catch (const std::logic_error&)
            {
                number = 0.0;
            }
            it->second = static_cast<float>(number);
        }
        else if (element == "string")
        {
            const std::string name = AttributeText(child, "name");
            const std::string value = AttributeText(child, "value");
            const auto it = mStrings.find(name);
            if (it == mStrings.end())
                throw CException(MakeMessage("Attribute ", name, " not initialized on lookandfeel <string>"),
                                 kReaderName, __LINE__);
            it->second = value;
        }
        else
            KYV_THROW("[XML] Invalid Node in LookAndFeel: ", element);
    }
    return true;
}

void BaseLookAndFeel::Include(const XmlNode* inNode, const DeclarativeUI::BasicShared& inContext,
                              const ColourSetter& inSetter)
{
    const std::string name = inContext.ExpandConstants(AttributeText(inNode, "filename"));
    std::string folder;
    const bool found = Resources::GetInstance()->FindFile(name, folder, true);
    const std::string path = folder + name;
    CLog::Write("gui", kLogInfo, "Read xmlfilecomponent ", path);
    if (!found)
        return;
    // A file that includes itself, or a chain back to a file being read,
    // would otherwise recurse until the stack overflows and the host dies.
    if (std::find(mIncludeChain.begin(), mIncludeChain.end(), path) != mIncludeChain.end())
    {
        std::string chain;
        for (const auto& file : mIncludeChain)
            chain += file + " -> ";
        mIncludeChain.clear();
        KYV_THROW("[XML] lookandfeel xmlfile includes a file being read: ", chain, path);
    }
    XmlRapidDocument document;
    std::string text;
    XmlNode* root = LoadXmlRootNode(path, document, text);
    if (root == nullptr)
        KYV_THROW("Node (rootnode in file ", path, ") required not defined ");
    mIncludeChain.push_back(path);
    try
    {
        InitFromXML(root->first_node("lookandfeel"), inContext, inSetter);
    }
    catch (...)
    {
        mIncludeChain.clear();
        throw;
    }
    mIncludeChain.pop_back();
}

juce::Font BaseLookAndFeel::GetIconFont()
{
    try
    {
        return AFont::GetInstance()->GetFont("fontawesome-webfont.ttf");
    }
    catch (const std::exception& error)
    {
        CLog::Write("description", kLogError, error.what());
        return juce::Font(15.0f);
    }
}

juce::Font BaseLookAndFeel::GetDefaultFont()
{
    const float height = mConstants["popupmenu-item-height"];
    try
    {
        return AFont::GetInstance()->GetFont("Inter-Regular.ttf").withHeight(height);
    }
    catch (const std::exception& error)
    {
        CLog::Write("description", kLogError, error.what());
        return juce::Font(height);
    }
}

juce::Font BaseLookAndFeel::GetGlyphFont()
{
    return AFont::GetInstance()->GetFont("Vorlake.ttf");
}

juce::Image BaseLookAndFeel::MakeGlyphCursorImage(juce::juce_wchar inGlyph, juce::Colour inColour)
{
    juce::Image image(juce::Image::ARGB, 30, 30, true);
    juce::Font font(30.0f);
    try
    {
        font = GetGlyphFont().withPointHeight(30.0f);
    }
    catch (const std::exception& error)
    {
        // Without the glyph font the editor still opens, with an empty cursor.
        CLog::Write("description", kLogError, error.what());
        return image;
    }
    juce::Graphics g(image);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.setColour(inColour);
    g.setFont(font);
    g.drawSingleLineText(juce::String::charToString(inGlyph), 0, 30, juce::Justification::left);
    return image;
}

juce::MouseCursor BaseLookAndFeel::MakeGlyphCursor(juce::juce_wchar inGlyph, juce::Colour inColour)
{
    return juce::MouseCursor(MakeGlyphCursorImage(inGlyph, inColour), 0, 29);
}

void BaseLookAndFeel::DrawGlow(juce::Graphics& g, const juce::Path& inPath, float inGlowSize, juce::Colour inColour)
{
    static constexpr float kWidths[] = {1.0f, 0.8f, 0.65f, 0.4f};
    static constexpr float kAlphas[] = {0.02f, 0.04f, 0.06f, 0.1f};
    for (int i = 0; i < 4; ++i)
    {
        const int alpha = std::min(255, int(std::lround(inColour.getAlpha() * kAlphas[i])));
        g.setColour(inColour.withAlpha(juce::uint8(alpha)));
        g.strokePath(inPath, juce::PathStrokeType(inGlowSize * kWidths[i], juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
}

void BaseLookAndFeel::StrokePathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inThickness,
                                         float inGlowSize, juce::Colour inColour)
{
    StrokePathWithGlow(g, inPath, inGlowSize, inColour,
                       juce::PathStrokeType(inThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void BaseLookAndFeel::DrawPathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inThickness, float inGlowSize,
                                       juce::Colour inColour)
{
    StrokePathWithGlow(g, inPath, inGlowSize, inColour,
                       juce::PathStrokeType(inThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void BaseLookAndFeel::StrokePathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inGlowSize,
                                         juce::Colour inColour, const juce::PathStrokeType& inStroke)
{
    DrawGlow(g, inPath, inGlowSize, inColour);
    g.setColour(inColour);
    g.strokePath(inPath, inStroke);
}

void BaseLookAndFeel::DrawGlow(juce::Graphics& g, const juce::Path& inPath, float inGlowSize,
                               juce::ColourGradient inGradient)
{
    static constexpr float kWidths[] = {0.4f, 0.65f, 0.8f, 1.0f};
    static constexpr float kAlphas[] = {0.2f, 0.5f, 0.6f, 0.8f};
    for (int i = 0; i < 4; ++i)
    {
        // The copy fades in place: each pass is fainter than the one before.
        for (int stop = 0; stop < inGradient.getNumColours(); ++stop)
        {
            const juce::Colour colour = inGradient.getColour(stop);
            const int alpha = std::min(255, int(std::lround(colour.getAlpha() * kAlphas[i])));
            inGradient.setColour(stop, colour.withAlpha(juce::uint8(alpha)));
        }
        g.setGradientFill(inGradient);
        g.strokePath(inPath, juce::PathStrokeType(inGlowSize * kWidths[i], juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
}

void BaseLookAndFeel::StrokePathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inThickness,
                                         float inGlowSize, const juce::ColourGradient& inGradient)
{
    DrawGlow(g, inPath, inGlowSize, inGradient);
    g.setGradientFill(inGradient);
    g.strokePath(inPath, juce::PathStrokeType(inThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void BaseLookAndFeel::FillPathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inGlowSize,
                                       juce::Colour inColour)
{
    DrawGlow(g, inPath, inGlowSize, inColour);
    g.setColour(inColour);
    g.fillPath(inPath);
}

ALookAndFeel::~ALookAndFeel()
{
    if (!mOwnsSharedTables)
        return;
    AColour::DestroyInstance();
    AFont::DestroyInstance();
}

bool ALookAndFeel::InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inContext)
{
    if (inNode == nullptr)
        return true;
    BaseLookAndFeel::InitFromXML(inNode, inContext, [](const std::string& inName, juce::Colour inColour) {
        AColour::GetInstance()->SetColour(inName, inColour);
    });
    const AColour* named = AColour::GetInstance();
    for (const auto& [name, ids] : CustomisableColours())
        for (const int id : ids)
            setColour(id, named->GetColour(name));
    return true;
}

void BaseLookAndFeel::SetFontScale(float inScale)
{
    const juce::Font font = GetDefaultFont();
    SetPopupMenuFont(font.withHeight(font.getHeight() * inScale));
}

// -- Toolkit drawing -------------------------------------------------------------

void BaseLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                    bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    if (thumbSize <= 0)
        return;
    const float t = float(isVertical ? width : height);
    const float indent = t * mConstants["scrollbar-thumbindent"] * 0.1f;
    const float rounded = mConstants["scrollbar-roundedcorner"] * 0.1f;
    const juce::Colour track = bar.findColour(juce::ScrollBar::backgroundColourId);
    if (track.getAlpha() != 0)
    {
        g.setColour(track);
        g.fillRoundedRectangle(float(x), float(y), float(width), float(height), t * rounded);
    }
    const juce::Rectangle<float> thumb =
        isVertical
            ? juce::Rectangle<float>(x + indent, thumbStart + indent, width - 2 * indent, thumbSize - 2 * indent)
            : juce::Rectangle<float>(thumbStart + indent, y + indent, thumbSize - 2 * indent, height - 2 * indent);
    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    g.fillRoundedRectangle(thumb, (t - 2 * indent) * rounded);
}

int BaseLookAndFeel::getMinimumScrollbarThumbSize(juce::ScrollBar& bar)
{
    return std::min(bar.getWidth() * 2, bar.getHeight());
}

void BaseLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool highlighted, bool)
{
    g.setColour(juce::Colour(highlighted ? 0xFF111116 : 0xFF1B1B20));
    g.fillRoundedRectangle(1.0f, 1.0f, button.getWidth() - 2.0f, button.getHeight() - 2.0f, 2.0f);
    if (highlighted)
    {
        g.setColour(juce::Colour(0xFF00BCFA));
        g.drawRoundedRectangle(0.0f, 0.0f, float(button.getWidth()), float(button.getHeight()), 1.0f, 1.0f);
    }
    g.setColour(juce::Colours::black);
}

void BaseLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    if (!button.isEnabled())
        g.setColour(juce::Colour(0xFF808080));
    else
        g.setColour(button.findColour(down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont(getTextButtonFont(button, button.getHeight()));
    g.drawFittedText(button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                     juce::Justification::centred, 1, 0.0f);
}

void BaseLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& c, float x, float y, float w, float h,
                                  bool ticked, bool enabled, bool highlighted, bool down)
{
    if (mToolkitToggleButton)
    {
        juce::LookAndFeel_V2::drawTickBox(g, c, x, y, w, h, ticked, enabled, highlighted, down);
        return;
    }
    g.setColour(juce::Colour(0xFF2A2A2A));
    g.fillRoundedRectangle(x, y, w, h, 5.0f);
    if (ticked)
    {
        const juce::Path tick = getTickShape(1.0f);
        g.setColour(AColour::GetInstance()->GetColour("spark-blue"));
        g.fillPath(tick, tick.getTransformToScaleToFit(x + w / 2 - 7, y + h / 2 - 5, 13, 11, true));
    }
}

void BaseLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    if (mToolkitToggleButton)
    {
        juce::LookAndFeel_V2::drawToggleButton(g, button, highlighted, down);
        return;
    }
    const float s = std::min(20.0f, float(button.getHeight()));
    drawTickBox(g, button, 0, 0, s, s, button.getToggleState(), button.isEnabled(), highlighted, down);
    g.setColour(juce::Colours::white);
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    g.drawFittedText(button.getButtonText(), int(s) + 8, 0, button.getWidth() - int(s) - 10, button.getHeight(),
                     juce::Justification::centredLeft, 1, 0.0f);
}

void BaseLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void BaseLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(juce::Colour(0xFF1C1C1C));
}

void BaseLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int buttonY, int, int buttonH,
                                   juce::ComboBox& box)
{
    const float p = mConstants["combo-txt-padding"];
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(p, p, width - 2 * p, height - 2 * p, mConstants["combo-roundedcorner"]);
    if (!box.isEnabled())
        return;
    const float h = float(buttonH);
    const float y = float(buttonY);
    juce::Path arrows;
    if (mConstants["combo-two-triangles"] != 0.0f)
        arrows.addTriangle(0.5f * h, y + 0.24999999f * h, 0.7f * h, y + 0.45f * h, 0.3f * h, y + 0.45f * h);
    arrows.addTriangle(0.5f * h, y + 0.75f * h, 0.7f * h, y + 0.55f * h, 0.3f * h, y + 0.55f * h);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrows);
}

juce::Font BaseLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    return juce::Font(std::min(17.0f, 0.85f * box.getHeight()));
}

void BaseLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(15, 1, box.getWidth() - 15, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void BaseLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float minPos, float maxPos, juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    if (style != juce::Slider::LinearBar)
    {
        juce::LookAndFeel_V2::drawLinearSlider(g, x, y, width, height, sliderPos, minPos, maxPos, style, slider);
        return;
    }
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    g.fillRect(x, y, int(sliderPos) - x, height);
}

void BaseLookAndFeel::drawCornerResizer(juce::Graphics& g, int w, int h, bool, bool)
{
    for (int k = 1; k <= 3; ++k)
    {
        const float wk = float(w - 4 * k);
        const float hk = float(h - 2);
        g.setColour(juce::Colour(0xFF555555));
        g.drawLine(wk, hk, w - 2.0f, h - 2.0f - 2 * k);
        g.setColour(juce::Colour(0xFFD3D3D3));
        g.drawLine(wk - 1, hk, w - 2.0f, h - 3.0f - 2 * k);
    }
}

void BaseLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (!editor.isEnabled())
        return;
    juce::Colour shadow = editor.findColour(juce::TextEditor::shadowColourId);
    if (editor.hasKeyboardFocus(true) && !editor.isReadOnly())
    {
        g.setColour(editor.findColour(juce::TextEditor::focusedOutlineColourId));
        g.setOpacity(1.0f);
        shadow = shadow.withMultipliedAlpha(0.75f);
    }
    else
        g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    juce::LookAndFeel_V2::drawBevel(g, 0, 0, width, height + 2, 3, shadow, shadow);
}

void BaseLookAndFeel::drawTreeviewPlusMinusBox(juce::Graphics& g, const juce::Rectangle<float>& area,
                                               juce::Colour background, bool isOpen, bool)
{
    const int x = int(area.getX()), y = int(area.getY()), w = int(area.getWidth()), h = int(area.getHeight());
    g.setColour(background);
    g.drawRoundedRectangle(area.getX(), float(y + (h - w) / 2), float(w), float(h), 5.0f, 1.0f);
    g.fillRect(x + w / 2 - 4, y + h / 2 - 1, 8, 2);
    if (!isOpen)
        g.fillRect(x + w / 2 - 1, y + h / 2 - 4, 2, 8);
}

void BaseLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                 const juce::Rectangle<float>& body)
{
    juce::Path bubble;
    bubble.addBubble(body.reduced(2.0f), body, tip, 5.0f,
                     std::min(15.0f, std::min(body.getWidth() * 0.3f, body.getHeight() * 0.3f)));
    g.setColour(juce::Colours::white);
    g.fillPath(bubble);
    g.setColour(juce::Colour(0xFFD3D3D3).darker(0.4f));
    g.strokePath(bubble, juce::PathStrokeType(1.33f));
}

void BaseLookAndFeel::drawTooltip(juce::Graphics&, const juce::String&, int, int)
{
    CLog::Write("gui", kLogError, KYV_LOG_HERE, "A reactiver si c'est necessaire");
}

void BaseLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                 int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool)
{
    g.setColour(juce::Colour(0xFF111015));
    g.fillRect(0, 0, w, h);
    g.setFont(getAlertWindowFont().withHeight(20.0f));
    int textX = titleSpaceX;
    int textW = titleSpaceW;
    if (icon != nullptr && icon->isValid())
    {
        const int iconH = int(g.getCurrentFont().getHeight());
        const int iconW = icon->getWidth() * iconH / std::max(1, icon->getHeight()) + 4;
        g.setOpacity(window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, titleSpaceX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred);
        textX = iconW + 2 * titleSpaceX;
        textW = titleSpaceW - iconW - titleSpaceX;
    }
    g.setFont(GetDefaultFont().boldened().withHeight(15.0f));
    g.setColour(juce::Colours::white);
    g.drawText(window.getName(), textX, (h - 20) / 2, textW, 20, juce::Justification::centredLeft, true);
}

juce::Button* BaseLookAndFeel::createDocumentWindowButton(int inButtonType)
{
    if (inButtonType != juce::DocumentWindow::closeButton)
        return LookAndFeel_V3::createDocumentWindowButton(inButtonType);
    auto* button = new juce::DrawableButton("Close", juce::DrawableButton::ImageOnButtonBackground);
    button->setImages(&mCloseButtonImages[0], &mCloseButtonImages[1], &mCloseButtonImages[2]);
    return button;
}

void BaseLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                   juce::TextLayout& layout)
{
    LookAndFeel_V2::drawAlertBox(g, window, textArea, layout);
}

void BaseLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                        const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        const int margin = int(0.1 * area.getWidth());
        const int thickness = int(0.1 * area.getHeight());
        g.setColour(findColour(kPopupMenuSeparatorColourId));
        g.fillRect(area.getX() + margin, area.getY() + area.getHeight() / 2, std::max(0, area.getWidth() - 2 * margin),
                   thickness < 2 ? 1 : thickness);
        return;
    }
    juce::Colour textColour = textColourToUse != nullptr ? *textColourToUse : findColour(juce::PopupMenu::textColourId);
    juce::Rectangle<int> r = area.reduced(1);
    if (isHighlighted)
    {
        const auto band = r.reduced(int(0.015 * area.getWidth()), 0).toFloat();
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        const float corner = mConstants["popupmenu-rounded-corner-size"];
        if (corner > 0.0f)
            g.fillRoundedRectangle(band, r.getHeight() * corner);
        else
            g.fillRect(band);
        textColour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    g.setColour(textColour);
    if (!isActive)
        g.setOpacity(0.3f);
    juce::Font font = getPopupMenuFont();
    font.setHeight(juce::jlimit(0.1f, 10000.0f, area.getHeight() / 1.4f));
    g.setFont(font);

    const auto iconArea = r.removeFromLeft(std::min(r.getWidth(), r.getHeight() * 5 / 4));
    const auto iconBox = iconArea.reduced(r.getHeight() / 4);
    const juce::String& tickIcon = juce::String(mStrings["popupmenu-tick-icon"]);
    if (icon != nullptr)
    {
        const auto copy = icon->createCopy();
        if (auto* textIcon = dynamic_cast<juce::DrawableText*>(copy.get()))
        {
            const float side = float(std::max(0, iconBox.getWidth()));
            const juce::Rectangle<float> square(float(iconBox.getX()), iconBox.getCentreY() - side / 2, side, side);
            textIcon->setColour(textColour);
            textIcon->setBoundingBox(juce::Parallelogram<float>(square));
            textIcon->setFontHeight(side);
            textIcon->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
        }
        else
        {
            copy->replaceColour(juce::Colours::black, textColour);
            copy->drawWithin(g, iconBox.toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    }
    else if (isTicked)
    {
        if (tickIcon.isNotEmpty())
        {
            g.setFont(GetGlyphFont().withHeight(font.getHeight()));
            g.drawFittedText(tickIcon, iconBox, juce::Justification::centredLeft, 1);
            g.setFont(font);
        }
        else
        {
            const auto tick = getTickShape(1.0f);
            g.fillPath(tick, tick.getTransformToScaleToFit(iconBox.toFloat(), true));
        }
    }
    if (hasSubMenu)
    {
        const juce::String subMenuIcon(mStrings["popupmenu-submenu-icon"]);
        if (subMenuIcon.isNotEmpty())
        {
            g.setFont(GetGlyphFont().withHeight(font.getHeight()));
            g.drawFittedText(subMenuIcon, r.getX(), r.getY(), juce::roundToInt(0.97f * r.getWidth()), r.getHeight(),
                             juce::Justification::centredRight, 1);
            g.setFont(font);
        }
        else
        {
            const float a = 0.6f * getPopupMenuFont().getAscent();
            r.removeFromRight(std::min(r.getWidth(), int(a)));
            const float x0 = float(r.getRight());
            const float yc = r.getY() + r.getHeight() / 2.0f;
            juce::Path arrow;
            arrow.addTriangle(x0, yc - a / 2, x0, yc + a / 2, x0 + 0.6f * a, yc);
            g.fillPath(arrow);
        }
    }
    r.removeFromRight(std::min(3, r.getWidth()));
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        juce::Font shortcut = font;
        shortcut.setHeight(juce::jlimit(0.1f, 10000.0f, font.getHeight() * 0.75f));
        shortcut.setHorizontalScale(0.95f);
        g.setFont(shortcut);
        g.drawText(shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
} // namespace Vorlake::JuceVorlakeLib
