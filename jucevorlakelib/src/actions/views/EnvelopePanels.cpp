#include "actions/views/EnvelopePanels.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The node's parameter list; a node naming only "param" gives that one.
std::vector<int> ParamsOf(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, ioBuilder.GetShared());
    if (record.mParamIds.empty() && record.mParamId != -1)
        return {record.mParamId};
    return record.mParamIds;
}

SmartComponent* FindBelowRoot(UIBuilder& ioBuilder, const std::string& inName)
{
    const SmartComponent* root = ioBuilder.GetRootComponent();
    return root != nullptr ? root->FindChild(inName, true) : nullptr;
}

void SetOpen(const ComponentRef& inComponent, bool inOpen)
{
    SmartComponent* component = inComponent.getComponent();
    if (component == nullptr)
        return;
    if (inOpen)
        component->OpenComponent();
    else
        component->CloseComponent();
}

IBoundParameterController* ControllerOf(IViewControlled& ioView, int inParamId)
{
    for (const ParamControllerEntry& entry : ioView.GetEntries())
        if (entry.mParamId == inParamId && entry.mController)
            return entry.mController.get();
    return nullptr;
}
} // namespace

std::unique_ptr<EnvelopePanelManager> EnvelopePanelManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inTitle)
{
    const std::vector<int> ids = ParamsOf(ioBuilder, inNode, inTitle);
    const XmlAttribute* count = inNode.first_attribute("nb-env");
    const std::int32_t envCount = count != nullptr ? std::atoi(std::string(XmlValue(count)).c_str()) : 0;
    if (static_cast<std::int64_t>(ids.size()) != static_cast<std::int64_t>(envCount) + 1)
        KYV_THROW("[Envelope Panel Manager] Wrong number of parameters, expected : ",
                  static_cast<std::int64_t>(envCount) + 1, ", actual : ", ids.size());
    auto manager = std::make_unique<EnvelopePanelManager>(inTitle, &ioBuilder, ids, envCount);
    for (const XmlNode* child = inNode.first_node("panel"); child != nullptr; child = child->next_sibling("panel"))
    {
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
        mCurrentEnv = selected - 1;
        // A selector with more items than envelopes names no panel parameter.
        if (selected < 0 || static_cast<std::size_t>(selected) >= mParamIds.size())
            return;
        if (IBoundParameterController* panel = ControllerOf(*this, mParamIds[static_cast<std::size_t>(selected)]))
            ShowPanel(panel->GetDiscreteIndex());
        return;
    }
    if (position > mEnvCount || position - 1 != mCurrentEnv)
        return;
    ShowPanel(changed->GetDiscreteIndex());
}

void EnvelopePanelManager::ShowPanel(int inPanel)
{
    if (mPanels.size() != 3)
        return;
    for (std::size_t i = 0; i < mPanels.size(); ++i)
        SetOpen(mPanels[i], static_cast<int>(i) == inPanel);
    mCurrentPanel = inPanel;
}

void EnvelopePanelManager::OnAllGUILoaded()
{
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds.front());
}

std::unique_ptr<EnvelopeTabbedGroup> EnvelopeTabbedGroup::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const std::vector<int> ids = ParamsOf(ioBuilder, inNode, inTitle);
    const bool synced = XMLUtils::GetBoolAttribute("synced-param", &inNode, shared.GetStyleNode(inNode), true);
    const std::size_t expected = synced ? 2 : 1;
    if (ids.size() != expected)
        KYV_THROW("[Envelope tabbed group] Wrong number of parameters, expected : ", expected,
                  ", actual : ", ids.size());
    auto group = std::make_unique<EnvelopeTabbedGroup>(inTitle, &ioBuilder, ids, synced);
    for (const XmlNode* child = inNode.first_node("envelope"); child != nullptr && group->mEnvelopes.size() < 4;
         child = child->next_sibling("envelope"))
    {
        const XmlAttribute* component = child->first_attribute("component");
        if (component == nullptr)
            KYV_THROW("[Envelope tabbed group] ", inTitle, " : an envelope has no component.");
        const std::string name = shared.ExpandConstants(std::string(XmlValue(component)));
        SmartComponent* envelope = FindBelowRoot(ioBuilder, name);
        if (envelope == nullptr)
            KYV_THROW("[EnvTabbedGroup] Component ", name, " does not exist.");
        group->mEnvelopes.emplace_back(envelope);
    }
    return group;
}

EnvelopeTabbedGroup::EnvelopeTabbedGroup(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                         const std::vector<int>& inParamIds, bool inSyncedMode)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle), mParamIds(inParamIds),
      mSyncedMode(inSyncedMode)
{
}

void EnvelopeTabbedGroup::SetOpen(std::size_t inIndex, bool inOpen)
{
    // A group declaring fewer components than its mode uses skips the rest.
    if (inIndex < mEnvelopes.size())
        ::Vorlake::JuceVorlakeLib::SetOpen(mEnvelopes[inIndex], inOpen);
}

void EnvelopeTabbedGroup::UpdateViewFromModel(int inParamId)
{
    IBoundParameterController* changed = ControllerOf(*this, inParamId);
    if (changed == nullptr || mParamIds.empty())
        return;
    if (inParamId == mParamIds[0])
    {
        const int tab = changed->GetDiscreteIndex();
        if (mSyncedMode && tab >= 2)
        {
            if (tab > 2)
                return;
            SetOpen(0, false);
            SetOpen(1, false);
            SetOpen(2, !mSyncedOn);
            SetOpen(3, mSyncedOn);
            mCurrentTab = mSyncedOn ? 3 : 2;
            return;
        }
        const std::size_t count = mSyncedMode ? 4 : 3;
        for (std::size_t i = 0; i < count; ++i)
            SetOpen(i, static_cast<int>(i) == tab);
        mCurrentTab = tab;
        return;
    }
    if (mSyncedMode && mParamIds.size() > 1 && inParamId == mParamIds[1])
    {
        mSyncedOn = changed->GetNormalizedValue() >= 0.5f;
        if (mCurrentTab >= 2)
        {
            SetOpen(2, !mSyncedOn);
            SetOpen(3, mSyncedOn);
        }
    }
}

void EnvelopeTabbedGroup::OnAllGUILoaded()
{
    if (mSyncedMode && mParamIds.size() > 1)
        UpdateViewFromModel(mParamIds[1]);
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds[0]);
}

} // namespace Vorlake::JuceVorlakeLib
