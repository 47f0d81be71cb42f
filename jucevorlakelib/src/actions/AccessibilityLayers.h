// Keyboard navigation of the editor: named layers of components declared in
// the GUI XML, built into a tree under "Main Layer", that Tab walks through,
// and the keyboard shortcuts that give a component the focus directly.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SmartComponent;
class SShared;
class AccessibilityLayersManager;

struct AccessibilityLayerDescription
{
    std::string mTitle;
    std::vector<std::string> mComponentNames;
    std::string mParentTitle;
    int mIndexInParent = 0;
    bool mKeepFocus = false;
};

struct AccessibilityShortcut
{
    std::string mText;
    // The component goes away with its GUI: the table must not call a deleted one.
    juce::Component::SafePointer<SmartComponent> mComponent;
    // Logs the first token that is not a modifier or a single character.
    static void Parse(const std::string& inText);
};

class AccessibilityLayer : public ISmartComponentListener
{
public:
    AccessibilityLayer(AccessibilityLayersManager& ioManager, const AccessibilityLayerDescription& inDescription);
    ~AccessibilityLayer() override;

    void OnFocusGained(SmartComponent* inComponent) override { OnComponentFocused(inComponent); }
    void OnSmartComponentDeleted(SmartComponent* inComponent) override { RemoveComponent(inComponent); }

    // Inserts the component at the index (0 ... size); false for null or an
    // index outside. A component already in the layer throws.
    bool AddComponent(SmartComponent* inComponent, int inIndex);
    void AddComponentsByName(SShared& ioShared);
    void RemoveComponent(SmartComponent* inComponent);
    void OnComponentFocused(SmartComponent* inComponent);
    // The component after (before) the current one in the tree's Tab order.
    SmartComponent* NextComponent(bool inForward);

    const std::string& GetTitle() const { return GetListenerName(); }
    const std::vector<SmartComponent*>& GetComponents() const { return mComponents; }
    const std::vector<AccessibilityLayer*>& GetChildLayers() const { return mChildLayers; }
    AccessibilityLayer* GetParentLayer() const { return mParentLayer; }
    AccessibilityLayersManager& GetManager() const { return mManager; }

private:
    friend class AccessibilityLayersManager;
    bool HasShowingComponent() const;

    AccessibilityLayersManager& mManager;
    std::vector<SmartComponent*> mComponents;
    std::vector<AccessibilityLayer*> mChildLayers;
    bool mKeepFocus;
    int mIndexInParent;
    std::string mParentTitle;
    std::vector<std::string> mComponentNames;
    AccessibilityLayer* mParentLayer = nullptr;
    int mCurrentChildIndex = 0;
    int mCurrentComponentIndex = 0;
    bool mEnterComponents = false;
    bool mEnterChildren = false;
};

class AccessibilityLayersManager
{
public:
    static constexpr const char* kMainLayerName = "Main Layer";

    // Reads an "accessibilitylayer" element (and its nested ones).
    void DeclareLayer(const XmlNode* inNode, const std::string& inTitle, SShared& ioShared,
                      const std::string& inParentTitle, int inIndex);
    // Makes the tree of the declared layers under "Main Layer".
    void BuildLayers(SShared& ioShared);
    // The first (last) component of the main layer's subtree, or null.
    SmartComponent* GetLayerComponent(bool inForward) const;
    // "Ctrl+", "Shift+", "Alt+" as the flags say, then the key's character in
    // lower case; empty (and logged) for a key code of 0 or less.
    static std::string ShortcutText(int inModifierFlags, int inKeyCode);
    // The table key of a declared shortcut: its last character in lower case.
    static std::string ShortcutKey(const std::string& inText);
    // The component of a shortcut text, or null.
    SmartComponent* FindShortcut(const std::string& inText) const;

    AccessibilityLayer* FindLayer(const std::string& inTitle) const;
    AccessibilityLayer* GetCurrentLayer() const { return mCurrentLayer; }
    const std::map<std::string, AccessibilityLayerDescription>& GetDescriptions() const { return mDescriptions; }
    std::vector<std::string> GetLayerTitles() const;

private:
    std::map<std::string, std::unique_ptr<AccessibilityLayer>> mLayers;
    std::map<std::string, AccessibilityLayerDescription> mDescriptions;
    AccessibilityLayer* mCurrentLayer = nullptr;
    std::unordered_map<std::string, AccessibilityShortcut> mShortcuts;
};

// The next component from inFrom that can take the keyboard focus (showing,
// enabled or reacting while disabled, wanting the focus, not ignored by
// accessibility); skipped candidates become current in their layers. Back at
// inFrom, inFrom itself when it can take the focus; null when nothing can.
SmartComponent* FindNextFocusable(SmartComponent* inFrom, bool inForward);
// The key handling of a component that belongs to a layer: Tab and Shift+Tab
// move the focus, a declared shortcut gives it to its component. True when
// the key was used.
bool HandleAccessibilityKey(SmartComponent& ioComponent, const juce::KeyPress& inKey);

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
