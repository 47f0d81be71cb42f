// The "envelopepanelmanager" action: several envelopes share three panels; a
// selector parameter says which envelope is edited, and that envelope's panel
// parameter which of the three panels is open.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "actions/EnvelopeSwitching.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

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

} // namespace Vorlake::JuceVorlakeLib
