// A test home is a user who already answered the editor's welcome prompt: the
// editor opens on the product, not under the prompt, unless a test asks for a
// first start itself (by writing its own preference file).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

namespace testsupport
{

// The user's application data folder the plug-in keeps its preferences in:
// KYV_USERDATA_DIR, else XDG_CONFIG_HOME, else ~/.config.
inline std::filesystem::path UserDataFolder()
{
    for (const char* name : {"KYV_USERDATA_DIR", "XDG_CONFIG_HOME"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return value;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "") / ".config";
}

// Makes inUserData + "/Vorlake/" + inProduct + "/plugin.pref.xml" hold the
// editor value StartTutoOnLaunch 0, in the file format the plug-in reads:
// written when the file is missing, added when the file lacks the value, and
// a value already there (a test's own first start) is left as it is.
// inUserData is the user's application data folder (KYV_USERDATA_DIR, else
// XDG_CONFIG_HOME); inProduct is the product's name, its module's file name
// without extension, in every install layout.
inline void PreAnswerWelcomePrompt(const std::filesystem::path& inUserData, const std::string& inProduct = "KYV V")
{
    static constexpr const char* kEntry = "\t<gui name=\"StartTutoOnLaunch\" value=\"0.000000\"/>\n";
    static constexpr const char* kEnd = "</rootnode>";
    const std::filesystem::path folder = inUserData / "Vorlake" / inProduct;
    const std::filesystem::path file = folder / "plugin.pref.xml";
    std::error_code error;
    std::string text;
    if (std::ifstream in(file, std::ios::binary); in)
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (text.find("name=\"StartTutoOnLaunch\"") != std::string::npos)
        return;
    const std::size_t end = text.rfind(kEnd);
    if (end == std::string::npos)
        text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n") + kEntry + kEnd + "\n";
    else
        text.insert(end, kEntry);
    std::filesystem::create_directories(folder, error);
    // Aside under a name of this process: programs starting side by side on one
    // home never write into each other's copy.
    const std::filesystem::path aside = file.string() + ".seed" + std::to_string(::getpid());
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::filesystem::rename(aside, file, error);
}

} // namespace testsupport
