/*
 * Fills a container at run time with deep copies of one hidden template child. The attributes read
 * from XML pass through the constructor, and once the children are loaded the template is looked
 * up and the initial copies are made. Each addition clones the template's tree under an index
 * prefix, attaches it, connects its signals and then lays the list out. Removal works from the
 * end, so the remaining indices and names stay valid. Every path ends in the same relayout
 * routine, whose mRelayouting flag stops the resizes it causes from starting it again.
 */
#include "widgets/lists/DynaList.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/Button.h"
#include "widgets/containers/Decorators.h"
#include "widgets/display/ParamLabel.h"
#include "widgets/display/SCList.h"
#include "widgets/small/StatusBars.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// Only stores the attributes and opens the slots. No copy can be made yet, because the template is
// a child that is loaded later.
DynaList::DynaList(const std::string& inName, const DynaListAttributes& inAttributes)
    : Flex(inName), DynaListAttributes(inAttributes)
{
    RegisterSlot<void(int)>("Resize", [this](int inCount) { SetItemCount(inCount); });
    RegisterSlot<void()>("EmplaceBack", [this] { AddItem(); });
    RegisterSlot<void()>("DeleteBack", [this] { DeleteBack(); });
}

DynaList::~DynaList()
{
    // The vector holds plain pointers, so clearing it forgets the copies without destroying them.
    mItems.clear();
}

std::unique_ptr<SmartComponent> DynaList::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    DynaListAttributes attributes;
    // Any value other than "grid" falls back to the column display.
    attributes.mDisplayMode =
        XMLUtils::GetStringAttribute("display", &inNode, style, "vertical") == "grid" ? kGrid : kVertical;
    attributes.mPadding =
        XMLUtils::GetAttributeWithMax<int>("padding", &inNode, style, 0, shared.mDoubleConstants, INT_MAX);
    attributes.mTemplateName = XMLUtils::GetRequiredAttribute(shared, "template-comp", &inNode, style);
    attributes.mInitialCount =
        XMLUtils::GetAttributeWithMax<int>("initial-nb-elem", &inNode, style, 0, shared.mDoubleConstants);
    if (const XmlNode* signals = inNode.first_node("signals"))
        UIBuilderUtils::ExpandTemplateNodes(
            signals, shared, "connect",
            [&](const XmlNode& inConnect) {
                // The names are kept as written for the template. AddItem puts the copy's index in
                // front of both component names, so a source "Knob" becomes "2Knob" in the third
                // copy.
                DynaListAttributes::Connection connection;
                connection.mSource = XMLUtils::GetRequiredAttribute(shared, "src", &inConnect, nullptr);
                connection.mSignal = XMLUtils::GetRequiredAttribute(shared, "signal", &inConnect, nullptr);
                connection.mDestination = XMLUtils::GetRequiredAttribute(shared, "dest", &inConnect, nullptr);
                connection.mSlot = XMLUtils::GetRequiredAttribute(shared, "slot", &inConnect, nullptr);
                attributes.mConnections.push_back(connection);
            },
            0);
    // The container's own attributes are not read: the list keeps the
    // constructor's settings (flex-start alignment, a 500 ms "OutQuad" resize).
    auto list = std::make_unique<DynaList>(inName, attributes);
    if (attributes.mDisplayMode == kVertical)
    {
        juce::FlexBox& box = list->GetFlexBox();
        box.flexDirection = juce::FlexBox::Direction::column;
        box.justifyContent = juce::FlexBox::JustifyContent::spaceAround;
        box.alignContent = juce::FlexBox::AlignContent::stretch;
        list->mFillWidth = true;
    }
    return list;
}

// An index outside the list, negative ones included, gives null.
SmartComponent* DynaList::GetItem(int inIndex) const
{
    return inIndex >= 0 && inIndex < GetItemCount() ? mItems[static_cast<std::size_t>(inIndex)] : nullptr;
}

void DynaList::UpdateAfterChildrenLoading()
{
    mTemplate = FindChild(mTemplateName, false);
    const std::string name = getName().toStdString();
    if (mTemplate == nullptr)
        KYV_THROW(name, ": can't find template_comp '", mTemplateName, "'. Must be a direct child of ", name, ".");
    // The template stays in the container as a hidden child: it is the source of later copies, and
    // its width is the cell width of the grid.
    mTemplate->setVisible(false);
    SetItemCount(mInitialCount);
}

// A negative count is treated as zero. Shrinking removes all surplus copies first and lays out
// once, while growing lays out after each added copy.
void DynaList::SetItemCount(int inCount)
{
    const int count = std::max(inCount, 0);
    if (count < GetItemCount())
    {
        while (GetItemCount() > count)
            RemoveLast();
        RelayoutFromLast();
    }
    else if (count > GetItemCount())
    {
        mItems.reserve(static_cast<std::size_t>(count));
        while (GetItemCount() < count)
            AddItem();
    }
}

void DynaList::RemoveLast()
{
    if (mItems.empty())
        return;
    SmartComponent* last = mItems.back();
    // The pointer leaves the list before the component is deleted, so nothing that runs during the
    // deletion can reach it through mItems.
    mItems.pop_back();
    DeleteSmartChild(last);
}

void DynaList::RelayoutFromLast()
{
    // With five copies left this starts at index 4. With one or none it passes 0, and an empty
    // list needs exactly that, since Relayout shrinks the container only when asked to start from
    // 0.
    Relayout(GetItemCount() > 1 ? GetItemCount() - 1 : 0);
}

void DynaList::DeleteBack()
{
    RemoveLast();
    RelayoutFromLast();
}

std::unique_ptr<SmartComponent> DynaList::CreateCustomClone(SmartComponent& /*inTemplate*/,
                                                            const std::string& /*inName*/)
{
    // Null makes Clone fall back to a plain SmartComponent.
    return nullptr;
}

// Copies a whole subtree, putting the same prefix before every name in it. The root's own
// UpdateAfterChildrenLoading is left to the caller: the child loop runs it for nested copies and
// AddItem for the outermost one.
std::unique_ptr<SmartComponent> DynaList::Clone(SmartComponent& inTemplate, const std::string& inPrefix)
{
    const std::string name = inPrefix + inTemplate.getName().toStdString();
    std::unique_ptr<SmartComponent> copy;
    bool flex = false;
    if (auto* button = dynamic_cast<Button*>(&inTemplate))
        copy = std::make_unique<Button>(name, button->IsToggle());
    else if (auto* shadower = dynamic_cast<Shadower*>(&inTemplate))
    {
        // The template's distances are already relative to its height: the copy
        // gets them back in pixels and makes them relative again when it loads.
        const float h = static_cast<float>(inTemplate.getHeight());
        // With a template 40 pixels high, a stored offset of 0.05 is passed on as 2 pixels.
        copy = std::make_unique<Shadower>(name, shadower->GetOffsetX() * h, shadower->GetOffsetY() * h,
                                          shadower->GetRadius() * h, shadower->GetAlpha(), false);
    }
    else if (dynamic_cast<ProgressBar*>(&inTemplate) != nullptr)
        copy = std::make_unique<ProgressBar>(name);
    else if (auto* spinner = dynamic_cast<Spinner*>(&inTemplate))
        copy = std::make_unique<Spinner>(name,
                                         static_cast<float>(125.66370614359172 / (spinner->GetAngularStep() * 1000.0)));
    else if (dynamic_cast<SmartComponentMouseGroup*>(&inTemplate) != nullptr)
        copy = std::make_unique<SmartComponentMouseGroup>(name);
    else if (dynamic_cast<Flex*>(&inTemplate) != nullptr)
    {
        copy = std::make_unique<Flex>(name);
        flex = true;
    }
    else
    {
        // Subclasses are asked only for kinds that none of the casts above matched.
        copy = CreateCustomClone(inTemplate, name);
        if (copy == nullptr)
            copy = std::make_unique<SmartComponent>(name);
    }
    copy->setBounds(inTemplate.getBounds());
    copy->mXmlBounds = inTemplate.mXmlBounds;
    copy->CopyAttributesFrom(inTemplate);
    for (const auto& drawable : inTemplate.GetExtraDrawables())
        copy->AddExtraDrawable(SmartComponent::CopyDrawable(drawable.get()));
    for (const LayoutRecord& record : inTemplate.GetChildRecords())
    {
        if (record.mChild == nullptr)
            continue;
        std::unique_ptr<SmartComponent> child = Clone(*record.mChild, inPrefix);
        SmartComponent* raw = child.release();
        copy->addChildComponent(raw);
        // addChildComponent does not show the child, so the flag is taken from the template and a
        // part hidden there stays hidden in the copy.
        raw->setVisible(record.mChild->isVisible());
        copy->AddSmartChild(raw);
        raw->UpdateAfterChildrenLoading();
        raw->SetRenderContext(copy->GetRenderContext());
    }
    if (flex)
    {
        // This runs after the child loop, so the flex container is initialised with all its copied
        // children in place.
        SShared fresh;
        copy->InitAfterAllGUILoaded(fresh);
    }
    return copy;
}

SmartComponent* DynaList::FindPrefixed(SmartComponent& inCopy, const std::string& inName) const
{
    // The copy's root can itself be an end of a connection, and it is tested first because
    // FindChild is called on it to look below it.
    if (inCopy.getName().toStdString() == inName)
        return &inCopy;
    return inCopy.FindChild(inName, true);
}

void DynaList::AddItem()
{
    // "EmplaceBack" or "Resize" can arrive before the children are loaded
    // (a signal connected early): there is no template to copy yet.
    if (mTemplate == nullptr)
        return;
    // Taken before the copy is appended, so the prefix equals the copy's position in mItems.
    const int index = GetItemCount();
    const std::string prefix = std::to_string(index);
    SmartComponent* copy = Clone(*mTemplate, prefix).release();
    // The template was hidden on loading, so the copy has to be shown explicitly.
    copy->setVisible(true);
    addAndMakeVisible(copy);
    mItems.push_back(copy);
    AddSmartChild(copy);
    copy->UpdateAfterChildrenLoading();
    copy->SetRenderContext(GetRenderContext());
    const std::string name = getName().toStdString();
    for (const Connection& connection : DynaListAttributes::mConnections)
    {
        SmartComponent* source = FindPrefixed(*copy, prefix + connection.mSource);
        if (source == nullptr)
            KYV_THROW(name, ": can't find signal src ", prefix + connection.mSource);
        SmartComponent* destination = FindPrefixed(*copy, prefix + connection.mDestination);
        if (destination == nullptr)
            KYV_THROW(name, ": can't find signal dest ", prefix + connection.mDestination);
        // A component name that cannot be found throws, but a refused signal or slot is only
        // logged and the copy stays in the list.
        if (!SignalConnector(source, destination).Connect(connection.mSignal, connection.mSlot))
            CLog::Write("gui", kLogError, KYV_LOG_HERE, name, ": can't connect ", connection.mSignal, " of ",
                        source->getName().toStdString(), " to ", connection.mSlot);
    }
    Relayout(index);
}

// Places the copies from inFrom onwards and fits the container's height to them, keeping its
// width. A column ignores the starting index and is summed afresh, while a grid continues from the
// copy before it.
void DynaList::Relayout(int inFrom)
{
    if (mRelayouting)
        return;
    const int count = GetItemCount();
    // The scaled padding is cut to whole pixels: 5 at a scale of 1.5 gives 7.
    const int p = static_cast<int>(std::trunc(GetRenderScale() * static_cast<float>(mPadding)));
    if (count == 0)
    {
        if (inFrom == 0)
            setSize(getWidth(), p);
        return;
    }
    if (inFrom < 0 || inFrom >= count)
        return;
    // Resizing the container or moving a copy can lead back here through LayoutChildren or
    // OnResized. The flag makes those nested calls return at once.
    mRelayouting = true;
    if (mDisplayMode == kVertical)
    {
        // Hidden copies take no space. With a padding of 5 and visible copies 30 and 40 high, the
        // height is 5 + 35 + 45 = 85. The flex layout then sets the positions.
        int height = p;
        for (SmartComponent* item : mItems)
            if (item->isVisible())
                height += p + item->getHeight();
        setSize(getWidth(), std::max(height, 1));
        PerformLayout();
    }
    else
    {
        const int w = mTemplate->getWidth();
        int x = p;
        int y = p;
        if (inFrom > 0)
        {
            const SmartComponent* before = mItems[static_cast<std::size_t>(inFrom - 1)];
            x = before->getX() + w + p;
            y = before->getY();
        }
        for (int i = inFrom; i < count; ++i)
        {
            SmartComponent* item = mItems[static_cast<std::size_t>(i)];
            if (!item->isVisible())
                continue;
            // In a container 320 wide, with cells of 100 by 50 and a padding of 5, copies stand at
            // x = 5, 110 and 215. The fourth would end at 420, so it wraps to x = 5, y = 60. The
            // first copy never wraps, even when it is wider than the container.
            if (i > 0 && x + w > getWidth())
            {
                x = p;
                y = mItems[static_cast<std::size_t>(i - 1)]->getBottom() + p;
            }
            if (item->getPosition() != juce::Point<int>(x, y))
                item->setTopLeftPosition(x, y);
            x = item->getX() + w + p;
        }
        setSize(getWidth(), std::max(mItems.back()->getBottom() + p, 1));
    }
    mRelayouting = false;
}

void DynaList::LayoutChildren()
{
    // The relayout comes first because it can change the height that is signalled below.
    Relayout(0);
    UpdateReferenceBounds();
    if (auto* height = GetSignalHolder<void(int)>(kHeightChanged))
        (*height)(getHeight());
    if (auto* width = GetSignalHolder<void(int)>(kWidthChanged))
        (*width)(getWidth());
}

void DynaList::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (mDisplayMode == kVertical)
    {
        Flex::InitAfterAllGUILoaded(ioShared);
        return;
    }
    // A grid skips the flex container's step: it would mark the container
    // laid out and run a flex layout, which puts the copies in one flex line
    // over the grid, and every later flex relayout (a copy shown or hidden)
    // would tear the grid into that line again.
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // Starts from the first copy, since each grid position follows from the one before it.
    Relayout(0);
}

// Only a resized copy matters here, and in a grid the ones before it keep their places. Other
// components, such as the template, are not in mItems and are ignored.
void DynaList::OnResized(SmartComponent* inComponent)
{
    if (mRelayouting)
        return;
    const auto found = std::find(mItems.begin(), mItems.end(), inComponent);
    if (found != mItems.end())
        Relayout(static_cast<int>(found - mItems.begin()));
}

void RegisterListWidgets()
{
    UIBuilder::RegisterWidgetCreator("sclist",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return SCList::Create(ioBuilder, inNode, inTitle); });
    // The children flag is left as the builder passed it. The list depends on its children being
    // loaded, because the template is one of them.
    UIBuilder::RegisterWidgetCreator("dynalist",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return DynaList::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
