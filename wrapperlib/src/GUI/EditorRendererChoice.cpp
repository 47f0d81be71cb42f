/*
 * Decides between OpenGL and software drawing from environment variables and a look into the
 * device folder, and returns the reason with the choice. The overload without arguments passes the
 * process's environment and the device test to the other one, whose checks run in order of
 * precedence: the first that matches decides.
 */
#include "GUI/EditorRendererChoice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace Vorlake::WrapperLib
{

bool IsSwitchOn(const char* inValue)
{
    if (inValue == nullptr || *inValue == '\0')
        return false;
    std::string value(inValue);
    // Lower case first, so "OFF" and "False" switch off too. The unsigned char keeps std::tolower
    // defined for bytes above 127.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value != "0" && value != "false" && value != "no" && value != "off";
}

bool HasGpuDevice(const std::filesystem::path& inDevices)
{
    // With an error code, a missing or unreadable folder throws nothing and counts as holding no
    // device.
    std::error_code error;
    if (std::filesystem::exists(inDevices / "dxg", error))
        return true;
    for (const std::filesystem::path& folder : {inDevices, inDevices / "dri"})
    {
        std::filesystem::directory_iterator it(folder, error);
        if (error)
            continue;
        for (const std::filesystem::directory_iterator end; it != end; it.increment(error))
        {
            if (error)
                break;
            const std::string name = it->path().filename().string();
            // A card node alone may be a display controller without any
            // rendering (simpledrm): Mesa would rasterise in software there.
            const bool render = folder != inDevices && name.rfind("renderD", 0) == 0;
            // A digit must follow the prefix: "nvidia0" counts, while "nvidiactl" has a 'c' at
            // index 6 and does not.
            const bool nvidia = folder == inDevices && name.size() > 6 && name.rfind("nvidia", 0) == 0 &&
                                std::isdigit(static_cast<unsigned char>(name[6]));
            if (render || nvidia)
                return true;
        }
    }
    return false;
}

EditorRendererChoice ChooseEditorRenderer(const EnvironmentLookup& inEnvironment, bool inHasGpuDevice)
{
    const auto variable = [&](const char* inName) -> const char* {
        return inEnvironment ? inEnvironment(inName) : nullptr;
    };
    if (IsSwitchOn(variable(kEditorSoftwareVariable)))
        return {false, std::string(kEditorSoftwareVariable) + " is set"};
    if (IsSwitchOn(variable(kEditorOpenGLVariable)))
        return {true, std::string(kEditorOpenGLVariable) + " is set"};
    if (IsSwitchOn(variable("LIBGL_ALWAYS_SOFTWARE")))
        return {false, "LIBGL_ALWAYS_SOFTWARE is set"};
    // Compared whole and case-sensitively; any other driver name leaves the decision to the device
    // test.
    if (const char* gallium = variable("GALLIUM_DRIVER"))
        for (const std::string_view name : {"llvmpipe", "softpipe", "swr"})
            if (std::string_view(gallium) == name)
                return {false, "GALLIUM_DRIVER is " + std::string(name)};
    if (!inHasGpuDevice)
        return {false, "no GPU device"};
    return {true, "a GPU device is present"};
}

EditorRendererChoice ChooseEditorRenderer()
{
    return ChooseEditorRenderer([](const char* inName) { return std::getenv(inName); }, HasGpuDevice());
}

} // namespace Vorlake::WrapperLib
