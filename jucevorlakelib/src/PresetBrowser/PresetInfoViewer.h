// The information panel of the preset browser page: the name, bank, type and
// subtype, sound designer, artist, comment and characteristics of the current
// preset, or the common values of the presets selected in the result list,
// edited in place and written back into the preset files and the database.
// The panel also deletes the selection after a confirmation, and steps to
// the next preset. UI thread only.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetInfoRecord.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
class UIBuilder;
} // namespace DeclarativeUI
class BrowserCombobox;
class PresetBrowserController;
class SimpleFilledComponent;
class SmartFilledComponent;
class TextBox;

class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetManager::IListener
{
public:
    using NameLists = std::map<std::string, std::vector<std::string>>;
    static constexpr const char* kMultipleSelection = "Multiple Selection";
    static constexpr const char* kBaseCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
    static constexpr const char* kExtendedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'+,;:!?=<>#/\\\"";

    // Throws std::runtime_error "The preset Browser Controller hasn't been
    // created yet" when the manager has none.
    PresetInfoViewer(const std::string& inName, IPresetManager* inManager);
    ~PresetInfoViewer() override;
    // The widget factory's viewer: "editable-characteristics" (default on)
    // read from the node or its style.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName,
                                                                 IPresetManager* inManager);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void InitAsynchronouslyAtTheEnd() override;
    bool GetShouldSaveBounds() const override { return false; }
    bool keyPressed(const juce::KeyPress& inKey) override;

    // Shows the current preset, or the common values of the selected rows.
    void UpdateInfo();
    // Writes the editors' values to the shown presets; false when nothing was
    // written (refused, no key, no browser).
    bool SaveInfo();
    // Asks for the deletion of the shown presets in the message popup.
    void ConfirmDeletePresets();
    void SetEditable(bool inEditable);
    void UpdateEditState();
    bool CanEdit();
    void AddOrRemoveCharacteristicsView(const std::string& inName, int inState);
    void AddOrRemoveCharacteristicsSet(const std::string& inName, int inState);

    // -- Listeners -----------------------------------------------------------------------------
    void OnTextBoxStateChanged(DeclarativeUI::SmartComponent* inComponent, bool inCommitted) override;
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override {}
    void OnPresetModified(const PresetDataId& inId, int inPart, int inEntry) override;

    // -- Read access for tests and tools -------------------------------------------------------
    const PresetInfoRecord& GetRecord() const { return mRecord; }
    bool IsEditing() const { return mEditing; }
    bool IsEditableCharacteristics() const { return mEditableCharacteristics; }
    void SetEditableCharacteristics(bool inOn) { mEditableCharacteristics = inOn; }
    TextBox* GetNameEditor() const { return mNameEditor; }
    TextBox* GetSoundDesignerEditor() const { return mSoundDesignerEditor; }
    TextBox* GetArtistEditor() const { return mArtistEditor; }
    TextBox* GetCommentsEditor() const { return mCommentsEditor; }
    BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }
    BrowserCombobox* GetPackSelector() const { return mPackSelector; }
    // The text an editor shows while it is empty.
    static std::string GetPlaceholder(const TextBox& inEditor);
    const NameLists& GetCatalogue() const { return mCatalogue; }

private:
    PresetBrowserController& Controller() const;
    bool IsBrowserReady() const;
    int SelectedRowCount() const;
    bool IsSoundDesignMode() const;
    bool IsCurrentHidden() const;
    void BindTextEditor(TextBox*& outEditor, const char* inName, int inMaxLength, bool inEnabled,
                        const char* inCharacters, bool inMandatory);
    void BindSelector(BrowserCombobox*& outSelector, const char* inName, int inMaxLength, const char* inCharacters);
    void SetInfoAndFindKey(const PresetInfoRecord& inRecord);
    void FillEditors();
    void FillCharacteristicsSummary(const NameLists& inMap);
    void FillCharacteristicSets(const NameLists& inMap);
    void FillCharacteristicsFromRecord();
    // The characteristics of the presets shown (read back for several, the
    // given ones for one) into the summary and the sets.
    void FillCharacteristics(const NameLists& inOfOnePreset);
    NameLists GetCharacteristicsOfPresets(int inIndex) const;
    void LoadCatalogue();
    // Toggled entries of the sets since they were filled: name -> on.
    std::map<std::string, bool> CollectToggles() const;
    bool UpdateCharacteristics(const NameLists& inNew, const std::map<std::string, bool>& inToggles);
    void ShowSaveRefusal(const std::string& inMessage);
    // Every editor holding the keyboard focus commits and leaves edit mode.
    void CommitFocusedEditors();
    void DeleteConfirmed(const std::vector<std::string>& inKeys);

    IPresetManager* mPresetManager;
    PresetBrowserController* mController;
    SmartFilledComponent* mCharacteristicsSummary = nullptr;
    std::vector<std::pair<std::string, SimpleFilledComponent*>> mCharacteristicSets;
    // What each set showed selected when it was last filled.
    std::map<std::string, std::set<std::string>> mShownSetSelection;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    PresetInfoRecord mRecord;
    bool mEditing = false;
    bool mEditableCharacteristics = true;
    bool mArtistCleared = false;
    bool mSummaryEditable = false;
    DeclarativeUI::SmartComponent* mPlaylistTitle = nullptr;
    TextBox* mNameEditor = nullptr;
    TextBox* mSoundDesignerEditor = nullptr;
    TextBox* mArtistEditor = nullptr;
    TextBox* mCommentsEditor = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    NameLists mCatalogue;
    DeclarativeUI::SignalOf<void()> mSaveSignal;
    DeclarativeUI::SignalOf<void()> mSaveAsSignal;
    DeclarativeUI::SignalOf<void()> mDisableEditSignal;
};

} // namespace Vorlake::JuceVorlakeLib
