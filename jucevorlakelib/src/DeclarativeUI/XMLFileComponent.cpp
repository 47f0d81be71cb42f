/*
 * Finds the node with a given title in a GUI XML file and, on request, in the files it includes.
 * LoadXMLFileComponent packs the request into a Search, whose Run tries the plain tree, then the
 * tree under each loop's values, then the includes. Every load goes into the caller's one document
 * pointer, so a found node belongs to the file loaded last and is valid only while that document
 * lives. A null mNode in the result means not found.
 */
#include "DeclarativeUI/XMLFileComponent.h"

#include "DeclarativeUI/BasicShared.h"
#include "DeclarativeUI/ForLoop.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI::XMLUtils
{

// Depth first with the node itself before its children, so the first match in document order wins.
// A node without a title counts as having an empty one.
XmlNode* FindNodeByTitle(XmlNode* inNode, std::string_view inTitle, const BasicShared& inShared)
{
    if (inNode == nullptr)
        return nullptr;
    const XmlAttribute* title = FindXmlAttribute(inNode, "title");
    // Lenient: the direct search meets titles made from loop variables before
    // their loop runs; the strict form would throw there and refuse a valid file
    // whose titled node lies inside a for loop.
    std::string text = title ? inShared.ExpandLenient(std::string(XmlValue(title))) : std::string();
    // Only the part before the first colon is compared: Knob:3 is found as Knob. The cut follows
    // the expansion, so a colon brought in by a constant counts too.
    if (const std::size_t colon = text.find(':'); colon != std::string::npos)
        text.resize(colon);
    if (text == inTitle)
        return inNode;
    for (XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            if (XmlNode* found = FindNodeByTitle(child, inTitle, inShared))
                return found;
    return nullptr;
}

namespace
{
// Goes on below a match, so a loop nested in another loop is listed as well, after the outer one.
void CollectNamed(XmlNode* inNode, std::string_view inName, std::vector<XmlNode*>& ioNodes)
{
    if (XmlName(inNode) == inName)
        ioNodes.push_back(inNode);
    for (XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            CollectNamed(child, inName, ioNodes);
}

struct Search
{
    const std::string& mFolder;
    std::string_view mTitle;
    std::string_view mSection;
    std::unique_ptr<XmlDocument>& mDocument;
    BasicShared& mShared;
    // The files whose includes are being followed, outermost first.
    std::vector<std::string> mChain;

    XMLFileComponent Run(const std::string& inFileName, bool inSkipDirect, bool inFollowIncludes);
};

XMLFileComponent Search::Run(const std::string& inFileName, bool inSkipDirect, bool inFollowIncludes)
{
    XMLFileComponent result;
    // Folder and name are joined as they are, so the folder must bring its own separator. Includes
    // use this same folder, wherever the including file lies.
    if (!CreateXmlDocumentFromFile(mFolder + inFileName, mDocument))
        return result;
    XmlNode* root = mDocument->first_node("rootnode");
    if (root == nullptr)
        return result;
    // Without a section name the search covers the root's first child; a named section that
    // doesn't exist widens it to the whole root.
    XmlNode* area = mSection.empty() ? root->first_node() : root->first_node(mSection.data(), mSection.size());
    if (area == nullptr)
        area = root;

    if (!inSkipDirect)
    {
        if (XmlNode* found = FindNodeByTitle(area, mTitle, mShared))
            return XMLFileComponent{found, inFileName, {}};
        // A title made from a loop variable matches only while that variable is set, so the area
        // is searched again in each iteration: Pad plus the variable is found as Pad3 when the
        // variable is 3.
        for (XmlNode* loop : GetAllNodesNamed(area, "for"))
        {
            std::vector<ForLoopSource> sources = ExpandForNode(loop, mShared);
            RunForLoop(sources, mShared, true, [&] {
                XmlNode* found = FindNodeByTitle(area, mTitle, mShared);
                if (found == nullptr)
                    return true;
                result.mNode = found;
                result.mFile = inFileName;
                // The values that produced the match travel with the node, since its title can't
                // be reproduced without them.
                for (const ForLoopSource& source : sources)
                    result.mLoopConstants[source.mName] = source.mCurrent;
                return false;
            });
            if (result.mNode != nullptr)
                return result;
        }
    }
    if (!inFollowIncludes)
        return result;

    // Copied out: every search below replaces the document these names live in.
    std::vector<std::string> includes;
    if (XmlNode* components = root->first_node("components"))
        for (XmlNode* include : GetAllNodesNamed(components, "xmlfile_component"))
        {
            const XmlAttribute* file = FindXmlAttribute(include, "filename");
            if (file == nullptr)
                KYV_THROW("xmlfile_component without filename in ", inFileName);
            includes.emplace_back(XmlValue(file));
        }

    // First pass: the includes' own contents, without following them further. If A includes B and
    // C, and B includes D, the order is A, B, C, D, so a nearer file wins over a deeper one.
    for (const std::string& include : includes)
    {
        result = Run(include, false, false);
        if (result.mNode != nullptr)
            return result;
    }
    mChain.push_back(inFileName);
    for (const std::string& include : includes)
    {
        // Following a file whose includes are already being followed would
        // search the same files forever.
        if (std::find(mChain.begin(), mChain.end(), include) != mChain.end())
            KYV_THROW("xmlfile_component include cycle: ", stlutils::join(" -> ", mChain), " -> ", include);
        // Skips the direct search, which the first pass has already done for this file.
        result = Run(include, true, true);
        if (result.mNode != nullptr)
            break;
    }
    // Reached whether or not the node was found, hence the break above. The chain then holds just
    // the files being followed, so one included from two places isn't mistaken for a cycle.
    mChain.pop_back();
    return result;
}
} // namespace

std::vector<XmlNode*> GetAllNodesNamed(XmlNode* inNode, std::string_view inName)
{
    std::vector<XmlNode*> nodes;
    if (inNode != nullptr)
        CollectNamed(inNode, inName, nodes);
    return nodes;
}

XMLFileComponent LoadXMLFileComponent(const std::string& inFolder, const std::string& inFileName,
                                      std::string_view inTitle, std::string_view inSectionName,
                                      std::unique_ptr<XmlDocument>& ioDocument, BasicShared& ioShared,
                                      bool inSkipDirect, bool inFollowIncludes)
{
    // The search keeps references to the arguments, so it must not outlive this call.
    Search search{inFolder, inTitle, inSectionName, ioDocument, ioShared, {}};
    return search.Run(inFileName, inSkipDirect, inFollowIncludes);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI::XMLUtils
