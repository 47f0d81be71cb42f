// Helpers of the GUI XML tests: parsed snippets, exception texts without their
// source location, a build context, and a visitor that records what it gets.
#pragma once

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/UIBuilderUtils.h"

#include "basictools/XmlTools.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace guitest
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

// The exception's text without the trailing "(location:line)"; empty when the
// call does not throw.
inline std::string MessageOf(const std::function<void()>& inCall)
{
    try
    {
        inCall();
    }
    catch (const std::exception& error)
    {
        std::string text = error.what();
        if (!text.empty() && text.back() == ')')
        {
            const auto open = text.rfind('(');
            const auto colon = text.rfind(':');
            if (open != std::string::npos && colon != std::string::npos && colon > open)
                text.resize(open);
        }
        return text;
    }
    return {};
}

// A parsed snippet that keeps its document.
struct Xml
{
    explicit Xml(const std::string& inText) : mDocument(ParseXmlString(inText, false)) {}
    XmlNode* Root() const { return mDocument->GetRoot(); }
    XmlNode* Child(const char* inName) const { return Root()->first_node(inName); }
    std::unique_ptr<XmlDocument> mDocument;
};

inline SShared MakeShared(int inSyntax)
{
    SShared shared;
    shared.SetSyntaxVersion(inSyntax);
    return shared;
}

// Walks the node's children and records each visited node as its name and,
// for each attribute, " name=value" with the value expanded at visit time.
inline std::vector<std::string> Walk(const XmlNode* inNode, SShared& ioShared, std::uint32_t inFlags = 0,
                                     std::string_view inFilter = {})
{
    std::vector<std::string> visited;
    UIBuilderUtils::ExpandTemplateNodes(
        inNode, ioShared, inFilter,
        [&](const XmlNode& inChild) {
            std::string line(XmlName(&inChild));
            for (const XmlAttribute* a = inChild.first_attribute(); a != nullptr; a = a->next_attribute())
                line += " " + std::string(a->name(), a->name_size()) + "=" +
                        ioShared.ExpandConstants(std::string(XmlValue(a)));
            visited.push_back(line);
        },
        inFlags);
    return visited;
}
} // namespace guitest
