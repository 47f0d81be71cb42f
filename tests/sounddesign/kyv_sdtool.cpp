// kyv-sdtool: the sound-design window on a presets root and its db.db3,
// through the preset manager and the browser controller as the plug-in has
// them. Runs under a display; prints every status, the progress and the
// findings so that scripts can check what a sound designer sees.
//
//   kyv-sdtool --root DIR [--dictionary DIR | --no-dictionary] [--validator] [--instrument N] COMMAND...
//   make-fixture                 the small Factory and User tree (one file damaged)
//   validate PACK                select the pack and validate it, waiting for the end
//   cancel-after N               the next validation is cancelled with CANCEL before preset N
//   slow MS                      each preset of a validation takes MS longer
//   second-task                  the next validation is asked for twice
//   fix TYPE [--all] [--name N]  fix one finding of the type (the named preset's), or all
//   export-results FILE          the results file, as the Export button writes it
//   chooser FILE                 the export chooser answers FILE (then press Export)
//   press-export                 presses the Export button
//   close-during PACK            closes the window while a validation runs
//   close-while-saving           closes while a task waits to save
//   png FILE                     the window's picture, with probes printed
//   png-during PACK FILE         the picture while a validation runs
//   findings                     prints the findings
//   toolbar-menu                 the preset toolbar's menu: its items, then the window opened from it
//   tab INDEX                    shows a tab (prints the validate button's state)
//   refresh-results              runs the browser's result query (prints the row count)
//   tabs                         prints the tab names and the number of "Fix All" buttons
//   press-validate               presses the validate button and waits
//   hover-fix-all TYPE           the info bar before, while and after "Fix All" is hovered
//   close-during-fix-all TYPE    the close button pressed during "Fix All"
//   collapse TYPE                the group's height, collapsed and expanded again
//   (the Utilities tab's commands: SdtoolUtilities.h; the Export tab's: SdtoolExports.h)
//   and the import and parameter-table commands of SDImportsTool.h
#include "IgnoreXErrors.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SDImportsTool.h"
#include "SoundDesignManager/BottomInfoBar.h"
#include "SoundDesignManager/SDExportBundle.h"
#include "SoundDesignManager/SoundDesignChecks.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignManager/SoundDesignerWindow.h"
#include "SoundDesignManager/TabExport.h"
#include "SoundDesignManager/TabPresetValidator.h"
#include "SoundDesignManager/TabUtils.h"
#include "SoundDesignSupport.h"
#include "VST3/PluginBrowserController.h"
#include "widgets/PopupMenuProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;
namespace fs = std::filesystem;
using sounddesigntest::MakePreset;
using sounddesigntest::ToolManager;

namespace
{
// Statuses can be printed from a worker task while the UI thread prints findings; the lock keeps
// each line whole. It is not recursive, so Print must not be called while it is held.
std::mutex gPrintLock;
// The controller's own instrument (--instrument; 60 lists every instrument's presets).
std::int32_t gInstrumentId = 25;

// Flushes after the line, so a script reading a pipe sees each status as it happens and keeps what
// was printed if the process ends early.
void Print(const std::string& inLine)
{
    std::lock_guard<std::mutex> lock(gPrintLock);
    std::cout << inLine << std::endl;
}

// Takes an int because the controller hands the kind over as one. A value outside the listed kinds
// prints as "?" instead of stopping the run.
const char* KindName(int inKind)
{
    switch (inKind)
    {
        case StatusKind::Error:
            return "Error";
        case StatusKind::Success:
            return "Success";
        case StatusKind::Warning:
            return "Warning";
        case StatusKind::Progress:
            return "Progress";
        case StatusKind::Notice:
            return "Notice";
        default:
            return "?";
    }
}

// One preset manager with a sound-design window that can be closed and reopened on it. The manager
// outlives each window, while the controller, its hooks and its findings go with the window. After
// a close, mWindow has to be cleared and Open called before another command uses the controller.
class Tool
{
public:
    // The order matters: the folder exists before the database path in it is used, and the mode
    // flags and the browser controller are in place before Open builds a window that works through
    // the manager.
    Tool(const fs::path& inRoot, std::optional<fs::path> inDictionary, bool inValidator)
        : mRoot(inRoot), mDictionary(std::move(inDictionary))
    {
        fs::create_directories(mRoot);
        mManager.mValidator = inValidator;
        mManager.mSoundDesign = !inValidator;
        auto browser = std::make_unique<Vorlake::WrapperLib::PresetBrowserController>(
            PresetPathToUtf8(mRoot / "db.db3"), std::vector<std::string>{"KYV V"});
        // The plain pointer is taken before the move, which leaves the unique_ptr empty. The
        // manager owns the browser from then on.
        mBrowser = browser.get();
        mManager.SetPresetBrowserController(std::move(browser));
        mManager.SetPackImagesFolder(mRoot / "packs");
        fs::create_directories(mRoot / "packs");
        Open();
    }
    // Runs before the members are destroyed, so the window and its controller are gone while the
    // manager they point to still exists.
    ~Tool() { CloseSoundDesignWindow(); }

    // Builds the window with a fresh controller and has to repeat the hook and pause settings,
    // since those belong to the controller and were lost with the previous window.
    void Open()
    {
        const auto dictionary = mDictionary;
        IPresetManager* manager = &mManager;
        // The dictionary has three states: no value uses the controller's shorter constructor, an
        // empty path (from --no-dictionary) is passed on as it is, and a real path names the
        // folder. Testing the path for emptiness instead would merge the first two.
        mWindow = OpenSoundDesignWindow(mManager, [manager, dictionary]() {
            return dictionary ? std::make_unique<SoundDesignerModeController>(manager, gInstrumentId, *dictionary)
                              : std::make_unique<SoundDesignerModeController>(manager, gInstrumentId);
        });
        if (mWindow == nullptr)
            throw std::runtime_error("no main display: the window did not open");
        Controller().SetStatusHook([](const std::string& inText, int inKind) {
            Print(std::string("status: ") + KindName(inKind) + " " + inText);
        });
        Controller().SetFixAllPauseMs(5);
    }

    // Looked up through the window at each call, so it follows a reopened window. It needs an open
    // one: mWindow is dereferenced unchecked.
    SoundDesignerModeController& Controller() { return *mWindow->GetController(); }

    // Runs the message loop on the calling thread for this long. Timers, posted clicks and
    // repaints take effect only while messages are dispatched, so a step that relies on them has
    // to pump before it looks at the outcome.
    void Pump(int inMs) { juce::MessageManager::getInstance()->runDispatchLoopUntil(inMs); }

    // Saves through the manager, so the presets are listed as well as written. Most of the names
    // and comments are chosen to break one rule or another, while the clean ones show that a check
    // leaves good presets alone.
    void MakeFixture()
    {
        // The sound-design flag decides which tree a save goes to, so it is set before each one:
        // true writes below Factory, false below User.
        const auto save = [this](const PresetData& inPreset, bool inFactory) {
            mManager.mSoundDesign = inFactory;
            if (!mManager.SavePresetFileAndUpdatePresetList(inPreset, 0, false, false).mOk)
                throw std::runtime_error("could not write the fixture preset " + inPreset.mId.mName);
        };
        const std::string good = "A warm and slowly evolving pad for quiet scenes.";
        save(MakePreset("Pads", "DEEP pad", good), true);
        save(MakePreset("Pads", "the big pad of mine", good), true);
        save(MakePreset("Pads", "soft pad", good), true);
        // One file with several findings: the underscore in the name (type 4), the small first
        // letter (type 0) and the missing full stop (type 1) of the comment. Fixing the name
        // renames the file, so the other findings have to follow it.
        save(MakePreset("Pads", "My_Pad", "warm, bright pad"), true);
        save(MakePreset("Pads", "Broken", good), true);
        PresetData velvet = MakePreset("Pads", "Velvet", good);
        velvet.mId.mSubtype = "Warm Pad"; // not a subtype of "Pad"
        save(velvet, true);
        save(MakePreset("Clean", "Glass Choir", good), true);
        save(MakePreset("Dark_Pads", "Night", good), true);
        save(MakePreset("Mine", "Sketch", good), false);
        // The User preset saved last left the flag off; later saves are to be factory presets
        // again.
        mManager.mSoundDesign = true;
        // A file damaged after it was listed.
        std::ofstream(mRoot / "KYV V" / "Factory" / "Pads" / "Broken", std::ios::trunc) << "not a preset\n";
        Print("fixture: " + PresetPathToGenericUtf8(mRoot));
    }

    // Pumps in steps of a millisecond until the state is Idle, not just Finished, because a
    // finished task still has to be reported before another can start. It gives up after 20000
    // steps, about twenty seconds or more, and returns without an error.
    void WaitForTask()
    {
        // The info bar's timer reports the end and returns the state to Idle.
        for (int i = 0; i < 20000 && Controller().GetTaskState() != TaskState::Idle; ++i)
        {
            Pump(1);
            // The worker only sets the flag; the click is made here because components belong to
            // the message thread. The exchange clears the request as it reads it, so one request
            // gives one click.
            if (mPressCancel.exchange(false))
                mWindow->GetInfoBar()->GetCancelButton().triggerClick();
        }
        // Messages posted as the task ended are handled here, before the caller prints or reads
        // the window.
        Pump(20);
    }

    // Starts a validation the way a user would and, unless inWait is false, waits and prints the
    // outcome. Without the wait the task is still running on return, and the caller must wait for
    // it or close the window.
    void Validate(const std::string& inPack, bool inWait = true)
    {
        SoundDesignerModeController* controller = &Controller();
        // The hook runs inside the task and can hold up each preset. The cancel position is copied
        // when the hook is set, so resetting mCancelAfter later does not disturb this run. With
        // "cancel-after 2" the call with index 2 sets mPressCancel, WaitForTask clicks CANCEL, and
        // the hook returns once the controller has seen the request.
        Controller().SetItemHook([this, controller, cancelAfter = mCancelAfter](std::size_t inIndex) {
            if (mSlowMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(mSlowMs));
            if (cancelAfter >= 0 && inIndex == static_cast<std::size_t>(cancelAfter))
            {
                // The UI thread presses CANCEL; this preset waits for it.
                mPressCancel = true;
                // Holding the preset here makes the place of the cancel repeatable; otherwise a
                // fast worker could pass more presets before the click arrives. The wait is
                // bounded to 5000 steps, so a click that has no effect cannot hang the task.
                for (int i = 0; i < 5000 && !controller->IsCancelRequested(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // Through the toolbar's pack selector, as a sound designer picks a pack.
        ComboBoxSoundDesigner& combo = mWindow->GetToolbar()->GetComboBox();
        // Packs saved since the window opened, such as those of make-fixture, have to be in the
        // list before it is searched.
        combo.RebuildItems();
        int item = 0;
        for (int index = 0; index < combo.getNumItems(); ++index)
            if (combo.getItemText(index).toStdString() == inPack)
                item = combo.getItemId(index);
        // Id 0 means no selection in a JUCE combo box, so it can stand for "not found". The
        // synchronous notification runs the selector's handler inside this call, so the validation
        // has been asked for before the second request below.
        if (item != 0)
            combo.setSelectedId(item, juce::sendNotificationSync);
        else
        {
            // A pack the selector does not list is given to the controller by name, so that
            // whatever it reports about it still comes out as a status.
            Controller().SelectPack(inPack);
            Controller().RunTask([controller]() { controller->ValidatePack(); }, true);
        }
        // Asked for while the first task may still be running, in which case the runner refuses it
        // with a warning status. The flag is cleared afterwards, so it serves one validation.
        if (mSecondTask)
            Controller().RunTask([controller]() { controller->ValidatePack(); }, true);
        mSecondTask = false;
        if (!inWait)
            return;
        WaitForTask();
        mCancelAfter = -1;
        Print("progress: " + std::to_string(Controller().GetProgress()));
        PrintFindings();
    }

    // Prints the tables, then the number of groups the tab shows. The two come from different
    // places, so a script can tell whether the window has followed the controller's findings.
    void PrintFindings()
    {
        // The worker fills these tables under the same mutex; without it the loops could walk a
        // map that is being changed. Print takes its own lock inside this one, so that order must
        // be kept.
        std::lock_guard<std::recursive_mutex> lock(Controller().GetTaskMutex());
        for (const auto& [kind, table] :
             {std::pair{"error", &Controller().GetErrors()}, std::pair{"warning", &Controller().GetWarnings()}})
            for (const auto& [type, findings] : table->entries)
                for (const Finding& finding : findings)
                    Print(std::string("finding: ") + kind + " " + std::to_string(type) + " " + finding.message);
        Print("tab: errors " + std::to_string(mWindow->GetTabs()->GetValidator()->GetErrors().GetGroups().size()) +
              " warnings " + std::to_string(mWindow->GetTabs()->GetValidator()->GetWarnings().GetGroups().size()));
    }

    void Fix(int inType, bool inAll, const std::string& inName)
    {
        // The findings are copied because a fix removes and changes entries in the tables, which
        // would leave references into them dangling. The inner block also gives the mutex back
        // before any fix starts.
        std::vector<Finding> findings;
        {
            std::lock_guard<std::recursive_mutex> lock(Controller().GetTaskMutex());
            for (FindingTable* table : {&Controller().GetErrors(), &Controller().GetWarnings()})
                if (const auto it = table->entries.find(inType); it != table->entries.end())
                    for (const Finding& finding : it->second)
                        if (inName.empty() || finding.preset.mId.mName == inName)
                            findings.push_back(finding);
        }
        if (findings.empty())
        {
            Print("fix: no finding of type " + std::to_string(inType));
            return;
        }
        // The name filter has already been applied, so "--all" together with "--name" hands over
        // just the findings of that preset.
        if (inAll)
        {
            Controller().FixAll(findings);
            WaitForTask();
        }
        else
        {
            Finding finding = findings.front();
            // Changes this copy in memory: for type 4, "My_Pad" becomes "My Pad" in both the
            // preset's name and its path. ApplyFix is given the changed finding, so the calls
            // cannot be swapped.
            Controller().FixFinding(finding);
            Controller().ApplyFix(finding, true);
            Pump(20);
        }
        PrintFindings();
    }

    void ExportResults(const std::string& inFile)
    {
        // Answers the file question without a dialog, which would wait for a user. The file name
        // is captured by value because the click is handled later, from the message loop.
        TabPresetValidator::SetFileChooserProvider([inFile](const std::string&) { return inFile; });
        mWindow->GetTabs()->GetValidator()->GetExportButton().triggerClick();
        // triggerClick only posts the click. It has to be dispatched before the provider is taken
        // away again, or the button would find no prepared answer.
        Pump(20);
        TabPresetValidator::SetFileChooserProvider(nullptr);
    }

    void CloseDuring(const std::string& inPack)
    {
        // At 30 ms or more for each preset, a pack of several is still being validated after the
        // 40 ms pump below. A slower setting given by the "slow" command is kept.
        mSlowMs = std::max(mSlowMs, 30);
        Validate(inPack, false);
        Pump(40);
        CloseSoundDesignWindow();
        mWindow = nullptr;
        Print("closed during the task");
        Open();
    }

    // Checks that closing does not deadlock with a task that needs the message thread. The task
    // refers to local variables, which is possible because closing joins the worker before this
    // function returns.
    void CloseWhileSaving()
    {
        std::atomic<bool> saving{false};
        // Stays -1 until the save returns. Zero is then printed as "gave up" and any other value
        // as "went on".
        std::atomic<int> result{-1};
        SoundDesignerModeController* controller = &Controller();
        Controller().RunTask(
            [controller, &saving, &result]() {
                saving = true;
                // Waits for the message-thread lock that the UI thread, busy
                // closing the window and joining this worker, never gives.
                result = controller->SavePresetFromTask(MakePreset("Pads", "Late Save", "Never written."));
            },
            true);
        // Sleeps instead of pumping: dispatching messages here could grant the worker the lock it
        // is meant to be waiting for, and the save would go through.
        while (!saving.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The flag is raised just before the save is called; this gives the worker time to get
        // from there into its wait for the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        CloseSoundDesignWindow();
        mWindow = nullptr;
        Print(std::string("closed while saving: save ") + (result.load() == 0 ? "gave up" : "went on"));
        Open();
    }

    void Png(const std::string& inFile)
    {
        Pump(30);
        juce::Component* content = mWindow->getContentComponent();
        // Drawn at scale 1, so a pixel of the image has the same coordinates as a point of the
        // content component. The probes below depend on that.
        const juce::Image image = content->createComponentSnapshot(content->getLocalBounds(), true, 1.0f);
        juce::File file(juce::String::fromUTF8(inFile.c_str()));
        // A JUCE file output stream appends to an existing file, so an older picture has to be
        // removed first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        // Takes a point in the part's own coordinates, converts it to the content's, and prints
        // the pixel there with its alpha, so scripts can check colours without comparing whole
        // pictures.
        const auto probe = [&image, content](const std::string& inWhat, juce::Component& inPart, int inX, int inY) {
            const juce::Point<int> at = content->getLocalPoint(&inPart, juce::Point<int>(inX, inY));
            Print("probe " + inWhat + " " + std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                  image.getPixelAt(at.x, at.y).toDisplayString(true).toStdString());
        };
        auto& button = mWindow->GetToolbar()->GetValidateButton();
        probe("validate-button", button, 3, button.getHeight() / 2);
        auto& bar = mWindow->GetTabs()->getTabbedButtonBar();
        probe("tab-bar", bar, bar.getWidth() / 2, bar.getHeight() - 3);
        BottomInfoBar& info = *mWindow->GetInfoBar();
        const int w = info.getWidth();
        // Points along the top edge of the bar. For a width of 1000 they are at x = 1, 500 and
        // 748, the last one just left of the three-quarter mark.
        for (const auto& [what, x] : {std::pair{"info-left", 1}, std::pair{"info-half", w / 2},
                                      std::pair{"info-three-quarters", static_cast<int>(0.75 * w) - 2}})
            probe(what, info, x, 2);
        Print("png: " + inFile + " " + std::to_string(image.getWidth()) + "x" + std::to_string(image.getHeight()) +
              " info-bar width " + std::to_string(w));
    }

    void PngDuring(const std::string& inPack, const std::string& inFile)
    {
        mSlowMs = std::max(mSlowMs, 200);
        Validate(inPack, false);
        // Waits for the first progress, so the picture shows a partly filled run. The loop is
        // bounded, and the 200 ms or more for each preset leave time for the snapshot before the
        // task ends.
        for (int i = 0; i < 2000 && Controller().GetProgress() <= 0.0; ++i)
            Pump(1);
        Png(inFile);
        WaitForTask();
        mSlowMs = 0;
    }

    fs::path mRoot;
    // No value means the controller's default and an empty path means that none was given on
    // purpose; see Open.
    std::optional<fs::path> mDictionary;
    ToolManager mManager;
    // Owned by mManager.
    Vorlake::WrapperLib::PresetBrowserController* mBrowser = nullptr;
    // Not owned here: the open and close functions manage the window. Null between a close and the
    // next Open.
    SoundDesignerWindow* mWindow = nullptr;
    // Negative means no cancel; 0 already cancels at the first index.
    int mCancelAfter = -1;
    int mSlowMs = 0;
    bool mSecondTask = false;
    // Set by the worker in the item hook and taken by the UI thread in WaitForTask, hence atomic.
    std::atomic<bool> mPressCancel{false};
};

#include "SdtoolExports.h"
#include "SdtoolUtilities.h"

// Reads the options, then runs the commands from left to right on one Tool, so each command sees
// what earlier ones left behind. Returns 2 for a missing root; an exception from a command skips
// the remaining ones.
int Run(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path root;
    std::optional<fs::path> dictionary;
    bool validator = false;
    // Shared by both loops and by the helpers below: the first word that is not a complete option
    // ends the option loop, and the commands start there.
    std::size_t i = 0;
    for (; i < args.size(); ++i)
    {
        if (args[i] == "--root" && i + 1 < args.size())
            root = args[++i];
        else if (args[i] == "--dictionary" && i + 1 < args.size())
            dictionary = fs::path(args[++i]);
        else if (args[i] == "--no-dictionary")
            dictionary = fs::path();
        else if (args[i] == "--validator")
            validator = true;
        else if (args[i] == "--instrument" && i + 1 < args.size())
            gInstrumentId = std::stoi(args[++i]);
        else
            break;
    }
    if (root.empty())
    {
        std::cerr << "usage: kyv-sdtool --root DIR [--dictionary DIR|--no-dictionary] [--validator] COMMAND...\n";
        return 2;
    }
    // Opens the window at once, so the instrument number must have been read before this point.
    Tool tool(root, dictionary, validator);
    // Consumes the argument after the current word by moving the shared index. In "validate Pads
    // findings" it returns "Pads" and leaves the index on it, and the loop's own step then reaches
    // "findings".
    const auto next = [&](const char* inWhat) -> std::string {
        if (i + 1 >= args.size())
            throw std::invalid_argument(std::string("missing ") + inWhat);
        return args[++i];
    };
    // The imports and the parameter table (SDImportsTool.h lists them).
    sounddesigntest::ImportCommands imports(
        tool.mManager, *tool.mBrowser, root, [&tool]() -> SoundDesignerModeController& { return tool.Controller(); },
        [&tool]() { tool.WaitForTask(); }, Print);
    // Looks at the next word without consuming it; the end of the line gives an empty string.
    const auto peek = [&]() { return i + 1 < args.size() ? args[i + 1] : std::string(); };
    for (; i < args.size(); ++i)
    {
        const std::string& command = args[i];
        // These two are asked first, so a command name they accept does not reach the chain below.
        // The utilities are asked last, just before a word is rejected as unknown.
        if (imports.Run(command, next, peek) || RunExportsCommand(tool, command, args, i))
            continue;
        if (command == "make-fixture")
            tool.MakeFixture();
        else if (command == "validate")
            tool.Validate(next("pack"));
        else if (command == "cancel-after")
            tool.mCancelAfter = std::stoi(next("count"));
        else if (command == "slow")
            tool.mSlowMs = std::stoi(next("ms"));
        else if (command == "second-task")
            tool.mSecondTask = true;
        else if (command == "fix")
        {
            const int type = std::stoi(next("type"));
            bool all = false;
            std::string name;
            // Takes the two flags in any order and stops at the first other word, which is the
            // next command.
            while (i + 1 < args.size() && (args[i + 1] == "--all" || args[i + 1] == "--name"))
            {
                if (args[++i] == "--all")
                    all = true;
                else
                    name = next("name");
            }
            tool.Fix(type, all, name);
        }
        else if (command == "export-results")
            tool.ExportResults(next("file"));
        else if (command == "close-during")
            tool.CloseDuring(next("pack"));
        else if (command == "close-while-saving")
            tool.CloseWhileSaving();
        else if (command == "png")
            tool.Png(next("file"));
        else if (command == "png-during")
        {
            // Read in a statement of its own because C++ leaves the order of evaluating function
            // arguments open; two next calls in one argument list could swap the pack and the
            // file.
            const std::string pack = next("pack");
            tool.PngDuring(pack, next("file"));
        }
        else if (command == "press-validate")
        {
            // The validate button, clicked (it takes the keyboard focus).
            auto& button = tool.mWindow->GetToolbar()->GetValidateButton();
            button.grabKeyboardFocus();
            button.triggerClick();
            // Delivers the posted click. Without it WaitForTask would find the state still Idle
            // and skip its wait.
            tool.Pump(5);
            tool.WaitForTask();
            tool.PrintFindings();
        }
        else if (command == "tabs")
        {
            Tab& tabs = *tool.mWindow->GetTabs();
            std::string names;
            for (const juce::String& name : tabs.getTabNames())
                names += (names.empty() ? "" : " ") + name.toStdString();
            Print("tabs: " + names);
            int fixButtons = 0;
            TabPresetValidator& validator = *tabs.GetValidator();
            for (PresetValidatorContainer* container : {&validator.GetErrors(), &validator.GetWarnings()})
                for (const auto& group : container->GetGroups())
                    fixButtons += group->HasFixAll() ? 1 : 0;
            Print("fix buttons: " + std::to_string(fixButtons));
        }
        else if (command == "hover-fix-all" || command == "collapse")
        {
            const int type = std::stoi(next("type"));
            TabPresetValidator& validator = *tool.mWindow->GetTabs()->GetValidator();
            GroupPresetToValidate* found = nullptr;
            for (PresetValidatorContainer* container : {&validator.GetErrors(), &validator.GetWarnings()})
                for (const auto& group : container->GetGroups())
                    if (group->GetType() == type)
                        found = group.get();
            if (found == nullptr)
                throw std::invalid_argument("no group of type " + std::to_string(type));
            BottomInfoBar& bar = *tool.mWindow->GetInfoBar();
            const auto show = [&bar](const char* inWhen) {
                Print(std::string("bar ") + inWhen + ": " + bar.GetLabel().getText().toStdString() + " | " +
                      bar.GetStatusColour().toDisplayString(true).toStdString());
            };
            if (command == "hover-fix-all")
            {
                tool.Pump(400); // the fade of the last status ends
                show("before");
                // Calls the hover handling directly, so the result does not depend on where the
                // mouse pointer is.
                found->SetHelpShown(true);
                show("hovered");
                found->SetHelpShown(false);
                show("left");
            }
            else
            {
                const int before = found->getHeight();
                found->GetExpandToggle().triggerClick();
                // The click is posted, so the height changes only once messages have run; the same
                // holds for the second click.
                tool.Pump(5);
                const int collapsed = found->getHeight();
                found->GetExpandToggle().triggerClick();
                tool.Pump(5);
                Print("collapse: " + std::to_string(before) + " " + std::to_string(collapsed) + " " +
                      std::to_string(found->getHeight()));
            }
        }
        else if (command == "close-during-fix-all")
        {
            // The close button pressed while "Fix All" lets the message loop run.
            const int type = std::stoi(next("type"));
            // Kept for comparing with the open window after it may have been destroyed; only the
            // timer uses it as an object, and only after checking that it is still the open one.
            SoundDesignerWindow* window = tool.mWindow;
            juce::Timer::callAfterDelay(1, [window]() {
                if (GetOpenSoundDesignWindow() == window)
                    window->closeButtonPressed();
            });
            // A longer pause between fixes gives the timer time to fire while the fixes are still
            // going on.
            tool.Controller().SetFixAllPauseMs(30);
            std::vector<Finding> findings;
            for (FindingTable* table : {&tool.Controller().GetErrors(), &tool.Controller().GetWarnings()})
                if (const auto it = table->entries.find(type); it != table->entries.end())
                    findings.insert(findings.end(), it->second.begin(), it->second.end());
            tool.Controller().FixAll(findings);
            // Tells whether the window outlived the call; the loop after it allows a close that
            // was put off about a second of message handling to complete.
            Print(std::string("window after fix all: ") + (GetOpenSoundDesignWindow() == window ? "open" : "closed"));
            for (int wait = 0; wait < 200 && GetOpenSoundDesignWindow() != nullptr; ++wait)
                tool.Pump(5);
            Print(std::string("window then: ") + (GetOpenSoundDesignWindow() == nullptr ? "closed" : "open"));
            tool.mWindow = nullptr;
            tool.Open();
        }
        else if (command == "tab")
        {
            tool.mWindow->GetTabs()->setCurrentTabIndex(std::stoi(next("index")));
            auto& button = tool.mWindow->GetToolbar()->GetValidateButton();
            // The index is the one the controller holds, so the line also shows that the tab
            // change reached it.
            Print("tab " + std::to_string(tool.Controller().GetCurrentTab()) + ": validate button " +
                  (button.isVisible() ? "shown \"" + button.getButtonText().toStdString() + "\"" : "hidden"));
        }
        else if (command == "toolbar-menu")
        {
            // The preset browser toolbar's settings menu: its items printed,
            // then "Open Sound Design Window " chosen when it is offered.
            CloseSoundDesignWindow();
            tool.mWindow = nullptr;
            int chosen = 0;
            // Stands in for the menu on screen: it prints the entries and returns the id to
            // choose, where 0 means the menu was dismissed. It refers to a local variable and must
            // therefore be removed before this branch ends.
            SetPopupMenuProvider([&chosen](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
                for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
                {
                    const juce::PopupMenu::Item& item = it.getItem();
                    if (item.isSeparator)
                        continue;
                    Print("menu item: \"" + item.text.toStdString() + "\"" + (item.isTicked ? " ticked" : ""));
                    if (item.text == "Open Sound Design Window ")
                        chosen = item.itemID;
                }
                return chosen;
            });
            {
                BrowserToolbarPreset toolbar("Preset Toolbar", &tool.mManager, false, 1, 0);
                toolbar.ShowSettingsMenu();
            }
            SetPopupMenuProvider(nullptr);
            SoundDesignerWindow* opened = GetOpenSoundDesignWindow();
            Print(std::string("window: ") +
                  (opened != nullptr ? opened->getName().toStdString() + " " + std::to_string(opened->getWidth()) +
                                           "x" + std::to_string(opened->getHeight())
                                     : "none"));
            // Gives mWindow a valid window again, whether or not the menu opened one, since the
            // following commands use it.
            tool.Open();
        }
        else if (command == "refresh-results")
        {
            // The browser's result list after its query, as a shown browser has it.
            tool.mBrowser->RefreshPresetList(true, false);
            // The model can be null, which is printed as 0 results.
            const PresetBrowserModel* model = tool.mBrowser->GetUsableModel();
            Print("results: " + std::to_string(model != nullptr ? model->GetResults().size() : 0));
        }
        else if (command == "findings")
            tool.PrintFindings();
        else if (RunUtilitiesCommand(tool, command, args, i))
            continue;
        else
            throw std::invalid_argument("unknown command " + command);
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    kyvtest::IgnoreXErrors();
    // Outlives the Tool inside Run, so the window is destroyed while JUCE's message manager still
    // exists.
    juce::ScopedJuceInitialiser_GUI juce;
    try
    {
        return Run(argc, argv);
    }
    catch (const std::exception& e)
    {
        // Also reached for a number that cannot be parsed, as in "slow abc". The Tool has been
        // unwound by then, so its window is already closed.
        std::cerr << "kyv-sdtool: " << e.what() << "\n";
        return 1;
    }
}
