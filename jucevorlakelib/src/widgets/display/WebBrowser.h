// Where the GUI places web content: no web engine is attached. The widget
// finds the web-view runtime folder of the shared installation (logging when
// it is missing), shows "Loading..." on white and declares the page signals,
// which nothing emits.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class WebBrowser : public DeclarativeUI::SmartComponent
{
public:
    WebBrowser(const std::string& inName, std::string inWebViewFolder);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const std::string& inName);
    // The runtime folder under the program-data folder.
    static std::string GetExpectedWebViewFolder();
    const std::string& GetWebViewFolder() const { return mWebViewFolder; }

private:
    std::string mWebViewFolder;
    DeclarativeUI::SignalOf<void(const std::string&)> mNewUrl;
    DeclarativeUI::SignalOf<void(const std::string&)> mNewUrlFinished;
};

void RegisterWebBrowserWidget();

} // namespace Vorlake::JuceVorlakeLib
