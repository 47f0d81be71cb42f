/*
 * Turns ten parameters into five points of a unit square, shown tilted as a diamond, and lets the
 * mouse drag them. ModelToPixel and PixelToModel carry points between the square and the widget,
 * so selection and dragging work in the parameters' own 0 to 1 units. A press picks a point and
 * opens its edit, each drag writes the parameters and reads the point back, and the release closes
 * the edit. Slots registered in the constructor set the highlight flags that PaintContent
 * consults.
 */
#include "widgets/envelopes/EnvelopeMixer.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Exception.h"
#include "widgets/Slider.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;

namespace
{
constexpr float kWindowMin = -0.08f;
constexpr float kWindowSpan = 1.16f;
// Radians, close to 45 degrees.
constexpr double kAngle = 0.785379;
constexpr const char* kCoordinates[] = {"X0", "Y0", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"};

std::string ImageKey(int inIndex)
{
    return "img-path" + std::to_string(inIndex);
}

// The point turned by the angle about the centre of the unit square, scaled.
juce::Point<float> Turn(juce::Point<float> inPoint, double inAngle, double inScale)
{
    const double x = inPoint.x - 0.5;
    const double y = inPoint.y - 0.5;
    return {static_cast<float>(0.5 + inScale * (std::cos(inAngle) * x - std::sin(inAngle) * y)),
            static_cast<float>(0.5 + inScale * (std::sin(inAngle) * x + std::cos(inAngle) * y))};
}
} // namespace

EnvelopeMixerAttributes EnvelopeMixer::GetEnvelopeMixerAttribute(const XmlNode& inNode, SShared& ioShared,
                                                                 const std::string& inName)
{
    const AttributeReader read(inNode, ioShared);
    EnvelopeMixerAttributes a;
    if (read.Has("img-path"))
    {
        const std::string prefix = read.Text("img-path", "");
        // Names come in pairs, Off at even indexes and On at odd ones: prefix p gives p0Off.png,
        // p0On.png, p1Off.png and so on. Without img-path the list stays empty and only the lines
        // are drawn.
        for (int k = 0; k < 5; ++k)
        {
            a.mImages.push_back(prefix + std::to_string(k) + "Off.png");
            a.mImages.push_back(prefix + std::to_string(k) + "On.png");
        }
    }
    PrecisionDrag drag;
    drag.Read(read, "envelopemixer " + inName);
    a.mPrecision = drag.mPrecision;
    a.mFineTunePrecision = drag.mFineTunePrecision;
    a.mComputeWeights = read.StrictBool("compute-coeff", false);
    a.mLineColour = read.Colour("line-color", a.mLineColour);
    a.mHighlightColour = read.Colour("hl-line-color", a.mHighlightColour);
    return a;
}

std::unique_ptr<SmartComponent> EnvelopeMixer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const EnvelopeMixerAttributes attributes = GetEnvelopeMixerAttribute(inNode, shared, inName);
    auto mixer = std::make_unique<EnvelopeMixer>(inName, attributes, &ioBuilder, BoundIds(record));
    // Images are stored under the keys img-path0 to img-path9 in list order, the keys PaintContent
    // builds again. A missing one throws, and the unique_ptr then destroys the mixer.
    for (std::size_t i = 0; i < attributes.mImages.size(); ++i)
        if (!mixer->LoadNamedImage(ImageKey(static_cast<int>(i)), attributes.mImages[i]))
            KYV_THROW("Can't find image ", attributes.mImages[i], " for envelopemixer ", inName);
    ApplyParamDisplayOptions(mixer.get(), *mixer, ioBuilder.GetShared().mParamTooltipManager, record);
    return mixer;
}

EnvelopeMixer::EnvelopeMixer(const std::string& inName, const EnvelopeMixerAttributes& inAttributes,
                             IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds),
      mAttributes(inAttributes)
{
    mDrag.mPrecision = mAttributes.mPrecision;
    mDrag.mFineTunePrecision = mAttributes.mFineTunePrecision;
    mDrag.mInUse = mDrag.mPrecision;
    SetClickOnMouseDown(true);
    // ReadPoint asks for these controllers without testing the id, so all ten must be bound before
    // the first UpdateViewFromModel below.
    for (std::size_t i = 0; i < 10; ++i)
        if (i >= mParamIds.size() || mParamIds[i] == -1)
            KYV_THROW("EnvelopeMixer::Create : unable to find parameter attached to ", kCoordinates[i]);
    // The weights go to positions 10 to 13.
    if (mAttributes.mComputeWeights &&
        (mParamIds.size() < 14 ||
         std::any_of(mParamIds.begin() + 10, mParamIds.begin() + 14, [](int inId) { return inId == -1; })))
        KYV_THROW("envelopemixer ", inName, ": compute-coeff needs 14 parameters, ", mParamIds.size(), " given");
    // Segment 2 gets the slots segment-2-hl and segment-2-no-hl. Each lambda copies its own flag
    // index but captures this, so it mustn't run after the mixer is destroyed.
    for (int segment = 1; segment <= 4; ++segment)
    {
        const auto flag = static_cast<std::size_t>(segment - 1);
        RegisterSlot<void()>("segment-" + std::to_string(segment) + "-hl", [this, flag] {
            mHighlights[flag] = true;
            repaint();
        });
        RegisterSlot<void()>("segment-" + std::to_string(segment) + "-no-hl", [this, flag] {
            mHighlights[flag] = false;
            repaint();
        });
    }
    UpdateViewFromModel(-1);
}

// Records the size of image 0 as a share of the widget's size, which PaintContent multiplies by
// the current size: 20 pixels in a width of 400 give 0.05, drawn as 40 at a width of 800. Without
// image 0 the ratios stay 0.
void EnvelopeMixer::UpdateAfterChildrenLoading()
{
    int width = 0;
    int height = 0;
    mImageRatios = {};
    if (GetNamedImageSize(ImageKey(0), width, height) && getWidth() > 0 && getHeight() > 0)
        mImageRatios = {static_cast<float>(width) / static_cast<float>(getWidth()),
                        static_cast<float>(height) / static_cast<float>(getHeight())};
}

void EnvelopeMixer::ReadPoint(int inPoint)
{
    // Point n keeps X at position 2(n - 1) and Y right after it: point 3 uses 4 and 5.
    const auto k = static_cast<std::size_t>(inPoint - 1);
    mPoints[k] = {GetParameterController(mParamIds[2 * k]).GetNormalizedValue(),
                  GetParameterController(mParamIds[2 * k + 1]).GetNormalizedValue()};
}

void EnvelopeMixer::UpdateViewFromModel(int /*inParamId*/)
{
    for (int point = 1; point <= 5; ++point)
        ReadPoint(point);
    // The glow and the point images reach past the widget's own bounds.
    repaint(GetBoundsWithEffects().translated(-getX(), -getY()));
}

// Turning by -45 degrees puts (0, 0) at the left corner, (1, 0) at the top, (1, 1) at the right
// and (0, 1) at the bottom; the scale of 0.7071 shrinks the diagonal from 1.4142 to 1. In a widget
// of 117 by 117, (0, 0) lands on pixel (8, 58).
juce::Point<int> EnvelopeMixer::ModelToPixel(juce::Point<float> inModel) const
{
    const juce::Point<float> turned = Turn(inModel, -kAngle, 0.70710677);
    return {static_cast<int>((turned.x - kWindowMin) / kWindowSpan * static_cast<float>(getWidth() - 1) + 0.5f),
            static_cast<int>((turned.y - kWindowMin) / kWindowSpan * static_cast<float>(getHeight() - 1) + 0.5f)};
}

// The turn and scale undo those of ModelToPixel. A press outside the diamond can give values
// outside 0 to 1; Moved clamps the result before it reaches WritePoint. The max keeps an unsized
// widget from dividing by 0.
juce::Point<float> EnvelopeMixer::PixelToModel(juce::Point<int> inAt) const
{
    const juce::Point<float> window(
        static_cast<float>(inAt.x) / static_cast<float>(std::max(getWidth(), 1)) * kWindowSpan + kWindowMin,
        static_cast<float>(inAt.y) / static_cast<float>(std::max(getHeight(), 1)) * kWindowSpan + kWindowMin);
    return Turn(window, kAngle, 1.4142135);
}

int EnvelopeMixer::GetHighlightedSegment() const
{
    // The lowest flag wins: with 2 and 3 both set the answer is 2.
    for (std::size_t i = 0; i < mHighlights.size(); ++i)
        if (mHighlights[i])
            return static_cast<int>(i) + 1;
    return 0;
}

// Needs a selected point; with -1 the index would fall outside mParamIds, so callers test
// mSelected first.
void EnvelopeMixer::FrameEdit(bool inBegin)
{
    const auto k = static_cast<std::size_t>(mSelected - 1);
    FrameParamEdit(*this, mParamIds[2 * k], inBegin);
    FrameParamEdit(*this, mParamIds[2 * k + 1], inBegin);
}

void EnvelopeMixer::WritePoint(int inPoint, float inX, float inY)
{
    const auto k = static_cast<std::size_t>(inPoint - 1);
    SetParamNormalizedValue(mParamIds[2 * k], inX, false);
    SetParamNormalizedValue(mParamIds[2 * k + 1], inY, false);
    if (!mAttributes.mComputeWeights)
        return;
    // The weights belong to corners (0, 0), (1, 0), (1, 1) and (0, 1) and add up to 1. X 0.25 and
    // Y 0.5 give 0.375, 0.125, 0.125 and 0.375. The five points share these four parameters, so
    // the last one dragged sets them.
    const float weights[] = {(1.0f - inX) * (1.0f - inY), inX * (1.0f - inY), inX * inY, (1.0f - inX) * inY};
    for (std::size_t i = 0; i < 4; ++i)
        SetParamNormalizedValue(mParamIds[10 + i], weights[i], false);
}

void EnvelopeMixer::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    const juce::Point<float> at = PixelToModel(inEvent.getPosition());
    const int nearest = PrecisionDrag::Nearest({mPoints.begin(), mPoints.end()}, at, kHitLimit);
    mSelected = nearest == -1 ? -1 : nearest + 1;
    if (mSelected != -1)
    {
        FrameEdit(true);
        mStart = GetPoint(mSelected);
        mDrag.Start(at, inEvent);
        repaint();
    }
    SmartComponent::mouseDown(inEvent);
}

void EnvelopeMixer::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    if (mSelected != -1 && mDrag.mPress)
    {
        const juce::Point<float> now = PixelToModel(inEvent.getPosition());
        // Because of the tilt, a move straight right by 0.1 window units changes X and Y by 0.1
        // each at a divisor of -1. Each axis is clamped alone, so a point pushed past an edge
        // slides along it.
        WritePoint(mSelected, mDrag.Moved(mStart.x, now.x, mDrag.mPress->x),
                   mDrag.Moved(mStart.y, now.y, mDrag.mPress->y));
        ReadPoint(mSelected);
        repaint();
    }
    SmartComponent::mouseDrag(inEvent);
}

void EnvelopeMixer::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    mDrag.mPress.reset();
    if (mSelected != -1)
        FrameEdit(false);
    mSelected = -1;
    repaint();
    SmartComponent::mouseUp(inEvent);
}

void EnvelopeMixer::PaintContent(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const int highlighted = GetHighlightedSegment();
    for (int segment = 1; segment <= 4; ++segment)
    {
        const juce::Point<float> from = ModelToPixel(GetPoint(segment)).toFloat();
        const juce::Point<float> to = ModelToPixel(GetPoint(segment + 1)).toFloat();
        g.setColour(segment == highlighted ? mAttributes.mHighlightColour : mAttributes.mLineColour);
        g.drawLine(juce::Line<float>(from, to), 0.007f * height);
    }
    // All five images are drawn at the size worked out from image 0, and after the lines, so they
    // lie on top.
    const int w = static_cast<int>(width * mImageRatios.x);
    const int h = static_cast<int>(height * mImageRatios.y);
    for (int k = 0; k < 5; ++k)
    {
        const juce::Image image = FindNamedImage(ImageKey(k + 1 == mSelected ? 2 * k : 2 * k + 1));
        if (!image.isValid())
            continue;
        const juce::Point<int> centre = ModelToPixel(GetPoint(k + 1));
        g.drawImage(image, centre.x - w / 2, centre.y - h / 2, w, h, 0, 0, image.getWidth(), image.getHeight());
    }
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
