/*
 * Shows MIDI assignments as rows and edits them through the learn manager. The rows follow the
 * manager: a configuration change rebuilds them all, a single change touches the row it concerns,
 * and edits reach the list through the notifications they raise. A change to a row that already
 * exists is parked in mPending and applied from a timer, so that a cell is not destroyed while it
 * is still at work. The selection and the pending update name rows by index, so code that adds,
 * removes or rebuilds rows has to keep both in mind. Assignment notifications carry a fallback
 * flag, and those for the configuration not shown are dropped.
 */
#include "widgets/midilearn/MidiAssignmentResultList.h"

#include "DeclarativeUI/Builder/BuilderServices.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/IPresetManager.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/midilearn/AutoScrollLabel.h"
#include "widgets/midilearn/VorlakeToolbarMidiConfig.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// These are JUCE justification flags added up: 32 centres vertically, and 4 centres or 1 aligns
// left horizontally.
constexpr int kCentred = 36;
constexpr int kCentredLeft = 33;
// White with an alpha of 0x16, which is 22 of 255 or about 9 percent.
constexpr juce::uint32 kCellBackground = 0x16FFFFFFu;

// Null when the builder's shared data has no assignment manager. The list accepts that and then
// has no rows.
MidiLearn::IMidiLearnManager* LearnManagerOf(UIBuilder& ioBuilder)
{
    IMidiAssignmentManager* manager = ioBuilder.GetShared().mMidiAssignmentManager;
    return manager != nullptr ? manager->GetMidiLearnManager() : nullptr;
}
} // namespace

// Header and list both build their columns from this table, so titles and widths stay aligned. The
// width ratios add up to 1. The order matters: the cells are placed in columns 0 and 1 and the
// sliders in 3 and 4 by number, and GetRecordText chooses its text by the same numbers.
const std::vector<MidiAssignmentColumn>& GetMidiAssignmentColumns()
{
    static const std::vector<MidiAssignmentColumn> columns = {
        {"Ch", 0.10f, kCentred, kCentred},
        {"CC", 0.15f, kCentred, kCentred},
        {"Control", 0.35f, kCentredLeft, kCentredLeft},
        {"Min", 0.20f, kCentredLeft, kCentred},
        {"Max", 0.20f, kCentredLeft, kCentred},
    };
    return columns;
}

// -- Header ----------------------------------------------------------------------------------------

MidiAssignmentResultListHeader::MidiAssignmentResultListHeader(const std::string& inName,
                                                               const ResultListAttributes& inAttributes)
    : ResultListHeader(inName, inAttributes)
{
    for (const MidiAssignmentColumn& column : GetMidiAssignmentColumns())
    {
        ResultListColumn& added = mColumns.emplace_back();
        added.mLabel = column.mTitle;
        added.mWidthRatio = column.mWidthRatio;
        added.mJustification = column.mHeaderJustification;
    }
}

std::unique_ptr<SmartComponent> MidiAssignmentResultListHeader::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                       const std::string& inName)
{
    return std::make_unique<MidiAssignmentResultListHeader>(
        inName, ResultList::GetResultListAttribute(inNode, ioBuilder.GetShared()));
}

// -- Rows ------------------------------------------------------------------------------------------

std::string MidiAssignmentRows::GetCellText(int inRow, int inColumn) const
{
    // Throws on a wrong index, which GetRecordText alone would hide by returning an empty text
    // from its default case.
    if (inColumn < 0 || inColumn > 4)
        throw CException("Out of bound column index in MidiAssignmentResultList",
                         "jucevorlakelib/src/Midi/MidiAssignmentResultList", 88);
    return SRows<MidiAssignmentRow>::GetCellText(inRow, inColumn);
}

// Channels are stored from 0 and shown from 1, so a stored 9 reads "10". The controller column has
// text only for a row without controller, as the text box shows the number itself. Minimum and
// maximum stay empty because the sliders draw their own values.
std::string MidiAssignmentRows::GetRecordText(const MidiAssignmentRow& inRow, int inColumn) const
{
    switch (inColumn)
    {
        case 0:
            return inRow.mChannel == -1 ? "-" : std::to_string(inRow.mChannel + 1);
        case 1:
            return inRow.mController == -1 ? "-" : std::string();
        case 2:
        {
            if (inRow.mParamController == nullptr)
                return {};
            // With its take-over mode: a controller that waits to pass the
            // value (or meets it gradually) seems to do nothing at first, and
            // without the mode in its row a user has no sign of why.
            const std::string name = inRow.mParamController->GetName();
            // The two escaped bytes are one middle dot in UTF-8. The space after them also ends
            // the escape, which would take in a hex digit that followed directly.
            return inRow.mTakeover.empty() ? name : name + " \xc2\xb7 take-over " + inRow.mTakeover;
        }
        default:
            return {};
    }
}

// -- List ------------------------------------------------------------------------------------------

MidiAssignmentResultList::MidiAssignmentResultList(const std::string& inName,
                                                   const ResultListAttributes& inListAttributes,
                                                   const MidiAssignmentListAttributes& inAttributes,
                                                   MidiLearn::IMidiLearnManager* inManager,
                                                   IViewControllerGenerator* inGenerator)
    : ResultList(inName, inListAttributes, static_cast<MidiAssignmentRows&>(*this), {}),
      IViewControlled(inGenerator, {inManager != nullptr ? inManager->GetMidiAssignmentChangedParamId() : -1}, this),
      ISmartComponentListener(inName + "_Listener"), mManager(inManager), mAttributes(inAttributes)
{
    // Registered for as long as both live: the destructor takes the list off again, unless the
    // manager went first and OnMidiLearnManagerDeleted has cleared the pointer.
    if (mManager != nullptr)
        mManager->AddListener(this);
    for (const MidiAssignmentColumn& column : GetMidiAssignmentColumns())
    {
        ResultListColumn& added = mColumns.emplace_back();
        added.mLabel = column.mTitle;
        added.mWidthRatio = column.mWidthRatio;
        added.mJustification = column.mRowJustification;
    }
    // Controller edit mode does not delete rows: the menu item is greyed out and
    // DeleteSelectedRows returns at once.
    mDeleteEnabled = !mAttributes.mControllerEditMode;
    // No blank row after the last: nothing is dropped here, and a list
    // scrolled to its end would show one.
    mExtraRows = 0;
    mRightClickEvents = true;
    // A parameter name with its take-over mode rarely fits its column: the
    // hovered row slides it into view instead of cutting it.
    mTextScrolling = true;
    // The timer runs all the time and looks every 50 ms for a parked update, so a changed row is
    // rebuilt about one tick after its notification.
    startTimer(kPendingUpdateTimer, 50);
}

// The list leaves everything it listens to before its own parts go, so that no notification
// reaches a half-destroyed object. The pending update and the rows are dropped here too, because
// their controllers were created with this list passed in and their widgets are its children.
MidiAssignmentResultList::~MidiAssignmentResultList()
{
    if (mAssignFromList != nullptr)
        mAssignFromList->RemoveListener(this);
    SetPresetManager(nullptr);
    if (mManager != nullptr)
        mManager->RemoveListener(this);
    stopTimer(kPendingUpdateTimer);
    mPending.reset();
    mRowRecords.clear();
}

// The value already in the struct is passed as the fallback of each read, so an attribute missing
// from the node keeps the struct's default.
MidiAssignmentListAttributes MidiAssignmentResultList::ReadListAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const Envelopes::AttributeReader reader(inNode, ioShared);
    MidiAssignmentListAttributes attributes;
    attributes.mSliderMargin = reader.Int("slider-margin", attributes.mSliderMargin);
    attributes.mSliderEmptyColour = reader.Colour("slider-empty-color", attributes.mSliderEmptyColour);
    attributes.mSliderFillColour = reader.Colour("slider-fill-color", attributes.mSliderFillColour);
    attributes.mSliderBorderColour = reader.Colour("slider-border-color", attributes.mSliderBorderColour);
    attributes.mSliderBorderThickness = reader.Float("slider-border-thickness", attributes.mSliderBorderThickness);
    attributes.mSliderTextColour = reader.Colour("slider-text-color", attributes.mSliderTextColour);
    attributes.mSliderBackgroundTransparency =
        reader.Float("slider-background-transparency", attributes.mSliderBackgroundTransparency);
    if (reader.Has("controller-edit-mode"))
        attributes.mControllerEditMode = reader.Bool("controller-edit-mode", false);
    return attributes;
}

std::unique_ptr<SmartComponent> MidiAssignmentResultList::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    auto list = std::make_unique<MidiAssignmentResultList>(inName, GetResultListAttribute(inNode, shared),
                                                           ReadListAttributes(inNode, shared),
                                                           LearnManagerOf(ioBuilder), &ioBuilder);
    if (shared.mPresetManager != nullptr)
        list->SetPresetManager(shared.mPresetManager);
    return list;
}

// The listener registration moves along with the pointer. Null is allowed and only detaches the
// list, which is how the destructor uses it.
void MidiAssignmentResultList::SetPresetManager(IPresetManager* inManager)
{
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
    mPresetManager = inManager;
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
}

// The result is null without a generator, and callers have to cope with that: ChooseParameter
// skips the id, a row shows no name, and the sliders show no text.
std::unique_ptr<IBoundParameterController> MidiAssignmentResultList::MakeController(int inParamId)
{
    return mGenerator != nullptr ? mGenerator->CreateViewController(inParamId, this, this) : nullptr;
}

void MidiAssignmentResultList::InitAfterAllGUILoaded(SShared& ioShared)
{
    ResultList::InitAfterAllGUILoaded(ioShared);
    // The button is looked up only now that the whole interface is loaded, since it may be built
    // after this list. It is the one component whose clicks open the parameter menu.
    mAssignFromList = &ioShared.GetRequiredComponentAs<Button>("Midi Assign From List", "midiassignmentresultlist", "");
    mAssignFromList->AddListener(this);
    mKeepScrollOnLayout = true;
    // The current configuration's assignments show from the start, not
    // from its first change.
    RebuildRows();
    mKeepScrollOnLayout = false;
    RowsChanged();
    mPending.reset();
}

// -- Rows ------------------------------------------------------------------------------------------

void MidiAssignmentResultList::RebuildRows()
{
    // Rows are collected on the side and moved in at the end, so mRowRecords stays complete while
    // the new controllers and cells are created.
    std::vector<MidiAssignmentRow> rows;
    if (mManager != nullptr)
    {
        const bool fallback = mAttributes.mControllerEditMode;
        // With the channel in the outer loop, rows come sorted by channel and then by controller
        // number.
        for (int channel = 0; channel < MidiLearn::kNbChannels; ++channel)
            for (int controller = 0; controller < MidiLearn::kNbControllersPerChannel; ++controller)
            {
                const MidiLearn::AssignmentView entry = mManager->GetEntry(controller, channel, fallback);
                // The fallback configuration can hold entries that are not editable, and
                // controller edit mode leaves those out. Otherwise each entry found gets a row.
                if (!entry.mFound || (fallback && !entry.mEditable))
                    continue;
                // The size before the push is the new row's index: with rows 20 pixels high, the
                // third row starts at 2 * 20 = 40.
                const int y = static_cast<int>(rows.size()) * GetRowHeight();
                rows.push_back(BuildRow(MakeController(entry.mParamId), entry.mParamId, channel, controller, y));
            }
    }
    // A pending update names a row of the old list: applied by index to the
    // rebuilt one, it would overwrite whatever row now stands there with the
    // stale parameter and controller.
    mPending.reset();
    mRowRecords = std::move(rows);
    OnRowsChanged();
    LayoutChildren();
}

// Needs a manager. RebuildRows tests for one, the other callers start from a manager notification,
// and a parked update is dropped when the manager goes.
MidiAssignmentRow MidiAssignmentResultList::BuildRow(std::unique_ptr<IBoundParameterController> inParameter,
                                                     int inParamId, int inChannel, int inController, int inY)
{
    MidiAssignmentRow row;
    const bool mode = mAttributes.mControllerEditMode;
    const std::string id = std::to_string(inParamId);
    row.mMinSlider = std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Min_Slider", mManager, inParameter.get(),
                                                        inController, inChannel, MidiMinMaxSlider::kMin, mode);
    row.mMaxSlider = std::make_unique<MidiMinMaxSlider>("Param_" + id + "_Max_Slider", mManager, inParameter.get(),
                                                        inController, inChannel, MidiMinMaxSlider::kMax, mode);
    row.mChannelCell =
        std::make_unique<MidiAssignementChannel>("Channel_Selector_" + id, mManager, inController, inChannel, mode);
    row.mControllerCell =
        std::make_unique<MidiAssignementCC>("CC_Selector_" + id, mManager, inController, inChannel, mode);
    // Ownership passes to the row only after both sliders have taken the raw pointer; moved
    // earlier, they would have been given null. The object itself stays where it is, so their
    // pointers remain valid while the row holds it.
    row.mParamController = std::move(inParameter);
    row.mParamId = inParamId;
    row.mChannel = inChannel;
    row.mController = inController;
    // Range and take-over mode are read from the manager rather than handed in, so a row built
    // late from a parked update still shows the current state.
    const MidiLearn::AssignmentView entry = mManager->GetEntry(inController, inChannel, mode);
    row.mMin = entry.mMin;
    row.mMax = entry.mMax;
    row.mTakeover = TakeoverText(inController, inChannel);
    for (MidiMinMaxSlider* slider : {row.mMinSlider.get(), row.mMaxSlider.get()})
        slider->GetTextDrawable().SetJustification(kCentredLeft);
    PlaceRowWidgets(row, inY);
    return row;
}

// Empty without a manager or an entry, and the row then shows the bare parameter name. The global
// mode is passed as well, because an entry can defer to it.
std::string MidiAssignmentResultList::TakeoverText(int inController, int inChannel) const
{
    if (mManager == nullptr)
        return {};
    const MidiLearn::AssignmentView entry =
        mManager->GetEntry(inController, inChannel, mAttributes.mControllerEditMode);
    return entry.mFound ? MidiLearn::DescribeTakeover(entry.mTakeoverMode, mManager->GetGlobalTakeoverMode())
                        : std::string();
}

// A row for a parameter that still waits for a controller. It gets no cells and no sliders, so
// PlaceRowWidgets has nothing to place until an assignment arrives and the row is rebuilt.
MidiAssignmentRow MidiAssignmentResultList::BuildEmptyRow(std::unique_ptr<IBoundParameterController> inController,
                                                          int inParamId)
{
    MidiAssignmentRow row;
    row.mParamController = std::move(inController);
    row.mParamId = inParamId;
    return row;
}

// Runs again on every layout, so it must be repeatable: the slider is added as a child only while
// its parent is not yet this list. The margin comes off both sides, so a column 100 wide with a
// margin of 4 gives a slider 92 wide that starts 4 pixels in. The height leaves one pixel free
// below.
void MidiAssignmentResultList::PlaceSlider(MidiMinMaxSlider& ioSlider, int inColumn, int inY)
{
    const ResultListColumn& column = mColumns[static_cast<std::size_t>(inColumn)];
    const int rowHeight = GetRowHeight();
    ioSlider.SetBackgroundColour(juce::Colour(0x00000000u));
    ioSlider.setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    ioSlider.SetTextColour(mAttributes.mSliderTextColour);
    // The halving is done in integers: a row 21 pixels high gives a font size of 10.
    ioSlider.GetTextDrawable().SetFontSize(static_cast<float>(rowHeight / 2));
    ioSlider.mBarColour = mAttributes.mSliderFillColour;
    ioSlider.setBounds(column.mX + mAttributes.mSliderMargin, inY, column.mWidth - 2 * mAttributes.mSliderMargin,
                       rowHeight - 1);
    ioSlider.setVisible(true);
    if (ioSlider.getParentComponent() != this)
        addAndMakeVisible(ioSlider);
}

void MidiAssignmentResultList::PlaceCells(MidiAssignementChannel& ioChannel, MidiAssignementCC& ioController, int inY)
{
    // In controller edit mode the cells show their values but take no input, while the range
    // sliders stay usable.
    const bool editable = !mAttributes.mControllerEditMode;
    const int rowHeight = GetRowHeight();
    ioChannel.SetBackgroundColour(juce::Colour(kCellBackground));
    ioController.SetBackgroundColour(juce::Colour(kCellBackground));
    ioChannel.setBounds(mColumns[0].mX, inY, mColumns[0].mWidth, rowHeight - 1);
    ioChannel.setEnabled(editable);
    ioController.setBounds(mColumns[1].mX, inY, mColumns[1].mWidth, rowHeight);
    juce::TextEditor& editor = ioController.GetEditor();
    // The rows' own font (the list's typeface, in points), so the number
    // reads like the texts beside it.
    editor.applyFontToAllText(RowFont());
    // The plain text colour: the colours of row -1 are the hover look's
    // while no row is hovered (the hovered row is -1 then too), which drew
    // the number in the hover colour.
    editor.applyColourToAllText(TextColour());
    // Centred both ways, as the channel beside it and the column's title: a
    // top-left number sat above the row's other texts.
    editor.setJustification(juce::Justification::centred);
    // Three digits are enough for 127. A larger number such as 300 can still be typed and is
    // clamped when the cell validates it.
    ioController.SetInputFilter(3, "0123456789");
    // A faint white field marks the number as the one text of the row that
    // can be typed into.
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x16FFFFFFu));
    if (editable)
    {
        ioController.setMouseCursor(juce::MouseCursor::IBeamCursor);
        ioController.setEnabled(true);
        editor.setReadOnly(false);
    }
    else
    {
        // An edit in progress is brought to an end before the box is locked, as the user could not
        // finish it afterwards.
        ioController.CommitText();
        ioController.SetEditing(false);
        ioController.setEnabled(false);
        editor.setEnabled(false);
    }
    for (juce::Component* cell :
         {static_cast<juce::Component*>(&ioChannel), static_cast<juce::Component*>(&ioController)})
        if (cell->getParentComponent() != this)
            addAndMakeVisible(cell);
}

// Any of the widgets may be missing: a waiting row has none, and a row that lost its controller
// has no sliders but may still hold its cells. The two cells are placed only as a pair.
void MidiAssignmentResultList::PlaceRowWidgets(MidiAssignmentRow& ioRow, int inY)
{
    if (ioRow.mMinSlider != nullptr)
        PlaceSlider(*ioRow.mMinSlider, 3, inY);
    if (ioRow.mMaxSlider != nullptr)
        PlaceSlider(*ioRow.mMaxSlider, 4, inY);
    if (ioRow.mChannelCell != nullptr && ioRow.mControllerCell != nullptr)
        PlaceCells(*ioRow.mChannelCell, *ioRow.mControllerCell, inY);
}

// An index past the end is ignored. Erasing moves the later rows up by one, so code that removes
// several rows has to go from the highest index down.
void MidiAssignmentResultList::RemoveRow(std::size_t inRow)
{
    if (inRow >= mRowRecords.size())
        return;
    mRowRecords.erase(mRowRecords.begin() + static_cast<std::ptrdiff_t>(inRow));
    if (mPending && mPending->mRow >= mRowRecords.size())
        mPending.reset();
}

// Goes from the last row to the first, so a removal does not shift rows still to be tested, and
// the loop also ends properly on an empty list. Kept rows are those whose controller was taken
// away while the list was showing; they survive here only if inKeepKept is set.
void MidiAssignmentResultList::RemoveRowsWithoutController(bool inKeepKept)
{
    for (std::size_t i = mRowRecords.size(); i-- > 0;)
        if (mRowRecords[i].mController == -1 && !(inKeepKept && mRowRecords[i].mKept))
            RemoveRow(i);
}

void MidiAssignmentResultList::SelectAndReveal(int inRow)
{
    SetSelectedRows({inRow}, true);
    ScrollToRow(inRow);
}

// -- Notifications ---------------------------------------------------------------------------------

void MidiAssignmentResultList::OnMidiConfigChanged()
{
    RebuildRows();
}

// A list that shows the current configuration has no fallback rows, so it has nothing to refresh.
void MidiAssignmentResultList::OnFallbackMidiConfigChanged()
{
    if (mAttributes.mControllerEditMode)
        RebuildRows();
}

// The notification names no channel, so rows with this controller number are updated on every
// channel. Only the take-over text is read again; whether an entry is relative is not stored in
// the row but asked for when the menu opens.
void MidiAssignmentResultList::OnMidiAssignmentRelativeChanged(int inController, bool inFallback)
{
    if (inFallback != mAttributes.mControllerEditMode)
        return;
    for (MidiAssignmentRow& row : mRowRecords)
        if (row.mController == inController)
            row.mTakeover = TakeoverText(row.mController, row.mChannel);
    OnRowsChanged();
}

void MidiAssignmentResultList::OnParamSelectedForMidiCCAssignment(int inParamId, bool inFallback)
{
    if (inFallback != mAttributes.mControllerEditMode)
        return;
    // Copied before the selection is cleared, because the earlier selection decides below whether
    // the parameter is added to it or replaces it.
    const std::vector<int> previous = mSelection;
    SetSelectedRows({}, true);
    repaint();
    RemoveRowsWithoutController(true);
    // A parameter of -1 means that none is selected any more: the selection stays empty and no row
    // is added.
    if (inParamId != -1)
    {
        std::vector<int> selection;
        // A selection of two or more rows is kept and extended; a smaller one is replaced. With
        // rows 1 and 4 selected, a parameter in row 6 gives 1, 4 and 6. The parameter's own row is
        // left out here because it is appended below and would otherwise appear twice. The bounds
        // are tested because rows may just have been removed.
        if (previous.size() >= 2)
            for (const int row : previous)
                if (row < static_cast<int>(mRowRecords.size()) &&
                    mRowRecords[static_cast<std::size_t>(row)].mParamId != inParamId)
                    selection.push_back(row);
        const auto shown =
            std::find_if(mRowRecords.begin(), mRowRecords.end(),
                         [inParamId](const MidiAssignmentRow& inRow) { return inRow.mParamId == inParamId; });
        if (shown != mRowRecords.end())
        {
            selection.push_back(static_cast<int>(shown - mRowRecords.begin()));
            SetSelectedRows(selection, true);
            // After a click in this list the row is already under the mouse, and scrolling would
            // pull it away. Only a selection made elsewhere is scrolled into view.
            if (!mHandlingOwnClick)
                ScrollToRow(selection.back());
        }
        else
        {
            // The parameter has no assignment yet, so it gets a waiting row at the end, which
            // shows the user what the next controller will be assigned to.
            mRowRecords.push_back(BuildEmptyRow(MakeController(inParamId), inParamId));
            selection.push_back(static_cast<int>(mRowRecords.size()) - 1);
            SetSelectedRows(selection, true);
        }
    }
    OnRowsChanged();
    LayoutChildren();
}

void MidiAssignmentResultList::OnMidiAssignmentChanged(int inParamId, int inController, int inChannel, float /*inMin*/,
                                                       float /*inMax*/, bool inFallback)
{
    if (inFallback != mAttributes.mControllerEditMode)
        return;
    // A parameter of -1 means that the controller and channel were freed. The row is emptied and
    // marked as kept instead of being erased, because a move frees the old place first and assigns
    // the new one right after: the second notification then finds the row by its parameter and
    // fills it again where it stands.
    if (inParamId == -1)
    {
        const auto found = std::find_if(mRowRecords.begin(), mRowRecords.end(), [&](const MidiAssignmentRow& inRow) {
            return inRow.mController == inController && inRow.mChannel == inChannel;
        });
        if (found != mRowRecords.end())
        {
            RemoveFromSelection(static_cast<int>(found - mRowRecords.begin()));
            found->mChannel = -1;
            found->mController = -1;
            found->mMinSlider.reset();
            found->mMaxSlider.reset();
            // Either cell can be the one that runs MoveAssignment, so both are asked, and both are
            // kept or dropped together.
            const bool cellsBusy =
                found->mChannelCell != nullptr && found->mControllerCell != nullptr &&
                (found->mChannelCell->IsChangingAssignment() || found->mControllerCell->IsChangingAssignment());
            if (cellsBusy)
            {
                // The cell that caused this is still on the call stack.
                found->mChannelCell->ForgetController();
                found->mControllerCell->ForgetController();
            }
            else
            {
                found->mChannelCell.reset();
                found->mControllerCell.reset();
            }
            found->mKept = true;
        }
    }
    else
    {
        // The row may be known by its parameter or by its controller and channel. If two rows
        // match, the upper one is taken.
        const auto found = std::find_if(mRowRecords.begin(), mRowRecords.end(), [&](const MidiAssignmentRow& inRow) {
            return inRow.mParamId == inParamId || (inRow.mController == inController && inRow.mChannel == inChannel);
        });
        auto controller = MakeController(inParamId);
        if (found == mRowRecords.end())
        {
            // No existing row is replaced here, so the new one can be built at once, without
            // waiting for the timer.
            const int y = static_cast<int>(mRowRecords.size()) * GetRowHeight();
            mRowRecords.push_back(BuildRow(std::move(controller), inParamId, inChannel, inController, y));
            SelectAndReveal(static_cast<int>(mRowRecords.size()) - 1);
        }
        else
        {
            const auto index = static_cast<std::size_t>(found - mRowRecords.begin());
            // Replacing the row now would destroy its cells, and MoveAssignment still writes its
            // controller, channel and editing flag after the manager returns. Only the data for
            // the new row is stored here.
            mPending = PendingUpdate{index,     std::move(controller), inParamId,
                                     inChannel, inController,          static_cast<int>(index) * GetRowHeight()};
        }
    }
    OnRowsChanged();
    LayoutChildren();
}

void MidiAssignmentResultList::ApplyPendingUpdate()
{
    if (!mPending)
        return;
    // Taken out and cleared before the row is built, so the same update is not applied twice if
    // building or selecting raises further notifications.
    PendingUpdate update = std::move(*mPending);
    mPending.reset();
    // The list may have become shorter since the update was parked.
    if (update.mRow >= mRowRecords.size())
        return;
    mRowRecords[update.mRow] =
        BuildRow(std::move(update.mController), update.mParamId, update.mChannel, update.mControllerNumber, update.mY);
    // A row is taken out of the selection when it loses its controller. If nothing else is
    // selected by now, the rebuilt row is selected, so that a moved assignment stays marked.
    if (mSelection.empty())
        SetSelectedRows({static_cast<int>(update.mRow)}, true);
    OnRowsChanged();
    LayoutChildren();
}

void MidiAssignmentResultList::OnMidiAssignmentRangeChanged(int inController, int inChannel, float inMin, float inMax,
                                                            bool inFallback)
{
    if (inFallback != mAttributes.mControllerEditMode)
        return;
    for (MidiAssignmentRow& row : mRowRecords)
    {
        if (row.mController != inController || row.mChannel != inChannel)
            continue;
        row.mMin = inMin;
        row.mMax = inMax;
        // The row takes the new range in any case, but a slider reads the manager again only if it
        // is more than 0.01 away from the new end. One that already shows the value is left alone.
        if (row.mMinSlider != nullptr && std::fabs(row.mMinSlider->GetValue() - inMin) > 0.01f)
            row.mMinSlider->UpdateFromModel();
        if (row.mMaxSlider != nullptr && std::fabs(row.mMaxSlider->GetValue() - inMax) > 0.01f)
            row.mMaxSlider->UpdateFromModel();
        // A controller and channel have one row at most, so the search ends with the first match.
        break;
    }
    OnRowsChanged();
}

// -- Editing ---------------------------------------------------------------------------------------

std::optional<int> MidiAssignmentResultList::ChooseParameter()
{
    // Asked each time: the parameters presets store are known once the
    // preset manager has its parameter set, which may come after the editor.
    if (mPresetManager != nullptr)
    {
        // The ids arrive unsigned and are copied into the int list used here. Without a preset
        // manager, the ids already in mChoosableIds are offered.
        std::vector<std::uint32_t> ids;
        mPresetManager->GetPartParamIds(ids, 0);
        mChoosableIds.assign(ids.begin(), ids.end());
    }
    juce::PopupMenu menu;
    // Turns a menu item back into a parameter. Parameters that cannot be assigned are skipped, so
    // the position in mChoosableIds would not do: if the second of three ids is skipped, item 2
    // stands for the third.
    std::vector<int> offered;
    for (const int id : mChoosableIds)
    {
        const auto controller = MakeController(id);
        if (controller == nullptr || !controller->IsMidiAssignable())
            continue;
        offered.push_back(id);
        // The name with its block's display name in front ("Op 1 Filter
        // Frequency"): the display name glued to the internal name read
        // "Filter FrequencyOp1FilterFreq".
        menu.addItem(static_cast<int>(offered.size()), controller->GetFullTitle());
    }
    const int chosen = ShowPopupMenu(menu, juce::PopupMenu::Options());
    // A menu closed without a choice returns 0, which ends up here as no parameter.
    if (chosen < 1 || chosen > static_cast<int>(offered.size()))
        return std::nullopt;
    return offered[static_cast<std::size_t>(chosen - 1)];
}

void MidiAssignmentResultList::DeleteSelectedRows()
{
    if (mAttributes.mControllerEditMode || mManager == nullptr)
        return;
    // A sorted copy, because the notifications raised below take rows out of mSelection, and the
    // rows must later be erased in descending order.
    std::vector<int> rows = mSelection;
    std::sort(rows.begin(), rows.end());
    // Collect first: the notifications the removals raise may mark rows kept.
    std::vector<std::pair<int, int>> removed;
    for (const int row : rows)
        if (row >= 0 && row < static_cast<int>(mRowRecords.size()))
            removed.emplace_back(mRowRecords[static_cast<std::size_t>(row)].mParamId,
                                 mRowRecords[static_cast<std::size_t>(row)].mChannel);
    for (const auto& [paramId, channel] : removed)
        mManager->SetMIDICCAssigned(paramId, -1, channel, false, true);
    // The removals above only empty the rows and mark them as kept, so they are erased here. Going
    // backwards keeps the remaining indices right: for rows 2 and 5, erasing 5 first leaves row 2
    // in its place.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(mRowRecords.size()))
            RemoveRow(static_cast<std::size_t>(*it));
    SetSelectedRows({}, true);
    OnRowsChanged();
    LayoutChildren();
}

void MidiAssignmentResultList::HandleItemMouseEvent(int inClickType, int inRow, int inX,
                                                    const juce::ModifierKeys& inMods)
{
    // Raised while the base class handles the click, so that a selection notification arriving
    // meanwhile does not scroll the list under the mouse.
    mHandlingOwnClick = true;
    ResultList::HandleItemMouseEvent(inClickType, inRow, inX, inMods);
    mHandlingOwnClick = false;
    // What follows is the right-click menu alone, and it needs an existing row as well as a
    // manager.
    if (inRow < 0 || inRow >= static_cast<int>(mRowRecords.size()) || inClickType != kRightClick || mManager == nullptr)
        return;
    const bool mode = mAttributes.mControllerEditMode;
    const MidiAssignmentRow& row = mRowRecords[static_cast<std::size_t>(inRow)];
    const bool hasController = row.mController != -1 && row.mChannel != -1;
    bool relative = false;
    if (hasController)
        relative = mManager->GetEntry(row.mController, row.mChannel, mode).mRelative;
    juce::PopupMenu menu;
    menu.addItem(1, "Absolute", true, !relative);
    menu.addItem(2, "Relative", true, relative);
    menu.addItem(3, "Delete", !mode);
    // This swaps the parameter of one assignment, so it is offered only for a single selected row
    // that has a controller.
    if (mSelection.size() == 1 && hasController)
        menu.addItem(4, "Change Parameter");
    // How a controller takes its parameter over: at once, once it passes the
    // value, or by meeting it gradually; or as the global pick-up mode says.
    // The mode a configuration file gives an assignment is shown in its row;
    // without these items a user could not change it from the editor, and a
    // controller left waiting for its value would stay so.
    constexpr int kTakeoverItems = 10;
    // A row without controller has no mode to look up, and its take-over items are greyed out.
    const int takeover = hasController ? mManager->GetEntry(row.mController, row.mChannel, mode).mTakeoverMode : -1;
    const std::string global =
        MidiLearn::DescribeTakeover(MidiLearn::kTakeoverGlobal, mManager->GetGlobalTakeoverMode());
    menu.addSeparator();
    // Each take-over item has the id 10 plus its mode, which keeps it apart from items 1 to 4.
    // Subtracting 10 from the choice gives the mode back.
    menu.addItem(kTakeoverItems + MidiLearn::kTakeoverJump, "Take-over: jump to each value", hasController,
                 takeover == MidiLearn::kTakeoverJump);
    menu.addItem(kTakeoverItems + MidiLearn::kTakeoverHook, "Take-over: hook (wait until it passes the value)",
                 hasController, takeover == MidiLearn::kTakeoverHook);
    menu.addItem(kTakeoverItems + MidiLearn::kTakeoverScale, "Take-over: scale (meet the value gradually)",
                 hasController, takeover == MidiLearn::kTakeoverScale);
    menu.addItem(kTakeoverItems + MidiLearn::kTakeoverGlobal, "Take-over: as the Fader Pick-Up Mode: " + global,
                 hasController, takeover == MidiLearn::kTakeoverGlobal);
    juce::PopupMenu::Options options = juce::PopupMenu::Options().withMinimumWidth(200);
    if (row.mMinSlider != nullptr)
        options = options.withTargetComponent(row.mMinSlider.get());
    const int chosen = ShowPopupMenu(menu, options);
    if (chosen == 1 || chosen == 2)
    {
        CLog::Write("gui", kLogInfo, "Right-Click - Set Absolute/Relative");
        // Controllers and channels are gathered before the first call to the manager, since its
        // notifications may change the rows or the selection this loop reads.
        std::vector<std::pair<int, int>> targets;
        for (const int selected : mSelection)
            if (selected >= 0 && selected < static_cast<int>(mRowRecords.size()))
                targets.emplace_back(mRowRecords[static_cast<std::size_t>(selected)].mController,
                                     mRowRecords[static_cast<std::size_t>(selected)].mChannel);
        for (const auto& [controller, channel] : targets)
            mManager->SetAssignmentRelative(chosen == 2, controller, channel, mode);
    }
    else if (chosen >= kTakeoverItems && chosen <= kTakeoverItems + MidiLearn::kTakeoverJump)
    {
        // The loop runs over a copy, so a notification that changes mSelection cannot upset it.
        // Selected rows without controller are skipped, as they have no assignment to set a mode
        // on.
        for (const int selected : std::vector<int>(mSelection))
            if (selected >= 0 && selected < static_cast<int>(mRowRecords.size()))
            {
                MidiAssignmentRow& target = mRowRecords[static_cast<std::size_t>(selected)];
                if (target.mController == -1)
                    continue;
                mManager->SetAssignmentTakeover(chosen - kTakeoverItems, target.mController, target.mChannel, mode);
            }
        OnRowsChanged();
    }
    else if (chosen == 3)
    {
        DeleteSelectedRows();
        LayoutChildren();
    }
    else if (chosen == 4)
    {
        // The row is a reference into mRowRecords, which the calls below can change. Its values
        // are therefore copied before the second menu opens.
        const int oldParam = row.mParamId;
        const int controller = row.mController;
        const int channel = row.mChannel;
        const std::optional<int> chosenParam = ChooseParameter();
        if (!chosenParam || *chosenParam == oldParam)
            return;
        const auto other = std::find_if(mRowRecords.begin(), mRowRecords.end(),
                                        [&](const MidiAssignmentRow& inRow) { return inRow.mParamId == *chosenParam; });
        // The chosen parameter may already have a controller of its own. That assignment is
        // cleared and its row removed first, so that the parameter does not end up in two rows.
        if (other != mRowRecords.end())
        {
            const auto index = static_cast<std::size_t>(other - mRowRecords.begin());
            mManager->SetMIDICCAssigned(*chosenParam, -1, channel, mode, false);
            RemoveRow(index);
        }
        // The old parameter gives up the controller before the chosen one takes it, so the two do
        // not hold it at the same time.
        mManager->SetMIDICCAssigned(oldParam, -1, channel, mode, false);
        mManager->SetMIDICCAssigned(*chosenParam, controller, channel, mode, false);
    }
}

void MidiAssignmentResultList::mouseUp(const juce::MouseEvent& inEvent)
{
    // The second test also catches a Control-click on macOS, which counts as a right click there.
    const bool right = inEvent.mods.isRightButtonDown() || inEvent.mods.isPopupMenu();
    if (right && !mRowRecords.empty())
    {
        // A click above or below the rows counts for the nearest one. The test for an empty list
        // has to come first: the upper bound would be -1, and std::clamp requires it not to lie
        // below the lower one.
        const int row = std::clamp(GetRowIndexAt(inEvent.getPosition().y), 0, static_cast<int>(mRowRecords.size()) - 1);
        if (IsSelected(row))
        {
            // The menu applies to every selected row.
            HandleItemMouseEvent(kRightClick, row, inEvent.getPosition().x, inEvent.mods);
            // The base class must not see this click as well, or it would be handled twice.
            return;
        }
    }
    ResultList::mouseUp(inEvent);
}

bool MidiAssignmentResultList::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if ((code == 'A' || code == 'a') && inKey.getModifiers().isCommandDown())
    {
        const int count = static_cast<int>(mRowRecords.size());
        // The shortcut works as a toggle: with every row selected already, it clears the
        // selection. JUCE takes the Control key for the command key outside macOS.
        if (static_cast<int>(mSelection.size()) == count)
            SetSelectedRows({}, true);
        else
        {
            std::vector<int> all(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                all[static_cast<std::size_t>(i)] = i;
            SetSelectedRows(all, true);
        }
        repaint();
        return true;
    }
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // Returning true uses up the key although nothing is deleted, so that it does not travel
        // on to a parent component. An empty list returns false and lets it pass.
        if (mAttributes.mControllerEditMode)
            return true;
        if (mRowRecords.empty())
            return false;
        DeleteSelectedRows();
        return true;
    }
    // The selection is cleared, but the key still goes on to the base class, which may have its
    // own use for it.
    if (code == juce::KeyPress::escapeKey)
    {
        SetSelectedRows({}, true);
        repaint();
    }
    return ResultList::keyPressed(inKey);
}

void MidiAssignmentResultList::NotifyShownChanged(bool inShown)
{
    ResultList::NotifyShownChanged(inShown);
    // Only a list that showed and is hidden now ends MIDI learn. A list that
    // never showed (its page is not the current one) hears "hidden" again
    // whenever a sibling page hides: ending learn then would switch off a
    // learn the user started on another page in the middle of it, with the
    // next controller moved assigned to nothing.
    const bool wasShown = std::exchange(mShown, inShown);
    if (inShown || !wasShown || mAttributes.mControllerEditMode || mManager == nullptr)
        return;
    // Learn mode is switched off and the manager's selected parameter set to -1, so that a
    // controller moved after the list is hidden is not assigned to the last parameter picked here.
    mManager->SetMidiAssignMode(false);
    mManager->SetParamIdSelectedForMidiCCAssignment(-1, false);
    // The rows without controller go below: a hovered one must not stay marked.
    ClearHoveredRow();
    SetSelectedRows({}, true);
    repaint();
    // Passing false removes the kept rows too, so the list holds only rows with a controller when
    // it shows again.
    RemoveRowsWithoutController(false);
    LayoutChildren();
}

void MidiAssignmentResultList::OnMidiLearnManagerDeleted()
{
    // The pending update and the rows' sliders and cells would reach the
    // manager through its pointer (the next timer tick, the next drag): a
    // crash. Without a manager there is nothing to show.
    mManager = nullptr;
    mPending.reset();
    SetSelectedRows({}, false);
    mRowRecords.clear();
    RowsChanged();
}

// The base class goes first, as the cells and sliders take their position and width from the
// columns. Each y comes from the row's index, so rows below a removed one move up here.
void MidiAssignmentResultList::LayoutChildren()
{
    ResultList::LayoutChildren();
    for (std::size_t i = 0; i < mRowRecords.size(); ++i)
        PlaceRowWidgets(mRowRecords[i], static_cast<int>(i) * GetRowHeight());
}

// Other timer ids belong to the base class and have to be passed on, or its own timers would have
// no effect.
void MidiAssignmentResultList::timerCallback(int inTimerId)
{
    if (inTimerId == kPendingUpdateTimer)
    {
        ApplyPendingUpdate();
        return;
    }
    ResultList::timerCallback(inTimerId);
}

void MidiAssignmentResultList::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != mAssignFromList || mManager == nullptr)
        return;
    // The choice goes to the manager only. The row appears or is selected when
    // OnParamSelectedForMidiCCAssignment comes back.
    if (const std::optional<int> chosen = ChooseParameter())
        mManager->SetParamIdSelectedForMidiCCAssignment(*chosen, mAttributes.mControllerEditMode);
    // The menu may have kept the button from noticing that the mouse left it. The exit is
    // therefore sent by hand, also when nothing was chosen, so that the button does not keep its
    // hover look.
    inComponent->mouseExit(inEvent);
}

// The button can go before the list. Without this, the destructor would call RemoveListener
// through a dangling pointer.
void MidiAssignmentResultList::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mAssignFromList)
        mAssignFromList = nullptr;
}

// -- Factory ---------------------------------------------------------------------------------------

void RegisterMidiLearnWidgets()
{
    // The registry expects four arguments and the Create functions take three, so each one is
    // wrapped in a lambda that leaves the children flag as it is. The tags must be registered
    // before an interface that uses them is built.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("autoscroll-label", creator(&AutoScrollLabel::Create));
    UIBuilder::RegisterWidgetCreator("midiassignmentresultlistheader",
                                     creator(&MidiAssignmentResultListHeader::Create));
    UIBuilder::RegisterWidgetCreator("midiassignmentresultlist", creator(&MidiAssignmentResultList::Create));
    UIBuilder::RegisterWidgetCreator("toolbar_midiconfig", creator(&VorlakeToolbarMidiConfig::Create));
}

} // namespace Vorlake::JuceVorlakeLib
