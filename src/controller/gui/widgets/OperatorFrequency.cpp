#include "controller/gui/widgets/OperatorFrequency.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "basictools/Exception.h"
#include "controller/gui/widgets/TitledWidget.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib::DeclarativeUI;
using JuceVorlakeLib::Envelopes::FindController;

namespace
{
constexpr const char* kRoleTitles[OperatorFrequency::kRoleCount] = {"mode", "coarse", "fine", "fixed"};
} // namespace

OperatorFrequency::OperatorFrequency(const std::string& inName, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    mIds.fill(-1);
    for (std::size_t i = 0; i < inParamIds.size() && i < inTitles.size(); ++i)
        for (int role = 0; role < kRoleCount; ++role)
            if (inTitles[i] == kRoleTitles[role])
                mIds[static_cast<std::size_t>(role)] = inParamIds[i];
    for (int role = 0; role < kRoleCount; ++role)
        if (mIds[static_cast<std::size_t>(role)] == -1)
            KYV_THROW("operator-frequency ", inName, ": no parameter titled \"", kRoleTitles[role],
                      "\" (mode, coarse, fine and fixed are needed)");
    setInterceptsMouseClicks(false, false);
}

std::unique_ptr<SmartComponent> OperatorFrequency::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName)
{
    return CreateTitledWidget<OperatorFrequency>(ioBuilder, inNode, inName);
}

std::string OperatorFrequency::Text(bool inFixed, double inCoarse, double inFine, double inHertz)
{
    char text[32];
    if (!inFixed)
        std::snprintf(text, sizeof text, "x %.2f", inCoarse * inFine);
    else if (inHertz < 10.0)
        std::snprintf(text, sizeof text, "%.2f Hz", inHertz);
    else if (inHertz < 100.0)
        std::snprintf(text, sizeof text, "%.1f Hz", inHertz);
    else
        std::snprintf(text, sizeof text, "%.0f Hz", inHertz);
    return text;
}

double OperatorFrequency::Number(int inRole)
{
    IBoundParameterController* controller = FindController(*this, mIds[static_cast<std::size_t>(inRole)]);
    if (controller == nullptr)
        return 0.0;
    const std::string text = controller->GetValueText();
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

void OperatorFrequency::Refresh()
{
    IBoundParameterController* mode = FindController(*this, mIds[kMode]);
    const bool fixed = mode != nullptr && mode->GetNormalizedValue() >= 0.5f;
    const std::string text = Text(fixed, Number(kCoarse), Number(kFine), Number(kFixed));
    if (text == mShown)
        return;
    mShown = text;
    SetText(text);
    repaint();
}

void OperatorFrequency::UpdateViewFromModel(int inParamId)
{
    for (int id : mIds)
        if (id == inParamId || inParamId == -1)
        {
            Refresh();
            return;
        }
}

void OperatorFrequency::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mShown.clear();
    Refresh();
}

void OperatorFrequency::ReadExtraAttributes(const XmlNode* /*inNode*/, const XmlNode* /*inStyleNode*/,
                                            SShared& /*ioShared*/)
{
    mShown.clear();
    if (HasController())
        Refresh();
}

} // namespace Vorlake::KYV
