// A veil over the columns of a points table that the envelope does not use:
// bound to the envelope's last active point, it dims every column past it, so
// that a table of sixteen points reads which of them sound. It lies over the
// table's cells and lets every mouse event through to them.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"

#include <memory>

#include <string>
#include <vector>

namespace Vorlake::KYV
{

class KyvPointsVeil : public JuceVorlakeLib::DeclarativeUI::SmartComponent,
                      public JuceVorlakeLib::DeclarativeUI::IViewControlled
{
public:
    // Attributes: "column-x" (the first column's left edge in the veil),
    // "column-step" (from one column to the next), "column-w", "columns",
    // "veil-color" (ARGB, translucent) and the last active point's parameter.
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName);

    KyvPointsVeil(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                  const std::vector<int>& inParamIds);

    // The points in use: the last active point's index and one.
    int GetUsedColumns() const { return mUsed; }

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

private:
    std::vector<int> mParamIds;
    int mColumnX = 0;
    int mColumnStep = 1;
    int mColumnW = 1;
    int mColumns = 0;
    juce::Colour mVeil;
    int mUsed = -1;
};

} // namespace Vorlake::KYV
