// Reading the parts of an actions file that are not actions: the constants
// section with its included constant files, and the guard against files that
// include each other.
#pragma once

#include "basictools/XmlTools.h"

#include <string>

namespace Vorlake::WrapperLib
{

struct ActionBuildContext;

namespace ActionFileParsingHelper
{

// Reads the first "constants" child of the root node; nested "xmlfile" paths are
// relative to inFolder. False when it stopped at an unsupported element.
bool ParseActionConstants(const XmlNode* inRoot, ActionBuildContext& ioContext, const std::string& inFolder);

// Sets the context's syntax version from the root node's "syntax_version"
// (1 when absent); a value above INT_MAX fails.
void ReadSyntaxVersion(const XmlNode* inRoot, ActionBuildContext& ioContext);

// Adds a file to the chain of files being read; a file already in it fails
// with the whole chain. Removes it again when the guard goes.
class FileChainGuard
{
public:
    FileChainGuard(ActionBuildContext& ioContext, const std::string& inPath);
    ~FileChainGuard();
    FileChainGuard(const FileChainGuard&) = delete;
    FileChainGuard& operator=(const FileChainGuard&) = delete;

private:
    ActionBuildContext& mContext;
};

} // namespace ActionFileParsingHelper
} // namespace Vorlake::WrapperLib
