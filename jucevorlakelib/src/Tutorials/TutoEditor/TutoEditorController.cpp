/*
 * Keeps an open tutorial as an XML document plus a list of steps that point into its nodes, and
 * keeps the zone picker, the component highlights and the observers in line with the current step.
 * The picker holds the zones being drawn, so they are copied into the step before another becomes
 * current. Clicks on components edit the step's lists or signals according to the edit mode.
 * RefreshStepComponents rebuilds the picks from the step, and RefreshHighlights shows them.
 * SaveTutorial resolves the zone parents, lets the steps write their elements and then prints the
 * document.
 */
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetSpelling.h"
#include "Preset/TextSpelling.h"
#include "widgets/Button.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <sstream>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;
namespace bfs = boost::filesystem;

namespace
{
// Erases every occurrence, so a name listed twice does not survive being deselected.
void EraseName(std::vector<std::string>& ioList, const std::string& inName)
{
    ioList.erase(std::remove(ioList.begin(), ioList.end(), inName), ioList.end());
}

bool Contains(const std::vector<std::string>& inList, const std::string& inName)
{
    return std::find(inList.begin(), inList.end(), inName) != inList.end();
}

// The component must not be null; callers test it first.
std::string NameOf(const SmartComponent* inComponent)
{
    return inComponent->getName().toStdString();
}

// Two files that exist are compared by identity, so different spellings or links to one file
// match. Otherwise the paths are compared as cleaned-up text, where "a/./b" equals "a/b". A file
// system error counts as not the same.
bool SamePath(const std::string& inA, const std::string& inB)
{
    boost::system::error_code error;
    if (bfs::exists(inA, error) && bfs::exists(inB, error))
        return bfs::equivalent(inA, inB, error);
    return bfs::path(inA).lexically_normal() == bfs::path(inB).lexically_normal();
}
} // namespace

// Members are initialised in the order of their declaration, so mSteps has to be declared before
// mCurrentStep for end() to be taken from a constructed list.
TutoEditorController::TutoEditorController(PresetBrowserController* inPresetBrowser, TutorialAction* inTutoAction,
                                           TutoZoneSelection* inZonePicker, SShared* inRegistry, bool inBuilderMode,
                                           std::string inPresetsRoot)
    : ITutorialEditorListener("Tuto Editor Listener"), mPresetBrowser(inPresetBrowser),
      mDocument(std::make_unique<XmlRapidDocument>()), mTutoAction(inTutoAction), mZonePicker(inZonePicker),
      mCurrentStep(mSteps.end()), mPresetsRoot(std::move(inPresetsRoot)), mRegistry(inRegistry),
      mBuilderMode(inBuilderMode)
{
    OpenSpellChecker();
    if (mPresetsRoot.empty())
        mPresetsRoot = GetPresetsRootFolder();
    // Written with "/": the folder is made and the preset files are found on
    // this system's paths, where a backslash is part of a name, so a
    // "\\KYV V\\Tutorials" folder would be one oddly named folder beside the
    // presets root and no tutorial's preset would load. Read back with either
    // separator.
    mTutoPresetSubfolder = std::string("/") + kProductTitle + "/" + "Tutorials";
    mTutoPresetFolder = mPresetsRoot + mTutoPresetSubfolder;
}

TutoEditorController::~TutoEditorController()
{
    // Loops over a copy because Highlight erases from mHighlighted, which would invalidate an
    // iterator into the set itself.
    for (SmartComponent* component : std::set<SmartComponent*>(mHighlighted))
        Highlight(component, false);
    mSwitchSlots.clear();
    mSpellChecker.reset();
    if (mZonePicker != nullptr)
        mZonePicker->setVisible(false);
}

// The old checker goes first and the new one is stored last, so any failure leaves none, and
// CheckSpell then does nothing. The affix and dictionary files are required, while the product's
// word list is optional.
bool TutoEditorController::OpenSpellChecker(const std::string& inResourcesFolder)
{
    mSpellChecker.reset();
    const auto locate = [&](const char* inName) -> std::optional<std::string> {
        if (inResourcesFolder.empty())
            return Resources::GetInstance()->FindFile(inName);
        const bfs::path path = bfs::path(inResourcesFolder) / inName;
        boost::system::error_code error;
        if (bfs::is_regular_file(path, error))
            return path.string();
        return std::nullopt;
    };
    const std::optional<std::string> affix = locate(kAffixFile);
    const std::optional<std::string> dictionary = locate(kDictionaryFile);
    if (!affix || !dictionary)
        return false;
    std::unique_ptr<HunspellSpellingDictionary> checker = HunspellSpellingDictionary::Load(*affix, *dictionary);
    if (!checker)
        return false;
    if (const std::optional<std::string> words = locate(kProductWordsFile))
        checker->AddWordsFromFile(*words);
    mSpellChecker = std::move(checker);
    return true;
}

// -- Loading and steps ----------------------------------------------------------------------------

void TutoEditorController::LoadTutoFromName(const std::string& inName)
{
    if (mTutoAction == nullptr)
    {
        CLog::Write("gui", kLogError, "[LoadTutoFromName] mTutoAction is null");
        return;
    }
    const std::vector<Tutorial>& tutorials = mTutoAction->GetTutorials();
    if (tutorials.empty())
    {
        CLog::Write("gui", kLogError, "[LoadTutoFromName] No tutorial to load for ", inName);
        return;
    }
    const int id = mTutoAction->GetTutoIdFromName(inName);
    // Only the low byte is kept: id 3 gives 3, while -1 gives 255. An index past the end of the
    // list makes the call below load the first tutorial instead.
    const auto index = static_cast<std::uint8_t>(id & 0xFF);
    // The runtime's id is the tutorial's index, also when its file is gone
    // and the load below stops before finding it by its path.
    mTutorialIndex = index;
    LoadTutoFromPath(index < tutorials.size() ? tutorials[index].mPath : tutorials.front().mPath);
}

void TutoEditorController::ResetDocument()
{
    // Steps hold pointers to nodes the document owns, so the step list must be emptied before this
    // runs. The text goes together with the document, because rapidxml parses in place and its
    // nodes can point into that text.
    mDocument = std::make_unique<XmlRapidDocument>();
    mFileText.clear();
    mRoot = nullptr;
}

void TutoEditorController::LoadTutoFromPath(const std::string& inPath)
{
    mCurrentPath = inPath;
    boost::system::error_code error;
    if (!bfs::is_regular_file(inPath, error))
        return;
    // The steps go before the document whose nodes they point to. Clearing the list invalidates
    // mCurrentStep, so it is set to the new end at once.
    mSteps.clear();
    mCurrentStep = mSteps.end();
    ResetDocument();
    try
    {
        mRoot = LoadXmlRootNode(inPath, *mDocument, mFileText);
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "[LoadTutoFromPath] Failed to load tutorial", inPath, " : ", inError.what());
        mRoot = nullptr;
    }
    // A parse error and a missing root both arrive here, the first through the null set in the
    // handler above.
    if (mRoot == nullptr)
    {
        // Not a tutorial: nothing of it can be edited or saved over.
        CLog::Write("gui", kLogError, "[LoadTutoFromPath] No rootnode in ", inPath);
        ResetDocument();
        mLoaded = false;
        mTutorialIndex = kNotInList;
        // The refresh runs on failure too, so that the picks and frames of the tutorial shown
        // before do not stay on screen.
        RefreshStepComponents();
        NotifyObservers();
        return;
    }
    mTutorialIndex = kNotInList;
    if (mTutoAction != nullptr)
    {
        const std::vector<Tutorial>& tutorials = mTutoAction->GetTutorials();
        // The bound keeps a real index from ever equalling kNotInList, the value that marks a
        // tutorial outside the list.
        for (std::size_t i = 0; i < tutorials.size() && i < kNotInList; ++i)
            if (SamePath(tutorials[i].mPath, inPath))
            {
                mTutorialIndex = static_cast<std::uint8_t>(i);
                break;
            }
    }
    // The id counts elements, not successful reads: if the second of three screens throws, the
    // steps get ids 0 and 2 and the next new one gets 3. The unread screen stays in the document,
    // so a save still writes it.
    int id = 0;
    for (XmlNode* screen = mRoot->first_node("screen"); screen != nullptr;
         screen = screen->next_sibling("screen"), ++id)
    {
        try
        {
            mSteps.emplace_back(id, screen, mZonePicker);
        }
        catch (const std::exception& inError)
        {
            CLog::Write("gui", kLogError, "[LoadTutoFromPath] Failed to load tutorial", inPath, " : ", inError.what());
        }
    }
    mNextStepId = id;
    mLoaded = true;
    mCurrentStep = mSteps.begin();
    // A tutorial without steps leaves the picker's zones as they are.
    if (!mSteps.empty())
        LoadCurrentZonesIntoPicker();
    RefreshStepComponents();
    NotifyObservers();
}

TutoEditorController::StepList::iterator TutoEditorController::FindStep(int inId)
{
    return std::find_if(mSteps.begin(), mSteps.end(),
                        [inId](const StepController& inStep) { return inStep.GetId() == inId; });
}

// Counts from 1, so the second step gives 2, and 0 means there is no current step.
int TutoEditorController::GetCurrentStepPosition() const
{
    int position = 1;
    for (auto it = mSteps.begin(); it != mSteps.end(); ++it, ++position)
        if (it == StepList::const_iterator(mCurrentStep))
            return position;
    return 0;
}

void TutoEditorController::LoadCurrentZonesIntoPicker()
{
    if (mZonePicker == nullptr)
        return;
    // Without a current step the picker is given an empty list, which clears the zones it held.
    mZonePicker->SetZones(HasCurrentStep() ? mCurrentStep->mZones : std::vector<TutoZone>());
}

// The opposite direction of LoadCurrentZonesIntoPicker. It must run before mCurrentStep moves, or
// the zones drawn on one step would be stored in another.
void TutoEditorController::StoreZonesFromPicker()
{
    if (mZonePicker != nullptr && HasCurrentStep())
        mCurrentStep->mZones = mZonePicker->GetZones();
}

void TutoEditorController::NewStep()
{
    if (!mLoaded || mRoot == nullptr)
        return;
    // Zones drawn on the current step stay with it when a step is added:
    // the author did not ask for them to be thrown away.
    StoreZonesFromPicker();
    // Ids stay unique after deletions: the largest one given so far plus one.
    for (const StepController& step : mSteps)
        mNextStepId = std::max(mNextStepId, step.GetId() + 1);
    StepController blank = StepController::MakeBlank(mNextStepId++, *mDocument, mZonePicker);
    // The new step goes right after the current one, or at the end when there is none.
    const auto position = HasCurrentStep() ? std::next(mCurrentStep) : mSteps.end();
    XmlNode* element = blank.GetElement();
    // The element is placed before that of the following step, so the file keeps the order of the
    // list. The parent is tested because insert_node needs a node that is a child of this root;
    // otherwise the element is added last.
    if (position != mSteps.end() && position->GetElement()->parent() == mRoot)
        mRoot->insert_node(position->GetElement(), element);
    else
        mRoot->append_node(element);
    mCurrentStep = mSteps.insert(position, std::move(blank));
    LoadCurrentZonesIntoPicker();
    NotifyObservers();
    RefreshStepComponents();
}

void TutoEditorController::SelectStep(int inId)
{
    const auto found = FindStep(inId);
    if (found == mSteps.end())
        return;
    // Storing, moving and loading have to happen in this order. An unknown id has already
    // returned, so it leaves the step and the picker untouched.
    StoreZonesFromPicker();
    mCurrentStep = found;
    LoadCurrentZonesIntoPicker();
    RefreshStepComponents();
    NotifyObservers();
}

void TutoEditorController::DeleteStep(int inId)
{
    const auto found = FindStep(inId);
    if (found == mSteps.end())
        return;
    // Zones drawn on the current step stay with it when another row is
    // removed: reloading the picker would put its older zones in their place.
    if (found != mCurrentStep)
        StoreZonesFromPicker();
    // Unlinking keeps the element out of the next save. Its memory stays with the document, and
    // the step that points to it is erased below.
    if (mRoot != nullptr && found->GetElement()->parent() == mRoot)
        mRoot->remove_node(found->GetElement());
    if (found == mCurrentStep)
    {
        // The step before the deleted one becomes current, or the one after it when the first
        // goes: of A, B and C, deleting current B selects A, and deleting current A selects B.
        // Deleting the only step leaves the list's end.
        if (found == mSteps.begin())
            mCurrentStep = mSteps.erase(found);
        else
        {
            // Taken before the erase, which invalidates the iterator to the deleted step.
            mCurrentStep = std::prev(found);
            mSteps.erase(found);
        }
    }
    else
        mSteps.erase(found);
    NotifyObservers();
    RefreshStepComponents();
    if (HasCurrentStep())
        LoadCurrentZonesIntoPicker();
}

bool TutoEditorController::SaveTutorial()
{
    boost::system::error_code error;
    // A save only replaces a file that is still on disk; it does not create one.
    if (mCurrentPath.empty() || !bfs::is_regular_file(mCurrentPath, error) || !mLoaded)
        return false;
    // Has to come before the steps write themselves, as they save the parent name and the offset
    // this call fills in.
    UpdateZoneParents();
    for (StepController& step : mSteps)
        step.WriteComponentsAndListeners(*mDocument);
    // Printed into a temporary file that replaces the tutorial only once it
    // is complete: a failed save keeps the file as it was.
    return SaveXmlDocument(mCurrentPath, mDocument.get());
}

// -- Zones and text -------------------------------------------------------------------------------

void TutoEditorController::UpdateZoneParents()
{
    // Without the main component no parent can be found, and the step
    // keeps the zones it holds.
    if (mZonePicker == nullptr || mMainComponent == nullptr)
        return;
    const float z = mMainComponent->GetRenderScale();
    const auto heightInParent = [](const juce::Component& inComponent) {
        return inComponent.getBoundsInParent().getHeight();
    };
    // Works on the picker's own zones by reference. Those that already have a parent keep it
    // together with their offset.
    for (TutoZone& zone : mZonePicker->GetZones())
    {
        if (zone.mParent != nullptr)
            continue;
        juce::Component* parent = nullptr;
        // A name from the file takes priority over the position. If the search gives no component,
        // the zone stays unresolved and is saved with the name and offset it had.
        if (!zone.mParentName.empty())
            parent = mMainComponent->FindChild(zone.mParentName, true);
        else
        {
            const int t = mToolbarContainer != nullptr ? mToolbarContainer->getBoundsInParent().getBottom() : 0;
            // A zone belongs to the toolbar when its top is no lower than half the toolbar's
            // bottom edge: with the edge at 80, a top at 40 goes to the toolbar and one at 41 does
            // not. Without a toolbar, the bottom bar and the viewport are the candidates.
            if (mToolbarContainer == nullptr ||
                static_cast<float>(zone.mScaledArea.getY()) > static_cast<float>(t) * 0.5f)
            {
                bool bottom = false;
                if (mBottomBar != nullptr)
                {
                    // The margin is scaled like the zones it is compared with. With a bar 50 high,
                    // scale 1 and the main bottom at 800, the band is 60: a zone counts as bottom
                    // when it is at most 60 high and ends at 740 or lower on the screen.
                    const float band = static_cast<float>(heightInParent(*mBottomBar)) + 10.0f * z;
                    const float mainBottom = static_cast<float>(mMainComponent->getBoundsInParent().getBottom());
                    bottom = static_cast<float>(zone.mScaledArea.getHeight()) <= band &&
                             static_cast<float>(zone.mScaledArea.getBottom()) >= mainBottom - band;
                }
                if (bottom)
                    parent = mBottomBar;
                else if (mMainViewport != nullptr)
                    parent = mMainViewport;
            }
            else
                parent = mToolbarContainer;
        }
        // The zone stays without a parent, so a later call tries again.
        if (parent == nullptr)
            continue;
        zone.mParent = parent;
        // The parent's own origin in the main component: its top-left corner
        // in its parent's space, converted once more, would count the
        // parent's position twice, and the runtime, which places the zone
        // from that origin, would show it lower by the parent's y.
        const int y = mMainComponent->getLocalPoint(parent, juce::Point<int>()).y;
        // The distance is in scaled units, and the division brings it to file units: a zone at 300
        // in a parent at 100 has the offset 100 at scale 2. A scale of zero or less gives 0
        // instead of a division.
        zone.mOffsetY = z > 0.0f ? static_cast<int>(static_cast<float>(zone.mScaledArea.getY() - y) / z) : 0;
    }
    // The parents were set on the picker's zones, and the save writes the step's own, so they have
    // to be copied over.
    StoreZonesFromPicker();
}

// Pairs the zones with the elements by order alone: the first zone goes with the first element
// after inStart, the second with the next. An element that is skipped still uses up its zone,
// which keeps later pairs matched.
void TutoEditorController::RewriteZonesInText(std::string& ioText, std::size_t inStart)
{
    if (mZonePicker == nullptr)
        return;
    // The space at the end keeps a longer element name that begins the same way from matching.
    static const std::string kOpening = "<zone ";
    std::size_t position = inStart;
    for (const TutoZone& zone : mZonePicker->GetZones())
    {
        position = ioText.find(kOpening, position);
        if (position == std::string::npos)
            return;
        // Only a self-closing element: its first '>' closes "/>". Any other
        // form keeps its text: for "<zone ...></zone>" the next "/>" belongs
        // to a later element, and replacing up to it would erase the text in
        // between (the closing tag and whatever follows it up to there).
        // Without any '>' the text ends here.
        const std::size_t close = ioText.find('>', position);
        if (close == std::string::npos)
            return;
        const bool selfClosing = close > position && ioText[close - 1] == '/';
        if (!selfClosing || zone.mParent == nullptr || !zone.mParentName.empty())
        {
            // Moves past this element's opening, so the next search finds the following one.
            position = close;
            continue;
        }
        std::ostringstream element;
        element << kOpening;
        const auto attribute = [&element](const char* inName, const std::string& inValue) {
            element << inName << "=\"" << inValue << "\" ";
        };
        attribute("x", std::to_string(zone.mArea.getX()));
        attribute("y", std::to_string(zone.mArea.getY()));
        attribute("w", std::to_string(zone.mArea.getWidth()));
        attribute("h", std::to_string(zone.mArea.getHeight()));
        attribute("id", zone.mId);
        attribute("parent", zone.mParent->getName().toStdString());
        attribute("offset-y", std::to_string(zone.mOffsetY));
        // The closing '>' is not part of the replaced range, so the element ends with the one
        // already in the text.
        element << "/";
        const std::string replacement = element.str();
        ioText.replace(position, close - position, replacement);
        position += replacement.size();
    }
}

void TutoEditorController::CheckSpell(const std::string& inText)
{
    if (!mSpellChecker)
        return;
    std::istringstream text(inText);
    // A word without suggestions gives no warning. The others add one line each, such as "teh ->
    // the ten ", after the warnings already collected.
    for (const MisspelledWord& word : CheckSpellingOfText(*mSpellChecker, text))
    {
        if (word.mSuggestions.empty())
            continue;
        std::string line = word.mWord + " -> ";
        for (const std::string& suggestion : word.mSuggestions)
            line += suggestion + " ";
        mSpellWarnings.push_back(std::move(line));
    }
}

// -- Picking --------------------------------------------------------------------------------------

SmartComponent* TutoEditorController::FindRegistered(const std::string& inName) const
{
    if (mRegistry == nullptr)
        return nullptr;
    const auto it = mRegistry->mComponents.find(inName);
    return it != mRegistry->mComponents.end() ? it->second : nullptr;
}

bool TutoEditorController::IsHighlighted(const SmartComponent* inComponent) const
{
    // The cast only matches the key type of the set; the component is not changed.
    return mHighlighted.count(const_cast<SmartComponent*>(inComponent)) != 0;
}

// The set and the component's own selected state change together here. The set is how a refresh
// and the destructor know which frames to take away.
void TutoEditorController::Highlight(SmartComponent* inComponent, bool inOn)
{
    if (inComponent == nullptr)
        return;
    if (inOn)
        mHighlighted.insert(inComponent);
    else
        mHighlighted.erase(inComponent);
    inComponent->SetSelected(inOn);
}

// Updates the shown entry and the step's signal by name. A name without an entry still gets its
// signal, as long as a step is current.
void TutoEditorController::SetSwitchSlot(const std::string& inName, int inSlot)
{
    for (auto& [key, entry] : mSwitchSlots)
        if (entry.mName == inName)
            entry.mSlot = inSlot;
    if (mLoaded && HasCurrentStep())
        mCurrentStep->mSignals[inName] = inSlot;
}

SmartComponent* TutoEditorController::GetSwitchComponent(int inKey) const
{
    const auto it = mSwitchSlots.find(inKey);
    return it != mSwitchSlots.end() ? it->second.mComponent : nullptr;
}

void TutoEditorController::RefreshStepComponents()
{
    // Taken before the rebuild, and as a copy, since the loop below compares it with the new picks
    // while Highlight changes the set.
    const std::set<SmartComponent*> previous = mHighlighted;
    mPickedComponents.clear();
    mSwitchSlots.clear();
    if (HasCurrentStep())
    {
        // A component named in both lists is picked once. Names with no registered component are
        // passed over here but stay in the step, so they are still saved.
        for (const std::vector<std::string>* list : {&mCurrentStep->mComponents, &mCurrentStep->mListeners})
            for (const std::string& name : *list)
                if (SmartComponent* component = FindRegistered(name))
                    if (std::find(mPickedComponents.begin(), mPickedComponents.end(), component) ==
                        mPickedComponents.end())
                        mPickedComponents.push_back(component);
        // Keys are given anew on each refresh, in name order and without gaps: if A, B and C are
        // signals and B is not registered, A gets 0 and C gets 1. Signals past the limit get no
        // entry but stay in the step.
        int key = 0;
        for (const auto& [name, slot] : mCurrentStep->mSignals)
        {
            if (mSwitchSlots.size() >= kMaxSwitchSlots)
                break;
            if (SmartComponent* component = FindRegistered(name))
                mSwitchSlots[key++] = {name, slot, component};
        }
    }
    // Components of the previous step lose their frames.
    for (SmartComponent* component : previous)
    {
        const bool stillUsed =
            std::find(mPickedComponents.begin(), mPickedComponents.end(), component) != mPickedComponents.end() ||
            std::any_of(mSwitchSlots.begin(), mSwitchSlots.end(),
                        [component](const auto& inEntry) { return inEntry.second.mComponent == component; });
        if (!stillUsed)
            Highlight(component, false);
    }
    RefreshHighlights();
}

void TutoEditorController::RefreshHighlights()
{
    for (SmartComponent* component : mPickedComponents)
        Highlight(component, mEditMode == kModeComponents);
    for (const auto& [key, entry] : mSwitchSlots)
        Highlight(entry.mComponent, mEditMode == kModeSwitches && key == mSelectedSwitchKey);
    if (mZonePicker != nullptr)
    {
        mZonePicker->setVisible(mEditMode == kModeZones);
        if (mEditMode == kModeZones)
        {
            // The argument false brings the picker forward without giving it the keyboard focus.
            mZonePicker->toFront(false);
            mZonePicker->Redraw();
        }
    }
}

void TutoEditorController::ClearSwitchEntry(int inKey)
{
    const auto it = mSwitchSlots.find(inKey);
    if (it == mSwitchSlots.end())
        return;
    // The signal is erased first because its name is read from the entry, which the last line
    // destroys.
    if (HasCurrentStep())
        mCurrentStep->mSignals.erase(it->second.mName);
    mSwitchSlots.erase(it);
}

void TutoEditorController::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The picker is listened to as well, so a click on it arrives here and must not be taken for a
    // pick.
    if (!mLoaded || !HasCurrentStep() || inComponent == nullptr || inComponent == mZonePicker)
        return;
    const std::string name = NameOf(inComponent);
    if (mEditMode == kModeComponents)
    {
        const auto picked = std::find(mPickedComponents.begin(), mPickedComponents.end(), inComponent);
        if (picked != mPickedComponents.end())
        {
            Highlight(inComponent, false);
            // The name can be in either list, so both are cleared. One left behind would bring the
            // pick back at the next refresh.
            EraseName(mCurrentStep->mComponents, name);
            EraseName(mCurrentStep->mListeners, name);
            mPickedComponents.erase(picked);
        }
        else
        {
            Highlight(inComponent, true);
            // A new pick goes to the components. A name that either list already holds is not
            // added again.
            if (!Contains(mCurrentStep->mComponents, name) && !Contains(mCurrentStep->mListeners, name))
                mCurrentStep->mComponents.push_back(name);
            mPickedComponents.push_back(inComponent);
        }
    }
    else if (mEditMode == kModeSwitches)
    {
        if (dynamic_cast<ButtonBase*>(inComponent) == nullptr)
            return;
        const int key = mSelectedSwitchKey;
        const auto entry = mSwitchSlots.find(key);
        if (entry != mSwitchSlots.end() && entry->second.mComponent != nullptr)
        {
            Highlight(entry->second.mComponent, false);
            // Clicking the button the slot already holds empties the slot. The early return
            // matters, since the code below would find the button free and assign it again.
            if (entry->second.mComponent == inComponent)
            {
                ClearSwitchEntry(key);
                RefreshHighlights();
                NotifyObservers();
                return;
            }
        }
        // A button held by another slot is not given a second one.
        const bool taken = std::any_of(mSwitchSlots.begin(), mSwitchSlots.end(), [inComponent](const auto& inSlot) {
            return inSlot.second.mComponent == inComponent;
        });
        if (!taken)
        {
            // A new assignment starts as switched on. The call below is what puts it into the
            // step's signals.
            mSwitchSlots[key] = {name, kSwitchOn, inComponent};
            SetSwitchSlot(name, kSwitchOn);
        }
    }
    else
        return;
    RefreshHighlights();
    NotifyObservers();
}

// Forgets every pointer held here to the component without calling into it, so Highlight is not
// used. The step keeps its names, so a component registered later under the same name is picked
// again by a refresh.
void TutoEditorController::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mZonePicker)
        mZonePicker = nullptr;
    // erase returns the next entry, so the loop steps forward itself only when nothing was
    // removed.
    for (auto it = mSwitchSlots.begin(); it != mSwitchSlots.end();)
        it = it->second.mComponent == inComponent ? mSwitchSlots.erase(it) : std::next(it);
    // A deleted component is never highlighted again.
    mPickedComponents.erase(std::remove(mPickedComponents.begin(), mPickedComponents.end(), inComponent),
                            mPickedComponents.end());
    mHighlighted.erase(inComponent);
    for (SmartComponent** pointer : {&mMainComponent, &mToolbarContainer, &mMainViewport, &mBottomBar})
        if (*pointer == inComponent)
            *pointer = nullptr;
}

void TutoEditorController::AttachToGUI(SShared& ioRegistry)
{
    mRegistry = &ioRegistry;
    // Only this kind of registry provides the root component. With another, mMainComponent is left
    // as it was, and while it is null UpdateZoneParents does nothing.
    if (auto* shared = dynamic_cast<DeclarativeUI::BuilderShared*>(&ioRegistry))
        mMainComponent = shared->mRootComponent;
    mToolbarContainer = FindRegistered("Toolbar_Container");
    mMainViewport = FindRegistered("Main Viewport");
    mBottomBar = FindRegistered("Toolbar_bottom_BG");
    // Listening is what brings the deletion of these components to OnSmartComponentDeleted, which
    // resets the pointers.
    for (SmartComponent* component : {mMainComponent, mToolbarContainer, mMainViewport, mBottomBar})
        if (component != nullptr)
            component->AddListener(this);
    // A picker or an action passed to the constructor is kept; the registry only fills in one that
    // is missing.
    if (mZonePicker == nullptr)
        mZonePicker = TutoZoneSelection::FindIn(ioRegistry);
    if (mZonePicker != nullptr)
        mZonePicker->AddListener(this);
    if (mTutoAction == nullptr)
    {
        const auto it = ioRegistry.mActions.find("Tutorial");
        if (it != ioRegistry.mActions.end())
            mTutoAction = dynamic_cast<TutorialAction*>(it->second);
    }
}

// -- Observers ------------------------------------------------------------------------------------

void TutoEditorController::AddObserver(TutoCompObserver* inObserver)
{
    // An observer added twice is stored once, so it gets one Update for each notification.
    if (inObserver != nullptr && std::find(mObservers.begin(), mObservers.end(), inObserver) == mObservers.end())
        mObservers.push_back(inObserver);
}

void TutoEditorController::RemoveObserver(TutoCompObserver* inObserver)
{
    mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), inObserver), mObservers.end());
}

void TutoEditorController::NotifyObservers()
{
    // Loops over a copy, because an Update may rebuild rows and so add or remove observers. One
    // added meanwhile is first called at the next notification.
    for (TutoCompObserver* observer : std::vector<TutoCompObserver*>(mObservers))
        observer->Update();
}

std::string TutoEditorController::GetTutorialsFolder() const
{
    return mTutoAction != nullptr ? mTutoAction->GetTutorialsFolder() : std::string();
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
