/*
 * Keeps one of three panels open according to a selector parameter and one panel parameter for
 * each envelope. Create checks the parameter count and looks the panels up, so they must already
 * exist below the root. Afterwards UpdateViewFromModel reacts to parameter changes and ShowPanel
 * opens and closes. The order of the ids carries meaning: position 0 is the selector and position
 * n belongs to envelope n - 1. mCurrentEnv remembers the selection, so that changes for other
 * envelopes leave the view alone.
 */
#include "actions/EnvelopePanelManager.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using namespace EnvelopeSwitching;

std::unique_ptr<EnvelopePanelManager> EnvelopePanelManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inTitle)
{
    const std::vector<int> ids = ParamsOf(ioBuilder, inNode, inTitle);
    const XmlAttribute* count = inNode.first_attribute("nb-env");
    // A missing or non-numeric count gives 0, in which case only the selector is accepted.
    const std::int32_t envCount = count != nullptr ? std::atoi(std::string(XmlValue(count)).c_str()) : 0;
    // The sum is done in 64 bits so that a huge count cannot overflow. For example, nb-env="4"
    // requires five parameters.
    if (static_cast<std::int64_t>(ids.size()) != static_cast<std::int64_t>(envCount) + 1)
        KYV_THROW("[Envelope Panel Manager] Wrong number of parameters, expected : ",
                  static_cast<std::int64_t>(envCount) + 1, ", actual : ", ids.size());
    auto manager = std::make_unique<EnvelopePanelManager>(inTitle, &ioBuilder, ids, envCount);
    for (const XmlNode* child = inNode.first_node("panel"); child != nullptr; child = child->next_sibling("panel"))
    {
        // A fourth panel throws, while fewer than three pass here and make ShowPanel do nothing.
        if (manager->mPanels.size() == 3)
            KYV_THROW("[Envelope Panel Manager] Trying to have more than 3 panels.");
        const XmlAttribute* name = child->first_attribute("name");
        if (name == nullptr)
            KYV_THROW("[Envelope Panel Manager] ", inTitle, " : a panel has no name.");
        const std::string title(XmlValue(name));
        SmartComponent* panel = FindBelowRoot(ioBuilder, title);
        if (panel == nullptr)
            KYV_THROW("[Env Panel Manager] Component ", title, " does not exist.");
        manager->mPanels.emplace_back(panel);
    }
    return manager;
}

EnvelopePanelManager::EnvelopePanelManager(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                           const std::vector<int>& inParamIds, std::int32_t inEnvCount)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle), mEnvCount(inEnvCount),
      mParamIds(inParamIds)
{
}

void EnvelopePanelManager::UpdateViewFromModel(int inParamId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), inParamId);
    if (found == mParamIds.end())
        return;
    const auto position = found - mParamIds.begin();
    IBoundParameterController* changed = ControllerOf(*this, inParamId);
    if (changed == nullptr)
        return;
    if (position == 0)
    {
        const int selected = changed->GetDiscreteIndex();
        // Stored before the range check on purpose of order: with a selection past the list, no
        // panel parameter matches mCurrentEnv any more, and the open panel stays as it is. A
        // selection of 2 gives envelope 1, whose parameter is at position 2.
        mCurrentEnv = selected - 1;
        // A selector with more items than envelopes names no panel parameter.
        if (selected < 0 || static_cast<std::size_t>(selected) >= mParamIds.size())
            return;
        if (IBoundParameterController* panel = ControllerOf(*this, mParamIds[static_cast<std::size_t>(selected)]))
            ShowPanel(panel->GetDiscreteIndex());
        return;
    }
    // Only the selected envelope may move the panels; the others are read when they become
    // selected.
    if (position > mEnvCount || position - 1 != mCurrentEnv)
        return;
    ShowPanel(changed->GetDiscreteIndex());
}

void EnvelopePanelManager::ShowPanel(int inPanel)
{
    if (mPanels.size() != 3)
        return;
    // An index outside 0 to 2 matches no panel, so all three close and the index is still
    // recorded.
    for (std::size_t i = 0; i < mPanels.size(); ++i)
        SetOpen(mPanels[i], static_cast<int>(i) == inPanel);
    mCurrentPanel = inPanel;
}

void EnvelopePanelManager::OnAllGUILoaded()
{
    // Refreshing the selector is enough, because that branch also reads the selected envelope's
    // panel parameter.
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds.front());
}

} // namespace Vorlake::JuceVorlakeLib
