// The "multienvautozoom" action: envelope editors sharing one horizontal zoom;
// asked, it answers the furthest last-point position among them, so that the
// zoom shows every point of every editor.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "widgets/envelopes/DraggablePoint.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
}

class MultiEnvAutoZoom : public DeclarativeUI::Signals,
                         public DeclarativeUI::Slots,
                         public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<MultiEnvAutoZoom> Create(const XmlNode& inNode, const std::string& inTitle,
                                                    DeclarativeUI::SShared& ioShared);
    explicit MultiEnvAutoZoom(const std::string& inTitle);
    ~MultiEnvAutoZoom() override;

    void OnLastPtPositionAsked();

private:
    std::vector<Envelopes::DraggablePoint::Owner*> mOwners;
    DeclarativeUI::SignalOf<void(double)> mSendLastPtPosition;
};

} // namespace Vorlake::JuceVorlakeLib
