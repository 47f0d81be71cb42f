// The engine processors that the instrument descriptions declare: module file,
// instance name, number and main flag, in the order they were added.
#pragma once

#include "basictools/Singleton.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::WrapperLib
{

struct ProcessorDescriptor
{
    std::string mProcessorType;         // the engine module's file path
    std::string mProcessorInstanceName; // unique in the list
    std::int32_t mProcessorId = -1;     // position in the list
    std::uint32_t mIsMain = 0;          // the main processor (a bool)
};

class ProcessorDescriptors : public CSingleton<ProcessorDescriptors>
{
public:
    // Appends an entry with the next id; an empty type or instance name is
    // refused (logged, false). Duplicate names are the caller's concern.
    bool Add(const std::string& inType, const std::string& inInstanceName, bool inIsMain);
    // The first entry with exactly that instance name; none: logged, and the
    // default entry (empty name, id -1).
    const ProcessorDescriptor& FindByInstanceName(std::string_view inName) const;
    // One line per entry: "ProcessorDescriptor idx<i> Type:<type> Name:<name> Id:<id>".
    std::string Dump() const;

    // The descriptor at a position; outside the list (negative included):
    // logged ("parameter not found") and the default descriptor.
    const ProcessorDescriptor& GetDescriptor(const std::int32_t& inPosition) const;
    const std::vector<ProcessorDescriptor>& GetEntries() const { return mEntries; }
    const ProcessorDescriptor& GetDefault() const { return mDefault; }

private:
    friend class CSingleton<ProcessorDescriptors>;
    ProcessorDescriptors() = default;

    std::vector<ProcessorDescriptor> mEntries;
    ProcessorDescriptor mDefault;
};

} // namespace Vorlake::WrapperLib
