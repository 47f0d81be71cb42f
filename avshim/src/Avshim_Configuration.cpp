/*
 * Finds the plug-in module on disk, builds a fake host of the configured kind on it and hands that
 * host out only if the loaded plug-in matches this build. One file name feeds the candidate list,
 * the first candidate that opens gives the path, and the new host is asked for its vendor and
 * unique id before Init runs. A null result means an unknown kind or a failed match; a module that
 * is not found is only logged here.
 */
#include "Avshim_Configuration.h"

#include "AvshimConfig.h"
#include "Avshim_Parameters.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "vst2/CFakeHostVST2.h"
#include "vst3/CFakeHostVST3.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

namespace
{
constexpr const char* kCategory = "fakehost";

// The VST 2 kind's module is the plug-in's shared library. Its Windows name
// ".dll" names no module here: the search would find none, the shell would
// load no plug-in, and the user would get silence from it with only a log
// line to tell why.
#ifdef _WIN32
constexpr const char* kSharedLibraryExtension = "dll";
#else
constexpr const char* kSharedLibraryExtension = "so";
#endif

// Only "vst" is translated; another kind serves as its own extension, so "vst3" gives "vst3". An
// unknown kind passes through here and is caught in Avshim_MakeFakeHost, where no host class
// matches it.
std::string FileExtension()
{
    const std::string kind = cWrapper_PluginKind;
    return kind == "vst" ? kSharedLibraryExtension : kind;
}

// A bundle folder, or a module file taken only when it is a regular file (a
// FIFO there would block the open for ever).
bool CanOpenForReading(const std::string& inPath)
{
    // With an error_code, is_directory returns false instead of throwing, and the path goes on to
    // the regular file check.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::u8path(inPath);
    if (std::filesystem::is_directory(path, error))
        return ::access(inPath.c_str(), R_OK) == 0;
    return IsReadableDataFile(path, "init");
}

std::string Lower(std::string inText)
{
    // std::tolower is undefined for negative values other than EOF, so bytes above 127 must go in
    // as unsigned char.
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return inText;
}

// A known folder that could be read and is not empty.
bool Folder(REFKNOWNFOLDERID inID, std::string* outFolder)
{
    return Vorlake::GetKnownFolderPath(inID, *outFolder) && !outFolder->empty();
}
} // namespace

std::string Avshim_ModuleFileName()
{
    return std::string(VST_PLUGIN_NAME) + "." + FileExtension();
}

std::vector<std::string> Avshim_ModuleCandidates()
{
    const std::string file = Avshim_ModuleFileName();
    std::vector<std::string> candidates;
    // This entry exists only if the file was found, while the folder entries below are added
    // untested. With both folders known the list holds four or five paths.
    if (const std::optional<std::string> found = Vorlake::Resources::GetInstance()->FindFile("x64/" + file))
        candidates.push_back(*found);
    std::string folder;
    if (Folder(FOLDERID_ProgramFilesX86, &folder))
        candidates.push_back(folder + "/Vorlake/" + VST_PLUGIN_NAME + "/x64/" + file);
    if (Folder(FOLDERID_ProgramFilesX64, &folder))
    {
        candidates.push_back(folder + "/VstPlugins/" + file);
        candidates.push_back(folder + "/Common Files/" + file);
        candidates.push_back(folder + "/Steinberg/VstPlugins/" + file);
    }
    return candidates;
}

std::unique_ptr<IFakeHost> Avshim_MakeFakeHost(Avshim_Parameters& inOwner)
{
    if (const std::optional<std::string> conf = Vorlake::Resources::GetInstance()->FindFile("log.conf"))
    {
        CLog* log = CLog::GetInstance();
        {
            // The inner scope releases the mutex before CLog::Write is called.
            std::lock_guard<std::mutex> lock(log->GetMutex());
            log->InitLog(*conf, "", true);
        }
        CLog::Write(kCategory, kLogInfo, "Config file : ", *conf);
    }
    const std::string extension = FileExtension();
    for (const std::string& line :
         {std::string("########################################"),
          std::string("###########   Bundle Info   ############"),
          std::string("########################################"),
          "## Bundle id           : " + std::string(cWrapper_BundleID),
          "## AAX Wrapper Version : " + std::string(cWrapper_Version),
          "## VST Plugin          : " + std::string(VST_PLUGIN_NAME), "## File extension      : " + extension,
          "## AAX Unique ID       : " + std::to_string(static_cast<std::uint32_t>(cWrapper_ProductID)),
          "## Git Revision        : " + std::string(cWrapper_GitRevision),
          std::string("########################################")})
        CLog::Write(kCategory, kLogNotice, line);

    // The list is fixed before any module code runs.
    const std::vector<std::string> candidates = Avshim_ModuleCandidates();
    // Stays empty when no candidate opens; the host is still built with it.
    std::string modulePath;
    for (const std::string& candidate : candidates)
    {
        if (CanOpenForReading(candidate))
        {
            modulePath = candidate;
            break;
        }
        CLog::Write(kCategory, kLogWarning, "VST file not found on ", candidate);
    }

    std::unique_ptr<IFakeHost> host;
    // Avshim_Parameters calls this from its constructor, so the owner passed on is not fully built
    // and its mFakeHost is still null.
    if (std::string(cWrapper_PluginKind) == "vst3")
        host = std::make_unique<CFakeHostVST3>(&inOwner, modulePath);
    else if (std::string(cWrapper_PluginKind) == "vst")
        host = std::make_unique<CFakeHostVST2>(&inOwner, modulePath);
    else
        CLog::Write(kCategory, kLogError, "Extension not well defined \n[LOG] ## VST_PLUGIN_NAME = ", VST_PLUGIN_NAME,
                    "\n[LOG] ## file_extension = ", extension);
    if (!host)
    {
        CLog::Write(kCategory, kLogError, "Fakehost null.");
        return nullptr;
    }

    const std::string vendor = host->GetVendor();
    const std::string version = host->GetVersion();
    const std::int32_t uniqueID = host->GetUniqueID();
    CLog::Write(kCategory, kLogNotice, "###########   Plugins Info   ###########");
    CLog::Write(kCategory, kLogNotice, "## Vendor   : ", vendor);
    CLog::Write(kCategory, kLogNotice, "## Version  : ", version);
    CLog::Write(kCategory, kLogNotice, "## Unique ID: ", uniqueID);
    CLog::Write(kCategory, kLogNotice, "########################################");

    const std::string lowerVendor = Lower(vendor);
    // Case is ignored, so "ACME" matches "Acme". Returning null destroys the host before Init; the
    // instance then lives without one and renders silence.
    if (lowerVendor != Lower(cWrapper_ManufacturerName))
    {
        CLog::Write(kCategory, kLogError, "WARNING !!! Plugins not enabled, coming from ", lowerVendor);
        return nullptr;
    }
    // An id of 0 skips this check, leaving the vendor to decide. The cast compares the bits as
    // unsigned: -2147483647 becomes 2147483649.
    if (uniqueID != 0 && static_cast<std::uint32_t>(uniqueID) != cWrapper_ProductID)
    {
        CLog::Write(kCategory, kLogError, "WARNING !!! AAX Plugins product ID different of VST unique id ",
                    "\n[LOG] ## VSTUniqueID = ", uniqueID, "\n[LOG] ## cWrapper_ProductID = ", cWrapper_ProductID);
        return nullptr;
    }
    // Runs only once both checks have passed; Setup follows later, from EffectInit.
    host->Init();
    return host;
}
