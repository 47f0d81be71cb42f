/*
 * Shows the controller's errors and warnings as collapsible lists, one group per finding type,
 * from which a preset can be loaded or fixed. Rebuild copies the findings out of the controller's
 * tables under the task mutex, and each group serves its copy to a list box that asks for one line
 * component per row. Clicks on "Fix" and "Fix All" go back to the controller. A finished task
 * leads to a new Rebuild, which replaces the groups and is therefore posted to the message loop. A
 * group that changes its height tells the tab through a callback, and the tab stacks the groups
 * again.
 */
#include "SoundDesignManager/TabPresetValidator.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/BottomInfoBar.h"
#include "SoundDesignManager/SoundDesignChecks.h"
#include "basictools/Log.h"

#include <algorithm>
#include <mutex>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
const juce::Colour kGrey(0xFF808080);
const juce::Colour kListBackground(0xFF27272d);

// Lives in this source file's unnamed namespace, so it is separate from the export page's
// provider: setting one leaves the other as it was.
TabPresetValidator::FileChooserProvider& ChooserProvider()
{
    static TabPresetValidator::FileChooserProvider provider;
    return provider;
}

juce::String Utf8(const std::string& inText)
{
    return juce::String::fromUTF8(inText.c_str());
}

// Gives 0 when there is no primary display; the tab's width test then holds for any width, and
// errors and warnings stand side by side.
int MainDisplayWidth()
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea.getWidth() : 0;
}
} // namespace

void TabPresetValidator::SetFileChooserProvider(FileChooserProvider inProvider)
{
    // An empty function brings the toolkit's dialog back, because buttonClicked tests the provider
    // on each press.
    ChooserProvider() = std::move(inProvider);
}

// -- Label and line ------------------------------------------------------------------------------

CustomLabelListener::CustomLabelListener(GroupPresetToValidate* inGroup, int inRow, std::string inPath)
    : mGroup(inGroup), mRow(inRow), mPath(std::move(inPath))
{
}

void CustomLabelListener::mouseDown(const juce::MouseEvent& inEvent)
{
    // The label covers the whole row and receives the press in place of the list box, so the
    // selection is passed on by hand, with the modifier keys.
    mGroup->GetList().selectRowsBasedOnModifierKeys(mRow, inEvent.mods, false);
    // A double click arrives as two presses with click counts 1 and 2: both select the row, and
    // only the second goes on to load the preset.
    if (inEvent.getNumberOfClicks() < 2)
        return;
    try
    {
        mGroup->GetController()->GetBrowserController().LoadPresetFromPath(false, 0, mPath, 3);
    }
    // The error ("The preset Browser Controller hasn't been created yet", or a
    // failed load) is raised inside the toolkit's mouse callback: let through,
    // it would end the host. It goes to the info bar instead, where the sound
    // designer sees why the preset did not load.
    catch (const std::exception& e)
    {
        mGroup->GetController()->SetStatus(e.what(), StatusKind::Error);
        mGroup->GetController()->UpdateInfoBar();
    }
}

LinePresetToValidate::LinePresetToValidate(const Finding& inFinding, GroupPresetToValidate* inGroup, bool inAllowFix,
                                           int inRow)
    : mFinding(inFinding), mGroup(inGroup), mAllowFix(inAllowFix), mRow(inRow),
      mLabel(inGroup, inRow, inFinding.filePath)
{
    mLabel.setText(Utf8(mFinding.message), juce::dontSendNotification);
    mLabel.setColour(juce::Label::textColourId, juce::Colours::white);
    mLabel.setEditable(false);
    addAndMakeVisible(mLabel);
    // When fixing is not allowed the button is never added to the line, so it is neither drawn nor
    // clickable.
    if (mAllowFix)
    {
        mFix.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF47464D));
        mFix.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        mFix.setLookAndFeel(&mLookAndFeel);
        mFix.addListener(this);
        addAndMakeVisible(mFix);
    }
}

LinePresetToValidate::~LinePresetToValidate()
{
    mFix.setLookAndFeel(nullptr);
}

// The list box reuses line components for other rows while it scrolls. Row, path and text have to
// change together; otherwise a double click would select or load what the line showed before.
// mAllowFix stays, since it is the same for the whole group.
void LinePresetToValidate::SetFinding(const Finding& inFinding, int inRow)
{
    mFinding = inFinding;
    mRow = inRow;
    mLabel.SetRow(inRow, inFinding.filePath);
    mLabel.setText(Utf8(mFinding.message), juce::dontSendNotification);
}

void LinePresetToValidate::SetSelected(bool inSelected)
{
    // Black is readable on the white that paintListBoxItem fills behind a selected row, white on
    // the dark list background.
    mLabel.setColour(juce::Label::textColourId, inSelected ? juce::Colours::black : juce::Colours::white);
}

void LinePresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The message fills the line; "Fix", added after it, lies over its end.
    mLabel.setBounds(0, 0, w, h);
    if (mAllowFix)
        mFix.setBounds(w - 30, h / 16, 30, h - h / 8);
}

void LinePresetToValidate::buttonClicked(juce::Button* inButton)
{
    if (inButton != &mFix)
        return;
    SoundDesignerModeController* controller = mGroup->GetController();
    // Controller and finding are held in locals because applying the fix can lead to a rebuild
    // that deletes this line. Nothing from here on, the catch block included, reads a member after
    // the calls.
    Finding finding = mFinding;
    try
    {
        controller->FixFinding(finding);
        controller->ApplyFix(finding, true);
    }
    catch (const std::exception& e)
    {
        controller->SetStatus(e.what(), StatusKind::Error);
        controller->UpdateInfoBar();
    }
}

// -- Group ---------------------------------------------------------------------------------------

GroupPresetToValidate::GroupPresetToValidate(std::int32_t inType, std::vector<Finding> inFindings, bool inAllowFix,
                                             SoundDesignerModeController* inController, int inWidth, int inHeight,
                                             TabPresetValidator* inTab)
    : mTab(inTab), mAllowFix(inAllowFix), mController(inController), mType(inType), mFindings(std::move(inFindings))
{
    // Throws std::out_of_range for a type without a name.
    const auto& names = PresetValidationTitles();
    const auto name = names.find(inType);
    // This check comes before any widget receives the look-and-feel, as the destructor does not
    // run for an object whose constructor throws. Fill catches the exception and leaves out just
    // this group.
    if (name == names.end())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    // A help text is optional: without one mHelpText stays empty and SetHelpShown does nothing.
    const auto& helps = PresetValidationFixes();
    if (const auto help = helps.find(inType); help != helps.end())
        mHelpText = "[HELP] " + help->second;

    IPresetManager* manager = mController->GetPresetManager();
    // The caller's wish is only one condition; fixing also needs a preset manager with sound
    // design mode available. The result decides on "Fix All" here and on the "Fix" button of each
    // line made later.
    mAllowFix = inAllowFix && manager != nullptr && manager->IsSoundDesignModeAvailable();
    if (mAllowFix && !mFindings.empty())
    {
        mFixAll = std::make_unique<juce::TextButton>("Fix All");
        // Changes the component's name but not its caption: the button still reads "Fix All",
        // while its name tells which finding type it belongs to.
        mFixAll->setName(Utf8(name->second));
        mFixAll->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
        mFixAll->setColour(juce::TextButton::textColourOffId, juce::Colours::white);
        mFixAll->setLookAndFeel(&mLookAndFeel);
        mFixAll->addListener(this);
        // Lets the group receive the button's mouse events, so that mouseEnter and mouseExit can
        // show and hide the help. The false leaves out events of nested children.
        mFixAll->addMouseListener(this, false);
        addAndMakeVisible(*mFixAll);
    }
    mExpand.setLookAndFeel(&mLookAndFeel);
    // The group starts expanded. buttonClicked goes by the list's visibility and not by this
    // state, so both have to start out alike.
    mExpand.setToggleState(true, juce::dontSendNotification);
    mExpand.addListener(this);
    addAndMakeVisible(mExpand);

    // A type with three findings gets its title followed by "(3)".
    mTitle.setText(Utf8(name->second + " (" + std::to_string(mFindings.size()) + ") "), juce::dontSendNotification);
    mTitle.setFont(juce::Font(20.0f));
    mTitle.setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(mTitle);

    mList.setModel(this);
    mList.setOutlineThickness(1);
    mList.setColour(juce::ListBox::outlineColourId, kGrey);
    mList.setColour(juce::ListBox::backgroundColourId, kListBackground);
    mList.setRowHeight(kRowHeight);
    mList.getViewport()->setSingleStepSizes(20, kRowHeight);
    mList.getViewport()->setScrollBarThickness(10);
    mList.updateContent();
    addAndMakeVisible(mList);

    const int n = static_cast<int>(mFindings.size());
    // Short lists are shown in full, long ones scroll. With inHeight 400, rows totalling 300
    // pixels give 300 plus one row height, while rows totalling 500 give 5 + 400 / 2 = 205.
    const int height = n * kRowHeight < inHeight ? n * kRowHeight + kRowHeight : 5 + inHeight / 2;
    // Comes last because setSize calls resized(), which places the widgets set up above.
    setSize(inWidth - 20, height);
}

GroupPresetToValidate::~GroupPresetToValidate()
{
    // The list box holds a plain pointer to this group as its model; it is cleared before the
    // group's members go away.
    mList.setModel(nullptr);
    mExpand.setLookAndFeel(nullptr);
    if (mFixAll)
        mFixAll->setLookAndFeel(nullptr);
}

// Draws only the background of a selected row; the text belongs to the line component on top.
void GroupPresetToValidate::paintListBoxItem(int, juce::Graphics& g, int, int, bool inSelected)
{
    if (inSelected)
        g.fillAll(juce::Colours::white);
}

// Follows the list box's ownership rule: inExisting is either returned for further use or deleted
// here. The returned component then belongs to the list box.
juce::Component* GroupPresetToValidate::refreshComponentForRow(int inRow, bool inSelected, juce::Component* inExisting)
{
    // The list box may ask for rows past the end, so the index is checked before mFindings is
    // read.
    if (inRow < 0 || inRow >= static_cast<int>(mFindings.size()))
    {
        delete inExisting;
        return nullptr;
    }
    auto* line = dynamic_cast<LinePresetToValidate*>(inExisting);
    // The cast gives null both when there is no component yet and when it is of another type;
    // deleting a null pointer does nothing.
    if (line == nullptr)
    {
        delete inExisting;
        line = new LinePresetToValidate(mFindings[static_cast<std::size_t>(inRow)], this, mAllowFix, inRow);
    }
    else
        line->SetFinding(mFindings[static_cast<std::size_t>(inRow)], inRow);
    line->SetSelected(inSelected);
    // Keeps the selection to one group at a time. The rows deselected elsewhere are refreshed with
    // inSelected false, so their groups do not call back and no loop arises.
    if (inSelected && mTab != nullptr)
        mTab->DeselectOthers(this);
    return line;
}

void GroupPresetToValidate::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int n = static_cast<int>(mFindings.size());
    mExpand.setBounds(0, 4, kToggleSize, kToggleSize);
    if (mFixAll)
        mFixAll->setBounds(w - kFixAllWidth, 0, kFixAllWidth, kTitleHeight);
    mTitle.setBounds(kToggleSize, 0, w - 80, kTitleHeight);
    // Takes the height of its rows plus 2 pixels for the outline above and below, or what is left
    // under the title if that is less. A collapsed list is skipped and keeps its empty bounds.
    if (mList.isVisible())
        mList.setBounds(kToggleSize, kTitleHeight, w - kToggleSize,
                        n * kRowHeight < h - kTitleHeight ? n * kRowHeight + 2 : h - kTitleHeight);
}

void GroupPresetToValidate::buttonClicked(juce::Button* inButton)
{
    if (inButton == &mExpand)
    {
        // The height is noted before the list is hidden, as the collapsed group no longer knows
        // it. Expanding reads it back.
        if (mList.isVisible())
            mSavedHeight = getHeight();
        mList.setVisible(!mList.isVisible());
        const int w = getWidth();
        const int rows = getNumRows();
        int height = kTitleHeight;
        if (mList.isVisible())
        {
            // Takes 30 pixels of the saved height for the part above the list. With 205 saved, 175
            // remain: rows totalling 100 fit and the group becomes 130 high, while rows totalling
            // 500 get a scrolling list of 175 and the group returns to 205.
            if (rows * kRowHeight < mSavedHeight - 30)
            {
                mList.setBounds(kToggleSize, kTitleHeight, w - kToggleSize, rows * kRowHeight);
                height = rows * kRowHeight + 30;
            }
            else
            {
                mList.setBounds(kToggleSize, kTitleHeight, w - kToggleSize, mSavedHeight - 30);
                height = mSavedHeight;
            }
        }
        else
            mList.setBounds(kToggleSize, kTitleHeight, 0, 0);
        // The new size has to be set before the callback, because the tab stacks the groups by
        // their current heights.
        setSize(w, height);
        if (mResizeCallback)
            mResizeCallback();
        repaint();
        return;
    }
    if (mFixAll && inButton == mFixAll.get())
    {
        // FixAll takes its own copy: a rebuild during its pauses deletes this group.
        SoundDesignerModeController* controller = mController;
        try
        {
            controller->FixAll(mFindings);
        }
        catch (const std::exception& e)
        {
            // Goes through the local pointer, since this group may already be deleted when the
            // exception arrives.
            controller->SetStatus(e.what(), StatusKind::Error);
            controller->UpdateInfoBar();
        }
    }
}

void GroupPresetToValidate::SetHelpShown(bool inShown)
{
    // The bar is fetched on each call and may be null; the help is then left out.
    BottomInfoBar* bar = mController->GetInfoBar();
    if (mHelpText.empty() || bar == nullptr)
        return;
    if (inShown)
        bar->ShowHelp(mHelpText);
    else
        bar->HideHelp();
}

void GroupPresetToValidate::mouseEnter(const juce::MouseEvent& inEvent)
{
    // The group also gets these events for itself, so the component they came from is checked:
    // only the "Fix All" button brings up the help.
    if (mFixAll && inEvent.eventComponent == mFixAll.get())
        SetHelpShown(true);
}

void GroupPresetToValidate::mouseExit(const juce::MouseEvent& inEvent)
{
    if (mFixAll && inEvent.eventComponent == mFixAll.get())
        SetHelpShown(false);
}

// -- Container -----------------------------------------------------------------------------------

void PresetValidatorContainer::Clear()
{
    // The component's child list holds plain pointers, so the groups leave it before clear()
    // deletes them.
    for (auto& group : mGroups)
        removeChildComponent(group.get());
    mGroups.clear();
}

void PresetValidatorContainer::Add(std::unique_ptr<GroupPresetToValidate> inGroup)
{
    // Has to come before the move, which leaves inGroup null. From then on mGroups owns the group
    // and the child list only refers to it.
    addAndMakeVisible(*inGroup);
    mGroups.push_back(std::move(inGroup));
}

// Sums the present heights, so a collapsed group counts with its title only and the scroll range
// shrinks with it.
int PresetValidatorContainer::TotalHeight() const
{
    int height = 0;
    for (const auto& group : mGroups)
        height += group->getHeight();
    return height;
}

// Stacks the groups without gaps and sets only their width. Heights of 130 and 205 put the second
// group at y = 130 and end at 335.
void PresetValidatorContainer::LayOut(int inWidth)
{
    int y = 0;
    for (auto& group : mGroups)
    {
        group->setBounds(0, y, inWidth, group->getHeight());
        y += group->getHeight();
    }
}

// -- Tab -----------------------------------------------------------------------------------------

TabPresetValidator::TabPresetValidator(SoundDesignerModeController* inController, int inWidth, int inHeight)
    : mController(inController)
{
    // The frames are added before the viewports, which therefore lie in front of them and receive
    // the mouse.
    for (juce::GroupComponent* frame : {&mWarningsFrame, &mErrorsFrame})
    {
        frame->setColour(juce::GroupComponent::outlineColourId, kGrey);
        frame->setColour(juce::GroupComponent::textColourId, juce::Colours::white);
        frame->setTextLabelPosition(juce::Justification::centred);
        addAndMakeVisible(*frame);
    }
    // The false keeps ownership here: the containers are members of the tab, and the viewport must
    // not delete them.
    mWarningsViewport.setViewedComponent(&mWarningsContainer, false);
    mErrorsViewport.setViewedComponent(&mErrorsContainer, false);
    for (juce::Viewport* viewport : {&mWarningsViewport, &mErrorsViewport})
    {
        viewport->setScrollBarThickness(10);
        viewport->getVerticalScrollBar().setLookAndFeel(&mLookAndFeel);
        viewport->getHorizontalScrollBar().setLookAndFeel(&mLookAndFeel);
        addAndMakeVisible(*viewport);
    }
    mExport.setLookAndFeel(&mLookAndFeel);
    mExport.addListener(this);
    addAndMakeVisible(mExport);
    // Calls resized() while there are no groups yet, so both frames and viewports start out
    // hidden.
    setSize(inWidth, inHeight);
    if (mController != nullptr)
        mController->AddObserver(this);
}

TabPresetValidator::~TabPresetValidator()
{
    for (juce::Viewport* viewport : {&mWarningsViewport, &mErrorsViewport})
    {
        viewport->getVerticalScrollBar().setLookAndFeel(nullptr);
        viewport->getHorizontalScrollBar().setLookAndFeel(nullptr);
    }
    mExport.setLookAndFeel(nullptr);
}

void TabPresetValidator::OnTaskFinished(int& ioCurrentTab)
{
    // Only a task that ends with tab index 0 refreshes the lists; the index is read and left
    // unchanged.
    if (ioCurrentTab != 0)
        return;
    // The caller may be a button of a line or group that a rebuild deletes:
    // the groups are rebuilt once the call has returned.
    juce::Component::SafePointer<TabPresetValidator> safe(this);
    // The tab may be gone by the time the message loop gets to this call; the safe pointer is then
    // null and nothing happens.
    juce::MessageManager::callAsync([safe]() {
        if (safe != nullptr)
            safe->Rebuild();
    });
}

// Reads the controller's table by reference, so the caller has to hold the task mutex. Rebuild
// does, and it has emptied the container before.
void TabPresetValidator::Fill(PresetValidatorContainer& ioContainer, const FindingTable& inTable)
{
    const int width = getWidth() - 30;
    int y = 0;
    for (const auto& [type, findings] : inTable.entries)
    {
        // Each group owns its findings, so its lines stay valid after the mutex is released and
        // the controller's tables change.
        std::vector<Finding> copy(findings.begin(), findings.end());
        std::unique_ptr<GroupPresetToValidate> group;
        try
        {
            // Fixes are asked for up to type 16 and not from 17 on; the group can still refuse
            // them. Half the tab's height is the limit for a fully shown list: 400 in a tab 800
            // high.
            group = std::make_unique<GroupPresetToValidate>(type, std::move(copy), type <= 16, mController, width,
                                                            static_cast<int>(getHeight() * 0.5), this);
        }
        catch (const std::exception& e)
        {
            // The rebuild runs from the message loop: thrown on, the error
            // would leave the toolkit's callback and end the host. The other
            // groups are still shown.
            CLog::Write("common", kLogError, "[SoundDesign] finding type ", type, " has no name: ", e.what());
            continue;
        }
        group->setBounds(0, y, width, group->getHeight());
        y += group->getHeight();
        juce::Component::SafePointer<TabPresetValidator> safe(this);
        // Calls resized() directly because the tab's own size does not change when a group opens
        // or closes, so the toolkit would not call it.
        group->mResizeCallback = [safe]() {
            if (safe != nullptr)
                safe->resized();
        };
        ioContainer.Add(std::move(group));
    }
    ioContainer.setSize(getWidth(), y);
}

void TabPresetValidator::Rebuild()
{
    // Needs no lock: the old groups hold copies and share nothing with the controller's tables.
    mErrorsContainer.Clear();
    mWarningsContainer.Clear();
    {
        // Keeps a task from changing the tables while they are copied. The mutex is recursive, so
        // a thread that already holds it can get here without blocking itself.
        std::lock_guard<std::recursive_mutex> lock(mController->GetTaskMutex());
        if (!mController->GetWarnings().IsEmpty())
            Fill(mWarningsContainer, mController->GetWarnings());
        if (!mController->GetErrors().IsEmpty())
            Fill(mErrorsContainer, mController->GetErrors());
    }
    // Shows or hides the frames to match the new groups; without this call they would keep the
    // former layout, as the tab's bounds are the same.
    resized();
}

void TabPresetValidator::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // On a main display 1920 pixels wide, a tab of 960 or more puts errors and warnings side by
    // side, a narrower one puts errors on top.
    const bool wide = w >= MainDisplayWidth() / 2;
    const bool errors = !mErrorsContainer.GetGroups().empty();
    const bool warnings = !mWarningsContainer.GetGroups().empty();
    mErrorsFrame.setVisible(errors);
    mErrorsViewport.setVisible(errors);
    mWarningsFrame.setVisible(warnings);
    mWarningsViewport.setVisible(warnings);

    // Insets the content within its frame: an area 480 x 760 gives a viewport of 465 x 730 and
    // groups 450 wide. The total height can be taken before LayOut, which changes widths but no
    // heights.
    const auto place = [](juce::GroupComponent& ioFrame, juce::Viewport& ioViewport,
                          PresetValidatorContainer& ioContainer, juce::Rectangle<int> inArea) {
        ioFrame.setBounds(inArea);
        ioViewport.setBounds(inArea.getX() + 15, inArea.getY() + 15, inArea.getWidth() - 15, inArea.getHeight() - 30);
        ioContainer.setBounds(15, 15, inArea.getWidth() - 30, ioContainer.TotalHeight());
        ioContainer.LayOut(inArea.getWidth() - 30);
    };
    // Each layout leaves the lowest 40 pixels to the export button. Stacked at a height of 800,
    // both areas are 400 - 20 = 380 high and end at 760, where the button begins.
    if (errors && warnings)
    {
        if (wide)
        {
            place(mErrorsFrame, mErrorsViewport, mErrorsContainer, {0, 0, w / 2, h - 40});
            place(mWarningsFrame, mWarningsViewport, mWarningsContainer, {w / 2, 0, w / 2, h - 40});
        }
        else
        {
            place(mErrorsFrame, mErrorsViewport, mErrorsContainer, {0, 0, w, h / 2 - 20});
            place(mWarningsFrame, mWarningsViewport, mWarningsContainer, {0, h / 2 - 20, w, h / 2 - 20});
        }
    }
    else if (errors)
        place(mErrorsFrame, mErrorsViewport, mErrorsContainer, {0, 0, w, h - 40});
    else if (warnings)
        place(mWarningsFrame, mWarningsViewport, mWarningsContainer, {0, 0, w, h - 40});
    mExport.setBounds(0, h - 40, w, 40);
}

void TabPresetValidator::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

// Goes through errors and warnings alike, so a selection in one clears the other. Groups without a
// selected row are passed over, which spares their lists a needless update.
void TabPresetValidator::DeselectOthers(GroupPresetToValidate* inKeep)
{
    for (PresetValidatorContainer* container : {&mErrorsContainer, &mWarningsContainer})
        for (const auto& group : container->GetGroups())
            if (group.get() != inKeep && group->GetList().getNumSelectedRows() > 0)
                group->GetList().deselectAllRows();
}

bool TabPresetValidator::ExportResults(const std::string& inFile)
{
    // The tables are copied under the mutex and written after it is released, so a slow disk does
    // not hold up a task that waits for it.
    FindingTable errors;
    FindingTable warnings;
    {
        std::lock_guard<std::recursive_mutex> lock(mController->GetTaskMutex());
        errors = mController->GetErrors();
        warnings = mController->GetWarnings();
    }
    bool written = false;
    try
    {
        // A failure shows in two ways, as a false result or as an exception. Both end in an error
        // status and a return value of false.
        written = WriteValidationResults(juce::File(Utf8(inFile)).getFullPathName().toStdString(),
                                         mController->GetSelectedPack(), errors, warnings);
    }
    catch (const std::exception& e)
    {
        CLog::Write("common", kLogError, "[SoundDesign] the results could not be exported: ", e.what());
        mController->SetStatus(e.what(), StatusKind::Error);
        mController->UpdateInfoBar();
        return false;
    }
    // Said: a file that could not be made left the user, who chose it in the
    // dialog, without a sign that no results were written.
    if (!written)
    {
        mController->SetStatus("Error when trying to open file", StatusKind::Error);
        mController->UpdateInfoBar();
    }
    return written;
}

void TabPresetValidator::buttonClicked(juce::Button* inButton)
{
    if (inButton != &mExport)
        return;
    constexpr const char* kTitle = "Export validation results";
    if (ChooserProvider())
    {
        if (const auto file = ChooserProvider()(kTitle))
            ExportResults(*file);
        return;
    }
    // Has to be a member because launchAsync returns at once and the chooser must live until its
    // answer comes. A further press replaces it.
    mChooser = std::make_unique<juce::FileChooser>(kTitle, juce::File(), "*.csv");
    juce::Component::SafePointer<TabPresetValidator> safe(this);
    mChooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe](const juce::FileChooser& inChooser) {
                              const juce::File file = inChooser.getResult();
                              // A dismissed dialog gives an empty juce::File, and the tab may have
                              // been closed meanwhile; in both cases nothing is written.
                              if (safe != nullptr && file != juce::File())
                                  safe->ExportResults(file.getFullPathName().toStdString());
                          });
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
