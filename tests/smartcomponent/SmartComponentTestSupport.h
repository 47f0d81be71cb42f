// Helpers of the widget base tests: a signal trace, a recording listener,
// captured log lines and software paints written as PNGs.
#pragma once

#include "DeclarativeUI/GuiXmlTestSupport.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UiLogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace sctest
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

// Records "Name" or "Name(value)" for each emission of the signals it watches.
class SignalTrace
{
public:
    void WatchVoid(Signals& ioSource, const std::string& inName)
    {
        RegistryEntry entry;
        ASSERT_TRUE(ioSource.GetSignal(inName, entry)) << inName;
        mConnections.push_back(
            boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([this, inName] { mEvents.push_back(inName); }));
    }
    void WatchInt(Signals& ioSource, const std::string& inName)
    {
        RegistryEntry entry;
        ASSERT_TRUE(ioSource.GetSignal(inName, entry)) << inName;
        mConnections.push_back(
            boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([this, inName](int inValue) {
                mEvents.push_back(inName + "(" + std::to_string(inValue) + ")");
            }));
    }
    void WatchText(Signals& ioSource, const std::string& inName)
    {
        RegistryEntry entry;
        ASSERT_TRUE(ioSource.GetSignal(inName, entry)) << inName;
        mConnections.push_back(boost::any_cast<SignalOf<void(const std::string&)>*>(entry.mValue)
                                   ->connect([this, inName](const std::string& inValue) {
                                       mEvents.push_back(inName + "(" + inValue + ")");
                                   }));
    }
    std::vector<std::string> Take() { return std::exchange(mEvents, {}); }

private:
    std::vector<std::string> mEvents;
    std::vector<boost::signals2::scoped_connection> mConnections;
};

// Calls a registered slot of a component by name.
template <class Sig, class... Args>
void CallSlot(Slots& ioTarget, const std::string& inName, Args&&... inArgs)
{
    RegistryEntry entry;
    ASSERT_TRUE(ioTarget.GetSlot(inName, entry)) << inName;
    boost::any_cast<SlotFunction<Sig>>(entry.mValue)(std::forward<Args>(inArgs)...);
}

// A listener that writes what it hears into a shared journal.
class JournalListener : public ISmartComponentListener
{
public:
    JournalListener(std::string inName, std::vector<std::string>& ioJournal)
        : ISmartComponentListener(inName), mName(std::move(inName)), mJournal(ioJournal)
    {
    }
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { Note("clicked"); }
    void OnMouseDown(SmartComponent*, const juce::MouseEvent&) override { Note("down"); }
    void OnMouseUp(SmartComponent*, const juce::MouseEvent&) override { Note("up"); }
    void OnSmartComponentDeleted(SmartComponent* inComponent) override
    {
        Note("deleted " + inComponent->getName().toStdString());
    }
    bool CanChangeVisibility(SmartComponent*, bool) override { return mAllowVisibility; }
    void Note(const std::string& inWhat) { mJournal.push_back(mName + ": " + inWhat); }

    bool mAllowVisibility = true;
    std::string mName;
    std::vector<std::string>& mJournal;
};

// A mouse event at a position of the component.
inline juce::MouseEvent MouseAt(juce::Component& inComponent, int inX, int inY)
{
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::Point<float> at(static_cast<float>(inX), static_cast<float>(inY));
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, now, at, now, 1, false);
}

// The component painted into a software image of its size; written as
// NAME.png into KYV_PNG_DIR when that is set.
inline juce::Image Paint(juce::Component& inComponent, const std::string& inName)
{
    juce::Image image(juce::Image::ARGB, inComponent.getWidth(), inComponent.getHeight(), true,
                      juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        inComponent.paintEntireComponent(g, true);
    }
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/" + inName + ".png");
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    return image;
}

// How many pixels of the image the test accepts.
template <typename Test>
int CountPixels(const juce::Image& inImage, Test inTest)
{
    int count = 0;
    for (int y = 0; y < inImage.getHeight(); ++y)
        for (int x = 0; x < inImage.getWidth(); ++x)
            count += inTest(inImage.getPixelAt(x, y)) ? 1 : 0;
    return count;
}

// A PNG of the size filled with one colour, in the test's temporary folder.
inline std::string MakePng(const std::string& inName, int inWidth, int inHeight, juce::Colour inColour)
{
    const char* tmp = std::getenv("KYV_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "smartcomponent";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / inName).string();
    juce::Image image(juce::Image::ARGB, inWidth, inHeight, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), inColour);
    juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return path;
}

// Captures the gui and gui_event categories (from debug level).
class GuiLog : public uitest::LogCapture
{
public:
    GuiLog()
    {
        CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
        CLog::GetInstance()->SetCategoryLevel("gui_event", kLogInfo);
    }
    // The texts of the lines of one category, and forgets every line.
    std::vector<std::string> TextsOf(const std::string& inCategory)
    {
        std::vector<std::string> texts;
        for (auto& line : TakeLines())
            if (line.mCategory == inCategory)
                texts.push_back(line.mText);
        return texts;
    }
};

} // namespace sctest
