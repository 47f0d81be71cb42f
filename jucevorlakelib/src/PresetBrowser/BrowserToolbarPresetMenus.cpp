// The preset toolbar's two menus: the settings menu of its settings button and
// the context menu of the current preset. Each group of entries comes from one
// virtual builder, so that a reduced toolbar can replace a group.
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "SoundDesignManager/SoundDesignEntry.h"
#include "SoundDesignManager/SoundDesignerWindow.h"
#include "Tutorials/TutoEditor/TutoEditorWindow.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/Log.h"

#include <algorithm>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kPresetCategory = "preset";
constexpr const char* kGuiCategory = "gui";
constexpr int kSaveKind = 0;
} // namespace

// -- The menu being built ----------------------------------------------------------------------

BrowserToolbarPreset::ToolbarMenu BrowserToolbarPreset::ToolbarMenu::SubMenuOf(const ToolbarMenu& inParent)
{
    ToolbarMenu sub;
    sub.mActions = inParent.mActions;
    return sub;
}

int BrowserToolbarPreset::ToolbarMenu::AddItem(const std::string& inText, bool inEnabled, bool inTicked,
                                               std::function<void()> inAction, std::unique_ptr<juce::Drawable> inIcon)
{
    mActions->push_back(std::move(inAction));
    const int id = static_cast<int>(mActions->size());
    mMenu.addItem(id, juce::String::fromUTF8(inText.c_str()), inEnabled, inTicked, std::move(inIcon));
    return id;
}

void BrowserToolbarPreset::ToolbarMenu::AddSubMenu(const std::string& inText, const ToolbarMenu& inSubMenu)
{
    mMenu.addSubMenu(juce::String::fromUTF8(inText.c_str()), inSubMenu.mMenu);
}

bool BrowserToolbarPreset::ToolbarMenu::Run(int inId) const
{
    if (inId <= 0 || inId > static_cast<int>(mActions->size()))
        return false;
    // A copy: the action may build and show another menu.
    const std::function<void()> action = (*mActions)[static_cast<std::size_t>(inId - 1)];
    if (action)
        action();
    return true;
}

// -- The two menus -------------------------------------------------------------------------------

void BrowserToolbarPreset::ShowSettingsMenu()
{
    ToolbarMenu menu;
    if (AddNewPresetItem(menu))
        menu.AddSeparator();
    if (mEnableSave)
    {
        AddSaveItems(menu);
        AddOpeningPresetItem(menu);
        AddImportExportItems(menu);
        menu.AddSeparator();
    }
    AddResizeWindowMenu(menu);
    AddThemeMenu(menu);
    AddAudioMidiSettingsItem(menu);
    menu.AddSeparator();
    AddTutorialsItem(menu);
    AddHelpMenu(menu);
    AddAboutItem(menu);
    menu.AddSeparator();
    AddDeveloperItems(menu);
    AddCustomItems(menu);

    juce::PopupMenu::Options options;
    if (mSettingsButton != nullptr)
    {
        mSettingsButton->SetToggleState(true);
        options = options.withTargetComponent(mSettingsButton).withMinimumWidth(mSettingsButton->getWidth());
    }
    const int chosen = JuceVorlakeLib::ShowPopupMenu(menu.GetMenu(), options);
    if (mSettingsButton != nullptr)
        mSettingsButton->SetToggleState(false);
    menu.Run(chosen);
}

void BrowserToolbarPreset::ShowPresetInfoMenu()
{
    ToolbarMenu menu;
    AddSaveItems(menu);
    AddDeleteItem(menu);
    // "Discover Similar Presets" is offered only where the plug-in
    // controller's selection hook takes the selection (a similarity search).
    if (ForwardSelectionHook())
        AddDiscoverSimilarItem(menu);
    const PresetDataId preset = mPresetManager != nullptr ? mPresetManager->GetCurrentPreset().mId : PresetDataId();
    AddTagsMenu(menu, preset);
    AddPlaylistsMenu(menu, preset);
    PresetBrowserController::PresetMenuSection extra = Controller().GetExtraPresetMenu();
    if (extra.mItems.containsAnyActiveItems())
    {
        menu.AddSeparator();
        menu.GetMenu().addSubMenu(juce::String::fromUTF8(extra.mTitle.c_str()), extra.mItems);
    }
    const int chosen = JuceVorlakeLib::ShowPopupMenu(menu.GetMenu(), juce::PopupMenu::Options());
    menu.Run(chosen);
}

// -- Entry builders ------------------------------------------------------------------------------

bool BrowserToolbarPreset::AddNewPresetItem(ToolbarMenu& ioMenu)
{
    const std::string path = Controller().GetNewPresetPath();
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(PresetPathFromUtf8(path), error))
        return false;
    ioMenu.AddItem("New Preset", true, false, [this, path] {
        OnNewPreset();
        PresetBrowserController& controller = Controller();
        controller.LoadPresetFromPath(false, 0, path, 3);
        controller.SetCurrentPresetFavorite(false);
    });
    return true;
}

void BrowserToolbarPreset::AddSaveItems(ToolbarMenu& ioMenu)
{
    PresetBrowserController& controller = Controller();
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    ioMenu.AddItem(soundDesign ? "Save (SD)" : "Save Preset", controller.CanModifyCurrentPreset(), false,
                   [this] { EmitSave(); });
    ioMenu.AddItem("Save Preset As...", controller.HasSingleSelection(), false, [this] { SavePreset({true, 0}); });
}

void BrowserToolbarPreset::AddDeleteItem(ToolbarMenu& ioMenu)
{
    if (!Controller().CanModifyCurrentPreset())
        return;
    // A preset just turned into a multi has no file of its own yet: its
    // file is still the single preset's, which is not this preset to delete.
    if (mPresetManager != nullptr && mPresetManager->GetCurrentPreset().mId.mSlotFlagA)
        return;
    const bool playlist = IsCurrentPresetPlaylistPreset();
    ioMenu.AddItem("Delete Preset", true, false, [this, playlist] {
        if (playlist)
            mDeletePlaylistPreset();
        else
            mDeletePreset();
    });
}

void BrowserToolbarPreset::AddOpeningPresetItem(ToolbarMenu& ioMenu)
{
    if (mStandalone || mViewKind == 7)
        return;
    ioMenu.AddItem("Save as Opening Preset", Controller().HasSingleSelection(), false,
                   [this] { ConfirmOpeningPreset(); });
}

void BrowserToolbarPreset::AddImportExportItems(ToolbarMenu& ioMenu)
{
    PresetBrowserController& controller = Controller();
    ioMenu.AddItem("Import...", true, false, [this] {
        PresetBrowserController& owner = Controller();
        OpenImportChooser(owner.mPresetFileWildcard);
        owner.UpdateActiveFilters();
    });
    // The banks are listed in the Export submenu itself, under a heading: a
    // submenu of their own put them a level deeper, where they opened
    // outside the editor.
    ToolbarMenu exportMenu = ToolbarMenu::SubMenuOf(ioMenu);
    exportMenu.AddItem("Export Preset...", true, false, [this] { ExportPreset(); });
    exportMenu.GetMenu().addSectionHeader("Export Bank");
    const bool soundDesign = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    const std::vector<std::string> banks =
        controller.GetPackNamesOfPresets(soundDesign ? 2 : 1, PresetBrowserController::kAnyMode, kInstrumentId);
    for (const std::string& bank : banks)
        exportMenu.AddItem(bank, true, false, [this, bank] { ExportBank(bank); });
    // Only the user's own banks leave the program: the greyed line says why
    // none is offered.
    if (banks.empty())
        exportMenu.AddItem("No user bank yet", false, false, {});
    ioMenu.AddSubMenu("Export", exportMenu);
}

void BrowserToolbarPreset::AddResizeWindowMenu(ToolbarMenu& ioMenu)
{
    ToolbarMenu sizes = ToolbarMenu::SubMenuOf(ioMenu);
    const bool keys = mStandalone || mViewKind == 1;
    sizes.AddItem(std::string("Zoom Out") + (keys ? " (Ctrl -)" : ""), true, false, [this] { mZoomOut(); });
    sizes.AddItem(std::string("Zoom In") + (keys ? " (Ctrl +)" : ""), true, false, [this] { mZoomIn(); });
    if (mUIBuilder != nullptr)
    {
        const BuilderShared& shared = mUIBuilder->GetShared();
        for (const Resolution& resolution : shared.mResolutions)
        {
            const std::string name = resolution.mName;
            sizes.AddItem(name, true, name == shared.mCurrentResolution, [this, name] {
                if (mUIBuilder != nullptr)
                    mUIBuilder->SetResolution(name);
            });
        }
    }
    ioMenu.AddSubMenu("Resize Window", sizes);
}

void BrowserToolbarPreset::AddThemeMenu(ToolbarMenu& ioMenu)
{
    if (mUIBuilder == nullptr || mUIBuilder->GetShared().mSkins.size() <= 1)
        return;
    const BuilderShared& shared = mUIBuilder->GetShared();
    ToolbarMenu themes = ToolbarMenu::SubMenuOf(ioMenu);
    for (const Skin& skin : shared.mSkins)
    {
        const std::string id = skin.mName;
        themes.AddItem(skin.mDisplayName.empty() ? id : skin.mDisplayName, true, id == shared.mCurrentSkin,
                       [this, id] { SelectTheme(id); });
    }
    ioMenu.AddSubMenu("Theme", themes);
}

void BrowserToolbarPreset::AddAudioMidiSettingsItem(ToolbarMenu& ioMenu)
{
    if (mAudioSettingsEnabled)
        ioMenu.AddItem("Audio Midi Settings", true, false, [this] { mOpenAudioSettings(); });
}

void BrowserToolbarPreset::AddTutorialsItem(ToolbarMenu& ioMenu)
{
    // The list opens once the menu has gone: the menu hands the keyboard back
    // to where it was as it closes, which left Escape away from a list
    // opened while it was still closing.
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    ioMenu.AddItem("Tutorials", true, false, [self] {
        juce::MessageManager::callAsync([self] {
            if (self != nullptr)
                self->mTutoClicked();
        });
    });
}

void BrowserToolbarPreset::AddHelpMenu(ToolbarMenu& ioMenu)
{
    // A page comes from the product information; the first key that names
    // one is opened, none without. "User Manual" opens the manual shipped
    // with the product ("UserManualUrl") before the resources page on the web
    // ("ResourcesUrl", also the reinstall page): that address names no site
    // that answers, and a user asking for the manual would get an error page
    // and no manual.
    const auto open = [this](std::initializer_list<const char*> inKeys) {
        if (mUIBuilder == nullptr)
            return;
        for (const char* key : inKeys)
            if (const std::string url = mUIBuilder->GetProductPageUrl(key); !url.empty())
            {
                mUIBuilder->OpenUrl(url);
                return;
            }
        CLog::Write(kGuiCategory, kLogWarning, "The product information names no page for ", *inKeys.begin());
    };
    ToolbarMenu help = ToolbarMenu::SubMenuOf(ioMenu);
    help.AddItem("User Manual", true, false, [open] { open({"UserManualUrl", "ResourcesUrl"}); });
    help.AddItem("FAQ", true, false, [open] { open({"FAQUrl"}); });
    ioMenu.AddSubMenu("Help", help);
}

void BrowserToolbarPreset::AddAboutItem(ToolbarMenu& ioMenu)
{
    ioMenu.AddItem("About", true, false, [this] { mOpenAbout(); });
}

void BrowserToolbarPreset::AddDeveloperItems(ToolbarMenu& ioMenu)
{
    if (mPresetManager == nullptr)
        return;
    if (SoundDesignManager::ShowsSoundDesignerModeItem(*mPresetManager))
    {
        ioMenu.AddSeparator();
        ioMenu.AddItem("Sound Designer Mode ", true, mPresetManager->IsSoundDesignMode(), [this] {
            SoundDesignManager::ToggleSoundDesignerMode(*mPresetManager);
            ReloadEditor();
        });
    }
    if (SoundDesignManager::ShowsSoundDesignWindowItem(*mPresetManager))
        ioMenu.AddItem("Open Sound Design Window ", true, false, [this] { OpenSoundDesignWindow(); });
    if (mUIBuilder != nullptr && UIBuilder::ReadModeFile("tutoeditor"))
        ioMenu.AddItem("Open Tuto Editor Window ", true, false, [this] { OpenTutorialEditor(); });
    if (UIBuilder::ReadModeFile("nks2"))
        ioMenu.AddItem("NKS2 Viewer ", true, false, [this] { mPresetManager->ShowNksPages(); });
    if (UIBuilder::ReadModeFile(mDebugMarkerName))
        ioMenu.AddItem("Open Debug Window ", true, false, [this] {
            if (mUIBuilder == nullptr || !mUIBuilder->OpenDebugToolWindow())
                CLog::Write(kGuiCategory, kLogWarning, "no debug tool window is registered");
        });
}

void BrowserToolbarPreset::AddDiscoverSimilarItem(ToolbarMenu& ioMenu)
{
    ioMenu.AddItem("Discover Similar Presets", true, false, [this] { mDiscoverSimilarPresets(); });
}

std::vector<std::string> BrowserToolbarPreset::GetTargetPresetPaths(const PresetDataId& inPreset)
{
    PresetBrowserController& controller = Controller();
    PresetBrowserModel* model = controller.GetUsableModel();
    if (model == nullptr)
        return {};
    if (mBrowser != nullptr && mBrowser->GetSelectedRowCount() >= 2)
        return model->GetResultFilePaths(mBrowser->GetSelectedRows());
    const std::string path = model->GetPresetFilePath(inPreset, true);
    return path.empty() ? std::vector<std::string>() : std::vector<std::string>{path};
}

void BrowserToolbarPreset::AddTagsMenu(ToolbarMenu& ioMenu, const PresetDataId& inPreset)
{
    if (inPreset.mPlaylistPreset != 0)
        return;
    PresetBrowserModel* model = Controller().GetUsableModel();
    if (model == nullptr)
        return;
    const std::set<std::string> carried = model->GetTagNamesOfPresets(GetTargetPresetPaths(inPreset));
    ioMenu.AddSeparator();
    for (const TagRecord& tag : model->GetTags(false))
    {
        const bool ticked = carried.count(tag.mName) != 0;
        TagInfo info{tag.mName, tag.mDisplayName, tag.mColour, false};
        ioMenu.AddItem(
            tag.mDisplayName, true, ticked,
            [this, inPreset, info, ticked] {
                const std::vector<std::string> targets = GetTargetPresetPaths(inPreset);
                TagsListModel& tags = Controller().GetTagsList();
                const std::string refused =
                    ticked ? tags.RemovePresetsFromTag(targets, info) : tags.AddPresetsToTag(targets, info);
                if (!refused.empty())
                    ShowErrorPopup(refused);
            },
            std::make_unique<juce::DrawableImage>(MakeTagIcon("#" + tag.mColour, ticked)));
    }
}

void BrowserToolbarPreset::AddPlaylistsMenu(ToolbarMenu& ioMenu, const PresetDataId& inPreset)
{
    PresetBrowserController& controller = Controller();
    PresetBrowserModel* model = controller.GetUsableModel();
    if (!mPlaylistsInUse || inPreset.mPlaylistPreset != 0 || model == nullptr)
        return;
    ioMenu.AddSeparator();
    ToolbarMenu playlists = ToolbarMenu::SubMenuOf(ioMenu);
    const std::vector<std::string> names = model->GetPlaylistNames(std::to_string(kInstrumentId));
    for (const std::string& name : names)
        playlists.AddItem(name, true, false, [this, inPreset, name] {
            if (PlaylistController* owner = Controller().GetPlaylistController())
                owner->AddPresetsToPlaylist(GetTargetPresetPaths(inPreset), name);
        });
    if (!names.empty())
        playlists.AddSeparator();
    playlists.AddItem("+ New Playlist", true, false, [this] { mCreateNewPlaylist(); });
    ioMenu.AddSubMenu("Add To Playlist", playlists);
}

// -- Actions of the entries ----------------------------------------------------------------------

void BrowserToolbarPreset::SelectTheme(const std::string& inThemeId)
{
    if (mUIBuilder == nullptr)
        return;
    BuilderShared& shared = mUIBuilder->GetShared();
    if (inThemeId == shared.mCurrentSkin)
        return;
    const auto found = std::find_if(shared.mSkins.begin(), shared.mSkins.end(),
                                    [&inThemeId](const Skin& inSkin) { return inSkin.mName == inThemeId; });
    if (found == shared.mSkins.end())
        return;
    shared.mStringConstants["__SKIN__"] = inThemeId;
    mUIBuilder->RememberChosenSkin(inThemeId);
    if (BaseView* view = mUIBuilder->GetBaseView())
        view->RequestRebuild();
}

void BrowserToolbarPreset::ConfirmOpeningPreset()
{
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(kSaveKind);
    popup->SetTitleText("Default Preset");
    popup->SetMessageText("Are you sure you want to change the opening preset?");
    popup->SetButton(
        0, "Overwrite", [this] { return WriteOpeningPreset(); }, true);
    popup->SetButton(
        1, "Cancel", [] { return true; }, true);
    // Over its blocking panel and focused: the presets behind must not load
    // while the opening preset waits for its answer.
    OpenMessagePopup(*popup);
}

bool BrowserToolbarPreset::WriteOpeningPreset()
{
    const std::string path = GetDefaultPresetPrefPath("");
    bool written = false;
    if (!path.empty() && mPresetManager != nullptr)
    {
        PresetData state = mPresetManager->GetCurrentPreset();
        if (mPresetManager->HasPresetParamWrapper())
        {
            IPresetParamWrapper& wrapper = mPresetManager->GetPresetParamWrapper();
            wrapper.SelectCaptureContext(mPresetManager->GetCurrentPreset(), 0, 0);
            state = wrapper.GetPresetData(0);
        }
        try
        {
            // The writer replaces the file through a temporary one: a failed
            // write leaves the previous opening preset whole.
            written = PresetData::WritePresetFile(PresetPathFromUtf8(path), state);
        }
        catch (const std::exception& error)
        {
            CLog::Write(kPresetCategory, kLogError, KYV_LOG_HERE, "opening preset not written: ", error.what());
        }
    }
    if (written)
        return true;
    // A system-wide installation may not let the user write there: say so,
    // naming the file, and keep the popup open with the error.
    const std::string shown =
        path.empty() ? std::string("(no installation folder)") : PresetPathToGenericUtf8(PresetPathFromUtf8(path));
    CLog::Write(kPresetCategory, kLogError, KYV_LOG_HERE, "could not write the opening preset ", shown);
    ShowErrorPopup("The opening preset could not be written to " + shown);
    return false;
}

std::unique_ptr<SoundDesignManager::SoundDesignerWindow> BrowserToolbarPreset::CreateSoundDesignWindow(float inWidth,
                                                                                                       float inHeight)
{
    return std::make_unique<SoundDesignManager::SoundDesignerWindow>(mPresetManager, mStandalone, inWidth, inHeight);
}

void BrowserToolbarPreset::OpenSoundDesignWindow()
{
    if (mPresetManager == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    // The window is kept by the sound-design module rather than by this
    // toolbar: toggling the sound-designer mode rebuilds the editor, which
    // destroys the toolbar, and a running validation must not go with it.
    // The instance's preset manager closes it when the instance goes.
    if (SoundDesignManager::OpenSoundDesignWindowMadeBy(
            [this](float inWidth, float inHeight) { return CreateSoundDesignWindow(inWidth, inHeight); }) == nullptr)
        CLog::Write(kGuiCategory, kLogWarning, "the sound design window could not be opened");
}

void BrowserToolbarPreset::OpenTutorialEditor()
{
    if (mTutoEditorWindow != nullptr)
    {
        // Still one window; it is only raised. Left where it was, an editor
        // hidden behind the host's window would make the menu item look
        // dead, and the author would think the editor had not opened.
        mTutoEditorWindow->toFront(true);
        return;
    }
    if (mUIBuilder == nullptr || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    // The close button's handler runs inside the window: it goes afterwards.
    juce::Component::SafePointer<BrowserToolbarPreset> self(this);
    auto close = [self]() {
        juce::MessageManager::callAsync([self]() {
            if (self != nullptr)
                self->mTutoEditorWindow.reset();
        });
    };
    mTutoEditorWindow = Tutorials::TutoEditor::TutoEditorWindow::Open(
        *mUIBuilder, FindController(), UIBuilder::ReadModeFile(mDebugMarkerName), std::move(close));
    if (mTutoEditorWindow == nullptr)
        CLog::Write(kGuiCategory, kLogWarning, "the tutorial editor window could not be opened");
}

void BrowserToolbarPreset::ReloadEditor()
{
    if (mUIBuilder == nullptr)
        return;
    if (BaseView* view = mUIBuilder->GetBaseView())
    {
        // Marked until a build has run: an editor closed before its rebuild
        // timer fired is built anew when it opens again.
        if (mPresetManager != nullptr)
            mPresetManager->SetBuildPending(true);
        view->RequestRebuild();
    }
}

} // namespace Vorlake::JuceVorlakeLib
