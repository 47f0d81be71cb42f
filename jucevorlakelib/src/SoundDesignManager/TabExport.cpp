/*
 * Turns presses on the page's buttons into tasks of the controller. Press identifies the button by
 * address and either starts a task at once or first asks for a file, a folder or a factory pack.
 * Choose hands its answer to a callback, and the import callbacks store that answer in the
 * controller before they start their task. Tasks capture the controller pointer and plain values,
 * never the page.
 */
#include "SoundDesignManager/TabExport.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetTaxonomy.h"
#include "widgets/PopupMenuProvider.h"

#include <algorithm>
#include <vector>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
const juce::Colour kButtonColour(0xFF47464D);
const juce::Colour kButtonText(0xFFFFFFFF);

// One provider serves every page, as the static lives for the whole process and is returned by
// reference so that the setter can assign to it. It starts as an empty std::function, which tests
// false and makes Choose use the toolkit's dialog.
TabExport::FileChooserProvider& ChooserProvider()
{
    static TabExport::FileChooserProvider provider;
    return provider;
}

// Decodes explicitly because juce::String's constructor from a plain char pointer expects ASCII; a
// pack or folder name with accents would come out garbled.
juce::String Utf8(const std::string& inText)
{
    return juce::String::fromUTF8(inText.c_str());
}
} // namespace

void ExportLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& inButton, bool inHighlighted, bool inDown)
{
    // A caption is split at its line breaks: "Export all params\nto .CSV" gives two parts and is
    // drawn below, while a caption without a break goes to the base class unchanged.
    const juce::StringArray parts = juce::StringArray::fromLines(inButton.getButtonText());
    const int lines = parts.size();
    if (lines < 2)
    {
        SDLookAndFeel::drawButtonText(g, inButton, inHighlighted, inDown);
        return;
    }
    g.setColour(inButton.findColour(inDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    juce::Font font = getTextButtonFont(inButton, inButton.getHeight());
    // Two pixels stay free above and below. A button 40 high with two lines leaves (40 - 4) / 2 =
    // 18 pixels per line, so a taller font shrinks to 18 and a smaller one keeps its size.
    const float fitting = static_cast<float>(inButton.getHeight() - 4) / static_cast<float>(lines);
    font.setHeight(std::min(font.getHeight(), fitting));
    g.setFont(font);
    // One band per line, each line squeezed rather than wrapped.
    const int band = (inButton.getHeight() - 4) / lines;
    // With bands of 18 pixels the lines start at y = 2 and y = 20.
    for (int k = 0; k < lines; ++k)
        g.drawFittedText(parts[k], 2, 2 + k * band, inButton.getWidth() - 4, band, juce::Justification::centred, 1,
                         0.5f);
}

void TabExport::SetFileChooserProvider(FileChooserProvider inProvider)
{
    // Takes effect on pages that are already open too, since Choose looks the provider up on each
    // call.
    ChooserProvider() = std::move(inProvider);
}

TabExport::TabExport(SoundDesignerModeController* inController)
    : mController(inController), mBackground(juce::Colour::fromString("FF27272d"))
{
    mYamlButton.setButtonText("Export to Yaml");
    mInAppButton.setButtonText("Export to InApp");
    mCsvButton.setButtonText("Export to .CSV");
    mCommentsButton.setButtonText("Export Comments");
    mArtistsButton.setButtonText("Export Artists");
    mSpellButton.setButtonText("Spell Issues");
    mImportFactoryButton.setButtonText("Import As Factory");
    mImportDefaultButton.setButtonText("Import As Default");
    mImportCommentsButton.setButtonText("Import Comments");
    mCaption.setText("Actions on presets selected in the result list:", juce::dontSendNotification);
    mParamsButton.setButtonText("Export all params\nto .CSV");
    mDiffButton.setButtonText("Export diff between\npresets to .CSV");
    mFolderButton.setButtonText("Select Folder");

    // A null controller is accepted here: the label then shows no folder, and Press returns before
    // it does anything.
    const std::string folder = mController != nullptr ? mController->RefreshExportFolder() : std::string();
    mFolderLabel.setText("Export Folder: " + Utf8(folder), juce::dontSendNotification);
    mFolderLabel.setJustificationType(juce::Justification::centred);

    // SetUpButton makes its button visible, so the two buttons that are not offered can be hidden
    // only after this loop has run.
    for (juce::TextButton* button : {&mCommentsButton, &mArtistsButton, &mCsvButton, &mYamlButton, &mInAppButton})
        SetUpButton(*button);
    // The pack description and the In-App bundle are not offered in the window.
    mInAppButton.setVisible(false);
    mYamlButton.setVisible(false);
    for (juce::TextButton* button : {&mSpellButton, &mImportDefaultButton, &mImportFactoryButton,
                                     &mImportCommentsButton, &mFolderButton, &mParamsButton, &mDiffButton})
        SetUpButton(*button);
    for (juce::Label* label : {&mCaption, &mFolderLabel})
    {
        addAndMakeVisible(*label);
        label->setLookAndFeel(&mLookAndFeel);
    }
}

TabExport::~TabExport()
{
    // A component refers to its look-and-feel without owning it, so each widget that was given
    // mLookAndFeel lets go of it before the members are destroyed. A widget newly set up with this
    // look has to be added to these lists as well.
    for (juce::Label* label : {&mCaption, &mFolderLabel})
        label->setLookAndFeel(nullptr);
    for (juce::TextButton* button : {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mArtistsButton,
                                     &mSpellButton, &mImportFactoryButton, &mImportDefaultButton,
                                     &mImportCommentsButton, &mParamsButton, &mDiffButton, &mFolderButton})
        button->setLookAndFeel(nullptr);
}

void TabExport::SetUpButton(juce::TextButton& ioButton)
{
    addAndMakeVisible(ioButton);
    // This registration is what brings the button's clicks to buttonClicked.
    ioButton.addListener(this);
    ioButton.setColour(juce::TextButton::buttonColourId, kButtonColour);
    ioButton.setColour(juce::TextButton::textColourOffId, kButtonText);
    ioButton.setLookAndFeel(&mLookAndFeel);
}

// Compares the whole caption, line break included, and also finds the two hidden buttons. Returns
// null when no caption matches.
juce::TextButton* TabExport::FindButton(const juce::String& inText)
{
    for (juce::TextButton* button : {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mArtistsButton,
                                     &mSpellButton, &mImportFactoryButton, &mImportDefaultButton,
                                     &mImportCommentsButton, &mParamsButton, &mDiffButton, &mFolderButton})
        if (button->getButtonText() == inText)
            return button;
    return nullptr;
}

void TabExport::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void TabExport::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The page is a grid of six columns and sixteen rows. At 600 x 640 a cell is 100 x 40: exports
    // stand at y = 40, imports at 120, the parameter buttons at 200, and the caption at 200 - 30 =
    // 170, just above them.
    const int c = w / 6;
    const int b = h / 16;
    mFolderLabel.setBounds(0, 0, w / 2, h / 32);
    mFolderButton.setBounds(w / 2, 0, w / 2, h / 32);
    // The hidden buttons use up their columns as well, so the first visible one, mCsvButton,
    // starts at 2 * c.
    int k = 0;
    for (juce::TextButton* button :
         {&mYamlButton, &mInAppButton, &mCsvButton, &mCommentsButton, &mArtistsButton, &mSpellButton})
        button->setBounds(k++ * c, b, c, b);
    mImportDefaultButton.setBounds(0, 3 * b, c, b);
    mImportFactoryButton.setBounds(c, 3 * b, c, b);
    mImportCommentsButton.setBounds(3 * c, 3 * b, c, b);
    mCaption.setBounds(0, 5 * b - (3 * b) / 4, w / 2, b / 2);
    mParamsButton.setBounds(0, 5 * b, c, b);
    mDiffButton.setBounds(c, 5 * b, c, b);
}

void TabExport::buttonClicked(juce::Button* inButton)
{
    // A failure (no browser controller) is said in the status, never thrown into the toolkit.
    try
    {
        Press(inButton);
    }
    catch (const std::exception& e)
    {
        // mController cannot be null here: with a null controller Press returns at once and throws
        // nothing.
        mController->SetStatus(e.what(), StatusKind::Error);
        mController->UpdateInfoBar();
    }
}

void TabExport::StartTask(SoundDesignerModeController::Task inTask)
{
    // All tasks of the page pass through here and so run with the same second argument.
    mController->RunTask(std::move(inTask), true);
}

void TabExport::Press(juce::Button* inButton)
{
    if (mController == nullptr)
        return;
    // The lambdas copy this pointer instead of capturing the page, so a running task does not
    // depend on the page still being there.
    SoundDesignerModeController* controller = mController;
    if (inButton == &mYamlButton)
        StartTask([controller]() { controller->ExportYaml(); });
    else if (inButton == &mInAppButton)
        StartTask([controller]() { controller->ExportInApp(); });
    else if (inButton == &mCsvButton)
        StartTask([controller]() { controller->ExportCsv(); });
    else if (inButton == &mCommentsButton)
        StartTask([controller]() { controller->ExportComments(); });
    else if (inButton == &mArtistsButton)
        StartTask([controller]() { controller->ExportArtists(); });
    else if (inButton == &mSpellButton)
        StartTask([controller]() { controller->ExportSpellIssues(); });
    else if (inButton == &mImportDefaultButton || inButton == &mImportCommentsButton)
    {
        // Kept as a value because the callback needs it after the button comparison, for the
        // choice of the task.
        const bool comments = inButton == &mImportCommentsButton;
        Choose({comments ? "Choose the comments file..." : "Choose a exported file...", {}, false, false}, "*",
               [this, controller, comments](const std::string& inFile) {
                   // The file goes in before the task starts, as the import calls take no
                   // argument.
                   controller->SetImportFile(inFile);
                   if (comments)
                       StartTask([controller]() { controller->ImportComments(); });
                   else
                       StartTask([controller]() { controller->ImportAsDefault(); });
               });
    }
    else if (inButton == &mImportFactoryButton)
        ImportAsFactory();
    else if (inButton == &mFolderButton)
        Choose({"Choose a directory...", {}, true, false}, "*", [this, controller](const std::string& inFolder) {
            mFolderLabel.setText("Export path: " + Utf8(inFolder), juce::dontSendNotification);
            controller->SetExportFolder(inFolder);
        });
    else if (inButton == &mParamsButton || inButton == &mDiffButton)
        ExportParameters(inButton == &mDiffButton);
}

// Asks for the pack first and the file second; dismissing either one ends the import with nothing
// stored and no task started. The test for a negative instrument id comes before the cast, which
// would turn -1 into a huge unsigned id.
void TabExport::ImportAsFactory()
{
    // The factory packs of the product's kind, from the one table the bank
    // menus and the browser read too.
    const bool effect = mController->GetInstrumentId() >= 0 &&
                        InstrumentCatalog::IsEffect(static_cast<std::uint32_t>(mController->GetInstrumentId()));
    const PresetStringList& banks = effect ? FxFactoryPacks() : DefaultFactoryPacks();
    juce::PopupMenu menu;
    // Ids start at 1 because a JUCE menu reports 0 when it is dismissed. The third pack has id 3
    // and is read back as banks[2].
    for (std::size_t k = 0; k < banks.size(); ++k)
        menu.addItem(static_cast<int>(k) + 1, Utf8(banks[k]));
    const int chosen = ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(&mImportFactoryButton));
    if (chosen < 1 || chosen > static_cast<int>(banks.size()))
        return;
    const std::string bank = banks[static_cast<std::size_t>(chosen - 1)];
    SoundDesignerModeController* controller = mController;
    Choose({"Choose an exported file...", {}, false, false}, "*", [this, controller, bank](const std::string& inFile) {
        controller->SetImportFile(inFile);
        controller->SetImportBank(bank);
        StartTask([controller]() { controller->ImportAsFactory(); });
    });
}

void TabExport::ExportParameters(bool inDiff)
{
    // The folder is read again: a preference changed meanwhile is seen.
    const std::string folder = mController->RefreshExportFolder();
    // For the folder "/data/out" the diff export proposes "/data/out/presets_diff.csv".
    const std::string proposed =
        PresetPathToUtf8(PresetPathFromUtf8(folder) / (inDiff ? "presets_diff.csv" : "presets.csv"));
    SoundDesignerModeController* controller = mController;
    Choose({"Export params to...", proposed, false, true}, "*.csv",
           [this, controller, inDiff](const std::string& inFile) {
               // inFile is only a reference for the time of the callback, so the task carries its
               // own copy of the path.
               const juce::String path = Utf8(inFile);
               StartTask([controller, path, inDiff]() { controller->ExportSelectionCsv(path.toStdString(), inDiff); });
           });
}

// Both ways are synchronous: inDone runs before Choose returns, at most once, and not at all when
// the chooser is dismissed.
void TabExport::Choose(const ChooserRequest& inRequest, const juce::String& inPattern,
                       std::function<void(const std::string&)> inDone)
{
    if (ChooserProvider())
    {
        // No answer and an empty answer both count as dismissed. The provider sees the request but
        // not the file pattern.
        if (const auto answer = ChooserProvider()(inRequest); answer && !answer->empty())
            inDone(*answer);
        return;
    }
    const juce::File initial = inRequest.initialFile.empty() ? juce::File() : juce::File(Utf8(inRequest.initialFile));
    int flags = inRequest.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                               : juce::FileBrowserComponent::openMode;
    // Combined with the mode above: a folder request gives openMode with canSelectDirectories, a
    // parameter export gives saveMode with the overwrite warning and canSelectFiles.
    flags |= inRequest.directories ? juce::FileBrowserComponent::canSelectDirectories
                                   : juce::FileBrowserComponent::canSelectFiles;
    // Modal, whether the toolkit draws the dialog or the desktop's own chooser
    // program does: the tab takes no other click until the answer is in, so
    // a second chooser can never replace the first one and lose its answer.
    // The chooser lives on this stack, not in the tab, which the host may
    // close while the dialog is open.
    juce::Component::SafePointer<TabExport> safe(this);
    juce::FileChooser chooser(Utf8(inRequest.title), initial, inPattern, true);
    // The page may have been deleted while the dialog ran its own message loop. The callbacks use
    // the page, so the pointer is checked before inDone is called.
    if (!chooser.showDialog(flags, nullptr) || safe == nullptr)
        return;
    const juce::File result = chooser.getResult();
    if (result != juce::File())
        inDone(result.getFullPathName().toStdString());
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
