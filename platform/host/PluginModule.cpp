/*
 * Resolves a plug-in path to one module file, loads it and holds its factory interfaces for as
 * long as the object lives. The constructor runs the steps in order: resolve, check the ELF file,
 * dlopen, module entry, factory. Each step needs the one before, and a failure throws HostError.
 * The private state records how far loading got, so unload() can undo a partial load as well as a
 * full one. Pointers from factory() and symbol() lead into the mapped module and are dead once the
 * object is destroyed.
 */
#include "platform/host/PluginModule.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/host/HostError.h"
#include "platform/vst3/plugprovider.h"
#include "platform/win32/ElfImage.h"

namespace kyvhost
{

namespace fs = std::filesystem;
using namespace Steinberg;

std::string resultName(tresult result)
{
    return resultToString(result);
}

std::string PluginModule::resolveModulePath(const std::string& path)
{
    std::error_code ec;
    // Plug-ins find their resources beside their own file, so they must be
    // loaded by an absolute path, as hosts do. A bundle given with a trailing
    // separator ("KYV V.vst3/", as shells complete it) names the same bundle.
    fs::path p = fs::absolute(fs::path(path), ec).lexically_normal();
    // With a trailing separator the last component is empty, so has_filename() is false and
    // parent_path() drops only the separator. The root directory is its own parent and stays as it
    // is.
    if (!p.has_filename() && p.has_parent_path())
        p = p.parent_path();
    if (!fs::exists(p, ec))
        throw HostError("Plug-in not found: " + path);
    if (!fs::is_directory(p, ec))
        return p.string();
    const fs::path arch = p / "Contents" / "x86_64-linux";
    // Only the last extension is replaced: "My.Synth.vst3" gives "My.Synth.so".
    const fs::path expected = arch / (p.filename().replace_extension("").string() + ".so");
    if (fs::is_regular_file(expected, ec))
        return expected.string();
    // A bundle whose module is named differently: take its only module.
    fs::path found;
    int count = 0;
    if (fs::is_directory(arch, ec))
    {
        for (const auto& entry : fs::directory_iterator(arch, ec))
        {
            if (entry.is_regular_file(ec) && entry.path().extension() == ".so")
            {
                found = entry.path();
                ++count;
            }
        }
    }
    // With two or more modules the choice would depend on directory order, so that case fails just
    // as an empty folder does.
    if (count == 1)
        return found.string();
    throw HostError("Plug-in bundle " + path + " has no module " + expected.string());
}

PluginModule::PluginModule(const std::string& path) : mPath(resolveModulePath(path))
{
    // The linker maps what the file's headers describe: a module cut short
    // would be read past its end (SIGBUS) rather than refused.
    if (const std::string problem = Win32Layer::CheckElfFile(mPath); !problem.empty())
        throw HostError("Cannot load plug-in module " + mPath + ": refused module " + mPath + ": " + problem);
    // Clears any older error, so that the text read after a failed dlopen belongs to that call.
    dlerror();
    mHandle = dlopen(mPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!mHandle)
    {
        const char* why = dlerror();
        throw HostError("Cannot load plug-in module " + mPath + ": " + (why ? why : "unknown reason"));
    }
    try
    {
        using ModuleEntryProc = bool (*)(void*);
        using InitProc = bool (*)();
        if (auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(mHandle, "ModuleEntry")))
        {
            if (!entry(mHandle))
                throw HostError("Plug-in module " + mPath + ": ModuleEntry failed");
            // Set only after the entry function succeeded: unload() must not call the exit
            // function of a module that refused to start.
            mEntered = true;
            mExitName = "ModuleExit";
        }
        else if (auto init = reinterpret_cast<InitProc>(dlsym(mHandle, "InitDll")))
        {
            if (!init())
                throw HostError("Plug-in module " + mPath + ": InitDll failed");
            mEntered = true;
            mExitName = "ExitDll";
        }
        auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(mHandle, "GetPluginFactory"));
        if (!getFactory)
            throw HostError("Plug-in module " + mPath + " does not export GetPluginFactory");
        mFactory = getFactory();
        if (!mFactory)
            throw HostError("Plug-in module " + mPath + ": GetPluginFactory returned no factory");
        void* obj = nullptr;
        if (mFactory->queryInterface(IPluginFactory2::iid, &obj) == kResultOk && obj)
            mFactory2 = static_cast<IPluginFactory2*>(obj);
        obj = nullptr;
        if (mFactory->queryInterface(IPluginFactory3::iid, &obj) == kResultOk && obj)
            mFactory3 = static_cast<IPluginFactory3*>(obj);
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the handle and any interfaces
        // taken so far are given up here.
        unload();
        throw;
    }
}

PluginModule::~PluginModule()
{
    unload();
}

void* PluginModule::symbol(const char* name) const
{
    return mHandle && name ? dlsym(mHandle, name) : nullptr;
}

// The interfaces go first because their release() code lives in the module, then the exit
// function, then dlclose. Cleared pointers make a second call do nothing.
void PluginModule::unload()
{
    if (mFactory3)
        mFactory3->release();
    if (mFactory2)
        mFactory2->release();
    if (mFactory)
        mFactory->release();
    mFactory3 = nullptr;
    mFactory2 = nullptr;
    mFactory = nullptr;
    if (mHandle)
    {
        if (mEntered)
        {
            using ModuleExitProc = bool (*)();
            if (auto exitProc = reinterpret_cast<ModuleExitProc>(dlsym(mHandle, mExitName)))
                exitProc();
        }
        dlclose(mHandle);
        mHandle = nullptr;
    }
}

} // namespace kyvhost
