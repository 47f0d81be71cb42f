// How the plug-in's editor draws: through an OpenGL context or with the
// toolkit's software renderer. Decided before the first OpenGL call, since
// that call loads the driver: on a machine without a GPU it is Mesa's
// software rasteriser, which costs some 90 MB (LLVM among it) and 10-16 ms a
// frame for a clear and swap, and draws nothing the software renderer could
// not draw faster.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace Vorlake::WrapperLib
{

struct EditorRendererChoice
{
    bool mOpenGL = false;
    // Why, for the log: "KYV_EDITOR_SOFTWARE is set", "no GPU device", ...
    std::string mReason;
};

// Set (to anything but "0", "false", "no" or "off") to draw in software.
inline constexpr const char* kEditorSoftwareVariable = "KYV_EDITOR_SOFTWARE";
// Set likewise to draw through OpenGL whatever the machine has (the software
// variable wins when both are set).
inline constexpr const char* kEditorOpenGLVariable = "KYV_EDITOR_OPENGL";

// Whether an environment value turns its switch on.
bool IsSwitchOn(const char* inValue);

// Whether the device folder holds a node a GPU driver opens: a DRI render
// node, an NVIDIA GPU of its own driver or WSL's GPU device. Looking costs a
// directory listing; no driver is loaded.
bool HasGpuDevice(const std::filesystem::path& inDevices = "/dev");

// In this order: the two overrides, Mesa told to rasterise in software
// (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER naming a software driver), no GPU
// device; OpenGL otherwise.
using EnvironmentLookup = std::function<const char*(const char* inName)>;
EditorRendererChoice ChooseEditorRenderer(const EnvironmentLookup& inEnvironment, bool inHasGpuDevice);
// The process's environment and /dev.
EditorRendererChoice ChooseEditorRenderer();

} // namespace Vorlake::WrapperLib
