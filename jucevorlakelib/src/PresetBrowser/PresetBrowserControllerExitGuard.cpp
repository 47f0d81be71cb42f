// A host may leave its instances to the process exit (it quits without
// closing the project, or releases them from a static destructor of its own).
// The exit then destroys the module's static tables while a population task
// may still read them on its own thread. The guard below is a static made
// after those tables, so the exit destroys it before them: it stops and waits
// for every task still running while the tables are whole.
#include "PresetBrowser/PresetBrowserController.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/SmartFilledController.h"
#include "Json/DefaultTags.h"

#include <array>
#include <atomic>

namespace Vorlake::JuceVorlakeLib
{

namespace
{

constexpr std::size_t kGuardedTasks = 64;

// Storage with trivial destructors: a controller released after the guard
// went (by the host's own exit code) still finds its slot readable.
constinit std::array<std::atomic<PresetBrowserController*>, kGuardedTasks> gGuarded{};
constinit std::atomic<bool> gExiting{false};

struct PopulateExitGuard
{
    PopulateExitGuard() = default;
    PopulateExitGuard(const PopulateExitGuard&) = delete;
    PopulateExitGuard& operator=(const PopulateExitGuard&) = delete;
    ~PopulateExitGuard()
    {
        gExiting = true;
        for (auto& slot : gGuarded)
            if (PresetBrowserController* controller = slot.exchange(nullptr))
                controller->StopPopulateTask();
    }
};

void MakeGuard()
{
    // Every table a pass reads is made first, so that each is older than the
    // guard and outlives it.
    (void)InstrumentVariations();
    (void)InstrumentUpgrades();
    (void)InstrumentRenames();
    (void)InstrumentShortNames();
    (void)PresetTypes();
    (void)PresetSubtypesByType();
    (void)FxPresetSubtypesByType();
    (void)PresetCharacteristics();
    (void)FxPresetCharacteristics();
    (void)DefaultFactoryPacks();
    (void)FxFactoryPacks();
    (void)GetFactoryPacks(0);
    (void)PresetTypeRenames();
    (void)PresetSubtypeRenames();
    (void)PresetCharacteristicRenames();
    (void)DefaultTags();
    (void)PresetBrowserModel::DefaultTagNames();
    (void)GetFilterCategoryNames();
    static PopulateExitGuard guard;
}

} // namespace

bool PresetBrowserController::GuardPopulateTask()
{
    MakeGuard();
    if (gExiting)
        return false;
    for (auto& slot : gGuarded)
    {
        PresetBrowserController* expected = nullptr;
        if (slot.compare_exchange_strong(expected, this))
            return true;
    }
    // More instances populating at once than slots: this one runs unguarded.
    return true;
}

void PresetBrowserController::UnguardPopulateTask()
{
    for (auto& slot : gGuarded)
    {
        PresetBrowserController* expected = this;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

} // namespace Vorlake::JuceVorlakeLib
