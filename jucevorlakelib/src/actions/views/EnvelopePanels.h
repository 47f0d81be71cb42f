// Two actions that show one of several alternative envelope editors from
// discrete parameters: "envelopepanelmanager" (several envelopes sharing three
// panels, chosen by a selector and the selected envelope's panel parameter)
// and "env_tabbed_group" (a tab parameter, with a synced variant of the third
// tab chosen by a sync parameter).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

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

// Components are held weakly: a panel deleted before the action is skipped.
using ComponentRef = juce::Component::SafePointer<DeclarativeUI::SmartComponent>;

class EnvelopePanelManager : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<EnvelopePanelManager> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inTitle);
    EnvelopePanelManager(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                         const std::vector<int>& inParamIds, std::int32_t inEnvCount);

    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;
    void ShowPanel(int inPanel);

    std::int32_t GetCurrentEnv() const { return mCurrentEnv; }
    std::int32_t GetCurrentPanel() const { return mCurrentPanel; }

private:
    std::int32_t mEnvCount;
    std::int32_t mCurrentEnv = 0;
    std::int32_t mCurrentPanel = 0;
    std::vector<ComponentRef> mPanels;
    std::vector<int> mParamIds;
};

class EnvelopeTabbedGroup : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<EnvelopeTabbedGroup> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inTitle);
    EnvelopeTabbedGroup(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                        const std::vector<int>& inParamIds, bool inSyncedMode);

    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;

    std::int32_t GetCurrentTab() const { return mCurrentTab; }
    bool IsSyncedOn() const { return mSyncedOn; }

private:
    void SetOpen(std::size_t inIndex, bool inOpen);

    std::vector<int> mParamIds;
    std::vector<ComponentRef> mEnvelopes;
    std::int32_t mCurrentTab = 0;
    bool mSyncedOn = false;
    bool mSyncedMode;
};

} // namespace Vorlake::JuceVorlakeLib
