#include "actions/MouseDispatcher.h"

#include "DeclarativeUI/ReplaceNodes.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
SmartComponent* FindComponent(SShared& ioShared, const std::string& inTitle)
{
    const auto it = ioShared.mComponents.find(inTitle);
    return it == ioShared.mComponents.end() ? nullptr : it->second;
}
} // namespace

// -- Mouse dispatcher -------------------------------------------------------------------------------

std::unique_ptr<MouseDispatcher> MouseDispatcher::Create(const XmlNode& inNode, const std::string& inTitle,
                                                         SShared& ioShared)
{
    const std::string maskTitle = XMLUtils::GetRequiredAttribute(ioShared, "mask-name", &inNode, nullptr);
    SmartComponent* mask = FindComponent(ioShared, maskTitle);
    if (mask == nullptr)
        KYV_THROW("Maskcomponent ", maskTitle, " not found for MouseDispatcher ", inTitle);
    auto dispatcher = std::make_unique<MouseDispatcher>(inTitle, mask);
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (XmlName(child) != "smartcomponent")
            KYV_THROW("[MOUSE DISPATCHER] Unknown node ", XmlName(child));
        const std::string title = XMLUtils::GetRequiredAttribute(ioShared, "title", child, nullptr);
        SmartComponent* target = FindComponent(ioShared, title);
        if (target == nullptr)
            KYV_THROW("The MouseDispatcher target component ", title, " has not been found.");
        const XmlAttribute* type = child->first_attribute("event_type");
        if (type == nullptr)
            XMLUtils::ThrowRequiredAttribute("event_type", {});
        dispatcher->mTargets.push_back(Target{target, XmlValue(type) == "right_click" ? 0 : 1});
    }
    return dispatcher;
}

MouseDispatcher::MouseDispatcher(const std::string& inTitle, SmartComponent* inMask)
    : ISmartComponentListener(inTitle), mMask(inMask)
{
    mMask->AddListener(this);
}

void MouseDispatcher::Dispatch(const juce::MouseEvent& inEvent, Gesture inGesture)
{
    if (mMask == nullptr)
        return;
    // Right-button targets first when both buttons are down.
    for (const int button : {0, 1})
    {
        const bool down = button == 0 ? inEvent.mods.isRightButtonDown() : inEvent.mods.isLeftButtonDown();
        if (!down)
            continue;
        for (const Target& target : mTargets)
        {
            SmartComponent* component = target.mComponent.getComponent();
            if (target.mButton != button || component == nullptr)
                continue;
            if (inGesture == Gesture::Down)
                component->mouseDown(inEvent);
            else if (inGesture == Gesture::Up)
                component->mouseUp(inEvent);
            else
            {
                component->toFront(true);
                component->mouseDrag(inEvent);
                mMask->toFront(true);
            }
        }
    }
}

void MouseDispatcher::onSmartComponentClicked(SmartComponent* /*inComponent*/, const juce::MouseEvent& inEvent)
{
    Dispatch(inEvent, Gesture::Down);
}

void MouseDispatcher::OnMouseUp(SmartComponent* /*inComponent*/, const juce::MouseEvent& inEvent)
{
    Dispatch(inEvent, Gesture::Up);
}

void MouseDispatcher::OnMouseDrag(SmartComponent* /*inComponent*/, const juce::MouseEvent& inEvent)
{
    Dispatch(inEvent, Gesture::Drag);
}

void MouseDispatcher::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent != mMask)
        return;
    mTargets.clear();
    mMask = nullptr;
}

// -- Multi-component listener -----------------------------------------------------------------------

std::unique_ptr<MultiComponentListener> MultiComponentListener::Create(const XmlNode& inNode,
                                                                       const std::string& inTitle, SShared& ioShared)
{
    auto listener = std::make_unique<MultiComponentListener>(inTitle);
    // The aliases of the "replace" sets go into a copy of the string
    // constants, made once: the build context keeps its own values.
    StringConstantMap constants = ioShared.mStringConstants;
    for (const AliasMap& set : ReplaceNodeGetListOfAliasMap(&inNode, ioShared))
    {
        set.ApplyToStringConstants(constants, ioShared.UsesBraceSyntax());
        // The titles are expanded with the copy in force.
        std::swap(ioShared.mStringConstants, constants);
        const juce::ScopeGuard restore{[&] { std::swap(ioShared.mStringConstants, constants); }};
        for (const XmlNode* child = set.mGroupNode->first_node(); child != nullptr; child = child->next_sibling())
        {
            const std::string_view tag = XmlName(child);
            if (child->type() != rapidxml::node_element || tag == "replace" || tag == "group")
                continue;
            if (tag != "smartcomponent")
                KYV_THROW("[MultiComponentListener] Unknown node ", tag);
            const std::string title = XMLUtils::GetRequiredAttribute(ioShared, "title", child, nullptr);
            SmartComponent* component = FindComponent(ioShared, title);
            if (component == nullptr)
                KYV_THROW("The component ", title, " has not been found.");
            listener->Watch(component);
        }
    }
    return listener;
}

MultiComponentListener::MultiComponentListener(const std::string& inTitle) : ISmartComponentListener(inTitle)
{
    RegisterSignal<void(int)>("sendfirstvisible", &mSendFirstVisible);
}

void MultiComponentListener::Watch(SmartComponent* inComponent)
{
    mComponents.push_back(inComponent);
    inComponent->AddListener(this);
}

void MultiComponentListener::OnShownChanged(SmartComponent* /*inComponent*/, bool /*inShown*/)
{
    const auto it = std::find_if(mComponents.begin(), mComponents.end(),
                                 [](const SmartComponent* inComponent) { return inComponent->isVisible(); });
    if (it != mComponents.end())
        mSendFirstVisible(static_cast<int>(it - mComponents.begin()));
}

void MultiComponentListener::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    mComponents.clear();
}

} // namespace Vorlake::JuceVorlakeLib
