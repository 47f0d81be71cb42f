#include "VorlakeProcessor/ModuleDigestList.h"

#include "DeclarativeUI/ContentDigest.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlTools.h"

#include <filesystem>
#include <optional>
#include <sstream>

namespace Vorlake::WrapperLib
{

namespace
{

// The digests of a bundle's modules, written by the build beside its
// resources: "Contents/Resources/modules.md5" of the bundle whose
// "Contents/<architecture>/" folder holds the module, and likewise
// "Contents/Shared/Resources/modules.md5" for the libraries the bundle shares
// from "Contents/Shared/x64/"; in md5sum's own form ("<32 hex digits>  <file
// name>" a line).
constexpr const char* kModuleDigestsName = "modules.md5";
constexpr std::uintmax_t kMaxModuleBytes = 1u << 30;

} // namespace

std::string CheckModuleDigest(const std::string& inPath)
{
    const std::filesystem::path module(inPath);
    const std::filesystem::path list = module.parent_path().parent_path() / "Resources" / kModuleDigestsName;
    std::error_code error;
    if (!std::filesystem::exists(list, error))
        return {};
    const std::optional<std::string> text = ReadSmallTextFile(list, "process");
    if (!text)
        return "its bundle's digest list " + list.string() + " cannot be read";
    const std::string expected = FindListedDigest(*text, module.filename().string());
    if (expected.empty())
        return {};
    std::string why;
    std::optional<std::string> bytes = ReadRegularFile(module, kMaxModuleBytes, why);
    if (!bytes)
        return why;
    std::istringstream stream(std::move(*bytes));
    if (JuceVorlakeLib::MD5HexOfStream(stream) != expected)
        return "its contents are not those the build wrote (" + list.string() + "): a damaged or partial copy";
    return {};
}

} // namespace Vorlake::WrapperLib
