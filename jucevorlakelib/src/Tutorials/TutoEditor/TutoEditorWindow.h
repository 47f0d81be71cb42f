// The tutorial editor's document window: it holds the editor's controller and
// its content window, and follows the plug-in's editor (the controller hears
// every click on its components).
#pragma once

#include "Tutorials/TutoEditor/ContentWindow.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Vorlake::JuceVorlakeLib
{
class PresetBrowserController;
namespace DeclarativeUI
{
class UIBuilder;
}
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{

class TutoEditorWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* kTitle = "Tutorial Editor";
    static constexpr juce::uint32 kBackground = 0xFFF0F0F0;

    // Takes the controller; the close button runs inOnClose (which must not
    // delete the window while the button's handler runs: defer it).
    TutoEditorWindow(std::unique_ptr<TutoEditorController> inController, std::function<void()> inOnClose);
    ~TutoEditorWindow() override;

    // The window over the editor that inBuilder built, for the preset browser
    // controller (may be null), placed on the main display and shown, its
    // controller listening to every component of the editor. Null when no
    // display is known.
    static std::unique_ptr<TutoEditorWindow> Open(DeclarativeUI::UIBuilder& ioBuilder,
                                                  PresetBrowserController* inPresetBrowser, bool inBuilderMode,
                                                  std::function<void()> inOnClose);
    // Where it opens on a display of that area: centred across, 3/4 wide and
    // 4/5 high, 1/16 of the height from the top.
    static juce::Rectangle<int> PlacementOn(const juce::Rectangle<int>& inDisplayArea);

    void closeButtonPressed() override;

    TutoEditorController& GetController() { return *mController; }
    ContentWindow& GetContent() { return *mContent; }

private:
    // Declared in this order: the content goes first, then the controller.
    std::unique_ptr<TutoEditorController> mController;
    std::unique_ptr<ContentWindow> mContent;
    std::function<void()> mOnClose;
};

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
