// libFuzzer target of the line formats of the browsers' tree adjustment
// files: the input is read as the browser reads a file (lines, a trailing
// "\r" cut) into reorder groups (legacy on and off), regroup groups and
// restriction matches. Every pair is made of fields of its line, keys are
// unique, and with legacy on no pair aims at "##LEGACY".
#include "MultiColumnBrowser/TreeAdjustmentLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace
{
using namespace Vorlake::JuceVorlakeLib;

void Check(const std::vector<TreeRule>& inGroups, std::size_t inLimit, bool inNoLegacy)
{
    std::set<std::string> keys;
    for (const TreeRule& group : inGroups)
    {
        if (!keys.insert(group.path).second || group.entries.empty())
            std::abort();
        for (const auto& [name, target] : group.entries)
            if (name.empty() || target.empty() || name.size() > inLimit || target.size() > inLimit ||
                name.find(';') != std::string::npos || (inNoLegacy && target == MCBTreeNode::kLegacyDestination))
                std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    TreeAdjustmentLines::GroupsBuilder reorder;
    TreeAdjustmentLines::GroupsBuilder legacy;
    TreeAdjustmentLines::GroupsBuilder regroup;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> fields = TreeAdjustmentLines::SplitFields(line);
        if (TreeAdjustmentLines::AddReorderLine(line, false, reorder) != (fields.size() >= 3) ||
            TreeAdjustmentLines::AddReorderLine(line, true, legacy) != (fields.size() >= 3) ||
            TreeAdjustmentLines::AddRegroupLine(line, regroup) != (fields.size() == 3))
            std::abort();
        if (!fields.empty() && (!TreeAdjustmentLines::LineNames(line, fields.front()) ||
                                !TreeAdjustmentLines::LineNames(line, fields.back())))
            std::abort();
        start = end + 1;
    }
    Check(reorder.Groups(), inSize, false);
    Check(legacy.Groups(), inSize, true);
    Check(regroup.Groups(), inSize, false);
    return 0;
}
