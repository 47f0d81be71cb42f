/*
 * Draws filter curves and a frequency marker over the spectrum that the base class renders.
 * Parameter changes arrive in UpdateViewFromModel, which stores the new values and raises a
 * rebuild flag per curve; RenderOpenGLContent uses up those flags, turns FilterCurve's points into
 * triangle strips and draws them. The display mode, set through a slot and reset by the timer,
 * decides which curve is emphasised and drawn last. Parameter ids are kept in the order of the
 * Role enum, so a role doubles as an index into mParamIds.
 */
#include "widgets/filterScreen/LoFiFilterScreen.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

using namespace juce::gl;

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The vertices are flat x, y pairs, so the number of points is half the number of floats.
void DrawStrip(const std::vector<float>& inVertices, juce::Colour inColour)
{
    if (inVertices.empty())
        return;
    glColor4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), inColour.getFloatAlpha());
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, inVertices.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(inVertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The product is capped at 255 before the cast, which would otherwise wrap; an alpha of 200 with a
// factor of 0.5 gives 100. The factor must not be negative, as there is no lower limit.
juce::Colour ScaledAlpha(juce::Colour inColour, float inFactor)
{
    return inColour.withAlpha(
        static_cast<juce::uint8>(std::min(255, juce::roundToInt(static_cast<float>(inColour.getAlpha()) * inFactor))));
}
} // namespace

const std::vector<std::string>& LoFiFilterScreen::RoleNames()
{
    // This order must match the Role enum: Create collects the parameter ids in it, and the rest
    // of the class finds them by role.
    static const std::vector<std::string> kNames = {
        "freq", "freq-cont", "jitter", "pre-filter-on", "pre-filter-freq", "post-filter-on", "post-filter-freq"};
    return kNames;
}

LoFiFilterScreen::LoFiFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                   const std::vector<int>& inStreamIds, const std::vector<int>& inParamIds)
    : Spectrum(inName, inGenerator, inStreamIds, 4.0f), ISmartComponentListener(inName), mParamIds(inParamIds)
{
    mNyquistColour.mNormal = juce::Colour(0xFFFFFFFFu);
    mNyquistColour.mOwner = this;
    mCurveColour.mNormal = juce::Colour(0xFF0000FFu);
    mCurveColour.mOwner = this;
    InitParamController(inParamIds);
    RegisterSlot<void(const std::string&)>("SetDisplayMode", [this](const std::string& inMode) {
        if (inMode == "idle")
        {
            // Going idle is delayed: only the time is noted here, and timerCallback resets the
            // mode once 300 ms have passed. A mode name other than the three tested is ignored.
            mIdleTime = juce::Time::getMillisecondCounter();
            mIdlePending = true;
        }
        else if (inMode == "pre-filter" || inMode == "post-filter")
        {
            mMode = inMode == "pre-filter" ? 1 : 2;
            TriggerOpenGLRepaint();
        }
    });
}

LoFiFilterScreen::~LoFiFilterScreen() = default;

std::unique_ptr<SmartComponent> LoFiFilterScreen::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // Titles and parameter ids are parallel lists. A role that is missing from the titles, or has
    // no id at its index, makes Create throw, so a finished screen has an id for each role.
    const auto idOf = [&record](const std::string& inRole) {
        const auto found = std::find(record.mTitles.begin(), record.mTitles.end(), inRole);
        const auto index = static_cast<std::size_t>(found - record.mTitles.begin());
        if (found == record.mTitles.end() || index >= record.mParamIds.size())
            throw CException(inRole + " param not defined", "jucevorlakelib/src/widgets/filterScreen/LoFiFilterScreen",
                             289);
        return record.mParamIds[index];
    };
    const std::vector<int> streams{idOf("audio-input"), idOf("audio-output")};
    std::vector<int> params;
    for (const std::string& role : RoleNames())
        params.push_back(idOf(role));
    auto screen = std::make_unique<LoFiFilterScreen>(inName, &ioBuilder, streams, params);
    screen->InitFromXml(inNode, shared, 2);
    return screen;
}

void LoFiFilterScreen::InitFromXml(const XmlNode& inNode, SShared& ioShared, std::size_t inStreamCount)
{
    Spectrum::InitFromXml(inNode, ioShared, inStreamCount);
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    ComponentFXStack::ReadStateColour(mNyquistColour, "nyquist-color", &inNode, style, ioShared, this);
    ComponentFXStack::ReadStateColour(mCurveColour, "filter-curve-color", &inNode, style, ioShared, this);
    const SliderReading::Reader r(inNode, ioShared);
    mNyquistThickness = r.Float("nyquist-thickness", 1.5f);
    mCurveThickness = r.Float("filter-curve-thickness", 2.0f);
}

// A disabled component takes its disabled colour even while hovered. A state without a colour of
// its own falls through to the next test and in the end to the normal colour.
juce::Colour LoFiFilterScreen::Current(const StateColour& inColour) const
{
    if (!isEnabled() && inColour.mHasDisabled)
        return inColour.mDisabled;
    if (IsHovered() && inColour.mHasHover)
        return inColour.mHover;
    return inColour.mNormal;
}

void LoFiFilterScreen::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), inParamId);
    const int role = found == mParamIds.end() ? -1 : static_cast<int>(found - mParamIds.begin());
    // An id outside mParamIds has role -1 and its controller isn't read here; the base class gets
    // it below.
    const float v = role == -1 ? 0.0f : GetParameterController(inParamId).GetNormalizedValue();
    switch (role)
    {
        case -1:
        case kFreqCont:
        case kJitter:
            Spectrum::UpdateViewFromModel(inParamId);
            break;
        case kPreOn:
        case kPostOn:
        {
            bool& on = role == kPreOn ? mPreOn : mPostOn;
            // Exactly 0.5 counts as off. Without this comparison each update that leaves the
            // switch as it was would cause a repaint.
            if (on != (v > 0.5f))
            {
                // Switching on asks for a rebuild because frequency changes made while the filter
                // was off built no strip. Switching off also cancels a pending rebuild.
                on = v > 0.5f;
                (role == kPreOn ? mRebuildPre : mRebuildPost) = on;
                TriggerOpenGLRepaint();
            }
            break;
        }
        case kPreFreq:
        case kPostFreq:
        {
            float& offset = role == kPreFreq ? mPreOffset : mPostOffset;
            // The normalised value spans -4 to +4 octaves round the Nyquist frequency: 0.5 gives
            // 0, and 0.75 gives +2, a corner at four times that frequency.
            const float octaves = (v * 2.0f - 1.0f) * 4.0f;
            if (octaves != offset)
            {
                (role == kPreFreq ? mRebuildPre : mRebuildPost) = role == kPreFreq ? mPreOn : mPostOn;
                // The offset is stored even while the filter is off, so that the rebuild at
                // switch-on uses the current one.
                offset = octaves;
            }
            break;
        }
        default:
        {
            // The plain value: the index of a discrete parameter, else the mapped value.
            IBoundParameterController& controller = GetParameterController(inParamId);
            const MappingTools::ParamMapping* mapping = controller.GetMapping();
            const float plain = controller.IsDiscrete() ? static_cast<float>(controller.GetDiscreteIndex())
                                : mapping != nullptr    ? mapping->ToValue(v)
                                                        : v;
            // Half the rate: 44100 gives 22050. Both corners are relative to this value, so each
            // curve that is on has to be rebuilt.
            mNyquist = 0.5f * plain;
            mRebuildPre = mPreOn;
            mRebuildPost = mPostOn;
            break;
        }
    }
    if (mRebuildPre || mRebuildPost)
        TriggerOpenGLRepaint();
}

// The curve points depend on the height and the closing polygon on the width, so a new layout
// makes the strips stale.
void LoFiFilterScreen::LayoutChildren()
{
    Spectrum::LayoutChildren();
    mRebuildPre = mPreOn;
    mRebuildPost = mPostOn;
}

void LoFiFilterScreen::timerCallback()
{
    // The marker needs the frequency axis, so it isn't drawn before the analysis has point edges.
    // Once set, the flag stays set.
    if (!mAxisReady && !mAnalysis.GetPointEdges().empty())
        mAxisReady = true;
    // The unsigned difference stays right when the millisecond counter wraps round to zero.
    if (mIdlePending && juce::Time::getMillisecondCounter() - mIdleTime >= 300)
    {
        mIdlePending = false;
        mMode = 0;
        TriggerOpenGLRepaint();
    }
    Spectrum::timerCallback();
}

// The gain is the power response c^4 / (f^4 + c^4) of a second-order Butterworth low-pass. A gain
// of 1 lies at 0.9 of the height; at the corner it is 0.5, whose logarithm of -0.301 puts the
// point at about 0.45 of the height. Below a gain of about 0.25 y turns negative and the curve
// leaves the screen at the bottom. x is the index of the edge, not a frequency.
GLDraw::Polyline LoFiFilterScreen::FilterCurve(float inOctaves) const
{
    // An offset of +2 octaves from 22050 would be 88200; the clamp holds the corner within the
    // range of the analysis.
    const float corner = std::clamp(std::pow(2.0f, inOctaves) * mNyquist, mAnalysis.mSettings.mMinFrequency,
                                    mAnalysis.mSettings.mMaxFrequency);
    const float h = static_cast<float>(getHeight());
    const float c4 = std::pow(corner, 4.0f);
    GLDraw::Polyline points;
    const std::vector<float>& edges = mAnalysis.GetPointEdges();
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
        const float g = c4 / (std::pow(edges[i], 4.0f) + c4);
        points.push_back({static_cast<float>(i), 0.9f * h * (1.0f + 1.6666667f * std::log10(g))});
    }
    return points;
}

// Stale strips are rebuilt first, then the spectrum is drawn, then the curves and the marker on
// top of it.
void LoFiFilterScreen::RenderOpenGLContent()
{
    const float scale = GetRenderScale();
    if (mRebuildPre)
    {
        mPreStrip.clear();
        GLDraw::BuildThickPolyline(FilterCurve(mPreOffset), mPreStrip, scale * mCurveThickness);
        mRebuildPre = false;
    }
    if (mRebuildPost)
    {
        const GLDraw::Polyline points = FilterCurve(mPostOffset);
        mPostStrip.clear();
        GLDraw::BuildThickPolyline(points, mPostStrip, scale * mCurveThickness);
        GLDraw::PointsToFloats(points, mPostFill);
        // Closes the area under the curve: along the bottom edge from the right corner to the
        // left, then up to the first point, whose x is 0. Without points there is no front() to
        // read.
        if (!points.empty())
            mPostFill.insert(mPostFill.end(),
                             {static_cast<float>(getWidth()), 0.0f, 0.0f, 0.0f, 0.0f, points.front().y});
        mRebuildPost = false;
    }
    Spectrum::RenderOpenGLContent();
    if (GetRenderContext() == nullptr)
        return;
    const juce::Colour colour = Current(mCurveColour);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The pre-filter curve is shown at a quarter of its opacity unless its mode is active.
    const auto pre = [&] {
        if (mPreOn)
            DrawStrip(mPreStrip, ScaledAlpha(colour, mMode == 1 ? 1.0f : 0.25f));
    };
    const auto post = [&] {
        if (!mPostOn)
            return;
        // The quad fades from a fifth of the curve's alpha at y = h (255 gives 51) to nothing at
        // 0.15 h.
        GLDraw::FillPolygon(mPostFill, [&] {
            const juce::Colour top = colour.withAlpha(static_cast<juce::uint8>(colour.getAlpha() * 0.2f));
            glBegin(GL_QUADS);
            glColor4f(top.getFloatRed(), top.getFloatGreen(), top.getFloatBlue(), top.getFloatAlpha());
            glVertex2f(0.0f, h);
            glVertex2f(w, h);
            glColor4f(top.getFloatRed(), top.getFloatGreen(), top.getFloatBlue(), 0.0f);
            glVertex2f(w, 0.15f * h);
            glVertex2f(0.0f, 0.15f * h);
            glEnd();
        });
        // The post-filter curve is dimmed only when the pre-filter has the focus and is itself
        // visible.
        DrawStrip(mPostStrip, mMode == 1 && mPreOn ? ScaledAlpha(colour, 0.5f) : colour);
    };
    // What is drawn later lies on top, so the pre-filter comes last in its own mode and first
    // otherwise.
    if (mMode == 1)
    {
        post();
        pre();
    }
    else
    {
        pre();
        post();
    }
    if (mAxisReady)
    {
        // Half the thickness is taken off so that the bar is centred on the frequency.
        const float s = scale * mNyquistThickness;
        GLDraw::FillRect(mAnalysis.FrequencyToX(mNyquist) - s / 2.0f, 0.0f, s, h, Current(mNyquistColour));
    }
}

void LoFiFilterScreen::mouseDown(const juce::MouseEvent& inEvent)
{
    Spectrum::mouseDown(inEvent);
    mDrag.Start(inEvent.getMouseDownPosition());
    // Lets a drag go on past the edge of the display; mouseUp hands the event to EndUnboundedDrag.
    inEvent.source.enableUnboundedMouseMovement(true);
}

void LoFiFilterScreen::mouseDrag(const juce::MouseEvent& inEvent)
{
    // The drag edits the "freq-cont" parameter, not the "freq" parameter that UpdateViewFromModel
    // takes the Nyquist frequency from.
    mDrag.Edit(*this, inEvent.getPosition(), mParamIds[kFreqCont], mParamIds[kJitter]);
}

void LoFiFilterScreen::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    mDrag.End();
    EndUnboundedDrag(inEvent);
}

} // namespace Vorlake::JuceVorlakeLib
