// The operator envelopes of the editor panels: a loopable multi-point editor
// whose points hold segment durations (rates) and levels, and its
// tempo-synced kind, whose width is one bar of 384 ticks divided into steps
// by a grid resolution, with a grid length beyond which the width is shaded.
#pragma once

#include "widgets/envelopes/LoopableMultipointEnvelopEditor.h"

#include <array>
#include <climits>

namespace Vorlake::KYV
{

class KyvMultiSegmentEnvelope : public JuceVorlakeLib::Envelopes::LoopableMultipointEnvelopEditor
{
public:
    KyvMultiSegmentEnvelope(const std::string& inName,
                            JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                            const std::vector<int>& inParamIds);

    void InitFromXml(const JuceVorlakeLib::DeclarativeUI::ParametersAttributes& inParams, const XmlNode& inNode,
                     JuceVorlakeLib::DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    int XToPixel(int inIndex) override;
    float PixelToX(int inPixel, int inOrigin) override;
    float PixelToY(int inPixel) override;
    int ConstrainPointX(int inIndex, int inX, bool inKeepFollowing) override;
    bool CanRemoveLastPoint() override { return false; }
    void SendPoint(int inIndex) override;
    void SetEditedPoint(int inIndex, bool inSendToParam) override;
    void UpdateViewFromModel(int inParamId) override;

    bool IsBipolar() const { return mBipolar; }

protected:
    // The point whose centre is the origin of a pixel: inOrigin itself, or for
    // a negative one the last point at or left of the pixel (-1: none).
    int OriginPoint(int inPixel, int inOrigin) const;
    int CentreX(int inIndex) const { return mPoints[static_cast<std::size_t>(inIndex)]->GetCentre().x; }
    void HandleEditedRate();

    int mEditorWidth = 0;
    int mEditedRateParam = -1;
    int mBipolarModeParam = -1;
    bool mUnipolarOnly = true;
    int mUpdateGuard = -1;
    bool mNestedCall = false;
};

class SyncedKyvMultiSegmentEnvelope : public KyvMultiSegmentEnvelope
{
public:
    static constexpr int kTicksPerUnit = 384;
    // Steps per quarter of the width, by grid-resolution index.
    static constexpr std::array<int, 7> kResolutions{32, 24, 16, 12, 8, 6, 4};

    using KyvMultiSegmentEnvelope::KyvMultiSegmentEnvelope;

    // The table entry of a resolution index; indexes outside it are clamped.
    static int ResolutionOf(int inIndex);
    // The grid level (0 quarter line ... 4 finest) of step inStep at resolution inR.
    static int GridLevel(int inStep, int inR);
    // Which grid levels are drawn and snapped to at a width.
    static std::array<bool, 5> VisibleLevels(int inR, int inS, int inWidth);

    void InitFromXml(const JuceVorlakeLib::DeclarativeUI::ParametersAttributes& inParams, const XmlNode& inNode,
                     JuceVorlakeLib::DeclarativeUI::SShared& ioShared) override;
    void RebuildPoints(bool inSendLastPoint) override;
    void LayoutChildren() override;
    int XToPixel(int inIndex) override;
    float PixelToX(int inPixel, int inOrigin) override;
    float GetXFromParam(int inParamId) override;
    float GetPointX(int inIndex) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void SendNbPoints() override;
    void RemovePoint(int inIndex, bool inSend) override;
    void EmitPointMoved(int inIndex) override;
    void SetSustainPoint(int inIndex, bool inNotify) override;
    void LoopEndChanged() override;
    void UpdateViewFromModel(int inParamId) override;

    // The step a pixel falls on: whole within 0.2 of a step, a fraction in
    // between, at most 128.
    double SnappedStep(int inPixel) const;
    // The pixel of the nearest visible grid line (the lower one on a tie).
    int SnapToVisibleGrid(int inPixel) const;
    // The last point that lies inside the grid length (-1: none).
    int LastPointInGrid() const;

    int GetResolution() const { return mR; }
    int GetStepsPerUnit() const { return mS; }
    int GetGridLength() const { return mG; }
    const std::array<bool, 5>& GetVisibleLevels() const { return mVisible; }

private:
    void ReadGrid();
    void RecomputeVisibility();
    void GridUpdate(int inChangedParam);
    int Capacity() const { return mMaxPoints; }

    int mGridLengthParam = -1;
    int mGridResolutionParam = -1;
    int mLastPointInGridParam = -1;
    int mG = INT_MAX;
    int mS = 4;
    int mR = 4;
    std::array<bool, 5> mVisible{true, false, false, false, false};
};

} // namespace Vorlake::KYV
