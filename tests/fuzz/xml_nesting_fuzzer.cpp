// libFuzzer target of the XML nesting scan that guards every parse: a text the
// scan lets through never nests deeper in the parsed tree than the scan said
// (so the recursive parser's stack stays bounded), in both parse modes.
#include "basictools/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr std::size_t kLimit = 256;

// The element depth of the parsed tree, walked without recursion.
std::size_t TreeDepth(rapidxml::xml_node<char>* inRoot)
{
    std::size_t deepest = 0;
    std::vector<std::pair<rapidxml::xml_node<char>*, std::size_t>> stack{{inRoot, 0}};
    while (!stack.empty())
    {
        auto [node, depth] = stack.back();
        stack.pop_back();
        for (rapidxml::xml_node<char>* child = node->first_node(); child != nullptr; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
            {
                deepest = std::max(deepest, depth + 1);
                stack.emplace_back(child, depth + 1);
            }
    }
    return deepest;
}

template <int Flags>
void CheckParse(const std::string& inText, std::size_t inScanned)
{
    std::string text = inText;
    rapidxml::xml_document<char> document;
    try
    {
        document.parse<Flags>(text.data());
    }
    catch (const rapidxml::parse_error&)
    {
        return;
    }
    if (TreeDepth(&document) > inScanned)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    const XmlNesting nesting = ScanXmlNesting(text, kLimit);
    if (nesting.mDepth > kLimit)
        return 0;
    CheckParse<rapidxml::parse_default>(text, nesting.mDepth);
    CheckParse<rapidxml::parse_full>(text, nesting.mDepth);
    return 0;
}
