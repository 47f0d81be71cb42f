// The import runs the outside parser into a folder of its own and installs
// its files only once it has ended and written some, so a parser that fails,
// hangs or writes nothing never costs the author the installed tutorials. The
// migration edits each tutorial's text in place, step by step, so everything
// but the rewritten zone elements keeps its bytes.
#include "Tutorials/TutoEditor/TutoImport.h"

#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoEditor/TutoScreenSpans.h"
#include "Tutorials/TutorialAction.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
namespace bfs = boost::filesystem;

namespace
{
constexpr const char* kInternalError = "Error parsing the tutorial (internal).";
constexpr const char* kNoParser = "The parser hasn't been found in : ";
constexpr const char* kParsed = "Tutorials successfully parsed";
constexpr const char* kNothingGenerated = "Error parsing the tutorial, no file were generated. Check the Tuto ID.";
constexpr const char* kParserName = "parse_tuto";
constexpr const char* kTokenName = "token.json";
constexpr const char* kMigration = "Migration";
// How long a stopped parser gets to end on its own before it is killed.
constexpr std::chrono::seconds kTermGrace(2);

bfs::path WithoutTrailingSeparators(std::string inPath)
{
    while (inPath.size() > 1 && (inPath.back() == '/' || inPath.back() == '\\'))
        inPath.pop_back();
    return bfs::path(inPath);
}

bool SameFolder(const bfs::path& inA, const bfs::path& inB)
{
    boost::system::error_code error;
    if (bfs::exists(inA, error) && bfs::exists(inB, error))
        return bfs::equivalent(inA, inB, error);
    return inA.lexically_normal() == inB.lexically_normal();
}

std::string DescribeLimit(std::chrono::milliseconds inLimit)
{
    const auto count = inLimit.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

// -- The parser process -------------------------------------------------------------------------

enum class RunEnd
{
    kNotStarted,
    kEnded,
    kStopped
};

// Waits for the child; false when it is still running at the deadline.
bool WaitUntil(pid_t inChild, std::chrono::steady_clock::time_point inDeadline)
{
    auto pause = std::chrono::milliseconds(2);
    for (;;)
    {
        int status = 0;
        const pid_t done = ::waitpid(inChild, &status, WNOHANG);
        if (done == inChild || (done < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= inDeadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

// Starts the program with the arguments as they are (no shell reads them),
// its standard streams on the null device, in a process group of its own so
// that whatever it starts can be stopped with it. Waits at most the limit.
RunEnd RunParser(const std::string& inProgram, const std::vector<std::string>& inArguments,
                 std::chrono::milliseconds inLimit)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(inProgram.c_str()));
    for (const std::string& argument : inArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The host may block or ignore signals; the parser starts with the defaults.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    const int error = ::posix_spawn(&child, inProgram.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
    {
        CLog::Write("gui", kLogError, "[ParseTutorials] Could not start the parser ", inProgram, ": ",
                    std::strerror(error));
        return RunEnd::kNotStarted;
    }
    if (WaitUntil(child, std::chrono::steady_clock::now() + inLimit))
        return RunEnd::kEnded;
    // The child is still unreaped, so its group id still names its group.
    CLog::Write("gui", kLogError, "[ParseTutorials] The parser did not end within ", DescribeLimit(inLimit),
                ": stopping it");
    ::kill(-child, SIGTERM);
    if (!WaitUntil(child, std::chrono::steady_clock::now() + kTermGrace))
    {
        ::kill(-child, SIGKILL);
        WaitUntil(child, std::chrono::steady_clock::time_point::max());
    }
    return RunEnd::kStopped;
}

// The parser's own output folder beside the tutorials folder (the same file
// system, so its files move in by renaming), removed with everything in it.
class ScratchFolder
{
public:
    explicit ScratchFolder(const bfs::path& inBeside)
    {
        std::string pattern = (inBeside / ".parse_tuto_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("Could not create a folder for the parser in \"" + inBeside.string() +
                                     "\": " + std::strerror(errno));
        mPath = pattern;
    }
    ~ScratchFolder()
    {
        boost::system::error_code ignored;
        bfs::remove_all(mPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const bfs::path& GetPath() const { return mPath; }

private:
    bfs::path mPath;
};

// The regular files directly inside the folder (links and sub-folders are
// not the parser's tutorials).
std::vector<bfs::path> GeneratedFiles(const bfs::path& inFolder)
{
    std::vector<bfs::path> files;
    boost::system::error_code error;
    for (bfs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
        if (bfs::is_regular_file(it->symlink_status()))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// -- The migration ---------------------------------------------------------------------------

std::size_t CountScreenElements(const XmlNode* inRoot)
{
    std::size_t count = 0;
    if (inRoot != nullptr)
        for (const XmlNode* screen = inRoot->first_node("screen"); screen != nullptr;
             screen = screen->next_sibling("screen"))
            ++count;
    return count;
}

// Rewrites the zones of every step of the tutorial loaded in the editor into
// ioText while the runtime shows each step. False, the text to be dropped,
// when the text's steps cannot be matched with the editor's: each step's
// zones are written only inside that step's own element, so a step whose
// element cannot be found or does not hold exactly the step's zone elements
// stops the file.
bool MigrateLoadedTutorial(TutoEditorController& ioController, TutorialAction& ioAction, std::string& ioText)
{
    std::vector<ScreenSpan> screens = FindScreenElements(ioText);
    if (screens.size() != CountScreenElements(ioController.GetRoot()))
        return false;
    bool first = true;
    std::vector<int> ids;
    for (const StepController& step : ioController.GetSteps())
        ids.push_back(step.GetId());
    for (const int id : ids)
    {
        if (!first)
        {
            ioAction.ChangeStep(1);
            ioController.SelectStep(id);
        }
        first = false;
        const StepController* current = ioController.GetCurrentStepController();
        if (current == nullptr || current->GetId() != id || id < 0 || static_cast<std::size_t>(id) >= screens.size())
            return false;
        const ScreenSpan& screen = screens[static_cast<std::size_t>(id)];
        if (screen.mEnd == std::string::npos ||
            CountZoneStarts(ioText, screen.mStart, screen.mEnd) != current->mZones.size())
            return false;
        ioController.UpdateZoneParents();
        const std::size_t before = ioText.size();
        ioController.RewriteZonesInText(ioText, screen.mStart);
        // Only this element changed length: the later ones move with it.
        ShiftScreenSpans(screens, static_cast<std::size_t>(id),
                         static_cast<std::ptrdiff_t>(ioText.size()) - static_cast<std::ptrdiff_t>(before));
    }
    return true;
}
} // namespace

TutoImportPaths TutoImportPaths::ForProduct()
{
    TutoImportPaths paths;
    Resources* resources = Resources::GetInstance();
    const std::string& programData = resources->GetProgramDataFolder();
    if (!programData.empty())
    {
        const std::string maker = programData + "/" + kMakerFolderName + "/";
        paths.mParserFolder = maker + kParserName + "/";
        paths.mParserProgram = paths.mParserFolder + kParserName;
        paths.mTokenFile = paths.mParserFolder + kTokenName;
    }
    const std::string resourcesFolder = resources->GetResourcesFolder();
    if (!resourcesFolder.empty())
        paths.mOutputFolder = resourcesFolder + "gui_xml/tutorials/";
    return paths;
}

TutoImportOutcome ParseTutorials(TutoEditorController& ioController, const std::string& inDocumentId,
                                 const TutoImportPaths& inPaths, std::chrono::milliseconds inLimit)
{
    if (inDocumentId.empty())
        return {false, kInternalError};
    TutorialAction* action = ioController.GetTutorialAction();
    const std::string installed = ioController.GetTutorialsFolder();
    // The backup works on the runtime's folder: the files must go to the same.
    if (action == nullptr || installed.empty() || ioController.GetRegistry() == nullptr)
    {
        CLog::Write("gui", kLogError, "[ParseTutorials] No tutorial runtime to install the tutorials for");
        return {false, kInternalError};
    }
    const bfs::path folder = WithoutTrailingSeparators(installed);
    if (!inPaths.mOutputFolder.empty() && !SameFolder(WithoutTrailingSeparators(inPaths.mOutputFolder), folder))
    {
        CLog::Write("gui", kLogError, "[ParseTutorials] The output folder ", inPaths.mOutputFolder,
                    " is not the tutorials folder ", installed);
        return {false, kInternalError};
    }
    boost::system::error_code error;
    if (inPaths.mParserFolder.empty() || !bfs::exists(inPaths.mParserFolder, error))
        return {false, kNoParser + inPaths.mParserFolder};

    try
    {
        bfs::create_directories(folder);
        const ScratchFolder scratch(folder.parent_path().empty() ? bfs::path(".") : folder.parent_path());
        CLog::Write("gui", kLogInfo, "[ParseTutorials] Running the parser ", inPaths.mParserProgram,
                    " for the document ", inDocumentId);
        const RunEnd end = RunParser(
            inPaths.mParserProgram,
            {"-id", inDocumentId, "-o", scratch.GetPath().string() + "/", "-token", inPaths.mTokenFile}, inLimit);
        if (end == RunEnd::kStopped)
            return {false, "The parser did not end within " + DescribeLimit(inLimit) +
                               " and was stopped. The installed tutorials were kept."};
        const std::vector<bfs::path> files = GeneratedFiles(scratch.GetPath());
        if (files.empty())
            return {false, kNothingGenerated};
        ioController.BackupTutorials();
        for (const bfs::path& file : files)
            bfs::rename(file, folder / file.filename());
    }
    catch (const std::exception& inError)
    {
        CLog::Write("gui", kLogError, "[ParseTutorials] ", inError.what());
        return {false, std::string("Error installing the parsed tutorials: ") + inError.what()};
    }
    action->ReloadTutos(*ioController.GetRegistry());
    // The editor shows the generated file of the tutorial it had open: its
    // copy in memory would otherwise be saved over it.
    const std::string open = ioController.GetCurrentPath();
    if (ioController.IsLoaded() && !open.empty() && bfs::is_regular_file(open, error))
        ioController.LoadTutoFromPath(open);
    return {true, kParsed};
}

void MigrateTutorials(TutoEditorController& ioController)
{
    TutorialAction* action = ioController.GetTutorialAction();
    if (action == nullptr)
        return;
    std::vector<std::string> written;
    std::string last;
    for (const std::string& name : action->GetTutoNames())
    {
        CLog::Write("gui", kLogInfo, kMigration, "Start migrating tuto: ", name);
        action->LoadTuto(action->GetTutoIdFromName(name));
        ioController.LoadTutoFromName(name);
        const std::string path = ioController.GetCurrentPath();
        const std::string text = ReadFileToString(path);
        if (text.empty())
        {
            // Nothing read, nothing to migrate: the tutorial just started
            // stays running, as the author may be looking at it.
            CLog::Write("gui", kLogWarning, kMigration, "Can not read tuto file: ", path);
            continue;
        }
        std::string migrated = text;
        const bool complete = ioController.IsLoaded() && MigrateLoadedTutorial(ioController, *action, migrated);
        action->CloseTuto();
        last = path;
        if (!complete)
        {
            CLog::Write("gui", kLogWarning, kMigration, "Can not migrate tuto file: ", path);
            continue;
        }
        if (migrated == text)
            continue;
        if (!WriteFileAtomically(path, migrated))
        {
            CLog::Write("gui", kLogError, kMigration, "Can not write tuto file: ", path);
            continue;
        }
        written.push_back(name);
    }
    // The runtime reads the new zones of the files written, and only those:
    // reading the whole folder again would drop a tutorial whose file now
    // reads empty, and with it the one left running. The editor holds what
    // the last file now says.
    if (ioController.GetRegistry() != nullptr)
        for (const std::string& name : written)
            action->RereadTutorial(name, *ioController.GetRegistry());
    boost::system::error_code error;
    if (!last.empty() && bfs::is_regular_file(last, error))
        ioController.LoadTutoFromPath(last);
    CLog::Write("gui", kLogInfo, kMigration, "End migration of all tuto");
}
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
