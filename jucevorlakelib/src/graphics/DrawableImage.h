// A composite drawable that also shows an image from the image manager,
// stretched over the draw bounds and clipped to the rounded shape, between
// the background and the border.
#pragma once

#include "graphics/ADrawable.h"

namespace Vorlake::JuceVorlakeLib
{

class DrawableImage : public ADrawable
{
public:
    explicit DrawableImage(std::string inName = {}) : ADrawable(std::move(inName)) {}

    // Background, image, border, text, foreground.
    void Paint(juce::Graphics& ioGraphics) const override;
    // The composite's attributes and "bg-image" (resolved through the string
    // constants; empty clears the image, a missing file keeps the old one).
    void InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode, const DeclarativeUI::BasicShared& inShared,
                     std::string_view inPrefix, bool inReadBounds) override;

    void PaintImage(juce::Graphics& ioGraphics) const;

    // The image manager's key of the image; not inherited.
    const std::string& GetImageName() const { return mImageName; }
    void SetImageName(std::string inName) { mImageName = std::move(inName); }

private:
    std::string mImageName;
};

} // namespace Vorlake::JuceVorlakeLib
