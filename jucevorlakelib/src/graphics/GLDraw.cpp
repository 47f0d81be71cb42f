/*
 * Turns curves, arcs and ellipses into vertex lists and paints them with fixed-function OpenGL.
 * The geometry builders touch no GL state and mostly append to the caller's list, which the
 * drawing functions then send as client arrays or between glBegin and glEnd. Colour, matrices,
 * blending and stencil are shared context state, so the order of calls matters. The functions that
 * mask through the stencil or render to a frame buffer set that state up, run a callback inside it
 * and then restore or disable what they used.
 */
#include "GLDraw.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace juce::gl;

namespace Vorlake::JuceVorlakeLib::GLDraw
{
namespace
{
constexpr float kByte = 1.0f / 255.0f;

// Sets the current GL colour, which holds for the vertices that follow: once before an array, or
// between vertices inside glBegin to get a blend.
void SetColour(juce::Colour inColour)
{
    glColor4f(inColour.getRed() * kByte, inColour.getGreen() * kByte, inColour.getBlue() * kByte,
              inColour.getAlpha() * kByte);
}

Point Normal(Point inDirection)
{
    return {-inDirection.y, inDirection.x};
}

// A zero vector stays zero instead of becoming NaN. The strip builders rely on this for repeated
// points.
Point UnitOf(Point inVector)
{
    const float length = inVector.getDistanceFromOrigin();
    return length > 0.0f ? inVector / length : Point();
}

// The count is in floats, two per vertex, so 8 floats draw 4 vertices. The data need only live
// until the call returns, because glDrawArrays reads client memory at once.
void DrawArray(const float* inFloats, std::size_t inCount, GLenum inMode)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, inFloats);
    glDrawArrays(inMode, 0, GLsizei(inCount / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawArray(const std::vector<float>& inFloats, GLenum inMode)
{
    DrawArray(inFloats.data(), inFloats.size(), inMode);
}
} // namespace

// Adds to the list without clearing it. An empty path adds nothing.
void FlattenPath(const juce::Path& inPath, std::vector<Polyline>& outPolylines)
{
    if (inPath.isEmpty())
        return;
    // Each sub-path becomes its own polyline with its last point: an open
    // sub-path must neither lose its end nor be joined to the next one.
    juce::PathFlatteningIterator it(inPath);
    Polyline* current = nullptr;
    while (it.next())
    {
        if (current == nullptr || it.subPathIndex == 0)
        {
            // Growing the list may move its elements, so the pointer is taken again after each new
            // polyline.
            outPolylines.emplace_back();
            current = &outPolylines.back();
            current->push_back({it.x1, it.y1});
        }
        current->push_back({it.x2, it.y2});
        if (it.closesSubPath)
            current = nullptr;
    }
}

// Appends both ends of the arc, hence one point more than segments: 4 segments from 0 to pi give 5
// points, pi/4 apart. The negated comparison also turns away NaN angles, along with an empty or
// backward range.
void AppendArcPoints(Polyline& ioPoints, Point inCentre, float inRadius, int inSegments, float inStart, float inEnd)
{
    // No segment at all gives no point: a count of 0 would divide the angle
    // by zero (points at NaN), a negative one would reserve a wrapped size.
    ioPoints.reserve(ioPoints.size() + size_t(std::max(0, inSegments + 1)));
    if (!(inStart < inEnd) || inSegments <= 0)
        return;
    for (int i = 0; i <= inSegments; ++i)
    {
        const float angle = inStart + (inEnd - inStart) / float(inSegments) * float(i);
        ioPoints.push_back({inCentre.x + inRadius * std::cos(angle), inCentre.y + inRadius * std::sin(angle)});
    }
}

// Samples each cubic at t = 0, 0.05 up to 0.95 and leaves its end to the start of the next, so two
// segments give 41 points. This expects joined segments; just the last one has its end added
// explicitly. Unlike the other builders, it clears the output first.
void FlattenCubicBeziers(const std::vector<Cubic>& inSegments, Polyline& outPoints)
{
    outPoints.clear();
    outPoints.reserve(20 * inSegments.size() + 1);
    for (const auto& s : inSegments)
        for (int step = 0; step < 20; ++step)
        {
            const float t = 0.05f * float(step);
            const float u = 1.0f - t;
            outPoints.push_back(s[0] * (u * u * u) + s[1] * (3 * t * u * u) + s[2] * (3 * t * t * u) +
                                s[3] * (t * t * t));
        }
    if (!inSegments.empty())
        outPoints.push_back(inSegments.back()[3]);
}

// Appends a band of the given width around the line as x, y pairs, alternating between its two
// sides in triangle strip order. Each segment runs from B to C, while A and D, the points before
// and after, give the directions for the joints. Fewer than two points add nothing.
void BuildThickPolyline(const Polyline& inPoints, std::vector<float>& outVertices, float inWidth)
{
    const size_t n = inPoints.size();
    if (n < 2)
        return;
    const float half = inWidth * 0.5f;
    // Ends closer than 0.0001 count as a closed line. Two points are always open, since wrapping
    // needs a third.
    const bool open = inPoints.front().getDistanceFrom(inPoints.back()) >= 0.0001f || n == 2;
    // The working list is the points with one more at each end: an open line
    // is extended by mirrored points, a closed one wraps around. It is read
    // through this index instead of being copied, so a curve stroked at every
    // frame allocates nothing but its vertices.
    const auto w = [&](size_t i) -> Point {
        if (open)
        {
            // Mirroring makes the direction before the first point equal to the one after it, so
            // the line ends in a square cut through the point.
            if (i == 0)
                return inPoints[0] * 2.0f - inPoints[1];
            if (i == n + 1)
                return inPoints[n - 1] * 2.0f - inPoints[n - 2];
            return inPoints[i - 1];
        }
        if (i == 0)
            return inPoints[n - 2];
        if (i < n)
            return inPoints[i - 1];
        if (i == n)
            return inPoints[0];
        return i == n + 1 ? inPoints[1] : inPoints[std::min<size_t>(2, n - 1)];
    };
    const auto push = [&](Point p) {
        outVertices.push_back(p.x);
        outVertices.push_back(p.y);
    };
    // Working index of B for segment k is k + 1.
    const size_t segments = open ? n - 1 : n;
    for (size_t k = 0; k < segments; ++k)
    {
        const size_t b = k + 1;
        const Point A = w(b - 1), B = w(b), C = w(b + 1), D = w(b + 2);
        const Point d1 = UnitOf(B - A), d2 = UnitOf(C - B), d3 = UnitOf(D - C);
        Point nB;
        float lB;
        // The miter offset is half the width divided by the cosine of half the turn. For a right
        // angle and width 4 that is 2 / 0.707 = 2.83. It grows without bound as the line folds
        // back, so turns with a cosine under -0.75 take the bevel instead.
        if (d1.getDotProduct(d2) >= -0.75f)
        {
            nB = UnitOf(Normal(d1 + d2));
            // Repeated points give zero directions: the plain half width then,
            // not a vertex at infinity.
            const float dot = nB.getDotProduct(Normal(d2));
            lB = std::abs(dot) > 1e-6f ? half / dot : half;
        }
        else
        {
            // Reversal: bevel on the outer side of the turn.
            push(B + Normal(d1) * half);
            push(B + Normal(d2) * half);
            push(B);
            nB = Normal(d2);
            lB = half;
        }
        Point nC;
        float lC;
        // A gentle turn, under about 41 degrees, ends on the plain normal; the next segment then
        // starts with its own miter.
        if (d2.getDotProduct(d3) > 0.75f)
        {
            nC = Normal(d2);
            lC = half;
        }
        else
        {
            // The same miter the next segment starts with, so the joint has no gap.
            nC = UnitOf(Normal(d2 + d3));
            const float dot = nC.getDotProduct(Normal(d2));
            if (nC.isOrigin() || std::abs(dot) < 1e-3f)
            {
                nC = Normal(d2);
                lC = half;
            }
            else
                lC = half / dot;
        }
        push(B + nB * lB);
        push(B - nB * lB);
        push(C + nC * lC);
        push(C - nC * lC);
    }
}

// Appends to the output, so several polylines can be gathered in one array.
void PointsToFloats(const Polyline& inPoints, std::vector<float>& outFloats)
{
    outFloats.reserve(outFloats.size() + 2 * inPoints.size());
    for (const auto& p : inPoints)
    {
        outFloats.push_back(p.x);
        outFloats.push_back(p.y);
    }
}

// Pairs each point with one 3 units to the side, against the direction Normal gives: a line
// running towards +x gets its partner at y - 3. The direction is the sum of the neighbouring unit
// directions, normalised again, so corners keep the distance of 3. At an exact reversal the sum is
// zero and both vertices coincide. Fewer than three points add nothing.
void BuildEdgeGlowStrip(const Polyline& inPoints, Polyline& outVertices)
{
    const size_t n = inPoints.size();
    if (n < 3)
        return;
    // Closed means exactly equal ends. The first and last point then use the same two neighbours
    // and get the same offset, so the strip meets itself.
    const bool closed = inPoints.front() == inPoints.back();
    for (size_t i = 0; i < n; ++i)
    {
        const Point p = inPoints[i];
        Point s;
        if (closed)
        {
            const Point prev = i == 0 ? inPoints[n - 2] : inPoints[i - 1];
            const Point next = i == n - 1 ? inPoints[1] : inPoints[i + 1];
            s = UnitOf(p - prev) + UnitOf(next - p);
        }
        else
        {
            // Open ends have one neighbour: their offset is perpendicular to
            // the end segment.
            if (i > 0)
                s += UnitOf(p - inPoints[i - 1]);
            if (i + 1 < n)
                s += UnitOf(inPoints[i + 1] - p);
        }
        const Point u = UnitOf({s.y, -s.x});
        outVertices.push_back(p);
        outVertices.push_back(p + u * 3.0f);
    }
}

// Half the larger radius, cut to a whole number, with 20 as the minimum: radius 30 gives 20
// segments and radius 100 gives 50.
int EllipseSegments(float inRadiusX, float inRadiusY)
{
    return int(std::max(std::max(inRadiusX, inRadiusY) * 0.5f, 20.0f));
}

void FillRect(float inX, float inY, float inWidth, float inHeight, juce::Colour inColour)
{
    SetColour(inColour);
    // On the stack: a grid of lines is a rectangle each, every frame.
    const float quad[] = {inX, inY, inX + inWidth, inY, inX + inWidth, inY + inHeight, inX, inY + inHeight};
    DrawArray(quad, std::size(quad), GL_QUADS);
}

namespace
{
// Walks the unit circle by rotating one vector step by step, so sine and cosine are computed just
// once. It emits one point more than there are segments; the last returns to the start, up to
// rounding, and closes the outline. The count must be above zero, which EllipseSegments ensures.
template <typename Emit>
void WalkEllipse(int inSegments, Emit inEmit)
{
    const float step = juce::MathConstants<float>::twoPi / float(inSegments);
    const float c = std::cos(step), s = std::sin(step);
    float u = 0.0f, v = 1.0f;
    for (int i = 0; i <= inSegments; ++i)
    {
        inEmit(u, v);
        const float nu = u * c - v * s;
        v = u * s + v * c;
        u = nu;
    }
}
} // namespace

void FillEllipse(Point inCentre, float inRadiusX, float inRadiusY, juce::Colour inColour)
{
    // The fan needs the centre as its first vertex, with the outline after it.
    std::vector<float> fan = {inCentre.x, inCentre.y};
    WalkEllipse(EllipseSegments(inRadiusX, inRadiusY), [&](float u, float v) {
        fan.push_back(inCentre.x + inRadiusX * u);
        fan.push_back(inCentre.y + inRadiusY * v);
    });
    SetColour(inColour);
    DrawArray(fan, GL_TRIANGLE_FAN);
}

// The thickness is split evenly across the outline: radius 10 with thickness 4 covers 8 to 12.
// Outer and inner points alternate, as a quad strip requires.
void DrawEllipseRing(Point inCentre, float inRadiusX, float inRadiusY, juce::Colour inColour, float inThickness)
{
    std::vector<float> strip;
    const float t = inThickness * 0.5f;
    WalkEllipse(EllipseSegments(inRadiusX, inRadiusY), [&](float u, float v) {
        strip.insert(strip.end(), {inCentre.x + (inRadiusX + t) * u, inCentre.y + (inRadiusY + t) * v,
                                   inCentre.x + (inRadiusX - t) * u, inCentre.y + (inRadiusY - t) * v});
    });
    SetColour(inColour);
    DrawArray(strip, GL_QUAD_STRIP);
}

void DrawArcBand(int inSegments, Point inCentre, float inRadiusA, juce::Colour inColourA, float inRadiusB,
                 juce::Colour inColourB, float inStart, float inEnd)
{
    glBegin(GL_QUADS);
    Polyline a, b;
    AppendArcPoints(a, inCentre, inRadiusA, inSegments, inStart, inEnd);
    AppendArcPoints(b, inCentre, inRadiusB, inSegments, inStart, inEnd);
    // Both arcs come from the same count and angles, so their indices match. Writing i + 1 < size
    // keeps an empty list from wrapping the unsigned size. Colours are set per vertex, giving a
    // blend from radius A to radius B.
    for (size_t i = 0; i + 1 < a.size(); ++i)
    {
        SetColour(inColourA);
        glVertex2f(a[i].x, a[i].y);
        glVertex2f(a[i + 1].x, a[i + 1].y);
        SetColour(inColourB);
        glVertex2f(b[i + 1].x, b[i + 1].y);
        glVertex2f(b[i].x, b[i].y);
    }
    glEnd();
}

void DrawEdgeGlowStrip(const Polyline& inPoints, juce::Colour inColourA, juce::Colour inColourB)
{
    Polyline vertices;
    BuildEdgeGlowStrip(inPoints, vertices);
    if (vertices.empty())
        return;
    glBegin(GL_QUAD_STRIP);
    for (size_t i = 0; i < vertices.size(); i += 2)
    {
        SetColour(inColourA);
        glVertex2f(vertices[i].x, vertices[i].y);
        SetColour(inColourB);
        glVertex2f(vertices[i + 1].x, vertices[i + 1].y);
    }
    glEnd();
}

// Draws four bands of black that fade from alpha 153 (0.6) at the border to 0 inside. Blending
// must already be on for the fade to show. The bands overlap in the corners, which come out
// darker.
void DrawEdgeShade(float inWidth, float inHeight, float inSide, float inTopBottom)
{
    const juce::Colour dark(juce::uint8(0), 0, 0, juce::uint8(153));
    const juce::Colour clear(juce::uint8(0), 0, 0, juce::uint8(0));
    // The corners have to be passed around the outline, outer pair first and then the inner pair
    // reversed, or the quad would cross itself.
    const auto band = [&](Point outer0, Point outer1, Point inner1, Point inner0) {
        SetColour(dark);
        glVertex2f(outer0.x, outer0.y);
        glVertex2f(outer1.x, outer1.y);
        SetColour(clear);
        glVertex2f(inner1.x, inner1.y);
        glVertex2f(inner0.x, inner0.y);
    };
    glBegin(GL_QUADS);
    band({0, 0}, {0, inHeight}, {inSide, inHeight}, {inSide, 0});
    band({inWidth, 0}, {inWidth, inHeight}, {inWidth - inSide, inHeight}, {inWidth - inSide, 0});
    band({0, 0}, {inWidth, 0}, {inWidth, inTopBottom}, {0, inTopBottom});
    band({0, inHeight}, {inWidth, inHeight}, {inWidth, inHeight - inTopBottom}, {0, inHeight - inTopBottom});
    glEnd();
}

// A fan from the first vertex is enough even for a concave outline, because the stencil pass keeps
// just the pixels covered an odd number of times.
void FillPolygon(const std::vector<float>& inVertices, DrawCallback inCallback)
{
    if (inVertices.empty())
        return;
    DrawThroughStencil(inVertices.data(), int(inVertices.size() / 2), 0, std::move(inCallback), GL_TRIANGLE_FAN);
}

// Marks the shape in the stencil buffer, then runs the callback with drawing limited to the marked
// pixels. The target needs a stencil buffer, and the stride is in bytes, 0 meaning tightly packed.
// Null or empty vertices return before any state is touched, without calling the callback.
void DrawThroughStencil(const float* inVertices, int inCount, int inStride, DrawCallback inCallback, GLenum inMode)
{
    DrawCallback callback = std::move(inCallback);
    if (inVertices == nullptr || inCount == 0)
        return;
    glEnable(GL_STENCIL_TEST);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // GL_NEVER makes each fragment fail, so the invert runs on all of them: one covering turns 0
    // into all ones, a second turns it back. The low bit is thus set where the coverage is odd.
    glStencilFunc(GL_NEVER, 0, 1);
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, inStride, inVertices);
    glDrawArrays(inMode, 0, inCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    // A pixel is zeroed as soon as it is drawn, so overlapping shapes in the callback paint it
    // once and do not blend twice.
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    // An empty cover draws nothing: calling it would throw on the rendering
    // thread (ending the process) with the stencil test left on.
    if (callback)
        callback();
    glDisable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
}

// Draws a long curve through a shader that takes at most 64 points at a time, one quad per chunk.
// The points should run in increasing x, and the program must be in use so that the uniforms reach
// it. Quads meet edge to edge while their point lists overlap, so line width near a seam is
// covered from both sides.
void DrawPolyline(const Polyline& inPoints, int inCount, float inOverlap, juce::Point<float> inSize,
                  const std::function<void(juce::OpenGLShaderProgram&)>& inCallback,
                  juce::OpenGLShaderProgram& inProgram)
{
    // Never more points than the list holds: a count beyond it would read past its end.
    const int count = std::min<int>(inCount, int(inPoints.size()));
    if (count <= 0)
        return;
    int i = 0;
    int j = 0;
    float left = inPoints[0].x;
    while (i < count)
    {
        const int k = std::min(count - i, 64);
        const int lastIndex = i + k - 1;
        int d = lastIndex;
        float right;
        // The quad stops an overlap short of its last point. With points at x = 0 to 99 and
        // overlap 4, the first chunk holds 0 to 63 and ends at 59; the second starts with point 55
        // and runs from 59 to 103, an overlap past the end.
        if (i + k < count)
        {
            while (d > i && inPoints[size_t(d)].x > inPoints[size_t(lastIndex)].x - inOverlap)
                --d;
            right = inPoints[size_t(d)].x;
        }
        else
            right = inPoints[size_t(d)].x + inOverlap;
        float segments[128] = {};
        for (int p = 0; p < k; ++p)
        {
            segments[2 * p] = inPoints[size_t(i + p)].x;
            segments[2 * p + 1] = inPoints[size_t(i + p)].y;
        }
        inProgram.setUniform("segments", segments, 128);
        // This is the number of points in the chunk; the rest of the array is zero and must not be
        // read as points.
        inProgram.setUniform("nb_segments", k);
        inProgram.setUniform("width", right - left);
        inProgram.setUniform("total_width", inSize.x);
        inProgram.setUniform("offset_x", left);
        inProgram.setUniform("height", inSize.y);
        inProgram.setUniform("iter", j);
        // Without a callback the chunk keeps the colours already set: calling
        // an empty one would throw on the rendering thread.
        if (inCallback)
            inCallback(inProgram);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(left, 0);
        glTexCoord2f(0, 1);
        glVertex2f(left, inSize.y);
        glTexCoord2f(1, 1);
        glVertex2f(right, inSize.y);
        glTexCoord2f(1, 0);
        glVertex2f(right, 0);
        glEnd();
        if (i + k >= count)
            break;
        int next = d;
        while (next > i && inPoints[size_t(next)].x > right - inOverlap)
            --next;
        // Always move on, even when the overlap reaches back over a whole chunk.
        i = std::max(next, i + 1);
        left = right;
        ++j;
    }
}

void RenderToFrameBuffer(FrameTarget* inTarget, DrawCallback inCallback, juce::Colour inClearColour, bool inClear)
{
    DrawCallback callback = std::move(inCallback);
    if (inTarget == nullptr || inTarget->frameBuffer == nullptr)
        return;
    glPushMatrix();
    // Saves viewport, scissor, blending, clear colour and matrix mode, all of which may change
    // below. The matrix itself is not part of the attributes and has its own push.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    inTarget->frameBuffer->makeCurrentRenderingTarget();
    glViewport(0, 0, inTarget->width, inTarget->height);
    // glClear ignores the viewport but obeys the scissor box, so the scissor keeps the clear
    // inside the target size.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, inTarget->width, inTarget->height);
    glLoadIdentity();
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage builds up in the texture: 0.5 over 0.5 gives 0.5
    // * 0.5 + 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    if (inClear)
    {
        glClearColor(inClearColour.getFloatRed(), inClearColour.getFloatGreen(), inClearColour.getFloatBlue(),
                     inClearColour.getFloatAlpha());
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // An empty callback renders only the clear: calling it would throw with
    // the matrix and attributes pushed and the frame buffer still bound.
    if (callback)
        callback();
    inTarget->frameBuffer->releaseAsRenderingTarget();
    // Attributes come back before the matrix: this restores the matrix mode, so the pop hits the
    // stack that was pushed even if the callback switched modes.
    glPopAttrib();
    glPopMatrix();
}

// Multiplies its projection onto the current matrix without resetting it, so an identity matrix is
// expected, as RenderToFrameBuffer loads. The flip reverses both texture axes, which turns the
// picture by 180 degrees.
void DrawTextureQuad(GLuint inTexture, float inWidth, float inHeight, bool inFlip, bool inClear)
{
    glOrtho(0, inWidth, 0, inHeight, -1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, inTexture);
    if (inClear)
        glClear(GL_COLOR_BUFFER_BIT);
    const float a = inFlip ? 1.0f : 0.0f;
    const float b = inFlip ? 0.0f : 1.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(a, a);
    glVertex2f(0, 0);
    glTexCoord2f(a, b);
    glVertex2f(0, inHeight);
    glTexCoord2f(b, b);
    glVertex2f(inWidth, inHeight);
    glTexCoord2f(b, a);
    glVertex2f(inWidth, 0);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
void DrawDimmedOverlay(int inWidth, int inHeight, juce::Colour inDim, const std::vector<juce::Rectangle<int>>& inAreas,
                       const DrawCallback& inStrokes)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are swapped to put y = 0 at the top, as in components.
    glOrtho(0, inWidth, inHeight, 0, -1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(inDim.getFloatRed(), inDim.getFloatGreen(), inDim.getFloatBlue(), inDim.getFloatAlpha());
    // Areas are blended one after another, so a place covered by two of them is dimmed twice.
    for (const juce::Rectangle<int>& area : inAreas)
        glRectf(static_cast<float>(area.getX()), static_cast<float>(area.getY()), static_cast<float>(area.getRight()),
                static_cast<float>(area.getBottom()));
    // The dim colour is still current here, so strokes must set their own. The callback has to
    // leave projection as the matrix mode with its pushes balanced, or the pop below restores the
    // wrong matrix.
    if (inStrokes)
        inStrokes();
    glPopMatrix();
}
} // namespace Vorlake::JuceVorlakeLib::GLDraw
