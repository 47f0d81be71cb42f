// A host that leaves its plug-in instance to the process exit: the instance
// lives in a static object built before main, so it is released after every
// static object the plug-in module made while running, as hosts do that quit
// without closing their projects.
//
//   exit_release_host BUNDLE instance   the instance goes at exit, the module stays loaded
//   exit_release_host BUNDLE module     the instance, then the module (dlclose) at exit
//   exit_release_host BUNDLE active     as "module", with processing still running at exit
#include "platform/host/PluginInstance.h"
#include "platform/host/PluginModule.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace
{

struct KeptPlugin
{
    std::unique_ptr<kyvhost::PluginModule> mModule;
    std::unique_ptr<kyvhost::PluginInstance> mInstance;
    bool mUnloadModule = true;
    ~KeptPlugin()
    {
        mInstance.reset();
        if (mUnloadModule)
            mModule.reset();
        else
            (void)mModule.release();
        std::fputs("released at exit\n", stderr);
    }
};

KeptPlugin gKept;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs("usage: exit_release_host BUNDLE instance|module|active\n", stderr);
        return 2;
    }
    const std::string mode = argv[2];
    try
    {
        gKept.mModule = std::make_unique<kyvhost::PluginModule>(argv[1]);
        gKept.mInstance = std::make_unique<kyvhost::PluginInstance>(*gKept.mModule);
        gKept.mUnloadModule = mode != "instance";
        // Some work first, so the module has made what a session makes.
        if (gKept.mInstance->parameters().empty())
            return 3;
        if (mode == "active")
            gKept.mInstance->start(48000.0, 512);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
