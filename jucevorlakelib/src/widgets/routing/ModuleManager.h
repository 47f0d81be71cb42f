// The module switcher: the children are modules, the parameters positions laid
// out as equal columns; each position's item index chooses the module shown in
// its column (or none), and a module stands in one column at most.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class ModuleManager : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ModuleManager(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                  const std::vector<int>& inParamIds, int inEmptyIndex);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;

    int GetModuleCount() const { return static_cast<int>(mModules.size()); }
    const std::vector<int>& GetShown() const { return mShown; }

private:
    int IndexOf(int inParamId);
    bool IsSelected(int inModule);
    float EmptyValue(int inParamId);
    void Announce(int inModule, bool inShown) { mModuleChanged(inModule, inShown ? 1 : 0); }

    int mEmptyIndex;
    float mColumnFraction = 0.0f;
    std::vector<int> mPositionParams;
    std::vector<DeclarativeUI::SmartComponent*> mModules;
    std::vector<int> mShown;
    DeclarativeUI::SignalOf<void(int, int)> mModuleChanged;
};

} // namespace Vorlake::JuceVorlakeLib
