#include "Tutorials/TutoEditor/TutoImport.h"

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
TutoImportPaths TutoImportPaths::ForProduct()
{
    return {};
}

TutoImportOutcome ParseTutorials(TutoEditorController&, const std::string&, const TutoImportPaths&,
                                 std::chrono::milliseconds)
{
    return {false, "Error parsing the tutorial (internal)."};
}

void MigrateTutorials(TutoEditorController&) {}
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
