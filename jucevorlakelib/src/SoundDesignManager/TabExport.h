// The "Export" page of the sound-design window: one button per export or
// import of the working set, the parameter tables of the result list's
// selection and the choice of the export folder. The page holds no preset
// data: a press starts the controller's task (choosers and the bank menu
// first where one is needed), and the controller reports through its status.
#pragma once

#include "SoundDesignManager/SDLookAndFeel.h"
#include "SoundDesignManager/SoundDesignerModeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

// The window's look, with captions of several lines drawn line by line in a
// font that fits the button's height.
class ExportLookAndFeel : public SDLookAndFeel
{
public:
    void drawButtonText(juce::Graphics& g, juce::TextButton& inButton, bool inHighlighted, bool inDown) override;
};

class TabExport : public juce::Component, public juce::Button::Listener
{
public:
    // What a chooser is asked for; the answer is a full path, or nothing when dismissed.
    struct ChooserRequest
    {
        std::string title;
        std::string initialFile; // the proposed file of a save chooser
        bool directories = false;
        bool save = false;
    };
    using FileChooserProvider = std::function<std::optional<std::string>(const ChooserRequest&)>;
    // Null restores the toolkit's chooser.
    static void SetFileChooserProvider(FileChooserProvider inProvider);

    explicit TabExport(SoundDesignerModeController* inController);
    ~TabExport() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;

    // The widgets, for tools and tests that press and look at them.
    juce::TextButton* FindButton(const juce::String& inText);
    juce::Label& GetCaption() { return mCaption; }
    juce::Label& GetFolderLabel() { return mFolderLabel; }
    juce::TextButton& GetParamsButton() { return mParamsButton; }
    juce::TextButton& GetDiffButton() { return mDiffButton; }

private:
    void SetUpButton(juce::TextButton& ioButton);
    void Press(juce::Button* inButton);
    void StartTask(SoundDesignerModeController::Task inTask);
    // Answers through the provider, else the toolkit's chooser (its answer
    // arrives later through inDone); an empty answer does nothing.
    void Choose(const ChooserRequest& inRequest, const juce::String& inPattern,
                std::function<void(const std::string&)> inDone);
    void ImportAsFactory();
    void ExportParameters(bool inDiff);

    ExportLookAndFeel mLookAndFeel;
    juce::Label mSpareLabel;
    juce::TextButton mYamlButton;
    juce::TextButton mInAppButton;
    juce::TextButton mCsvButton;
    juce::TextButton mCommentsButton;
    juce::TextButton mArtistsButton;
    juce::TextButton mSpellButton;
    juce::TextButton mImportFactoryButton;
    juce::TextButton mImportDefaultButton;
    juce::TextButton mImportCommentsButton;
    juce::Label mCaption;
    juce::TextButton mParamsButton;
    juce::TextButton mDiffButton;
    juce::TextButton mFolderButton;
    juce::Label mFolderLabel;
    SoundDesignerModeController* mController;
    juce::Colour mBackground;
};

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
