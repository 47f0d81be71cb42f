/*
 * Draws normalized parameter values as one closed curve round the centre, with an outline and an
 * inner glow. Create reads the band count and pulls the first values; from then on a parameter
 * change or a new layout only sets a dirty flag and asks for a repaint. The render step rebuilds
 * the geometry if the flag is set, then draws from a copy. Updates and drawing share the values,
 * the flag and the stored geometry, and hold one lock while they touch them.
 */
#include "widgets/display/CircularBandsViewer.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "actions/EasingCurve.h"
#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>

using namespace juce::gl;

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr float kPi = 3.14159265358979f;

std::vector<std::string> BandNames(std::size_t inBands)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < inBands; ++i)
        names.push_back("Band" + std::to_string(i));
    return names;
}

// Clamps before scaling, as a fraction outside 0 to 1 would not fit the byte; 0.5 gives 128.
GLubyte AlphaOf(float inFraction)
{
    return static_cast<GLubyte>(std::lround(std::clamp(inFraction, 0.0f, 1.0f) * 255.0f));
}
} // namespace

CircularBandsViewer::CircularBandsViewer(const std::string& inName, IViewControllerGenerator* inGenerator,
                                         const ParametersAttributes& inRecord, std::size_t inBands)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, BandNames(inBands), inRecord),
      mValues(inBands, 0.0f)
{
    SetOpenGLRendered(true);
}

std::unique_ptr<SmartComponent> CircularBandsViewer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const Envelopes::AttributeReader reader(inNode, shared);
    const double bands = reader.Has("nb-bands") ? static_cast<double>(reader.Float("nb-bands", 0.0f)) : 0.0;
    // The negated comparison also rejects NaN, and a missing attribute counts as 0. A fraction
    // passes and is cut off below: 6.7 gives 6 bands.
    if (!(bands >= 4.0))
        KYV_THROW(inName, ": You must have at least 4 bands");
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto viewer = std::make_unique<CircularBandsViewer>(inName, &ioBuilder, record, static_cast<std::size_t>(bands));
    viewer->mCurveColour = reader.Colour("curve-color", juce::Colour(0xFFFF0000u));
    // Pulls each value once, so that the first drawing shows the parameters' state and not the
    // initial zeros.
    for (std::size_t i = 0; i < viewer->mValues.size(); ++i)
        viewer->UpdateViewFromModel(viewer->GetParamIdFromIdx(static_cast<int>(i)));
    return viewer;
}

// Places one point per band in polar form, joins neighbours with cubic curves sampled as short
// lines, and thickens the result into a strip. No values give an empty geometry, which the
// renderer takes as nothing to draw.
CircularBandsViewer::Geometry CircularBandsViewer::BuildGeometry(const std::vector<float>& inValues, float inWidth,
                                                                 float inHeight, float inOutlineWidth)
{
    Geometry geometry;
    const std::size_t n = inValues.size();
    if (n == 0)
        return geometry;
    const float cx = inWidth / 2.0f;
    const float cy = inHeight / 2.0f;
    const float s = std::min(inWidth, inHeight);
    const float outer = 0.46f * s;
    const float inner = 0.035f * s;
    // Handle length, relative to the radius, with which a cubic approximates an arc of 1/n turn.
    // With equal values the curve is thus nearly a circle; for n = 4, k is about 0.552.
    const float k = (4.0f / 3.0f) * std::tan(kPi / (2.0f * static_cast<float>(n)));
    std::vector<float> angles(n), radii(n);
    std::vector<juce::Point<float>> points(n);
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        // The first band sits half a step from the axis: four bands lie at 45, 135, 225 and 315
        // degrees.
        angles[i] = (2.0f * kPi / static_cast<float>(n)) * static_cast<float>(i) + kPi / static_cast<float>(n);
        const float v = std::clamp(inValues[i], 0.0f, 1.0f);
        sum += v;
        // A value of 0 keeps a small radius, so the curve never collapses into the centre. With s
        // = 100, values 0, 0.5 and 1 give 3.5, 24.75 and 46.
        radii[i] = v * (outer - inner) + inner;
        points[i] = {cx + std::sin(angles[i]) * radii[i], cy - std::cos(angles[i]) * radii[i]};
    }
    std::vector<GLDraw::Cubic> segments;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t j = (i + 1) % n;
        // Both handles stand at right angles to their band's radius, forward from i and backward
        // from j. The two handles at a point are therefore in line, and the curve passes through
        // it without a kink.
        const juce::Point<float> c1 =
            points[i] +
            juce::Point<float>(std::sin(angles[i] + kPi / 2.0f), -std::cos(angles[i] + kPi / 2.0f)) * (k * radii[i]);
        const juce::Point<float> c2 =
            points[j] +
            juce::Point<float>(std::sin(angles[j] - kPi / 2.0f), -std::cos(angles[j] - kPi / 2.0f)) * (k * radii[j]);
        // t runs from 0 to 0.95; the end point is left out because the next segment starts with
        // it.
        for (int step = 0; step < 20; ++step)
        {
            const float t = 0.05f * static_cast<float>(step);
            const float u = 1.0f - t;
            geometry.mCurve.push_back(points[i] * (u * u * u) + c1 * (3.0f * u * u * t) + c2 * (3.0f * u * t * t) +
                                      points[j] * (t * t * t));
        }
    }
    // Closes the loop, so four bands give 81 points.
    geometry.mCurve.push_back(points[0]);
    GLDraw::BuildThickPolyline(geometry.mCurve, geometry.mOutline, inOutlineWidth);
    const float mean = sum / static_cast<float>(n);
    // Rises steeply for low means and flattens towards 1: mean 0 gives 0, 0.5 gives 0.875 and 1
    // gives 1.
    geometry.mLevel = 1.0f + (mean - 1.0f) * (mean - 1.0f) * (mean - 1.0f);
    return geometry;
}

void CircularBandsViewer::UpdateViewFromModel(int inParamId)
{
    if (inParamId < 0)
        return;
    const std::lock_guard guard(mLock);
    // Runs through all bands without stopping at a match, so bands that share a parameter are all
    // updated.
    for (std::size_t i = 0; i < mValues.size(); ++i)
        if (GetParamIdFromIdx(static_cast<int>(i)) == inParamId)
            mValues[i] = GetParameterController(inParamId).GetNormalizedValue();
    mDirty = true;
    TriggerOpenGLRepaint();
}

void CircularBandsViewer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // The geometry is in component coordinates, so a new size makes the stored one stale even if
    // no value changed.
    const std::lock_guard guard(mLock);
    mDirty = true;
    TriggerOpenGLRepaint();
}

void CircularBandsViewer::RenderOpenGLContent()
{
    const RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    Geometry geometry;
    {
        const std::lock_guard guard(mLock);
        if (mDirty)
        {
            mGeometry = BuildGeometry(mValues, w, h, 2.0f * context->GetDesktopScale());
            mDirty = false;
        }
        // Copied so that the lock is not held during the GL calls.
        geometry = mGeometry;
    }
    if (geometry.mCurve.empty())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    // Only the glow uses the eased level; the outline below takes its alpha from the level itself.
    const float eased = EasingCurve::Evaluate(geometry.mLevel, EasingCurve::InOutCubic);
    const juce::Colour c = mCurveColour;
    // The outline strip's vertices, taken as a fan, mark the inside of the
    // curve in the stencil; the glow disc is drawn through it.
    GLDraw::FillPolygon(geometry.mOutline, [&] {
        // Half the shorter side, a little more than the 0.46 of it that a full band reaches.
        const float radius = std::min(w, h) / 2.0f;
        glBegin(GL_TRIANGLE_FAN);
        glColor4ub(c.getRed(), c.getGreen(), c.getBlue(), AlphaOf(0.1f * eased));
        glVertex2f(w / 2.0f, h / 2.0f);
        glColor4ub(c.getRed(), c.getGreen(), c.getBlue(), AlphaOf(0.8f * eased));
        // 41 rim points: the last repeats the first to close the fan.
        for (int i = 0; i <= 40; ++i)
        {
            const float a = 2.0f * kPi * static_cast<float>(i) / 40.0f;
            glVertex2f(w / 2.0f + radius * std::cos(a), h / 2.0f + radius * std::sin(a));
        }
        glEnd();
    });
    glColor4ub(c.getRed(), c.getGreen(), c.getBlue(), AlphaOf(geometry.mLevel));
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, geometry.mOutline.data());
    // The outline holds x and y in turn, hence half its size in vertices.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(geometry.mOutline.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void RegisterCircularBandsViewerWidget()
{
    UIBuilder::RegisterWidgetCreator("circular-bands-view", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle, bool& /*ioChildren*/) {
        return CircularBandsViewer::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
