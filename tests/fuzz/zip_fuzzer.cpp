// libFuzzer target of the bank archive reader: the input is imported as a bank
// into a presets root and a pack-images folder of the scratch folder. Every
// additional file reaches the files callback with a relative path leading
// nowhere above its folder; the callback places it below the presets root, as
// a sample step places files in the samples folder. Afterwards nothing may
// exist in the scratch folder but the bank, the root and the images folder (no
// link anywhere): the target aborts otherwise. The zip reader alone reads the
// same bytes from a stream.
#include "FuzzSupport.h"
#include "Preset/PresetBank.h"
#include "ziptool/src/ZipFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
void CheckTreeInside(const std::filesystem::path& inFolder, const std::filesystem::path& inScratch)
{
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(inFolder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (entry->is_symlink() || !kyvfuzz::IsInside(entry->path(), inScratch))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::filesystem::path& scratch = kyvfuzz::ScratchFolder();
    const std::filesystem::path bank = scratch / "bank.zip";
    PresetBankFolders folders;
    folders.presetsRoot = scratch / "root";
    folders.packImagesFolder = scratch / "images";
    std::filesystem::create_directories(folders.presetsRoot);
    kyvfuzz::WriteBytes(bank, inData, inSize);

    std::vector<PresetData> presets;
    std::vector<PresetDataId> refused;
    Import(
        bank, presets, refused,
        [&](PresetData&, std::vector<FileToImport>& ioFiles) {
            for (FileToImport& file : ioFiles)
            {
                file.path = folders.presetsRoot / file.path;
                if (!kyvfuzz::IsInside(file.path, folders.presetsRoot))
                    std::abort();
            }
        },
        folders);
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
    {
        const std::filesystem::path name = entry.path().filename();
        if (entry.is_symlink() || (name != "bank.zip" && name != "root" && name != "images"))
            std::abort();
    }
    CheckTreeInside(folders.presetsRoot, folders.presetsRoot);
    CheckTreeInside(folders.packImagesFolder, folders.packImagesFolder);
    // What an import wrote goes before the next input (most write nothing).
    if (!std::filesystem::is_empty(folders.presetsRoot))
        kyvfuzz::EmptyFolder(folders.presetsRoot);
    if (std::filesystem::exists(folders.packImagesFolder))
        std::filesystem::remove_all(folders.packImagesFolder);

    try
    {
        std::istringstream stream(std::string(reinterpret_cast<const char*>(inData), inSize), std::ios::binary);
        Vorlake::zip::ZipFile archive;
        archive.ReadArchive(stream);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
