// The meter drawn with colours: a track in the background colour, the level
// bar split into colour zones at thresholds given in dB, an optional clipping
// colour that takes over the whole bar, per-zone gradients, a backlight
// stripe, a soft glow beside the bar and a peak cursor.
#pragma once

#include "widgets/meters/IVuMeter.h"

#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class SoftVuMeter : public IVuMeter
{
public:
    struct ColourZone
    {
        float mPosition = 0.0f;
        juce::Colour mColour;
        juce::Colour mGradientColour;
        bool mHasGradient = false;
    };

    using IVuMeter::IVuMeter;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared) override;
    bool NeedsRepaint(float inOld, float inNew, bool inPeak) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    // A threshold in dB as a scale position under the meter's mapping.
    float PositionOfThresholdDb(float inDb);
    const std::vector<ColourZone>& GetZones() const { return mZones; }
    bool HasClippingZone() const { return mHasClippingZone; }
    const ColourZone& GetClippingZone() const { return mClippingZone; }

    float mBacklight = 0.0f;
    float mGlow = 0.0f;
    float mGlowAlpha = 0.2f;
    float mSeparationThickness = 1.0f;

private:
    ColourZone ReadZone(const XmlNode& inChild, DeclarativeUI::SShared& ioShared, float inDefaultDb);
    void DrawSegment(juce::Graphics& ioGraphics, float inFrom, float inTo, const ColourZone& inZone, bool inFirst);
    juce::ColourGradient Backlight(juce::Colour inColour, juce::Rectangle<float> inArea) const;

    std::vector<ColourZone> mZones;
    ColourZone mClippingZone;
    bool mHasClippingZone = false;
};
} // namespace Vorlake::JuceVorlakeLib
