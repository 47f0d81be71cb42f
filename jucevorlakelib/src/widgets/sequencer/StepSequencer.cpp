/*
 * Edits a row of step sliders as one surface: a stroke sets their values, draws a line through
 * them or resets them, while colours, widths and shading show the playing step, accents, links and
 * unused steps. Parameters are found by their place in one id list, laid out in the constructor.
 * Mouse events of the steps pass through HandleStroke and ApplyTool to SetStepValue, and the
 * release closes the edit gestures opened on the way. Parameter changes go through
 * RefreshFromParameters, then UpdateStepVisuals. The step list is filled in
 * UpdateAfterChildrenLoading, so edits before that do nothing.
 */
#include "widgets/sequencer/StepSequencer.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/Slider.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/filterScreen/CombFilterScreen.h"
#include "widgets/sequencer/CustomShapedComponent.h"
#include "widgets/sequencer/DraggableSlotContainer.h"
#include "widgets/sequencer/RhythmicPatternEditor.h"
#include "widgets/sequencer/TextLayout.h"
#include "widgets/sequencer/ValueCursor.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/SliderDragLock.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A step of neither slider kind has no controller here and yields nullptr, so callers test the
// result.
IBoundParameterController* StepController(SmartComponent* inStep)
{
    if (auto* slider = dynamic_cast<Slider*>(inStep))
        return slider->GetShownController();
    if (auto* islider = dynamic_cast<ISlider*>(inStep))
        return islider->GetShownController();
    return nullptr;
}
} // namespace

StepSequencerAttribute StepSequencer::GetStepSequencerAttribute(const XmlNode& inNode, SShared& ioShared,
                                                                const std::string& inName)
{
    const SliderReading::Reader r(inNode, ioShared);
    const auto count = [&](std::string_view inAttribute, std::uint64_t inDefault) {
        return XMLUtils::GetAttributeWithMax<std::uint64_t>(inAttribute, r.mNode, r.mStyle, inDefault,
                                                            ioShared.mDoubleConstants);
    };
    StepSequencerAttribute a;
    // Neither count has a default of its own: a node without "max-step" fails
    // the at-least-2 check, one without "min-step" lets the length reach 0.
    a.mMaxStep = count("max-step", 0);
    a.mMinStep = count("min-step", 0);
    a.mAccentColour = r.Colour("accent-color", a.mAccentColour);
    a.mCurrentColour = r.Colour("current-color", a.mCurrentColour);
    // Falls back to the current-step colour, so "current-color" has to be read first.
    a.mAxisColour = r.Colour("axis-color", a.mCurrentColour);
    a.mLink = r.Bool("link", true);
    a.mAccent = r.Bool("accent", true);
    a.mAutoLayout = r.Bool("auto-layout", false);
    a.mGlowOnAxis = r.Bool("glow-on-axis", false);
    a.mDrawGradient = r.Bool("draw-gradient", true);
    a.mUniformStepsColour = r.Bool("uniform-steps-color", false);
    a.mResetValue = r.Float("reset-value", 0.5f);
    a.mStepMargin = r.Float("step-margin", 4.0f);
    a.mGridColour = r.Colour("grid-color", a.mGridColour);
    a.mHorizontalGrid = count("horizontal-grid", 1);
    a.mVerticalGrid = count("vertical-grid", 1);
    // Without a gradient the alpha keeps its built-in value, since paintOverChildren does not use
    // it then.
    if (a.mDrawGradient)
        a.mGradientAlpha = r.Float("gradient-alpha", 0.3f);
    // The grid divides the size by these counts.
    if (a.mHorizontalGrid == 0)
        KYV_THROW("[StepSequencer] ", inName, ": horizontal-grid must be at least 1");
    if (a.mVerticalGrid == 0)
        KYV_THROW("[StepSequencer] ", inName, ": vertical-grid must be at least 1");
    return a;
}

// Throws when there are fewer than 2 steps, or when the id list is too short for the links or
// accents. The steps themselves are attached later, in UpdateAfterChildrenLoading.
StepSequencer::StepSequencer(const std::string& inName, const StepSequencerAttribute& inAttributes,
                             IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), ISmartComponentListener(inName),
      mAttributes(inAttributes), mStepCount(static_cast<std::size_t>(inAttributes.mMaxStep)),
      mMinStep(inAttributes.mMinStep), mHorizontal(inAttributes.mHorizontalGrid), mVertical(inAttributes.mVerticalGrid),
      mParamIds(inParamIds)
{
    if (inAttributes.mMaxStep < 2)
        KYV_THROW("Invalid number of steps, must be at least 2");
    // The id checks count in 64 bits: a step count past 32 bits would
    // otherwise pass them truncated. After them a step count with links or
    // accents is bounded by the id list.
    const std::uint64_t ids = mParamIds.size();
    // With links and accents on and 16 steps, id 0 is the length, 1 the playing position, 2 to 17
    // the links, 18 to 33 the accents, and 34 and 35 the horizontal and vertical grid choices. The
    // list then needs at least 34 ids; the grid ids may be absent.
    const std::uint64_t linkStart = mAttributes.mLink ? 2 : 1;
    const std::uint64_t accentStart = mAttributes.mAccent ? inAttributes.mMaxStep + linkStart : linkStart;
    // The size is compared before the subtraction, because an unsigned ids - linkStart would wrap
    // to a huge number on a short list and pass the check.
    if (mAttributes.mLink && (ids < linkStart || ids - linkStart < inAttributes.mMaxStep))
        KYV_THROW("[StepSequencer] Not enough link parameters given");
    if (mAttributes.mAccent && (ids < accentStart || ids - accentStart < inAttributes.mMaxStep))
        KYV_THROW("[StepSequencer] Not enough accent parameters given");
    const auto n = static_cast<unsigned>(mStepCount);
    mLinkStart = static_cast<unsigned>(linkStart);
    mAccentStart = mAttributes.mAccent ? n + mLinkStart : mLinkStart;
    mHorizontalChoiceIndex = mAccentStart + (mAttributes.mAccent ? n : 1);
    mVerticalChoiceIndex = mHorizontalChoiceIndex + 1;
    // Only the blocks that exist are kept and read: without them the step
    // count is checked against the steps only after loading.
    if (mAttributes.mLink)
        mLinks.assign(mStepCount, 0.0f);
    if (mAttributes.mAccent)
        mAccents.assign(mStepCount, 0.0f);
    ReadFlagBlocks();
    // A missing id or controller counts as index 0, and a negative index is raised to 0 before it
    // becomes unsigned.
    const auto index = [this](unsigned inIndex) {
        IBoundParameterController* c =
            inIndex < mParamIds.size() ? Envelopes::FindController(*this, mParamIds[inIndex]) : nullptr;
        return c != nullptr ? static_cast<unsigned>(std::max(0, c->GetDiscreteIndex())) : 0u;
    };
    mPosition = index(1);
    mLength = index(0);
    // Divisions to choose from until a bound grid parameter supplies its own: 1 to 12, 16, 24 and
    // 32 for the horizontal count, 1 to 24 for the vertical.
    for (int i = 1; i <= 12; ++i)
        mHorizontalChoices.push_back(static_cast<std::uint8_t>(i));
    for (const int i : {16, 24, 32})
        mHorizontalChoices.push_back(static_cast<std::uint8_t>(i));
    for (int i = 1; i <= 24; ++i)
        mVerticalChoices.push_back(static_cast<std::uint8_t>(i));
    if (mHorizontalChoiceIndex < mParamIds.size())
        ReadChoiceList(mHorizontalChoiceIndex, mHorizontalChoices);
    if (mVerticalChoiceIndex < mParamIds.size())
        ReadChoiceList(mVerticalChoiceIndex, mVerticalChoices);

    // Sets the saved tool too, because OnMouseUp returns to mSavedTool after a right-button drag.
    // Numbers outside the range are ignored.
    RegisterSlot<void(int)>("SelectCurrentTool", [this](int inTool) {
        if (inTool >= kSet && inTool <= kReset)
            mTool = mSavedTool = inTool;
    });
    RegisterSlot<void()>("EraseAll", [this] {
        for (std::size_t i = 0; i < mStepCount; ++i)
            SetStepValue(i, mAttributes.mResetValue);
    });
    RegisterSlot<void()>("Randomize", [this] {
        // nextFloat gives 0 up to but not including 1.
        for (std::size_t i = 0; i < mStepCount; ++i)
            SetStepValue(i, juce::Random::getSystemRandom().nextFloat());
    });
    RegisterSlot<void()>("ShiftLeft", [this] { ShiftSteps(true); });
    RegisterSlot<void()>("ShiftRight", [this] { ShiftSteps(false); });
}

StepSequencer::~StepSequencer() = default;

// Reads as 0 when the index is past the id list, the id is -1 or no controller is found, so
// callers need no check for optional parameters.
float StepSequencer::ParamValue(unsigned inIndex)
{
    if (inIndex >= mParamIds.size() || mParamIds[inIndex] == -1)
        return 0.0f;
    IBoundParameterController* c = Envelopes::FindController(*this, mParamIds[inIndex]);
    return c != nullptr ? c->GetNormalizedValue() : 0.0f;
}

// Replaces the built-in choices with the parameter's value names. Without a controller the
// built-in ones stay; a controller without names leaves the list empty, and UpdateViewFromModel
// then keeps the current division count.
void StepSequencer::ReadChoiceList(unsigned inIndex, std::vector<std::uint8_t>& outChoices)
{
    IBoundParameterController* c = Envelopes::FindController(*this, mParamIds[inIndex]);
    if (c == nullptr)
        return;
    outChoices.clear();
    for (const std::string& name : c->GetDiscreteValueNames())
    {
        int value = 0;
        const auto [ptr, error] = std::from_chars(name.data(), name.data() + name.size(), value);
        // The whole name has to be a number: "16" is taken, "1/16" throws.
        if (error != std::errc() || ptr != name.data() + name.size() || name.empty())
            KYV_THROW("[StepSequencer] ", getName().toStdString(), ": value name ", name, " of ", c->GetName(),
                      " is not an integer");
        outChoices.push_back(static_cast<std::uint8_t>(value));
    }
}

// Reads both sets of attributes before constructing, since the constructor checks the ids against
// the step count.
std::unique_ptr<SmartComponent> StepSequencer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const StepSequencerAttribute attributes = GetStepSequencerAttribute(inNode, shared, inName);
    auto sequencer = std::make_unique<StepSequencer>(inName, attributes, &ioBuilder, ListIds(record));
    // The sequencer's node takes no binding attributes of its own ("macro-param-id",
    // "param-tooltip-name" belong to its step sliders): MIDI learn and the tooltip
    // options only.
    sequencer->InitMidiAssignables(BuildMidiAssignmentManager(shared), sequencer.get());
    ApplyParamDisplayOptions(sequencer.get(), *sequencer, BuildParamTooltipManager(shared), record);
    // The constructor takes the length as the length parameter's item index
    // (0 for a continuous parameter), not the length that value stands for:
    // without this refresh the editor opens with used steps shaded as unused
    // until the parameter first changes.
    sequencer->RefreshFromParameters();
    return sequencer;
}

// With true the sliders' own dragging is off and the stroke sets their values; with false a slider
// follows the mouse itself, which the right-button drag relies on. The two slider kinds have
// different switches for this, so both are handled.
void StepSequencer::SetStepMode(bool inSequencer)
{
    for (SmartComponent* step : mSteps)
    {
        if (auto* slider = dynamic_cast<Slider*>(step))
        {
            slider->mDragDisabled = inSequencer;
            slider->SetUnboundedDrag(!inSequencer);
        }
        else if (auto* islider = dynamic_cast<ISlider*>(step))
        {
            SetDragLocked(*islider, inSequencer);
            islider->mUnboundedDrag = !inSequencer;
        }
    }
}

// Takes the named children as steps, in child order; that order is the index used for values,
// links and accents. The count must match "max-step" exactly, and a mismatch throws before mSteps
// is changed.
void StepSequencer::UpdateAfterChildrenLoading()
{
    std::vector<SmartComponent*> children;
    for (int i = 0; i < GetNumNamedChildren(); ++i)
        if (SmartComponent* child = GetNamedChildAt(i))
            children.push_back(child);
    if (children.size() != mStepCount)
        KYV_THROW("Incompatible number of steps and sliders in sequencer");
    mSteps = children;
    // The first step's colours stand for the whole row: the background for PaintContent, the
    // foreground as the colour a step returns to, and the disable colour for the unused part.
    // front() has an element because the step count is at least 2.
    mStepBackground = mSteps.front()->GetLookColour(kBackgroundColour, kNormalLook);
    mStepForeground = mSteps.front()->GetLookColour(kForegroundColour, kNormalLook);
    mStepDisable = mSteps.front()->mDisableColour;
    mStepWidths.clear();
    for (SmartComponent* step : mSteps)
    {
        // From here on the steps' mouse events reach OnMouseDown, OnMouseDrag and OnMouseUp.
        step->AddListener(this);
        if (mAttributes.mLink)
            mStepWidths.push_back(step->getWidth());
    }
    SetStepMode(true);
    // The steps show the playing step and accents from the start.
    UpdateStepVisuals();
}

void StepSequencer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mAttributes.mAutoLayout && !mSteps.empty())
    {
        const ADrawable& look = GetCurrentDrawable();
        float b = 0.0f;
        if (look.GetBorderEnabled())
        {
            const float t = look.GetBorder().GetThickness();
            // A border with a positive thickness takes at least 0.1 pixel; one of 0 or less takes
            // none.
            b = t > 0.0f ? std::max(t, 0.1f) : 0.0f;
        }
        const float available = static_cast<float>(getWidth()) - 2.0f * b;
        const auto m = static_cast<int>(mAttributes.mStepMargin * GetRenderScale());
        const auto n = static_cast<int>(mSteps.size());
        // Steps are placed only when the gaps and at least one pixel per step fit; otherwise they
        // stay where the base layout put them.
        if (available - 2.0f * b > static_cast<float>(m * (n - 1) + n))
        {
            auto x = static_cast<int>(b);
            for (int i = 0; i < n; ++i)
            {
                // Each width is the remaining space, less the remaining gaps, shared among the
                // remaining steps, so rounding errors do not add up along the row. For 201 pixels,
                // no border, 4 steps and a gap of 4 the widths are 47, 47, 48 and 47, and the last
                // step ends at 201.
                const int w =
                    juce::roundToInt((available - static_cast<float>(x) - static_cast<float>((n - 1 - i) * m)) /
                                     static_cast<float>(n - i));
                SmartComponent* step = mSteps[static_cast<std::size_t>(i)];
                step->setBounds(x, step->getY(), w, step->getHeight());
                x += w + m;
            }
        }
    }
    if (mAttributes.mLink && !mSteps.empty())
    {
        // Taken after the layout and before UpdateStepVisuals stretches linked steps, since a step
        // whose link is turned off gets its width back from here.
        mStepWidths.clear();
        for (SmartComponent* step : mSteps)
            mStepWidths.push_back(step->getWidth());
    }
    UpdateStepVisuals();
}

// A flag block that is switched off is an empty vector, so its loop does nothing.
// UpdateStepVisuals counts a value above 0 as set.
void StepSequencer::ReadFlagBlocks()
{
    for (std::size_t i = 0; i < mLinks.size(); ++i)
        mLinks[i] = ParamValue(mLinkStart + static_cast<unsigned>(i));
    for (std::size_t i = 0; i < mAccents.size(); ++i)
        mAccents[i] = ParamValue(mAccentStart + static_cast<unsigned>(i));
}

// Brings links, accents, position and length up to date without touching the steps, so once there
// are steps a call to UpdateStepVisuals has to follow.
void StepSequencer::RefreshFromParameters()
{
    ReadFlagBlocks();
    const double n = static_cast<double>(mStepCount);
    // With 16 steps a value of 0.5 is position 8. A value of 1.0 gives 16, one past the last step,
    // and the clamp below brings it to 15.
    const double position = std::trunc(n * static_cast<double>(ParamValue(1)));
    // Positions and lengths are shown as 32-bit numbers: a count past that
    // range (refused by the build, but refreshed while it is checked) is held
    // at its top instead of converting out of range.
    const double top = static_cast<double>(std::numeric_limits<unsigned>::max());
    mPosition = static_cast<unsigned>(std::clamp(position, 0.0, std::max(0.0, std::min(n - 1.0, top))));
    const double minimum = static_cast<double>(mMinStep);
    // The length runs from the minimum to the step count: 16 steps, a minimum of 4 and a value of
    // 0.5 give 10.
    const double length = std::round(static_cast<double>(ParamValue(0)) * (n - minimum) + minimum);
    const auto newLength = static_cast<unsigned>(std::clamp(length, 0.0, top));
    if (newLength != mLength)
    {
        // The shading of unused steps is painted by this component and not by the steps, so a new
        // length needs a repaint here. Subtracting the position turns bounds given in the parent
        // into local ones.
        mLength = newLength;
        repaint(GetBoundsWithEffects() - getPosition());
    }
}

void StepSequencer::UpdateStepVisuals()
{
    for (std::size_t i = 0; i < mSteps.size() && i < mStepCount; ++i)
    {
        SmartComponent* step = mSteps[i];
        juce::Colour colour = mStepForeground;
        // The playing step's colour wins over the accent; a step that is neither returns to the
        // foreground saved at loading.
        if (i == mPosition)
            colour = mAttributes.mCurrentColour;
        else if (mAttributes.mAccent && mAccents[i] > 0.0f)
            colour = mAttributes.mAccentColour;
        // Unchanged colours are skipped, so a move of the position repaints the step it left and
        // the one it reached instead of the whole row.
        if (step->GetLookColour(kForegroundColour, kNormalLook) != colour)
        {
            step->SetLookColour(kForegroundColour, kNormalLook, colour);
            step->repaint();
        }
        if (mAttributes.mLink && i + 1 < mStepCount && i + 1 < mSteps.size() && i < mStepWidths.size())
        {
            // A linked step is stretched to the left edge of the next one, which closes the gap:
            // with steps at 51 and 102 it becomes 51 wide instead of 47. Left edges do not move,
            // so repeated calls give the same width. The last step has no neighbour to link to.
            const int width = mLinks[i] > 0.0f ? mSteps[i + 1]->getX() - step->getX() : mStepWidths[i];
            if (width != step->getWidth())
                step->setSize(width, step->getHeight());
        }
    }
}

// The two grid parameters change just a division count. Another id makes flags, position and
// length be read again together, whichever of them changed.
void StepSequencer::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    const auto choose = [this, inParamId](const std::vector<std::uint8_t>& inChoices, std::uint64_t& ioField) {
        if (inChoices.empty())
            return;
        const float v = GetParameterController(inParamId).GetNormalizedValue();
        const std::size_t index = ItemOfNormalised(inChoices.size(), static_cast<double>(v));
        // A choice of 0 divisions would divide the grid by zero: one division.
        ioField = std::max<std::uint64_t>(1, inChoices[index]);
        repaint();
    };
    if (mHorizontalChoiceIndex < mParamIds.size() && inParamId == mParamIds[mHorizontalChoiceIndex])
        choose(mHorizontalChoices, mHorizontal);
    else if (mVerticalChoiceIndex < mParamIds.size() && inParamId == mParamIds[mVerticalChoiceIndex])
        choose(mVerticalChoices, mVertical);
    else
    {
        RefreshFromParameters();
        UpdateStepVisuals();
    }
}

// Compares with the left edge of the following step, so a gap belongs to the step before it and a
// stretched link makes no difference. With steps at 0, 51, 102 and 153, x = 49 gives 0, 51 gives 1
// and 500 gives 3. The steps have to be in left-to-right order.
std::size_t StepSequencer::StepIndexAt(int inX) const
{
    for (std::size_t i = 0; i + 1 < mSteps.size(); ++i)
        if (mSteps[i + 1]->getX() > inX)
            return i;
    return mSteps.empty() ? 0 : mSteps.size() - 1;
}

// Handles a press and the drags after it in the sequencer's coordinates. The events are relative
// to the pressed step and stay so while the mouse is over another one, hence the step's own
// position is added.
void StepSequencer::HandleStroke(SmartComponent* inStep, const juce::MouseEvent& inEvent, bool inPress)
{
    int x = inStep->getX() + juce::roundToInt(inEvent.getMouseDownPosition().x);
    // Adds the distance moved since the press: a step at 102, pressed at 10 and dragged to 60 in
    // its own coordinates, gives 102 + 10 + 50 = 162.
    if (!inPress)
        x += juce::roundToInt(inEvent.position.x - inEvent.getMouseDownPosition().x);
    // The height is not rounded: a value lies between pixel rows.
    const float y = static_cast<float>(inStep->getY()) + inEvent.position.y;
    const float h = static_cast<float>(getHeight());
    if (inPress)
    {
        if (x < 0 || y < 0.0f)
            return;
        // The right button swaps the set tool for the slider's own dragging during one stroke:
        // ApplyTool does nothing for kStepDrag, and OnMouseUp brings the saved tool back.
        if (inEvent.mods.isRightButtonDown() && mTool == kSet)
        {
            mTool = kStepDrag;
            SetStepMode(false);
        }
        // Set before ApplyTool, because SetStepValue reads it to tell a stroke from a slot call
        // and to leave alone the gesture this step opened itself.
        mPressedStep = inStep;
        mCurrentIndex = mStrokeStart = std::min(StepIndexAt(x), mStepCount - 1);
        // The line tool needs the height of the press for its fixed end; mCurrentValue follows the
        // mouse and cannot serve for that.
        mStrokeStartValue = h > 0.0f ? (h - y) / h : 0.0f;
    }
    else
    {
        if (mTool == kStepDrag)
            return;
        mCurrentIndex = std::min(StepIndexAt(x), mStepCount - 1);
        if (mCurrentIndex != mStrokeStart)
        {
            // The stroke left the pressed step: the step hears it leave, and
            // its parameter tooltip stays away until the release.
            inStep->mouseExit(inEvent);
            if (auto* view = dynamic_cast<IViewControlled*>(inStep); view != nullptr && view->mTooltipShown)
            {
                view->mTooltipShown = false;
                mTooltipHiddenStep = inStep;
            }
        }
    }
    ApplyTool(x, y);
    RefreshFromParameters();
    UpdateStepVisuals();
    repaint();
}

void StepSequencer::OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // Components that are not steps cannot start a stroke.
    if (std::find(mSteps.begin(), mSteps.end(), inComponent) != mSteps.end())
        HandleStroke(inComponent, inEvent, true);
}

void StepSequencer::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (std::find(mSteps.begin(), mSteps.end(), inComponent) != mSteps.end())
        HandleStroke(inComponent, inEvent, false);
}

void StepSequencer::OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (mTool == kStepDrag)
    {
        mTool = mSavedTool;
        SetStepMode(true);
    }
    if (inEvent.mods.isRightButtonDown())
        mTool = mSavedTool;
    // Given back only to the step the stroke took it from: a step whose file
    // turns its tooltip off would otherwise show one after its first stroke.
    if (auto* view = dynamic_cast<IViewControlled*>(mTooltipHiddenStep.getComponent()))
        view->mTooltipShown = true;
    mTooltipHiddenStep = nullptr;
    // Without a pressed step, SetStepValue goes back to closing the gesture after each value.
    mPressedStep = nullptr;
    CloseGestures();
}

void StepSequencer::ApplyTool(int inX, float inY)
{
    // Past the left edge a drag leaves the values as they are.
    if (inX < 0)
        return;
    const float h = static_cast<float>(getHeight());
    // Height is measured from the bottom: in a height of 200, y = 50 gives (200 - 50) / 200 =
    // 0.75. Above the top edge the value stays at 1, below the bottom at 0.
    mCurrentValue = h > 0.0f ? std::clamp((h - inY) / h, 0.0f, 1.0f) : 0.0f;
    switch (mTool)
    {
        case kSet:
            SetStepValue(mCurrentIndex, mCurrentValue);
            break;
        case kLine:
        {
            const std::size_t a = std::min(mStrokeStart, mCurrentIndex);
            const std::size_t b = std::max(mStrokeStart, mCurrentIndex);
            // Within one step the line has no length, and the division by b - a below would be by
            // zero.
            if (a == b)
            {
                SetStepValue(a, mCurrentValue);
                break;
            }
            // The stroke may run leftwards, so the start value goes to whichever end is the start
            // step. From step 2 at 0.2 to step 6 at 0.6, step 4 gets 0.2 + 0.4 * 2 / 4 = 0.4.
            const float va = a == mStrokeStart ? mStrokeStartValue : mCurrentValue;
            const float vb = b == mStrokeStart ? mStrokeStartValue : mCurrentValue;
            for (std::size_t i = a; i <= b; ++i)
                SetStepValue(i, va + (vb - va) * static_cast<float>(i - a) / static_cast<float>(b - a));
            break;
        }
        case kReset:
            SetStepValue(mCurrentIndex, mAttributes.mResetValue);
            break;
        default:
            break;
    }
}

// Sets one step and looks after its edit gesture: the first touch in a stroke makes sure one is
// open, and later values for the same step reuse it. An index without a step is ignored.
void StepSequencer::SetStepValue(std::size_t inIndex, float inValue)
{
    if (inIndex >= mStepCount || inIndex >= mSteps.size())
        return;
    SmartComponent* step = mSteps[inIndex];
    if (std::find(mTouched.begin(), mTouched.end(), step) == mTouched.end())
    {
        mTouched.push_back(step);
        // A classic slider knows whether its gesture is open; the pressed
        // step opened its own gesture when it took the press.
        if (auto* slider = dynamic_cast<Slider*>(step))
        {
            // Remembered only when this call opened the gesture, so CloseGestures does not end one
            // that the slider opened itself.
            if (slider->OpenEditGesture())
                mOpenedByUs.push_back(step);
        }
        else if (step != mPressedStep)
            if (IBoundParameterController* c = StepController(step))
            {
                // Begun on the controller before the value is set below; CloseGestures ends it
                // with the matching EndEdit.
                c->BeginEdit();
                mOpenedByUs.push_back(step);
            }
    }
    // The line tool's start value is stored unclamped, so the limits are applied here.
    float v = std::clamp(inValue, 0.0f, 1.0f);
    if (auto* slider = dynamic_cast<Slider*>(step))
        slider->SnapToPrecision(v);
    else if (auto* islider = dynamic_cast<ISlider*>(step); islider != nullptr && islider->HasController())
        islider->SnapToPrecision(v, islider->GetShownParamId(), islider->GetMapperFor(islider->GetShownParamId()),
                                 false);
    // Edits outside a stroke (the slots) are one gesture per step: left open
    // until a stroke's release, the host would hold the parameters as touched
    // (its automation of them stopped) until the user next drew a step.
    if (mPressedStep == nullptr)
        CloseGestures();
}

// Ends the gestures listed in mOpenedByUs, each through the counterpart of the call that opened
// it. Emptying mTouched makes the next edit of a step open a new one.
void StepSequencer::CloseGestures()
{
    for (SmartComponent* opened : mOpenedByUs)
        if (auto* slider = dynamic_cast<Slider*>(opened))
            slider->CloseEditGesture();
        else if (IBoundParameterController* c = StepController(opened))
            c->EndEdit();
    mOpenedByUs.clear();
    mTouched.clear();
}

// An ISlider answers with its view value, a Slider with its controller's normalized value. An
// index past the steps or a step without a controller gives 0.
float StepSequencer::GetStepValue(std::size_t inIndex)
{
    if (inIndex >= mSteps.size())
        return 0.0f;
    SmartComponent* step = mSteps[inIndex];
    if (auto* islider = dynamic_cast<ISlider*>(step); islider != nullptr && islider->HasController())
        return islider->GetViewValue(islider->GetShownParamId());
    IBoundParameterController* c = StepController(step);
    return c != nullptr ? c->GetNormalizedValue() : 0.0f;
}

// Rotates the values of the used steps; those at or past mLength keep theirs. With fewer than two
// used steps there is nothing to move.
void StepSequencer::ShiftSteps(bool inLeft)
{
    const std::size_t length = std::min<std::size_t>(mLength, mSteps.size());
    if (length < 2)
        return;
    // The values are collected before one is written, or a step would pass on the value it has
    // just received.
    std::vector<float> values;
    for (std::size_t i = 0; i < length; ++i)
        values.push_back(GetStepValue(i));
    // 0.1, 0.2, 0.3, 0.4 becomes 0.2, 0.3, 0.4, 0.1 to the left and 0.4, 0.1, 0.2, 0.3 to the
    // right; the reverse iterators make the same rotation run the other way.
    if (inLeft)
        std::rotate(values.begin(), values.begin() + 1, values.end());
    else
        std::rotate(values.rbegin(), values.rbegin() + 1, values.rend());
    for (std::size_t i = 0; i < length; ++i)
        SetStepValue(i, values[i]);
}

juce::Colour StepSequencer::GetGridLineColour(std::uint64_t inIndex) const
{
    const juce::Colour grid = mAttributes.mGridColour;
    // Below 12 divisions the lines share one colour; from 12 on the alpha depends on the line's
    // place in the grid.
    if (mHorizontal < 12)
        return grid;
    const auto columns = static_cast<unsigned>(std::min<std::uint64_t>(mHorizontal, UINT_MAX));
    // The emphasis depends on divisibility by 3, 4 and 8 only: 24 keeps it.
    return Envelopes::ScaleAlpha(grid, Envelopes::GridLineFactor(columns, static_cast<unsigned>(inIndex % 24)));
}

void StepSequencer::PaintContent(juce::Graphics& ioGraphics)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Full-width counters: any division count ends.
    juce::Colour last = mAttributes.mGridColour;
    // Runs up to i == mHorizontal, so both outer edges get a line: 4 divisions at width 202 give x
    // = 1, 51, 101, 151 and 201. Both division counts are kept at 1 or more, since they are
    // divisors here.
    for (std::uint64_t i = 0; i <= mHorizontal; ++i)
    {
        last = GetGridLineColour(i);
        ioGraphics.setColour(last);
        const float x =
            static_cast<float>(static_cast<double>(i) * (w - 2.0) / static_cast<double>(mHorizontal)) + 1.0f;
        ioGraphics.drawRect(juce::Rectangle<float>(x, 1.0f, 2.0f, h - 2.0f), 1.0f);
    }
    // The top and bottom edges take the colour of the rightmost line, the last one set in the
    // loop.
    ioGraphics.setColour(last);
    ioGraphics.drawRect(juce::Rectangle<float>(1.0f, 1.0f, w - 2.0f, 2.0f), 1.0f);
    ioGraphics.drawRect(juce::Rectangle<float>(1.0f, h - 1.0f, w - 2.0f, 2.0f), 1.0f);
    ioGraphics.setColour(Envelopes::ScaleAlpha(mAttributes.mGridColour, 0.35f));
    // Inner lines only, fainter than the edges; a count of 1 draws none.
    for (std::uint64_t j = 1; j < mVertical; ++j)
    {
        const float y = static_cast<float>(static_cast<double>(j) * (h - 2.0) / static_cast<double>(mVertical)) + 1.0f;
        ioGraphics.drawRect(juce::Rectangle<float>(1.0f, y, w - 2.0f, 2.0f), 1.0f);
    }
    juce::Colour chosen;
    juce::Colour previous;
    bool havePrevious = false;
    for (std::size_t j = 0; j < mSteps.size() && j < mStepCount; ++j)
    {
        // Backgrounds change in groups of four: steps 0 to 3 are full, 4 to 7 have 60% of the
        // alpha, and 8 to 11 are full again, because the dimmed colour no longer equals the plain
        // one. With "uniform-steps-color" the groups look alike.
        if (j % 4 == 0)
        {
            chosen = mStepBackground;
            if (havePrevious && previous == chosen && !mAttributes.mUniformStepsColour)
                chosen = Envelopes::ScaleAlpha(chosen, 0.6f);
            previous = chosen;
            havePrevious = true;
        }
        ioGraphics.setColour(chosen);
        ioGraphics.fillRect(mSteps[j]->getBounds());
    }
}

void StepSequencer::paintOverChildren(juce::Graphics& ioGraphics)
{
    // Skipped until the steps are loaded, as the code inside indexes up to mStepCount - 1.
    if (!mSteps.empty() && mSteps.size() >= mStepCount)
    {
        // The clip to the row of steps ends with this block, so the base painting and the disabled
        // cover below can reach the whole component.
        const juce::Graphics::ScopedSaveState state(ioGraphics);
        const float w = static_cast<float>(getWidth());
        const float h = static_cast<float>(getHeight());
        const int left = mSteps.front()->getX();
        ioGraphics.reduceClipRegion(left, 0, mSteps[mStepCount - 1]->getRight() - left, getHeight());
        if (mAttributes.mGlowOnAxis)
        {
            juce::Path axis;
            axis.startNewSubPath(0.0f, h / 2.0f);
            axis.lineTo(w, h / 2.0f);
            ALookAndFeel::GetInstance()->StrokePathWithGlow(ioGraphics, axis, 2.0f, 16.0f, mAttributes.mAxisColour);
        }
        else
        {
            ioGraphics.setColour(mAttributes.mAxisColour);
            ioGraphics.drawLine(0.0f, h / 2.0f, w, h / 2.0f, 2.0f);
        }
        if (mAttributes.mDrawGradient && mPosition < mSteps.size())
        {
            const SmartComponent* playing = mSteps[mPosition];
            const auto right = static_cast<float>(playing->getRight());
            const auto width = static_cast<float>(playing->getWidth());
            // The gradient trails the playing step, from transparent five step widths back to its
            // strongest at the right edge. With steps 40 wide and a right edge at 350 it spans 150
            // to 350. With an edge at 80 it begins at -120, so the fill starts at x = 0 with 60%
            // of the end alpha.
            const float x0 = mPosition < 5 ? 0.0f : right - 5.0f * width;
            const juce::Colour end =
                mAttributes.mAxisColour.withAlpha(Envelopes::AlphaByte(mAttributes.mGradientAlpha));
            ioGraphics.setGradientFill(
                juce::ColourGradient(juce::Colour(0x00FFFFFFu), right - 5.0f * width, 0.0f, end, right, 0.0f, false));
            ioGraphics.fillRect(juce::Rectangle<float>(x0, 0.0f, right - x0, h));
        }
        // mLength is also the index of the first unused step: with 12 of 16 used, one rectangle
        // covers steps 12 to 15 and the gaps between them. At full length there is no such step to
        // index.
        if (mLength < mStepCount)
        {
            const SmartComponent* first = mSteps[mLength];
            const SmartComponent* lastStep = mSteps[mStepCount - 1];
            ioGraphics.setColour(mStepDisable);
            ioGraphics.fillRect(juce::Rectangle<int>::leftTopRightBottom(first->getX(), first->getY(),
                                                                         lastStep->getRight(), lastStep->getBottom()));
        }
    }
    SmartComponent::paintOverChildren(ioGraphics);
    // Drawn last, so that it also covers what the base class painted.
    if (!isEnabled())
    {
        ioGraphics.setColour(mDisableColour);
        ioGraphics.fillRect(getLocalBounds());
    }
}

void RegisterSequencerWidgets()
{
    // Adapts a Create function to the builder's creator signature; the unnamed bool is left
    // untouched and keeps the value the builder gave it. The inner lambda holds inCreate by copy,
    // because it outlives this call.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("step-sequencer", creator(&StepSequencer::Create));
    UIBuilder::RegisterWidgetCreator("rhythmic-pattern-editor", creator(&RhythmicPatternEditor::Create));
    UIBuilder::RegisterWidgetCreator("draggable_slot_container", creator(&DraggableSlotContainer::Create));
    UIBuilder::RegisterWidgetCreator("draggable_slot", creator(&DraggableSlot::Create));
    UIBuilder::RegisterWidgetCreator("custom-shaped-component", creator(&CustomShapedComponent::Create));
    UIBuilder::RegisterWidgetCreator("text-layout", creator(&Editors::TextLayout::Create));
    UIBuilder::RegisterWidgetCreator("cursor", creator(&Cursor::Create));
    RegisterCombFilterScreen();
}

} // namespace Vorlake::JuceVorlakeLib
