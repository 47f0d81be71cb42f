/*
 * Simulates a cable as a chain of point masses joined by springs and draws it as a shaded line.
 * Step turns elapsed time into a number of SubStep calls, which move the nodes between the two
 * fixed ends. UpdateIfMoved then compares the nodes with the points last drawn and, when they
 * differ enough, has CableStyle rebuild its path and repaint. Node positions are in the
 * coordinates of the component's parent, while the path is relative to the component itself. The
 * colour table has to be built before painting for the shading to appear.
 */
#include "Cable.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
// Adding this and taking it off again turns remnants such as 1e-310 into exactly 0, because they
// vanish in the rounding, while values of ordinary size are unchanged. That keeps slow denormal
// numbers out of a cable coming to rest. It relies on the compiler not simplifying the sum away.
constexpr double kFlush = 1e-50;

// Vectors shorter than 1e-4 give zero, so nodes lying on top of each other produce no bending
// force rather than a division by zero.
juce::Point<double> Unit(juce::Point<double> inVector)
{
    const double length = inVector.getDistanceFromOrigin();
    return length < 1e-4 ? juce::Point<double>() : inVector / length;
}
} // namespace

CableStyle::CableStyle(const juce::String& inName) : SmartComponent(inName)
{
    mGradient.fill(juce::Colours::transparentBlack);
    setInterceptsMouseClicks(false, false);
}

void CableStyle::BuildColourTable(juce::Colour inBase)
{
    const float h = inBase.getHue();
    const float s = inBase.getSaturation();
    const float b = inBase.getBrightness();
    const float a = inBase.getFloatAlpha();
    juce::Colour highlight = juce::Colour::fromHSV(h, s, std::min(1.0f, 2 * b), a);
    highlight = highlight.withSaturation(std::min(1.0f, highlight.getSaturation() * 0.5f));
    const juce::Colour shadow = juce::Colour::fromHSV(h, s, std::min(1.0f, b / 2), a);
    // Index 0 gives the shadow and 255 the highlight: with high 200 and low 100, i = 128 gives 200
    // - 100 * 127 / 255 = 151.
    const auto channel = [](int high, int low, int i) { return juce::uint8(high - (high - low) * (255 - i) / 255); };
    for (int i = 0; i < 256; ++i)
        mGradient[size_t(i)] = juce::Colour(channel(highlight.getRed(), shadow.getRed(), i),
                                            channel(highlight.getGreen(), shadow.getGreen(), i),
                                            channel(highlight.getBlue(), shadow.getBlue(), i), highlight.getAlpha());
    const auto towardWhite = [](int base) { return juce::uint8(base - (base - 255) * 128 / 255); };
    mGradient[256] = juce::Colour(towardWhite(inBase.getRed()), towardWhite(inBase.getGreen()),
                                  towardWhite(inBase.getBlue()), inBase.getAlpha());
}

void CableStyle::RebuildPath(const std::vector<CableNode>& inNodes)
{
    juce::RectangleList<int> dirty;
    // Segment areas in the component's coordinates where it stands when they
    // are added: the old ones before the box moves, the new ones after.
    const auto addSegment = [&](juce::Point<int> a, juce::Point<int> b) {
        // Expanding by the thickness covers the stroke's width and keeps a level or upright
        // segment from being an empty rectangle.
        const auto r = juce::Rectangle<int>(a, b).expanded(mThickness) - getPosition();
        if (!r.isEmpty())
            dirty.add(r);
    };
    for (int i = 0; i + 1 < kPointCount; ++i)
        addSegment(mPoints[size_t(i)], mPoints[size_t(i + 1)]);

    const size_t count = std::min<size_t>(inNodes.size(), kPointCount);
    if (count == 0)
        return;
    int minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (size_t i = 0; i < count; ++i)
    {
        const auto& p = inNodes[i].position;
        // UpdateIfMoved converts positions with the same expression; if the two differed, nodes at
        // rest could count as moved.
        mPoints[i] = {int(p.x + 0.5), int(p.y + 0.5)};
        minX = std::min(minX, mPoints[i].x);
        maxX = std::max(maxX, mPoints[i].x);
        minY = std::min(minY, mPoints[i].y);
        maxY = std::max(maxY, mPoints[i].y);
    }
    const auto bounds = getBounds();
    if (std::abs(minX - bounds.getX()) > 5 || std::abs(minY - bounds.getY()) > 5 ||
        std::abs(maxX - bounds.getRight()) > 5 || std::abs(maxY - bounds.getBottom()) > 5)
        setBounds(minX - 10, minY - 10, maxX - minX + 20, maxY - minY + 20);
    // Read after setBounds, which may have moved the component: with its left edge at 90, a node
    // at x = 100 is drawn at 10.
    const juce::Point<int> at = getPosition();
    mPath.clear();
    mPath.startNewSubPath((mPoints[0] - at).toFloat());
    for (size_t i = 1; i < count; ++i)
        mPath.lineTo((mPoints[i] - at).toFloat());
    for (size_t i = 0; i + 1 < count; ++i)
        addSegment(mPoints[i], mPoints[i + 1]);
    if (isVisible())
        for (const auto& r : dirty)
            repaint(r);
}

void CableStyle::PaintContent(juce::Graphics& g)
{
    const int w = mThickness;
    if (g.getClipBounds().isEmpty() || mPath.isEmpty())
        return;
    // Strokes the same path repeatedly, each time narrower and lighter, which makes the line look
    // round. With w = 6 the widths are 4, 3 and 2 and the table indices 0, 128 and 255. As i stays
    // below w / 2, the width never reaches zero.
    for (int i = 0; i < w / 2.0; ++i)
    {
        const double raw = i * 512.0 / (w - 2);
        // A thickness of 2 gives 0 / 0 here, hence the NaN test before the cast to int.
        const int index = std::isnan(raw) || raw >= 255.0 ? 255 : std::max(0, int(raw));
        juce::Colour colour = mGradient[size_t(index)];
        if (i == 0)
            colour = colour.withAlpha(juce::uint8(128));
        g.setColour(colour);
        g.strokePath(mPath, juce::PathStrokeType(2.0f * w / 3.0f - float(i), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }
}

Cable::Cable(const juce::String& inName, double inX1, double inY1, double inX2, double inY2,
             const CablePhysics& inPhysics)
    : mStyle(std::make_unique<CableStyle>(inName)), mPhysics(inPhysics)
{
    ResetNodes(inX1, inY1, inX2, inY2);
}

void Cable::ResetNodes(double inX1, double inY1, double inX2, double inY2)
{
    mNodes.assign(kNodeCount, CableNode());
    const double half = (kNodeCount - 1) / 2.0;
    for (unsigned i = 0; i < kNodeCount; ++i)
    {
        const double t = double(i) / (kNodeCount - 1);
        CableNode& node = mNodes[i];
        node.position = {inX1 + (inX2 - inX1) * t, inY1 + (inY2 - inY1) * t};
        const double g = (half - i) / half;
        // The depth follows a half circle, 0 at both ends and 50 in the middle. The max guards the
        // root against a slightly negative rounding result.
        node.depth = 50.0 * std::sqrt(std::max(0.0, 1.0 - g * g));
        node.mass = mPhysics.mass;
        // A mass of practically zero gets an inverse of 0, so forces leave such a node's velocity
        // unchanged.
        node.inverseMass = node.mass > 1e-25 ? 1.0 / node.mass : 0.0;
        // The links point into mNodes, so anything that reallocates the vector must set them
        // again.
        node.previous = i > 0 ? &mNodes[i - 1] : nullptr;
        node.next = i + 1 < kNodeCount ? &mNodes[i + 1] : nullptr;
    }
    mNodes.front().movable = false;
    mNodes.back().movable = false;
    mEndToEndDistance = mNodes.front().position.getDistanceFrom(mNodes.back().position);
}

void Cable::DragEndTo(double inX, double inY)
{
    const std::size_t n = mNodes.size();
    if (n < 2)
        return;
    const juce::Point<double> target(inX, inY);
    const juce::Point<double> delta = target - mNodes.back().position;
    // Spreads the move along the chain so that no single segment takes all the stretch: with 5
    // nodes and an end moved by 40, the inner ones shift by 10, 20 and 30.
    for (std::size_t k = 1; k + 1 < n; ++k)
        mNodes[k].position += delta * (double(k) / double(n - 1));
    mNodes.back().position = target;
    mEndToEndDistance = mNodes.front().position.getDistanceFrom(mNodes.back().position);
}

juce::Point<double> Cable::Projected(const CableNode& inNode) const
{
    const juce::Point<double> origin(mPhysics.perspectiveOriginX, mPhysics.perspectiveOriginY);
    // Pushes a node away from the origin in proportion to its depth: at depth 50 and scale 0.01, a
    // distance of 100 becomes 150. The ends have depth 0 and stay in place.
    return inNode.position + (inNode.position - origin) * (inNode.depth * mPhysics.perspectiveScale);
}

void Cable::Fade(uint32_t inTimeMs)
{
    const juce::Point<double> finger(mPhysics.fingerX, mPhysics.fingerY);
    double nearest = 2147483648.0;
    for (const auto& node : mNodes)
        nearest = std::min(nearest, Projected(node).getDistanceFrom(finger));
    const auto squared = [&](const CableNode& n) {
        const auto d = Projected(n) - finger;
        return d.x * d.x + d.y * d.y;
    };
    // The finger strength serves as the hover distance here. Within 20 units of either projected
    // end the cable does not count as hovered.
    const bool overBody =
        nearest < mPhysics.fingerStrength && squared(mNodes.front()) > 400.0 && squared(mNodes.back()) > 400.0;
    const float alpha = mStyle->getAlpha();
    if (overBody)
    {
        // The cable dims only after more than 300 ms over its body, so a quick pass leaves it
        // alone. From 0.8 it takes about six calls to reach 0.2.
        if (inTimeMs - mLastOffBodyTime > 300)
            mStyle->setAlpha(std::max(0.2f, alpha - 0.1f));
    }
    else
    {
        mLastOffBodyTime = inTimeMs;
        mStyle->setAlpha(std::min(0.8f, alpha + 0.1f));
    }
}

void Cable::SubStep()
{
    for (auto& p : mNodes)
    {
        const double k = p.bendStiffness;
        // An end node bends as if a further node lay just below it (y grows downwards), which
        // turns its segment towards pointing straight up.
        const juce::Point<double> below = p.position + juce::Point<double>(0.0, 1.0);
        const juce::Point<double> r = p.previous ? p.previous->position : below;
        const juce::Point<double> s = p.next ? p.next->position : below;
        const auto u1 = Unit(p.position - r);
        const auto u2 = Unit(s - p.position);
        // The cross product of two unit vectors is the sine of the bend: 0 for a straight run, 1
        // at a right angle. The force acts across the segment and pushes the neighbour back
        // towards the straight line.
        const double c = u1.x * u2.y - u2.x * u1.y;
        if (p.next)
            p.next->bendForce += juce::Point<double>(u2.y, -u2.x) * (c * k);
        const auto w1 = Unit(p.position - s);
        const auto w2 = Unit(r - p.position);
        const double c2 = w1.x * w2.y - w2.x * w1.y;
        if (p.previous)
            p.previous->bendForce += juce::Point<double>(w2.y, -w2.x) * (c2 * k);
    }
    const juce::Point<double> finger(mPhysics.fingerX, mPhysics.fingerY);
    // Positions stay fixed during both passes, so only the damping sees the velocity from the
    // first. Each pass adds its own change of velocity; dropping one would roughly halve the
    // acceleration and change how the cable feels.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& node : mNodes)
        {
            if (!node.movable)
            {
                node.force = {};
                continue;
            }
            juce::Point<double> f = node.bendForce;
            if (node.previous)
                f += (node.previous->position - node.position) * mPhysics.springStrength;
            if (node.next)
                f += (node.next->position - node.position) * mPhysics.springStrength;
            f.x -= mPhysics.airDamping * node.velocity.x;
            f.y = node.gravityFactor * mPhysics.gravity * node.mass + f.y - mPhysics.airDamping * node.velocity.y;
            if (mPhysics.fingerActive && node.previous && node.next)
            {
                const auto q = Projected(node);
                // The reach grows with the gap between the neighbours: 9 across and 7 down give 4
                // times the finger size.
                const double r0 = std::sqrt(std::abs(node.previous->position.y - node.next->position.y) +
                                            std::abs(node.previous->position.x - node.next->position.x)) *
                                  mPhysics.fingerSize;
                const auto d = q - finger;
                const double m = d.x * d.x + d.y * d.y;
                if (m < r0 * r0 && m > 1e-25)
                {
                    const double root = std::sqrt(m);
                    // The push points away from the finger, at full strength close to it, half at
                    // half the reach and zero at its edge, so nodes enter and leave without a
                    // jerk.
                    f += d * ((mPhysics.fingerStrength - mPhysics.fingerStrength * root / r0) / root);
                }
            }
            node.force = f;
            node.velocity = node.velocity + f * (node.inverseMass * mPhysics.deltaTime) +
                            juce::Point<double>(kFlush, kFlush) - juce::Point<double>(kFlush, kFlush);
        }
    // Nodes move only after all velocities are known, so their order in the vector does not affect
    // the forces. The bending forces are cleared here because both passes need them.
    for (auto& node : mNodes)
    {
        node.bendForce = {};
        node.position = node.position + node.velocity * mPhysics.deltaTime + juce::Point<double>(kFlush, kFlush) -
                        juce::Point<double>(kFlush, kFlush);
    }
}

void Cable::Step(uint32_t inTimeMs)
{
    // One substep per 10 ms, at least 1 and at most 100: 35 ms gives 3, and the remaining 5 ms are
    // dropped. The unsigned difference stays right when the millisecond counter wraps.
    const int elapsed = int(double(inTimeMs - mLastStepTime) * 0.1);
    mLastSubSteps = std::clamp(elapsed, 1, 100);
    mLastStepTime = inTimeMs;
    if (!mPhysics.fingerActive && !mAlwaysSimulate)
        Fade(inTimeMs);
    for (int i = 0; i < mLastSubSteps; ++i)
        SubStep();
}

void Cable::UpdateIfMoved()
{
    const auto& drawn = mStyle->GetDrawnPoints();
    int sum = 0;
    for (size_t i = 0; i < mNodes.size() && i < drawn.size(); ++i)
    {
        const auto& p = mNodes[i].position;
        const int dx = int(p.x + 0.5) - drawn[i].x;
        const int dy = int(p.y + 0.5) - drawn[i].y;
        // The root damps large offsets and the cast drops fractions: eleven nodes off by one pixel
        // trigger a rebuild, whereas a single node must be off by 121. Comparing with the drawn
        // points lets slow drift add up until it shows.
        sum += int(std::sqrt(double(std::abs(dy) + std::abs(dx))));
        if (sum > 10)
        {
            mStyle->RebuildPath(mNodes);
            return;
        }
    }
}
} // namespace Vorlake::JuceVorlakeLib
