/*
 * Registers a widget that stands where web content would go and remembers the folder of the
 * web-view runtime. The builder's creator calls Create, which checks the folder on disk and hands
 * the constructor its path, or an empty string when the check fails.
 */
#include "widgets/display/WebBrowser.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <sys/stat.h>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

WebBrowser::WebBrowser(const std::string& inName, std::string inWebViewFolder)
    : SmartComponent(inName), mWebViewFolder(std::move(inWebViewFolder))
{
    // The signals are registered by the address of the members, so they live exactly as long as
    // the widget.
    RegisterSignal<void(const std::string&)>("newurl", &mNewUrl);
    RegisterSignal<void(const std::string&)>("newurlfinished", &mNewUrlFinished);
    SetBackgroundColour(juce::Colour(0xFFFFFFFFu));
    // Black unless the GUI file sets a colour: the drawables' default text
    // colour is transparent, and "Loading..." would not show at all.
    SetTextColour(juce::Colour(0xFF000000u));
    SetText("Loading...");
}

std::string WebBrowser::GetExpectedWebViewFolder()
{
    return Resources::GetInstance()->GetProgramDataFolder() + "/Vorlake/Shared/x64/webview2";
}

std::unique_ptr<SmartComponent> WebBrowser::Create(const std::string& inName)
{
    std::string folder = GetExpectedWebViewFolder();
    struct stat status
    {
    };
    // A missing folder is not fatal: it is logged with its path, then cleared, so an empty
    // GetWebViewFolder() tells the caller that nothing was found.
    if (::stat(folder.c_str(), &status) != 0)
    {
        CLog::Write("gui", kLogError, "[WebBrowser] unable to find webview2 folder in ProgramData folder: ", folder);
        folder.clear();
    }
    return std::make_unique<WebBrowser>(inName, folder);
}

void RegisterWebBrowserWidget()
{
    UIBuilder::RegisterWidgetCreator("webbrowser",
                                     [](UIBuilder& /*ioBuilder*/, const XmlNode& /*inNode*/, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return WebBrowser::Create(inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
