// Drawing helpers of the widgets that paint with OpenGL on the editor's
// rendering thread (filter screens, scopes, curve tracers). Every function
// expects the editor's context to be current.
#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Vorlake::JuceVorlakeLib::GLDraw
{
using Point = juce::Point<float>;
using Polyline = std::vector<Point>;
using Cubic = std::array<Point, 4>;
using DrawCallback = std::function<void()>;

struct FrameTarget
{
    std::unique_ptr<juce::OpenGLFrameBuffer> frameBuffer;
    int width = 0;
    int height = 0;
};

// -- Geometry (no OpenGL calls) ------------------------------------------------
// One polyline per sub-path; a sub-path is kept whole, open or closed.
void FlattenPath(const juce::Path& inPath, std::vector<Polyline>& outPolylines);
void AppendArcPoints(Polyline& ioPoints, Point inCentre, float inRadius, int inSegments, float inStart, float inEnd);
void FlattenCubicBeziers(const std::vector<Cubic>& inSegments, Polyline& outPoints);
void BuildThickPolyline(const Polyline& inPoints, std::vector<float>& outVertices, float inWidth);
void PointsToFloats(const Polyline& inPoints, std::vector<float>& outFloats);
// The vertices of DrawEdgeGlowStrip: colour-A point, colour-B point, per input point.
void BuildEdgeGlowStrip(const Polyline& inPoints, Polyline& outVertices);
// The segment count of the ellipse functions for these radii.
int EllipseSegments(float inRadiusX, float inRadiusY);

// -- Drawing -----------------------------------------------------------------------
void FillRect(float inX, float inY, float inWidth, float inHeight, juce::Colour inColour);
void FillEllipse(Point inCentre, float inRadiusX, float inRadiusY, juce::Colour inColour);
void DrawEllipseRing(Point inCentre, float inRadiusX, float inRadiusY, juce::Colour inColour, float inThickness);
void DrawArcBand(int inSegments, Point inCentre, float inRadiusA, juce::Colour inColourA, float inRadiusB,
                 juce::Colour inColourB, float inStart, float inEnd);
void DrawEdgeGlowStrip(const Polyline& inPoints, juce::Colour inColourA, juce::Colour inColourB);
void DrawEdgeShade(float inWidth, float inHeight, float inSide, float inTopBottom);
void FillPolygon(const std::vector<float>& inVertices, DrawCallback inCallback);
void DrawThroughStencil(const float* inVertices, int inCount, int inStride, DrawCallback inCallback, GLenum inMode);
void DrawPolyline(const Polyline& inPoints, int inCount, float inOverlap, juce::Point<float> inSize,
                  const std::function<void(juce::OpenGLShaderProgram&)>& inCallback,
                  juce::OpenGLShaderProgram& inProgram);
void RenderToFrameBuffer(FrameTarget* inTarget, DrawCallback inCallback, juce::Colour inClearColour, bool inClear);
void DrawTextureQuad(GLuint inTexture, float inWidth, float inHeight, bool inFlip, bool inClear);
// The overlays over the editor (tutorial focus, zone picker): a projection in
// component pixels (origin top left), the areas dimmed with the colour, then
// the overlay's own strokes drawn by the callback in the same projection.
void DrawDimmedOverlay(int inWidth, int inHeight, juce::Colour inDim, const std::vector<juce::Rectangle<int>>& inAreas,
                       const DrawCallback& inStrokes);
} // namespace Vorlake::JuceVorlakeLib::GLDraw
