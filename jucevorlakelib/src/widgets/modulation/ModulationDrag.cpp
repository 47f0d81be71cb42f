#include "widgets/modulation/ModulationDrag.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <vector>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
void CollectDisplays(juce::Component& inParent, std::vector<ModulationDragSourceDisplay*>& ioFound)
{
    for (juce::Component* child : inParent.getChildren())
    {
        if (auto* display = dynamic_cast<ModulationDragSourceDisplay*>(child))
            ioFound.push_back(display);
        else
            CollectDisplays(*child, ioFound);
    }
}
} // namespace

// -- ModulationDragSource -----------------------------------------------------------------------

ModulationDragSource::ModulationDragSource(const std::string& inTitle, std::uint32_t inSourceIndex)
    : SmartComponent(inTitle), mSourceIndex(inSourceIndex)
{
}

ModulationDragSource::~ModulationDragSource()
{
    if (mDisplay != nullptr)
        mDisplay->SetOwner(nullptr);
}

std::unique_ptr<SmartComponent> ModulationDragSource::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const auto index = XMLUtils::GetAttributeWithMax<unsigned>("source-index", &inNode, shared.GetStyleNode(&inNode),
                                                               0u, shared.mDoubleConstants);
    return std::make_unique<ModulationDragSource>(inTitle, index);
}

void ModulationDragSource::UpdateAfterChildrenLoading()
{
    std::vector<ModulationDragSourceDisplay*> displays;
    CollectDisplays(*this, displays);
    if (displays.size() > 1)
        KYV_THROW("[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the "
                  "dragsource. There must be only one");
    if (displays.empty())
        return;
    mDisplay = displays.front();
    mDisplay->SetOwner(this);
    mDisplay->CloseComponent();
}

void ModulationDragSource::OnDragFinished()
{
    mDragging = false;
    if (mDisplay != nullptr)
        mDisplay->CloseComponent();
}

bool ModulationDragSource::IsDragPointOver(const juce::Component& inComponent) const
{
    if (!mDragging)
        return false;
    const juce::Point<int> point = inComponent.getLocalPoint(this, mLastDragPoint);
    return point.x >= 0 && point.x < inComponent.getWidth() && point.y >= 0 && point.y < inComponent.getHeight();
}

void ModulationDragSource::DragTo(juce::Point<int> inPoint)
{
    mDragging = true;
    mLastDragPoint = inPoint;
    if (mDisplay != nullptr)
    {
        mDisplay->OpenComponent();
        mDisplay->setTopLeftPosition(mDisplay->getParentComponent() == nullptr
                                         ? inPoint
                                         : mDisplay->getParentComponent()->getLocalPoint(this, inPoint));
    }
}

void ModulationDragSource::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    DragTo(inEvent.getPosition());
}

void ModulationDragSource::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    if (mDragging)
        OnDragFinished();
}

// -- ModulationDragSourceDisplay -------------------------------------------------------------

ModulationDragSourceDisplay::ModulationDragSourceDisplay(const std::string& inTitle) : SmartComponent(inTitle) {}

ModulationDragSourceDisplay::~ModulationDragSourceDisplay() = default;

std::unique_ptr<SmartComponent> ModulationDragSourceDisplay::Create(const std::string& inTitle)
{
    return std::make_unique<ModulationDragSourceDisplay>(inTitle);
}

void ModulationDragSourceDisplay::OnDragFinished()
{
    if (mOwner != nullptr)
        mOwner->OnDragFinished();
}

std::uint32_t ModulationDragSourceDisplay::GetSourceIndex() const
{
    return mOwner != nullptr ? mOwner->GetSourceIndex() : 0;
}

bool ModulationDragSourceDisplay::IsDragPointOver(const juce::Component& inComponent) const
{
    return mOwner != nullptr && mOwner->IsDragPointOver(inComponent);
}

// -- ModulationDragDest -------------------------------------------------------------------------

ModulationDragDest::ModulationDragDest(juce::Component& inOwner, SShared& ioShared)
    : MouseEnterGroup(inOwner), mShared(ioShared)
{
}

ModulationDragDest::~ModulationDragDest() = default;

void ModulationDragDest::InitSourceEditorRef()
{
    const auto found = mShared.mComponents.find(mSourceEditorName);
    if (found == mShared.mComponents.end() || found->second == nullptr)
        KYV_THROW("[ModulationDragDest] Source Editor Component not found in the map");
    mSourceEditor = found->second;
}

bool ModulationDragDest::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return dynamic_cast<IDragSource*>(inDetails.sourceComponent.get()) != nullptr;
}

void ModulationDragDest::itemDropped(const SourceDetails& inDetails)
{
    if (auto* source = dynamic_cast<IDragSource*>(inDetails.sourceComponent.get()))
    {
        CLog::Write("gui", kLogInfo, "[ModulationDragDest] source ", source->GetSourceIndex(),
                    " dropped on destination ", mDestIndex);
        source->OnDragFinished();
    }
}

// -- ModulationDragDestComponent ---------------------------------------------------------------

ModulationDragDestComponent::ModulationDragDestComponent(const std::string& inTitle, SShared& ioShared)
    : SmartComponent(inTitle), ModulationDragDest(*this, ioShared)
{
}

ModulationDragDestComponent::~ModulationDragDestComponent() = default;

std::unique_ptr<SmartComponent> ModulationDragDestComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(&inNode);
    auto component = std::make_unique<ModulationDragDestComponent>(inTitle, shared);
    component->mDestIndex =
        XMLUtils::GetAttributeWithMax<unsigned>("dest-index", &inNode, style, 0u, shared.mDoubleConstants);
    component->mSourceEditorName = XMLUtils::GetRequiredAttribute(shared, "source-editor-name", &inNode, style);
    return component;
}

void ModulationDragDestComponent::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    InitSourceEditorRef();
}

void RegisterModulationDragWidgets()
{
    UIBuilder::RegisterWidgetCreator("modulation_drag_source", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                  const std::string& inTitle, bool& /*ioChildren*/) {
        return ModulationDragSource::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("modulation_drag_source_display",
                                     [](UIBuilder& /*ioBuilder*/, const XmlNode& /*inNode*/, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return ModulationDragSourceDisplay::Create(inTitle); });
    UIBuilder::RegisterWidgetCreator("modulation_drag_dest", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return ModulationDragDestComponent::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
