/*
 * Dims the table columns beyond the last active point. Create reads the column geometry and colour
 * from the XML, and the bound parameter's index then becomes a count of used columns, held in
 * mUsed. Painting starts at that count, so a parameter change needs only a repaint, with no
 * layout.
 */
#include "controller/gui/envelopes/KyvPointsVeil.h"

#include "basictools/Exception.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib::DeclarativeUI;
using JuceVorlakeLib::Envelopes::AttributeReader;
using JuceVorlakeLib::Envelopes::FindController;

std::unique_ptr<SmartComponent> KyvPointsVeil::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, ioBuilder.GetShared());
    auto veil = std::make_unique<KyvPointsVeil>(inName, &ioBuilder, record.mParamIds);
    const AttributeReader read(inNode, ioBuilder.GetShared());
    veil->mColumnX = read.Int("column-x", 0);
    veil->mColumnStep = std::max(read.Int("column-step", 1), 1);
    veil->mColumnW = std::max(read.Int("column-w", 1), 1);
    // A negative count becomes 0, which leaves the paint loop nothing to draw.
    veil->mColumns = std::max(read.Int("columns", 0), 0);
    veil->mVeil = read.Colour("veil-color", juce::Colour(0xC0162636));
    return veil;
}

KyvPointsVeil::KyvPointsVeil(const std::string& inName, IViewControllerGenerator* inGenerator,
                             const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds)
{
    // Exactly one id is required because the updates below call front() unchecked.
    if (mParamIds.size() != 1)
        KYV_THROW("[KYV Points Veil] ", inName, ": needs the last active point's parameter");
    // The cells under it take every click, drag and hover.
    setInterceptsMouseClicks(false, false);
}

void KyvPointsVeil::UpdateAfterChildrenLoading()
{
    // mUsed starts at -1, which no update can produce, so this first one gets past the equality
    // test and repaints.
    UpdateViewFromModel(mParamIds.front());
}

void KyvPointsVeil::UpdateViewFromModel(int inParamId)
{
    if (inParamId != mParamIds.front())
        return;
    IBoundParameterController* controller = FindController(*this, inParamId);
    const int index = controller != nullptr ? controller->GetDiscreteIndex() : -1;
    // Index 5 gives 6 used columns, dimming from column 6 on; without a controller or with a
    // negative index, all count as used and none is dimmed.
    const int used = index >= 0 ? index + 1 : mColumns;
    if (used == mUsed)
        return;
    mUsed = used;
    repaint();
}

void KyvPointsVeil::PaintContent(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(mVeil);
    // The columns are lengths of the GUI file (at its last resolution): at
    // the render scale, rounded as the cells under them are placed, each
    // covers its cells at every size.
    const float scale = GetRenderScale();
    const auto at = [scale](int inFileX) { return static_cast<int>(std::lround(static_cast<float>(inFileX) * scale)); };
    for (int column = std::max(mUsed, 0); column < mColumns; ++column)
    {
        const int left = mColumnX + column * mColumnStep;
        // The width is the difference of two rounded edges: at scale 1.5, file edges 5 and 10 give
        // 8 and 15, so 7 pixels, where rounding the width itself would give 8 and overrun.
        ioGraphics.fillRect(at(left), 0, at(left + mColumnW) - at(left), getHeight());
    }
}

} // namespace Vorlake::KYV
