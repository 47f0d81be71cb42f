#include "Params/ProcessorDescriptors.h"

#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

bool ProcessorDescriptors::Add(const std::string& inType, const std::string& inInstanceName, bool inIsMain)
{
    if (inType.empty() || inInstanceName.empty())
    {
        CLog::Write("description", kLogError, "empty id or type of descriptor");
        return false;
    }
    ProcessorDescriptor entry;
    entry.mProcessorType = inType;
    entry.mProcessorInstanceName = inInstanceName;
    entry.mProcessorId = static_cast<std::int32_t>(mEntries.size());
    entry.mIsMain = inIsMain ? 1 : 0;
    mEntries.push_back(std::move(entry));
    return true;
}

const ProcessorDescriptor& ProcessorDescriptors::FindByInstanceName(std::string_view inName) const
{
    for (const ProcessorDescriptor& entry : mEntries)
        if (entry.mProcessorInstanceName == inName)
            return entry;
    CLog::Write("description", kLogError, "ProcessorDescriptors: processor not found: ", inName);
    return mDefault;
}

std::string ProcessorDescriptors::Dump() const
{
    std::string text;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        const ProcessorDescriptor& entry = mEntries[i];
        text += "ProcessorDescriptor idx" + std::to_string(i) + " Type:" + entry.mProcessorType +
                " Name:" + entry.mProcessorInstanceName + " Id:" + std::to_string(entry.mProcessorId) + "\n";
    }
    return text;
}

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptor(const std::int32_t& inPosition) const
{
    const auto position = static_cast<std::uint64_t>(static_cast<std::int64_t>(inPosition));
    if (position < mEntries.size())
        return mEntries[static_cast<std::size_t>(position)];
    CLog::Write("description", kLogError, "parameter not found");
    return mDefault;
}

} // namespace Vorlake::WrapperLib
