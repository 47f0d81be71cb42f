// The console's commands for the people who develop and tune the instrument:
// log levels, the performance recorder and the macro mapping trees.
#include "Remote/RemoteController.h"

#include "Macros/ParamMappingMgr.h"
#include "Params/ParameterDescriptors.h"
#include "Performance/IPerformanceManager.h"
#include "VST3/BaseController.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace Vorlake::WrapperLib
{
namespace
{

void PrintTree(const MappingTreeSource& inSource, std::int32_t inId, int inDepth, const std::string& inIndent,
               std::vector<std::int32_t>& ioPath, std::string& ioOut)
{
    ioOut += inSource.mName(inId) + " (" + FixedText(inSource.mValue(inId)) + "n)";
    // An id already on the path would print the same branch again, for ever.
    const bool onPath = std::find(ioPath.begin(), ioPath.end(), inId) != ioPath.end();
    if (inDepth <= 0 || onPath)
    {
        ioOut += "\n";
        return;
    }
    std::vector<std::int32_t> targets;
    std::int32_t target = 0;
    while (inSource.mTarget(inId, target, targets.size()))
        targets.push_back(target);
    if (targets.empty())
        ioOut += " -> empty";
    ioOut += "\n";
    ioPath.push_back(inId);
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        const bool last = i + 1 == targets.size();
        ioOut += inIndent + "  |-> ";
        PrintTree(inSource, targets[i], inDepth - 1, inIndent + (last ? "      " : "  |   "), ioPath, ioOut);
    }
    ioPath.pop_back();
}

// A dump's file name stays a plain name inside the dump folder.
bool IsPlainFileName(const std::string& inName)
{
    return !inName.empty() && inName.find_first_of("/\\") == std::string::npos &&
           inName.find("..") == std::string::npos && inName.find('\0') == std::string::npos;
}

} // namespace

void PrintMappingTree(const MappingTreeSource& inSource, std::int32_t inId, int inDepth, const std::string& inIndent,
                      std::string& ioOut)
{
    std::vector<std::int32_t> path;
    PrintTree(inSource, inId, std::min(inDepth, kMaxMappingTreeDepth), inIndent, path, ioOut);
}

std::string RemoteController::GetParamDisplayName(std::int32_t inId) const
{
    const auto id = static_cast<std::uint32_t>(inId);
    // An id the controller does not know has no descriptor of its own: the
    // lookup answers the shared default descriptor, so the tree would print
    // that default's name for every dangling mapping target (the developer
    // could not tell which id it is, nor that it is unknown). Its number is
    // printed instead.
    if (inId < 0 || mController->FindParamInSlot(id) == nullptr)
        return std::to_string(inId);
    const std::uint32_t slot = (id & 0x7FFFFFFFu) / 1000000u;
    return MakeSlotParamName(slot, mController->GetDescriptorOfId(id).mName);
}

std::vector<std::string> RemoteController::GetMacroParamNames() const
{
    std::set<std::int32_t> ids;
    const ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    for (std::int32_t slot = 0; slot < 3; ++slot)
        for (const auto& [id, info] : mappings.GetSlot(slot).mMappableParams)
            ids.insert(id);
    std::vector<std::string> names;
    names.reserve(ids.size());
    for (const std::int32_t id : ids)
        names.push_back(GetParamDisplayName(id));
    return names;
}

std::string RemoteController::GetPerfDumpFolder()
{
    if (CLog::IsActive())
        if (const std::string opened = CLog::GetInstance()->GetOpenedFileName(); !opened.empty())
            return std::filesystem::u8path(opened).parent_path().string();
    return GetKnownFolderPath(FOLDERID_Desktop);
}

void RemoteController::AddDiagnosticsCommands()
{
    mCommands.at("logs").run = [](const Tokens& inTokens) -> std::string {
        if (inTokens.size() != 3)
            return "Error: incorrect number of arguments in command 'logs'\n";
        const int level = CLog::LevelFromName(inTokens.At(2));
        CLog::GetInstance()->SetCategoryLevel(inTokens.At(1), level);
        return "[LOG] Category " + inTokens.At(1) + " updated to " + inTokens.At(2) + "\n";
    };

    mCommands.at("perf").run = [this](const Tokens& inTokens) -> std::string {
        JuceVorlakeLib::Performance::IPerformanceManager* found = mController->FindPerformanceManager();
        if (found == nullptr)
            return "Error: no access to perf manager.";
        JuceVorlakeLib::Performance::IPerformanceManager& recorder = *found;
        if (inTokens.size() < 2)
            return "Error: incorrect number of arguements in command 'perf'";
        const std::string& action = inTokens.At(1);
        if (action == "start")
        {
            const std::string& name = inTokens.At(2).empty() ? std::string("FromZel") : inTokens.At(2);
            recorder.StartRecording(name.c_str());
            return "Started recording performance statistics.";
        }
        if (action == "stop")
        {
            recorder.StopRecording();
            return "Stopped recording performance statistics.";
        }
        if (action == "dump")
        {
            const std::string name = inTokens.At(2).empty() ? std::string("perflog.json") : inTokens.At(2);
            JuceVorlakeLib::Performance::DumpOptions options;
            for (std::size_t i = 2; i < inTokens.size(); ++i)
            {
                if (inTokens[i] == "no_named_dps")
                    options.includeNamedDataPoints = false;
                else if (inTokens[i] == "only_named_dps")
                {
                    options.includeAudio = false;
                    options.includeRender = false;
                    options.includeNamedDataPoints = true;
                }
            }
            // The name typed on the console is a file name in the dump folder, never a path:
            // a client's "../x" or "/etc/x" would otherwise write wherever the
            // host's user may, over any file there. A plain name goes there
            // too, not into the host's working folder: a host started from a
            // desktop launcher works in "/" or in its own program folder, which
            // the user cannot write (every dump refused) or never opens, and a
            // reply naming only the file would leave the developer looking for
            // a report nowhere to be found. The log file's folder, else the
            // Desktop, is one the developer knows.
            const std::string folder = GetPerfDumpFolder();
            if (!IsPlainFileName(name) || folder.empty())
                return "Error: cannot write " + name;
            // A new account may have no desktop folder yet: it is made, as a
            // file manager would.
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::u8path(folder), ignored);
            const std::string path = (std::filesystem::u8path(folder) / std::filesystem::u8path(name)).string();
            // A dump that could not be written is said so: "Dumped" would send
            // the client looking for a file that does not exist.
            if (!recorder.Dump(path.c_str(), options))
                return "Error: cannot write " + name;
            return "Dumped performance statistics to file '" + name + "'.";
        }
        if (action == "clean_named_dps")
        {
            recorder.ClearNamedDataPoints();
            return {};
        }
        if (action == "get_named_dp_value")
        {
            std::string unit;
            float value = 0.0f;
            if (recorder.GetNamedDataPoint(inTokens.At(2).c_str(), unit, value))
                return FixedText(value);
            return "null";
        }
        return "Error: unknown perf command '" + action + "'";
    };

    mCommands.at("show_macro").run = [this](const Tokens& inTokens) -> std::string {
        int depth = 1;
        if (!inTokens.At(2).empty())
        {
            try
            {
                depth = std::stoi(inTokens.At(2), nullptr, 10);
            }
            catch (const std::exception&)
            {
                return "Error: bad 'depth' argument in command 'show_macro'. Integer expected.";
            }
        }
        std::vector<std::string> names;
        if (!inTokens.At(1).empty())
            names.push_back(inTokens.At(1));
        else
        {
            names = GetMacroParamNames();
            std::sort(names.begin(), names.end());
        }
        ParamMappingMgr& mappings = mController->GetParamMappingMgr();
        MappingTreeSource source;
        source.mName = [this](std::int32_t inId) { return GetParamDisplayName(inId); };
        source.mValue = [this](std::int32_t inId) {
            return inId >= 0 && mController->FindParamInSlot(static_cast<std::uint32_t>(inId)) != nullptr
                       ? mController->GetParamValueById(static_cast<std::uint32_t>(inId))
                       : -1.0f;
        };
        source.mTarget = [&mappings](std::int32_t inId, std::int32_t& outTarget, std::size_t inIndex) {
            return mappings.GetMappingTarget(inId, outTarget, inIndex);
        };
        std::string reply;
        for (const std::string& name : names)
        {
            std::optional<std::uint32_t> id;
            if (name.rfind("_Slot", 0) == 0 && std::atoi(name.c_str() + 5) > 0)
            {
                const int slot = std::atoi(name.c_str() + 5);
                if (slot > 2)
                    continue;
                const auto [found, ok] =
                    ResolveParamIdFromString(mController->GetSlotInstrumentId(static_cast<std::uint32_t>(slot)), name);
                if (ok)
                    id = found;
            }
            else if (const auto [found, ok] = FindParamIdByName(BaseController::kMainInstrumentId, name); ok)
                id = found;
            if (id)
                PrintMappingTree(source, static_cast<std::int32_t>(*id), depth, "", reply);
            else
                reply += name + " [param not found]\n";
        }
        return reply;
    };
    mCommands.at("show_macro").complete = [this](const Tokens& inTokens, std::uint64_t inIndex) {
        return inIndex == 1 ? FilterCompletions(GetMacroParamNames(), inTokens.At(1), false) : std::string();
    };
}

} // namespace Vorlake::WrapperLib
