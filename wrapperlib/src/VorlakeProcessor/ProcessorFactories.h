// Loading the engine module and creating its processor factories.
#pragma once

#include "VorlakeProcessor/EngineInterface.h"
#include "basictools/DynamicLibrary.h"

#include <memory>
#include <string>

namespace Vorlake::WrapperLib
{

// Releases a factory through its own deleting destructor.
struct ProcessorFactoryDeleter
{
    void operator()(VP::IProcessorFactory* inFactory) const { delete inFactory; }
};
using ProcessorFactoryPtr = std::unique_ptr<VP::IProcessorFactory, ProcessorFactoryDeleter>;

// A reference that keeps an engine module loaded while it exists. Factories
// and processors run code of the module up to their destructors, so whoever
// holds one of them also holds this.
using EngineModuleReference = std::shared_ptr<SharedLibrary>;

// The factories of one engine module; both null after any failure.
struct ProcessorFactoryPair
{
    // Declared first so that it goes last: the module outlives both factories
    // even when the caller's library holder is reused or destroyed first.
    EngineModuleReference mModule;
    ProcessorFactoryPtr mPreProcessorFactory;
    ProcessorFactoryPtr mProcessorFactory;

    explicit operator bool() const { return mProcessorFactory != nullptr; }
};

// The identity texts that a factory carries right behind its interface pointer.
struct FactoryIdentity
{
    std::string mVersion;
    std::string mVendor;
    std::string mName;
};
FactoryIdentity ReadFactoryIdentity(const VP::IProcessorFactory& inFactory);

// Loads the engine module at inPath into the holder (freeing what it held) and
// creates its factories. Never throws; every failure gives the null pair and
// one log line in category "process".
ProcessorFactoryPair LoadProcessorFactories(SharedLibrary& ioLibrary, const std::string& inPath);
// An engine module the description names and no folder holds: logged (in
// category "process") with the path where it belongs, and recorded as the
// loader's refusal of that file, so that the plug-in stays silent and says
// which file is missing.
void ReportMissingEngine(const std::string& inLibraryName, const std::string& inExpectedPath);

} // namespace Vorlake::WrapperLib
