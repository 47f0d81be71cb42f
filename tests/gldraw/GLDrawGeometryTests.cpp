/*
 * Checks the drawing helpers' geometry and the shader source translation as plain data, without an
 * OpenGL context. The geometry tests pass short point lists to the helpers and compare the points
 * or vertex floats that come back. They reuse one output vector per test and clear it between
 * cases, so each expected count covers a single call. The translation tests compare whole strings,
 * so line order and final newlines count too.
 */
#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"
#include "graphics/ShaderTranslation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace GLDraw = Vorlake::JuceVorlakeLib::GLDraw;
using GLDraw::Point;

namespace
{
TEST(GLDrawGeometry, FlattenPathKeepsEachSubPathWhole)
{
    juce::Path path;
    path.startNewSubPath(0, 0); // open
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    path.startNewSubPath(50, 50); // closed
    path.lineTo(60, 50);
    path.lineTo(60, 60);
    path.closeSubPath();
    path.startNewSubPath(100, 0); // open, after a closed one
    path.lineTo(110, 0);
    std::vector<GLDraw::Polyline> lines;
    GLDraw::FlattenPath(path, lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (GLDraw::Polyline{{0, 0}, {10, 0}, {10, 10}}));
    // Closing a sub-path repeats its start point, so three corners give four points; the open ones
    // end at their last corner.
    EXPECT_EQ(lines[1], (GLDraw::Polyline{{50, 50}, {60, 50}, {60, 60}, {50, 50}}));
    EXPECT_EQ(lines[2], (GLDraw::Polyline{{100, 0}, {110, 0}}));

    lines.clear();
    GLDraw::FlattenPath(juce::Path(), lines);
    EXPECT_TRUE(lines.empty());
}

TEST(GLDrawGeometry, ArcsAndCurves)
{
    GLDraw::Polyline arc;
    // Equal start and end angles add no point at all, not even the start.
    GLDraw::AppendArcPoints(arc, {10, 10}, 5, 4, 1.0f, 1.0f);
    EXPECT_TRUE(arc.empty());
    GLDraw::AppendArcPoints(arc, {10, 10}, 5, 4, 0.0f, juce::MathConstants<float>::halfPi);
    // Four steps give five points, because both ends of the arc are included.
    ASSERT_EQ(arc.size(), 5u);
    EXPECT_NEAR(arc.front().x, 15, 1e-5);
    EXPECT_NEAR(arc.front().y, 10, 1e-5);
    EXPECT_NEAR(arc.back().x, 10, 1e-5);
    EXPECT_NEAR(arc.back().y, 15, 1e-5); // clockwise on screen, y down

    GLDraw::Polyline curve;
    GLDraw::FlattenCubicBeziers(
        {{Point{0, 0}, Point{1, 1}, Point{2, 1}, Point{3, 0}}, {Point{3, 0}, Point{4, -1}, Point{5, -1}, Point{6, 0}}},
        curve);
    // Two curves of 20 steps share their joint: 1 + 2 * 20 = 41 points, with the joint (3, 0)
    // once, at index 20.
    ASSERT_EQ(curve.size(), 41u);
    EXPECT_EQ(curve.back(), (Point{6, 0}));
    EXPECT_EQ(curve[20], (Point{3, 0}));

    EXPECT_EQ(GLDraw::EllipseSegments(10, 10), 20);
    EXPECT_EQ(GLDraw::EllipseSegments(100, 50), 50);
}

TEST(GLDrawGeometry, ThickPolylineJoints)
{
    std::vector<float> v;
    GLDraw::BuildThickPolyline({{0, 0}, {10, 0}}, v, 2);
    // Two floats per vertex: width 2 puts a pair at y = 1 and y = -1 at each end of the segment.
    EXPECT_EQ(v, (std::vector<float>{0, 1, 0, -1, 10, 1, 10, -1}));

    // A U-turn is bevelled: 3 extra vertices before the segment's four.
    v.clear();
    // The path turns back almost onto itself, where a mitre would become extremely long.
    GLDraw::BuildThickPolyline({{0, 0}, {10, 0}, {0, 0.01f}}, v, 2);
    EXPECT_EQ(v.size(), 2u * (4 + 3 + 4));

    // Closed square: every segment starts mitred, half * sqrt(2) along the bisector.
    v.clear();
    GLDraw::BuildThickPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, v, 2);
    // Four sides give five blocks of four vertices (8 floats each), the fifth starting at the
    // first corner again.
    ASSERT_EQ(v.size(), 2u * 4 * 5);
    for (size_t s = 0; s < 5; ++s)
    {
        const Point corner[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        const Point first{v[8 * s], v[8 * s + 1]};
        // At a right angle with half width 1, the mitre reaches 1 / cos(45°) = sqrt(2). Only the
        // distance is compared, not the side.
        EXPECT_NEAR(first.getDistanceFrom(corner[s]), std::sqrt(2.0f), 1e-4) << s;
    }
}

TEST(GLDrawGeometry, EdgeGlowStripOffsets)
{
    // Closed: every point is offset 3 px along the bisector's left normal.
    GLDraw::Polyline strip;
    GLDraw::BuildEdgeGlowStrip({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, strip);
    // Each input point gives a pair, itself and its offset twin, so four points make eight.
    ASSERT_EQ(strip.size(), 8u);
    for (size_t i = 0; i < strip.size(); i += 2)
        EXPECT_NEAR(strip[i].getDistanceFrom(strip[i + 1]), 3.0f, 1e-5);

    // Open: the ends get a perpendicular offset instead of garbage from a
    // missing neighbour; a curve drawn left to right glows above it.
    strip.clear();
    GLDraw::BuildEdgeGlowStrip({{0, 0}, {10, 0}, {20, 0}}, strip);
    ASSERT_EQ(strip.size(), 6u);
    for (size_t i = 0; i < strip.size(); i += 2)
    {
        EXPECT_FLOAT_EQ(strip[i + 1].x, strip[i].x);
        EXPECT_FLOAT_EQ(strip[i + 1].y, -3.0f);
    }
    strip.clear();
    // Two points make no strip; three, as above, are enough.
    GLDraw::BuildEdgeGlowStrip({{0, 0}, {10, 0}}, strip);
    EXPECT_TRUE(strip.empty());
}
} // namespace

namespace
{
TEST(ShaderTranslation, CoreProfilesGetTheirVersionAndWords)
{
    using Vorlake::JuceVorlakeLib::ShaderStage;
    using Vorlake::JuceVorlakeLib::TranslateShaderSource;
    // The flag is true for a core profile; with false the source must come back unchanged.
    const Vorlake::JuceVorlakeLib::ShadingLanguage compat{450, false}, core150{150, true}, core330{330, true};
    struct Case
    {
        const char* what;
        std::string source;
        ShaderStage stage;
        Vorlake::JuceVorlakeLib::ShadingLanguage language;
        std::string expected;
    };
    // The comment before the version line checks that the new version line still moves to the very
    // top.
    const std::string vertex = "// pass-through\n#version 120\nattribute vec2 position;\nvarying vec2 texCoord;\n"
                               "void main() { texCoord = position; }\n";
    // In a fragment "varying" becomes "in", whereas in a vertex shader it becomes "out".
    const std::string fragment = "#version 120\nuniform sampler2D texture0;\nvarying vec2 texCoord;\n"
                                 "void main() { gl_FragColor = texture2D(texture0, texCoord); }\n";
    const Case cases[] = {
        {"compatibility keeps the source", vertex, ShaderStage::kVertex, compat, vertex},
        {"compatibility keeps a fragment", fragment, ShaderStage::kFragment, compat, fragment},
        {"core vertex: version replaced, in/out", vertex, ShaderStage::kVertex, core150,
         "#version 150\n// pass-through\nin vec2 position;\nout vec2 texCoord;\n"
         "void main() { texCoord = position; }\n"},
        {"core fragment: output declared, texture()", fragment, ShaderStage::kFragment, core330,
         "#version 330\nout vec4 fragColor;\nuniform sampler2D texture0;\nin vec2 texCoord;\n"
         "void main() { fragColor = texture(texture0, texCoord); }\n"},
        {"no version line of its own", "void main() { gl_FragColor = vec4(1.0); }", ShaderStage::kFragment, core150,
         "#version 150\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }"},
        {"only whole words are renamed", "varying float varyingAmount;\nfloat texture2DScale;\n", ShaderStage::kVertex,
         core150, "#version 150\nout float varyingAmount;\nfloat texture2DScale;\n"},
        {"a stage's words only", "attribute vec4 a;\n", ShaderStage::kFragment, core150,
         "#version 150\nout vec4 fragColor;\nattribute vec4 a;\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateShaderSource(c.source, c.stage, c.language), c.expected) << c.what;
}

// No OpenGL is loaded in this program: a GL call would crash.
TEST(ShaderTranslation, WithoutAContextNoProgramIsSelected)
{
    // Even "common/Default", which loads once a context is set, is refused here, and the refused
    // name is not recorded as current.
    Vorlake::JuceVorlakeLib::RenderContext bare;
    for (const char* name : {"common/Default", "common/Texture"})
        EXPECT_FALSE(bare.LoadShaderProgram(name)) << name;
    EXPECT_EQ(bare.GetCurrentProgramName(), "");
}

TEST(ShaderTranslation, FileLinesAreJoinedWithNewlines)
{
    // "\r\n" becomes "\n" and just one final line end is dropped, so "a\n\nb\n\n" keeps one; a
    // lone "\r" is ordinary text.
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "a\nb"}, {"a\nb", "a\nb"},   {"a\n\nb\n\n", "a\n\nb\n"},
        {"a\rb\r", "a\rb"},     {"\r\n\r\n", "\n"}, {"", ""},
    };
    // PrintToString escapes the control characters, so a failure shows which line ends the input
    // had.
    for (const auto& [file, joined] : cases)
        EXPECT_EQ(Vorlake::JuceVorlakeLib::JoinShaderLines(file), joined) << testing::PrintToString(file);
}
} // namespace
