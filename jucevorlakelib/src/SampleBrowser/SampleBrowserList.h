// The lists of the first-generation sample browser: a bank list (the factory
// or the user bank folders) and a sample list (the sample files of one bank).
// Each sits in a zoomable parent, styles its rows from its own look, asks for
// confirmation before a removal and hands the user's choices to the browser
// through an owner interface.
//
// Message thread only. A refill deletes and recreates every row, so rows are
// never kept across one.
#pragma once

#include "SampleBrowser/SampleBrowserItem.h"

#include "DeclarativeUI/SignalSignatures.h"

#include <cstdint>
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

class SampleBrowserList : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public SampleBrowserItem::Container
{
public:
    explicit SampleBrowserList(const std::string& inName);
    ~SampleBrowserList() override;

    void focusLost(FocusChangeType inCause) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;

    // Places the rows and returns the content height.
    virtual int LayoutItems() = 0;
    // Creates the rows from mFolder.
    virtual void FillItems(bool inFactory, bool inShowDefault) = 0;
    // Forwards a confirmed removal to the owner.
    virtual void RemoveItem(const std::string& inName) = 0;
    // A row was chosen.
    virtual void ItemClicked(SampleBrowserItem* inItem) = 0;
    virtual std::string GetRemoveConfirmationText(const std::string& inName) const = 0;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void RequestRemove(SampleBrowserItem* inItem) override;

    // Reads the rows of an existing folder again when it differs from the last
    // one or when forced; a missing folder keeps the old rows. The selection
    // fields are kept: the owner selects again afterwards.
    void Refill(const std::string& inFolder, bool inForce, bool inFactory, bool inShowDefault);
    // Selects the rows whose key (file name, or stem without extensions) is
    // the name; an empty name clears the selection.
    void SelectItemByName(const std::string& inName);
    void ClearSelection();

    const std::vector<std::unique_ptr<SampleBrowserItem>>& GetItems() const { return mItems; }
    SampleBrowserItem* GetItem(std::int64_t inIndex) const;
    std::int64_t GetSelectedIndex() const { return mSelectedIndex; }
    void SetSelectedIndex(std::int64_t inIndex) { mSelectedIndex = inIndex; }
    const std::string& GetSelectedName() const { return mSelectedName; }
    const std::string& GetFolder() const { return mFolder; }
    const SampleBrowserItemStyle& GetItemStyle() const { return mItemStyle; }
    const std::string& GetItemType() const { return mItemType; }
    const std::string& GetAdditionalElementName() const { return mAdditionalElementName; }
    // Takes the keyboard focus, remembering whether the list wanted it.
    void GrabFocusSaving();
    // Chooses the previous (-1) or next (+1) row, wrapping at both ends; row 0
    // when nothing is selected.
    void StepSelection(int inStep);

protected:
    // The selected colours and the item type every list reads.
    void ReadCommonAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    SampleBrowserItem* AddItem(std::unique_ptr<SampleBrowserItem> inItem, std::int64_t inPosition = -1);
    // After the owner was told of a row: scroll to it and take the focus,
    // unless the owner's refill deleted it meanwhile.
    void ScrollToAndFocus(SampleBrowserItem* inItem);
    bool Contains(const SampleBrowserItem* inItem) const;

    std::string mFolder;
    std::string mSelectedName;
    bool mSavedWantsFocus = false;
    std::int64_t mSelectedIndex = -1;
    std::vector<std::unique_ptr<SampleBrowserItem>> mItems;
    std::string mItemType = "sample";
    std::string mAdditionalElementName;
    ZoomableComponent* mZoomable = nullptr;
    DeclarativeUI::SignalOf<void(int)> mIsAdditionalElementClick;
    SampleBrowserItemStyle mItemStyle;
    bool mFilling = false;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
};

class SampleBankList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void BankChosen(const std::string& inName, bool inFactory) = 0;
        virtual void RemoveBank(const std::string& inName) = 0;
        virtual void EnterSampleList() = 0;
    };

    explicit SampleBankList(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    bool keyPressed(const juce::KeyPress& inKey) override;
    int LayoutItems() override;
    void FillItems(bool inFactory, bool inShowDefault) override;
    void RemoveItem(const std::string& inName) override;
    void ItemClicked(SampleBrowserItem* inItem) override;
    std::string GetRemoveConfirmationText(const std::string& inName) const override;

    void SetOwner(Owner* inOwner) { mOwner = inOwner; }
    void SetDefaultUserBank(const std::string& inBank) { mDefaultUserBank = inBank; }
    void SetBankSubfolder(const std::string& inFolder) { mBankSubfolder = inFolder; }
    void SetIgnoredBanks(std::vector<std::string> inBanks) { mIgnoredBanks = std::move(inBanks); }
    // Which banks the list shows; the browser sets exactly one on each list.
    void SetListed(bool inFactory, bool inUser)
    {
        mListFactory = inFactory;
        mListUser = inUser;
    }
    bool ListsFactory() const { return mListFactory; }
    const std::vector<std::string>& GetIgnoredBanks() const { return mIgnoredBanks; }

private:
    // The direct sub-folders of a folder, minus the ignored names, in byte order.
    void SubFolders(const std::string& inFolder, std::vector<std::string>& ioNames) const;
    std::string TypeFolder(const char* inType) const;

    Owner* mOwner = nullptr;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    std::vector<std::string> mIgnoredBanks;
    bool mListFactory = true;
    bool mListUser = true;
};

class SampleList : public SampleBrowserList
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void FocusBankList() = 0;
        virtual void SampleChosen(const std::string& inPath, bool inIsDefault) = 0;
        virtual void RemoveSample(const std::string& inPath) = 0;
        virtual void SampleConfirmed() = 0;
    };

    explicit SampleList(const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // "*.WAV;*.aif" -> ".wav", ".aif"; an empty piece stays (files without extension).
    static std::vector<std::string> ExtensionsOfWildcard(const std::string& inWildcard);

    bool keyPressed(const juce::KeyPress& inKey) override;
    int LayoutItems() override;
    void FillItems(bool inFactory, bool inShowDefault) override;
    void RemoveItem(const std::string& inName) override;
    void ItemClicked(SampleBrowserItem* inItem) override;
    std::string GetRemoveConfirmationText(const std::string& inName) const override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void OnMouseDoubleClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    void SetOwner(Owner* inOwner) { mOwner = inOwner; }
    void SetDefaultSampleName(const std::string& inName) { mDefaultSampleName = inName; }
    void SetItemHeight(float inHeight) { mItemHeight = inHeight; }
    const std::vector<std::string>& GetExtensions() const { return mExtensions; }
    // Whether a file name's extension (lower-cased, with its dot) is accepted.
    bool AcceptsExtension(const std::string& inExtension) const;

private:
    float mItemHeight = 30.0f;
    Owner* mOwner = nullptr;
    std::string mDefaultSampleName;
    std::vector<std::string> mExtensions;
};

// The widget-factory entries of "samplebanklist", "samplelist" and "samplebrowser".
void RegisterFirstGenerationSampleBrowserWidgets();

} // namespace Vorlake::JuceVorlakeLib
