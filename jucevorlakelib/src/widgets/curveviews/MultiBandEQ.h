// The multi-band equaliser editor ("multibandeq"): the combined magnitude
// response of shelving and peaking bands over a logarithmic frequency axis,
// one draggable point per band. Dragging moves a band's frequency and gain, a
// right-button drag or the wheel changes its Q, a double click resets its gain
// and a press selects the band through the "EditedBand" parameter. Each band
// caches its curve per pixel column; a parameter change recomputes one band
// and the product.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/spectrum/LogFrequencyAxis.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

namespace EqResponse
{
// The analog prototype magnitudes of the shelving and peaking filters at the
// normalised frequency w (f / f0, given squared), for a linear amplitude A
// (10^(dB/40)) and a quality Q; 1 for any other type (0 low shelf, 1 high
// shelf, 2 peak).
double AnalogMagnitude(int inType, double inA, double inW2, double inQ);
} // namespace EqResponse

class Band : public DeclarativeUI::IViewControlled
{
public:
    enum Type
    {
        kLowShelf = 0,
        kHighShelf = 1,
        kPeak = 2
    };
    enum Role
    {
        kFreq = 0,
        kGain,
        kQ,
        kActive,
        kFreqControl,
        kRoleCount
    };

    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void BandChanged(Band& inBand, std::size_t inIndex) = 0;
    };

    // Throws CException for more than five parameters, no "Freq" or no "Gain".
    Band(int inType, Owner* inOwner, std::size_t inIndex, DeclarativeUI::IViewControllerGenerator* inGenerator,
         const std::vector<int>& inParamIds, const std::vector<std::string>& inParamNames, bool inDefaultFreqMapping,
         bool inDefaultGainMapping, bool inDefaultQMapping);

    void UpdateViewFromModel(int inParamId) override;
    // Reads every bound role from its parameter.
    void Refresh();
    void SetFrequencyAndGain(float inFrequency, float inGain);
    void ChangeQ(float inNormalisedDelta);
    void ComputeResponse(bool inNotifyOwner);

    int GetType() const { return mType; }
    float GetFrequency() const { return mFreq; }
    float GetGain() const { return mGain; }
    float GetQ() const { return mQ; }
    bool IsActive() const { return mActive; }
    int GetRoleParam(Role inRole) const { return mRoleParams[static_cast<std::size_t>(inRole)]; }
    const MappingTools::ParamMapping& GetFreqMapping() const { return mFreqMapping; }

    std::vector<float> mFrequencies;
    std::vector<float> mMagnitudes;

private:
    Owner* mOwner;
    int mType;
    std::size_t mIndex;
    float mFreqMin = 0.0f, mFreqMax = 1.0f;
    MappingTools::ParamMapping mFreqMapping;
    float mFreq = 1.0f;
    float mGainMin = 0.0f, mGainMax = 1.0f;
    MappingTools::ParamMapping mGainMapping;
    float mGain = 0.0f;
    float mQMin = 0.0f, mQMax = 1.0f;
    MappingTools::ParamMapping mQMapping;
    float mQ = 0.7f;
    bool mActive = true;
    std::array<int, kRoleCount> mRoleParams;
};

class MultiBandEQ : public DeclarativeUI::SmartComponent,
                    public DeclarativeUI::ViewControlledWithParamList,
                    public Envelopes::DraggablePoint::Owner,
                    public Band::Owner
{
public:
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    MultiBandEQ(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                const DeclarativeUI::ParametersAttributes& inRecord);
    ~MultiBandEQ() override;

    void ReadBands(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);

    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;

    void PointDragged(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(Envelopes::DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointMouseWheel(Envelopes::DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent,
                         const juce::MouseWheelDetails& inWheel) override;
    void BandChanged(Band& inBand, std::size_t inIndex) override;

    void ComputeCurve();
    void PlacePoint(std::size_t inIndex);
    void UpdateSelection();
    // The "SetAlphaColor" and "SetPointsColor" texts: hexadecimal ARGB with an
    // optional 0x; std::invalid_argument or std::out_of_range otherwise.
    static juce::Colour ParseColourText(const std::string& inText);
    void SetAlphaColour(const std::string& inText);
    void SetPointsColour(const std::string& inText);

    const std::vector<std::unique_ptr<Band>>& GetBands() const { return mBands; }
    Envelopes::DraggablePoint& GetPoint(std::size_t inIndex) { return *mPoints[inIndex]; }
    const std::vector<float>& GetCurve() const { return mCurve; }
    const std::vector<float>& GetColumnFrequencies() const { return mColumnFrequencies; }
    const std::vector<std::uint64_t>& GetMinorGridColumns() const { return mMinorGridColumns; }
    const std::vector<std::uint64_t>& GetMajorGridColumns() const { return mMajorGridColumns; }
    const LogFrequencyAxis& GetAxis() const { return mAxis; }
    juce::Colour GetAlphaColour() const { return mAlphaColour; }

    juce::Colour mGridColour{0xFF000000u};
    juce::Colour mAlphaColour{0x00FFFFFFu};
    float mLineThickness = 2.0f;
    float mPrettyAlphaAmount = 0.4f;

private:
    int ParamIdOf(std::size_t inEntry) const { return inEntry < mParameterIds.size() ? mParameterIds[inEntry] : -1; }

    std::vector<std::unique_ptr<Envelopes::DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<Band>> mBands;
    std::vector<float> mColumnFrequencies;
    std::vector<float> mCurve;
    std::vector<std::uint64_t> mMinorGridColumns;
    std::vector<std::uint64_t> mMajorGridColumns;
    LogFrequencyAxis mAxis{10.0f, 30000.0f};
    MappingTools::ParamMapping mDisplayGainMapping{-15.0f, 15.0f, 1, 0.0f};
    float mLastQDragY = 0.0f;
};

} // namespace Vorlake::JuceVorlakeLib
