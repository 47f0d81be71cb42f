// Placement of a floating component (popup, window, combo-box list) relative to
// a reference component: beside, above, below, inside a corner, centred, or at
// given coordinates, stored as fractions of the parent's size.
#pragma once

#include "basictools/XmlTools.h"

#include <tsl/robin_map.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SShared;
class SmartComponent;

class ReferencePosition
{
public:
    // No alignment: explicit coordinates, or above the reference with the left
    // edges aligned when none are given.
    static constexpr std::int32_t kNoAlignment = 128;

    ReferencePosition() = default;
    ReferencePosition(const ReferencePosition&) = default;
    ReferencePosition& operator=(const ReferencePosition&) = default;
    virtual ~ReferencePosition() = default;

    // Reads the rf- attributes (and their earlier custom-comp- names, with a
    // warning). The component name is used in messages.
    void ReadAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, const std::string& inComponentName,
                        const SShared& inShared);
    // Finds every reference name under the root; the last becomes current.
    void ResolveReferences(const SmartComponent& inRoot);
    // Computes the position against the current reference, checks that it lies
    // inside the parent and stores it as fractions of the parent's size. Does
    // nothing without a current reference or without a parent.
    void InitRefPosition(SmartComponent& ioComponent);
    // The aligned position in pixels, clamped into the parent. Does nothing
    // without a current reference or without a parent.
    void ComputeAlignedPosition(SmartComponent& ioComponent);
    // "0" -> 128; one or two units of C or a letter (T, B, L, R) and a modifier
    // (O outside, anything else inside).
    static std::int32_t ParseAlignment(std::string_view inText);

    // The placement may move the component ("rf-change-comp-pos").
    bool mChangeCompPos = true;
    // The reference components by name (not owned).
    tsl::robin_map<std::string, SmartComponent*> mReferences;
    // The key in mReferences of the component to place against.
    std::string mReferenceName;
    // Side and alignment bits ("rf-alignment"), or kNoAlignment.
    std::int32_t mAlignment = kNoAlignment;
    // Paddings in pixels, scaled by the render scale when applied.
    std::int32_t mPaddingX = 0;
    std::int32_t mPaddingY = 0;
    // Explicit coordinates ("rf-x", "rf-y"; -1 when not given); after
    // InitRefPosition the position as fractions of the parent's size.
    float mRelativeX = -1.0f;
    float mRelativeY = -1.0f;
    // The containers the placement takes into account ("rf-container-ref").
    std::vector<std::string> mContainerRefs;
    // Set by the placement when explicit coordinates were given.
    bool mPlaced = false;

private:
    SmartComponent* CurrentReference() const;
};

// Base of the widgets that place themselves by a reference.
class ReferencePositionHandler
{
public:
    virtual ~ReferencePositionHandler() = default;
    ReferencePosition mReferencePosition;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
