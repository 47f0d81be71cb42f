#include "widgets/JoystickPath.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "basictools/DiscreteValues.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using Envelopes::DraggablePoint;

namespace
{
// Only -1 leaves a role unbound: internal parameters carry bit 31 and read
// negative.
constexpr int kUnbound = -1;
// Titles that bind a role, tested in this order; the first four are the first
// point of a block whose other points follow with consecutive ids.
constexpr const char* kTitles[] = {"First Point X",
                                   "First Point Y",
                                   "First Point Rate Synced",
                                   "First Point Rate UnSynced",
                                   "Last Active Point Index",
                                   "Feedback Next Point",
                                   "Feedback Position In Segment",
                                   "Edited Point",
                                   "Edited X",
                                   "Edited Y",
                                   "Edited Rate Synced",
                                   "Edited Rate UnSynced"};
constexpr int kPointSizeFactor = 80;
constexpr float kFeedbackMarkerFactor = 25.0f;
constexpr float kLineFactor = 4.0f;
constexpr float kSnapDistance = 0.05f;
const juce::Colour kPointColour{0xFFD3D3D3u};
} // namespace

std::vector<int> JoystickPath::BuildLayout(unsigned inPoints, const std::vector<int>& inIds,
                                           const std::vector<std::string>& inTitles)
{
    std::vector<int> layout(kBlockCount * inPoints + kSingleCount, -1);
    for (std::size_t p = 0; p < inIds.size() && p < inTitles.size(); ++p)
    {
        for (std::size_t role = 0; role < std::size(kTitles); ++role)
        {
            if (inTitles[p].find(kTitles[role]) == std::string::npos)
                continue;
            if (role < kBlockCount)
            {
                // A block listed as unbound stays unbound: numbered from -1,
                // its points 1 and on would take ids 0, 1, 2..., and the
                // rate writes of a reset or a random path would land on
                // unrelated parameters of the preset.
                if (inIds[p] != kUnbound)
                    for (unsigned i = 0; i < inPoints; ++i)
                        layout[role * inPoints + i] = inIds[p] + static_cast<int>(i);
            }
            else
                layout[kBlockCount * inPoints + (role - kBlockCount)] = inIds[p];
            break;
        }
    }
    for (unsigned i = 0; i < inPoints; ++i)
        if (layout[kX * inPoints + i] == kUnbound || layout[kY * inPoints + i] == kUnbound)
            throw std::logic_error("JoystickPath mandatory X or Y param missing");
    if (layout[kBlockCount * inPoints + kFeedbackNext] == kUnbound ||
        layout[kBlockCount * inPoints + kFeedbackPosition] == kUnbound)
        throw std::logic_error("JoystickPath mandatory feedback param missing");
    return layout;
}

JoystickPath::JoystickPath(const std::string& inName, unsigned inPoints, IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inLayout)
    : SmartComponent(inName), IViewControlled(inGenerator, inLayout, this), mPointCount(inPoints), mLayout(inLayout)
{
    mLayout.resize(kBlockCount * mPointCount + kSingleCount, -1);
    for (unsigned i = 0; i < mPointCount; ++i)
    {
        auto point = std::make_unique<DraggablePoint>(std::to_string(i), this, static_cast<int>(i),
                                                      juce::Point<float>{0.0f, 0.0f});
        point->setVisible(false);
        point->setInterceptsMouseClicks(true, true);
        point->setSize(kPointSizeFactor, kPointSizeFactor);
        point->SetColour(kPointColour);
        addChildComponent(point.get());
        mPoints.push_back(std::move(point));
    }
    RegisterSlot<void()>("ResetPath", [this] { ResetPath(); });
    RegisterSlot<void()>("GenerateRandomPath", [this] { GenerateRandomPath(); });
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

JoystickPath::~JoystickPath()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
}

std::unique_ptr<SmartComponent> JoystickPath::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const Envelopes::AttributeReader read(inNode, shared);
    const int count = std::atoi(read.Text("nb-points", "0").c_str());
    // Read as unsigned, a negative count would be some four billion points:
    // building them would run out of memory (the host ends). None is built.
    const unsigned points = static_cast<unsigned>(std::max(count, 0));
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const std::vector<int> layout = BuildLayout(points, record.mParamIds, record.mTitles);
    auto path = std::make_unique<JoystickPath>(inName, points, &ioBuilder, layout);
    // Read after the points are made: they keep the default style, the ring
    // marks the edited point alone, and only the "pt-img-index" point takes
    // the file's point image.
    DraggablePoint::GetDraggablePointAttribute(*path, read);
    // A negative count taken as unsigned would be some four billion: the
    // path would have to keep that many points active, and showing points
    // 0 ... minimum - 1 would index far past the points (a crash).
    path->mMinimumPoints = static_cast<unsigned>(std::max(std::atoi(read.Text("min-points", "1").c_str()), 0));
    if (read.Has("pt-img-index"))
    {
        const int index = read.Int("pt-img-index", -1);
        // An index outside the path names no point.
        if (index >= 0 && static_cast<unsigned>(index) < points)
        {
            DraggablePoint& point = *path->mPoints[static_cast<std::size_t>(index)];
            point.SetShowImage(true);
            point.LoadNamedImage("bg-image", path->mPointStyle.mImageName);
        }
    }
    path->mSegmentColour = read.Colour("segment-color", path->mSegmentColour);
    return path;
}

// -- Parameters -----------------------------------------------------------------------------------

float JoystickPath::ValueOf(int inParamId)
{
    IBoundParameterController* controller = Envelopes::FindController(*this, inParamId);
    return controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
}

int JoystickPath::DiscreteOf(int inParamId)
{
    IBoundParameterController* controller = Envelopes::FindController(*this, inParamId);
    return controller != nullptr ? controller->GetDiscreteIndex() : 0;
}

void JoystickPath::Write(int inParamId, float inValue, bool inNotify)
{
    if (IBoundParameterController* controller = Envelopes::FindController(*this, inParamId))
        controller->SetNormalizedValue(inValue, inNotify);
}

float JoystickPath::IndexValue(unsigned inIndex) const
{
    return NormalisedOfItem(inIndex, mPointCount);
}

juce::Point<float> JoystickPath::ConstrainPosition(juce::Point<float> inPosition) const
{
    return {std::clamp(inPosition.x, 0.0f, 1.0f), std::clamp(inPosition.y, 0.0f, 1.0f)};
}

int JoystickPath::GetPointSize() const
{
    return static_cast<int>(mPointScale * static_cast<float>(kPointSizeFactor));
}

void JoystickPath::PlacePoint(unsigned inIndex, float inX, float inY)
{
    const float s = static_cast<float>(GetPointSize());
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    mPoints[inIndex]->SetCentrePosition(static_cast<float>(static_cast<int>((w - s) * inX + s / 2.0f)),
                                        static_cast<float>(static_cast<int>((h - s) * inY + s / 2.0f)));
}

std::optional<juce::Point<float>> JoystickPath::NormalisedAt(juce::Point<float> inCentre) const
{
    const float s = static_cast<float>(GetPointSize());
    const float w = static_cast<float>(getWidth()) - s;
    const float h = static_cast<float>(getHeight()) - s;
    // An editor exactly one point wide or high leaves the point no room:
    // dividing by that zero would write NaN into its X or Y parameter, and
    // the preset would keep it.
    if (w == 0.0f || h == 0.0f)
        return std::nullopt;
    return juce::Point<float>{(inCentre.x - s / 2.0f) / w, (inCentre.y - s / 2.0f) / h};
}

void JoystickPath::PlaceFromModel(unsigned inIndex)
{
    const juce::Point<float> p =
        ConstrainPosition({ValueOf(BlockId(kX, inIndex)), 1.0f - ValueOf(BlockId(kY, inIndex))});
    PlacePoint(inIndex, p.x, p.y);
}

void JoystickPath::ShowActivePoints()
{
    for (unsigned i = 0; i < mPointCount; ++i)
        mPoints[i]->setVisible(i <= mLastActive);
}

void JoystickPath::UpdateViewFromModel(int inParamId)
{
    const auto found = std::find(mLayout.begin(), mLayout.end(), inParamId);
    if (inParamId == kUnbound || found == mLayout.end())
    {
        RepaintWithEffects();
        return;
    }
    const unsigned position = static_cast<unsigned>(found - mLayout.begin());
    const unsigned singles = kBlockCount * mPointCount;
    if (position < singles)
    {
        const auto block = static_cast<Block>(position / mPointCount);
        const unsigned point = position % mPointCount;
        const float value = ValueOf(inParamId);
        const bool edited = point == mEditedPoint;
        if (block == kX || block == kY)
        {
            PlaceFromModel(point);
            if (edited)
                Write(SingleId(block == kX ? kEditedX : kEditedY), value, false);
        }
        else if (edited)
            Write(SingleId(block == kRateSynced ? kEditedRateSynced : kEditedRateUnsynced), value, false);
        RepaintWithEffects();
        return;
    }
    switch (static_cast<Single>(position - singles))
    {
        case kLastActive:
        {
            const int minimum = static_cast<int>(mMinimumPoints) - 1;
            const int index = std::max(minimum, DiscreteOf(inParamId));
            // Kept within the path: a parameter with more steps than points
            // would otherwise show and join points that do not exist.
            mLastActive = static_cast<unsigned>(std::clamp(index, 0, static_cast<int>(std::max(mPointCount, 1u)) - 1));
            ShowActivePoints();
            if (SingleId(kEditedPoint) != kUnbound)
            {
                if (mLastActive == 0)
                    Write(SingleId(kEditedPoint), 0.0f, true);
                else if (mEditedPoint == 0)
                    Write(SingleId(kEditedPoint), IndexValue(1), true);
            }
            break;
        }
        case kEditedPoint:
        {
            const int k = DiscreteOf(inParamId);
            if (mLastActive > 0 && k > static_cast<int>(mLastActive))
            {
                Write(inParamId, IndexValue(mLastActive), true);
                return;
            }
            if (mLastActive == 0 && k != 0)
            {
                Write(inParamId, 0.0f, true);
                return;
            }
            const unsigned index = static_cast<unsigned>(std::max(k, 0));
            // An index past the points (a parameter with more steps than the
            // path has points) names no point to circle.
            if (index != mEditedPoint && index < mPointCount)
            {
                mPoints[mEditedPoint]->SetCircled(false);
                mPoints[index]->SetCircled(true);
                mEditedPoint = index;
                for (int b = 0; b < kBlockCount; ++b)
                    Write(SingleId(static_cast<Single>(kEditedX + b)), ValueOf(BlockId(static_cast<Block>(b), index)),
                          false);
            }
            break;
        }
        case kEditedX:
        case kEditedY:
        case kEditedRateSynced:
        case kEditedRateUnsynced:
            if (mEditedPoint < mPointCount)
                Write(BlockId(static_cast<Block>(position - singles - kEditedX), mEditedPoint), ValueOf(inParamId),
                      true);
            break;
        case kFeedbackNext:
            mFeedbackNext = DiscreteOf(inParamId);
            break;
        case kFeedbackPosition:
            mFeedbackPosition = ValueOf(inParamId);
            break;
        default:
            break;
    }
    RepaintWithEffects();
}

void JoystickPath::RepaintWithEffects()
{
    // A shadow or glow reaches past the bounds: repainting only the bounds
    // would leave its old pixels around a moved segment or marker.
    repaint(GetBoundsWithEffects() - getPosition());
}

// -- Mouse ----------------------------------------------------------------------------------------

void JoystickPath::mouseDown(const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isRightButtonDown() && mLastActive + 1 > mMinimumPoints)
    {
        RemoveLastPoint();
        return;
    }
    if (mPointCount == 0 || mLastActive >= mPointCount - 1 || !inEvent.mods.isLeftButtonDown())
        return;
    const juce::Point<float> at = NormalisedAt(inEvent.position).value_or(juce::Point<float>{0.5f, 0.5f});
    mLastActive += 1;
    const unsigned added = mLastActive;
    const float v = IndexValue(added);
    Write(SingleId(kEditedPoint), v, true);
    Write(SingleId(kLastActive), v, true);
    const juce::Point<float> p = ConstrainPosition({at.x, 1.0f - at.y});
    Write(BlockId(kX, added), p.x, true);
    Write(BlockId(kY, added), p.y, true);
}

void JoystickPath::RemoveLastPoint()
{
    // With "min-points" at 0 the last point can be asked to go: the index
    // would wrap and write Last Active and Edited Point far outside 0..1.
    if (mLastActive == 0)
        return;
    mLastActive -= 1;
    const float v = IndexValue(mLastActive);
    Write(SingleId(kLastActive), v, true);
    Write(SingleId(kEditedPoint), v, true);
}

void JoystickPath::PointPressed(DraggablePoint&, int inIndex, juce::Point<int>, const juce::MouseEvent& inEvent)
{
    if (inEvent.mods.isRightButtonDown() && mLastActive + 1 > mMinimumPoints)
    {
        RemoveLastPoint();
        return;
    }
    // An editor without "Edited Point" has nowhere to put the choice.
    if (inEvent.mods.isLeftButtonDown() && inIndex >= 0)
        Write(SingleId(kEditedPoint), IndexValue(static_cast<unsigned>(inIndex)), true);
}

void JoystickPath::PointDoubleClicked(DraggablePoint&, int inIndex, const juce::MouseEvent&)
{
    if (inIndex != 0 || mPointCount == 0)
        return;
    Write(BlockId(kX, 0), 0.5f, true);
    Write(BlockId(kY, 0), 0.5f, true);
}

void JoystickPath::PointDragged(DraggablePoint&, int inIndex, juce::Point<int> inCentre,
                                const juce::MouseEvent& inEvent)
{
    if (inIndex < 0 || static_cast<unsigned>(inIndex) >= mPointCount)
        return;
    const unsigned index = static_cast<unsigned>(inIndex);
    const std::optional<juce::Point<float>> at = NormalisedAt(inCentre.toFloat());
    if (!at)
        return;
    const float x = at->x;
    const float y = at->y;
    const float x0 = ValueOf(BlockId(kX, 0));
    const float y0 = ValueOf(BlockId(kY, 0));
    if (!inEvent.mods.isShiftDown() && index != 0 && std::abs(x0 - x) < kSnapDistance &&
        std::abs(y0 - (1.0f - y)) < kSnapDistance)
    {
        Write(BlockId(kX, index), x0, true);
        Write(BlockId(kY, index), y0, true);
        return;
    }
    const juce::Point<float> p = ConstrainPosition({x, 1.0f - y});
    Write(BlockId(kX, index), p.x, true);
    Write(BlockId(kY, index), p.y, true);
}

// -- Slots ----------------------------------------------------------------------------------------

void JoystickPath::ResetPath()
{
    // With "min-points" 0 the index (minimum - 1) wraps round in the unsigned
    // count to some four billion: Last Active would be written far outside
    // 0..1, which a controller that takes its value as given stores. The one
    // point a path always keeps, 0, is written instead.
    Write(SingleId(kLastActive), mMinimumPoints > 0 ? IndexValue(mMinimumPoints - 1) : 0.0f, true);
    for (const Block block : {kRateUnsynced, kRateSynced})
    {
        if (mPointCount == 0 || BlockId(block, 0) == kUnbound)
            continue;
        IBoundParameterController* first = Envelopes::FindController(*this, BlockId(block, 0));
        const float value = first != nullptr ? first->GetDefaultNormalizedValue() : 0.0f;
        for (unsigned i = 0; i < mPointCount; ++i)
            Write(BlockId(block, i), value, false);
    }
}

void JoystickPath::GenerateRandomPath()
{
    // A path needs a second point to go anywhere: with fewer there is no
    // count to draw and the index scale would divide by zero.
    if (mPointCount < 2)
        return;
    const unsigned m = static_cast<unsigned>(std::rand()) % (mPointCount - 1) + 1;
    Write(SingleId(kLastActive), IndexValue(m), true);
    // Scaled by the generator's own range: where it reaches far beyond 32767
    // a fixed 32767 divisor put nearly every point in the top right corner
    // with the highest rate.
    const auto unit = [] { return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); };
    for (unsigned i = 1; i <= m; ++i)
    {
        Write(BlockId(kX, i), unit(), true);
        Write(BlockId(kY, i), unit(), true);
        const float rate = unit();
        Write(BlockId(kRateSynced, i), rate, true);
        Write(BlockId(kRateUnsynced, i), rate, true);
    }
}

// -- Layout and painting --------------------------------------------------------------------------

void JoystickPath::LayoutChildren()
{
    mPointScale = GetRenderScale();
    const int s = GetPointSize();
    for (unsigned i = 0; i < mPointCount; ++i)
    {
        mPoints[i]->setSize(s, s);
        PlaceFromModel(i);
    }
    repaint();
}

juce::Point<float> JoystickPath::PointCentre(unsigned inIndex) const
{
    const DraggablePoint& point = *mPoints[inIndex];
    return {static_cast<float>(point.getX() + point.getWidth() / 2),
            static_cast<float>(point.getY() + point.getHeight() / 2)};
}

std::optional<juce::Point<float>> JoystickPath::FeedbackMarkerCentre() const
{
    if (mFeedbackNext <= 0 || (mFeedbackNext == 1 && mFeedbackPosition == 0.0f))
        return std::nullopt;
    // A next point beyond the path has no segment to sit on.
    if (static_cast<unsigned>(mFeedbackNext) >= mPointCount)
        return std::nullopt;
    const juce::Point<float> a = PointCentre(static_cast<unsigned>(mFeedbackNext - 1));
    const juce::Point<float> b = PointCentre(static_cast<unsigned>(mFeedbackNext));
    const float t = mFeedbackPosition;
    return a * (1.0f - t) + b * t;
}

void JoystickPath::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const float scale = GetRenderScale();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float thickness = kLineFactor * scale;
    ioGraphics.setColour(kPointColour.withAlpha(static_cast<juce::uint8>(89)));
    ioGraphics.drawLine(w / 2.0f, 0.0f, w / 2.0f, h, thickness);
    ioGraphics.drawLine(0.0f, h / 2.0f, w, h / 2.0f, thickness);
    ioGraphics.setColour(mSegmentColour);
    for (unsigned i = 0; i < mLastActive && i + 1 < mPointCount; ++i)
        ioGraphics.drawLine(juce::Line<float>(PointCentre(i), PointCentre(i + 1)), thickness);
    if (const auto marker = FeedbackMarkerCentre())
    {
        const float d = kFeedbackMarkerFactor * scale;
        ioGraphics.fillEllipse(marker->x - d / 2.0f, marker->y - d / 2.0f, d, d);
    }
}

void RegisterJoystickPathWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "joystick-path", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return JoystickPath::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
