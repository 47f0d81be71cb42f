// The line formats of the browsers' tree adjustment files, apart from the
// files themselves: fields split at ";" (empty fields dropped), reorder
// lines (name;parent;target, more fields ignored), regroup-and-rename lines
// (exactly key;name;value) gathered into groups in the order their key is
// first met, and the lines of a random restriction file that name a node.
#pragma once

#include "MultiColumnBrowser/MCBTreeNode.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib::TreeAdjustmentLines
{

std::vector<std::string_view> SplitFields(std::string_view inLine);

// Groups by key; pairs in the order they are added.
class GroupsBuilder
{
public:
    void Add(std::string_view inKey, std::string_view inName, std::string_view inTarget);
    const std::vector<TreeRule>& Groups() const { return mGroups; }
    std::vector<TreeRule> Take() { return std::move(mGroups); }

private:
    // Looked up by the line's own field, without a string made per line.
    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view inKey) const { return std::hash<std::string_view>{}(inKey); }
    };
    std::vector<TreeRule> mGroups;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> mIndex;
};

// False for an ill-formed line. With inLegacyActivated a line whose target is
// "##LEGACY" is well formed but adds nothing.
bool AddReorderLine(std::string_view inLine, bool inLegacyActivated, GroupsBuilder& ioGroups);
bool AddRegroupLine(std::string_view inLine, GroupsBuilder& ioGroups);
// Whether one of the line's fields is inName.
bool LineNames(std::string_view inLine, std::string_view inName);

} // namespace Vorlake::JuceVorlakeLib::TreeAdjustmentLines
