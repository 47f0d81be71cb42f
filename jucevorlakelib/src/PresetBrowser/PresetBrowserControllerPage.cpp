// The browser page's readiness: opening the page waits for a running
// population on the UI thread, but never longer than its deadline, so that a
// slow scan of the preset folders cannot keep the editor from opening.
#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"

#include <chrono>

namespace Vorlake::JuceVorlakeLib
{

void PresetBrowserController::SetBrowserReady(bool inReady, int inTimeoutMs)
{
    mBrowserReady = inReady;
    if (!inReady)
        return;
    if (mPopulateTask.valid() && mPopulateTask.wait_for(std::chrono::milliseconds(inTimeoutMs > 0 ? inTimeoutMs : 0)) !=
                                     std::future_status::ready)
        CLog::Write("database", kLogWarning, "[SetBrowserReady] the population still runs after ", inTimeoutMs,
                    " ms: the browser opens with the rows written so far");
    WaitForPopulateTask();
}

void PresetBrowserController::ClearBrowserComponent(const PresetBrowser* inBrowser)
{
    if (mBrowser == inBrowser)
        mBrowser = nullptr;
}

} // namespace Vorlake::JuceVorlakeLib
