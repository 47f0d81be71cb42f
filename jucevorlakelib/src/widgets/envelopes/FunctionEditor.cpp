/*
 * Shows and edits a curve of points joined by bendable segments, and keeps it in a byte block held
 * by a parameter. Mouse, key, menu and slot actions change the point model; the editor then calls
 * OnFunctionChanged, which writes the block, and MarkCurveDirty, which publishes a frame for
 * drawing. In the other direction UpdateViewFromModel takes parameter values in, and the block is
 * not written while mUpdating is set. The OpenGL drawing works on a copy of the last published
 * frame, taken under mFrameLock, and leaves the model alone. The model owns the points and segment
 * handles, so the selection lists and mCurrentPoint must drop a pointer before its entry goes.
 */
#include "widgets/envelopes/FunctionEditor.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Samples/ISamplesManager.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"
#include "basictools/PathInside.h"
#include "basictools/Resources.h"
#include "graphics/RenderContext.h"
#include "widgets/display/CopyBlockComponent.h"
#include "widgets/display/MiniFileBrowser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
// The position of a name in this list is its entry number: the entry constants such as
// kFeedbackPhaseAdditional index it. A name inserted or moved here without the same change to the
// constants would tie parameters to the wrong entries.
const std::vector<std::string>& EntryNames()
{
    static const std::vector<std::string> kNames = {"horizontal-grid",
                                                    "vertical-grid",
                                                    "snap-to-grid",
                                                    "sustain-point",
                                                    "loopstart-point",
                                                    "tension-mode",
                                                    "feedback-phase",
                                                    "feedback-next-segment-index",
                                                    "feedback-phase-additional",
                                                    "feedback-next-segment-index-additional",
                                                    "bipolar",
                                                    "draw-mode",
                                                    "current-preset-path",
                                                    "function-data"};
    return kNames;
}

// One chooser for the whole process, made on first use and shared by all function editors. It
// starts empty, which makes ChooseFrom show a real menu.
FunctionEditor::MenuChooser& Chooser()
{
    static FunctionEditor::MenuChooser chooser;
    return chooser;
}

// The first named child of type T, searched depth first below inParent.
template <class T>
T* FindDescendant(const SmartComponent& inParent)
{
    for (const SmartComponent::LayoutRecord& record : inParent.GetChildRecords())
    {
        if (record.mChild == nullptr)
            continue;
        // A child is tested before its own children, and a whole branch is searched before the
        // next sibling. With several matches the first in that order wins.
        if (auto* found = dynamic_cast<T*>(record.mChild.get()))
            return found;
        if (auto* found = FindDescendant<T>(*record.mChild))
            return found;
    }
    return nullptr;
}

// Returns the number of the chosen menu item, or 0 for no choice, which the menu methods below
// treat as nothing to do. An installed chooser answers instead of the screen; without one, and in
// a build without modal loops, the result is 0.
int ChooseFrom(const juce::PopupMenu& inMenu)
{
    if (Chooser())
        return Chooser()(inMenu);
#if JUCE_MODAL_LOOPS_PERMITTED
    // Showing a menu is not a const operation in JUCE, so a copy is shown.
    juce::PopupMenu menu(inMenu);
    return menu.show();
#else
    return 0;
#endif
}

// Takes out every occurrence of the pointer and does nothing when it is absent. The pointer is
// compared but not followed.
template <class T>
void Forget(std::vector<T*>& ioList, const T* inItem)
{
    ioList.erase(std::remove(ioList.begin(), ioList.end(), inItem), ioList.end());
}

template <class T>
bool Holds(const std::vector<T*>& inList, const T* inItem)
{
    return std::find(inList.begin(), inList.end(), inItem) != inList.end();
}
} // namespace

void FunctionEditorAttributes::GetFunctionEditorAttribute(const AttributeReader& inReader)
{
    mEdgeContinuity = inReader.Bool("edge-continuity", true);
    mResetValue = inReader.Float("reset-value", 0.0f);
    mPointColour = inReader.StrictColour("point-color", mPointColour);
    mUnselectedFillColour = inReader.StrictColour("unselected-fill-point-color", mUnselectedFillColour);
    // Falls back to the point colour read two lines up, so point-color has to be read first: a
    // file that sets that one alone gets selected points filled in the same colour.
    mSelectedFillColour = inReader.StrictColour("selected-fill-point-color", mPointColour);
    mSpecificColour = inReader.StrictColour("point-specific-color", mSpecificColour);
    mCurveColour = inReader.StrictColour("curve-color", mCurveColour);
    mGridColour = inReader.StrictColour("grid-color", mGridColour);
    mPointSize = inReader.Int("point-size", 40);
    mPointBorderSize = inReader.Float("point-border-size", 2.0f);
    mCircleAround = inReader.Bool("selected-point-circle-around", true);
    mSegmentHandleSize = inReader.Int("segment-handle-size", 30);
    mPointsLimit = inReader.Unsigned("points-limit", 32);
    mMaxTension = inReader.Float("max-tension", 1000.0f);
    mStereoFeedback = inReader.Bool("stereo-feedback", false);
    mFeedbackColour = inReader.StrictColour("feedback-color", mFeedbackColour);
    // A negative width stands for "not given": PublishFrame then uses a tenth of the editor's
    // width.
    mFeedbackWidth = inReader.Float("feedback-width", -1.0f);
    mMidiCurve = inReader.Bool("midi-curve", false);
    const std::string type = inReader.Text("feedback-type", "");
    static const char* const kTypes[] = {"smooth-scanner", "hard-scanner", "vertical-bar", "point"};
    const auto found = std::find(std::begin(kTypes), std::end(kTypes), type);
    // The feedback type is the position in kTypes, so "point" is 3, the value tested below and in
    // PublishFrame. An empty or absent text keeps the member's initial value, and a text outside
    // the list stops the build of the widget.
    if (found != std::end(kTypes))
        mFeedbackType = static_cast<int>(found - std::begin(kTypes));
    else if (!type.empty())
        KYV_THROW("[FunctionEditor] Unknown feedback type ", type);
    if (mFeedbackType == 3)
        mFeedbackPointSize = inReader.Int("feedback-point-size", 35);
    mIsSamplePath = inReader.Bool("is-sample-path", false);
}

void FunctionEditor::SetMenuChooser(MenuChooser inChooser)
{
    Chooser() = std::move(inChooser);
}

FunctionEditor::FunctionEditor(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                               IViewControllerGenerator* inGenerator)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, EntryNames(), [&] {
          // The attributes are read while the base classes are still being initialised, inside the
          // argument of the parameter list base. The attribute bases therefore have to stand
          // before that base in the class's base list; otherwise these values would be written
          // into objects not yet constructed.
          const AttributeReader read(inNode, ioShared);
          GetFunctionEditorAttribute(read);
          GetLooperPinAttribute(read);
          return ReadParametersAttributes(&inNode, inName, ioShared);
      }())
{
    // Points or segment handles smaller than a pixel can be neither seen nor
    // grabbed, and a limit of no point refuses every new one: the editor
    // would show a curve nobody can edit, with no sign why. The GUI file's
    // author gets this error, naming the widget, instead.
    if (mPointSize < 1 || mSegmentHandleSize < 1 || mPointsLimit < 1)
        KYV_THROW(inName, ": point-size, segment-handle-size and points-limit must be at least 1");
    // The stored block holds 72 records: points beyond them could not be kept.
    mPointsLimit = std::min<unsigned>(mPointsLimit, ParamDataFunctionEditor::kMaxRecords);
    // The margin is half a point's size, so that a point on the border of the curve area is still
    // drawn whole: a point-size of 40 gives a margin of 20.
    ScreenProperty::SetScreen(static_cast<float>(getWidth()), static_cast<float>(getHeight()),
                              static_cast<float>(mPointSize) * 0.5f);
    mModel.SetScreen(mWidth, mHeight, mMargin);
    // The area is not known before the first layout: until then the snap
    // tolerances keep their 10 pixels rather than a share of no width.
    mModel.mSnapToleranceX = mModel.mSnapToleranceY = 10.0f;
    mModel.mPointSize = mPointSize;
    mModel.mSegmentHandleSize = mSegmentHandleSize;
    for (std::uint8_t i = 1; i <= 12; ++i)
        mHorizontalChoices.push_back(i);
    for (std::uint8_t i : {16, 24, 32})
        mHorizontalChoices.push_back(i);
    for (std::uint8_t i = 1; i <= 24; ++i)
        mVerticalChoices.push_back(i);
    // Without a function mode the loop points look like the others; SetFunctionMode gives them the
    // specific colour later.
    mLoopEndColour = mLoopStartColour = mPointColour;
    DraggablePoint::GetDraggablePointAttribute(*this, AttributeReader(inNode, ioShared));
    SetOpenGLRendered(true);
    mContainer = std::make_unique<OpenGLRenderedSmartComponent>(inName + "PtsContainer");
    // The container covers the editor but lets clicks on its empty area through, so they reach the
    // editor and add points, while the points and handles inside it still get their own mouse
    // events.
    mContainer->setInterceptsMouseClicks(false, true);
    addAndMakeVisible(mContainer.get());
    setWantsKeyboardFocus(true);
    for (int entry : {kHorizontalGrid, kVerticalGrid})
    {
        if (!IsBound(entry))
            continue;
        std::vector<std::uint8_t>& choices = entry == kHorizontalGrid ? mHorizontalChoices : mVerticalChoices;
        choices.clear();
        // The names of the parameter's discrete values are read as division counts, in their
        // order, because UpdateViewFromModel later picks an element of this list from the
        // parameter's value. A name that does not start with a number makes std::stoi throw.
        for (const std::string& name : FindController(*this, EntryId(entry))->GetDiscreteValueNames())
        {
            // The grid is a byte: a value beyond it keeps its low eight bits
            // (300 draws 44 divisions, -1 draws 255).
            const auto value = static_cast<std::uint8_t>(std::stoi(name));
            // A grid of no divisions would divide the snapping and shifting by zero.
            if (value == 0)
                KYV_THROW(inName, ": grid value ", name, " gives a grid of no divisions");
            choices.push_back(value);
        }
    }
    // A reset value of exactly 0.5 turns the centre line on from the start. A bound "bipolar"
    // parameter overrules this when its value arrives.
    mBipolar = mResetValue == 0.5f;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    mModel.mMaxTension = mMaxTension;
    mModel.mContinuous = mEdgeContinuity;
    // The second feedback needs both its phase and its segment index, so a missing binding is
    // reported when the widget is built rather than showing up as a marker that stays away.
    if (mStereoFeedback)
    {
        if (!IsBound(kFeedbackPhaseAdditional))
            KYV_THROW("Mandatory param ", EntryNames()[kFeedbackPhaseAdditional], " not found ");
        if (!IsBound(kFeedbackNextSegmentAdditional))
            KYV_THROW("Mandatory param ", EntryNames()[kFeedbackNextSegmentAdditional], " not found ");
    }
    // The numbers 0 and 1 come back as inPin in the pin callbacks, where 0 means the loop start
    // and 1 the loop end.
    mStartPin = std::make_unique<LooperPin>(inName + "StartPin", 0, this);
    mEndPin = std::make_unique<LooperPin>(inName + "EndPin", 1, this);
    if (!mIsSamplePath)
    {
        // The folder of the build that makes the editor; a context that is not
        // a builder's has only the process-wide one.
        const auto* built = dynamic_cast<const BuilderShared*>(&ioShared);
        mRootFolder = built != nullptr ? built->mResourcesFolder : Resources::GetInstance()->GetResourcesFolder();
    }
    else if (ioShared.mSamplesManager != nullptr)
        mRootFolder = ioShared.mSamplesManager->GetSamplesFolder();
}

FunctionEditor::~FunctionEditor()
{
    // The container shows these components but the model owns them. They are detached while both
    // still exist, and destroyed by ClearPoints afterwards.
    for (FunctionPoint& point : mModel)
    {
        mContainer->removeChildComponent(point.mPoint.get());
        mContainer->removeChildComponent(point.mSegment.get());
    }
    mModel.ClearPoints();
    removeAllChildren();
}

// Makes the named slot when the GUI file asks for it. Names unknown here go to the base class, and
// so does "Shift" on an editor without edge continuity, because turning the points around needs a
// curve whose end joins its start.
bool FunctionEditor::CreateSlot(const std::string& inName)
{
    if (inName == "DoubleCurve")
        RegisterSlot<void()>(inName, [this] { DoubleCurve(); });
    else if (inName == "Shift" && mEdgeContinuity)
        RegisterSlot<void(int)>(inName, [this](int inDirection) { ShiftFunction(inDirection); });
    else if (inName == "Clear")
        RegisterSlot<void()>(inName, [this] { Clear(true); });
    else if (inName == "SetFunctionMode")
        RegisterSlot<void(int)>(inName, [this](int inMode) { SetFunctionMode(inMode); });
    else if (inName == "MirrorVertical")
        RegisterSlot<void()>(inName, [this] { MirrorVertical(); });
    else if (inName == "MirrorHorizontal")
        RegisterSlot<void()>(inName, [this] {
            mModel.MirrorHorizontal();
            OnFunctionChanged();
            MarkCurveDirty();
            repaint();
        });
    else if (inName == "SetCurrentPresetRelativeToPresetRootFolder")
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inPath) {
            if (!IsBound(kCurrentPresetPath))
                return;
            const std::filesystem::path root(mRootFolder);
            const std::filesystem::path relative = std::filesystem::u8path(inPath);
            // The text names a file under the root folder: an absolute path or
            // steps up would hand whoever reads the parameter a file anywhere.
            if (!root.empty() && !relative.empty() && !ResolvePathInside(root, relative))
            {
                CLog::Write("gui", kLogWarning, "[FunctionEditor] ", getName().toStdString(), ": preset path ", inPath,
                            " is not inside ", mRootFolder, ", not stored");
                return;
            }
            SetParamString(EntryId(kCurrentPresetPath), (root / relative).string(), false);
        });
    else if (inName == "SetCurveColor" || inName == "SetPointColor" || inName == "SetSpecificPointColor" ||
             inName == "SetLoopColor" || inName == "SetPinColor")
        RegisterSlot<void(const std::string&)>(inName, [this, inName](const std::string& inText) {
            // An unreadable text comes back as transparent white and is taken like any other
            // colour, which makes the coloured item invisible.
            const juce::Colour colour = ParseHexColour(inText);
            if (inName == "SetCurveColor")
            {
                mCurveColour = colour;
                for (FunctionPoint& point : mModel)
                {
                    point.mSegment->mColour = colour;
                    point.mSegment->repaint();
                }
                MarkCurveDirty();
            }
            else if (inName == "SetPointColor" || inName == "SetSpecificPointColor")
            {
                (inName == "SetPointColor" ? mPointColour : mSpecificColour) = colour;
                // The two loop colours are derived from the point and specific colours, so running
                // the current mode again brings them up to date.
                SetFunctionMode(mFunctionMode);
                RecolourPoints();
            }
            else
                (inName == "SetLoopColor" ? mLoopColour : mPinColour) = colour;
            repaint();
        });
    else
        return SmartComponent::CreateSlot(inName);
    return true;
}

bool FunctionEditor::CreateSignal(const std::string& inName)
{
    if (inName != "FunctionReset")
        return SmartComponent::CreateSignal(inName);
    // The signal object exists only when it was asked for, which is why ShowBackgroundMenu tests
    // the pointer before firing it. The registration gets a plain pointer, and this member keeps
    // the object alive.
    mFunctionReset = std::make_unique<SignalOf<void()>>();
    RegisterSignal<void()>(inName, mFunctionReset.get());
    return true;
}

// Shows freshly made points and handles, which the model already owns. With inPointColour the
// points get the plain point colour; callers that pass false leave the colour to other code.
void FunctionEditor::AddComponents(const std::vector<FunctionPoints::Pair>& inPairs, bool inPointColour)
{
    for (const auto& [point, segment] : inPairs)
    {
        if (inPointColour)
            point->SetColour(mPointColour);
        segment->mColour = mCurveColour;
        mContainer->addAndMakeVisible(point);
        mContainer->addAndMakeVisible(segment);
        // Handles go behind the points, so that where the two overlap the point is the one that is
        // seen and grabbed.
        segment->toBack();
    }
}

// Detaches the two components without destroying them. It must run before the model removes the
// entry, since the pointers are read from that entry.
void FunctionEditor::RemoveComponents(int inIndex)
{
    FunctionPoint& point = mModel[At(inIndex)];
    mContainer->removeChildComponent(point.mPoint.get());
    mContainer->removeChildComponent(point.mSegment.get());
}

// Finds a point by its address, as its index changes whenever points are added or removed before
// it. The result is -1 when the model no longer holds the point, and DeletePoint ignores that
// value.
int FunctionEditor::IndexOf(const DraggablePoint& inPoint) const
{
    for (std::size_t i = 0; i < mModel.size(); ++i)
        if (mModel[i].mPoint.get() == &inPoint)
            return static_cast<int>(i);
    return -1;
}

// For changes of the curve's shape or colour: builds the vertex list again. RequestFrame is the
// cheaper way when only the feedback or another uniform has moved.
void FunctionEditor::MarkCurveDirty()
{
    PublishFrame(true);
    TriggerOpenGLRepaint();
}

void FunctionEditor::RequestFrame()
{
    PublishFrame(false);
    TriggerOpenGLRepaint();
}

void FunctionEditor::MoveStartPin()
{
    // The loop index comes from a parameter and may point past the current points, for instance
    // while the model is empty. The pin then stays where it was.
    if (mLoopStart < mModel.size())
        mStartPin->setTopLeftPosition(static_cast<int>(mModel[mLoopStart].mPixelX), static_cast<int>(mMargin));
}

void FunctionEditor::MoveEndPin()
{
    // The end pin lies to the left of its point and the start pin to the right of its own, so both
    // face into the loop.
    if (mLoopEnd < mModel.size())
        mEndPin->setTopLeftPosition(
            static_cast<int>(mModel[mLoopEnd].mPixelX - static_cast<float>(mEndPin->getWidth())),
            static_cast<int>(mMargin));
}

void FunctionEditor::MovePins()
{
    MoveStartPin();
    MoveEndPin();
    repaint();
}

void FunctionEditor::UpdateAfterChildrenLoading()
{
    const float s = GetRenderScale();
    const float margin = s * static_cast<float>(mPointSize) * 0.5f;
    ScreenProperty::SetScreen(static_cast<float>(getWidth()), static_cast<float>(getHeight()), margin);
    mModel.SetScreen(mWidth, mHeight, margin);
    mDrawCursor =
        ALookAndFeel::GetInstance()->MakeGlyphCursor(static_cast<juce::juce_wchar>(0xE9FE), juce::Colours::black);
    // The pins are square, with a side that is the fraction mPinSize of the height between the
    // margins.
    const int side = static_cast<int>((static_cast<float>(getHeight()) - 2.0f * margin) * mPinSize);
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
    {
        pin->setSize(side, side);
        // Shown until a mode without a loop hides them (SetFunctionMode).
        pin->setVisible(true);
        addChildComponent(pin);
        pin->toBack();
    }
    // These can be looked up only now that the children exist. Either may be missing, and
    // ShowBackgroundMenu then leaves out its item.
    mCopyBlock = FindDescendant<CopyBlockComponent>(*this);
    mFileBrowser = FindDescendant<MiniFileBrowser>(*this);
}

// Brings everything to the current size and scale. The model must know the new screen before the
// points are placed, and all points must be placed before the segments, whose position depends on
// the points at both ends.
void FunctionEditor::LayoutChildren()
{
    const float s = GetRenderScale();
    const float margin = s * static_cast<float>(mPointSize) * 0.5f;
    ScreenProperty::SetScreen(static_cast<float>(getWidth()), static_cast<float>(getHeight()), margin);
    mModel.SetScreen(mWidth, mHeight, margin);
    mModel.mRenderScale = s;
    for (FunctionPoint& point : mModel)
    {
        const int side = static_cast<int>(static_cast<float>(mPointSize) * s);
        point.mPoint->setSize(side, side);
        point.mPoint->LayoutChildren();
        // Setting the unchanged normalised position again computes the pixel position for the new
        // area, so a resize keeps the shape of the curve.
        point.SetNormalisedPosition(point.mX, point.mY);
        const int handle = static_cast<int>(static_cast<float>(mSegmentHandleSize) * s);
        point.mSegment->setSize(handle, handle);
    }
    for (int i = 0; i < static_cast<int>(mModel.size()); ++i)
        mModel.PlaceSegment(i);
    mContainer->SetRenderContext(GetRenderContext());
    mContainer->setBounds(getLocalBounds());
    SmartComponent::LayoutChildren();
    // Set a second time because the base class layout has run in between; the container has to
    // cover the whole editor whatever that layout did with it.
    mContainer->setBounds(getLocalBounds());
    // Without points there is no curve to build, so only the other values of the frame are
    // refreshed.
    if (!mModel.empty())
        MarkCurveDirty();
    else
        RequestFrame();
    const int side = static_cast<int>((static_cast<float>(getHeight()) - 2.0f * margin) * mPinSize);
    mStartPin->setSize(side, side);
    mEndPin->setSize(side, side);
    MovePins();
}

void FunctionEditor::NotifyShownChanged(bool inShown)
{
    SmartComponent::NotifyShownChanged(inShown);
    if (inShown)
        mContainer->repaint();
}

void FunctionEditor::UpdateViewFromModel(int inParamId)
{
    // Only -1 is "none" (it would match every unbound entry): internal
    // parameters carry bit 31 and arrive negative, and are bound like any other.
    if (inParamId == -1)
        return;
    // The former value is kept and put back at the end, so that a call from inside another update
    // does not end that update's protection.
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    const auto controller = [this](int inEntry) { return FindController(*this, EntryId(inEntry)); };
    const auto value = [&](int inEntry) {
        IBoundParameterController* c = controller(inEntry);
        return c != nullptr ? c->GetNormalizedValue() : 0.0f;
    };
    // Turns a grid parameter's value into a division count from the list of choices. The drawn
    // grid and the model's snapping get the same number; if they differed, points would snap
    // beside the visible lines.
    const auto choose = [&](int inEntry, const std::vector<std::uint8_t>& inChoices, unsigned& ioGrid,
                            unsigned& ioDivisions) {
        const int n = static_cast<int>(inChoices.size());
        if (n == 0)
            return;
        const int index = ItemOfNormalised(n, value(inEntry));
        ioGrid = ioDivisions = inChoices[At(index)];
        repaint();
    };
    if (inParamId == EntryId(kHorizontalGrid))
        choose(kHorizontalGrid, mHorizontalChoices, mHorizontalGrid, mModel.mHorizontalDivisions);
    else if (inParamId == EntryId(kVerticalGrid))
        choose(kVerticalGrid, mVerticalChoices, mVerticalGrid, mModel.mVerticalDivisions);
    else if (inParamId == EntryId(kSnapToGrid))
        mModel.mSnapEnabled = value(kSnapToGrid) >= 0.5f;
    else if (inParamId == EntryId(kTensionMode))
    {
        // Exactly 0.5 leaves the cosine tension off, unlike the snap and bipolar switches, which
        // are on from 0.5 upwards. The handles sit on the curve and so must be placed again when
        // its form changes.
        mModel.mCosineTension = value(kTensionMode) > 0.5f;
        for (int i = 0; i < static_cast<int>(mModel.size()); ++i)
            mModel.PlaceSegment(i);
        MarkCurveDirty();
    }
    else if (inParamId == EntryId(kFeedbackPhase) || inParamId == EntryId(kFeedbackNextSegment))
    {
        // Phase and segment index describe one position together, so both are read whichever of
        // them has changed. An index of 0 means that no feedback is shown.
        mFeedbackPhase = value(kFeedbackPhase);
        mFeedbackNext =
            controller(kFeedbackNextSegment) != nullptr ? controller(kFeedbackNextSegment)->GetDiscreteIndex() : 0;
        RequestFrame();
    }
    else if (mStereoFeedback &&
             (inParamId == EntryId(kFeedbackPhaseAdditional) || inParamId == EntryId(kFeedbackNextSegmentAdditional)))
    {
        mFeedbackPhaseAdditional = value(kFeedbackPhaseAdditional);
        mFeedbackNextAdditional = controller(kFeedbackNextSegmentAdditional) != nullptr
                                      ? controller(kFeedbackNextSegmentAdditional)->GetDiscreteIndex()
                                      : 0;
        RequestFrame();
    }
    else if (inParamId == EntryId(kBipolar))
    {
        // The centre line belongs to the painted background, hence the repaint, while the frame
        // carries the flag to the curve drawing.
        mBipolar = value(kBipolar) >= 0.5f;
        RequestFrame();
        repaint();
    }
    else if (inParamId == EntryId(kSustainPoint))
        ReadLoopParameter(kSustainPoint);
    else if (inParamId == EntryId(kLoopStartPoint))
        ReadLoopParameter(kLoopStartPoint);
    else if (inParamId == EntryId(kDrawMode))
    {
        // Mode 0 edits single points. Higher modes draw whole grid steps, and DrawAt uses the mode
        // less one as the shape.
        mDrawMode = controller(kDrawMode) != nullptr ? controller(kDrawMode)->GetDiscreteIndex() : 0;
        setMouseCursor(mDrawMode != 0 ? mDrawCursor : juce::MouseCursor(juce::MouseCursor::NormalCursor));
    }
    mUpdating = wasUpdating;
}

// Mode 0 is a plain curve, 1 has a sustain point and 2 a loop. The sustain point and the loop end
// share mLoopEnd.
void FunctionEditor::SetFunctionMode(int inMode)
{
    mFunctionMode = inMode;
    // Mode 0 gives both loop points the plain colour, mode 1 marks the end alone, and mode 2 marks
    // start and end.
    mLoopEndColour = inMode != 0 ? mSpecificColour : mPointColour;
    mLoopStartColour = inMode == 2 ? mSpecificColour : mPointColour;
    RecolourPoints();
    if (inMode == 1 && !IsBound(kSustainPoint))
        KYV_THROW("[FunctionEditor] Must declare parameter ", "sustain-point", " to use the envelope mode");
    if (inMode == 2 && (!IsBound(kSustainPoint) || !IsBound(kLoopStartPoint)))
        KYV_THROW("[FunctionEditor] Must declare parameters ", "sustain-point", " and ", "loopstart-point",
                  " to use the loopable envelope mode");
    // The pins belong to the loop mode. Mode 1 draws a line instead, see paintOverChildren.
    for (LooperPin* pin : {mStartPin.get(), mEndPin.get()})
        if (inMode == 2)
            pin->OpenComponent();
        else
            pin->CloseComponent();
    repaint();
}

// Moves the sustain point or loop end and writes it to its parameter. An index at or beyond the
// points limit, or a missing parameter, leaves everything as it is.
void FunctionEditor::SetLoopEnd(unsigned inIndex)
{
    if (inIndex >= mPointsLimit || !IsBound(kSustainPoint))
        return;
    mLoopEnd = inIndex;
    // The value is spread over the points limit, not over the current number of points, so adding
    // a point does not change what a stored value means. Changing points-limit in the GUI file
    // does.
    SetParamNormalizedValue(EntryId(kSustainPoint), NormalisedOfItem(inIndex, mPointsLimit), false);
    MoveEndPin();
    repaint();
    // The start is pushed ahead of an end that has reached it: with the start at 3, moving the end
    // to 3 puts the start at 2, and an end at 0 puts it at 0. During an update both values are set
    // by the caller, so the start is left alone.
    if (mLoopEnd <= mLoopStart && !mUpdating)
        SetLoopStart(mLoopEnd == 0 ? 0 : mLoopEnd - 1);
    RecolourPoints();
}

void FunctionEditor::SetLoopStart(unsigned inIndex)
{
    if (inIndex >= mPointsLimit || !IsBound(kLoopStartPoint))
        return;
    // A start beyond the end makes the two change roles. With start 1 and end 3, asking for start
    // 5 gives start 3 and end 5. mLoopStart is set first so that SetLoopEnd finds the end behind
    // it and does not push the start.
    if (mFunctionMode == 2 && inIndex > mLoopEnd)
    {
        mLoopStart = mLoopEnd;
        SetLoopEnd(inIndex);
    }
    else
        mLoopStart = inIndex;
    SetParamNormalizedValue(EntryId(kLoopStartPoint), NormalisedOfItem(mLoopStart, mPointsLimit), false);
    MoveStartPin();
    repaint();
    RecolourPoints();
}

// Takes the index straight into the member instead of calling SetLoopEnd or SetLoopStart, which
// would write the parameter again and could move the other loop point.
void FunctionEditor::ReadLoopParameter(int inEntry)
{
    IBoundParameterController* controller = FindController(*this, EntryId(inEntry));
    if (controller == nullptr)
        return;
    (inEntry == kSustainPoint ? mLoopEnd : mLoopStart) = static_cast<unsigned>(controller->GetDiscreteIndex());
    MovePins();
    RecolourPoints();
}

juce::Colour FunctionEditor::RoleColour(int inIndex) const
{
    // The end is tested first, so it gives the colour when both loop points share one index. An
    // index of -1 becomes the largest unsigned number and ends up with the plain colour.
    if (static_cast<unsigned>(inIndex) == mLoopEnd)
        return mLoopEndColour;
    if (static_cast<unsigned>(inIndex) == mLoopStart)
        return mLoopStartColour;
    return mPointColour;
}

void FunctionEditor::RecolourPoints()
{
    for (std::size_t i = 0; i < mModel.size(); ++i)
    {
        DraggablePoint& point = *mModel[i].mPoint;
        point.SetColour(RoleColour(static_cast<int>(i)));
        point.SetFilled(true);
        point.SetFillColour(mUnselectedFillColour);
        DraggablePoint::PointStyle style = point.GetStyle();
        // The style is set again only when the border width differs, which spares the other points
        // a needless change.
        if (style.mBorderThickness != mPointBorderSize)
        {
            style.mBorderThickness = mPointBorderSize;
            point.SetPointStyle(style);
        }
    }
}

void FunctionEditor::AddPointAt(int inX, int inY, bool inNoSnap)
{
    // At the limit no point is made, and clearing mCurrentPoint tells mouseDown and mouseDrag that
    // there is nothing to move.
    if (mModel.size() >= mPointsLimit)
    {
        mCurrentPoint = nullptr;
        return;
    }
    // Snapping is left out during an update, so that loaded positions are not pulled to the grid.
    const FunctionPoints::Pair pair =
        mModel.InsertAtPixel(static_cast<float>(inX), static_cast<float>(inY), this, this, inNoSnap || mUpdating);
    mCurrentPoint = pair.first;
    AddComponents({pair}, false);
    MarkCurveDirty();
    if (mUpdating)
        return;
    // A point inserted at or before a loop point moves that one up by one place: with the loop end
    // at 3, a new point at 2 makes the old point 3 number 4, and the end follows. During an update
    // the indices come from the parameters instead.
    const unsigned index = static_cast<unsigned>(pair.first->GetIndex());
    if (index <= mLoopEnd)
        SetLoopEnd(mLoopEnd + 1);
    if (index <= mLoopStart)
        SetLoopStart(mLoopStart + 1);
    if (!mBatch)
        OnFunctionChanged();
}

void FunctionEditor::DeletePoint(int inIndex)
{
    const int count = static_cast<int>(mModel.size());
    if (inIndex < 0 || inIndex >= count)
        return;
    // A curve without edge continuity needs its two outer points, as they fix where it starts and
    // ends.
    if (!mEdgeContinuity && (inIndex == 0 || inIndex == count - 1))
        return;
    DraggablePoint* point = mModel[At(inIndex)].mPoint.get();
    // The last remaining point is not simply removed: the editor goes back to its default curve,
    // so there is something left to edit.
    if (count == 1)
    {
        Forget(mSelectedPoints, point);
        Clear(true);
        return;
    }
    // The pointers to this point and its handle are dropped here because RemovePoint below
    // destroys them; a pointer left in a list would be followed at the next click.
    if (mCurrentPoint == point)
        mCurrentPoint = nullptr;
    Forget(mSelectedPoints, point);
    Forget(mSelectedSegments, static_cast<const BendableSegment*>(mModel[At(inIndex)].mSegment.get()));
    RemoveComponents(inIndex);
    mModel.RemovePoint(inIndex);
    const unsigned index = static_cast<unsigned>(inIndex);
    const unsigned e = mLoopEnd;
    // The end normally steps down when a point at or before it goes. The exception is a loop of
    // neighbours in mode 2 whose end point is deleted while another follows: with start 2, end 3
    // and six points, deleting 3 leaves the end at 3, so the next point takes over and the loop
    // does not collapse.
    if (e != 0 &&
        !(index > e || (mFunctionMode == 2 && index == e && index - 1 == mLoopStart && index < mModel.size())))
        SetLoopEnd(e - 1);
    if (e != 0 && mLoopEnd != 0 && index <= mLoopStart && mLoopStart > 0)
        SetLoopStart(mLoopStart - 1);
    // DrawAt deletes several points in one go and sets mBatch, so that the function is written
    // once at its end instead of after each point.
    if (!mBatch)
    {
        OnFunctionChanged();
        MarkCurveDirty();
    }
    MovePins();
}

void FunctionEditor::DeleteSelectedPoints()
{
    // Works on a copy, since DeletePoint takes points out of mSelectedPoints while the loop runs.
    // The index is looked up again each time because earlier deletions move the rest down.
    const std::vector<DraggablePoint*> selected = mSelectedPoints;
    for (DraggablePoint* point : selected)
    {
        const int index = IndexOf(*point);
        if (index >= 0)
            DeletePoint(index);
    }
    DeselectAll();
}

void FunctionEditor::DeselectAll()
{
    for (BendableSegment* segment : mSelectedSegments)
    {
        segment->mColour = mCurveColour;
        segment->mArrowsOnlyOnHover = true;
        segment->repaint();
    }
    for (DraggablePoint* point : mSelectedPoints)
        point->SetCircled(false);
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    RecolourPoints();
}

// Removes all points and, if asked, puts the default curve in their place: one point in the middle
// for a continuous curve, otherwise one at each end. A midi curve rises from 0 to 1.
void FunctionEditor::Clear(bool inAddDefaultPoints)
{
    // The selections point into the model, so they are emptied before ClearPoints destroys what
    // they point to.
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    for (int i = 0; i < static_cast<int>(mModel.size()); ++i)
        RemoveComponents(i);
    mModel.ClearPoints();
    mCurrentPoint = nullptr;
    if (inAddDefaultPoints)
    {
        float v = mResetValue;
        // A reset value of 0 means the middle when the bipolar parameter is on, because 0.5 is the
        // zero line there. Other reset values are kept as given.
        IBoundParameterController* bipolar = FindController(*this, EntryId(kBipolar));
        if (v == 0.0f && bipolar != nullptr && bipolar->GetNormalizedValue() > 0.5f)
            v = 0.5f;
        if (mMidiCurve)
            v = 0.0f;
        const float inner = static_cast<float>(getHeight()) - 2.0f * mMargin;
        // Level 1 lies at the top. With a height of 240 and a margin of 20, a level of 0.5 gives
        // 200 * 0.5 + 20 = 120, the middle of the editor.
        AddPointAt(mEdgeContinuity ? static_cast<int>(static_cast<float>(getWidth()) * 0.5f) : 0,
                   static_cast<int>(inner * (1.0f - v) + mMargin), false);
        if (!mEdgeContinuity)
        {
            const float w = mMidiCurve ? 1.0f : v;
            AddPointAt(getWidth(), static_cast<int>(inner * (1.0f - w) + mMargin), false);
        }
    }
    // Adding the default points may have moved the loop indices, so they go back to 0 after that.
    // During an update they are left to ReadLoopParameter.
    if (!mUpdating)
    {
        SetLoopEnd(0);
        SetLoopStart(0);
    }
    RecolourPoints();
    OnFunctionChanged();
    mModel.UpdateSegmentVisibility();
    MarkCurveDirty();
}

void FunctionEditor::DoubleCurve()
{
    // Doubling must fit the limit: with 32 allowed points up to 16 can be doubled, and with 17
    // nothing happens.
    if (mPointsLimit / 2 < mModel.size())
        return;
    AddComponents(mModel.Duplicate(this, this), true);
    OnFunctionChanged();
    MarkCurveDirty();
}

void FunctionEditor::ShiftFunction(int inDirection)
{
    if (mModel.empty())
        return;
    // A direction of -1 shifts one way and any other number the other way. The result is the
    // number of places by which the point indices have moved, applied to the loop points below.
    const int n = mModel.Shift(inDirection == -1);
    const int count = static_cast<int>(mModel.size());
    const bool wasUpdating = mUpdating;
    // Keeps SetLoopEnd from pushing the start, whose own new index follows in the next call.
    mUpdating = true;
    // The double remainder keeps the index within the points for negative shifts too: with five
    // points, index 0 and a shift of -1 it gives 4.
    SetLoopEnd(static_cast<unsigned>(((static_cast<int>(mLoopEnd) + count + n) % count + count) % count));
    // In loop mode SetLoopStart also orders a pair torn apart by the wrap. With five points, start
    // 3, end 4 and a shift of 1, the end becomes 0 and the start would be 4; it stores start 0 and
    // end 4.
    SetLoopStart(static_cast<unsigned>(((static_cast<int>(mLoopStart) + count + n) % count + count) % count));
    // Must be put back before OnFunctionChanged, which writes nothing during an update.
    mUpdating = wasUpdating;
    RecolourPoints();
    OnFunctionChanged();
    MarkCurveDirty();
    MovePins();
}

void FunctionEditor::MirrorVertical()
{
    for (FunctionPoint& point : mModel)
        point.SetNormalisedPosition(point.mX, 1.0f - point.mY);
    // The segments are placed in a second pass because each needs the new position of both its
    // points.
    for (int i = 0; i < static_cast<int>(mModel.size()); ++i)
        mModel.PlaceSegment(i);
    OnFunctionChanged();
    MarkCurveDirty();
    repaint();
}

// Draws one grid step of the horizontal grid at the mouse's level. A stroke also fills the steps
// skipped since the last event, as a fast mouse can pass several between two of them.
void FunctionEditor::DrawAt(const juce::MouseEvent& inEvent)
{
    // A grid of 0 steps or an editor with no inner area (margins as large as
    // it) would divide by zero below: the step index would convert a NaN to
    // an int (undefined behaviour) and the records would take NaN levels.
    if (mJustDeselected || mHorizontalGrid == 0)
        return;
    const float iw = InnerWidth();
    const float ih = InnerHeight();
    if (iw <= 0.0f || ih <= 0.0f)
        return;
    const float u = std::clamp((inEvent.position.x - mMargin) / iw, 0.0f, 1.0f);
    const int n = static_cast<int>(mHorizontalGrid);
    const int h = ItemOfNormalised(n, u);
    const float level = std::clamp(1.0f - (inEvent.position.y - mMargin) / ih, 0.0f, 1.0f);
    const int shape = mDrawMode - 1;
    const auto edge = [n](int inStep) { return static_cast<float>(inStep) / static_cast<float>(n); };
    // Still on the same step, or with no room for four more points, only the level of the existing
    // step is changed and no points are added.
    if ((mLastDrawnStepValid && mLastDrawnStep == h) || mPointsLimit < mModel.size() + 4)
    {
        mModel.SetStepLevel(edge(h), edge(h + 1), level, shape);
        OnFunctionChanged();
        MarkCurveDirty();
        return;
    }
    mBatch = true;
    // Continues after the last drawn step, from low to high whatever the direction. From step 2 to
    // 5 it fills 3 to 5, and from 5 back to 2 it fills 2 to 4. A new stroke fills just its own
    // step.
    const int first = mLastDrawnStepValid ? (mLastDrawnStep < h ? mLastDrawnStep + 1 : h) : h;
    const int last = mLastDrawnStepValid ? (mLastDrawnStep < h ? h : mLastDrawnStep - 1) : h;
    for (int r = first; r <= last; ++r)
    {
        // A wide stroke stops at the limit: more points than the stored block
        // holds would be lost when the function is written.
        if (mPointsLimit < mModel.size() + 4)
            break;
        const std::vector<FunctionPoints::Pair> made = mModel.FillStep(edge(r), edge(r + 1), level, shape, this, this);
        if (!made.empty())
            mCurrentPoint = made.back().first;
        AddComponents(made, true);
        // Each new point ahead of a loop point moves it by one, counted against
        // the index already moved: adding every new point of the step at once
        // whenever one of them is ahead would carry the loop point past the
        // points inserted after it, when it lies inside the step.
        for (const auto& pair : made)
        {
            const unsigned index = static_cast<unsigned>(pair.first->GetIndex());
            if (index <= mLoopEnd)
                SetLoopEnd(mLoopEnd + 1);
            if (index <= mLoopStart)
                SetLoopStart(mLoopStart + 1);
        }
        // Old points strictly between the step's edges are removed, while those on an edge stay.
        // Going from the back keeps the lower indices right while entries disappear.
        for (int i = static_cast<int>(mModel.size()) - 1; i >= 0; --i)
            if (mModel[At(i)].mX > edge(r) && mModel[At(i)].mX < edge(r + 1))
                DeletePoint(i);
        for (int i = 0; i < static_cast<int>(mModel.size()); ++i)
            mModel.PlaceSegment(i);
    }
    // The batch ends before the single write and redraw that stand for the whole stroke.
    mBatch = false;
    RecolourPoints();
    OnFunctionChanged();
    MarkCurveDirty();
    mLastDrawnStep = h;
    mLastDrawnStepValid = true;
}

// Finds where the feedback marker lies on the curve. Returns false and leaves outBounds alone when
// the segment index is 0, negative or beyond the points.
bool FunctionEditor::GetFeedbackPointBounds(bool inAdditional, juce::Rectangle<float>& outBounds) const
{
    // The index counts segments from 1: k runs from point k - 1 to point k. When k equals the
    // number of points the segment is the closing one, back to the first point, which is taken one
    // curve width further right.
    const int k = inAdditional ? mFeedbackNextAdditional : mFeedbackNext;
    const float phase = inAdditional ? mFeedbackPhaseAdditional : mFeedbackPhase;
    const int count = static_cast<int>(mModel.size());
    if (k <= 0 || k > count)
        return false;
    const FunctionPoint& from = mModel[At(k - 1)];
    const float x0 = from.mPixelX;
    const float y0 = from.mPixelY;
    const float x1 = k == count ? InnerWidth() + mModel.front().mPixelX : mModel[At(k)].mPixelX;
    const float y1 = k == count ? mModel.front().mPixelY : mModel[At(k)].mPixelY;
    float x = (x1 - x0) * phase + x0;
    float y;
    // The ends are answered directly, which also keeps a segment of no width away from the curve
    // formula.
    if (x0 == x1 || x == x1)
        y = y1;
    else if (x == x0)
        y = y0;
    else
        y = mModel.CurveValue(x0, y0, x1, y1, x, std::clamp(from.Bend(), -mMaxTension, mMaxTension));
    // A position on the closing segment can lie past the right margin and is brought back by one
    // curve width. With a width of 440 and a margin of 20, x = 430 becomes 30.
    if (x < mMargin)
        x += mWidth - 2.0f * mMargin;
    else if (x > std::ceil(mWidth - mMargin))
        x -= mWidth - 2.0f * mMargin;
    const float z = GetRenderScale() * static_cast<float>(mPointSize) * 0.5f;
    outBounds = {x - z / 2.0f, y - z / 2.0f, z, z};
    return true;
}

void FunctionEditor::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const float m = mMargin;
    const float dw = static_cast<float>(getWidth()) - 2.0f * m;
    const float dh = static_cast<float>(getHeight()) - 2.0f * m;
    // At least one division, since the count is divided by below and an unset grid is 0.
    const unsigned nx = std::max(1u, mHorizontalGrid);
    const unsigned ny = std::max(1u, mVerticalGrid);
    for (unsigned i = 0; i <= nx; ++i)
    {
        g.setColour(ScaleAlpha(mGridColour, GridLineFactor(nx, static_cast<std::uint8_t>(i))));
        g.drawRect(juce::Rectangle<float>(m + static_cast<float>(i) * dw / static_cast<float>(nx), m, 2.0f, dh), 1.0f);
    }
    // The top, bottom and centre lines take the colour of the last vertical line, which is still
    // set on the graphics context.
    g.drawRect(juce::Rectangle<float>(m, m, dw, 2.0f), 1.0f);
    g.drawRect(juce::Rectangle<float>(m, m + dh, dw, 2.0f), 1.0f);
    if (mBipolar)
        g.drawRect(juce::Rectangle<float>(m, m + dh / 2.0f, dw, 2.0f), 1.0f);
    g.setColour(ScaleAlpha(mGridColour, 0.35f));
    // Starts at 1 and stops before ny because the outer lines are already drawn above.
    for (unsigned j = 1; j < ny; ++j)
        g.drawRect(juce::Rectangle<float>(m, m + static_cast<float>(j) * dh / static_cast<float>(ny), dw, 2.0f), 1.0f);
}

void FunctionEditor::paintOverChildren(juce::Graphics& g)
{
    SmartComponent::paintOverChildren(g);
    const float m = mMargin;
    // The sustain line takes its place from the end pin. That pin is closed in this mode but still
    // moved by MoveEndPin, so the line follows the sustain point.
    if (mFunctionMode == 1)
    {
        const float t = mPinLineSize;
        const float x = static_cast<float>(mEndPin->getX()) + m - std::max(t / 2.0f, 1.0f);
        g.setColour(mPinColour);
        g.drawLine(x, m, x, static_cast<float>(getHeight()) - m, t);
    }
    else if (mFunctionMode == 2)
        DrawLoop(*mStartPin, *mEndPin, g, static_cast<int>(static_cast<float>(getHeight()) - 2.0f * m),
                 static_cast<int>((2.0f * m - static_cast<float>(mStartPin->getHeight())) / 2.0f));
}

// Collects what the drawing needs into one frame and swaps it in under the lock. The polyline is
// built before the lock is taken, so the drawing side waits for no more than the swap.
void FunctionEditor::PublishFrame(bool inRebuildCurve)
{
    GLFrame frame;
    frame.mWidth = mWidth;
    frame.mHeight = mHeight;
    frame.mScale = GetRenderScale();
    if (inRebuildCurve)
        mModel.BuildCurvePolyline(mWidth, mHeight, mMargin, mMaxTension, frame.mPoints);
    TracerUniforms& u = frame.mUniforms;
    const float s = frame.mScale;
    u.mLooped = mEdgeContinuity ? 1 : 0;
    u.mThickness = std::max(2.4f * s, 1.0f);
    u.mGlowSize = 6.0f * s;
    u.mBipolar = mBipolar ? 1 : 0;
    u.mColour = mCurveColour;
    u.mCurveFeedback = u.mFillFeedback = mFeedbackNext > 0 ? 1 : 0;
    // A negative width means a tenth of the editor, so 400 pixels give 40. A given width grows
    // with the render scale: 20 at scale 2 is also 40. The result is at least one pixel.
    u.mFeedbackWidth = std::max(1.0f, mFeedbackWidth < 0.0f ? mWidth * 0.1f : s * mFeedbackWidth);
    juce::Rectangle<float> bounds;
    if (GetFeedbackPointBounds(false, bounds))
    {
        u.mFeedbackX0 = std::floor(bounds.getCentreX());
        frame.mDots.push_back(bounds.getCentre());
    }
    if (mStereoFeedback && GetFeedbackPointBounds(true, bounds))
    {
        u.mFeedbackX1 = std::floor(bounds.getCentreX());
        frame.mDots.push_back(bounds.getCentre());
    }
    // The marker positions serve the tracer in every type, but dots are drawn for the "point" type
    // alone. The tracer gets type 0 in that case.
    if (mFeedbackType != 3)
        frame.mDots.clear();
    frame.mDotColour = mCurveColour;
    frame.mDotRadius = s * static_cast<float>(mFeedbackPointSize) * 0.5f;
    u.mFeedbackColour = mFeedbackColour;
    u.mFeedbackType = mFeedbackType == 3 ? 0 : mFeedbackType;
    u.mStereo = mStereoFeedback ? 1 : 0;
    u.mMarginBottom = s * static_cast<float>(mPointSize) * 0.43f;
    frame.mLasso = mLasso;
    const std::lock_guard<std::mutex> lock(mFrameLock);
    // The feedback moves with every block the engine plays: its frames only
    // change uniforms and keep the vertex list of the last edit.
    if (!inRebuildCurve)
        frame.mPoints = std::move(mFrame.mPoints);
    // The old vertex list was moved out rather than copied. That leaves the old frame without
    // points, which is harmless because it is replaced here under the same lock.
    mFrame = std::move(frame);
}

GLDraw::Polyline FunctionEditor::GetPublishedCurve()
{
    // Returns a copy, so the caller can read it after the lock is released.
    const std::lock_guard<std::mutex> lock(mFrameLock);
    return mFrame.mPoints;
}

void FunctionEditor::RenderOpenGLContent()
{
    RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    GLFrame frame;
    {
        // The frame is copied and then drawn without the lock, so an edit can publish the next one
        // during the drawing.
        const std::lock_guard<std::mutex> lock(mFrameLock);
        frame = mFrame;
    }
    if (frame.mPoints.empty() || frame.mWidth <= 0.0f)
        return;
    const float w = frame.mWidth;
    const float h = frame.mHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The origin is at the bottom here while component coordinates run from the top, which is why
    // the lasso and the dots below use h minus y.
    glOrtho(0, w, 0, h, -w, w);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    frame.mUniforms.mTime = mClock.Advance();
    DrawTracer(*context, frame.mPoints, std::ceil(frame.mUniforms.mGlowSize), {w, h}, frame.mUniforms);
    if (frame.mLasso.getWidth() > 0 && frame.mLasso.getHeight() > 0)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        glRectf(static_cast<float>(frame.mLasso.getX()), h - static_cast<float>(frame.mLasso.getY()),
                static_cast<float>(frame.mLasso.getRight()), h - static_cast<float>(frame.mLasso.getBottom()));
    }
    for (const juce::Point<float>& dot : frame.mDots)
        GLDraw::FillEllipse({dot.x, h - dot.y}, frame.mDotRadius, frame.mDotRadius, frame.mDotColour);
}

// -- Mouse and keyboard ------------------------------------------------------------------

void FunctionEditor::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    SmartComponent::mouseDown(inEvent);
    // With Ctrl held the press does nothing by itself; the lasso starts with the first drag. While
    // a menu is open presses are ignored.
    if (mBusy || inEvent.mods.isCtrlDown())
        return;
    if (inEvent.mods.isRightButtonDown())
    {
        ShowBackgroundMenu();
        return;
    }
    // The first press after a selection only clears it and adds no point. mJustDeselected lasts
    // until the button is released and keeps a drag in draw mode from drawing with that same
    // press.
    if (!mSelectedPoints.empty() || !mSelectedSegments.empty())
    {
        DeselectAll();
        mCurrentPoint = nullptr;
        mJustDeselected = true;
        return;
    }
    if (mDrawMode != 0)
    {
        DrawAt(inEvent);
        return;
    }
    AddPointAt(juce::roundToInt(inEvent.position.x), juce::roundToInt(inEvent.position.y), false);
    // At the points limit nothing was inserted, so there is no new point to hand the press to.
    if (mCurrentPoint == nullptr || mModel.mLastInserted == nullptr ||
        mModel.mLastInserted->mPoint.get() != mCurrentPoint)
        return;
    // The new point gets the press in its own coordinates, and mouseDrag and mouseUp pass on the
    // rest. The user can thus add a point and move it in one gesture.
    mCurrentPoint->mouseDown(inEvent.getEventRelativeTo(mCurrentPoint));
    const int index = IndexOf(*mCurrentPoint);
    mCurrentPoint->SetFillColour(RoleColour(index));
    if (mCircleAround)
        mCurrentPoint->SetCircled(true);
    mModel.MovePoint(*mCurrentPoint, inEvent.position.x, inEvent.position.y, false);
}

void FunctionEditor::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    SmartComponent::mouseDrag(inEvent);
    if (inEvent.mods.isRightButtonDown())
        return;
    if (!inEvent.mods.isCtrlDown())
    {
        if (mDrawMode != 0)
            DrawAt(inEvent);
        else if (mCurrentPoint != nullptr)
            mCurrentPoint->mouseDrag(inEvent.getEventRelativeTo(mCurrentPoint));
        return;
    }
    const juce::Point<int> down = inEvent.mouseDownPosition.roundToInt();
    const juce::Point<int> now(static_cast<int>(inEvent.position.x), static_cast<int>(inEvent.position.y));
    // The two corners may come in either order, so the lasso can be pulled in any direction.
    mLasso = juce::Rectangle<int>(down, now);
    // The selection is built anew with each movement, so points and handles that the lasso no
    // longer covers drop out.
    mSelectedPoints.clear();
    mSelectedSegments.clear();
    for (FunctionPoint& point : mModel)
    {
        const bool inside = mLasso.contains(point.mPoint->GetCentre());
        if (inside)
            mSelectedPoints.push_back(point.mPoint.get());
        point.mPoint->SetCircled(inside && mCircleAround);
        const juce::Rectangle<int> handle = point.mSegment->getBounds();
        // A handle counts by its centre, like a point. It is square, so half its width serves for
        // both directions.
        const bool segmentInside =
            mLasso.contains(handle.getX() + handle.getWidth() / 2, handle.getY() + handle.getWidth() / 2);
        if (segmentInside)
            mSelectedSegments.push_back(point.mSegment.get());
        point.mSegment->mArrowsOnlyOnHover = !segmentInside;
        point.mSegment->repaint();
    }
    MarkCurveDirty();
}

void FunctionEditor::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    SmartComponent::mouseUp(inEvent);
    mJustDeselected = false;
    if (mCurrentPoint != nullptr)
    {
        mCurrentPoint->mouseUp(inEvent.getEventRelativeTo(mCurrentPoint));
        // The circle stays on a selected point. On another it disappears unless the mouse is still
        // over it.
        if (!mCurrentPoint->isMouseOver())
            mCurrentPoint->SetCircled(Holds(mSelectedPoints, static_cast<const DraggablePoint*>(mCurrentPoint)));
        mCurrentPoint->SetFillColour(mUnselectedFillColour);
    }
    // Emptied before the frame is published, or the lasso would stay on screen after the button is
    // released.
    mLasso = {};
    // The next stroke then starts at its own step instead of filling the way from where this one
    // ended.
    mLastDrawnStepValid = false;
    MarkCurveDirty();
}

bool FunctionEditor::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    if ((code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey) && !mSelectedPoints.empty())
    {
        DeleteSelectedPoints();
        return true;
    }
    // Leaves the key unused, so that JUCE can offer it to the parent components.
    return false;
}

void FunctionEditor::PointPressed(DraggablePoint& inPoint, int, juce::Point<int>, const juce::MouseEvent& inEvent)
{
    const int index = IndexOf(inPoint);
    if (inEvent.mods.isRightButtonDown() && !mBusy)
    {
        // Nothing may touch inPoint after the menu, since its commands can delete the point.
        ShowPointMenu(index, inPoint);
        return;
    }
    inPoint.SetColour(RoleColour(index));
    inPoint.SetFilled(true);
    inPoint.SetFillColour(mSelectedFillColour);
    if (inEvent.mods.isCtrlDown())
    {
        // A Ctrl press toggles the point's place in the selection.
        if (Holds(mSelectedPoints, static_cast<const DraggablePoint*>(&inPoint)))
        {
            Forget(mSelectedPoints, static_cast<const DraggablePoint*>(&inPoint));
            inPoint.SetFillColour(mUnselectedFillColour);
            inPoint.SetCircled(false);
        }
        else
        {
            mSelectedPoints.push_back(&inPoint);
            inPoint.SetCircled(mCircleAround);
        }
    }
    else if (!Holds(mSelectedPoints, static_cast<const DraggablePoint*>(&inPoint)))
    {
        // A plain press on an unselected point gives up the old selection. On a selected point the
        // selection is kept, so the drag moves the whole group.
        DeselectAll();
        // DeselectAll has recoloured every point, so the fill set above has to be set again.
        inPoint.SetFillColour(mSelectedFillColour);
    }
    for (DraggablePoint* point : mSelectedPoints)
    {
        // The start position of each selected point is noted at the press, so that the group can
        // be moved together.
        point->mMouseDownCentre = point->GetCentre();
        point->SetFillColour(mSelectedFillColour);
    }
}

void FunctionEditor::PointDragged(DraggablePoint& inPoint, int, juce::Point<int> inCentre,
                                  const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isRightButtonDown() || mBusy)
        return;
    IBoundParameterController* snap = FindController(*this, EntryId(kSnapToGrid));
    // Shift reverses the snap setting while it is held: it turns snapping off when the parameter
    // is on and on when it is off. Without a snap parameter there is no snapping in a drag.
    mModel.mSnapEnabled = snap != nullptr && (inEvent.mods.isShiftDown() != (snap->GetNormalizedValue() >= 0.5f));
    mModel.MovePoint(inPoint, static_cast<float>(inCentre.x), static_cast<float>(inCentre.y),
                     inEvent.mods.isCtrlDown());
    if (!mPropagating)
    {
        // The dragged point passes the movement on to the rest of the selection, whose drags come
        // back into this method. The flag keeps them from passing it on in turn, which would not
        // end.
        mPropagating = true;
        for (DraggablePoint* other : mSelectedPoints)
            if (other != &inPoint)
                other->mouseDrag(inEvent.getEventRelativeTo(other));
        mPropagating = false;
    }
    const int index = IndexOf(inPoint);
    if (index >= 0 && (static_cast<unsigned>(index) == mLoopStart || static_cast<unsigned>(index) == mLoopEnd))
        MovePins();
    OnFunctionChanged();
    MarkCurveDirty();
}

void FunctionEditor::PointReleased(DraggablePoint& inPoint, int, juce::Point<int>, const juce::MouseEvent&)
{
    for (DraggablePoint* point : mSelectedPoints)
        point->SetFillColour(mUnselectedFillColour);
    inPoint.SetFillColour(mUnselectedFillColour);
    IBoundParameterController* snap = FindController(*this, EntryId(kSnapToGrid));
    // Goes back to the parameter's own setting, as Shift may have reversed it during the drag.
    mModel.mSnapEnabled = snap != nullptr && snap->GetNormalizedValue() >= 0.5f;
}

void FunctionEditor::PointDoubleClicked(DraggablePoint& inPoint, int, const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isRightButtonDown())
        return;
    // Read before the deletion, after which inPoint may no longer exist. Deleting an unselected
    // point clears the selection; deleting a selected one keeps the others.
    const bool selected = Holds(mSelectedPoints, static_cast<const DraggablePoint*>(&inPoint));
    DeletePoint(IndexOf(inPoint));
    if (!selected)
        DeselectAll();
}

void FunctionEditor::PointMouseEnter(DraggablePoint& inPoint, int, const juce::MouseEvent&)
{
    inPoint.SetCircled(mCircleAround);
}

void FunctionEditor::PointMouseExit(DraggablePoint& inPoint, int, const juce::MouseEvent&)
{
    // A selected point keeps its circle when the mouse leaves, as the circle marks the selection
    // too.
    if (!Holds(mSelectedPoints, static_cast<const DraggablePoint*>(&inPoint)))
        inPoint.SetCircled(false);
}

int FunctionEditor::GetPointY(int inPointIndex)
{
    if (mModel.empty())
        return 0;
    const int count = static_cast<int>(mModel.size());
    // The index goes round in a circle, for a curve whose last segment leads back to the first
    // point. With four points, -1 gives point 3 and 4 gives point 0.
    return static_cast<int>(mModel[At(((inPointIndex % count) + count) % count)].mPixelY);
}

void FunctionEditor::CurveChanged(int inSegment)
{
    if (inSegment < 0 || inSegment >= static_cast<int>(mModel.size()))
        return;
    FunctionPoint& point = mModel[At(inSegment)];
    // Maps a bend between -mCurveScale and mCurveScale to a stored value between 0 and 1. No bend
    // gives 0.5; with a scale of 100, a bend of 50 gives 150 * 0.005 = 0.75.
    point.mCurve = (point.mCurveScale + point.Bend()) * (0.5f / point.mCurveScale);
    point.mSegment->SetCurve(point.Bend());
}

void FunctionEditor::PlaceSegment(int inSegment)
{
    if (inSegment < 0 || inSegment >= static_cast<int>(mModel.size()))
        return;
    mModel.PlaceSegment(inSegment);
    if (!mBatch)
    {
        OnFunctionChanged();
        MarkCurveDirty();
    }
}

void FunctionEditor::SegmentPressed(BendableSegment& inSegment, int, juce::Point<int>, const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isCtrlDown())
    {
        if (Holds(mSelectedSegments, static_cast<const BendableSegment*>(&inSegment)))
        {
            Forget(mSelectedSegments, static_cast<const BendableSegment*>(&inSegment));
            inSegment.mArrowsOnlyOnHover = true;
        }
        else
        {
            mSelectedSegments.push_back(&inSegment);
            inSegment.mArrowsOnlyOnHover = false;
        }
        inSegment.repaint();
    }
    else if (!Holds(mSelectedSegments, static_cast<const BendableSegment*>(&inSegment)))
        DeselectAll();
    const float offset = static_cast<float>(juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y));
    // The selected handles all get the same offset, so a drag that moves them together starts from
    // one value.
    for (BendableSegment* segment : mSelectedSegments)
        segment->mLastDragOffset = offset;
}

void FunctionEditor::SegmentDragged(BendableSegment& inSegment, int inIndex, juce::Point<int>,
                                    const juce::MouseEvent& inEvent)
{
    inSegment.DragCurve(static_cast<float>(juce::roundToInt(inEvent.position.y - inEvent.mouseDownPosition.y)),
                        inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown());
    if (!mPropagating)
    {
        // The same guard as in PointDragged: the other selected handles come back into this method
        // and must not pass the drag on again.
        mPropagating = true;
        for (BendableSegment* other : mSelectedSegments)
            if (other != &inSegment)
                other->mouseDrag(inEvent.getEventRelativeTo(other));
        mPropagating = false;
    }
    // The stored curve value has to be updated first, because PlaceSegment writes the function
    // with it.
    CurveChanged(inIndex);
    PlaceSegment(inIndex);
    if (!IsSendCurveSuppressed())
        SendCurve(inIndex);
}

void FunctionEditor::PinPressed(int inPin)
{
    // The first pin pressed keeps the drag until it is released; the other is ignored meanwhile.
    if (mActivePin == -1)
        mActivePin = inPin;
}

void FunctionEditor::PinReleased(int inPin)
{
    if (mActivePin == inPin)
        mActivePin = -1;
}

void FunctionEditor::PinDragged(int inPin, juce::Point<int> inCorner)
{
    if (inPin != mActivePin || mModel.empty())
        return;
    const float x = static_cast<float>(inCorner.x);
    const unsigned count = static_cast<unsigned>(mModel.size());
    unsigned n = 0;
    // Looks for the point nearest to the pin. With points at 100 and 200 and the pin at 140 the
    // loop stops at 200, and as 40 is less than 60 the left one is taken. At equal distance the
    // right one wins, and past the last point the last one.
    while (n < count && mModel[n].mPixelX < x)
        ++n;
    if (n == count)
        n = count - 1;
    else if (n > 0 && x - mModel[n - 1].mPixelX < mModel[n].mPixelX - x)
        n -= 1;
    if (n == (inPin == 0 ? mLoopStart : mLoopEnd))
        return;
    // e is the smallest distance between start and end, and l keeps the end off the last point.
    // With six points and both options off, an end pin dragged to point 5 stops at min(6 - 1 - 1,
    // 5) = 4.
    const unsigned e = mSupportEmptyLoop ? 0 : 1;
    const unsigned l = mLoopOnLastPoint ? 0 : 1;
    if (inPin == 0)
        SetLoopStart(std::min(mLoopEnd - e, n));
    else
        SetLoopEnd(std::min(count - 1 - l, std::max(n, mLoopStart + e)));
}

void FunctionEditor::ShowBackgroundMenu()
{
    // Item numbers: 1-5 the editor's own, the copy targets from 6, "Save as..."
    // past any block count a copy component can have.
    constexpr int kFirstCopyItem = 6;
    constexpr int kSaveAsItem = 0x10000;
    MiniFileBrowser* browser = mFileBrowser.getComponent();
    CopyBlockComponent* copier = mCopyBlock.getComponent();
    juce::PopupMenu menu;
    // A selection is still there at this moment because mouseDown opens the menu before it would
    // clear the selection.
    if (!mSelectedPoints.empty())
        menu.addItem(5, "Delete selected points");
    else
    {
        menu.addItem(1, "Reset");
        menu.addItem(2, "Duplicate");
        menu.addItem(3, "Horizontal Flip");
        menu.addItem(4, "Vertical Flip");
        if (browser != nullptr)
            menu.addItem(kSaveAsItem, "Save as...");
        if (copier != nullptr)
        {
            juce::PopupMenu copyTo;
            copier->ShowCopyMenu(copyTo, kFirstCopyItem, "");
            menu.addSubMenu("Copy to", copyTo);
        }
    }
    // Events can still arrive while the menu is open. The flag makes the press and point drag
    // handlers ignore them, so the points do not change under the menu.
    mBusy = true;
    const int result = ChooseFrom(menu);
    mBusy = false;
    if (result == kSaveAsItem && browser != nullptr)
    {
        browser->SaveAs(".xml");
        return;
    }
    // With four blocks the copy items are 6 to 9. The range is checked so that another number is
    // not taken for a block.
    if (copier != nullptr && result >= kFirstCopyItem && result < kFirstCopyItem + copier->GetBlockCount())
    {
        copier->CopyBlock(result, kFirstCopyItem);
        return;
    }
    switch (result)
    {
        case 1:
            Clear(true);
            // Fired for the menu's Reset. The "Clear" slot and the deletion of the last point
            // reset the curve without it.
            if (mFunctionReset)
                (*mFunctionReset)();
            break;
        case 2:
            DoubleCurve();
            break;
        case 3:
            mModel.MirrorHorizontal();
            OnFunctionChanged();
            MarkCurveDirty();
            repaint();
            break;
        case 4:
            MirrorVertical();
            break;
        case 5:
            DeleteSelectedPoints();
            break;
        default:
            break;
    }
}

void FunctionEditor::ShowPointMenu(int inIndex, DraggablePoint& inPoint)
{
    juce::PopupMenu menu;
    const bool selected = Holds(mSelectedPoints, static_cast<const DraggablePoint*>(&inPoint));
    const bool endPoint = inIndex == 0 || inIndex == static_cast<int>(mModel.size()) - 1;
    if (selected)
        menu.addItem(2, "Delete selected points");
    else
    {
        if (!endPoint || mEdgeContinuity)
            menu.addItem(1, "Delete point");
        if (mFunctionMode == 1)
            menu.addItem(4, "Set sustain");
        // The loop items are offered only where they keep the order: a start at or before the end,
        // an end at or after the start.
        if (mFunctionMode == 2 && static_cast<unsigned>(inIndex) <= mLoopEnd)
            menu.addItem(3, "Set loop start");
        if (mFunctionMode == 2 && static_cast<unsigned>(inIndex) >= mLoopStart)
            menu.addItem(4, "Set loop end");
    }
    mBusy = true;
    const int result = ChooseFrom(menu);
    mBusy = false;
    if (result == 4)
        SetLoopEnd(static_cast<unsigned>(inIndex));
    else if (result == 3)
        SetLoopStart(static_cast<unsigned>(inIndex));
    else if (result == 1)
        DeletePoint(inIndex);
    else if (result == 2)
        DeleteSelectedPoints();
}

// -- Parameter-data function editor ---------------------------------------------------------

ParamDataFunctionEditor::ParamDataFunctionEditor(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                                 IViewControllerGenerator* inGenerator)
    : FunctionEditor(inNode, inName, ioShared, inGenerator)
{
    // A curve value of 0.5 is that of a segment without bend, see CurveChanged.
    for (FunctionRecord& record : mBlock.mRecords)
        record = {0.0f, 0.0f, 0.5f};
}

std::unique_ptr<SmartComponent> ParamDataFunctionEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inName)
{
    return std::make_unique<ParamDataFunctionEditor>(inNode, inName, ioBuilder.GetShared(), &ioBuilder);
}

void ParamDataFunctionEditor::UpdateAfterChildrenLoading()
{
    FunctionEditor::UpdateAfterChildrenLoading();
    // The block is where every edit is stored: without it (or with a parameter
    // that holds no data) the editor would take edits, store none with the
    // preset or the host's state, and show nothing wrong.
    const int id = EntryId(kFunctionData);
    if (id == -1)
        KYV_THROW("[FunctionEditor] Must declare parameter ", "function-data", " to store the function");
    const auto* data = dynamic_cast<IDataParameterController*>(FindController(*this, id));
    if (data == nullptr || !data->IsDataParameter())
        KYV_THROW("[FunctionEditor] Parameter ", "function-data", " must be a data parameter");
    // The stored block is loaded now rather than at the parameter's first
    // notification, which the plug-in sends queued after the editor opens:
    // an edit in between (a click, a menu's Reset) would store the editor's
    // empty points over the saved function and lose it.
    UpdateViewFromModel(id);
}

// The block is copied as it lies in memory, which is its little-endian
// layout on every target of this tree. A big-endian build would write
// blocks that no other build reads back (every saved function garbled): it
// is refused here rather than shipped.
static_assert(std::endian::native == std::endian::little, "the function data block is little-endian");

void ParamDataFunctionEditor::OnFunctionChanged()
{
    // Points being loaded come from the block, and writing it at that moment would replace it with
    // a half-built curve.
    if (mUpdating)
        return;
    // Writes no more than the parameter holds and no more than a block has. A parameter without
    // data gives a size of 0.
    const std::size_t size = std::min(GetParamDataSize(*this, EntryId(kFunctionData)), sizeof(Block));
    Block block;
    // Unused records are cleared, so that they carry neither leftovers of an earlier curve nor
    // random bytes into the stored data.
    for (FunctionRecord& record : block.mRecords)
        record = {0.0f, 0.0f, 0.0f};
    const std::size_t count = std::min<std::size_t>(mModel.size(), kMaxRecords);
    block.mCount = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i)
        block.mRecords[i] = {mModel[i].mX, mModel[i].mY, mModel[i].mCurve};
    mBlock = block;
    // No notification is sent, as the editor already shows this state and would otherwise build
    // all its points again.
    SetParamData(*this, EntryId(kFunctionData), &block, size, false);
}

void ParamDataFunctionEditor::UpdateViewFromModel(int inParamId)
{
    if (inParamId != EntryId(kFunctionData))
    {
        FunctionEditor::UpdateViewFromModel(inParamId);
        return;
    }
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    // Runs with mUpdating set, so the old points go without touching the stored block or the loop
    // parameters.
    Clear(false);
    DeselectAll();
    const std::vector<std::uint8_t> data = GetParamData(*this, inParamId);
    std::uint32_t count = 0;
    // A block shorter than the count fills part of it, but then held is 0 below and no record is
    // read.
    if (!data.empty())
        std::memcpy(&count, data.data(), std::min<std::size_t>(data.size(), 4));
    // A block announcing more records than it or the buffer holds is read only
    // as far as both go.
    const std::size_t held = data.size() >= 4 ? (data.size() - 4) / sizeof(FunctionRecord) : 0;
    // The smallest of the three limits wins: a block that announces 50 records but has room for 10
    // is read as 10.
    count = static_cast<std::uint32_t>(std::min<std::size_t>({count, held, static_cast<std::size_t>(kMaxRecords)}));
    mBlock.mCount = count;
    if (count > 0)
        std::memcpy(mBlock.mRecords, data.data() + 4, count * sizeof(FunctionRecord));
    for (std::size_t i = count; i < kMaxRecords; ++i)
        mBlock.mRecords[i] = {0.0f, 0.0f, 0.0f};
    if (count == 0)
    {
        // An empty block gets the default curve. mUpdating is lifted for the one call so that this
        // curve is stored, and set again for the steps that follow.
        Clear(true);
        mUpdating = false;
        OnFunctionChanged();
        mUpdating = true;
    }
    else
    {
        AddComponents(mModel.CreateFromData(mBlock.mRecords, static_cast<int>(count), this, this), false);
        RecolourPoints();
    }
    mModel.UpdateSegmentVisibility();
    // The loop points are read after the points exist, because a pin can be placed and a point
    // coloured only when its index is in the model.
    ReadLoopParameter(kSustainPoint);
    ReadLoopParameter(kLoopStartPoint);
    MarkCurveDirty();
    mUpdating = wasUpdating;
}

void RegisterFunctionEditorWidget()
{
    // The widget's own tag and the builder's factory name for it: a GUI file
    // written with either opens with the same editor, where the other name
    // would fail the whole editor's build as an unknown tag.
    for (const char* tag : {"functioneditor", "paramdata-functioneditor"})
        UIBuilder::RegisterWidgetCreator(
            tag, [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
                return ParamDataFunctionEditor::Create(ioBuilder, inNode, inTitle);
            });
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
