/*
 * Draws a reverb as two offset rectangles joined at their corners, sized by one bound parameter
 * and tinted by a second. The factory reads colour and parameter ids from the XML node; the
 * constructor refuses an incomplete binding and takes the first reading. Each update caches both
 * values and requests a repaint, and painting works only from that cache and the current bounds.
 */
#include "widgets/ReverbScreen.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Exception.h"
#include "widgets/Slider.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// A node without two usable parameters makes the constructor throw, so the exception leaves here
// before the display options are applied.
std::unique_ptr<SmartComponent> ReverbScreen::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const juce::Colour colour = Envelopes::AttributeReader(inNode, shared).Colour("color", juce::Colour(0xFF808080u));
    auto screen = std::make_unique<ReverbScreen>(inName, colour, &ioBuilder, BoundIds(record));
    ApplyParamDisplayOptions(screen.get(), *screen, ioBuilder.GetShared().mParamTooltipManager, record);
    return screen;
}

ReverbScreen::ReverbScreen(const std::string& inName, juce::Colour inColour, IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds), mColour(inColour)
{
    // Both rectangles read their parameter by position: a shorter list would
    // be read past its end (a crash). An unbound id (a parameter name the
    // instrument does not have) does not fail the lookup: -1 stands for the
    // first parameter, so the fill would silently follow the size and the
    // GUI file's author would get no sign of the wrong name.
    if (mParamIds.size() < 2 || mParamIds[0] == -1 || mParamIds[1] == -1)
        KYV_THROW("reverb-screen ", inName, ": needs two parameters (size and fill)");
    SetClickOnMouseDown(true);
    // Fills the cache before the first paint. It must follow the check above, because the update
    // indexes both ids unguarded.
    UpdateViewFromModel(-1);
}

// The id is ignored and both values are read again, which is why the constructor can pass -1.
void ReverbScreen::UpdateViewFromModel(int /*inParamId*/)
{
    mSize = GetParameterController(mParamIds[0]).GetNormalizedValue();
    mFill = GetParameterController(mParamIds[1]).GetNormalizedValue();
    repaint();
}

// The size scales the figure from half the component at 0 to all of it at 1, centred. With 200 x
// 100 pixels and size 0, a is 0.5 and the figure 100 x 50 at (50, 25): front becomes (50, 30, 90,
// 45) and back (69, 25, 81, 40), so back ends at the figure's right edge, 150.
std::pair<juce::Rectangle<int>, juce::Rectangle<int>> ReverbScreen::GetRectangles() const
{
    const int w = getWidth();
    const int h = getHeight();
    const float a = (mSize + 1.0f) / 2.0f;
    const auto bw = static_cast<int>(static_cast<float>(w) * a);
    const auto bh = static_cast<int>(static_cast<float>(h) * a);
    const auto mw = static_cast<int>(static_cast<float>(bw) * 0.1f);
    const auto mh = static_cast<int>(static_cast<float>(bh) * 0.1f);
    const int left = (w - bw) / 2;
    const int top = (h - bh) / 2;
    const juce::Rectangle<int> front(left, top + mh, bw - mw, bh - mh);
    const auto fw = static_cast<float>(front.getWidth());
    const auto fh = static_cast<float>(front.getHeight());
    const juce::Rectangle<int> back(static_cast<int>(fw * (1.0f - 0.9f) + static_cast<float>(mw + left)), top,
                                    static_cast<int>(fw * 0.9f), static_cast<int>(fh * 0.9f));
    return {front, back};
}

juce::uint8 ReverbScreen::GetFillAlpha() const
{
    // Halving keeps the tint translucent: a full fill of 1 passes 0.5.
    return Envelopes::AlphaByte(mFill * 0.5f);
}

void ReverbScreen::PaintContent(juce::Graphics& g)
{
    const auto [front, back] = GetRectangles();
    juce::Path path;
    path.addRectangle(front.toFloat());
    path.addRectangle(back.toFloat());
    const juce::Rectangle<float> f = front.toFloat();
    const juce::Rectangle<float> b = back.toFloat();
    for (const auto& [from, to] :
         {std::pair{f.getTopLeft(), b.getTopLeft()}, std::pair{f.getTopRight(), b.getTopRight()},
          std::pair{f.getBottomLeft(), b.getBottomLeft()}, std::pair{f.getBottomRight(), b.getBottomRight()}})
        path.addLineSegment(juce::Line<float>(from, to), 0.5f);
    // One path filled in one call keeps the overlap of the rectangles from being tinted twice.
    g.setColour(mColour.withAlpha(GetFillAlpha()));
    g.fillPath(path);
    // The outline uses the colour's own alpha, so it does not fade with the fill value.
    g.setColour(mColour);
    g.strokePath(path, juce::PathStrokeType(1.0f));
}

} // namespace Vorlake::JuceVorlakeLib
