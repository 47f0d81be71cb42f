/*
 * Builds the action from its XML node and moves the parameter bindings of its targets when the
 * selector parameter picks another copy. Creation reads the blocks first, then resolves the target
 * children and records, per binding, which block holds its id. Later a change of the selector
 * parameter becomes a zero-based copy index, and the bindings shift by the distance between the
 * shown copy and the new one. That shift is relative, so the current index and the targets' ids
 * must change together.
 */
#include "actions/ParamBlockSelector.h"

#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kStartAttribute = "block-start-param";

bool ReadFlag(const char* inName, const XmlNode& inNode, SShared& ioShared, const std::string& inTitle)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr &&
           XMLUtils::ParseBoolAttributeWithConstants(attribute, inTitle, ioShared.mDoubleConstants,
                                                     ioShared.mStringConstants, ioShared.UsesBraceSyntax());
}

// Gathers titles from repeated exclude attributes. Constants are expanded before the split, so one
// constant can supply several titles. Spaces are kept: "A, B" gives a second title that starts
// with a space. A trailing comma adds no title.
std::vector<std::string> ReadExcluded(const XmlNode& inNode, SShared& ioShared)
{
    std::vector<std::string> titles;
    for (const XmlAttribute* attribute = inNode.first_attribute("exclude"); attribute != nullptr;
         attribute = attribute->next_attribute("exclude"))
    {
        const std::string value = ioShared.ExpandConstants(std::string(XmlValue(attribute)));
        std::size_t begin = 0;
        while (begin < value.size())
        {
            const auto comma = value.find(',', begin);
            const auto end = comma == std::string::npos ? value.size() : comma;
            titles.push_back(value.substr(begin, end - begin));
            if (comma == std::string::npos)
                break;
            begin = comma + 1;
        }
    }
    return titles;
}
} // namespace

// The order matters: the blocks must be complete before the selector is constructed, and the
// selector must exist before its targets are read, because their ids are matched against its
// blocks.
std::unique_ptr<ParamBlockSelector> ParamBlockSelector::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes params = ReadParametersAttributes(&inNode, inTitle, shared);
    ParamBlockReader reader(ioBuilder, inTitle, "param_block_selector");
    reader.ReadIndexCharacters(inNode, false);
    for (const XmlAttribute* attribute = inNode.first_attribute(kStartAttribute); attribute != nullptr;
         attribute = attribute->next_attribute(kStartAttribute))
        reader.DeclareTemplates(XmlValue(attribute), false);
    for (const XmlNode* child = inNode.first_node("block"); child != nullptr; child = child->next_sibling("block"))
        reader.DeclareBlockChild(*child, false);
    if (reader.mBlocks.empty())
        KYV_THROW(inTitle, ": param_block_selector needs at least one ", kStartAttribute, " attribute.");
    std::vector<SelectorBlock> blocks;
    for (const ParamBlock& block : reader.mBlocks)
        blocks.push_back({static_cast<std::int32_t>(block.start), static_cast<std::int32_t>(block.size)});

    const std::vector<int> ids = params.IdsWithMainFirst();
    auto selector =
        std::make_unique<ParamBlockSelector>(inTitle, ioBuilder, ids.empty() ? -1 : ids.front(), std::move(blocks),
                                             ReadFlag("param-first-item-none", inNode, shared, inTitle),
                                             ReadFlag("ignore-params-outside-block-range", inNode, shared, inTitle));
    // max-block is a count while the selector keeps the highest allowed index: 4 becomes 3. Zero
    // or less leaves the index at -1, which means no limit.
    const int maxBlock = XMLUtils::GetAttributeWithMax<int>("max-block", &inNode, nullptr, 0, shared.mDoubleConstants);
    if (maxBlock > 0)
        selector->SetMaxBlockIndex(maxBlock - 1);
    UIBuilderUtils::ForEachChildNode(
        &inNode, shared, [&](const XmlNode& inChild) { selector->ReadTarget(inChild, shared); }, 0);
    return selector;
}

// Both signals are registered under the names that connections look up; renaming "BlockUpdating"
// here alone would make the connection in OnAllGUILoaded fail.
ParamBlockSelector::ParamBlockSelector(const std::string& inTitle, UIBuilder& ioBuilder, int inSelectorId,
                                       std::vector<SelectorBlock> inBlocks, bool inFirstItemNone,
                                       bool inIgnoreOutsideBlocks)
    : ISmartComponentListener(inTitle), IViewControlled(&ioBuilder, {inSelectorId}, nullptr), mBuilder(ioBuilder),
      mSelectorId(inSelectorId), mSelectorBlocks(std::move(inBlocks)), mFirstItemNone(inFirstItemNone),
      mIgnoreOutsideBlocks(inIgnoreOutsideBlocks)
{
    RegisterSignal<void()>("BlockUpdated", &mBlockUpdated);
    RegisterSignal<void(int)>("BlockUpdating", &mBlockUpdating);
    const auto items = static_cast<std::uint32_t>(GetParameterController(mSelectorId).GetDiscreteValueCount());
    // The last copy must still lie within the id range.
    for (const SelectorBlock& block : mSelectorBlocks)
        if ((items * static_cast<std::uint32_t>(block.size)) & 0x80000000u)
            KYV_THROW(inTitle, ": Block size is way too big, there must be a problem in the parameters you gave.");
}

ParamBlockSelector::~ParamBlockSelector() = default;

std::string ParamBlockSelector::NameOf(int inId)
{
    const auto controller = mBuilder.CreateParameterController(static_cast<unsigned>(inId));
    return controller ? controller->GetName() : std::string();
}

// Targets are looked up by title at once, so the component or action must already be registered
// when this action is created. Child nodes of another kind are skipped without a message.
void ParamBlockSelector::ReadTarget(const XmlNode& inChild, SShared& ioShared)
{
    const std::string& title = GetListenerName();
    const std::string kind(XmlName(&inChild));
    if (kind == "smartcomponent")
    {
        const std::string name = XMLUtils::GetRequiredAttribute(ioShared, "title", &inChild, nullptr, title);
        const auto found = ioShared.mComponents.find(name);
        if (found == ioShared.mComponents.end() || found->second == nullptr)
            KYV_THROW(title, ": smartcomponent ", name, " not found.");
        SmartComponent& component = *found->second;
        const bool includeChildren = ReadFlag("include-children", inChild, ioShared, title);
        const std::vector<std::string> excluded = ReadExcluded(inChild, ioShared);
        if (includeChildren)
        {
            // The named component may be a plain container here, so a failed cast is no error. The
            // exclude list is not applied to it, only to its descendants.
            if (auto* view = dynamic_cast<IViewControlled*>(&component))
                AddTarget(name, *view);
            AddChildTargets(component, excluded);
            return;
        }
        auto* view = dynamic_cast<IViewControlled*>(&component);
        if (view == nullptr)
            KYV_THROW(title, ": if include-children is false, smartcomponent \"", name,
                      "\" must be a IViewControlled.");
        if (!excluded.empty())
            KYV_THROW(title, ": exclude is accepted only if include-children is true");
        AddTarget(name, *view);
    }
    else if (kind == "action")
    {
        const std::string name = XMLUtils::GetRequiredAttribute(ioShared, "title", &inChild, nullptr, title);
        const auto found = ioShared.mActions.find(name);
        if (found == ioShared.mActions.end() || found->second == nullptr)
            KYV_THROW(title, ": action ", name, " not found.");
        auto* view = dynamic_cast<IViewControlled*>(found->second);
        if (view == nullptr)
            KYV_THROW(title, ": action \"", name, "\" is not a IViewControlled.");
        if (inChild.first_attribute("include-children") != nullptr)
            KYV_THROW(title, ": include-children is not accepted on actions.");
        AddTarget(name, *view);
    }
}

// Walks the tree depth first. An excluded name cuts off the whole branch: excluding a panel also
// leaves out the knobs inside it. Only children that exist at this moment are found.
void ParamBlockSelector::AddChildTargets(juce::Component& ioComponent, const std::vector<std::string>& inExcluded)
{
    // Every descendant counts, also those a plain component holds (the
    // widgets of a zoomable container lie in its viewport's content).
    for (int i = 0; i < ioComponent.getNumChildComponents(); ++i)
    {
        juce::Component* child = ioComponent.getChildComponent(i);
        const std::string name = child->getName().toStdString();
        if (std::find(inExcluded.begin(), inExcluded.end(), name) != inExcluded.end())
            continue;
        if (auto* view = dynamic_cast<IViewControlled*>(child))
            AddTarget(name, *view);
        AddChildTargets(*child, inExcluded);
    }
}

// Records a block index per binding, in the order of the view's entries, so that SelectBlock can
// use one position for both. Ids must still be those of the first copy: with a block starting at
// 100 of size 10, ids 100 to 109 match and 110 does not.
void ParamBlockSelector::AddTarget(const std::string& inName, IViewControlled& ioView)
{
    const std::string& title = GetListenerName();
    SelectorTarget target;
    target.mView = &ioView;
    for (const ParamControllerEntry& entry : ioView.GetEntries())
    {
        const int id = entry.mParamId;
        int holder = -1;
        for (std::size_t b = 0; b < mSelectorBlocks.size(); ++b)
        {
            const SelectorBlock& block = mSelectorBlocks[b];
            if (id != -1 && id >= block.start && id < block.start + block.size)
            {
                // The search goes on after a match so that a second block claiming the same id is
                // caught; with two holders the size to shift by would be ambiguous.
                if (holder != -1)
                    KYV_THROW(title, ": blocks managed by the same param_block_selector can't overlap !");
                holder = static_cast<int>(b);
            }
        }
        // An unbound entry (-1) is accepted and keeps holder -1. A real id outside the blocks is
        // an error unless the flag allows it; it then also keeps -1, which exempts it from
        // shifting.
        if (holder == -1 && id != -1 && !mIgnoreOutsideBlocks)
        {
            std::ostringstream message;
            message << "ParamBlockSelector '" << title << "': Bad parameter in target \"" << inName << "\":\n"
                    << "  Got param " << NameOf(id) << " (id " << id << ").\n"
                    << "  But expected a param ";
            for (std::size_t b = 0; b < mSelectorBlocks.size(); ++b)
            {
                const SelectorBlock& block = mSelectorBlocks[b];
                if (b > 0)
                    message << "  or ";
                message << "between " << NameOf(block.start) << " (id " << block.start << ") and "
                        << NameOf(block.start + block.size) << " (id " << block.start + block.size << ").\n";
            }
            message << "  You might want to add \"" << inName
                    << "\" to the exclude list, or check the block-start-param attributes.\n";
            KYV_THROW(message.str());
        }
        target.mBlocks.push_back(holder);
        target.mInBlock.push_back(holder != -1);
    }
    mTargets.push_back(std::move(target));
}

// Turns the selector's value into a copy index. With a leading none item, value 0 keeps the shown
// copy and value 3 selects copy 2.
void ParamBlockSelector::UpdateViewFromModel(int inParamId)
{
    if (inParamId != mSelectorId)
        return;
    int index = GetParameterController(mSelectorId).GetDiscreteIndex();
    if (mFirstItemNone)
    {
        if (index == 0)
            return;
        --index;
    }
    if (index == mCurrentBlock)
        return;
    // As unsigned, a negative index becomes very large, so it is refused along with those above
    // the limit. The check applies only when a limit is set.
    if (mMaxBlockIndex >= 0 && static_cast<std::uint32_t>(index) > static_cast<std::uint32_t>(mMaxBlockIndex))
        return;
    SelectBlock(index);
}

// Example: with block size 10 and copy 1 shown, a binding holds id 113. Selecting copy 3 gives a
// shift of 2 and id 133; going back to copy 0 gives a shift of -3 and id 103.
void ParamBlockSelector::SelectBlock(int inBlock)
{
    mBlockUpdating(1);
    const int shift = inBlock - mCurrentBlock;
    for (SelectorTarget& target : mTargets)
    {
        IViewControlled& view = *target.mView;
        // The block list was recorded when the target was added. Taking the smaller count keeps
        // both lookups in range if the number of the view's entries has changed since.
        const std::size_t count = std::min(view.GetEntries().size(), target.mBlocks.size());
        for (std::size_t i = 0; i < count; ++i)
        {
            const int id = view.GetEntries()[i].mParamId;
            // Bindings outside every block stay where they are.
            if (id == -1 || target.mBlocks[i] < 0)
                continue;
            const SelectorBlock& block = mSelectorBlocks[static_cast<std::size_t>(target.mBlocks[i])];
            // The binding keeps its entry (active and MIDI-learn states); its
            // controller and its MIDI-learn registration move to the new id,
            // so the widget's assignment display follows the copy it shows.
            view.SetParamIdAtIndex(static_cast<int>(i), id + shift * block.size);
        }
        // The widget is told once the whole list stands.
        view.RecomputeHasController();
        view.RefreshAllParams();
    }
    // Updated only after the targets have moved, because the shift is measured from the old value.
    // Slots of the first BlockUpdating call still read the old index; those of the two calls below
    // read the new one.
    mCurrentBlock = inBlock;
    mBlockUpdating(0);
    mBlockUpdated();
}

// Envelope editors among the targets are told about a switch: their slot receives 1 before the ids
// move and 0 once all targets are done. Other targets are passed over.
void ParamBlockSelector::OnAllGUILoaded()
{
    for (const SelectorTarget& target : mTargets)
    {
        auto* editor = dynamic_cast<Envelopes::BasicMultiPointEnvelopEditor*>(target.mView);
        if (editor == nullptr)
            continue;
        if (!SignalConnector(this, editor).Connect("BlockUpdating", "UpdatingParamBlock"))
            KYV_THROW("Cannot connect signal ", "BlockUpdating", " from ParamBlockSelector to slot ",
                      "UpdatingParamBlock", " from BasicMultiPointEnvelopEditor");
    }
}

} // namespace Vorlake::JuceVorlakeLib
