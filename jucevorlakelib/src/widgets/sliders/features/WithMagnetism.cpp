// Magnetic values: the slider's travel is a piecewise map from a drag-position
// axis onto the value. Flat zones hold one value over a stretch of travel (the
// magnets), ramps map positions linearly onto a value range. The wheel jumps
// from zone to zone and each zone may carry its own tooltip template.
#include "widgets/sliders/features/SliderFeatures.h"

#include "DeclarativeUI/UIBuilderUtils.h"
#include "widgets/sliders/SliderReading.h"
#include "widgets/sliders/features/FeatureSupport.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/math/mapping/ArithmeticExpression.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using Zone = WithMagnetism::MagnetZone;

namespace
{
// Exact comparison is enough, because a magnet's zone gets the same float at both ends. Code that
// divides by the value span must rule out flat zones first.
bool IsFlat(const Zone& inZone)
{
    return inZone.mValueFrom == inZone.mValueTo;
}

// A placeholder's digits read as an integer: blanks and one sign skipped,
// the leading digits, 0 without any. Past 1000 the count stops growing (the
// text is the same: at most 100 decimals are printed), so that a long run of
// digits cannot overflow.
int ReadPrecision(std::string_view inText)
{
    std::size_t at = inText.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos)
        return 0;
    const bool negative = inText[at] == '-';
    if (inText[at] == '-' || inText[at] == '+')
        ++at;
    int value = 0;
    for (; at < inText.size() && inText[at] >= '0' && inText[at] <= '9'; ++at)
        value = std::min(1000, value * 10 + (inText[at] - '0'));
    return negative ? -value : value;
}

// Accepts a null node, so SetAttributes can ask about a style that may not exist.
bool HasChild(const XmlNode* inNode, const char* inName)
{
    return inNode != nullptr && inNode->first_node(inName) != nullptr;
}

// Running position and value while zones are read in document order.
struct ZoneCursor
{
    // Where the next zone starts on the position axis, and at which value, if it does not say so
    // itself. Both begin at 0.
    float mPosition = 0.0f;
    float mValue = 0.0f;
};

// Turns one zone element into positions and values, filling gaps from the cursor, and then moves
// the cursor to the zone's end. Zones therefore have to be read in document order.
Zone ReadZone(const XmlNode& inZone, const std::string& inName, SShared& ioShared, const PotardMapper& inMapper,
              ZoneCursor& ioCursor)
{
    // A zone's attributes are its own: a style named on the zone lends none.
    const SliderReading::Reader r = SliderReading::Reader::NodeOnly(inZone, ioShared);
    // An empty optional keeps a missing attribute apart from one written as 0, which the fallback
    // chains below depend on.
    const auto number = [&](const char* inAttribute) -> std::optional<float> {
        if (!r.Has(inAttribute))
            return std::nullopt;
        return r.Float(inAttribute, 0.0f);
    };
    const auto mapped = [&](const char* inAttribute) -> std::optional<float> {
        const std::optional<float> plain = number(inAttribute);
        if (!plain)
            return std::nullopt;
        return inMapper.ToNormalized(*plain);
    };
    // The first attribute found wins: val, mapped-val, val-to, mapped-val-to. With none of them
    // the zone is flat at the cursor's value. A val-from counts only beside val-to, and likewise
    // for the mapped pair.
    float a = ioCursor.mValue;
    float b = ioCursor.mValue;
    if (const auto val = number("val"))
        a = b = *val;
    else if (const auto mval = mapped("mapped-val"))
        a = b = *mval;
    else if (const auto to = number("val-to"))
    {
        b = *to;
        a = number("val-from").value_or(ioCursor.mValue);
    }
    else if (const auto mto = mapped("mapped-val-to"))
    {
        b = *mto;
        a = mapped("mapped-val-from").value_or(ioCursor.mValue);
    }
    // The length comes from size, else from to, else from the change in value. With the cursor at
    // position 0.3 and value 0.2, a lone val-to of 0.6 ends the zone at position 0.7. A falling
    // value needs an explicit length, since the derived one would be negative and be refused
    // below.
    float from = ioCursor.mPosition;
    float to = ioCursor.mPosition;
    if (const auto size = number("size"))
        to = from + *size;
    else if (const auto end = number("to"))
    {
        to = *end;
        from = number("from").value_or(ioCursor.mPosition);
    }
    else if (a != b)
        to = from + (b - a);
    else
        KYV_THROW("(", inName, ") WithMagnetism: zones with val or mapped-val must have a size or from/to attributes");
    const bool skip = r.Bool("skip-at-drag-start", false);
    // A zone without length covers a single position, so it can hold a single value.
    if (to == from && a != b)
        KYV_THROW("(", inName, ") WithMagnetism: punctual zone can't have a val-from and a val-to");
    if (to < from)
        KYV_THROW("(", inName, ") WithMagnetism: zone attribute 'to' must be greater than attribute 'from'.");
    if (skip && a != b)
        KYV_THROW("(", inName, ") WithMagnetism: ", "skip-at-drag-start", " is only for zones with a single 'val'.");
    Zone zone{from, to, a, b, skip, r.Text("tooltip", std::string())};
    // Advances only after the checks have passed, so that a following zone without from or
    // val-from continues where this one ends.
    ioCursor.mPosition = to;
    ioCursor.mValue = b;
    return zone;
}

// Pools the values of all magnet-values children of the node, each with the settings of its own
// element. Their order does not matter, as ZonesFromMagnets sorts them.
std::vector<Zone> ReadMagnetValues(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                   const PotardMapper& inMapper)
{
    std::vector<WithMagnetism::MagnetValue> magnets;
    for (const XmlNode* child = inNode.first_node("magnet-values"); child != nullptr;
         child = child->next_sibling("magnet-values"))
    {
        const SliderReading::Reader r(*child, ioShared);
        const bool norm = r.Has("norm-values");
        // Equal flags mean that both attributes are present or both are missing, and either case
        // is refused.
        if (norm == r.Has("mapped-values"))
            KYV_THROW("(", inName, ") magnet-values: needs either norm-values or mapped-values attribute.");
        const std::string list = r.Text(norm ? "norm-values" : "mapped-values", std::string());
        const float deadZone = r.Float("dead-zone-size", 0.1f);
        const std::string tooltip = r.Text("tooltip", std::string());
        const bool after = r.Bool("use-tooltip-after", false);
        std::size_t start = 0;
        // The last piece sets start to one past the list's size, which ends the loop. Because the
        // test is <=, an empty piece after a trailing comma is still evaluated.
        while (start <= list.size())
        {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            const double value = ArithmeticExpression::Evaluate(std::string_view(list).substr(start, comma - start),
                                                                ioShared.mDoubleConstants);
            const float v = norm ? static_cast<float>(value) : inMapper.ToNormalized(static_cast<float>(value));
            magnets.push_back({v, deadZone, tooltip, after});
            start = comma + 1;
        }
    }
    return WithMagnetism::ZonesFromMagnets(std::move(magnets));
}
} // namespace

// Builds alternating ramps and flat zones. Ramps keep one unit of travel per unit of value, and
// each dead zone adds its own length. One magnet at 0.5 with size 0.1 gives a ramp over positions
// 0 to 0.5, a flat zone from 0.5 to 0.6, and a ramp from 0.6 to 1.1 that covers values 0.5 to 1.
std::vector<Zone> WithMagnetism::ZonesFromMagnets(std::vector<MagnetValue> ioMagnets)
{
    // The loop below needs ascending values. The sort is stable, so of two equal magnets the one
    // given first is kept.
    std::stable_sort(ioMagnets.begin(), ioMagnets.end(),
                     [](const MagnetValue& inA, const MagnetValue& inB) { return inA.mNormValue < inB.mNormValue; });
    // No magnet follows the last one, so the final ramp has to borrow its tooltip.
    if (!ioMagnets.empty())
        ioMagnets.back().mUseTooltipAfter = true;
    std::vector<Zone> zones;
    float b = 0.0f;
    float c = 0.0f;
    bool u = false;
    std::string r;
    for (const MagnetValue& magnet : ioMagnets)
    {
        const float d = magnet.mNormValue;
        // Skips duplicates and magnets at 0 or 1: a repeated value or 0 would give a ramp without
        // height, and the final ramp already ends at 1.
        if (d == c || d == 1.0f)
            continue;
        const float e = b + (d - c);
        // A ramp shows the tooltip of the magnet it leads to, unless the previous one asked to
        // keep its own afterwards.
        zones.push_back({b, e, c, d, false, u ? r : magnet.mTooltip});
        zones.push_back({e, e + magnet.mDeadZoneSize, d, d, true, magnet.mTooltip});
        b = e + magnet.mDeadZoneSize;
        c = d;
        u = magnet.mUseTooltipAfter;
        if (u)
            r = magnet.mTooltip;
    }
    // Covers the rest up to 1. Without magnets this is the single zone, mapping 0 to 1 onto
    // itself. If the last magnet sat at 1 and was skipped, its tooltip is still found through
    // back().
    if (c < 1.0f)
        zones.push_back({b, b + (1.0f - c), c, 1.0f, false, u || ioMagnets.empty() ? r : ioMagnets.back().mTooltip});
    return zones;
}

// Magnets on the node win over the style, and zones on the node keep the style's magnets out.
// Otherwise zones are collected from both. The result is stored at the end, so a throw leaves the
// previous mZones in place.
void WithMagnetism::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                  const ParametersAttributes& /*inRecord*/)
{
    ISlider& slider = GetSlider();
    const PotardMapper& mapper = slider.GetMapperFor(slider.GetMainParamId());
    const XmlNode* style = ioShared.GetStyleNode(&inNode);
    const auto exclusive = [&] {
        KYV_THROW("(", inName, ") WithMagnetism: <zone> and <magnet-values> are exclusive.");
    };
    std::vector<Zone> zones;
    bool fromZones = true;
    if (HasChild(&inNode, "magnet-values"))
    {
        if (HasChild(&inNode, "zone"))
            exclusive();
        zones = ReadMagnetValues(inNode, inName, ioShared, mapper);
        fromZones = false;
    }
    else if (HasChild(style, "magnet-values") && !HasChild(&inNode, "zone"))
    {
        if (HasChild(style, "zone"))
            exclusive();
        zones = ReadMagnetValues(*style, inName, ioShared, mapper);
        fromZones = false;
    }
    if (fromZones)
    {
        // One cursor serves both owners, so zones from the style continue where the node's own
        // zones stop.
        ZoneCursor cursor;
        for (const XmlNode* owner : {&inNode, style})
            if (owner != nullptr)
                UIBuilderUtils::ExpandTemplateNodes(
                    owner, ioShared, "zone",
                    [&](const XmlNode& inZone) { zones.push_back(ReadZone(inZone, inName, ioShared, mapper, cursor)); },
                    0);
    }
    // Lookups take the first match, so at an equal start a zone without length must precede a
    // longer one or it would not be reached. The sort also puts the zone with the furthest start
    // last, and its end is used as the length of travel.
    std::stable_sort(zones.begin(), zones.end(), [](const Zone& inA, const Zone& inB) {
        return inA.mFrom != inB.mFrom ? inA.mFrom < inB.mFrom : inA.mTo < inB.mTo;
    });
    if (zones.empty())
        KYV_THROW("(", inName, ") WithMagnetism: need at least one <zone>.");
    const float normalize = SliderReading::Reader(inNode, ioShared).Float("normalize-drag", 0.0f);
    // Zones that end at 0 have no length to scale to: the scale would divide
    // by zero and put NaN into every zone, and then into the parameter.
    if (normalize != 0.0f && zones.back().mTo != 0.0f)
    {
        // Rescales positions and leaves values alone. With normalize-drag at 1 and a last end of
        // 1.1, a zone starting at 0.55 now starts at 0.5.
        const float scale = normalize / zones.back().mTo;
        for (Zone& zone : zones)
        {
            zone.mFrom *= scale;
            zone.mTo *= scale;
        }
    }
    mZones = std::move(zones);
    // The slider's own tooltip is switched on only if no zone brings a template.
    slider.mSliderTooltip =
        std::none_of(mZones.begin(), mZones.end(), [](const Zone& inZone) { return !inZone.mTooltip.empty(); });
}

// Finds the zone for a value, with the upper end left out so that a shared border belongs to the
// zone starting there: at 0.5, a ramp ending at 0.5 yields to the magnet. The result points into
// mZones and is null only when that is empty.
const Zone* WithMagnetism::FindZoneByValue(float inValue) const
{
    for (const Zone& zone : mZones)
        if (inValue == zone.mValueFrom || (zone.mValueFrom < inValue && inValue < zone.mValueTo))
            return &zone;
    // The value lies in a gap or beyond the zones, so the nearer side is chosen. Between a zone
    // ending at 0.3 and one starting at 0.7, a value of 0.4 goes to the lower and 0.6 to the
    // upper.
    const Zone* candidate = nullptr;
    for (const Zone& zone : mZones)
    {
        if (zone.mValueFrom < inValue)
            candidate = &zone;
        else if (candidate == nullptr ||
                 std::fabs(zone.mValueFrom - inValue) < std::fabs(inValue - candidate->mValueTo))
            return &zone;
    }
    return candidate;
}

SliderNewValue WithMagnetism::ComputeNewValue(float inValue, float inDelta, int inParamId)
{
    ISlider& slider = GetSlider();
    if (mZones.empty() || inParamId != slider.GetShownParamId())
        return {};
    const Zone* z = FindZoneByValue(inValue);
    float position = inValue;
    if (z != nullptr)
    {
        if (z->mTo == z->mFrom)
            position = z->mFrom;
        else if (!IsFlat(*z))
            position = z->mFrom + (inValue - z->mValueFrom) / (z->mValueTo - z->mValueFrom) * (z->mTo - z->mFrom);
        else if (z->mSkipAtDragStart && (mPressedWithoutMoving || mFirstMove))
            position = inDelta > 0.0f ? z->mTo : z->mFrom;
        else
            position = (z->mFrom + z->mTo) / 2.0f;
    }
    float p = position + inDelta;
    const float length = mZones.back().mTo;
    // A wrap over no length would take the remainder of a division by zero
    // (NaN, written into the parameter).
    if (slider.mValueWrap && length > 0.0f)
    {
        p = std::fmod(p, length);
        // fmod keeps the sign of its first argument, so a negative position needs one more length:
        // -0.1 with length 1.1 becomes 1.0.
        if (p < 0.0f)
            p += length;
    }
    float value = p;
    for (const Zone& zone : mZones)
        if (p == zone.mFrom || (zone.mFrom < p && p < zone.mTo))
        {
            // Tested before the interpolation because a zone without length would make it divide
            // by zero.
            if (zone.mTo == zone.mFrom || IsFlat(zone))
                value = zone.mValueFrom;
            else
                value =
                    zone.mValueFrom + (p - zone.mFrom) / (zone.mTo - zone.mFrom) * (zone.mValueTo - zone.mValueFrom);
            break;
        }
    return {value, z != nullptr && z->mSkipAtDragStart && mFirstMove};
}

// Only observes the gesture for ComputeNewValue and leaves the event to others by returning false.
bool WithMagnetism::OnMouseEvent(int inKind, const juce::MouseEvent& /*inEvent*/, int& ioParamId)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController() || ioParamId != slider.GetShownParamId())
    {
        mValueAtMouseDown = -1.0f;
        return false;
    }
    const float v = slider.GetViewValue(ioParamId);
    if (inKind == ISlider::kMouseDown)
    {
        mValueAtMouseDown = v;
        mPressedWithoutMoving = true;
        mFirstMove = false;
    }
    else if (inKind == ISlider::kMouseDrag)
    {
        // Drag events that have not yet changed the value still count as the press. Pressing at
        // 0.5, the first drag event that finds another value sets mFirstMove, and the next one
        // clears it.
        if (mPressedWithoutMoving && v == mValueAtMouseDown)
            mFirstMove = false;
        else
        {
            mFirstMove = mPressedWithoutMoving;
            mPressedWithoutMoving = false;
        }
    }
    return false;
}

// Returning true consumes the wheel step, and false leaves it to other handling. Inertial events
// are ignored, so one flick does not run through several magnets.
bool WithMagnetism::OnMouseWheel(const juce::MouseEvent& /*inEvent*/, const juce::MouseWheelDetails& inWheel,
                                 int& /*ioParamId*/)
{
    ISlider& slider = GetSlider();
    if (inWheel.isInertial || inWheel.deltaY == 0.0f || !slider.HasController())
        return false;
    const bool up = (inWheel.isReversed ? -inWheel.deltaY : inWheel.deltaY) > 0.0f;
    const float c = slider.GetViewValue(slider.GetMainParamId());
    const Zone* z = FindZoneByValue(c);
    if (z == nullptr || z->mTo == z->mFrom)
        return false;
    // Within a ramp the wheel is not taken over. A jump starts from a flat zone, or from a ramp's
    // end when the wheel points out of it.
    if (!IsFlat(*z) && !((c == z->mValueFrom && !up) || (c == z->mValueTo && up)))
        return false;
    // Looks for the closest zone by position, not by value, on the side the wheel points to. Zones
    // that touch the current one qualify.
    const Zone* neighbour = nullptr;
    for (const Zone& zone : mZones)
    {
        if (&zone == z)
            continue;
        if (up && zone.mFrom >= z->mTo && (neighbour == nullptr || zone.mFrom - z->mTo < neighbour->mFrom - z->mTo))
            neighbour = &zone;
        if (!up && zone.mTo <= z->mFrom && (neighbour == nullptr || z->mFrom - zone.mTo < z->mFrom - neighbour->mTo))
            neighbour = &zone;
    }
    // At the end of the travel the step is swallowed, so nothing else moves the value.
    if (neighbour == nullptr)
        return true;
    // Enters the neighbour at its near side. From a flat zone at 0.2 beside one at 0.6, wheeling
    // up snaps to 0.6. If the neighbour is a ramp starting at the current value, nothing would
    // change and the step is passed on.
    const float target = up ? neighbour->mValueFrom : neighbour->mValueTo;
    if ((up && target > c) || (!up && target < c))
    {
        slider.SnapMainValue(target);
        return true;
    }
    return false;
}

void WithMagnetism::GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return;
    const int main = slider.GetMainParamId();
    const float v = slider.GetViewValue(main);
    const Zone* z = FindZoneByValue(v);
    if (z == nullptr || z->mTooltip.empty())
    {
        // The qualified call runs the base version directly, without virtual dispatch.
        slider.ISlider::GetTooltipEntries(ioEntries);
        return;
    }
    const std::map<std::string, double> variables{
        {"nval", v},
        {"zval", IsFlat(*z) ? 1.0 : (v - z->mValueFrom) / (z->mValueTo - z->mValueFrom)},
        {"mval", slider.GetPlainValue(main)}};
    std::string text = z->mTooltip;
    try
    {
        std::size_t from = 0;
        while (true)
        {
            const std::size_t open = text.find('{', from);
            if (open == std::string::npos)
                break;
            const std::size_t close = text.find('}', open);
            if (close == std::string::npos)
                break;
            // Splits a placeholder at the colon: {mval:2} evaluates mval with precision 2, while
            // {mval} and {mval:} pass -1. The digits are copied before the expression is cut
            // short.
            std::string expression = text.substr(open + 1, close - open - 1);
            int precision = -1;
            if (const std::size_t colon = expression.find(':'); colon != std::string::npos)
            {
                const std::string digits = expression.substr(colon + 1);
                precision = digits.empty() ? -1 : ReadPrecision(digits);
                expression.resize(colon);
            }
            const double value = ArithmeticExpression::Evaluate(expression, variables);
            const std::string replacement = MappingTools::FormatParamValue(static_cast<float>(value), precision);
            text.replace(open, close - open + 1, replacement);
            // Continues after the inserted text, so the replacement is not searched for
            // placeholders itself.
            from = open + replacement.size();
        }
    }
    catch (const std::exception& inError)
    {
        // One failing expression drops the whole entry, so no half-filled template is shown.
        CLog::Write("gui", kLogError, "WithMagnetism: ", inError.what());
        return;
    }
    const IBoundParameterController& controller = slider.GetParameterController(main);
    ParamTooltipInfo line = FeatureSupport::TooltipLine(slider.GetShownParamId(), controller.GetTitle(), text);
    line.mColour = slider.mTooltipColour;
    ioEntries.push_back(std::move(line));
}

} // namespace Vorlake::JuceVorlakeLib
