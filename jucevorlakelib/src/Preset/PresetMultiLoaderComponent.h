// The editor of the entries of a multi-part preset: one row (a voice) per
// entry, each made of child widgets declared in the GUI XML (a preset loader,
// optional previous/next/save/reset/enable buttons and a group display).
// Voices that hold the same preset form a voice group: a preset loaded into
// one voice goes into every voice of its group, and one group at a time is the
// current group, announced to the XML through signals.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/PresetLoaderComponent.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class Button;
class PresetSavePopup;

namespace DeclarativeUI
{
class MessagePopup;
class SShared;
class UIBuilder;
} // namespace DeclarativeUI

struct PresetMultiLoaderAttributes
{
    int mNbChild = 0;
    std::string mSingleType = "single";
    std::string mResetPresetName;

    // nb-child is required; single-type and reset-preset-name go through the
    // style lookup and the constants.
    static PresetMultiLoaderAttributes ReadFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
};

// One row of the multi-loader; the widgets are children of the component.
struct MultiLoaderVoice
{
    int mIndex = -1;
    Button* mNextButton = nullptr;
    Button* mPreviousButton = nullptr;
    Button* mSaveButton = nullptr;
    Button* mResetButton = nullptr;
    // Its on/off state says whether the voice is enabled.
    Button* mSingleButton = nullptr;
    PresetLoaderComponent* mLoader = nullptr;
    PresetDataId mPreset;
    DeclarativeUI::SmartComponent* mGroupDisplay = nullptr;
    int mGroupId = -1;
    // The preset name carries a " (n)" suffix given by a group assignment.
    bool mNameSuffixed = false;

    bool IsEnabled() const;
};

class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener,
                                   public PresetMultiLoaderAttributes
{
public:
    using Leaders = std::vector<MultiLoaderVoice>;

    PresetMultiLoaderComponent(const std::string& inName, IPresetManager* inManager,
                               const PresetMultiLoaderAttributes& inAttributes, int inPartNumber);
    ~PresetMultiLoaderComponent() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // -- SmartComponent ------------------------------------------------------------------------
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    // -- IPresetManager::IListener ------------------------------------------------------------
    void OnPresetManagerChanged() override;
    void OnCurrentPresetChanged() override;
    void OnPresetModified(const PresetDataId& inId, int inPart, int inEntry) override;

    // -- Clicks on the voices' widgets and the save popup (PresetMultiLoaderActions.cpp) ------
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void PopupSaveOk(const PresetDataId& inPreset, bool inFlag) override;
    void RenameGroup(const std::string& inName, int inVoice);
    void AssignVoiceToGroup(int inVoice, int inGroup);
    bool ResetVoice(int inVoice);
    PresetPopupMenuItem GetVoicePresetId(int inVoice) const;
    void SaveVoicePreset(PresetData inPreset);

    // -- Voice groups -----------------------------------------------------------------------
    void SendSingleStateChanged();
    void RefreshVoice(int inVoice);
    void SyncVoicePresets();
    void LoadPresetIntoGroup(const std::string& inLoaderName);
    Leaders GetGroupLeaders() const;
    // Positions in the leaders; the leaders' size stands for the end.
    std::size_t FindEnabledGroup(int inGroupId, const Leaders& inLeaders) const;
    std::size_t NextEnabledGroup(std::size_t inFrom, const Leaders& inLeaders) const;
    void SelectGroup(int inDirection);
    PresetDataId GetCurrentIdentity() const;
    std::vector<PresetDataId> GetEntryList() const;

    const std::vector<MultiLoaderVoice>& GetVoices() const { return mVoices; }
    int GetCurrentGroup() const { return mCurrentGroup; }
    int GetSavingVoice() const { return mSavingVoice; }

private:
    void ComputeGroups();
    void StepVoice(MultiLoaderVoice& ioVoice, bool inForward);
    void ShowAssignMenu(MultiLoaderVoice& ioVoice);
    void ConfirmReset(const MultiLoaderVoice& inVoice);
    // Tells the user that a voice preset could not be saved.
    void ShowSaveError(const PresetDataId& inPreset);
    bool IsVoiceIndex(int inVoice) const { return inVoice >= 0 && inVoice < static_cast<int>(mVoices.size()); }

    IPresetManager* mPresetManager;
    PresetSavePopup* mSavePopup = nullptr;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    int mSavingVoice = -1;
    int mPartNumber;
    std::vector<MultiLoaderVoice> mVoices;
    int mCurrentGroup = -1;
    DeclarativeUI::SignalOf<void(int, int)> mChildrenStateChanged;
    DeclarativeUI::SignalOf<void(const std::string&)> mCurrentGroupPresetName;
    DeclarativeUI::SignalOf<void(const std::string&)> mCurrentGroupId;
    DeclarativeUI::SignalOf<void(int)> mSingleWasReset;
};

} // namespace Vorlake::JuceVorlakeLib
