// The lists of the second-generation sample browser: a bank list (factory
// and user bank folders, or the folders the user referenced) and a sample
// list (the sample files of one folder, with an optional cue: the row the
// keyboard moved to, offered before it is chosen). Each sits in a zoomable
// parent, styles its rows, asks for confirmation before a removal and hands
// the user's choices to the browser through an owner interface.
//
// Message thread only. Folders are listed with error codes: a folder that
// vanished or cannot be read is logged and keeps the rows made so far.
#pragma once

#include "SampleBrowser/NewSampleBrowserItem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class ZoomableComponent;
namespace DeclarativeUI
{
class MessagePopup;
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

class NewSampleBrowserList : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             public NewSampleBrowserItem::Container
{
public:
    explicit NewSampleBrowserList(const std::string& inName);
    ~NewSampleBrowserList() override;

    virtual void SelectItemByPath(const std::string& inName, bool inCue);
    virtual std::int64_t GetSelectedIndex(bool /*inSelectedOrCue*/) const { return mSelectedIndex; }
    virtual void SetSelectedIndex(std::int64_t inIndex, bool /*inFlag*/) { mSelectedIndex = inIndex; }
    virtual int LayoutItems() = 0;
    virtual void FillItems(bool inFlagA, bool inFlagB) = 0;
    virtual void RemoveItem(const std::string& inName) = 0;
    virtual void ItemClicked(NewSampleBrowserItem* inItem, bool inNotify) = 0;
    virtual std::string GetRemoveConfirmationText(const std::string& inName) const = 0;
    virtual void ItemRemoved(NewSampleBrowserItem* /*inItem*/) {}

    // Reads the rows again from a folder (same folder and no force: nothing).
    void Refill(const std::string& inFolder, bool inForce, bool inFlagA, bool inFlagB);
    void SelectRelative(int inOffset, bool inNotify, bool inCue);
    void ClearSelection();

    void RequestRemove(NewSampleBrowserItem* inItem) override;

    // The attributes every list reads (after its own).
    void ReadListAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void NotifyShownChanged(bool inShown) override;
    void focusLost(FocusChangeType inCause) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    const std::vector<std::unique_ptr<NewSampleBrowserItem>>& GetItems() const { return mItems; }
    NewSampleBrowserItem* GetItem(std::int64_t inIndex) const;
    const std::string& GetFolder() const { return mFolder; }
    const std::string& GetSelectedName() const { return mSelectedName; }
    const NewSampleBrowserItemStyle& GetItemStyle() const { return mItemStyle; }
    const std::string& GetItemType() const { return mItemType; }
    void SetItemType(const std::string& inType) { mItemType = inType; }
    // Takes the keyboard focus (unless it has it), remembering whether the
    // list wanted it: losing the focus gives that setting back.
    void GrabFocusSaving();

protected:
    bool CreateSlot(const std::string& inName) override;
    // Re-reads the list's own look that may change with a resize.
    void RefreshStyleFromLook();
    // Adds a row at a position (the end for -1): shown, a child, listened to.
    NewSampleBrowserItem* InsertItem(std::unique_ptr<NewSampleBrowserItem> inItem, std::int64_t inPosition = -1);
    // Takes one row out and deletes it.
    void DeleteItemAt(std::size_t inIndex);
    void DeleteAllItems();
    // Resizes the list to its content without running its own layout again.
    void ResizeToContent();
    // Auto-scroll towards a row and take the keyboard focus.
    void ScrollToAndFocus(NewSampleBrowserItem* inItem);
    std::int64_t IndexOfName(const std::string& inName) const;
    // Row geometry shared by the lists: height, gap and right margin.
    struct RowMetrics
    {
        int mHeight;
        int mGap;
        int mMargin;
    };
    int PlaceRows(const RowMetrics& inMetrics, float inIndent);
    // Up and down from the cue-or-selection index: the row reached is
    // chosen with the flag; -2 for another key, -1 when no row is reached.
    std::int64_t MoveByKey(int inKeyCode, bool inFlag);

    bool mSavedWantsFocus = false;
    std::string mFolder;
    std::string mSelectedName;
    std::int64_t mSelectedIndex = -1;
    std::vector<std::unique_ptr<NewSampleBrowserItem>> mItems;
    std::string mItemType = "sample";
    ZoomableComponent* mZoomable = nullptr;
    NewSampleBrowserItemStyle mItemStyle;
    bool mFilling = false;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
};

class NewSampleBankList : public NewSampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void BankChosen(const std::string& inBank, bool inFactory) = 0;
        virtual void RemoveBank(const std::string& inBank) = 0;
        virtual void EnterSampleList() = 0;
    };

    static constexpr const char* kIndexFileName = "folder_explorer_path.xml";

    explicit NewSampleBankList(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void SelectItemByPath(const std::string& inName, bool inCue) override;
    int LayoutItems() override;
    void FillItems(bool inFlagA, bool inFlagB) override;
    void RemoveItem(const std::string& inName) override;
    void ItemClicked(NewSampleBrowserItem* inItem, bool inNotify) override;
    std::string GetRemoveConfirmationText(const std::string& inName) const override;
    void ItemRemoved(NewSampleBrowserItem* inItem) override;
    bool keyPressed(const juce::KeyPress& inKey) override;

    void SetOwner(Owner* inOwner) { mOwner = inOwner; }
    void SetDefaultUserBank(const std::string& inBank) { mDefaultUserBank = inBank; }
    void SetBankSubfolder(const std::string& inFolder) { mBankSubfolder = inFolder; }
    void SetFactoryLayout(bool inFactory) { mFactoryLayout = inFactory; }
    void SetIgnoredBanks(std::vector<std::string> inBanks) { mIgnoredBanks = std::move(inBanks); }
    NewSampleBrowserItem* GetCurrentItem() const { return mCurrentItem; }

private:
    void FillFactoryLayout();
    void FillUserLayout();
    // The bank folders below inFolder, sorted; a listing that fails half-way
    // keeps what it found and reports the failure in outError.
    std::vector<std::string> ListBankFolders(const std::string& inFolder, std::error_code& outError) const;

    Owner* mOwner = nullptr;
    NewSampleBrowserItem* mCurrentItem = nullptr;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    std::vector<std::string> mIgnoredBanks;
    bool mFactoryLayout = true;
};

class NewSampleList : public NewSampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void FocusBankList() = 0;
        virtual void SampleChosen(const std::string& inName, bool inIsDefault, std::int64_t inDepth) = 0;
        virtual void SampleCued(const std::string& inName, std::int64_t inDepth) = 0;
        virtual void RemoveSample(const std::string& inName) = 0;
        virtual void SampleConfirmed(const std::string& inName) = 0;
    };

    explicit NewSampleList(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The sample-list attributes, shared with the explorer.
    void ReadSampleListAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // "*.WAV;*.aif" -> ".wav", ".aif".
    static std::vector<std::string> ExtensionsFromWildcard(const std::string& inWildcard);

    void SelectItemByPath(const std::string& inName, bool inCue) override;
    std::int64_t GetSelectedIndex(bool inSelectedOrCue) const override;
    void SetSelectedIndex(std::int64_t inIndex, bool inFlag) override;
    int LayoutItems() override;
    void FillItems(bool inFactory, bool inWithDefault) override;
    void RemoveItem(const std::string& inName) override;
    void ItemClicked(NewSampleBrowserItem* inItem, bool inNotify) override;
    std::string GetRemoveConfirmationText(const std::string& inName) const override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void OnMouseDoubleClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    void SetOwner(Owner* inOwner) { mOwner = inOwner; }
    Owner* GetOwner() const { return mOwner; }
    void SetDefaultSample(const std::string& inName) { mDefaultSample = inName; }
    void SetExplorerIcons(bool inOn) { mExplorerIcons = inOn; }
    const std::vector<std::string>& GetExtensions() const { return mExtensions; }
    const std::string& GetCueName() const { return mCueName; }

protected:
    RowMetrics SampleRowMetrics();
    // Whether a directory entry is a sample file this list accepts.
    bool IsAcceptedFile(const std::filesystem::path& inPath) const;

    Owner* mOwner = nullptr;
    std::string mDefaultSample;
    std::vector<std::string> mExtensions;
    std::string mCueName;
    std::int64_t mCueIndex = -1;
    bool mUseCueItem = false;
    bool mHighlightLastLine = true;
    bool mExplorerIcons = false;
    bool mCloseOnItemDoubleClick = false;
};

// The three widget-factory entries of the sample lists and the explorer.
void RegisterSampleBrowserListWidgets();

} // namespace Vorlake::JuceVorlakeLib
