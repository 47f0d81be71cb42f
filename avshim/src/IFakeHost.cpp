#include "IFakeHost.h"

#include "AvshimConfig.h"
#include "basictools/DynamicLibrary.h"
#include "basictools/Log.h"
#include "basictools/ModuleDigests.h"
#include "platform/win32/Paths.h"

#include <cstdio>
#include <filesystem>

IFakeHost::IFakeHost(Avshim_Parameters* inOwner, const std::string& inModulePath)
    : mOwner(inOwner), mModulePath(inModulePath)
{
}

IFakeHost::~IFakeHost() = default;

namespace
{
// A module that is there but cannot be used: the host's console says so even
// without a log.conf, since the instance then plays nothing.
void ReportRefusedModule(const std::string& inModulePath, const std::string& inReason)
{
    CLog::Write("process", kLogError, "Library not loaded - Path = ", inModulePath, " Error : ", inReason);
    std::fprintf(stderr, "%s: The plug-in module could not be loaded: %s - the AAX plug-in stays silent\n",
                 VST_PLUGIN_NAME, inReason.c_str());
}
} // namespace

bool IFakeHost::LoadModule(Vorlake::SharedLibrary& ioLibrary, const std::string& inModulePath)
{
    if (inModulePath.empty())
    {
        CLog::Write("process", kLogNotice, "Library not found - Path = ", inModulePath);
        return false;
    }
    // A module that is not there is the loader's own "not found".
    std::error_code missing;
    const bool present = std::filesystem::symlink_status(Win32Layer::ModuleFileOf(inModulePath), missing).type() !=
                         std::filesystem::file_type::not_found;
    if (const std::string problem = present ? Vorlake::CheckModuleDigest(inModulePath) : std::string();
        !problem.empty())
    {
        Win32Layer::RefuseModule(Win32Layer::ModuleFileOf(inModulePath), problem);
        ReportRefusedModule(inModulePath, Win32Layer::GetLastLoaderMessage());
        return false;
    }
    if (ioLibrary.LoadLib(inModulePath))
    {
        CLog::Write("process", kLogNotice, "Loaded.");
        return true;
    }
    // The loader's own reason (a missing file, a missing symbol, a wrong
    // architecture) is what tells a damaged module from a missing one; it is
    // read only after a load was tried, since the layer keeps the last reason
    // of the thread.
    const std::string reason = Win32Layer::GetLastLoaderMessage();
    if (!present)
    {
        CLog::Write("process", kLogNotice, "Library not found - Path = ", inModulePath);
        if (!reason.empty())
            CLog::Write("process", kLogError, "Library not loaded - Path = ", inModulePath, " Error : ", reason);
        return false;
    }
    // A module cut short, empty or zeroed is there but refused: not a place
    // that merely holds nothing.
    ReportRefusedModule(inModulePath, reason.empty() ? "refused module " + inModulePath : reason);
    return false;
}

void IFakeHost::SetOffline(bool) {}

std::int32_t IFakeHost::TimerWakeup()
{
    return 0;
}

std::int32_t IFakeHost::GetChannelLayout()
{
    return 1;
}

std::int32_t IFakeHost::GetBypassParameterID()
{
    return -1;
}

const std::string& IFakeHost::GetBypassParameterIDText()
{
    return mEmptyText;
}

bool IFakeHost::SetBusArrangements(std::uint64_t, std::uint64_t)
{
    return false;
}

void IFakeHost::SetChannelLayout(std::int32_t) {}
