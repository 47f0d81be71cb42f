#include "MultiColumnBrowser/TreeAdjustmentLines.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::TreeAdjustmentLines
{

namespace
{
// The next non-empty field of inLine at or after ioStart (empty at the end),
// with ioStart moved past it: a line is read field by field, so a reader that
// needs three fields stops after four, whatever the line holds.
std::string_view NextField(std::string_view inLine, std::size_t& ioStart)
{
    while (ioStart < inLine.size())
    {
        const std::size_t start = ioStart;
        const std::size_t end = std::min(inLine.find(';', start), inLine.size());
        ioStart = end + 1;
        if (end > start)
            return inLine.substr(start, end - start);
    }
    return {};
}

// The first inCount fields of inLine in outFields; how many there are, at
// most inCount + 1 (the one more field tells that the line has more).
std::size_t FirstFields(std::string_view inLine, std::string_view* outFields, std::size_t inCount)
{
    std::size_t start = 0;
    for (std::size_t found = 0; found <= inCount; ++found)
    {
        const std::string_view field = NextField(inLine, start);
        if (field.empty())
            return found;
        if (found < inCount)
            outFields[found] = field;
    }
    return inCount + 1;
}
} // namespace

std::vector<std::string_view> SplitFields(std::string_view inLine)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::string_view field = NextField(inLine, start); !field.empty(); field = NextField(inLine, start))
        fields.push_back(field);
    return fields;
}

void GroupsBuilder::Add(std::string_view inKey, std::string_view inName, std::string_view inTarget)
{
    auto found = mIndex.find(inKey);
    if (found == mIndex.end())
    {
        mGroups.push_back(TreeRule{std::string(inKey), {}});
        found = mIndex.emplace(mGroups.back().path, mGroups.size() - 1).first;
    }
    mGroups[found->second].entries.emplace_back(std::string(inName), std::string(inTarget));
}

bool AddReorderLine(std::string_view inLine, bool inLegacyActivated, GroupsBuilder& ioGroups)
{
    std::string_view fields[3];
    if (FirstFields(inLine, fields, 3) < 3)
        return false;
    if (!(inLegacyActivated && fields[2] == MCBTreeNode::kLegacyDestination))
        ioGroups.Add(fields[1], fields[0], fields[2]);
    return true;
}

bool AddRegroupLine(std::string_view inLine, GroupsBuilder& ioGroups)
{
    std::string_view fields[3];
    if (FirstFields(inLine, fields, 3) != 3)
        return false;
    ioGroups.Add(fields[0], fields[1], fields[2]);
    return true;
}

bool LineNames(std::string_view inLine, std::string_view inName)
{
    std::size_t start = 0;
    for (std::string_view field = NextField(inLine, start); !field.empty(); field = NextField(inLine, start))
        if (field == inName)
            return true;
    return false;
}

} // namespace Vorlake::JuceVorlakeLib::TreeAdjustmentLines
