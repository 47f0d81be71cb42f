// How the plug-in reaches the developer's debug tool: the window opened or
// closed from the editor's keys and menus, and the widget editor's previews
// built by the plug-in's own builder, bound to its parameters.
#pragma once

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class UIBuilder;
}

namespace Vorlake::WrapperLib
{

// Makes the widget editor's previews build with a builder of the plug-in's
// controller (slot 0) when the editor's builder is the plug-in's.
void RegisterWidgetPreviewBuilder();
// Opens the debug tool window (with the widget editor too when asked) when
// the "debug" marker file exists; false when it does not or no window opened.
bool OpenDebugWindow(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, bool inWithWidgetEditor);
// Shift+D: closes the window when it is open, else opens it (Ctrl held too:
// with the widget editor). False when the marker file is missing.
bool ToggleDebugWindow(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, bool inWithWidgetEditor);

} // namespace Vorlake::WrapperLib
