// The preset toolbar's construction, children, previous and next with the
// delayed load, saving and the information panel's background.
#include "PresetBrowser/BrowserToolbarPreset.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetSavePopup.h"
#include "Tutorials/TutoEditor/TutoEditorWindow.h"
#include "VorlakeImageManager.h"
#include "widgets/Button.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/toplevel/ATopLevelComponent.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/WorkerThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kPresetCategory = "preset";
constexpr const char* kProductTitle = "KYV V";
constexpr const char* kPresetInfoImage = "PRESET-INFO.png";

// Pieces are kept exactly as written, spaces included, and empty ones are dropped: "Lead,,Bass"
// gives "Lead" and "Bass", and an empty text gives an empty list.
std::vector<std::string> SplitCommaList(const std::string& inText)
{
    std::vector<std::string> names;
    std::stringstream pieces(inText);
    for (std::string name; std::getline(pieces, name, ',');)
        if (!name.empty())
            names.push_back(name);
    return names;
}
} // namespace

// Life of a toolbar: construction registers the named signals and slots and listens to the preset
// manager; Create then sets the attributes; UpdateAfterChildrenLoading finds the buttons;
// InitAfterAllGUILoaded looks up components that live elsewhere in the GUI. Until those later
// steps have run, the button, browser and popup pointers are null. A null manager is accepted
// here, but Controller() throws for such a toolbar.
BrowserToolbarPreset::BrowserToolbarPreset(const std::string& inName, IPresetManager* inManager, bool inStandalone,
                                           int inViewKind, int inSlot)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mPresetManager(inManager),
      mVersionMessage(std::string("This preset can't be opened in this version of ") + kProductTitle +
                      ".\nPlease update to the latest version."),
      mSlot(inSlot), mViewKind(inViewKind), mStandalone(inStandalone),
      mPresetMenu(std::make_unique<PresetPopupMenu>(inManager, 2, true))
{
    RegisterToolbarSignals();
    RegisterToolbarSlots();
    setWantsKeyboardFocus(true);
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
}

BrowserToolbarPreset::~BrowserToolbarPreset()
{
    // The tutorial editor goes with the editor whose components it edits.
    mTutoEditorWindow.reset();
    // A delayed load never fires on a toolbar that is gone.
    stopTimer(kLoadTimer);
    // These pointers are still null on a toolbar for a slot other than 0, or on one destroyed
    // before its children were looked up, hence the test on each.
    for (Button* button : {mPresetButton, mSettingsButton, mNextButton, mPreviousButton, mFavoriteButton})
        if (button != nullptr)
            button->RemoveListener(this);
    // The controller may already point to another toolbar, so its pointer is cleared only when it
    // still names this one.
    if (PresetBrowserController* controller = FindController();
        controller != nullptr && controller->GetToolbar() == this)
        controller->SetToolbar(nullptr);
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
    // The slots capture this, so their connections are cut before the members they use are
    // destroyed.
    DisconnectIncomingConnections();
}

// Each signal is registered by the address of a member, so the object has to stay where it was
// built; copying is deleted in the class. Names and signatures are what connections are made by,
// so changing one here also means changing whatever refers to it.
void BrowserToolbarPreset::RegisterToolbarSignals()
{
    RegisterSignal<void(int)>("CustomItemClicked", &mCustomItemClicked);
    RegisterSignal<void()>("LoadAnyPreset", &mLoadAnyPreset);
    RegisterSignal<void()>("LoadPreset", &mLoadPreset);
    RegisterSignal<void()>("LoadPresetMulti", &mLoadPresetMulti);
    RegisterSignal<void(int)>("IsPlaylistPreset", &mIsPlaylistPreset);
    RegisterSignal<void(const std::string&)>("ChangeCurrentPresetName", &mChangeCurrentPresetName);
    RegisterSignal<void(const std::string&)>("ChangeCurrentPresetMultiName", &mChangeCurrentPresetMultiName);
    RegisterSignal<void()>("StartLoadPresetMulti", &mStartLoadPresetMulti);
    RegisterSignal<void()>("StopLoadPresetMulti", &mStopLoadPresetMulti);
    RegisterSignal<void()>("StartLoadPreset", &mStartLoadPreset);
    RegisterSignal<void()>("StopLoadPreset", &mStopLoadPreset);
    RegisterSignal<void()>("OpenAudioSettings", &mOpenAudioSettings);
    RegisterSignal<void()>("OpenAbout", &mOpenAbout);
    RegisterSignal<void()>("ImportSuccessful", &mImportSuccessful);
    RegisterSignal<void(int)>("Save", &mSave);
    RegisterSignal<void()>("SaveDone", &mSaveDone);
    RegisterSignal<void()>("TutoClicked", &mTutoClicked);
    RegisterSignal<void()>("ZoomIn", &mZoomIn);
    RegisterSignal<void()>("ZoomOut", &mZoomOut);
    RegisterSignal<void()>("PresetLoadedAllDone", &mPresetLoadedAllDone);
    RegisterSignal<void()>("DeletePreset", &mDeletePreset);
    RegisterSignal<void()>("DeletePlaylistPreset", &mDeletePlaylistPreset);
    RegisterSignal<void(int)>("IsStandalone", &mIsStandaloneSignal);
    RegisterSignal<void()>("CreateNewPlaylist", &mCreateNewPlaylist);
    RegisterSignal<void()>("PresetSelectedInToolbar", &mPresetSelectedInToolbar);
    RegisterSignal<void()>("DiscoverSimilarPresets", &mDiscoverSimilarPresets);
}

void BrowserToolbarPreset::RegisterToolbarSlots()
{
    // The flag arrives as an int: 1 or more enables, 0 and negative values disable.
    RegisterSlot<void(int)>("SetAudioSettingsEnabled", [this](int inValue) { mAudioSettingsEnabled = inValue > 0; });
    // Accepts the call and does nothing with it.
    RegisterSlot<void()>("ResultListChanged", [] {});
    RegisterSlot<void(const std::string&, int)>(
        "NewPresetToLoad", [this](const std::string& inPath, int inSlot) { LoadPresetInSlot(inPath, inSlot); });
    // This slot shares its name with the "Save" signal but runs the other way: the slot performs a
    // save, while the signal, emitted by EmitSave, asks the GUI to decide what a save does.
    RegisterSlot<void()>("Save", [this] { SavePreset({false, 0}); });
    RegisterSlot<void()>("SaveAs", [this] { SavePreset({true, 0}); });
    RegisterSlot<void()>("OpenSettingsMenu", [this] { ShowSettingsMenu(); });
    RegisterSlot<void()>("ConvertSingleToMulti", [this] {
        if (mPresetManager != nullptr)
            mPresetManager->ConvertCurrentEditedPresetFromSingleToMulti(true);
    });
    RegisterSlot<void()>("ConvertSingleToMultiWithoutDuplicatingChild", [this] {
        if (mPresetManager != nullptr)
            mPresetManager->ConvertCurrentEditedPresetFromSingleToMulti(false);
    });
    RegisterSlot<void()>("ConvertMultiToSingle", [this] {
        if (mPresetManager != nullptr)
            mPresetManager->ConvertCurrentEditedPresetFromMultiToSingle();
    });
    RegisterSlot<void()>("PresetInfoMenuClicked", [this] { ShowPresetInfoMenu(); });
    // Any value other than 0 steps forward, and 0 steps back.
    RegisterSlot<void(int)>("LoadPreviousOrNextPreset", [this](int inValue) {
        if (inValue != 0)
            LoadNextPreset();
        else
            LoadPreviousPreset();
    });
    RegisterSlot<void()>("FocusToolbar", [this] { FocusToolbar(); });
}

// Supplies the plain toolbar's constructor as the maker, so that this form and the reduced toolbar
// read the same attributes through the overload below.
std::unique_ptr<SmartComponent> BrowserToolbarPreset::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    return Create(
        ioBuilder, inNode, inName,
        [](const std::string& inTitle, IPresetManager* inManager, bool inStandalone, int inViewKind, int inSlot) {
            return std::make_unique<BrowserToolbarPreset>(inTitle, inManager, inStandalone, inViewKind, inSlot);
        });
}

// The maker only constructs; the attributes are set afterwards on the finished object. A maker
// therefore can't rely on them in its constructor, and SetInstrumentsImagePath, being virtual,
// reaches the derived toolbar's override.
std::unique_ptr<SmartComponent> BrowserToolbarPreset::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName, const ToolbarMaker& inMake)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const Envelopes::AttributeReader reader(inNode, shared);
    IPresetManager* manager = &GetBuilderPresetManager(ioBuilder);
    std::unique_ptr<BrowserToolbarPreset> toolbar =
        inMake(inName, manager, shared.mStandalone, shared.mHosted ? 7 : 1, shared.mSlotIndex);
    const std::string extension = reader.Text("extension", "");
    const std::string backup = reader.Text("backup-extension", "");
    // A toolbar that names neither extension (a part's toolbar, a second
    // view) leaves the patterns of the one that did, which the import and
    // export dialogs go on using.
    if (PresetBrowserController* controller = manager->FindPresetBrowserController();
        controller != nullptr && (!extension.empty() || !backup.empty()))
    {
        // Both values are replaced together: a toolbar that names just one of the attributes sets
        // the other to empty. The wildcard is updated last because both have to be in place first.
        controller->mPresetExtension = extension;
        controller->mBackupExtension = backup;
        controller->UpdatePresetFileWildcard();
    }
    toolbar->mInlineDelete = reader.Bool("inline-delete", false);
    toolbar->SetInstrumentsImagePath(reader.Text("instruments-img-path", ""));
    toolbar->mEnableSave = reader.Bool("enable-save", true);
    toolbar->mUpdateFiltersAfterImport = reader.Bool("update-filters-after-import", true);
    toolbar->mPopupShowSubtype = reader.Bool("popup-show-subtype", false);
    toolbar->mPopupSubtypeTypes = SplitCommaList(reader.Text("popup-show-subtype-for-types", ""));
    toolbar->mPresetMenu->SetTypesMenuLayout(false, reader.Text("popup-shown-characs", ""),
                                             reader.Bool("popup-preserve-type-order", true));
    const int delay = reader.Int("preset-load-delay", kDefaultLoadDelayMs);
    // A negative delay means nothing: the GUI file is refused with the
    // attribute named rather than built with a guess.
    if (delay < 0)
        KYV_THROW("Node <", XmlName(&inNode), "> \"", inName,
                  "\": attribute (preset-load-delay) must be 0 or more, not ", delay);
    toolbar->mLoadDelay = delay;
    // Playlists count as in use when the constant is not defined at all; when it is defined,
    // nothing but exactly 1 turns them on.
    const double* playlists = shared.mDoubleConstants.Find("IS_USING_PLAYLISTS");
    toolbar->mPlaylistsInUse = playlists == nullptr || *playlists == 1.0;
    toolbar->SetUIBuilder(&ioBuilder);
    return toolbar;
}

// The lookup for callers that can do without a controller: null when there is no manager or the
// manager has none yet. Controller() is the form for callers that can't go on without it.
PresetBrowserController* BrowserToolbarPreset::FindController() const
{
    return mPresetManager != nullptr ? mPresetManager->FindPresetBrowserController() : nullptr;
}

PresetBrowserController& BrowserToolbarPreset::Controller() const
{
    PresetBrowserController* controller = FindController();
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *controller;
}

// The banner and the library button are left out on purpose of this test: a layout may lack them,
// and their pointers then stay null.
bool BrowserToolbarPreset::IsMandatoryButtonsDefined() const
{
    return mPresetButton != nullptr && mSettingsButton != nullptr && mPreviousButton != nullptr &&
           mNextButton != nullptr && mFavoriteButton != nullptr;
}

// The background folders are scanned for every toolbar, but the controller registration and the
// button lookup are for the toolbar of slot 0. Others return early and keep null button pointers,
// so code shared by both kinds has to test them. On the main toolbar a missing controller or
// mandatory button ends the build with an exception.
void BrowserToolbarPreset::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    VorlakeImageManager* images = VorlakeImageManager::GetInstance();
    if (images->GetSharedFolder().empty())
        images->InitResourceRoots();
    const std::string separator = "/";
    mBitmapFolder =
        images->GetSharedFolder() + separator + "images" + separator + "brovia8_images" + separator + "bmp" + separator;
    // The pattern keeps its __SIZE__ part; both users of it, the scan and UpdateInfoBackground,
    // pass it through ReplaceTokens just before touching the disk.
    mBackgroundPattern = mBitmapFolder + "__SIZE__" + separator + "preset_bg" + separator;
    ScanPresetBackgrounds();
    if (!IsMainToolbar())
        return;
    Controller().SetToolbar(this);
    // The cast gives null both for a child that doesn't exist and for one that isn't a Button, so
    // the mandatory test below catches either mistake in a layout.
    const auto button = [this](const char* inName) { return dynamic_cast<Button*>(FindChild(inName, true)); };
    mPresetButton = button("Toolbar_Preset_Preset");
    mSettingsButton = button("Toolbar_Settings_Button");
    mBanner = FindChild("Toolbar_banner", true);
    mPreviousButton = button("Toolbar_Preset_Previous");
    mNextButton = button("Toolbar_Preset_Next");
    mFavoriteButton = button("Toolbar_Preset_Favorite");
    mLibraryButton = button("Toolbar_Preset_Lib");
    if (!IsMandatoryButtonsDefined())
    {
        CLog::Write("internal", kLogError, KYV_LOG_HERE, "Missing mandatory button in toolbar. ");
        throw CException("Missing at least one mandatory button", __FILE__, __LINE__);
    }
    // The mandatory test has passed, so none of these is null. The destructor removes the same
    // five listeners.
    for (Button* child : {mPresetButton, mSettingsButton, mNextButton, mPreviousButton, mFavoriteButton})
        child->AddListener(this);
    if (!mPresetButton->GetTextDrawable().GetEllipsize())
    {
        mPresetButton->GetTextDrawable().SetEllipsize(true);
        mPresetButton->repaint();
    }
}

// Runs once the other components are registered, since the information background, the Save As
// popup and the popup container are found by name among them and not among this toolbar's
// children.
void BrowserToolbarPreset::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // Gives null for a name that isn't registered, which makes the information background and the
    // popup container optional, unlike the Save As popup, which is fetched as a required
    // component.
    const auto registered = [&ioShared](const char* inName) -> SmartComponent* {
        const auto it = ioShared.mComponents.find(inName);
        return it != ioShared.mComponents.end() ? it->second : nullptr;
    };
    mInfoBackground = registered("preset info viewer image background");
    if (IsMainToolbar())
    {
        if (mUIBuilder != nullptr)
            PopupsHelper::Init(*mUIBuilder);
        mBrowser = Controller().GetBrowser();
        mSavePopup =
            &ioShared.GetRequiredComponentAs<PresetSavePopup>("PresetSavePopup", "", "(in BrowserToolbarPreset)");
    }
    // Called directly, so the toolbar handles the manager's present state without waiting for a
    // first notification. It comes after the lookups above so that the handler finds those
    // pointers set.
    OnPresetManagerChanged();
    // The message is raised only by a toolbar that is visible, has a message popup and has a
    // controller without a usable model; a missing controller alone doesn't bring it up.
    if (IsShownToUser() && GetMessagePopup() != nullptr && FindController() != nullptr &&
        FindController()->GetUsableModel() == nullptr)
    {
        GetMessagePopup()->SetType(kErrorKind);
        GetMessagePopup()->SetMessageText("Some critical files are corrupted. Please reinstall your plugin.");
        GetMessagePopup()->Open();
    }
    mIsStandaloneSignal(mStandalone ? 1 : 0);
    mPopupContainer = dynamic_cast<ATopLevelComponent*>(registered("PresetToolbarPopup Container"));
}

void BrowserToolbarPreset::UpdateBanner()
{
    if (mBanner != nullptr)
        mBanner->SetText(InstrumentCatalog::GetFullName(kInstrumentId, false));
}

void BrowserToolbarPreset::EmitSave()
{
    mSave(1);
}

// mBrowser stays null on toolbars other than the main one, and for those the call does nothing.
// With no bank selected in the filter, the browser's view is left as it is.
void BrowserToolbarPreset::SelectPack(const std::string& inName, bool inResetPanels)
{
    if (mBrowser == nullptr)
        return;
    const SmartFilledController* banks = Controller().GetFilterController(SearchFilters::FilterBanks);
    if (banks != nullptr && !banks->GetSelectedNames().empty())
        mBrowser->SelectPackInBrowser(inName, inResetPanels);
}

namespace
{
// The component and its parents are visible, up to the window's own
// component, which the desktop shows.
bool VisibleInItsWindow(const juce::Component& inComponent)
{
    for (const juce::Component* component = &inComponent; component->getParentComponent() != nullptr;
         component = component->getParentComponent())
        if (!component->isVisible())
            return false;
    return true;
}

// Tests the component's own flag as well, because VisibleInItsWindow skips it for a component that
// has no parent.
bool IsOnScreen(const juce::Component* inComponent)
{
    return inComponent != nullptr && inComponent->isVisible() && VisibleInItsWindow(*inComponent);
}
} // namespace

bool BrowserToolbarPreset::IsShownToUser() const
{
    return VisibleInItsWindow(*this);
}

bool BrowserToolbarPreset::IsPopupShowing() const
{
    return IsOnScreen(mInfoBackground) || IsOnScreen(mPopupContainer);
}

// The popup's transparent panel has a visibility of its own, so either of the two being shown
// counts as open. Next and previous are ignored during that time, which keeps the preset being
// saved from changing under the popup.
bool BrowserToolbarPreset::IsSavePopupVisible() const
{
    return mSavePopup != nullptr && (mSavePopup->isVisible() || mSavePopup->GetTransparentPanel().isVisible());
}

// -- Previous and next ----------------------------------------------------------------------

bool BrowserToolbarPreset::ForwardSelectionHook()
{
    PresetBrowserController* controller = FindController();
    IPresetManager* manager = controller != nullptr ? controller->GetPresetManager() : nullptr;
    return manager != nullptr && manager->ForwardSelectionHook(nullptr, nullptr, nullptr);
}

// The order matters to derived toolbars: the manager's selection hook runs first, whatever it
// returns, then InterceptNextPreset may take over the step by returning true. Otherwise the
// controller moves its selection, and a negative result means there was no step, so no load is
// started.
void BrowserToolbarPreset::LoadNextPreset()
{
    if (IsSavePopupVisible())
        return;
    CLog::Write(kPresetCategory, kLogNotice, "Load Next Preset - val:", 1);
    ForwardSelectionHook();
    if (InterceptNextPreset())
        return;
    if (Controller().StepToNextPreset(true) >= 0)
        StartDelayedLoad();
}

// The mirror of LoadNextPreset, with the same order of hook, intercept and step; keep the two
// alike.
void BrowserToolbarPreset::LoadPreviousPreset()
{
    if (IsSavePopupVisible())
        return;
    CLog::Write(kPresetCategory, kLogNotice, "Load Previous Preset - val:", 1);
    ForwardSelectionHook();
    if (InterceptPreviousPreset())
        return;
    if (Controller().StepToPreviousPreset(true) >= 0)
        StartDelayedLoad();
}

// Shows the newly selected name at once and puts off the load itself. Each step replaces the
// pending path and restarts the timer, so three quick clicks show three names but load only the
// third preset, provided each click comes within the delay of the one before.
void BrowserToolbarPreset::StartDelayedLoad()
{
    PresetBrowserController& controller = Controller();
    PresetBrowserModel* model = controller.GetModel();
    if (model == nullptr)
        return;
    // The path is copied now, so the load uses the preset whose name was shown even if the model's
    // selection moves before the timer fires.
    mPendingPath = model->GetCurrentPath();
    const PresetDataId& selected = model->GetCurrentPreset();
    CLog::Write(kPresetCategory, kLogNotice, "PreviousNextReloadTimer Selected : ", selected.mPack, ",",
                selected.mName);
    if (mPresetButton != nullptr)
    {
        mPresetButton->SetText(selected.mName);
        // The name holds UTF-8 bytes, which juce::String doesn't assume when built from a plain
        // char pointer, so accented names need the explicit conversion.
        mPresetButton->setName(juce::String::fromUTF8(selected.mName.c_str()));
        mPresetButton->setTitle(juce::String::fromUTF8(selected.mName.c_str()));
        // A focused button has its title read again; otherwise the name is
        // spoken (only while accessibility announcements are on).
        if (mPresetButton->hasKeyboardFocus(false))
        {
            if (auto* handler = mPresetButton->getAccessibilityHandler())
                handler->notifyAccessibilityEvent(juce::AccessibilityEvent::titleChanged);
        }
        else
            AccessibilityAnnounce(selected.mName);
        mNameAnnounced = true;
        mPresetButton->repaint();
    }
    stopTimer(kLoadTimer);
    mLastStepMs = juce::Time::getMillisecondCounterHiRes();
    // With a delay of 0 the timer still runs for 1 ms, so the load comes from the message loop and
    // not from inside the click that caused it.
    startTimer(kLoadTimer, std::max(1, mLoadDelay));
}

// Loads the pending preset once the full delay since the last step has passed. With a delay of 10
// ms, a step at 1000.0 and a callback at 1004.5, 5.5 ms are left, so the timer is set again for 6
// ms. At 1009.2 only 0.8 ms is left, which is under the 1 ms limit, and the load goes ahead.
void BrowserToolbarPreset::timerCallback(int inTimerId)
{
    if (inTimerId != kLoadTimer)
        return;
    // The toolkit's timers may fire early after an idle spell: the load waits
    // for the whole delay after the last step.
    const double left = mLastStepMs + mLoadDelay - juce::Time::getMillisecondCounterHiRes();
    if (left >= 1.0)
    {
        startTimer(kLoadTimer, static_cast<int>(std::ceil(left)));
        return;
    }
    // The timer repeats until it is stopped, so without this the same preset would be loaded again
    // at each interval. Stopping it before the load also makes IsLoadPending false while the load
    // runs.
    stopTimer(kLoadTimer);
    try
    {
        // Controller() can throw too, so it is called inside the try block.
        PresetBrowserController& controller = Controller();
        UpdateInfoBackground(controller.GetPresetInfoByPath(mPendingPath));
        controller.LoadPresetFromPath(true, 0, mPendingPath, 3);
    }
    catch (const std::exception& error)
    {
        // Nothing leaves a timer callback: the message loop would end.
        CLog::Write(kPresetCategory, kLogError, KYV_LOG_HERE, "delayed preset load failed: ", error.what());
    }
}

// A toolbar that belongs to a slot puts its own number in place of a request for slot 0. On a
// toolbar of slot 2, a request for slot 0 goes to slot 2 and a request for slot 3 stays at 3. An
// empty path is dropped only in the replaced case; otherwise it is passed on to the controller.
void BrowserToolbarPreset::LoadPresetInSlot(const std::string& inPath, int inSlot)
{
    int slot = inSlot;
    if (inSlot == 0 && mSlot > 0)
    {
        if (inPath.empty())
            return;
        slot = mSlot;
        CLog::Write(kPresetCategory, kLogNotice, "preset load of slot ", slot, " handed to the main browser");
    }
    Controller().LoadPresetFromPath(true, slot, inPath, 3);
}

// -- Saving ----------------------------------------------------------------------------------

void BrowserToolbarPreset::SavePreset(SaveRequest inRequest)
{
    PresetBrowserController& controller = Controller();
    // The two SaveRequest types hold their fields in opposite order: the toolbar's starts with
    // mSaveAs, the controller's with the part.
    PresetBrowserController::SaveRequest request{inRequest.mPart, inRequest.mSaveAs};
    PresetDataId info = controller.PrepareSaveInfo(request);
    // Kept in a member because PopupSaveOk has no part among its parameters and, in the Save As
    // case, runs later, when the popup answers. It must be set before either way is taken.
    mSavePart = request.mPart;
    if (request.mSaveAsRequired)
    {
        if (mSavePopup == nullptr)
            return;
        info.mPlaylistPreset = 0;
        mSavePopup->Show(info, this, inRequest.mPart);
        mSavePopup->OpenComponent();
        return;
    }
    // The save time is in whole seconds since the Unix epoch. It is stamped here for the in-place
    // save; the popup's path returned above without it.
    info.mSaveTime = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    PopupSaveOk(info, false);
}

// The common end of both ways of saving: SavePreset calls it directly, and the popup calls it as
// its listener. An exception and a false result are handled alike, with a log entry and an error
// popup, and "SaveDone" is emitted only after a save that succeeded.
void BrowserToolbarPreset::PopupSaveOk(const PresetDataId& inPreset, bool /*inFromPopup*/)
{
    bool saved = false;
    try
    {
        saved = Controller().SaveCurrentPreset(inPreset, mSavePart);
    }
    catch (const std::exception& error)
    {
        CLog::Write(kPresetCategory, kLogError, KYV_LOG_HERE, "preset save failed: ", error.what());
    }
    if (saved)
    {
        mSaveDone();
        return;
    }
    CLog::Write(kPresetCategory, kLogError, KYV_LOG_HERE, "could not save preset ... ", inPreset.GetDebugDescription());
    // The user must not believe it was saved.
    if (MessagePopup* popup = GetMessagePopup())
    {
        popup->SetType(kErrorKind);
        popup->SetMessageText("could not save preset \"" + inPreset.mName + "\" in bank \"" + inPreset.mPack + "\"");
        popup->Open();
    }
}

// Puts the next and previous buttons back to their released look. Either may be null on a toolbar
// that isn't the main one.
void BrowserToolbarPreset::PopupClosed()
{
    for (Button* button : {mNextButton, mPreviousButton})
        if (button != nullptr)
            button->SetToggleState(false);
}

// -- The information panel's background -----------------------------------------------------------

std::uint64_t BrowserToolbarPreset::HashName(const std::string& inText)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : inText)
    {
        // Where char is signed, a byte of 0x80 or above would widen to a negative number and flip
        // the upper bits of the hash; the cast keeps it between 0 and 255.
        hash ^= static_cast<std::uint8_t>(c);
        // The product is meant to wrap at 64 bits, which unsigned arithmetic guarantees.
        hash *= 1099511628211ull;
    }
    return hash;
}

// A preset keeps its picture as long as its name and the type's folder count stay the same. With 4
// folders for "Bass" and a hash that leaves remainder 2, k is 3 and the result is "Bass/3/".
// Adding 1 moves the remainders 0 to 3 onto folders 1 to 4.
std::string BrowserToolbarPreset::PickPresetBackground(const std::string& inType, const std::string& inName,
                                                       const std::unordered_map<std::string, int>& inCounts)
{
    const auto it = inCounts.find(inType);
    // A count of 0 has to be caught here, as the modulo below would divide by zero.
    if (it == inCounts.end() || it->second <= 0)
        return {};
    const std::uint64_t k = HashName(inName) % static_cast<std::uint64_t>(it->second) + 1;
    return inType + "/" + std::to_string(k) + "/";
}

// Maps each type folder's name to the number of entries in it. Files count as well as folders, so
// a type folder should hold just its folders numbered from 1 without gaps; anything else would let
// PickPresetBackground choose a number that doesn't exist.
void BrowserToolbarPreset::ScanPresetBackgrounds()
{
    namespace fs = std::filesystem;
    const std::string folderText = VorlakeImageManager::GetInstance()->ReplaceTokens(mBackgroundPattern);
    const fs::path folder = PresetPathFromUtf8(folderText);
    std::error_code error;
    if (!fs::is_directory(folder, error))
    {
        CLog::Write("gui", kLogWarning, "no preset backgrounds in ", folderText);
        return;
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        if (!it->is_directory(error))
            continue;
        int count = 0;
        // A separate error code, so that a type folder that can't be read ends its own count and
        // not the scan of the remaining types. If it can't be opened at all its count is 0, and
        // the default picture is used for that type.
        std::error_code inner;
        for (fs::directory_iterator entry(it->path(), inner), stop; !inner && entry != stop; entry.increment(inner))
            ++count;
        // emplace leaves an existing entry alone, so a count stays as first found if the scan is
        // run again.
        mBackgroundCounts.emplace(PresetPathToUtf8(it->path().filename()), count);
    }
}

// Called by the delayed load just before the preset is loaded. A type without numbered folders
// falls back to the "Default" folder.
void BrowserToolbarPreset::UpdateInfoBackground(const PresetDataId& inPreset)
{
    if (mInfoBackground == nullptr)
        return;
    std::string name = PickPresetBackground(inPreset.mType, inPreset.mName, mBackgroundCounts);
    if (name.empty())
        name = "Default/";
    // Stored before the file is tested, so the path names the picture that was looked for even
    // when none could be loaded.
    mInfoBackgroundPath =
        VorlakeImageManager::GetInstance()->ReplaceTokens(mBackgroundPattern + name + kPresetInfoImage);
    const juce::File file(juce::String::fromUTF8(mInfoBackgroundPath.c_str()));
    const juce::Image image = file.existsAsFile() ? juce::ImageFileFormat::loadFrom(file) : juce::Image();
    if (!image.isValid())
        CLog::Write("gui", kLogWarning, "no preset background image at ", mInfoBackgroundPath);
    // An invalid image is handed over as well, so the background is set on each call and not just
    // when a picture was found.
    mInfoBackground->SetBackgroundDrawable(image, false);
    mInfoBackground->repaint();
}

std::string BrowserToolbarPreset::GetTimeStamp()
{
    return GetTimeStamp(std::time(nullptr));
}

// Local hours and minutes are padded to two digits, so five past nine ends in "09h05", and names
// built from the stamp sort by time. The value -1 is how std::time reports failure; for it, or
// when localtime_r fails, the zeros set at the start are returned.
std::string BrowserToolbarPreset::GetTimeStamp(std::time_t inTime)
{
    std::tm local{};
    char text[32] = "00000000_00h00";
    if (inTime != static_cast<std::time_t>(-1) && localtime_r(&inTime, &local) != nullptr &&
        std::strftime(text, sizeof(text), "%Y%m%d_%Hh%M", &local) == 0)
        std::snprintf(text, sizeof(text), "00000000_00h00");
    return text;
}

// Has to run before a GUI file that uses the element is built, since the builder finds the creator
// by this name.
void RegisterBrowserToolbarPresetWidget()
{
    UIBuilder::RegisterWidgetCreator("browser_toolbar_preset", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                  const std::string& inTitle, bool& /*ioChildren*/) {
        return BrowserToolbarPreset::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
