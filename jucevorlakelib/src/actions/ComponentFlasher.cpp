/*
 * Builds a flasher from XML and then runs it as a three-phase state machine driven by a timer.
 * Flash starts a run by picking the first phase that has steps, and Tick moves the shared step
 * counter and repaints the active entries until the fade-out reaches zero. Both turn the counter
 * into a blend strength that Paint applies to an entry's attribute. An entry's base colour is what
 * a finished or interrupted run returns to, and its last written colour lets Tick notice changes
 * made elsewhere.
 */
#include "actions/ComponentFlasher.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"

#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Transparent white marks a component's own flash-color as not set: Create then keeps the colour
// and alpha of the whole action.
constexpr juce::uint32 kAbsentColour = 0x00FFFFFFu;

// Gives null unless the attribute exists, is a colour, is writable and has both a getter and a
// setter. Create rejects such attributes up front, and the two helpers below go through the same
// check before they call either function.
const AttributeAccessor* WritableColour(const SmartComponent& inComponent, const std::string& inName)
{
    const AttributeAccessor* accessor = inComponent.GetAttributes().Find(inName);
    if (accessor == nullptr || accessor->mKind != AttributeKind::Colour ||
        (accessor->mFlags & AttributeAccessor::kWritable) == 0 || !accessor->mSetter || !accessor->mGetter)
        return nullptr;
    return accessor;
}

juce::Colour ReadColour(const SmartComponent& inComponent, const std::string& inName)
{
    const AttributeAccessor* accessor = WritableColour(inComponent, inName);
    return accessor != nullptr ? static_cast<juce::Colour>(accessor->mGetter(inComponent)) : juce::Colour();
}

void WriteColour(SmartComponent& ioComponent, const std::string& inName, juce::Colour inColour)
{
    if (const AttributeAccessor* accessor = WritableColour(ioComponent, inName))
        accessor->mSetter(ioComponent, AttributeValue(inColour));
    ioComponent.repaint();
}
} // namespace

std::unique_ptr<ComponentFlasher> ComponentFlasher::Create(const XmlNode& inNode, const std::string& inName,
                                                           SShared& ioShared)
{
    const XmlAttribute* styleName = XMLUtils::GetAttribute("predefined-style", &inNode, nullptr);
    const XmlNode* style = styleName != nullptr ? ioShared.GetRequiredStyleNode(styleName) : nullptr;
    // Fractions are cut toward zero, so an expression worth 12.9 gives 12.
    const auto number = [&](std::string_view inAttribute, double inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inAttribute, &inNode, style);
        if (attribute == nullptr)
            return static_cast<std::int64_t>(inDefault);
        return static_cast<std::int64_t>(XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants));
    };
    const std::int64_t rate = number("refresh-rate", 20);
    // The rate divides the tick interval: a flash could never run without one.
    if (rate <= 0)
        KYV_THROW("[ComponentFlasher] component-flasher ", inName, ": refresh-rate must be above 0, not ", rate);
    ComponentFlasherAttributes attributes;
    attributes.mRefreshRate = static_cast<std::uint32_t>(rate);
    // Turns a duration into whole timer ticks, rounding down: at a rate of 20, 1000 ms gives 20
    // steps, while 40 ms gives 800 / 1000 = 0 steps and the phase is skipped.
    const auto steps = [&](std::int64_t inMilliseconds) {
        return static_cast<std::uint32_t>(attributes.mRefreshRate * static_cast<std::uint32_t>(inMilliseconds) / 1000u);
    };
    attributes.mFadeInSteps = steps(number("fade-in", 0));
    attributes.mHoldSteps = steps(number("hold", 0));
    // At least one step is kept because Flash divides by this count when a run starts directly in
    // the fade-out.
    attributes.mFadeOutSteps = std::max(1u, steps(number("fade-out", 1000)));
    if (const XmlAttribute* colour = inNode.first_attribute("flash-color"))
    {
        // The colour is stored opaque and its alpha apart, as the peak strength of the blend. A
        // half-transparent red therefore pulls the component about halfway to red instead of
        // making it translucent.
        const juce::Colour flash = AColour::ColourFromAttribute(colour, ioShared);
        attributes.mColour = flash.withAlpha(static_cast<juce::uint8>(255));
        attributes.mAlpha = flash.getFloatAlpha();
    }
    attributes.mRefreshColourOnFlash = XMLUtils::GetBoolAttributeOrConstant("refresh-comp-color-on-flash", &inNode,
                                                                            style, true, ioShared.mDoubleConstants);
    auto flasher = std::make_unique<ComponentFlasher>(inName, attributes);
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (XmlName(child) != "smartcomponent")
            continue;
        const std::string title = XMLUtils::GetRequiredAttribute(ioShared, "title", child, nullptr);
        const std::string type = XMLUtils::GetRequiredAttribute(ioShared, "flash-type", child, nullptr);
        const auto found = ioShared.mComponents.find(title);
        if (found == ioShared.mComponents.end())
            KYV_THROW("[ComponentFlasher] Unknown component ", title);
        SmartComponent* component = found->second;
        // Checked before WritableColour so that a misspelt attribute and one of the wrong kind get
        // different messages.
        if (component->GetAttributes().Find(type) == nullptr)
            KYV_THROW("[ComponentFlasher] Unknown ", "flash-type", " in ", "component-flasher", " ", inName, ": ",
                      type);
        if (WritableColour(*component, type) == nullptr)
            KYV_THROW("[ComponentFlasher] Attribute ", type, " for SmartComponent ", component->getName().toStdString(),
                      " is not a color or is read only");
        juce::Colour colour = attributes.mColour;
        float alpha = attributes.mAlpha;
        if (const XmlAttribute* own = child->first_attribute("flash-color"))
        {
            const juce::Colour flash = AColour::ColourFromAttribute(own, ioShared);
            if (flash.getARGB() != kAbsentColour)
            {
                colour = flash.withAlpha(static_cast<juce::uint8>(255));
                alpha = flash.getFloatAlpha();
            }
        }
        flasher->AddComponent(component, type, colour, alpha);
    }
    return flasher;
}

ComponentFlasher::ComponentFlasher(const std::string& inName, const ComponentFlasherAttributes& inAttributes)
    : ISmartComponentListener(inName), ComponentFlasherAttributes(inAttributes)
{
    RegisterSlot<void()>("FlashComponents", [this] { Flash(); });
    // The integer is ignored: each call restarts the flash whatever its value.
    RegisterSlot<void(int)>("FlashComponentsInt", [this](int) { Flash(); });
    RegisterSlot<void()>("FinishFlash", [this] { Finish(); });
}

ComponentFlasher::~ComponentFlasher()
{
    stopTimer();
    DisconnectIncomingConnections();
}

// Entries are keyed by component, so adding the same one again replaces its attribute and colours.
// Base and last colour both start as the current colour, which is the base for good when
// mRefreshColourOnFlash is off.
void ComponentFlasher::AddComponent(SmartComponent* inComponent, const std::string& inAttribute,
                                    juce::Colour inFlashColour, float inFlashAlpha)
{
    const juce::Colour current = ReadColour(*inComponent, inAttribute);
    mEntries.insert_or_assign(inComponent, Entry{inAttribute, inFlashColour, inFlashAlpha, current, current, false});
    inComponent->AddListener(this);
}

void ComponentFlasher::Paint(SmartComponent* inComponent, Entry& ioEntry, float inStrength)
{
    // Blending starts from the fixed base each time, not from the previous result, so rounding
    // doesn't build up over the steps. Strength 0 gives the base colour and 1 the flash colour.
    const juce::Colour colour = ioEntry.mBaseColour.interpolatedWith(ioEntry.mFlashColour, inStrength);
    ioEntry.mLastColour = colour;
    WriteColour(*inComponent, ioEntry.mAttribute, colour);
}

// Cuts a run short by putting the base colour back on the active entries. Entries that left the
// flash keep the colour they were given from outside.
void ComponentFlasher::Finish()
{
    stopTimer();
    mCurrentStep = 0;
    for (auto& [component, entry] : mEntries)
        if (entry.mActive)
            WriteColour(*component, entry.mAttribute, entry.mBaseColour);
}

void ComponentFlasher::Flash()
{
    // A run still in progress is undone first. Otherwise the colour read again below would be a
    // half-blended one, and it would become the new base.
    Finish();
    if (mFadeInSteps > 0)
    {
        mPhase = 0;
        mCurrentStep = 0;
    }
    else if (mHoldSteps > 0)
    {
        mPhase = 1;
        mCurrentStep = 0;
    }
    else
    {
        // With neither fade-in nor hold the flash begins at its peak: the step equals
        // mFadeOutSteps, so the first strength is the full alpha, and the ticks count down from
        // there.
        mPhase = 2;
        mCurrentStep = mFadeOutSteps;
    }
    for (auto& [component, entry] : mEntries)
    {
        if (mRefreshColourOnFlash)
            entry.mBaseColour = ReadColour(*component, entry.mAttribute);
        // A fade-in starts at step 0, so its first paint shows the base colour; a hold goes
        // straight to the full alpha.
        const float strength = mPhase == 1 ? entry.mFlashAlpha
                                           : static_cast<float>(mCurrentStep) * entry.mFlashAlpha /
                                                 static_cast<float>(mPhase == 0 ? mFadeInSteps : mFadeOutSteps);
        entry.mActive = true;
        Paint(component, entry, strength);
    }
    // A rate of 20 gives a tick every 50 ms.
    startTimer(static_cast<int>(1000.0f / static_cast<float>(mRefreshRate)));
}

// Phase changes are tested before the step moves, so one tick can pass through several phases.
// With 4 fade-in steps and no hold, ticks 1 to 4 paint 1/4 to 4/4 of the alpha; tick 5 enters the
// hold, leaves it at once and already paints the first fade-out step, so the peak isn't painted
// twice.
void ComponentFlasher::Tick()
{
    std::uint32_t divisor = 1;
    bool toFadeOut = false;
    if (mPhase == 0 && mCurrentStep >= mFadeInSteps)
    {
        mPhase = 1;
        mCurrentStep = 0;
    }
    if (mPhase == 1 && mCurrentStep >= mHoldSteps)
    {
        mPhase = 2;
        mCurrentStep = mFadeOutSteps;
        toFadeOut = true;
    }
    if (mPhase != 2 && !toFadeOut)
    {
        ++mCurrentStep;
        divisor = mPhase == 0 ? mFadeInSteps : mHoldSteps;
    }
    else
    {
        // The previous tick painted step 0, which is the base colour, so this one only has to stop
        // the timer.
        if (mCurrentStep == 0)
        {
            stopTimer();
            return;
        }
        --mCurrentStep;
        divisor = mFadeOutSteps;
    }
    for (auto& [component, entry] : mEntries)
    {
        if (!entry.mActive)
            continue;
        // Someone else changed the colour: the entry leaves this flash.
        if (ReadColour(*component, entry.mAttribute) != entry.mLastColour)
        {
            // Inactive entries are skipped by later ticks and by Finish, so the outside colour
            // stays until the next Flash takes the entry in again.
            entry.mActive = false;
            continue;
        }
        // With an alpha of 0.5 and 20 fade-out steps, step 10 gives 10 * 0.5 / 20 = 0.25.
        const float strength = mPhase == 1 ? entry.mFlashAlpha
                                           : static_cast<float>(mCurrentStep) * entry.mFlashAlpha /
                                                 static_cast<float>(std::max(divisor, 1u));
        Paint(component, entry, strength);
        // The base colour is now back in place. Leaving the flash here keeps a later Finish from
        // writing it over a colour set in the meantime.
        if (mPhase == 2 && mCurrentStep == 0)
            entry.mActive = false;
    }
}

void ComponentFlasher::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // Tick, Flash and Finish use the map's keys as live pointers, so the entry has to go together
    // with its component.
    mEntries.erase(inComponent);
}

} // namespace Vorlake::JuceVorlakeLib
