/*
 * Paints buttons, toggles and scroll bars from the widget's current size and state, keeping
 * nothing between calls. A button's fill comes from ButtonColour, a pure function of its
 * arguments, and its shape from whether it is joined to a neighbour. Toggle and scroll bar ignore
 * the hover and press flags.
 */
#include "SoundDesignManager/SDLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

SDLookAndFeel::SDLookAndFeel() : BaseLookAndFeel("SDLookAndFeel") {}

juce::Colour SDLookAndFeel::ButtonColour(juce::Colour inBackground, bool inFocused, bool inEnabled, bool inHighlighted,
                                         bool inDown)
{
    juce::Colour base =
        inBackground.withSaturation(std::min(1.0f, inBackground.getSaturation() * (inFocused ? 1.3f : 0.9f)));
    if (!inEnabled)
        base = base.withMultipliedAlpha(0.5f);
    if (inDown || inHighlighted)
    {
        const float r = base.getFloatRed();
        const float g = base.getFloatGreen();
        const float b = base.getFloatBlue();
        // Perceived brightness: the weights add up to 1, so white gives 1. Full green gives about
        // 0.83 and is shaded with black, full blue about 0.26 and is shaded with white.
        const float brightness = std::sqrt(0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
        const juce::Colour contrast = brightness >= 0.5f ? juce::Colours::black : juce::Colours::white;
        // About 20 percent when pressed, which wins over highlighted, else 5. The cast selects the
        // 0 to 255 overload of withAlpha; a plain int would be ambiguous with the float one.
        base = base.overlaidWith(contrast.withAlpha(static_cast<juce::uint8>(inDown ? 51 : 13)));
    }
    return base;
}

void SDLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& inButton, const juce::Colour& inBackground,
                                         bool inHighlighted, bool inDown)
{
    const float width = std::max(0.0f, static_cast<float>(inButton.getWidth()) - 1.0f);
    const float height = std::max(0.0f, static_cast<float>(inButton.getHeight()) - 1.0f);
    const juce::Rectangle<float> area(0.5f, 0.5f, width, height);
    const bool focused = inButton.hasKeyboardFocus(true);
    g.setColour(ButtonColour(inBackground, focused, inButton.isEnabled(), inHighlighted, inDown));
    const bool left = inButton.isConnectedOnLeft();
    const bool right = inButton.isConnectedOnRight();
    const juce::Colour outline = inButton.findColour(juce::ComboBox::outlineColourId);
    if (left || right)
    {
        // Only corners on a free side are rounded: joined on the left alone, the button keeps
        // round right corners. One standing alone is drawn square below.
        juce::Path path;
        path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6.0f, 6.0f, !left, !right,
                                 !left, !right);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    g.fillRect(area);
    g.setColour(outline);
    g.drawRect(area, 1.0f);
}

void SDLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& inButton, bool, bool)
{
    g.setColour(juce::Colours::white);
    const float s = static_cast<float>(inButton.getWidth());
    juce::Path triangle;
    // Equilateral, pointing down. When on, it turns 0.5 radians about the top left corner, taking
    // the tip from (0.5 s, 0.87 s) to about (0.02 s, s), so it needs a height equal to the width.
    triangle.addTriangle(0.0f, 0.0f, s, 0.0f, s * 0.5f, s * 0.8660254f);
    if (inButton.getToggleState())
        g.fillPath(triangle, juce::AffineTransform::rotation(0.5f));
    else
        g.fillPath(triangle);
}

void SDLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar&, int inX, int inY, int inWidth, int inHeight,
                                  bool inVertical, int inThumbStart, int inThumbSize, bool, bool)
{
    g.setColour(juce::Colours::white);
    g.fillRect(inX, inY, inWidth, inHeight);
    // Bars thicker than 15 pixels get a margin around the slot, and the thumb lies one pixel
    // further in: a 16 pixel bar has a slot of 14 and a thumb of 12.
    const float i = std::min(inWidth, inHeight) > 15 ? 1.0f : 0.0f;
    const float t = i + 1.0f;
    const float x = static_cast<float>(inX);
    const float y = static_cast<float>(inY);
    const float w = static_cast<float>(inWidth);
    const float h = static_cast<float>(inHeight);

    juce::Path slot;
    juce::Path thumb;
    const float slotThickness = inVertical ? w - 2.0f * i : h - 2.0f * i;
    slot.addRoundedRectangle(x + i, y + i, w - 2.0f * i, h - 2.0f * i, slotThickness * 0.5f);
    if (inThumbSize > 0)
    {
        const float start = static_cast<float>(inThumbStart);
        const float size = static_cast<float>(inThumbSize);
        if (inVertical)
            thumb.addRoundedRectangle(x + t, start + t, w - 2.0f * t, size - 2.0f * t, (w - 2.0f * t) * 0.5f);
        else
            thumb.addRoundedRectangle(start + t, y + t, size - 2.0f * t, h - 2.0f * t, (h - 2.0f * t) * 0.5f);
    }
    // Runs across the thickness, from 60 percent to the far edge; before that the first colour
    // holds.
    const auto gradient = [&](juce::Colour inFrom, juce::Colour inTo) {
        return inVertical ? juce::ColourGradient(inFrom, x + 0.6f * w, 0.0f, inTo, x + w, 0.0f, false)
                          : juce::ColourGradient(inFrom, 0.0f, y + 0.6f * h, inTo, 0.0f, y + h, false);
    };
    g.setColour(juce::Colours::black);
    g.fillPath(slot);
    g.setGradientFill(gradient(juce::Colour(0x00000000), juce::Colour(0x19000000)));
    g.fillPath(slot);
    g.setColour(juce::Colours::white);
    g.fillPath(thumb);
    {
        // Shades only the right or lower half of the thumb. The clip must end with this block, or
        // the outline below would be cut to that half too.
        juce::Graphics::ScopedSaveState state(g);
        if (inVertical)
            g.reduceClipRegion(inX + inWidth / 2, inY, inWidth - inWidth / 2, inHeight);
        else
            g.reduceClipRegion(inX, inY + inHeight / 2, inWidth, inHeight - inHeight / 2);
        g.setGradientFill(gradient(juce::Colour(0x10000000), juce::Colour(0x00000000)));
        g.fillPath(thumb);
    }
    g.setColour(juce::Colour(0x4C000000));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
