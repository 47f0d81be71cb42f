/*
 * Turns files and strings into rapidxml trees, builds, copies and saves such trees, and rewrites
 * single elements of a file as raw text. Loading goes from ReadWholeFile to ParseChecked, which
 * checks the nesting and then parses the text in place, so the nodes point into that text and its
 * holder must keep it alive and unchanged. Names and values added later are copied into the
 * document's memory pool instead. Saving prints the tree into a string first and calls
 * WriteFileAtomically only when printing succeeded. Read and print failures come back as empty
 * results or false, while malformed XML and broken attribute rules throw.
 */
#include "basictools/XmlTools.h"

#include "basictools/RegularFile.h"

#include "basictools/StringUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/TextEncoding.h"
#include "basictools/XmlNesting.h"
#include "basictools/XmlPrinter.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr const char* kCategory = "description";

// A file of zero bytes gives the same empty text as a failed read, so callers take an empty result
// as "nothing loaded" and cannot tell the two apart.
std::string ReadWholeFile(const std::filesystem::path& inPath)
{
    std::string why;
    // Tells a file that did not open from one that failed during the read; the two are logged
    // differently below.
    bool opened = false;
    std::optional<std::string> text = ReadRegularFile(inPath, INT32_MAX, why, &opened);
    if (text)
        return std::move(*text);
    // A file that does not open is the caller's to report: it gets the empty
    // text. A missing one is all the caller needs to know; one that is there
    // but refused (a FIFO, a device or a link where a document belongs) is
    // said with its reason here, or the user would be left with a document
    // that "could not be opened" and no sign of why.
    if (!opened)
    {
        std::error_code error;
        // symlink_status looks at the link itself, so a dangling link counts as present and is
        // logged. A status query that fails for another reason, such as a folder without access,
        // does not give not_found either and is logged too.
        if (std::filesystem::symlink_status(inPath, error).type() != std::filesystem::file_type::not_found)
            CLog::Write(kCategory, kLogError, "File refused: ", PathToGenericUtf8(inPath), " (", why, ")");
        return {};
    }
    // A document cut short must not pass for a complete one.
    if (why == "unexpected end of file")
        CLog::Write(kCategory, kLogError, "Unexpected end of file while reading: ", PathToGenericUtf8(inPath));
    else
        CLog::Write(kCategory, kLogError, "Error reading: ", PathToGenericUtf8(inPath));
    return {};
}

// Prints a node into a text; invalid UTF-8 in a value is logged and gives false.
bool PrintForFile(const XmlNode* inNode, const std::filesystem::path& inPath, std::string& outText)
{
    try
    {
        PrintXmlNode(outText, inNode, 0);
        return true;
    }
    catch (const utf8::exception& error)
    {
        CLog::Write(kCategory, kLogError, "[XML] Invalid UTF-8 in document, not saved: ", PathToGenericUtf8(inPath),
                    " (", error.what(), ")");
        return false;
    }
}

// The standard text-to-int conversion: leading white space, an optional sign
// and the leading digits.
int ToIntLikeStoi(std::string_view inText)
{
    return ParseIntLikeStoi(inText);
}

// The copy belongs to the document's pool and is released with it, so nothing frees it separately.
// The null source makes rapidxml reserve the space without filling it; the extra byte holds the
// terminator, which AddXmlAttribute relies on when it measures with strlen.
char* CopyToPool(XmlRapidDocument& ioDocument, std::string_view inText)
{
    char* copy = ioDocument.allocate_string(nullptr, inText.size() + 1);
    std::memcpy(copy, inText.data(), inText.size());
    copy[inText.size()] = '\0';
    return copy;
}

// Parses the text in place after the nesting check.
template <int Flags>
void ParseChecked(XmlRapidDocument& ioDocument, std::string& ioText, std::string_view inSourceName)
{
    // Has to come before the parse: the parser recurses per level, and it also overwrites parts of
    // the text, which the scan needs in its original form.
    CheckXmlNestingDepth(ioText, inSourceName);
    try
    {
        // rapidxml needs a writable, zero-terminated buffer, which data() of a non-const string
        // gives. From here on the nodes point into ioText: resizing, moving or destroying it would
        // leave them dangling.
        ioDocument.parse<Flags>(ioText.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        // Must receive the same buffer that was parsed, not a copy, because the error position is
        // a pointer into it.
        ThrowXmlParseError(error, ioText, inSourceName);
    }
}

} // namespace

void CheckXmlNestingDepth(std::string_view inText, std::string_view inSourceName)
{
    const XmlNesting nesting = ScanXmlNesting(inText, kMaxXmlNestingDepth);
    // The limit itself is accepted: 256 levels pass, 257 are refused.
    if (nesting.mDepth <= kMaxXmlNestingDepth)
        return;
    const std::string_view rest = inText.substr(nesting.mPosition);
    const std::size_t close = rest.find('>');
    // The excerpt runs from the reported position through the next '>', or to the end of the text
    // without one, and is cut at 100 characters. With '>' at offset 11 it is 12 characters long.
    const std::string excerpt(rest.substr(0, std::min<std::size_t>(close == rest.npos ? rest.size() : close + 1, 100)));
    KYV_THROW("Failed to parse file: ", inSourceName, "\n", "with message: \"nested too deep (more than ",
              kMaxXmlNestingDepth, " levels)\"\n", "at location: ", excerpt);
}

// -- Reading and writing files ------------------------------------------------

std::string ReadFileToString(const std::string& inPath)
{
    return ReadWholeFile(std::filesystem::path(inPath));
}

std::string ReadFileToStringW(const std::filesystem::path& inPath)
{
    return ReadWholeFile(inPath);
}

// A unit is used only when it divides the size exactly, so no rounding hides the real limit:
// 1572864 is not a whole number of MB and gives "1536 KB", while 1536 gives "1536 bytes".
std::string DescribeByteLimit(std::uintmax_t inBytes)
{
    if (inBytes >= (1u << 20) && inBytes % (1u << 20) == 0)
        return std::to_string(inBytes >> 20) + " MB";
    if (inBytes >= (1u << 10) && inBytes % (1u << 10) == 0)
        return std::to_string(inBytes >> 10) + " KB";
    return std::to_string(inBytes) + " bytes";
}

std::string DescribeOverLimit(std::string_view inFileName, std::uintmax_t inSize, std::uintmax_t inLimit)
{
    return std::string(inFileName) + " is larger than the " + DescribeByteLimit(inLimit) + " limit (" +
           std::to_string(inSize) + " bytes)";
}

std::string CheckFileSizeLimit(const std::filesystem::path& inPath, std::uintmax_t inLimit)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(inPath, error);
    // A file of exactly the limit is accepted. A size that cannot be read counts as no refusal,
    // which leaves the report to the open that follows.
    if (error || size <= inLimit)
        return {};
    return DescribeOverLimit(PathToGenericUtf8(inPath), size, inLimit);
}

std::optional<std::string> ReadSmallTextFile(const std::filesystem::path& inPath, std::string_view inCategory)
{
    if (const std::string refusal = CheckFileSizeLimit(inPath, kMaxSmallTextFileBytes); !refusal.empty())
    {
        CLog::Write(inCategory, kLogError, "File refused: ", refusal);
        return std::nullopt;
    }
    // The limit is passed on to the read as well, since the size above was taken from the path
    // before the file was opened and the file may have grown since.
    return ReadDataFile(inPath, kMaxSmallTextFileBytes, inCategory);
}

std::string FirstTextLine(std::string_view inText)
{
    // Without a line feed find gives npos and substr takes the whole text. For "abc\r\ndef" the
    // view is first "abc\r", then "abc"; a single carriage return is dropped, not a run of them.
    std::string_view line = inText.substr(0, inText.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(line);
}

// -- Documents ----------------------------------------------------------------

XmlDocument::XmlDocument(std::string inText, bool inFullMode, std::string_view inSourceName) : mText(std::move(inText))
{
    // The parse flags are template arguments of rapidxml, so the run-time choice needs two
    // separate instantiations. The member mText is parsed, not the parameter, because the nodes
    // must point into the text this object keeps.
    if (inFullMode)
        ParseChecked<rapidxml::parse_full>(*this, mText, inSourceName);
    else
        ParseChecked<rapidxml::parse_default>(*this, mText, inSourceName);
    mRoot = first_node();
    // Default mode creates no declaration node, so this step matters in full mode. The type of the
    // next node is not checked: in full mode it may be a comment or a DOCTYPE rather than an
    // element.
    if (mRoot != nullptr && mRoot->type() == rapidxml::node_declaration)
        mRoot = mRoot->next_sibling();
}

bool LoadXmlDocument(const std::filesystem::path& inPath, XmlRapidDocument& ioDocument, std::string& outText)
{
    // Filled before the parse and not touched after it, as the nodes of ioDocument will point into
    // outText.
    outText = ReadWholeFile(inPath);
    if (outText.empty())
        return false;
    ParseChecked<rapidxml::parse_default>(ioDocument, outText, PathToGenericUtf8(inPath));
    return true;
}

XmlNode* LoadXmlRootNode(const std::filesystem::path& inPath, XmlRapidDocument& ioDocument, std::string& outText)
{
    if (!LoadXmlDocument(inPath, ioDocument, outText))
        return nullptr;
    // Only the top level is searched, and the first match wins. The type is tested as well as the
    // name so that another kind of node cannot be returned as the root element.
    for (XmlNode* node = ioDocument.first_node(); node; node = node->next_sibling())
        if (node->type() == rapidxml::node_element && XmlName(node) == "rootnode")
            return node;
    return nullptr;
}

bool CreateXmlDocumentFromFile(const std::filesystem::path& inPath, std::unique_ptr<XmlDocument>& ioDocument)
{
    std::string text = ReadFileToStringW(inPath);
    if (text.empty())
        return false;
    // The new document is complete before the assignment, so a parse error thrown by its
    // constructor leaves the held document in place.
    ioDocument = std::make_unique<XmlDocument>(std::move(text), false, PathToGenericUtf8(inPath));
    return true;
}

// Unlike the file loaders, this does not refuse an empty text: the result is a document whose
// GetRoot is null.
std::unique_ptr<XmlDocument> ParseXmlString(std::string inText, bool inFullMode, std::string_view inSourceName)
{
    return std::make_unique<XmlDocument>(std::move(inText), inFullMode, inSourceName);
}

void ThrowXmlParseError(const rapidxml::parse_error& inError, std::string_view inText, std::string_view inFileName)
{
    std::string excerpt;
    const char* where = inError.where<char>();
    const char* begin = inText.data();
    const char* end = begin + inText.size();
    // The position is used only if it lies inside inText. It may equal the end, as when the text
    // stops in the middle of a tag; the excerpt is then empty.
    if (where != nullptr && where >= begin && where <= end)
    {
        for (const char* p = where; p != end && excerpt.size() < 100; ++p)
        {
            // Zero bytes can occur in the middle of the text because the in-place parser writes
            // terminators after names and values it has already read.
            if (*p == '\0' || *p == '\n')
                break;
            excerpt.push_back(*p);
            if (*p == '>')
                break;
        }
    }
    KYV_THROW("Failed to parse file: ", inFileName, "\n", "with message: \"", inError.what(), "\"\n",
              "at location: ", excerpt);
}

// Nodes are appended in output order, declaration first. Existing content is not removed, so a
// document that is not empty would keep its old nodes in front of these.
XmlNode* NewXmlDocument(XmlRapidDocument* ioDocument)
{
    if (ioDocument == nullptr)
        return nullptr;
    XmlNode* declaration = ioDocument->allocate_node(rapidxml::node_declaration);
    AddXmlAttribute(*ioDocument, declaration, "version", "1.0");
    AddXmlAttribute(*ioDocument, declaration, "encoding", "utf-8");
    ioDocument->append_node(declaration);
    return AddXmlChildNode(*ioDocument, "rootnode", ioDocument);
}

bool SaveXmlDocument(const std::filesystem::path& inPath, const XmlRapidDocument* inDocument)
{
    if (inDocument == nullptr)
        return false;
    // Print first: a document that cannot be printed leaves the file as it was.
    std::string text;
    if (!PrintForFile(inDocument, inPath, text))
        return false;
    return WriteFileAtomically(inPath, text);
}

std::string PrintXmlNodeToString(const XmlNode* inNode)
{
    std::string text;
    if (inNode != nullptr)
        PrintXmlNode(text, inNode, 0);
    return text;
}

// -- Building and copying -----------------------------------------------------

XmlNode* AddXmlChildNode(XmlRapidDocument& ioDocument, std::string_view inName, XmlNode* ioParent)
{
    // The name length is passed explicitly, so it is inName's full size and is not measured again.
    // The value stays empty.
    XmlNode* node =
        ioDocument.allocate_node(rapidxml::node_element, CopyToPool(ioDocument, inName), nullptr, inName.size(), 0);
    // Without a parent the node stays detached from the tree but still belongs to the document's
    // pool, and can be appended later.
    if (ioParent != nullptr)
        ioParent->append_node(node);
    return node;
}

// Names are not checked for duplicates. A second attribute of the same name is appended after the
// first, and FindXmlAttribute keeps returning the first.
void AddXmlAttribute(XmlRapidDocument& ioDocument, XmlNode* ioNode, std::string_view inName, std::string_view inValue)
{
    // The lengths are those of the pool copies, so a text ends at its first
    // zero byte: a text padded with zeros (a fixed-size string block) is
    // written without them, where a zero kept in the text would make the
    // whole document unprintable and its save fail every time.
    char* name = CopyToPool(ioDocument, inName);
    char* value = CopyToPool(ioDocument, inValue);
    XmlAttribute* attribute = ioDocument.allocate_attribute(name, value, std::strlen(name), std::strlen(value));
    ioNode->append_attribute(attribute);
}

void AddXmlAttributes(XmlRapidDocument& ioDocument, XmlNode* ioNode, std::string_view inName1,
                      std::string_view inValue1, std::string inName2, std::string inValue2)
{
    AddXmlAttribute(ioDocument, ioNode, inName1, inValue1);
    AddXmlAttribute(ioDocument, ioNode, inName2, inValue2);
}

XmlNode* AddXmlChildNodeWithAttributes(XmlRapidDocument& ioDocument, std::string_view inName, XmlNode* ioParent,
                                       std::string inName1, std::string inValue1, std::string inName2,
                                       std::string inValue2)
{
    XmlNode* node = AddXmlChildNode(ioDocument, inName, ioParent);
    AddXmlAttributes(ioDocument, node, inName1, inValue1, std::move(inName2), std::move(inValue2));
    return node;
}

// The source may belong to another document, since names and values are copied into ioDocument.
// The copy is appended before the source's children are walked, so ioParent must not be inSource
// or lie below it: the walk would reach the copy itself and not end. Recursion goes one call deep
// per element level.
XmlNode* CopyXmlNode(XmlRapidDocument& ioDocument, std::string_view inName, XmlNode* ioParent, const XmlNode* inSource)
{
    XmlNode* copy = AddXmlChildNode(ioDocument, inName, ioParent);
    for (const XmlAttribute* attribute = inSource->first_attribute(); attribute;
         attribute = attribute->next_attribute())
        AddXmlAttribute(ioDocument, copy, std::string_view(attribute->name(), attribute->name_size()),
                        XmlValue(attribute));
    // Only elements carry over. A text or comment child has no name: copied as
    // an element it would be printed as a nameless tag, and a file saved from
    // the copy would no longer parse (everything in it lost on the next read).
    for (const XmlNode* child = inSource->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            CopyXmlNode(ioDocument, XmlName(child), copy, child);
    return copy;
}

// -- Attribute rules ----------------------------------------------------------

const char* GetAttributeName(AttributeNameId inId)
{
    switch (inId)
    {
        case AttributeNameId::Item:
            return "item";
        case AttributeNameId::Path:
            return "path";
        case AttributeNameId::Id:
            return "id";
        case AttributeNameId::Name:
            return "name";
    }
    KYV_THROW("Attribute name not defined for id ", static_cast<int>(inId));
}

XmlAttribute* FindXmlAttribute(const XmlNode* inNode, std::string_view inName)
{
    if (inNode == nullptr)
        return nullptr;
    for (XmlAttribute* attribute = inNode->first_attribute(); attribute; attribute = attribute->next_attribute())
        if (std::string_view(attribute->name(), attribute->name_size()) == inName)
            return attribute;
    return nullptr;
}

// A null node counts as a missing attribute and throws. An attribute that is present but empty
// passes and gives an empty string.
std::string GetRequiredAttribute(const XmlNode* inNode, std::string_view inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    if (attribute == nullptr)
        KYV_THROW("Attribute (", inName, ") required not defined");
    return std::string(XmlValue(attribute));
}

// There is no trimming or case folding: "TRUE", " 1" and an empty value all reach the throw.
bool ParseBoolAttribute(std::string_view inValue, std::string_view inNodeName, std::string_view inAttributeName)
{
    if (inValue == "0")
        return false;
    if (inValue == "1")
        return true;
    if (inValue == "true")
        return true;
    if (inValue == "false")
        return false;
    KYV_THROW("Invalid argument for attribute ", inAttributeName, " in node ", inNodeName,
              ": required one of 0, false, 1, true instead of : ", inValue);
}

bool GetBoolAttribute(const XmlAttribute* inAttribute, std::string_view inNodeName)
{
    // Must come first, as XmlValue and the name lookup below dereference the attribute.
    ThrowIfAttributeEmpty(inAttribute, inNodeName);
    return ParseBoolAttribute(XmlValue(inAttribute), inNodeName,
                              std::string_view(inAttribute->name(), inAttribute->name_size()));
}

bool GetVersionAttribute(const XmlNode* inNode, int& outMajor, int& outMinor, int& outBugfix)
{
    const std::string value = GetRequiredAttribute(inNode, "version");
    const std::size_t firstDot = value.find('.');
    if (firstDot == std::string::npos)
        KYV_THROW("Version without . : ", value);
    const std::size_t secondDot = value.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        KYV_THROW("Version without 2 . : ", value);
    const std::string_view text(value);
    // The conversion stops at the first non-digit, so the middle part needs no cut at its end. For
    // "2.15.3" the dots are at 1 and 4: "2" gives 2, "15.3" gives 15 and "3" gives 3. The outputs
    // are set one by one, so if a later part throws, the earlier ones have already changed.
    outMajor = ToIntLikeStoi(text.substr(0, firstDot));
    outMinor = ToIntLikeStoi(text.substr(firstDot + 1));
    outBugfix = ToIntLikeStoi(text.substr(secondDot + 1));
    return true;
}

std::string FindPredefinedStyle(const XmlNode* inNode)
{
    // Needed before XmlName, which dereferences the node; FindXmlAttribute alone would accept
    // null.
    if (inNode == nullptr)
        return {};
    const XmlAttribute* attribute =
        FindXmlAttribute(inNode, XmlName(inNode) == "predefined-style" ? "title" : "predefined-style");
    return attribute == nullptr ? std::string() : std::string(XmlValue(attribute));
}

// -- Raw-text helpers ---------------------------------------------------------

std::size_t FindAttributeAssignment(std::string_view inText, std::string_view inName)
{
    // The forms are tried in turn over the whole text, so form goes before position: for the name
    // a in the text a = "1" a="2" the result is 8, not 0.
    for (const char* form : {"=\"", "= \"", " =\"", " = \""})
    {
        const std::size_t found = inText.find(std::string(inName) + form);
        if (found != std::string_view::npos)
            return found;
    }
    return std::string_view::npos;
}

std::string GetAttributeValueInText(std::string_view inText, std::string_view inName, bool inStopAtColon)
{
    if (inText.empty() || inName.empty())
        return {};
    const std::size_t found = FindAttributeAssignment(inText, inName);
    if (found == std::string_view::npos)
        return {};
    // This find succeeds because the matched form itself contains a quote; the value starts right
    // after it.
    const std::size_t begin = inText.find('"', found) + 1;
    std::size_t end = inText.find('"', begin);
    // A value without a closing quote runs to the end of the text.
    if (end == std::string_view::npos)
        end = inText.size();
    if (inStopAtColon)
    {
        const std::size_t colon = inText.find(':', begin);
        // A missing colon gives npos, which is never below end, and a colon after the closing
        // quote is ignored too. In path = "disk:song" the value starts at 8 and its end moves from
        // 17 to the colon at 12, giving "disk".
        if (colon < end)
            end = colon;
    }
    return std::string(inText.substr(begin, end - begin));
}

bool FindTitledElementSpan(std::string_view inText, const XmlNode* inNode, std::size_t inStart, std::size_t& outBegin,
                           std::size_t& outEnd)
{
    const XmlAttribute* title = FindXmlAttribute(inNode, "title");
    if (title == nullptr)
        return false;
    const std::string pattern = "title=\"" + std::string(XmlValue(title)) + "\"";
    const std::size_t match = inText.find(pattern, inStart);
    if (match == std::string_view::npos)
        return false;
    // Goes back from the title to the '<' that opens its tag, so attributes written before the
    // title are part of the span.
    const std::size_t begin = inText.rfind('<', match);
    if (begin == std::string_view::npos)
        return false;
    std::size_t end = 0;
    // rapidxml's last_node is only defined for a node that has children.
    if (inNode->first_node() != nullptr)
    {
        // The end of the last child shows where the content stops, and the next '>' then ends this
        // element's closing tag. In <a title="x"><b title="y"/></a> the child spans 13 to 27, the
        // '>' is at 30, and the parent spans 0 to 31.
        const XmlNode* lastChild = inNode->last_node();
        std::size_t childBegin = 0, childEnd = 0;
        if (!FindTitledElementSpan(inText, lastChild, begin + 1, childBegin, childEnd))
            return false;
        const std::size_t close = inText.find('>', childEnd);
        if (close == std::string_view::npos)
            return false;
        end = close + 1;
    }
    else
    {
        // A node without children ends at "/>", two characters long, hence the +2 below.
        const std::size_t close = inText.find("/>", begin + 1);
        if (close == std::string_view::npos)
            return false;
        end = close + 2;
    }
    // Set only once each search has succeeded; the recursion writes to its own pair of variables,
    // so a failure deeper down cannot leave half a result here.
    outBegin = begin;
    outEnd = end;
    return true;
}

// Works on the raw text instead of parsing and reprinting the document, so the layout and comments
// outside the element are kept byte for byte.
bool ReplaceTitledElementInFile(const std::filesystem::path& inPath, const XmlNode* inNode)
{
    if (inNode == nullptr)
        return false;
    std::string text = ReadFileToString(inPath.string());
    if (text.empty())
        return false;
    std::size_t begin = 0, end = 0;
    // The search starts at the top of the file, so the first element with this title is the one
    // replaced.
    if (!FindTitledElementSpan(text, inNode, 0, begin, end))
    {
        CLog::Write(kCategory, kLogError, "[XML] Element not found, file left unchanged: ", PathToGenericUtf8(inPath));
        return false;
    }
    // The element's own line end goes too (the printed node brings its own);
    // anything else after the element stays: removed blindly, the character
    // could be the '<' of the next element, and the file would no longer parse.
    std::size_t count = end - begin;
    // For a span of 14 characters, a line feed after it makes count 15 and a carriage return with
    // line feed makes it 16. The size tests come before the indexing because the element may end
    // the file.
    if (end < text.size() && text[end] == '\n')
        count += 1;
    else if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
        count += 2;
    std::string printed;
    // Printed before the text is changed or written, so a node that cannot be printed leaves the
    // file as it is.
    if (!PrintForFile(inNode, inPath, printed))
        return false;
    text.replace(begin, count, printed);
    return WriteFileAtomically(inPath, text);
}
