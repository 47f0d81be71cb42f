// The strip at the top left of the tutorial editor: the commands on whole
// tutorials (new, duplicate, load, delete, save, export, run, the import
// from a document and the zone migration) in three states: normal, title
// entry for a new name, and the confirmation of a deletion.
#pragma once

#include "Tutorials/TutoEditor/TELookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class VorlakeDialog;
}

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
class ContentWindow;
class TutoEditorController;

class TutoEditorToolbar : public juce::Component, public juce::Button::Listener
{
public:
    enum State
    {
        kNormal = 0,
        kTitleEntry = 1,
        kDeleteConfirmation = 2
    };
    // Menu item ids; the installed tutorials follow from kFirstTutorial.
    enum MenuId
    {
        kNew = 1,
        kDuplicate = 2,
        kDelete = 3,
        kExport = 4,
        kExportAll = 5,
        kRunTuto = 6,
        kParseDocument = 7,
        kFirstTutorial = 8
    };
    static constexpr juce::uint32 kBackground = 0xFF27272D;
    static constexpr juce::uint32 kMenuColour = 0xFF00008B;
    static constexpr juce::uint32 kMigrationColour = 0xFF008B8B;
    static constexpr juce::uint32 kSaveColour = 0xFF008000;
    static constexpr const char* kWrongName = "Wrong character in tutorial name !";
    static constexpr const char* kNameExists = "Name already exists, save under another name.";
    static constexpr const char* kImportTitle = "Parse Tutorials from Google Docs";
    static constexpr const char* kImportWarning =
        "WARNING ! Parsing tutorials from Google Docs will erase the current ones, hence deleting zones and linked "
        "presets. A backup will be created in the tutorial root folder.";

    // Answers the directory chooser in place of a person (tests): the chosen
    // folder, nothing when cancelled. Null restores the native chooser.
    using DirectoryChooserProvider = std::function<std::optional<std::string>(
        const std::string& inTitle, const std::string& inStart, const std::string& inPattern)>;
    static void SetDirectoryChooserProvider(DirectoryChooserProvider inProvider);

    TutoEditorToolbar(TutoEditorController& inController, ContentWindow& inContent);
    ~TutoEditorToolbar() override;

    // A name that may become a tutorial file: only the allowed characters
    // (those of step titles too), and more than a run of full stops.
    static bool IsValidTutorialName(const std::string& inName);

    void buttonClicked(juce::Button* inButton) override;
    void resized() override;
    void paint(juce::Graphics& ioGraphics) override;

    // The menu, then the command chosen (0: dismissed).
    void ShowMenu();
    void RunMenuCommand(int inId);
    // The "Parse" callback of the import dialog: true closes it.
    bool ParseTutorials(VorlakeDialog& ioDialog);
    // The "Migration" button's handler.
    void MigrateTutorials();

    State GetState() const { return mState; }
    bool IsDuplicating() const { return mDuplicate; }
    juce::TextButton& GetMenuButton() { return mMenuButton; }
    juce::TextButton& GetMigrationButton() { return mMigrationButton; }
    juce::Label& GetTitleLabel() { return mTitleLabel; }
    juce::TextButton& GetSaveButton() { return mSaveButton; }
    juce::Label& GetTitlePrompt() { return mTitlePrompt; }
    juce::TextEditor& GetTitleEditor() { return mTitleEditor; }
    juce::TextButton& GetConfirmSaveButton() { return mConfirmSaveButton; }
    juce::TextButton& GetCancelButton() { return mCancelButton; }
    juce::Label& GetNameExistsLabel() { return mNameExistsLabel; }
    juce::TextButton& GetYesButton() { return mYesButton; }
    juce::TextButton& GetNoButton() { return mNoButton; }
    juce::Label& GetDeletePrompt() { return mDeletePrompt; }
    VorlakeDialog* GetImportDialog() const { return mImportDialog.get(); }

private:
    void SetState(State inState);
    void ConfirmTitle();
    void LoadTutorial(int inId);
    void Export(bool inAll);
    void RunTutorial();
    void OpenImportDialog();

    juce::TextButton mMenuButton{"Menu"};
    juce::TextButton mMigrationButton{"Migration"};
    juce::Label mTitleLabel;
    juce::TextButton mSaveButton{"Save"};
    juce::Label mTitlePrompt;
    juce::TextEditor mTitleEditor;
    juce::TextButton mConfirmSaveButton{"Save"};
    juce::TextButton mCancelButton{"Cancel"};
    juce::Label mNameExistsLabel;
    juce::TextButton mYesButton{"Yes"};
    juce::TextButton mNoButton{"No"};
    juce::Label mDeletePrompt;

    TutoEditorController& mController;
    ContentWindow& mContent;
    TELookAndFeel mLookAndFeel;
    juce::Colour mBackground{kBackground};
    std::unique_ptr<VorlakeDialog> mImportDialog;
    bool mDuplicate = false;
    State mState = kNormal;
};

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
