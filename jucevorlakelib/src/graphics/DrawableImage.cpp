/*
 * Adds one image layer to the composite drawable. InitFromXML turns the attribute into a resolved
 * path, which serves as the key that PaintImage hands to the image manager at each paint; the
 * drawable itself holds no pixels.
 */
#include "graphics/DrawableImage.h"

#include "DeclarativeUI/XMLUtils.h"
#include "VorlakeImageManager.h"

namespace Vorlake::JuceVorlakeLib
{

void DrawableImage::InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                                const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix,
                                bool inReadBounds)
{
    ADrawable::InitFromXML(inNode, inStyleNode, inShared, inPrefix, inReadBounds);
    // The name is looked up without inPrefix, and an absent attribute leaves the current image in
    // place.
    const XmlAttribute* attribute = DeclarativeUI::XMLUtils::GetAttribute("bg-image", inNode, inStyleNode);
    if (attribute == nullptr)
        return;
    const std::string name = inShared.ExpandConstants(std::string(XmlValue(attribute)));
    if (name.empty())
    {
        mImageName.clear();
        return;
    }
    // A missing file keeps the image shown so far.
    std::string path;
    if (VorlakeImageManager::GetInstance()->FindImageFile(name, path, false, true))
        mImageName = path;
}

void DrawableImage::PaintImage(juce::Graphics& ioGraphics) const
{
    if (mImageName.empty())
        return;
    VorlakeImageManager& manager = *VorlakeImageManager::GetInstance();
    juce::Image image = manager.GetCachedImage(mImageName);
    // The cache may not hold the image, so it is reloaded once and asked for again; if that fails
    // too, only the image layer is skipped.
    if (!image.isValid())
    {
        manager.ReloadImage(mImageName);
        image = manager.GetCachedImage(mImageName);
    }
    if (!image.isValid())
        return;
    // Restores the clip on return, so that the border and text painted next are not cut to the
    // rounded shape.
    juce::Graphics::ScopedSaveState state(ioGraphics);
    if (GetRoundedCorners() != 0 && GetRoundedCornersSize() > 0)
        ioGraphics.reduceClipRegion(GetShape().ToPath());
    // Width and height scale separately: a 50 x 50 image in 200 x 100 draw bounds is stretched 4
    // times across and 2 times down.
    const juce::AffineTransform placement = juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit)
                                                .getTransformToFit(image.getBounds().toFloat(), GetDrawBounds());
    ioGraphics.drawImageTransformed(image, placement, false);
}

void DrawableImage::Paint(juce::Graphics& ioGraphics) const
{
    // The border goes over the image, and the text over the border.
    PaintBackground(ioGraphics);
    PaintImage(ioGraphics);
    PaintBorder(ioGraphics);
    PaintText(ioGraphics);
    PaintForeground(ioGraphics);
}

} // namespace Vorlake::JuceVorlakeLib
