// kyv-host snapshot: opens the plug-in's editor in a top-level X window, plays
// a short script of host events and writes what the window shows as a PNG.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kyvhost
{

struct SnapshotEvent
{
    enum Kind
    {
        kParam, // host parameter change: target = id or title, value = normalised
        kWait,  // let the run loop work for value milliseconds
    };
    Kind kind = kWait;
    std::string target;
    double value = 0;
};

// "param NAME=VALUE" and "wait MS", separated by ';' or new lines; throws
// HostError naming the bad event.
std::vector<SnapshotEvent> parseSnapshotScript(const std::string& text);

// Arguments after the plug-in path: --out FILE.png [--size WxH] [--rate HZ]
// [--script EVENTS|@FILE] [--cycles N] [--settle MS]. Throws HostError on failure.
int snapshot(const std::string& plugin, const std::vector<std::string>& args, std::ostream& out);

} // namespace kyvhost
