/*
 * Lets a button change the size of the editor window, in a plain and a parameter-bound version
 * that share IWindowResizer. Each toggle reaches Resize through a ResizerToggleListener, and
 * Resize adds or subtracts the amounts read from the GUI file. Without a view to resize, it marks
 * the change as pending and a timer tries again. Both buttons attach their listener after loading
 * and then apply a state that is already on, and the registered creators also subscribe them to
 * resolution changes.
 */
#include "widgets/display/WindowResizerButton.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
struct Amounts
{
    int mWidth = 0;
    int mHeight = 0;
};

// Both amounts may come from the node or its style, and an absent one is 0, which leaves that
// dimension alone.
Amounts ReadAmounts(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    return {XMLUtils::GetAttributeWithMax<int>("width-resize", &inNode, style, 0, ioShared.mDoubleConstants),
            XMLUtils::GetAttributeWithMax<int>("height-resize", &inNode, style, 0, ioShared.mDoubleConstants)};
}
} // namespace

IWindowResizer::IWindowResizer(SmartComponent& ioOwner, int inWidth, int inHeight)
    : mOwner(ioOwner), mWidth(inWidth), mHeight(inHeight)
{
}

IWindowResizer::~IWindowResizer()
{
    // The button destructors have already stopped the timer; this covers any other derived class.
    stopTimer();
}

// The change is relative to the present size, so two calls with true in a row enlarge the window
// twice. Call it on a real toggle, or after the view has gone back to its own size.
void IWindowResizer::Resize(bool inOn)
{
    auto* view = dynamic_cast<ViewComp*>(&mOwner);
    if (view == nullptr)
        view = mOwner.findParentComponentOfClass<ViewComp>();
    if (view == nullptr)
    {
        mPending = true;
        startTimer(kPollMs);
        return;
    }
    // The amounts are in the units of the GUI file: a zoomed view (a
    // resolution other than 100 %) scales them with its content. Taken as
    // pixels, the window would grow by more or less than the part it shows,
    // leaving an empty strip or cutting the part off, and a resolution
    // change would not keep the size.
    const float zoom = view->GetContentScale() > 0.0f ? view->GetContentScale() : 1.0f;
    const float scale = mOwner.GetRenderScale() * zoom;
    // The amount is rounded down before the sign is applied, so that switching off removes exactly
    // what switching on added. An amount of 33 at scale 1.25 gives 41.25, hence 41 both ways;
    // rounding -41.25 down would remove 42.
    const int dw = static_cast<int>(std::floor(static_cast<float>(mWidth) * scale));
    const int dh = static_cast<int>(std::floor(static_cast<float>(mHeight) * scale));
    const int sign = inOn ? 1 : -1;
    // The height last asked for, so that the screen limit does not build up
    // over repeated toggles; a view never asked for a size has none, and
    // starting from 0 would collapse the window to the amount alone.
    const int height = view->GetRequestedHeight() > 0 ? view->GetRequestedHeight() : view->getHeight();
    view->SetSize(view->getWidth() + sign * dw, std::max(height, 0) + sign * dh);
    mPending = false;
}

void IWindowResizer::ApplyIfOn()
{
    if (IsOn())
        Resize(true);
}

void IWindowResizer::timerCallback()
{
    mOwner.Guarded("IWindowResizer::timerCallback", [this] {
        // Once Resize has found a view it clears mPending, so a later tick cannot apply the amount
        // a second time.
        if (mPending && mOwner.findParentComponentOfClass<ViewComp>() != nullptr)
            Resize(IsOn());
    });
}

// -- The plain button ---------------------------------------------------------------------------

WindowResizerButton::WindowResizerButton(const std::string& inName, bool inIsToggle, int inWidth, int inHeight)
    : Button(inName, inIsToggle), IWindowResizer(static_cast<SmartComponent&>(*this), inWidth, inHeight),
      mListener(std::make_unique<ResizerToggleListener>(inName, *this, *this))
{
}

WindowResizerButton::~WindowResizerButton()
{
    // The timer stops first because its callback calls IsOn(), which this class implements and
    // which is gone once its destructor has finished. The listener is then taken off the button
    // before it is deleted, so the base class is never left with a dangling pointer.
    stopTimer();
    RemoveListener(mListener.get());
    mListener.reset();
}

std::unique_ptr<SmartComponent> WindowResizerButton::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ToggleAttribute toggle = GetToggleAttribute(inNode, shared);
    const Amounts amounts = ReadAmounts(inNode, shared);
    auto button = std::make_unique<WindowResizerButton>(inName, toggle.mIsToggle, amounts.mWidth, amounts.mHeight);
    button->SetToggleAttributes(toggle);
    if (XmlName(&inNode) == "icon-button" ||
        XMLUtils::GetBoolAttribute("is-icon", &inNode, shared.GetStyleNode(inNode), false))
        button->SetIconAttributes(GetIconAttribute(inNode, shared));
    return button;
}

void WindowResizerButton::InitAfterAllGUILoaded(SShared& ioShared)
{
    Button::InitAfterAllGUILoaded(ioShared);
    // The listener is added after the base class has initialised, so a toggle made during that
    // step is not counted here and again by ApplyIfOn, which handles a button that starts switched
    // on.
    AddListener(mListener.get());
    ApplyIfOn();
}

// -- The parameter-bound button -------------------------------------------------------------------

WindowResizerButtonControlled::WindowResizerButtonControlled(const std::string& inName, bool inIsToggle,
                                                             IViewControllerGenerator* inGenerator, int inParamId,
                                                             int inWidth, int inHeight)
    : ButtonControlled(inName, inIsToggle, inGenerator, inParamId),
      IWindowResizer(static_cast<SmartComponent&>(*this), inWidth, inHeight),
      mListener(std::make_unique<ResizerToggleListener>(inName, *this, *this))
{
}

WindowResizerButtonControlled::~WindowResizerButtonControlled()
{
    // Same order as in the plain button: timer, listener registration, listener.
    stopTimer();
    RemoveListener(mListener.get());
    mListener.reset();
}

std::unique_ptr<SmartComponent> WindowResizerButtonControlled::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const Amounts amounts = ReadAmounts(inNode, shared);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const ToggleAttribute toggle = GetToggleAttribute(inNode, shared);
    auto button = std::make_unique<WindowResizerButtonControlled>(inName, toggle.mIsToggle, &ioBuilder, record.mParamId,
                                                                  amounts.mWidth, amounts.mHeight);
    button->InitFromXml(inNode, inName, shared, toggle, record);
    return button;
}

void WindowResizerButtonControlled::InitAfterAllGUILoaded(SShared& ioShared)
{
    ButtonControlled::InitAfterAllGUILoaded(ioShared);
    // Attached after the base initialisation for the same reason as in the plain button; ApplyIfOn
    // then accounts for the initial state once.
    AddListener(mListener.get());
    ApplyIfOn();
}

void RegisterWindowResizerWidgets()
{
    UIBuilder::RegisterWidgetCreator("windowresizerbutton", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle, bool& /*ioChildren*/) {
        auto button = WindowResizerButton::Create(ioBuilder, inNode, inTitle);
        // Create returns a SmartComponent, which is unrelated to IWindowResizer by type, so only a
        // dynamic_cast can reach the other base of the same object.
        ioBuilder.AddResolutionListener(dynamic_cast<IWindowResizer*>(button.get()));
        return button;
    });
    UIBuilder::RegisterWidgetCreator(
        "windowresizerbuttoncontrolled",
        [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            auto button = WindowResizerButtonControlled::Create(ioBuilder, inNode, inTitle);
            ioBuilder.AddResolutionListener(dynamic_cast<IWindowResizer*>(button.get()));
            return button;
        });
}

} // namespace Vorlake::JuceVorlakeLib
