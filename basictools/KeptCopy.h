// The name under which a damaged or foreign file is set aside beside itself,
// so that the user still has every byte of it while the program makes a new one.
#pragma once

#include <filesystem>
#include <string>

// "<file>.<label>-YYYYMMDD-HHMMSS" (UTC now), with "-2", "-3", ... added when
// that name is taken: never the name of an existing file.
std::filesystem::path KeptCopyPath(const std::filesystem::path& inFile, const std::string& inLabel);
