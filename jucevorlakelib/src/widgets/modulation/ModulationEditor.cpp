/*
 * Opens and closes a modulation pop-up by hover, using a show timer and a hide timer that both end
 * in HandleShowHideTimer. Entering an owner starts the show timer; leaving the owner or the editor
 * starts the hide timer. The handler checks the hover state again before acting, so the short gap
 * while the pointer crosses from owner to editor does not close the pop-up.
 */
#include "widgets/modulation/ModulationEditor.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

ModulationEditorAttributes ModulationEditorAttributes::Read(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    ModulationEditorAttributes a;
    a.mSourceCount = static_cast<std::int32_t>(
        XMLUtils::GetRequiredAttributeWithMax<unsigned>("nb-src", &inNode, style, ioShared.mDoubleConstants));
    a.mDestCount = static_cast<std::int32_t>(
        XMLUtils::GetRequiredAttributeWithMax<unsigned>("nb-dest", &inNode, style, ioShared.mDoubleConstants));
    // The source count is the default limit, so it has to be read first: 8 sources and no limit
    // attribute give a limit of 8.
    a.mSourceLimit = XMLUtils::GetAttributeWithMax<unsigned>(
        "src-limit", &inNode, style, static_cast<unsigned>(a.mSourceCount), ioShared.mDoubleConstants);
    return a;
}

IModulationEditor::IModulationEditor(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
    : ModulationEditorAttributes(Read(inNode, ioShared)), OpenGLRenderedSmartComponent(inName),
      MouseEnterGroup(static_cast<juce::Component&>(*this))
{
}

IModulationEditor::~IModulationEditor() = default;

void IModulationEditor::SetOwner(OwnerComp* inOwner)
{
    // Drops a close still pending from the previous hover.
    StopTimer(kHideTimer);
    if (inOwner != mOwner)
    {
        CloseComponent();
        if (mOwnerChanged)
            (*mOwnerChanged)();
    }
    mOwner = inOwner;
    if (inOwner != nullptr)
    {
        // Index and bounds are copies, so they keep their last values when the owner becomes null.
        mOwnerIndex = inOwner->GetIndex();
        mOwnerBounds = inOwner->GetBoundsInEditorParent();
    }
    StartTimer(kShowTimer, kShowDelayMs);
}

void IModulationEditor::OwnerHoverEnded()
{
    StopTimer(kShowTimer);
    StartTimer(kHideTimer, kHideDelayMs);
}

bool IModulationEditor::ExitedOntoOwner(const juce::MouseEvent& inEvent) const
{
    const juce::Component* parent = getParentComponent();
    const juce::Point<int> position = inEvent.getEventRelativeTo(const_cast<IModulationEditor*>(this)).getPosition();
    const juce::Point<int> inParent =
        parent != nullptr ? parent->getLocalPoint(this, position) : position + getPosition();
    // The owner's bounds are in the parent's coordinates, hence the conversion above.
    return mOwnerBounds.contains(inParent);
}

void IModulationEditor::GroupEntered(const juce::MouseEvent& /*inEvent*/)
{
    mMouseInGroup = true;
    OpenComponent();
}

void IModulationEditor::GroupExited(const juce::MouseEvent& inEvent)
{
    mMouseInGroup = false;
    // Back on the owner the editor stays open, and closing is left to OwnerHoverEnded.
    if (ExitedOntoOwner(inEvent))
        return;
    StopTimer(kShowTimer);
    StartTimer(kHideTimer, kHideDelayMs);
}

void IModulationEditor::HandleShowHideTimer(int inTimerId)
{
    // Makes the timer fire once per start.
    StopTimer(inTimerId);
    if (inTimerId == kShowTimer)
    {
        if (mOwner != nullptr && (mOwner->IsHovered() || IsHovered()))
            Refresh();
    }
    else if (inTimerId == kHideTimer)
    {
        if ((mOwner == nullptr || !mOwner->IsHovered()) && !IsHovered() && isVisible())
            CloseComponent();
    }
}

void IModulationEditor::timerCallback(int inTimerId)
{
    Guarded("IModulationEditor timer", [&] { HandleShowHideTimer(inTimerId); });
}

bool IModulationEditor::CreateSignal(const std::string& inName)
{
    if (inName == "OwnerChanged")
    {
        mOwnerChanged = std::make_unique<SignalOf<void()>>();
        RegisterSignal<void()>(inName, mOwnerChanged.get());
        return true;
    }
    return SmartComponent::CreateSignal(inName);
}

} // namespace Vorlake::JuceVorlakeLib
