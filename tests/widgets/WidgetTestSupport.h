// Helpers of the widget tests: GUI files built against a small parameter
// model in a temporary folder, and synthetic mouse events.
#pragma once

#include "SmartComponentTestSupport.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/Button.h"
#include "widgets/toplevel/TooltipManager.h"

#include "basictools/Resources.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace widgettest
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

// An event at (inX, inY) of a press made at (inDownX, inDownY).
inline juce::MouseEvent MouseEventAt(juce::Component& inComponent, float inX, float inY, juce::ModifierKeys inMods,
                                     float inDownX, float inDownY)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, inY}, inMods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, now, {inDownX, inDownY},
                            now, 1, inX != inDownX || inY != inDownY);
}

// The release at (inX, inY) of a press made at (inDownX, inDownY) inHeldMs
// earlier, with the drag flag as the toolkit sets it: after 4 px of movement,
// or for a press held over 300 ms even without any.
inline juce::MouseEvent ReleaseAfter(juce::Component& inComponent, float inX, float inY, float inDownX, float inDownY,
                                     int inHeldMs)
{
    const juce::Time now = juce::Time::getCurrentTime();
    const bool dragged = juce::Point<float>(inX, inY).getDistanceFrom({inDownX, inDownY}) >= 4.0f || inHeldMs > 300;
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, inY}, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, now, {inDownX, inDownY},
                            now - juce::RelativeTime::milliseconds(inHeldMs), 1, dragged);
}

// Whether one of the lines contains inText.
inline bool AnyLineHas(const std::vector<std::string>& inLines, const std::string& inText)
{
    return std::any_of(inLines.begin(), inLines.end(),
                       [&](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
}

inline juce::MouseEvent MouseAt(juce::Component& inComponent, float inX, float inY, juce::ModifierKeys inMods = {})
{
    return MouseEventAt(inComponent, inX, inY, inMods, inX, inY);
}

// A root in a window of its own, for mouse events the toolkit delivers
// itself (the pressed component's mouse down, then the desktop's listeners).
// When it goes, so does the window; the server's pointer goes back where it
// was (a drag may warp it) and the keys held are let go, for the tests after.
class OnScreen
{
public:
    explicit OnScreen(juce::Component& ioRoot) : mRoot(ioRoot) { mRoot.addToDesktop(0); }
    ~OnScreen()
    {
        mRoot.removeFromDesktop();
        mPointer.setScreenPosition(mPointerWas);
        juce::ModifierKeys::currentModifiers = mKeysWere;
    }
    OnScreen(const OnScreen&) = delete;
    OnScreen& operator=(const OnScreen&) = delete;
    juce::ComponentPeer* Peer() const { return mRoot.getPeer(); }
    juce::MouseInputSource& Pointer() { return mPointer; }
    // The keys held (ctrl, shift) from now on, as the toolkit keeps them for
    // the events that follow.
    void Hold(juce::ModifierKeys inKeys) { juce::ModifierKeys::currentModifiers = inKeys; }
    // The window told of the mouse at a point of the root, with inButtons held.
    void Send(juce::Point<float> inAt, juce::ModifierKeys inButtons, int inLaterMs = 0)
    {
        mTime += inLaterMs;
        Peer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inAt, inButtons,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 mTime);
    }
    // A point of inTarget in the root.
    juce::Point<float> At(juce::Component& inTarget, float inX, float inY) const
    {
        return mRoot.getLocalPoint(&inTarget, juce::Point<float>(inX, inY));
    }
    // A click at a point of inTarget: the pointer comes there, then a press a
    // second after the last (never a double click) and a release.
    void Click(juce::Component& inTarget, float inX, float inY)
    {
        const juce::Point<float> at = At(inTarget, inX, inY);
        Send(at, {}, 1000);
        Send(at, juce::ModifierKeys::leftButtonModifier);
        Send(at, {}, 50);
    }

private:
    juce::Component& mRoot;
    juce::MouseInputSource mPointer = juce::Desktop::getInstance().getMainMouseSource();
    juce::Point<float> mPointerWas = mPointer.getScreenPosition();
    juce::ModifierKeys mKeysWere = juce::ModifierKeys::currentModifiers;
    juce::int64 mTime = juce::Time::currentTimeMillis();
};

// Journals the model's edit gestures ("begin X", "end X") and its announced
// writes ("X=0.5") into ioEvents, in the order they happen.
inline void JournalEdits(ParameterModel& ioModel, std::vector<std::string>& ioEvents)
{
    ioModel.AddGestureListener([&ioModel, &ioEvents](int inId, bool inBegin) {
        ioEvents.push_back(std::string(inBegin ? "begin " : "end ") + ioModel.Find(inId)->mName);
    });
    ioModel.AddChangeListener([&ioModel, &ioEvents](int inId, float inValue) {
        char text[64];
        std::snprintf(text, sizeof(text), "%s=%g", ioModel.Find(inId)->mName.c_str(), static_cast<double>(inValue));
        ioEvents.push_back(text);
    });
}

// Counts the repaints asked of the component it is attached to
// (setCachedComponentImage, which takes it over; attaching repaints once).
struct RepaintCounter : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override { return ++mCount, false; }
    bool invalidate(const juce::Rectangle<int>&) override { return ++mCount, false; }
    void releaseResources() override {}
    int mCount = 0;
};

class WidgetBuildTest : public ::testing::Test
{
protected:
    WidgetBuildTest() : mFolder(fs::temp_directory_path() / ("kyv_widgets_" + std::to_string(::getpid())))
    {
        RegisterControlWidgets();
        fs::create_directories(mFolder);
        // Images named in the GUI files are found beside them, in the folder
        // searched first and written into. The product's resources are only
        // read, last: they give the glyph font that every soft knob loads.
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
        Vorlake::Resources::GetInstance()->AddSearchFolder(KYV_RESOURCES_DIR);
    }
    ~WidgetBuildTest() override
    {
        mBuilder.reset();
        mRoot.reset();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    // Builds the widgets given as the components of a GUI file (after its
    // styles and constants, when given).
    bool Build(const std::string& inComponents, const std::string& inStyles = {}, const std::string& inConstants = {})
    {
        // Every build gets a fresh root, so no widget of a previous build answers.
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode" << mRootAttributes << ">"
                            << (inConstants.empty() ? "" : "<constants>" + inConstants + "</constants>")
                            << (inStyles.empty() ? "" : "<predefined-styles>" + inStyles + "</predefined-styles>")
                            << (mSharedComponents.empty()
                                    ? ""
                                    : "<sharedcomponents>" + mSharedComponents + "</sharedcomponents>")
                            << "<components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        mBuilder = MakeBuilder();
        mBuilder->SetBuildFlags(mBuilderFlags);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    // The builder Build uses; fixtures with widgets of their own override it.
    virtual std::unique_ptr<ModelUIBuilder> MakeBuilder()
    {
        return std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
    }
    // The build error without its source location.
    std::string Error() const
    {
        return guitest::MessageOf([&] { throw std::runtime_error(mBuilder->GetLastError()); });
    }
    template <typename T>
    T& Get(const std::string& inTitle)
    {
        auto* component = dynamic_cast<T*>(mBuilder->FindComponent(inTitle));
        if (component == nullptr)
            throw std::runtime_error("no widget " + inTitle);
        return *component;
    }
    float Value(const char* inName) { return mModel.Find(mModel.FindId(inName))->mValue; }
    // The lines the parameter tooltip takes from a widget the pointer enters
    // (the build needs a message manager in mSharedComponents), one "name: value" each;
    // the marked line has "* " in front.
    std::string HoverText(SmartComponent& ioWidget)
    {
        ioWidget.mouseEnter(MouseEventAt(ioWidget, 1.0f, 1.0f, {}, 1.0f, 1.0f));
        std::string text;
        for (const ParamTooltipInfo& line : mBuilder->GetShared().mParamTooltipManager->GetMessageEntries())
            text += (text.empty() ? "" : "\n") + std::string(line.mHighlighted ? "* " : "") + line.mName + ": " +
                    line.mValueText;
        ioWidget.mouseExit(MouseEventAt(ioWidget, 1.0f, 1.0f, {}, 1.0f, 1.0f));
        return text;
    }

    fs::path mFolder;
    int mBuilderFlags = 0;
    // Shared components of the GUI file ("<messagemanager/>" makes hover help show).
    std::string mSharedComponents;
    // Attributes of the file's root node (" syntax_version=\"2\"" for the braced constants).
    std::string mRootAttributes;
    ParameterModel mModel;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<ModelUIBuilder> mBuilder;
};

} // namespace widgettest
