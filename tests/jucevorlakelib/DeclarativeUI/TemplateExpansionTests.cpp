/*
 * Runs small XML snippets through the expansion of directives and component templates and compares
 * the nodes that come out, in order, with an expected list. The context made by MakeShared carries
 * the state: a walk adds constants for the body it is visiting and takes them away afterwards, so
 * several tests look into the context's maps during the walk and again once it has returned.
 * Template tests first read the definitions into the context and then walk the uses, because a use
 * is resolved against what was read before. Error cases compare the text of the exception.
 */
#include "DeclarativeUI/ComponentTemplate.h"
#include "DeclarativeUI/UIBuilderUtils.h"

#include "GuiXmlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace guitest;
using Strings = std::vector<std::string>;

TEST(TemplateExpansion, IfExpandsOnOneOrOnPositiveValues)
{
    struct Case
    {
        const char* constant;
        // Decides whether the positive_or_negative attribute is written on the node at all.
        bool positiveOrNegative;
        bool expands;
    };
    // Without the attribute the value has to be 1, so 2 yields nothing. With it 2 passes, but 0.9
    // and -3 do not: being above zero is not enough, and a negative value never expands here.
    const Case cases[] = {{"1", false, true},   {"2", false, false},    {"2", true, true},
                          {"0.9", true, false}, {"0 - 3", true, false}, {"V - 1", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.constant);
        SShared shared = MakeShared(2);
        // Used by the last case: V - 1 gives 2 - 1 = 1, which shows that the condition is an
        // expression over the constants and not a literal.
        shared.mDoubleConstants.Assign("V", 2.0);
        Xml xml(std::string("<r><if constant=\"") + c.constant + "\"" +
                (c.positiveOrNegative ? " positive_or_negative=\"\"" : "") + "><a/></if></r>");
        EXPECT_EQ(Walk(xml.Root(), shared), c.expands ? Strings{"a"} : Strings{});
    }
    // A missing condition is an error, not a false condition that silently drops the body.
    SShared shared = MakeShared(2);
    Xml missing("<r><if><a/></if></r>");
    EXPECT_EQ(MessageOf([&] { Walk(missing.Root(), shared); }), "if: Attribute (constant) required not defined");
}

TEST(TemplateExpansion, WithDefinesConstantsForItsBodyOnly)
{
    SShared shared = MakeShared(2);
    Xml xml("<r><with src=\"a\" double=\"2.7\" src2=\"s\" string2=\"x${a}\" src4=\"never\" double4=\"1\">"
            "<n v=\"${a}\" w=\"${s}\"/></with></r>");
    // The string is expanded before the double is defined.
    EXPECT_EQ(MessageOf([&] { Walk(xml.Root(), shared); }), "In string \"x${a}\", constant not found: a");

    // The numbered attributes are read without gaps: src3 is absent, so src4 is not reached and
    // "never" stays undefined.
    Xml ok("<r><with src=\"a\" double=\"2.7\" src2=\"c\" color2=\"red\" src4=\"never\" string4=\"1\">"
           "<n v=\"${a}\"/></with></r>");
    std::vector<double> seen;
    UIBuilderUtils::ForEachChildNode(
        ok.Root(), shared,
        [&](const XmlNode&) {
            // The constants exist only while the body is visited, so they have to be checked
            // inside the callback. The double keeps 2.7, while the string constant defined beside
            // it holds the truncated "2".
            seen.push_back(*shared.mDoubleConstants.Find("a"));
            EXPECT_EQ(shared.mStringConstants.at("a"), "2");
            EXPECT_EQ(shared.mColourConstants.at("c"), 0xFFFF0000u);
            EXPECT_EQ(shared.mStringConstants.count("never"), 0u);
        },
        0);
    // Also proves that the callback ran exactly once; with no visit at all, the expectations
    // inside it would pass unnoticed.
    EXPECT_EQ(seen, std::vector<double>{2.7});
    EXPECT_TRUE(shared.mStringConstants.empty());
    EXPECT_TRUE(shared.mDoubleConstants.Empty());
    EXPECT_TRUE(shared.mColourConstants.empty());

    // The double's string twin meets the existing string constant.
    shared.mStringConstants["a"] = "taken";
    EXPECT_EQ(MessageOf([&] { Walk(ok.Root(), shared); }), "String constant a already exists !");

    // The first case breaks several rules at once and pins which one is reported: string with
    // double comes before string with color. In the third, src is valid and src2 is not, so the
    // message has to carry the numbered names.
    const std::pair<const char*, const char*> errors[] = {
        {"src=\"a\" string=\"1\" double=\"2\" color=\"red\"", "<with>: src can't have both string and double."},
        {"src=\"a\" string=\"1\" color=\"red\"", "<with>: src can't have both string and color."},
        {"src=\"a\" src2=\"b\" double2=\"1\" color2=\"red\" string=\"x\"",
         "<with>: src2 can't have both double2 and color2."},
        {"src=\"a\"", "<with>: src needs string or double or color."},
    };
    for (const auto& [attributes, message] : errors)
    {
        Xml bad(std::string("<r><with ") + attributes + "><n/></with></r>");
        // The context above still holds a string constant "a", which could answer these cases with
        // the "already exists" message instead.
        SShared fresh = MakeShared(2);
        EXPECT_EQ(MessageOf([&] { Walk(bad.Root(), fresh); }), message) << attributes;
    }
}

TEST(TemplateExpansion, AliasNodesAndTheirConflicts)
{
    Xml mixed("<r><replace src=\"I\" from=\"1\" to=\"2\"/><for src=\"J\" from=\"1\" to=\"2\"><a/></for></r>");
    SShared shared = MakeShared(2);
    // The alias takes precedence over a string constant of the same name: the array below yields 1
    // and 2, not 0.
    shared.mStringConstants["I"] = "0";
    EXPECT_EQ(MessageOf([&] { Walk(mixed.Root(), shared); }), "Can't mix <for> and <replace> inside the same node");
    EXPECT_EQ(MessageOf([&] { Walk(mixed.Root(), shared, ForbidArrayAndReplace); }),
              "<array> and <replace> nodes are not supported in this context. Use <for> instead.");
    Xml array("<r><array><replace src=\"I\" from=\"1\" to=\"2\"/><a i=\"${I}\"/></array></r>");
    EXPECT_EQ(MessageOf([&] { Walk(array.Root(), shared, ForbidArrayAndReplace); }),
              "<array> and <replace> nodes are not supported in this context. Use <for> instead.");
    // The context that just went through three failed walks still expands correctly once the flag
    // is left out.
    EXPECT_EQ(Walk(array.Root(), shared), (Strings{"a i=1", "a i=2"}));

    // A group makes the whole node an alias expansion: its <with> is not interpreted.
    Xml grouped("<r><with src=\"w\" string=\"1\"/><group><replace src=\"I\" from=\"1\" to=\"1\"/><b/></group></r>");
    EXPECT_EQ(Walk(grouped.Root(), shared), (Strings{"with src=w string=1", "group", "b"}));
}

TEST(TemplateExpansion, NameFilterStillExpandsDirectives)
{
    SShared shared = MakeShared(2);
    Xml xml("<r><item n=\"0\"/><other/><for src=\"i\" from=\"1\" to=\"2\"><item n=\"${i}\"/><other/></for>"
            "<template:/><message text=\"hi\" title=\"t\"/></r>");
    // The filter applies to the nodes that come out, not to the directives: <for> is not named
    // "item" but still runs, and the <other> inside its body is dropped on both passes. Results
    // keep document order, the literal item first.
    EXPECT_EQ(Walk(xml.Root(), shared, 0, "item"), (Strings{"item n=0", "item n=1", "item n=2"}));
    // "template:" alone is an ordinary node, and so is <message> while the gui
    // category is below notice.
    EXPECT_EQ(Walk(xml.Root(), shared, 0, "template:"), Strings{"template:"});
    EXPECT_EQ(Walk(xml.Root(), shared, 0, "message"), Strings{"message text=hi title=t"});
}

// Reads the templates section of the snippet and walks its "use" node.
Strings ExpandUse(SShared& ioShared, const Xml& inXml)
{
    // The definitions have to be in the context before the walk, or each use ends in the "not
    // found in the component template map" error. Exceptions of either step reach the caller, so
    // one table of messages can cover faulty definitions and faulty uses.
    ComponentTemplate::ParseTemplateNode(inXml.Child("templates"), ioShared, {});
    return Walk(inXml.Child("use"), ioShared);
}

TEST(ComponentTemplates, ParametersBecomeConstantsOfTheBody)
{
    // The default of h refers to w, so it depends on the w of each use. The second "knob" must not
    // replace the first, and "big:knob" takes over the attributes and body of knob with 40 as its
    // default for w; its unknown attribute is ignored.
    const char* kTemplates =
        "<templates>"
        "<template id=\"knob\"><attribute name=\"label\" type=\"string\"/>"
        "<attribute name=\"w\" type=\"double\" default=\"10\"/><attribute name=\"h\" type=\"double\" default=\"w * "
        "2\"/>"
        "<attribute name=\"n\" type=\"index\" default=\"3.7\"/><attribute name=\"c\" type=\"color\" default=\"red\"/>"
        "<s text=\"${label}\" n=\"${n}\"/></template>"
        "<template id=\"knob\"><s text=\"second definition\"/></template>"
        "<template id=\"big:knob\" w=\"40\" unknown=\"1\"/>"
        "</templates>";
    // Both syntax versions must give the same results here.
    for (const int syntax : {1, 2})
    {
        SCOPED_TRACE(syntax);
        SShared shared = MakeShared(syntax);
        Xml xml(std::string("<r>") + kTemplates +
                "<use><template:knob/><template:knob label=\"Gain\" w=\"5\"/><template:big label=\"Pan\"/></use>"
                "<style label=\"Styled\" w=\"1\"/></r>");
        std::vector<double> heights;
        ComponentTemplate::ParseTemplateNode(xml.Child("templates"), shared, {});
        UIBuilderUtils::ForEachChildNode(
            xml.Child("use"), shared,
            [&](const XmlNode& inNode) {
                // Like the constants of <with>, parameters can be looked up only while the body is
                // being visited.
                heights.push_back(*shared.mDoubleConstants.Find("h"));
                EXPECT_EQ(shared.mColourConstants.at("c"), 0xFFFF0000u);
                EXPECT_EQ(*shared.mDoubleConstants.Find("n"), 3.0);
                // An index parameter is truncated, 3.7 to 3, and its text form reads "3" as well.
                EXPECT_EQ(shared.ExpandConstants(std::string(XmlValue(FindXmlAttribute(&inNode, "n")))), "3");
            },
            0);
        // One height per use, each twice its w: 10 by default, 5 given on the node, 40 from the
        // derived template.
        EXPECT_EQ(heights, (std::vector<double>{20.0, 10.0, 80.0}));
        SShared again = MakeShared(syntax);
        // A string parameter with neither value nor default becomes empty text, as the first use
        // shows; a double in the same position is an error, see DefinitionAndUseErrors.
        EXPECT_EQ(ExpandUse(again, xml), (Strings{"s text= n=3", "s text=Gain n=3", "s text=Pan n=3"}));
        EXPECT_TRUE(again.mStringConstants.empty());
        EXPECT_TRUE(again.mDoubleConstants.Empty());
        EXPECT_TRUE(again.mColourConstants.empty());
    }
}

TEST(ComponentTemplates, StyleArgumentsGiveWayToTheNode)
{
    SShared shared = MakeShared(2);
    // The node gives only a, the style gives both. The node's own a wins and b is filled in from
    // the style, hence "node" followed by "style".
    Xml xml("<r><templates><template id=\"t\"><attribute name=\"a\" type=\"string\"/>"
            "<attribute name=\"b\" type=\"string\"/><s v=\"${a}${b}\"/></template></templates>"
            "<use><template:t predefined-style=\"S\" a=\"node\"/></use><style a=\"style\" b=\"style\"/></r>");
    shared.mStyles["S"] = xml.Child("style");
    EXPECT_EQ(ExpandUse(shared, xml), Strings{"s v=nodestyle"});
}

TEST(ComponentTemplates, DefinitionAndUseErrors)
{
    // Cases with an empty <use/> fail while the definitions are read, the others while a use is
    // expanded. The first one also fixes the order of definitions: b exists, but stands after the
    // template that inherits from it.
    const std::pair<const char*, const char*> cases[] = {
        {"<templates><template id=\"a:b\"/><template id=\"b\"/></templates><use/>",
         "template: trying to inherit from undefined template \"b\""},
        {"<templates><template id=\"b\"><s/></template><template id=\"a:b\"><attribute name=\"x\" type=\"double\"/>"
         "</template></templates><use/>",
         "Template: defining extra XML nodes is not supported when inheriting from a base template."},
        {"<templates><template id=\"b\"><attribute name=\"x\" type=\"int\"/></template></templates><use/>",
         "<attribute>: type int is not supported. Supported types: 'double', 'string', 'color'"},
        {"<templates><template id=\"b\"><attribute name=\"predefined-style\" type=\"string\"/></template></templates>"
         "<use/>",
         "Template: attribute name 'predefined-style' is not allowed."},
        {"<templates><other/></templates><use/>", "templates can only have template children"},
        {"<templates><template id=\"b\"><attribute name=\"x\" type=\"double\"/><s/></template></templates>"
         "<use><template:b/></use>",
         "template:: attribute x must be defined or have a default value"},
        {"<templates><template id=\"b\"><attribute name=\"x\" type=\"string\"/><s/></template></templates>"
         "<use><template:b id=\"\"/></use>",
         "template:: attribute has no value"},
        {"<templates><template id=\"b\"><attribute name=\"x\" type=\"string\"/><attribute name=\"x\" type=\"string\"/>"
         "<s/></template></templates><use><template:b/></use>",
         "template:: attribute x is already defined in the map, probably declared twice in the definition node"},
        {"<templates/><use><template:X/></use>", "template: invalid id: 'X' not found in the component template map"},
    };
    for (const auto& [snippet, message] : cases)
    {
        SCOPED_TRACE(snippet);
        // Templates are registered in the context, so a shared one would carry the ids of one case
        // into the next.
        SShared shared = MakeShared(2);
        Xml xml(std::string("<r>") + snippet + "</r>");
        EXPECT_EQ(MessageOf([&] { ExpandUse(shared, xml); }), message);
    }
}

TEST(ComponentTemplates, NestedUsesHideAndRestoreOuterConstants)
{
    for (const int syntax : {1, 2})
    {
        SCOPED_TRACE(syntax);
        SShared shared = MakeShared(syntax);
        // The value given on the use reaches both declarations of label, so the default "twice"
        // never shows. Declared twice like this, a use outside a template is refused, as
        // DefinitionAndUseErrors checks; nested in another body it is accepted.
        Xml xml("<r><templates>"
                "<template id=\"inner\"><attribute name=\"label\" type=\"string\"/>"
                "<attribute name=\"label\" type=\"string\" default=\"twice\"/><i v=\"${label}\"/></template>"
                "<template id=\"outer\"><attribute name=\"label\" type=\"string\"/>"
                "<o v=\"${label}\"/><template:inner label=\"in\"/><o v=\"${label}\"/></template>"
                "</templates><use><template:outer label=\"out\"/></use></r>");
        // The inner template declares label twice: inside the outer body it hides
        // the key twice and gives back the value it had before the use.
        EXPECT_EQ(ExpandUse(shared, xml), (Strings{"o v=out", "i v=in", "o v=out"}));
        EXPECT_TRUE(shared.mStringConstants.empty());
        // The mark of being inside a template must be cleared too, not just the constants.
        EXPECT_FALSE(shared.mInTemplate);
    }
}

TEST(ComponentTemplates, RecursionStopsWithAMessageInsteadOfTheStack)
{
    // A counter parameter ends a recursion legitimately...
    SShared shared = MakeShared(2);
    // Each level evaluates n - 1 with the n of the level around it: 2, 1, 0, and at 0 the <if>
    // yields nothing. The positive_or_negative attribute is needed, since a plain <if> expands on
    // 1 alone and would stop at the first level.
    Xml counted("<r><templates><template id=\"t\"><attribute name=\"n\" type=\"index\"/>"
                "<s n=\"${n}\"/><if constant=\"n\" positive_or_negative=\"\"><template:t n=\"n - 1\"/></if>"
                "</template></templates><use><template:t n=\"2\"/></use></r>");
    EXPECT_EQ(ExpandUse(shared, counted), (Strings{"s n=2", "s n=1", "s n=0"}));
    // Each finished use has to leave the chain again, or later uses would count as nested deeper
    // than they are.
    EXPECT_TRUE(shared.mTemplateChain.empty());

    // ...one without end is refused.
    SShared endless = MakeShared(2);
    // Two templates that use each other, so a check for direct self-use would not be enough.
    Xml xml("<r><templates><template id=\"t\"><template:u/></template><template id=\"u\"><template:t/></template>"
            "</templates><use><template:t/></use></r>");
    const std::string message = MessageOf([&] { ExpandUse(endless, xml); });
    // Only the start is compared, enough to see both templates alternate in the reported chain.
    EXPECT_TRUE(message.starts_with("template: uses nested deeper than 64 levels: t -> u -> t -> u")) << message;
}

} // namespace
