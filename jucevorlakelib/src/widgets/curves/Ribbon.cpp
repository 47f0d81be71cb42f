/*
 * Implements two editors that share nothing but their base classes. The ribbon turns a press, drag
 * and release into one edit of its parameter: the press records where the finger landed, the drag
 * writes a value from the distance to that point, and the release writes 0.5 and starts a
 * one-second timer that hides the cursor. The modulation curve keeps a local copy of its four
 * parameter values, which hit testing and painting use. A press selects the nearest handle, moves
 * write to the parameters and read the copy back, and the release drops the selection; model
 * updates refresh the same copy.
 */
#include "widgets/curves/Ribbon.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Exception.h"
#include "basictools/XmlTools.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The tolerance allows for small float differences: 0.50005 still counts as rest, 0.5002 does not.
bool AtRest(float inValue)
{
    return std::abs(inValue - 0.5f) < 0.0001f;
}
} // namespace

// -- Ribbon ----------------------------------------------------------------------------------------

Ribbon::Ribbon(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), mParamId(inParamId)
{
}

Ribbon::~Ribbon()
{
    // Stopped before the members go, so that no rest check can run on a half-destroyed ribbon.
    stopTimer();
}

std::unique_ptr<SmartComponent> Ribbon::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const XmlAttribute* image = FindXmlAttribute(&inNode, "image");
    // A missing attribute is an error, while one that expands to an empty path is accepted below
    // and gives a ribbon that paints nothing.
    if (image == nullptr)
        KYV_THROW("Attribute (", "image", ") required not defined");
    const std::string path = shared.ExpandConstants(std::string(XmlValue(image)));
    // A single id wins over the list. With neither, -1 is passed on; without a single id, the
    // first of the list is taken.
    const int id = record.mParamId != -1 || record.mParamIds.empty() ? record.mParamId : record.mParamIds.front();
    auto ribbon = std::make_unique<Ribbon>(inName, &ioBuilder, id);
    if (!path.empty() && !ribbon->LoadNamedImage("image", path))
        KYV_THROW("Can't find image ", path, " for ribbon ", inName);
    return ribbon;
}

float Ribbon::Value()
{
    return GetParameterController(mParamId).GetNormalizedValue();
}

// Opens the edit that mouseUp closes. The parameter keeps its value until the first drag, because
// a press by itself is no travel.
void Ribbon::mouseDown(const juce::MouseEvent& inEvent)
{
    Envelopes::FrameParamEdit(*this, mParamId, true);
    mShown = true;
    mPressed = true;
    const double w = getWidth();
    mTouchX = juce::roundToInt(inEvent.position.x);
    // A press within 2 % of an edge counts as on the edge, so the whole half range can be reached
    // from there. In a strip 300 wide, x up to 6 becomes 0 and x from 294 becomes 300.
    if (mTouchX <= 0.02 * w)
        mTouchX = 0;
    else if (mTouchX >= w - 0.02 * w)
        mTouchX = getWidth();
    repaint();
}

void Ribbon::mouseDrag(const juce::MouseEvent& inEvent)
{
    // Set before the write, so that a model update it causes takes the repaint branch of
    // UpdateViewFromModel.
    mDragging = true;
    // W - 1 divides: a strip narrower than 2 pixels counts as 2 wide.
    const float last = static_cast<float>(std::max(getWidth() - 1, 1));
    const float x = std::clamp(inEvent.position.x, 0.0f, last);
    const float f = x / last;
    const juce::Image image = FindNamedImage("image");
    // The image's own width is taken off in proportion to the position, which keeps the cursor
    // inside the strip. With last at 200 and an image 20 wide, x = 0 gives 0 and x = 200 gives
    // 180.
    mDragCursorX = static_cast<int>(x - static_cast<float>(image.isValid() ? image.getWidth() : 0) * f);
    // Equals 0.5 plus half the travel over the strip's length. With last at 200, a press at 100
    // dragged to 150 gives (200 + 150 - 100) * 0.5 / 200 = 0.625. Where the finger lands does not
    // matter, just how far it moves.
    const float value = (last + x - static_cast<float>(mTouchX)) * 0.5f / last;
    SetAllParamValues(value, true);
}

void Ribbon::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    // The flags are cleared before the value is written, so that an update caused by the write is
    // judged by the rest value and not taken for part of the drag.
    mDragging = false;
    mPressed = false;
    mReleased = true;
    repaint();
    // The return to rest comes before the edit is closed and so belongs to the same gesture.
    SetAllParamValues(0.5f, false);
    Envelopes::FrameParamEdit(*this, mParamId, false);
    startTimer(1000);
}

// Brings the cursor up for a change from any source and drops the hold on the release position. A
// value at rest starts the one-second wait, and a further update at rest starts that wait again.
void Ribbon::UpdateViewFromModel(int /*inParamId*/)
{
    mShown = true;
    mReleased = false;
    if (mDragging || mPressed)
        repaint();
    else if (AtRest(Value()))
        startTimer(1000);
    else
        repaint();
}

// Stops the timer first, because it would otherwise repeat each second. A finger that came down
// meanwhile, or a value that has left 0.5, keeps the cursor visible.
void Ribbon::RestCheck()
{
    stopTimer();
    if (mPressed)
        return;
    if (AtRest(Value()))
    {
        mShown = false;
        mTouchX = -1;
        repaint();
    }
}

void Ribbon::timerCallback()
{
    Guarded("Ribbon timer", [this] { RestCheck(); });
}

// The position comes from the drag if there is one, then from the touch point, and otherwise from
// the parameter. With last at 200, an image 20 wide and a value of 0.5, the left edge is 100 - 10
// = 90.
int Ribbon::CursorLeft()
{
    const juce::Image image = FindNamedImage("image");
    const float imageWidth = static_cast<float>(image.isValid() ? image.getWidth() : 0);
    const float last = static_cast<float>(std::max(getWidth() - 1, 1));
    if (mDragging)
        return mDragCursorX;
    if (mPressed || mReleased)
    {
        // The clamp is needed because mTouchX can be the full width, one past the last pixel, or
        // -1 after a rest check.
        const float t = std::clamp(static_cast<float>(mTouchX), 0.0f, last);
        return static_cast<int>(t - t / last * imageWidth);
    }
    const float v = Value();
    return static_cast<int>(last * v - imageWidth * v);
}

void Ribbon::PaintContent(juce::Graphics& g)
{
    const juce::Image image = FindNamedImage("image");
    if (!mShown || !image.isValid())
        return;
    const int h = getHeight();
    // The whole image is stretched into a square as high as the strip, whatever its own
    // proportions.
    g.drawImage(image, CursorLeft(), 0, h, h, 0, 0, image.getWidth(), image.getHeight());
}

// -- Modulation curve ------------------------------------------------------------------------------

ModulationCurve::ModulationCurve(const std::string& inName, const ModulationCurveAttributes& inAttributes,
                                 IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds),
      mAttributes(inAttributes)
{
    // Four handles' worth of ids: missing ones stay unbound.
    mParamIds.resize(4, -1);
    SetClickOnMouseDown(true);
    for (int handle = 1; handle <= 3; ++handle)
        RefreshHandle(handle);
    repaint();
}

ModulationCurveAttributes ModulationCurve::GetModulationCurveAttribute(const XmlNode& inNode, UIBuilder& ioBuilder)
{
    const Envelopes::AttributeReader read(inNode, ioBuilder.GetShared());
    ModulationCurveAttributes attributes;
    attributes.mLineColour = read.StrictColour("line-color", attributes.mLineColour);
    attributes.mBackgroundColour = read.StrictColour("background-color", attributes.mBackgroundColour);
    attributes.mArrowColour = read.StrictColour("arrow-color", attributes.mArrowColour);
    return attributes;
}

std::unique_ptr<SmartComponent> ModulationCurve::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto curve = std::make_unique<ModulationCurve>(inName, GetModulationCurveAttribute(inNode, ioBuilder), &ioBuilder,
                                                   record.mParamIds);
    ApplyParamDisplayOptions(curve.get(), *curve, ioBuilder.GetShared().mParamTooltipManager, record);
    return curve;
}

// An unbound index reads as 0, so a handle without parameters sits at level 0.
float ModulationCurve::Read(int inIndex)
{
    const int id = mParamIds[static_cast<std::size_t>(inIndex)];
    if (id == -1)
        return 0.0f;
    // A listed id without a bound controller fails the lookup: the
    // constructor reads every handle, so the build fails naming the id.
    return GetParameterController(id).GetNormalizedValue();
}

// A write to an unbound index is dropped. As MoveHandle reads back afterwards, such a handle
// returns to 0 instead of following the mouse.
void ModulationCurve::Write(int inIndex, float inValue)
{
    const int id = mParamIds[static_cast<std::size_t>(inIndex)];
    if (id != -1)
        SetParamNormalizedValue(id, inValue, false);
}

// Handles count from 1, values from 0: handle 2 covers values 1 and 2, and handle 3 covers value
// 3. Other numbers do nothing.
void ModulationCurve::RefreshHandle(int inHandle)
{
    if (inHandle == 1)
        mValues[0] = Read(0);
    else if (inHandle == 2)
    {
        mValues[1] = Read(1);
        mValues[2] = Read(2);
    }
    else if (inHandle == 3)
        mValues[3] = Read(3);
}

void ModulationCurve::UpdateViewFromModel(int /*inParamId*/)
{
    for (int handle = 1; handle <= 3; ++handle)
        RefreshHandle(handle);
    repaint();
}

// The visible range starts at kXMin, which leaves a margin around 0..1. At width 201, x = 0 lands
// on pixel 10 and x = 1 on 192; the 0.5 rounds to the nearest pixel.
int ModulationCurve::XToPixel(float inX) const
{
    return static_cast<int>((inX - kXMin) / kXSpan * static_cast<float>(getWidth() - 1) + 0.5f);
}

// Pixels grow downwards, so the level is subtracted from the top value. At height 121, level 1
// lands on row 10 and level 0 on row 110.
int ModulationCurve::YToPixel(float inY) const
{
    return static_cast<int>((kYMax - inY) / kYSpan * static_cast<float>(getHeight() - 1) + 0.5f);
}

// The way back from pixels to values. A point in the margins gives a result outside 0..1, which
// mouseDrag clamps.
juce::Point<float> ModulationCurve::ToValue(const juce::MouseEvent& inEvent) const
{
    // A widget of no size yet still maps: a 0 divisor would give an infinite
    // or not-a-number value, written to the parameter.
    const float w = static_cast<float>(std::max(getWidth(), 1));
    const float h = static_cast<float>(std::max(getHeight(), 1));
    return {inEvent.position.x / w * kXSpan + kXMin, kYMax - inEvent.position.y / h * kYSpan};
}

bool ModulationCurve::TakesMouse() const
{
    return isEnabled() || GetReactToMouseWhenDisabled();
}

// Takes its parameters from mSelected, so the handle must be selected before the edit opens and
// stay so until it is closed. The middle handle opens two edits, one per axis.
void ModulationCurve::FrameEdit(bool inBegin)
{
    const std::vector<int> indexes = mSelected == 1   ? std::vector<int>{0}
                                     : mSelected == 2 ? std::vector<int>{1, 2}
                                                      : std::vector<int>{3};
    for (const int index : indexes)
        if (mParamIds[static_cast<std::size_t>(index)] != -1)
            Envelopes::FrameParamEdit(*this, mParamIds[static_cast<std::size_t>(index)], inBegin);
}

void ModulationCurve::MoveHandle(float inX, float inY)
{
    if (mSelected == 1)
        Write(0, inY);
    else if (mSelected == 2)
    {
        Write(1, inX);
        Write(2, inY);
    }
    else if (mSelected == 3)
        Write(3, inY);
    // Reads back what the parameter took, so the handle is drawn at the stored value and not at
    // the one asked for.
    RefreshHandle(mSelected);
    repaint();
}

void ModulationCurve::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!TakesMouse())
        return;
    const juce::Point<float> v = ToValue(inEvent);
    // Squared distances in value units, not pixels, to the start, middle and end handles.
    const float d[3] = {v.x * v.x + (mValues[0] - v.y) * (mValues[0] - v.y),
                        (mValues[1] - v.x) * (mValues[1] - v.x) + (mValues[2] - v.y) * (mValues[2] - v.y),
                        (1.0f - v.x) * (1.0f - v.x) + (mValues[3] - v.y) * (mValues[3] - v.y)};
    int best = 0;
    // The strict comparison gives a tie to the lower handle, for example when the middle one lies
    // on the start.
    for (int i = 1; i < 3; ++i)
        if (d[i] < d[best])
            best = i;
    // The limit is squared as well and means a radius of about 0.14. For a handle at (0, 0.5), a
    // press at (0.1, 0.55) gives 0.0125 and selects it; one at (0.1, 0.65) gives 0.0325 and does
    // not.
    if (d[best] <= 0.02f)
    {
        mSelected = best + 1;
        FrameEdit(true);
        mOrigin = mSelected == 1 ? juce::Point<float>(0.0f, v.y) : mSelected == 2 ? v : juce::Point<float>(1.0f, v.y);
        mPress = v;
        MoveHandle(v.x, v.y);
    }
    SmartComponent::mouseDown(inEvent);
}

void ModulationCurve::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!TakesMouse())
        return;
    if (mSelected != -1)
    {
        const juce::Point<float> v = ToValue(inEvent);
        // Origin plus travel since the press, held to 0..1: from a press at (0.4, 0.6), moving to
        // (0.5, 1.05) puts the middle handle at (0.5, 1).
        MoveHandle(std::clamp(mOrigin.x - (mPress.x - v.x), 0.0f, 1.0f),
                   std::clamp(mOrigin.y - (mPress.y - v.y), 0.0f, 1.0f));
    }
    SmartComponent::mouseDrag(inEvent);
}

void ModulationCurve::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!TakesMouse())
        return;
    mPress = {};
    if (mSelected != -1)
    {
        // Must come before the selection is cleared: with mSelected at -1, FrameEdit would close
        // the edit of the end level instead.
        FrameEdit(false);
        mSelected = -1;
    }
    SmartComponent::mouseUp(inEvent);
}

void ModulationCurve::PaintContent(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    g.fillAll(mAttributes.mBackgroundColour);
    g.setColour(mAttributes.mArrowColour);
    const auto px = [this](float inX) { return static_cast<float>(XToPixel(inX)); };
    const auto py = [this](float inY) { return static_cast<float>(YToPixel(inY)); };
    g.drawArrow({px(0.0f), py(0.0f), px(0.0f), py(1.0f)}, 0.01f * h, 0.04f * h, 0.08f * h);
    g.drawArrow({px(0.0f), py(0.5f), px(1.0f), py(0.5f)}, 0.01f * h, 0.04f * h, 0.08f * h);
    g.setColour(mAttributes.mLineColour);
    const float d = 0.04f * h;
    // Listed as start, end, middle, which is not the order of mValues.
    const juce::Point<float> handles[3] = {{0.0f, mValues[0]}, {1.0f, mValues[3]}, {mValues[1], mValues[2]}};
    for (const juce::Point<float>& handle : handles)
        g.fillEllipse(px(handle.x) - d / 2.0f, py(handle.y) - d / 2.0f, d, d);
    juce::Path curve;
    curve.startNewSubPath(px(0.0f), py(mValues[0]));
    // The middle handle is the control point, so the curve bends towards it without reaching it:
    // levels 0 and 0 with the middle at (0.5, 1) peak at 0.5.
    curve.quadraticTo(px(mValues[1]), py(mValues[2]), px(1.0f), py(mValues[3]));
    // The outline of the stroke, filled once: the open curve filled as it is
    // would paint a solid patch in the line colour under its arch.
    juce::Path outline;
    juce::PathStrokeType(0.01f * h, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(outline, curve);
    g.fillPath(outline);
}

} // namespace Vorlake::JuceVorlakeLib
