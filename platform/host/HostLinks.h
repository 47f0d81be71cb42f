// kyv-host commands that speak the plug-in's side channels: the stand-alone
// host's numbered messages and the NKS vendor queries.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kyvhost
{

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
