/*
 * Runs the guided tutorials: it loads their records, offers one on the first start or after an
 * update, and steps through the chosen one. OnAllGUILoaded must bind the panel's components before
 * a tutorial can be shown. LoadTuto then copies the steps and ChangeStep moves through them,
 * applying presets, parameters and signals before it updates the overlay, panel and text.
 * CloseTuto applies the closing step and resets the running state. Signals named in tutorial files
 * go through typed pre-signals that are connected to their target slot just for one delivery.
 */
#include "Tutorials/TutorialAction.h"

#include "Tutorials/TutoFocusComponent.h"
#include "Tutorials/TutoPanels.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "actions/MultiStepAnimator.h"
#include "widgets/Button.h"
#include "widgets/toplevel/ATopLevelComponent.h"
#include "widgets/zoomable/VorlakeViewport.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib::Tutorials
{
using DeclarativeUI::MessagePopup;
using DeclarativeUI::RegistryEntry;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;
using DeclarativeUI::UIBuilder;

namespace
{
constexpr const char* kActionSource = "jucevorlakelib/src/Tutorials/TutorialAction";

// One query shared by all actions in the process. Being a static inside a function, it is
// constructed on first use and does not depend on the order in which globals are initialised.
TutorialAction::RestoredStateQuery& RestoredQuery()
{
    static TutorialAction::RestoredStateQuery query;
    return query;
}

// An index past the end gives an empty string, so SendPreSignal can read the first and second
// piece before it has checked how many there are.
std::string Piece(const std::vector<std::string>& inPieces, std::size_t inIndex)
{
    return inIndex < inPieces.size() ? inPieces[inIndex] : std::string();
}

// Returns the default when there is no manager or the preference is not found, even if the failed
// read changed the local value. The optional flag tells a stored value apart from a default that
// happens to be equal.
float GetPreferenceOr(IPresetManager* inManager, const std::string& inName, float inDefault, bool* outFound = nullptr)
{
    float value = inDefault;
    const bool found = inManager != nullptr && inManager->GetPreference(inName, value);
    if (outFound != nullptr)
        *outFound = found;
    return found ? value : inDefault;
}
} // namespace

void TutorialAction::SetRestoredStateQuery(RestoredStateQuery inQuery)
{
    RestoredQuery() = std::move(inQuery);
}

// Takes over the records, options and parameter ids gathered by Create, then registers the signals
// and slots by which the GUI reaches the tutorials. The components are not looked up here; their
// members are bound in OnAllGUILoaded.
TutorialAction::TutorialAction(const std::string& inTitle, UIBuilder* inBuilder, SShared* inShared,
                               IPresetManager* inPresetManager, const std::vector<int>& inParamIds, TutorialSet inSet,
                               std::string inNewsName, CreateOptions inOptions)
    : ISmartComponentListener(inTitle), IViewControlled(inBuilder, inParamIds, nullptr),
      mTutorials(std::move(inSet.mTutorials)),
      mExploreTitle(std::string("Explore The ") + (inOptions.mIsEffect ? "Effect" : "Instrument")), mName(inTitle),
      mNewsTutorialName(std::move(inNewsName)), mBuilder(inBuilder), mContext(inShared),
      mPresetManager(inPresetManager), mTutorialsFolder(std::move(inOptions.mTutorialsFolder)),
      mPresetsRoot(std::move(inOptions.mPresetsRoot)), mCategoriesPresent(inSet.mCategoriesPresent)
{
    RegisterSignal<void(int)>("TutoLaunched", &mTutoLaunched);
    RegisterSignal<void()>("TutoLaunchedVoid", &mTutoLaunchedVoid);
    RegisterSignal<void()>("TutoClosedVoid", &mTutoClosedVoid);
    RegisterSignal<void()>("TutoHelpLaunched", &mTutoHelpLaunched);
    // Opens the tutorial named after the current host. If it is already running, nothing happens,
    // so a repeated call does not throw the user back to the first step.
    RegisterSlot<void()>("LoadTutoHelp", [this] {
        const int index = GetTutoIdFromName(mHostName);
        if (index != -1 && index != mCurrentTutorialIndex)
        {
            CloseTuto();
            LoadTuto(index);
        }
    });
    // Closes only the host's own tutorial; another one that is running stays open.
    RegisterSlot<void()>("CloseTutoHelp", [this] {
        const int index = GetTutoIdFromName(mHostName);
        if (index != -1 && index == mCurrentTutorialIndex)
            CloseTuto();
    });
    RegisterSlot<void()>("OpenTutoList", [this] { OpenTutorialList(); });
    RegisterSlot<void()>("CloseTuto", [this] {
        if (mCurrentTutorial != nullptr)
            CloseTuto();
    });
}

TutorialAction::~TutorialAction()
{
    // Connections to the pre-signals end before the signals go.
    GetConnectionTable().clear();
}

// Gathers what the action needs before it exists: folders, the first-start preference, the
// tutorials and the parameter ids they use. The ids must be complete at construction, since
// ApplyParamSet can only set parameters the action is bound to.
std::unique_ptr<DeclarativeUI::ISmartComponentListener>
TutorialAction::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle)
{
    auto& shared = ioBuilder.GetShared();
    CreateOptions options;
    // The folder the build found its GUI file in (the builder's copy dates
    // from its construction).
    std::string resources = Vorlake::Resources::GetInstance()->GetResourcesFolder();
    if (resources.empty())
        resources = shared.mResourcesFolder;
    // The folder names below are appended directly, so a separator is added if missing: "res"
    // becomes "res/gui_xml/tutorials". An empty folder is left alone, as a lone slash would point
    // to the root of the disk.
    if (!resources.empty() && resources.back() != '/')
        resources += '/';
    options.mTutorialsFolder = resources + "gui_xml/tutorials";
    options.mPresetsRoot = GetPresetsRootFolder();
    IPresetManager* manager = shared.mPresetManager;
    const bool firstTime = DeclarativeUI::XMLUtils::GetBoolAttributeOrConstant("launch-first-time", &inNode, nullptr,
                                                                               false, shared.mDoubleConstants);
    float existing = 0.0f;
    // Written only when no value is stored yet, so the attribute decides the very first launch and
    // the stored answer decides the later ones.
    if (manager != nullptr && !manager->GetPreference("StartTutoOnLaunch", existing))
        manager->SetPreference("StartTutoOnLaunch", firstTime ? 1.0f : 0.0f, false);
    std::string news;
    TutorialSet set =
        GetTutosAndParams(ListTutorialFiles(options.mTutorialsFolder), shared, options.mPresetsRoot, news);
    std::vector<int> ids(set.mParamIds.begin(), set.mParamIds.end());
    // Several steps can set the same parameter, so duplicates are removed; std::unique only drops
    // neighbours, hence the sort first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    int own = -1;
    if (DeclarativeUI::HasParameterAttributes(&inNode, shared))
        own = DeclarativeUI::ReadParametersAttributes(&inNode, inTitle, shared).mParamId;
    // A preview has none of the GUI's parameters: the action binds the first.
    if (own == -1 && shared.mLenient)
        own = 0;
    // The action's own parameter goes in front after sorting, because UpdateViewFromModel takes
    // the entry at index 0 as its own. For example, 9, 4, 9 becomes 4, 9 and with an own id of 7
    // the list is 7, 4, 9. Without an own parameter the first entry is -1.
    ids.insert(ids.begin(), own);
    return std::make_unique<TutorialAction>(inTitle, &ioBuilder, &shared, manager, ids, std::move(set), std::move(news),
                                            std::move(options));
}

// Gives null both for an unknown name and without a context, so callers have one case to test.
SmartComponent* TutorialAction::FindComponent(const std::string& inName) const
{
    if (mContext == nullptr)
        return nullptr;
    const auto it = mContext->mComponents.find(inName);
    return it != mContext->mComponents.end() ? it->second : nullptr;
}

// Second stage of setup, for when the whole GUI exists: finds the panel's parts, connects the
// list, reads the tutorials again and offers the prompt. The order matters, since the list must be
// bound before ReloadTutos fills it. In a preview, parts may stay null, which is why later methods
// test them.
void TutorialAction::OnAllGUILoaded()
{
    // A preview builds the action without the tutorial panel around it.
    const bool lenient = mContext != nullptr && mContext->mLenient;
    // The type to look for comes from the member passed in, so a component with the right name but
    // the wrong type counts as missing. Outside a preview that ends in an exception with the given
    // message.
    const auto bind = [&](auto*& outMember, const std::string& inName, const std::string& inMessage) {
        using Target = std::remove_pointer_t<std::remove_reference_t<decltype(outMember)>>;
        outMember = dynamic_cast<Target*>(FindComponent(inName));
        if (outMember == nullptr && !lenient)
            throw CException(inMessage, kActionSource, __LINE__);
    };
    // The tutorial panel starts hidden, so the build may leave its children
    // until it is first shown: they are needed now.
    if (SmartComponent* main = FindComponent(mName + "_Main"); main != nullptr && mBuilder != nullptr)
        if (mBuilder->IsPageDeferred(main))
            mBuilder->BuildDeferredPage(main);
    bind(mFocus, mName + "_Focus", "TutoFocusComponent " + mName + "_Focus not found .");
    bind(mMain, mName + "_Main", "Tuto_ " + mName + " not found .");
    bind(mList, "Tuto_List", "Tuto_List not found .");
    bind(mTextDisplay, mName + "_TextDisplay", "TutoTextDisplay " + mName + "_TextDisplay not found.");
    bind(mTitle, mName + "_Title", "TutoTitle " + mName + "_Title not found.");
    bind(mTextViewport, "Tuto Text Viewport", "Tuto Text Viewport from tuto-gui-generated not found.");
    // Cleared first, so that a second call does not list the same animator twice.
    mAnimators.clear();
    if (mContext != nullptr)
        for (const auto& [name, action] : mContext->mActions)
            if (auto* animator = dynamic_cast<MultipleStepComponentAnimator*>(action))
                mAnimators.push_back(animator);
    // A list that already has an action or a text box keeps it.
    if (mList != nullptr && mList->GetTutorialAction() == nullptr)
        mList->SetTutorialAction(this);
    if (mList != nullptr && mList->mTextBox == nullptr && mContext != nullptr)
        mList->BindTextBox(*mContext);
    if (mContext != nullptr)
        ReloadTutos(*mContext);
    if (mFocus != nullptr)
        mFocus->WatchTopLevelComponents();
    ShowPrompt();
}

// Offers the tour in a popup, either as a welcome or as news after an update. The welcome wins if
// both apply, and a restored state suppresses the welcome but not the news.
void TutorialAction::ShowPrompt()
{
    // An empty std::function throws when called, so it is tested first; with no query set, the
    // state counts as not restored.
    const bool restored = RestoredQuery() && RestoredQuery()(mPresetManager);
    const bool welcome = GetPreferenceOr(mPresetManager, "StartTutoOnLaunch", 0.0f) > 0.0f && !restored;
    // A missing preference reads as 0, so the news is offered until 1 has been stored, provided a
    // news tutorial exists.
    const bool news =
        !mNewsTutorialName.empty() && static_cast<int>(GetPreferenceOr(mPresetManager, "StartNewsTuto", 0.0f)) != 1;
    if (!welcome && !news)
        return;
    const std::string name = "First Start MessagePopup";
    auto* popup = dynamic_cast<MessagePopup*>(FindComponent(name));
    if (popup == nullptr)
        throw std::runtime_error("Mandatory component " + name + " not found");
    popup->SetType(6);
    popup->SetTitleText(welcome ? "Welcome" : "Thank You For Updating!");
    popup->SetIconText(juce::String::charToString(static_cast<juce::juce_wchar>(0xE900)).toStdString());
    const std::string message =
        welcome ? std::string("Hello! Thank you for installing this Vorlake plugin. \n Would you like to take a "
                              "quick tour of some of its features?")
                : std::string("Hello! This update brings exciting new features and improvements to enhance your "
                              "musical adventures. \n Would you like a quick tour of the latest features? ");
    popup->SetMessageText(message);
    // Captured by value below, since the button's callback runs after this method has returned.
    const bool update = !welcome;
    popup->SetButton(
        0, "Yes",
        [this, update] {
            AnswerYes(update);
            return true;
        },
        true);
    popup->SetButton(
        1, "No", [] { return true; }, true);
    SmartComponent* ancestor = popup->GetSmartParent();
    // Without a parent the popup cannot be placed or shown, and leaving before the preferences are
    // written keeps the offer for another start.
    if (ancestor == nullptr)
        return;
    // Both flags are written when the popup is shown, not when it is answered, so dismissing it
    // also counts. The welcome marks the news as seen too, and the user does not get a second
    // prompt at the next start.
    if (mPresetManager != nullptr)
    {
        // Each value goes through the preference writer, which saves the file
        // at once (written aside, then renamed over the old one).
        mPresetManager->SetPreference("StartTutoOnLaunch", 0.0f);
        mPresetManager->SetPreference("StartNewsTuto", 1.0f);
    }
    popup->OpenComponent();
    // Placed after opening, so the centring uses the popup's size at that point. A parent 1000
    // wide and a popup 400 wide give x 300.
    popup->setTopLeftPosition((ancestor->getWidth() - popup->getWidth()) / 2,
                              (ancestor->getHeight() - popup->getHeight()) / 2);
    ancestor->repaint(popup->getBounds());
}

void TutorialAction::OpenTutorialList()
{
    // An opener that has been set replaces the search for a holder entirely.
    if (mListOpener)
    {
        mListOpener();
        return;
    }
    // The popup that holds the list, else the list's own top-level ancestor.
    SmartComponent* holder = FindComponent("Tutorial List");
    // Climbs from the list to its nearest top-level ancestor. The loop ends at once if the named
    // holder was found, and does nothing if there is no list.
    for (juce::Component* parent = mList; holder == nullptr && parent != nullptr; parent = parent->getParentComponent())
        if (auto* topLevel = dynamic_cast<DeclarativeUI::ATopLevelComponent*>(parent))
            holder = topLevel;
    if (holder != nullptr)
        holder->OpenComponent();
}

// Handles "Yes" in the prompt: the tutorial list is asked for in both cases, and after an update
// the news tutorial starts as well.
void TutorialAction::AnswerYes(bool inUpdate)
{
    // The preset toolbar's "TutoClicked" opens the list (the GUI file connects
    // it); a GUI without that toolbar has no list to open from the prompt.
    if (auto* toolbar = dynamic_cast<BrowserToolbarPreset*>(FindComponent("ToolbarPreset")))
    {
        RegistryEntry entry;
        if (toolbar->GetSignal("TutoClicked", entry))
            if (auto** signal = boost::any_cast<DeclarativeUI::SignalOf<void()>*>(&entry.mValue))
                (**signal)();
    }
    if (!inUpdate)
        return;
    const int index = GetTutoIdFromName(mNewsTutorialName);
    // If the news tutorial is already running it is left at its current step.
    if (index != -1 && index != mCurrentTutorialIndex)
    {
        CloseTuto();
        LoadTuto(index);
    }
}

// Reads all tutorials from disk again and refreshes the list. Pointers into mTutorials become
// invalid here, so mCurrentTutorial is dropped first and set again from its index.
void TutorialAction::ReloadTutos(SShared& ioShared)
{
    mTutorials.clear();
    // The steps of a running tutorial are copies, but its record goes.
    mCurrentTutorial = nullptr;
    TutorialSet set = GetTutosAndParams(ListTutorialFiles(mTutorialsFolder), ioShared, mPresetsRoot, mNewsTutorialName);
    mTutorials = std::move(set.mTutorials);
    mCategoriesPresent = set.mCategoriesPresent;
    // The index is -1 when no tutorial runs, and the new list may be shorter, so both ends are
    // checked. The record is found again by position, not by name.
    if (mCurrentTutorialIndex >= 0 && mCurrentTutorialIndex < static_cast<int>(mTutorials.size()))
        mCurrentTutorial = &mTutorials[static_cast<std::size_t>(mCurrentTutorialIndex)];
    if (mList == nullptr)
        return;
    for (const auto& [category, names] : GetCategories())
        mList->SetCategory(category, names);
    // Laid out once, after all categories have been set.
    mList->LayoutList();
}

// Refreshes a single tutorial from its file without moving it in the list, so indexes and the
// pointer to the current record stay valid. Each failure returns before the held record is
// touched, which keeps the last version that could be read.
bool TutorialAction::RereadTutorial(const std::string& inName, SShared& ioShared)
{
    auto held = std::find_if(mTutorials.begin(), mTutorials.end(),
                             [&](const Tutorial& inTutorial) { return inTutorial.mName == inName; });
    if (held == mTutorials.end())
        return false;
    std::string text = ReadFileToString(held->mPath);
    if (text.empty())
        return false;
    TutorialSet set;
    // The reader gets copies of the category and the news name, so whatever it does with them
    // leaves this action's own values alone.
    std::string category = held->mCategory;
    std::string newsName = mNewsTutorialName;
    if (!ReadTutorialText({held->mName, held->mPath}, std::move(text), ioShared, mPresetsRoot, category, newsName,
                          set) ||
        set.mTutorials.empty())
        return false;
    Tutorial& read = set.mTutorials.front();
    // Name, path and category stay as they were. A running tutorial keeps its copied steps until
    // it is loaded again, but CloseTuto reads the closing step from this record and so uses the
    // new one.
    held->mPreset = std::move(read.mPreset);
    held->mSteps = std::move(read.mSteps);
    held->mClosingStep = std::move(read.mClosingStep);
    return true;
}

// Finds a tutorial by its exact name, the first one if a name occurs twice. A miss is logged and
// gives -1, which callers must rule out before using the result as an index.
int TutorialAction::GetTutoIdFromName(const std::string& inName) const
{
    for (std::size_t i = 0; i < mTutorials.size(); ++i)
        if (mTutorials[i].mName == inName)
            return static_cast<int>(i);
    CLog::Write("gui", kLogError, "Tutorials - [GetTutoIdFromName] Couldn't load Tutorial ", inName);
    return -1;
}

std::vector<std::string> TutorialAction::GetTutoNames() const
{
    std::vector<std::string> names;
    for (const Tutorial& tutorial : mTutorials)
        names.push_back(tutorial.mName);
    return names;
}

// Groups the names by category, keeping categories in the order they first appear and names in
// list order. Tutorials t1, t2, t3 in categories A, B, A give A with t1 and t3, then B with t2. A
// map would sort the categories instead.
std::vector<std::pair<std::string, std::vector<std::string>>> TutorialAction::GetCategories() const
{
    std::vector<std::pair<std::string, std::vector<std::string>>> categories;
    for (const Tutorial& tutorial : mTutorials)
    {
        auto it = std::find_if(categories.begin(), categories.end(),
                               [&](const auto& inEntry) { return inEntry.first == tutorial.mCategory; });
        if (it == categories.end())
        {
            categories.push_back({tutorial.mCategory, {}});
            it = std::prev(categories.end());
        }
        it->second.push_back(tutorial.mName);
    }
    return categories;
}

// Follows the action's own parameter, whose discrete value names the host. Changes of the other
// bound parameters, which are there for the tutorials to set, are ignored.
void TutorialAction::UpdateViewFromModel(int inParamId)
{
    if (GetEntries().empty() || inParamId != GetParamIdFromIdx(0) || inParamId == -1)
        return;
    DeclarativeUI::IBoundParameterController& controller = GetParameterController(inParamId);
    const std::vector<std::string> items = controller.GetDiscreteValueNames();
    const int index = controller.GetDiscreteIndex();
    // An index outside the item list leaves the previous host name in place.
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    mHostName = items[static_cast<std::size_t>(index)];
    // An item that merely contains one of these names, with a version after it for example, is cut
    // down to the bare name, because tutorials are looked up by exact match.
    for (const char* host : {"Ableton Live", "Cakewalk", "Steinberg Cubase"})
        if (mHostName.find(host) != std::string::npos)
        {
            mHostName = host;
            break;
        }
    if (mList == nullptr)
        return;
    // The host name bears only on the routing help, so just that category is set again before the
    // layout.
    for (const auto& [category, names] : GetCategories())
        if (category == kRoutingHelpCategory)
            mList->SetCategory(category, names);
    mList->LayoutList();
}

// Starts a tutorial known by name, and tells the user in a popup if there is none with that name.
// A GUI without that popup is an error in its own right and throws.
void TutorialAction::RequestLaunchByName(const std::string& inName)
{
    const int index = GetTutoIdFromName(inName);
    if (index != -1)
    {
        RequestLaunch(index);
        return;
    }
    auto* popup = dynamic_cast<MessagePopup*>(FindComponent("MessagePopup"));
    if (popup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    popup->SetType(MessagePopup::kErrorType);
    popup->SetClicksOutsideClose(false);
    popup->SetMessageText("Error while loading Tutorial: " + inName);
    popup->SetButton(
        0, "Ok",
        [this] {
            if (auto* library = dynamic_cast<ButtonBase*>(FindComponent("Toolbar_Preset_Lib")))
                library->SetToggleState(false);
            return true;
        },
        true);
    popup->OpenComponent();
}

// Starts a tutorial at once if the preset has no unsaved changes, or asks first, because the
// tutorial may load another preset over them. Without a preset manager there is nothing to lose
// and no question is asked.
void TutorialAction::RequestLaunch(int inIndex)
{
    if (mPresetManager == nullptr || !mPresetManager->IsModified())
    {
        CloseTuto();
        LoadTuto(inIndex);
        return;
    }
    auto* popup = dynamic_cast<MessagePopup*>(FindComponent("MessagePopup"));
    if (popup == nullptr)
        throw std::runtime_error("Mandatory component MessagePopup not found");
    popup->SetType(5);
    popup->SetClicksOutsideClose(false);
    popup->SetMessageText("Launching tutorial will override your current preset. Make sure you have saved your "
                          "modifications before continuing.");
    popup->SetButton(
        0, "Ok",
        [this, inIndex] {
            if (auto* library = dynamic_cast<ButtonBase*>(FindComponent("Toolbar_Preset_Lib")))
                library->SetToggleState(false);
            CloseTuto();
            LoadTuto(inIndex);
            return true;
        },
        true);
    popup->SetButton(
        1, "Cancel", [] { return true; }, true);
    popup->OpenComponent();
}

// Loads a preset through the loader set on this action if there is one, otherwise through the
// preset browser. Failure comes back as false, and LoadTuto and ExecuteAction stop on it.
bool TutorialAction::LoadPreset(const std::string& inPath)
{
    if (mPresetLoader)
        return mPresetLoader(mPresetManager, inPath);
    // A click must never end in an exception: the error is logged and the
    // load reported as failed.
    try
    {
        if (mPresetManager == nullptr)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return mPresetManager->GetPresetBrowserController().LoadPresetFromPath(false, 0, inPath, 3);
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "Tutorials - ", inError.what());
        return false;
    }
}

// Makes a tutorial current and shows its first step. The launch signals go out before the preset
// is loaded, so listeners hear of the launch even if the preset then fails. It does not close a
// running tutorial itself; callers in this class call CloseTuto first.
bool TutorialAction::LoadTuto(int inIndex)
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mTutorials.size()))
        return false;
    mTutoLaunched(1);
    mTutoLaunchedVoid();
    // A step's actions move animated widgets at once: the overlay then frames them where they come to rest.
    for (MultipleStepComponentAnimator* animator : mAnimators)
        animator->SetImmediate(true);
    mCurrentTutorial = &mTutorials[static_cast<std::size_t>(inIndex)];
    mCurrentTutorialIndex = inIndex;
    // Steps are copied so that reloading the records during a tutorial cannot pull them away;
    // mCurrentStep points into this copy.
    mSteps = mCurrentTutorial->mSteps;
    // The old pointer went stale with the assignment above. Null also tells ChangeStep to begin at
    // step 0 rather than to advance from the current one.
    mCurrentStep = nullptr;
    mCurrentStepIndex = 0;
    // An unknown host gives -1, which cannot equal the index checked at the top, so the help
    // signal is sent only for the host's own tutorial.
    if (GetTutoIdFromName(mHostName) == inIndex)
        mTutoHelpLaunched();
    if (!mCurrentTutorial->mPreset.empty() && !LoadPreset(mCurrentTutorial->mPreset))
    {
        CLog::Write("gui", kLogError, "Tutorials - [LoadTuto] Couldn't load preset ", mCurrentTutorial->mPreset);
        return false;
    }
    if (mMain != nullptr && mFocus != nullptr && mList != nullptr && mTitle != nullptr)
    {
        mFocus->setVisible(true);
        mFocus->setWantsKeyboardFocus(true);
        mMain->setVisible(true);
        mTitle->SetText(GetDisplayTitle(*mCurrentTutorial));
        mTitle->repaint();
    }
    return ChangeStep(1);
}

// Moves one step forward for a direction of 1 and one back for any other value, then shows that
// step. Passing either end closes the tutorial. Without the overlay, panel, list or text viewport
// it returns false before changing anything.
bool TutorialAction::ChangeStep(int inDirection)
{
    if (mFocus == nullptr || mMain == nullptr || mList == nullptr || mTextViewport == nullptr)
        return false;
    // A long text may have been scrolled down in the previous step, so the new one starts at the
    // top.
    mTextViewport->GetViewport().setViewPosition(0, 0);
    // Popups left open by the previous step are closed before the new step's actions, which may
    // open their own.
    for (juce::Component* component : mFocus->GetTopLevelComponents())
        if (component->isVisible())
            if (auto* smart = dynamic_cast<SmartComponent*>(component))
                smart->CloseComponent();
    if (mSteps.empty())
        return CloseTuto();
    std::uint64_t index = 0;
    // The index is unsigned, so going back from step 0 wraps to a huge number. The range test
    // below then catches both ends: with 3 steps, 3 and the wrapped value each close the tutorial.
    if (mCurrentStep != nullptr)
        index = inDirection == 1 ? mCurrentStepIndex + 1 : mCurrentStepIndex - 1;
    mCurrentStepIndex = index;
    if (index >= mSteps.size())
        return CloseTuto();
    mCurrentStep = &mSteps[static_cast<std::size_t>(index)];
    // With 3 steps, index 2 is the last one: the button reads "Close" and the counter further down
    // shows "3/3". Going back restores the list's own label.
    const bool last = index + 1 == mSteps.size();
    if (mList->mNextButton != nullptr)
        mList->mNextButton->SetText(last ? std::string("Close") : mList->mNextLabel);
    // The actions run before the overlay is set up, because they can move or show the very
    // components it is about to frame.
    if (!ExecuteAction(mCurrentStep))
        return false;
    const TutoScreen& screen = mCurrentStep->mScreen;
    mFocus->ShowStep(screen.mZones, screen.mTooltips);
    std::set<juce::Component*> components;
    // Names are separated by semicolons. Those without a component are skipped, and the set holds
    // a component named twice only once.
    for (const std::string& name : SplitDroppingEmpty(screen.mComponents, ';'))
        if (SmartComponent* component = FindComponent(name))
            components.insert(component);
    mFocus->SetFocusedComponents(components);
    // The panel avoids the focused areas, so it can be placed only after the overlay has received
    // them.
    PlacePanel();
    if (mList->mNextButton != nullptr)
        mList->mNextButton->setVisible(screen.mCondition == kConditionNext);
    if (mList->mPrevButton != nullptr)
        mList->mPrevButton->setVisible(index != 0);
    // The box stays hidden while its texts are replaced and laid out, and is shown again once they
    // are complete.
    if (mList->mTextBox != nullptr)
        mList->mTextBox->setVisible(false);
    if (mTextDisplay != nullptr)
    {
        mTextDisplay->SetItems(screen.mTexts);
        mTextDisplay->LayoutItems();
    }
    if (mList->mTextBox != nullptr)
        mList->mTextBox->setVisible(true);
    if (mList->mStepsLabel != nullptr)
        mList->mStepsLabel->SetText(std::to_string(index + 1) + "/" + std::to_string(mSteps.size()));
    return true;
}

// Puts the panel where it does not cover what the step points at. It tries the home position and
// its mirror images, and stays at home if all of them overlap the focus.
void TutorialAction::PlacePanel()
{
    juce::Component* parent = mMain != nullptr ? mMain->getParentComponent() : nullptr;
    if (parent == nullptr || mFocus == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= 0)
        return;
    const float width = static_cast<float>(parent->getWidth());
    const float height = static_cast<float>(parent->getHeight());
    // The home position is taken once, from the first placement, as fractions of the parent's
    // size. Later calls move the panel, so its bounds no longer tell where home is, and fractions
    // stay right when the parent is resized.
    if (mPanelHome.isEmpty())
    {
        const juce::Rectangle<float> bounds = mMain->getBounds().toFloat();
        mPanelHome = {bounds.getX() / width, bounds.getY() / height, bounds.getWidth() / width,
                      bounds.getHeight() / height};
    }
    const juce::Rectangle<int> home =
        juce::Rectangle<float>(mPanelHome.getX() * width, mPanelHome.getY() * height, mPanelHome.getWidth() * width,
                               mPanelHome.getHeight() * height)
            .toNearestInt();
    // Mirrors home so that its margin to the far side becomes the margin to the near one. In a
    // 1000 x 600 parent, a 250 x 150 panel at (700, 400) gives left 50 and up 50.
    const int left = parent->getWidth() - home.getRight();
    const int up = parent->getHeight() - home.getBottom();
    const juce::RectangleList<int>& focused = mFocus->GetFocusAreas();
    juce::Rectangle<int> chosen = home;
    // The order is the preference: home, mirrored sideways, mirrored up or down, then both. With
    // the numbers above that is (700, 400), (50, 400), (700, 50) and (50, 50).
    for (const juce::Point<int> at : {home.getPosition(), juce::Point<int>(left, home.getY()),
                                      juce::Point<int>(home.getX(), up), juce::Point<int>(left, up)})
    {
        const juce::Rectangle<int> candidate = home.withPosition(at);
        // The focus areas are in the overlay's coordinates, so the candidate is converted from the
        // parent's before the two are compared.
        if (!focused.intersects(mFocus->getLocalArea(parent, candidate)))
        {
            chosen = candidate;
            break;
        }
    }
    mMain->setBounds(chosen);
}

// Applies a step in a fixed order: preset, parameters, signals. The preset must come first, or
// loading it could overwrite the parameters the step sets. The first failure stops the rest, and
// what was already applied stays.
bool TutorialAction::ExecuteAction(const TutoStep* inStep)
{
    if (inStep == nullptr)
    {
        CLog::Write("gui", kLogError, "Tutorials - [ExecuteAction] Action is null ");
        return false;
    }
    if (!inStep->mPreset.empty() && !LoadPreset(inStep->mPreset))
    {
        CLog::Write("gui", kLogError, "Tutorials - [ExecuteAction] Couldn't load preset ", inStep->mPreset);
        return false;
    }
    for (const TutoParamSet& set : inStep->mParamSets)
        if (!ApplyParamSet(set))
            return false;
    for (const TutoSignal& signal : inStep->mSignals)
        if (!SendPreSignal(signal))
            return false;
    return true;
}

// Sets one parameter, converting the value first if it is given in the parameter's own units. The
// try block spans the whole function, so an exception becomes a logged failure of the step.
bool TutorialAction::ApplyParamSet(const TutoParamSet& inSet)
try
{
    const TutoParamSet& set = inSet;
    {
        const int id = static_cast<int>(set.mParamId);
        float value = set.mValue;
        // An unmapped value is passed on as it is and must already be normalised.
        if (set.mMapped)
        {
            DeclarativeUI::IBoundParameterController& controller = GetParameterController(id);
            const int count = controller.GetDiscreteValueCount();
            // For a discrete parameter the value is an item number, cut to a whole one: 2.9
            // selects item 2. Otherwise the parameter's mapping converts it, and without a mapping
            // the value stays unchanged.
            if (count > 0)
                value = NormalisedOfItem(std::trunc(set.mValue), count);
            else if (const auto* mapping = controller.GetMapping())
                value = mapping->ToNormalized(set.mValue);
        }
        SetParamNormalizedValue(id, value, false);
    }
    return true;
}
catch (const std::exception& inError)
{
    // A parameter the action was not bound to (a tutorial edited since the
    // editor was built): the step stops there, the editor goes on.
    CLog::Write("gui", kLogError, "Tutorials - [ExecuteAction] ", inError.what());
    return false;
}

// Ends the tutorial and puts the GUI back. With no current record it skips the closing step but
// still sends the signals and resets the state, so LoadTuto's callers can use it as a plain reset.
bool TutorialAction::CloseTuto()
{
    // If the closing step fails, the method stops before any state changes, so the overlay and
    // panel stay visible.
    if (mCurrentTutorial != nullptr && !ExecuteAction(&mCurrentTutorial->mClosingStep))
    {
        CLog::Write("gui", kLogError, "Tutorials - [CloseTuto] Couldn't close tutorial");
        return false;
    }
    mTutoLaunched(0);
    mTutoClosedVoid();
    // Animation comes back only after the closing step, whose moves therefore still happen at
    // once.
    for (MultipleStepComponentAnimator* animator : mAnimators)
        animator->SetImmediate(false);
    // Reset before the steps are cleared, since it points into them.
    mCurrentStep = nullptr;
    mSteps.clear();
    if (mMain != nullptr && mFocus != nullptr)
    {
        mFocus->setVisible(false);
        mMain->setVisible(false);
        mFocus->setWantsKeyboardFocus(false);
    }
    // With -1 stored, the same tutorial can be opened again through the help slot, and a reload
    // does not pick a current record.
    mCurrentTutorialIndex = -1;
    return true;
}

// -- Signals to slots ------------------------------------------------------------------------------

namespace
{
// Carries a function signature as a type without needing an object of it, so a visitor can read it
// back from the argument it receives.
template <class Sig>
struct SignatureTag
{
    using type = Sig;
};

// The pre-signal types by name, in the order they are tried.
template <class Visitor>
bool ForPreSignalType(const std::string& inType, Visitor&& inVisitor)
{
    // Each name here must match the one SendPreSignal passes to Deliver for the same signature; a
    // name not listed ends in false and no signal is made.
    if (inType == "void")
        return inVisitor(SignatureTag<void()>{});
    if (inType == "int")
        return inVisitor(SignatureTag<void(int)>{});
    if (inType == "int_int")
        return inVisitor(SignatureTag<void(int, int)>{});
    if (inType == "int_float")
        return inVisitor(SignatureTag<void(int, float)>{});
    if (inType == "string")
        return inVisitor(SignatureTag<void(const std::string&)>{});
    if (inType == "string_string")
        return inVisitor(SignatureTag<void(const std::string&, const std::string&)>{});
    if (inType == "string_int")
        return inVisitor(SignatureTag<void(const std::string&, int)>{});
    if (inType == "string_int_int")
        return inVisitor(SignatureTag<void(const std::string&, int, int)>{});
    if (inType == "double")
        return inVisitor(SignatureTag<void(double)>{});
    if (inType == "double_double")
        return inVisitor(SignatureTag<void(double, double)>{});
    if (inType == "double_int")
        return inVisitor(SignatureTag<void(double, int)>{});
    return false;
}
} // namespace

// Creates a pre-signal from its name alone: what follows the prefix selects the signature, so the
// prefix plus "int_float" becomes a signal taking an int and a float. Names with another prefix or
// an unknown type are refused.
bool TutorialAction::RegisterSignalImpl(const std::string& inName)
{
    const std::string_view prefix = kPreSignalPrefix;
    if (inName.compare(0, prefix.size(), prefix) != 0)
        return false;
    // The visitor is compiled once for each signature, so its body must be valid for all of them.
    return ForPreSignalType(inName.substr(prefix.size()), [&](auto inTag) {
        using Sig = typename decltype(inTag)::type;
        auto signal = std::make_shared<DeclarativeUI::SignalOf<Sig>>();
        RegisterSignal<Sig>(inName, signal.get());
        // The registry has only a plain pointer, so the signal must be kept alive here. Storing it
        // as shared_ptr<void> lets signals of different types share one list while each is still
        // destroyed as its real type.
        mPreSignals.emplace_back(inName, std::static_pointer_cast<void>(signal));
        return true;
    });
}

// Sends one signal to one slot: connect, emit, disconnect. The signature given by the caller must
// agree with the type name, because the signal is found by name and cast to that signature.
template <class Sig, class... Args>
bool TutorialAction::Deliver(DeclarativeUI::Slots& ioSlots, const std::string& inType, const TutoSignal& inSignal,
                             Args&&... inArgs)
{
    const std::string name = std::string(kPreSignalPrefix) + inType;
    DeclarativeUI::SignalConnector connector(this, &ioSlots);
    // A failed connection is logged with its destination and ends the step's remaining actions
    // through the false result.
    if (!connector.Connect(name, inSignal.mSlot))
    {
        CLog::Write("gui", kLogError, "Tutorials - [SendPreSignal] Couldn't connect signal ", name);
        if (inType == "void")
            CLog::Write("gui", kLogError, "Tutorials - [SendPreSignal] Couldn't send signal to : ", inSignal.mDest);
        else
            CLog::Write("gui", kLogError, "Tutorials - [SendPreSignal] Couldn't send signal to", inSignal.mDest);
        return false;
    }
    RegistryEntry entry;
    if (GetSignal(name, entry))
        if (auto** signal = boost::any_cast<DeclarativeUI::SignalOf<Sig>*>(&entry.mValue))
            (**signal)(std::forward<Args>(inArgs)...);
    // The pre-signal is shared by all slots of this signature, so a connection left in place would
    // make the next delivery reach this slot as well.
    connector.Disconnect(name, inSignal.mSlot);
    return true;
}

// Resolves the destination and slot named in the tutorial, then uses the slot's registered
// signature to decide how the text value is read. Errors in the file, such as an unknown
// destination or too few values, end as a log entry and false, not as an exception in the GUI.
bool TutorialAction::SendPreSignal(const TutoSignal& inSignal)
{
    try
    {
        if (mContext == nullptr)
            throw std::runtime_error("'" + inSignal.mDest + "' not found in components and actions.");
        DeclarativeUI::Slots& slots = mContext->GetSlotsByName(inSignal.mDest);
        // Values for several arguments are separated by a bar: "12|0.5" gives "12" and "0.5" for a
        // slot that takes an int and a float.
        const std::vector<std::string> pieces = SplitDroppingEmpty(inSignal.mValue, '|');
        RegistryEntry slot;
        if (!slots.GetSlot(inSignal.mSlot, slot))
        {
            CLog::Write("gui", kLogError, "Tutorials - [SendPreSignal] slot doesn't exist : ", inSignal.mSlot);
            return false;
        }
        // Used on the left of && below, so a wrong number of values is reported before anything is
        // converted or sent.
        const auto exactly = [&](std::size_t inCount) {
            if (pieces.size() == inCount)
                return true;
            CLog::Write("gui", kLogError, "Tutorials - [SendPreSignal] Couldn't send signal to", inSignal.mDest);
            return false;
        };
        const std::string first = Piece(pieces, 0);
        const std::string second = Piece(pieces, 1);
        using DeclarativeUI::SignatureIndex;
        switch (slot.mSignature)
        {
            case DeclarativeUI::e_void_void:
                return Deliver<void()>(slots, "void", inSignal);
            case DeclarativeUI::e_void_int:
                // Slots with one number read only the first piece; any further ones are ignored.
                return Deliver<void(int)>(slots, "int", inSignal, ParseIntLikeStoi(first));
            case DeclarativeUI::e_void_int_int:
                return exactly(2) && Deliver<void(int, int)>(slots, "int_int", inSignal, ParseIntLikeStoi(first),
                                                             ParseIntLikeStoi(second));
            case DeclarativeUI::e_void_int_float:
                return exactly(2) && Deliver<void(int, float)>(slots, "int_float", inSignal, ParseIntLikeStoi(first),
                                                               ParseFloatLikeStof(second));
            case DeclarativeUI::e_void_string:
                // A single string gets the whole value, so a bar in the text reaches the slot
                // unchanged.
                return Deliver<void(const std::string&)>(slots, "string", inSignal, inSignal.mValue);
            case DeclarativeUI::e_void_string_string:
                return exactly(2) && Deliver<void(const std::string&, const std::string&)>(slots, "string_string",
                                                                                           inSignal, first, second);
            case DeclarativeUI::e_void_string_int:
                return exactly(2) && Deliver<void(const std::string&, int)>(slots, "string_int", inSignal, first,
                                                                            ParseIntLikeStoi(second));
            case DeclarativeUI::e_void_string_int_int:
                return exactly(3) && Deliver<void(const std::string&, int, int)>(slots, "string_int_int", inSignal,
                                                                                 first, ParseIntLikeStoi(second),
                                                                                 ParseIntLikeStoi(Piece(pieces, 2)));
            case DeclarativeUI::e_void_double:
                return Deliver<void(double)>(slots, "double", inSignal, ParseDoubleLikeStod(first));
            case DeclarativeUI::e_void_double_double:
                return exactly(2) &&
                       Deliver<void(double, double)>(slots, "double_double", inSignal, ParseDoubleLikeStod(first),
                                                     ParseDoubleLikeStod(second));
            case DeclarativeUI::e_void_double_int:
                return exactly(2) && Deliver<void(double, int)>(slots, "double_int", inSignal,
                                                                ParseDoubleLikeStod(first), ParseIntLikeStoi(second));
            default:
                // A slot of another signature gets nothing, but the result is still true, so the
                // step carries on.
                return true;
        }
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "Tutorials - [SendPreSignal] Slot destination doesn't exist ", inError.what());
        return false;
    }
}

// -- Factory entries -------------------------------------------------------------------------------

void RegisterTutorialWidgets()
{
    static std::once_flag once;
    // Makes repeated calls harmless, for example when several editors are opened in one process.
    std::call_once(once, [] {
        UIBuilder::RegisterWidgetCreator("tuto_focus_component", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inTitle, bool& /*ioChildren*/) {
            return TutoFocusComponent::Create(ioBuilder, inNode, inTitle);
        });
        UIBuilder::RegisterWidgetCreator(
            "tuto-list", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& ioChildren) {
                // Setting this flag to false is the creator's answer about child nodes; the list
                // and the text display do so, while the focus component leaves it as it came.
                ioChildren = false;
                return TutoListComponent::Create(ioBuilder, inNode, inTitle);
            });
        UIBuilder::RegisterWidgetCreator("tuto_text_display", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inTitle, bool& ioChildren) {
            ioChildren = false;
            return TutoTextDisplay::Create(ioBuilder, inNode, inTitle);
        });
        UIBuilder::RegisterActionCreator("tuto_action", &TutorialAction::Create);
    });
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials
