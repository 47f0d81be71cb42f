/*
 * Fills scrolling lists with rows read from disk, for sample banks and for the samples of one
 * folder, and turns clicks and keys on those rows into calls to an owner. Refill empties the list,
 * lets the concrete list create its rows through FillItems, then places them and sets the list's
 * height to match. A click or arrow key ends in ItemClicked, which tells the owner, while
 * SelectItemByPath is what marks a row. Removal goes from the row through a confirmation popup to
 * the owner, and nothing is deleted from disk here. The owner may refill the list during a call,
 * so a row pointer must be checked before it is used afterwards.
 */
#include "SampleBrowser/NewSampleBrowserList.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Preset/IPresetManager.h"
#include "SampleBrowser/SampleBankIndex.h"
#include "SampleBrowser/SampleFolderExplorer.h"
#include "SampleBrowser/SampleListLook.h"
#include "graphics/AColour.h"
#include "graphics/DrawableReading.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// Makes names comparable whichever slash they were written with: "Drums\Kick.wav" becomes
// "Drums/Kick.wav".
std::string Generic(const std::string& inName)
{
    std::string text = inName;
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Empty pieces are dropped, so ".wav;;.aif;" gives ".wav" and ".aif", and an empty text gives no
// pieces. Spaces are kept as part of a piece.
std::vector<std::string> SplitAt(const std::string& inText, char inSeparator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= inText.size())
    {
        const std::size_t end = inText.find(inSeparator, start);
        const std::size_t stop = end == std::string::npos ? inText.size() : end;
        if (stop > start)
            pieces.push_back(inText.substr(start, stop - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return pieces;
}

// The remainder in C++ keeps the sign of the value, so the count is added and the remainder taken
// again: Wrap(-1, 5) is (-1 + 5) % 5 = 4. An empty list gives 0 instead of a division by zero.
std::int64_t Wrap(std::int64_t inValue, std::int64_t inCount)
{
    return inCount > 0 ? ((inValue % inCount) + inCount) % inCount : 0;
}
} // namespace

// -- NewSampleBrowserList --------------------------------------------------------

NewSampleBrowserList::NewSampleBrowserList(const std::string& inName)
    : SmartComponent(juce::String::fromUTF8(inName.c_str()))
{
}

NewSampleBrowserList::~NewSampleBrowserList()
{
    // The rows are unhooked and destroyed here, while the component that is their parent still
    // exists.
    for (auto& item : mItems)
        item->RemoveListener(this);
    mItems.clear();
}

// An index outside the list gives null, so callers can pass -1 for "no row" without testing it
// first.
NewSampleBrowserItem* NewSampleBrowserList::GetItem(std::int64_t inIndex) const
{
    if (inIndex < 0 || inIndex >= static_cast<std::int64_t>(mItems.size()))
        return nullptr;
    return mItems[static_cast<std::size_t>(inIndex)].get();
}

// Compares names exactly, slashes included, unlike SelectItemByPath. With duplicate names the
// first row is returned.
std::int64_t NewSampleBrowserList::IndexOfName(const std::string& inName) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i]->GetItemName() == inName)
            return static_cast<std::int64_t>(i);
    return -1;
}

void NewSampleBrowserList::ReadListAttributes(const XmlNode& inNode, SShared& ioShared)
{
    // The list's own node only: a style does not set these.
    const XmlNode* style = nullptr;
    // An attribute that is absent leaves the current colour in place.
    auto colour = [&](const char* inName, juce::Colour& ioTarget) {
        if (const std::optional<juce::Colour> value = DrawableReading::ReadColour(inName, "", &inNode, style, ioShared))
            ioTarget = *value;
    };
    colour("text-color-selected", mItemStyle.selectedTextColour);
    colour("border-color-selected", mItemStyle.selectedBorderColour);
    colour("bg-color-selected", mItemStyle.selectedFillColour);
    const auto& constants = ioShared.mDoubleConstants;
    // The defaults carry meaning in the layout: the bank list reads a height of 0 as "derive it
    // from the width", and a negative padding as "use the built-in proportion". A padding of 0 is
    // an explicit value.
    mItemStyle.itemHeight =
        XMLUtils::GetAttributeWithMax<float>("item-height", &inNode, style, mItemStyle.itemHeight, constants);
    mItemStyle.paddingX =
        XMLUtils::GetAttributeWithMax<float>("item-padding-x", &inNode, style, mItemStyle.paddingX, constants);
    mItemStyle.paddingY =
        XMLUtils::GetAttributeWithMax<float>("item-padding-y", &inNode, style, mItemStyle.paddingY, constants);
    mItemStyle.displayIcon = XMLUtils::GetBoolAttribute("display-icon", &inNode, style, mItemStyle.displayIcon);
    mItemStyle.fontSize = XMLUtils::GetAttributeWithMax<float>("fontsize", &inNode, style, 14.0f, constants);
    if (const std::optional<std::string> icon = DrawableReading::ReadText("sample-icon", "", &inNode, style, ioShared))
        mItemStyle.sampleIcon = *icon;
    if (const std::optional<std::string> icon = DrawableReading::ReadText("folder-icon", "", &inNode, style, ioShared))
        mItemStyle.folderIcon = *icon;
}

bool NewSampleBrowserList::CreateSlot(const std::string& inName)
{
    // A pointer to member lets one slot body serve the three colours. It stays valid for any style
    // object, and the slot applies it to this list's own style.
    juce::Colour NewSampleBrowserItemStyle::*target = nullptr;
    if (inName == "SetTextColorSelected")
        target = &NewSampleBrowserItemStyle::selectedTextColour;
    else if (inName == "SetBorderColorSelected")
        target = &NewSampleBrowserItemStyle::selectedBorderColour;
    else if (inName == "SetBgColorSelected")
        target = &NewSampleBrowserItemStyle::selectedFillColour;
    if (target == nullptr)
        return SmartComponent::CreateSlot(inName);
    // The text names a colour of the colour table.
    RegisterSlot<void(const std::string&)>(inName, [this, target](const std::string& inText) {
        // Only the stored style changes here. Rows already shown are not recoloured by the slot;
        // they take the new colour when they are next marked.
        mItemStyle.*target = AColour::GetInstance()->GetColour(inText);
    });
    return true;
}

void NewSampleBrowserList::RefreshStyleFromLook()
{
    SampleListLook::ReadSizedLook(mItemStyle, *this);
}

void NewSampleBrowserList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    SampleListLook::ReadLook(mItemStyle, *this);
    // The fill comes from the list's own foreground, and ApplyStyle puts it into the foreground of
    // the rows.
    mItemStyle.fillColour = GetForeground().GetColour();
}

void NewSampleBrowserList::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    const auto found = ioShared.mComponents.find("MessagePopup");
    // The cast also gives null for a component of another type under that name, so the error below
    // covers both a missing and a wrong popup.
    mMessagePopup = found != ioShared.mComponents.end() ? dynamic_cast<MessagePopup*>(found->second) : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
    // The parent does the scrolling, so a list placed directly in any other component is refused
    // at load time. Until this has run the pointer is not set up, and the scrolling code tests it.
    mZoomable = dynamic_cast<ZoomableComponent*>(GetSmartParent());
    if (mZoomable == nullptr)
        throw std::runtime_error("Parent of SampleBrowserList \"" + getName().toStdString() +
                                 "\" should be a zoomablecomponent");
}

void NewSampleBrowserList::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // ResizeToContent changes the bounds, which can lead back here. The flag stops that inner call
    // from placing the rows a second time.
    if (mFilling)
        return;
    RefreshStyleFromLook();
    mItemStyle.renderScale = GetRenderScale();
    LayoutItems();
}

void NewSampleBrowserList::NotifyShownChanged(bool inShown)
{
    // Brings the selected row into view on a change in either direction, since inShown is not
    // tested. The check for an empty list protects the front() call below, as an index can outlast
    // the rows it referred to.
    if (mZoomable != nullptr && mSelectedIndex >= 0 && !mItems.empty())
    {
        const int h = mItems.front()->getHeight();
        mZoomable->AutoScroll(0, static_cast<int>(h * mSelectedIndex), 3 * h, INT_MAX);
    }
    SmartComponent::NotifyShownChanged(inShown);
}

void NewSampleBrowserList::focusLost(FocusChangeType inCause)
{
    // Puts back the focus wish that GrabFocusSaving stored when the list took the keyboard.
    setWantsKeyboardFocus(mSavedWantsFocus);
    SmartComponent::focusLost(inCause);
}

// Takes ownership of the row and returns a plain pointer for further setup. A negative or too
// large position appends: with 3 rows, -1 and 9 both mean 3, while 0 puts the row first.
NewSampleBrowserItem* NewSampleBrowserList::InsertItem(std::unique_ptr<NewSampleBrowserItem> inItem,
                                                       std::int64_t inPosition)
{
    // The pointer is taken before the move, after which inItem is empty.
    NewSampleBrowserItem* item = inItem.get();
    const auto count = static_cast<std::int64_t>(mItems.size());
    const std::int64_t at = inPosition < 0 || inPosition > count ? count : inPosition;
    mItems.insert(mItems.begin() + at, std::move(inItem));
    addAndMakeVisible(item);
    item->AddListener(this);
    return item;
}

// The index must be valid. ItemRemoved runs first, while the row is still alive, so that the
// concrete list can drop its own pointers to it. Erasing the entry destroys the row and therefore
// comes last.
void NewSampleBrowserList::DeleteItemAt(std::size_t inIndex)
{
    NewSampleBrowserItem* item = mItems[inIndex].get();
    ItemRemoved(item);
    item->RemoveListener(this);
    removeChildComponent(item);
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(inIndex));
}

void NewSampleBrowserList::DeleteAllItems()
{
    // Every row is reported and unhooked before any is destroyed. Children that are not rows stay
    // in the list.
    for (auto& item : mItems)
    {
        ItemRemoved(item.get());
        item->RemoveListener(this);
    }
    // Taken out from the last child down: each removal is then constant
    // time, where a search per row made large folders quadratic.
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        if (dynamic_cast<NewSampleBrowserItem*>(getChildComponent(i)) != nullptr)
            removeChildComponent(i);
    // The rows die only now, after they have left the component tree.
    mItems.clear();
}

void NewSampleBrowserList::ResizeToContent()
{
    // Raised around both steps, because placing rows and setting the bounds can each cause a
    // layout.
    mFilling = true;
    const int height = LayoutItems();
    setBounds(getX(), getY(), getWidth(), height);
    mFilling = false;
}

void NewSampleBrowserList::Refill(const std::string& inFolder, bool inForce, bool inFlagA, bool inFlagB)
{
    // Asking for the folder already shown does nothing unless forced. Use force when the contents
    // of the same folder have changed.
    if (inFolder == mFolder && !inForce)
        return;
    mFolder = inFolder;
    // The rows go before the folder is tested, so a missing folder leaves an empty list. The
    // selected index and name are not reset here; select again after a refill.
    DeleteAllItems();
    std::error_code error;
    // The overload with an error code is used so that an unreadable path counts as missing instead
    // of throwing.
    if (!fs::exists(fs::path(mFolder), error))
        return;
    // The style must be up to date before FillItems, since each row decides in its constructor
    // whether it has a remove button.
    mItemStyle.renderScale = GetRenderScale();
    mItemStyle.soundDesignerMode = LoadModeMarkerFiles().mSoundDesignMode;
    // The meaning of the two flags belongs to the concrete list: the sample list takes them as
    // "factory rows" and "add the default sample", the bank list ignores them.
    FillItems(inFlagA, inFlagB);
    ResizeToContent();
}

// Moves by an offset from the current row. With nothing current, +1 gives row 0, +3 gives row 2
// and a negative offset gives row 0. At row 0 the offset itself is the index, with an offset equal
// to the count meaning the last row. From any other row the move wraps: with 5 rows, 4 + 1 gives 0
// and 1 - 2 gives 4.
void NewSampleBrowserList::SelectRelative(int inOffset, bool inNotify, bool inCue)
{
    const std::int64_t c = GetSelectedIndex(inCue);
    const auto n = static_cast<std::int64_t>(mItems.size());
    std::int64_t index = 0;
    if (c == -1)
        index = inOffset > 0 ? inOffset - 1 : 0;
    else if (c == 0)
        index = inOffset == n ? n - 1 : inOffset;
    else
        index = n > 0 ? Wrap(c + inOffset, n) : -1;
    if (index < 0 || index >= n)
        return;
    // The owner is told first and the index stored last, so the new index holds even if the
    // owner's reaction changed it in between.
    ItemClicked(GetItem(index), inNotify);
    SetSelectedIndex(index, inNotify);
}

void NewSampleBrowserList::ClearSelection()
{
    // Only the marked row needs its normal colours back. An index of -1, or one past the end,
    // gives null and just the fields are cleared.
    if (NewSampleBrowserItem* selected = GetItem(mSelectedIndex))
        selected->SetColours(mItemStyle.textColour, mItemStyle.borderColour, mItemStyle.fillColour,
                             mItemStyle.backgroundColour);
    mSelectedIndex = -1;
    mSelectedName.clear();
    repaint();
}

// Marks every row whose name matches, slashes made equal, and resets the others in the same pass.
// If nothing matches, the index stays at -1 and the name empty. With duplicates all matches are
// coloured and the last one becomes the selected index.
void NewSampleBrowserList::SelectItemByPath(const std::string& inName, bool /*inCue*/)
{
    if (inName.empty())
    {
        ClearSelection();
        return;
    }
    mSelectedIndex = -1;
    mSelectedName.clear();
    const std::string wanted = Generic(inName);
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        NewSampleBrowserItem& item = *mItems[i];
        if (Generic(item.GetItemName()) == wanted)
        {
            // The row's own spelling is kept, not the caller's, because onSmartComponentClicked
            // compares this name exactly with the name of the clicked row.
            mSelectedName = item.GetItemName();
            mSelectedIndex = static_cast<std::int64_t>(i);
            item.SetColours(mItemStyle.selectedTextColour, mItemStyle.selectedBorderColour,
                            mItemStyle.selectedFillColour, mItemStyle.selectedFillColour);
        }
        else
        {
            item.SetColours(mItemStyle.textColour, mItemStyle.borderColour, mItemStyle.fillColour,
                            mItemStyle.backgroundColour);
        }
    }
}

void NewSampleBrowserList::RequestRemove(NewSampleBrowserItem* inItem)
{
    if (inItem == nullptr || mMessagePopup == nullptr)
        return;
    // The row may be gone by the time the user answers: the action keeps
    // its name only.
    const std::string name = inItem->GetItemName();
    // The action also holds this list, so the list must still exist when the user answers.
    SampleListLook::AskToRemove(*mMessagePopup, GetRemoveConfirmationText(name), [this, name] { RemoveItem(name); });
}

void NewSampleBrowserList::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    auto* item = dynamic_cast<NewSampleBrowserItem*>(inComponent);
    // A click on the row already selected is dropped, so the owner is not told twice. Clicks from
    // components that are not rows fail the cast and are ignored too.
    if (item == nullptr || item->GetItemName() == mSelectedName)
        return;
    ItemClicked(item, false);
}

void NewSampleBrowserList::GrabFocusSaving()
{
    SampleListLook::GrabFocusSaving(*this, mSavedWantsFocus);
}

void NewSampleBrowserList::ScrollToAndFocus(NewSampleBrowserItem* inItem)
{
    // The owner may have refilled the list while it was told of the row: that
    // row is then deleted, and scrolling to it would read a freed component.
    // The list takes the keyboard focus either way.
    const bool present =
        std::any_of(mItems.begin(), mItems.end(), [inItem](const auto& inRow) { return inRow.get() == inItem; });
    // Aims at the middle of the row: for one at 60 with a height of 30 this passes 75 and 15.
    if (present && mZoomable != nullptr && inItem != nullptr)
        mZoomable->AutoScroll(inItem->getX(), inItem->getY() + inItem->getHeight() / 2, inItem->getHeight() / 2,
                              getHeight());
    GrabFocusSaving();
}

// Puts row i at i times height plus gap and shifts it right by its depth. With a width of 300,
// depth 2, indent 12 and margin 9, a row starts at 24 and is 300 - 24 - 9 = 267 wide.
int NewSampleBrowserList::PlaceRows(const RowMetrics& inMetrics, float inIndent)
{
    const int w = getWidth();
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        NewSampleBrowserItem& item = *mItems[i];
        const int x = static_cast<int>(static_cast<float>(item.mDepth) * inIndent);
        item.setBounds(x, (inMetrics.mHeight + inMetrics.mGap) * static_cast<int>(i), w - x - inMetrics.mMargin,
                       inMetrics.mHeight);
        // Applied after setBounds, because the text area is computed from the row's new height.
        item.ApplyStyle(mItemStyle);
    }
    // The result is the full list height with one row step to spare: 3 rows of 30 with a gap of 6
    // give 36 * 4 = 144, and an empty list gives 36.
    return (inMetrics.mHeight + inMetrics.mGap) * (static_cast<int>(mItems.size()) + 1);
}

// Has three kinds of result: -2 for a key that is neither up nor down, -1 for an arrow that moved
// nothing, and otherwise the new index. Callers test for -1 or more, so an arrow key is used up
// even when there is nowhere to go.
std::int64_t NewSampleBrowserList::MoveByKey(int inKeyCode, bool inFlag)
{
    if (inKeyCode != juce::KeyPress::upKey && inKeyCode != juce::KeyPress::downKey)
        return -2;
    const std::int64_t c = GetSelectedIndex(false);
    const auto n = static_cast<std::int64_t>(mItems.size());
    // With no current row either arrow picks the first. Up stops at the first row, while down
    // wraps from the last row to the first. In an empty list the index 0 fails the range check
    // below and gives -1.
    std::int64_t index = -1;
    if (c == -1)
        index = 0;
    else if (inKeyCode == juce::KeyPress::upKey)
        index = c > 0 ? c - 1 : -1;
    else
        index = n == 1 ? 0 : Wrap(c + 1, n);
    if (index < 0 || index >= n)
        return -1;
    ItemClicked(GetItem(index), inFlag);
    SetSelectedIndex(index, inFlag);
    return index;
}

// -- NewSampleBankList ------------------------------------------------------------

NewSampleBankList::NewSampleBankList(const std::string& inName) : NewSampleBrowserList(inName) {}

std::unique_ptr<SmartComponent> NewSampleBankList::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = nullptr; // the node's own attributes only
    auto list = std::make_unique<NewSampleBankList>(inName);
    const std::string ignored =
        DrawableReading::ReadText("ignore-banks", "", &inNode, style, shared).value_or(std::string());
    // Names are split at commas without trimming and later compared exactly, so "Old,Temp" hides
    // two folders but a space after the comma would become part of the second name.
    list->SetIgnoredBanks(SplitAt(ignored, ','));
    list->ReadListAttributes(inNode, shared);
    list->SetItemType(DrawableReading::ReadText("sample-type", "", &inNode, style, shared).value_or("sample"));
    return list;
}

// Sizes without an explicit value are proportions. A list 200 wide gets rows of 34, a gap of 6 (a
// fifth of the height, cut to a whole number) and a margin of 16. Explicit values are multiplied
// by the render scale instead. Banks are not nested, so the indent is 0.
int NewSampleBankList::LayoutItems()
{
    const float w = static_cast<float>(getWidth());
    const float s = mItemStyle.renderScale;
    const int h = static_cast<int>(mItemStyle.itemHeight == 0.0f ? w * 0.17f : s * mItemStyle.itemHeight);
    const int g = static_cast<int>(mItemStyle.paddingY < 0.0f ? 0.2f * static_cast<float>(h) : s * mItemStyle.paddingY);
    const int m = static_cast<int>(mItemStyle.paddingX < 0.0f ? w * 0.084f : s * mItemStyle.paddingX);
    return PlaceRows({h, g, m}, 0.0f);
}

// Returns the names read so far even when it fails; the caller must look at outError to know
// whether the list is complete. A folder is left out when its name is exactly one of the ignored
// ones.
std::vector<std::string> NewSampleBankList::ListBankFolders(const std::string& inFolder,
                                                            std::error_code& outError) const
{
    std::vector<std::string> names;
    std::error_code& error = outError;
    error.clear();
    fs::directory_iterator it(fs::path(inFolder), error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error))
    {
        // A separate error code for the type check, so one entry that cannot be examined is
        // skipped without ending the whole listing.
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        const std::string name = Generic(it->path().filename().string());
        if (std::find(mIgnoredBanks.begin(), mIgnoredBanks.end(), name) == mIgnoredBanks.end())
            names.push_back(name);
    }
    // A directory is read in no defined order, so the names are sorted. The order is by character
    // code: "Zoo" comes before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

// Shows the banks under "Factory" first and those under "User" after them, both below the optional
// bank subfolder. The user folders are created if they are absent, so filling the list can write
// to disk.
void NewSampleBankList::FillFactoryLayout()
{
    fs::path factory = fs::path(mFolder) / "Factory";
    if (!mBankSubfolder.empty())
        factory /= fs::path(mBankSubfolder);
    std::error_code error;
    // A missing factory folder is not treated as an error: the list then starts with the user
    // banks.
    if (fs::is_directory(factory, error))
    {
        for (const std::string& name : ListBankFolders(factory.string(), error))
            InsertItem(std::make_unique<NewSampleBrowserItem>(name, true, true, mItemStyle, false, true, false));
        // The banks read before an error stay, and the error is said: thrown,
        // it would leave the toolkit's callback that asked for the refill and
        // end the host.
        if (error)
            CLog::Write("sample", kLogError, "Failed to list sample bank folder ", factory.string(), ": ",
                        error.message());
    }
    // Remembered before any user row is added: it is the position of the first user bank, where
    // the default user bank is inserted.
    const std::size_t factoryRows = mItems.size();

    fs::path user = fs::path(mFolder) / "User";
    if (!mBankSubfolder.empty())
        user /= fs::path(mBankSubfolder);
    // Folders that already exist are not an error here. The call also resets the error code, so
    // nothing left from the factory part carries over.
    fs::create_directories(user, error);
    if (!error && !mDefaultUserBank.empty())
        fs::create_directories(user / fs::path(mDefaultUserBank), error);
    // A listing that fails half-way still shows the banks it found.
    std::vector<std::string> names;
    if (!error)
        names = ListBankFolders(user.string(), error);
    if (error)
        CLog::Write("sample", kLogError, "Failed to create sample default user bank directory: ", error.message());
    for (const std::string& name : names)
    {
        // The default bank is placed ahead of the other user banks whatever its name. With two
        // factory banks and user banks A, Main and Z, where Main is the default, A lands at 2,
        // Main is then inserted at 2, and Z is appended: Main, A, Z.
        const bool isDefault = name == mDefaultUserBank;
        NewSampleBrowserItem* item =
            InsertItem(std::make_unique<NewSampleBrowserItem>(name, false, true, mItemStyle, isDefault, true, false),
                       isDefault ? static_cast<std::int64_t>(factoryRows) : -1);
        // The container is what makes the remove button work: the row sends its request there.
        item->mContainer = this;
    }
}

// Reads the banks from an index file in the folder instead of listing directories. The row names
// are the paths from that file, while each row shows only the last part. Without an index file the
// list stays empty.
void NewSampleBankList::FillUserLayout()
{
    // Joined with "/", which every platform takes: a backslash would be part
    // of the file's name here, and the index never read.
    const fs::path index = fs::path(mFolder + "/" + kIndexFileName);
    std::error_code error;
    if (!fs::exists(index, error))
        return;
    try
    {
        DataFileStream file(index, "gui");
        // Thrown so that a file that cannot be opened ends in the same log line as one that cannot
        // be parsed.
        if (!file.is_open())
            throw std::runtime_error("unreadable");
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // All paths are read before the first row is made, so an index that throws while being
        // parsed adds no rows.
        for (const std::string& path : ReadBankIndexPaths(text))
        {
            NewSampleBrowserItem* item =
                InsertItem(std::make_unique<NewSampleBrowserItem>(path, false, false, mItemStyle, false, true, false));
            item->mContainer = this;
        }
    }
    catch (const std::exception&)
    {
        CLog::Write("internal", kLogError, "Cannot parse ", kIndexFileName, " file. File is corupted.");
    }
}

void NewSampleBankList::FillItems(bool /*inFlagA*/, bool /*inFlagB*/)
{
    if (mFactoryLayout)
        FillFactoryLayout();
    else
        FillUserLayout();
}

void NewSampleBankList::SelectItemByPath(const std::string& inName, bool inCue)
{
    NewSampleBrowserList::SelectItemByPath(inName, inCue);
    // Follows the index just set by the base method, and is null when the name matched no bank.
    mCurrentItem = GetItem(mSelectedIndex);
}

void NewSampleBankList::RemoveItem(const std::string& inName)
{
    if (mOwner != nullptr)
        mOwner->RemoveBank(inName);
}

// Called while the row is still alive. Without it the current item would point to a freed row
// after a refill.
void NewSampleBankList::ItemRemoved(NewSampleBrowserItem* inItem)
{
    if (mCurrentItem == inItem)
        mCurrentItem = nullptr;
}

void NewSampleBankList::ItemClicked(NewSampleBrowserItem* inItem, bool /*inNotify*/)
{
    if (inItem == nullptr)
        return;
    // Set before the owner is called: if the owner refills the list, ItemRemoved can still clear
    // this pointer.
    mCurrentItem = inItem;
    // A bank counts as factory only if its row is flagged so and its name is not that of the
    // default user bank.
    if (mOwner != nullptr)
        mOwner->BankChosen(inItem->GetItemName(), inItem->mIsFactory && inItem->GetItemName() != mDefaultUserBank);
    // The row may have been deleted by the owner's reaction, so it is only handed to the method
    // that checks for it and not read here.
    ScrollToAndFocus(inItem);
}

std::string NewSampleBankList::GetRemoveConfirmationText(const std::string& inName) const
{
    return "Are you sure you want to delete bank " + inName + "? All presets using " + mItemType +
           "s coming from this bank will be affected.\nIf any " + mItemType +
           "s of this bank were used in the current preset, they will be removed from their slots.";
}

bool NewSampleBankList::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    // The true flag goes on to ItemClicked and SetSelectedIndex. This list tells its owner of the
    // bank whatever the flag is.
    if (MoveByKey(code, true) >= -1)
        return true;
    if (code == juce::KeyPress::rightKey)
    {
        // The right arrow moves on to the samples. The key counts as handled even without an
        // owner.
        if (mOwner != nullptr)
            mOwner->EnterSampleList();
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

// -- NewSampleList ------------------------------------------------------------------

NewSampleList::NewSampleList(const std::string& inName) : NewSampleBrowserList(inName) {}

// Reduces a wildcard to plain lower-case extensions: "*.WAV;*.aif" becomes ".wav" and ".aif". No
// pattern matching is done later, only an exact comparison in IsAcceptedFile.
std::vector<std::string> NewSampleList::ExtensionsFromWildcard(const std::string& inWildcard)
{
    std::string text;
    for (const char c : inWildcard)
        if (c != '*')
            text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return SplitAt(text, ';');
}

void NewSampleList::ReadSampleListAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = nullptr; // the node's own attributes only
    const std::string wildcard = DrawableReading::ReadText("wildcard", "", &inNode, style, ioShared).value_or("*.wav");
    mUseCueItem = XMLUtils::GetBoolAttribute("use-cue-item", &inNode, style, false);
    mHighlightLastLine = XMLUtils::GetBoolAttribute("highlight-last-line", &inNode, style, true);
    mCloseOnItemDoubleClick = XMLUtils::GetBoolAttribute("close-on-item-double-click", &inNode, style, false);
    ReadListAttributes(inNode, ioShared);
    // Must follow ReadListAttributes, which sets the height. The sample layout has no width-based
    // fallback like the bank list's, so a height of 0 would give rows that cannot be seen.
    if (mItemStyle.itemHeight == 0.0f)
        mItemStyle.itemHeight = 30.0f;
    mExtensions = ExtensionsFromWildcard(wildcard);
    SetItemType(DrawableReading::ReadText("sample-type", "", &inNode, style, ioShared).value_or("sample"));
}

std::unique_ptr<SmartComponent> NewSampleList::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    auto list = std::make_unique<NewSampleList>(inName);
    list->ReadSampleListAttributes(inNode, ioBuilder.GetShared());
    return list;
}

bool NewSampleList::IsAcceptedFile(const fs::path& inPath) const
{
    // A file without an extension is never a sample here, even for a
    // wildcard that ends in ";": the removal, which deletes only files with a
    // sample extension, could not take back a row it had shown.
    std::string extension = inPath.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return !extension.empty() && std::find(mExtensions.begin(), mExtensions.end(), extension) != mExtensions.end();
}

// Lists the accepted files directly in the folder, without going into subfolders. The first flag
// marks all file rows as factory and the second adds the default sample on top.
void NewSampleList::FillItems(bool inFactory, bool inWithDefault)
{
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(fs::path(mFolder), error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error))
    {
        std::error_code typeError;
        // The type check has its own error code, so an entry that cannot be examined is left out
        // and the listing goes on. Names are stored with forward slashes.
        if (it->is_regular_file(typeError) && IsAcceptedFile(it->path()))
            names.push_back(it->path().generic_string());
    }
    // The files read before an error stay, and the error is said: thrown, it
    // would leave the toolkit's callback that asked for the refill and end the
    // host, and without the line a folder that lists short gives no sign why.
    if (error)
        CLog::Write("sample", kLogError, "Failed to list sample folder ", mFolder, ": ", error.message());
    std::sort(names.begin(), names.end());
    // Inserted before the sorted names so that it is always the first row. It is flagged as
    // factory and default and gets no container, so it cannot ask to be removed.
    if (inWithDefault)
        InsertItem(std::make_unique<NewSampleBrowserItem>(mDefaultSample, true, false, mItemStyle, true, false, false));
    for (const std::string& name : names)
    {
        NewSampleBrowserItem* item =
            InsertItem(std::make_unique<NewSampleBrowserItem>(name, inFactory, false, mItemStyle, false, false, false));
        item->mContainer = this;
    }
}

// The list keeps two independent positions: true reads the selected row, false the cued one.
// SetSelectedIndex uses the same meaning, so a move must pass matching flags to read and write the
// same position.
std::int64_t NewSampleList::GetSelectedIndex(bool inSelectedOrCue) const
{
    return inSelectedOrCue ? mSelectedIndex : mCueIndex;
}

void NewSampleList::SetSelectedIndex(std::int64_t inIndex, bool inFlag)
{
    if (inFlag)
        mSelectedIndex = inIndex;
    else
        mCueIndex = inIndex;
}

// Marks either the cue or the selection. The cue is shown by the border alone and leaves the
// selected index, name and colours untouched. An empty name clears the selection, whichever of the
// two was asked for.
void NewSampleList::SelectItemByPath(const std::string& inName, bool inCue)
{
    if (inName.empty())
    {
        ClearSelection();
        return;
    }
    const std::string wanted = Generic(inName);
    if (inCue)
    {
        mCueName.clear();
        mCueIndex = -1;
        for (std::size_t i = 0; i < mItems.size(); ++i)
        {
            NewSampleBrowserItem& item = *mItems[i];
            const bool match = Generic(item.GetItemName()) == wanted;
            if (match)
            {
                mCueName = item.GetItemName();
                mCueIndex = static_cast<std::int64_t>(i);
            }
            item.SetBorderColour(match ? mItemStyle.selectedBorderColour : mItemStyle.borderColour);
            item.repaint();
        }
        return;
    }
    mSelectedIndex = -1;
    mSelectedName.clear();
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        NewSampleBrowserItem& item = *mItems[i];
        const bool match = Generic(item.GetItemName()) == wanted;
        if (match)
        {
            mSelectedName = item.GetItemName();
            mSelectedIndex = static_cast<std::int64_t>(i);
        }
        // When cueing is in use the border belongs to the cue mark. SetColours always writes a
        // border colour, so the present one is read and handed back; otherwise a change of
        // selection would wipe the cue mark.
        juce::Colour border = item.GetBorder().GetColour();
        if (!mUseCueItem)
            border = match ? mItemStyle.selectedBorderColour : mItemStyle.borderColour;
        if (match)
            item.SetColours(mItemStyle.selectedTextColour, border, mItemStyle.selectedFillColour,
                            mItemStyle.selectedFillColour);
        else
            item.SetColours(mItemStyle.textColour, border, mItemStyle.fillColour, mItemStyle.backgroundColour);
    }
}

// With a width of 400, a scale of 1.5 and an item height of 30, rows are 45 high with a margin of
// 12 and no gap, unless paddings were given. The item height has no fallback here and must already
// be above 0.
NewSampleBrowserList::RowMetrics NewSampleList::SampleRowMetrics()
{
    const float w = static_cast<float>(getWidth());
    const float s = mItemStyle.renderScale;
    const int h = static_cast<int>(s * mItemStyle.itemHeight);
    const int g = static_cast<int>(mItemStyle.paddingY < 0.0f ? 0.0f : s * mItemStyle.paddingY);
    const int m = static_cast<int>(mItemStyle.paddingX < 0.0f ? w * 0.031f : s * mItemStyle.paddingX);
    // Sample rows show file stems.
    mItemStyle.showExtension = false;
    return {h, g, m};
}

int NewSampleList::LayoutItems()
{
    return PlaceRows(SampleRowMetrics(), 0.0f);
}

void NewSampleList::RemoveItem(const std::string& inName)
{
    // The list only passes the name on; it neither deletes the file nor drops the row itself.
    if (mOwner != nullptr)
        mOwner->RemoveSample(inName);
}

// Folder rows are ignored. With cueing on, a call without the notify flag, as from a click or an
// arrow key, only cues the sample. With the flag, or with cueing off, the sample is chosen.
void NewSampleList::ItemClicked(NewSampleBrowserItem* inItem, bool inNotify)
{
    if (inItem == nullptr || inItem->mIsFolder)
        return;
    if (mOwner != nullptr)
    {
        if (mUseCueItem && !inNotify)
            mOwner->SampleCued(inItem->GetItemName(), inItem->mDepth);
        else
            mOwner->SampleChosen(inItem->GetItemName(), inItem->mIsDefault, inItem->mDepth);
    }
    // The owner may have refilled the list by now, so the row is not read again before this call
    // has checked that it still exists.
    ScrollToAndFocus(inItem);
}

std::string NewSampleList::GetRemoveConfirmationText(const std::string& inName) const
{
    // The stem is taken first: a backslash that is no separator here stays in
    // the named file and is shown as "/".
    const std::string stem = Generic(fs::path(inName).stem().string());
    return "Are you sure you want to delete " + mItemType + " " + stem + "? This will affect all presets using this " +
           mItemType + ".\nIf this " + mItemType + " was used in the current preset, it will be removed as well.";
}

bool NewSampleList::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    // The moved-to row is cued through the owner: the browser marks it when
    // the cue parameter has changed.
    if (MoveByKey(code, false) >= -1)
        return true;
    // The left arrow gives the keyboard back to the bank list, the counterpart of the right arrow
    // there.
    if (code == juce::KeyPress::leftKey)
    {
        if (mOwner != nullptr)
            mOwner->FocusBankList();
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        // Needs a selected row, and reports it as a non-default sample at depth 0. Return is used
        // up even if nothing is selected.
        if (mSelectedIndex >= 0 && mOwner != nullptr)
            mOwner->SampleChosen(mSelectedName, false, 0);
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

// Draws a thin line along the top of every row and one more below the last, so n rows have n + 1
// lines.
void NewSampleList::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    if (mItems.empty())
        return;
    // Cut to whole pixels: a border thickness below 1 gives 0 and no lines are drawn.
    const int lineHeight = static_cast<int>(SampleListLook::BorderThickness(*this));
    if (lineHeight <= 0)
        return;
    ioGraphics.setColour(mItemStyle.textColour.withAlpha(static_cast<juce::uint8>(26)));
    for (const auto& item : mItems)
        ioGraphics.fillRect(item->getX(), item->getY(), item->getWidth(), lineHeight);
    // The closing line takes the selected text colour when the last row is selected. Otherwise it
    // keeps the faint colour of the other lines, about 10 % opacity.
    if (mHighlightLastLine && mSelectedIndex == static_cast<std::int64_t>(mItems.size()) - 1)
        ioGraphics.setColour(mItemStyle.selectedTextColour);
    const NewSampleBrowserItem& last = *mItems.back();
    ioGraphics.fillRect(last.getX(), last.getBottom(), last.getWidth(), lineHeight);
}

void NewSampleList::OnMouseDoubleClick(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    auto* item = dynamic_cast<NewSampleBrowserItem*>(inComponent);
    if (item == nullptr || mOwner == nullptr)
        return;
    // With cueing on, a single click has only cued the sample, so the double click must first
    // choose it and then confirm it.
    if (mUseCueItem)
    {
        if (item->mIsFolder)
            return;
        mOwner->SampleChosen(item->GetItemName(), item->mIsDefault, item->mDepth);
        mOwner->SampleConfirmed(item->GetItemName());
    }
    else if (mCloseOnItemDoubleClick)
    {
        // Here the single click has already chosen the sample, so only the confirmation is left,
        // and it is sent only if the list's attribute asks for it.
        mOwner->SampleConfirmed(item->GetItemName());
    }
}

// Ties the three widget names to the functions that create them. It must run before a layout that
// uses one of these names is built.
void RegisterSampleBrowserListWidgets()
{
    UIBuilder::RegisterWidgetCreator("newsamplebanklist", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle, bool& /*ioChildren*/) {
        return NewSampleBankList::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "newsamplelist", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return NewSampleList::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("samplefolderexplorer", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return SampleFolderExplorer::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
