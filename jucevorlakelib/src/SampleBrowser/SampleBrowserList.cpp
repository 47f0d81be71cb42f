/*
 * Fills, lays out, selects and steps through the rows of two list widgets, one showing bank
 * folders and one showing the sample files of a folder. The base class drives the cycle: Refill
 * stores the folder, drops the old rows, has the subclass create new ones through FillItems and
 * AddItem, then sizes itself from the height LayoutItems returns. Clicks and arrow keys both end
 * in the subclass's ItemClicked, which tells the owner first and touches the rows afterwards,
 * because the owner may refill the list during that call. Selection is held as an index plus a row
 * name, and a refill resets neither. The widget builder makes the lists through Create, and
 * InitAfterAllGUILoaded must run before removal prompts and scrolling work.
 */
#include "SampleBrowser/SampleBrowserList.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "SampleBrowser/SampleListLook.h"
#include "graphics/DrawableReading.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Log.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace bfs = boost::filesystem;

namespace
{
// Turns backslashes into slashes on every platform, so a name stored with Windows separators gives
// the same key elsewhere. The argument is taken by value, so the caller's string is untouched.
std::string GenericOf(std::string inText)
{
    std::replace(inText.begin(), inText.end(), '\\', '/');
    return inText;
}

std::string Lower(std::string inText)
{
    // std::tolower is undefined for negative values, so each byte goes in as unsigned char. The
    // conversion is per byte, which suits ASCII extensions but does not fold multi-byte UTF-8
    // letters.
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return inText;
}

// A text attribute of the node itself, constants expanded.
std::string OwnText(const XmlNode& inNode, const char* inName, SShared& ioShared, const std::string& inDefault)
{
    // The null style argument keeps the lookup to the node, unlike the colours in
    // ReadCommonAttributes, which also pass a style node.
    return DrawableReading::ReadText(inName, "", &inNode, nullptr, ioShared).value_or(inDefault);
}

// The key a row is selected by: its file name, or its stem.
std::string RowKey(const std::string& inName, bool inWithExtension)
{
    // For example "Kits\Kick.wav" gives "Kick.wav" with the extension and "Kick" without it. The
    // separators are unified first, since boost does not split at a backslash on POSIX systems.
    const bfs::path path(GenericOf(inName));
    return (inWithExtension ? path.filename() : path.stem()).generic_string();
}
} // namespace

// -- SampleBrowserList ---------------------------------------------------------------

SampleBrowserList::SampleBrowserList(const std::string& inName) : SmartComponent(juce::String::fromUTF8(inName.c_str()))
{
    RegisterSignal<void(int)>("IsAdditionalElementClick", &mIsAdditionalElementClick);
}

SampleBrowserList::~SampleBrowserList()
{
    // mItems is destroyed after this body has run, so the rows are unhooked first and cannot call
    // back into a list that is already being torn down.
    for (auto& item : mItems)
        item->RemoveListener(this);
}

SampleBrowserItem* SampleBrowserList::GetItem(std::int64_t inIndex) const
{
    // Any index outside the rows gives null, including the -1 that means no selection, so callers
    // can pass mSelectedIndex unchecked.
    if (inIndex < 0 || inIndex >= static_cast<std::int64_t>(mItems.size()))
        return nullptr;
    return mItems[static_cast<std::size_t>(inIndex)].get();
}

bool SampleBrowserList::Contains(const SampleBrowserItem* inItem) const
{
    // Compares addresses and does not dereference inItem, which is why it may be asked about a row
    // that has already been deleted.
    return inItem != nullptr &&
           std::any_of(mItems.begin(), mItems.end(), [inItem](const auto& inRow) { return inRow.get() == inItem; });
}

void SampleBrowserList::ReadCommonAttributes(const XmlNode& inNode, SShared& ioShared)
{
    // A colour that is found neither on the node nor in its style leaves the value already in
    // mItemStyle.
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    if (const std::optional<juce::Colour> colour =
            DrawableReading::ReadColour("text-color-selected", "", &inNode, style, ioShared))
        mItemStyle.selectedTextColour = *colour;
    if (const std::optional<juce::Colour> colour =
            DrawableReading::ReadColour("border-color-selected", "", &inNode, style, ioShared))
        mItemStyle.selectedBorderColour = *colour;
    mItemType = OwnText(inNode, "sample-type", ioShared, "sample");
}

void SampleBrowserList::focusLost(FocusChangeType inCause)
{
    // Undoes GrabFocusSaving: the list goes back to the focus wish it had before it took the
    // keyboard focus.
    setWantsKeyboardFocus(mSavedWantsFocus);
    SmartComponent::focusLost(inCause);
}

void SampleBrowserList::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    SampleListLook::ReadLook(mItemStyle, *this);
}

void SampleBrowserList::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mMessagePopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", "", "");
    // Scrolling is done by the parent, so a list placed in any other kind of component is rejected
    // here with an exception instead of failing at the first click.
    mZoomable = dynamic_cast<ZoomableComponent*>(GetSmartParent());
    if (mZoomable == nullptr)
        throw std::runtime_error("Parent of SampleBrowserList \"" + getName().toStdString() +
                                 "\" should be a zoomablecomponent");
}

void SampleBrowserList::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // Refill has just placed the rows when its setBounds leads back here, so a second layout pass
    // is skipped.
    if (mFilling)
        return;
    // The size-dependent part of the look is read before LayoutItems, which hands mItemStyle to
    // every row. The height LayoutItems returns is ignored here; the list resizes itself in
    // Refill.
    SampleListLook::ReadSizedLook(mItemStyle, *this);
    LayoutItems();
}

SampleBrowserItem* SampleBrowserList::AddItem(std::unique_ptr<SampleBrowserItem> inItem, std::int64_t inPosition)
{
    SampleBrowserItem* item = inItem.get();
    const auto count = static_cast<std::int64_t>(mItems.size());
    // A negative position or one past the end appends. With 3 rows, -1 and 5 both become 3, while
    // 0 puts the row in front and shifts the others.
    const std::int64_t at = inPosition < 0 || inPosition > count ? count : inPosition;
    mItems.insert(mItems.begin() + at, std::move(inItem));
    // mItems owns the row and the parent component merely refers to it, so a row has to leave
    // both, as Refill does. New children go on top, so the child order can differ from the order
    // in mItems.
    addAndMakeVisible(item);
    item->AddListener(this);
    return item;
}

void SampleBrowserList::Refill(const std::string& inFolder, bool inForce, bool inFactory, bool inShowDefault)
{
    boost::system::error_code error;
    // The error_code overload keeps a failing lookup from throwing; such a folder counts as
    // missing and the present rows stay.
    if (!bfs::exists(bfs::path(inFolder), error) || (inFolder == mFolder && !inForce))
        return;
    // Stored before FillItems runs, because the subclasses read the folder from mFolder and not
    // from an argument.
    mFolder = inFolder;
    for (auto& item : mItems)
        item->RemoveListener(this);
    // From the last child down: each removal is then constant time.
    for (int i = getNumChildComponents() - 1; i >= 0; --i)
        if (dynamic_cast<SampleBrowserItem*>(getChildComponent(i)) != nullptr)
            removeChildComponent(i);
    mItems.clear();
    // Must precede FillItems, since each row receives the style in its constructor.
    mItemStyle.soundDesignerMode = SampleBrowserItem::IsSoundDesignerModeOn();
    FillItems(inFactory, inShowDefault);
    mFilling = true;
    const int height = LayoutItems();
    // Position and width are kept and just the height follows the content. mFilling stays set
    // across this call so that LayoutChildren returns early.
    setBounds(getX(), getY(), getWidth(), height);
    mFilling = false;
}

void SampleBrowserList::SelectItemByName(const std::string& inName)
{
    if (inName.empty())
    {
        ClearSelection();
        return;
    }
    mSelectedName.clear();
    mSelectedIndex = -1;
    // The wanted name is not reduced to a key, so it must already have the form RowKey returns.
    // Where extensions are hidden, "Kick" matches a row named "/kits/Kick.wav", but "Kick.wav" and
    // the full path do not.
    const std::string wanted = bfs::path(GenericOf(inName)).generic_string();
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        SampleBrowserItem& item = *mItems[i];
        if (RowKey(item.GetItemName(), mItemStyle.showExtension) == wanted)
        {
            item.SetColours(mItemStyle.selectedTextColour, mItemStyle.selectedBorderColour);
            // Stores the full row name and not the key, because onSmartComponentClicked compares
            // it with GetItemName. If "Kick.wav" and "Kick.aif" share the key "Kick", both rows
            // are coloured and the later one supplies the name and index. Without a match the
            // selection stays empty.
            mSelectedName = item.GetItemName();
            mSelectedIndex = static_cast<std::int64_t>(i);
        }
        else
        {
            item.SetColours(mItemStyle.textColour, mItemStyle.borderColour);
        }
        item.repaint();
    }
    repaint();
}

void SampleBrowserList::ClearSelection()
{
    // GetItem returns null for -1 or an index beyond the present rows, so clearing an empty
    // selection is harmless.
    if (SampleBrowserItem* selected = GetItem(mSelectedIndex))
        selected->SetColours(mItemStyle.textColour, mItemStyle.borderColour);
    mSelectedIndex = -1;
    mSelectedName.clear();
    repaint();
}

void SampleBrowserList::StepSelection(int inStep)
{
    const auto count = static_cast<std::int64_t>(mItems.size());
    if (count == 0)
        return;
    std::int64_t index = 0;
    if (mSelectedIndex >= 0)
        index = ((mSelectedIndex + inStep) % count + count) % count;
    // ItemClicked is called directly, so stepping by keyboard does not raise
    // mIsAdditionalElementClick as a mouse click does.
    ItemClicked(GetItem(index));
    // SampleList::ItemClicked does not set the index itself; without this line the next arrow key
    // would start from the old row again.
    mSelectedIndex = index;
}

void SampleBrowserList::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    auto* item = dynamic_cast<SampleBrowserItem*>(inComponent);
    if (item == nullptr)
        return;
    const std::string name = item->GetItemName();
    // A click on the row that is already selected ends here, so the owner is not asked to load the
    // same choice twice.
    if (name == mSelectedName)
        return;
    // Raised before the owner hears of the click: 1 for the extra row named by the
    // additional-element-name attribute, 0 for any other named row.
    if (!name.empty())
        mIsAdditionalElementClick(name == mAdditionalElementName ? 1 : 0);
    ItemClicked(item);
}

void SampleBrowserList::RequestRemove(SampleBrowserItem* inItem)
{
    if (inItem == nullptr || mMessagePopup == nullptr)
        return;
    // The row may be gone by the time the user answers: the action keeps its name.
    const std::string name = inItem->GetItemName();
    // The action also captures this, so the list has to outlive the pending question. Text and
    // removal are virtual calls, which lets each list word and forward its own kind of removal.
    SampleListLook::AskToRemove(*mMessagePopup, GetRemoveConfirmationText(name), [this, name] { RemoveItem(name); });
}

void SampleBrowserList::GrabFocusSaving()
{
    SampleListLook::GrabFocusSaving(*this, mSavedWantsFocus);
}

// Contains comes first in the condition because the row's position may be read only once the row
// is known to exist. The scroll target is the row's vertical centre with half its height: a row at
// y 100 and 20 high passes 110 and 10.
void SampleBrowserList::ScrollToAndFocus(SampleBrowserItem* inItem)
{
    // A row the owner's refill deleted is not scrolled to (that would read a
    // freed component); the list still takes the keyboard focus.
    if (Contains(inItem) && mZoomable != nullptr)
        mZoomable->AutoScroll(inItem->getX(), inItem->getY() + inItem->getHeight() / 2, inItem->getHeight() / 2,
                              getHeight());
    GrabFocusSaving();
}

// -- SampleBankList -------------------------------------------------------------------

SampleBankList::SampleBankList(const std::string& inName) : SampleBrowserList(inName) {}

std::unique_ptr<SmartComponent> SampleBankList::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    auto list = std::make_unique<SampleBankList>(inName);
    // Pieces are compared exactly: "Old, Test" ignores "Old" and " Test".
    const std::string ignored = OwnText(inNode, "ignore-banks", shared, {});
    std::vector<std::string> banks;
    std::size_t start = 0;
    while (!ignored.empty() && start <= ignored.size())
    {
        // A missing comma is clipped to the text's length, so the last piece is taken like the
        // others and start then moves past the end, which stops the loop. "A,,B" yields "A" and
        // "B": the empty piece fails the comma > start test.
        const std::size_t comma = std::min(ignored.find(',', start), ignored.size());
        if (comma > start)
            banks.push_back(ignored.substr(start, comma - start));
        start = comma + 1;
    }
    list->SetIgnoredBanks(std::move(banks));
    list->ReadCommonAttributes(inNode, shared);
    list->mAdditionalElementName = OwnText(inNode, "additional-element-name", shared, {});
    return list;
}

std::string SampleBankList::TypeFolder(const char* inType) const
{
    // With mFolder "lib", type "User" and subfolder "Kicks" this is lib/User/Kicks; without a
    // subfolder it is lib/User.
    bfs::path folder = bfs::path(mFolder) / inType;
    if (!mBankSubfolder.empty())
        folder /= mBankSubfolder;
    return folder.string();
}

void SampleBankList::SubFolders(const std::string& inFolder, std::vector<std::string>& ioNames) const
{
    // Appended one by one: a listing that fails half-way keeps what it found.
    for (bfs::directory_iterator it(inFolder), end; it != end; ++it)
    {
        boost::system::error_code error;
        // An entry whose status cannot be read is skipped, whereas an error of the iterator itself
        // throws and is caught in FillItems. Links to folders count as folders, because status
        // follows them.
        if (!bfs::is_directory(it->status(error)))
            continue;
        std::string name = it->path().filename().generic_string();
        // Ignored names match by exact, case-sensitive comparison. Names arrive in directory
        // order; FillItems sorts them.
        if (std::find(mIgnoredBanks.begin(), mIgnoredBanks.end(), name) == mIgnoredBanks.end())
            ioNames.push_back(std::move(name));
    }
}

// Both arguments are unused: the flags given to SetListed decide which banks appear. Factory rows
// come first, and they get no container, so they have no list to ask for their removal.
void SampleBankList::FillItems(bool /*inFactory*/, bool /*inShowDefault*/)
{
    if (mListFactory)
    {
        const std::string folder = TypeFolder("Factory");
        std::vector<std::string> names;
        boost::system::error_code error;
        if (bfs::is_directory(folder, error))
        {
            // A folder that cannot be read to its end (its permissions, a disk
            // gone) keeps the banks read before it, with a line saying so: the
            // error out of a refill would leave the toolkit's callback that
            // asked for it, and end the host.
            try
            {
                SubFolders(folder, names);
            }
            catch (const bfs::filesystem_error& inError)
            {
                CLog::Write("sample", kLogError, "Failed to list sample factory banks: ", inError.what());
            }
            std::sort(names.begin(), names.end());
        }
        // Inserted after the sort so that the extra row stays on top whatever its name, and it is
        // shown even when the factory folder does not exist.
        if (!mAdditionalElementName.empty())
            names.insert(names.begin(), mAdditionalElementName);
        for (const std::string& name : names)
            AddItem(std::make_unique<SampleBrowserItem>(name, true, true, mItemStyle, false));
    }
    if (!mListUser)
        return;
    // Remembers where the user rows begin, so the default user bank can be put ahead of the
    // others. With 3 factory rows and user banks "A", "My" and "Z", default "My", the user rows
    // end up as "My" at 3, "A" at 4 and "Z" at 5.
    const auto factoryRows = static_cast<std::int64_t>(mItems.size());
    std::vector<std::string> names;
    try
    {
        const bfs::path folder(TypeFolder("User"));
        if (!bfs::exists(folder))
            bfs::create_directories(folder);
        // Created before the listing, so that SubFolders already finds the default bank the first
        // time the list is filled.
        if (!mDefaultUserBank.empty() && !bfs::exists(folder / mDefaultUserBank))
            bfs::create_directories(folder / mDefaultUserBank);
        SubFolders(folder.string(), names);
    }
    catch (const bfs::filesystem_error& inError)
    {
        // The banks found so far are still listed.
        CLog::Write("sample", kLogError, "Failed to create sample default user bank directory: ", inError.what());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        // The default user bank is marked read-only like a factory bank; ItemClicked tells the two
        // apart by name.
        const bool isDefault = name == mDefaultUserBank;
        SampleBrowserItem* item =
            AddItem(std::make_unique<SampleBrowserItem>(name, isDefault, false, mItemStyle, false),
                    isDefault ? factoryRows : -1);
        item->SetContainer(this);
    }
}

int SampleBankList::LayoutItems()
{
    const int w = getWidth();
    const int h = static_cast<int>(static_cast<float>(w) * 0.17f);
    // All sizes derive from the width and are truncated. A width of 200 gives rows 34 high and 183
    // wide at a pitch of 40, so 6 pixels separate them.
    const int pitch = h + static_cast<int>(static_cast<float>(h) * 0.2f);
    const int rowWidth = static_cast<int>(static_cast<float>(w) * 0.916f);
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        mItems[i]->setBounds(0, static_cast<int>(i) * pitch, rowWidth, h);
        mItems[i]->ApplyStyle(mItemStyle);
    }
    // One extra pitch leaves free space below the last row: two rows at a pitch of 40 give 120.
    return (static_cast<int>(mItems.size()) + 1) * pitch;
}

void SampleBankList::RemoveItem(const std::string& inName)
{
    // The row itself stays until the owner refills the list; without an owner a confirmed removal
    // does nothing.
    if (mOwner != nullptr)
        mOwner->RemoveBank(inName);
}

void SampleBankList::ItemClicked(SampleBrowserItem* inItem)
{
    if (inItem == nullptr)
        return;
    // Copied before BankChosen, because the row may no longer exist when that call returns.
    const std::string name = inItem->GetItemName();
    // Read-only alone does not mean factory, since the default user bank carries that flag too.
    // The name test makes the owner receive false for it.
    if (mOwner != nullptr)
        mOwner->BankChosen(name, inItem->IsReadOnly() && name != mDefaultUserBank);
    // Done after the owner's call so that the colours and the index apply to the rows that exist
    // now, even after a refill.
    SelectItemByName(name);
    // The owner may have refilled the list meanwhile: the clicked row is then
    // deleted, and scrolling to it would read a freed component (a crash).
    // ScrollToAndFocus skips a row the list no longer holds.
    ScrollToAndFocus(inItem);
}

std::string SampleBankList::GetRemoveConfirmationText(const std::string& inName) const
{
    return "Are you sure you want to delete bank " + inName + " ? All presets using " + mItemType +
           "s coming from this bank will be affected.\nIf any " + mItemType +
           "s of this bank were used in the current preset, they will be removed from their slots.";
}

bool SampleBankList::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        StepSelection(code == juce::KeyPress::upKey ? -1 : 1);
        // True marks the key as consumed, even when there was nothing to step to. Other keys
        // return false, so JUCE offers them to the parent components.
        return true;
    }
    if (code == juce::KeyPress::rightKey)
    {
        if (mOwner != nullptr)
            mOwner->EnterSampleList();
        return true;
    }
    return false;
}

// -- SampleList -------------------------------------------------------------------------

SampleList::SampleList(const std::string& inName) : SampleBrowserList(inName)
{
    // Sample rows show file stems, also when filled before the first layout.
    mItemStyle.showExtension = false;
}

std::vector<std::string> SampleList::ExtensionsOfWildcard(const std::string& inWildcard)
{
    std::string text;
    // Stars are dropped and everything else is kept, spaces included, so "*.wav; *.aif" yields
    // ".wav" and " .aif". The result is lower-cased because AcceptsExtension lower-cases its side
    // as well.
    for (const char c : inWildcard)
        if (c != '*')
            text.push_back(c);
    text = Lower(text);
    std::vector<std::string> extensions;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find(';', start);
        // The last piece is added before the loop ends, so the result has at least one entry: an
        // empty wildcard gives one empty extension.
        extensions.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return extensions;
}

std::unique_ptr<SmartComponent> SampleList::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    auto list = std::make_unique<SampleList>(inName);
    // Kept unscaled; LayoutItems multiplies it by the render scale at each layout.
    list->mItemHeight =
        XMLUtils::GetAttributeWithMax<float>("item-height", &inNode, nullptr, 30.0f, shared.mDoubleConstants);
    list->mExtensions = ExtensionsOfWildcard(OwnText(inNode, "wildcard", shared, "*.wav"));
    list->ReadCommonAttributes(inNode, shared);
    return list;
}

bool SampleList::AcceptsExtension(const std::string& inExtension) const
{
    // mExtensions is expected in lower case, as ExtensionsOfWildcard delivers it, so "Kick.WAV"
    // passes a "*.wav" wildcard.
    const std::string extension = Lower(inExtension);
    return std::find(mExtensions.begin(), mExtensions.end(), extension) != mExtensions.end();
}

void SampleList::FillItems(bool inFactory, bool inShowDefault)
{
    std::vector<std::string> paths;
    // As for the banks: the samples read before an error stay, the error is
    // logged, not thrown out of the toolkit's callback (the host would end).
    try
    {
        for (bfs::directory_iterator it(mFolder), end; it != end; ++it)
        {
            boost::system::error_code error;
            // Sub-folders are not searched. The full path becomes the row's name, which lets the
            // owner identify the file although the row shows the stem.
            if (bfs::is_regular_file(it->status(error)) && AcceptsExtension(it->path().extension().string()))
                paths.push_back(it->path().generic_string());
        }
    }
    catch (const bfs::filesystem_error& inError)
    {
        CLog::Write("sample", kLogError, "Failed to list sample folder ", mFolder, ": ", inError.what());
    }
    std::sort(paths.begin(), paths.end());
    // Added ahead of the sorted files, so the default sample is row 0 when shown. It is read-only
    // and gets no container, unlike the file rows below.
    if (inShowDefault)
        AddItem(std::make_unique<SampleBrowserItem>(mDefaultSampleName, true, false, mItemStyle, true));
    for (const std::string& path : paths)
        AddItem(std::make_unique<SampleBrowserItem>(path, inFactory, false, mItemStyle, false))->SetContainer(this);
}

int SampleList::LayoutItems()
{
    // The look has been read again since the constructor set this, so it is forced once more
    // before ApplyStyle passes the style on.
    mItemStyle.showExtension = false;
    // A scale of 1.5 and a height of 30 give 45. Rows touch without a gap, as PaintContent draws
    // the lines between them, and four rows return 225 with the spare one.
    const int h = static_cast<int>(GetRenderScale() * mItemHeight);
    const int rowWidth = static_cast<int>(static_cast<float>(getWidth()) * 0.969f);
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        mItems[i]->setBounds(0, static_cast<int>(i) * h, rowWidth, h);
        mItems[i]->ApplyStyle(mItemStyle);
    }
    return (static_cast<int>(mItems.size()) + 1) * h;
}

void SampleList::RemoveItem(const std::string& inName)
{
    if (mOwner != nullptr)
        mOwner->RemoveSample(inName);
}

void SampleList::ItemClicked(SampleBrowserItem* inItem)
{
    if (inItem == nullptr)
        return;
    // Both arguments are copies, so they stay valid if the owner deletes the row during the call.
    // Unlike the bank list, nothing is selected here: that is left to the owner or to
    // StepSelection.
    if (mOwner != nullptr)
        mOwner->SampleChosen(inItem->GetItemName(), inItem->IsDefault());
    ScrollToAndFocus(inItem);
}

std::string SampleList::GetRemoveConfirmationText(const std::string& inName) const
{
    // The stem is taken first: a backslash that is no separator here stays in
    // the named file and is shown as "/".
    const std::string name = GenericOf(bfs::path(inName).stem().string());
    return "Are you sure you want to delete " + mItemType + " " + name + " ? This will affect all presets using this " +
           mItemType + ".\nIf this " + mItemType + " was used in the current preset, it will be removed as well.";
}

bool SampleList::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        StepSelection(code == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    if (code == juce::KeyPress::leftKey)
    {
        if (mOwner != nullptr)
            mOwner->FocusBankList();
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        // Return confirms just when a row is selected, but the key is consumed either way.
        if (mOwner != nullptr && mSelectedIndex >= 0)
            mOwner->SampleConfirmed();
        return true;
    }
    return false;
}

void SampleList::PaintContent(juce::Graphics& ioGraphics)
{
    if (mItems.empty())
        return;
    // Truncated to whole pixels: 1.5 draws 1, and anything below 1 draws no line.
    const int t = static_cast<int>(SampleListLook::BorderThickness(*this));
    const juce::Colour plain = mItemStyle.textColour.withAlpha(static_cast<juce::uint8>(26));
    const juce::Colour highlighted = mItemStyle.selectedTextColour;
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const auto index = static_cast<std::int64_t>(i);
        // Each line is the top edge of its row and also the bottom edge of the row above, so
        // selecting row 2 lights the lines of rows 2 and 3. The index > 0 test matters when
        // nothing is selected: -1 + 1 would otherwise light row 0.
        const bool lit = index == mSelectedIndex || (index > 0 && index == mSelectedIndex + 1);
        const SampleBrowserItem& item = *mItems[i];
        ioGraphics.setColour(lit ? highlighted : plain);
        ioGraphics.fillRect(item.getX(), item.getY(), item.getWidth(), t);
    }
    const SampleBrowserItem& last = *mItems.back();
    // The last row has no successor to draw its lower edge, so that line is added here and lit
    // when the last row is selected.
    ioGraphics.setColour(mSelectedIndex == static_cast<std::int64_t>(mItems.size()) - 1 ? highlighted : plain);
    ioGraphics.fillRect(last.getX(), last.getY() + last.getHeight(), last.getWidth(), t);
}

void SampleList::OnMouseDoubleClick(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The clicked row is used just to tell a row from other components; SampleConfirmed takes no
    // name, so the owner confirms the sample it already holds.
    if (dynamic_cast<SampleBrowserItem*>(inComponent) != nullptr && mOwner != nullptr)
        mOwner->SampleConfirmed();
}

} // namespace Vorlake::JuceVorlakeLib
