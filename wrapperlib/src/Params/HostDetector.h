// Which host application has loaded the plug-in, told from the file name (and
// for a few hosts the full path) of the host process's executable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

class HostDetector
{
public:
    // Host kinds 0 to 47; GetHostName gives their display names.
    enum HostKind : std::int32_t
    {
        kUnknownHost = 0,
        kAbletonLive6 = 1,
        kAbletonLive7 = 2,
        kAbletonLive8 = 3,
        kAbletonLive = 4,
        kLogic = 7,
        kStandaloneVorlake = 9,
        kSonar8 = 11,
        kSonar = 12,
        kProTools = 13,
        kDigitalPerformer = 14,
        kFruityLoops = 15,
        kReaper = 21,
        kCubase4 = 22,
        kCubase5 = 23,
        kVstBridge = 24,
        kCubase6 = 25,
        kCubase7 = 26,
        kCubase = 27,
        kWavelab5 = 32,
        kWavelab = 36,
        kStudioOne = 38,
        kHostKindCount = 48,
    };

    // The kind of the running process's host (not cached: every call looks again).
    static std::int32_t DetectHost();
    // The kind for a given executable path (the rules of DetectHost).
    static std::int32_t DetectHostFromPath(std::string_view inFullPath);
    // The display name of a kind; for kind 0 the file name of the host executable
    // instead (empty when the path cannot be found). Out of range: "Unknown Host".
    static std::string GetHostName(std::int32_t inKind);
    static bool IsAbletonLive(std::int32_t inKind) { return inKind >= kAbletonLive6 && inKind <= kAbletonLive; }
    // Kinds 22 to 27 (with the bridge) and 32 to 36.
    static bool IsCubaseFamily(std::int32_t inKind) { return inKind >= kCubase4 && inKind <= kCubase; }
    static bool IsWavelabFamily(std::int32_t inKind) { return inKind >= kWavelab5 && inKind <= kWavelab; }
    // The display name of a kind from the table (kind 0 is "Unknown Host").
    static std::string_view GetHostTableName(std::int32_t inKind);
};

} // namespace Vorlake::WrapperLib
