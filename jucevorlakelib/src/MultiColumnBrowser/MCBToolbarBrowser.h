// The multi-column browser over the presets of the current instrument by
// category ("MCBToolbarPresetBrowser"): the first column lists "All", then
// "Filter" while the preset browser filters its results, then the categories
// (the types, or the subtypes of the types named by "show-subtypes-for-types")
// that hold presets; the second column lists the presets of the category.
// Choosing a preset makes it the preset browser's current preset and sets its
// type or subtype filter to the category ("All" clears the filters), so that
// the main preset browser follows the same choice.
//
// Every record a node stands for is the browser's own copy: the controller
// replaces its result list whenever it refreshes, also while a choice is being
// handled. Without a preset browser controller an operation raises the
// controller's runtime error; the slots and the clicks log it and change
// nothing.
//
// Message thread only.
#pragma once

#include "MultiColumnBrowser/IMCBBrowser.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class IPresetManager;
class PresetBrowserController;

// What a preset node stands for: the identity and, for a result, its file.
struct MCBToolbarPresetRecord
{
    PresetDataId mId;
    // Known for a result row; else looked up when the preset is chosen.
    std::string mPath;
};

class MCBToolbarBrowser : public IMCBBrowser
{
public:
    static constexpr const char* kAllCategory = "All";
    static constexpr const char* kFilterCategory = "Filter";
    // The instrument key of a preset that has none: every instrument.
    static constexpr std::int32_t kAnyInstrument = 105;

    MCBToolbarBrowser(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                      DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const DeclarativeUI::ParametersAttributes& inRecord, IPresetManager* inPresetManager);
    ~MCBToolbarBrowser() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName,
                                                                 IPresetManager* inPresetManager);

    // -- Overrides ----------------------------------------------------------------------
    void UpdateAfterChildrenLoading() override;
    void OpenComponent() override;
    // The legacy parameter's rebuild, a missing controller logged.
    void UpdateViewFromModel(int inParamId) override;
    // Nothing can be removed.
    bool RemoveNode(MCBTreeNode* inNode) override;
    // The base's choice; a real choice of a preset then sets the filters and
    // the current preset.
    void SelectNode(MCBTreeNode* inNode, bool inPreSelect, bool inFromStep) override;
    void RefreshFromSelectedNode() override {}
    MCBTreeNode* GetInitialSelection() override;
    void OnSelectionRestored() override;
    std::unique_ptr<MCBTreeNode> CreateDataTree() override;

    // -- State ---------------------------------------------------------------------------
    std::int32_t GetInstrumentId() const { return mInstrumentId; }
    std::int32_t GetVariationId() const { return mVariationId; }
    const std::vector<std::string>& GetShowSubtypesForTypes() const { return mShowSubtypesForTypes; }
    const std::string& GetCurrentCategory() const { return mCurrentCategory; }
    const std::vector<MCBToolbarPresetRecord>& GetPresets() const { return *mPresets; }
    const std::vector<MCBToolbarPresetRecord>& GetFilterRecords() const { return *mFilterRecords; }
    // The record of a preset node (null for a category).
    static const MCBToolbarPresetRecord* RecordOf(const MCBTreeNode* inNode);

private:
    using Records = std::vector<MCBToolbarPresetRecord>;

    // The controller; the runtime error "The preset Browser Controller hasn't
    // been created yet" when the preset manager has none.
    PresetBrowserController& Controller() const;
    PresetBrowserModel* Model() const;
    // The list mode counts as filtering (1 or 2).
    bool IsListFiltering() const;
    // The category node holding one preset node per record.
    static std::unique_ptr<MCBTreeNode> MakeCategory(const std::string& inName,
                                                     const std::shared_ptr<const Records>& inRecords);
    static void AddPresetNode(MCBTreeNode& ioCategory, const std::shared_ptr<const Records>& inRecords,
                              std::size_t inIndex);
    static std::shared_ptr<const Records> CopyResults(const PresetBrowserModel* inModel);
    // The category names of step "show subtypes": subtypes first, then the other types.
    std::vector<std::string> CategoryNames(PresetBrowserController& ioController) const;
    void ApplyChoice(const MCBTreeNode& inNode, const MCBToolbarPresetRecord& inRecord,
                     std::int64_t inPreviousTopIndex);
    // Empties "Filter" and fills it again from the results, or removes it.
    void RefillFilterCategory(bool inKeep);

    IPresetManager* mPresetManager;
    std::int32_t mInstrumentId = 0;
    std::int32_t mVariationId = 2;
    std::vector<std::string> mShowSubtypesForTypes;
    std::string mCurrentCategory;
    // Each preset node also holds the list its record lies in, so that a list
    // replaced by a new build or a refill lives as long as a node of it.
    std::shared_ptr<const Records> mPresets = std::make_shared<const Records>();
    std::shared_ptr<const Records> mFilterRecords = std::make_shared<const Records>();
    // Set while the GUI is built: a build without a controller gives an empty tree.
    bool mBuilding = false;
    // The selection found the current preset: the dispatcher is asked to make
    // this browser the active one once the selection is in place.
    bool mActivationPending = false;
};

void RegisterMultiColumnToolbarWidgets();

} // namespace Vorlake::JuceVorlakeLib
