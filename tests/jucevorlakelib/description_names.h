// Full parameter names of an instrument description, formed as the
// description reader forms them, for tests that check names written into
// presets by name (the voice importer's, the factory bank's).
#pragma once

#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace descriptiontest
{

// Full parameter names of a description, formed as the description reader
// forms them. Constructs that change names in ways this walk does not follow
// (name lists, included files) stop it with an error instead of giving wrong
// names.
class DescriptionNames
{
public:
    explicit DescriptionNames(const std::filesystem::path& inPath)
    {
        std::unique_ptr<XmlDocument> document;
        if (!CreateXmlDocumentFromFile(inPath, document) || document == nullptr || document->GetRoot() == nullptr)
            throw std::runtime_error("cannot read " + inPath.string());
        const XmlNode* root = document->GetRoot();
        if (const XmlNode* constants = root->first_node("constants"))
            for (const XmlNode* c = constants->first_node("double"); c != nullptr; c = c->next_sibling("double"))
                mConstants.Set(GetRequiredAttribute(c, "name"), Evaluate(GetRequiredAttribute(c, "value")));
        for (const char* section : {"vst", "internal"})
        {
            const XmlNode* node = root->first_node(section);
            if (node == nullptr)
                throw std::runtime_error(std::string("no ") + section + " node in " + inPath.string());
            Walk(node, Level{});
        }
    }

    const std::set<std::string>& Names() const { return mNames; }
    const std::vector<std::string>& Duplicates() const { return mDuplicates; }

private:
    struct Level
    {
        std::string mPrefix;
        bool mSeparator = true;
    };

    double Evaluate(const std::string& inText) const { return ArithmeticExpression::Evaluate(inText, mConstants); }

    std::string Attribute(const XmlNode* inNode, const char* inName, const std::string& inDefault) const
    {
        const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
        return attribute == nullptr ? inDefault : std::string(XmlValue(attribute));
    }

    void Add(std::string inName)
    {
        if (!mNames.insert(inName).second)
            mDuplicates.push_back(std::move(inName));
    }

    void Walk(const XmlNode* inNode, const Level& inLevel)
    {
        for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
        {
            if (child->type() != rapidxml::node_element)
                continue;
            const std::string element(XmlName(child));
            if (element == "param")
            {
                const std::string raw = GetRequiredAttribute(child, "name");
                if (inLevel.mPrefix.empty())
                    Add(raw);
                else
                    Add(raw.empty() ? inLevel.mPrefix : inLevel.mPrefix + (inLevel.mSeparator ? "_" : "") + raw);
            }
            else if (element == "if")
            {
                if (std::trunc(Evaluate(GetRequiredAttribute(child, "constant"))) == 1.0)
                    Walk(child, inLevel);
            }
            else if (element == "block")
                WalkBlock(child, inLevel);
            else if (element != "constants" && element != "item_list" && element != "mapping-table")
                throw std::runtime_error("element " + element + " is not followed by this walk");
        }
    }

    void WalkBlock(const XmlNode* inBlock, const Level& inLevel)
    {
        const std::string name = GetRequiredAttribute(inBlock, "name");
        if (FindXmlAttribute(inBlock, "name_list") != nullptr)
            throw std::runtime_error("block " + name + ": name lists are not followed by this walk");
        const auto count = static_cast<long>(std::trunc(Evaluate(Attribute(inBlock, "nbblock", "1"))));
        const auto first = static_cast<long>(std::trunc(Evaluate(Attribute(inBlock, "firstblock", "1"))));
        bool separator = ParseBoolAttribute(Attribute(inBlock, "underscore", "1"), name, "underscore");
        if (name.empty() &&
            (FindXmlAttribute(inBlock, "group_name") != nullptr ||
             FindXmlAttribute(inBlock, "parent_group_name") != nullptr) &&
            count == 1)
            separator = false;
        for (long i = 0; i < count; ++i)
        {
            const std::string indexText = count == 1 ? std::string() : std::to_string(i + first);
            const std::string repetition =
                Attribute(inBlock, ("block" + std::to_string(i + 1) + "_name").c_str(), name + indexText);
            Level content;
            content.mPrefix =
                inLevel.mPrefix.empty() ? repetition : inLevel.mPrefix + (inLevel.mSeparator ? "_" : "") + repetition;
            content.mSeparator = separator;
            Walk(inBlock, content);
        }
    }

    ConstantTable mConstants;
    std::set<std::string> mNames;
    std::vector<std::string> mDuplicates;
};

} // namespace descriptiontest
