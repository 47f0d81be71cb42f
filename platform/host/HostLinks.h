// kyv-host commands that speak the plug-in's side channels: the stand-alone
// host's numbered messages and the NKS vendor queries.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kyvhost
{

class PluginInstance;

// The plug-in's console, asked for as the stand-alone host asks for it (its
// message 2), for a host that loads presets by name. Its socket lives in a
// folder of this process's own (made 0700, removed at the end), so that no
// other instance of the user answers in its place.
class PrivateConsole
{
public:
    // Before the plug-in loads: points the console at the private folder.
    PrivateConsole();
    ~PrivateConsole();
    PrivateConsole(const PrivateConsole&) = delete;
    PrivateConsole& operator=(const PrivateConsole&) = delete;

    // Loads a preset by name as the console's "load" does, working the run
    // loop meanwhile; the console's error, empty when the preset loaded.
    // The console is opened at the first call.
    std::string loadPreset(PluginInstance& instance, const std::string& name);

private:
    struct State;
    std::unique_ptr<State> mState;
};

// kyv-host standalone PLUGIN [--host NAME] [--settle MS] [--send KIND[:DATA]]...
// Connects as the stand-alone host, prints every message the plug-in sends
// ("Message K: ...") and the answer to each message sent ("Sent K: changed",
// "unchanged" or "refused"). Throws HostError for bad options (text starting
// "option" or "--") and for plug-in failures.
int standaloneSession(const std::string& plugin, const std::vector<std::string>& args, std::ostream& out);

// kyv-host nks-query PLUGIN TAG NUMBER [VALUE [INT]]: one NKS vendor query
// (TAG two letters such as NI, Ni or ni), printed as "Answer: A" and, when the
// plug-in wrote into the buffer, "Data: ..." (the 32-bit and 64-bit readings
// and, for size requests, the size and flag).
int nksQuery(const std::string& plugin, const std::vector<std::string>& args, std::ostream& out);

} // namespace kyvhost
