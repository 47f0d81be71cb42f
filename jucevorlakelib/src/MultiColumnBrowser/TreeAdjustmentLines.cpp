#include "MultiColumnBrowser/TreeAdjustmentLines.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::TreeAdjustmentLines
{

std::vector<std::string_view> SplitFields(std::string_view inLine)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < inLine.size())
    {
        const std::size_t end = std::min(inLine.find(';', start), inLine.size());
        if (end > start)
            fields.push_back(inLine.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

void GroupsBuilder::Add(std::string_view inKey, std::string_view inName, std::string_view inTarget)
{
    auto found = mIndex.find(std::string(inKey));
    if (found == mIndex.end())
    {
        found = mIndex.emplace(std::string(inKey), mGroups.size()).first;
        mGroups.push_back(TreeRule{std::string(inKey), {}});
    }
    mGroups[found->second].entries.emplace_back(std::string(inName), std::string(inTarget));
}

bool AddReorderLine(std::string_view inLine, bool inLegacyActivated, GroupsBuilder& ioGroups)
{
    const std::vector<std::string_view> fields = SplitFields(inLine);
    if (fields.size() < 3)
        return false;
    if (!(inLegacyActivated && fields[2] == MCBTreeNode::kLegacyDestination))
        ioGroups.Add(fields[1], fields[0], fields[2]);
    return true;
}

bool AddRegroupLine(std::string_view inLine, GroupsBuilder& ioGroups)
{
    const std::vector<std::string_view> fields = SplitFields(inLine);
    if (fields.size() != 3)
        return false;
    ioGroups.Add(fields[0], fields[1], fields[2]);
    return true;
}

bool LineNames(std::string_view inLine, std::string_view inName)
{
    const std::vector<std::string_view> fields = SplitFields(inLine);
    return std::find(fields.begin(), fields.end(), inName) != fields.end();
}

} // namespace Vorlake::JuceVorlakeLib::TreeAdjustmentLines
