/*
 * Turns clicks and menu choices into calls on the tutorial controller, and shows or hides the
 * toolbar's and the content window's parts to match the current state. A choice travels from the
 * popup menu as an integer id to a dispatcher, which changes state, opens a dialog or starts an
 * operation. Creating and duplicating share one title-entry path and differ only by a flag that
 * must survive until the name is accepted or the entry cancelled. Commands that touch files mostly
 * go through the controller's file-operation wrapper.
 */
#include "Tutorials/TutoEditor/TutoEditorToolbar.h"

#include "Tutorials/TutoEditor/ContentWindow.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoEditor/TutoImport.h"
#include "Tutorials/TutorialAction.h"

#include "NameValidator.h"
#include "actions/Dialogs.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/Log.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{

namespace
{
constexpr const char* kCategory = "TutoEditor";

// The provider is a function-local static, built on first use and shared by every toolbar. It is
// returned by reference so that the setter can replace it in place.
TutoEditorToolbar::DirectoryChooserProvider& ChooserProvider()
{
    static TutoEditorToolbar::DirectoryChooserProvider provider;
    return provider;
}

// An installed provider takes precedence over the native chooser. Where modal loops are compiled
// out and no provider is set, the result is empty, which callers treat like a cancelled choice.
std::optional<std::string> ChooseDirectory(const std::string& inTitle, const std::string& inStart,
                                           const std::string& inPattern)
{
    if (const auto& provider = ChooserProvider())
        return provider(inTitle, inStart, inPattern);
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser(juce::String::fromUTF8(inTitle.c_str()),
                              juce::File(juce::String::fromUTF8(inStart.c_str())),
                              juce::String::fromUTF8(inPattern.c_str()));
    if (chooser.browseForDirectory())
        return chooser.getResult().getFullPathName().toStdString();
#endif
    return std::nullopt;
}

// Asks the file system first, so two spellings that reach one file through a link match. If that
// gives no match, the normalised texts are compared: "a/./b.xml" and "a/b.xml" are equal even when
// neither exists.
bool SamePath(const std::string& inA, const std::string& inB)
{
    // With the error code overload, a path that does not exist gives false here instead of
    // throwing, and the textual comparison still runs.
    std::error_code error;
    if (std::filesystem::equivalent(inA, inB, error))
        return true;
    return std::filesystem::path(inA).lexically_normal() == std::filesystem::path(inB).lexically_normal();
}
} // namespace

void TutoEditorToolbar::SetDirectoryChooserProvider(DirectoryChooserProvider inProvider)
{
    ChooserProvider() = std::move(inProvider);
}

bool TutoEditorToolbar::IsValidTutorialName(const std::string& inName)
{
    constexpr std::string_view allowed = kFileNameCharacters;
    // The check goes byte by byte, so a multi-byte UTF-8 character passes only if each of its
    // bytes is in the allowed set.
    for (const char c : inName)
        if (allowed.find(c) == std::string_view::npos)
            return false;
    // "", "." and ".." would name the folder itself or its parent.
    return inName.find_first_not_of('.') != std::string::npos;
}

// Both references are kept, not owned: the controller and the content must outlive the toolbar's
// use of them.
TutoEditorToolbar::TutoEditorToolbar(TutoEditorController& inController, ContentWindow& inContent)
    : mController(inController), mContent(inContent)
{
    mMenuButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kMenuColour));
    mMigrationButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kMigrationColour));
    mSaveButton.setColour(juce::TextButton::buttonColourId, juce::Colour(kSaveColour));
    for (juce::TextButton* button : {&mMenuButton, &mMigrationButton, &mSaveButton})
        button->setLookAndFeel(&mLookAndFeel);
    mTitleLabel.setJustificationType(juce::Justification::centred);
    mTitlePrompt.setText("Define the tutorial title:", juce::dontSendNotification);
    mNameExistsLabel.setText(kNameExists, juce::dontSendNotification);
    mDeletePrompt.setText("Delete the current tutorial ?", juce::dontSendNotification);
    mTitleEditor.setMultiLine(false);

    addAndMakeVisible(mMenuButton);
    addAndMakeVisible(mTitleLabel);
    addChildComponent(mMigrationButton);
    // SetState does not handle this button. Within this class its visibility changes only here and
    // where a title entry, a load or a migration hides it.
    mMigrationButton.setVisible(mController.GetBuilderMode());
    for (juce::Component* hidden : std::initializer_list<juce::Component*>{
             &mSaveButton, &mTitlePrompt, &mTitleEditor, &mConfirmSaveButton, &mCancelButton, &mNameExistsLabel,
             &mYesButton, &mNoButton, &mDeletePrompt})
        addChildComponent(*hidden);
    for (juce::TextButton* button :
         {&mMenuButton, &mMigrationButton, &mSaveButton, &mConfirmSaveButton, &mCancelButton, &mYesButton, &mNoButton})
        button->addListener(this);
}

TutoEditorToolbar::~TutoEditorToolbar()
{
    // The dialog goes first, because its "Parse" callback captures this toolbar and uses the
    // controller through it.
    mImportDialog.reset();
    for (juce::TextButton* button :
         {&mMenuButton, &mMigrationButton, &mSaveButton, &mConfirmSaveButton, &mCancelButton, &mYesButton, &mNoButton})
        button->removeListener(this);
    // mLookAndFeel is declared after the buttons and so is destroyed before them. They must let go
    // of it here, or they would still refer to a destroyed object.
    for (juce::TextButton* button : {&mMenuButton, &mMigrationButton, &mSaveButton})
        button->setLookAndFeel(nullptr);
}

// Shows exactly one group of controls. The name-exists label belongs to no group, so callers that
// leave the title entry hide it themselves.
void TutoEditorToolbar::SetState(State inState)
{
    mState = inState;
    for (juce::Component* each : std::initializer_list<juce::Component*>{&mMenuButton, &mTitleLabel, &mSaveButton})
        each->setVisible(inState == kNormal);
    for (juce::Component* each :
         std::initializer_list<juce::Component*>{&mTitlePrompt, &mTitleEditor, &mConfirmSaveButton, &mCancelButton})
        each->setVisible(inState == kTitleEntry);
    for (juce::Component* each : std::initializer_list<juce::Component*>{&mYesButton, &mNoButton, &mDeletePrompt})
        each->setVisible(inState == kDeleteConfirmation);
    // Without a tutorial there is no step to edit: the list stays, empty.
    mContent.GetStepEditor().setVisible(inState == kNormal && mController.IsLoaded());
    mContent.GetStepList().setVisible(inState == kNormal);
    mContent.GetViewport().setVisible(inState == kNormal);
}

void TutoEditorToolbar::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mMenuButton)
        ShowMenu();
    else if (inButton == &mSaveButton)
        mController.SaveTutorial();
    else if (inButton == &mConfirmSaveButton)
        ConfirmTitle();
    else if (inButton == &mCancelButton)
    {
        // Forgets a pending duplication, so that the flag does not outlive the entry it was set
        // for.
        mDuplicate = false;
        SetState(kNormal);
        mNameExistsLabel.setVisible(false);
    }
    else if (inButton == &mYesButton)
    {
        // The description is built before the operation runs, so it names the path that was
        // current before the deletion.
        mController.RunFileOperation("Deleting the tutorial " + mController.GetCurrentPath(),
                                     [this] { mController.DeleteTutorial(); });
        mTitleLabel.setText({}, juce::dontSendNotification);
        SetState(kNormal);
    }
    else if (inButton == &mNoButton)
        SetState(kNormal);
    else if (inButton == &mMigrationButton)
        MigrateTutorials();
}

void TutoEditorToolbar::ShowMenu()
{
    juce::PopupMenu menu;
    menu.addItem(kNew, "New");
    menu.addItem(kDuplicate, "Duplicate");
    juce::PopupMenu load;
    if (TutorialAction* runtime = mController.GetTutorialAction())
    {
        const std::vector<std::string> names = runtime->GetTutoNames();
        // An item's id carries its position in the list: with three tutorials the ids are 8, 9 and
        // 10. LoadTutorial reverses this on a fresh list of names, so the order must not change in
        // between.
        for (std::size_t i = 0; i < names.size(); ++i)
            load.addItem(kFirstTutorial + static_cast<int>(i), juce::String::fromUTF8(names[i].c_str()));
    }
    menu.addSubMenu("Load", load);
    menu.addSeparator();
    menu.addItem(kParseDocument, "Parse Google Docs");
    menu.addSeparator();
    menu.addItem(kDelete, "Delete");
    menu.addItem(kExport, "Export");
    menu.addItem(kExportAll, "Export All");
    menu.addSeparator();
    menu.addItem(kRunTuto, "Run Tuto");
    const auto options =
        juce::PopupMenu::Options().withTargetComponent(&mMenuButton).withMinimumWidth(mMenuButton.getWidth());
    RunMenuCommand(ShowPopupMenu(menu, options));
}

void TutoEditorToolbar::RunMenuCommand(int inId)
{
    switch (inId)
    {
        case 0:
            return;
        case kNew:
        case kDuplicate:
            mMigrationButton.setVisible(false);
            SetState(kTitleEntry);
            // Only the flag tells the two commands apart; ConfirmTitle passes it to CreateTutorial
            // once a name is accepted.
            mDuplicate = inId == kDuplicate;
            return;
        case kParseDocument:
            OpenImportDialog();
            return;
        case kDelete:
            // Nothing is deleted yet: the Yes button's branch in buttonClicked does that.
            SetState(kDeleteConfirmation);
            return;
        case kExport:
        case kExportAll:
            Export(inId == kExportAll);
            return;
        case kRunTuto:
            RunTutorial();
            return;
        default:
            // Every id without a case of its own lands here, so LoadTutorial has to check the
            // range itself.
            LoadTutorial(inId);
    }
}

void TutoEditorToolbar::LoadTutorial(int inId)
{
    std::vector<std::string> names;
    if (TutorialAction* runtime = mController.GetTutorialAction())
        names = runtime->GetTutoNames();
    // Id 10 gives index 2. An id below kFirstTutorial gives a negative index and is refused along
    // with those past the end, before the cast to an unsigned type.
    const int index = inId - kFirstTutorial;
    if (index < 0 || index >= static_cast<int>(names.size()))
    {
        CLog::Write(kCategory, kLogError, "[ButtonClicked] id ", inId, " not found");
        return;
    }
    const std::string& name = names[static_cast<std::size_t>(index)];
    mController.LoadTutoFromName(name);
    mTitleLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
    // The save button starts hidden and a load does not pass through SetState, so it has to be
    // shown here.
    mSaveButton.setVisible(true);
    // The migration button lies over the left part of the title, which has just been filled in.
    mMigrationButton.setVisible(false);
}

void TutoEditorToolbar::ConfirmTitle()
{
    const std::string name = mTitleEditor.getText().toStdString();
    if (!IsValidTutorialName(name))
    {
        // The message replaces what was typed. The state and mDuplicate stay as they are, so the
        // next attempt is still the same command.
        mTitleEditor.setText(kWrongName, juce::dontSendNotification);
        return;
    }
    bool created = false;
    // Two results are kept apart: ran tells whether the operation went through, created whether
    // the controller accepted the name. In either failure the title entry stays open and
    // mDuplicate keeps its value, so a retry under another name still duplicates.
    const bool ran = mController.RunFileOperation("Creating the tutorial " + name,
                                                  [&] { created = mController.CreateTutorial(name, mDuplicate); });
    if (!ran)
        return;
    if (!created)
    {
        mNameExistsLabel.setVisible(true);
        return;
    }
    mTitleLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
    mDuplicate = false;
    SetState(kNormal);
    mNameExistsLabel.setVisible(false);
}

void TutoEditorToolbar::Export(bool inAll)
{
    std::error_code error;
    // If the working directory cannot be read, the error overload returns an empty path and the
    // chooser is given an empty start instead of an exception ending the command.
    const std::string start = std::filesystem::current_path(error).string();
    const std::optional<std::string> folder =
        ChooseDirectory(inAll ? "Export all tutorials into: " : "Export current tutorial into: ", start, "*");
    if (!folder || folder->empty())
        return;
    mController.RunFileOperation(inAll ? "Exporting all tutorials into " + *folder
                                       : "Exporting the tutorial into " + *folder,
                                 [&] { mController.ExportTutorials(*folder, inAll); });
}

void TutoEditorToolbar::RunTutorial()
{
    TutorialAction* runtime = mController.GetTutorialAction();
    if (!mController.IsLoaded() || runtime == nullptr)
        return;
    // The order matters: saving first lets the reload read the edits just made, and the lookup
    // below needs the list as it stands after that reload. Without a registry the reload is
    // skipped and the runtime's present list is searched.
    mController.SaveTutorial();
    if (DeclarativeUI::SShared* registry = mController.GetRegistry())
        runtime->ReloadTutos(*registry);
    runtime->CloseTuto();
    // The open file's place in the re-read list, not the index kept from the
    // load: the list may order the files anew (a tutorial saved under a new
    // name, another added), and the kept index then ran another tutorial
    // than the one being edited. A file outside the list is said, not run.
    const std::vector<Tutorial>& tutorials = runtime->GetTutorials();
    for (std::size_t i = 0; i < tutorials.size(); ++i)
        if (SamePath(tutorials[i].mPath, mController.GetCurrentPath()))
        {
            // The runtime takes the position in its own list: a match on the third entry loads 2.
            runtime->LoadTuto(static_cast<int>(i));
            return;
        }
    CLog::Write(kCategory, kLogError, "[RunTuto] ", mController.GetCurrentPath(), " is not an installed tutorial");
}

void TutoEditorToolbar::OpenImportDialog()
{
    // Destroys an earlier dialog before the next is built; the assignment alone would construct
    // the new one while the old still existed.
    mImportDialog.reset();
    mImportDialog = std::make_unique<VorlakeDialog>("TEST", 500, 150, this, true);
    mImportDialog->SetWindowTitle(kImportTitle);
    mImportDialog->SetDescription(kImportWarning, -1);
    // The key "tuto_id" is the one ParseTutorials reads back, so both must change together.
    mImportDialog->AddTextField("tuto_id", "Tuto ID", "Tuto ID", 75, 150, [](VorlakeDialog&) { return true; });
    mImportDialog->AddButton("Parse", [this](VorlakeDialog& ioDialog) { return ParseTutorials(ioDialog); });
    mImportDialog->ShowTemporaryDialog();
}

bool TutoEditorToolbar::ParseTutorials(VorlakeDialog& ioDialog)
{
    // The fields are gathered first, so that the id read next is what the author typed.
    ioDialog.CollectValues();
    const std::string id = ioDialog.GetAttributeValue("tuto_id");
    // The namespace qualifier is needed: inside this class the plain name finds the member
    // function, which hides the free one. An empty id comes back at once as a failure; otherwise,
    // if the parser is started, the call waits until it ends or is stopped at its time limit.
    const TutoImportOutcome outcome = TutoEditor::ParseTutorials(mController, id, TutoImportPaths::ForProduct());
    // Success and failure both show their message; a failure returns false, which leaves the
    // dialog open for another id.
    ioDialog.SetDescription(outcome.mMessage, -1);
    return outcome.mSucceeded;
}

void TutoEditorToolbar::MigrateTutorials()
{
    TutoEditor::MigrateTutorials(mController);
    // The migration returns no result, so the button goes away whatever happened to the individual
    // files.
    mMigrationButton.setVisible(false);
}

void TutoEditorToolbar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // For a width of 503 a column is 100: the menu takes 0 to 100, the save button 403 to 503, and
    // the title the 303 between them, including the remainder of the division. Controls of
    // different states may share the same place, as SetState shows one group at a time.
    const int c = w / 5;
    mMenuButton.setBounds(0, 0, c, h);
    mMigrationButton.setBounds(c + 5, 0, c, h);
    mTitleLabel.setBounds(c, 0, w - 2 * c, h);
    mSaveButton.setBounds(w - c, 0, c, h);
    mTitlePrompt.setBounds(10, 0, 200, h);
    mTitleEditor.setBounds(200, 0, 200, h);
    mConfirmSaveButton.setBounds(400, 0, c, h);
    mCancelButton.setBounds(c + 400, 0, c, h);
    mNameExistsLabel.setBounds(10, 0, 200, h);
    mDeletePrompt.setBounds(10, 0, 200, h);
    mYesButton.setBounds(200, 0, c, h);
    mNoButton.setBounds(c + 200, 0, c, h);
}

void TutoEditorToolbar::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(mBackground);
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
