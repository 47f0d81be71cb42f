// Alias duplication: a node's <replace> children (inside <group>s or directly)
// give index ranges and aliases; its content is built once per alias set with
// the aliased string constants set to that set's values.
#pragma once

#include "basictools/XmlTools.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class BasicShared;

struct AliasMap
{
    // Sets each aliased string constant (which must exist) to its value
    // expanded with the current string constants.
    void ApplyToStringConstants(std::map<std::string, std::string>& ioStringConstants, bool inBraceSyntax) const;

    std::map<std::string, std::string> mAliases;
    const XmlNode* mGroupNode = nullptr;
};

// The alias sets of a node, in the order in which they are applied.
std::vector<AliasMap> ReplaceNodeGetListOfAliasMap(const XmlNode* inNode, const BasicShared& inShared);

// Runs the alias sets: per set, the aliases are applied (and, with
// inUpdateDoubles, numeric values become double constants too), then the
// callback gets every child of the set's node except <replace> children (only
// those named inChildName when it is not empty). The constants keep the last
// set's values.
void ApplyReplaceNode(const XmlNode* inNode, BasicShared& ioShared, std::string_view inChildName,
                      const std::function<void(const XmlNode&)>& inCallback, bool inUpdateDoubles);

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
