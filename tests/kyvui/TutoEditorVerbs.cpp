/*
 * Runs script verbs that inspect or change the built GUI and drive the tutorial editor without its
 * own window. The verbs for render scale, zones and vertical scrolling act directly on components
 * found by name or in the builder's shared state. Those starting with "tuto-" go to one
 * controller, created on first use and kept in a static session, so that a step opened or selected
 * by one verb is still there for the next. Bad input is reported by exceptions, results are
 * written to the given stream. The session has to be ended while its builder still exists.
 */
#include "TutoEditorVerbs.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoZoneSelection.h"
#include "graphics/RenderContext.h"
#include "widgets/zoomable/VorlakeViewport.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/Resources.h"

#include <filesystem>
#include <functional>
#include <iomanip>
#include <memory>
#include <stdexcept>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
using Vorlake::JuceVorlakeLib::Tutorials::TutoZoneSelection;
using Vorlake::JuceVorlakeLib::Tutorials::TutoEditor::TutoEditorController;

namespace
{
// State that outlives a single verb. The builder is only referred to, while the context and the
// controller are owned. The context has a longer life than the controller: changing the builder
// replaces the controller but leaves the context, to which components hold a plain pointer.
struct Session
{
    UIBuilder* mBuilder = nullptr;
    std::unique_ptr<RenderContext> mContext;
    std::unique_ptr<TutoEditorController> mController;
};

Session& TheSession()
{
    static Session session;
    return session;
}

// Formats as x,y,width,height, so a 30 by 40 area at 10, 20 gives "10,20,30,40".
std::string Rect(const juce::Rectangle<int>& inArea)
{
    return std::to_string(inArea.getX()) + "," + std::to_string(inArea.getY()) + "," +
           std::to_string(inArea.getWidth()) + "," + std::to_string(inArea.getHeight());
}

// Turns a missing component into an exception, so callers can use the reference without a null
// check.
SmartComponent& Find(UIBuilder& ioBuilder, const std::string& inName)
{
    SmartComponent* component = ioBuilder.FindComponent(inName);
    if (component == nullptr)
        throw std::runtime_error("no component " + inName);
    return *component;
}

// Skips leading white space and takes everything up to the line's end, so names and paths may
// contain spaces without quotes. Gives an empty string when nothing is left.
std::string RestOfLine(std::istream& ioIn)
{
    std::string text;
    std::getline(ioIn >> std::ws, text);
    return text;
}

void EndSession(Session& ioSession)
{
    // The builder was given a plain pointer to the controller, so it is taken back before the
    // controller is destroyed. This calls into the builder, which must therefore still be alive.
    // On an empty session nothing happens, so ending twice is harmless.
    if (ioSession.mController && ioSession.mBuilder != nullptr)
        ioSession.mBuilder->SetTutorialEditorListener(nullptr);
    ioSession.mController.reset();
    ioSession.mBuilder = nullptr;
}

TutoEditorController& Controller(UIBuilder& ioBuilder)
{
    Session& session = TheSession();
    // The controller is reused only for the same builder, compared by address. For another one the
    // old session is ended first, which drops the loaded tutorial state and detaches the
    // controller from the old builder.
    if (!session.mController || session.mBuilder != &ioBuilder)
    {
        EndSession(session);
        auto& shared = ioBuilder.GetShared();
        session.mBuilder = &ioBuilder;
        session.mController =
            std::make_unique<TutoEditorController>(nullptr, nullptr, TutoZoneSelection::FindIn(shared), &shared, false);
        // The builder hands it the GUI (main component, runtime, picker).
        ioBuilder.SetTutorialEditorListener(session.mController.get());
    }
    return *session.mController;
}

void Show(TutoEditorController& ioController, std::ostream& ioOut)
{
    ioOut << "tuto loaded=" << (ioController.IsLoaded() ? 1 : 0)
          << " index=" << static_cast<int>(ioController.GetTutorialIndex()) << " steps=";
    // The current step is recognised by its address, not its id, and gets a star: with steps 1, 2
    // and 3 and the second one current, this prints "1 2* 3 ".
    for (const auto& step : ioController.GetSteps())
        ioOut << step.GetId() << (&step == ioController.GetCurrentStepController() ? "*" : "") << " ";
    ioOut << "\n";
    // Without a current step this line is left out altogether, so the output has two lines instead
    // of three.
    if (const auto* step = ioController.GetCurrentStepController())
    {
        const auto join = [](const std::vector<std::string>& inList) {
            std::string text;
            for (const std::string& item : inList)
                text += (text.empty() ? "" : ";") + item;
            return text;
        };
        ioOut << "tuto components=" << join(step->mComponents) << " listeners=" << join(step->mListeners)
              << " signals=";
        for (const auto& [name, slot] : step->mSignals)
            ioOut << name << ":" << slot << " ";
        ioOut << "\n";
    }
    ioOut << "tuto switches=";
    for (const auto& [key, entry] : ioController.GetSwitchSlots())
        ioOut << key << ":" << entry.mName << ":" << entry.mSlot << " ";
    ioOut << "picked=";
    for (const SmartComponent* component : ioController.GetPickedComponents())
        ioOut << component->getName() << (ioController.IsHighlighted(component) ? "[x]" : "") << " ";
    ioOut << "\n";
}
} // namespace

void kyvui::EndTutoEditorSession()
{
    // The controller goes first, then the render context, which a plain change of builder never
    // releases.
    EndSession(TheSession());
    TheSession().mContext.reset();
}

// Returns false, with nothing read from the stream, for a verb that is not handled here, so the
// caller can tell it from one that ran. A known verb with bad arguments throws instead.
bool kyvui::TutoEditorVerb(UIBuilder& ioBuilder, const std::string& inVerb, std::istream& ioIn, std::ostream& ioOut)
{
    if (inVerb == "render-scale")
    {
        float scale = 1.0f;
        if (!(ioIn >> scale))
            throw std::runtime_error("render-scale needs a scale");
        Session& session = TheSession();
        session.mContext = std::make_unique<RenderContext>();
        session.mContext->SetScaleFactor(scale);
        // Reaches the components registered at this moment; the map may hold null entries, which
        // are skipped. They receive a plain pointer, so the session has to keep the context.
        for (const auto& entry : ioBuilder.GetShared().mComponents)
            if (entry.second != nullptr)
                entry.second->SetRenderContext(session.mContext.get());
        return true;
    }
    if (inVerb == "zones")
    {
        const std::string name = RestOfLine(ioIn);
        auto* picker = dynamic_cast<TutoZoneSelection*>(&Find(ioBuilder, name));
        if (picker == nullptr)
            throw std::runtime_error("no zone picker " + name);
        ioOut << "zones " << name << " =";
        // Each zone shows its id, its area and its scaled area; "-" stands in for an empty id so
        // that the number of fields stays the same.
        for (const auto& zone : picker->GetZones())
            ioOut << " [" << (zone.mId.empty() ? "-" : zone.mId) << " " << Rect(zone.mArea) << " "
                  << Rect(zone.mScaledArea) << "]";
        ioOut << "\n";
        return true;
    }
    if (inVerb == "viewy")
    {
        std::string name;
        int y = 0;
        // Unlike the zones verb, a number follows the name, so a name with spaces must be in
        // quotes. Without a number y stays 0, which scrolls to the top.
        ioIn >> std::quoted(name) >> y;
        auto* zoomable = dynamic_cast<ZoomableComponent*>(&Find(ioBuilder, name));
        if (zoomable == nullptr)
            throw std::runtime_error("no zoomable component " + name);
        zoomable->GetViewport().setViewPosition(zoomable->GetViewport().getViewPositionX(), y);
        // Prints the position read back from the viewport, not the requested one, so a limited
        // scroll shows up in the output.
        ioOut << "viewy " << name << " = " << zoomable->GetViewport().getViewPositionY() << "\n";
        return true;
    }
    if (inVerb.rfind("tuto-", 0) != 0)
        return false;
    // Every verb with the prefix gets here, so even an unknown one creates the controller before
    // it is refused at the end.
    TutoEditorController& controller = Controller(ioBuilder);
    if (inVerb == "tuto-open")
    {
        // A relative path is taken from the GUI file's folder.
        std::filesystem::path path = RestOfLine(ioIn);
        if (path.is_relative())
            path = std::filesystem::path(Vorlake::Resources::GetInstance()->GetResourcesFolder()) / path;
        controller.LoadTutoFromPath(path.string());
    }
    else if (inVerb == "tuto-new")
        controller.NewStep();
    else if (inVerb == "tuto-select" || inVerb == "tuto-delete")
    {
        int id = 0;
        if (!(ioIn >> id))
            throw std::runtime_error(inVerb + " needs a step id");
        if (inVerb == "tuto-select")
            controller.SelectStep(id);
        else
            controller.DeleteStep(id);
    }
    else if (inVerb == "tuto-save")
        ioOut << "tuto saved=" << (controller.SaveTutorial() ? 1 : 0) << "\n";
    else if (inVerb == "tuto-mode" || inVerb == "tuto-key")
    {
        int value = 0;
        if (!(ioIn >> value))
            throw std::runtime_error(inVerb + " needs a number");
        if (inVerb == "tuto-mode")
            controller.SetEditMode(value);
        else
            controller.SetSelectedSwitchKey(value);
        // Mode and switch key both go through this refresh, so a following tuto-show prints
        // highlight marks for the new setting.
        controller.RefreshHighlights();
    }
    else if (inVerb == "tuto-spell")
    {
        // Emptied first, so the lines printed belong to this text alone and not to an earlier
        // check.
        controller.GetSpellWarnings().clear();
        controller.CheckSpell(RestOfLine(ioIn));
        for (const std::string& line : controller.GetSpellWarnings())
            ioOut << "spell " << line << "\n";
    }
    else if (inVerb == "tuto-show")
        Show(controller, ioOut);
    else
        throw std::runtime_error("unknown tutorial editor verb " + inVerb);
    return true;
}
