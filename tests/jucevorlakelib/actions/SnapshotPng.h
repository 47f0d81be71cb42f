// Editor pictures of the action tests: a part of a component painted into an
// image and written as a PNG next to the test run, for people to look at.
#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace actiontest
{
inline juce::Image SnapshotToPng(juce::Component& ioComponent, juce::Rectangle<int> inArea, const std::string& inName)
{
    const juce::Image image = ioComponent.createComponentSnapshot(inArea, true, 1.0f);
    juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(inName));
    file.deleteFile();
    juce::FileOutputStream stream(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream)) << inName;
    return image;
}
} // namespace actiontest
