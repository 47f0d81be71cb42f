/*
 * Draws and edits rows of on/off cells whose state lives in the bound parameters, and marks the
 * hovered row and column over them. A row reads its bits from the parameter whenever it paints or
 * is clicked, and a click writes the whole bit field back with one bit flipped. Layout must run
 * before painting or hit testing, because both use the cell size and column step it stores. Rows
 * register a parent that can listen as their listener, and through this the highlight receives
 * their mouse moves. The highlight computes its column centres from its first row with the same
 * spacing formula as the rows.
 */
#include "widgets/pads/Matrix.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- MatrixLine ----------------------------------------------------------------------------------

MatrixLine::MatrixLine(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId,
                       const Attributes& inAttributes)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), mParamId(inParamId),
      mMask(inAttributes.mMask), mColumnCount(inAttributes.mColumnCount), mMouseToParent(inAttributes.mMouseToParent)
{
    mBits = GetBits();
}

int MatrixLine::ColumnMask(long inMask, int inColumnCount)
{
    // Shifting by 24 or more (or by a negative count) is undefined: a row of
    // 24 columns or more keeps all 24 bits, one without columns none.
    if (inColumnCount <= 0)
        return 0;
    if (inColumnCount >= 24)
        return static_cast<int>(inMask & 0xFFFFFF);
    // Shifting left pushes the unwanted high bits past bit 23, the AND drops them and the shift
    // back restores the positions. With 4 columns the shift is 20, so 0xFF becomes 0xF00000 and
    // then 0xF.
    const int shift = 24 - inColumnCount;
    const unsigned long value = static_cast<unsigned long>(inMask);
    return static_cast<int>(((value << shift) & 0xFFFFFFul) >> shift);
}

// Collects the row's settings from its node, falling back on its style for all but the column
// count. Without a mask attribute the mask stays 0, and such a row draws no cell and toggles none.
MatrixLine::Attributes MatrixLine::ReadAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    Attributes a;
    const auto path = [&](const char* inName) {
        return ioShared.ExpandConstants(XMLUtils::GetStringAttribute(inName, &inNode, style, ""));
    };
    // The common prefix comes first so that the individual image attributes below can replace
    // either name. A prefix of "led" gives "ledOn.png" and "ledOff.png".
    if (XMLUtils::GetAttribute("img-path", &inNode, style) != nullptr)
    {
        const std::string base = path("img-path");
        a.mOnImage = base + "On.png";
        a.mOffImage = base + "Off.png";
    }
    if (XMLUtils::GetAttribute("img-on", &inNode, style) != nullptr)
        a.mOnImage = path("img-on");
    if (XMLUtils::GetAttribute("img-off", &inNode, style) != nullptr)
        a.mOffImage = path("img-off");
    // Must be read before the mask, which is cut to this number of columns. Text that is not a
    // number gives 0 columns and therefore an empty mask.
    if (const XmlAttribute* count = XMLUtils::GetAttribute("nb-column", &inNode, nullptr))
        a.mColumnCount = std::atoi(std::string(count->value(), count->value_size()).c_str());
    if (XMLUtils::GetAttribute("mask", &inNode, style) != nullptr)
    {
        const std::string text = XMLUtils::GetStringAttribute("mask", &inNode, style, "");
        // Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0. Text that does
        // not parse gives 0, so it is logged in the same way as an explicit 0.
        const long value = std::strtol(text.c_str(), nullptr, 0);
        if (value == 0)
            CLog::Write("description", kLogWarning, "unknown mask :", text);
        a.mMask = ColumnMask(value, a.mColumnCount);
    }
    a.mMouseToParent = XMLUtils::GetBoolAttribute("mouse-to-parent", &inNode, style, true);
    return a;
}

std::unique_ptr<SmartComponent> MatrixLine::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const Attributes a = ReadAttributes(inNode, shared);
    auto line = std::make_unique<MatrixLine>(inName, &ioBuilder, record.mParamId, a);
    // An image that was not named is skipped and its cells are simply not drawn; one that was
    // named but cannot be loaded stops the build of the row.
    for (const auto& [name, image] : {std::pair{"img-on", a.mOnImage}, std::pair{"img-off", a.mOffImage}})
        if (!image.empty() && !line->LoadNamedImage(name, image))
            KYV_THROW("Can't find image ", image, " for matrixline ", inName);
    FinishParameterWidget(inNode, inName, shared, record, *line, *line, false);
    return line;
}

int MatrixLine::GetBits()
{
    IBoundParameterController* controller = GetShownController();
    // With no controller to ask, every cell reads as off.
    if (controller == nullptr)
        return 0;
    const float value = controller->GetNormalizedValue();
    // A parameter with a value range holds the bit field as its plain value;
    // the round trip through the normalised value must not lose a bit.
    if (const MappingTools::ParamMapping* mapping = controller->GetMapping())
        return static_cast<int>(std::lround(mapping->ToValue(value)));
    // Without a mapping the controller's value is the bit field itself, mirroring the unscaled
    // value that WriteBits sends.
    return static_cast<int>(value);
}

void MatrixLine::WriteBits(int inBits)
{
    IBoundParameterController* controller = GetShownController();
    if (controller == nullptr)
        return;
    // The inverse of the conversion in GetBits; the two must change together or a click would
    // alter other cells. A float holds every integer up to 24 bits exactly, which covers the
    // widest mask ColumnMask returns.
    const MappingTools::ParamMapping* mapping = controller->GetMapping();
    const float value =
        mapping != nullptr ? mapping->ToNormalized(static_cast<float>(inBits)) : static_cast<float>(inBits);
    // Every binding, whether or not a notify slot has made it inactive.
    SetAllParamValues(value, true);
}

int MatrixLine::ColumnAt(int inX) const
{
    // One column only: no step between cells, every click lands on it.
    if (!(mColumnStep > 0.0f))
        return 0;
    // The added quarter of a cell makes a column begin that much before its drawn left edge. With
    // cells of 20 and a step of 20, x = 14 gives 19 / 20, column 0, and x = 15 gives 20 / 20,
    // column 1.
    return static_cast<int>(static_cast<float>(mCellSize / 4 + inX) / mColumnStep);
}

void MatrixLine::LayoutChildren()
{
    // Cells are square, as tall as the row. The step spreads the columns so that the last cell
    // ends at the right edge: a row 200 wide and 20 high with 10 columns has a step of 180 / 9 =
    // 20. One column would divide by zero, hence the step of 0.
    mCellSize = getHeight();
    mHalfCell = getHeight() / 2;
    mColumnStep =
        mColumnCount > 1 ? static_cast<float>(getWidth() - 2 * mHalfCell) / static_cast<float>(mColumnCount - 1) : 0.0f;
    UpdateViewFromModel(-1);
}

void MatrixLine::UpdateViewFromModel(int /*inParamId*/)
{
    // Nothing is cached for drawing; PaintContent fetches the bits again, so a repaint is enough
    // after a change to the parameter.
    repaint();
}

void MatrixLine::PaintContent(juce::Graphics& ioGraphics)
{
    // Only the cells: the row replaces the common content painting.
    const int bits = GetBits();
    // The limit of 31 keeps the shifts below the sign bit of a 32-bit int. Columns outside the
    // mask leave a gap, while the others keep their places.
    for (int i = 0; i < mColumnCount && i < 31; ++i)
        if ((mMask >> i) & 1)
            DrawCell(ioGraphics, static_cast<int>(static_cast<float>(i) * mColumnStep), ((bits >> i) & 1) != 0);
}

void MatrixLine::DrawCell(juce::Graphics& ioGraphics, int inX, bool inOn)
{
    const juce::Image image = FindNamedImage(inOn ? "img-on" : "img-off");
    if (!image.isValid())
        return;
    // The width is limited to what is left of the row, so a cell reaching past the right edge is
    // squeezed into it.
    ioGraphics.drawImage(image, juce::Rectangle<float>(static_cast<float>(inX), 0.0f,
                                                       static_cast<float>(std::min(mCellSize, getWidth() - inX)),
                                                       static_cast<float>(mCellSize)));
}

void MatrixLine::mouseDown(const juce::MouseEvent& inEvent)
{
    // A disabled parent blocks the click as well as a disabled row, unless the row is set to react
    // regardless. The early return also skips the base class handling.
    const bool parentEnabled = getParentComponent() == nullptr || getParentComponent()->isEnabled();
    if (!mReactToMouseWhenDisabled && (!isEnabled() || !parentEnabled))
        return;
    const int column = ColumnAt(inEvent.x);
    if (column >= 0 && column < 31 && ((mMask >> column) & 1) != 0)
    {
        // Starts from the parameter's present value, not the stored mBits, so changes made
        // elsewhere since the last click survive. Bits 5 with a click on column 1 give 5 ^ 2 = 7,
        // and a second click gives 5 again.
        mBits = GetBits() ^ (1 << column);
        WriteBits(mBits);
    }
    SmartComponent::mouseDown(inEvent);
}

void MatrixLine::mouseMove(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    // The event is passed on unchanged, so its position is relative to this row; the listener gets
    // the row itself to find its y.
    NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseMove(this, inEvent); });
    SmartComponent::mouseMove(inEvent);
}

void MatrixLine::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (mMouseToParent)
        SmartComponent::mouseEnter(inEvent);
}

void MatrixLine::mouseExit(const juce::MouseEvent& inEvent)
{
    if (mMouseToParent)
        SmartComponent::mouseExit(inEvent);
}

void MatrixLine::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    ListenToParent();
}

void MatrixLine::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // A row whose parent was still unknown when its children were loaded.
    ListenToParent();
}

void MatrixLine::ListenToParent()
{
    if (!mMouseToParent)
        return;
    // Needs a parent that is both a SmartComponent and a listener; under another kind of parent
    // the row just works alone.
    if (auto* parent = dynamic_cast<SmartComponent*>(getParentComponent()))
        if (auto* listener = dynamic_cast<ISmartComponentListener*>(parent))
            AddListener(listener);
}

// -- MatrixHighlight -----------------------------------------------------------------------------

MatrixHighlight::MatrixHighlight(const std::string& inName, int inColumnCount, juce::Colour inGridColour,
                                 juce::Colour inHighlightColour)
    : SmartComponent(inName), ISmartComponentListener(inName), mColumnCount(std::max(0, inColumnCount)),
      mColumnX(static_cast<std::size_t>(mColumnCount), 0), mGridColour(inGridColour),
      mHighlightColour(inHighlightColour)
{
}

std::unique_ptr<SmartComponent> MatrixHighlight::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const int columns = std::atoi(XMLUtils::GetStringAttribute("columns", &inNode, nullptr, "0").c_str());
    const auto colour = [&](const char* inName) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, nullptr);
        return attribute != nullptr ? AColour::ColourFromAttribute(attribute, shared) : juce::Colour();
    };
    auto highlight = std::make_unique<MatrixHighlight>(inName, columns, colour("color"), colour("hl-color"));
    // Only elements count as rows; comments and text between them are skipped.
    // UpdateAfterChildrenLoading sizes the row list from this number.
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            ++highlight->mXmlChildCount;
    return highlight;
}

void MatrixHighlight::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    // A row per XML child: one that builds no widget has no y of its own and
    // its row line runs across the top of the grid.
    mRowCount = mXmlChildCount;
    // The list must have its size before the layout, which only fills entries that already exist.
    mRowY.assign(static_cast<std::size_t>(mRowCount), 0);
    LayoutChildren();
}

void MatrixHighlight::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // The first row stands for all: its x, width and height give the column geometry, and only the
    // y is read from each row. With no child the previous geometry is kept.
    const SmartComponent* first = GetNamedChildAt(0);
    if (first == nullptr)
        return;
    mFirstX = first->getX();
    mRowHeight = first->getHeight();
    mHalfRow = first->getHeight() / 2;
    mColumnStep = mColumnCount > 1 ? static_cast<float>(first->getWidth() - first->getHeight()) /
                                         static_cast<float>(mColumnCount - 1)
                                   : 0.0f;
    for (std::size_t j = 0; j < mRowY.size(); ++j)
        if (const SmartComponent* row = GetNamedChildAt(static_cast<int>(j)))
            mRowY[j] = row->getY();
    // Each entry is the centre of a column in the highlight's own coordinates. A first row at x =
    // 5, 200 wide and 20 high, with 10 columns gives a step of 20 and centres at 15, 35 and so on
    // up to 195.
    for (std::size_t i = 0; i < mColumnX.size(); ++i)
        mColumnX[i] = mRowHeight / 2 + static_cast<int>(static_cast<float>(i) * mColumnStep) + mFirstX;
}

void MatrixHighlight::PaintContent(juce::Graphics& ioGraphics)
{
    // Only the grid: the highlight replaces the common content painting.
    if (mColumnX.empty() || mRowY.empty())
        return;
    const float t = static_cast<float>(getHeight()) * 0.005f;
    // Column lines end at the centre of the last row and not at the bottom of the widget.
    const float bottom = static_cast<float>(mRowY.back() + mHalfRow);
    const float width = static_cast<float>(getWidth());
    ioGraphics.setColour(mGridColour);
    for (const int x : mColumnX)
        ioGraphics.drawLine(static_cast<float>(x), 0.0f, static_cast<float>(x), bottom, t);
    for (const int y : mRowY)
    {
        const float lineY = static_cast<float>(y + mRowHeight / 2);
        ioGraphics.drawLine(0.0f, lineY, width, lineY, t);
    }
    // When nothing is hovered the cross is still drawn, but in a fully transparent colour.
    ioGraphics.setColour(mHovered ? mHighlightColour : juce::Colour(0x00FFFFFFu));
    // The hovered column is -1 when the pointer was near no column; the row line is then drawn
    // alone.
    if (mHoveredColumn >= 0 && mHoveredColumn < static_cast<int>(mColumnX.size()))
    {
        const float x = static_cast<float>(mColumnX[static_cast<std::size_t>(mHoveredColumn)]);
        ioGraphics.drawLine(x, 0.0f, x, bottom, 2.0f * t);
    }
    const float rowY = static_cast<float>(mRowHeight / 2 + mHoveredRowY);
    ioGraphics.drawLine(0.0f, rowY, width, rowY, 2.0f * t);
}

void MatrixHighlight::mouseEnter(const juce::MouseEvent& inEvent)
{
    mHovered = true;
    repaint();
    SmartComponent::mouseEnter(inEvent);
}

void MatrixHighlight::mouseExit(const juce::MouseEvent& inEvent)
{
    mHovered = false;
    repaint();
    SmartComponent::mouseExit(inEvent);
}

void MatrixHighlight::OnMouseEnter(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    mHovered = true;
}

void MatrixHighlight::OnMouseExit(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    mHovered = false;
}

void MatrixHighlight::OnMouseMove(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == nullptr)
        return;
    // A column reaches half a step to each side of its centre. Halfway between two centres both
    // match, and the loop stops at the left one: with centres 15 and 35 and a half step of 10, x =
    // 25 gives column 0.
    const float half = static_cast<float>(juce::roundToInt(mColumnStep)) * 0.5f;
    int column = -1;
    for (std::size_t i = 0; i < mColumnX.size(); ++i)
        if (std::abs(static_cast<float>(inEvent.x - mColumnX[i])) <= half)
        {
            column = static_cast<int>(i);
            break;
        }
    const int rowY = inComponent->getY();
    // Moves within the same cell change nothing visible, so they cause no repaint.
    if (column != mHoveredColumn || rowY != mHoveredRowY)
    {
        mHoveredColumn = column;
        mHoveredRowY = rowY;
        repaint();
    }
    SmartComponent::mouseMove(inEvent);
}

} // namespace Vorlake::JuceVorlakeLib
