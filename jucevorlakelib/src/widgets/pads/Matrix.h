// A grid of on/off cells, one parameter per row. A matrix line
// ("matrixline") is one row: its parameter holds a bit field, one bit per
// column, drawn as on and off images and toggled by a click. The matrix
// highlight ("matrixhighlight") holds the rows, draws grid lines through the
// cell centres and a thicker cross through the hovered row and column.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class MatrixLine : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    struct Attributes
    {
        std::string mOnImage;
        std::string mOffImage;
        int mMask = 0;
        int mColumnCount = 24;
        bool mMouseToParent = true;
    };

    MatrixLine(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId,
               const Attributes& inAttributes);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    static Attributes ReadAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // The low inColumnCount bits of the low 24 bits of inMask.
    static int ColumnMask(long inMask, int inColumnCount);

    // The bit field the parameter holds now.
    int GetBits();
    // The column under x, from the cell geometry of the last layout.
    int ColumnAt(int inX) const;
    int GetMask() const { return mMask; }
    float GetColumnStep() const { return mColumnStep; }

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

private:
    void ListenToParent();
    void DrawCell(juce::Graphics& ioGraphics, int inX, bool inOn);
    void WriteBits(int inBits);

    int mParamId;
    int mBits = 0;
    int mMask;
    int mColumnCount;
    bool mMouseToParent;
    int mCellSize = 0;
    int mHalfCell = 0;
    float mColumnStep = 0.0f;
};

class MatrixHighlight : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    MatrixHighlight(const std::string& inName, int inColumnCount, juce::Colour inGridColour,
                    juce::Colour inHighlightColour);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseMove(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    bool IsHighlighted() const { return mHovered; }
    int GetHoveredColumn() const { return mHoveredColumn; }
    int GetHoveredRowY() const { return mHoveredRowY; }
    const std::vector<int>& GetColumnX() const { return mColumnX; }

    // The element children of the node it was built from.
    int mXmlChildCount = 0;

private:
    int mColumnCount;
    int mRowCount = 0;
    std::vector<int> mColumnX;
    std::vector<int> mRowY;
    float mColumnStep = 0.0f;
    int mRowHeight = 0;
    int mHalfRow = 0;
    int mFirstX = 0;
    bool mHovered = false;
    int mHoveredColumn = 0;
    int mHoveredRowY = 0;
    juce::Colour mGridColour;
    juce::Colour mHighlightColour;
};

} // namespace Vorlake::JuceVorlakeLib
