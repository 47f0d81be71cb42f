// Scripts and paths shared by the page tests: the bundle's own GUI file read
// once, the PNG folder, and the clicks that show a page.
#pragma once

#include "ControllerTestSupport.h"

#include "EditorShots.h"
#include "HostTestSupport.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace pagescripts
{

inline constexpr unsigned kSectionBg = 0x162636;
inline const std::string kGuiFile = std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml";

inline const editorshots::GuiLayout& Layout()
{
    static const editorshots::GuiLayout layout(kGuiFile);
    return layout;
}

inline std::string PngPath(const std::string& inName)
{
    const char* folder = std::getenv("KYV_PNG_DIR");
    return std::string(folder != nullptr ? folder : hosttest::tempDir().c_str()) + "/" + inName;
}

// "Fx 1-2" -> "fx-1-2": a file name part.
inline std::string Slug(const std::string& inText)
{
    std::string slug;
    for (char c : inText)
        slug += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(static_cast<unsigned char>(c))) : '-';
    return slug;
}

// inSetting: one more NAME=VALUE of the host's environment.
inline hosttest::RunResult Shoot(const std::string& inPng, const std::string& inScript,
                                 std::vector<std::string> inOptions = {}, const std::string& inDisplay = {},
                                 const std::string& inSetting = {})
{
    std::vector<std::string> args = {"snapshot", KYV_BUNDLE, "--out", inPng, "--script", inScript};
    args.insert(args.end(), inOptions.begin(), inOptions.end());
    std::vector<std::string> environment = controllertest::HostEnvironment();
    for (const std::string& setting : {inDisplay, inSetting})
        if (!setting.empty())
            environment.push_back(setting);
    return hosttest::runHost(args, environment);
}

inline std::string Click(const editorshots::Rect& inRect, double inScale = 1.0)
{
    return "click " + std::to_string(int(inRect.CentreX() * inScale)) + "," +
           std::to_string(int(inRect.CentreY() * inScale));
}

// The tab clicked, then the pointer parked in the window's corner so that
// no tooltip covers the page, and the page painted.
inline std::string ShowPage(const editorshots::GuiPage& inPage, double inScale = 1.0)
{
    return Click(Layout().At(inPage.mTab).mRect, inScale) + "; move 2,2; sync";
}

inline const editorshots::GuiPage& PageTabbed(const std::string& inTabTitle)
{
    const editorshots::GuiPage* page = Layout().PageOf(inTabTitle);
    if (page == nullptr)
    {
        ADD_FAILURE() << "no page for the tab " << inTabTitle;
        return Layout().Pages().at(0);
    }
    return *page;
}

} // namespace pagescripts
