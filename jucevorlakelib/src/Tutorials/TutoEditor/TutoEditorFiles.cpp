// The controller's operations on files: new and duplicated tutorials, the
// deletion of the open one, step presets, backups and exports.
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include "Tutorials/TutorialAction.h"

#include "Preset/IPresetManager.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "ziptool/src/ZipFile.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
namespace bfs = boost::filesystem;
using DeclarativeUI::SmartComponent;

namespace
{
constexpr const char* kTemplate =
    "<rootnode>\n\t<screen cond=\"next\" title=\"Empty Title\">\n\t</screen>\n</rootnode>";

// A file name that stays in its folder: not empty, no separator, not "." or
// "..", no NUL.
bool IsPlainFileName(const std::string& inName)
{
    return !inName.empty() && inName != "." && inName != ".." &&
           inName.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The copy lands under a temporary name in the target's folder and is
// renamed over the target: an earlier file stays whole when the copy fails.
void CopyFileReplacing(const bfs::path& inSource, const bfs::path& inTarget)
{
    const bfs::path temporary = inTarget.parent_path() / ("." + inTarget.filename().string() + ".part");
    try
    {
        bfs::copy_file(inSource, temporary, bfs::copy_options::overwrite_existing);
        bfs::rename(temporary, inTarget);
    }
    catch (...)
    {
        boost::system::error_code ignored;
        bfs::remove(temporary, ignored);
        throw;
    }
}

std::string Describe(const bfs::path& inPath)
{
    return "\"" + inPath.string() + "\"";
}
} // namespace

std::string TutoEditorController::TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::put_time(&local, "%d-%B_%H-%M-%S");
    return text.str();
}

bool TutoEditorController::RunFileOperation(const std::string& inWhat, const std::function<void()>& inOperation)
{
    try
    {
        inOperation();
        return true;
    }
    catch (const std::exception& inError)
    {
        const std::string message = inWhat + " failed: " + inError.what();
        CLog::Write("gui", kLogError, "[TutoEditorController::RunFileOperation] ", message);
        if (mReporter)
            mReporter(message);
        return false;
    }
}

bool TutoEditorController::CreateTutorial(const std::string& inName, bool inDuplicate)
{
    const std::string folder = GetTutorialsFolder();
    if (folder.empty() || !bfs::is_directory(folder))
        return true;
    if (!IsPlainFileName(inName))
    {
        CLog::Write("gui", kLogError, "[TutoEditorController::CreateTutorial] Refused tutorial name \"", inName,
                    "\": it must name a file of the tutorials folder");
        return false;
    }
    const bfs::path path = bfs::path(folder) / (inName + ".xml");
    if (bfs::exists(path))
        return false;
    if (inDuplicate && mLoaded)
    {
        SaveTutorial();
        bfs::copy_file(mCurrentPath, path);
    }
    else if (!WriteFileAtomically(path.string(), kTemplate))
        throw std::runtime_error("Could not write the new tutorial " + Describe(path));
    SaveTutorial();
    if (mTutoAction != nullptr && mRegistry != nullptr)
        mTutoAction->ReloadTutos(*mRegistry);
    LoadTutoFromPath(path.string());
    return true;
}

void TutoEditorController::DeleteTutorial()
{
    if (!mCurrentPath.empty())
        bfs::remove(mCurrentPath);
    for (SmartComponent* component : std::set<SmartComponent*>(mHighlighted))
        Highlight(component, false);
    mSteps.clear();
    mCurrentStep = mSteps.end();
    mPickedComponents.clear();
    mSwitchSlots.clear();
    mCurrentPath.clear();
    mTutorialIndex = 0;
    ResetDocument();
    mLoaded = false;
    LoadCurrentZonesIntoPicker();
    // The runtime no longer offers the deleted file.
    if (mTutoAction != nullptr && mRegistry != nullptr)
        mTutoAction->ReloadTutos(*mRegistry);
    NotifyObservers();
}

bool TutoEditorController::CapturePresetState(PresetData& outPreset) const
{
    if (mStateSource)
        return mStateSource(outPreset);
    IPresetManager* manager = mPresetBrowser != nullptr ? mPresetBrowser->GetPresetManager() : nullptr;
    if (manager == nullptr)
        return false;
    if (manager->HasPresetParamWrapper())
        manager->CapturePreset(outPreset, 0);
    else
        outPreset = manager->GetCurrentPreset();
    return true;
}

void TutoEditorController::SaveStepPreset()
{
    if (!HasCurrentStep() || mCurrentPath.empty())
        return;
    PresetData preset;
    if (!CapturePresetState(preset))
        throw std::runtime_error("There is no current sound to store as the step's preset");
    bfs::create_directories(mTutoPresetFolder);
    const std::string name =
        bfs::path(mCurrentPath).stem().string() + "_Step" + std::to_string(GetCurrentStepPosition());
    const bfs::path target = bfs::path(mTutoPresetFolder) / name;
    preset.mId.mName = name;
    // Written beside the target and renamed over it: the step's earlier
    // preset stays until the new one is complete.
    if (!PresetData::WritePresetFile(std::filesystem::path(target.string()), preset))
        throw std::runtime_error("Could not write the step preset " + Describe(target));
    // Joined with "/", this system's separator: a backslash here is a
    // character of the file's name, so the step's preset would name a file
    // that exists nowhere and the tutorial would never load it.
    mCurrentStep->SetPreset(mTutoPresetSubfolder + "/" + name, *mDocument);
}

void TutoEditorController::BackupTutorials()
{
    const bfs::path folder = GetTutorialsFolder();
    if (folder.empty())
        return;
    if (!bfs::is_directory(folder))
    {
        bfs::create_directories(folder);
        return;
    }
    std::vector<bfs::path> files;
    bool anyTutorial = false;
    for (const bfs::directory_entry& entry : bfs::directory_iterator(folder))
    {
        if (bfs::is_directory(entry.status()))
            continue;
        files.push_back(entry.path());
        anyTutorial = anyTutorial || (bfs::is_regular_file(entry.status()) && entry.path().extension() == ".xml");
    }
    if (!anyTutorial)
        return;
    std::sort(files.begin(), files.end());
    // The parent as the resources name it: a folder written with a trailing
    // separator must not get its backup inside itself.
    const bfs::path backup = bfs::path(GetParentDirectory(folder.string())) / ("tutorials_backup_" + TimeStamp());
    bfs::create_directories(backup);
    // Each file is moved in turn; one that fails stops the backup, and what
    // was moved before stays in the backup folder.
    for (const bfs::path& file : files)
    {
        bfs::copy_file(file, backup / file.filename());
        bfs::remove(file);
    }
}

void TutoEditorController::ExportTutorials(const std::string& inFolder, bool inAll)
{
    SaveTutorial();
    const bfs::path folder(inFolder);
    if (!bfs::is_directory(folder))
        throw std::runtime_error("The export folder " + Describe(folder) + " does not exist");
    if (!inAll)
    {
        if (mCurrentPath.empty())
            throw std::runtime_error("No tutorial is open: there is nothing to export");
        std::string name;
        const std::vector<std::string> names =
            mTutoAction != nullptr ? mTutoAction->GetTutoNames() : std::vector<std::string>();
        if (mTutorialIndex < names.size())
            name = names[mTutorialIndex];
        else
            // A file outside the runtime's list keeps its own name.
            name = bfs::path(mCurrentPath).stem().string();
        if (!IsPlainFileName(name + ".xml"))
            throw std::runtime_error("The tutorial name \"" + name + "\" cannot be a file name");
        CopyFileReplacing(mCurrentPath, folder / (name + ".xml"));
        return;
    }
    const bfs::path exportFolder = folder / ("export_tutorials_" + TimeStamp());
    const bfs::path presets = exportFolder / "presets";
    bfs::create_directories(presets);
    zip::ZipFile archive;
    const auto add = [&archive](const std::string& inEntry, const bfs::path& inFile) {
        const std::string bytes = ReadFileToString(inFile.string());
        if (!archive.AddFile(inEntry, bytes))
            throw std::runtime_error("Could not add " + Describe(inFile) + " to the archive");
    };
    // A later tutorial of the same name replaces the earlier one in the
    // folder, and the archive holds what the folder holds. Names that would
    // leave the folder are not written. The author hears of both: the export
    // would otherwise pass for complete.
    std::vector<std::string> written;
    std::string shared;
    std::string refused;
    const auto note = [](std::string& ioList, const std::string& inName) {
        ioList += (ioList.empty() ? "\"" : ", \"") + inName + "\"";
    };
    if (mTutoAction != nullptr)
        for (const Tutorial& tutorial : mTutoAction->GetTutorials())
        {
            const std::string file = tutorial.mName + ".xml";
            if (!IsPlainFileName(file))
            {
                CLog::Write("gui", kLogWarning, "[TutoEditorController::ExportTutorials] Skipped the tutorial \"",
                            tutorial.mName, "\": its name cannot be a file name");
                note(refused, tutorial.mName);
                continue;
            }
            CopyFileReplacing(tutorial.mPath, exportFolder / file);
            if (std::find(written.begin(), written.end(), file) == written.end())
                written.push_back(file);
            else
                note(shared, tutorial.mName);
        }
    for (const std::string& file : written)
        add(file, exportFolder / file);
    archive.AddFile("presets/", std::string_view());
    if (bfs::is_directory(mTutoPresetFolder))
    {
        // Every entry goes, a sub-folder with its contents, in name order (a
        // folder before what it holds). Linked folders and special files are
        // left out and the author is told: a link back into the folder would
        // make the copy endless, and reading a pipe would never end.
        std::vector<std::pair<bfs::path, bool>> entries; // relative path, is a folder
        std::string skipped;
        for (bfs::recursive_directory_iterator it(mTutoPresetFolder), end; it != end; ++it)
        {
            const bfs::path relative = it->path().lexically_relative(mTutoPresetFolder);
            const bool folder = bfs::is_directory(it->status());
            if (folder && !bfs::is_symlink(it->symlink_status()))
                entries.emplace_back(relative, true);
            else if (!folder && bfs::is_regular_file(it->status()))
                entries.emplace_back(relative, false);
            else
            {
                CLog::Write("gui", kLogWarning, "[TutoEditorController::ExportTutorials] Skipped ",
                            Describe(it->path()), ": not a preset file or folder");
                skipped += (skipped.empty() ? "" : ", ") + relative.generic_string();
            }
        }
        std::sort(entries.begin(), entries.end());
        for (const auto& [relative, folder] : entries)
        {
            const bfs::path target = presets / relative;
            const std::string entry = "presets/" + relative.generic_string();
            if (folder)
            {
                bfs::create_directories(target);
                archive.AddFile(entry + "/", std::string_view());
                continue;
            }
            CopyFileReplacing(bfs::path(mTutoPresetFolder) / relative, target);
            add(entry, target);
        }
        if (!skipped.empty() && mReporter)
            mReporter("The export left out what is neither a preset file nor a folder: " + skipped);
    }
    const std::string zipPath = exportFolder.string() + ".zip";
    archive.WriteArchive(std::filesystem::path(zipPath));
    if (mReporter && !shared.empty())
        mReporter("Several tutorials are named " + shared + ": the export holds the last of each");
    if (mReporter && !refused.empty())
        mReporter("The export left out the tutorials whose name cannot be a file name: " + refused);
}

} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
