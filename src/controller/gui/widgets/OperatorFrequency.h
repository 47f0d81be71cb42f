// An operator's frequency as a musician reads it: the ratio to the note
// ("x 2.00", coarse times fine) or, in fixed mode, the frequency ("440 Hz").
// Bound by title to four parameters: "mode" (ratio or fixed), "coarse",
// "fine" and "fixed"; the text follows each of them. It only shows: the
// operator page edits the values.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class UIBuilder;
}

namespace Vorlake::KYV
{

class OperatorFrequency : public JuceVorlakeLib::DeclarativeUI::SmartComponent,
                          public JuceVorlakeLib::DeclarativeUI::IViewControlled
{
public:
    enum Role
    {
        kMode,
        kCoarse,
        kFine,
        kFixed,
        kRoleCount
    };

    OperatorFrequency(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles);
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName);

    // "x 2.00" for a ratio of coarse times fine; the frequency with as many
    // decimals as keep three figures ("0.37 Hz", "55.0 Hz", "440 Hz").
    static std::string Text(bool inFixed, double inCoarse, double inFine, double inHertz);

    void UpdateViewFromModel(int inParamId) override;
    void UpdateAfterChildrenLoading() override;
    // The attribute pass rereads the text part of the look: show the value again.
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             JuceVorlakeLib::DeclarativeUI::SShared& ioShared) override;
    const std::string& GetShownText() const { return mShown; }

private:
    // The leading number of the role's value text (its unit after it); 0 when unbound.
    double Number(int inRole);
    void Refresh();

    std::array<int, kRoleCount> mIds{};
    std::string mShown;
};

} // namespace Vorlake::KYV
