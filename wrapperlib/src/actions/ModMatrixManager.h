// The user-facing modulation matrix folded into the engine's amounts: rows
// pick engine sources, columns pick engine destinations, and every engine
// amount is the sum of the cells that route the same pair.
#pragma once

#include "Params/BaseParameter.h"
#include "Preset/IPresetManager.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class ModMatrixManager final : public ISlotAction,
                               public IParamListener,
                               public JuceVorlakeLib::IPresetManager::IListener
{
public:
    struct Selection
    {
        std::uint32_t mIndex = 0;
        bool mSet = false;
        bool operator==(const Selection& inOther) const
        {
            return mSet == inOther.mSet && (!mSet || mIndex == inOther.mIndex);
        }
    };
    struct Layout
    {
        std::uint32_t mColumns = 0;
        std::uint32_t mRows = 0;
        std::uint32_t mSources = 0;
        std::uint32_t mDestinations = 0;
        std::uint32_t mFirstAmount = 0;
        std::uint32_t mFirstSourceSelector = 0;
        std::uint32_t mFirstDestinationSelector = 0;
    };
    using Cell = std::pair<std::uint32_t, std::uint32_t>;

    static std::unique_ptr<ModMatrixManager> Create(const XmlNode* inElement, ActionBuildContext& ioContext);
    ~ModMatrixManager() override;

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override { RefreshAll(); }

    std::uint32_t GetEngineAmountParamId(std::uint32_t inSource, std::uint32_t inDestination) const;
    // The selection of a selector value among n choices ("none" first).
    static Selection SelectionOf(float inValue, std::uint32_t inChoices);
    void RefreshAll();

private:
    ModMatrixManager(BaseController& inController, const Layout& inLayout,
                     std::unordered_map<std::uint32_t, Cell> inAmounts,
                     std::unordered_map<std::uint32_t, std::uint32_t> inCells);
    void OnSelectorChanged(bool inRow, std::uint32_t inIndex, float inValue);
    void UpdateEngineAmount(std::uint32_t inRow, std::uint32_t inColumn);
    void SetEngineAmount(std::uint32_t inSource, std::uint32_t inDestination, float inValue);

    BaseController& mController;
    Layout mLayout;
    std::vector<Selection> mRowSelections;
    std::vector<Selection> mColumnSelections;
    std::unordered_map<std::uint32_t, Cell> mAmounts;
    std::unordered_map<std::uint32_t, std::uint32_t> mCells;
    bool mActive = false;
};

} // namespace Vorlake::WrapperLib
