// Helpers of the keyboard widget tests: PNG files written into the test's
// resource folder, mouse events with a button down, and a recorder of the
// two-int signals of the selectors.
#pragma once

#include "WidgetTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace keyboardtest
{
using namespace widgettest;

inline void WritePng(const std::filesystem::path& inPath, int inWidth, int inHeight,
                     juce::Colour inColour = juce::Colours::grey)
{
    std::filesystem::create_directories(inPath.parent_path());
    juce::Image image(juce::Image::ARGB, inWidth, inHeight, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), inColour);
    juce::File file(inPath.string());
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(image, stream);
}

// An event at (inX, inY) of a left-button press made at (inDownX, inDownY).
inline juce::MouseEvent PressedAt(juce::Component& inComponent, int inX, int inY, int inDownX, int inDownY)
{
    return MouseEventAt(inComponent, static_cast<float>(inX), static_cast<float>(inY),
                        juce::ModifierKeys::leftButtonModifier, static_cast<float>(inDownX),
                        static_cast<float>(inDownY));
}

// Records "Name(a,b)" for each emission of a (int, int) signal.
class PairTrace
{
public:
    void Watch(Signals& ioSource, const std::string& inName)
    {
        RegistryEntry entry;
        ASSERT_TRUE(ioSource.GetSignal(inName, entry)) << inName;
        mConnections.push_back(
            boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([this, inName](int inA, int inB) {
                mEvents.push_back(inName + "(" + std::to_string(inA) + "," + std::to_string(inB) + ")");
            }));
    }
    std::vector<std::string> Take() { return std::exchange(mEvents, {}); }

private:
    std::vector<std::string> mEvents;
    std::vector<boost::signals2::scoped_connection> mConnections;
};

} // namespace keyboardtest
