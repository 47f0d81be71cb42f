// The "linkedcompparamdispatcher" action: a numbered family of parameters in
// which one member is the master and linked members follow its changes, with
// the same value, the offset they had when linked, or the same step. In signal
// mode the new values are emitted instead of written.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class LinkedComponentParamDispatcher : public DeclarativeUI::ISmartComponentListener,
                                       public DeclarativeUI::IViewControlled,
                                       public DeclarativeUI::Signals,
                                       public DeclarativeUI::Slots
{
public:
    struct Settings
    {
        bool mKeepDiff = false;
        bool mSignalMode = false;
        bool mAbsoluteLink = false;
    };

    static std::unique_ptr<LinkedComponentParamDispatcher> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                  const XmlNode& inNode, const std::string& inTitle);
    LinkedComponentParamDispatcher(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                                   const std::vector<int>& inMemberIds, Settings inSettings);
    ~LinkedComponentParamDispatcher() override;

    void SetLinkStatus(int inMember, int inStatus);
    void OnMasterParamChanged(int inParamId, float inValue);
    void UpdateViewFromModel(int inParamId) override;

    std::optional<int> GetMasterParamId() const { return mMasterParamId; }
    const std::unordered_map<std::int32_t, float>& GetLinkedDiffs() const { return mLinkedDiffs; }

private:
    float ValueOf(int inParamId) { return GetParameterController(inParamId).GetNormalizedValue(); }

    std::optional<int> mMasterParamId;
    std::unordered_map<std::int32_t, float> mLinkedDiffs;
    Settings mSettings;
    float mLastMasterValue = -1.0f;
    DeclarativeUI::SignalOf<void(int, float)> mUpdateParam;
};

} // namespace Vorlake::JuceVorlakeLib
