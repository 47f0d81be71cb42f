// The diagram of the voice's operator routing: the operator boxes of the
// panel arranged in rows by their distance from the output, one arrow per
// modulation route (feedback loops included) and one per carrier down to an
// output bar. The routing comes from a data parameter holding a bit matrix,
// so any matrix of the right size is drawn; a viewer given "algorithm" (1 to
// 32) draws that classic routing instead, as the pictures of a chooser do.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Button.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
class UIBuilder;
}

namespace Vorlake::KYV
{

// One operator's box: shows the operator's on/off state and output level by
// its colours, toggles the operator with the right mouse button and
// announces left clicks ("LeftClickVoid"). Bound to exactly two parameters:
// the on/off switch, then the level; with any other count it stays unbound.
class Operator : public JuceVorlakeLib::Button, public JuceVorlakeLib::DeclarativeUI::IViewControlled
{
public:
    static constexpr juce::uint32 kGrey = 0xFF808080u;

    Operator(const std::string& inName, bool inIsToggle,
             JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName);

    bool IsBound() const { return mOnOffId != -1; }

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    // Takes the base colours from the look as the XML left it, in place of
    // the button's own step.
    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;

private:
    void Recolour();

    int mOnOffId = -1;
    int mLevelId = -1;
    juce::Colour mBaseBorder;
    juce::Colour mBaseBackground;
    juce::Colour mBaseText;
    bool mColoursCaptured = false;
    JuceVorlakeLib::DeclarativeUI::SignalOf<void()> mLeftClickVoid;
};

class AlgorithmViewer : public JuceVorlakeLib::DeclarativeUI::SmartComponent,
                        public JuceVorlakeLib::DeclarativeUI::IViewControlled,
                        public JuceVorlakeLib::DeclarativeUI::ISmartComponentListener
{
public:
    // Row 0: the carriers (byte j set when operator j + 1 is heard); row k:
    // the modulators of operator k.
    using Matrix = std::vector<std::vector<std::uint8_t>>;
    struct GridPosition
    {
        int mColumn = -1;
        int mDepth = -1;
    };

    AlgorithmViewer(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                    int inParamId);
    static std::unique_ptr<JuceVorlakeLib::DeclarativeUI::SmartComponent>
    Create(JuceVorlakeLib::DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName);

    // The matrix of inOperators operators packed in a byte block, row by row,
    // least significant bit first; bytes past the block read as 0 and bytes
    // past the matrix are ignored. The block is bytes, never text: zero bytes
    // are part of it.
    static Matrix UnpackMatrix(const std::uint8_t* inData, std::size_t inSize, int inOperators);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // A box changed its look: the routes take the new colours.
    void OnListenerEvent18(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent) override;
    void OnSmartComponentDeleted(JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent) override;

    // The classic routing drawn instead of the parameter's (1 .. 32); 0: none.
    void SetFixedAlgorithm(int inAlgorithm);
    int GetFixedAlgorithm() const { return mFixedAlgorithm; }

    int GetOperatorCount() const { return static_cast<int>(mOperators.size()); }
    const Matrix& GetMatrix() const { return mMatrix; }
    const std::vector<GridPosition>& GetGrid() const { return mGrid; }
    const std::vector<juce::Path>& GetRoutes() const { return mRoutes; }
    const std::vector<juce::Colour>& GetRouteColours() const { return mRouteColours; }
    float GetStrokeThickness() const;

private:
    void FindOperators();
    void ReadMatrix();
    void PlaceInGrid(int inRow, int inDepth, int inAnchor);
    void PlaceOperators();
    void PlaceOutside(const std::vector<std::size_t>& inBoxes, float inOutputTop, float inShift);
    void BuildRoutes();
    void AddRoute(int inRow, int inSource);
    float OutputTop() const;

    int mRowCount = 1;
    int mFixedAlgorithm = 0;
    float mColumnWidth = 0.0f;
    float mRowHeight = 0.0f;
    std::vector<int> mNextFree;
    std::vector<GridPosition> mGrid;
    Matrix mMatrix;
    std::vector<Operator*> mOperators;
    std::vector<juce::Path> mRoutes;
    std::vector<juce::Colour> mRouteColours;
    JuceVorlakeLib::DeclarativeUI::SmartComponent* mOutputBar = nullptr;
};

} // namespace Vorlake::KYV
