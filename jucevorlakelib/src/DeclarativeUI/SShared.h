// The build context of a GUI: the constant tables and syntax of the file, the
// predefined styles, the components and actions registered by name, the shared
// sample memories and the component templates.
#pragma once

#include "DeclarativeUI/BasicShared.h"
#include "DeclarativeUI/ComponentTemplate.h"
#include "DeclarativeUI/ParameterLookup.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/Exception.h"

#include <tsl/robin_map.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class ISamplesManager;
}

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class ISmartComponentListener;

// A shared sample memory as the build context knows it: a name and signals.
class ISharedSampleMemory
{
public:
    virtual ~ISharedSampleMemory() = default;
    virtual const std::string& GetName() const = 0;
    virtual Signals& GetSignals() = 0;
};

using StyleMap = std::map<std::string, const XmlNode*, std::less<>>;

class SShared : public BasicShared
{
public:
    using ParameterIdResolver =
        std::function<unsigned(std::string_view inContext, std::string_view inName, bool& ioFlag)>;
    template <typename T>
    using NameMap = tsl::robin_map<std::string, T, AttributeNameHash, std::equal_to<>>;

    Signals& GetSignalsByName(std::string_view inName) override;
    // A name this context does not know is looked up in the linked context.
    Slots& GetSlotsByName(std::string_view inName) override;
    Signals* FindSignalsByName(std::string_view inName) override;
    Slots* FindSlotsByName(std::string_view inName) override;

    // The base expansion, then "item_list(NAME)" becomes the comma-joined names
    // of that discrete parameter (when a UI builder is known).
    std::string ExpandConstants(const std::string& inText) const override;

    // Throws "[" + tag + "] Mandatory component NAME not found. DETAIL" (tag
    // and detail parts left out when empty).
    SmartComponent& GetRequiredComponent(std::string_view inName, std::string_view inCallerTag,
                                         std::string_view inDetail) const;
    template <typename T>
    T& GetRequiredComponentAs(std::string_view inName, std::string_view inCallerTag, std::string_view inDetail) const
    {
        SmartComponent& component = GetRequiredComponent(inName, inCallerTag, inDetail);
        if (T* typed = dynamic_cast<T*>(&component))
            return *typed;
        throw CException(ComponentMessage(inName, inCallerTag, inDetail, " has wrong type."),
                         "Vorlake::JuceVorlakeLib::DeclarativeUI::SShared::GetRequiredComponentAs", __LINE__);
    }

    // The style named by the node's "predefined-style" (expanded), or null.
    const XmlNode* GetStyleNode(const XmlNode* inNode) const;
    const XmlNode* GetStyleNode(const XmlNode& inNode) const { return GetStyleNode(&inNode); }
    // The style named by the attribute's expanded value; null for a null
    // attribute; "Style NAME not existing" when unknown.
    const XmlNode* GetRequiredStyleNode(const XmlAttribute* inAttribute) const;

    // The attribute (node, then style) expanded and split at any separator
    // character, empty pieces dropped; empty when absent.
    std::vector<std::string> GetStringListAttribute(std::string_view inName, const XmlNode* inNode,
                                                    const XmlNode* inStyleNode, std::string_view inSeparators) const;
    std::vector<std::uint32_t> GetColourListAttribute(std::string_view inName, const XmlNode* inNode,
                                                      const XmlNode* inStyleNode, std::string_view inSeparators) const;

    // Registers the "predefined-style" children of a component file's
    // "predefined-styles" node under their titles ("predef-xml-file" children
    // are the builder's and skipped); any other child is refused.
    void ReadPredefinedStyles(const XmlNode* inSection);

    static std::string ComponentMessage(std::string_view inName, std::string_view inCallerTag,
                                        std::string_view inDetail, std::string_view inWhat);

    StyleMap mStyles;
    NameMap<SmartComponent*> mComponents;
    // Widgets must lie inside their parents (GUI authors switch it off while
    // they work on a layout).
    bool mCheckBounds = true;
    // The views are built for embedding in the multi-instrument frame.
    bool mHosted = false;
    // A build of part of a GUI (a widget preview): what would bind to a
    // component or parameter the rest of the GUI provides makes do without.
    bool mLenient = false;
    NameMap<ISmartComponentListener*> mActions;
    std::vector<ISharedSampleMemory*> mSampleMemories;
    // The plug-in's samples manager (null when the actions declare none).
    ISamplesManager* mSamplesManager = nullptr;
    NameMap<ComponentTemplateDefinition> mComponentTemplates;
    bool mInTemplate = false;
    // Template uses being expanded, outermost first (a template whose body uses
    // itself without end is stopped at kMaxTemplateNesting instead of
    // exhausting the stack).
    std::vector<std::string> mTemplateChain;
    static constexpr std::size_t kMaxTemplateNesting = 64;
    // The context a slot's views are shown in (slot 0's), linked once they
    // are placed there and unlinked before they go: the targets of the
    // connections the slot's UI makes later (a page built when shown) may be
    // that UI's. Only as targets: a connection from one of its components
    // would stay in that component's table after the slot's UI is gone, and
    // its next signal would call into freed memory.
    SShared* mLinkedShared = nullptr;
    // The UI builder, for parameter controllers (null without one).
    IParameterControllerGenerator* mUIBuilder = nullptr;
    ParameterIdResolver mParameterIdResolver;
    // The component dialog windows are centred on (null: the root) and
    // whether this build forbids always-on-top dialog windows.
    juce::Component* mDialogCentreComponent = nullptr;
    bool mNoAlwaysOnTopDialogs = false;
};

namespace UIBuilderUtils
{
// The style named by the attribute's value as written; null for a null
// attribute; "Style NAME not existing" when unknown.
const XmlNode* FindStyle(const XmlAttribute* inAttribute, const StyleMap& inStyles);
} // namespace UIBuilderUtils

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
