// Finding a titled node in a GUI XML file: directly, inside its <for> loops,
// and through the files that its components section includes.
#pragma once

#include "basictools/XmlTools.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class BasicShared;

struct XMLFileComponent
{
    // Null when the title was not found.
    XmlNode* mNode = nullptr;
    std::string mFile;
    // The loop variables, with their values, under which the title matched.
    std::map<std::string, std::string> mLoopConstants;
};

namespace XMLUtils
{
// The first node of the subtree whose title (expanded, the part before the
// first ':') equals the wanted title; null when none. References to names that
// are not constants stay as written, so titles built from loop variables simply
// do not match outside their loop.
XmlNode* FindNodeByTitle(XmlNode* inNode, std::string_view inTitle, const BasicShared& inShared);
// The nodes of the subtree with that element name in document order (the node
// itself first when it matches).
std::vector<XmlNode*> GetAllNodesNamed(XmlNode* inNode, std::string_view inName);

// Searches folder + file for the title in the section (the first child of any
// name when the section name is empty, rootnode when there is no such child).
// The holder keeps the document of the node found. Includes that lead back to
// a file being searched throw a CException naming the chain of files.
XMLFileComponent LoadXMLFileComponent(const std::string& inFolder, const std::string& inFileName,
                                      std::string_view inTitle, std::string_view inSectionName,
                                      std::unique_ptr<XmlDocument>& ioDocument, BasicShared& ioShared,
                                      bool inSkipDirect, bool inFollowIncludes);
} // namespace XMLUtils

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
