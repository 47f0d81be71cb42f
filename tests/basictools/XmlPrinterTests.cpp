/*
 * Prints XML trees and compares the exact bytes: indentation, escaping, quoting and the form of
 * each node kind. The trees come either from parsed text or from nodes built by hand in a
 * document, which owns their memory and has to outlive the printing. Further tests print, parse
 * and print again to show that nothing is lost, and check what remains in the output when invalid
 * text makes the printer throw.
 */
#include "basictools/XmlPrinter.h"
#include "basictools/XmlTools.h"

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include <sstream>
#include <string>

namespace
{

// Prints the document node, not its root element, which is why the results end with an additional
// empty line that printing a single element does not give. The full mode is passed on to the
// parser; the test of all node kinds turns it on to keep comments and the like.
std::string PrintString(const std::string& inXml, bool inFullMode = false)
{
    auto document = ParseXmlString(inXml, inFullMode);
    std::string out;
    PrintXmlNode(out, document.get(), 0);
    return out;
}

TEST(XmlPrinter, PrintsIndentedDocument)
{
    // An element holding just text stays on one line, while child elements go one tab deeper. The
    // pair "<empty></empty>" has no content and comes out in the short form.
    const std::string printed =
        PrintString("<rootnode a=\"1\"><v>text</v><group><item name=\"x\"/><empty></empty></group></rootnode>");
    EXPECT_EQ(printed, "<rootnode a=\"1\">\n"
                       "\t<v>text</v>\n"
                       "\t<group>\n"
                       "\t\t<item name=\"x\"/>\n"
                       "\t\t<empty/>\n"
                       "\t</group>\n"
                       "</rootnode>\n"
                       "\n");
}

TEST(XmlPrinter, EscapesLineFeedsMarkupAndNonAscii)
{
    struct Case
    {
        const char* name;
        std::string value;
        // A value containing a double quote is put between single quotes, and then its apostrophes
        // are escaped; otherwise double quotes are used and apostrophes stay. Text has no
        // surrounding quotes to choose, so it escapes both kinds.
        std::string attributeForm; // how  v="..."  prints
        std::string textForm;      // how <t>...</t> prints
    };
    // Characters beyond ASCII become hexadecimal references to the code point, not to the bytes:
    // C3 A9 is one character and prints as "&#xe9;". A line feed is written as a reference because
    // XML parsers turn a raw one inside an attribute into a space.
    const Case cases[] = {
        {"line feed", "one\ntwo", "v=\"one&#10;two\"", "<t>one&#10;two</t>"},
        {"markup", "a<b>&c", "v=\"a&lt;b&gt;&amp;c\"", "<t>a&lt;b&gt;&amp;c</t>"},
        {"single quote", "it's", "v=\"it's\"", "<t>it&apos;s</t>"},
        {"double quote", "say \"hi\" it's", "v='say \"hi\" it&apos;s'", "<t>say &quot;hi&quot; it&apos;s</t>"},
        {"two bytes", "caf\xC3\xA9", "v=\"caf&#xe9;\"", "<t>caf&#xe9;</t>"},
        {"three bytes", "\xE2\x82\xAC", "v=\"&#x20ac;\"", "<t>&#x20ac;</t>"},
        {"four bytes", "\xF0\x9F\x98\x80!", "v=\"&#x1f600;!\"", "<t>&#x1f600;!</t>"},
        {"tab and carriage return", "a\tb\rc", "v=\"a\tb\rc\"", "<t>a\tb\rc</t>"},
        {"empty", "", "v=\"\"", "<t/>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        XmlRapidDocument document;
        XmlNode* node = AddXmlChildNode(document, "t", &document);
        AddXmlAttribute(document, node, "v", c.value);
        EXPECT_EQ(PrintXmlNodeToString(node), "<t " + c.attributeForm + "/>\n");

        XmlRapidDocument textDocument;
        XmlNode* textNode = AddXmlChildNode(textDocument, "t", &textDocument);
        // The copy includes the terminating zero, hence size + 1, while the length given to the
        // node leaves it out. The node stores just the pointer, so the text has to live in the
        // document's memory.
        textNode->value(textDocument.allocate_string(c.value.c_str(), c.value.size() + 1), c.value.size());
        EXPECT_EQ(PrintXmlNodeToString(textNode), c.textForm + "\n");
    }
}

TEST(XmlPrinter, ValuesSurviveAPrintAndReparse)
{
    // Mixes a line feed, both kinds of quotes, markup and characters of two, three and four bytes,
    // so the escapes are tested together.
    const std::string value = "first line\nsecond \"line\" it's <caf\xC3\xA9> & \xE2\x82\xAC \xF0\x9F\x98\x80";
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    AddXmlAttribute(document, root, "text", value);
    XmlNode* child = AddXmlChildNode(document, "note", root);
    child->value(document.allocate_string(value.c_str(), value.size() + 1), value.size());

    std::string printed;
    PrintXmlNode(printed, &document, 0);
    // The bytes are read as unsigned, because where char is signed a byte above 127 would be
    // negative and pass the comparison.
    for (unsigned char c : printed)
        ASSERT_LT(c, 128) << "printed XML must be ASCII";

    auto reparsed = ParseXmlString(printed, true);
    XmlNode* root2 = reparsed->GetRoot();
    ASSERT_NE(root2, nullptr);
    EXPECT_EQ(XmlValue(FindXmlAttribute(root2, "text")), value);
    EXPECT_EQ(std::string(root2->first_node("note")->value()), value);

    // A second round prints the same bytes.
    std::string printedAgain;
    PrintXmlNode(printedAgain, reparsed.get(), 0);
    EXPECT_EQ(printedAgain, printed);
}

TEST(XmlPrinter, PrintsEveryNodeKind)
{
    // The comment and the CDATA section contain markup characters that must come out unescaped,
    // since escapes are not interpreted inside them.
    const std::string printed = PrintString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                            "<!DOCTYPE rootnode>\n"
                                            "<?app do this?>\n"
                                            "<rootnode><!-- a <comment> --><![CDATA[raw <x> & y]]></rootnode>",
                                            true);
    EXPECT_EQ(printed, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<!DOCTYPE rootnode>\n"
                       "<?app do this?>\n"
                       "<rootnode>\n"
                       "\t<!-- a <comment> -->\n"
                       "\t<![CDATA[raw <x> & y]]>\n"
                       "</rootnode>\n"
                       "\n");
}

TEST(XmlPrinter, ElementValueAndChildShapes)
{
    XmlRapidDocument document;
    // An element whose only child is an empty text node keeps its closing tag.
    XmlNode* withEmptyText = AddXmlChildNode(document, "name", nullptr);
    // The added text node has neither name nor value. Its mere presence decides between
    // "<name></name>" and the short form.
    withEmptyText->append_node(document.allocate_node(rapidxml::node_data));
    EXPECT_EQ(PrintXmlNodeToString(withEmptyText), "<name></name>\n");

    // With both a value and children, only the children are printed.
    XmlNode* both = AddXmlChildNode(document, "both", nullptr);
    // The node keeps the pointer without copying; a string literal lasts long enough for that.
    both->value("ignored");
    AddXmlChildNode(document, "child", both);
    EXPECT_EQ(PrintXmlNodeToString(both), "<both>\n\t<child/>\n</both>\n");

    // Mixed text and element children go on their own lines.
    const std::string printed = PrintString("<m>before<b/>after</m>");
    EXPECT_EQ(printed, "<m>\n\tbefore\n\t<b/>\n\tafter\n</m>\n\n");

    // The indentation level is honoured for a sub-tree.
    std::string indented;
    // Level 2 puts two tabs before the element itself and three before its child.
    PrintXmlNode(indented, both, 2);
    EXPECT_EQ(indented, "\t\t<both>\n\t\t\t<child/>\n\t\t</both>\n");
}

TEST(XmlPrinter, StreamAndStringSinksWriteTheSameBytes)
{
    // The reference for the double quote is resolved on reading, so the printer sees a real quote
    // and picks single quotes around the value.
    auto document = ParseXmlString("<r a='x&quot;y'><c>caf&#xe9;&#10;</c></r>", false);
    std::string toString;
    PrintXmlNode(toString, document.get(), 0);
    std::ostringstream toStream;
    PrintXmlNode(toStream, document.get(), 0);
    EXPECT_EQ(toStream.str(), toString);
    EXPECT_EQ(toString, "<r a='x\"y'>\n\t<c>caf&#xe9;&#10;</c>\n</r>\n\n");
}

TEST(XmlPrinter, InvalidUtf8ThrowsAndKeepsPartialOutput)
{
    // The output string belongs to the caller, so what was written before the throw can be
    // examined after the document is gone.
    auto printWithValue = [](const std::string& inValue, std::string& outPrinted) {
        XmlRapidDocument document;
        XmlNode* node = AddXmlChildNode(document, "t", nullptr);
        AddXmlAttribute(document, node, "v", inValue);
        PrintXmlNode(outPrinted, node, 0);
    };
    std::string printed;
    // C3 announces one more byte, but the text ends. Everything before the bad sequence, including
    // the opening quote, has already been written.
    EXPECT_THROW(printWithValue("ab\xC3", printed), utf8::not_enough_room);
    EXPECT_EQ(printed, "<t v=\"ab");
    printed.clear();
    EXPECT_THROW(printWithValue("\xFF", printed), utf8::invalid_utf8);
    printed.clear();
    // Here a byte does follow C3, but "(" is not a continuation byte, so the error is a different
    // one.
    EXPECT_THROW(printWithValue("\xC3(", printed), utf8::invalid_utf8);
    printed.clear();
    // These bytes are well formed but encode a surrogate, which is not a valid code point.
    EXPECT_THROW(printWithValue("\xED\xA0\x80", printed), utf8::invalid_code_point);
    // A NUL (what "&#0;" reads as) is never written: a raw one would cut the
    // file short for the next reader. (AddXmlAttribute ends a text at its
    // first NUL; a value given its length by hand still holds one.)
    printed.clear();
    XmlRapidDocument document;
    XmlNode* node = AddXmlChildNode(document, "t", nullptr);
    // The lengths of name and value, 1 and 5, are given by hand so that the value is not measured
    // up to its first zero.
    node->append_attribute(document.allocate_attribute("v", "ab\0cd", 1, 5));
    EXPECT_THROW(PrintXmlNode(printed, node, 0), utf8::invalid_code_point);
    EXPECT_EQ(printed.find('\0'), std::string::npos);
}

TEST(XmlPrinter, ElementsWithTwoAttributesKeepTheirOrderAndCopies)
{
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    AddXmlChildNode(document, "first", root);
    std::string name = "Volume";
    XmlNode* node = AddXmlChildNodeWithAttributes(document, "param", root, "name", name, "value", "0.5");
    name = "changed"; // the document keeps its own copy
    // New children go to the end, behind "first".
    EXPECT_EQ(root->last_node(), node);
    const XmlAttribute* first = node->first_attribute();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->name()), "name");
    EXPECT_EQ(XmlValue(first), "Volume");
    ASSERT_NE(first->next_attribute(), nullptr);
    EXPECT_EQ(std::string(first->next_attribute()->name()), "value");
    EXPECT_EQ(XmlValue(first->next_attribute()), "0.5");
    // The list must end after the two attributes that were passed in.
    EXPECT_EQ(first->next_attribute()->next_attribute(), nullptr);
}

} // namespace
