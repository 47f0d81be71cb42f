// The folders the user referenced, as the bank index file
// "folder_explorer_path.xml" lists them: in its first "rootnode" element, the
// first "folderpath" child and every element after it (whatever its name)
// give the value of their "path" attribute, in document order; an element
// without one is no entry. Depends on nothing but the XML parser and the
// nesting scan (the fuzz target builds it alone).
#pragma once

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
// Throws std::runtime_error for a text that does not parse or nests too
// deep; a text without a "rootnode" element gives no entry.
std::vector<std::string> ReadBankIndexPaths(std::string inText);
} // namespace Vorlake::JuceVorlakeLib
