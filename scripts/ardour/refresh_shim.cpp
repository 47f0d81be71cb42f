// LD_PRELOAD shim for Ardour 7 luasession: luasession never calls
// PluginManager::refresh(), so VST3 plug-ins are unknown to Lua and
// ARDOUR.LuaAPI.list_plugins() dereferences null lists. This wraps
// ARDOUR::init(bool, char const*, bool) and calls refresh() right after it.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
namespace ARDOUR
{
bool init(bool try_optimization, const char* localedir, bool with_gui)
{
    using InitFn = bool (*)(bool, const char*, bool);
    using InstanceFn = void* (*)();
    using RefreshFn = void (*)(void*, bool);
    static InitFn real = (InitFn)dlsym(RTLD_NEXT, "_ZN6ARDOUR4initEbPKcb");
    if (!real)
    {
        std::fprintf(stderr, "shim: no ARDOUR::init\n");
        std::abort();
    }
    bool ok = real(try_optimization, localedir, with_gui);
    if (ok && !std::getenv("SHIM_NO_REFRESH"))
    {
        auto inst = (InstanceFn)dlsym(RTLD_DEFAULT, "_ZN6ARDOUR13PluginManager8instanceEv");
        auto refresh = (RefreshFn)dlsym(RTLD_DEFAULT, "_ZN6ARDOUR13PluginManager7refreshEb");
        if (inst && refresh)
        {
            bool cacheOnly = std::getenv("SHIM_CACHE_ONLY") != nullptr;
            std::fprintf(stderr, "shim: PluginManager::refresh(%s)\n", cacheOnly ? "true" : "false");
            refresh(inst(), cacheOnly);
            std::fprintf(stderr, "shim: refresh done\n");
        }
        else
        {
            std::fprintf(stderr, "shim: PluginManager symbols not found\n");
        }
    }
    return ok;
}
} // namespace ARDOUR
