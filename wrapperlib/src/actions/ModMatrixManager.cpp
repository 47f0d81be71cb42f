/*
 * Maps a small matrix shown to the user, whose rows select sources and whose columns select
 * destinations, onto the engine's full table of one amount per source and destination pair. Create
 * reads the layout and the cells, then registers the manager for the selectors and the cell
 * amounts. A change of an amount recomputes one pair, a change of a selector recomputes the pairs
 * it left and those it joins, and RefreshAll rebuilds the whole table. Several cells may route the
 * same pair, in which case their amounts add up. An engine amount of 0.5 stands for no modulation.
 */
#include "actions/ModMatrixManager.h"

#include "Params/ParameterDescriptors.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{
namespace
{

// The number may be an expression; a fraction is dropped, so 2.9 counts as 2.
std::uint32_t RequiredNumber(const XmlNode* inNode, const char* inName, const ActionBuildContext& inContext)
{
    return static_cast<std::uint32_t>(
        static_cast<long long>(inContext.EvaluateNumber(GetRequiredAttribute(inNode, inName))));
}

// The "param" of a required child element, resolved as written: the
// matrix's names take no constants. A name no parameter has stops the load
// with its name, rather than leaving a matrix that silently routes nothing:
// kept as id -1, the ids counted from it (a run, a selector range, the
// engine amounts) would otherwise land on other parameters.
std::uint32_t ChildParam(const XmlNode* inChild, const char* inChildName, const ActionBuildContext& inContext)
{
    return inContext.ResolveRequiredParamAsWritten(std::string("[ModMatrixManager] ") + inChildName, "param",
                                                   GetRequiredAttribute(inChild, "param"));
}

} // namespace

std::unique_ptr<ModMatrixManager> ModMatrixManager::Create(const XmlNode* inElement, ActionBuildContext& ioContext)
{
    Layout layout;
    layout.mRows = RequiredNumber(inElement, "nb-rows", ioContext);
    layout.mColumns = RequiredNumber(inElement, "nb-cols", ioContext);
    layout.mSources = RequiredNumber(inElement, "engine-src", ioContext);
    layout.mDestinations = RequiredNumber(inElement, "engine-dest", ioContext);
    const XmlNode* amount = inElement->first_node("first_amount");
    const XmlNode* destination = inElement->first_node("first_gui_dest");
    const XmlNode* source = inElement->first_node("first_gui_src");
    if (amount == nullptr)
        KYV_THROW("[ModMatrixManager] node first_amount missing");
    if (source == nullptr)
        KYV_THROW("[ModMatrixManager] node first_gui_src missing");
    if (destination == nullptr)
        KYV_THROW("[ModMatrixManager] node first_gui_dest missing");
    // Only the first id of each block is declared. The selectors and the engine amounts are
    // reached by adding an index to it, so each block must have consecutive ids.
    layout.mFirstAmount = ChildParam(amount, "first_amount", ioContext);
    layout.mFirstSourceSelector = ChildParam(source, "first_gui_src", ioContext);
    layout.mFirstDestinationSelector = ChildParam(destination, "first_gui_dest", ioContext);
    if (inElement->first_node("gui_amounts") == nullptr)
        KYV_THROW("[ModMatrixManager] must declare at least one gui_amounts node");

    // Two views of the same cells: amounts leads from a parameter id to its row and column, cells
    // from row * columns + column back to the id.
    std::unordered_map<std::uint32_t, Cell> amounts;
    std::unordered_map<std::uint32_t, std::uint32_t> cells;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    for (const XmlNode* run = inElement->first_node("gui_amounts"); run != nullptr;
         run = run->next_sibling("gui_amounts"))
    {
        const std::uint32_t count = RequiredNumber(run, "nb_amounts", ioContext);
        const std::uint32_t first = ChildParam(run, "gui_amounts", ioContext);
        // An index that is left out keeps its counter from the run before, including the row added
        // after each run.
        if (FindXmlAttribute(run, "source_index") != nullptr)
            row = RequiredNumber(run, "source_index", ioContext);
        if (FindXmlAttribute(run, "dest_index") != nullptr)
            column = RequiredNumber(run, "dest_index", ioContext);
        // A run fills its cells from left to right and wraps at the last column. With 4 columns, 3
        // amounts starting at row 1, column 2 take the cells (1,2), (1,3) and (2,0).
        for (std::uint32_t m = 0; m < count; ++m)
        {
            // The first entry wins in both maps: neither an id nor a cell that is already taken is
            // reassigned by a later run.
            amounts.try_emplace(first + m, Cell{row, column});
            cells.try_emplace(row * layout.mColumns + column, first + m);
            if (++column >= layout.mColumns)
            {
                column = 0;
                ++row;
            }
        }
        ++row;
    }

    BaseController& controller = *ioContext.mController;
    std::unique_ptr<ModMatrixManager> manager(
        new ModMatrixManager(controller, layout, std::move(amounts), std::move(cells)));
    for (std::uint32_t r = 0; r < layout.mRows; ++r)
        controller.RegisterParamListener(layout.mFirstSourceSelector + r, manager.get());
    for (std::uint32_t c = 0; c < layout.mColumns; ++c)
        controller.RegisterParamListener(layout.mFirstDestinationSelector + c, manager.get());
    for (const auto& [id, cell] : manager->mAmounts)
        controller.RegisterParamListener(id, manager.get());
    if (PresetManager* presets = controller.GetPresetManager())
        presets->AddListener(manager.get());
    // Engine amounts are derived from the selectors and the cells. Saved in a preset they would be
    // a second record of the same routing, so the flag is refused for the whole block of sources *
    // destinations ids.
    for (std::uint32_t i = 0; i < layout.mSources * layout.mDestinations; ++i)
        if ((controller.GetDescriptorOfId(layout.mFirstAmount + i).mFlags & kParamSavedInPreset) != 0)
            KYV_THROW("[ModMatrixManager] engine amounts parameter must not be saved in preset. Use notsedmodified=1");
    // Set last: notifications that arrive during construction are dropped until the setup has
    // passed its checks.
    manager->mActive = true;
    return manager;
}

// The selections start out unset, so nothing is routed until a selector notifies or RefreshAll
// reads them.
ModMatrixManager::ModMatrixManager(BaseController& inController, const Layout& inLayout,
                                   std::unordered_map<std::uint32_t, Cell> inAmounts,
                                   std::unordered_map<std::uint32_t, std::uint32_t> inCells)
    : mController(inController), mLayout(inLayout), mRowSelections(inLayout.mRows),
      mColumnSelections(inLayout.mColumns), mAmounts(std::move(inAmounts)), mCells(std::move(inCells))
{
}

ModMatrixManager::~ModMatrixManager()
{
    if (PresetManager* presets = mController.GetPresetManager())
        presets->RemoveListener(this);
}

const std::string& ModMatrixManager::GetKind() const
{
    static const std::string kKind = "modmatrixmanager";
    return kKind;
}

// The table is stored destination by destination. With 3 sources and a first id of 100, source 1
// and destination 2 give 100 + 2 * 3 + 1 = 107. The range checks matter because an index too large
// would name another pair's parameter.
std::uint32_t ModMatrixManager::GetEngineAmountParamId(std::uint32_t inSource, std::uint32_t inDestination) const
{
    if (inSource >= mLayout.mSources)
        KYV_THROW("[ModMatrixManager] out of range src index.");
    if (inDestination >= mLayout.mDestinations)
        KYV_THROW("[ModMatrixManager] out of range dest index.");
    return mLayout.mFirstAmount + inDestination * mLayout.mSources + inSource;
}

ModMatrixManager::Selection ModMatrixManager::SelectionOf(float inValue, std::uint32_t inChoices)
{
    const auto k = std::clamp(static_cast<long long>(static_cast<float>(inChoices + 1) * inValue), 0LL,
                              static_cast<long long>(inChoices));
    return k == 0 ? Selection{} : Selection{static_cast<std::uint32_t>(k - 1), true};
}

void ModMatrixManager::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                                std::uint32_t inSource)
{
    if (!mActive || inValue == nullptr)
        return;
    // During a load the parameters change one after the other, and amounts computed in between
    // would mix old and new routing. RefreshAll is the method that reads everything afresh.
    if (mController.IsPresetLoading() || mController.IsApplyingState() || mController.AreSlotViewsBusy() ||
        inSource == kSourcePresetApplying || inSource == kSourceStateApplying)
        return;
    // A selector or amount holding bytes counts as 0, and says so in the log.
    const float value = inValue->GetFloat();
    // The unsigned difference tests both ends of the block at once: an id below the first wraps to
    // a huge number, as 99 - 100 gives 4294967295, and fails the comparison.
    if (inParamId - mLayout.mFirstSourceSelector < mLayout.mRows)
        OnSelectorChanged(true, inParamId - mLayout.mFirstSourceSelector, value);
    else if (inParamId - mLayout.mFirstDestinationSelector < mLayout.mColumns)
        OnSelectorChanged(false, inParamId - mLayout.mFirstDestinationSelector, value);
    else if (const auto found = mAmounts.find(inParamId); found != mAmounts.end())
        UpdateEngineAmount(found->second.first, found->second.second);
}

// A row (or column) changed its source (or destination): the amounts of the
// pairs it left are recomputed from what still routes them, or reset.
void ModMatrixManager::OnSelectorChanged(bool inRow, std::uint32_t inIndex, float inValue)
{
    std::vector<Selection>& own = inRow ? mRowSelections : mColumnSelections;
    const std::vector<Selection>& other = inRow ? mColumnSelections : mRowSelections;
    // The old selection is saved before it is overwritten, and the count is taken afterwards, so
    // remaining tells how many rows (or columns) still hold the old one.
    const Selection old = own[inIndex];
    own[inIndex] = SelectionOf(inValue, inRow ? mLayout.mSources : mLayout.mDestinations);
    const auto remaining = std::count(own.begin(), own.end(), old);
    for (std::uint32_t o = 0; o < other.size(); ++o)
    {
        // A pair needs both sides, so a column (or row) without a selection has no amount to
        // update.
        if (!other[o].mSet)
            continue;
        if (old.mSet)
        {
            if (remaining != 0)
            {
                // Each call sums up all cells of the pair, so rows that share the selection arrive
                // at the same amount and the repetition does no harm.
                for (std::uint32_t j = 0; j < own.size(); ++j)
                    if (own[j].mSet && own[j].mIndex == old.mIndex)
                        inRow ? UpdateEngineAmount(j, o) : UpdateEngineAmount(o, j);
            }
            else if (inRow)
                SetEngineAmount(old.mIndex, other[o].mIndex, 0.5f);
            else
                SetEngineAmount(other[o].mIndex, old.mIndex, 0.5f);
        }
        // The pairs of the new selection follow once the old ones are settled. A selector moved to
        // none has no new pairs.
        if (own[inIndex].mSet)
            inRow ? UpdateEngineAmount(inIndex, o) : UpdateEngineAmount(o, inIndex);
    }
}

void ModMatrixManager::UpdateEngineAmount(std::uint32_t inRow, std::uint32_t inColumn)
{
    // A run of amounts may go on past the last row (or start beyond it): such
    // a cell routes nothing, and has no selection to read.
    if (inRow >= mRowSelections.size() || inColumn >= mColumnSelections.size())
        return;
    const Selection row = mRowSelections[inRow];
    const Selection column = mColumnSelections[inColumn];
    if (!row.mSet || !column.mSet)
        return;
    // The sum covers every cell whose row and column carry the same selections, not just the given
    // one; two rows on one source both contribute.
    float sum = 0.f;
    for (std::uint32_t i = 0; i < mLayout.mRows; ++i)
    {
        if (!(mRowSelections[i] == row))
            continue;
        for (std::uint32_t j = 0; j < mLayout.mColumns; ++j)
        {
            if (!(mColumnSelections[j] == column))
                continue;
            // The runs need not fill the matrix, and a position without an amount adds nothing.
            const auto cell = mCells.find(i * mLayout.mColumns + j);
            if (cell == mCells.end())
                continue;
            const float normalised = mController.GetParamValueById(cell->second);
            // The addition uses the mapped values, not the normalised ones, so that negative
            // amounts can cancel positive ones.
            sum += mController.GetDescriptorOfId(cell->second).mMapping.ToValue(normalised);
        }
    }
    // Brings -1..1 to the normalised range. Cells of 0.5 and 0.25 sum to 0.75 and give 0.875; a
    // sum of 1.5 gives 1.25, clamped to 1. A sum of 0 gives 0.5, the value used for a reset.
    SetEngineAmount(row.mIndex, column.mIndex, std::clamp((sum + 1.f) * 0.5f, 0.f, 1.f));
}

void ModMatrixManager::SetEngineAmount(std::uint32_t inSource, std::uint32_t inDestination, float inValue)
{
    mController.SetParamValue(kSourceInternal, GetEngineAmountParamId(inSource, inDestination), ParamValue(inValue));
}

void ModMatrixManager::RefreshAll()
{
    // Neutral first: the updates at the end write only pairs that are routed, and the others would
    // otherwise keep an earlier amount.
    for (std::uint32_t s = 0; s < mLayout.mSources; ++s)
        for (std::uint32_t d = 0; d < mLayout.mDestinations; ++d)
            SetEngineAmount(s, d, 0.5f);
    for (std::uint32_t r = 0; r < mLayout.mRows; ++r)
        mRowSelections[r] =
            SelectionOf(mController.GetParamValueById(mLayout.mFirstSourceSelector + r), mLayout.mSources);
    for (std::uint32_t c = 0; c < mLayout.mColumns; ++c)
        mColumnSelections[c] =
            SelectionOf(mController.GetParamValueById(mLayout.mFirstDestinationSelector + c), mLayout.mDestinations);
    // Only after all row and column selections are read, because each update compares them across
    // the whole matrix. Cells outside the matrix or without a selection are passed over.
    for (const auto& [id, cell] : mAmounts)
        UpdateEngineAmount(cell.first, cell.second);
}

} // namespace Vorlake::WrapperLib
