// The first-generation sample browser: a top-level panel through which a
// sample-based instrument chooses the sample file of each of its sample
// slots. It shows the factory or user banks of the samples root folder and
// the samples of the chosen bank, imports files and folders into the user
// banks, removes user banks and samples after confirmation, and steps through
// the samples with the keyboard. The chosen path goes into a data parameter.
//
// Under the samples root, "Factory" and "User" hold the banks, each optionally
// one folder deeper (the bank-subfolder); a bank is a folder of sample files.
// Everything runs on the message thread.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "SampleBrowser/SampleBrowserList.h"
#include "Samples/ISamplesManager.h"
#include "widgets/toplevel/ATopLevelComponent.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class IBoundParameterController;
class IDataParameterController;
} // namespace DeclarativeUI

// What the browser posts to itself to refresh after a deletion.
class SampleBrowserMessage : public juce::Message
{
public:
    static constexpr int kBankRemoved = 0;
    static constexpr int kSampleRemoved = 1;
    explicit SampleBrowserMessage(int inKind) : mKind(inKind) {}
    int mKind;
};

class SampleBrowser : public DeclarativeUI::ATopLevelComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener,
                      public SampleBankList::Owner,
                      public SampleList::Owner,
                      public juce::MessageListener,
                      public ISamplesManagerClient
{
public:
    struct Settings
    {
        std::string mRootFolder;
        std::string mDefaultBank;
        std::string mDefaultSample;
        std::string mDefaultUserBank;
        std::string mBankSubfolder;
        bool mAdditionalParameters = false;
    };

    SampleBrowser(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                  const std::vector<int>& inParamIds, const Settings& inSettings);
    ~SampleBrowser() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The number of sample slots a parameter list of inCount entries gives.
    static int SlotCount(int inCount, bool inAdditionalParameters);

    bool keyPressed(const juce::KeyPress& inKey) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OpenComponent() override;
    void CloseComponent() override;
    void UpdateViewFromModel(int inParamId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void handleMessage(const juce::Message& inMessage) override;
    // The banks and samples of the new manager's samples folder.
    void AttachSamplesManager(const ISamplesManager& inManager) override;

    // SampleBankList::Owner
    void BankChosen(const std::string& inName, bool inFactory) override;
    void RemoveBank(const std::string& inName) override;
    void EnterSampleList() override;
    // SampleList::Owner
    void FocusBankList() override;
    void SampleChosen(const std::string& inPath, bool inIsDefault) override;
    void RemoveSample(const std::string& inPath) override;
    void SampleConfirmed() override;

    void Refresh(bool inReloadBanks, bool inReloadSamples);
    void Navigate(int inStep);
    void ShowBankList(bool inFactory);
    void ImportSample(const std::string& inPath, bool inRefresh, bool inSelect);
    void ImportFolder(const std::string& inPath, bool inRefresh);
    void ImportMultiple(const std::string& inText);
    void ImportSamples(const std::string& inText);
    void LoadInSampleRoot(const std::string& inText);
    void ShowLoadError(const std::string& inReason);

    int GetSlotCount() const { return mNbSamples; }
    int GetCurrentSlot();
    const std::string& GetCurrentTypeFolder() const { return mCurrentTypeFolder; }
    const std::string& GetCurrentBank() const { return mCurrentBank; }
    const std::string& GetCurrentSampleName() const { return mCurrentSampleName; }
    const std::string& GetShownTypeFolder() const { return mShownTypeFolder; }
    const std::string& GetShownBank() const { return mShownBank; }
    bool IsFactoryListShown() const { return mFactoryListShown; }
    SampleBankList* GetCurrentBankList() const { return mCurrentBankList; }
    SampleList* GetSampleList() const { return mSampleList; }

protected:
    bool CreateSignal(const std::string& inName) override;
    bool CreateSlot(const std::string& inName) override;

private:
    std::string FactoryType() const { return "Factory" + mSuffix; }
    std::string UserType() const { return "User" + mSuffix; }
    std::string BankFolder(const std::string& inTypeFolder, const std::string& inBank) const;
    DeclarativeUI::IBoundParameterController* ControllerAt(int inIndex) const;
    DeclarativeUI::IDataParameterController* DataAt(int inIndex) const;
    int IdAt(int inIndex) const;
    std::string PathAt(int inIndex) const;
    int CurrentPathIndex();
    int CurrentAdditionalIndex();
    bool CurrentAdditionalOn(float inThreshold);
    void SetCurrentAdditional(float inValue);
    void ShowPath();
    void SetBankList(bool inFactory, const std::string& inBank);
    void SelectBank(const std::string& inTypeFolder, const std::string& inBank);
    // Steps the bank list until a bank with samples is shown; false when none has any.
    bool StepToNonEmptyBank(int inStep);
    void Listen(DeclarativeUI::SmartComponent* inComponent);

    int mNbSamples = 1;
    bool mSingleSample = true;
    std::string mSampleRootFolder;
    std::string mCurrentTypeFolder;
    std::string mCurrentBank;
    std::string mCurrentSampleName;
    // Made when first asked for by name.
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mFileNameChanged;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&, int)>> mFileNameChangedOnIdx;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mOpenFolderNavigator;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mOpenFileNavigator;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mRemovedSample;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mRemovedFolder;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mSwitchedToFactoryBankList;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mAdditionalDisplaySelected;
    std::string mShownTypeFolder;
    std::string mShownBank;
    bool mFactoryListShown = false;
    std::string mDefaultBank;
    std::string mDefaultSample;
    std::string mDefaultUserBank;
    std::string mBankSubfolder;
    SampleBankList* mCurrentBankList = nullptr;
    SampleList* mSampleList = nullptr;
    SampleBankList* mFactoryBankList = nullptr;
    SampleBankList* mUserBankList = nullptr;
    DeclarativeUI::SmartComponent* mCloseButton = nullptr;
    DeclarativeUI::SmartComponent* mImportFolderButton = nullptr;
    DeclarativeUI::SmartComponent* mImportSampleButton = nullptr;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    bool mUpdatingFromModel = false;
    bool mSwitchingBankList = false;
    bool mAdditionalParameters = false;
    // "" or "/" followed by the bank-subfolder.
    std::string mSuffix;
};

} // namespace Vorlake::JuceVorlakeLib
