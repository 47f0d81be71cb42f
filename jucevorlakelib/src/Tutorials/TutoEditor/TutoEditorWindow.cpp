#include "Tutorials/TutoEditor/TutoEditorWindow.h"

#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{

TutoEditorWindow::TutoEditorWindow(std::unique_ptr<TutoEditorController> inController, std::function<void()> inOnClose)
    : juce::DocumentWindow(kTitle, juce::Colour(kBackground), juce::DocumentWindow::allButtons, true),
      mController(std::move(inController)), mOnClose(std::move(inOnClose))
{
    // A file operation that fails (a folder that cannot be written, a file
    // in use) tells the author what and where, beside the log line.
    mController->SetMessageReporter([](const std::string& inMessage) {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, kTitle,
                                               juce::String::fromUTF8(inMessage.c_str()));
    });
    mContent = std::make_unique<ContentWindow>(*mController);
    setContentNonOwned(mContent.get(), false);
    setResizable(true, true);
    // The opaque background made the window opaque too; it is not.
    setOpaque(false);
}

TutoEditorWindow::~TutoEditorWindow()
{
    // The content, then the controller (which leaves every component of the
    // editor it listens to), then the window.
    clearContentComponent();
    mController->SetMessageReporter({});
    mContent.reset();
    mController.reset();
}

juce::Rectangle<int> TutoEditorWindow::PlacementOn(const juce::Rectangle<int>& inDisplayArea)
{
    const int w = inDisplayArea.getWidth();
    const int h = inDisplayArea.getHeight();
    // Placed from the main display's own corner: where another screen lies
    // left of or above it, a place counted from the desktop's corner lands
    // on that other screen, which may be off or unplugged, and the author
    // opens the editor and sees nothing.
    return {inDisplayArea.getX() + w / 2 - 6 * w / 16, inDisplayArea.getY() + h / 2 - 7 * h / 16, 3 * w / 4, 4 * h / 5};
}

std::unique_ptr<TutoEditorWindow> TutoEditorWindow::Open(DeclarativeUI::UIBuilder& ioBuilder,
                                                         PresetBrowserController* inPresetBrowser, bool inBuilderMode,
                                                         std::function<void()> inOnClose)
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (display == nullptr)
        return nullptr;
    // Pages built on demand are built now: the editor listens to them all.
    ioBuilder.BuildAllDeferredPages();
    DeclarativeUI::SShared& shared = ioBuilder.GetShared();
    TutorialAction* runtime = nullptr;
    if (const auto it = shared.mActions.find("Tutorial"); it != shared.mActions.end())
        runtime = dynamic_cast<TutorialAction*>(it->second);
    auto controller = std::make_unique<TutoEditorController>(inPresetBrowser, runtime,
                                                             TutoZoneSelection::FindIn(shared), &shared, inBuilderMode);
    auto window = std::make_unique<TutoEditorWindow>(std::move(controller), std::move(inOnClose));
    window->setUsingNativeTitleBar(true);
    window->setBounds(PlacementOn(display->userArea));
    window->setVisible(true);
    // The controller listens to every component itself instead of through
    // the builder's one tutorial-editor slot: it then leaves them on its own
    // when it goes, also while the editor's components are being destroyed,
    // when the builder's registry could not be walked.
    TutoEditorController& editor = window->GetController();
    for (const auto& entry : shared.mComponents)
        if (entry.second != nullptr)
            entry.second->AddListener(&editor);
    editor.InitAfterAllGUILoaded(shared);
    return window;
}

void TutoEditorWindow::closeButtonPressed()
{
    if (mOnClose)
        mOnClose();
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
