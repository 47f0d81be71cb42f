// The response screens of the engine's other filters: a four-formant vowel
// filter, the notches of a phaser, a morphing state-variable filter, a very
// steep surgical filter, a two-type resonant filter and a bank of up to five
// filters spread around the cutoff. Each gives its own roles (after the four
// base roles) and response formula; the rest is the base screen's.
#pragma once

#include "widgets/filterScreen/IFilterScreen.h"

#include <map>
#include <memory>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// Shared by the screens below: plain values through the parameter's own
// mapping, and the mode slot that exists only while the mode role is unbound.
class FamilyFilterScreen : public IFilterScreen
{
public:
    using IFilterScreen::IFilterScreen;
    // Checks the list length before asking for the id, so a role past the end of the list gives
    // false just as an unbound one (-1) does.
    bool HasRole(int inRole) const
    {
        return GetEntries().size() > static_cast<std::size_t>(inRole) && Role(inRole) != -1;
    }
    // Going through HasRole keeps an inParamId of -1 from matching an unbound role.
    bool IsRole(int inRole, int inParamId) const { return HasRole(inRole) && Role(inRole) == inParamId; }
    float Normalized(int inRole) { return GetParameterController(Role(inRole)).GetNormalizedValue(); }
    float Plain(int inRole);
    int Index(int inRole) { return GetParameterController(Role(inRole)).GetDiscreteIndex(); }
    // Stores a value; true when it changed.
    template <typename T>
    static bool Store(T& ioField, T inValue)
    {
        if (ioField == inValue)
            return false;
        ioField = inValue;
        return true;
    }
    void MarkChanged()
    {
        // A repaint alone would redraw the old geometry: RenderOpenGLContent recomputes the
        // response only when it finds this flag set or the curve strip empty.
        mCurveDirty = true;
        TriggerOpenGLRepaint();
    }
    // ReadFilterScreenAttributes assigns the same flag, so a value set before it runs is lost.
    void SetAdaptiveYAxis(bool inAdaptive) { mAdaptiveYAxis = inAdaptive; }
    // The resonance's position re-mapped onto a screen's own Q range.
    float MappedQ(const MappingTools::ParamMapping& inQ) const
    {
        // Goes from the plain value to its 0..1 position and out again on the other range, so a
        // resonance at the bottom of its own range gives the bottom of inQ.
        return inQ.ToValue(mResonanceMapping.ToNormalized(mResonance));
    }
};

class FormantFilterScreen : public FamilyFilterScreen
{
public:
    enum : int
    {
        // Starts at 4 because the base constructor puts its four role names first. The values are
        // positions in that list, so they must follow the order of the names passed to it.
        kFreqShift = 4,
        kFreqShiftCont,
        kQ,
        kQCont,
        kVowel
    };
    FormantFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                        const DeclarativeUI::ParametersAttributes& inRecord);
    // RebuildCurve passes outValues already sized to the grid and filled with zeros: entry i
    // belongs to frequency i, and an entry left unwritten is drawn as 0.
    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) override;
    // The base passes mCurveDirty itself as ioChanged, so set it to true on a change and leave it
    // alone otherwise: writing false would cancel a rebuild already pending.
    void OnScreenParamChanged(int inParamId, bool& ioChanged) override;
    // Both drag axes are redirected here. An unbound role gives -1, and ScreenDrag::Edit then
    // writes nothing rather than falling back to the cutoff.
    int GetHorizontalDragParamId() override { return HasRole(kFreqShiftCont) ? Role(kFreqShiftCont) : -1; }
    int GetVerticalDragParamId() override { return HasRole(kQCont) ? Role(kQCont) : -1; }
    float GetVowel() const { return mVowel; }

private:
    float mFreqShift = 0.0f;
    float mQ = 0.0f;
    float mVowel = 0.0f;
};

class PhaserFilterScreen : public FamilyFilterScreen
{
public:
    PhaserFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const DeclarativeUI::ParametersAttributes& inRecord);
    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) override;
    void OnScreenParamChanged(int inParamId, bool& ioChanged) override;
    // Index 4 is the first role after the four base ones. Vertical drags edit it in place of the
    // resonance, while horizontal drags still edit the cutoff.
    int GetVerticalDragParamId() override { return HasRole(4) ? Role(4) : -1; }
    int GetOrder() const { return mOrder; }

private:
    int mOrder = 0;
};

// Overrides neither drag getter, so drags edit the base's continuous cutoff and resonance roles.
class DorritFilterScreen : public FamilyFilterScreen
{
public:
    DorritFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const DeclarativeUI::ParametersAttributes& inRecord);
    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) override;
    void OnScreenParamChanged(int inParamId, bool& ioChanged) override;
    bool IsBandPass() const { return mBandPass; }
    float GetMorph() const { return mMorph; }

private:
    bool mBandPass = false;
    float mMorph = 0.0f;
};

class SurgeonFilterScreen : public FamilyFilterScreen
{
public:
    enum : int
    {
        kMode = 4,
        kWidth,
        kWidthCont
    };
    SurgeonFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                        const DeclarativeUI::ParametersAttributes& inRecord);
    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) override;
    void OnScreenParamChanged(int inParamId, bool& ioChanged) override;
    // Only the vertical axis is redirected; horizontal drags keep the base's continuous cutoff.
    int GetVerticalDragParamId() override;
    int GetMode() const { return mMode; }
    float GetWidth() const { return mWidth; }

private:
    int mMode = 0;
    float mWidth = 0.5f;
    // Linear, so a position of 0.5 gives 27.5 here and 135 on mBandWidth.
    MappingTools::ParamMapping mNotchWidth{5.0f, 50.0f, MappingTools::kMappingLinear, 0.0f};
    MappingTools::ParamMapping mBandWidth{70.0f, 200.0f, MappingTools::kMappingLinear, 0.0f};
};

class QuenbyFilterScreen : public FamilyFilterScreen
{
public:
    QuenbyFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const DeclarativeUI::ParametersAttributes& inRecord);
    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) override;
    void OnScreenParamChanged(int inParamId, bool& ioChanged) override;
    int GetType() const { return mType; }

private:
    int mType = 1;
    MappingTools::ParamMapping mQMapping{0.1f, 15.0f, MappingTools::kMappingExp, 5.0f};
};

class ClusterFilterScreen : public FamilyFilterScreen
{
public:
    enum : int
    {
        kMode = 4,
        kSpread,
        kCount
    };
    ClusterFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                        const DeclarativeUI::ParametersAttributes& inRecord);
    void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) override;
    void OnScreenParamChanged(int inParamId, bool& ioChanged) override;
    int GetMode() const { return mMode; }
    // The centre of filter inIndex of the current count.
    float Centre(int inIndex) const;

private:
    int mMode = 6;
    float mSpread = 0.0f;
    int mCount = 1;
    // The four Q ranges differ at their ends: the pass range stops at 5 where the others reach 8,
    // and the notch range starts at 1 rather than 1.5.
    MappingTools::ParamMapping mBandQ{1.5f, 8.0f, MappingTools::kMappingExp, 5.0f};
    MappingTools::ParamMapping mPassQ{1.5f, 5.0f, MappingTools::kMappingExp, 5.0f};
    MappingTools::ParamMapping mPeakQ{1.5f, 8.0f, MappingTools::kMappingExp, 5.0f};
    MappingTools::ParamMapping mNotchQ{1.0f, 8.0f, MappingTools::kMappingExp, 5.0f};
};

void RegisterFilterFamilyScreens();
} // namespace Vorlake::JuceVorlakeLib
