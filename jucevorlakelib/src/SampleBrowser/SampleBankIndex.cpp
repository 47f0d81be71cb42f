#include "SampleBrowser/SampleBankIndex.h"

#include "basictools/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

std::vector<std::string> ReadBankIndexPaths(std::string inText)
{
    // The parser recurses per level: a text too deep for it is refused first.
    constexpr std::size_t kMaxDepth = 256;
    if (ScanXmlNesting(inText, kMaxDepth).mDepth > kMaxDepth)
        throw std::runtime_error("nested too deep");
    inText.push_back('\0');
    rapidxml::xml_document<char> document;
    try
    {
        document.parse<0>(inText.data());
    }
    catch (const rapidxml::parse_error& error)
    {
        throw std::runtime_error(error.what());
    }
    // A well-formed file without a "rootnode" element lists no folder; it is
    // not a broken one.
    const rapidxml::xml_node<char>* root = document.first_node("rootnode");
    if (root == nullptr)
        return {};
    // Only the "folderpath" entries, the ones a removal takes out of the file:
    // a row for another element would come back after every removal the user
    // confirmed.
    std::vector<std::string> paths;
    for (const rapidxml::xml_node<char>* node = root->first_node("folderpath"); node != nullptr;
         node = node->next_sibling("folderpath"))
        if (const rapidxml::xml_attribute<char>* path = node->first_attribute("path"))
            paths.emplace_back(path->value(), path->value_size());
    return paths;
}

} // namespace Vorlake::JuceVorlakeLib
