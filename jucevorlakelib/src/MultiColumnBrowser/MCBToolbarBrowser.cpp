/*
 * Builds a tree of preset categories from the preset browser controller and turns the choice of a
 * preset leaf into filter changes on that controller. CreateDataTree copies presets into shared
 * record lists that the leaves point into; GetInitialSelection then fits the selection to the
 * edited preset and the filters in force. SelectNode passes a leaf's record to ApplyChoice, which
 * may reset browsing, set a type or subtype filter, refill the filter category and set the model's
 * current preset. mCurrentCategory carries the last category between choices. Several methods rely
 * on child 0 of the root holding all presets and child 1 the filter results, if there are any.
 */
#include "MultiColumnBrowser/MCBToolbarBrowser.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "MultiColumnBrowser/IMCBBrowserItem.h"
#include "MultiColumnBrowser/MCBBrowserListContainer.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Shared by the exception from Controller() and the log line CreateDataTree writes while the GUI
// is being built.
constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";
// The instrument whose presets are listed by their multi mode.
constexpr std::int32_t kMultiOnlyInstrument = 26;

// A preset leaf: its record lies in a list the node keeps alive.
class MCBToolbarPresetNode : public MCBPresetTreeNode
{
public:
    // The record's address is taken in the base initialiser, which runs before mList is
    // initialised, so inList still holds the list there. Moving the shared pointer does not move
    // the vector, so the address stays valid.
    MCBToolbarPresetNode(std::string inName, std::shared_ptr<const std::vector<MCBToolbarPresetRecord>> inList,
                         std::size_t inIndex)
        : MCBPresetTreeNode(std::move(inName), &(*inList)[inIndex]), mList(std::move(inList))
    {
    }
    // "Category/Preset name". Joined without the "/", two presets could have
    // one path ("A" + "BC", "AB" + "C"): the selection restored from the
    // parameters, or the dispatcher's search by path, would find the other
    // one, and load a preset the user did not choose.
    std::string GetPath(bool /*inFlag*/) const override
    {
        return mParent != nullptr ? mParent->GetPath(false) + "/" + mName : mName;
    }

private:
    // The base class only gets a plain pointer into this list. With a share held here, the browser
    // can replace mPresets or mFilterRecords while nodes made from the older list still exist.
    std::shared_ptr<const std::vector<MCBToolbarPresetRecord>> mList;
};

// Climbs to the ancestor directly below the root and returns its index there. For root > second
// category > preset the result is 1. Null, the root itself and a node without an index give -1,
// which is below every real index.
std::int64_t TopIndexOf(const MCBTreeNode* inNode)
{
    const MCBTreeNode* top = inNode;
    while (top != nullptr && top->mParent != nullptr && top->mParent->mParent != nullptr)
        top = top->mParent;
    return top != nullptr && top->mParent != nullptr && top->mIndexInParent
               ? static_cast<std::int64_t>(*top->mIndexInParent)
               : -1;
}
} // namespace

MCBToolbarBrowser::MCBToolbarBrowser(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                     IViewControllerGenerator* inGenerator, const ParametersAttributes& inRecord,
                                     IPresetManager* inPresetManager)
    : IMCBBrowser(inNode, inName, ioShared, inGenerator, inRecord), mPresetManager(inPresetManager)
{
    // Constants are expanded before the split, so one constant may stand for several names joined
    // by ";".
    const std::string list = ioShared.ExpandConstants(
        XMLUtils::GetStringAttribute("show-subtypes-for-types", &inNode, ioShared.GetStyleNode(inNode), ""));
    std::vector<std::string> names;
    SplitString(list, names, ";");
    // Empty names are skipped, so "A;;B" leaves "A" and "B". The order is kept, and CategoryNames
    // lists the subtypes in that order.
    for (std::string& name : names)
        if (!name.empty())
            mShowSubtypesForTypes.push_back(std::move(name));
}

MCBToolbarBrowser::~MCBToolbarBrowser() = default;

std::unique_ptr<SmartComponent> MCBToolbarBrowser::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName, IPresetManager* inPresetManager)
{
    SShared& shared = ioBuilder.GetShared();
    // Read before the browser is made because the constructor needs it; FinishParameterWidget then
    // works on the complete object.
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto browser = std::make_unique<MCBToolbarBrowser>(inNode, inName, shared, &ioBuilder, record, inPresetManager);
    FinishParameterWidget(inNode, inName, shared, record, *browser, *browser, false);
    return browser;
}

// -- The controller ---------------------------------------------------------------------

PresetBrowserController& MCBToolbarBrowser::Controller() const
{
    // Throws rather than returning null, so callers use the reference unchecked. OpenComponent and
    // UpdateViewFromModel run under Guarded for this reason, and the building paths test for the
    // controller first.
    if (mPresetManager == nullptr)
        throw std::runtime_error(kNoController);
    return mPresetManager->GetPresetBrowserController();
}

PresetBrowserModel* MCBToolbarBrowser::Model() const
{
    return Controller().GetModel();
}

bool MCBToolbarBrowser::IsListFiltering() const
{
    // Modes 1 and 2 count as filtering; 0 or another value does not.
    const int mode = Controller().GetListMode();
    return mode == 1 || mode == 2;
}

const MCBToolbarPresetRecord* MCBToolbarBrowser::RecordOf(const MCBTreeNode* inNode)
{
    // Only this browser's own leaves carry its records.
    const auto* node = dynamic_cast<const MCBToolbarPresetNode*>(inNode);
    // Null for a null node, a category or a leaf of another class. SelectNode takes null to mean
    // that no preset was chosen.
    return node != nullptr ? node->GetPresetRecord<MCBToolbarPresetRecord>() : nullptr;
}

// -- Building -----------------------------------------------------------------------------

void MCBToolbarBrowser::UpdateAfterChildrenLoading()
{
    // The destructor clears the flag on every way out, an exception from the base class included.
    // Left set, it would make a controller missing later look like a GUI still being built, and
    // give an empty tree instead of an error.
    struct Reset
    {
        bool& mFlag;
        ~Reset() { mFlag = false; }
    } reset{mBuilding};
    mBuilding = true;
    IMCBBrowser::UpdateAfterChildrenLoading();
}

void MCBToolbarBrowser::OpenComponent()
{
    // Opened by a dispatcher or a slot: a missing controller is logged there
    // and the browser keeps what it shows. Thrown, the error would leave the
    // toolkit's callback or the host's parameter call and end the host.
    Guarded("OpenComponent", [this] { IMCBBrowser::OpenComponent(); });
}

void MCBToolbarBrowser::UpdateViewFromModel(int inParamId)
{
    // The same for the host's parameter changes.
    Guarded("UpdateViewFromModel", [this, inParamId] { IMCBBrowser::UpdateViewFromModel(inParamId); });
}

bool MCBToolbarBrowser::RemoveNode(MCBTreeNode* /*inNode*/)
{
    // Presets are not removed through this browser: the node is ignored and the tree stays as it
    // is.
    return false;
}

void MCBToolbarBrowser::AddPresetNode(MCBTreeNode& ioCategory, const std::shared_ptr<const Records>& inRecords,
                                      std::size_t inIndex)
{
    // inIndex must be below the size of the list, since the subscript is unchecked. The node takes
    // its own share of the list.
    ioCategory.AddChild(std::make_unique<MCBToolbarPresetNode>((*inRecords)[inIndex].mId.mName, inRecords, inIndex));
}

std::unique_ptr<MCBTreeNode> MCBToolbarBrowser::MakeCategory(const std::string& inName,
                                                             const std::shared_ptr<const Records>& inRecords)
{
    // An empty list gives a category without children. CreateDataTree still adds such a node for
    // the "all" and filter categories, which keeps their positions fixed.
    auto category = std::make_unique<MCBTreeNode>(inName, false);
    for (std::size_t i = 0; i < inRecords->size(); ++i)
        AddPresetNode(*category, inRecords, i);
    return category;
}

std::shared_ptr<const MCBToolbarBrowser::Records> MCBToolbarBrowser::CopyResults(const PresetBrowserModel* inModel)
{
    // A missing model gives an empty list, not a null pointer, because MakeCategory and
    // RefillFilterCategory dereference the result. The entries are copied so that a later refresh
    // of the model's results cannot change records the leaves point to.
    auto records = std::make_shared<Records>();
    if (inModel == nullptr)
        return records;
    records->reserve(inModel->GetResults().size());
    for (const ResultEntry& entry : inModel->GetResults())
        records->push_back({entry.mId, entry.mPath});
    return records;
}

std::vector<std::string> MCBToolbarBrowser::CategoryNames(PresetBrowserController& ioController) const
{
    // Subtypes of the configured types come first, in the attribute's order, then the remaining
    // types. With types Bass, Keys, Pad, the attribute "Keys" and subtypes Organ, Piano, the
    // result is Organ, Piano, Bass, Pad.
    std::vector<std::string> types =
        ioController.GetTypeNames(mVariationId, std::string(), PresetBrowserController::kAnyMode, mInstrumentId);
    const PresetListTable& taxonomy = GetSubtypesByType(static_cast<std::uint32_t>(mInstrumentId));
    std::vector<std::string> names;
    for (const std::string& type : mShowSubtypesForTypes)
    {
        const auto found = std::find(types.begin(), types.end(), type);
        if (found == types.end())
            continue;
        if (const auto subtypes = taxonomy.find(type); subtypes != taxonomy.end())
            names.insert(names.end(), subtypes->second.begin(), subtypes->second.end());
        // Once erased, the type gets no node of its own, so its presets miss the lookup by type in
        // CreateDataTree and are placed by subtype. A type named twice in the attribute is not
        // found the second time and adds nothing.
        types.erase(found);
    }
    names.insert(names.end(), std::make_move_iterator(types.begin()), std::make_move_iterator(types.end()));
    return names;
}

std::unique_ptr<MCBTreeNode> MCBToolbarBrowser::CreateDataTree()
{
    auto root = std::make_unique<MCBTreeNode>(std::string(), false);
    root->mDepth = MCBTreeNode::kRootDepth;
    // Tested only while building. At other times Controller() below throws, and the guarded
    // callers log it.
    if (mBuilding && (mPresetManager == nullptr || mPresetManager->FindPresetBrowserController() == nullptr))
    {
        // A GUI built before the browser controller exists: nothing to show
        // yet. Thrown, the error would fail the whole editor's build, and the
        // editor would not open at all.
        CLog::Write("gui", kLogError, getName().toStdString(), ": ", kNoController);
        return root;
    }
    PresetBrowserController& controller = Controller();
    const PresetDataId current = mPresetManager->GetEditedPresetId();
    // An edited preset with instrument id 0 lists the presets of kAnyInstrument. Both ids are
    // members because CategoryNames and ApplyChoice query with the same values.
    mInstrumentId = current.mInstrumentId != 0 ? current.mInstrumentId : kAnyInstrument;
    mVariationId = mInstrumentId == kMultiOnlyInstrument ? 1 : 2;

    auto presets = std::make_shared<Records>();
    std::vector<PresetDataId> ids = controller.GetPresets(mVariationId, mInstrumentId);
    presets->reserve(ids.size());
    // The path stays empty here and is looked up in ApplyChoice when a preset is chosen; records
    // copied from the results already carry theirs.
    for (PresetDataId& id : ids)
        presets->push_back({std::move(id), std::string()});
    mPresets = presets;
    // Must be the first child, even when empty: GetInitialSelection takes child 0 as the list of
    // all presets, and ApplyChoice compares top indices against that position.
    root->AddChild(MakeCategory(kAllCategory, mPresets));
    if (controller.HasActiveFilters() || IsListFiltering())
    {
        // Must be the second child, before the named categories, because GetInitialSelection and
        // RefillFilterCategory reach it as child 1.
        mFilterRecords = CopyResults(controller.GetModel());
        root->AddChild(MakeCategory(kFilterCategory, mFilterRecords));
    }

    const std::vector<std::string> names = CategoryNames(controller);
    std::vector<std::unique_ptr<MCBTreeNode>> categories;
    std::unordered_map<std::string, std::size_t> byName;
    categories.reserve(names.size());
    // A name listed twice (a type that is also a subtype) makes one node: the
    // presets go to the first node of the name, so a second would stay empty
    // and never be added.
    for (const std::string& name : names)
        if (byName.emplace(name, categories.size()).second)
            categories.push_back(std::make_unique<MCBTreeNode>(name, false));
    for (std::size_t i = 0; i < mPresets->size(); ++i)
    {
        const PresetDataId& id = (*mPresets)[i].mId;
        // The type is tried before the subtype, so a preset lands in one named category at most. A
        // preset of type Keys and subtype Piano goes to Keys if that node exists, otherwise to
        // Piano; with neither it appears only under the general categories.
        auto found = byName.find(id.mType);
        if (found == byName.end())
            found = byName.find(id.mSubtype);
        if (found != byName.end())
            AddPresetNode(*categories[found->second], mPresets, i);
    }
    // Categories without presets are dropped here, so a named category's index in the root can be
    // lower than its place in the name list.
    for (std::unique_ptr<MCBTreeNode>& category : categories)
        if (category->HasChildren())
            root->AddChild(std::move(category));
    return root;
}

// -- Selection -----------------------------------------------------------------------------

MCBTreeNode* MCBToolbarBrowser::GetInitialSelection()
{
    // Picks a category from the filter state, then looks in it for the edited preset by name. An
    // empty tree has nothing to select.
    MCBTreeNode* root = GetRoot();
    if (root == nullptr || !root->HasChildren())
        return nullptr;
    if (mBuilding && (mPresetManager == nullptr || mPresetManager->FindPresetBrowserController() == nullptr))
        return nullptr;
    PresetBrowserController& controller = Controller();
    const SmartFilledController* typeFilter = controller.GetFilterController(SearchFilters::FilterTypes);
    const std::vector<std::string> selected =
        typeFilter != nullptr ? typeFilter->GetSelectedNames() : std::vector<std::string>{};
    const PresetDataId current = mPresetManager->GetEditedPresetId();
    const bool quiet = !controller.HasActiveFilters() && !IsListFiltering();
    const bool one = selected.size() == 1;

    // A single selected type with no other filter opens that type's category. With nothing
    // filtered and not exactly one type, it is the list of all presets; with filtering, it is
    // child 1. In the remaining case the first category named after the edited preset's type or
    // subtype is taken.
    MCBTreeNode* category = nullptr;
    bool filterCase = false;
    if (one && !controller.HasOtherActiveFilters())
        category = root->FindChildByName(selected.front());
    else if (quiet && !one)
        category = root->GetChild(0);
    else if (!quiet)
    {
        // Filtering may have begun after the tree was built, so child 1 may not exist.
        if (root->GetChildCount() < 2)
            return nullptr;
        category = root->GetChild(1);
        filterCase = true;
    }
    else
        for (std::size_t i = 0; i < root->GetChildCount() && category == nullptr; ++i)
            if (MCBTreeNode* node = root->GetChild(i);
                node != nullptr && (node->mName == current.mType || node->mName == current.mSubtype))
                category = node;

    if (category != nullptr)
    {
        if (MCBTreeNode* preset = category->FindChildByName(current.mName))
        {
            // Remembered so that a following choice in the same category is not treated as a
            // change of category. The pending flag is consumed once by OnSelectionRestored.
            mCurrentCategory = category->mName;
            mActivationPending = true;
            return preset;
        }
        if (one || filterCase)
        {
            // The edited preset is not in the filtered category, so the category itself is
            // selected. It has no record, so SelectNode stops at the base class and no filter or
            // current preset changes.
            SelectNode(category, false, false);
            return category;
        }
    }
    // Fallback: the edited preset among all presets, else the first leaf of the tree. No
    // activation is announced on this path.
    MCBTreeNode* all = root->GetChild(0);
    MCBTreeNode* node = all != nullptr ? all->FindChildByName(current.mName) : nullptr;
    if (node == nullptr)
        node = root->FindFirstLeaf();
    if (node != nullptr && node->mParent != nullptr)
        mCurrentCategory = node->mParent->mName;
    return node;
}

void MCBToolbarBrowser::OnSelectionRestored()
{
    // Asked once the selection is in place: the dispatcher may open this
    // browser again, which builds a new tree.
    if (std::exchange(mActivationPending, false) && GetDispatcher() != nullptr)
        GetDispatcher()->OnBrowserActivated(this);
}

void MCBToolbarBrowser::SelectNode(MCBTreeNode* inNode, bool inPreSelect, bool inFromStep)
{
    const MCBToolbarPresetRecord* record = RecordOf(inNode);
    // Categories and mere pre-selections end at the base class; only the full selection of a
    // preset leaf reaches ApplyChoice.
    if (record == nullptr || inPreSelect)
    {
        IMCBBrowser::SelectNode(inNode, inPreSelect, inFromStep);
        return;
    }
    // Without a controller the choice stops here, before anything moved.
    Controller();
    // Copied: the choice refreshes the results and may rebuild "Filter".
    const MCBToolbarPresetRecord chosen = *record;
    // Must be read before the base class changes the selection, as ApplyChoice needs the category
    // the user came from.
    const std::int64_t previousTop = TopIndexOf(GetPreSelectedNode());
    IMCBBrowser::SelectNode(inNode, inPreSelect, inFromStep);
    ApplyChoice(*inNode, chosen, previousTop);
}

void MCBToolbarBrowser::ApplyChoice(const MCBTreeNode& inNode, const MCBToolbarPresetRecord& inRecord,
                                    std::int64_t inPreviousTopIndex)
{
    PresetBrowserController& controller = Controller();
    PresetBrowserModel* model = controller.GetModel();
    const int listMode = controller.GetListMode();
    std::string path = inRecord.mPath;
    // Without a usable model the path stays empty; the preset then counts as outside the results
    // and, if there is a model, its current preset is cleared below.
    if (path.empty() && model != nullptr && model->IsUsable())
        path = model->GetPresetFilePath(inRecord.mId, true);
    // The node is read only here, as a copy, so the controller calls below may change the tree
    // without leaving a stale reference in use.
    const std::string category = inNode.mParent != nullptr ? inNode.mParent->mName : std::string();

    const auto inResults = [&] {
        if (model == nullptr || path.empty())
            return false;
        const std::vector<ResultEntry>& results = model->GetResults();
        return std::any_of(results.begin(), results.end(),
                           [&](const ResultEntry& inEntry) { return inEntry.mPath == path; });
    };
    // A preset that is already among the results of an active list mode leaves the filters alone.
    // The cleared category makes the next choice outside the results count as a change of
    // category.
    if (listMode != 0 && inResults())
        mCurrentCategory.clear();
    else
    {
        bool due = false;
        if (category != mCurrentCategory && category != kFilterCategory)
        {
            // Old filters could hide the chosen preset, so they are cleared before its path is
            // selected among the results. A choice from the filter category never gets here and
            // keeps the filters that produced it.
            if (category == kAllCategory || IsListFiltering() || controller.HasOtherActiveFilters())
            {
                controller.ResetBrowsing();
                controller.ClearAllFilters();
                controller.SelectResultByPath(path);
            }
            due = true;
        }
        // listMode was read on entry, before ResetBrowsing, whereas the filters are asked about
        // after they may have been cleared.
        bool active = listMode == 2 || listMode == 1 || controller.HasActiveFilters();
        SmartFilledController* typeFilter = controller.GetFilterController(SearchFilters::FilterTypes);
        SmartFilledController* subtypeFilter = controller.GetFilterController(SearchFilters::FilterSubtypes);
        bool changed = false;
        if (category != kAllCategory)
        {
            changed = true;
            // The type filter already names exactly this category, so marking it active skips
            // setting it again and refreshing the list.
            if (!controller.HasOtherActiveFilters() && typeFilter != nullptr &&
                typeFilter->GetSelectedNames() == std::vector<std::string>{category})
                active = true;
        }
        else
            changed = static_cast<std::int64_t>(active ? 1 : 0) < inPreviousTopIndex;
        // For the list of all presets, changed means coming from a named category. Unfiltered, a
        // move from index 2 gives 0 < 2, so the list is refreshed; staying at index 0 gives 0 < 0,
        // so it is not. While active, index 1 is the filter category, and 1 < 1 is no change
        // either.
        if (changed && !active)
        {
            // A category counts as a subtype if a configured type that currently has presets lists
            // it in the taxonomy; otherwise it is used as a type.
            bool bySubtype = false;
            if (category != kAllCategory && !mShowSubtypesForTypes.empty())
            {
                const std::vector<std::string> types = controller.GetTypeNames(
                    mVariationId, std::string(), PresetBrowserController::kAnyMode, mInstrumentId);
                const PresetListTable& taxonomy = GetSubtypesByType(static_cast<std::uint32_t>(mInstrumentId));
                for (const std::string& type : mShowSubtypesForTypes)
                {
                    const auto subtypes = taxonomy.find(type);
                    if (std::find(types.begin(), types.end(), type) != types.end() && subtypes != taxonomy.end() &&
                        ListContains(subtypes->second, category))
                    {
                        bySubtype = true;
                        break;
                    }
                }
            }
            if (bySubtype && subtypeFilter != nullptr)
            {
                // The type of the previous choice would leave no result with
                // this subtype: a subtype category stands for itself.
                if (typeFilter != nullptr)
                    typeFilter->ClearSelection(false);
                subtypeFilter->SetSelectedNames({category});
            }
            else if (category != kAllCategory && typeFilter != nullptr)
                typeFilter->SetSelectedNames({category});
            // Updated after the filter selections above, so the chips reflect the new filters
            // before the list is refreshed.
            if (ActiveFiltersModel* chips = controller.GetActiveFiltersModel())
                chips->Update();
            controller.RefreshPresetList(true, true);
        }
        MCBTreeNode* root = GetRoot();
        // The position alone is not enough: without filtering at build time, child 1 is a named
        // category, and refilling it would destroy its presets.
        if (due && root != nullptr && root->GetChildCount() >= 2 && root->GetChild(1) != nullptr &&
            root->GetChild(1)->mName == kFilterCategory)
            RefillFilterCategory(listMode != 0 || changed);
        mCurrentCategory = category;
    }

    if (model != nullptr)
    {
        // With no path the model's current preset is cleared rather than left on the previous one.
        // A record with a path but no name changes nothing.
        if (path.empty())
            model->ClearCurrentPreset();
        else if (!inRecord.mId.mName.empty())
            model->SetCurrentPreset(inRecord.mId, path, -1);
    }
    // The preset toolbar shows the new current preset.
    controller.RefreshPresetToolbar();
    if (const MCBTreeNode* current = GetCurrentNode())
    {
        // One index per column: a path of {0, 3} selects row 0 in the first column and row 3 in
        // the second. This runs last because the refresh and refill above may have changed the
        // columns.
        const std::vector<std::uint64_t> indices = current->GetIndexPath();
        for (std::size_t level = 0; level < indices.size(); ++level)
            GetOrCreateList(level)->SelectOnly(static_cast<std::int64_t>(indices[level]));
    }
}

void MCBToolbarBrowser::RefillFilterCategory(bool inKeep)
{
    // The caller must have checked that child 1 exists and is the filter category; nothing is
    // tested here.
    MCBTreeNode* root = GetRoot();
    MCBTreeNode* filter = root->GetChild(1);
    // Nothing may point into the children about to go.
    ForgetNodesIn(filter);
    filter->ClearChildren();
    if (inKeep)
    {
        // A new list replaces the old one, whose nodes were removed just above, and is filled from
        // the results as they stand after the refresh.
        mFilterRecords = CopyResults(Controller().GetModel());
        for (std::size_t i = 0; i < mFilterRecords->size(); ++i)
            AddPresetNode(*filter, mFilterRecords, i);
    }
    else
        root->RemoveChildAt(1);
    // The columns are rebuilt from the remaining selection only after the tree has its final
    // shape, then repainted; a slot in the column list may be null.
    ShowSelectionPath();
    for (MCBBrowserListContainer* column : GetLists())
        if (column != nullptr)
            column->RepaintItems();
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
