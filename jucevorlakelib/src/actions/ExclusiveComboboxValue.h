// The "exclusive_combobox" action: a group of discrete parameters over one
// item list whose choices should not repeat. Whenever one of them takes an
// item, that item is shown disabled in the target comboboxes and the item it
// left is shown enabled again; non-exclusive items are never disabled.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Combobox;
namespace DeclarativeUI
{
class UIBuilder;
}

class ExclusiveComboboxValue : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<ExclusiveComboboxValue> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inTitle);
    ExclusiveComboboxValue(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds);
    ~ExclusiveComboboxValue() override;

    void AddTarget(Combobox* inCombobox);
    void AddNonExclusiveValue(std::int32_t inIndex) { mNonExclusiveValues.insert(inIndex); }

    void UpdateViewFromModel(int inParamId) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

private:
    std::vector<int> mParamIds;
    std::map<std::int32_t, std::int32_t> mLastIndex;
    std::vector<Combobox*> mTargets;
    std::set<std::int32_t> mNonExclusiveValues;
};

} // namespace Vorlake::JuceVorlakeLib
