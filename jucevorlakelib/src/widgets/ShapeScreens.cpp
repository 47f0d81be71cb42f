/*
 * Draws one envelope shape as a thick outline over a fading fill in OpenGL, and lets a vertical
 * drag change a parameter. Parameter and layout changes only store values and set mDirty; the next
 * RenderOpenGLContent calls ComputeShape, which samples the derived class's ShapeValue once per
 * pixel column. The stored values, margins and point lists are shared between updates and drawing,
 * with mShapeLock held while they change or are drawn. The grain and trance gate screens add their
 * formulas and margins, and their Create functions read the shape order from the XML node.
 */
#include "widgets/ShapeScreens.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "graphics/IDrawable.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

using namespace juce::gl;

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Shapes ---------------------------------------------------------------------------------------

namespace ShapeFormulas
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kHalfTurnPhase = 7.853982f; // 5 pi / 2: the sine starts at its trough
constexpr float kTenPi = 31.415928f;
constexpr float kThreeHalfPi = 4.712389f;

// Runs from 0 at inX = 0 to 1 at inX = 1. A positive inK starts slowly, for example 0.27 at the
// middle for inK = 2, and a negative one starts fast. inK = 0 would be 0 / 0, so callers must keep
// it away.
float ExpRamp(float inX, float inK)
{
    return (std::exp(inK * inX) - 1.0f) / (std::exp(inK) - 1.0f);
}

// Rises from 0 at inX = 0 through 0.5 at inL / 4 to 1 at inL / 2. Callers use only this rising
// half and must not pass inL = 0.
float RaisedCosine(float inX, float inL)
{
    return (std::sin((2.0f * inX / inL - 1.0f) * kPi + kHalfTurnPhase) + 1.0f) / 2.0f;
}

// Rises smoothly from 0 at inX = 0 to 1 at inX = 0.1, and repeats after that, so it is used only
// for the outer tenths.
float Taper(float inX)
{
    return (std::sin(inX * kTenPi + kThreeHalfPi) + 1.0f) / 2.0f;
}

// The fall of the decaying shapes after their quarter rise.
float Decay(float inX, float inG)
{
    if (inX < 0.25f)
        return 4.0f * inX;
    if (inX >= 1.0f)
        return 0.0f;
    // Maps 0.25..1 onto 0..1 and runs the exponential backwards, so the fall starts at 1, where
    // the rise ended. With inG = 2, the value halfway down the range, at inX = 0.625, is 0.27.
    return (std::exp((1.0f - (inX - 0.25f) * 1.3333334f) * inG) - 1.0f) / (std::exp(inG) - 1.0f);
}
} // namespace

float Grain(int inShape, float inParam, float inD)
{
    const float d = inD;
    // The position from the right end: passing it in place of d mirrors a shape.
    const float u = 1.0f - d;
    const float p = inParam;
    // For a parameter of 0..1 this is 0.01..10, never 0, which ExpRamp and Decay could not divide
    // by.
    const float g = 9.99f * p + 0.010000001f;
    const float m = d - 0.5f;
    switch (inShape)
    {
        case 0:
        {
            // The peak of a triangle, kept within 0.001..0.999 so that neither slope has zero
            // width. A parameter of 0.5 puts it in the middle, and d = 0.25 gives 0.5.
            const float l = 0.998f * p + 0.001f;
            return d <= l ? d / l : (d - 1.0f) / (l - 1.0f);
        }
        case 1:
        {
            // The width of the ramps on both sides of a flat top. At a parameter of 0 both tests
            // pass over their divisions and the shape is 1 throughout; at 1 the ramps meet in the
            // middle.
            const float l = 0.5f * p;
            if (d < l)
                return d / l;
            return u >= l ? 1.0f : u / l;
        }
        case 2:
        {
            // The share of the width taken by both rounded ends together: 0 gives a flat 1, and 1
            // a full raised cosine without a flat part.
            const float l = p;
            if (d < l / 2.0f)
                return RaisedCosine(d, l);
            return u >= l / 2.0f ? 1.0f : RaisedCosine(u, l);
        }
        case 3:
        {
            // A bell curve around the middle whose spread runs from 0.00025 to 0.25. The lower
            // bound avoids a division by 0; at the widest, the ends still reach exp(-2), about
            // 0.14.
            const float l = 0.24975f * p + 0.00025f;
            return std::exp(-(m * m) / (2.0f * l * l));
        }
        case 4:
        {
            // sin(x) / x has the limit 1 at the middle, where the formula itself would be 0 / 0.
            if (m == 0.0f)
                return 1.0f;
            // Fades the outer tenth on each side to 0, so the curve does not break off at the
            // ends.
            const float t = d < 0.1f ? Taper(d) : u < 0.1f ? Taper(u) : 1.0f;
            // The parameter widens the range of x from pi to 10 pi, which shows more lobes. Adding
            // 10 pi inside the sine is five full turns and leaves its value alone.
            const float x = (28.274334f * p + kPi) * m;
            return std::sin(x + kTenPi) * t / x;
        }
        case 5:
            return ExpRamp(d, g);
        case 6:
            return ExpRamp(u, g);
        case 7:
            return Decay(d, g);
        case 8:
            return Decay(u, g);
        // Also takes shape -1, which stands for no shape: the curve lies flat on the axis.
        default:
            return 0.0f;
    }
}

float TranceGate(int inShape, float inParam, float inD, float inColumn, float inWidth)
{
    const float d = inD;
    const float u = 1.0f - d;
    // Stays within 0.001..0.991, so the triangle below never divides by 0. k falls from about 7 to
    // about -6.9 as the parameter grows, which turns the bend of the exponential ramps around.
    const float c = 0.99f * inParam + 0.001f;
    const float k = 7.0f - 14.0f * c;
    switch (inShape)
    {
        case 0:
            return d < c ? d / c : (d - 1.0f) / (c - 1.0f);
        case 1:
            // A zero bend is the straight line, which ExpRamp cannot compute.
            return k == 0.0f ? u : ExpRamp(u, k);
        case 2:
            return k == 0.0f ? d : ExpRamp(d, k);
        case 3:
        {
            // The ramp width shrinks from 0.5 to 0.1 as the parameter grows, so the shape goes
            // from a triangle to a broad flat top.
            const double l = (1.0 - static_cast<double>(inParam)) * 0.4 + 0.1;
            if (d < l)
                return static_cast<float>(d / l);
            return u >= l ? 1.0f : static_cast<float>(u / l);
        }
        case 4:
            // A hard step, compared in pixel columns instead of the 0..1 position. With a
            // parameter of 0.5 and a width of 200, columns below 95 are 1 and the rest 0.
            return inColumn < (0.75f * inParam + 0.1f) * inWidth ? 1.0f : 0.0f;
        default:
            return 0.0f;
    }
}
} // namespace ShapeFormulas

// -- Shared screen --------------------------------------------------------------------------------

namespace
{
std::vector<std::string> RoleNames()
{
    return {"env-type", "env-param", "env-param-cont"};
}

// The order used when none is declared: for a count of 5 it is 0, 1, 2, 3, 4.
std::vector<int> DefaultOrder(int inCount)
{
    std::vector<int> order(static_cast<std::size_t>(inCount));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

void SetColour(juce::Colour inColour)
{
    glColor4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), inColour.getFloatAlpha());
}

// Reads "shape-order" ("4,0,1"): an empty list or more entries than shapes
// fail the creation with the class's message and creating function.
std::vector<int> ReadShapeOrder(const XmlNode& inNode, SShared& ioShared, int inShapes, const std::string& inPrefix,
                                const char* inFunction, int inLine)
{
    const Envelopes::AttributeReader read(inNode, ioShared);
    // A missing attribute is not an error: the empty result makes the screen's constructor take
    // DefaultOrder.
    if (!read.Has("shape-order"))
        return {};
    // Text() has expanded the string constants: a value is expanded once.
    const std::string text = read.Text("shape-order", "");
    std::vector<int> order;
    std::size_t start = 0;
    while (!text.empty() && start <= text.size())
    {
        // "4,0,1" is cut at each comma into 4, 0 and 1. atoi turns a piece without a number into
        // 0.
        const std::size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        order.push_back(std::atoi(piece.c_str()));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Only the number of entries is checked. An index that no formula knows ends in the default
    // branch and draws a flat line.
    if (order.empty() || order.size() > static_cast<std::size_t>(inShapes))
        throw CException(inPrefix + " should declare at most " + std::to_string(inShapes) +
                             " shape indexes separated by ',' in the shape-order attribute",
                         inFunction, inLine);
    return order;
}

// The creation steps both screens share. Screen must offer kShapeCount and a constructor taking
// name, generator, record and order; the prefix, function and line serve the exception alone.
template <typename Screen>
std::unique_ptr<SmartComponent> CreateScreen(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                                             const std::string& inPrefix, const char* inFunction, int inLine)
{
    SShared& shared = ioBuilder.GetShared();
    ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::vector<int> order = ReadShapeOrder(inNode, shared, Screen::kShapeCount, inPrefix, inFunction, inLine);
    return std::make_unique<Screen>(inName, &ioBuilder, record, std::move(order));
}
} // namespace

EnvelopeShapeScreen::EnvelopeShapeScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                         const ParametersAttributes& inRecord, std::vector<int> inShapeOrder)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, RoleNames(), inRecord),
      mShapeOrder(std::move(inShapeOrder))
{
    SetOpenGLRendered(true);
}

EnvelopeShapeScreen::~EnvelopeShapeScreen() = default;

void EnvelopeShapeScreen::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mDirty = true;
}

void EnvelopeShapeScreen::LayoutChildren()
{
    // Drawing reads the margins and insets under the same lock, so it cannot meet a half-changed
    // layout.
    const std::lock_guard<std::mutex> lock(mShapeLock);
    UpdateMargins(static_cast<float>(getHeight()));
    // The inset is three scaled pixels, at least one, on both sides: a width of 206 at scale 1
    // leaves 200 for the shape. The columns in the inset stay on the axis.
    mXStart = std::max(3.0f * GetRenderScale(), 1.0f);
    mXWidth = static_cast<float>(getWidth()) - 2.0f * mXStart;
    mDirty = true;
}

void EnvelopeShapeScreen::UpdateViewFromModel(int inParamId)
{
    // Only -1 is unbound: internal parameters carry bit 31 and read negative.
    if (inParamId == -1)
        return;
    if (inParamId == GetParamIdFromIdx(kEnvParam))
    {
        // An unchanged value leaves mDirty alone, so the points are not computed again for
        // nothing.
        const float value = GetParameterController(inParamId).GetNormalizedValue();
        if (value != mParam)
        {
            const std::lock_guard<std::mutex> lock(mShapeLock);
            mParam = value;
            mDirty = true;
        }
        // The next frame the view renders shows it: no frame of its own.
        return;
    }
    if (inParamId == GetParamIdFromIdx(kEnvType))
    {
        // The parameter selects a place in the order, not the shape itself: with {4, 0, 1}, index
        // 1 shows shape 0.
        const int index = GetParameterController(inParamId).GetDiscreteIndex();
        // An index past the order shows no shape.
        const int shape = index >= 0 && static_cast<std::size_t>(index) < mShapeOrder.size()
                              ? mShapeOrder[static_cast<std::size_t>(index)]
                              : -1;
        if (shape != mShape)
        {
            const std::lock_guard<std::mutex> lock(mShapeLock);
            // Must be set before UpdateMargins, which in the grain screen depends on the shape.
            mShape = shape;
            mDirty = true;
            UpdateMargins(static_cast<float>(getHeight()));
        }
    }
    // mDirty may also stem from an earlier value change or layout, which this repaint then shows
    // too.
    if (mDirty)
        TriggerOpenGLRepaint();
}

// The caller must hold mShapeLock, as this rewrites the point lists that drawing uses.
void EnvelopeShapeScreen::ComputeShape()
{
    const int width = getWidth();
    const float s = GetRenderScale();
    mPoints.clear();
    // Includes the right edge, so a width of 200 gives 201 points and the outline spans the whole
    // screen.
    for (int i = 0; i <= width; ++i)
    {
        const float column = static_cast<float>(i);
        float e = 0.0f;
        // A screen exactly two insets wide has one column inside, at 0 / 0:
        // its NaN vertex would go into the outline and the fill, and the GL
        // draws such triangles anywhere (a plainly wrong picture).
        if (mXWidth > 0.0f && column >= mXStart && column <= mXStart + mXWidth)
            e = ShapeValue((column - mXStart) / mXWidth, column);
        // Scales the value to the range above the axis: with offset 10 and range 80, a value of
        // 0.5 lands at 50.
        mPoints.emplace_back(column, e * mYRange + mYOffset);
    }
    mOutline.clear();
    GLDraw::BuildThickPolyline(mPoints, mOutline, 3.0f * s);
    GLDraw::PointsToFloats(mPoints, mFill);
    // Closes the fill along the axis. The first and last columns lie in the insets and so already
    // sit at mYOffset.
    mFill.insert(mFill.end(), {0.0f, mYOffset});
    mDirty = false;
}

void EnvelopeShapeScreen::RenderOpenGLContent()
{
    if (GetRenderContext() == nullptr)
        return;
    // Held through the drawing too, because the GL calls below read straight from mOutline.
    const std::lock_guard<std::mutex> lock(mShapeLock);
    if (mDirty)
        ComputeShape();
    const juce::Colour c = GetLook(kNormalLook).GetBackground().GetColour();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts y = 0 at the bottom, against the mouse and component coordinates, so larger shape
    // values are drawn higher.
    glOrtho(0, w, 0, h, -1, 1);
    const float bottom = mYOffset;
    const float top = mYOffset + mYRange;
    const juce::uint8 alpha = FillAlpha();
    // The callback supplies the colour: a strip across the full width that fades from FillAlpha at
    // the peak height to transparent at the axis.
    GLDraw::FillPolygon(mFill, [&] {
        glBegin(GL_QUAD_STRIP);
        SetColour(c.withAlpha(alpha));
        glVertex2f(0.0f, top);
        glVertex2f(w, top);
        SetColour(c.withAlpha(static_cast<juce::uint8>(0)));
        glVertex2f(0.0f, bottom);
        glVertex2f(w, bottom);
        glEnd();
    });
    if (!mOutline.empty())
    {
        SetColour(c);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, mOutline.data());
        // Each vertex is an x and a y, so the number of vertices is half the number of floats.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(mOutline.size() / 2));
        glDisableClientState(GL_VERTEX_ARRAY);
    }
}

void EnvelopeShapeScreen::mouseDown(const juce::MouseEvent& inEvent)
{
    mLastMouse = inEvent.getMouseDownPosition();
    // Lets a drag go on past the edge of the screen; mouseUp ends this mode.
    inEvent.source.enableUnboundedMouseMovement(true);
}

void EnvelopeShapeScreen::mouseDrag(const juce::MouseEvent& inEvent)
{
    const juce::Point<int> at = inEvent.getPosition();
    // An unbound drag target has nothing to write.
    if (const int id = GetParamIdFromIdx(kEnvParamCont); id != -1)
    {
        IBoundParameterController& controller = GetParameterController(id);
        // Mouse y grows downwards, so dragging up raises the value. Each event adds only its own
        // movement to the current value, so after reaching a limit the value moves again as soon
        // as the drag turns back.
        const float value = controller.GetNormalizedValue() + static_cast<float>(mLastMouse.y - at.y) * kDragStep;
        controller.SetNormalizedValue(std::clamp(value, 0.0f, 1.0f), false);
    }
    mLastMouse = at;
}

void EnvelopeShapeScreen::mouseUp(const juce::MouseEvent& inEvent)
{
    EndUnboundedDrag(inEvent);
}

// -- Grain ----------------------------------------------------------------------------------------

GrainShapeScreen::GrainShapeScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                   const ParametersAttributes& inRecord, std::vector<int> inShapeOrder)
    : EnvelopeShapeScreen(inName, inGenerator, inRecord,
                          inShapeOrder.empty() ? DefaultOrder(kShapeCount) : std::move(inShapeOrder))
{
}

std::unique_ptr<SmartComponent> GrainShapeScreen::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    return CreateScreen<GrainShapeScreen>(ioBuilder, inNode, inName, "[GrainShapeScreen] grainshapescreen",
                                          "Vorlake::JuceVorlakeLib::GrainShapeScreen::Create", 284);
}

float GrainShapeScreen::ShapeValue(float inD, float) const
{
    // The grain shapes depend on the position alone, so the pixel column is not used.
    return ShapeFormulas::Grain(mShape, mParam, inD);
}

void GrainShapeScreen::UpdateMargins(float inHeight)
{
    // The sinc needs room below the axis for its negative lobes.
    const float margin = 0.1f * inHeight;
    // For a height of 100 the axis lies at 10 with a range of 80, and for shape 4 at 20 with a
    // range of 70. The peak is at 90 either way.
    mYOffset = mShape == 4 ? 2.0f * margin : margin;
    mYRange = mShape == 4 ? inHeight - 3.0f * margin : inHeight - 2.0f * margin;
}

// -- Trance gate ----------------------------------------------------------------------------------

TranceGateShapeScreen::TranceGateShapeScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                             const ParametersAttributes& inRecord, std::vector<int> inShapeOrder)
    : EnvelopeShapeScreen(inName, inGenerator, inRecord,
                          inShapeOrder.empty() ? DefaultOrder(kShapeCount) : std::move(inShapeOrder))
{
}

std::unique_ptr<SmartComponent> TranceGateShapeScreen::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    return CreateScreen<TranceGateShapeScreen>(ioBuilder, inNode, inName,
                                               "[TranceGateShapeScreen] TranceGateShapeScreen",
                                               "Vorlake::JuceVorlakeLib::TranceGateShapeScreen::Create", 240);
}

float TranceGateShapeScreen::ShapeValue(float inD, float inColumn) const
{
    // The width goes along for the step shape, which compares columns instead of positions.
    return ShapeFormulas::TranceGate(mShape, mParam, inD, inColumn, GetXWidth());
}

void TranceGateShapeScreen::UpdateMargins(float inHeight)
{
    // The same share of the height is left free below and above the curve.
    mYOffset = inHeight * mMarginFactor;
    mYRange = inHeight - 2.0f * inHeight * mMarginFactor;
}

void RegisterShapeScreenWidgets()
{
    // The tag given here is the name under which a layout asks for the screen; ioChildren is left
    // as it came.
    UIBuilder::RegisterWidgetCreator(
        "grainshapescreen", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                               bool& /*ioChildren*/) { return GrainShapeScreen::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("trancegateshapescreen", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inTitle, bool& /*ioChildren*/) {
        return TranceGateShapeScreen::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
