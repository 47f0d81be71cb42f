// The two source editors, which differ in how modulation assignments are
// stored: in slots per destination ("source-editor-with-slots"), or in a
// dense matrix with optional activation and sidechain matrices
// ("source-editor-with-matrix"). The owner index is a destination index.
#pragma once

#include "widgets/modulation/ModulationParamControllers.h"
#include "widgets/modulation/SourceEditor.h"

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// The ids of a multi-parameter node in declaration order (the main parameter first).
std::vector<int> NodeParamIds(const DeclarativeUI::ParametersAttributes& inRecord);

class SourceEditorWithSlots : public SourceEditorBase, public ModulationSlotsParamController
{
public:
    SourceEditorWithSlots(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                          DeclarativeUI::IViewControllerGenerator* inGenerator,
                          const DeclarativeUI::ParametersAttributes& inRecord);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    std::vector<ModulationEntry> GetEntries(std::uint32_t inDestination) override;
    std::pair<std::uint32_t, bool> AddAssignment(std::uint8_t inSource, std::uint32_t inDestination) override;
    std::pair<std::uint32_t, bool> AssignSidechain(std::uint8_t /*inSource*/, std::uint32_t /*inDestination*/,
                                                   std::uint8_t /*inSidechainSource*/) override
    {
        return {0, false};
    }
    void RemoveAssignment(std::uint32_t inAmountParam) override;
    void ClearParam(std::uint32_t /*inParam*/) override {}
    void CleanupSidechain(std::uint8_t /*inSource*/, std::uint32_t /*inDestination*/) override {}
};

class SourceEditorWithMatrix : public SourceEditorBase, public DeclarativeUI::ViewControlledWithParamList
{
public:
    enum Position
    {
        kFirstAmount = 0,
        kFirstActivated = 1,
        kFirstSidechain = 2,
        kFirstSidechainAmount = 3,
        kFirstSidechainActivated = 4,
        kCurrentModSrc = 5,
        kCurrentModDest = 6,
        kParamGetter = 7,
    };
    static const std::vector<std::string>& ExpectedNames();

    SourceEditorWithMatrix(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                           DeclarativeUI::IViewControllerGenerator* inGenerator,
                           const DeclarativeUI::ParametersAttributes& inRecord);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The parameter of base position inBase for a source and a destination;
    // -1 for an unbound base and (logged) for indices out of range.
    int Id(Position inBase, std::uint32_t inSource, std::uint32_t inDest) const;
    bool HasBase(Position inBase) const;

    std::vector<ModulationEntry> GetEntries(std::uint32_t inDestination) override;
    bool IsAmountActivated(std::uint8_t inSource, std::uint32_t inDestination) override;
    bool IsSidechainActivated(std::uint8_t inSource, std::uint32_t inDestination) override;
    std::pair<std::uint32_t, bool> AddAssignment(std::uint8_t inSource, std::uint32_t inDestination) override;
    std::pair<std::uint32_t, bool> AssignSidechain(std::uint8_t inSource, std::uint32_t inDestination,
                                                   std::uint8_t inSidechainSource) override;
    void RemoveAssignment(std::uint32_t inAmountParam) override;
    void ClearParam(std::uint32_t inParam) override;
    void CleanupSidechain(std::uint8_t inSource, std::uint32_t inDestination) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    float ValueOf(int inParamId);
    void Write(int inParamId, float inValue);
};

} // namespace Vorlake::JuceVorlakeLib
