/*
 * Keeps a process-wide table from stream addresses to their sources, with one mutex around every
 * access.
 */
#include "widgets/spectrum/PublishedStreams.h"

#include <map>
#include <mutex>

namespace Vorlake::JuceVorlakeLib::PublishedStreams
{
namespace
{
std::mutex& Lock()
{
    // A function's static is built on first use, so publishing works even during static
    // initialisation.
    static std::mutex lock;
    return lock;
}
std::map<const void*, IStreamSource*>& Table()
{
    static std::map<const void*, IStreamSource*> table;
    return table;
}
} // namespace

void Publish(const void* inAddress, IStreamSource* inSource)
{
    if (inAddress == nullptr || inSource == nullptr)
        return;
    const std::lock_guard<std::mutex> guard(Lock());
    // Publishing an address again replaces its source.
    Table()[inAddress] = inSource;
}

void Withdraw(const void* inAddress)
{
    const std::lock_guard<std::mutex> guard(Lock());
    Table().erase(inAddress);
}

IStreamSource* Find(const void* inAddress)
{
    // The lock covers the lookup only, not later use of the source.
    const std::lock_guard<std::mutex> guard(Lock());
    const auto found = Table().find(inAddress);
    return found != Table().end() ? found->second : nullptr;
}
} // namespace Vorlake::JuceVorlakeLib::PublishedStreams
