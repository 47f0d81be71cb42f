// The table of the controller assignments of one MIDI configuration (the
// current one, or in controller edit mode the hardware controller's fallback
// configuration): one row per assigned parameter with its channel, controller,
// name and range cells. It follows MIDI learn: the learn target's row is
// selected (a row without controller is added for a parameter that has none),
// and rows come, change and go with the manager's notifications.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "Preset/IPresetManager.h"
#include "widgets/ResultList.h"
#include "widgets/midilearn/MidiAssignmentCells.h"
#include "widgets/midilearn/MidiLearnManager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// The five columns of the list and of its header.
struct MidiAssignmentColumn
{
    const char* mTitle;
    float mWidthRatio;
    int mHeaderJustification;
    int mRowJustification;
};
const std::vector<MidiAssignmentColumn>& GetMidiAssignmentColumns();

struct MidiAssignmentRow
{
    std::unique_ptr<DeclarativeUI::IBoundParameterController> mParamController;
    int mParamId = -1;
    int mChannel = -1;
    int mController = -1;
    float mMin = -1.0f;
    float mMax = -1.0f;
    // How the controller takes the parameter over, as the row shows it.
    std::string mTakeover;
    bool mKept = false;
    std::unique_ptr<MidiMinMaxSlider> mMinSlider;
    std::unique_ptr<MidiMinMaxSlider> mMaxSlider;
    std::unique_ptr<MidiAssignementChannel> mChannelCell;
    std::unique_ptr<MidiAssignementCC> mControllerCell;
};

struct MidiAssignmentListAttributes
{
    int mSliderMargin = 2;
    juce::Colour mSliderEmptyColour{0xA07FFF00u};
    juce::Colour mSliderFillColour{0xFF00FFFFu};
    juce::Colour mSliderBorderColour{0xFF000000u};
    float mSliderBorderThickness = 1.0f;
    juce::Colour mSliderTextColour{0xFFFFFFFFu};
    float mSliderBackgroundTransparency = 0.0f;
    bool mControllerEditMode = false;
};

class MidiAssignmentResultListHeader : public ResultListHeader
{
public:
    MidiAssignmentResultListHeader(const std::string& inName, const ResultListAttributes& inAttributes);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
};

class MidiAssignmentRows : public SRows<MidiAssignmentRow>
{
public:
    // Channels shown 1 to 16, "-" without controller; a column outside 0..4 throws.
    std::string GetCellText(int inRow, int inColumn) const override;

protected:
    std::string GetRecordText(const MidiAssignmentRow& inRow, int inColumn) const override;
};

// The rows are the first base, ahead of the list: the list holds a reference
// to them and reads their texts through it (painting, its accessible title).
// Built first, they exist before the list's constructor takes them and are
// destroyed only after the list's component has been torn down; as a later
// base they would be gone while that teardown can still paint or answer an
// accessibility query, which would then read destroyed rows.
class MidiAssignmentResultList : public MidiAssignmentRows,
                                 public ResultList,
                                 public DeclarativeUI::IViewControlled,
                                 public MidiLearn::IMidiLearnListener,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public IPresetManager::IListener
{
public:
    static constexpr int kPendingUpdateTimer = 2;

    MidiAssignmentResultList(const std::string& inName, const ResultListAttributes& inListAttributes,
                             const MidiAssignmentListAttributes& inAttributes, MidiLearn::IMidiLearnManager* inManager,
                             DeclarativeUI::IViewControllerGenerator* inGenerator);
    ~MidiAssignmentResultList() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    static MidiAssignmentListAttributes ReadListAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    const std::vector<MidiAssignmentRow>& GetRows() const { return mRowRecords; }
    bool IsControllerEditMode() const { return mAttributes.mControllerEditMode; }
    bool HasPendingUpdate() const { return mPending.has_value(); }
    void RebuildRows();
    void DeleteSelectedRows();
    // The parameter picked from the menu of assignable preset parameters.
    std::optional<int> ChooseParameter();
    // The ids the parameter menu offers, in order, for a list without a
    // preset manager (with one, the menu asks it for the preset parameters).
    void SetChoosableParameterIds(std::vector<int> inIds) { mChoosableIds = std::move(inIds); }
    // Follows the current preset of that manager (null: none).
    void SetPresetManager(IPresetManager* inManager);

    // IPresetManager::IListener
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override { RowsChanged(); }

    // IMidiLearnListener
    void OnMidiConfigChanged() override;
    void OnParamSelectedForMidiCCAssignment(int inParamId, bool inFallback) override;
    void OnMidiAssignmentChanged(int inParamId, int inController, int inChannel, float inMin, float inMax,
                                 bool inFallback) override;
    void OnMidiAssignmentRangeChanged(int inController, int inChannel, float inMin, float inMax,
                                      bool inFallback) override;
    void OnFallbackMidiConfigChanged() override;
    // Relative flag or take-over mode: the row's take-over text follows.
    void OnMidiAssignmentRelativeChanged(int inController, bool inFallback) override;
    void OnMidiLearnManagerDeleted() override;

    void UpdateViewFromModel(int /*inParamId*/) override {}
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void HandleItemMouseEvent(int inClickType, int inRow, int inX, const juce::ModifierKeys& inMods) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void NotifyShownChanged(bool inShown) override;
    void LayoutChildren() override;
    void timerCallback(int inTimerId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    void OnRowsChanged() override { repaint(); }

private:
    MidiAssignmentRow BuildRow(std::unique_ptr<DeclarativeUI::IBoundParameterController> inParameter, int inParamId,
                               int inChannel, int inController, int inY);
    MidiAssignmentRow BuildEmptyRow(std::unique_ptr<DeclarativeUI::IBoundParameterController> inController,
                                    int inParamId);
    void PlaceSlider(MidiMinMaxSlider& ioSlider, int inColumn, int inY);
    void PlaceCells(MidiAssignementChannel& ioChannel, MidiAssignementCC& ioController, int inY);
    void PlaceRowWidgets(MidiAssignmentRow& ioRow, int inY);
    std::unique_ptr<DeclarativeUI::IBoundParameterController> MakeController(int inParamId);
    void RemoveRowsWithoutController(bool inKeepKept);
    void SelectAndReveal(int inRow);
    void ApplyPendingUpdate();
    void RemoveRow(std::size_t inRow);
    std::string TakeoverText(int inController, int inChannel) const;

    struct PendingUpdate
    {
        std::size_t mRow = 0;
        std::unique_ptr<DeclarativeUI::IBoundParameterController> mController;
        int mParamId = -1;
        int mChannel = -1;
        int mControllerNumber = -1;
        int mY = 0;
    };

    IPresetManager* mPresetManager = nullptr;
    MidiLearn::IMidiLearnManager* mManager;
    DeclarativeUI::SmartComponent* mAssignFromList = nullptr;
    MidiAssignmentListAttributes mAttributes;
    std::optional<PendingUpdate> mPending;
    std::vector<int> mChoosableIds;
    bool mHandlingOwnClick = false;
    // Whether the list was last told it shows (see NotifyShownChanged).
    bool mShown = false;
};

void RegisterMidiLearnWidgets();

} // namespace Vorlake::JuceVorlakeLib
