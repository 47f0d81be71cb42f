// Editor pictures of the action tests: a part of a component painted into an
// image, written as a PNG into the folder KYV_PNG_DIR names, for people to look at.
#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <string>

namespace actiontest
{
inline juce::Image SnapshotToPng(juce::Component& ioComponent, juce::Rectangle<int> inArea, const std::string& inName)
{
    const juce::Image image = ioComponent.createComponentSnapshot(inArea, true, 1.0f);
    // Written for a look only into the folder KYV_PNG_DIR names: a test
    // writes nothing where it happens to run.
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::File(juce::String(dir)).getChildFile(inName));
        file.deleteFile();
        juce::FileOutputStream stream(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << inName;
    }
    return image;
}
} // namespace actiontest
