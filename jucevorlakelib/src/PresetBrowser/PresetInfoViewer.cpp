/*
 * Shows the selected preset's or presets' details in a panel of text boxes, selectors and
 * characteristic lists, and writes the user's edits back through the browser controller.
 * UpdateInfo builds mRecord from the current preset or the selected rows, and FillEditors copies
 * it into the widgets; SaveInfo goes the other way, reading the widgets into a new record and
 * comparing it with mRecord. Characteristic edits are found by comparing the lists with
 * mShownSetSelection, the selection stored when they were last filled. The children must be bound
 * and the shared lists collected before anything is shown, and both showing and saving do nothing
 * until the browser and its model exist.
 */
#include "PresetBrowser/PresetInfoViewer.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetLoaderComponent.h"
#include "Preset/PresetManagerHelpers.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/BrowserCombobox.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledComponent.h"
#include "UserPresets/PlaylistController.h"
#include "widgets/TextBox.h"

#include "basictools/Log.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kDeleteType = 1;
// Instrument id whose preset names are held to 13 characters instead of 32; SetEditable and
// OnPresetModified both pick their length limit by it.
constexpr int kCompactInstrument = 66;
constexpr const char* kControllerMissing = "The preset Browser Controller hasn't been created yet";

// Strips whitespace at both ends, so "  Warm Pad " becomes "Warm Pad". The text passes through
// juce::String as UTF-8 both ways, which keeps accented characters intact.
std::string Trimmed(const std::string& inText)
{
    return juce::String::fromUTF8(inText.c_str()).trim().toStdString();
}

// Sets the half-transparent hint an empty editor shows. A null editor is accepted because the
// artist editor is optional and a selector may have no text box; an empty text removes the hint.
void SetPlaceholder(TextBox* ioEditor, const std::string& inText)
{
    if (ioEditor == nullptr)
        return;
    juce::TextEditor& editor = ioEditor->GetEditor();
    editor.setTextToShowWhenEmpty(juce::String::fromUTF8(inText.c_str()),
                                  editor.findColour(juce::TextEditor::textColourId).withMultipliedAlpha(0.5f));
    ioEditor->repaint();
}

// Flattens the lists of all types into one sorted list. Names are not made unique: one filed under
// two types appears twice.
std::vector<std::string> SortedNames(const PresetInfoViewer::NameLists& inMap)
{
    std::vector<std::string> names;
    for (const auto& [type, list] : inMap)
        names.insert(names.end(), list.begin(), list.end());
    std::stable_sort(names.begin(), names.end());
    return names;
}

// A shared component the viewer cannot do without. The builder's lookup first
// builds a page not shown yet that holds it; one missing everywhere, or of
// another class, fails with the build context's error for a required one.
template <typename T>
T& RequiredShared(UIBuilder& ioBuilder, SShared& ioShared, const char* inName, const std::string& inCaller)
{
    ioBuilder.FindComponent(inName);
    return ioShared.GetRequiredComponentAs<T>(inName, inCaller, "");
}

} // namespace

// A null manager leaves mController null as well, so the check in the body covers both cases and
// mPresetManager can be used without a test after it. The slots capture this, which is why the
// destructor has to cut the connections.
PresetInfoViewer::PresetInfoViewer(const std::string& inName, IPresetManager* inManager)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mPresetManager(inManager),
      mController(inManager != nullptr ? inManager->FindPresetBrowserController() : nullptr)
{
    if (mController == nullptr)
        throw std::runtime_error(kControllerMissing);
    mPresetManager->AddListener(this);
    RegisterSignal<void()>("Save", &mSaveSignal);
    // Offered to the GUI description only.
    RegisterSignal<void()>("SaveAs", &mSaveAsSignal);
    RegisterSignal<void()>("DisableEdit", &mDisableEditSignal);
    // The widgets are brought in step first and SaveInfo runs second, because SaveInfo finds what
    // changed by reading the selection of the set lists.
    RegisterSlot<void(const std::string&, int)>("AddOrRemoveCharacteristicsView",
                                                [this](const std::string& inName, int inState) {
                                                    AddOrRemoveCharacteristicsView(inName, inState);
                                                    SaveInfo();
                                                });
    RegisterSlot<void(const std::string&, int)>("AddOrRemoveCharacteristicsSet",
                                                [this](const std::string& inName, int inState) {
                                                    AddOrRemoveCharacteristicsSet(inName, inState);
                                                    SaveInfo();
                                                });
    RegisterSlot<void()>("UpdateInfo", [this] { UpdateInfo(); });
    RegisterSlot<void(const std::string&, int)>("component-event", [this](const std::string&, int) { UpdateInfo(); });
    RegisterSlot<void()>("SaveChanges", [this] { SaveInfo(); });
    // An edit is written first; it refreshed the lists, so the save that
    // "Save" starts need not do it again.
    RegisterSlot<void(int)>("SavePreset", [this](int inValue) {
        // Zero is ignored. For other values there are three outcomes: with no edit under way the
        // save signal goes out with refreshing on; after a successful SaveInfo it goes out with
        // refreshing skipped; after a refused SaveInfo it is not sent at all.
        if (inValue == 0)
            return;
        if (!mEditing)
        {
            mPresetManager->SetSkipRefresh(false);
            mSaveSignal();
        }
        else if (SaveInfo())
        {
            mPresetManager->SetSkipRefresh(true);
            mSaveSignal();
            // The flag is switched back at once, so that only the save started by this signal goes
            // without a refresh.
            mPresetManager->SetSkipRefresh(false);
        }
    });
    RegisterSlot<void()>("delete-preset", [this] { ConfirmDeletePresets(); });
    RegisterSlot<void()>("SaveAndLoadNextPreset", [this] {
        // Saving has to come before the step: loading the next preset changes the current preset,
        // which the fields would then no longer describe.
        SaveInfo();
        Controller().SelectAndLoadByStep(1);
    });
    RegisterSlot<void(int)>("ToggleEdit", [this](int inValue) { SetEditable(inValue != 0); });
}

// Incoming connections are cut first so that no signal can run a slot holding this while the
// object is being torn down; then the manager is made to forget the listener registered in the
// constructor.
PresetInfoViewer::~PresetInfoViewer()
{
    DisconnectIncomingConnections();
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

// Builds the viewer from its XML node. The editable-characteristics attribute is looked up with
// the node's predefined style as a second source; if it is found in neither, the member keeps its
// default.
std::unique_ptr<SmartComponent> PresetInfoViewer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName, IPresetManager* inManager)
{
    SShared& shared = ioBuilder.GetShared();
    auto viewer = std::make_unique<PresetInfoViewer>(inName, inManager);
    const XmlNode* style = UIBuilderUtils::FindStyle(FindXmlAttribute(&inNode, "predefined-style"), shared.mStyles);
    if (const XmlAttribute* editable = XMLUtils::GetAttribute("editable-characteristics", &inNode, style))
        viewer->mEditableCharacteristics =
            XMLUtils::ParseBoolAttributeWithConstants(editable, "editable-characteristics", shared.mDoubleConstants,
                                                      shared.mStringConstants, shared.GetSyntaxVersion() >= 2);
    return viewer;
}

// Access for code that cannot go on without the controller: it throws instead of handing out null.
// Code that may run earlier asks IsBrowserReady or tests mController itself.
PresetBrowserController& PresetInfoViewer::Controller() const
{
    if (mController == nullptr)
        throw std::runtime_error(kControllerMissing);
    return *mController;
}

// True when controller, browser and model all exist. UpdateInfo, SaveInfo and ConfirmDeletePresets
// test this first and then dereference the browser and the model without further checks.
bool PresetInfoViewer::IsBrowserReady() const
{
    return mController != nullptr && mController->GetBrowser() != nullptr && mController->GetUsableModel() != nullptr;
}

// Answers 0 while there is no browser, which callers treat like a single selection since they test
// for more than 1.
int PresetInfoViewer::SelectedRowCount() const
{
    return mController != nullptr && mController->GetBrowser() != nullptr
               ? mController->GetBrowser()->GetSelectedRowCount()
               : 0;
}

bool PresetInfoViewer::IsSoundDesignMode() const
{
    return mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
}

// A current preset with a nonzero mPlaylistPreset counts as hidden. Its name and pack cannot be
// edited, and a save marks it as modified.
bool PresetInfoViewer::IsCurrentHidden() const
{
    return mPresetManager != nullptr && mPresetManager->GetCurrentPreset().mId.mPlaylistPreset != 0;
}

// The cast is there to reach GetEditor from a const reference; the editor is only read.
std::string PresetInfoViewer::GetPlaceholder(const TextBox& inEditor)
{
    return const_cast<TextBox&>(inEditor).GetEditor().getTextToShowWhenEmpty().toStdString();
}

// -- Binding --------------------------------------------------------------------------------------

void PresetInfoViewer::BindTextEditor(TextBox*& outEditor, const char* inName, int inMaxLength, bool inEnabled,
                                      const char* inCharacters, bool inMandatory)
{
    outEditor = dynamic_cast<TextBox*>(FindChild(inName, true));
    if (outEditor == nullptr)
    {
        if (inMandatory)
            throw std::runtime_error(std::string("Mandatory component ") + inName + " not found");
        return;
    }
    outEditor->SetInputFilter(inMaxLength, inCharacters);
    // Pending text is committed and editing ended before the listener is added below, so on a
    // first binding this commit cannot reach OnTextBoxStateChanged and start a save.
    if (!inEnabled)
    {
        outEditor->CommitText();
        outEditor->SetEditing(false);
    }
    outEditor->setEnabled(inEnabled);
    outEditor->AddListener(this);
}

// Both selectors are mandatory, so later code uses them without a null test once binding is done;
// their inner text box may still be null. They start disabled and are opened by SetEditable.
void PresetInfoViewer::BindSelector(BrowserCombobox*& outSelector, const char* inName, int inMaxLength,
                                    const char* inCharacters)
{
    outSelector = dynamic_cast<BrowserCombobox*>(FindChild(inName, true));
    if (outSelector == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + inName + " not found");
    outSelector->AddListener(this);
    outSelector->setEnabled(false);
    if (TextBox* text = outSelector->GetTextBox())
        text->SetInputFilter(inMaxLength, inCharacters);
}

// Has to run before anything is shown or saved. SetEditable and OnPresetModified use a null
// mNameEditor as the sign that it has not run yet.
void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mCharacteristicsSummary = dynamic_cast<SmartFilledComponent*>(FindChild("preset_viewer_characteristics", true));
    if (mCharacteristicsSummary == nullptr)
        throw std::runtime_error("Mandatory component preset_viewer_characteristics for the characteristics not found");
    BindTextEditor(mCommentsEditor, "Preset Comments Editor", 250, true, kExtendedCharacters, true);
    BindTextEditor(mNameEditor, "Preset Name Editor", 32, true, kBaseCharacters, true);
    BindTextEditor(mSoundDesignerEditor, "Preset Sound Designer Editor", 21, true, kBaseCharacters, true);
    // The one optional editor: it may be absent from the GUI description, and it starts enabled in
    // sound design mode only.
    BindTextEditor(mArtistEditor, "Preset Artist Editor", 21, IsSoundDesignMode(), kBaseCharacters, false);
    BindSelector(mTypeSelector, "Preset Type Selector", 20, kExtendedCharacters);
    BindSelector(mPackSelector, "Preset Pack Selector", 24, kBaseCharacters);
    // Not checked here; a layout without this title is accepted and UpdateInfo skips it when null.
    mPlaylistTitle = FindChild("Preset Playlist Title", true);
}

// Collects the components that live outside the viewer. Without a builder mMessagePopup and the
// set lists are not filled in here, but the catalogue is still loaded.
void PresetInfoViewer::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    auto* shared = dynamic_cast<BuilderShared*>(&ioShared);
    UIBuilder* builder = shared != nullptr ? shared->mBuilder : nullptr;
    if (builder != nullptr)
    {
        mMessagePopup = &RequiredShared<MessagePopup>(*builder, ioShared, "MessagePopup", getName().toStdString());
        // Cleared first so that a second call does not list the same sets twice. The list pointers
        // are borrowed from the shared components, not owned.
        mCharacteristicSets.clear();
        if (!mPresetManager->CharacteristicSetsDisabled())
            for (const auto& [set, name] : {std::pair<const char*, const char*>{"Styles", "Characteristics Set Styles"},
                                            {"Genres", "Characteristics Set Genres"},
                                            {"Characteristics", "Characteristics Set Characteristics"}})
            {
                auto& list = RequiredShared<SimpleFilledComponent>(*builder, ioShared, name, getName().toStdString());
                list.SetEditorAllowedCharacters(kBaseCharacters);
                // The first string of the pair is the key by which FillCharacteristicSets finds
                // the set in mCatalogue, and the type name under which SaveInfo stores the
                // selected names; the second is only the component's name.
                mCharacteristicSets.emplace_back(set, &list);
            }
    }
    LoadCatalogue();
}

void PresetInfoViewer::InitAsynchronouslyAtTheEnd()
{
    UpdateInfo();
    // UpdateInfo returns early while the browser is not ready, so the edit state is set here as
    // well to leave the widgets in a defined state in that case.
    UpdateEditState();
}

// Reloads the known names of each characteristic type. The old content is dropped first, so names
// that no longer exist do not stay in the lists.
void PresetInfoViewer::LoadCatalogue()
{
    mCatalogue.clear();
    Controller().GetCharacteristicsByType(mCatalogue);
}

// -- Showing ----------------------------------------------------------------------------------------

void PresetInfoViewer::UpdateInfo()
{
    if (!IsBrowserReady())
        return;
    PresetBrowserController& controller = Controller();
    PresetBrowserModel& model = *controller.GetUsableModel();
    const std::vector<int>& rows = controller.GetBrowser()->GetSelectedRows();
    if (rows.size() <= 1)
    {
        const PresetDataId& id = mPresetManager->GetCurrentPreset().mId;
        PresetInfoRecord record;
        record.mName = id.mName;
        record.mComment = id.mComment;
        record.mSoundDesigner = id.mSoundDesigner;
        record.mArtist = id.mArtist;
        record.mPackName = id.mPack;
        record.mTypeName = id.mType;
        record.mSubtypeName = id.mSubtype;
        record.mInstrumentKey = std::to_string(id.mInstrumentId);
        record.mLiked = id.mFavorite ? "1" : "0";
        record.mFactory = id.mFactory;
        record.mHidden = id.mPlaylistPreset != 0;
        record.mCharacteristics = id.mCharacteristics;
        // The manager knows names only, so the keys are looked up in the model. A subtype is
        // searched together with its type, and a pack with the sound design mode.
        record.mTypeKey = model.GetTypeKey(id.mType);
        record.mSubtypeKey = model.GetSubtypeKey(id.mSubtype, id.mType);
        record.mPackKey = model.GetPackKey(id.mPack, IsSoundDesignMode());
        if (PlaylistController* playlists = controller.GetPlaylistController())
        {
            const int current = playlists->GetCurrentIndex();
            const auto& elements = playlists->GetElements();
            // The playlist entry gives a file path only if the index lies inside the list, the
            // path is not empty and the entry's name matches the current preset. Otherwise
            // mFilePath stays empty and SetInfoAndFindKey searches by pack and instrument instead.
            if (current >= 0 && static_cast<std::size_t>(current) < elements.size())
            {
                const PresetEntryInfo& entry = elements[static_cast<std::size_t>(current)].entry;
                if (!entry.filePath.empty() && entry.name == record.mName)
                {
                    record.mFilePath = entry.filePath;
                    if (mPlaylistTitle != nullptr)
                    {
                        const auto [song, preset] = playlists->GetCurrentEntryInfo();
                        mPlaylistTitle->SetText(song + ": " + preset);
                        mPlaylistTitle->repaint();
                    }
                }
            }
        }
        SetInfoAndFindKey(record);
    }
    else if (!model.GetResults().empty())
    {
        std::vector<std::string> keys;
        for (const int row : rows)
            if (row >= 0 && static_cast<std::size_t>(row) < model.GetResults().size())
                keys.push_back(std::to_string(model.GetResults()[static_cast<std::size_t>(row)].mPresetKey));
        mRecord.LoadFromDatabase(model.GetDatabase(), keys);
    }
    FillEditors();
    // This has to follow the update of mRecord, since CanEdit and SetEditable decide by the
    // record's number of keys and its factory flag.
    mEditing = CanEdit();
    UpdateEditState();
}

// Stores the record and finds its database key. When no row matches, mKeys stays empty: the
// details are still shown, but SaveInfo answers false and the name editor stays disabled.
void PresetInfoViewer::SetInfoAndFindKey(const PresetInfoRecord& inRecord)
{
    mRecord = inRecord;
    mRecord.mKeys.clear();
    Database& database = Controller().GetUsableModel()->GetDatabase();
    std::string key;
    // A known file path together with the name replaces the wider search by pack, instrument and
    // flags.
    if (!mRecord.mFilePath.empty())
        key = database.executeText("SELECT pi.key_id FROM Preset_Id pi WHERE pi.file_path = ? AND pi.name = ?",
                                   {mRecord.mFilePath, mRecord.mName});
    else
        key = database.executeText(
            "SELECT pi.key_id FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN Instruments i ON "
            "i.key_id = pi.instrument_key WHERE p.name = ? AND (i.key_id = ? OR pi.instrument_key_part1 = ? OR "
            "pi.instrument_key_part2 = ?) AND pi.name = ? "
            "AND p.factory = ? AND pi.hide_in_browser = ?",
            {mRecord.mPackName, std::atoll(mRecord.mInstrumentKey.c_str()), std::atoll(mRecord.mInstrumentKey.c_str()),
             std::atoll(mRecord.mInstrumentKey.c_str()), mRecord.mName, mRecord.mFactory ? 1 : 0,
             mRecord.mHidden ? 1 : 0});
    if (!key.empty())
        mRecord.mKeys.push_back(key);
}

// Copies mRecord into the widgets, replacing whatever was typed there. ShowSaveRefusal and
// ConfirmDeletePresets rely on this to drop unsaved edits.
void PresetInfoViewer::FillEditors()
{
    const std::size_t count = mRecord.mKeys.size();
    if (count <= 1)
    {
        for (TextBox* editor : {mNameEditor, mSoundDesignerEditor, mArtistEditor, mCommentsEditor})
            SetPlaceholder(editor, {});
        for (BrowserCombobox* selector : {mTypeSelector, mPackSelector})
            SetPlaceholder(selector->GetTextBox(), {});
    }
    else
    {
        // With three presets the name hint is the multiple-selection text followed by " (3)"; the
        // other fields show the text without the count.
        SetPlaceholder(mNameEditor, std::string(kMultipleSelection) + " (" + std::to_string(count) + ")");
        for (TextBox* editor : {mSoundDesignerEditor, mArtistEditor, mCommentsEditor})
            SetPlaceholder(editor, kMultipleSelection);
        for (BrowserCombobox* selector : {mTypeSelector, mPackSelector})
            SetPlaceholder(selector->GetTextBox(), kMultipleSelection);
    }
    FillCharacteristicsFromRecord();
    mNameEditor->SetText(mRecord.mName);
    mNameEditor->RefreshLayout();
    mNameEditor->repaint();
    mSoundDesignerEditor->SetText(mRecord.mSoundDesigner);
    if (mArtistEditor != nullptr)
        mArtistEditor->SetText(mRecord.mArtist);
    mCommentsEditor->SetText(mRecord.mComment);
    // If the record marks either the type or the subtype as unchanged, the selector is emptied
    // entirely: text, current choice and previous choice go together, so that SaveInfo does not
    // read a leftover type.
    if (mRecord.IsUnchanged(PresetInfoRecord::kTypeKey) || mRecord.IsUnchanged(PresetInfoRecord::kSubtypeKey))
    {
        mTypeSelector->SetText({});
        mTypeSelector->SetCurrentTypeChoice({});
        mTypeSelector->SetPreviousTypeChoice({});
    }
    else
    {
        // The box shows the subtype if there is one, otherwise the type, while the type itself is
        // kept as the current choice. For type "Synth" and subtype "Pad" the text is "Pad" and the
        // choice "Synth"; SaveInfo reads the pair back the same way.
        mTypeSelector->SetText(!mRecord.mSubtypeName.empty() ? mRecord.mSubtypeName : mRecord.mTypeName);
        mTypeSelector->SetCurrentTypeChoice(mRecord.mTypeName);
        mTypeSelector->SetPreviousTypeChoice(mRecord.mTypeName);
    }
    mPackSelector->SetText(mRecord.IsUnchanged(PresetInfoRecord::kPackKey) ? std::string() : mRecord.mPackName);
}

void PresetInfoViewer::FillCharacteristicsFromRecord()
{
    FillCharacteristics(mRecord.mCharacteristics);
}

// For one preset the given map is shown. For several it is ignored and the characteristics of all
// of them are read from the database, -1 standing for no single index.
void PresetInfoViewer::FillCharacteristics(const NameLists& inOfOnePreset)
{
    const NameLists map = mRecord.mKeys.size() > 1 ? GetCharacteristicsOfPresets(-1) : inOfOnePreset;
    FillCharacteristicsSummary(map);
    FillCharacteristicSets(map);
}

// Unlike the set lists, the summary holds just the names in use, so every entry is also selected.
void PresetInfoViewer::FillCharacteristicsSummary(const NameLists& inMap)
{
    const std::vector<std::string> names = SortedNames(inMap);
    mCharacteristicsSummary->Fill(names);
    mCharacteristicsSummary->SelectItemsByName(names, false);
    mCharacteristicsSummary->SetSeveralRowsSelected(SelectedRowCount() > 1);
}

// Fills each set with all names of the catalogue and selects those in use, then records the result
// as the starting point for CollectToggles. A set missing from the catalogue is left as it is and
// gets no starting point, so its selected names later count as switched on.
void PresetInfoViewer::FillCharacteristicSets(const NameLists& inMap)
{
    const std::vector<std::string> selected = SortedNames(inMap);
    mShownSetSelection.clear();
    for (auto& [set, list] : mCharacteristicSets)
    {
        const auto found = mCatalogue.find(set);
        if (found == mCatalogue.end())
            continue;
        std::vector<std::string> entries = found->second;
        // The entry for adding a name goes last, and the test on the last element avoids adding it
        // a second time.
        if (mEditableCharacteristics && (entries.empty() || entries.back() != list->GetAddEntryName()))
            entries.push_back(list->GetAddEntryName());
        list->Fill(entries);
        list->SelectItemsByName(selected, false);
        // Read back from the list instead of using the requested names: those cover all sets, and
        // one this list does not contain would later look like a name switched off here.
        const std::vector<std::string> shown = list->GetSelectedNames();
        mShownSetSelection[set] = std::set<std::string>(shown.begin(), shown.end());
    }
}

// Reads the characteristics, grouped by type, of the preset at inIndex in mRecord.mKeys. Any index
// outside the keys means all of them, and the result is then the union: if one preset has "Warm"
// and another "Warm" and "Dark", both names are listed once.
PresetInfoViewer::NameLists PresetInfoViewer::GetCharacteristicsOfPresets(int inIndex) const
{
    NameLists map;
    std::vector<std::string> keys;
    if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mRecord.mKeys.size())
        keys.push_back(mRecord.mKeys[static_cast<std::size_t>(inIndex)]);
    else
        keys = mRecord.mKeys;
    // Becomes the text of the IN clause: keys "12", "x7" and "30" give "12, 30". If nothing is
    // left the query is not run, as there is no preset to ask for.
    std::string list;
    // Only checked integers reach the statement text.
    for (const std::string& key : keys)
        if (IsDecimalKey(key))
            list += (list.empty() ? "" : ", ") + key;
    PresetBrowserModel* model = mController != nullptr ? mController->GetUsableModel() : nullptr;
    if (list.empty() || model == nullptr)
        return map;
    model->GetDatabase().query(
        "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON ct.key_id = "
        "c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id WHERE pc.preset_key IN "
        "(" +
            list + ") ORDER BY c.name ASC",
        {}, [&map](int inCount, char** inValues, char**) {
            // Column 0 is the characteristic and column 1 its type; a row with a null in either is
            // left out, because a std::string cannot be built from null.
            if (inCount >= 2 && inValues[0] != nullptr && inValues[1] != nullptr)
                map[inValues[1]].emplace_back(inValues[0]);
        });
    return map;
}

// Follows a change in the set lists. After the toggle the summary is rebuilt from what the set
// lists have selected, so they decide what it shows; the std::set sorts the names and drops
// duplicates between sets.
void PresetInfoViewer::AddOrRemoveCharacteristicsView(const std::string& inName, int inState)
{
    mCharacteristicsSummary->OnEntryToggled(inState > 0, inName, true, false);
    std::set<std::string> all;
    for (const auto& [set, list] : mCharacteristicSets)
        for (const std::string& name : list->GetSelectedNames())
            all.insert(name);
    const std::vector<std::string> names(all.begin(), all.end());
    mCharacteristicsSummary->Fill(names);
    mCharacteristicsSummary->SelectItemsByName(names, false);
}

// The opposite direction, for a change in the summary. The name is toggled in every set that
// contains it, and then all lists are handed the names selected in the summary.
void PresetInfoViewer::AddOrRemoveCharacteristicsSet(const std::string& inName, int inState)
{
    for (auto& [set, list] : mCharacteristicSets)
    {
        const std::vector<std::string> all = list->GetAllNames();
        if (std::find(all.begin(), all.end(), inName) == all.end())
            continue;
        std::vector<std::string> selected = list->GetSelectedNames();
        // Removing the name first serves both cases: switching off ends here, and switching on
        // adds it back without a duplicate.
        selected.erase(std::remove(selected.begin(), selected.end(), inName), selected.end());
        if (inState > 0)
            selected.push_back(inName);
        list->SelectItemsByName(selected, false);
    }
    const std::vector<std::string> summary = mCharacteristicsSummary->GetSelectedNames();
    for (auto& [set, list] : mCharacteristicSets)
    {
        list->SelectItemsByName(summary, false);
        list->repaint();
    }
}

// -- Edit rights ------------------------------------------------------------------------------------

bool PresetInfoViewer::CanEdit()
{
    if (mRecord.mKeys.size() >= 2 && mRecord.mFactory && !IsSoundDesignMode())
        return false;
    return Controller().CanModifyCurrentPreset();
}

// Adds the preset's own edit lock to CanEdit. The lock is not part of mEditing, so mEditing can be
// true while the widgets are disabled.
void PresetInfoViewer::UpdateEditState()
{
    SetEditable(CanEdit() && !mPresetManager->GetCurrentPreset().mId.mEditLocked);
    if (IsCurrentHidden() && mPackSelector != nullptr)
        mPackSelector->setEnabled(false);
}

// Switches the widgets between showing and editing. Before the editors are bound it does nothing.
void PresetInfoViewer::SetEditable(bool inEditable)
{
    if (mNameEditor == nullptr)
        return;
    const bool hidden = IsCurrentHidden();
    // A name can be typed only when exactly one preset with a known key is shown; one name for
    // several presets, or for none, cannot be saved.
    mNameEditor->setEnabled(inEditable && mRecord.mKeys.size() == 1 && !hidden);
    mPackSelector->setEnabled(inEditable && !hidden);
    for (SmartComponent* component : std::initializer_list<SmartComponent*>{
             mCommentsEditor, mTypeSelector, mCharacteristicsSummary, mSoundDesignerEditor, mArtistEditor})
        if (component != nullptr)
            component->setEnabled(inEditable);
    // The lists are refilled only when the state really changes. Refilling goes through
    // FillCharacteristicSets, which also restarts the count of toggles, so doing it on each call
    // could lose changes not yet saved.
    if (mSummaryEditable != inEditable)
    {
        mSummaryEditable = inEditable;
        FillCharacteristicsFromRecord();
    }
    if (inEditable)
    {
        const bool compact = mPresetManager->GetCurrentPreset().mId.mInstrumentId == kCompactInstrument;
        // Without the modified mark: OnPresetModified allows one character more in both cases, 14
        // and 33, to make room for the asterisk.
        mNameEditor->SetInputFilter(compact ? 13 : 32, kBaseCharacters);
        if (TextBox* packText = mPackSelector->GetTextBox())
            packText->SetInputFilter(24, kBaseCharacters);
    }
    else
        mDisableEditSignal();
}

// -- Saving ---------------------------------------------------------------------------------------------

void PresetInfoViewer::CommitFocusedEditors()
{
    for (TextBox* editor : {mNameEditor, mSoundDesignerEditor, mArtistEditor, mCommentsEditor,
                            mTypeSelector != nullptr ? mTypeSelector->GetTextBox() : nullptr,
                            mPackSelector != nullptr ? mPackSelector->GetTextBox() : nullptr})
        if (editor != nullptr && (editor->IsEditing() || editor->GetEditor().hasKeyboardFocus(true)))
        {
            editor->CommitText();
            editor->SetEditing(false);
        }
}

// Lists what the user changed since the last fill: true for a name switched on, false for one
// switched off. If "Warm" and "Dark" were shown selected and now "Dark" and "Bright" are, the
// result is "Bright" true and "Warm" false; "Dark" is left out as unchanged.
std::map<std::string, bool> PresetInfoViewer::CollectToggles() const
{
    std::map<std::string, bool> toggles;
    for (const auto& [set, list] : mCharacteristicSets)
    {
        const auto shown = mShownSetSelection.find(set);
        const std::set<std::string> before =
            shown != mShownSetSelection.end() ? shown->second : std::set<std::string>();
        const std::vector<std::string> now = list->GetSelectedNames();
        const std::set<std::string> after(now.begin(), now.end());
        for (const std::string& name : after)
            if (before.count(name) == 0)
                toggles[name] = true;
        for (const std::string& name : before)
            if (after.count(name) == 0)
                toggles[name] = false;
    }
    return toggles;
}

// Stores the characteristics for all keys in mRecord. A single preset gets inNew as its complete
// set and the toggles are not used; with several, only the toggles are applied to what each preset
// already has. False means there was no model; a link that failed for one preset does not change
// the answer.
bool PresetInfoViewer::UpdateCharacteristics(const NameLists& inNew, const std::map<std::string, bool>& inToggles)
{
    PresetBrowserModel* model = Controller().GetUsableModel();
    if (model == nullptr)
        return false;
    model->AddCharacteristics(inNew);
    // Fetched after the names are added, so that a name the user has just created already has a
    // key to link to.
    auto keys = model->GetCharacteristics();
    PresetBrowserController& controller = Controller();
    // Each preset's links are one unit of their own: a link that fails is
    // undone for that preset alone (its file then keeps what its rows still
    // say), the others keep the user's toggles.
    const auto link = [&](const NameLists& inLinks, const std::string& inKey) {
        std::optional<ScopedTransaction> transaction;
        // No transaction is opened while the controller populates in the background. Otherwise it
        // commits only when the link succeeds, and ends with this call, before the next preset's
        // begins.
        if (!controller.IsPopulateInBackground())
            transaction.emplace(model->GetDatabase());
        if (model->LinkPresetToCharacteristics(inLinks, std::atoi(inKey.c_str()), keys) && transaction)
            transaction->Commit();
    };
    if (mRecord.mKeys.size() == 1)
        link(inNew, mRecord.mKeys.front());
    else
        for (std::size_t i = 0; i < mRecord.mKeys.size(); ++i)
        {
            // Starts from the preset's own links so that names the user did not touch survive.
            // With stored "Warm" and "Dark" and the toggles "Warm" off and "Bright" on, the preset
            // ends with "Dark" and "Bright".
            NameLists current = GetCharacteristicsOfPresets(static_cast<int>(i));
            for (const auto& [name, on] : inToggles)
            {
                // The name is taken out under every type before it may be added again, so a name
                // already present is not linked twice.
                for (auto& [type, names] : current)
                    names.erase(std::remove(names.begin(), names.end(), name), names.end());
                if (!on)
                    continue;
                // The toggles carry no type, so it is taken from the set in which the name is
                // selected; the first match is used.
                for (const auto& [type, names] : inNew)
                    if (std::find(names.begin(), names.end(), name) != names.end())
                    {
                        current[type].push_back(name);
                        break;
                    }
            }
            link(current, mRecord.mKeys[i]);
        }
    return true;
}

// Tells the user why a save stopped and puts the stored values back into the fields. Without a
// popup only the fields are restored.
void PresetInfoViewer::ShowSaveRefusal(const std::string& inMessage)
{
    if (mMessagePopup != nullptr)
    {
        mMessagePopup->SetType(6);
        mMessagePopup->SetTitleText("Operation canceled");
        if (!inMessage.empty())
            mMessagePopup->SetMessageText(inMessage);
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true);
        mMessagePopup->Open();
    }
    FillEditors();
}

// Writes the fields to every preset in mRecord.mKeys. The name and the destination are checked
// before characteristics and preset details are written. False means nothing to save, a refusal,
// or a failure part way; presets handled before such a failure keep their changes.
bool PresetInfoViewer::SaveInfo()
{
    if (!IsBrowserReady() || mRecord.mKeys.empty())
        return false;
    // The current preset's file and rows change under the loads that the
    // refreshes below may start: the manager refuses them until the end.
    struct InfoUpdateScope
    {
        IPresetManager& mManager;
        // Keeps the earlier state so that a save inside another info update does not end the outer
        // one: the inner scope finds true and puts true back. It must stay declared after
        // mManager, since members are initialised in order of declaration.
        const bool mWas = mManager.IsInfoUpdate();
        explicit InfoUpdateScope(IPresetManager& inManager) : mManager(inManager) { mManager.SetInfoUpdate(true); }
        ~InfoUpdateScope() { mManager.SetInfoUpdate(mWas); }
        InfoUpdateScope(const InfoUpdateScope&) = delete;
        InfoUpdateScope& operator=(const InfoUpdateScope&) = delete;
    } infoUpdate(*mPresetManager);
    PresetBrowserController& controller = Controller();
    PresetBrowserModel& model = *controller.GetUsableModel();
    const bool soundDesign = IsSoundDesignMode();
    const bool several = SelectedRowCount() > 1;
    // Must come before the first read of a widget, or text still being typed would be missed.
    CommitFocusedEditors();

    const std::string bank = Trimmed(mPackSelector->GetTextBoxText());
    std::string name = mNameEditor->GetText();
    // Drops the mark shown behind the name of a modified preset, so "Bass*" is saved as "Bass".
    // Only one asterisk is removed.
    if (!name.empty() && name.back() == '*')
        name.pop_back();
    name = Trimmed(name);
    // An empty pack name creates no pack and gives key 0, which becomes an empty key in the record
    // below. The selector is refilled afterwards so that a pack just added is among its items.
    const int bankKey = bank.empty() ? 0 : model.GetOrAddPack(bank, soundDesign);
    mPackSelector->FillItems();

    std::string type = mTypeSelector->GetCurrentTypeChoice();
    std::string subtype = mTypeSelector->GetTextBoxText();
    // With a subtype in the text but no type chosen, the type is looked up from the known subtypes
    // and stored in the selector. If none is found the type stays empty and neither is added to
    // the model.
    if (type.empty() && !subtype.empty())
        if (const std::optional<std::string> found =
                FindTypeOfSubtype(GetSubtypesByType(static_cast<std::uint32_t>(kProductInstrumentId)), subtype))
        {
            type = *found;
            mTypeSelector->SetCurrentTypeChoice(type);
            mTypeSelector->SetPreviousTypeChoice(type);
        }
    // FillEditors shows the type's name when there is no subtype, so equal texts mean that no
    // subtype was given.
    if (subtype == type)
        subtype.clear();
    if (!type.empty())
    {
        // The type is added before the subtype, which is stored under it, and both before the key
        // lookups below, which need the entries to exist.
        model.GetOrAddTypeV2(type);
        if (!subtype.empty())
            model.GetOrAddSubtype(subtype, type);
    }
    mTypeSelector->SetTextEditable(false);
    mTypeSelector->FillItems();
    mTypeSelector->SetText(!subtype.empty() ? subtype : type);

    PresetInfoRecord record;
    record.mName = name;
    mNameEditor->SetText(name);
    record.mComment = mCommentsEditor->GetText();
    record.mTypeName = type;
    record.mTypeKey = model.GetTypeKey(type);
    record.mSubtypeName = subtype;
    record.mSubtypeKey = model.GetSubtypeKey(subtype, type);
    // A subtype without a key is dropped and the type's entry with an empty name is used instead,
    // so that the type alone can still be saved.
    if (record.mSubtypeKey.empty())
    {
        record.mSubtypeName.clear();
        record.mSubtypeKey = model.GetSubtypeKey({}, type);
    }
    // For several presets a type that still has no subtype key is dropped as well, which keeps the
    // record from holding half of the pair.
    if (several && record.mSubtypeKey.empty())
    {
        record.mTypeName.clear();
        record.mTypeKey.clear();
    }
    record.mPackName = bank;
    mPackSelector->SetText(bank);
    record.mPackKey = bankKey != 0 ? std::to_string(bankKey) : std::string();
    record.mSoundDesigner = mSoundDesignerEditor->GetText();
    if (mArtistEditor != nullptr)
        record.mArtist = mArtistEditor->GetText();
    // Read and reset in one step, so that an artist cleared for this save does not count as
    // cleared for the next one.
    record.mArtistCleared = std::exchange(mArtistCleared, false);
    record.mLiked = mPresetManager->GetCurrentPreset().mId.mFavorite ? "1" : "0";
    record.mInstrumentKey = mRecord.mInstrumentKey;
    record.mFactory = mRecord.mFactory;
    record.mKeys = mRecord.mKeys;
    // Computed last, once all the fields it compares with the shown record are filled in. The
    // IsUnchanged tests below depend on it.
    record.mUnchangedMask = mRecord.MaskForSave(record);

    // A renamed preset's file takes the new name: a name that cannot be one
    // is refused before anything changes.
    if (!record.mName.empty() && record.mName != mRecord.mName && mRecord.mKeys.size() == 1)
        if (const std::int32_t validity = CheckPresetNameValidity(record.mName); validity != 0)
        {
            ShowSaveRefusal(GetNameValidityMessage("preset", validity));
            return false;
        }
    std::string message;
    // A field marked as unchanged is replaced by the shown record's value, so the check sees the
    // name and pack the preset will really have. If only the pack was edited, the target is the
    // old name in the new pack.
    const PresetBrowserController::SaveTarget target{
        record.IsUnchanged(PresetInfoRecord::kName) ? mRecord.mName : record.mName,
        record.IsUnchanged(PresetInfoRecord::kPackName) ? mRecord.mPackName : record.mPackName};
    if (!controller.ValidateSaveDestination(target, mRecord.ToControllerRecord(), message))
    {
        ShowSaveRefusal(message);
        return false;
    }

    // The toggles have to be collected before FillCharacteristics runs below, because that call
    // overwrites the selection they are measured against.
    const std::map<std::string, bool> toggles = CollectToggles();
    std::string failure;
    bool characteristicsWritten = false;
    // A single preset has its characteristics written at every save; several presets only if
    // something was toggled, which leaves their differing links alone otherwise.
    if (!several || !toggles.empty())
    {
        NameLists characteristics;
        for (const auto& [set, list] : mCharacteristicSets)
            characteristics[set] = list->GetSelectedNames();
        characteristicsWritten = UpdateCharacteristics(characteristics, toggles);
        // Adding characteristics may have created new names, so the catalogue is reloaded before
        // the lists are filled from it.
        LoadCatalogue();
        // The lists show what is now stored, and the next toggles count from
        // it: a name switched on and then off again is a toggle too.
        FillCharacteristics(characteristics);
    }

    Database& database = model.GetDatabase();
    const PresetBrowserController::PresetInfoRecord applied = record.ToControllerRecord();
    for (const std::string& key : mRecord.mKeys)
    {
        // A separate copy for each key, so that the liked state set below does not carry over to
        // the next preset. It has to be taken before the flag further down, which hides the record
        // of the same name for the rest of the pass.
        PresetBrowserController::PresetInfoRecord own = applied;
        // Each preset keeps its own liked state unless it is the only one
        // shown: the current preset's flag written into every selected one
        // would overwrite the likes the user gave the others (lost marks).
        if (mRecord.mKeys.size() > 1 && IsDecimalKey(key))
            own.mFavorite =
                database.executeInt("SELECT favorite FROM Preset_Id WHERE key_id = ?", {std::atoll(key.c_str())}) != 0
                    ? "1"
                    : "0";
        // The controller's edit moves the file and the tag files follow it.
        bool applied = false;
        try
        {
            applied = controller.ApplyPresetInfo(own, key, characteristicsWritten);
        }
        catch (const std::exception& error)
        {
            // The file is gone or refuses its new name: that preset stays as it
            // was and the user is told why; the presets changed before it are
            // shown as they now are.
            failure = std::string("The preset could not be changed: ") + error.what();
            break;
        }
        // A name found taken only now (a file of that name that the database
        // does not list) refuses the rename: the user is told and the save
        // answers false, where a true would report the refused rename as
        // saved (a failure shown as success). The characteristics are written already,
        // so the clean-up, the lists and the notices below still follow them.
        if (!applied && mRecord.mKeys.size() == 1 && !record.mName.empty() && record.mName != mRecord.mName)
            failure = "A preset named \"" + record.mName + "\" already exists in this bank.";
    }
    // Reached after a failure too, because presets handled earlier in the loop and the
    // characteristics may already have changed.
    controller.CleanDatabase(false);
    controller.UpdateSmartFilledControllers(false, true);
    if (record.IsUnchanged(PresetInfoRecord::kName))
        controller.RefreshPresetList(true, !several);
    else
    {
        controller.RefreshPresetList(true, true);
        // The name was edited, so listeners to the current preset are told once the list has been
        // refreshed.
        mPresetManager->NotifyCurrentPresetChanged();
    }
    if (IsCurrentHidden())
    {
        mPresetManager->SetModified(true);
        if (mPresetManager->HasListeners())
            mPresetManager->AnnounceModification(mPresetManager->GetCurrentPreset().mId, 0, -1);
    }
    // Reported after the refreshes, so that the popup and the restored fields come on top of lists
    // that already match the stored state.
    if (!failure.empty())
    {
        ShowSaveRefusal(failure);
        return false;
    }
    if (hasKeyboardFocus(true))
        controller.FocusResultList();
    return true;
}

// -- Deleting -----------------------------------------------------------------------------------------

void PresetInfoViewer::ConfirmDeletePresets()
{
    if (!IsBrowserReady() || mMessagePopup == nullptr)
        return;
    // Unsaved edits are dropped first, so the fields show the stored presets while the question is
    // open.
    if (mEditing)
    {
        FillEditors();
        mEditing = false;
        UpdateEditState();
    }
    mMessagePopup->SetType(kDeleteType);
    if (CanEdit())
    {
        // One key gives "1 preset?", three give "3 presets?". With no key the method returns
        // before the popup is opened.
        const std::size_t n = mRecord.mKeys.size();
        if (n == 0)
            return;
        mMessagePopup->SetMessageText("Are you sure you want to delete " + std::to_string(n) + " preset" +
                                      (n >= 2 ? "s" : "") + "?");
        // The presets named now are the ones deleted, whatever is selected when
        // Ok comes: the selection at Ok may hold presets the user was never
        // asked about, which would be lost.
        const std::vector<std::string> keys = mRecord.mKeys;
        // The popup is a shared component and may outlive the viewer. The pointer turns null when
        // the viewer is destroyed, and Ok then does nothing but close the question.
        juce::Component::SafePointer<PresetInfoViewer> self(this);
        mMessagePopup->SetButton(
            0, "Ok",
            [self, keys] {
                if (self != nullptr)
                    self->DeleteConfirmed(keys);
                return true;
            },
            true);
        mMessagePopup->SetButton(
            1, "Cancel", [] { return true; }, true);
    }
    else
        mMessagePopup->SetMessageText("You are not allowed to delete the selected presets");
    mMessagePopup->Open();
}

// Deletes the presets confirmed by the user and then selects a neighbour. Keys that are not
// decimal or have no file path are skipped, and if nothing was deleted, list and selection stay
// untouched.
void PresetInfoViewer::DeleteConfirmed(const std::vector<std::string>& inKeys)
{
    PresetBrowserController& controller = Controller();
    PresetBrowserModel* model = controller.GetUsableModel();
    if (model == nullptr)
        return;
    // Remembered before deleting, because the refresh below replaces the results. The first
    // selected row takes precedence over the model's current one.
    int row = model->GetCurrentRow();
    if (PresetBrowser* browser = controller.GetBrowser(); browser != nullptr && !browser->GetSelectedRows().empty())
        row = browser->GetSelectedRows().front();
    int deleted = 0;
    for (const std::string& key : inKeys)
    {
        if (!IsDecimalKey(key))
            continue;
        const std::string path = controller.GetPresetFilePathByKey(key);
        if (path.empty())
            continue;
        controller.DeletePreset(key, path);
        ++deleted;
    }
    if (deleted == 0)
        return;
    controller.RefreshPresetList(true, true);
    const auto count = static_cast<int>(model->GetResults().size());
    // After the refresh the same position holds the preset that followed the deleted one, unless
    // it was at the end. With row 4 of five results deleted, four remain and row becomes 3; with
    // none left it becomes -1 and nothing is loaded.
    if (row >= count)
        row = count - 1;
    if (row >= 0 && controller.GetBrowser() != nullptr)
    {
        controller.GetBrowser()->SetSelectedRow(row, true);
        controller.LoadResultAtIndex(row);
    }
}

// -- Events -----------------------------------------------------------------------------------------

void PresetInfoViewer::OnTextBoxStateChanged(SmartComponent* inComponent, bool inCommitted)
{
    if (!inCommitted)
    {
        if (hasKeyboardFocus(true) && mController != nullptr)
            mController->FocusResultList();
        return;
    }
    // The null test matters because mArtistEditor may itself be null, and the two would then
    // compare equal. The flag tells SaveInfo that the user emptied the field on purpose.
    if (inComponent != nullptr && inComponent == mArtistEditor)
        mArtistCleared = mArtistEditor->GetText().empty();
    SaveInfo();
}

// Shows the current preset's name again after a modification. It is skipped for several selected
// rows, where the name field holds the selection hint.
void PresetInfoViewer::OnPresetModified(const PresetDataId& inId, int /*inPart*/, int /*inEntry*/)
{
    if (SelectedRowCount() > 1 || mNameEditor == nullptr)
        return;
    // The limit is raised by one and the asterisk allowed, so that a name of full length still
    // fits with its mark: 32 plus 1, or 13 plus 1 for the compact instrument. This must precede
    // SetText, and SetEditable restores the stricter filter.
    mNameEditor->SetInputFilter(inId.mInstrumentId == kCompactInstrument ? 14 : 33, std::string(kBaseCharacters) + "*");
    mNameEditor->SetText(mPresetManager->GetCurrentPreset().mId.mName);
    mNameEditor->repaint();
}

// Shortcuts for sound design mode while the viewer is visible. In other cases it returns false,
// which in JUCE lets the key travel on to other components.
bool PresetInfoViewer::keyPressed(const juce::KeyPress& inKey)
{
    if (!IsSoundDesignMode() || !isVisible())
        return false;
    const int code = inKey.getKeyCode();
    if (code == 'q')
    {
        // The right to edit is worked out again, and the widgets are updated only if the answer
        // differs from mEditing.
        const bool editing = CanEdit();
        if (editing != mEditing)
        {
            mEditing = editing;
            UpdateEditState();
        }
        if (TextBox* packText = mPackSelector->GetTextBox())
            packText->SetEditing(false);
        return true;
    }
    if (code == 'z')
    {
        // The save comes first, since it reads the fields that UpdateEditState may then lock or
        // refill.
        SaveInfo();
        mEditing = false;
        UpdateEditState();
        return true;
    }
    if (code == 'd')
    {
        // Steps to the next preset without saving, unlike the SaveAndLoadNextPreset slot.
        Controller().SelectAndLoadByStep(1);
        return true;
    }
    return false;
}

} // namespace Vorlake::JuceVorlakeLib
