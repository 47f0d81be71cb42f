// What a sample slot's stored path says about the sample: its name and,
// when the path lies in a bank of the samples root (root/Factory or
// root/User, optionally one bank-subfolder deeper, then the bank), the bank
// and its type folder. The path is text from presets and host state.
#pragma once

#include <string>

namespace Vorlake::JuceVorlakeLib
{

struct SamplePathParts
{
    // The file name without its last extension.
    std::string mName;
    // "Factory" or "User" followed by the suffix, and the bank's folder
    // name; empty unless mInBank.
    std::string mTypeFolder;
    std::string mBank;
    bool mInBank = false;
};

// inSuffix is empty or "/" followed by the bank-subfolder. The root test
// compares file-system objects (not texts): the path's first bytes must name
// the root itself, followed by a separator. A missing root or path prefix is
// simply not the root; nothing throws.
SamplePathParts SplitSamplePath(const std::string& inPath, const std::string& inRoot, const std::string& inSuffix);

} // namespace Vorlake::JuceVorlakeLib
