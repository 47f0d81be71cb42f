/*
 * Steps a cable through time by hand and checks its node positions, sub-step counts, fading and
 * painted tube. The motion tests set gravity, mass or finger in a CablePhysics, build the cable on
 * it and pass rising times to Step, so no real clock is involved. The physics can also be changed
 * between steps. Painting starts from the nodes: the path is rebuilt from them before the style is
 * drawn.
 */
#include "graphics/Cable.h"

#include <gtest/gtest.h>

using Vorlake::JuceVorlakeLib::Cable;
using Vorlake::JuceVorlakeLib::CablePhysics;

namespace
{
TEST(Cable, SagsWithFixedEnds)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CablePhysics physics;
    physics.fingerX = -1000; // no finger near the cable
    physics.fingerY = -1000;
    Cable cable("c", 10, 100, 310, 100, physics);
    for (uint32_t t = 10; t <= 2000; t += 10)
        cable.Step(t);
    const auto& nodes = cable.GetNodes();
    EXPECT_EQ(nodes.front().position, juce::Point<double>(10, 100));
    EXPECT_EQ(nodes.back().position, juce::Point<double>(310, 100));
    // Nodes 10 and 29 mirror each other, which puts the middle between nodes 19 and 20. The y axis
    // points down, so a sag gives values above 100.
    const double middle = nodes[20].position.y;
    EXPECT_GT(middle, 110.0);
    EXPECT_TRUE(std::isfinite(middle));
    // The sag is deepest in the middle and symmetric.
    EXPECT_GT(middle, nodes[5].position.y);
    EXPECT_NEAR(nodes[10].position.y, nodes[29].position.y, 1e-6);
}

TEST(Cable, SubStepsPerCall)
{
    CablePhysics physics;
    Cable cable("c", 0, 0, 100, 0, physics);
    cable.Step(0);
    EXPECT_EQ(cable.GetLastSubSteps(), 1);
    cable.Step(5000);
    // One call is capped at 100 sub-steps, however long the gap.
    EXPECT_EQ(cable.GetLastSubSteps(), 100);
    cable.Step(5035);
    // Time lost to the cap is not made up later: the 35 units since the last call give 3
    // sub-steps.
    EXPECT_EQ(cable.GetLastSubSteps(), 3);
}

TEST(Cable, WeightlessCableNeverMoves)
{
    CablePhysics physics;
    // Gravity keeps its default, so the zero mass alone must hold the cable still. A division by
    // it would fail the test as well, since NaN equals nothing.
    physics.mass = 0.0;
    Cable cable("c", 0, 0, 100, 0, physics);
    cable.Step(1000);
    for (const auto& node : cable.GetNodes())
        EXPECT_EQ(node.position.y, 0.0);
}

TEST(Cable, FingerPushesTheCableAway)
{
    CablePhysics physics;
    physics.gravity = 0.0;
    physics.fingerX = 150;
    physics.fingerY = 5; // just below the middle
    Cable cable("c", 0, 0, 300, 0, physics);
    for (uint32_t t = 10; t <= 500; t += 10)
        cable.Step(t);
    // The finger is below the cable, so the push goes up, towards negative y.
    EXPECT_LT(cable.GetNodes()[20].position.y, -1.0);
}

TEST(Cable, PointerRestingOnTheBodyFadesIt)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CablePhysics physics;
    physics.fingerActive = false;
    physics.gravity = 0.0;
    physics.fingerX = 150;
    physics.fingerY = 0;
    Cable cable("c", 0, 0, 300, 0, physics);
    cable.GetStyle().setAlpha(0.8f);
    cable.Step(10);
    for (uint32_t t = 100; t <= 2000; t += 100)
        cable.Step(t);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.2f, 0.01f);
    physics.fingerX = 5; // within 20 pixels of an end
    for (uint32_t t = 2100; t <= 3000; t += 100)
        cable.Step(t);
    // The fade returns to the 0.8 set before the first step, not to full opacity.
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.01f);
}

TEST(Cable, TubeIsShadedFromRimToHighlight)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CablePhysics physics;
    Cable cable("c", 10, 20, 90, 20, physics);
    auto& style = cable.GetStyle();
    style.BuildColourTable(juce::Colour(0xFF3060C0));
    const auto& table = style.GetGradient();
    EXPECT_LT(table[0].getBrightness(), table[255].getBrightness());
    // Integer arithmetic that truncates towards zero: (48 - 255) * 128 / 255 is -103, so red
    // becomes 48 + 103 = 151.
    EXPECT_EQ(table[256].getRed(), juce::uint8(0x30 - (0x30 - 255) * 128 / 255));

    // A layout's width (through the component's own setter) is the tube's
    // thickness; the box still follows the points.
    static_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent&>(style).SetComponentWidth(9);
    EXPECT_EQ(style.GetThickness(), 9);
    style.RebuildPath(cable.GetNodes());
    // The points span x 10 to 90 at y 20, and a margin of 10 on each side gives this box whatever
    // the thickness.
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(0, 10, 100, 20));
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    juce::Graphics g(image);
    style.paintEntireComponent(g, false);
    // Centre line: the narrowest stroke, near the highlight; the rim: the shadow at half alpha.
    const juce::Colour centre = image.getPixelAt(50, 10);
    const juce::Colour rim = image.getPixelAt(50, 7);
    EXPECT_EQ(centre.getAlpha(), 255);
    EXPECT_GT(centre.getBrightness(), rim.getBrightness());
    EXPECT_EQ(image.getPixelAt(50, 2).getAlpha(), 0);
}
} // namespace
