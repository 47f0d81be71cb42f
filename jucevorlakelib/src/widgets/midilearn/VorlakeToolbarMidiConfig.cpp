/*
 * Runs the toolbar's menu of MIDI configurations together with the save and message popups it
 * needs. Set-up has two stages: the toolbar's own parts are found once its children are loaded,
 * the popups and the controller list once the whole GUI exists. A choice that would replace a
 * modified configuration first goes through a confirmation; switching then withdraws the old
 * assignments, changes the configuration in the manager and publishes the new assignments as
 * records through a reserved parameter. The manager may be null, and the entry points test for
 * that. Pointers to parts are not owned and are cleared when a part reports its deletion.
 */
#include "widgets/midilearn/VorlakeToolbarMidiConfig.h"
#include "Preset/InstrumentCatalog.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderServices.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Midi/MidiConfigManager.h"
#include "dialogs/IMessagePopup.h"
#include "widgets/Button.h"
#include "widgets/Combobox.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/TextEncoding.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Passed to the message popup's SetType before its texts and buttons are filled in.
constexpr int kSaveType = 0;
constexpr int kDeleteType = 1;
constexpr int kWarningType = 5;

// Item ids of the menu; the configurations follow from kFirstConfigItem.
enum MenuItem
{
    // Starts at 1 because a JUCE menu returns 0 when it is dismissed without a choice.
    kSaveAsItem = 1,
    kSaveItem,
    kDeleteItem,
    kSetDefaultItem,
    kResetDefaultItem,
    kImportItem,
    kExportItem,
    // The fixed commands take 1 to 7, well below this. A configuration's id is 100 plus its index
    // in the key list, so the third one listed has id 102.
    kFirstConfigItem = 100
};

// One provider serves all toolbars in the process. It is returned by reference so that
// SetFileChooserProvider can assign to it.
VorlakeToolbarMidiConfig::FileChooserProvider& ChooserProvider()
{
    static VorlakeToolbarMidiConfig::FileChooserProvider provider;
    return provider;
}

// Returns no value when the user cancels, which callers must tell apart from a path. An installed
// provider replaces the native dialog entirely.
std::optional<std::string> ChooseFile(const std::string& inTitle, const std::string& inPattern,
                                      const std::string& inInitialFile, bool inSave)
{
    if (ChooserProvider())
        return ChooserProvider()(inTitle, inPattern, inInitialFile, inSave);
    // The texts are UTF-8 and are converted explicitly, because juce::String's constructor from a
    // plain char pointer expects ASCII.
    juce::FileChooser chooser(juce::String::fromUTF8(inTitle.c_str()),
                              inInitialFile.empty() ? juce::File()
                                                    : juce::File(juce::String::fromUTF8(inInitialFile.c_str())),
                              juce::String::fromUTF8(inPattern.c_str()));
    // Both calls block until the dialog closes. The true argument makes the save dialog ask before
    // an existing file is chosen for overwriting.
    const bool chosen = inSave ? chooser.browseForFileToSave(true) : chooser.browseForFileToOpen();
    if (!chosen)
        return std::nullopt;
    return chooser.getResult().getFullPathName().toStdString();
}

// The popup's title and message parts take the texts.
void SetPopupTexts(IMessagePopup& ioPopup, const std::string& inTitle, const std::string& inMessage)
{
    // The library's own popup class takes its texts through setters; another implementation has
    // them written into its title and message parts. In both branches an empty title is skipped,
    // which leaves the title the popup already has.
    if (auto* own = dynamic_cast<MessagePopup*>(&ioPopup))
    {
        if (!inTitle.empty())
            own->SetTitleText(inTitle);
        own->SetMessageText(inMessage);
        return;
    }
    if (!inTitle.empty())
        if (SmartComponent* title = ioPopup.GetTitlePart())
            title->SetText(inTitle);
    if (SmartComponent* message = ioPopup.GetMessagePart())
    {
        message->SetText(inMessage);
        // Set on each call, since an earlier empty message may have hidden the part.
        message->setVisible(!inMessage.empty());
    }
    ioPopup.SetMessageText(inMessage);
}
} // namespace

// Passing an empty function brings the native dialog back, because ChooseFile tests the provider
// before using it.
void VorlakeToolbarMidiConfig::SetFileChooserProvider(FileChooserProvider inProvider)
{
    ChooserProvider() = std::move(inProvider);
}

// Registers with the manager at once, but the parts of the toolbar do not exist yet. Notifications
// that arrive before set-up therefore meet null part pointers, and the handlers have to test for
// them.
VorlakeToolbarMidiConfig::VorlakeToolbarMidiConfig(const std::string& inName, MidiLearn::IMidiLearnManager* inManager,
                                                   std::string inExtension, IViewControllerGenerator* inGenerator,
                                                   int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this),
      ISmartComponentListener(inName + "_Listener"), mExtension(std::move(inExtension)), mManager(inManager)
{
    // Signals are registered by name with one int argument; OnFallbackMidiConfigChanged sends 0 to
    // hide the faders and 1 to show them.
    RegisterSignal<void(int)>("ShowHideFader", &mShowHideFader);
    RegisterSignal<void(int)>("ShowHideMidiAssign", &mShowHideMidiAssign);
    if (mManager != nullptr)
        mManager->AddListener(this);
}

// Removes this object from each place that would still call it: the timers, the manager, the parts
// and the inner text editor.
VorlakeToolbarMidiConfig::~VorlakeToolbarMidiConfig()
{
    stopTimer(kFocusTimer);
    stopTimer(kMenuButtonTimer);
    if (mManager != nullptr)
        mManager->RemoveListener(this);
    // The casts give the braced list a single element type, which pointers to Button, Combobox and
    // TextBox would not have by themselves. Parts that were deleted earlier have been set to null
    // by OnSmartComponentDeleted and are skipped.
    for (SmartComponent* component :
         {static_cast<SmartComponent*>(mMenuButton), static_cast<SmartComponent*>(mOkButton),
          static_cast<SmartComponent*>(mCancelButton), static_cast<SmartComponent*>(mDiscardButton),
          static_cast<SmartComponent*>(mControllerCombo), mSavePopup, mSaveLabel, mSaveTitle,
          static_cast<SmartComponent*>(mNameEditor), mMessagePopupComponent})
        if (component != nullptr)
            component->RemoveListener(this);
    // The JUCE text editor keeps its own listener list, separate from the one the loop above has
    // just left.
    if (mNameEditor != nullptr)
        mNameEditor->GetEditor().removeListener(this);
    mPendingAction = nullptr;
}

// Builds the toolbar from its XML node. When there is no assignment service, or it offers no learn
// manager, the toolbar is still created, with a null manager and parameter -1.
std::unique_ptr<SmartComponent> VorlakeToolbarMidiConfig::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    // Constants are expanded, so the description may name the extension through one. A missing
    // attribute gives an empty extension, and the file dialogs then show every file.
    const std::string extension =
        shared.ExpandConstants(XMLUtils::GetStringAttribute("extension", &inNode, nullptr, ""));
    IMidiAssignmentManager* assignments = shared.mMidiAssignmentManager;
    MidiLearn::IMidiLearnManager* manager = assignments != nullptr ? assignments->GetMidiLearnManager() : nullptr;
    const int paramId = manager != nullptr ? manager->GetMidiAssignmentChangedParamId() : -1;
    return std::make_unique<VorlakeToolbarMidiConfig>(inName, manager, extension, &ioBuilder, paramId);
}

// -- Set-up ----------------------------------------------------------------------------------------

void VorlakeToolbarMidiConfig::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // The cast gives null when the child is missing or is not a Button, so a layout without the
    // menu button still loads.
    mMenuButton = dynamic_cast<Button*>(FindChild("Toolbar_MidiConfig_MidiMenu", true));
    if (mMenuButton != nullptr)
        mMenuButton->AddListener(this);
    mConfigNameLabel = FindChild("Toolbar_MidiConfig_ConfigName", true);
}

// Returns positions in inItemNames, not names: the ten listed controllers first, then the rest.
// With 13 items where the generic controller is at 3 and the models follow in table order at 4 to
// 12, the result is 3, 4, ... 12, 0, 1, 2.
std::vector<int> VorlakeToolbarMidiConfig::ControllerDisplayOrder(const std::vector<std::string>& inItemNames)
{
    // The generic controller, then the nine hardware models.
    std::vector<std::size_t> listed = {0};
    // These bounds are tied to the layout of kControllerNames: inserting a name before index 13 of
    // that table moves the models and requires a change here.
    for (std::size_t i = 5; i <= 13; ++i)
        listed.push_back(i);
    std::vector<int> order;
    // Remembers which items the first loop has taken, so that the second one adds the others
    // without repeating any.
    std::vector<bool> placed(inItemNames.size(), false);
    for (const std::size_t index : listed)
    {
        const std::string name = MidiConfigManager::kControllerNames[index];
        const auto found = std::find(inItemNames.begin(), inItemNames.end(), name);
        // A listed name without an item is an error and not skipped, so the table of names and the
        // controller description cannot drift apart unnoticed.
        if (found == inItemNames.end())
            throw CException(
                MakeMessage("The MIDI Controller expected name ", name,
                            " defined in MidiAssignmentManager has not been found on controllers.pref.xml"),
                "Vorlake::JuceVorlakeLib::VorlakeToolbarMidiConfig::InitAfterAllGUILoaded", __LINE__);
        const auto position = static_cast<std::size_t>(found - inItemNames.begin());
        order.push_back(static_cast<int>(position));
        placed[position] = true;
    }
    // Every other item stays reachable, in item order.
    for (std::size_t i = 0; i < inItemNames.size(); ++i)
        if (!placed[i])
            order.push_back(static_cast<int>(i));
    return order;
}

// Needs the complete GUI, because the popups and the controller list lie outside the toolbar's own
// children. The individual parts inside the save popup are optional and stay null when absent.
void VorlakeToolbarMidiConfig::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mSavePopup = &ioShared.GetRequiredComponent("MidiSavePopup", "toolbar_midiconfig", "");
    // Listened to for their deletion as well: the popups are siblings of
    // the toolbar and may go first.
    mSavePopup->AddListener(this);
    mNameEditor = dynamic_cast<TextBox*>(mSavePopup->FindChild("Save MidiConfig Name Editor", true));
    if (mNameEditor != nullptr)
    {
        // Two registrations with different purposes: the inner editor reports Return and Escape,
        // the surrounding text box reports its deletion.
        mNameEditor->GetEditor().addListener(this);
        mNameEditor->AddListener(this);
    }
    // Finds a button of the save popup and listens to it; returns null when it is absent, which
    // the click handler tolerates because it rejects a null component first.
    const auto button = [this](const char* inName) {
        auto* found = dynamic_cast<Button*>(mSavePopup->FindChild(inName, true));
        if (found != nullptr)
            found->AddListener(this);
        return found;
    };
    mOkButton = button("MidiConfig Save Buttons Ok");
    mCancelButton = button("MidiConfig Save Buttons Cancel");
    mDiscardButton = button("MidiConfig Save Buttons Discard");
    mSaveLabel = mSavePopup->FindChild("Save MidiConfig Name Label", true);
    if (mSaveLabel != nullptr)
    {
        mSaveLabel->AddListener(this);
        // The label's original text is kept because ValidateSaveName writes an error message over
        // it; OpenSaveAsPopup puts it back.
        mSaveLabelText = mSaveLabel->GetText();
        mSaveLabel->setVisible(!mSaveLabelText.empty());
    }
    mSaveTitle = mSavePopup->FindChild("MidiConfig_Save Title", false);
    if (mSaveTitle != nullptr)
    {
        mSaveTitle->AddListener(this);
        mSaveTitleText = mSaveTitle->GetText();
    }
    const auto combo = ioShared.mComponents.find("Midi_Settings_Select_MidiController");
    // A GUI may have no controller list, so this looks in the component map and accepts that
    // nothing is found.
    mControllerCombo = combo != ioShared.mComponents.end() ? dynamic_cast<Combobox*>(combo->second) : nullptr;
    if (mControllerCombo != nullptr)
    {
        mControllerCombo->AddListener(this);
        // An instrument's controllers are shown in the order of its table of
        // names; an effect's list is left as its description gives it.
        const IBoundParameterController* items = mControllerCombo->GetShownController();
        // Lists with fewer than two names are not reordered, which also keeps them away from the
        // exception ControllerDisplayOrder throws for a missing name.
        if (!InstrumentCatalog::IsEffect(kKyvInstrumentId) && items != nullptr &&
            items->GetDiscreteValueNames().size() >= 2)
            mControllerCombo->SetDisplayOrder(ControllerDisplayOrder(items->GetDiscreteValueNames()));
    }
    mMessagePopup = &ioShared.GetRequiredComponentAs<IMessagePopup>("MessagePopup", "toolbar_midiconfig", "");
    // The same popup is kept under two pointers: the interface for setting it up, the component
    // for comparing addresses in the click and deletion handlers.
    mMessagePopupComponent = &mMessagePopup->GetComponent();
    mMessagePopupComponent->AddListener(this);
    // The label, the records and the fader state are brought up to date by hand here, since a
    // configuration loaded earlier need not cause another notification.
    UpdateConfigNameLabel();
    PublishAssignments();
    OnFallbackMidiConfigChanged();
}

// -- Publishing ------------------------------------------------------------------------------------

void VorlakeToolbarMidiConfig::SendRecord(const MidiAssignmentChangeRecord& inRecord)
{
    // With no controller bound there is nowhere to send the record, and it is dropped.
    if (!HasController())
        return;
    // The record travels as raw bytes, so the receiver must use the same structure layout. A
    // controller that does not carry data is passed over.
    if (auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(-1)))
        data->SetData(&inRecord, sizeof(inRecord), true);
}

// Goes through all 130 x 16 = 2080 controller and channel pairs and sends one record for each
// assigned pair, then tells the manager's listeners to rebuild.
void VorlakeToolbarMidiConfig::PublishAssignments()
{
    if (mManager == nullptr)
        return;
    for (int controller = 0; controller < MidiLearn::kNbControllersPerChannel; ++controller)
        for (int channel = 0; channel < MidiLearn::kNbChannels; ++channel)
        {
            // The false argument leaves the fallback configuration out: these records describe the
            // current configuration alone.
            const MidiLearn::AssignmentView found = mManager->GetAssignment(controller, channel, false);
            if (!found.mFound || found.mParamId == -1)
                continue;
            MidiAssignmentChangeRecord record;
            record.mParamId = found.mParamId;
            record.mController = controller;
            record.mChannel = channel;
            record.mMin = found.mMin;
            record.mMax = found.mMax;
            record.mRelative = found.mRelative ? 1 : 0;
            SendRecord(record);
        }
    mManager->NotifyMidiConfigChanged();
}

// The counterpart of PublishAssignments. It reads the assignments from the current configuration,
// so it must run before that configuration is changed or deleted.
void VorlakeToolbarMidiConfig::WithdrawAssignments()
{
    if (mManager == nullptr)
        return;
    for (int controller = 0; controller < MidiLearn::kNbControllersPerChannel; ++controller)
        for (int channel = 0; channel < MidiLearn::kNbChannels; ++channel)
        {
            const MidiLearn::AssignmentView found = mManager->GetAssignment(controller, channel, false);
            if (!found.mFound || found.mParamId == -1)
                continue;
            // Controller and range keep the record's defaults. For parameter 12 on controller 7,
            // channel 0, the record carries 12 and channel 0 but not the 7.
            MidiAssignmentChangeRecord record;
            record.mParamId = found.mParamId;
            record.mChannel = channel;
            SendRecord(record);
        }
    // A record with nothing filled in closes the series; it is sent even when no assignment was
    // found.
    SendRecord(MidiAssignmentChangeRecord{});
}

// A modified configuration "Live" is shown as "Live*". The star exists in the label only; lookups
// take the name from the manager.
void VorlakeToolbarMidiConfig::UpdateConfigNameLabel()
{
    if (mConfigNameLabel == nullptr || mManager == nullptr)
        return;
    mConfigNameLabel->SetText(mManager->GetCurrentMidiConfigName() +
                              (mManager->IsCurrentMidiConfigModified() ? "*" : ""));
    mConfigNameLabel->repaint();
}

// -- Menu ------------------------------------------------------------------------------------------

std::string VorlakeToolbarMidiConfig::CurrentController() const
{
    // The controller in use is identified by the name of the fallback configuration. There is no
    // null test here, so callers must have checked mManager.
    return mManager->GetCurrentFallbackMidiConfigName();
}

std::string VorlakeToolbarMidiConfig::Pattern() const
{
    // The extension "xml" gives "*.xml"; an empty one gives "*".
    return mExtension.empty() ? std::string("*") : "*." + mExtension;
}

// Adds one section to the menu and appends its keys to ioKeys. The list is shared by both calls,
// so ids run on: three factory entries take 100 to 102 and the first user entry is 103.
void VorlakeToolbarMidiConfig::AddConfigSection(juce::PopupMenu& ioMenu, bool inFactory,
                                                std::vector<MidiLearn::ConfigKey>& ioKeys)
{
    const std::vector<std::string> names = mManager->GetMidiConfigNames(inFactory);
    if (names.empty())
        return;
    const std::string controller = CurrentController();
    const std::string family = mManager->GetControllerFamilyName(controller);
    const std::string userDefault = mManager->GetDefaultConfigForController(controller);
    const std::string current = mManager->GetCurrentMidiConfigName();
    const bool currentFactory = mManager->IsCurrentMidiConfigFactory();
    ioMenu.addSectionHeader(inFactory ? "Factory" : "User");
    for (const std::string& name : names)
    {
        std::string text = name;
        if (inFactory)
        {
            // Factory configurations of other controller families are left out. Skipping happens
            // before the key is stored, so a hidden name uses up no id.
            if (name != family && name != "Generic" && name != "Empty")
                continue;
            // The factory family configuration counts as the default only while the user has not
            // chosen one; otherwise the mark goes to the matching user entry.
            if (userDefault.empty() && name == family)
                text += " (default)";
        }
        else if (name == userDefault)
            text += " (default)";
        // The key holds the plain name, without the " (default)" added to the menu text, because
        // the manager looks it up by this name.
        ioKeys.push_back({name, inFactory});
        // The tick needs both name and factory flag to match, since a user configuration may bear
        // the same name as a factory one.
        ioMenu.addItem(kFirstConfigItem + static_cast<int>(ioKeys.size()) - 1, juce::String::fromUTF8(text.c_str()),
                       true, name == current && currentFactory == inFactory);
    }
}

// Runs the choice at once when there are no unsaved edits. Otherwise the popup decides: "Discard"
// runs it later, while "Save As" and "Cancel" let it go.
void VorlakeToolbarMidiConfig::ChooseOrConfirm(std::function<void()> inChoice)
{
    if (mManager->IsCurrentMidiConfigModified())
        ConfirmUnsavedChanges(std::move(inChoice));
    else
        inChoice();
}

// inAfter names the command that led to the save and ends up in the log only.
void VorlakeToolbarMidiConfig::SaveAllReportingFailure(const char* inAfter)
{
    if (!mManager->SaveAllMIDIConfigs())
        ReportSaveFailure(inAfter);
}

void VorlakeToolbarMidiConfig::ReportSaveFailure(const char* inAfter)
{
    // Shown like the failure of "save as", so the user knows the file was
    // not written: the name label has lost its "*" all the same.
    CLog::Write("gui", kLogError, "Cannot save MIDI configs");
    CLog::Write("gui", kLogInfo, "after ", inAfter);
    UpdateConfigNameLabel();
    // Once the popup has been deleted the failure is still in the log, which is written first.
    if (mMessagePopup != nullptr)
    {
        mMessagePopup->SetType(4);
        SetPopupTexts(*mMessagePopup, "", "Cannot save MIDI configs");
        mMessagePopup->SetButtonSlot(
            0, "Ok", [](SmartComponent*) { return true; }, true);
        mMessagePopup->GetComponent().OpenComponent();
    }
}

// Logs the current assignments, builds the menu from the manager's state, waits for a choice and
// carries it out. The state is read anew at each opening, so no menu content has to be kept up to
// date.
void VorlakeToolbarMidiConfig::ShowConfigMenu()
{
    if (mManager == nullptr)
        return;
    for (int controller = 0; controller < MidiLearn::kNbControllersPerChannel; ++controller)
        for (int channel = 0; channel < MidiLearn::kNbChannels; ++channel)
        {
            const MidiLearn::AssignmentView found = mManager->GetAssignment(controller, channel, false);
            if (found.mFound && found.mParamId != -1)
                CLog::Write("midi", kLogNotice, "[Current midi config] CC", controller, "-Ch", channel, ":",
                            mManager->GetParamName(found.mParamId));
        }
    const std::string current = mManager->GetCurrentMidiConfigName();
    const bool isFactory = mManager->IsCurrentMidiConfigFactory();
    // A name that is neither factory nor in the user list belongs to a configuration that has not
    // been stored yet. It can be saved under a name or exported, but not saved in place, deleted
    // or made the default.
    const bool notStored = !isFactory && !mManager->MidiConfigExists({current, false});
    const bool userStored = !isFactory && !notStored;
    const std::string controller = CurrentController();
    const std::string userDefault = mManager->GetDefaultConfigForController(controller);

    juce::PopupMenu menu;
    menu.addSectionHeader("MIDI Controller Configs");
    menu.addItem(kSaveAsItem, "Save Current Config As... ");
    menu.addItem(kSaveItem, "Save Current Config", mManager->IsCurrentMidiConfigModified() && userStored);
    menu.addItem(kDeleteItem, "Delete Current Config", mManager->GetNbMidiConfigs() >= 1 && userStored);
    menu.addSeparator();
    menu.addItem(kSetDefaultItem, "Set User Config As Default", userStored && current != userDefault);
    menu.addItem(kResetDefaultItem, "Reset Factory Default Config", !userDefault.empty());
    menu.addSeparator();
    menu.addItem(kImportItem, "Import Config");
    menu.addItem(kExportItem, "Export Current Config", mManager->GetNbMidiConfigs() > 0);
    menu.addSeparator();
    std::vector<MidiLearn::ConfigKey> keys;
    AddConfigSection(menu, true, keys);
    AddConfigSection(menu, false, keys);

    juce::PopupMenu::Options options;
    if (mMenuButton != nullptr)
        options = options.withTargetComponent(mMenuButton);
    // Returns after the menu has closed, so the local key list is still there when the chosen id
    // is looked up.
    const int chosen = ShowPopupMenu(menu, options);
    switch (chosen)
    {
        case kSaveAsItem:
            OpenSaveAsPopup();
            break;
        case kSaveItem:
            if (!mManager->SaveCurrentMidiConfig())
                ReportSaveFailure("Save Current Config");
            UpdateConfigNameLabel();
            break;
        case kDeleteItem:
            ConfirmDeleteCurrentConfig();
            break;
        case kSetDefaultItem:
            mManager->SetDefaultConfigForController(controller, current);
            SaveAllReportingFailure("Set User Config As Default");
            break;
        case kResetDefaultItem:
            // An empty name removes the user's default, and the factory configuration of the
            // family takes its place.
            mManager->SetDefaultConfigForController(controller, "");
            SaveAllReportingFailure("Reset Factory Default Config");
            break;
        case kImportItem:
            // Importing selects the new configuration, which would lose unsaved edits, so it asks
            // first; exporting changes nothing in the working configuration and does not.
            ChooseOrConfirm([this] { ImportConfig(); });
            break;
        case kExportItem:
            ExportCurrentConfig();
            break;
        default:
            // Also reached with 0 when the menu was dismissed; the range test then fails and
            // nothing happens. Id 102 selects keys[2].
            if (chosen >= kFirstConfigItem && chosen - kFirstConfigItem < static_cast<int>(keys.size()))
            {
                // Copied, and captured by value, because the confirmation may run the choice after
                // this function has returned and its key list is gone.
                const MidiLearn::ConfigKey key = keys[static_cast<std::size_t>(chosen - kFirstConfigItem)];
                ChooseOrConfirm([this, key] { SelectConfig(key); });
            }
            break;
    }
    startTimer(kMenuButtonTimer, 200);
}

// The order matters: the old assignments are withdrawn while they can still be read, then the
// manager switches, and then the new ones are published.
void VorlakeToolbarMidiConfig::SelectConfig(const MidiLearn::ConfigKey& inKey)
{
    WithdrawAssignments();
    // An empty name leaves the choice to the manager, by the current controller.
    // DeleteCurrentConfig uses this when its configuration is gone.
    if (!inKey.mName.empty())
        mManager->SetCurrentMidiConfigName(inKey);
    else
        mManager->SelectMidiConfigForController(CurrentController());
    UpdateConfigNameLabel();
    PublishAssignments();
}

// -- Saving under a name ---------------------------------------------------------------------------

void VorlakeToolbarMidiConfig::OpenSaveAsPopup()
{
    if (mSavePopup == nullptr || mNameEditor == nullptr)
        return;
    // An earlier attempt may have left the error text in the label, so the texts saved at set-up
    // are restored before each opening.
    if (mSaveTitle != nullptr)
        mSaveTitle->SetText(mSaveTitleText);
    if (mSaveLabel != nullptr)
    {
        mSaveLabel->setVisible(!mSaveLabelText.empty());
        mSaveLabel->SetText(mSaveLabelText);
    }
    mNameEditor->SetText("");
    // The text box and its inner editor are both emptied. The false argument keeps the editor from
    // sending a change notification.
    mNameEditor->GetEditor().setText("", false);
    if (mDiscardButton != nullptr)
        mDiscardButton->setVisible(false);
    mPendingAction = nullptr;
    mSavePopup->OpenComponent();
    const juce::String name = juce::String::fromUTF8(mManager->GetCurrentMidiConfigName().c_str());
    mNameEditor->GetEditor().setText(name, false);
    // After half a second timerCallback starts editing and selects the suggested name, so that
    // typing replaces it.
    startTimer(kFocusTimer, 500);
}

// Reached from the Ok button and from Return. Saves straight away under a new name, asks before
// overwriting an existing one, and keeps the popup open when the name is empty.
void VorlakeToolbarMidiConfig::ValidateSaveName()
{
    if (mNameEditor == nullptr || mManager == nullptr)
        return;
    const std::string name = mNameEditor->GetEditor().getText().toStdString();
    if (mSaveLabel != nullptr && name.empty())
    {
        mSaveLabel->setVisible(true);
        mSaveLabel->SetText("Please enter a name for this config");
        mSaveLabel->repaint();
        mNameEditor->GrabEditorFocus();
        startTimer(kFocusTimer, 200);
        return;
    }
    // Captures just the toolbar pointer, so the popup's button can keep a copy after this function
    // ends. The name is not captured: SaveCurrentConfigAs reads it from the editor again, which
    // must still hold it by then.
    const auto saveNow = [this] {
        if (mSavePopup != nullptr)
            mSavePopup->CloseComponent();
        if (mPendingAction)
            mPendingAction();
        SaveCurrentConfigAs();
    };
    // The false flag limits the test to user configurations, so the name of a factory
    // configuration is accepted without a question.
    if (!mManager->MidiConfigExists({name, false}))
    {
        saveNow();
        return;
    }
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(kSaveType);
    SetPopupTexts(*mMessagePopup, "Save Current Config As... ", "This config name is already in use. Overwrite ?");
    mMessagePopup->SetButtonSlot(
        0, "Overwrite",
        [saveNow](SmartComponent*) {
            saveNow();
            return true;
        },
        true);
    // Cancelling the overwrite leaves the save popup open and returns the focus to the name, so
    // another one can be typed.
    mMessagePopup->SetButtonSlot(
        1, "Cancel",
        [this](SmartComponent*) {
            if (mNameEditor != nullptr)
                mNameEditor->GrabEditorFocus();
            startTimer(kFocusTimer, 200);
            return true;
        },
        true);
    mMessagePopup->GetComponent().OpenComponent();
}

void VorlakeToolbarMidiConfig::SaveCurrentConfigAs()
{
    // Taken before the user configurations are read again and set back afterwards, so that saving
    // does not change which controller is in use.
    const std::string controller = CurrentController();
    const std::string name = mNameEditor != nullptr ? mNameEditor->GetEditor().getText().toStdString() : std::string();
    // Re-reads the user file (other instances may have saved meanwhile)
    // around a copy of the working configuration taken before it. The name
    // field holds 127 bytes; the cut falls between two letters.
    mManager->StoreCurrentMidiConfigAs(std::string(Utf8Prefix(name, 127)));
    mManager->SetCurrentFallbackMidiConfigName(controller);
    if (!mManager->SaveAllMIDIConfigs())
        CLog::Write("gui", kLogError, "Cannot save MIDI configs");
    UpdateConfigNameLabel();
}

// -- Confirmations ---------------------------------------------------------------------------------

void VorlakeToolbarMidiConfig::ConfirmUnsavedChanges(std::function<void()> inContinuation)
{
    // Without a popup the question cannot be asked, and the choice is not carried out, so the
    // edits stay.
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(kWarningType);
    SetPopupTexts(*mMessagePopup, "",
                  std::string("Unsaved changes on the current MIDI config will be lost.") + " " +
                      "Would you like to save your current MIDI config?");
    mMessagePopup->SetButtonSlot(
        0, "Save As",
        [this](SmartComponent*) {
            // Closed before the save popup opens, so that the two are not shown together.
            mMessagePopup->GetComponent().CloseComponent();
            OpenSaveAsPopup();
            return true;
        },
        true);
    // The continuation is copied into the button's function, since the click comes after this
    // function has returned.
    mMessagePopup->SetButtonSlot(
        1, "Discard",
        [this, inContinuation](SmartComponent*) {
            mMessagePopup->GetComponent().CloseComponent();
            // After the click has been handled: the continuation may rebuild
            // what the popup's click came through.
            juce::MessageManager::callAsync(inContinuation);
            return true;
        },
        true);
    mMessagePopup->SetButtonSlot(
        2, "Cancel", [](SmartComponent*) { return true; }, true);
    mMessagePopup->GetComponent().OpenComponent();
}

void VorlakeToolbarMidiConfig::ConfirmDeleteCurrentConfig()
{
    if (mMessagePopup == nullptr)
        return;
    // The menu enables this command for stored user configurations only, which agrees with the
    // fixed false factory flag in DeleteCurrentConfig.
    mMessagePopup->SetType(kDeleteType);
    SetPopupTexts(*mMessagePopup, "Delete Current Config", "Are you sure you want to delete this config?");
    mMessagePopup->SetButtonSlot(
        0, "Ok",
        [this](SmartComponent*) {
            DeleteCurrentConfig();
            return true;
        },
        true);
    mMessagePopup->SetButtonSlot(
        1, "Cancel", [](SmartComponent*) { return true; }, true);
    mMessagePopup->GetComponent().OpenComponent();
}

// Withdraws first because the assignments are read from the configuration about to be deleted. The
// deletion is then written to the file, and the empty key selects the configuration for the
// current controller.
void VorlakeToolbarMidiConfig::DeleteCurrentConfig()
{
    WithdrawAssignments();
    mManager->DeleteMidiConfig({mManager->GetCurrentMidiConfigName(), false});
    mManager->SaveAllMIDIConfigs();
    SelectConfig({"", false});
}

// -- Files -----------------------------------------------------------------------------------------

void VorlakeToolbarMidiConfig::ImportConfig()
{
    // Reads the user configurations again before the dialog opens, so this has happened even when
    // the user then cancels.
    mManager->LoadUserMIDIConfigs();
    const std::optional<std::string> path = ChooseFile("Import MIDI Configuration File ", Pattern(), "", false);
    if (!path)
        return;
    const std::string name = mManager->ImportMIDIConfigFromFile(*path);
    // An empty name means that nothing was read, and the current configuration stays selected.
    if (!name.empty())
        SelectConfig({name, false});
}

void VorlakeToolbarMidiConfig::ExportCurrentConfig()
{
    // Suggests the configuration's name in the folder of the last export: "Live" with extension
    // "xml" becomes "Live.xml". The user may choose another path.
    const juce::File suggested = mLastExportFolder.getChildFile(
        juce::String::fromUTF8((mManager->GetCurrentMidiConfigName() + "." + mExtension).c_str()));
    const std::optional<std::string> path =
        ChooseFile("Export MIDI Configuration", Pattern(), suggested.getFullPathName().toStdString(), true);
    if (!path)
        return;
    const juce::File file(juce::String::fromUTF8(path->c_str()));
    // The file the user chose to replace is moved aside, not deleted, until
    // the export has written its own: an export that fails would otherwise
    // leave the user with neither the old configuration nor the new one.
    // The aside name is one no file has: an existing "….previous" is the
    // user's too and is never overwritten.
    const juce::File aside = file.getSiblingFile(file.getFileName() + ".previous").getNonexistentSibling(false);
    // True only when an old file existed and was really moved. When it is false there is nothing
    // to put back, and the clean-up below is skipped.
    const bool replacing = file.existsAsFile() && file.moveFileTo(aside);
    // Success needs both the manager's answer and a file on disk. The file name without its
    // extension is passed as the configuration's name, so "Live.xml" is exported as "Live".
    const bool written =
        mManager->ExportCurrentMIDIConfigOnFile(*path, file.getFileNameWithoutExtension().toStdString()) &&
        file.existsAsFile();
    if (replacing)
    {
        if (written)
            aside.deleteFile();
        else
        {
            // Whatever a failed export has left is removed before the old file gets its name back.
            file.deleteFile();
            aside.moveFileTo(file);
        }
    }
    // Remembered after a failed export as well; a cancelled dialog returns earlier and leaves the
    // folder as it was.
    mLastExportFolder = file.getParentDirectory();
}

// -- Events ----------------------------------------------------------------------------------------

void VorlakeToolbarMidiConfig::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The null test must come first: absent parts are null pointers too, and a null component
    // would match the first of them.
    if (inComponent == nullptr || mManager == nullptr)
        return;
    if (inComponent == mMenuButton)
        ShowConfigMenu();
    else if (inComponent == mCancelButton)
    {
        // A focus request may still be waiting from when the popup opened; stopping it keeps the
        // timer from starting an edit in a closed popup.
        stopTimer(kFocusTimer);
        if (mNameEditor != nullptr)
            mNameEditor->GetEditor().setText("", false);
        if (mSavePopup != nullptr)
            mSavePopup->CloseComponent();
    }
    else if (inComponent == mOkButton)
    {
        stopTimer(kFocusTimer);
        ValidateSaveName();
    }
    else if (inComponent == mDiscardButton)
    {
        stopTimer(kFocusTimer);
        if (mSavePopup != nullptr)
            mSavePopup->CloseComponent();
        if (mPendingAction)
            mPendingAction();
    }
    else if (inComponent == mControllerCombo)
        ChooseOrConfirm([this] {
            // The list is tested when the choice runs, not when it is made: after a confirmation
            // that is a later message, and the list may have been deleted meanwhile.
            if (mControllerCombo != nullptr && mControllerCombo->BuildPopupMenu() > 0)
                mManager->SelectMidiConfigForController(mControllerCombo->GetText());
        });
    // Listened to for their deletion only: a click on them is an ordinary
    // click, not a component the toolbar failed to serve.
    else if (inComponent == mSavePopup || inComponent == mSaveLabel || inComponent == mSaveTitle ||
             inComponent == mNameEditor || inComponent == mMessagePopupComponent)
        return;
    else
        CLog::WriteAssertFailNoThrow("false", __LINE__, __FILE__);
}

void VorlakeToolbarMidiConfig::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mMenuButton)
        mMenuButton = nullptr;
    if (inComponent == mConfigNameLabel)
        mConfigNameLabel = nullptr;
    // The popup's parts are its children and go with it, so the pointers to them are cleared
    // together with the popup's own.
    if (inComponent == mSavePopup)
    {
        mSavePopup = nullptr;
        mNameEditor = nullptr;
        mOkButton = mCancelButton = mDiscardButton = nullptr;
        mSaveLabel = mSaveTitle = nullptr;
    }
    if (inComponent == mOkButton)
        mOkButton = nullptr;
    if (inComponent == mCancelButton)
        mCancelButton = nullptr;
    if (inComponent == mDiscardButton)
        mDiscardButton = nullptr;
    if (inComponent == mSaveLabel)
        mSaveLabel = nullptr;
    if (inComponent == mSaveTitle)
        mSaveTitle = nullptr;
    // The cast compares both pointers as the same base type. Only the address is used, as the
    // component is already being destroyed.
    if (inComponent == static_cast<SmartComponent*>(mNameEditor))
        mNameEditor = nullptr;
    if (inComponent == static_cast<SmartComponent*>(mControllerCombo))
        mControllerCombo = nullptr;
    // Both pointers refer to one popup and must become null together, since some methods test one
    // and some the other.
    if (inComponent == mMessagePopupComponent)
    {
        mMessagePopup = nullptr;
        mMessagePopupComponent = nullptr;
    }
}

void VorlakeToolbarMidiConfig::OnFallbackMidiConfigChanged()
{
    if (mManager == nullptr)
        return;
    const std::string name = CurrentController();
    CLog::Write("midi", kLogNotice, "FallbackConfigLoaded ", name);
    // The maker's compact controller models have no faders: a GUI hides their rows.
    static constexpr std::string_view kCompactModels[] = {"Pelto", "Pelto Mini"};
    // The whole name must match, including case: "Pelto Mini" gives 0, while "Pelto 2" would give
    // 1.
    const bool compact =
        std::find(std::begin(kCompactModels), std::end(kCompactModels), name) != std::end(kCompactModels);
    mShowHideFader(compact ? 0 : 1);
}

void VorlakeToolbarMidiConfig::textEditorReturnKeyPressed(juce::TextEditor& /*ioEditor*/)
{
    ValidateSaveName();
}

void VorlakeToolbarMidiConfig::textEditorEscapeKeyPressed(juce::TextEditor& ioEditor)
{
    // Clears the name and closes, as the Cancel button does.
    ioEditor.setText("", false);
    if (mSavePopup != nullptr)
        mSavePopup->CloseComponent();
}

void VorlakeToolbarMidiConfig::timerCallback(int inTimerId)
{
    // A JUCE timer repeats until stopped, so stopping it first makes each start a single delayed
    // call.
    stopTimer(inTimerId);
    if (inTimerId == kFocusTimer && mNameEditor != nullptr)
    {
        // The part may have been deleted during the delay, hence the null test above. Selecting
        // the text comes last, once the editor is active and visible.
        mNameEditor->SetEditing(true);
        mNameEditor->GetEditor().setVisible(true);
        mNameEditor->GetEditor().selectAll();
    }
    else if (inTimerId == kMenuButtonTimer && mMenuButton != nullptr)
    {
        // The open menu takes the mouse, and the button may not notice that the pointer has left
        // it. A made-up exit event, with no position or keys, takes it out of its hover state.
        const juce::MouseEvent exit(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                    0.0f, mMenuButton, mMenuButton, juce::Time::getCurrentTime(), {},
                                    juce::Time::getCurrentTime(), 0, false);
        mMenuButton->mouseExit(exit);
    }
}

} // namespace Vorlake::JuceVorlakeLib
