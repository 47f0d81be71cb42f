#include "actions/MultiEnvAutoZoom.h"

#include "DeclarativeUI/SShared.h"

#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

std::unique_ptr<MultiEnvAutoZoom> MultiEnvAutoZoom::Create(const XmlNode& inNode, const std::string& inTitle,
                                                           SShared& ioShared)
{
    auto zoom = std::make_unique<MultiEnvAutoZoom>(inTitle);
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        // Only elements name editors: text between them is no child to refuse.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(XmlName(child));
        const XmlAttribute* name = child->first_attribute("name");
        if (tag != "comp" || name == nullptr)
            KYV_THROW("[MultiEnvAutoZoom] Unknown node ", tag, ", or missing name attribute");
        const std::string title(XmlValue(name));
        const auto found = ioShared.mComponents.find(title);
        if (found == ioShared.mComponents.end() || found->second == nullptr)
            KYV_THROW("The component ", title, " has not been found.");
        auto* owner = dynamic_cast<Envelopes::DraggablePoint::Owner*>(found->second);
        if (owner == nullptr)
            KYV_THROW("[MultiEnvAutoZoom] Node ", tag, " is not a DraggablePoint::Owner");
        zoom->mOwners.push_back(owner);
    }
    return zoom;
}

MultiEnvAutoZoom::MultiEnvAutoZoom(const std::string& inTitle) : ISmartComponentListener(inTitle)
{
    RegisterSignal<void(double)>("SendLastPtPosition", &mSendLastPtPosition);
    RegisterSlot<void()>("LastPtPositionAsked", [this] { OnLastPtPositionAsked(); });
}

MultiEnvAutoZoom::~MultiEnvAutoZoom()
{
    DisconnectIncomingConnections();
}

void MultiEnvAutoZoom::OnLastPtPositionAsked()
{
    double furthest = 0.0;
    for (auto* owner : mOwners)
        if (dynamic_cast<SmartComponent*>(owner) != nullptr)
            furthest = std::max(furthest, owner->GetLastPointPosition());
    mSendLastPtPosition(furthest);
}

} // namespace Vorlake::JuceVorlakeLib
