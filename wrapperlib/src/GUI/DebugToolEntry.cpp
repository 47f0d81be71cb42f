/*
 * Opens the developer's debug window only where the "debug" marker file exists, and gives the
 * widget previewer a factory for the plug-in's own builders. The toggle opens through the same
 * function as a direct open, so the factory is registered before the window appears.
 */
#include "GUI/DebugToolEntry.h"

#include "GUI/JucedUIBuilder.h"

#include "debug/WidgetEditor.h"

namespace Vorlake::WrapperLib
{
using JuceVorlakeLib::DeclarativeUI::SmartComponent;
using JuceVorlakeLib::DeclarativeUI::UIBuilder;

void RegisterWidgetPreviewBuilder()
{
    JuceVorlakeLib::Debug::WidgetPreviewer::SetBuilderFactory(
        [](UIBuilder* inMain, SmartComponent* inRoot) -> std::unique_ptr<UIBuilder> {
            // A null or foreign main builder fails the cast, and the factory then yields no
            // builder.
            auto* main = dynamic_cast<JucedUIBuilder*>(inMain);
            if (main == nullptr)
                return nullptr;
            return std::make_unique<JucedUIBuilder>(main->GetController(), inRoot, 0);
        });
}

bool OpenDebugWindow(UIBuilder& ioBuilder, bool inWithWidgetEditor)
{
    if (!UIBuilder::ReadModeFile("debug"))
        return false;
    RegisterWidgetPreviewBuilder();
    return ioBuilder.OpenDebugToolWindow(inWithWidgetEditor);
}

bool ToggleDebugWindow(UIBuilder& ioBuilder, bool inWithWidgetEditor)
{
    if (!UIBuilder::ReadModeFile("debug"))
        return false;
    if (ioBuilder.GetDebugToolWindow() != nullptr)
        ioBuilder.CloseDebugToolWindow();
    else
        OpenDebugWindow(ioBuilder, inWithWidgetEditor);
    // True even when no window opened: the answer only tells that the marker file exists.
    return true;
}

} // namespace Vorlake::WrapperLib
