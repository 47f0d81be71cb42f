// The debug output: short lines for a developer watching the plug-in run (a
// preset liked, a preset browsed), apart from the log and its categories.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class DebugOutput
{
public:
    // Where the lines go: the standard error stream, as the UI toolkit's
    // debug output does on this platform, unless a sink replaces it.
    using Sink = std::function<void(std::string_view)>;

    // Writes the line when the debug output is switched on; nothing otherwise.
    static void Write(std::string_view inText);
    // On in debug builds, off in release builds until switched on.
    static bool IsEnabled();
    static void SetEnabled(bool inEnabled);
    // An empty sink gives the standard error stream back.
    static void SetSink(Sink inSink);
};
