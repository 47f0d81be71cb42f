// The keyboard curve editor ("notecurveeditor"): a multi-point envelope over
// the 128 MIDI notes whose points live in one 384-byte data parameter, and
// which publishes the curve sampled at every note as a 512-byte table. Played
// notes light a fading column.
#pragma once

#include "widgets/envelopes/MultiPointEnvelopeEditor.h"

#include <array>
#include <cstdint>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
namespace Envelopes
{

class NoteCurveEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled, private juce::Timer
{
public:
    static constexpr int kMaxBlockPoints = 32;
    static constexpr std::size_t kBlockSize = 384;
    static constexpr std::size_t kTableSize = 512;

    // The points block, as stored (little-endian on every supported machine).
    struct PointsBlock
    {
        std::uint32_t mCount = 0;
        float mX[kMaxBlockPoints] = {};
        float mLevel[kMaxBlockPoints] = {};
        float mCurve[kMaxBlockPoints - 1] = {};
    };
    static_assert(sizeof(PointsBlock) == kBlockSize);

    NoteCurveEditor(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                    const std::vector<int>& inParamIds);
    ~NoteCurveEditor() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Loads a block (at most 384 bytes are read; a shorter one counts as zero
    // after its end). False when the block had to be corrected.
    bool ConsumeGuiData(const std::vector<std::uint8_t>& inBlock);
    std::array<float, 128> ComputeNoteTable() const;
    const PointsBlock& GetModel() const { return mModel; }
    void GlowStep();
    int GetGlowCounter(int inNote) const { return mGlowCounters[static_cast<std::size_t>(inNote)]; }

    bool mCurvesNormalised = false;

    int GetNbPoints() override;
    float GetPointX(int inIndex) override;
    float GetPointY(int inIndex) override;
    float GetCurve(int inSegment) override;
    float PixelToX(int inPixel, int inPrevious) override;
    float PixelToY(int inPixel) override;
    int XToPixel(int inIndex) override;
    int YToPixel(int inIndex) override;
    void SendPoint(int inIndex) override;
    void SendNbPoints() override {}
    void SendCurve(int inSegment) override;
    void InitFromXml(const DeclarativeUI::ParametersAttributes& inParams, const XmlNode& inNode,
                     DeclarativeUI::SShared& ioShared) override;
    void EmitPointMoved(int inIndex) override;
    void SendPointsFrom(int inIndex) override;
    void PointDragged(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    void timerCallback() override;
    // A block read into the model: the count limited to 32, and raised to 2
    // when inRaiseShortCount. True when it was within 2..32.
    bool LoadBlock(const std::vector<std::uint8_t>& inBlock, bool inRaiseShortCount);

    std::vector<int> mParamIds;
    PointsBlock mModel;
    std::array<int, 128> mNoteIds{};
    std::array<int, 128> mGlowCounters{};
    std::array<int, 128> mGlowLevels{};
    bool mSendToProcessor = true;
    int mBlockParam = -1;
    int mTableParam = -1;
};

void RegisterNoteCurveWidget();

} // namespace Envelopes
} // namespace Vorlake::JuceVorlakeLib
