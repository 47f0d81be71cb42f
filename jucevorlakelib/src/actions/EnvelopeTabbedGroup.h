// The "env_tabbed_group" action: a tab parameter opens one of three envelope
// components; in synced mode the third tab has two variants, chosen by a sync
// parameter.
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
