// The editor of a musical scale: twelve note buttons edit a 12-bit mask held
// in a scale data parameter, optional weight sliders give each semitone a
// weight, and an optional selector parameter picks one of the named scales.
// Editing a note or a weight switches the selector to its custom entry.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class ButtonBase;
class SoftBar;

class Scales : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::ViewControlledWithParamList,
               public DeclarativeUI::ISmartComponentListener
{
public:
    struct ScaleDef
    {
        std::int32_t mMask = 0;
        std::array<std::uint8_t, 12> mWeights{};
    };
    // The named scales, by name.
    static const std::map<std::string, ScaleDef>& NamedScales();
    static const std::array<const char*, 12>& NoteNames();

    Scales(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
           const DeclarativeUI::ParametersAttributes& inRecord, const std::vector<std::string>& inScalesToUse);
    ~Scales() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    const std::array<bool, 12>& GetNoteStates() const { return mNoteStates; }
    const std::array<std::uint8_t, 12>& GetWeights() const { return mWeights; }
    const std::vector<std::string>& GetScaleNames() const { return mScaleNames; }

private:
    int DataId() const { return GetParamIdFromIdx(0); }
    int SelectorId() const;
    int NoteIndex(const DeclarativeUI::SmartComponent* inComponent) const;
    int WeightIndex(const DeclarativeUI::SmartComponent* inComponent) const;
    void UpdateWeight(int inIndex);
    void SendMask();

    std::array<ButtonBase*, 12> mNoteButtons{};
    std::array<bool, 12> mNoteStates{};
    std::array<std::uint8_t, 12> mWeights{};
    std::vector<SoftBar*> mWeightSliders;
    std::vector<std::string> mScaleNames;
    std::vector<ScaleDef> mScaleDefs;
    float mCustomValue = 1.0f;
};

void RegisterScalesWidget();

} // namespace Vorlake::JuceVorlakeLib
