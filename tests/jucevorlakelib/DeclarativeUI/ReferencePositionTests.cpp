/*
 * Checks how a placement record goes from text to a position inside a parent. ParseAlignment or
 * ReadAttributes fills the alignment, padding and explicit coordinates, ResolveReferences looks up
 * the named components, and InitRefPosition turns all that into mRelativeX and mRelativeY, or
 * throws when the component does not fit. The references must be resolved and the sizes set before
 * InitRefPosition runs. Errors are compared as texts through MessageOf, so a table can hold good
 * and refused input side by side. A last test covers parameter name lists and their check for a
 * missing parameter.
 */
#include "DeclarativeUI/ParamList.h"
#include "DeclarativeUI/ReferencePosition.h"

#include "GuiXmlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace guitest;

TEST(ReferencePosition, AlignmentTexts)
{
    // The text "0" gives 128, the alignment of a fresh record. BOLIxyz gives the same 19 as BOLI,
    // so text after two complete codes is ignored, but BOT, with a single letter after its first
    // code, is refused.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "128"},
        {"BOLI", "19"},
        {"C", "0"},
        {"CC", "0"},
        {"CTO", "1"},
        {"TX", "2"},
        {"ROBI", "36"},
        {"LOC", "8"},
        {"BOLIxyz", "19"},
        {"Q", "bad alignment syntax for reference position: \"Q\""},
        {"QX", "bad alignment syntax for reference position: \"QX\""},
        {"BOT", "bad alignment syntax for reference position: \"BOT\""},
        {"", "bad alignment syntax for reference position: \"\""},
    };
    for (const auto& [text, expected] : cases)
    {
        std::string result;
        const std::string message =
            MessageOf([&] { result = std::to_string(ReferencePosition::ParseAlignment(text)); });
        // A refused text leaves result empty, so the message takes its place in the comparison.
        EXPECT_EQ(message.empty() ? result : message, expected) << text;
    }
}

TEST(ReferencePosition, ReadsPlacementAttributes)
{
    // The record is read under syntax version 2.
    SShared shared = MakeShared(2);
    struct Case
    {
        const char* attributes;
        const char* expected; // "alignment padX padY x y change" or the message
    };
    // A value of -1 stands for a coordinate that was not given. The x-rel value 4.5 is rounded to
    // a padding of 5 and sets the alignment to 0. An rf-alignment beside it wins: the padding of 5
    // is dropped for rf-padding-alignment, or for 0 without one. Alignment "0" may go with rf-x,
    // while "BO" may not.
    const Case cases[] = {
        {"", "128 0 0 -1 -1 1"},
        {"rf-alignment=\"0\" rf-x=\"10\"", "128 0 0 10 -1 1"},
        {"rf-alignment=\"BO\" rf-x=\"10\"", "N : rf-alignment is not compatible with rf-{x|y}[-rel]"},
        {"custom-comp-x-rel=\"4.5\"", "0 5 0 -1 -1 1"},
        {"custom-comp-x-rel=\"5\" rf-alignment=\"RI\" rf-padding-alignment=\"3\"", "24 3 3 -1 -1 1"},
        {"custom-comp-x-rel=\"5\" rf-alignment=\"RI\"", "24 0 0 -1 -1 1"},
        {"custom-comp-placement=\"TO\" padding-around-comp=\"2\" change-comp-pos=\"0\"", "1 2 2 -1 -1 0"},
        {"custom-comp-y=\"7\"", "128 0 0 -1 7 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        Xml xml(std::string("<popup ") + c.attributes + "/>");
        // A new record for each row, so no attribute of an earlier row can show through.
        ReferencePosition position;
        const std::string message = MessageOf([&] { position.ReadAttributes(xml.Root(), nullptr, "N", shared); });
        const std::string result =
            Vorlake::MakeMessage(position.mAlignment, " ", position.mPaddingX, " ", position.mPaddingY, " ",
                                 position.mRelativeX, " ", position.mRelativeY, " ", position.mChangeCompPos);
        EXPECT_EQ(message.empty() ? result : message, c.expected);
    }
}

// A parent of 100 x 100 holding a reference R at (20, 30), 40 x 10, and the
// placed component.
struct Scene
{
    // The two components are created with new because the parent takes them over; the references
    // to them stay valid as long as the scene lives.
    Scene(int inWidth, int inHeight)
        : parent("P"), reference(*new SmartComponent("R")), placed(*new SmartComponent("K"))
    {
        // References are the parent's named children, which it owns.
        parent.AddSmartChild(&reference);
        parent.AddSmartChild(&placed);
        parent.setBounds(0, 0, 100, 100);
        reference.setBounds(20, 30, 40, 10);
        placed.setSize(inWidth, inHeight);
        // InitRefPosition does nothing for a component without a JUCE parent, so both are attached
        // here. addChildComponent does not make them visible, which placing does not need.
        parent.addChildComponent(reference);
        parent.addChildComponent(placed);
        position.mContainerRefs = {"R"};
        // The lookup goes by name among the parent's smart children, so it has to follow
        // AddSmartChild.
        position.ResolveReferences(parent);
    }
    SmartComponent parent;
    SmartComponent& reference;
    SmartComponent& placed;
    ReferencePosition position;
};

TEST(ReferencePosition, PlacesAgainstTheReference)
{
    struct Case
    {
        const char* alignment;
        int padding;
        float x;
        float y;
    };
    // R covers x 20 to 60 and y 30 to 40. For "BO" the 10 x 10 component gets x = 20 + (40 - 10) /
    // 2 = 35 and y = 30 + 10 = 40; a padding of 5 pulls y back to 35.
    const Case cases[] = {
        {"0", 0, 20, 20},    // above, left edges aligned
        {"BO", 0, 35, 40},   // below, centred
        {"BO", 5, 35, 35},   // overlaps the bottom by the padding
        {"BI", 5, 35, 25},   // top 5 above the reference's top
        {"TORO", 0, 60, 20}, // above, to the right
        {"LI", 0, 50, 30},   // right edges aligned, centred vertically
        {"TOLO", 0, 10, 20}, // above, to the left
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        Scene scene(10, 10);
        scene.position.mAlignment = ReferencePosition::ParseAlignment(c.alignment);
        scene.position.mPaddingX = scene.position.mPaddingY = c.padding;
        scene.position.InitRefPosition(scene.placed);
        // After placing, the position is a fraction of the parent's size. The parent is 100 x 100,
        // so times 100 gives pixels: 0.35 is x 35.
        EXPECT_FLOAT_EQ(scene.position.mRelativeX * 100.0f, c.x);
        EXPECT_FLOAT_EQ(scene.position.mRelativeY * 100.0f, c.y);
    }
}

TEST(ReferencePosition, RefusesPositionsOutsideTheParent)
{
    // The limit is inclusive: 0 + 100 just fills the parent's width of 100 and is accepted, while
    // one pixel more is refused below.
    Scene fits(100, 10);
    fits.position.mRelativeX = 0.0f;
    fits.position.mRelativeY = 0.0f;
    fits.position.InitRefPosition(fits.placed);
    EXPECT_TRUE(fits.position.mPlaced);

    Scene wide(101, 10);
    wide.position.mRelativeX = 0.0f;
    wide.position.mRelativeY = 0.0f;
    // The message names the reference R, not the placed component K.
    EXPECT_EQ(MessageOf([&] { wide.position.InitRefPosition(wide.placed); }),
              "Component too large - x:0.000000 w:101 pw:100 for component R");

    // Above R the start would be 30 - 120 = -90. It is first clamped to 0, and then the height of
    // 120 exceeds the parent's 100.
    Scene tall(10, 120);
    tall.position.mAlignment = ReferencePosition::ParseAlignment("TO");
    EXPECT_EQ(MessageOf([&] { tall.position.InitRefPosition(tall.placed); }),
              "Component too high - y:0.000000 h:120 ph:100 for component R");
    // Below R the start would be 40. Pulling the bottom edge up to the parent's gives 100 - 120 =
    // -20, and a negative start is refused with another message.
    Scene tallBelow(10, 120);
    tallBelow.position.mAlignment = ReferencePosition::ParseAlignment("BO");
    EXPECT_EQ(MessageOf([&] { tallBelow.position.InitRefPosition(tallBelow.placed); }),
              "Component not well positionned - y:-20.000000");

    // Clamped into the parent: 20 - 30 would start left of it.
    Scene clamped(30, 10);
    clamped.position.mAlignment = ReferencePosition::ParseAlignment("LO");
    clamped.position.InitRefPosition(clamped.placed);
    EXPECT_EQ(clamped.position.mRelativeX, 0.0f);

    // An explicit coordinate is not clamped as an aligned one is. The value has to differ from -1,
    // which would count as not given.
    Scene left(10, 10);
    left.position.mRelativeX = -2.0f;
    EXPECT_EQ(MessageOf([&] { left.position.InitRefPosition(left.placed); }),
              "Component not well positionned - x:-2.000000");

    // The parent of the first scene holds R, so the first name is found and the second one raises
    // the error.
    ReferencePosition missing;
    missing.mContainerRefs = {"R", "nowhere"};
    EXPECT_EQ(MessageOf([&] { missing.ResolveReferences(fits.parent); }),
              "[SmartComponent] Mandatory child nowhere not found");
}

TEST(ReferencePosition, WithoutAParentNothingMoves)
{
    Scene scene(10, 10);
    SmartComponent orphan("orphan");
    // With a parent, BO would set both coordinates; here they keep their -1 through both calls.
    scene.position.mAlignment = ReferencePosition::ParseAlignment("BO");
    scene.position.InitRefPosition(orphan);
    scene.position.ComputeAlignedPosition(orphan);
    EXPECT_EQ(scene.position.mRelativeX, -1.0f);
    EXPECT_EQ(scene.position.mRelativeY, -1.0f);
}

// A popup copies its record in when it opens and back when it closes: the
// copy shares the components but nothing else with its source.
TEST(ReferencePosition, FreshRecordsAndCopies)
{
    const ReferencePosition fresh;
    EXPECT_TRUE(fresh.mChangeCompPos);
    EXPECT_EQ(fresh.mAlignment, 128);
    EXPECT_EQ(fresh.mPaddingX, 0);
    EXPECT_EQ(fresh.mPaddingY, 0);
    EXPECT_EQ(fresh.mRelativeX, -1.0f);
    EXPECT_EQ(fresh.mRelativeY, -1.0f);
    EXPECT_TRUE(fresh.mReferences.empty() && fresh.mReferenceName.empty() && fresh.mContainerRefs.empty());
    EXPECT_FALSE(fresh.mPlaced);

    SmartComponent reference("R");
    ReferencePosition source;
    // The map holds plain pointers. This component lives on the stack, so neither record may
    // delete it.
    source.mReferences["R"] = &reference;
    source.mReferenceName = "R";
    source.mContainerRefs = {"R"};
    source.mRelativeX = 0.25f;
    source.mPlaced = true;
    ReferencePosition copy;
    copy = source;
    EXPECT_EQ(copy.mReferences.at("R"), &reference);
    EXPECT_EQ(copy.mRelativeX, 0.25f);
    EXPECT_TRUE(copy.mPlaced);
    // Changes the name, the map and the list of the copy; the source has to keep all three.
    copy.mReferenceName = "Other";
    copy.mReferences.erase("R");
    copy.mContainerRefs.clear();
    EXPECT_EQ(source.mReferenceName, "R");
    EXPECT_EQ(source.mReferences.at("R"), &reference);
    EXPECT_EQ(source.mContainerRefs, std::vector<std::string>{"R"});

    // Assigns the record to itself through an alias. An assignment that emptied its containers
    // before copying would lose the entry for R here.
    ReferencePosition& self = source;
    source = self;
    EXPECT_EQ(source.mReferences.size(), 1u);
    EXPECT_EQ(source.mReferenceName, "R");
}

TEST(ParamList, FixedNamesComeFirstAndRequiredOnesAreChecked)
{
    ParamList xml;
    xml.mNames = {"A", "B"};
    xml.mValue = 7;
    // The fixed names go in front and shift those from the XML, so A moves from index 0 to index
    // 2. The value is taken over from the XML list.
    const ParamList list(xml, {"EditedBand", "Scale"});
    EXPECT_EQ(list.mNames, (std::vector<std::string>{"EditedBand", "Scale", "A", "B"}));
    EXPECT_EQ(list.mValue, 7);

    SmartComponent knob("Knob");
    IViewControlledWithParamList bound;
    bound.mOwner = &knob;
    // An id of -1 is an unbound parameter. Index 5 lies past the end of the two ids and is
    // reported the same way instead of being read.
    bound.mParameterIds = {-1, 12};
    EXPECT_EQ(MessageOf([&] { bound.CheckRequiredParameter(0); }), "Knob: Missing required parameter .");
    EXPECT_EQ(MessageOf([&] { bound.CheckRequiredParameter(1); }), "");
    EXPECT_EQ(MessageOf([&] { bound.CheckRequiredParameter(5); }), "Knob: Missing required parameter .");
    // Without an owner the title before the colon is left out, and the check still throws its own
    // error.
    bound.mOwner = nullptr;
    EXPECT_EQ(MessageOf([&] { bound.CheckRequiredParameter(0); }), ": Missing required parameter .");
}

} // namespace
