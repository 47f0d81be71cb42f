// Loads a plug-in module the way VST 3 hosts on Linux do: dlopen, the module entry
// function, GetPluginFactory; and unloads it in the reverse order.
#pragma once

#include <string>

#include "platform/vst3/ipluginbase.h"

namespace kyvhost
{

class PluginModule
{
public:
    // Accepts a module file (.so) or a bundle folder (NAME.vst3, whose module is
    // Contents/x86_64-linux/NAME.so). Throws HostError naming the file and the reason.
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // The resolved module file.
    const std::string& path() const { return mPath; }
    Steinberg::IPluginFactory* factory() const { return mFactory; }
    // The factory's newer interfaces, or null when it does not offer them.
    Steinberg::IPluginFactory2* factory2() const { return mFactory2; }
    Steinberg::IPluginFactory3* factory3() const { return mFactory3; }

    // An exported symbol of the module, or null.
    void* symbol(const char* name) const;

    // The module file of a bundle folder, or the path itself when it is a file.
    static std::string resolveModulePath(const std::string& path);

private:
    std::string mPath;
    void* mHandle = nullptr;
    bool mEntered = false;
    const char* mExitName = "";
    Steinberg::IPluginFactory* mFactory = nullptr;
    Steinberg::IPluginFactory2* mFactory2 = nullptr;
    Steinberg::IPluginFactory3* mFactory3 = nullptr;
    void unload();
};

} // namespace kyvhost
