// The toolbar of the MIDI controller configurations: it shows the current
// configuration's name and opens the menu that saves, saves under a new name,
// deletes, imports, exports and selects configurations and sets the user
// default of the current controller, asking before unsaved changes are lost.
// Whenever the configuration changes it publishes its assignments, one record
// per assignment, through the bound data parameter.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/midilearn/MidiLearnManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class Button;
class Combobox;
class IMessagePopup;
class TextBox;

// One assignment as the toolbar publishes it (24 bytes).
struct MidiAssignmentChangeRecord
{
    std::int32_t mParamId = -1;
    std::int32_t mController = -1;
    std::int32_t mChannel = -1;
    float mMin = 0.0f;
    float mMax = 1.0f;
    std::uint8_t mRelative = 0;
    std::uint8_t mReserved = 0;
    std::uint8_t mPadding[2] = {0, 0};
};
static_assert(sizeof(MidiAssignmentChangeRecord) == 24);

class VorlakeToolbarMidiConfig : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::IViewControlled,
                                 public DeclarativeUI::ISmartComponentListener,
                                 public MidiLearn::IMidiLearnListener,
                                 public juce::TextEditor::Listener,
                                 public juce::MultiTimer
{
public:
    // Answers a file chooser: the chosen path, nothing when closed without a
    // choice. inInitialFile is empty for the import.
    using FileChooserProvider = std::function<std::optional<std::string>(
        const std::string& inTitle, const std::string& inPattern, const std::string& inInitialFile, bool inSave)>;
    // Null restores the toolkit's native chooser.
    static void SetFileChooserProvider(FileChooserProvider inProvider);

    static constexpr int kFocusTimer = 0;
    static constexpr int kMenuButtonTimer = 1;

    VorlakeToolbarMidiConfig(const std::string& inName, MidiLearn::IMidiLearnManager* inManager,
                             std::string inExtension, DeclarativeUI::IViewControllerGenerator* inGenerator,
                             int inParamId);
    ~VorlakeToolbarMidiConfig() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The display order of the controller combo box over its parameter's item
    // names: the generic controller and the hardware models of the manager's
    // table first, in table order, then every other item upward. Throws when
    // one of those names is not an item.
    static std::vector<int> ControllerDisplayOrder(const std::vector<std::string>& inItemNames);

    void ShowConfigMenu();
    void OpenSaveAsPopup();
    void ValidateSaveName();
    void SaveCurrentConfigAs();
    void SelectConfig(const MidiLearn::ConfigKey& inKey);
    void ConfirmUnsavedChanges(std::function<void()> inContinuation);
    void ConfirmDeleteCurrentConfig();
    void DeleteCurrentConfig();
    void ImportConfig();
    void ExportCurrentConfig();
    void PublishAssignments();
    void WithdrawAssignments();
    void UpdateConfigNameLabel();
    const std::string& GetExtension() const { return mExtension; }

    void UpdateViewFromModel(int /*inParamId*/) override {}
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void OnFallbackMidiConfigChanged() override;
    // A learn, a range or a take-over mode changes the mapping: the name shows
    // its edited mark at once, as a project restored with that mapping does.
    // Without it the user sees the configuration as saved after a learn, and
    // choosing another one throws the learn away without having been told.
    void OnMidiConfigChanged() override { UpdateConfigNameLabel(); }
    void OnMidiAssignmentChanged(int, int, int, float, float, bool) override { UpdateConfigNameLabel(); }
    void OnMidiAssignmentRangeChanged(int, int, float, float, bool) override { UpdateConfigNameLabel(); }
    void OnMidiAssignmentRelativeChanged(int, bool) override { UpdateConfigNameLabel(); }
    void OnMidiLearnManagerDeleted() override { mManager = nullptr; }
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;
    void timerCallback(int inTimerId) override;

private:
    void AddConfigSection(juce::PopupMenu& ioMenu, bool inFactory, std::vector<MidiLearn::ConfigKey>& ioKeys);
    void ChooseOrConfirm(std::function<void()> inChoice);
    void SaveAllReportingFailure(const char* inAfter);
    void ReportSaveFailure(const char* inAfter);
    void SendRecord(const MidiAssignmentChangeRecord& inRecord);
    std::string CurrentController() const;
    std::string Pattern() const;

    std::string mExtension;
    MidiLearn::IMidiLearnManager* mManager;
    Button* mMenuButton = nullptr;
    DeclarativeUI::SmartComponent* mConfigNameLabel = nullptr;
    DeclarativeUI::SmartComponent* mSavePopup = nullptr;
    Button* mDiscardButton = nullptr;
    Button* mCancelButton = nullptr;
    Button* mOkButton = nullptr;
    DeclarativeUI::SmartComponent* mSaveTitle = nullptr;
    std::string mSaveTitleText;
    DeclarativeUI::SmartComponent* mSaveLabel = nullptr;
    std::string mSaveLabelText;
    TextBox* mNameEditor = nullptr;
    std::function<void()> mPendingAction;
    Combobox* mControllerCombo = nullptr;
    juce::File mLastExportFolder;
    IMessagePopup* mMessagePopup = nullptr;
    // The popup's component, kept to recognise its deletion (the popup is
    // half destroyed by then).
    DeclarativeUI::SmartComponent* mMessagePopupComponent = nullptr;
    DeclarativeUI::SignalOf<void(int)> mShowHideFader;
    DeclarativeUI::SignalOf<void(int)> mShowHideMidiAssign;
};

} // namespace Vorlake::JuceVorlakeLib
