/*
 * Draws a step pattern as a ring of segments and edits it with the mouse, keeping it in step with
 * the bound parameters. Changes from the model arrive in UpdateViewFromModel, which copies them
 * into mPattern and rebuilds the paths. Changes from the mouse, the slots and the rotate
 * parameters alter mPattern first and then go out through PushSequence, whose writes notify back
 * into UpdateViewFromModel. A tie is stored on the earlier of the two steps it joins, and
 * rotating, erasing, dragging and path building all depend on that. Layout must run after a change
 * of size or segment count, because painting and hit testing read the paths it makes.
 */
#include "widgets/trancegate/TranceGateSequencerEditor.h"

#include "DeclarativeUI/BasicShared.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Log.h"
#include "graphics/AColour.h"
#include "widgets/sliders/SliderReading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
// A gap of 0.003 of a turn on each side of a segment.
constexpr float kGap = 0.018849557f;
// The inner radius as a share of the outer one, so the band takes the outer fifth of the radius.
// StepCentre uses it too.
constexpr float kHole = 0.8f;

// A name's position is the role index that Id later looks up, so the order here must match the
// order of the roles.
const std::vector<std::string>& RoleNames()
{
    static const std::vector<std::string> kNames = {"steps",        "ties",        "nb-steps",
                                                    "current-step", "rotate-left", "rotate-right"};
    return kNames;
}

// Turns the first inSteps entries and leaves those behind them alone. With four steps, 1 0 0 1
// becomes 0 0 1 1 to the left and 1 1 0 0 to the right. One step or none has nothing to turn, and
// for none the middle iterator would lie past the end.
void Rotate(std::array<std::uint8_t, TranceGateSequencerEditor::kMaxSteps>& ioBlock, int inSteps, bool inLeft)
{
    if (inSteps <= 1)
        return;
    if (inLeft)
        std::rotate(ioBlock.begin(), ioBlock.begin() + 1, ioBlock.begin() + inSteps);
    else
        std::rotate(ioBlock.begin(), ioBlock.begin() + inSteps - 1, ioBlock.begin() + inSteps);
}
} // namespace

// The constant tables of the build, which is all a colour expression reads;
// the signal and slot look-ups are not for colours.
class TranceGateSequencerEditor::ColourContext : public BasicShared
{
public:
    ColourContext() = default;
    explicit ColourContext(const BasicShared& inShared) : BasicShared(inShared) {}
    // Returns a reference, so with nothing to refer to it has to throw; the Find variants can
    // answer null.
    Signals& GetSignalsByName(std::string_view inName) override { KYV_THROW("No signals named ", inName); }
    Slots& GetSlotsByName(std::string_view inName) override { KYV_THROW("No slots named ", inName); }
    Signals* FindSignalsByName(std::string_view /*inName*/) override { return nullptr; }
    Slots* FindSlotsByName(std::string_view /*inName*/) override { return nullptr; }
};

TranceGateSequencerEditor::TranceGateSequencerEditor(const std::string& inName, IViewControllerGenerator* inGenerator,
                                                     const ParametersAttributes& inRecord)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, RoleNames(), inRecord),
      mColourContext(std::make_unique<ColourContext>())
{
    for (std::size_t role = kGates; role <= kStepCount; ++role)
        CheckRequiredParameter(role);
    // Takes the starting state from the model. Roles without a parameter are skipped, and whatever
    // they stand for keeps its initial value.
    for (int role = kGates; role <= kRotateRight; ++role)
        if (Id(role) != -1)
            UpdateViewFromModel(Id(role));
}

TranceGateSequencerEditor::~TranceGateSequencerEditor() = default;

std::unique_ptr<SmartComponent> TranceGateSequencerEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                  const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto editor = std::make_unique<TranceGateSequencerEditor>(inName, &ioBuilder, record);
    // Replaces the empty context made by the constructor, so that colour texts arriving later
    // through the slots can use the constants of this build.
    editor->mColourContext = std::make_unique<ColourContext>(shared);
    const SliderReading::Reader r(inNode, shared);
    editor->mStepOffColour = r.Colour("step-off-color", editor->mStepOffColour);
    editor->mStepOnColour = r.Colour("step-on-color", editor->mStepOnColour);
    editor->mStepHoverColour = r.Colour("step-hover-color", editor->mStepHoverColour);
    // Falls back to the hover colour just read, not to a default of its own, so this line must
    // come after the one above.
    editor->mStepHoverOnColour = r.Colour("step-hover-on-color", editor->mStepHoverColour);
    editor->mCurrentOnColour = r.Colour("step-current-color-on", editor->mCurrentOnColour);
    editor->mCurrentOffColour = r.Colour("step-current-color-off", editor->mCurrentOffColour);
    return editor;
}

// Maps 0 to 1 onto counts from 2 upwards. A value of 0 gives 2, and 0.5 gives 15.5, cut to 15, so
// 17 steps. The clamp keeps values outside the range from giving a count below 2, and the min
// holds the result at kMaxSteps, which is the size of the arrays.
int TranceGateSequencerEditor::StepsFromValue(float inValue)
{
    const int k = static_cast<int>(std::trunc(31.0f * std::clamp(inValue, 0.0f, 1.0f)));
    return std::min(kMaxSteps, k + 2);
}

float TranceGateSequencerEditor::ValueFromSteps(int inSteps)
{
    // The middle of the count's interval: it truncates back to the same count.
    const int steps = std::clamp(inSteps, 2, kMaxSteps);
    // For 17 steps this is 15.5 / 31 = 0.5, which StepsFromValue reads as 17 again. Half a step of
    // distance to either border keeps float rounding from tipping it into the neighbouring count.
    return steps == kMaxSteps ? 1.0f : (static_cast<float>(steps - 2) + 0.5f) / 31.0f;
}

int TranceGateSequencerEditor::Id(int inRole) const
{
    return GetParamIdFromIdx(inRole);
}

// Leaves the block as it was when the role is unbound, the parameter holds no data block or the
// block is empty. A shorter block replaces just its own length: 8 bytes overwrite entries 0 to 7
// and the rest keep their values. A longer one is cut to the array.
void TranceGateSequencerEditor::ReadBlock(int inRole, std::array<std::uint8_t, kMaxSteps>& outBlock)
{
    const int id = Id(inRole);
    if (id == -1)
        return;
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id));
    if (data == nullptr)
        return;
    const std::vector<std::uint8_t> block = data->GetData();
    if (block.empty())
        return;
    std::memcpy(outBlock.data(), block.data(), std::min(block.size(), outBlock.size()));
}

void TranceGateSequencerEditor::UpdateViewFromModel(int inParamId)
{
    // Unbound roles also have the id -1, so without this test such an id would match the first
    // unbound role below.
    if (inParamId == -1)
        return;
    if (inParamId == Id(kGates) || inParamId == Id(kTies))
    {
        ReadBlock(inParamId == Id(kGates) ? kGates : kTies, inParamId == Id(kGates) ? mPattern.mGates : mPattern.mTies);
        BuildGatePaths();
        repaint();
    }
    else if (inParamId == Id(kStepCount))
    {
        const int steps = StepsFromValue(GetParameterController(inParamId).GetNormalizedValue());
        // An unchanged count needs no new layout. This also ends the echo of a count this editor
        // wrote itself, as DuplicateSequence stores the new count before writing it.
        if (steps != mPattern.mSteps)
        {
            mPattern.mSteps = steps;
            mSegmentCount = steps;
            Layout();
        }
    }
    else if (inParamId == Id(kCurrentStep))
    {
        const int step = GetParameterController(inParamId).GetDiscreteIndex();
        if (step != mCurrentStep)
        {
            mCurrentStep = step;
            repaint();
        }
    }
    else if (inParamId == Id(kRotateLeft) || inParamId == Id(kRotateRight))
    {
        // The rotate parameters act as triggers: an index of 1 or more turns the pattern by one
        // step, and the return to 0 does nothing.
        if (GetParameterController(inParamId).GetDiscreteIndex() >= 1)
        {
            if (inParamId == Id(kRotateLeft))
                RotateStepsLeft();
            else
                RotateStepsRight();
        }
    }
}

// Gates and ties turn together, so a tie stays with its step. Turning left moves the tie of step 0
// to the last step, where BuildGatePaths joins nothing with it; it takes effect again once a
// further turn moves it off the end.
void TranceGateSequencerEditor::RotateStepsLeft()
{
    Rotate(mPattern.mGates, mPattern.mSteps, true);
    Rotate(mPattern.mTies, mPattern.mSteps, true);
    PushSequence();
}

void TranceGateSequencerEditor::RotateStepsRight()
{
    Rotate(mPattern.mGates, mPattern.mSteps, false);
    Rotate(mPattern.mTies, mPattern.mSteps, false);
    PushSequence();
}

void TranceGateSequencerEditor::DuplicateSequence()
{
    const int n = mPattern.mSteps;
    // Twice the count has to fit in the arrays. The drawn segment count is tested along with the
    // pattern's own.
    if (mSegmentCount > 16 || n > 16)
        return;
    std::copy_n(mPattern.mGates.begin(), n, mPattern.mGates.begin() + n);
    std::copy_n(mPattern.mTies.begin(), n, mPattern.mTies.begin() + n);
    // Keeps the two halves apart. With 8 steps, entries 0 to 7 are copied to 8 to 15, and a tie
    // left on step 7 would join the first half to its copy.
    mPattern.mTies[static_cast<std::size_t>(n - 1)] = 0;
    mPattern.mSteps = 2 * n;
    mSegmentCount = 2 * n;
    Layout();
    // The new count is announced before the pattern, so that a listener of
    // the count sees the doubled length when the doubled blocks arrive.
    WriteStepCount(2 * n);
    PushSequence();
}

void TranceGateSequencerEditor::WriteStepCount(int inSteps)
{
    // The count is read back from the normalised value: write one that reads
    // back exactly (a discrete count by its index, else the middle of the
    // count's interval).
    // An unbound count is logged when the editor is built; the controller of
    // id -1 would be the current entry, another parameter.
    const int id = Id(kStepCount);
    if (id == -1)
        return;
    IBoundParameterController& count = GetParameterController(id);
    // Index 0 is two steps, so 16 steps are written as index 14.
    if (count.GetDiscreteValueCount() > 0)
        SetParamDiscreteIndex(id, inSteps - 2, true);
    else
        count.SetNormalizedValue(ValueFromSteps(inSteps), true);
}

// Sends the full arrays, including entries beyond the current count. Roles that are unbound, or
// whose parameter has no data block or one of size 0, are passed over.
void TranceGateSequencerEditor::PushSequence()
{
    const auto write = [this](int inRole, const void* inData, std::size_t inSize) {
        const int id = Id(inRole);
        if (id == -1)
            return;
        if (auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id)))
            if (data->GetDataSize() > 0)
                data->SetData(inData, inSize, true);
    };
    // The pattern is stored before the writes notify back, so each echo reads
    // what was written.
    const GatePattern pattern = mPattern;
    // The writes read from the local copy, because an echo copies the model's block into mPattern
    // while this call is still running. The ties sent next are therefore those of the moment of
    // the call.
    write(kGates, pattern.mGates.data(), pattern.mGates.size());
    write(kTies, pattern.mTies.data(), pattern.mTies.size());
    // The count's 4-byte block, for a parameter with one; its value is
    // written only where the count changes (a duplicate).
    const std::int32_t steps = pattern.mSteps;
    write(kStepCount, &steps, sizeof(steps));
    repaint();
}

// The slot functions capture the editor itself and must not be called after it is gone. Unknown
// names go on to the base class, whose answer is returned.
bool TranceGateSequencerEditor::CreateSlot(const std::string& inName)
{
    if (inName == "DuplicateSequence")
        RegisterSlot<void()>(inName, [this] { DuplicateSequence(); });
    else if (inName == "SetStepOnColor")
        RegisterSlot<void(const std::string&)>(
            inName, [this](const std::string& inText) { SetColourFromSlot("SetStepOnColor", inText, mStepOnColour); });
    else if (inName == "SetCurrentStepOnColor")
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inText) {
            SetColourFromSlot("SetCurrentStepOnColor", inText, mCurrentOnColour);
        });
    else if (inName == "RotateLeft")
        RegisterSlot<void()>(inName, [this] { RotateStepsLeft(); });
    else if (inName == "RotateRight")
        RegisterSlot<void()>(inName, [this] { RotateStepsRight(); });
    else
        return SmartComponent::CreateSlot(inName);
    return true;
}

void TranceGateSequencerEditor::SetColourFromSlot(const std::string& inSlot, const std::string& inText,
                                                  juce::Colour& ioColour)
{
    // Slot texts arrive from signals at run time: a text that is no colour
    // must not throw back into the signal that emitted it.
    try
    {
        // The assignment comes after the parse has succeeded, so a text that throws leaves the
        // colour as it was.
        ioColour = AColour::ParseColourExpression(*mColourContext, inText);
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogWarning, getName().toStdString(), ": ", inSlot, " \"", inText,
                    "\" is no colour, the colour stays: ", inError.what());
        return;
    }
    repaint();
}

// -- Layout and painting -------------------------------------------------------------------------

juce::Path TranceGateSequencerEditor::Arc(float inFrom, float inTo) const
{
    juce::Path path;
    // Angles run clockwise from the top, in radians. The gap comes off both ends: with 16 segments
    // each has 0.393 of the turn and draws about 0.355 of it. As an angle, the gap grows with the
    // ring.
    path.addPieSegment(mRing, inFrom + kGap, inTo - kGap, kHole);
    return path;
}

void TranceGateSequencerEditor::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    Layout();
}

void TranceGateSequencerEditor::Layout()
{
    const float s = GetRenderScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // A widget smaller than its margins gets an empty ring: a negative
    // diameter would lay the arcs out inside out, over the widget's edges.
    const float d = std::max(0.0f, std::min(w, h) - 4.0f * s);
    mRing = {(w - d) / 2.0f, (h - d) / 2.0f, d, d};
    const int n = std::max(1, mSegmentCount);
    const float a = kTwoPi / static_cast<float>(n);
    float end = 0.0f;
    for (int i = 0; i < kMaxSteps; ++i)
    {
        Segment& segment = mSegments[static_cast<std::size_t>(i)];
        // Segments beyond the count are emptied too, so a shorter pattern leaves no arcs of the
        // longer one behind.
        segment.mStepPath.clear();
        if (i >= n)
            continue;
        segment.mStepPath = Arc(static_cast<float>(i) * a, static_cast<float>(i + 1) * a);
        // StepAtAngle searches these end angles, which rise from segment to segment.
        end += a;
        segment.mEndAngle = end;
    }
    // Comes last because the gate arcs are cut from the ring set above.
    BuildGatePaths();
    repaint();
}

// Gives each run of tied steps one arc, stored on the run's first step; the other steps of the run
// keep an empty path. With gates 1 1 1 0 and a tie on step 0, step 0 gets an arc over steps 0 and
// 1, and steps 2 and 3 get one each. Off steps have arcs as well, painted in the off colour. A tie
// on the last step joins nothing, so a run does not cross the top of the ring.
void TranceGateSequencerEditor::BuildGatePaths()
{
    for (Segment& segment : mSegments)
        segment.mGatePath.clear();
    const int n = std::max(1, mSegmentCount);
    const float a = kTwoPi / static_cast<float>(n);
    const int steps = std::min(mPattern.mSteps, n);
    int i = 0;
    while (i < steps)
    {
        int last = i;
        if (mPattern.mGates[static_cast<std::size_t>(i)] != 0 && i < steps - 1 &&
            mPattern.mTies[static_cast<std::size_t>(i)] != 0)
            while (last + 1 < steps && mPattern.mGates[static_cast<std::size_t>(last + 1)] != 0 &&
                   mPattern.mTies[static_cast<std::size_t>(last)] != 0)
                ++last;
        mSegments[static_cast<std::size_t>(i)].mGatePath =
            Arc(static_cast<float>(i) * a, static_cast<float>(last + 1) * a);
        i = last + 1;
    }
}

void TranceGateSequencerEditor::PaintContent(juce::Graphics& ioGraphics)
{
    const auto gate = [this](int inStep) {
        return inStep >= 0 && inStep < kMaxSteps && mPattern.mGates[static_cast<std::size_t>(inStep)] != 0;
    };
    // Fills a step and then takes it out of the clip, so the gate arcs painted later cannot cover
    // it, even in the middle of a tied run. The rectangle and the step's path together, filled by
    // the even-odd rule, make an area with a hole where the step is.
    const auto excludeAfterFill = [&](int inStep, juce::Colour inColour) {
        const juce::Path& path = mSegments[static_cast<std::size_t>(inStep)].mStepPath;
        ioGraphics.setColour(inColour);
        ioGraphics.fillPath(path);
        juce::Path outside;
        outside.addRectangle(getLocalBounds().toFloat());
        outside.addPath(path);
        outside.setUsingNonZeroWinding(false);
        ioGraphics.reduceClipRegion(outside);
    };
    if (mCurrentStep >= 0 && mCurrentStep < mSegmentCount)
        excludeAfterFill(mCurrentStep, gate(mCurrentStep) ? mCurrentOnColour : mCurrentOffColour);
    // The current step wins over the hover: its area is already out of the clip, so a second fill
    // there would not show.
    if (mHovering && mHoveredStep >= 0 && mHoveredStep < mSegmentCount && mHoveredStep != mCurrentStep)
        excludeAfterFill(mHoveredStep, gate(mHoveredStep) ? mStepHoverOnColour : mStepHoverColour);
    for (int i = 0; i < kMaxSteps; ++i)
    {
        const juce::Path& path = mSegments[static_cast<std::size_t>(i)].mGatePath;
        // Empty for the later steps of a tied run, which the arc of the first step covers, and for
        // steps beyond the count.
        if (path.isEmpty())
            continue;
        ioGraphics.setColour(gate(i) ? mStepOnColour : mStepOffColour);
        ioGraphics.fillPath(path);
    }
}

// -- Mouse ---------------------------------------------------------------------------------------

int TranceGateSequencerEditor::StepAt(juce::Point<float> inPoint) const
{
    // Tests the drawn shapes, so a point in a gap, in the hole or outside the ring gives -1.
    for (int i = 0; i < mSegmentCount && i < kMaxSteps; ++i)
        if (mSegments[static_cast<std::size_t>(i)].mStepPath.contains(inPoint))
            return i;
    return -1;
}

// Goes by direction alone, so a drag keeps finding steps while the pointer crosses gaps, the hole
// or the area outside. The arguments of atan2 are ordered to measure clockwise from the top, as
// the arcs do. With four segments, a point up and to the left gives -0.785, then 5.498 after
// adding a turn, which lies in step 3.
int TranceGateSequencerEditor::StepAtAngle(juce::Point<float> inPoint) const
{
    float angle = std::atan2(inPoint.x - static_cast<float>(getWidth()) / 2.0f,
                             static_cast<float>(getHeight()) / 2.0f - inPoint.y);
    if (angle < 0.0f)
        angle += kTwoPi;
    const int n = std::min(mSegmentCount, kMaxSteps);
    for (int i = 0; i < n; ++i)
        if (mSegments[static_cast<std::size_t>(i)].mEndAngle >= angle)
            return i;
    // The end angles are rounded sums, so the last can fall just short of a full turn; an angle
    // beyond it belongs to the last step.
    return n - 1;
}

juce::Point<float> TranceGateSequencerEditor::StepCentre(int inStep) const
{
    const float a = kTwoPi / static_cast<float>(std::max(1, mSegmentCount));
    const float angle = (static_cast<float>(inStep) + 0.5f) * a;
    // Halfway between the hole and the rim, at 0.9 of the radius: 25.2 for a ring 56 wide.
    const float radius = mRing.getWidth() / 2.0f * (1.0f + kHole) / 2.0f;
    return mRing.getCentre() + juce::Point<float>(std::sin(angle), -std::cos(angle)) * radius;
}

// Pointer events in the hole and the gaps go to whatever lies behind the ring. A drag under way is
// not affected, since the toolkit keeps sending it to the component that was pressed.
bool TranceGateSequencerEditor::hitTest(int inX, int inY)
{
    return StepAt({static_cast<float>(inX), static_cast<float>(inY)}) != -1;
}

void TranceGateSequencerEditor::mouseMove(const juce::MouseEvent& inEvent)
{
    // During a drag mHoveredStep holds the last step crossed and belongs to mouseDrag.
    if (mDragMode != 0)
        return;
    const int step = StepAt(inEvent.position);
    const bool hovering = step != -1;
    if (step != mHoveredStep || hovering != mHovering)
    {
        mHoveredStep = step;
        mHovering = hovering;
        repaint();
    }
}

void TranceGateSequencerEditor::mouseExit(const juce::MouseEvent& /*inEvent*/)
{
    mHovering = false;
    repaint();
}

// A step that is off can be joined to nothing, so both ties touching it go: for step 3 those are
// entries 2 and 3.
void TranceGateSequencerEditor::TurnOff(int inStep)
{
    mPattern.mGates[static_cast<std::size_t>(inStep)] = 0;
    if (inStep > 0)
        mPattern.mTies[static_cast<std::size_t>(inStep - 1)] = 0;
    mPattern.mTies[static_cast<std::size_t>(inStep)] = 0;
}

void TranceGateSequencerEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    mDragged = false;
    mDragMode = 0;
    mDownStep = StepAt(inEvent.position);
    if (mDownStep == -1)
        return;
    // A touch or a pen presses with no move before it: the drag then starts
    // from the step pressed, not from the one hovered last, which would make
    // it skip the first step it crosses.
    mHoveredStep = mDownStep;
    const auto k = static_cast<std::size_t>(mDownStep);
    mDownWasOn = mPattern.mGates[k] != 0;
    const bool right = inEvent.mods.isRightButtonDown();
    // Switching on, and erasing with the right button, act at the press. A left press on a step
    // that is on changes nothing yet, because it may become a drag that ties steps; mouseUp turns
    // the step off if it was a plain click.
    if (!right && !mDownWasOn)
    {
        mPattern.mGates[k] = 1;
        PushSequence();
    }
    else if (right && mDownWasOn)
    {
        TurnOff(mDownStep);
        PushSequence();
    }
}

void TranceGateSequencerEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    if (mDownStep != -1 && !mDragged && mDownWasOn && !inEvent.mods.isRightButtonDown() &&
        StepAt(inEvent.position) == mDownStep)
    {
        TurnOff(mDownStep);
        PushSequence();
    }
    mDragMode = 0;
    mDownStep = -1;
}

void TranceGateSequencerEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (mDownStep == -1)
        return;
    const int n = std::min(mSegmentCount, kMaxSteps);
    const int p = mHoveredStep;
    const int i = StepAtAngle(inEvent.position);
    // Stored before the neighbour test below. After a jump over several steps this event changes
    // nothing, but the next one continues from the new place.
    mHoveredStep = i;
    // Going on needs a move to a direct neighbour, counted around the ring: with 8 segments the
    // neighbours of step 0 are 7 and 1. Staying on the same step ends here as well, so small
    // movements within it still count as a click.
    if (p < 0 || n < 2 || (i != (p + n - 1) % n && i != (p + 1) % n))
        return;
    const bool backwards = i == (p + n - 1) % n;
    if (mDragMode == 0)
    {
        // Mode 3 erases, mode 2 began on a step that was on and ties what it crosses, and mode 1
        // began on an off step and just switches steps on.
        mDragMode = inEvent.mods.isRightButtonDown() ? 3 : (mDownWasOn ? 2 : 1);
        // Taken after the press has made its own change, so turning back during the drag does not
        // undo that one.
        mSaved = mPattern;
        mDragBackwards = backwards;
        mRestoring = false;
        mDragged = true;
    }
    else if (backwards != mDragBackwards)
    {
        mDragBackwards = backwards;
        // Turning round switches between applying and taking back. Dragging from step 2 to 4 and
        // back to 3 gives step 4 its saved state; going on to 4 again applies the drag to it once
        // more.
        mRestoring = !mRestoring;
    }
    const auto at = [](int inStep) { return static_cast<std::size_t>(inStep); };
    if (mRestoring)
    {
        // Restores the step being left, not the one being entered, which stays part of the drag
        // until the pointer leaves it too.
        mPattern.mGates[at(p)] = mSaved.mGates[at(p)];
        if (mSaved.mGates[at(p)] == 0)
        {
            if (p > 0)
                mPattern.mTies[at(p - 1)] = 0;
            mPattern.mTies[at(p)] = 0;
        }
        // The tie to put back is the one between p and i: moving forwards it is stored on p,
        // moving backwards on p - 1. The last step gets 0, as it has no later step to join.
        if (!backwards)
            mPattern.mTies[at(p)] =
                p < mPattern.mSteps - 1 && p < mSaved.mSteps - 1 ? mSaved.mTies[at(p)] : std::uint8_t{0};
        else if (p > 0)
            mPattern.mTies[at(p - 1)] = mSaved.mTies[at(p - 1)];
        // Back at the step pressed, the whole stretch is undone, so going on past it applies the
        // drag on the other side.
        if (i == mDownStep)
            mRestoring = false;
    }
    else
    {
        if (mDragMode == 3)
            TurnOff(i);
        else
            mPattern.mGates[at(i)] = 1;
        // The tie goes on the earlier step of the pair, which is i when moving backwards and i - 1
        // when moving forwards. Across the top of the ring no tie is set: going forwards i is 0,
        // and going backwards i is the last step.
        if (mDragMode == 2)
        {
            if (backwards)
                mPattern.mTies[at(i)] = i < mPattern.mSteps - 1 ? 1 : 0;
            else if (i > 0)
                mPattern.mTies[at(i - 1)] = 1;
        }
    }
    // Each step crossed is sent at once, so the bound parameters follow the drag without waiting
    // for the button to be released.
    PushSequence();
}

// Ties the element name to Create, and has to run before a layout using that element is built.
void RegisterTranceGateWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "trance-gate-sequencer-editor",
        [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return TranceGateSequencerEditor::Create(ioBuilder, inNode, inTitle);
        });
}

} // namespace Vorlake::JuceVorlakeLib
