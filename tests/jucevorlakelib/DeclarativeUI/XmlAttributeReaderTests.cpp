/*
 * Checks the functions that read attributes from XML nodes: lookup on a node with a style node as
 * fallback, numbers held to an upper bound, required attributes, and booleans that may name
 * constants. Each test parses a small document into a local Xml and hands its nodes to the
 * readers. It then compares either the value returned or the text MessageOf gives, which is empty
 * when the reader succeeded. The error texts are compared almost word for word, so rewording a
 * message in the readers means changing the expectations here.
 */
#include "DeclarativeUI/XMLUtils.h"

#include "GuiXmlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace guitest;
namespace XU = Vorlake::JuceVorlakeLib::DeclarativeUI::XMLUtils;

TEST(XmlAttributes, NodeFirstThenStyle)
{
    // One node per lookup path: a has its own width, b has no attributes and falls back to the
    // style, c has an empty width, d has only a border.
    Xml xml("<r><style width=\"20\" bg-color=\"red\"/><a width=\"10\"/><b/><c width=\"\"/><d border=\"1\"/></r>");
    const XmlNode* style = xml.Child("style");
    EXPECT_EQ(XU::GetStringAttribute("width", xml.Child("a"), style, "x"), "10");
    EXPECT_EQ(XU::GetStringAttribute("width", xml.Child("b"), style, "x"), "20");
    EXPECT_EQ(XU::GetStringAttribute("width", xml.Child("c"), style, "x"), ""); // present but empty wins
    EXPECT_EQ(XU::GetStringAttribute("height", xml.Child("b"), nullptr, "x"), "x");
    // The name looked up is prefix plus name: "bg-" and "color" match the style's bg-color, while
    // "fg-" matches nothing on either node.
    EXPECT_NE(XU::GetPrefixedAttribute("color", "bg-", xml.Child("b"), style), nullptr);
    EXPECT_EQ(XU::GetPrefixedAttribute("color", "fg-", xml.Child("b"), style), nullptr);
    EXPECT_TRUE(XU::HasAttributeWithPrefix("border", xml.Child("d"), nullptr));
    EXPECT_FALSE(XU::HasAttributeWithPrefix("border", nullptr, nullptr));
    // A null node is an error even though the style has a width: the style stands in for a missing
    // attribute, not for a missing node.
    EXPECT_EQ(MessageOf([&] { XU::GetAttribute("width", nullptr, style); }),
              "Node null when accessing to attribute width");
    EXPECT_EQ(MessageOf([&] { XU::GetRequiredStringAttribute("size", xml.Child("b"), style, "slider"); }),
              "slider: Attribute (size) required not defined");
    // An absent attribute gives an empty optional, not an error and not a zero.
    EXPECT_FALSE(XU::EvaluateAttributeExpression("nothing", xml.Child("b"), nullptr).has_value());

    // Sums the values of the attributes named a. Both duplicates must come back: 1 + 3 = 4, where
    // the first alone gives 1 and including b gives 6.
    int named = 0;
    Xml many("<n a=\"1\" b=\"2\" a=\"3\"/>");
    for (const XmlAttribute* a : XU::GetAttributes(many.Root(), "a"))
        named += a->value()[0] - '0';
    EXPECT_EQ(named, 4);
}

TEST(XmlAttributes, NumericReadersByType)
{
    ConstantTable constants{{"W", 6.0}};
    struct Case
    {
        const char* type;
        const char* value;
        const char* max;      // null: the type's largest
        const char* expected; // result as the reader's type prints it, or the message
    };
    // The bound is checked after the conversion for the narrow types: byte 258 has already become
    // 258 - 256 = 2, so the default maximum of 255 accepts it. Likewise bool 0.5 becomes 1 and
    // exceeds a maximum of 0. An int below the type's range, such as -2^40, is refused with the
    // same "too big" text as one above it.
    const Case cases[] = {
        {"int", "7.9", nullptr, "7"},
        {"int", "-7.9", nullptr, "-7"},
        {"int", "7", "5", "attribute w too big: 7 (max 5)"},
        {"int", "5", "5", "5"},
        {"int", "W * 2", nullptr, "12"},
        {"int", "2 ^ 40", nullptr, "attribute w too big: 1099511627776 (max 2147483647)"},
        {"int", "0 - 2 ^ 40", nullptr, "attribute w too big: -1099511627776 (max 2147483647)"},
        {"unsigned", "-1", nullptr, "4294967295"},
        {"uint64", "2 ^ 63", nullptr, "9223372036854775808"},
        {"uint64", "-1", nullptr, "18446744073709551615"},
        {"uint64", "2 ^ 64", nullptr, "attribute w too big: 18446744073709551616 (max 18446744073709551615)"},
        {"byte", "200", "127", "attribute w too big: 200 (max 127)"},
        {"byte", "127", "127", "127"},
        {"byte", "258", nullptr, "2"},
        {"bool", "2", nullptr, "1"},
        {"bool", "0.0", nullptr, "0"},
        {"bool", "0.5", "0", "attribute w too big: 1 (max 0)"},
        {"float", "1 / 4", nullptr, "0.250000"},
        // Just above the largest float the nearest float is that float, not infinity;
        // from half a float step above it on, it is infinity.
        {"float", "2 ^ 128 - 2 ^ 104 + 2 ^ 102", nullptr, "340282346638528859811704183484516925440.000000"},
        {"float", "0 - (2 ^ 128 - 2 ^ 104 + 2 ^ 102)", nullptr, "-340282346638528859811704183484516925440.000000"},
        {"float", "2 ^ 128 - 2 ^ 103", nullptr,
         "attribute w too big: inf (max 340282346638528859811704183484516925440.000000)"},
        {"double", "W / 4", "1", "attribute w too big: 1.500000 (max 1.000000)"},
        {"int", "3 x", nullptr, "Unknown character or missing operator in expression:\n3 x\n  ^\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        Xml xml(std::string("<n w=\"") + c.value + "\"/>");
        const XmlNode* node = xml.Root();
        std::string result;
        const std::string message = MessageOf([&] {
            const std::string type = c.type;
            // Only the argument's type counts: it becomes T, so a single body runs the reader for
            // every type in the table. T() is the default value, which these cases never fall back
            // on since w is always present.
            auto read = [&](auto inZero) {
                using T = decltype(inZero);
                // The bounds given in the table are small whole numbers, so going through double
                // loses nothing. The uint64 rows leave the bound null, as a double cannot hold
                // 18446744073709551615 exactly.
                const T max = c.max ? static_cast<T>(std::stod(c.max)) : std::numeric_limits<T>::max();
                result =
                    AttributeNumber<T>::Format(XU::GetAttributeWithMax<T>("w", node, nullptr, T(), constants, max));
            };
            if (type == "int")
                read(0);
            else if (type == "unsigned")
                read(0u);
            else if (type == "uint64")
                read(std::uint64_t{0});
            else if (type == "byte")
                read(static_cast<unsigned char>(0));
            else if (type == "bool")
                read(false);
            else if (type == "float")
                read(0.0f);
            else
                read(0.0);
        });
        // When the reader throws, result stays empty and the message is compared instead, so one
        // column serves both outcomes.
        EXPECT_EQ(message.empty() ? result : message, c.expected);
    }
}

TEST(XmlAttributes, NotANumberNeverReachesAnIntegerConversion)
{
    // 0 % 0 evaluates to NaN. A test of the form value > max is false for NaN and would let it
    // through to the int conversion, which is undefined for NaN in C++.
    Xml xml("<n w=\"0 % 0\"/>");
    const std::string message =
        MessageOf([&] { XU::GetAttributeWithMax<int>("w", xml.Root(), nullptr, 0, ConstantTable()); });
    // Checked in two parts because a NaN may print with a sign in front of "nan".
    EXPECT_TRUE(message.starts_with("attribute w too big: ")) << message;
    EXPECT_TRUE(message.find("nan (max 2147483647)") != std::string::npos) << message;
    // A bool is false only for 0: NaN is not 0.
    EXPECT_TRUE(XU::GetAttributeWithMax<bool>("w", xml.Root(), nullptr, false, ConstantTable()));
}

TEST(XmlAttributes, IntWithMaxTruncatesAndHasNoLowerBound)
{
    Xml xml("<r><a v=\"7.9\"/><b v=\"8\"/><c v=\"0 - 100\"/><d/><e v=\"W\"/><style v=\"3\"/></r>");
    const XmlNode* style = xml.Child("style");
    // 7.9 is cut to 7 before it meets the bound, so a maximum of 7 accepts it.
    EXPECT_EQ(XU::GetIntAttributeWithMax("v", xml.Child("a"), nullptr, 0, 7), 7);
    EXPECT_EQ(MessageOf([&] { XU::GetIntAttributeWithMax("v", xml.Child("b"), nullptr, 0, 7); }),
              "attribute v too big: 8 (max 7)");
    EXPECT_EQ(XU::GetIntAttributeWithMax("v", xml.Child("c"), nullptr, 0, 7), -100);
    // The default is returned as it stands: 42 passes although the maximum is 7. On the next line
    // the style's 3 takes precedence over that default.
    EXPECT_EQ(XU::GetIntAttributeWithMax("v", xml.Child("d"), nullptr, 42, 7), 42);
    EXPECT_EQ(XU::GetIntAttributeWithMax("v", xml.Child("d"), style, 42, 7), 3);
    // No constants: a name is not a number.
    EXPECT_FALSE(MessageOf([&] { XU::GetIntAttributeWithMax("v", xml.Child("e"), nullptr, 0, 7); }).empty());
}

TEST(XmlAttributes, RequiredReadersAndTheirContexts)
{
    Xml xml("<n w=\"2\"/>");
    // An empty context still leaves its ": " in front of the too-big message, whereas the
    // missing-attribute message below drops the separator.
    EXPECT_EQ(
        MessageOf([&] { XU::GetRequiredAttributeWithMax<float>("w", xml.Root(), nullptr, ConstantTable(), "", 1.0f); }),
        ": attribute w too big: 2.000000 (max 1.000000)");
    EXPECT_EQ(
        MessageOf([&] { XU::GetRequiredAttributeWithMax<float>("h", xml.Root(), nullptr, ConstantTable(), "", 1.0f); }),
        "Attribute (h) required not defined");
    EXPECT_EQ(XU::GetRequiredAttributeWithMax<int>("w", xml.Root(), nullptr, ConstantTable(), "k"), 2);
}

TEST(XmlAttributes, BooleansWithConstants)
{
    // Neither constant is 0, yet OFF must read as false: 0.6 gives true and 0.2 gives false, so a
    // plain test against zero would not do.
    ConstantTable doubles{{"ON", 0.6}, {"OFF", 0.2}};
    StringConstantMap strings{{"FLAG", "ON"}};
    struct Case
    {
        const char* value;
        // True when constants must be written as ${NAME}; false lets a bare name such as FLAG be
        // looked up.
        bool brace;
        const char* expected; // "1", "0" or the message
    };
    // Stricter than the numeric bool reader, which takes 2 as true: here a literal must be one of
    // the four listed words. An unknown constant is reported with its text unexpanded.
    const Case cases[] = {
        {"1", true, "1"},
        {"false", true, "0"},
        {"${ON}", true, "1"},
        {"${OFF}", true, "0"},
        {"${FLAG}", true, "1"}, // string constant, then the double constant it names
        {"${MISSING}", true,
         "Invalid argument for attribute b in node slider: required one of 0, false, 1, true instead of : ${MISSING}"},
        {"FLAG", false, "1"},
        {"2", true,
         "Invalid argument for attribute b in node slider: required one of 0, false, 1, true instead of : 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        Xml xml(std::string("<n b=\"") + c.value + "\"/>");
        bool result = false;
        const std::string message = MessageOf([&] {
            result = XU::ParseBoolAttributeWithConstants(FindXmlAttribute(xml.Root(), "b"), "slider", doubles, strings,
                                                         c.brace);
        });
        EXPECT_EQ(message.empty() ? std::string(result ? "1" : "0") : message, c.expected);
    }
    // With a null attribute there is no attribute name to report, so the message gives only the
    // node.
    EXPECT_EQ(MessageOf([&] { XU::ParseBoolAttributeWithConstants(nullptr, "slider", doubles, strings, true); }),
              "Attribute empty for node slider");
}

} // namespace
