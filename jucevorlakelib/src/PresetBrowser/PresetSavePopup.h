// The "Save As" popup of the preset browser: the user names the preset, its
// author, artist, bank (typed or chosen), type and subtype (with " + New"),
// comment and characteristics. Ok runs the save checks in a fixed order
// (missing and reserved names, a case-only clash with an existing file, an
// overwrite that needs a confirmation) and hands the identity to save to the
// listener; the popup writes no file itself. Built without its children (a
// placeholder in other widgets' tests), it only carries the preset and reports.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "Preset/PresetData.h"
#include "Preset/PresetSaveAsHelper.h"
#include "dialogs/PopupsHelper.h"
#include "widgets/toplevel/ATopLevelComponent.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class BrowserCombobox;
class IPresetManager;
class SavePopupListener;
class SimpleFilledComponent;
class TextBox;

class PresetSavePopup : public DeclarativeUI::ATopLevelComponent,
                        public PresetSaveAsHelper,
                        public PopupsHelper,
                        public DeclarativeUI::ISmartComponentListener,
                        private juce::Timer
{
public:
    using NameLists = std::map<std::string, std::vector<std::string>>;
    static constexpr int kOptions = 27;
    // The longest texts of the fields.
    static constexpr int kNameMaxLength = 32;
    static constexpr int kShortNameMaxLength = 13;
    static constexpr int kPackMaxLength = 24;
    static constexpr int kAuthorMaxLength = 21;
    static constexpr int kSubtypeMaxLength = 20;
    static constexpr int kCommentMaxLength = 250;
    static constexpr int kCharacteristicMaxLength = 16;
    // The file-name characters and the 13 more that subtypes and comments take.
    static const char* const kExtendedCharacters;

    explicit PresetSavePopup(const std::string& inTitle, IPresetManager* inManager = nullptr);
    ~PresetSavePopup() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Fills the popup from the preset (part 0: a whole preset, n: part n of a
    // multi-part preset); the caller opens it afterwards.
    void Show(const PresetDataId& inPreset, SavePopupListener* inListener, int inPart);
    // The bare popup's names: Prepare is Show; Confirm hands an identity over
    // as a passed Ok; Close closes and forgets the listener.
    void Prepare(const PresetDataId& inPreset, SavePopupListener* inListener, int inNumber);
    void Confirm(const PresetDataId& inPreset);
    void Close();

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void OpenComponent() override;
    void CloseComponent() override;

    // The save decision of Ok.
    virtual void OnOk();
    // Whether the database lists a preset of exactly this name, instrument
    // and bank, of the same kind; false without a browser controller.
    virtual bool PresetExists(const PresetDataId& inId);
    // All banks in sound-design mode, else the user banks; throws without a
    // browser controller.
    virtual std::vector<std::string> GetPackNames();
    virtual NameLists GetCharacteristicsByCategory();

    // Step A: the stored preset stamped and flagged, with the fields' texts.
    PresetDataId MakeIdToSave() override;
    bool RefuseSave(const PresetDataId& inId) override;
    bool RefuseExistingTarget(const PresetDataId& inId) override;
    bool ConfirmFactoryOverwrite(const PresetDataId& inId) override;
    bool ConfirmOverwrite(const PresetDataId& inId) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnTextBoxStateChanged(DeclarativeUI::SmartComponent* inComponent, bool inValidated) override;
    void OnReturnKey(DeclarativeUI::SmartComponent* inComponent) override;

    const PresetDataId& GetPreset() const { return mId; }
    SavePopupListener* GetListener() const { return mListener; }
    int GetNumber() const { return mNumber; }
    bool IsEditableCharacteristics() const { return mEditableCharacteristics; }
    TextBox* GetNameEditor() const { return mNameEditor; }
    BrowserCombobox* GetPackSelector() const { return mPackSelector; }
    BrowserCombobox* GetTypeSelector() const { return mTypeSelector; }

private:
    void timerCallback() override;
    bool HasChildren() const { return mNameEditor != nullptr; }
    // A file of the target's bank folder whose name matches the target's
    // but for letter case (the file system itself tells case apart).
    bool TargetFileExistsIgnoringCase(const PresetDataId& inId) const;
    void AskOverwrite(const std::string& inText);
    void Watch(DeclarativeUI::SmartComponent* inComponent);

    IPresetManager* mManager;
    SavePopupListener* mListener = nullptr;
    int mNumber = 0;
    bool mFromXml = false;
    bool mEditableCharacteristics = true;
    TextBox* mNameEditor = nullptr;
    TextBox* mAuthorEditor = nullptr;
    TextBox* mArtistEditor = nullptr;
    BrowserCombobox* mPackSelector = nullptr;
    BrowserCombobox* mTypeSelector = nullptr;
    TextBox* mCommentEditor = nullptr;
    DeclarativeUI::SmartComponent* mCancelButton = nullptr;
    DeclarativeUI::SmartComponent* mOkButton = nullptr;
    DeclarativeUI::SmartComponent* mTitle = nullptr;
    std::vector<std::pair<std::string, SimpleFilledComponent*>> mCharacteristics;
    std::vector<DeclarativeUI::SmartComponent*> mWatched;
};

} // namespace Vorlake::JuceVorlakeLib
