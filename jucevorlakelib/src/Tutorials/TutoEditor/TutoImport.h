// The two batch operations on the installed tutorials: the import, which
// replaces them with the files an outside parser program generates, and the
// migration of every tutorial's zones to parent-relative form.
#pragma once

#include <chrono>
#include <string>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
class TutoEditorController;

struct TutoImportPaths
{
    std::string mParserFolder;
    std::string mParserProgram;
    // Only its path is passed on: the file is the parser's secret.
    std::string mTokenFile;
    // The installed tutorials' folder.
    std::string mOutputFolder;

    // The product's: the maker's folder of the machine data folder and the
    // tutorials folder of the resources.
    static TutoImportPaths ForProduct();
};

struct TutoImportOutcome
{
    // The import ended in a state the dialog may close on.
    bool mSucceeded = false;
    // What the dialog shows in place of its warning.
    std::string mMessage;
};

// Runs the parser for the document id and installs what it writes (the
// runtime's tutorials are then reloaded); the installed tutorials stay when it
// writes nothing, fails or overruns.
TutoImportOutcome ParseTutorials(TutoEditorController& ioController, const std::string& inDocumentId,
                                 const TutoImportPaths& inPaths,
                                 std::chrono::milliseconds inLimit = std::chrono::seconds(120));

// Rewrites the zones of every installed tutorial (the runtime steps through
// each while the editor measures them). Nothing without a runtime.
void MigrateTutorials(TutoEditorController& ioController);
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
