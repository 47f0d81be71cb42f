#include "actions/AccessibilityLayers.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "PresetBrowser/SmartFilledComponent.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cctype>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// -- Shortcuts --------------------------------------------------------------------------------------

void AccessibilityShortcut::Parse(const std::string& inText)
{
    std::size_t begin = 0;
    while (true)
    {
        const std::size_t plus = inText.find('+', begin);
        const std::string token = inText.substr(begin, plus == std::string::npos ? std::string::npos : plus - begin);
        const bool known = token == "Ctrl" || token == "Alt" || token == "Shift" || token == "Cmd" ||
                           token == "Command" || token.size() == 1;
        if (!known)
        {
            CLog::Write("common", kLogError, token, " : invalid token while parsing ", inText, " as a shorcut string");
            return;
        }
        if (plus == std::string::npos)
            return;
        begin = plus + 1;
    }
}

std::string AccessibilityLayersManager::ShortcutText(int inModifierFlags, int inKeyCode)
{
    if (inKeyCode <= 0)
    {
        CLog::Write("common", kLogError, inKeyCode, " : Invalid key code, cannot create a shortcut string");
        return {};
    }
    std::string text;
    if ((inModifierFlags & juce::ModifierKeys::ctrlModifier) != 0)
        text += "Ctrl+";
    if ((inModifierFlags & juce::ModifierKeys::shiftModifier) != 0)
        text += "Shift+";
    if ((inModifierFlags & juce::ModifierKeys::altModifier) != 0)
        text += "Alt+";
    text += static_cast<char>(std::tolower(inKeyCode & 0xFF));
    return text;
}

std::string AccessibilityLayersManager::ShortcutKey(const std::string& inText)
{
    std::string key = inText;
    if (!key.empty())
        key.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(key.back())));
    return key;
}

SmartComponent* AccessibilityLayersManager::FindShortcut(const std::string& inText) const
{
    const auto it = mShortcuts.find(inText);
    return it == mShortcuts.end() ? nullptr : it->second.mComponent.getComponent();
}

// -- Declarations -----------------------------------------------------------------------------------

void AccessibilityLayersManager::DeclareLayer(const XmlNode* inNode, const std::string& inTitle, SShared& ioShared,
                                              const std::string& inParentTitle, int inIndex)
{
    bool keepFocus = false;
    if (XMLUtils::GetAttribute("keep-focus", inNode, nullptr) != nullptr)
        keepFocus =
            XMLUtils::GetBoolAttributeOrConstant("keep-focus", inNode, nullptr, false, ioShared.mDoubleConstants);
    std::vector<std::string> names;
    int nested = 0;
    UIBuilderUtils::ForEachChildNode(
        inNode, ioShared,
        [&](const XmlNode& inChild) {
            const std::string_view tag = XmlName(&inChild);
            if (tag == "smartcomponent")
            {
                const std::string title = XMLUtils::GetRequiredAttribute(ioShared, "title", &inChild, nullptr);
                names.push_back(title);
                const auto found = ioShared.mComponents.find(title);
                if (found == ioShared.mComponents.end())
                    return;
                SmartComponent* component = found->second;
                const auto text = [&](std::string_view inName) {
                    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inChild, nullptr);
                    return attribute != nullptr ? ioShared.ExpandBase(std::string(XmlValue(attribute))) : std::string();
                };
                const std::string name = text("name");
                const std::string description = text("description");
                std::string help = text("help");
                if (XMLUtils::GetAttribute("shortcut", &inChild, nullptr) != nullptr)
                {
                    const std::string shortcut = text("shortcut");
                    help = "Shortcut: " + shortcut + " . " + help;
                    AccessibilityShortcut::Parse(shortcut);
                    if (!mShortcuts.emplace(ShortcutKey(shortcut), AccessibilityShortcut{shortcut, component}).second)
                        KYV_THROW("[AccessibilityLayersManager] The shortcut ", shortcut, " is already used ");
                }
                component->SetAccessibilityTexts(name, description, help, false);
                // A preset list's arrow keys and the end of its items' spoken titles.
                if (auto* list = dynamic_cast<SimpleFilledComponent*>(component))
                {
                    if (XMLUtils::GetAttribute("simplefilled-arrow-keys-navigation", &inChild, nullptr) != nullptr)
                        list->SetKeyboardNavigation(XMLUtils::GetBoolAttributeOrConstant(
                            "simplefilled-arrow-keys-navigation", &inChild, nullptr, false, ioShared.mDoubleConstants));
                    if (XMLUtils::GetAttribute("simplefilled-accessibility-title-end", &inChild, nullptr) != nullptr)
                        list->SetNavigationHint(text("simplefilled-accessibility-title-end"));
                }
            }
            else if (tag == "accessibilitylayer")
            {
                const std::string title = XMLUtils::GetRequiredAttribute(ioShared, "title", &inChild, nullptr);
                DeclareLayer(&inChild, title, ioShared, inTitle, nested);
                ++nested;
            }
            else
                KYV_THROW("[AccessibilityLayersManager] Unknown node ", tag, " ");
        },
        0);
    const auto it = mDescriptions.find(inTitle);
    if (it == mDescriptions.end())
        mDescriptions.emplace(
            inTitle, AccessibilityLayerDescription{inTitle, std::move(names), inParentTitle, inIndex, keepFocus});
    else if (!inParentTitle.empty())
    {
        it->second.mParentTitle = inParentTitle;
        it->second.mIndexInParent = inIndex;
    }
    else
    {
        it->second.mComponentNames = std::move(names);
        it->second.mKeepFocus = it->second.mKeepFocus || keepFocus;
    }
}

// -- Tree -------------------------------------------------------------------------------------------

void AccessibilityLayersManager::BuildLayers(SShared& ioShared)
{
    for (const auto& [title, description] : mDescriptions)
    {
        if (description.mParentTitle.empty() && title != kMainLayerName)
            continue;
        auto layer = std::make_unique<AccessibilityLayer>(*this, description);
        AccessibilityLayer* raw = layer.get();
        if (!mLayers.emplace(title, std::move(layer)).second)
            KYV_THROW("[AccessibilityLayersManager] The name ", title, " is already taken by an other layer ");
        ioShared.mActions.emplace(title, raw);
    }
    std::map<AccessibilityLayer*, std::vector<AccessibilityLayer*>> children;
    for (const auto& [title, layer] : mLayers)
    {
        layer->AddComponentsByName(ioShared);
        if (!layer->mParentTitle.empty())
        {
            if (const auto parent = mLayers.find(layer->mParentTitle); parent != mLayers.end())
            {
                layer->mParentLayer = parent->second.get();
                children[parent->second.get()].push_back(layer.get());
            }
        }
        else if (title == kMainLayerName)
            mCurrentLayer = layer.get();
    }
    for (auto& [parent, list] : children)
    {
        std::stable_sort(list.begin(), list.end(), [](const AccessibilityLayer* inA, const AccessibilityLayer* inB) {
            return inA->mIndexInParent < inB->mIndexInParent;
        });
        parent->mChildLayers.insert(parent->mChildLayers.begin(), list.begin(), list.end());
    }
}

AccessibilityLayer* AccessibilityLayersManager::FindLayer(const std::string& inTitle) const
{
    const auto it = mLayers.find(inTitle);
    return it == mLayers.end() ? nullptr : it->second.get();
}

std::vector<std::string> AccessibilityLayersManager::GetLayerTitles() const
{
    std::vector<std::string> titles;
    for (const auto& entry : mLayers)
        titles.push_back(entry.first);
    return titles;
}

namespace
{
SmartComponent* EndComponent(const AccessibilityLayer& inLayer, bool inForward)
{
    if (!inLayer.GetComponents().empty())
        return inForward ? inLayer.GetComponents().front() : inLayer.GetComponents().back();
    if (inLayer.GetChildLayers().empty())
        return nullptr;
    return EndComponent(inForward ? *inLayer.GetChildLayers().front() : *inLayer.GetChildLayers().back(), inForward);
}
} // namespace

SmartComponent* AccessibilityLayersManager::GetLayerComponent(bool inForward) const
{
    return mCurrentLayer != nullptr ? EndComponent(*mCurrentLayer, inForward) : nullptr;
}

// -- Layers -----------------------------------------------------------------------------------------

AccessibilityLayer::AccessibilityLayer(AccessibilityLayersManager& ioManager,
                                       const AccessibilityLayerDescription& inDescription)
    : ISmartComponentListener(inDescription.mTitle), mManager(ioManager), mKeepFocus(inDescription.mKeepFocus),
      mIndexInParent(inDescription.mIndexInParent), mParentTitle(inDescription.mParentTitle),
      mComponentNames(inDescription.mComponentNames)
{
}

AccessibilityLayer::~AccessibilityLayer()
{
    for (SmartComponent* component : mComponents)
    {
        component->RemoveListener(this);
        // A component listed in two layers keeps naming the other one when
        // that one added it last: clearing it here would take it out of Tab.
        if (component->mAccessibilityLayer == this)
            component->mAccessibilityLayer = nullptr;
        component->setWantsKeyboardFocus(false);
    }
}

void AccessibilityLayer::AddComponentsByName(SShared& ioShared)
{
    for (const std::string& name : mComponentNames)
    {
        SmartComponent* component = nullptr;
        if (const auto it = ioShared.mComponents.find(name); it != ioShared.mComponents.end())
            component = it->second;
        else if (const auto* built = dynamic_cast<const BuilderShared*>(&ioShared);
                 built != nullptr && built->mRootComponent != nullptr &&
                 built->mRootComponent->getName().toStdString() == name)
            component = built->mRootComponent;
        if (component == nullptr)
            KYV_THROW("[AccessibilityLayer] The component ", name, ", child of the accessibility layer ", GetTitle(),
                      " has not been found.");
        AddComponent(component, static_cast<int>(mComponents.size()));
    }
}

bool AccessibilityLayer::AddComponent(SmartComponent* inComponent, int inIndex)
{
    if (inComponent == nullptr || inIndex < 0 || inIndex > static_cast<int>(mComponents.size()))
        return false;
    if (std::find(mComponents.begin(), mComponents.end(), inComponent) != mComponents.end())
        KYV_THROW("[AccessibilityLayer] The component ", inComponent->getName().toStdString(),
                  " is already a child of ", GetTitle());
    if (inIndex == mCurrentComponentIndex)
        ++mCurrentComponentIndex;
    mComponents.insert(mComponents.begin() + inIndex, inComponent);
    inComponent->mAccessibilityLayer = this;
    inComponent->AddListener(this);
    inComponent->setWantsKeyboardFocus(true);
    return true;
}

void AccessibilityLayer::RemoveComponent(SmartComponent* inComponent)
{
    const auto it = std::find(mComponents.begin(), mComponents.end(), inComponent);
    if (it == mComponents.end())
        return;
    // The focus moves on while the component is still a member.
    if (inComponent->hasKeyboardFocus(true))
        inComponent->keyPressed(juce::KeyPress(juce::KeyPress::tabKey));
    inComponent->setWantsKeyboardFocus(false);
    if (inComponent->mAccessibilityLayer == this)
        inComponent->mAccessibilityLayer = nullptr;
    mComponents.erase(std::find(mComponents.begin(), mComponents.end(), inComponent));
}

void AccessibilityLayer::OnComponentFocused(SmartComponent* inComponent)
{
    const auto it = std::find(mComponents.begin(), mComponents.end(), inComponent);
    if (it != mComponents.end())
        mCurrentComponentIndex = static_cast<int>(it - mComponents.begin());
    AccessibilityLayer* layer = this;
    while (AccessibilityLayer* parent = layer->mParentLayer)
    {
        const auto child = std::find(parent->mChildLayers.begin(), parent->mChildLayers.end(), layer);
        if (child == parent->mChildLayers.end())
            return;
        parent->mCurrentChildIndex = static_cast<int>(child - parent->mChildLayers.begin());
        layer = parent;
    }
}

namespace
{
// Visible with every parent, in a window on the desktop that is not
// minimised: a tree in no window has nowhere to take the focus.
bool IsShown(const juce::Component& inComponent)
{
    const juce::Component* top = &inComponent;
    for (const juce::Component* c = &inComponent; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;
        top = c;
    }
    const juce::ComponentPeer* peer = top->getPeer();
    return peer != nullptr && !peer->isMinimised();
}
} // namespace

bool AccessibilityLayer::HasShowingComponent() const
{
    return std::any_of(mComponents.begin(), mComponents.end(),
                       [](const SmartComponent* inComponent) { return IsShown(*inComponent); });
}

SmartComponent* AccessibilityLayer::NextComponent(bool inForward)
{
    AccessibilityLayer* layer = this;
    // Each step either returns or moves through a finite tree; the bound only
    // guards against a tree whose parents form a loop.
    for (int guard = 0; guard < 100000; ++guard)
    {
        auto& components = layer->mComponents;
        auto& children = layer->mChildLayers;
        if (layer->mEnterComponents && !components.empty())
        {
            layer->mEnterComponents = false;
            return inForward ? components.front() : components.back();
        }
        if (layer->mEnterChildren && !children.empty())
        {
            layer->mEnterChildren = false;
            AccessibilityLayer* child = inForward ? children.front() : children.back();
            if (!child->mComponents.empty())
                return inForward ? child->mComponents.front() : child->mComponents.back();
            if (!child->mChildLayers.empty())
            {
                AccessibilityLayer* grandChild = inForward ? child->mChildLayers.front() : child->mChildLayers.back();
                grandChild->mEnterComponents = true;
                grandChild->mEnterChildren = true;
                return grandChild->NextComponent(inForward);
            }
        }
        const int i = layer->mCurrentComponentIndex;
        if (inForward && i + 1 < static_cast<int>(components.size()))
            return components[static_cast<std::size_t>(i + 1)];
        if (!inForward && i > 0 && i - 1 < static_cast<int>(components.size()))
            return components[static_cast<std::size_t>(i - 1)];
        int& j = layer->mCurrentChildIndex;
        if (inForward && j + 1 < static_cast<int>(children.size()))
        {
            ++j;
            layer = children[static_cast<std::size_t>(j)];
            layer->mEnterComponents = layer->mEnterChildren = true;
            continue;
        }
        if (!inForward && j > 0 && j - 1 < static_cast<int>(children.size()))
        {
            --j;
            layer = children[static_cast<std::size_t>(j)];
            layer->mEnterComponents = layer->mEnterChildren = true;
            continue;
        }
        if (layer->mKeepFocus && layer->HasShowingComponent())
        {
            layer->mEnterComponents = layer->mEnterChildren = true;
            continue;
        }
        if (layer->mParentLayer != nullptr)
        {
            layer = layer->mParentLayer;
            continue;
        }
        return mManager.GetLayerComponent(inForward);
    }
    return nullptr;
}

// -- Focus ------------------------------------------------------------------------------------------

namespace
{
// Reaches the widget's own "enabled for input" answer, which also counts the
// option to react while its parents are disabled.
struct InputAccess : SmartComponent
{
    static bool EnabledForMouse(const SmartComponent& inComponent)
    {
        return (inComponent.*(&InputAccess::IsEnabledForMouse))();
    }
};

bool CanTakeFocus(SmartComponent& inCandidate)
{
    if (!IsShown(inCandidate))
        return false;
    if (!inCandidate.isEnabled() && !InputAccess::EnabledForMouse(inCandidate))
        return false;
    // The option excuses a disabled parent only: a control disabled itself
    // takes no keyboard focus, so a Tab stop on it would leave the user on
    // no usable control. Under an enabled parent the toolkit's flag is its own.
    const juce::Component* parent = inCandidate.getParentComponent();
    if (!inCandidate.isEnabled() && (parent == nullptr || parent->isEnabled() || inCandidate.IsDisabledItself()))
        return false;
    // Accessibility switched off is "ignored" too: the toolkit gives such a
    // component no handler, so the role test below could not see it.
    if (!inCandidate.isAccessible())
        return false;
    if (auto* handler = inCandidate.getAccessibilityHandler())
        if (handler->getRole() == juce::AccessibilityRole::ignored || handler->getCurrentState().isIgnored())
            return false;
    return inCandidate.getWantsKeyboardFocus();
}
} // namespace

SmartComponent* FindNextFocusable(SmartComponent* inFrom, bool inForward)
{
    if (inFrom == nullptr || inFrom->mAccessibilityLayer == nullptr)
        return nullptr;
    AccessibilityLayer* layer = inFrom->mAccessibilityLayer;
    // A pass over every component of the tree at most, then it has wrapped.
    for (int guard = 0; guard < 10000; ++guard)
    {
        SmartComponent* candidate = layer->NextComponent(inForward);
        if (candidate == nullptr)
            return nullptr;
        // Back at the start: the walk found no other component. One that can
        // keep the focus keeps it (the last showing member of a keep-focus
        // popup), rather than the focus falling out to the main layer.
        if (candidate == inFrom)
            return CanTakeFocus(*inFrom) ? inFrom : nullptr;
        if (CanTakeFocus(*candidate))
            return candidate;
        AccessibilityLayer* candidateLayer = candidate->mAccessibilityLayer;
        if (candidateLayer == nullptr)
            return nullptr;
        candidateLayer->OnComponentFocused(candidate);
        layer = candidateLayer;
    }
    return nullptr;
}

namespace
{
// Gives the focus to inTarget as the Tab key does (with that cause, passing
// it on to a parent that can take it), through the toolkit's sibling move
// from the component the key came to; one without a parent grabs directly.
// A component without a window gets no focus event: it becomes current in
// its layer all the same.
void MoveFocus(SmartComponent& ioFrom, SmartComponent& ioTarget, bool inForward)
{
    if (ioFrom.getParentComponent() == nullptr)
        ioTarget.grabKeyboardFocus();
    else
    {
        ioFrom.mFocusMoveTarget = &ioTarget;
        ioFrom.moveKeyboardFocusToSibling(inForward);
        ioFrom.mFocusMoveTarget = nullptr;
    }
    if (ioTarget.mAccessibilityLayer != nullptr)
        ioTarget.mAccessibilityLayer->OnComponentFocused(&ioTarget);
}
} // namespace

bool HandleAccessibilityKey(SmartComponent& ioComponent, const juce::KeyPress& inKey)
{
    AccessibilityLayer* layer = ioComponent.mAccessibilityLayer;
    if (layer == nullptr)
        return false;
    if (inKey.getKeyCode() == juce::KeyPress::tabKey)
    {
        SmartComponent* next = FindNextFocusable(&ioComponent, !inKey.getModifiers().isShiftDown());
        if (next == nullptr)
            next = layer->GetManager().GetLayerComponent(true);
        // Nothing to go to: the key is left to the toolkit and the parents.
        if (next == nullptr)
            return false;
        if (next != &ioComponent)
            MoveFocus(ioComponent, *next, !inKey.getModifiers().isShiftDown());
        else
            // The focus stays: the component is the current one of its layer
            // again, not a skipped member the walk stopped at.
            layer->OnComponentFocused(&ioComponent);
        return true;
    }
    const std::string text =
        AccessibilityLayersManager::ShortcutText(inKey.getModifiers().getRawFlags(), inKey.getKeyCode());
    if (SmartComponent* target = layer->GetManager().FindShortcut(text))
    {
        MoveFocus(ioComponent, *target, true);
        return true;
    }
    return false;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
