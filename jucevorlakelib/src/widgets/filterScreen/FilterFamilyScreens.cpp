/*
 * Computes the response curves of six filter families. OnScreenParamChanged, or a slot, turns a
 * parameter into a stored member and flags the change; ComputeResponse later turns the stored
 * members, with the cutoff, resonance or Q where the family uses them, into one value per
 * frequency. A slot is registered only when role 4, the first role a family adds, is unbound, so
 * order or mode has a single source. The loops are bounded by inFrequencies, so outValues must be
 * at least as long. RegisterFilterFamilyScreens must run before the builder can create these
 * widgets by name.
 */
#include "widgets/filterScreen/FilterFamilyScreens.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The record is read before construction because the constructor takes its roles from it; the
// screen attributes are read afterwards because they are set on the finished object.
template <typename Screen>
std::unique_ptr<SmartComponent> CreateScreen(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto screen = std::make_unique<Screen>(inName, &ioBuilder, record);
    screen->ReadFilterScreenAttributes(inNode, shared);
    return screen;
}

// The mode slot exists only while the mode role (index 4) is unbound.
bool ModeRoleUnbound(const FamilyFilterScreen& inScreen)
{
    return !inScreen.HasRole(4);
}

// Gives -1 for an unknown name. Callers test for it and keep their current mode, so -1 must not
// become the number of a real mode.
int ModeByName(const std::map<std::string, int>& inNames, const std::string& inName)
{
    const auto found = inNames.find(inName);
    return found == inNames.end() ? -1 : found->second;
}
} // namespace

// Converts a role's normalized value to its plain value. The scaling is done on a local copy, so
// the controller's own mapping is left as it is; without a mapping the normalized value is
// returned unchanged. Callers first match the role with IsRole, so it is bound here.
float FamilyFilterScreen::Plain(int inRole)
{
    IBoundParameterController& controller = GetParameterController(Role(inRole));
    const MappingTools::ParamMapping* mapping = controller.GetMapping();
    const float normalized = controller.GetNormalizedValue();
    if (mapping == nullptr)
        return normalized;
    MappingTools::ParamMapping copy;
    AssignScaledToRange(copy, *mapping);
    return copy.ToValue(normalized);
}

// -- Formant -------------------------------------------------------------------------------------------

FormantFilterScreen::FormantFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                         const ParametersAttributes& inRecord)
    : FamilyFilterScreen(inName, inGenerator, {"FreqShift", "FreqShift_Cont", "Q", "Q_Cont", "Vowel"}, inRecord)
{
}

// The vowel becomes a position 0..4 along the five table rows of ComputeResponse: a normalized
// 0.375 gives 1.5, halfway between rows 1 and 2.
void FormantFilterScreen::OnScreenParamChanged(int inParamId, bool& ioChanged)
{
    if (IsRole(kFreqShift, inParamId))
        ioChanged |= Store(mFreqShift, Plain(kFreqShift));
    else if (IsRole(kQ, inParamId))
        ioChanged |= Store(mQ, Plain(kQ));
    else if (IsRole(kVowel, inParamId))
        ioChanged |= Store(mVowel, 4.0f * Normalized(kVowel));
}

// Adds up four resonant bands whose frequency, gain and bandwidth are interpolated between two
// neighbouring vowel rows. Only magnitudes are summed, so phase between the bands plays no part.
void FormantFilterScreen::ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues)
{
    static constexpr float kFrequencies[5][4] = {{650, 1080, 2650, 2900},
                                                 {400, 1620, 2400, 2800},
                                                 {290, 1870, 2800, 3250},
                                                 {400, 800, 2600, 2800},
                                                 {202, 1400, 2200, 3800}};
    static constexpr float kGains[5][4] = {
        {0, -6, -7, -8}, {0, -12, -9, -12}, {0, -15, -18, -20}, {0, -10, -12, -12}, {0, -12, -19, -20}};
    static constexpr float kBandwidths[5][4] = {
        {80, 90, 120, 130}, {40, 80, 100, 120}, {40, 90, 100, 120}, {40, 80, 100, 120}, {40, 60, 100, 120}};
    const float v = std::clamp(mVowel, 0.0f, 4.0f);
    const auto i = static_cast<int>(std::floor(v));
    // The wrap keeps the index valid at the upper end: v = 4 gives i = 4 and j = 0, and as t is
    // then 0, row 0 has no influence.
    const int j = (i + 1) % 5;
    const float t = v - static_cast<float>(i);
    std::array<float, 4> centre{}, gain{}, q{};
    for (int k = 0; k < 4; ++k)
    {
        // At v = 1.5 the first band's frequency is 400 + 0.5 * (290 - 400) = 345.
        const auto lerp = [&](const float(&inTable)[5][4]) {
            return inTable[i][k] + t * (inTable[j][k] - inTable[i][k]);
        };
        const float f = lerp(kFrequencies);
        centre[static_cast<std::size_t>(k)] = mFreqShift * f;
        // Gains are interpolated in dB and converted to amplitude afterwards: -6 dB gives about
        // 0.5.
        gain[static_cast<std::size_t>(k)] = std::pow(10.0f, 0.05f * lerp(kGains));
        // Uses the unshifted f, so the shift moves a band without changing its Q. Row 1, band 0
        // gives 400 / 40 = 10 times mQ.
        q[static_cast<std::size_t>(k)] = mQ * f / lerp(kBandwidths);
    }
    for (std::size_t n = 0; n < inFrequencies.size(); ++n)
    {
        float sum = 0.0f;
        for (std::size_t k = 0; k < 4; ++k)
        {
            const float x = inFrequencies[n] / centre[k];
            const float a = x / q[k];
            // Each term reaches exactly gain[k] at its centre, where x = 1 and the bracket
            // vanishes.
            sum += gain[k] * a / std::sqrt(a * a + (1.0f - x * x) * (1.0f - x * x));
        }
        outValues[n] = 20.0f * std::log10(sum) + 15.0f;
    }
}

// -- Phaser --------------------------------------------------------------------------------------------

PhaserFilterScreen::PhaserFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                       const ParametersAttributes& inRecord)
    : FamilyFilterScreen(inName, inGenerator, {"Order"}, inRecord)
{
    // The slot takes the order itself, whereas the parameter holds an index: SetOrder(4) has the
    // effect of index 1.
    if (ModeRoleUnbound(*this))
        RegisterSlot<void(int)>("SetOrder", [this](int inOrder) {
            if (Store(mOrder, inOrder))
                MarkChanged();
        });
}

void PhaserFilterScreen::OnScreenParamChanged(int inParamId, bool& ioChanged)
{
    // Index 0, 1, 2 gives order 2, 4, 6. An even order makes the cosine 1 at both ends of the
    // spectrum, so both ends pass.
    if (IsRole(4, inParamId))
        ioChanged |= Store(mOrder, 2 * Index(4) + 2);
}

// Theta falls from pi at frequency 0 through pi/2 at the cutoff towards 0, and a notch appears
// wherever order * theta is an odd multiple of pi. That makes order / 2 notches: order 2 has one
// at the cutoff, order 4 has two around it. Subtracting 2.9896998 brings the maximum, 10 *
// log10(2), down to about 0.02 dB.
void PhaserFilterScreen::ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues)
{
    const float fc = mCutoff;
    for (std::size_t i = 0; i < inFrequencies.size(); ++i)
    {
        const float f = inFrequencies[i];
        const float theta = std::atan2(2.0f * fc * f, f * f - fc * fc);
        outValues[i] = 10.0f * std::log10(std::cos(static_cast<float>(mOrder) * theta) + 1.0f) - 2.9896998f;
    }
}

// -- Morphing state-variable ---------------------------------------------------------------------------

DorritFilterScreen::DorritFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                       const ParametersAttributes& inRecord)
    : FamilyFilterScreen(inName, inGenerator, {"Mode"}, inRecord)
{
    if (ModeRoleUnbound(*this))
        RegisterSlot<void(const std::string&)>("SetMode", [this](const std::string& inName) {
            // Each name maps to the band-pass flag and morph position that ComputeResponse reads.
            // An unknown name leaves both as they were, though the screen is still marked changed.
            static const std::map<std::string, std::pair<bool, float>> kModes{
                {"lp", {false, 0.0f}}, {"hp", {false, 1.0f}}, {"notch", {false, 0.5f}}, {"bp", {true, 0.0f}}};
            const auto found = kModes.find(inName);
            if (found != kModes.end())
            {
                mBandPass = found->second.first;
                mMorph = found->second.second;
            }
            MarkChanged();
        });
}

void DorritFilterScreen::OnScreenParamChanged(int inParamId, bool& ioChanged)
{
    if (!IsRole(4, inParamId))
        return;
    const float v = Normalized(4);
    // The lowest 17.5 % of the range selects band-pass; the rest is stretched to a morph of 0..1.
    // For example 0.5875 gives 0.4125 * 1.2121212 = 0.5, the notch, and 1.0 gives 1, the
    // high-pass.
    const bool morphing = v >= 0.175f;
    ioChanged |= Store(mBandPass, !morphing);
    ioChanged |= Store(mMorph, morphing ? (v - 0.175f) * 1.2121212f : 0.0f);
}

void DorritFilterScreen::ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues)
{
    // Resonance 0 gives 2.0 (-6 dB at the cutoff for the low-pass), resonance 1 gives about 0.036
    // (+28.8 dB). The constant term keeps the denominator above zero at the cutoff.
    const float inverseQ = (1.0f - mResonance) * 1.9636412f + 0.036358833f;
    for (std::size_t i = 0; i < inFrequencies.size(); ++i)
    {
        const float x = inFrequencies[i] / mCutoff;
        const float y = x * x;
        // Morph 0 leaves -1 (low-pass), morph 1 leaves y (high-pass), and 0.5 gives 0.5 * (y - 1),
        // which is zero at the cutoff (notch). The sign disappears when n is squared.
        const float n = mBandPass ? x : mMorph * y + mMorph - 1.0f;
        outValues[i] = 10.0f * std::log10(n * n / ((1.0f - y) * (1.0f - y) + y * inverseQ * inverseQ));
    }
}

// -- Surgical ------------------------------------------------------------------------------------------

namespace
{
// These numbers share mMode with the parameter's index, which is stored unconverted, so both must
// keep the same order. The comparisons with 0..3 in this class rely on it too.
const std::map<std::string, int>& SurgeonModes()
{
    static const std::map<std::string, int> kModes{{"eLP", 0}, {"eHP", 1}, {"eNotch", 2}, {"eBP", 3}};
    return kModes;
}
} // namespace

SurgeonFilterScreen::SurgeonFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                         const ParametersAttributes& inRecord)
    : FamilyFilterScreen(inName, inGenerator, {"Mode", "Width", "Width_Cont"}, inRecord)
{
    if (ModeRoleUnbound(*this))
        RegisterSlot<void(const std::string&)>("SetMode", [this](const std::string& inName) {
            const int mode = ModeByName(SurgeonModes(), inName);
            if (mode == -1 || mode == mMode)
                return;
            // Set before the width is refreshed, because the new mode decides which width mapping
            // applies.
            mMode = mode;
            if (HasRole(kWidth))
                UpdateViewFromModel(Role(kWidth)); // the width in the new mode's range
            MarkChanged();
        });
}

// Width shapes the curve only in notch (2) and band-pass (3), so in the other modes there is no
// vertical drag parameter.
int SurgeonFilterScreen::GetVerticalDragParamId()
{
    return (mMode == 2 || mMode == 3) && HasRole(kWidthCont) ? Role(kWidthCont) : -1;
}

void SurgeonFilterScreen::OnScreenParamChanged(int inParamId, bool& ioChanged)
{
    const bool mode = IsRole(kMode, inParamId);
    if (mode)
        ioChanged |= Store(mMode, Index(kMode));
    // A mode change also re-reads the width, since the same normalized value means a different
    // width in the notch and band mappings. The mode must be stored first, as it picks the
    // mapping. In modes 0 and 1 the width is kept up to date but does not flag a change, because
    // the curve ignores it.
    if ((mode || IsRole(kWidth, inParamId)) && HasRole(kWidth))
    {
        const float w = (mMode == 2 ? mNotchWidth : mBandWidth).ToValue(Normalized(kWidth));
        if (w != mWidth && (mMode == 2 || mMode == 3))
            ioChanged = true;
        mWidth = w;
    }
}

void SurgeonFilterScreen::ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues)
{
    if (mMode < 0 || mMode > 3)
    {
        std::fill(outValues.begin(), outValues.begin() + static_cast<long>(inFrequencies.size()), 0.0f);
        return;
    }
    // A width of 50 gives ratio 2, so the edges lie an octave either side: 500 and 2000 for a
    // cutoff of 1000.
    const float ratio = std::pow(2.0f, 0.02f * mWidth);
    const float lower = mCutoff / ratio;
    const float upper = mCutoff * ratio;
    // c is the low-pass corner and b the high-pass corner. The notch puts the low-pass at the
    // lower edge and the high-pass at the upper, leaving a gap; band-pass swaps them so that they
    // overlap.
    const float c = mMode == 2 ? lower : mMode == 3 ? upper : mCutoff;
    const float b = mMode == 2 ? upper : mMode == 3 ? lower : mCutoff;
    const float c4 = c * c * c * c;
    const float b4 = b * b * b * b;
    for (std::size_t i = 0; i < inFrequencies.size(); ++i)
    {
        const float f = inFrequencies[i];
        const float f4 = f * f * f * f;
        const float low = c4 / (f4 + c4);
        const float high = f4 / (f4 + b4);
        // The notch takes the stronger side, the band-pass needs both. With edges 500 and 2000, at
        // 1000 the notch gives 1/17 (-123 dB) and the band-pass (16/17)^2 (-5.3 dB).
        const float g = mMode == 0 ? low : mMode == 1 ? high : mMode == 2 ? std::max(high, low) : high * low;
        outValues[i] = 100.0f * std::log10(g);
    }
}

// -- Two-type resonant ---------------------------------------------------------------------------------

QuenbyFilterScreen::QuenbyFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                       const ParametersAttributes& inRecord)
    : FamilyFilterScreen(inName, inGenerator, {"Type"}, inRecord)
{
}

void QuenbyFilterScreen::OnScreenParamChanged(int inParamId, bool& ioChanged)
{
    if (IsRole(4, inParamId))
        ioChanged |= Store(mType, Index(4));
}

void QuenbyFilterScreen::ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues)
{
    // The cap at 2 keeps the damping d from going negative; a larger q means a higher peak at the
    // cutoff.
    const float q = std::min(MappedQ(mQMapping) * (mType == 0 ? 0.75f : 0.5f), 2.0f);
    const float d = 2.0f - q;
    // The floor keeps e, and with it the denominator at low frequencies, above zero.
    const float big = std::max(mCutoff, 20.001f);
    const float e = big * big;
    for (std::size_t i = 0; i < inFrequencies.size(); ++i)
    {
        const float w = inFrequencies[i];
        const float w2 = w * w;
        const float den = (e - w2) * (e - w2) + (d * w * big) * (d * w * big);
        float m = 0.0f;
        // High-pass shape: m / den approaches 1 far above the cutoff and w / big far below it. At
        // the cutoff it is sqrt(2) / d.
        if (mType == 0)
        {
            const float a = (1.0f - q) * w2;
            const float re = (a + e) * big * w;
            const float im = a * e + w2 * w2;
            m = std::sqrt(re * re + im * im);
        }
        else if (mType == 1)
        {
            // Low-pass shape: m equals e * sqrt(den), so m / den reduces to e / sqrt(den). That is
            // 1 at frequency 0 and 1 / d at the cutoff, so d = 0.5 gives +3 dB.
            const float re = w * d * big * big * big;
            const float im = (w2 - e) * e;
            m = std::sqrt(re * re + im * im);
        }
        outValues[i] = 10.0f * std::log10(m / den);
    }
}

// -- Filter bank ---------------------------------------------------------------------------------------

namespace
{
const std::map<std::string, int>& ClusterModes()
{
    static const std::map<std::string, int> kModes{{"ePeak9", 0},  {"ePeak18", 1}, {"eBP12", 2},   {"eBP24", 3},
                                                   {"eLPHP12", 4}, {"eLPHP24", 5}, {"eNotch24", 6}};
    return kModes;
}

// Row n - 1 holds the positions of n filters, symmetric about 0; the zeros after them are padding
// and are not read while the index stays below mCount.
constexpr float kSpreadPositions[5][5] = {{0.0f, 0, 0, 0, 0},
                                          {-1.0f, 1.0f, 0, 0, 0},
                                          {-1.0f, 0.0f, 1.0f, 0, 0},
                                          {-1.0f, -0.3333f, 0.3333f, 1.0f, 0},
                                          {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}};
constexpr float kPeakUnit = 0.057564627f;

// Keeps spread-out centres within 20..20000, which also keeps them nonzero for the divisions in
// ComputeResponse.
float ClampAudible(float inFrequency)
{
    return std::clamp(inFrequency, 20.0f, 20000.0f);
}
} // namespace

ClusterFilterScreen::ClusterFilterScreen(const std::string& inName, IViewControllerGenerator* inGenerator,
                                         const ParametersAttributes& inRecord)
    : FamilyFilterScreen(inName, inGenerator, {"Mode", "Spread", "NbFilters"}, inRecord)
{
    if (ModeRoleUnbound(*this))
        RegisterSlot<void(const std::string&)>("SetMode", [this](const std::string& inName) {
            const int mode = ModeByName(ClusterModes(), inName);
            if (mode == -1 || mode == mMode)
                return;
            mMode = mode;
            MarkChanged();
        });
}

void ClusterFilterScreen::OnScreenParamChanged(int inParamId, bool& ioChanged)
{
    if (IsRole(kMode, inParamId))
        ioChanged |= Store(mMode, Index(kMode));
    else if (IsRole(kSpread, inParamId))
        ioChanged |= Store(mSpread, Normalized(kSpread));
    else if (IsRole(kCount, inParamId))
        // The spread table has rows for one to five filters.
        ioChanged |= Store(mCount, std::clamp(Index(kCount) + 1, 1, 5));
}

// Needs mCount in 1..5 and inIndex below mCount. Three filters at full spread and cutoff 1000 land
// at about 333, 1000 and 3000; a single filter sits on the cutoff whatever the spread.
float ClusterFilterScreen::Centre(int inIndex) const
{
    const float position = kSpreadPositions[mCount - 1][inIndex];
    return ClampAudible(std::pow(static_cast<float>(mCount), position * mSpread) * mCutoff);
}

// Modes 0 to 3 draw the highest of the filters at each frequency and mode 6 adds their dB values.
// The remaining modes use one low-pass and one high-pass instead of the bank. Each branch sets its
// vertical range once, on the first frequency, so an empty list leaves the range alone.
void ClusterFilterScreen::ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues)
{
    std::array<float, 5> centres{};
    for (int i = 0; i < mCount; ++i)
        centres[static_cast<std::size_t>(i)] = Centre(i);
    // Folds one value per filter into a result, handing inEach the squared frequency ratio. The
    // start must be neutral for inCombine: minus infinity for the maximum, as 0 would hide
    // negative values, and 0 for the sum.
    const auto overFilters = [&](float inFrequency, float inStart, auto inCombine, auto inEach) {
        float value = inStart;
        for (std::size_t i = 0; i < static_cast<std::size_t>(mCount); ++i)
        {
            const float r = inFrequency / centres[i];
            value = inCombine(value, inEach(r * r));
        }
        return value;
    };
    const auto larger = [](float a, float b) { return std::max(a, b); };
    const float lowest = -std::numeric_limits<float>::infinity();
    for (std::size_t n = 0; n < inFrequencies.size(); ++n)
    {
        const float f = inFrequencies[n];
        float value = 0.0f;
        if (mMode == 2 || mMode == 3)
        {
            if (n == 0)
                SetDbRange(-20.0f, 20.0f);
            const float q = MappedQ(mBandQ);
            const float k = mMode == 2 ? 10.0f : 20.0f;
            value = overFilters(f, lowest, larger, [&](float y) {
                // At a centre (y = 1) the fraction equals q, so q = 4 peaks at 6 dB in mode 2 and
                // 12 dB in mode 3.
                return k * std::log10(y / (q * ((1.0f - y) * (1.0f - y) + y / (q * q))));
            });
        }
        else if (mMode == 0 || mMode == 1)
        {
            if (n == 0)
                SetDbRange(-1.0f, 5.0f);
            const float q = MappedQ(mPeakQ);
            // For mode 0 a is about 1.679, so the gain at a centre, a * a, is 2.82 or 9 dB; mode 1
            // reaches 7.94 or 18 dB.
            const float a = std::exp((mMode == 0 ? 9.0f : 18.0f) * kPeakUnit);
            const float h = mMode == 0 ? 1.05f : 0.6f;
            value = overFilters(f, lowest, larger, [&](float y) {
                const float p = y / (q * q);
                const float g = (1.0f - y) * (1.0f - y);
                // This is a linear gain less 1, not dB, so it is 0 far from a centre. The peaks
                // are about 1.91 in mode 0 and 4.17 in mode 1, both inside the -1..5 range.
                return (std::sqrt((p * a * a + g) / (p / (a * a) + g)) - 1.0f) * h;
            });
        }
        else if (mMode == 6)
        {
            if (n == 0)
                SetDbRange(-60.0f, 10.0f);
            const float q = MappedQ(mNotchQ);
            // Summing dB multiplies the gains, as for filters in series, so each centre keeps its
            // own notch.
            value = overFilters(f, 0.0f, std::plus<float>(), [&](float y) {
                return 20.0f * std::log10((y - 1.0f) * (y - 1.0f) / (y / (q * q) + (1.0f - y) * (1.0f - y)));
            });
        }
        else
        {
            if (n == 0)
                SetDbRange(-40.0f, 30.0f);
            const float q = MappedQ(mPassQ);
            const float k = mMode == 5 ? 20.0f : 10.0f;
            // The spread sets how far the two corners part, and the filter count is not used. At
            // cutoff 1000, spread 0 puts them near 978 and 1023, spread 1 near 76 and 13130.
            const float p = mSpread * 0.793f * 2.0f + 0.014f;
            const float lower = ClampAudible(std::pow(5.0f, -p) * mCutoff);
            const float upper = ClampAudible(std::pow(5.0f, p) * mCutoff);
            const float yl = (f / lower) * (f / lower);
            const float yu = (f / upper) * (f / upper);
            value = std::max(k * std::log10(1.0f / ((1.0f - yl) * (1.0f - yl) + yl / (q * q))),
                             k * std::log10(yu * yu / (yu / (q * q) + (1.0f - yu) * (1.0f - yu))));
        }
        outValues[n] = value;
    }
}

void RegisterFilterFamilyScreens()
{
    // The returned lambda holds inCreate by value, since it is called long after this function has
    // returned.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("filterscreen_formant", creator(&CreateScreen<FormantFilterScreen>));
    UIBuilder::RegisterWidgetCreator("filterscreen_phaser", creator(&CreateScreen<PhaserFilterScreen>));
    UIBuilder::RegisterWidgetCreator("filterscreen_dorrit", creator(&CreateScreen<DorritFilterScreen>));
    UIBuilder::RegisterWidgetCreator("filterscreen_surgeon", creator(&CreateScreen<SurgeonFilterScreen>));
    UIBuilder::RegisterWidgetCreator("filterscreen_quenby", creator(&CreateScreen<QuenbyFilterScreen>));
    UIBuilder::RegisterWidgetCreator(
        "filterscreen_cluster", creator([](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName) {
            auto screen = CreateScreen<ClusterFilterScreen>(ioBuilder, inNode, inName);
            // The screen sets its own vertical ranges.
            static_cast<ClusterFilterScreen&>(*screen).SetAdaptiveYAxis(false);
            return screen;
        }));
}

} // namespace Vorlake::JuceVorlakeLib
