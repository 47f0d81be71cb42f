#include "widgets/toplevel/MessageManager.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"

#include <cstdio>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
constexpr int kPollIntervalMs = 20;

// The label may go before the manager (both are widgets of the GUI): the
// manager keeps listening to it whatever else it stops watching.
void KeepWatching(SmartComponent* inLabel, ISmartComponentListener& ioManager)
{
    if (inLabel != nullptr)
        inLabel->AddListener(&ioManager);
}

bool EndsWithAt(const std::string& inText)
{
    return !inText.empty() && inText.back() == '@';
}

// The engine's answer: the text its data block holds, up to the first zero
// byte (the block is zero-filled past the text, and with those bytes an
// unfinished answer would never end with its at sign); a numeric answer
// parameter gives its value text.
std::string AnswerText(IBoundParameterController& inAnswer)
{
    if (IDataParameterController* data = AsDataParameter(inAnswer))
    {
        std::string text = data->GetDataAsString();
        if (const std::size_t end = text.find('\0'); end != std::string::npos)
            text.resize(end);
        return text;
    }
    return inAnswer.GetValueText();
}
} // namespace

// -- Message manager ------------------------------------------------------------------------

MessageManager::MessageManager(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName), mPopup(inName + "_Popup")
{
    setInterceptsMouseClicks(false, true);
    RegisterSignal<void(int)>("is-showing-tooltip", &mIsShowingTooltip);
    RegisterSlot<void(const std::string&)>("show-msg-notif",
                                           [this](const std::string& inText) { ShowMessage(inText); });
    RegisterSlot<void(const std::string&)>("show-msg-window", [](const std::string&) {});
    RegisterSlot<void(int)>("ShowDescription", [this](int inMode) { mShowDescription = inMode; });
}

MessageManager::~MessageManager()
{
    stopTimer(kPollTimer);
    stopTimer(kHoldTimer);
    mPopup.stopTimer();
}

std::unique_ptr<MessageManager> MessageManager::Create(const XmlNode& inNode, SShared& ioShared,
                                                       IViewControllerGenerator* inGenerator)
{
    std::unique_ptr<MessageManager> manager;
    if (inNode.first_node("multiple_params") != nullptr)
    {
        const ParametersAttributes record = ReadParametersAttributes(&inNode, kName, ioShared);
        manager = std::make_unique<MessageManagerControlled>(kName, inGenerator, record.mParamIds);
    }
    else
        manager = std::make_unique<MessageManager>(kName);
    // The generic attributes (the popup's font and text colour among them).
    // The geometry only when the node places the manager itself: placing
    // requires a position, and a node without one ("<messagemanager/>", the
    // usual form) would fail the whole GUI.
    SmartComponent::GetSmartComponentAttribute(&inNode, manager.get(), ioShared,
                                               inNode.first_attribute("x") != nullptr);
    manager->ReadManagerAttributes(inNode, ioShared);
    return manager;
}

void MessageManager::ReadManagerAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    mShowDescription =
        XMLUtils::GetAttributeWithMax<int>("show-description", &inNode, nullptr, 0, ioShared.mDoubleConstants);
    mPopupActive = XMLUtils::GetBoolAttribute("popup-active", &inNode, nullptr, true);
    mTextPopupActive = XMLUtils::GetBoolAttribute("text-popup-active", &inNode, nullptr, false);
    mPopupBgColour =
        AColour::GetOptionalColourAttribute("popup-bg-color", &inNode, style, juce::Colour(0xFF000000u), ioShared);
    // A manager without a text colour writes its help in white: an unset
    // colour reads as transparent, and help in it is invisible.
    juce::Colour text = GetTextDrawable().GetTextColour();
    if (text.getAlpha() == 0)
        text = juce::Colours::white;
    mPopupTextColour = AColour::GetOptionalColourAttribute("popup-text-color", &inNode, style, text, ioShared);
    if (const XmlAttribute* root = XMLUtils::GetAttribute("tooltip-root", &inNode, style))
        mTooltipRootName = ioShared.ExpandConstants(std::string(XmlValue(root)));
}

MessageManager& MessageManager::GetEffectiveManager()
{
    MessageManager* linked = mLinkedManager.getComponent();
    return linked != nullptr ? *linked : *this;
}

void MessageManager::parentHierarchyChanged()
{
    SmartComponent::parentHierarchyChanged();
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        mParentComponent = parent;
}

void MessageManager::UpdateAfterChildrenLoading()
{
    parentHierarchyChanged();
    if (dynamic_cast<SmartComponent*>(getParentComponent()) == nullptr)
        KYV_THROW("The parent component of toplevel ", getName().toStdString(), " should be a smartcomponent");
    mPopup.setInterceptsMouseClicks(false, true);
    mPopup.SetRenderContext(GetRenderContext());
    mPopup.mBackgroundColour = mPopupBgColour;
    mPopup.mTextColour = mPopupTextColour;
    mPopup.SetBackgroundColour(mPopupBgColour);
    mPopup.SetTextColour(mPopupTextColour);
    const int justification = GetTextDrawable().GetJustification();
    mPopup.GetTextDrawable().SetJustification(justification != 0 ? justification : juce::Justification::centred);
    mPopup.SetFont(GetTextFont(), true);
    mPopup.setVisible(false);
}

void MessageManager::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (!mTooltipRootName.empty())
        mTooltipRoot = &ioShared.GetRequiredComponent(mTooltipRootName, {}, {});
    else if (auto* shared = dynamic_cast<BuilderShared*>(&ioShared); shared != nullptr && shared->mRootComponent)
        mTooltipRoot = shared->mRootComponent;
    else
        // A build context without a root (a builder made without one) has no
        // GUI root: the popup goes into the parent, since in no component it
        // would never show and the user would get no tooltip, with no sign.
        mTooltipRoot = mParentComponent;
    // Only a scrolling label can show a description longer than the bar.
    const auto found = ioShared.mComponents.find(kDescriptionName);
    mDescriptionLabel = found != ioShared.mComponents.end() ? dynamic_cast<AutoScrollLabel*>(found->second) : nullptr;
    KeepWatching(GetDescriptionLabel(), *this);
}

void MessageManager::PropagateToChildrenA()
{
    SmartComponent::PropagateToChildrenA();
    if (mPopup.getParentComponent() == nullptr)
    {
        mPopup.OpenGLContextCreated();
        mPopupContextSent = true;
    }
}

void MessageManager::PropagateToChildrenB()
{
    SmartComponent::PropagateToChildrenB();
    if (mPopup.getParentComponent() == nullptr)
        mPopup.OpenGLContextClosing();
}

void MessageManager::RenderOpenGL(juce::Point<int> inOrigin)
{
    if (mEarlyPopupContext && !mPopupContextSent)
    {
        mPopup.OpenGLContextCreated();
        mPopupContextSent = true;
    }
    SmartComponent::RenderOpenGL(inOrigin);
}

void MessageManager::SetDescriptionText(const std::string& inText)
{
    if (mDescriptionLabel == nullptr || mDescriptionLabel->GetText() == inText)
        return;
    mDescriptionLabel->SetText(inText);
    // A new text scrolls from its start (when it does not fit).
    mDescriptionLabel->stopTimer();
    mDescriptionLabel->SetTextOffset(0.0f);
    if (mDescriptionLabel->TextOverflows())
        mDescriptionLabel->StartScrolling();
    mDescriptionLabel->repaint();
}

void MessageManager::ShowMessage(const std::string& inText)
{
    if (!HasParent() || IsHoldTimerRunning())
        return;
    SetDescriptionText(inText);
    mIsShowingTooltip(1);
}

void MessageManager::StartPopupDelay(int inDelayMs)
{
    mPopup.startTimer(std::max(1, inDelayMs));
    mPopupDelayEnd = mClock() + inDelayMs;
}

bool MessageManager::IsPopupDelayRunning()
{
    // The popup's own timer stops itself at the end of the delay; a stepped
    // clock ends it too.
    if (mPopup.isTimerRunning() && mClock() >= mPopupDelayEnd)
        mPopup.stopTimer();
    return mPopup.isTimerRunning();
}

void MessageManager::StopPopupDelay()
{
    if (mPopup.isTimerRunning())
        mPopup.stopTimer();
}

void MessageManager::ShowTooltipEntries(const std::vector<TooltipMessage>& inEntries, juce::Component* inContainer)
{
    if (!HasParent() || !(mPopupActive || mTextPopupActive) || !mTooltipActive || inEntries.empty())
        return;
    // The container goes with every show, not only with the opening: a popup
    // still open when the help moves to another widget (a click shows its
    // help at once) would otherwise show that widget's text in the previous
    // widget's panel, or in the bubble where the new one has a panel of its
    // own: the help of one control shown as another's.
    mPopup.SetTemplate(dynamic_cast<SmartComponent*>(inContainer));
    // The bubble is one and a half times its font size high (the size the
    // GUI file gives, scaled), not its font's taller line.
    if (inContainer == nullptr)
        mPopup.setBounds(mPopup.getX(), mPopup.getY(), mPopup.getWidth(),
                         static_cast<int>(1.5f * mPopup.GetTextDrawable().GetFontSize()));
    if (!IsPopupDelayRunning() && !mPopup.isVisible())
    {
        mPopup.setVisible(true);
        if (juce::Component* root = mTooltipRoot != nullptr ? mTooltipRoot : mParentComponent)
            root->addChildComponent(mPopup, -1);
        mPopup.setAlwaysOnTop(true);
        mPopup.toFront(false);
    }
    mPopup.ShowMessages(inEntries);
}

void MessageManager::SetTooltipSource(SmartComponent* inWidget)
{
    if (mTooltipSource != inWidget)
    {
        SmartComponent* previous = mTooltipSource;
        mTooltipSource = inWidget;
        ReleaseWatch(previous);
        if (inWidget != nullptr)
            inWidget->AddListener(this);
        KeepWatching(GetDescriptionLabel(), *this);
    }
    mPopup.SetAnchor(inWidget);
}

void MessageManager::ClearDescription()
{
    mIsShowingTooltip(0);
    if (mDescriptionLabel != nullptr)
    {
        mDescriptionLabel->SetText({});
        mDescriptionLabel->stopTimer();
        mDescriptionLabel->SetTextOffset(0.0f);
        mDescriptionLabel->repaint();
    }
}

void MessageManager::HideMessage()
{
    if (IsHoldTimerRunning())
        return;
    ClearDescription();
    StopPopupDelay();
    mPopup.setVisible(false);
    if (mPopup.isOnDesktop())
        mPopup.removeFromDesktop();
}

void MessageManager::timerCallback(int inTimerId)
{
    if (inTimerId != kHoldTimer)
        return;
    stopTimer(kHoldTimer);
    ClearDescription();
    if (MessageManager* linked = mLinkedManager.getComponent())
        linked->timerCallback(kHoldTimer);
}

void MessageManager::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // The popup never keeps an anchor that is gone.
    if (inComponent != nullptr && inComponent == mTooltipSource)
    {
        mTooltipSource = nullptr;
        mPopup.SetAnchor(nullptr);
        HideMessage();
    }
    if (inComponent != nullptr && inComponent == mDescriptionLabel)
        mDescriptionLabel = nullptr;
}

// -- Controlled -----------------------------------------------------------------------------

MessageManagerControlled::MessageManagerControlled(const std::string& inName, IViewControllerGenerator* inGenerator,
                                                   const std::vector<int>& inParamIds)
    : MessageManager(inName), IViewControlled(inGenerator, inParamIds, this)
{
}

IBoundParameterController* MessageManagerControlled::OwnController(std::size_t inIndex) const
{
    const auto& entries = GetEntries();
    return inIndex < entries.size() ? entries[inIndex].mController.get() : nullptr;
}

std::vector<TooltipMessage> MessageManagerControlled::HoveredEntry(const std::string& inMessage) const
{
    TooltipMessage entry;
    entry.mParamId = mHoveredParamId;
    entry.mName = mHoveredParamName;
    entry.mValueText = inMessage;
    entry.mNumericText = mHoveredNumericText;
    entry.mUnitText = mHoveredUnitText;
    return {entry};
}

std::string MessageManagerControlled::NumericText(const IBoundParameterController& inController)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(inController.GetNormalizedValue()));
    return text;
}

// The first bound parameter of a widget, not its first parameter: a widget
// whose first id did not bind (-1) has no controller to give a name, unit and
// value: reading them at the hover would crash the host.
const ParamControllerEntry* MessageManagerControlled::FirstBoundEntry(IViewControlled& inController)
{
    for (const ParamControllerEntry& entry : inController.GetEntries())
        if (entry.mController)
            return &entry;
    return nullptr;
}

void MessageManagerControlled::UpdateFromParam(IViewControlled* inController)
{
    if (inController != nullptr)
    {
        const ParamControllerEntry* first = FirstBoundEntry(*inController);
        if (first == nullptr || first->mParamId == mHoveredParamId)
            return;
        SmartComponent* previous = mHoveredComponent;
        mHoveredController = inController;
        mHoveredComponent = inController->GetViewComponent();
        ReleaseWatch(previous);
        KeepWatching(GetDescriptionLabel(), *this);
        mHoveredParamId = first->mParamId;
        if (SmartComponent* component = inController->GetViewComponent())
            component->AddListener(this);
        mHoveredMessage = kWaitingForEngine;
        mHoveredParamName = first->mController->GetTitle();
        mHoveredUnitText = first->mController->GetUnit();
        mHoveredNumericText = NumericText(*first->mController);
        startTimer(kPollTimer, kPollIntervalMs);
        return;
    }
    SmartComponent* previous = mHoveredComponent;
    mHoveredController = nullptr;
    mHoveredComponent = nullptr;
    ReleaseWatch(previous);
    KeepWatching(GetDescriptionLabel(), *this);
    mHoveredParamId = -1;
    mHoveredMessage.clear();
    mHoveredParamName.clear();
    mHoveredNumericText.clear();
    mHoveredUnitText.clear();
    if (!mPopupActive && !mTextPopupActive)
        ShowMessage({});
    if ((GetDescriptionLabel() != nullptr && GetDescriptionLabel()->isVisible()) || GetPopup().isVisible())
        HideMessage();
    stopTimer(kPollTimer);
}

void MessageManagerControlled::timerCallback(int inTimerId)
{
    if (inTimerId == kPollTimer)
    {
        mHoveredNumericText.clear();
        if (mHoveredController != nullptr)
            if (const ParamControllerEntry* hovered = FirstBoundEntry(*mHoveredController))
                mHoveredNumericText = NumericText(*hovered->mController);
        if (IBoundParameterController* request = OwnController(0); request != nullptr && mHoveredParamId >= 0)
            SendHoveredId(*request);
        return;
    }
    MessageManager::timerCallback(inTimerId);
}

void MessageManagerControlled::SendHoveredId(IBoundParameterController& ioRequest) const
{
    // The id is the parameter's value, not its normalised position: written
    // as a position it was cut to 0..1, and the engine answered for
    // parameter 1 under the name of the hovered one. A parameter that cannot
    // hold the id is not written: no answer beats a wrong one.
    const auto id = static_cast<float>(mHoveredParamId);
    float normalized = -1.0f;
    if (const MappingTools::ParamMapping* mapping = ioRequest.GetMapping())
        normalized = mapping->ToNormalized(id);
    else if (const int count = ioRequest.GetDiscreteValueCount(); count > 1)
        normalized = id / static_cast<float>(count - 1);
    else if (mHoveredParamId <= 1)
        normalized = id;
    if (normalized >= 0.0f && normalized <= 1.0f)
        ioRequest.SetNormalizedValue(normalized, true);
}

void MessageManagerControlled::UpdateViewFromModel(int inParamId)
{
    IBoundParameterController* answer = OwnController(1);
    const auto& entries = GetEntries();
    if (mHoveredController == nullptr || answer == nullptr || entries.size() < 2 || entries[1].mParamId != inParamId)
        return;
    mHoveredMessage = AnswerText(*answer);
    if (mHoveredMessage.empty() || EndsWithAt(mHoveredMessage))
        return;
    if (mPopupActive || mTextPopupActive)
    {
        SmartComponent* hovered = HoveredComponent();
        MessageManager::ShowTooltipEntries(HoveredEntry(mHoveredMessage),
                                           hovered != nullptr ? hovered->mTooltipContainer : nullptr);
        if (mShowDescription == 0 && HasParent())
        {
            SetDescriptionText(mHoveredParamName);
            EmitShowingTooltip(1);
        }
        return;
    }
    if (mShowDescription == 0 && HasParent())
    {
        SetDescriptionText(mHoveredParamName + ": " + mHoveredMessage);
        EmitShowingTooltip(1);
    }
}

void MessageManagerControlled::ShowTooltipEntries(const std::vector<TooltipMessage>& inEntries,
                                                  juce::Component* inContainer)
{
    if (EndsWithAt(mHoveredMessage))
    {
        std::vector<TooltipMessage> entries = HoveredEntry(mHoveredMessage.substr(0, mHoveredMessage.size() - 1));
        entries.insert(entries.end(), inEntries.begin(), inEntries.end());
        MessageManager::ShowTooltipEntries(entries, inContainer);
        return;
    }
    if (mHoveredController == nullptr || mHoveredMessage.empty())
        MessageManager::ShowTooltipEntries(inEntries, inContainer);
}

void MessageManagerControlled::ShowMessage(const std::string& inText)
{
    if (mShowDescription == 0 && EndsWithAt(mHoveredMessage))
    {
        mHoveredMessage.back() = inText.empty() ? ' ' : ',';
        mHoveredMessage += " " + inText;
        MessageManager::ShowMessage(mHoveredMessage);
        return;
    }
    if (mShowDescription == 2 && !mHoveredMessage.empty() && mHoveredMessage != kWaitingForEngine)
    {
        std::string text = mHoveredParamName + ": " + mHoveredMessage;
        if (!inText.empty())
            text += " [" + inText + "]";
        // The hold timer is not consulted in this mode.
        if (HasParent())
        {
            SetDescriptionText(text);
            EmitShowingTooltip(1);
        }
        return;
    }
    if (mHoveredController == nullptr || mHoveredMessage.empty() || mShowDescription == 1)
        MessageManager::ShowMessage(inText);
}

void MessageManagerControlled::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent != nullptr && inComponent == mHoveredComponent)
    {
        // Forget the hovered parameter before anything else reads it.
        mHoveredController = nullptr;
        mHoveredComponent = nullptr;
        UpdateFromParam(nullptr);
    }
    MessageManager::OnSmartComponentDeleted(inComponent);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
