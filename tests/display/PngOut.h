// Writes a picture as NAME.png into KYV_PNG_DIR when that is set, for a look.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <string>

namespace displaytest
{
inline void WritePng(const juce::Image& inImage, const std::string& inName)
{
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/" + inName + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(inImage, out);
    }
}
} // namespace displaytest
