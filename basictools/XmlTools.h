// Reading, parsing, creating and saving XML documents over rapidxml, and the
// common attribute rules of the resource readers.
#pragma once

#include "basictools/AtomicFile.h"
#include "basictools/Exception.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using XmlNode = rapidxml::xml_node<char>;
using XmlAttribute = rapidxml::xml_attribute<char>;
using XmlRapidDocument = rapidxml::xml_document<char>;

// -- Whole-file reading -----------------------------------------------------
// The whole file as bytes. The empty text when the file cannot be opened, sized
// or read completely (a short read is logged and treated as a failure, never as
// a shorter file).
std::string ReadFileToString(const std::string& inPath);
std::string ReadFileToStringW(const std::filesystem::path& inPath);

// -- Size limits of files read from outside ------------------------------------
// A file past its limit is refused before anything is read, so a damaged or
// hostile file costs neither memory nor time.
inline constexpr std::uintmax_t kMaxStateBytes = 32u << 20;         // states and presets
inline constexpr std::uintmax_t kMaxPreferenceFileBytes = 4u << 20; // preference files
inline constexpr std::uintmax_t kMaxSmallTextFileBytes = 64u << 10; // small text state files
// "32 MB", "64 KB", "100 bytes".
std::string DescribeByteLimit(std::uintmax_t inBytes);
// The refusal of a file of inSize bytes against a limit: "FILE is larger than the
// 32 MB limit (N bytes)".
std::string DescribeOverLimit(std::string_view inFileName, std::uintmax_t inSize, std::uintmax_t inLimit);
// Empty when the file is within the limit or has no size to read (missing: the
// caller's own open says so); else DescribeOverLimit.
std::string CheckFileSizeLimit(const std::filesystem::path& inPath, std::uintmax_t inLimit);
// The bytes of a small text file; nullopt when it is missing or unreadable, or
// (logged in the category, naming the file and the limit) larger than
// kMaxSmallTextFileBytes.
std::optional<std::string> ReadSmallTextFile(const std::filesystem::path& inPath, std::string_view inCategory);
// The text up to its first line feed, a carriage return before it dropped.
std::string FirstTextLine(std::string_view inText);

// -- Documents ----------------------------------------------------------------
// Deepest element nesting any reader accepts. The parser and the tree walks
// after it recurse once per level, so a deeper text would exhaust the stack; it
// is refused as a parse error naming the file and "nested too deep".
inline constexpr std::size_t kMaxXmlNestingDepth = 256;
// Throws that refusal when the element nesting of the text, as the parser will
// see it, passes kMaxXmlNestingDepth; every parse below checks it first.
void CheckXmlNestingDepth(std::string_view inText, std::string_view inSourceName);

// A parsed document that owns the text it was parsed from. Its nodes point into
// that text, and it holds the parser's first memory block, so it lives on the
// heap (through a unique pointer) and is never copied or moved.
class XmlDocument : public XmlRapidDocument
{
public:
    // Takes the text over and parses it in place: full mode keeps declaration,
    // comment, DOCTYPE and processing-instruction nodes and checks closing tag
    // names. A parse error throws the located CException of ThrowXmlParseError,
    // naming inSourceName.
    XmlDocument(std::string inText, bool inFullMode, std::string_view inSourceName);
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The first top-level node, or the one after it when the first is the XML
    // declaration; null for an empty document.
    XmlNode* GetRoot() const { return mRoot; }
    const std::string& GetText() const { return mText; }

private:
    std::string mText;
    XmlNode* mRoot = nullptr;
};

// Reads and parses a file (default mode) into a caller-owned document; inText
// receives the contents and must outlive the document. False (no exception) when
// the file is missing, empty or unreadable; a parse error throws.
bool LoadXmlDocument(const std::filesystem::path& inPath, XmlRapidDocument& ioDocument, std::string& outText);
// LoadXmlDocument, then the first top-level element named "rootnode"; null when
// loading failed or there is none.
XmlNode* LoadXmlRootNode(const std::filesystem::path& inPath, XmlRapidDocument& ioDocument, std::string& outText);

// Reads and parses a file into a new XmlDocument that replaces the held one. False
// (the held document untouched) when the file is missing, empty or unreadable; a
// parse error throws.
bool CreateXmlDocumentFromFile(const std::filesystem::path& inPath, std::unique_ptr<XmlDocument>& ioDocument);
// Parses a text; errors name inSourceName.
std::unique_ptr<XmlDocument> ParseXmlString(std::string inText, bool inFullMode,
                                            std::string_view inSourceName = "<string>");

// Throws a CException: "Failed to parse file: " + file + "\nwith message: \"" +
// message + "\"\nat location: " + the text from the error position up to a line
// end, a zero byte or a '>' (included), at most 100 characters.
[[noreturn]] void ThrowXmlParseError(const rapidxml::parse_error& inError, std::string_view inText,
                                     std::string_view inFileName);

// Adds the declaration (version "1.0", encoding "utf-8") and an empty "rootnode"
// element to an empty document and returns that element; null for a null document.
XmlNode* NewXmlDocument(XmlRapidDocument* ioDocument);
// Writes the whole document in the printer's indented form. The target file is
// replaced only when everything was printed and written; false (and a log line)
// when the document is null or any step fails, the old file then kept intact.
bool SaveXmlDocument(const std::filesystem::path& inPath, const XmlRapidDocument* inDocument);
// The printer's output for one node at level 0, ending with a line feed; empty
// for null.
std::string PrintXmlNodeToString(const XmlNode* inNode);

// -- Building and copying ---------------------------------------------------
// A new element (name copied into the document) appended to the parent if given.
XmlNode* AddXmlChildNode(XmlRapidDocument& ioDocument, std::string_view inName, XmlNode* ioParent);
// Appends an attribute (name and value copied into the document).
void AddXmlAttribute(XmlRapidDocument& ioDocument, XmlNode* ioNode, std::string_view inName, std::string_view inValue);
// Appends two attributes, in this order; every text is copied into the document.
void AddXmlAttributes(XmlRapidDocument& ioDocument, XmlNode* ioNode, std::string_view inName1,
                      std::string_view inValue1, std::string inName2, std::string inValue2);
// A new element under the parent carrying two attributes (AddXmlAttributes).
XmlNode* AddXmlChildNodeWithAttributes(XmlRapidDocument& ioDocument, std::string_view inName, XmlNode* ioParent,
                                       std::string inName1, std::string inValue1, std::string inName2,
                                       std::string inValue2);
// Copies the element names and attributes of a tree (never values or text)
// under the parent, the top element renamed to inName.
XmlNode* CopyXmlNode(XmlRapidDocument& ioDocument, std::string_view inName, XmlNode* ioParent, const XmlNode* inSource);

// -- Attribute rules ----------------------------------------------------------
// Common attribute names of simple list files.
enum class AttributeNameId : int
{
    Item = 0, // "item"
    Path = 1, // "path"
    Id = 2,   // "id"
    Name = 3, // "name"
};
// Throws "Attribute name not defined for id N" for an id outside the enumeration.
const char* GetAttributeName(AttributeNameId inId);

// The first attribute of the node whose name is exactly inName; null when there
// is none or the node is null.
XmlAttribute* FindXmlAttribute(const XmlNode* inNode, std::string_view inName);
// An attribute's value or a node's name as a view.
inline std::string_view XmlValue(const XmlAttribute* inAttribute)
{
    return std::string_view(inAttribute->value(), inAttribute->value_size());
}
inline std::string_view XmlName(const XmlNode* inNode)
{
    return std::string_view(inNode->name(), inNode->name_size());
}

// The attribute of that exact name; throws "Attribute (name) required not defined".
std::string GetRequiredAttribute(const XmlNode* inNode, std::string_view inName);
// "0"/"false" -> false, "1"/"true" -> true (exact, case-sensitive); anything else
// throws "Invalid argument for attribute ... in node ...".
bool ParseBoolAttribute(std::string_view inValue, std::string_view inNodeName, std::string_view inAttributeName);
// ParseBoolAttribute of the attribute; a null attribute throws
// "Attribute empty for node " + node name.
bool GetBoolAttribute(const XmlAttribute* inAttribute, std::string_view inNodeName);
// The null-attribute refusal of the boolean readers, raised here so that
// every one of them names the same place.
inline void ThrowIfAttributeEmpty(const XmlAttribute* inAttribute, std::string_view inNodeName)
{
    if (inAttribute == nullptr)
        KYV_THROW("Attribute empty for node ", inNodeName);
}
// The required "version" attribute "major.minor.bugfix"; throws for a missing
// attribute, missing dots (CException) and non-numeric or out-of-range parts
// (std::invalid_argument "invalid stoi argument", std::out_of_range
// "stoi argument out of range"). Returns true.
bool GetVersionAttribute(const XmlNode* inNode, int& outMajor, int& outMinor, int& outBugfix);
// "title" of a "predefined-style" element, else its "predefined-style"
// attribute; empty when absent or for null.
std::string FindPredefinedStyle(const XmlNode* inNode);

// -- Raw-text helpers (rewriting one element of a file in place) --------------
// Position of the attribute name followed by one of =", = ", =" with a blank
// before, or = " with blanks around (first form found anywhere wins); npos when none.
std::size_t FindAttributeAssignment(std::string_view inText, std::string_view inName);
// The quoted value of the first assignment of that attribute in the text; with
// inStopAtColon a ':' ends the value early. Empty when not found.
std::string GetAttributeValueInText(std::string_view inText, std::string_view inName, bool inStopAtColon);
// The span [outBegin, outEnd) of the element in the text whose title is the
// node's "title", searched from inStart; for a node with children the span ends
// after the first '>' that follows its last child's span. False (outputs
// unchanged) when the node, or its last child on the way down, has no title or
// the title is not in the text.
bool FindTitledElementSpan(std::string_view inText, const XmlNode* inNode, std::size_t inStart, std::size_t& outBegin,
                           std::size_t& outEnd);
// Replaces the element of the node's title in the file (and its line end) by the
// printed node. False, writing nothing, for a null node, an empty or unreadable
// file or when the element is not found; false when the file cannot be written.
bool ReplaceTitledElementInFile(const std::filesystem::path& inPath, const XmlNode* inNode);
