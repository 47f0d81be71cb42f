/*
 * Connects a set of modulation sources and destinations to one block of amount parameters and
 * shows the selected or hovered one on the widgets. Create reads the declarations from XML, the
 * constructor checks them against the selector parameters and attaches listeners, and declared
 * slots and signals are added last. Selecting a source rebinds the destinations to that source's
 * amounts; selecting a destination rebinds the source controls, and the two selections exclude
 * each other. Hovering does the same for a while, delayed by timers that share the hovered and
 * current indices. The manager reads and writes single pairs by moving its own parameter entries,
 * so a returned controller is good only until the same role is moved again.
 */
#include "widgets/modulation/ModulationManager.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "actions/SignalDispatcher.h"
#include "graphics/AColour.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/sliders/features/SliderFeatures.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// The position of a name is its role number, so the order has to stay in step with the Role values
// used as indices below.
const char* const ModulationManager::kRoleNames[kRoleCount] = {
    "first-amount",        "current-mod-src", "current-mod-dest",       "first-activated",
    "first-dest-assigned", "first-sidechain", "first-sidechain-amount", "first-sidechain-activated"};

namespace
{
constexpr const char* kCreateLocation = "Vorlake::JuceVorlakeLib::ModulationManager::Create";
constexpr const char* kValueSignal = "ParameterValueChangedWithParamId";

std::vector<std::string> SplitNames(const std::string& inText, std::string_view inSeparators)
{
    std::vector<std::string> names;
    SplitString(inText, names, inSeparators);
    return names;
}

// The attribute value with the build constants resolved.
std::string Resolved(const SShared& inShared, const XmlAttribute* inAttribute)
{
    return inShared.ExpandConstants(std::string(XmlValue(inAttribute)));
}

// Reads the leading decimal number and ignores the rest: "12ab" gives 12, and text without a
// leading number gives 0.
std::int32_t DecimalOf(const std::string& inText)
{
    return static_cast<std::int32_t>(std::strtol(inText.c_str(), nullptr, 10));
}

// Visits repeated attributes of one name in order, so a node may spread its component names over
// several title or amount attributes.
template <class F>
void ForEachAttribute(const XmlNode& inNode, const char* inName, F&& inVisit)
{
    for (const XmlAttribute* a = inNode.first_attribute(inName); a != nullptr; a = a->next_attribute(inName))
        inVisit(a);
}

// k = min(floor(n * x), n - 1) in single precision, saturated to int32.
int DiscreteIndex(int inCount, float inValue)
{
    const float product = static_cast<float>(inCount) * inValue;
    // NaN counts as 0. The clamp comes before the cast because converting a float outside the
    // integer's range is undefined.
    long long k = std::isnan(product) ? 0 : static_cast<long long>(std::floor(std::clamp(product, -2.0e9f, 2.0e9f)));
    // The top of the range would otherwise land one past the last index: with 5 values, 0.5 gives
    // 2, while 1.0 gives 5 and is cut to 4. A count of 0 gives -1, and a negative input stays
    // negative, so callers test the lower end themselves.
    k = std::min<long long>(k, inCount - 1);
    return static_cast<int>(k);
}

// What Create reads before the manager exists.
class DeclarationReader
{
public:
    // Holds references to the name and the attributes, so both must outlive the reader; Create
    // keeps all three as locals or arguments of one call.
    DeclarationReader(SShared& ioShared, const std::string& inName, ModulationManagerAttributes& ioAttributes)
        : mShared(ioShared), mName(inName), mAttributes(ioAttributes)
    {
    }

    // From the node itself, then from its style (inFromStyle).
    void ReadChild(const XmlNode& inChild, bool inFromStyle)
    {
        const std::string_view tag = XmlName(&inChild);
        if (tag == "dest")
        {
            // Only destinations from the node itself are counted, so a style may declare several
            // of its own, but not add to a node that already has some. The index is the position
            // in reading order, and that order selects the parameters.
            if (inFromStyle && mNodeDestinations > 0)
                KYV_THROW(mName, ": can't have dest nodes in the predefined-style if there are dests in the "
                                 "modulationmanager node. (the order would be ambiguous)");
            // The running count is the new destination's index and grows once per outer node,
            // however many components the node names or nests.
            ReadDestinationNode(inChild, mAttributes.mDestinationCount);
            ++mAttributes.mDestinationCount;
            if (!inFromStyle)
                ++mNodeDestinations;
        }
        else if (tag == "src")
        {
            // Same rule as for destinations: sources come either from the node or from its style.
            if (inFromStyle && mNodeSources > 0)
                KYV_THROW(mName, ": can't have src nodes in the predefined-style if there are srcs in the "
                                 "modulationmanager node. (the order would be ambiguous)");
            ReadSourceNode(inChild, mAttributes.mSourceCount);
            ++mAttributes.mSourceCount;
            if (!inFromStyle)
                ++mNodeSources;
        }
        else if (tag == "misc")
            ReadMiscNode(inChild);
    }

private:
    // A component may stand for one destination only, as a title or as a select, because hover,
    // click and deletion handling look it up by pointer and take the first match.
    bool IsUsed(const SmartComponent* inComponent)
    {
        return mAttributes.FindDestination(inComponent) != nullptr || mAttributes.FindSelect(inComponent) != nullptr;
    }

    // Collects the widgets of one source. The attributes take comma-separated names and may
    // repeat, and the entries they produce carry the same source index, so a source can have
    // several buttons or knobs.
    void ReadSourceNode(const XmlNode& inNode, std::uint64_t inSource)
    {
        using Attributes = ModulationManagerAttributes;
        // Position of the sidechain amount among the parameters of its view; ShowDestination
        // rebinds that position.
        const std::int32_t scIndex = XMLUtils::GetAttributeWithMax<int>("sc-amount-param-index", &inNode, nullptr,
                                                                        Attributes::kNoGroup, mShared.mDoubleConstants);
        const std::int32_t group = XMLUtils::GetAttributeWithMax<int>("group", &inNode, nullptr, Attributes::kNoGroup,
                                                                      mShared.mDoubleConstants);
        const auto names = [&](const XmlAttribute* inAttribute) {
            return SplitNames(Resolved(mShared, inAttribute), ",");
        };
        ForEachAttribute(inNode, "title", [&](const XmlAttribute* a) {
            for (const std::string& name : names(a))
                mAttributes.mSourceTitles.push_back(
                    {inSource,
                     &mShared.GetRequiredComponentAs<ButtonControlled>(name, mName, "Must be a ButtonControlled."),
                     group});
        });
        ForEachAttribute(inNode, "amount", [&](const XmlAttribute* a) {
            for (const std::string& name : names(a))
            {
                SmartComponent& component = mShared.GetRequiredComponent(name, mName, {});
                auto* view = dynamic_cast<IViewControlled*>(&component);
                // The view interface is needed later, when ShowDestination binds the knob to
                // another destination's amount, so a component without one is refused here.
                if (view == nullptr)
                    KYV_THROW(mName, ": Amount Component ", name, " doesn't control a parameter.");
                mAttributes.mSourceAmounts.push_back({inSource, &component, view});
            }
        });
        const auto controlled = [&](const std::string& inName) -> IViewControlled& {
            return mShared.GetRequiredComponentAs<IViewControlled>(inName, mName, "Must be a IViewControlled.");
        };
        ForEachAttribute(inNode, "sc-amount", [&](const XmlAttribute* a) {
            for (const std::string& name : names(a))
                mAttributes.mSidechainAmounts.push_back({inSource, &controlled(name), scIndex});
        });
        const auto control = [&](const XmlAttribute* a, std::vector<Attributes::SourceControlEntry>& ioList) {
            for (const std::string& name : names(a))
            {
                // The required lookup has to come first: the next line uses the find result
                // directly and relies on the name being registered.
                IViewControlled& view = controlled(name);
                ioList.push_back({inSource, mShared.mComponents.find(name)->second, &view});
            }
        };
        ForEachAttribute(inNode, "sidechain", [&](const XmlAttribute* a) { control(a, mAttributes.mSidechains); });
        ForEachAttribute(inNode, "activated", [&](const XmlAttribute* a) { control(a, mAttributes.mActivateds); });
        if (const XmlAttribute* groups = inNode.first_attribute("only-assign-to-groups"))
        {
            const std::string text = Resolved(mShared, groups);
            // An empty list adds no entry. The source then stays unrestricted, and the list alone
            // does not switch the restrictions on.
            if (!text.empty())
            {
                Attributes::SourceGroupsEntry entry{inSource, {}};
                for (const std::string& piece : SplitNames(text, ","))
                    entry.mGroups.push_back(DecimalOf(piece));
                mAttributes.mGroupRestrictions.push_back(std::move(entry));
            }
        }
    }

    // Reads one destination. A node without attributes is a mere bracket around nested dest nodes,
    // which are read with the same index and so become several widgets of one destination, each
    // with its own groups and flags.
    void ReadDestinationNode(const XmlNode& inNode, std::uint64_t inDestination)
    {
        const bool hasAttributes = inNode.first_attribute() != nullptr;
        const bool hasChildren = inNode.first_node() != nullptr;
        if (hasAttributes && hasChildren)
            KYV_THROW("[ModulationManager]", mName,
                      ": <dest/> nodes should either have attibutes or child nodes, but not both.");
        if (!hasAttributes)
        {
            for (const XmlNode* child = inNode.first_node("dest"); child != nullptr;
                 child = child->next_sibling("dest"))
                ReadDestinationNode(*child, inDestination);
            return;
        }
        const bool onlyOneSrc =
            XMLUtils::GetBoolAttributeOrConstant("only-one-src", &inNode, nullptr, false, mShared.mDoubleConstants);
        ForEachAttribute(inNode, "title", [&](const XmlAttribute* a) {
            const std::string text = Resolved(mShared, a);
            // A semicolon anywhere in the text makes it the separator, which lets names contain
            // commas: "a,b;c" gives "a,b" and "c", while "a,b" gives "a" and "b".
            for (const std::string& name : SplitNames(text, text.find(';') != std::string::npos ? ";" : ","))
                AddDestinationTitle(name, inNode, inDestination, onlyOneSrc);
        });
        ForEachAttribute(inNode, "select", [&](const XmlAttribute* a) {
            for (const std::string& name : SplitNames(Resolved(mShared, a), ","))
            {
                SmartComponent& component = mShared.GetRequiredComponent(name, mName, {});
                // The check runs before the entry is added, so a name repeated within one list is
                // caught too.
                if (IsUsed(&component))
                    KYV_THROW(mName, ": Component ", name, " already used in another select or in a title");
                mAttributes.mSelects.push_back({inDestination, &component});
            }
        });
    }

    void AddDestinationTitle(const std::string& inName, const XmlNode& inNode, std::uint64_t inDestination,
                             bool inOnlyOneSrc)
    {
        SmartComponent& component = mShared.GetRequiredComponent(inName, mName, {});
        if (IsUsed(&component))
            KYV_THROW(mName, ": title Component ", inName, " already used in another select or in another title");
        // The entry is added before its remaining checks. A failed check throws out of Create,
        // which discards the whole attribute set along with the unfinished entry.
        ModulationManagerAttributes::DestinationEntry& entry = mAttributes.mDestinations.emplace_back();
        entry.mIndex = inDestination;
        entry.mComponent = &component;
        entry.mView = dynamic_cast<IViewControlled*>(&component);
        if (entry.mView == nullptr)
            KYV_THROW(mName, ": Component ", inName, " doesn't control a parameter.");
        // The destination interface supplies the neutral amount and the positions of the amount,
        // activated and assigned parameters within the view.
        entry.mDest = dynamic_cast<ModulationManagerDest*>(&component);
        if (entry.mDest == nullptr)
            KYV_THROW(mName, ": Component ", inName, " doesn't have a parameter for modulation amount.");
        entry.mDest->SetDestinationIndex(inDestination);
        entry.mOnlyOneSrc = inOnlyOneSrc;
        const XmlAttribute* group = inNode.first_attribute("group");
        const std::string text = group != nullptr ? Resolved(mShared, group) : std::string();
        // Without group text the entry keeps its default groups.
        if (text.empty())
            return;
        const std::vector<std::string> pieces = SplitNames(text, ",");
        if (pieces.size() > 3)
            KYV_THROW(mName, ": dests are currently limited to ", 3, " groups maximum.");
        // Fills all three places: "4,7" gives 4, 7 and 0.
        for (std::size_t i = 0; i < 3; ++i)
            entry.mGroups[i] = i < pieces.size() ? DecimalOf(pieces[i]) : 0;
    }

    // Registers components that are neither source nor destination. They take part only as group
    // members of declared slots and signals.
    void ReadMiscNode(const XmlNode& inNode)
    {
        const std::string title = XMLUtils::GetRequiredAttribute(mShared, "title", &inNode, nullptr, mName);
        const std::int32_t group = XMLUtils::GetAttributeWithMax<int>(
            "group", &inNode, nullptr, ModulationManagerAttributes::kNoGroup, mShared.mDoubleConstants);
        for (const std::string& name : SplitNames(title, ","))
            mAttributes.mMiscTitles.push_back({group, &mShared.GetRequiredComponent(name, mName, {})});
    }

    SShared& mShared;
    const std::string& mName;
    ModulationManagerAttributes& mAttributes;
    std::uint64_t mNodeDestinations = 0;
    std::uint64_t mNodeSources = 0;
};

// Transparent white doubles as the mark for "not set", so naming it explicitly is an error;
// otherwise Create could not tell a chosen colour from a missing one when it decides whether to
// colour the sources.
std::uint32_t ReadSourceColour(const char* inAttribute, const XmlNode& inNode, const XmlNode* inStyle,
                               const SShared& inShared)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, inStyle);
    if (attribute == nullptr)
        return ModulationManagerAttributes::kTransparentWhite;
    const std::uint32_t colour = AColour::ColourFromAttribute(attribute, inShared).getARGB();
    if (colour == ModulationManagerAttributes::kTransparentWhite)
        throw CException(MakeMessage("Cannot use transparentwhite colour for attribute ", inAttribute, " on component ",
                                     XmlName(&inNode), "as it is the default value"),
                         kCreateLocation, __LINE__);
    return colour;
}

std::vector<std::int32_t> ReadGroupList(const XmlNode& inNode, const char* inAttribute, const SShared& inShared,
                                        const std::string& inName)
{
    const XmlAttribute* attribute = inNode.first_attribute(inAttribute);
    if (attribute == nullptr)
        XMLUtils::ThrowRequiredAttribute(inAttribute, inName);
    std::vector<std::int32_t> groups;
    // Each piece may be an expression over the build constants. The result is cut toward zero, so
    // 2.9 becomes group 2 and -2.9 becomes -2.
    for (const std::string& piece : SplitNames(std::string(XmlValue(attribute)), ","))
        groups.push_back(
            static_cast<std::int32_t>(std::trunc(ArithmeticExpression::Evaluate(piece, inShared.mDoubleConstants))));
    return groups;
}
} // namespace

// Finds a destination by component pointer, null if there is none. IsUsed keeps components unique
// while reading, so the first match is the only one.
ModulationManagerAttributes::DestinationEntry*
ModulationManagerAttributes::FindDestination(const SmartComponent* inComponent)
{
    for (DestinationEntry& entry : mDestinations)
        if (entry.mComponent == inComponent)
            return &entry;
    return nullptr;
}

// Same lookup for select components; also null without a match.
ModulationManagerAttributes::SelectEntry* ModulationManagerAttributes::FindSelect(const SmartComponent* inComponent)
{
    for (SelectEntry& entry : mSelects)
        if (entry.mComponent == inComponent)
            return &entry;
    return nullptr;
}

// -- Creation --------------------------------------------------------------------------------------------

std::unique_ptr<ModulationManager> ModulationManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    // The order of the steps matters: attributes and child declarations first, since the
    // constructor takes them complete, and the slot and signal declarations last, since they
    // collect their members from the finished manager's lists.
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, "modulationmanager", shared);
    ModulationManagerAttributes attributes;
    const XmlNode* style = shared.GetStyleNode(inNode);

    attributes.mSrcColourAssigned = ReadSourceColour("src-color-assigned", inNode, style, shared);
    attributes.mSrcColourDefault = ReadSourceColour("src-color-default", inNode, style, shared);
    // One colour is enough to switch colouring on; the other then stays transparent white.
    attributes.mColourSources =
        attributes.mSrcColourAssigned != kTransparentWhite || attributes.mSrcColourDefault != kTransparentWhite;

    // A single parameter id stands in for the list when no list is given; -1 means no parameter at
    // all.
    std::vector<int> ids =
        record.mParamIds.empty() && record.mParamId != -1 ? std::vector<int>{record.mParamId} : record.mParamIds;
    if (ids.size() < 2)
        KYV_THROW(inName, ": ModulationManager requires at least 2 parameters: first mod amount and current mod src");

    const auto flag = [&](const char* inAttribute) {
        return XMLUtils::GetBoolAttributeOrConstant(inAttribute, &inNode, style, false, shared.mDoubleConstants);
    };
    attributes.mHoverOnSrc = flag("hover-on-src");
    attributes.mSignalAssignedToDst = flag("signal-assigned-to-dst");
    attributes.mAllowRmPopup = flag("allow-rm-popup");

    DeclarationReader reader(shared, inName, attributes);
    // The node goes before its style, because the check against mixing both relies on the counts
    // gathered in this pass.
    UIBuilderUtils::ForEachChildNode(
        &inNode, shared, [&](const XmlNode& inChild) { reader.ReadChild(inChild, false); }, 0);
    if (style != nullptr)
        UIBuilderUtils::ForEachChildNode(
            style, shared, [&](const XmlNode& inChild) { reader.ReadChild(inChild, true); }, 0);

    ParamList list;
    list.mNames = record.mTitles;
    auto manager = std::make_unique<ModulationManager>(inName, &ioBuilder, ids, list, std::move(attributes));
    // Slots and signals are taken from the node alone, not from its style. An error in them throws
    // and destroys the manager just built.
    UIBuilderUtils::ExpandTemplateNodes(
        &inNode, shared, "slot", [&](const XmlNode& inChild) { manager->ReadSlotDeclaration(inChild, shared); }, 0);
    UIBuilderUtils::ExpandTemplateNodes(
        &inNode, shared, "signal", [&](const XmlNode& inChild) { manager->ReadSignalDeclaration(inChild, shared); }, 0);
    return manager;
}

namespace
{
// Gives every role an entry, so roles can be used as indices without a size check: ids 10 and 200
// become 10, 200 and then -1 for each remaining role. Longer lists are left as they are.
std::vector<int> PaddedRoles(std::vector<int> inIds)
{
    if (inIds.size() < ModulationManager::kRoleCount)
        inIds.resize(ModulationManager::kRoleCount, -1);
    return inIds;
}
} // namespace

// Takes over the declarations, registers slots and signals, checks the value counts and wires the
// widgets, in that order; the first selection update comes last because it already rebinds widgets
// and emits signals. A declaration that does not fit the parameters throws.
ModulationManager::ModulationManager(const std::string& inName, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inParamIds, const ParamList& inList,
                                     ModulationManagerAttributes inAttributes)
    : ModulationManagerAttributes(std::move(inAttributes)), ISmartComponentListener(inName),
      IViewControlled(inGenerator, PaddedRoles(inParamIds), nullptr), mName(inName),
      // The role names head the list's names (entry i carries role i).
      mParamList(inList, std::vector<std::string>(kRoleNames, kRoleNames + kRoleCount))
{
    // A copy of the current id of each role, kept up to date by OnParameterMappingChanged.
    for (std::size_t i = 0; i < kRoleCount; ++i)
        mParameterIds.push_back(GetParamIdFromIdx(static_cast<int>(i)));

    mSourceLocks.assign(mSourceCount, 0);
    mRestrictionsActive = !mGroupRestrictions.empty();
    // Direct access from index to entry. When several widgets share a destination index the last
    // one declared is kept, and its neutral amount and groups speak for the destination. The
    // pointers refer into the destination list, so an entry must leave this table before it is
    // erased.
    mDestinationLookup.assign(mDestinationCount, nullptr);
    for (DestinationEntry& entry : mDestinations)
        if (entry.mIndex < mDestinationCount)
            mDestinationLookup[entry.mIndex] = &entry;

    CheckRequiredParameterOf(mName, kCurrentSrc);
    CheckRequiredParameterOf(mName, kFirstAmount);

    // The first id of each parameter block is saved now, because Cursor later moves the same role
    // entries from pair to pair. An absent role leaves -1 here, which GetModParamId passes on.
    mAmountBase = RoleId(kFirstAmount);
    mActivatedBase = RoleId(kFirstActivated);
    mSidechainBase = RoleId(kFirstSidechain);
    mSidechainAmountBase = RoleId(kFirstSidechainAmount);
    mSidechainActivatedBase = RoleId(kFirstSidechainActivated);

    // Signals and selector parameters count from 1 with 0 for none, while the members count from 0
    // with -1 for none; hence the + 1 wherever an index is emitted.
    RegisterSignal<void(int)>("FocusedSrc", &mFocusedSrc);
    RegisterSignal<void(int)>("HoveredDest", &mHoveredDest);
    RegisterSlot<void()>("NotifyFocusedSrc", [this] {
        mFocusedSrc(static_cast<int>((mHoveredSource != -1 ? mHoveredSource : mCurrentSource) + 1));
    });
    // The lowest selector value means no source.
    RegisterSlot<void()>("UnselectModSrc", [this] { SetSelector(kCurrentSrc, 0.0f); });
    // These slots receive a parameter id, from which the handlers work out the destination and,
    // for amounts, the source.
    RegisterSlot<void(int, float)>("SrcAmountChanged",
                                   [this](int inId, float inValue) { OnSourceAmountChanged(inId, inValue); });
    RegisterSlot<void(int, float)>("SrcSCAmountChanged",
                                   [this](int inId, float) { OnSidechainChanged(mSidechainAmountBase, inId); });
    RegisterSlot<void(int, float)>("SrcSCChanged",
                                   [this](int inId, float) { OnSidechainChanged(mSidechainBase, inId); });
    RegisterSlot<void(int, int)>("LockSrc", [this](int inSource, int inLocked) { LockSource(inSource, inLocked); });
    // The two signals exist only with this flag, and the places that emit them test the same flag.
    if (mSignalAssignedToDst)
    {
        RegisterSignal<void(int, int)>("SrcAssignedToCurrentDst", &mSrcAssignedToCurrentDst);
        RegisterSignal<void(int)>("AtLeastOneSrcAssignedToCurrentDst", &mAtLeastOneSrcAssignedToCurrentDst);
    }
    RegisterSlot<void(int)>("SetCurrentSrcHovered", [this](int inSource) {
        // The index counts from 0, and -1 withdraws it. It is kept apart from the pointer's own
        // hover, which takes precedence when the timer fires.
        mPendingHoveredSource = inSource;
        startTimer(kTimerFocusedSource, kHoverDelayMs);
    });

    // A missing controller counts as 0 values and therefore fails the comparison below.
    const auto count = [](IBoundParameterController* inController) {
        return inController != nullptr ? inController->GetDiscreteValueCount() : 0;
    };
    const int sourceValues = count(Entry(kCurrentSrc));
    // The selector needs one value more than there are sources: 4 sources need 5 values. With any
    // other count the step between values would no longer match the indices that DecodeSelector
    // returns.
    if (static_cast<std::uint64_t>(sourceValues) != mSourceCount + 1)
        KYV_THROW(mName, ": modulationmanager has ", mSourceCount,
                  " sources, but the param for current mod source has ", sourceValues,
                  " discrete values. It should have ", mSourceCount + 1, " values. (counting the value 0 for no src)");
    // The destination selector is optional, so its count is checked only when the role is bound.
    if (HasRole(kCurrentDest))
    {
        const int destValues = count(Entry(kCurrentDest));
        if (static_cast<std::uint64_t>(destValues) != mDestinationCount + 1)
            KYV_THROW(mName, ": modulationmanager has ", mDestinationCount,
                      " destinations, but the param for current mod dest has ", destValues,
                      " discrete values. It should have ", mDestinationCount + 1,
                      " values. (counting the value 0 for no dest)");
    }

    const auto listen = [this](SmartComponent* inComponent) {
        // Keeps a component that appears in several entries from being registered twice. The list
        // also tells the destructor what to detach from.
        if (std::find(mListened.begin(), mListened.end(), inComponent) != mListened.end())
            return;
        inComponent->AddListener(this);
        mListened.push_back(inComponent);
    };
    // A button that selects item k of its selector when switched on.
    const auto selectorButton = [&](ButtonControlled& ioButton, std::uint64_t inItem) {
        // The step is taken from the button's own first parameter; without a controller the count
        // is 0.
        const int n = ioButton.GetEntries().empty() || !ioButton.GetEntries()[0].mController
                          ? 0
                          : ioButton.GetEntries()[0].mController->GetDiscreteValueCount();
        // Inverse of DecodeSelector: with 5 values, item 1 gets 2 / 4 = 0.5, which decodes to
        // floor(5 * 0.5) - 1 = 1 again. A single value would divide by zero and gets 0 instead.
        ioButton.SetStateOnValue(n - 1 == 0 ? 0.0f : static_cast<float>(inItem + 1) / static_cast<float>(n - 1));
        // The button shows whether its item is the selected one now.
        ioButton.UpdateViewFromModel(ioButton.GetParamIdFromIdx(0));
    };
    for (SourceTitleEntry& title : mSourceTitles)
    {
        // A source button works by writing the source selector, so one bound to another parameter
        // is refused.
        if (title.mButton->GetParamIdFromIdx(0) != RoleId(kCurrentSrc))
            KYV_THROW(mName, ": src ", title.mIndex, ": component ", title.mButton->getName().toStdString(),
                      " should be a buttoncontrolled", " connected to the current-mod-src param.");
        selectorButton(*title.mButton, title.mIndex);
        if (mHoverOnSrc)
            listen(title.mButton);
    }
    for (SourceControlEntry& amount : mSourceAmounts)
    {
        // Keeps button colours and assigned signals in step while a knob is turned. Amounts are
        // listened to regardless of the hover flag, because hovering a knob previews its source on
        // the selected destination.
        if (!SignalConnector(amount.mComponent, this).Connect(kValueSignal, "SrcAmountChanged"))
            KYV_THROW("ModulationManager: Src Amount component should have a signal ", kValueSignal);
        listen(amount.mComponent);
    }
    const auto connect = [this](IViewControlled* inView, const char* inSlot, const char* inWhat) {
        // Prefers the component the view reports and falls back on the view object itself. A view
        // that is no component either is passed over without an error.
        SmartComponent* component = inView->GetViewComponent();
        if (component == nullptr)
            component = dynamic_cast<SmartComponent*>(inView);
        if (component == nullptr)
            return;
        if (!SignalConnector(component, this).Connect(kValueSignal, inSlot))
            KYV_THROW("ModulationManager: ", inWhat, " component should have a signal ", kValueSignal);
    };
    if (HasRole(kFirstSidechainAmount))
        for (SidechainAmountEntry& entry : mSidechainAmounts)
            connect(entry.mView, "SrcSCAmountChanged", "Src SC Amount");
    if (HasRole(kFirstSidechain))
        for (SourceControlEntry& entry : mSidechains)
            connect(entry.mView, "SrcSCChanged", "Src SC");
    if (HasRole(kFirstActivated))
        for (SourceControlEntry& entry : mActivateds)
            connect(entry.mView, "SrcSCAmountChanged", "Src Activated");

    for (DestinationEntry& entry : mDestinations)
    {
        // Hover preview needs the enter and exit events, and the one-source rule needs the clicks.
        if (mHoverOnSrc || entry.mOnlyOneSrc)
            listen(entry.mComponent);
        // There is one assigned parameter per destination, in index order: with the first at 300,
        // destination 2 is bound to 302. This binding does not depend on the source, so it is made
        // once here.
        if (HasRole(kFirstDestAssigned) && entry.mView != nullptr && entry.mDest != nullptr &&
            entry.mDest->GetAssignedParamIndex() >= 0)
            Rebind(*entry.mView, entry.mDest->GetAssignedParamIndex(),
                   RoleId(kFirstDestAssigned) + static_cast<int>(entry.mIndex));
    }
    if (HasRole(kCurrentDest))
        for (SelectEntry& select : mSelects)
        {
            // Selects are wired only when a destination selector exists. Buttons among them must
            // write that selector; other components are merely listened to for hover and the
            // right-click menu.
            if (select.mComponent == nullptr)
                continue;
            if (auto* button = dynamic_cast<ButtonControlled*>(select.mComponent))
            {
                if (button->GetParamIdFromIdx(0) != RoleId(kCurrentDest))
                    KYV_THROW(mName, ": dest ", select.mIndex, ": 'select' component ", button->getName().toStdString(),
                              " should be a buttoncontrolled", " connected to the current-mod-dest param.");
                selectorButton(*button, select.mIndex);
            }
            listen(select.mComponent);
        }

    // Brings the widgets in line with the stored selection. The destination pass comes second and
    // clears the source selector if both hold an item.
    UpdateViewFromModel(RoleId(kCurrentSrc));
    if (HasRole(kCurrentDest))
        UpdateViewFromModel(RoleId(kCurrentDest));
}

// The timers stop first so that no callback runs into the teardown. Listeners are removed only
// from components still being watched, since the others may be gone.
ModulationManager::~ModulationManager()
{
    stopTimer(kTimerFocusedSource);
    stopTimer(kTimerDestination);
    stopTimer(kTimerSourceOnDestination);
    for (SmartComponent* component : mListened)
        if (GetWatchedComponents().count(component) != 0)
            component->RemoveListener(this);
}

// -- Parameters -------------------------------------------------------------------------------------------

std::int32_t ModulationManager::GetModParamId(std::int32_t inBase, std::uint64_t inSource,
                                              std::uint64_t inDestination) const
{
    // A base of -1 means the role is not bound; that is a normal case and is not logged, unlike an
    // index out of range.
    if (inBase == -1)
        return -1;
    if (inSource >= mSourceCount || inDestination >= mDestinationCount)
    {
        CLog::Write("param", kLogError,
                    inSource >= mSourceCount ? "ModulationManager: out of range src index."
                                             : "ModulationManager: out of range dest index.");
        return -1;
    }
    // The block runs destination by destination, with the sources side by side within each. With
    // base 100 and 4 sources, source 1 on destination 2 is 100 + 2 * 4 + 1 = 109.
    // OnSourceAmountChanged undoes this formula, so the two must change together.
    return inBase + static_cast<std::int32_t>(inDestination * mSourceCount + inSource);
}

// Follows each rebinding of the manager's own entries; positions beyond the recorded ones are
// ignored.
void ModulationManager::OnParameterMappingChanged(int inIndex, int inParamId)
{
    if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mParameterIds.size())
        mParameterIds[static_cast<std::size_t>(inIndex)] = inParamId;
}

// Bounds-checked access to the controller at a position, null when the position does not exist.
IBoundParameterController* ModulationManager::Entry(int inIndex) const
{
    const auto& entries = GetEntries();
    return inIndex >= 0 && static_cast<std::size_t>(inIndex) < entries.size() ? entries[inIndex].mController.get()
                                                                              : nullptr;
}

void ModulationManager::Rebind(IViewControlled& ioView, int inIndex, int inParamId)
{
    ioView.SetParamIdForIndex(inIndex, inParamId);
}

// Points the role's single entry at the wanted pair and returns its controller. The next call for
// the same role moves that entry on, so read or write the value before asking for another pair;
// different roles do not disturb each other.
IBoundParameterController* ModulationManager::Cursor(Role inRole, std::int32_t inBase, std::uint64_t inSource,
                                                     std::uint64_t inDestination)
{
    Rebind(*this, inRole, GetModParamId(inBase, inSource, inDestination));
    return Entry(inRole);
}

// Writes one pair through the cursor and does nothing when no controller is available, for example
// for an unbound role.
void ModulationManager::SetCursorValue(Role inRole, std::int32_t inBase, std::uint64_t inSource,
                                       std::uint64_t inDestination, float inValue)
{
    if (IBoundParameterController* controller = Cursor(inRole, inBase, inSource, inDestination))
        controller->SetNormalizedValue(inValue, false);
}

// Writes a selector in normalized form. Callers in this class pass 0, which clears the selection.
void ModulationManager::SetSelector(Role inRole, float inValue)
{
    if (IBoundParameterController* controller = Entry(inRole))
        controller->SetNormalizedValue(inValue, true);
}

// Turns a selector's value into an index from 0, or -1 for none. With 5 values, 0.5 falls on value
// 2 and gives index 1, while 0.0 falls on value 0 and gives -1; a missing controller also gives
// -1.
std::int64_t ModulationManager::DecodeSelector(Role inRole) const
{
    const IBoundParameterController* controller = Entry(inRole);
    if (controller == nullptr)
        return -1;
    const int n = controller->GetDiscreteValueCount();
    const int k = DiscreteIndex(n, controller->GetNormalizedValue());
    return n < 1 || k < 1 ? -1 : k - 1;
}

// The amount that means "no modulation" for a destination. An amount equal to it counts as
// unassigned throughout the class. When the destination has no usable entry the middle of the
// normalized range is taken.
float ModulationManager::NeutralOf(std::uint64_t inDestination) const
{
    if (inDestination < mDestinationLookup.size() && mDestinationLookup[inDestination] != nullptr &&
        mDestinationLookup[inDestination]->mDest != nullptr)
        return mDestinationLookup[inDestination]->mDest->GetNeutralAmount();
    return 0.5f;
}

// Reading moves the amount cursor, which is why this is not const. Without a controller the value
// reads as 0.
float ModulationManager::GetAmountValue(std::uint64_t inSource, std::uint64_t inDestination)
{
    const IBoundParameterController* controller = Cursor(kFirstAmount, mAmountBase, inSource, inDestination);
    return controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
}

// -- Selection ----------------------------------------------------------------------------------------------

void ModulationManager::UpdateViewFromModel(int inParamId)
{
    // An unbound role also carries -1, so this test keeps such an id from matching one below.
    if (inParamId == -1)
        return;
    if (inParamId == RoleId(kCurrentSrc))
    {
        mCurrentSource = DecodeSelector(kCurrentSrc);
        ShowSourceOnDestinations(mCurrentSource, -1);
        // Choosing a source clears the destination. The cleared selector decodes to -1, and that
        // case resets nothing in return, so the two selectors cannot keep clearing each other.
        if (mCurrentSource != -1 && mCurrentDestination != -1 && HasRole(kCurrentDest))
            SetSelector(kCurrentDest, 0.0f);
        mFocusedSrc(static_cast<int>(mCurrentSource + 1));
    }
    else if (HasRole(kCurrentDest) && inParamId == RoleId(kCurrentDest))
    {
        mCurrentDestination = DecodeSelector(kCurrentDest);
        ShowDestination(mCurrentDestination);
        if (mCurrentDestination != -1)
        {
            // A selected destination replaces a hovered one, so the hover is forgotten and its
            // pending timer stopped before it can redraw.
            mHoveredDestination = -1;
            stopTimer(kTimerDestination);
            if (mCurrentSource != -1)
                SetSelector(kCurrentSrc, 0.0f);
        }
    }
}

// Decides whether a source may be offered on a destination. The order of the tests carries the
// rules: an amount that is already off neutral always passes, so an existing route stays editable
// even if its source is locked or outside its groups. After that a lock refuses, a source without
// groups passes, and otherwise one shared group is enough: groups 2 and 5 fit a destination in 5.
bool ModulationManager::CanAssignSource(std::uint64_t inSource, const DestinationEntry& inEntry)
{
    if (!mRestrictionsActive)
        return true;
    const float neutral = NeutralOf(inEntry.mIndex);
    if (GetAmountValue(inSource, inEntry.mIndex) != neutral)
        return true;
    if (inSource < mSourceLocks.size() && mSourceLocks[inSource] != 0)
        return false;
    const auto it = std::find_if(mGroupRestrictions.begin(), mGroupRestrictions.end(),
                                 [&](const SourceGroupsEntry& e) { return e.mIndex == inSource; });
    if (it == mGroupRestrictions.end() || it->mGroups.empty())
        return true;
    for (const std::int32_t group : it->mGroups)
        for (const std::int32_t own : inEntry.mGroups)
            if (group == own)
                return true;
    return false;
}

// Binds destination widgets to the amounts of one source and puts them into modulation mode.
// Source -1 ends the mode; destination filter -1 addresses all of them, any other filter only the
// widgets with that index.
void ModulationManager::ShowSourceOnDestinations(std::int64_t inSource, std::int64_t inDestinationFilter)
{
    const auto matches = [&](const DestinationEntry& inEntry) {
        return inDestinationFilter == -1 || inEntry.mIndex == static_cast<std::uint64_t>(inDestinationFilter);
    };
    for (DestinationEntry& entry : mDestinations)
    {
        if (!matches(entry) || entry.mDest == nullptr)
            continue;
        if (inSource == -1)
        {
            entry.mDest->SetModulationMode(false);
            continue;
        }
        if (entry.mView == nullptr)
            continue;
        const auto s = static_cast<std::uint64_t>(inSource);
        // Rebinding comes before the mode switch, so a widget entering modulation mode already has
        // the amount of the new source.
        Rebind(*entry.mView, entry.mDest->GetAmountParamIndex(), GetModParamId(mAmountBase, s, entry.mIndex));
        if (mActivatedBase != -1 && entry.mDest->GetActivatedParamIndex() != -1)
            Rebind(*entry.mView, entry.mDest->GetActivatedParamIndex(), GetModParamId(mActivatedBase, s, entry.mIndex));
        // A source that may not be assigned leaves the widget bound but out of modulation mode.
        entry.mDest->SetModulationMode(CanAssignSource(s, entry));
    }
}

void ModulationManager::Enable(SmartComponent* inComponent, bool inEnabled)
{
    if (inComponent != nullptr)
        inComponent->setEnabled(inEnabled);
}

// Recolours all buttons of the source, as a source may have more than one.
void ModulationManager::SetTitleOffColour(std::uint64_t inSource, bool inAssigned)
{
    const std::uint32_t colour = inAssigned ? mSrcColourAssigned : mSrcColourDefault;
    for (SourceTitleEntry& title : mSourceTitles)
        if (title.mIndex == inSource)
        {
            title.mButton->SetInactiveBackgroundColour(colour);
            title.mButton->repaint();
        }
}

// Binds the source controls to one destination, enables those whose source may be assigned, and
// updates colours and signals. It serves both selected and hovered destinations; -1 resets colours
// and signals.
void ModulationManager::ShowDestination(std::int64_t inDestination)
{
    // Reports a destination only while it is merely hovered. With nothing hovered, or with a
    // destination selected, the signal carries 0.
    mHoveredDest(mHoveredDestination == -1 || mCurrentDestination != -1 ? 0
                                                                        : static_cast<int>(mHoveredDestination + 1));
    if (inDestination == -1)
    {
        if (mColourSources)
            for (SourceTitleEntry& title : mSourceTitles)
            {
                title.mButton->SetInactiveBackgroundColour(mSrcColourDefault);
                title.mButton->repaint();
            }
        // The first argument is the state, the second the source index from 0.
        if (mSignalAssignedToDst)
            for (std::uint64_t s = 0; s < mSourceCount; ++s)
                mSrcAssignedToCurrentDst(0, static_cast<int>(s));
        // No control is rebound on this path, so they stay on the destination shown last.
        return;
    }
    const auto d = static_cast<std::uint64_t>(inDestination);
    if (d >= mDestinationCount || mDestinationLookup[d] == nullptr || mDestinationLookup[d]->mDest == nullptr)
        return;
    const DestinationEntry& entry = *mDestinationLookup[d];
    const float neutral = entry.mDest->GetNeutralAmount();
    // Without restrictions everything stays assignable, and the amounts need not be read for this
    // purpose.
    std::vector<bool> assignable(mSourceCount, true);
    if (mRestrictionsActive)
        for (std::uint64_t s = 0; s < mSourceCount; ++s)
            assignable[s] = CanAssignSource(s, entry);
    // A source counts as assigned when its amount differs from neutral. Equality is tested
    // exactly, so resetting a route has to write the neutral value itself.
    if (mColourSources)
        for (std::uint64_t s = 0; s < mSourceCount; ++s)
            SetTitleOffColour(s, GetAmountValue(s, d) != neutral);
    // The range test has to precede the vector access; a source index beyond the count is treated
    // as not allowed.
    const auto allowed = [&](std::uint64_t inSource) { return inSource < mSourceCount && assignable[inSource]; };
    for (SourceControlEntry& amount : mSourceAmounts)
    {
        // The amount is taken to be the view's first parameter, whereas a sidechain amount sits at
        // the position its declaration gave.
        Rebind(*amount.mView, 0, GetModParamId(mAmountBase, amount.mIndex, d));
        Enable(amount.mComponent, allowed(amount.mIndex));
    }
    for (SidechainAmountEntry& sidechain : mSidechainAmounts)
    {
        Rebind(*sidechain.mView, sidechain.mListIndex, GetModParamId(mSidechainAmountBase, sidechain.mIndex, d));
        // Sidechain amount entries store only the view, so the component is asked for here; Enable
        // accepts null.
        Enable(sidechain.mView->GetViewComponent(), allowed(sidechain.mIndex));
    }
    for (SourceControlEntry& sidechain : mSidechains)
    {
        Rebind(*sidechain.mView, 0, GetModParamId(mSidechainBase, sidechain.mIndex, d));
        Enable(sidechain.mComponent, allowed(sidechain.mIndex));
    }
    for (SourceControlEntry& activated : mActivateds)
    {
        Rebind(*activated.mView, 0, GetModParamId(mActivatedBase, activated.mIndex, d));
        Enable(activated.mComponent, allowed(activated.mIndex));
    }
    if (mSignalAssignedToDst)
        EmitAssignedSources(d, neutral);
}

// Works out which sources affect a destination and emits one summary and then one state per
// source. A source counts if its own amount is off neutral or, under the sidechain rule, if
// another route uses it as sidechain with an amount other than zero.
void ModulationManager::EmitAssignedSources(std::uint64_t inDestination, float inNeutral)
{
    const bool sidechainRule = HasSidechainRule();
    std::vector<bool> assigned(mSourceCount, false);
    bool any = false;
    for (std::uint64_t s = 0; s < mSourceCount; ++s)
    {
        // Keeps a mark set earlier in this loop, when a lower source named this one as its
        // sidechain.
        assigned[s] = assigned[s] || GetAmountValue(s, inDestination) != inNeutral;
        any = any || assigned[s];
        if (!sidechainRule)
            continue;
        const IBoundParameterController* sidechain = Cursor(kFirstSidechain, mSidechainBase, s, inDestination);
        if (sidechain == nullptr)
            continue;
        const int n = sidechain->GetDiscreteValueCount();
        // The parameter's value 0 means no sidechain and value k means source k - 1. With 5
        // values, 0.75 gives floor(3.75) = 3, which marks source 2.
        const int k = n < 1 ? 0 : std::max(DiscreteIndex(n, sidechain->GetNormalizedValue()), 0);
        if (k < 1 || static_cast<std::uint64_t>(k) > mSourceCount)
            continue;
        const IBoundParameterController* amount = Cursor(kFirstSidechainAmount, mSidechainAmountBase, s, inDestination);
        if (amount == nullptr)
            continue;
        const MappingTools::ParamMapping* mapping = amount->GetMapping();
        // The zero test needs the mapped value: on a range from -1 to 1 the normalized 0.5 is what
        // stands for zero.
        const float value =
            mapping != nullptr ? mapping->ToValue(amount->GetNormalizedValue()) : amount->GetNormalizedValue();
        if (value != 0.0f)
        {
            assigned[static_cast<std::size_t>(k - 1)] = true;
            any = true;
        }
    }
    // Sent only after the loop, because a later source can still mark an earlier one.
    mAtLeastOneSrcAssignedToCurrentDst(any ? 1 : 0);
    for (std::uint64_t s = 0; s < mSourceCount; ++s)
        mSrcAssignedToCurrentDst(assigned[s] ? 1 : 0, static_cast<int>(s));
}

// Reacts to one changed amount. The id may lie outside the amount block and is then ignored.
void ModulationManager::OnSourceAmountChanged(int inParamId, float inValue)
{
    const std::uint64_t pairs = mSourceCount * mDestinationCount;
    // With no sources there are no pairs, so this returns before the divisions below could divide
    // by zero.
    if (mAmountBase == -1 || inParamId < mAmountBase || static_cast<std::uint64_t>(inParamId - mAmountBase) >= pairs)
        return;
    const auto offset = static_cast<std::uint64_t>(inParamId - mAmountBase);
    // Takes the pair number apart again: with 4 sources, offset 9 is destination 9 / 4 = 2 and
    // source 9 % 4 = 1.
    const std::uint64_t d = offset / mSourceCount;
    const std::uint64_t s = offset % mSourceCount;
    const float neutral = NeutralOf(d);
    if (mColourSources)
        SetTitleOffColour(s, inValue != neutral);
    if (!mSignalAssignedToDst || static_cast<std::int64_t>(d) != mCurrentDestination)
        return;
    // Under the sidechain rule a source whose own amount returns to neutral can still be in use as
    // a sidechain, so the whole destination is evaluated again instead of this source alone.
    if (HasSidechainRule())
        EmitAssignedSources(d, neutral);
    else
        mSrcAssignedToCurrentDst(inValue != neutral ? 1 : 0, static_cast<int>(s));
}

// Handles changes in a sidechain block, whose first id is passed in. Only the destination is
// worked out, because the change may affect a source other than the one the id belongs to.
void ModulationManager::OnSidechainChanged(std::int32_t inBase, int inParamId)
{
    const std::uint64_t pairs = mSourceCount * mDestinationCount;
    if (inBase == -1 || inParamId < inBase || static_cast<std::uint64_t>(inParamId - inBase) >= pairs)
        return;
    const std::uint64_t d = static_cast<std::uint64_t>(inParamId - inBase) / mSourceCount;
    const float neutral = NeutralOf(d);
    if (mSignalAssignedToDst && static_cast<std::int64_t>(d) == mCurrentDestination)
        EmitAssignedSources(d, neutral);
}

// Locks a source against new assignments, or unlocks it with 0 or less. Existing routes remain
// available through CanAssignSource.
void ModulationManager::LockSource(int inSource, int inLocked)
{
    // From the first call on CanAssignSource applies its checks, even if no source declares
    // groups.
    mRestrictionsActive = true;
    if (inSource < 0 || static_cast<std::uint64_t>(inSource) >= mSourceCount)
        return;
    const std::uint8_t locked = inLocked > 0 ? 1 : 0;
    if (mSourceLocks[static_cast<std::size_t>(inSource)] == locked)
        return;
    mSourceLocks[static_cast<std::size_t>(inSource)] = locked;
    // The display needs refreshing only if the source now shown on the destinations is the one
    // that changed.
    if (inSource == mCurrentSource)
        ShowSourceOnDestinations(mCurrentSource, -1);
}

// -- Hover and clicks -----------------------------------------------------------------------------------------

bool ModulationManager::IsSourceTitle(const SmartComponent* inComponent, std::uint64_t& outIndex) const
{
    // The index is written only on a match, which lets the hover handlers pass the same variable
    // to the next test.
    for (const SourceTitleEntry& title : mSourceTitles)
        if (title.mButton == inComponent)
        {
            outIndex = title.mIndex;
            return true;
        }
    return false;
}

bool ModulationManager::IsSourceAmount(const SmartComponent* inComponent, std::uint64_t& outIndex) const
{
    for (const SourceControlEntry& amount : mSourceAmounts)
        if (amount.mComponent == inComponent)
        {
            outIndex = amount.mIndex;
            return true;
        }
    return false;
}

void ModulationManager::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    HoverEntered(inComponent);
}

void ModulationManager::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent&)
{
    HoverExited(inComponent);
}

// Records what the pointer rests on and starts a timer; nothing is shown until it fires. Moving
// from one source button to the next therefore clears the hover, sets the new one and restarts the
// same timer, and only the second source appears.
void ModulationManager::HoverEntered(const SmartComponent* inComponent)
{
    std::uint64_t index = 0;
    if (IsSourceTitle(inComponent, index))
    {
        mHoveredSource = static_cast<std::int64_t>(index);
        startTimer(kTimerFocusedSource, kHoverDelayMs);
    }
    else if (IsSourceAmount(inComponent, index))
    {
        // A knob shows an amount of the selected destination, so without a selection there is no
        // pair to preview.
        if (mCurrentDestination == -1)
            return;
        // The timer handler requires both a hovered source and a hovered destination, so the
        // selected one is copied here.
        mHoveredDestination = mCurrentDestination;
        mHoveredSource = static_cast<std::int64_t>(index);
        startTimer(kTimerSourceOnDestination, kHoverDelayMs);
    }
    else if (mCurrentDestination != -1)
        return;
    else if (auto* entry = FindDestination(inComponent))
    {
        // Reached only with no destination selected; a selection is not disturbed by hovering
        // another one.
        mHoveredDestination = static_cast<std::int64_t>(entry->mIndex);
        startTimer(kTimerDestination, kHoverDelayMs);
    }
    else if (auto* select = FindSelect(inComponent))
    {
        mHoveredDestination = static_cast<std::int64_t>(select->mIndex);
        startTimer(kTimerDestination, kHoverDelayMs);
    }
}

// Clears the hover and lets the same timers restore the selected state, so the way back is delayed
// like the way in.
void ModulationManager::HoverExited(const SmartComponent* inComponent)
{
    std::uint64_t index = 0;
    if (IsSourceTitle(inComponent, index))
    {
        if (mHoveredSource != -1)
        {
            mHoveredSource = -1;
            startTimer(kTimerFocusedSource, kHoverDelayMs);
        }
    }
    else if (IsSourceAmount(inComponent, index))
    {
        // Hovering a knob set both indices, so both displays are refreshed: the focused source
        // goes back to the pending or current one, and the destination to the selected one.
        mHoveredSource = -1;
        mHoveredDestination = -1;
        startTimer(kTimerFocusedSource, kHoverDelayMs);
        startTimer(kTimerDestination, kHoverDelayMs);
    }
    else if (mCurrentDestination != -1)
        return;
    else if (FindDestination(inComponent) != nullptr || FindSelect(inComponent) != nullptr)
    {
        if (mHoveredDestination != -1)
        {
            mHoveredDestination = -1;
            startTimer(kTimerDestination, kHoverDelayMs);
        }
    }
}

// Applies the hover state as it is when the timer fires, not as it was when the timer started.
void ModulationManager::timerCallback(int inTimerId)
{
    // Timers repeat until stopped; this makes each start count once.
    stopTimer(inTimerId);
    switch (inTimerId)
    {
        case kTimerFocusedSource:
            if (mHoveredSource != -1 || mPendingHoveredSource != -1)
            {
                // The pointer's own hover outranks the source announced through
                // SetCurrentSrcHovered.
                const std::int64_t shown = mHoveredSource != -1 ? mHoveredSource : mPendingHoveredSource;
                mFocusedSrc(static_cast<int>(shown + 1));
                ShowSourceOnDestinations(shown, -1);
            }
            else
            {
                mFocusedSrc(static_cast<int>(mCurrentSource + 1));
                // Reading the selector again rebinds the destinations to the current source, or
                // ends modulation mode if there is none.
                UpdateViewFromModel(RoleId(kCurrentSrc));
            }
            break;
        case kTimerDestination:
            // The selected destination wins; if neither is set, -1 clears the display.
            ShowDestination(mCurrentDestination != -1 ? mCurrentDestination : mHoveredDestination);
            break;
        case kTimerSourceOnDestination:
            // The pointer may have left in the meantime, in which case the exit has already
            // cleared the indices.
            if (mHoveredSource != -1 && mHoveredDestination != -1)
            {
                mFocusedSrc(static_cast<int>(mHoveredSource + 1));
                // The filter limits the preview to the one destination; the others keep what they
                // show.
                ShowSourceOnDestinations(mHoveredSource, mHoveredDestination);
            }
            break;
        default:
            break;
    }
}

// Clicks have two uses: on a destination limited to one source they clear the other sources, and
// on a select component a right click opens the menu of assigned sources.
void ModulationManager::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (DestinationEntry* entry = FindDestination(inComponent))
    {
        if (!entry->mOnlyOneSrc || mCurrentSource == -1 || mSourceCount == 0)
            return;
        const float neutral = entry->mDest != nullptr ? entry->mDest->GetNeutralAmount() : 0.5f;
        // Returns the other sources' amounts on this destination to neutral, leaving the current
        // source as the only one that can have a route here.
        for (std::uint64_t s = 0; s < mSourceCount; ++s)
            if (static_cast<std::int64_t>(s) != mCurrentSource)
                SetCursorValue(kFirstAmount, mAmountBase, s, entry->mIndex, neutral);
        return;
    }
    if (SelectEntry* select = FindSelect(inComponent);
        select != nullptr && mAllowRmPopup && inEvent.mods.isRightButtonDown())
        ShowDestinationMenu(*select);
}

// Puts all parameters of a pair back to their resting values, not just the amount. Activated goes
// to 1 and the sidechain to none, so a later assignment of the pair does not start muted or with
// the old sidechain. Roles that are not bound are left out.
void ModulationManager::RemoveSource(std::uint64_t inSource, std::uint64_t inDestination, float inNeutral)
{
    SetCursorValue(kFirstAmount, mAmountBase, inSource, inDestination, inNeutral);
    if (mActivatedBase != -1)
        SetCursorValue(kFirstActivated, mActivatedBase, inSource, inDestination, 1.0f);
    if (mSidechainBase != -1)
        SetCursorValue(kFirstSidechain, mSidechainBase, inSource, inDestination, 0.0f);
    if (mSidechainAmountBase != -1)
        SetCursorValue(kFirstSidechainAmount, mSidechainAmountBase, inSource, inDestination, inNeutral);
    if (mSidechainActivatedBase != -1)
        SetCursorValue(kFirstSidechainActivated, mSidechainActivatedBase, inSource, inDestination, 1.0f);
}

// Lists the sources assigned to a destination and carries out the chosen action. Returns the
// chosen item id, or 0 when nothing is assigned.
int ModulationManager::ShowDestinationMenu(const SelectEntry& inSelect)
{
    const std::uint64_t d = inSelect.mIndex;
    const float neutral = NeutralOf(d);
    std::vector<std::uint64_t> assigned;
    // The list is fixed before the menu opens, so the item ids can be turned back into sources
    // afterwards.
    for (std::uint64_t s = 0; s < mSourceCount; ++s)
        if (GetAmountValue(s, d) != neutral)
            assigned.push_back(s);
    const int m = static_cast<int>(assigned.size());

    juce::PopupMenu menu;
    // The component's own look, else its nearest ancestor's, else the default.
    if (inSelect.mComponent != nullptr)
        menu.setLookAndFeel(&inSelect.mComponent->getLookAndFeel());
    const auto options = juce::PopupMenu::Options().withTargetComponent(inSelect.mComponent);
    if (m == 0)
    {
        menu.addItem(1, "No modulation assigned", false);
        ShowPopupMenu(menu, options);
        return 0;
    }
    menu.addSectionHeader("Modulators");
    std::vector<std::string> names;
    if (const IBoundParameterController* selector = Entry(kCurrentSrc))
        names = selector->GetDiscreteValueNames();
    // Ids 1 to m remove one source, m + 1 mutes, m + 2 unmutes and m + 3 removes all. With two
    // sources, 1 and 2 remove, 3 mutes, 4 unmutes and 5 removes both.
    for (int k = 1; k <= m; ++k)
    {
        // Name 0 of the selector stands for "no source", so source s has name s + 1. A missing
        // name leaves only the verb.
        const std::size_t nameIndex = static_cast<std::size_t>(assigned[static_cast<std::size_t>(k - 1)] + 1);
        menu.addItem(k, "Remove " + (nameIndex < names.size() ? names[nameIndex] : std::string()), true);
    }
    menu.addSeparator();
    menu.addItem(m + 1, "Mute All", true);
    menu.addItem(m + 2, "Unmute All", true);
    // With a single source this would repeat its Remove item, so it is left out; the evaluation
    // below tests the same condition.
    if (m > 1)
        menu.addItem(m + 3, "Remove All", true);

    const int chosen = ShowPopupMenu(menu, options);
    if (chosen >= 1 && chosen <= m)
        RemoveSource(assigned[static_cast<std::size_t>(chosen - 1)], d, neutral);
    else if (chosen == m + 1 || chosen == m + 2)
    {
        // Muting writes the activated parameters and keeps the amounts, so unmuting brings the
        // routes back unchanged. Without that role there is nothing to write.
        if (mActivatedBase != -1)
            for (const std::uint64_t s : assigned)
                SetCursorValue(kFirstActivated, mActivatedBase, s, d, chosen == m + 1 ? 0.0f : 1.0f);
    }
    else if (chosen == m + 3 && m > 1)
        for (const std::uint64_t s : assigned)
            RemoveSource(s, d, neutral);
    else
        return chosen;
    // Works out colours, bindings and assigned signals again from the values just written.
    ShowDestination(static_cast<std::int64_t>(d));
    return chosen;
}

// Removes the raw pointers to a component that is going away from the lists used for display,
// hover and clicks.
void ModulationManager::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    const auto destination = std::find_if(mDestinations.begin(), mDestinations.end(),
                                          [&](const DestinationEntry& e) { return e.mComponent == inComponent; });
    if (destination != mDestinations.end())
    {
        // The table entry has to be cleared before the erase, because it points at the element
        // being erased.
        for (DestinationEntry*& slot : mDestinationLookup)
            if (slot == &*destination)
                slot = nullptr;
        mDestinations.erase(destination);
    }
    else
        mSelects.remove_if([&](const SelectEntry& e) { return e.mComponent == inComponent; });
    const auto title = std::find_if(mSourceTitles.begin(), mSourceTitles.end(),
                                    [&](const SourceTitleEntry& e) { return e.mButton == inComponent; });
    if (title != mSourceTitles.end())
        mSourceTitles.erase(title);
    const auto amount = std::find_if(mSourceAmounts.begin(), mSourceAmounts.end(),
                                     [&](const SourceControlEntry& e) { return e.mComponent == inComponent; });
    if (amount != mSourceAmounts.end())
        mSourceAmounts.erase(amount);
    // Keeps the destructor from detaching from a component that no longer exists.
    mListened.erase(std::remove(mListened.begin(), mListened.end(), inComponent), mListened.end());
}

// -- Declared slots and signals ---------------------------------------------------------------------------------

std::vector<SmartComponent*> ModulationManager::GroupMembers(const std::vector<std::int32_t>& inGroups) const
{
    // Collects members in a fixed order: source buttons, destinations, then miscellaneous
    // components. DeclareSignal numbers its inputs by this order. A destination in several
    // matching groups is added once.
    const auto in = [&](std::int32_t inGroup) {
        return std::find(inGroups.begin(), inGroups.end(), inGroup) != inGroups.end();
    };
    std::vector<SmartComponent*> members;
    for (const SourceTitleEntry& title : mSourceTitles)
        if (in(title.mGroup))
            members.push_back(title.mButton);
    for (const DestinationEntry& entry : mDestinations)
        if (std::any_of(std::begin(entry.mGroups), std::end(entry.mGroups), in) &&
            std::find(members.begin(), members.end(), entry.mComponent) == members.end())
            members.push_back(entry.mComponent);
    for (const MiscTitleEntry& misc : mMiscTitles)
        if (in(misc.mGroup))
            members.push_back(misc.mComponent);
    return members;
}

void ModulationManager::ReadSlotDeclaration(const XmlNode& inNode, SShared& ioShared)
{
    const std::string title = XMLUtils::GetRequiredAttribute(ioShared, "title", &inNode, nullptr, mName);
    const std::vector<std::int32_t> groups = ReadGroupList(inNode, "transfer-to-group", ioShared, mName);
    const std::string slot = XMLUtils::GetRequiredAttribute(ioShared, "slot", &inNode, nullptr, mName);
    const std::string type = XMLUtils::GetRequiredAttribute(ioShared, "type", &inNode, nullptr, mName);
    // The number is an index into the mode names in DeclareSlot: 0 for void, 1 for int and 2 for
    // string.
    int kind = 0;
    if (type == "string")
        kind = 2;
    else if (type == "int")
        kind = 1;
    else if (type != "void")
        KYV_THROW(mName, ": slot \"type\" must be \"string\", \"int\" or \"void\".");
    DeclareSlot(title, groups, slot, kind);
}

// Only int is accepted, since DeclareSignal builds signals with one int argument.
void ModulationManager::ReadSignalDeclaration(const XmlNode& inNode, SShared& ioShared)
{
    const std::string title = XMLUtils::GetRequiredAttribute(ioShared, "title", &inNode, nullptr, mName);
    const std::vector<std::int32_t> groups = ReadGroupList(inNode, "from-group", ioShared, mName);
    const std::string signal = XMLUtils::GetRequiredAttribute(ioShared, "signal", &inNode, nullptr, mName);
    const std::string type = XMLUtils::GetRequiredAttribute(ioShared, "type", &inNode, nullptr, mName);
    const std::string combine = XMLUtils::GetRequiredAttribute(ioShared, "combine", &inNode, nullptr, mName);
    if (type != "int")
        KYV_THROW(mName, ": signal \"type\" only supports \"int\".");
    if (combine != "Or" && combine != "And")
        KYV_THROW(mName, ": signal \"combine\" method must be \"Or\" or \"And\".");
    DeclareSignal(title, groups, signal, combine);
}

// Adds a slot to the manager that passes a call on to the given slot of each group member. The
// call runs from the slot to an internal signal, from there to the dispatcher and on to its
// targets.
void ModulationManager::DeclareSlot(const std::string& inName, const std::vector<std::int32_t>& inGroups,
                                    const std::string& inMemberSlot, int inKind)
{
    static const char* const kModes[] = {"SignalAllVoid", "SignalAllInt", "SignalAllString"};
    const std::string mode = kModes[std::clamp(inKind, 0, 2)];
    SignalDispatcher& dispatcher = *mDispatchers.emplace_back(
        std::make_unique<SignalDispatcher>(mName + "_internal_dispatcher", mode, 0, std::vector<std::string>()));
    // Membership is settled here, once; targets have to be in place before the dispatcher
    // generates its slots.
    for (SmartComponent* member : GroupMembers(inGroups))
        dispatcher.AddTarget(member, member->getName().toStdString(), inMemberSlot);
    dispatcher.CreateGeneratedSlots();

    // The manager's slot reaches the dispatcher's call-all slot through a
    // signal of its own.
    auto& caller = *mSlotCallers.emplace_back(std::make_unique<Signals>());
    // Ownership of the signal moves into the manager's list while the plain pointer is returned
    // for the slot's lambda. The object itself does not move, so the pointer holds as long as the
    // list keeps it.
    const auto wire = [&](auto inSignal) {
        auto* signal = inSignal.get();
        caller.RegisterSignal("Call", signal);
        // The generated call-all slot bears the name of the mode, so this connection has to follow
        // CreateGeneratedSlots.
        SignalConnector(&caller, &dispatcher).Connect("Call", mode);
        mSlotCallerSignals.push_back(std::move(inSignal));
        return signal;
    };
    if (inKind == 1)
    {
        auto* signal = wire(std::make_unique<SignalOf<void(int)>>());
        RegisterSlot<void(int)>(inName, [signal](int inValue) { (*signal)(inValue); });
    }
    else if (inKind == 2)
    {
        auto* signal = wire(std::make_unique<SignalOf<void(const std::string&)>>());
        RegisterSlot<void(const std::string&)>(inName, [signal](const std::string& inValue) { (*signal)(inValue); });
    }
    else
    {
        auto* signal = wire(std::make_unique<SignalOf<void()>>());
        RegisterSlot<void()>(inName, [signal] { (*signal)(); });
    }
}

// The opposite direction of DeclareSlot: the members' signals enter a dispatcher that combines
// them with Or or And, and the result reaches the manager's slot, which emits the declared signal.
void ModulationManager::DeclareSignal(const std::string& inName, const std::vector<std::int32_t>& inGroups,
                                      const std::string& inMemberSignal, const std::string& inCombine)
{
    const std::vector<SmartComponent*> members = GroupMembers(inGroups);
    auto inserted = mDeclaredSignals.emplace(inName, std::make_unique<SignalOf<void(int)>>());
    SignalOf<void(int)>* signal = inserted.first->second.get();
    // A name already declared keeps its signal; the registry reports the second one.
    RegisterSignal<void(int)>(inName, signal);
    // The slot shares the signal's name because the dispatcher can only target a slot; it exists
    // to pass the combined value on to the signal.
    RegisterSlot<void(int)>(inName, [signal](int inValue) { (*signal)(inValue); });

    // The member count tells the dispatcher how many inputs to combine and has to agree with the
    // connections made below.
    SignalDispatcher& dispatcher = *mDispatchers.emplace_back(
        std::make_unique<SignalDispatcher>(mName + "_internal_dispatcher", inCombine,
                                           static_cast<std::int32_t>(members.size()), std::vector<std::string>()));
    dispatcher.AddTarget(this, mName, inName);
    dispatcher.CreateGeneratedSlots();
    // Each member gets an input of its own, numbered from 0: two members combined with Or are
    // connected to "Or_0" and "Or_1".
    for (std::size_t i = 0; i < members.size(); ++i)
        SignalConnector(members[i], &dispatcher).Connect(inMemberSignal, inCombine + "_" + std::to_string(i));
}

} // namespace Vorlake::JuceVorlakeLib
