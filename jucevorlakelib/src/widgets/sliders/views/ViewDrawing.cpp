#include "widgets/sliders/views/ViewDrawing.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::ViewDrawing
{

juce::Colour ScaleAlpha(juce::Colour inColour, float inFactor)
{
    const long alpha = std::lround(static_cast<float>(inColour.getAlpha()) * inFactor);
    return inColour.withAlpha(static_cast<juce::uint8>(std::clamp(alpha, 0L, 255L)));
}

int ParseShadowPosition(const std::string& inText, std::string_view inOwner, std::string_view inWhat)
{
    if (inText == "all")
        return kShadowAll;
    if (inText == "foreground")
        return kShadowForeground;
    if (inText == "background")
        return kShadowBackground;
    KYV_THROW(inOwner, ": unknown ", inWhat, " : '", inText, "'");
}

void ReadShadowPair(const SliderReading::Reader& inReader, const std::string& inPrefix, std::string_view inOwner,
                    std::string_view inWhat, ShadowEffect& ioInner, int& outInnerPosition, ShadowEffect& ioDrop,
                    int& outDropPosition)
{
    outInnerPosition = ParseShadowPosition(inReader.Text(inPrefix + "inner-shadow-position", "all"), inOwner, inWhat);
    outDropPosition = ParseShadowPosition(inReader.Text(inPrefix + "drop-shadow-position", "all"), inOwner, inWhat);
    // The readers add "inner-" and "drop-" to the prefix.
    ShadowEffect::CreateInnerFromXml(ioInner, inReader.mNode, inReader.mStyle, inReader.mShared, inPrefix);
    ShadowEffect::CreateDropFromXml(ioDrop, inReader.mNode, inReader.mStyle, inReader.mShared, inPrefix);
}

void DrawShadows(juce::Graphics& ioGraphics, std::initializer_list<PlacedShadow> inShadows, const juce::Path& inPath,
                 bool inForeground, float inScale)
{
    for (const PlacedShadow& shadow : inShadows)
    {
        const bool allowed = shadow.mPosition == kShadowAll || (shadow.mPosition == kShadowForeground) == inForeground;
        if (allowed && shadow.mEffect.IsDrawnAt(inScale))
            ShadowEffect::DrawForPath(shadow.mEffect, ioGraphics, inPath, inScale);
    }
}

} // namespace Vorlake::JuceVorlakeLib::ViewDrawing
