/*
 * Checks the two ways a GUI XML snippet repeats its nodes: a for loop around a body, and a replace
 * node that repeats its siblings. Both work through string constants in the shared context, which
 * hold the current value while the visitor runs, so the helpers record what a node looks like at
 * visit time. They differ in ownership of the names: a loop brings its own and refuses one that
 * exists, while replace sets constants that must already be defined. Both helpers return an error
 * as a list with the message as its single entry.
 */
#include "DeclarativeUI/ForLoop.h"
#include "DeclarativeUI/ReplaceNodes.h"

#include "GuiXmlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace guitest;
using Strings = std::vector<std::string>;

// Walks "<r><for .../></r>" (the for's body is "<n v=BODY/>") and returns the
// visited values, or the error.
Strings RunFor(const std::string& inAttributes, const std::string& inBody, SShared& ioShared,
               std::uint32_t inFlags = DefineNumericConstants)
{
    // The body sits in an attribute because Walk expands attribute values on each visit, while the
    // loop variables are set.
    Xml xml("<r><for " + inAttributes + "><n v=\"" + inBody + "\"/></for></r>");
    Strings values;
    const std::string message = MessageOf([&] {
        // Keeps what follows the first '=': "n v=1red" becomes "1red".
        for (const std::string& visited : Walk(xml.Root(), ioShared, inFlags))
            values.push_back(visited.substr(visited.find('=') + 1));
    });
    // On an error the values are dropped and the message alone is returned.
    return message.empty() ? values : Strings{message};
}

TEST(ForExpansion, ValuesOfRangesAndLists)
{
    struct Case
    {
        const char* attributes;
        const char* body;
        Strings expected;
    };
    // Ranges go down as well as up, with a positive step either way: 5 to 1 by 2 gives 5, 3, 1.
    // Letters take the case of the start, so a to E stays lower case. Lists drop empty items but
    // keep spaces, and the index counts from 1. The step must hit the end exactly: 1 to 4 is a
    // distance of 3, which a step of 2 misses.
    const Case cases[] = {
        {"src=\"I\" from=\"1\" to=\"3\"", "${I}", {"1", "2", "3"}},
        {"src=\"I\" from=\"1\" to=\"3\" inclusive=\"false\"", "${I}", {"1", "2"}},
        {"src=\"I\" from=\"5\" to=\"1\" inc=\"2\"", "${I}", {"5", "3", "1"}},
        {"src=\"I\" from=\"a\" to=\"E\"", "${I}", {"a", "b", "c", "d", "e"}},
        {"src=\"I\" from=\"N - 1\" to=\"N\"", "${I}", {"1", "2"}},
        {"src=\"I\" in=\"x,,y\"", "${I}", {"x", "y"}},
        {"src=\"I\" in=\"1, 2\"", "${I}", {"1", " 2"}},
        {"src=\"C\" in=\"red,green,blue\" index=\"K\"", "${K}${C}", {"1red", "2green", "3blue"}},
        {"src=\"I\" from=\"1\" to=\"3\" inclusive=\"false\" index=\"K\"", "${K}:${I}", {"1:1", "2:2"}},
        {"src=\"X\" from=\"1\" to=\"3\" src2=\"Y\" in2=\"a,b\"",
         "",
         {"<for>: All src must have the same number of values (2 values for Y conflicts with 3 for previous srcs."}},
        {"src=\"I\" in=\"a\" from=\"1\"", "", {"<for>: src can't have both 'in' and 'from'/'to' for the same src."}},
        {"src=\"I\" from=\"1\"", "", {"<for>: src needs 'from' and 'to', or 'in'."}},
        {"from=\"1\" to=\"2\"", "", {"<for>: requires at least one src."}},
        {"src=\"N\" from=\"1\" to=\"2\"", "", {"String constant N already exists !"}},
        // Refused instead of dividing by zero or looping forever.
        {"src=\"I\" from=\"1\" to=\"3\" inc=\"0\"", "", {"<for>: inc of src must be 1 or more, not 0."}},
        {"src=\"I\" from=\"1\" to=\"3\" src2=\"J\" from2=\"1\" to2=\"3\" inc2=\"-1\"",
         "",
         {"<for>: inc2 of src2 must be 1 or more, not -1."}},
        {"src=\"I\" from=\"1\" to=\"4\" inc=\"2\"",
         "",
         {"<for>: the range of src from 1 to 4 is not a multiple of its step 2."}},
        {"src=\"I\" from=\"e\" to=\"a\" inc=\"3\"",
         "",
         {"<for>: the range of src from e to a is not a multiple of its step 3."}},
        {"src=\"I\" in=\",,\"", "", {"<for>: in of src gives no value."}},
        {"src=\"I\" from=\"1\" to=\"2 ^ 40\"", "", {"attribute to too big: 1099511627776 (max 2147483647)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        SShared shared = MakeShared(2);
        // N exists in both tables. As a loop variable it clashes with the string constant, while
        // in a bound such as "N - 1" it is read as the number 2, giving 1.
        shared.mStringConstants["N"] = "taken";
        shared.mDoubleConstants.Assign("N", 2.0);
        EXPECT_EQ(RunFor(c.attributes, c.body, shared), c.expected);
        // Each row that succeeds gives at least two values and an error gives one entry, so the
        // size tells them apart.
        if (c.expected.size() > 1)
        {
            // Nothing of the loop stays behind.
            EXPECT_EQ(shared.mStringConstants.size(), 1u);
            // The one constant left in each table is the N defined above.
            EXPECT_EQ(shared.mDoubleConstants.Size(), 1u);
        }
    }
}

TEST(ForExpansion, NumericLoopVariablesAreDoubleConstantsWhenAsked)
{
    SShared shared = MakeShared(1);
    // Both sources advance together: the first pass has I = 1 and F = 0.5, the second I = 2 and F
    // = 1.5. List items that read as numbers count as numeric too.
    Xml xml("<r><for src=\"I\" from=\"1\" to=\"2\" src2=\"F\" in2=\"0.5,1.5\"><n/></for></r>");
    std::vector<double> seen;
    UIBuilderUtils::ForEachChildNode(
        xml.Root(), shared,
        [&](const XmlNode&) {
            seen.push_back(*shared.mDoubleConstants.Find("I"));
            seen.push_back(*shared.mDoubleConstants.Find("F"));
        },
        DefineNumericConstants);
    EXPECT_EQ(seen, (std::vector<double>{1.0, 0.5, 2.0, 1.5}));
    // The numeric constants last only as long as the loop.
    EXPECT_TRUE(shared.mDoubleConstants.Empty());
    // Without the flag the loop still runs, but its variable is not entered among the numeric
    // constants.
    UIBuilderUtils::ForEachChildNode(
        xml.Root(), shared, [&](const XmlNode&) { EXPECT_EQ(shared.mDoubleConstants.Find("I"), nullptr); }, 0);
}

Strings RunReplace(const std::string& inChildren, SShared& ioShared, bool inUpdateDoubles = false)
{
    Xml xml("<panel>" + inChildren + "</panel>");
    Strings visited;
    const std::string message = MessageOf([&] {
        // The visitor is called for each sibling under each set of aliases, and reads the
        // constants as they are at that moment.
        ApplyReplaceNode(
            xml.Root(), ioShared, {},
            [&](const XmlNode& inNode) {
                std::string line(XmlName(&inNode));
                // An empty constant is left out of the line, so NAME and LABEL show up only once
                // an item has given them a value.
                for (const char* name : {"A", "B", "L", "NAME", "LABEL"})
                    if (!ioShared.mStringConstants.at(name).empty())
                        line += " " + std::string(name) + "=" + ioShared.mStringConstants.at(name);
                visited.push_back(line);
            },
            inUpdateDoubles);
    });
    return message.empty() ? visited : Strings{message};
}

TEST(ReplaceGroups, AliasSetsAndTheirErrors)
{
    struct Case
    {
        const char* children;
        Strings expected;
    };
    // An extra alias without a start counts from 0, and one with a start moves along with the
    // first: three steps from x reach z, from y they would pass it. Each item makes a pass of its
    // own, and a later item sees the aliases of earlier ones. B is not found in a dest although it
    // is a string constant, because only aliases set by the replace count there. A group keeps its
    // replace to its own children.
    const Case cases[] = {
        {"<replace src=\"A\" from=\"1\" to=\"3\"/><c/>", {"c A=1 B=0 L=0", "c A=2 B=0 L=0", "c A=3 B=0 L=0"}},
        {"<replace src=\"A\" from=\"3\" to=\"1\"/><c/>", {"c A=3 B=0 L=0", "c A=2 B=0 L=0", "c A=1 B=0 L=0"}},
        {"<replace src=\"A\" from=\"A\" to=\"d\"/><c/>",
         {"c A=A B=0 L=0", "c A=B B=0 L=0", "c A=C B=0 L=0", "c A=D B=0 L=0"}},
        {"<replace src=\"A\" from=\"1\" to=\"3\" src2=\"L\"/><c/>",
         {"c A=1 B=0 L=0", "c A=2 B=0 L=1", "c A=3 B=0 L=2"}},
        {"<replace src=\"A\" from=\"a\" to=\"c\" src2=\"L\" from2=\"x\"/><c/>",
         {"c A=a B=0 L=x", "c A=b B=0 L=y", "c A=c B=0 L=z"}},
        {"<replace src=\"A\" from=\"a\" to=\"c\" src2=\"L\" from2=\"y\"/><c/>",
         {"Can't use letters in array node because it would go after Z."}},
        // Descending: the extra alias runs upward from below its start.
        {"<replace src=\"A\" from=\"c\" to=\"a\" src2=\"L\" from2=\"a\"/><c/>",
         {"Can't use letters in array node because it would go before A."}},
        {"<replace src=\"A\" from=\"1\" to=\"1\"><item src=\"NAME\" dest=\"n${A}\"/>"
         "<item src=\"LABEL\" dest=\"l${NAME}\"/></replace><c/>",
         {"c A=1 B=0 L=0 NAME=n1", "c A=1 B=0 L=0 NAME=n1 LABEL=ln1"}},
        {"<replace src=\"A\" from=\"1\" to=\"1\"><item src=\"NAME\" dest=\"${B}\"/></replace><c/>",
         {"In string \"${B}\", constant not found: B"}},
        {"<replace src=\"A\" from=\"1\" to=\"1\"><item src=\"NAME\"/></replace><c/>",
         {"Attribute (dest) required not defined"}},
        {"<c/><group><replace src=\"A\" from=\"1\" to=\"2\"/><d/></group><e/>",
         {"Group failed in panel: as soon as there is a group, we cant have different children - move it to a group "
          "wihtout replace"}},
        {"<c/><group><replace src=\"B\" from=\"1\" to=\"2\"/><d/></group>",
         {"c A=0 B=0 L=0", "group A=0 B=0 L=0", "d A=0 B=1 L=0", "d A=0 B=2 L=0"}},
        {"<replace src=\"Z\" from=\"1\" to=\"1\"/><c/>", {"Constant Z has not been defined in string constants"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.children);
        SShared shared = MakeShared(2);
        // Replace only assigns to names that exist, so the ones used are defined up front; Z is
        // left out to get the error.
        shared.mStringConstants = {{"A", "0"}, {"B", "0"}, {"L", "0"}, {"NAME", ""}, {"LABEL", ""}};
        EXPECT_EQ(RunReplace(c.children, shared), c.expected);
    }
}

TEST(ReplaceGroups, NumericAliasValuesUpdateDoubleConstants)
{
    SShared shared = MakeShared(2);
    shared.mStringConstants = {{"A", "0"}, {"B", "0"}, {"C", "0"}};
    // C starts at 7 so that a partial reading of "3px" as 3 would show.
    shared.mDoubleConstants.Assign("C", 7.0);
    RunReplace("<replace src=\"A\" from=\"2\" to=\"2\"><item src=\"B\" dest=\"0x10\" src2=\"C\" dest2=\"3px\"/>"
               "</replace><c/>",
               shared, true);
    // A and B had no numeric constant before; the numeric alias values create them.
    EXPECT_EQ(*shared.mDoubleConstants.Find("A"), 2.0);
    // The text 0x10 is read as hexadecimal, 16.
    EXPECT_EQ(*shared.mDoubleConstants.Find("B"), 16.0);
    // "3px" is not a number as a whole, so the old value stays.
    EXPECT_EQ(*shared.mDoubleConstants.Find("C"), 7.0);
}

} // namespace
