/*
 * Joins the file's name, a label and the current UTC second into a sibling path, then probes the
 * disk for numbered variants; it only picks a name and creates or moves nothing.
 */
#include "basictools/KeptCopy.h"

#include <ctime>
#include <system_error>

std::filesystem::path KeptCopyPath(const std::filesystem::path& inFile, const std::string& inLabel)
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &parts);
    const std::string base = inFile.filename().string() + "." + inLabel + "-" + stamp;
    std::filesystem::path candidate = inFile.parent_path() / base;
    const auto taken = [](const std::filesystem::path& inPath) {
        std::error_code error;
        // Links are not followed, so one whose target is gone still counts as taken.
        const auto type = std::filesystem::symlink_status(inPath, error).type();
        return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
    };
    // Each try starts again from base, so "-3" replaces "-2" instead of following it.
    for (int n = 2; taken(candidate) && n < 10000; ++n)
        candidate = inFile.parent_path() / (base + "-" + std::to_string(n));
    return candidate;
}
