// Helpers of the drawable tests: drawables read from XML snippets, painted
// into software images that are kept as PNGs in the build tree.
#pragma once

#include "../DeclarativeUI/GuiXmlTestSupport.h"

#include "graphics/IDrawable.h"
#include "graphics/RenderContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace drawabletest
{
using namespace Vorlake::JuceVorlakeLib;

// Reads the drawable from the root element of the snippet.
inline void Read(IDrawable& ioDrawable, const std::string& inXml, const std::string& inPrefix = "",
                 bool inReadBounds = false)
{
    const guitest::Xml xml(inXml);
    const DeclarativeUI::SShared shared = guitest::MakeShared(1);
    ioDrawable.InitFromXML(xml.Root(), nullptr, shared, inPrefix, inReadBounds);
}

// The drawable painted on a transparent image of that size (the drawable's
// reference rectangle is the whole image), saved under the name.
inline juce::Image Paint(const IDrawable& inDrawable, int inWidth, int inHeight, const char* inPngName)
{
    juce::Image image(juce::Image::ARGB, inWidth, inHeight, true, juce::SoftwareImageType());
    {
        juce::Graphics graphics(image);
        inDrawable.Paint(graphics);
    }
    juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(inPngName);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
    return image;
}

inline juce::uint32 Pixel(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY).getARGB();
}

// The colour within a few steps per channel: the software renderer leaves
// pixels of the right and bottom edges of a shape at 253 of 255 coverage.
inline bool Near(const juce::Image& inImage, int inX, int inY, juce::uint32 inColour)
{
    const juce::Colour actual = inImage.getPixelAt(inX, inY);
    const juce::Colour expected(inColour);
    const auto close = [](juce::uint8 inA, juce::uint8 inB) { return std::abs(int(inA) - int(inB)) <= 4; };
    return close(actual.getAlpha(), expected.getAlpha()) && close(actual.getRed(), expected.getRed()) &&
           close(actual.getGreen(), expected.getGreen()) && close(actual.getBlue(), expected.getBlue());
}

// The run of pixels of one colour along a row or column, from a start point.
inline int RunLength(const juce::Image& inImage, int inX, int inY, int inDx, int inDy, juce::uint32 inColour)
{
    int count = 0;
    for (int x = inX, y = inY; x >= 0 && y >= 0 && x < inImage.getWidth() && y < inImage.getHeight();
         x += inDx, y += inDy)
    {
        if (!Near(inImage, x, y, inColour))
            break;
        ++count;
    }
    return count;
}

// Counts the drawables it is told about.
struct RecordingHandler : IDrawable::RepaintHandler
{
    void OnDrawableChanged(IDrawable* inDrawable) override { mChanged.push_back(inDrawable); }
    std::vector<IDrawable*> mChanged;
};

class DrawableTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
};

constexpr juce::uint32 kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu, kBlue = 0xFF0000FFu, kNone = 0;

} // namespace drawabletest
