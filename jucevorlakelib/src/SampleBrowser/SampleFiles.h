// File work shared by the sample browsers: free names for imported files and
// folders, and deletions kept inside the folders the browser owns. Every call
// uses the error-code forms of the file system and never throws.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::SampleFiles
{
// The first free path for fileName in folder: fileName itself, then the stem
// followed by "(1)", "(2)", ... before the extension, without a space.
// "Kick.wav" in a folder holding Kick.wav and Kick(1).wav gives <folder>/Kick(2).wav.
// A dangling link occupies its name.
boost::filesystem::path UniqueFilePath(const boost::filesystem::path& folder, const std::string& fileName);

// The first free path for folderName in parent: folderName, then folderName
// followed by "(1)", "(2)", ... "Drums" under a parent holding Drums gives
// <parent>/Drums(1).
boost::filesystem::path UniqueFolderPath(const boost::filesystem::path& parent, const std::string& folderName);

// True when p lies strictly below root, both resolved (links and ".." parts)
// through the file system. A missing root or path, or an error, is simply
// false (never throws).
bool IsInsideRoot(const boost::filesystem::path& p, const boost::filesystem::path& root);

// True for a plain file name part: not empty, not "." or "..", no separator
// ("/" or "\\") and no NUL.
bool IsPlainName(const std::string& name);

// True when the extension of p, lower-cased and with its dot, is one of
// extensions (compared case-insensitively). A file without an extension is
// never a sample file, even for a wildcard that accepts an empty extension:
// the sample list shows no such row and the removal deletes none, so an
// import that copied one would leave a file in the user's bank that the
// editor neither shows nor takes back, the import seeming to do nothing.
bool HasExtension(const boost::filesystem::path& p, const std::vector<std::string>& extensions);

// Deletes p only when it is a regular file (not a link) whose extension is one
// of `extensions` (case-insensitive, with the dot) and that lies inside one of
// `roots`; otherwise deletes nothing, sets `error` and returns false. Never
// deletes a folder.
bool RemoveConfinedFile(const boost::filesystem::path& p, const std::vector<boost::filesystem::path>& roots,
                        const std::vector<std::string>& extensions, std::string& error);

// Removes the folder userRoot/bankName recursively only when bankName is a
// plain name and it is a real folder (not a link) directly under userRoot;
// otherwise deletes nothing, sets `error`, returns false. Links inside the
// folder are removed as links: what they point to stays.
bool RemoveUserBankFolder(const boost::filesystem::path& userRoot, const std::string& bankName, std::string& error);
} // namespace Vorlake::JuceVorlakeLib::SampleFiles
