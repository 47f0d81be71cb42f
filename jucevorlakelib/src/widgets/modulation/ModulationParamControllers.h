// The parameter bindings of the modulation editors over the two layouts of a
// modulation matrix:
// - slots: every destination owns "src-limit" slots, each a source selector
//   (discrete: 0 none, s + 1 source s), an amount and optionally an on/off;
// - dense matrix: one amount (and optional on/off) parameter per (source,
//   destination) pair, destination-major: base + source + sources x dest.
// An amount of exactly 0.5 means no modulation.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ParamList.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// Reads and writes through a binding by parameter id. An id the binding does
// not reach (unbound, unknown to the plug-in) reads as the default and is not
// written.
namespace ModulationParams
{
// Rebinds entry inIndex of a binding to inParamId (-1 unbinds it), tells the
// widget and refreshes it from the parameter, as the binding's own
// "SetParamIdForIndex" slot does; an index outside the list does nothing.
void Rebind(DeclarativeUI::IViewControlled& ioView, int inIndex, int inParamId);
DeclarativeUI::IBoundParameterController* Find(DeclarativeUI::IViewControlled& ioView, int inParamId);
float Value(DeclarativeUI::IViewControlled& ioView, int inParamId, float inDefault = 0.5f);
int DiscreteIndex(DeclarativeUI::IViewControlled& ioView, int inParamId);
void Set(DeclarativeUI::IViewControlled& ioView, int inParamId, float inValue);
// The same through a spare entry that is first rebound to the parameter.
float ValueVia(DeclarativeUI::IViewControlled& ioView, int inSpareIndex, int inParamId, float inDefault = 0.5f);
int DiscreteIndexVia(DeclarativeUI::IViewControlled& ioView, int inSpareIndex, int inParamId);
void SetVia(DeclarativeUI::IViewControlled& ioView, int inSpareIndex, int inParamId, float inValue);
} // namespace ModulationParams

class ModulationSlotsParamController : public DeclarativeUI::IViewControlledWithParamList,
                                       public DeclarativeUI::IViewControlled
{
public:
    enum Field
    {
        kAmount = 0,
        kSource = 1,
        kOnOff = 2,
    };

    // inXmlIds: the source on/off ids (with activation), then per destination
    // the first amount, source selector and (with activation) on/off ids.
    ModulationSlotsParamController(DeclarativeUI::IViewControllerGenerator* inGenerator,
                                   DeclarativeUI::SmartComponent* inOwner, const std::vector<int>& inXmlIds,
                                   std::uint32_t inDestCount, std::uint32_t inSourceCount, std::uint32_t inSlotCount);

    // The whole id list (the ids of slot j are the first ids plus j) and the
    // names of its positions in outNames. Throws "[ModulationSlotsParamController]
    // Must declare 2n or  s+3n param ids" for any other count.
    static std::vector<int> GetParamAttributesWithExpectedNames(const std::vector<int>& inXmlIds,
                                                                std::uint32_t inDestCount, std::uint32_t inSourceCount,
                                                                std::uint32_t inSlotCount,
                                                                std::vector<std::string>& outNames);

    // The id of a field of slot j of destination d.
    int SlotParamId(std::uint32_t inDest, std::uint32_t inSlot, Field inField) const;
    // The source on/off id of a source (with activation), else -1.
    int SourceActivatedId(std::uint32_t inSource) const;
    bool HasActivation() const { return mHasActivation; }
    const std::vector<std::string>& GetExpectedNames() const { return mExpectedNames; }

    void UpdateViewFromModel(int /*inParamId*/) override {}
    void OnParameterMappingChanged(int inIndex, int inParamId) override;

    std::uint32_t mSlotDestCount;
    std::uint32_t mSlotSourceCount;
    std::uint32_t mSlotCount;

private:
    bool mHasActivation;
    std::vector<std::string> mExpectedNames;
};

class ModulationMatrixParamController : public DeclarativeUI::ViewControlledWithParamList
{
public:
    enum Position
    {
        kFirstAmount = 0,
        kFirstActivated = 1,
        kFirstCurve = 2,
        kFirstSourceActivated = 3,
        kFirstMinRange = 4,
        kFirstMaxRange = 5,
        kDestNames = 6,
        kPresetLoading = 7,
        kParamGetter = 8,
    };
    static const std::vector<std::string>& ExpectedNames();

    ModulationMatrixParamController(DeclarativeUI::IViewControllerGenerator* inGenerator,
                                    DeclarativeUI::SmartComponent* inOwner,
                                    const DeclarativeUI::ParametersAttributes& inRecord, std::uint32_t inDestCount,
                                    std::uint32_t inSourceCount);

    // base + source + sources x dest; -1 for an unbound base, and -1 with an
    // error line ("param") for a source or destination out of range.
    int GetParamId(int inBase, std::uint32_t inSource, std::uint32_t inDest) const;
    int IdAt(Position inPosition) const;

    void UpdateViewFromModel(int inParamId) override;
    // The preset-loading flag changed.
    virtual void OnPresetLoading(bool /*inLoading*/) {}

    std::uint32_t mMatrixDestCount;
    std::uint32_t mMatrixSourceCount;
};

} // namespace Vorlake::JuceVorlakeLib
