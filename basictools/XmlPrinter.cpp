/*
 * Prints a rapidxml tree by recursive descent, passing one output iterator through each step and
 * taking back its advanced copy. A dispatcher picks the form for the node type, and elements call
 * it again for their children one tab deeper. Text and attribute values go through a shared
 * escaping step, while names, comments, CDATA, DOCTYPE and processing instructions are copied byte
 * for byte. Nothing is buffered here, so an exception from the escaping step leaves partial output
 * in the sink.
 */
#include "basictools/XmlPrinter.h"

#include <utf8cpp/utf8.h>

#include <cstdint>
#include <ostream>

namespace
{

using Node = rapidxml::xml_node<char>;

constexpr int kNoExempt = -1;

// The iterator travels by value, so callers must assign the result back; otherwise an iterator
// that holds its own position would not move on.
template <class OutIt>
OutIt Put(OutIt out, char inChar)
{
    *out = inChar;
    ++out;
    return out;
}

template <class OutIt>
OutIt PutText(OutIt out, const char* inBegin, const char* inEnd)
{
    for (const char* p = inBegin; p != inEnd; ++p)
        out = Put(out, *p);
    return out;
}

template <class OutIt>
OutIt PutLiteral(OutIt out, const char* inText)
{
    for (; *inText; ++inText)
        out = Put(out, *inText);
    return out;
}

template <class OutIt>
OutIt PutIndent(OutIt out, int inIndent)
{
    for (int i = 0; i < inIndent; ++i)
        out = Put(out, '\t');
    return out;
}

// Writes a value with references for markup characters, line feeds and every
// non-ASCII character; inExempt (one character, or kNoExempt) is copied as is.
template <class OutIt>
OutIt PutExpanded(OutIt out, const char* inBegin, const char* inEnd, int inExempt)
{
    const char* p = inBegin;
    while (p != inEnd)
    {
        const char c = *p;
        const auto byte = static_cast<unsigned char>(c);
        // This test comes before the escapes below, so an exempt quote skips the switch that would
        // turn it into a reference.
        if (static_cast<int>(c) == inExempt)
        {
            out = Put(out, c);
            ++p;
            continue;
        }
        if (byte == 0)
        {
            // No XML file can hold code 0, raw or as a reference: a raw NUL would
            // end the text for any reader and lose everything after it.
            throw utf8::invalid_code_point(0);
        }
        if (byte >= 0x80)
        {
            // Throws for broken or invalid sequences; advances by the sequence length.
            const std::uint32_t codePoint = utf8::next(p, inEnd);
            out = PutLiteral(out, "&#x");
            // Eight places are enough, since the highest code point, 10FFFF, has six hexadecimal
            // digits.
            char digits[8];
            int count = 0;
            std::uint32_t rest = codePoint;
            do
            {
                // Takes the lowest four bits first, so the digits are gathered in reverse: for
                // U+00E9 the array holds '9', then 'e', and the loop below writes them backwards
                // as "e9".
                digits[count++] = "0123456789abcdef"[rest & 0xF];
                rest >>= 4;
            } while (rest != 0);
            while (count > 0)
                out = Put(out, digits[--count]);
            out = Put(out, ';');
            // utf8::next has already moved p past the whole sequence; reaching the ++p at the end
            // of the loop would skip the next character.
            continue;
        }
        switch (c)
        {
            case '\n':
                // A parser turns a raw line feed in an attribute value into a space, but keeps one
                // given as a reference.
                out = PutLiteral(out, "&#10;");
                break;
            case '<':
                out = PutLiteral(out, "&lt;");
                break;
            case '>':
                out = PutLiteral(out, "&gt;");
                break;
            case '\'':
                out = PutLiteral(out, "&apos;");
                break;
            case '"':
                out = PutLiteral(out, "&quot;");
                break;
            case '&':
                out = PutLiteral(out, "&amp;");
                break;
            default:
                out = Put(out, c);
                break;
        }
        ++p;
    }
    return out;
}

template <class OutIt>
OutIt PutValueExpanded(OutIt out, const Node* inNode, int inExempt)
{
    return PutExpanded(out, inNode->value(), inNode->value() + inNode->value_size(), inExempt);
}

template <class OutIt>
OutIt PutAttributes(OutIt out, const Node* inNode)
{
    for (const auto* attribute = inNode->first_attribute(); attribute; attribute = attribute->next_attribute())
    {
        const char* value = attribute->value();
        const char* valueEnd = value + attribute->value_size();
        bool hasDoubleQuote = false;
        for (const char* p = value; p != valueEnd; ++p)
            if (*p == '"')
            {
                hasDoubleQuote = true;
                break;
            }
        out = Put(out, ' ');
        out = PutText(out, attribute->name(), attribute->name() + attribute->name_size());
        out = Put(out, '=');
        // The delimiter is the quote the value does not hold, with double quotes preferred. If the
        // value holds both kinds, single quotes delimit it and the inner ones are escaped: a"b'c
        // is written as 'a"b&apos;c'.
        const char quote = hasDoubleQuote ? '\'' : '"';
        out = Put(out, quote);
        // The exempt character is the quote that is not the delimiter, so it can stay readable
        // without ending the value.
        out = PutExpanded(out, value, valueEnd, hasDoubleQuote ? '"' : '\'');
        out = Put(out, quote);
    }
    return out;
}

// Declared ahead because elements and the dispatcher call each other. The recursion goes as deep
// as the tree, so very deep trees cost stack space.
template <class OutIt>
OutIt PrintAnyNode(OutIt out, const Node* inNode, int inIndent);

// Indentation, an opening text, the node's value byte for byte and a closing text.
template <class OutIt>
OutIt PutRaw(OutIt out, int inIndent, const char* inOpen, const Node* inNode, const char* inClose)
{
    out = PutIndent(out, inIndent);
    out = PutLiteral(out, inOpen);
    out = PutText(out, inNode->value(), inNode->value() + inNode->value_size());
    return PutLiteral(out, inClose);
}

template <class OutIt>
OutIt PrintElement(OutIt out, const Node* inNode, int inIndent)
{
    out = PutIndent(out, inIndent);
    out = Put(out, '<');
    out = PutText(out, inNode->name(), inNode->name() + inNode->name_size());
    out = PutAttributes(out, inNode);

    const Node* firstChild = inNode->first_node();
    // The short form needs both an empty value and no child. An element whose only child is an
    // empty text node still gets separate opening and closing tags.
    if (inNode->value_size() == 0 && firstChild == nullptr)
        return PutLiteral(out, "/>");

    out = Put(out, '>');
    if (firstChild == nullptr)
    {
        // The element's own value is used only when it has no children; otherwise the child nodes
        // supply the content.
        out = PutValueExpanded(out, inNode, kNoExempt);
    }
    else if (firstChild->next_sibling() == nullptr && firstChild->type() == rapidxml::node_data)
    {
        // A lone text child stays on the line of its tags, because indentation or line feeds
        // around it would become part of the text when read back.
        out = PutValueExpanded(out, firstChild, kNoExempt);
    }
    else
    {
        // Each child ends its own line, so the closing tag's indentation starts on a fresh one.
        // Text among several children is laid out this way too and gains surrounding blanks.
        out = Put(out, '\n');
        for (const Node* child = firstChild; child; child = child->next_sibling())
            out = PrintAnyNode(out, child, inIndent + 1);
        out = PutIndent(out, inIndent);
    }
    out = PutLiteral(out, "</");
    out = PutText(out, inNode->name(), inNode->name() + inNode->name_size());
    return Put(out, '>');
}

template <class OutIt>
OutIt PrintAnyNode(OutIt out, const Node* inNode, int inIndent)
{
    switch (inNode->type())
    {
        // A document has no markup of its own, so its children keep the level they were given.
        case rapidxml::node_document:
            for (const Node* child = inNode->first_node(); child; child = child->next_sibling())
                out = PrintAnyNode(out, child, inIndent);
            break;
        case rapidxml::node_element:
            out = PrintElement(out, inNode, inIndent);
            break;
        case rapidxml::node_data:
            out = PutIndent(out, inIndent);
            out = PutValueExpanded(out, inNode, kNoExempt);
            break;
        case rapidxml::node_cdata:
            // References are not recognised inside CDATA, so the value must not be escaped; its
            // line feeds and non-ASCII bytes stay raw.
            out = PutRaw(out, inIndent, "<![CDATA[", inNode, "]]>");
            break;
        case rapidxml::node_comment:
            out = PutRaw(out, inIndent, "<!--", inNode, "-->");
            break;
        case rapidxml::node_declaration:
            out = PutIndent(out, inIndent);
            out = PutLiteral(out, "<?xml");
            // Version and encoding are ordinary attributes of the declaration node and follow the
            // same quoting rules.
            out = PutAttributes(out, inNode);
            out = PutLiteral(out, "?>");
            break;
        case rapidxml::node_doctype:
            out = PutRaw(out, inIndent, "<!DOCTYPE ", inNode, ">");
            break;
        case rapidxml::node_pi:
            out = PutIndent(out, inIndent);
            out = PutLiteral(out, "<?");
            out = PutText(out, inNode->name(), inNode->name() + inNode->name_size());
            out = Put(out, ' ');
            out = PutText(out, inNode->value(), inNode->value() + inNode->value_size());
            out = PutLiteral(out, "?>");
            break;
    }
    // Runs for each node type, the document included: a document holding just an empty element a
    // gives "<a/>", its line feed and then a second one.
    return Put(out, '\n');
}

} // namespace

template <std::output_iterator<char> OutIt>
OutIt PrintXmlNode(OutIt inOut, const rapidxml::xml_node<char>* inNode, int inIndent)
{
    // A null node writes nothing, not even the closing line feed.
    if (inNode == nullptr)
        return inOut;
    return PrintAnyNode(inOut, inNode, inIndent);
}

// The template's body is visible only in this source file, so these two instantiations are what
// other sources link against. Another sink type needs its own line here and a matching extern
// declaration in the header.
template std::back_insert_iterator<std::string> PrintXmlNode(std::back_insert_iterator<std::string>,
                                                             const rapidxml::xml_node<char>*, int);
template std::ostreambuf_iterator<char> PrintXmlNode(std::ostreambuf_iterator<char>, const rapidxml::xml_node<char>*,
                                                     int);

void PrintXmlNode(std::string& ioText, const rapidxml::xml_node<char>* inNode, int inIndent)
{
    // Appends after whatever ioText already holds; the text is not cleared first.
    PrintXmlNode(std::back_inserter(ioText), inNode, inIndent);
}

void PrintXmlNode(std::ostream& ioStream, const rapidxml::xml_node<char>* inNode, int inIndent)
{
    // Characters go straight to the stream's buffer, so formatting settings such as width and fill
    // have no effect.
    PrintXmlNode(std::ostreambuf_iterator<char>(ioStream), inNode, inIndent);
}
