// A label that shows a macro's own name ("Macro N" while it has none) and
// follows a rename at once, wherever it sits: on a page built long after the
// macro was named, or while the macro panel has never been built.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace Vorlake::WrapperLib
{

class BaseController;

class MacroNameLabel final : public JuceVorlakeLib::DeclarativeUI::SmartComponent
{
public:
    // inMacroIndex counts from 0; the mapping manager tells the label of every rename.
    MacroNameLabel(const std::string& inName, BaseController& ioController, std::size_t inMacroIndex);
    ~MacroNameLabel() override;

    // After the element's attributes: the name, not a text of the file.
    void UpdateAfterChildrenLoading() override;

    // The name the label shows now.
    std::string MacroName() const;

private:
    void ShowName();
    // Shows the name now on the message thread, else once the message thread runs.
    void OnRenamed();

    BaseController& mController;
    std::size_t mMacroIndex;
    std::shared_ptr<std::atomic<bool>> mAlive;
};

} // namespace Vorlake::WrapperLib
