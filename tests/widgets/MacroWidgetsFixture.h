// What the macro widget tests share: the "param-selector" and
// "macro-content-panel" tags built over a given model, the menus they show
// written out as text, the GUI of a panel with its macro knobs and rows, and
// clicks on a row's button.
#pragma once

#include "WidgetTestSupport.h"

#include "widgets/PopupMenuProvider.h"
#include "widgets/macros/MacroContentPanel.h"
#include "widgets/macros/ParamSelector.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace macrowidgettest
{
using namespace widgettest;

// What a menu offered: sub-menus as "Name: a(1) b*(2)" (ticked items starred),
// items as "text(id)".
inline std::vector<std::string> Describe(const juce::PopupMenu& inMenu)
{
    std::vector<std::string> out;
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
        {
            std::string text = item.text.toStdString() + ":";
            for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next();)
                text += " " + sub.getItem().text.toStdString() + (sub.getItem().isTicked ? "*" : "") + "(" +
                        std::to_string(sub.getItem().itemID) + ")";
            out.push_back(text);
        }
        else
            out.push_back(item.text.toStdString() + (item.isTicked ? "*" : "") + "(" + std::to_string(item.itemID) +
                          ")");
    }
    return out;
}

// Every menu shown from now on is written into outShown and answered with
// the value inAnswer holds then.
inline void AnswerMenus(std::vector<std::string>& outShown, const int& inAnswer)
{
    SetPopupMenuProvider([&outShown, &inAnswer](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
        outShown = Describe(inMenu);
        return inAnswer;
    });
}

// The models the macro widgets of the next builds work with (none: the
// tag is not made).
inline IMacroWidgetModel*& SelectorModel()
{
    static IMacroWidgetModel* current = nullptr;
    return current;
}
inline IMacroPanelModel*& PanelModel()
{
    static IMacroPanelModel* current = nullptr;
    return current;
}

// Selectors built from now on read and write ioModel.
inline void BuildSelectorsOver(IMacroWidgetModel& ioModel)
{
    SelectorModel() = &ioModel;
}
// Panels built from now on read and write ioModel.
inline void BuildPanelsOver(IMacroPanelModel& ioModel)
{
    PanelModel() = &ioModel;
}

// Makes the two tags as the plug-in's builder does: through the hook of the
// product's widgets, not the library's table.
class MacroWidgetsBuilder : public ModelUIBuilder
{
public:
    using ModelUIBuilder::ModelUIBuilder;

protected:
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        const std::string_view tag(inNode.name(), inNode.name_size());
        if (tag == "param-selector" && SelectorModel() != nullptr)
            return ParamSelector::Create(inNode, inTitle, *SelectorModel(), GetShared());
        if (tag == "macro-content-panel" && PanelModel() != nullptr)
            return std::make_unique<MacroContentPanel>(inTitle, *PanelModel());
        return nullptr;
    }
    bool IsCustomComponentTag(std::string_view inTag) const override
    {
        return inTag == "param-selector" || inTag == "macro-content-panel";
    }
};

// Every knob of the panel's GUI is bound to the parameter "Pad".
class MacroPanelTest : public WidgetBuildTest
{
protected:
    MacroPanelTest() { mModel.Add({"Pad", "Pad", {}, 0.0f, 0.0f}); }

    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        return std::make_unique<MacroWidgetsBuilder>(mRoot.get(), mModel);
    }

    // Two macro knobs with their names, the add-destination button and a panel
    // "Panel" of inRows rows; inWithoutMax leaves out the maximum knob of row 2.
    static std::string Gui(int inRows, bool inWithoutMax = false)
    {
        std::ostringstream xml;
        xml << "<smartcomponent title=\"macroPanel\" x=\"0\" y=\"0\" w=\"400\" h=\"300\">"
               "<knob title=\"Macro 1 Knob\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"Pad\"/>"
               "<knob title=\"Macro 1 Name\" x=\"10\" y=\"0\" w=\"10\" h=\"10\" param=\"Pad\"/>"
               "<knob title=\"Macro 2 Knob\" x=\"20\" y=\"0\" w=\"10\" h=\"10\" param=\"Pad\"/>"
               "<knob title=\"Macro 2 Name\" x=\"30\" y=\"0\" w=\"10\" h=\"10\" param=\"Pad\"/>"
               "<button title=\"Panel Macro Add Destination\" x=\"40\" y=\"0\" w=\"10\" h=\"10\"/>"
               "<macro-content-panel title=\"Panel\" x=\"0\" y=\"20\" w=\"400\" h=\"280\">";
        for (int n = 1; n <= inRows; ++n)
        {
            const std::string y = std::to_string(n * 30);
            xml << "<button title=\"Macro Container " << n << "\" x=\"0\" y=\"" << y << "\" w=\"200\" h=\"20\">"
                << "<knob title=\"Macro Min " << n << " Knob\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" param=\"Pad\"/>";
            if (!(inWithoutMax && n == 2))
                xml << "<knob title=\"Macro Max " << n << " Knob\" x=\"10\" y=\"0\" w=\"10\" h=\"10\" param=\"Pad\"/>";
            xml << "</button><knob title=\"Macro Envelope " << n << " Macro View\" x=\"210\" y=\"" << y
                << "\" w=\"10\" h=\"10\" param=\"Pad\"/><knob title=\"Macro Envelope " << n
                << " Editor\" x=\"230\" y=\"" << y << "\" w=\"10\" h=\"10\" param=\"Pad\"/>";
        }
        xml << "</macro-content-panel></smartcomponent>";
        return xml.str();
    }

    // Builds Gui(inRows) and lets the panel read its rows from the model.
    MacroContentPanel& BuildPanel(int inRows)
    {
        if (!Build(Gui(inRows)))
            throw std::runtime_error(Error());
        MacroContentPanel& panel = Get<MacroContentPanel>("Panel");
        panel.UpdateMacroViews();
        return panel;
    }

    void Click(MacroContentPanel& ioPanel, std::size_t inRow, juce::ModifierKeys inMods = {})
    {
        Button& button = *ioPanel.GetRows()[inRow].mButton;
        ioPanel.onSmartComponentClicked(&button, MouseAt(button, 5, 5, inMods));
    }
};
} // namespace macrowidgettest
