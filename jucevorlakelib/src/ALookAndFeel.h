// The look-and-feel of the toolkit's own controls, with numeric and text
// settings, customisable colours and glow helpers, read from a `lookandfeel`
// node of the GUI XML (directly or through included files).
#pragma once

#include "basictools/Singleton.h"
#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class BasicShared;
}

class BaseLookAndFeel : public juce::LookAndFeel_V3
{
public:
    using ColourSetter = std::function<void(const std::string&, juce::Colour)>;
    // The popup menu separator colour, an identifier of our own.
    static constexpr int kPopupMenuSeparatorColourId = 0x02000500;

    explicit BaseLookAndFeel(const std::string& inName);
    BaseLookAndFeel(const std::string& inName, juce::LookAndFeel& inSource);
    ~BaseLookAndFeel() override = default;

    virtual bool InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inContext);
    virtual bool InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inContext,
                             const ColourSetter& inSetter);
    // The icon font, the menu font at the popupmenu-item-height setting, and
    // the glyph font; the first two fall back to a plain font when missing.
    virtual juce::Font GetIconFont();
    virtual juce::Font GetDefaultFont();
    virtual juce::Font GetGlyphFont();
    // The picture of a drawing-tool cursor: one glyph of the glyph font at a
    // point height of 30 in a 30 x 30 image, its baseline on the bottom edge;
    // and the cursor made of it, with the hot spot at the bottom left.
    juce::Image MakeGlyphCursorImage(juce::juce_wchar inGlyph, juce::Colour inColour);
    juce::MouseCursor MakeGlyphCursor(juce::juce_wchar inGlyph, juce::Colour inColour);
    virtual void SetPopupMenuFont(const juce::Font& inFont) { mPopupMenuFont = inFont; }
    // The popup menu font := the default font, its height times the scale.
    void SetFontScale(float inScale);
    // Glow of the widgets' strokes: four widening passes of fading colour
    // under the stroke itself.
    virtual void StrokePathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inThickness, float inGlowSize,
                                    juce::Colour inColour);
    virtual void StrokePathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inThickness, float inGlowSize,
                                    const juce::ColourGradient& inGradient);
    virtual void StrokePathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inGlowSize,
                                    juce::Colour inColour, const juce::PathStrokeType& inStroke);
    // The same glow under a stroke with curved joints and rounded ends.
    void DrawPathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inThickness, float inGlowSize,
                          juce::Colour inColour);
    virtual void FillPathWithGlow(juce::Graphics& g, const juce::Path& inPath, float inGlowSize, juce::Colour inColour);
    virtual void DrawGlow(juce::Graphics& g, const juce::Path& inPath, float inGlowSize, juce::Colour inColour);
    // The gradient form: the stops fade a little more with every pass, the
    // passes widening from 0.4 to 1 glow size.
    virtual void DrawGlow(juce::Graphics& g, const juce::Path& inPath, float inGlowSize,
                          juce::ColourGradient inGradient);
    virtual void InitDefaultColours();

    float GetConstant(const std::string& inKey) const { return mConstants.at(inKey); }
    const std::string& GetString(const std::string& inKey) const { return mStrings.at(inKey); }
    bool UsesToolkitToggleButton() const { return mToolkitToggleButton; }
    const std::string& GetName() const { return mName; }
    // Normal, mouse-over and pressed images of a document window's close button.
    const juce::DrawableText& GetCloseButtonImage(int inIndex) const { return mCloseButtonImages[size_t(inIndex)]; }

    // The ten customisable colour names and the toolkit identifiers each sets.
    static const std::map<std::string, std::vector<int>>& CustomisableColours();
    // The toolkit identifiers the copying constructor takes over.
    static const std::vector<int>& CopiedColourIds();

    // -- Toolkit drawing ---------------------------------------------------
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                       int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override { return 5; }
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted,
                              bool down) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled,
                     bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override { return juce::ComponentPeer::windowIsSemiTransparent; }
    int getAlertWindowButtonHeight() override { return 20; }
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override { return mPopupMenuFont; }
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool, juce::MenuBarComponent&) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minPos,
                          float maxPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawCornerResizer(juce::Graphics&, int w, int h, bool, bool) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTreeviewPlusMinusBox(juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour background,
                                  bool isOpen, bool isMouseOver) override;
    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    juce::Font getAlertWindowFont() override { return juce::Font(12.0f); }
    void drawTooltip(juce::Graphics&, const juce::String&, int, int) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int inButtonType) override;

protected:
    bool mToolkitToggleButton = true;
    std::map<std::string, float> mConstants;
    std::map<std::string, std::string> mStrings;
    juce::Font mPopupMenuFont;
    std::string mName;
    std::array<juce::DrawableText, 3> mCloseButtonImages;

private:
    void InitCloseButtonImages();

    void Include(const XmlNode* inNode, const DeclarativeUI::BasicShared& inContext, const ColourSetter& inSetter);

    // The include files being read, outermost first: a file that includes
    // itself, directly or through others, would recurse without end.
    std::vector<std::string> mIncludeChain;
};
// The editor's look-and-feel: colours of its lookandfeel node redefine the
// named colours, and the customisable toolkit colours follow them.
class ALookAndFeel : public BaseLookAndFeel, public CSingleton<ALookAndFeel>
{
public:
    ~ALookAndFeel() override;
    using BaseLookAndFeel::InitFromXML;
    bool InitFromXML(const XmlNode* inNode, const DeclarativeUI::BasicShared& inContext) override;

protected:
    // A look of its own (a separate window's), built on the editor's: it
    // leaves the shared colour and font tables to the editor's instance.
    struct OwnInstance
    {
    };
    explicit ALookAndFeel(OwnInstance) : BaseLookAndFeel(""), mOwnsSharedTables(false) {}

private:
    friend class CSingleton<ALookAndFeel>;
    ALookAndFeel() : BaseLookAndFeel("") {}

    bool mOwnsSharedTables = true;
};
} // namespace Vorlake::JuceVorlakeLib
