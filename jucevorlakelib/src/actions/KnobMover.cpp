#include "actions/KnobMover.h"

#include "widgets/Slider.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The node's own attribute as written; required.
std::string RawAttribute(const XmlNode& inNode, std::string_view inName)
{
    // A string_view need not end in a null character, which first_attribute relies on when given
    // only a pointer, hence the copy.
    const XmlAttribute* attribute = inNode.first_attribute(std::string(inName).c_str());
    if (attribute == nullptr)
        XMLUtils::ThrowRequiredAttribute(inName, {});
    return std::string(XmlValue(attribute));
}

// The same after the build context's name substitution.
std::string OwnAttribute(const XmlNode& inNode, std::string_view inName, SShared& ioShared)
{
    return ioShared.ExpandBase(RawAttribute(inNode, inName));
}

// Throws for a null entry as well as a missing one, so callers can use the result without a test.
SmartComponent* FindChild(const std::string& inTitle, SShared& ioShared)
{
    const auto found = ioShared.mComponents.find(inTitle);
    if (found == ioShared.mComponents.end() || found->second == nullptr)
        KYV_THROW("The child component ", inTitle, " has not been found.");
    return found->second;
}

// Copies the bounds as they are, without converting between parents: the fake covers the real
// control only if the container and the control's parent share the same origin. A null real leaves
// the fake where it is.
void TakeBounds(juce::Component& ioFake, const juce::Component* inReal)
{
    if (inReal != nullptr && inReal->getBounds() != ioFake.getBounds())
        ioFake.setBounds(inReal->getBounds());
}
} // namespace

// inReal must not be null, as its name is read here; the null tests elsewhere do not cover
// construction.
FakeSlider::FakeSlider(Slider* inReal) : SmartComponent("Fake " + inReal->getName().toStdString()), mReal(inReal) {}

void FakeSlider::RefreshBounds()
{
    TakeBounds(*this, mReal);
}

// Draws from mCurrent instead of the slider's live value, which is what lets the fake move while
// the real control stays still. Rotary knobs and faders with frames pick one image out of the
// strip; a fader without frames slides its single image; other styles draw nothing.
void FakeSlider::PaintContent(juce::Graphics& ioGraphics)
{
    if (mReal == nullptr)
        return;
    const int frames = mReal->GetImageNb();
    const int style = mReal->GetStyle();
    const int w = getWidth();
    const int h = getHeight();
    const auto drawFrame = [&] {
        // The position from 0 to 1 selects the frame, stretched below to the fake's full size.
        const int index = ItemOfNormalised(frames, mCurrent);
        const juce::Image frame = mReal->GetNamedImageFrame("image", index);
        if (frame.isValid())
            ioGraphics.drawImage(frame, 0, 0, w, h, 0, 0, frame.getWidth(), frame.getHeight());
    };
    if (style == Slider::kRotaryKnob)
    {
        drawFrame();
        return;
    }
    if (style != Slider::kVerticalFader && style != Slider::kHorizontalFader)
        return;
    if (frames > 0)
    {
        drawFrame();
        return;
    }
    const juce::Image image = mReal->FindNamedImage("image");
    // A zero width or height would be a divisor in the scaling below.
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;
    if (style == Slider::kVerticalFader)
    {
        // Scales the image to the fader's width and keeps its proportions: a 40 x 20 image in a
        // fader 20 wide becomes 10 high.
        const int imageHeight = static_cast<int>(static_cast<float>(image.getHeight()) * static_cast<float>(w) /
                                                 static_cast<float>(image.getWidth()));
        // y grows downwards, so the value is inverted: with a height of 110, an image height of 10
        // and mCurrent at 0.75, y is 0.25 * 100 = 25. Subtracting the image height keeps the image
        // inside at both ends.
        const int y = static_cast<int>((1.0f - mCurrent) * static_cast<float>(h - imageHeight));
        ioGraphics.drawImage(image, 0, y, w, imageHeight, 0, 0, image.getWidth(), image.getHeight());
    }
    else
    {
        const int imageWidth = static_cast<int>(static_cast<float>(image.getWidth()) * static_cast<float>(h) /
                                                static_cast<float>(image.getHeight()));
        // Not inverted, since x grows with the value: 0.75 over a travel of 100 gives x = 75.
        const int x = static_cast<int>(mCurrent * static_cast<float>(w - imageWidth));
        ioGraphics.drawImage(image, x, 0, imageWidth, h, 0, 0, image.getWidth(), image.getHeight());
    }
}

FakeComponent::FakeComponent(SmartComponent* inReal)
    : SmartComponent("Fake " + inReal->getName().toStdString()), mReal(inReal)
{
}

void FakeComponent::RefreshBounds()
{
    TakeBounds(*this, mReal);
}

void FakeComponent::PaintContent(juce::Graphics& ioGraphics)
{
    // The real component paints with its own present state into the fake's graphics, so the two
    // need the same size; RefreshBounds sees to that.
    if (mReal != nullptr)
        mReal->PaintContent(ioGraphics);
}

std::unique_ptr<KnobMover> KnobMover::Create(const XmlNode& inNode, const std::string& inName,
                                             SmartComponent* inContainer, SShared& ioShared)
{
    // atoi gives 0 for text that is not a number. The constructor then raises the step count to 1,
    // and StartAnimation the interval to 1 ms.
    const int time = std::atoi(RawAttribute(inNode, "time-ms").c_str());
    const int steps = std::atoi(RawAttribute(inNode, "nb-step").c_str());
    const std::string type = RawAttribute(inNode, "type");
    if (type != "show" && type != "hide")
        KYV_THROW("Invalid type for knob mover: valid types are 'show' and 'hide'.");
    auto mover = std::make_unique<KnobMover>(inName, inContainer, time, steps, type);
    // The mover is already owned by the unique_ptr, so if this throws, its destructor removes the
    // fakes and the container's listener.
    mover->GetComponents(inNode, ioShared);
    return mover;
}

KnobMover::KnobMover(const std::string& inName, SmartComponent* inContainer, std::int32_t inTimeMs,
                     std::int32_t inSteps, const std::string& inType)
    // No step count would divide the interval by zero and never end: one
    // step is the least, and it ends the animation on the first tick.
    : ISmartComponentListener(inName), mContainer(inContainer), mTimeMs(inTimeMs), mSteps(std::max(inSteps, 1)),
      mType(inType)
{
    if (mContainer != nullptr)
        mContainer->AddListener(this);
    RegisterSignal<void()>("AnimationEnded", &mEnded);
    RegisterSignal<void()>("AnimationLastStep", &mLastStep);
    RegisterSlot<void()>("StartAnimation", [this] { StartAnimation(); });
    RegisterSlot<void()>("StopAnimation", [this] { StopAnimation(); });
}

KnobMover::~KnobMover()
{
    // The timer stops first, so no step can run on fakes that are going. The container pointer is
    // null if the container was deleted earlier.
    stopTimer();
    DestroyFakes();
    if (mContainer != nullptr)
        mContainer->RemoveListener(this);
    DisconnectIncomingConnections();
}

void KnobMover::DestroyFakes()
{
    // A JUCE component leaves its parent when destroyed, so the container needs no separate
    // removal.
    mFakeKnobs.clear();
    mFakeComponents.clear();
}

// Replaces any earlier fakes. A node that is neither a knob nor a smartcomponent throws, as does a
// title that is not found.
void KnobMover::GetComponents(const XmlNode& inNode, SShared& ioShared)
{
    DestroyFakes();
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string name(XmlName(child));
        if (name == "knob")
        {
            const std::string title = OwnAttribute(*child, "title", ioShared);
            auto* slider = dynamic_cast<Slider*>(FindChild(title, ioShared));
            if (slider == nullptr)
                KYV_THROW("The child component ", title, " is not a slider.");
            mFakeKnobs.push_back(std::make_unique<FakeSlider>(slider));
            WatchReal(slider);
        }
        else if (name == "smartcomponent")
        {
            const std::string title = OwnAttribute(*child, "title", ioShared);
            SmartComponent* real = FindChild(title, ioShared);
            mFakeComponents.push_back(std::make_unique<FakeComponent>(real));
            WatchReal(real);
        }
        else
            KYV_THROW("[Fake Animator] Unknown node ", name);
    }
    // Without a container the fakes exist but have no parent, and StartAnimation does nothing.
    if (mContainer == nullptr)
        return;
    const auto place = [this](SmartComponent& ioFake, const juce::Component* inReal) {
        TakeBounds(ioFake, inReal);
        mContainer->addChildComponent(ioFake);
        // Each fake goes in front of those placed before it, so component fakes lie above knob
        // fakes. The false keeps the keyboard focus where it is.
        ioFake.toFront(false);
        ioFake.setVisible(false);
    };
    for (auto& fake : mFakeKnobs)
        place(*fake, fake->mReal);
    for (auto& fake : mFakeComponents)
        place(*fake, fake->mReal);
    // The overlay stays hidden until StartAnimation, or it would cover the real controls.
    mContainer->setVisible(false);
}

// The interval is a whole number of milliseconds, rounded down: 250 ms over 20 steps gives ticks
// of 12 ms.
void KnobMover::StartAnimation()
{
    if (mContainer == nullptr)
        return;
    stopTimer();
    const bool show = mType == "show";
    for (auto& fake : mFakeKnobs)
    {
        // For a real value of 0.8, show runs from 0.5 to 0.8 and hide from 0.8 to 0.5. Without a
        // real slider both ends are 0.5 and the fake stands still.
        const float real = fake->mReal != nullptr ? fake->mReal->GetViewValue() : 0.5f;
        fake->mStart = fake->mCurrent = show ? 0.5f : real;
        fake->mTarget = show ? real : 0.5f;
        // The real control may have moved or been resized since the fake was placed.
        fake->RefreshBounds();
        fake->setVisible(true);
    }
    for (auto& fake : mFakeComponents)
    {
        fake->RefreshBounds();
        fake->setVisible(true);
        fake->setAlpha(show ? 0.0f : 1.0f);
    }
    mContainer->setVisible(true);
    // A time shorter than the step count gives an interval of 0, on which the
    // toolkit's timer would not tick: the animation would never end.
    startTimer(std::max(1, mTimeMs / mSteps));
}

void KnobMover::Step()
{
    if (mContainer == nullptr)
    {
        stopTimer();
        return;
    }
    const std::int32_t n = mSteps;
    const std::int32_t k = mCounter;
    if (k >= n - 1)
    {
        stopTimer();
        // Only the knob fakes are hidden one by one; the component fakes disappear with the
        // container.
        for (auto& fake : mFakeKnobs)
            fake->setVisible(false);
        // Sent while the container is still visible, so connected slots run before the overlay
        // goes.
        mEnded();
        mCounter = 0;
        mContainer->setVisible(false);
        return;
    }
    // The tick before the ending one, counter 8 of 10. With a single step the counter never
    // matches, and only AnimationEnded is sent.
    if (k == n - 2)
        mLastStep();
    for (auto& fake : mFakeKnobs)
        fake->mCurrent += (fake->mTarget - fake->mStart) / static_cast<float>(n);
    // Uses the counter before it is raised, so show starts fully transparent: over 10 steps alpha
    // goes from 0.0 to 0.8, and for hide from 1.0 down to 0.2.
    float alpha = static_cast<float>(k) / static_cast<float>(n);
    if (mType == "hide")
        alpha = 1.0f - alpha;
    for (auto& fake : mFakeComponents)
        fake->setAlpha(std::clamp(alpha, 0.0f, 1.0f));
    // The fakes' shadows and glows reach past the container's own bounds.
    mContainer->repaint(mContainer->GetBoundsWithEffects() - mContainer->getPosition());
    mCounter = k + 1;
}

void KnobMover::WatchReal(SmartComponent* inReal)
{
    // The constructor already listens to the container, so a container that is also listed as a
    // control is not added twice.
    if (inReal != mContainer)
        inReal->AddListener(this);
}

// Which component went does not matter: everything is dropped. Nothing sets mContainer again, so
// later StartAnimation calls return at once.
void KnobMover::OnSmartComponentDeleted(SmartComponent*)
{
    // The container or one of the real controls (both are watched) goes: a
    // fake left behind would read and draw a control that no longer exists.
    stopTimer();
    DestroyFakes();
    mContainer = nullptr;
}

void RegisterKnobMoverAction()
{
    // Makes repeated calls harmless: the creator is registered once per process, even with several
    // threads calling.
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterActionCreator("knob-mover", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inTitle) {
            SmartComponent* container =
                ioBuilder.GetWidgetFromAttribute(inNode.first_attribute("component"), "component", "knob-mover", true);
            return KnobMover::Create(inNode, inTitle, container, ioBuilder.GetShared());
        });
    });
}

} // namespace Vorlake::JuceVorlakeLib
