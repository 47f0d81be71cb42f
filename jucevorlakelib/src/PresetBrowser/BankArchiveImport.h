// A bank archive (or the archive of one preset) imported into the library, as
// the editor's Import... and the console's import both do it: every preset the
// archive holds is imported unless it is refused itself (an entry that cannot
// be read, a name that cannot be a file name, a save that failed); a file the
// archive carries that is refused (one no sample names, one that would land
// outside its folder) leaves its preset imported without it. What was left out
// is named with its reason.
#pragma once

#include "Preset/PresetData.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetManager;
class PresetBrowserController;

// The text every failed or partial import begins with, then the file.
inline constexpr const char* kImportErrorText = "An error occured while importing ";

struct BankArchiveImport
{
    // Whether anything came of the archive (false: it could not be read, or
    // no preset of it was imported and none was refused one by one).
    bool mRead = false;
    // The presets written and in the library, in the archive's order.
    std::vector<PresetData> mImported;
    // The presets left out, each with its reason (empty where none is known).
    std::vector<PresetDataId> mFailed;
    std::vector<std::string> mFailureReasons;
    // 'preset "NAME": "PATH" (why)' for each file not written.
    std::vector<std::string> mRefusedFiles;

    bool IsComplete() const { return mRead && mFailed.empty() && mRefusedFiles.empty(); }
    // kImportErrorText and the path, then ". List of preset in error :" when
    // presets were left out, else "." when files were (the message of an
    // import that was not complete).
    std::string Headline(const std::string& inPath) const;
    // One line per preset left out, then one per preset and reason naming
    // its files not written, then how many presets came in when some did.
    std::string Details() const;
    // DescribeImportedPresets of mImported.
    std::string Summary() const;
};

// Where the presets of an import went: "2 presets imported into the bank
// "Live"." ("1 preset ..."), or with several banks "3 presets imported: 2 into
// the bank "Live", 1 into the bank "Pads"."; empty when none came in.
std::string DescribeImportedPresets(const std::vector<PresetDataId>& inPresets);

// Reads the archive at inPath and writes its presets into the library (in
// batches of rows, under the bank's lock). Without a preset manager the
// archive is only read: mImported holds what a manager would have been given.
BankArchiveImport ImportBankArchive(IPresetManager* inManager, const std::string& inPath);

// The import's lines 'preset "NAME": "PATH" (WHY)' as one line per preset and
// reason naming its files ("Not written from preset "NAME" (WHY): A, B").
std::string GroupRefusedFiles(const std::vector<std::string>& inLines);

} // namespace Vorlake::JuceVorlakeLib
