// One shared library loaded at run time (the engine module, SQLite, libsndfile,
// the single MIDI output library): load, symbol lookup, readable load errors,
// freed when its holder goes.
#pragma once

#include "platform/win32/Win32.h"

#include <string>

namespace Vorlake
{

class SharedLibrary
{
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library at an absolute UTF-8 path (".dll" names are read as
    // ".so"), or a system library by its bare file name. A library already held
    // is freed first. On failure GetErrorText() holds the system's message for the
    // error ("The specified module could not be found.\r\n"), or the error
    // number in decimal when the system has no text.
    bool LoadLib(const std::string& inPath);
    // The address of an exported symbol; null when nothing is loaded or the symbol is missing.
    void* GetSymbol(const char* inName) const;
    // The symbol as a function pointer type.
    template <typename Function>
    Function GetFunction(const char* inName) const
    {
        return reinterpret_cast<Function>(GetSymbol(inName));
    }
    // Frees the library when one is held. Symbols obtained from it become invalid.
    void Free();

    bool IsLoaded() const { return mHandle != nullptr; }
    HMODULE GetHandle() const { return mHandle; }
    // The message of the last failed load, empty otherwise.
    const std::string& GetErrorText() const { return mErrorText; }
    // Whether the last failed load found no file of that name (rather than a
    // file it could not load).
    bool WasNotFound() const { return mNotFound; }

private:
    HMODULE mHandle = nullptr;
    std::string mErrorText;
    bool mNotFound = false;
};

} // namespace Vorlake
