// The editor command of aax-probe: one instance's AAX GUI given an X window as
// its view container under $DISPLAY, as an AAX host opens an effect's editor;
// a script of input events is played on it (kyv-host snapshot's player), the
// editor is closed and opened again --cycles times, and the window is written
// as a PNG. Every call the shell makes of the container and of automation is
// printed as "AAX " and the call.
#pragma once

#include "platform/aax/probe/ProbeHost.h"

#include <memory>
#include <string>
#include <vector>

namespace AaxProbe
{

struct EditorOptions
{
    std::string mOut;
    std::string mScript;
    int mCycles = 1;
};

bool ParseEditorOptions(const std::vector<std::string>& inOptions, EditorOptions* outOptions, std::string* outError);

// The real-time run loop the module is to be started with (HostUnknown::UseRunLoop),
// then the editor of its first effect.
class EditorHost
{
public:
    EditorHost();
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;
    AAX_IHostRunLoop* HostLoop();
    // Shows the editor as the options say; prints what happens. 0 on success.
    int Show(const AAX_SCollectionRecord& inRecord, const EditorOptions& inOptions);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace AaxProbe
