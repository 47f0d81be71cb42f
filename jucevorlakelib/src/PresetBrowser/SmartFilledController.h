// The controller behind one filter of the preset browser (types, subtypes,
// characteristics, packs, banks): the entries the filter lists, which it
// pushes to the list widgets registered with it, and the names the user has
// selected in it. The database side fills both.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class SimpleFilledComponent;
class IPresetBrowserBanks;

class SmartFilledController
{
public:
    explicit SmartFilledController(std::vector<std::string> inEntries = {}) : mEntries(std::move(inEntries)) {}
    // The views still registered forget this controller.
    virtual ~SmartFilledController();
    SmartFilledController(const SmartFilledController&) = delete;
    SmartFilledController& operator=(const SmartFilledController&) = delete;

    // The names selected in the filter, in selection order.
    const std::vector<std::string>& GetSelectedNames() const { return mSelectedNames; }
    void SetSelectedNames(std::vector<std::string> inNames) { mSelectedNames = std::move(inNames); }

    void SetEntries(std::vector<std::string> inEntries) { mEntries = std::move(inEntries); }
    const std::vector<std::string>& GetEntries() const { return mEntries; }
    void AddView(SimpleFilledComponent* inView);
    void RemoveView(SimpleFilledComponent* inView);
    // Pushes the entry list to every registered view again.
    void RefreshViews();

    // The preset browser controller behind the filter (not owned; null: none).
    IPresetBrowserBanks* mPresetBrowserController = nullptr;

private:
    std::vector<std::string> mSelectedNames;
    std::vector<std::string> mEntries;
    std::vector<juce::Component::SafePointer<juce::Component>> mViews;
};

// The filters the preset popup menu reads.
class FilterTypesController : public SmartFilledController
{
};
class FilterSubtypesController : public SmartFilledController
{
};

} // namespace Vorlake::JuceVorlakeLib
