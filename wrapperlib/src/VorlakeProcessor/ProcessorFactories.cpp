#include "VorlakeProcessor/ProcessorFactories.h"

#include "basictools/Log.h"
#include "basictools/ModuleDigests.h"
#include "basictools/XmlTools.h"
#include "platform/win32/Paths.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Vorlake::WrapperLib
{

namespace
{
constexpr std::size_t kIdentityField = 256;

std::string IdentityField(const VP::IProcessorFactory& inFactory, int inIndex)
{
    const char* field =
        reinterpret_cast<const char*>(&inFactory) + sizeof(void*) + kIdentityField * static_cast<std::size_t>(inIndex);
    return std::string(field, strnlen(field, kIdentityField));
}

ProcessorFactoryPair Load(SharedLibrary& ioLibrary, const std::string& inPath)
{
    ioLibrary.Free();
    CLog::Write("process", kLogNotice, "Loading PlugIn ", inPath, "...");
    // The file must open for reading: a link to nothing or a file that may
    // not be read is not there for us. Never blocking (a FIFO would hold the
    // open for ever); what opens but is no module is the loader's to refuse.
    const int probe = ::open(inPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (probe < 0)
    {
        const int error = errno;
        Win32Layer::RefuseModule(inPath, error == ENOENT ? std::string("it is missing") : std::strerror(error));
        CLog::Write("process", kLogError, "Library not found - Path = ", inPath);
        return {};
    }
    ::close(probe);
    if (const std::string problem = CheckModuleDigest(inPath); !problem.empty())
    {
        Win32Layer::RefuseModule(inPath, problem);
        CLog::Write("process", kLogError, "Library not loaded - Path = ", inPath, " Error : ", problem);
        CLog::Write("process", kLogError, "Loader: ", Win32Layer::GetLastLoaderMessage());
        return {};
    }
    if (!ioLibrary.LoadLib(inPath))
    {
        CLog::Write("process", kLogError, "Library not loaded - Path = ", inPath,
                    " Error : ", ioLibrary.GetErrorText());
        // The loader's own account of the refusal (the file and what is wrong with it).
        if (const std::string loader = Win32Layer::GetLastLoaderMessage(); !loader.empty())
            CLog::Write("process", kLogError, "Loader: ", loader);
        return {};
    }
    CLog::Write("process", kLogInfo, "Loaded.");

    // A missing export is a null address (the foundation's loader reports it
    // that way); only the processor factory entry is required.
    const auto createProcessorFactory = ioLibrary.GetFunction<VP::GetProcessorFactoryFn>(VP::kGetProcessorFactoryName);
    const auto createPreProcessorFactory =
        ioLibrary.GetFunction<VP::GetProcessorFactoryFn>(kGetPreProcessorFactoryName);
    if (createProcessorFactory == nullptr)
    {
        Win32Layer::RefuseModule(inPath, std::string("it is not an engine module (no ") + VP::kGetProcessorFactoryName +
                                             " entry point)");
        CLog::Write("process", kLogError, "Factory Create Error : ", ioLibrary.GetErrorText());
        return {};
    }
    CLog::Write("process", kLogInfo, "Factory Create Ptr found.");

    // A second reference to the module: the factories and everything they
    // create keep it loaded, whatever happens to the caller's holder.
    auto module = std::make_shared<SharedLibrary>();
    if (!module->LoadLib(inPath))
    {
        CLog::Write("process", kLogError, "Library not loaded - Path = ", inPath, " Error : ", module->GetErrorText());
        return {};
    }

    ProcessorFactoryPair pair;
    pair.mModule = module;
    if (createPreProcessorFactory != nullptr)
        pair.mPreProcessorFactory.reset(createPreProcessorFactory());
    pair.mProcessorFactory.reset(createProcessorFactory());
    if (pair.mProcessorFactory == nullptr)
    {
        CLog::Write("process", kLogError, "ERROR : Factory could not be created");
        return {};
    }
    const FactoryIdentity identity = ReadFactoryIdentity(*pair.mProcessorFactory);
    CLog::Write("process", kLogInfo, "Factory loaded");
    CLog::Write("process", kLogInfo, " -- Version : ", identity.mVersion);
    CLog::Write("process", kLogInfo, " -- Vendor  : ", identity.mVendor);
    CLog::Write("process", kLogInfo, " -- Name    : ", identity.mName);
    return pair;
}
} // namespace

FactoryIdentity ReadFactoryIdentity(const VP::IProcessorFactory& inFactory)
{
    return {IdentityField(inFactory, 0), IdentityField(inFactory, 1), IdentityField(inFactory, 2)};
}

void ReportMissingEngine(const std::string& inLibraryName, const std::string& inExpectedPath)
{
    Win32Layer::RefuseModule(inExpectedPath, "it is missing");
    CLog::Write("process", kLogError, "unable to find lib: ", inLibraryName, " (", inExpectedPath, " is missing)");
}

ProcessorFactoryPair LoadProcessorFactories(SharedLibrary& ioLibrary, const std::string& inPath)
{
    try
    {
        return Load(ioLibrary, inPath);
    }
    catch (...)
    {
        try
        {
            CLog::Write("process", kLogError, "ERROR : exception caught");
        }
        catch (...)
        {
        }
        return {};
    }
}

} // namespace Vorlake::WrapperLib
