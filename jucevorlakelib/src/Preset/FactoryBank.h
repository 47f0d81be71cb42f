// The factory bank of the user's presets root. The bundle ships the bank
// read-only in its "preset" folder; at start a copy of it is put into the
// user's presets root when the root has none or an older one, so that the
// presets the user saves, the banks they import and the bank itself live
// together outside the bundle, and replacing the bundle loses nothing of theirs.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

struct FactoryBankUpdate
{
    enum class Result
    {
        NoBank,     // the source has no stamped factory bank
        SameFolder, // the source is the root itself (no user data folder)
        UpToDate,   // the root's copy has the bundle's version and digest
        KeptNewer,  // the root's copy is of a later version than the bundle's
        Copied,     // the bank was copied into the root
        Failed,     // the copy failed; the root's earlier copy is untouched
    };
    Result mResult = Result::NoBank;
    // Why it failed, naming the file.
    std::string mError;
    // Files of the earlier copy the user had added or changed. Added files go
    // into the new copy; a changed file whose place the new bank takes is set
    // aside: (where it was, where it now is).
    std::vector<std::filesystem::path> mCarried;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> mSetAside;
    // The user's files found in the source (presets saved into an earlier
    // bundle): moved into the root, or left where they were because the root
    // has a different file at that place.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> mMoved;
    std::vector<std::filesystem::path> mLeftInSource;
};

// Brings the factory tree inTree (relative, e.g. "KYV V/Factory") of the
// presets root inRoot up to date with the stamped bank of the presets folder
// inSource. The copy is built in a temporary folder beside the tree and then
// swapped in by a rename, so a reader sees the old tree or the new one, never
// part of one. Nothing outside the tree is touched but the bank's files beside
// it (the featured list), each replaced atomically, and the folder of set-aside
// files. Afterwards the user's files in inSource (everything the stamp does not
// name, except the temporary "tmp" folder) are moved to the same place in inRoot.
FactoryBankUpdate UpdateFactoryBank(const std::filesystem::path& inSource, const std::filesystem::path& inRoot,
                                    const std::filesystem::path& inTree);

// The folder beside the tree where changed files of an earlier copy are set
// aside: inTree's name + " backup" (e.g. "KYV V/Factory backup").
std::filesystem::path GetFactoryBankBackupFolder(const std::filesystem::path& inRoot,
                                                 const std::filesystem::path& inTree);

// At the plug-in's start: UpdateFactoryBank from the bundle's presets folder
// (GetFactoryBankSourceFolder) into the presets root, with the product's factory
// tree, logging what it did in category "preset". Safe from several threads.
void PrepareFactoryBank();

} // namespace Vorlake::JuceVorlakeLib
