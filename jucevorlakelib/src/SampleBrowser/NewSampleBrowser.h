// The second-generation sample browser: a panel through which a sample-based
// instrument lets the user choose the sample file of each of its sample slots
// and preview ("cue") samples before choosing one. The samples root holds
// "Factory" and "User" type folders of banks (folders of sample files); a
// second bank list shows folders anywhere on disk that the user referenced,
// kept in "folder_explorer_path.xml" in the root. Chosen paths are written
// into data parameters as UTF-8 bytes; imports copy files and folders into
// the user banks under free "(n)" names; removals delete only what lies in
// the browser's own folders.
//
// Message thread only. The refreshes after a deletion run from the message
// queue, once the removing call has returned.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "SampleBrowser/NewSampleBrowserList.h"
#include "Samples/ISamplesManager.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
class UIBuilder;
} // namespace DeclarativeUI

// Asks the browser for the refresh after a deletion: kind 0 after a user bank
// folder went, 1 after a sample file went.
class NewSampleBrowserMessage : public juce::Message
{
public:
    explicit NewSampleBrowserMessage(int inKind) : kind(inKind) {}
    int kind;
};

class NewSampleBrowser : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::IViewControlled,
                         public NewSampleBankList::Owner,
                         public NewSampleList::Owner,
                         public juce::MessageListener,
                         public ISamplesManagerClient
{
public:
    // What the node gives besides its parameters.
    struct Settings
    {
        std::string mSampleRootFolder;
        std::string mDefaultBank;
        std::string mDefaultSample;
        std::string mDefaultUserBank;
        std::string mBankSubfolder;
    };

    // The entries are classified by name: "sample-path..." (one per slot,
    // ascending by id), "cue-sample-path" and "current-sample". Throws
    // CException for a slot selector whose value count is not the number of
    // slots, a sample path parameter that holds no data, an empty root
    // folder, or a node without any sample path entry.
    NewSampleBrowser(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const DeclarativeUI::ParametersAttributes& inRecord, Settings inSettings);
    ~NewSampleBrowser() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // -- SmartComponent -------------------------------------------------------
    bool keyPressed(const juce::KeyPress& inKey) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OpenComponent() override;
    void CloseComponent() override;

    // -- ISmartComponentListener ----------------------------------------------
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    // -- IViewControlled ------------------------------------------------------
    void UpdateViewFromModel(int inParamId) override;

    // -- The lists' owner -----------------------------------------------------
    void BankChosen(const std::string& inBank, bool inFactory) override;
    void RemoveBank(const std::string& inBank) override;
    void EnterSampleList() override;
    void FocusBankList() override;
    void SampleChosen(const std::string& inPath, bool inIsDefaultSample, std::int64_t inDepth) override;
    void SampleCued(const std::string& inPath, std::int64_t inDepth) override;
    void RemoveSample(const std::string& inPath) override;
    void SampleConfirmed(const std::string& inName) override;

    void handleMessage(const juce::Message& inMessage) override;
    // The banks and samples of the new manager's samples folder.
    void AttachSamplesManager(const ISamplesManager& inManager) override;

    // -- Operations (also reached through the slots) --------------------------
    void Refresh(bool inReloadBanks, bool inReloadSamples, bool inUpdateSampleList, bool inMarkCue);
    void SetBankList(bool inFactory, const std::string& inBank);
    void ShowBankList(bool inFactory);
    void Navigate(int inOffset, bool inLoad);
    void ShowLoadError(const std::string& inReason);
    void LoadInSampleRoot(const std::string& inText);
    void ImportFolder(const std::string& inPath, bool inRefresh);
    void ImportSample(const std::string& inPath, bool inRefresh, bool inChoose);
    void ImportMultiple(const std::string& inText);
    void AddFolderToIndex(const std::string& inPath);
    void RemoveFolderFromIndex(const std::string& inPath);

    // -- State, for views and tests -------------------------------------------
    int GetCurrentSlot() const;
    int GetCurrentPathParam() const;
    const std::vector<int>& GetSamplePathParams() const { return mSamplePathParams; }
    int GetCueSampleParam() const { return mCueSampleParam; }
    int GetSlotSelectorParam() const { return mCurrentSampleParam; }
    const std::string& GetCurrentTypeFolder() const { return mCurrentTypeFolder; }
    const std::string& GetCurrentBank() const { return mCurrentBank; }
    const std::string& GetCurrentSamplePath() const { return mCurrentSamplePath; }
    const std::string& GetCueSamplePath() const { return mCueSamplePath; }
    const std::string& GetShownTypeFolder() const { return mShownTypeFolder; }
    const std::string& GetShownBank() const { return mShownBank; }
    bool IsUserListShown() const { return mUserListShown; }
    NewSampleBankList* GetCurrentBankList() const { return mCurrentBankList; }
    NewSampleList* GetSampleList() const { return mSampleList; }
    // The index file's path: the root folder and "folder_explorer_path.xml".
    std::string GetIndexFilePath() const;

    // The longest sample text a path parameter takes, in bytes.
    static constexpr std::size_t kMaxSamplePathBytes = 256;

protected:
    bool CreateSlot(const std::string& inName) override;
    bool CreateSignal(const std::string& inName) override;

private:
    // "Factory" or "User" followed by "/" and the bank subfolder when it is set.
    // The separator is "/", never a backslash: on this platform a backslash is
    // part of a file name, so User\Sub would name no folder at all and every
    // comparison with a folder derived from a sample path would fail.
    std::string TypeFolder(bool inFactory) const;
    // The folder of a bank of a type folder below the root, joined with the
    // platform's separator for the same reason.
    std::string BankFolder(const std::string& inTypeFolder, const std::string& inBank) const;
    // Writes a text into a parameter as data bytes, refusing an overlong one.
    bool WriteSampleText(int inParamId, const std::string& inText);
    // Moves the current bank list by one row (-1 or +1), skipping banks whose
    // sample list comes out empty; false when every bank is empty.
    bool MoveBank(int inDirection);
    void SelectSampleRow(std::int64_t inRow, bool inLoad);
    // Runs a slot's work, turning a failure into a log line and the error popup.
    template <class F>
    void Guarded(const char* inWhat, F&& inWork);
    // The referenced folders of the index file (empty when it cannot be read).
    std::vector<std::string> ReadIndexFolders() const;
    void Emit(std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>>& ioSignal, const std::string& inText);

    bool mNoSlotSelector = true;
    std::uint32_t mNbSamples = 0;
    std::string mSampleRootFolder;
    std::string mCurrentTypeFolder;
    std::string mCurrentBank;
    std::string mCurrentSamplePath;
    std::string mCueSamplePath;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mFileNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mSamplePathChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mOpenFolderNavigator;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mOpenFileNavigator;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mRemovedSample;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mRemovedFolder;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mSwitchedToFactoryBankList;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mSampleDoubleClicked;
    std::string mShownTypeFolder;
    std::string mShownBank;
    bool mShownBankIsFactory = false;
    std::string mDefaultBank;
    std::string mDefaultSample;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    NewSampleBankList* mCurrentBankList = nullptr;
    NewSampleList* mSampleList = nullptr;
    NewSampleBankList* mFactoryBankList = nullptr;
    NewSampleBankList* mUserBankList = nullptr;
    DeclarativeUI::SmartComponent* mCloseButton = nullptr;
    DeclarativeUI::SmartComponent* mImportFolderButton = nullptr;
    DeclarativeUI::SmartComponent* mImportSampleButton = nullptr;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    bool mSwitchingBankList = false;
    int mCurrentSampleParam = -1;
    std::vector<int> mSamplePathParams;
    bool mHasCueParam = false;
    int mCueSampleParam = -1;
    bool mUserListShown = false;
    std::int64_t mSampleDepth = 0;
};

void RegisterNewSampleBrowserWidget();

} // namespace Vorlake::JuceVorlakeLib
