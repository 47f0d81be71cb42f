// Shared reading helpers of XML resource readers: a reader that opens a file by
// its "rootnode" element, an iterator over named children, and boolean
// attributes that may name a numeric constant.
#pragma once

#include "basictools/XmlTools.h"

#include <memory>
#include <string>
#include <string_view>

class ConstantTable;

namespace Vorlake
{

// Opens one XML file and keeps its "rootnode" element. A missing file or one
// without "rootnode" is logged (category "gui") and leaves the reader invalid; a
// malformed file throws the located parse error.
class XMLReader
{
public:
    explicit XMLReader(const std::filesystem::path& inPath);
    virtual ~XMLReader();
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    bool IsValid() const { return mIsValid; }
    // The "rootnode" element (null when invalid); its nodes live as long as the reader.
    XmlNode* GetRootNode() const { return mRootNode; }

protected:
    bool mIsValid = false;
    std::unique_ptr<XmlRapidDocument> mDocument;
    std::string mText;
    XmlNode* mRootNode = nullptr;
};

} // namespace Vorlake

// Walks the children of a node that bear a name (every child, text and comments
// included, when the name is empty).
class XmlNamedChildIterator
{
public:
    static XmlNamedChildIterator Begin(const XmlNode* inNode, std::string_view inName);

    // The next matching sibling, or the end (null).
    XmlNamedChildIterator& operator++();
    XmlNamedChildIterator Copy() const { return *this; }

    XmlNode* Get() const { return mNode; }
    XmlNode* operator*() const { return mNode; }
    XmlNode* operator->() const { return mNode; }
    explicit operator bool() const { return mNode != nullptr; }

private:
    XmlNamedChildIterator(XmlNode* inNode, std::string_view inName) : mNode(inNode), mName(inName) {}
    bool Matches(const XmlNode* inNode) const;

    XmlNode* mNode;
    std::string mName;
};

// A boolean attribute whose value may also name a numeric constant, bare or as
// "${name}": the constant's nearest integer must be 0 or 1. Throws
// "Attribute empty for node " + node name for a null attribute, and the
// ParseBoolAttribute error for any other value.
bool GetBoolAttributeWithConstants(const XmlAttribute* inAttribute, std::string_view inNodeName,
                                   const ConstantTable& inConstants);
// The resolution step of GetBoolAttributeWithConstants on a value.
bool ResolveConstantAttribute(std::string_view inValue, std::string_view inNodeName, std::string_view inAttributeName,
                              const ConstantTable& inConstants);
