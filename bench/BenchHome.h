// A home of its own for a benchmark that loads the bundle: the plug-in copies
// its factory bank into the user's presets root and writes its preference file
// at start, and a benchmark must not leave either in the real home folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchhome
{

// Points HOME and the program-data folder into the temporary folder NAME, once
// per process; call it before the bundle is loaded.
inline void IsolateHome(const std::string& inName)
{
    static const bool done = [&inName] {
        const auto folder = std::filesystem::temp_directory_path() / inName;
        std::filesystem::create_directories(folder / "programdata");
        setenv("HOME", folder.c_str(), 1);
        setenv("KYV_PROGRAMDATA_DIR", (folder / "programdata").c_str(), 1);
        return true;
    }();
    (void)done;
}

} // namespace benchhome
