#include "controller/gui/widgets/AlgorithmViewer.h"

#include "controller/gui/ProductParams.h"

#include "Preset/ClassicVoiceConversion.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib;
using namespace JuceVorlakeLib::DeclarativeUI;

namespace
{
int CountOnes(const std::vector<std::uint8_t>& inRow)
{
    return static_cast<int>(std::count(inRow.begin(), inRow.end(), std::uint8_t{1}));
}

bool HasTwoParameters(const std::vector<int>& inParamIds)
{
    return inParamIds.size() == 2;
}
} // namespace

// -- Operator -------------------------------------------------------------------------------------

Operator::Operator(const std::string& inName, bool inIsToggle, IViewControllerGenerator* inGenerator,
                   const std::vector<int>& inParamIds)
    : Button(inName, inIsToggle),
      IViewControlled(inGenerator, HasTwoParameters(inParamIds) ? inParamIds : std::vector<int>{}, this)
{
    RegisterSignal<void()>("LeftClickVoid", &mLeftClickVoid);
    if (!HasTwoParameters(inParamIds))
    {
        // Without its on/off and level pair the box cannot tell which is
        // which: it stays unbound rather than write the wrong parameter.
        CLog::Write("gui", kLogError, "Not enough parameters defined for Operator ", inName);
        return;
    }
    mOnOffId = inParamIds[0];
    mLevelId = inParamIds[1];
}

std::unique_ptr<SmartComponent> Operator::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const ToggleAttribute toggle = GetToggleAttribute(inNode, shared);
    auto box = std::make_unique<Operator>(inName, toggle.mIsToggle, &ioBuilder, ParamListOf(record));
    // What the button's own creator applies, on the box.
    box->SetToggleAttributes(toggle);
    if (XMLUtils::GetBoolAttribute("is-icon", &inNode, shared.GetStyleNode(inNode), false))
        box->SetIconAttributes(GetIconAttribute(inNode, shared));
    box->SetSwitch(GetSwitchAttribute(inNode, shared));
    FinishParameterWidget(inNode, inName, shared, record, *box, *box, false);
    return box;
}

void Operator::UpdateAfterChildrenLoading()
{
    const ADrawable& look = GetLook(kNormalLook);
    mBaseBorder = look.GetBorder().GetColour();
    mBaseBackground = look.GetBackground().GetColour();
    mBaseText = look.GetTextDrawable().GetTextColour();
    mColoursCaptured = true;
    Recolour();
}

void Operator::Recolour()
{
    if (IsBound())
    {
        UpdateViewFromModel(mOnOffId);
        return;
    }
    // The button's state colours are never taken from the look here: a
    // press puts them on the box, and an unbound box, which no parameter
    // recolours, would stay drawn without its fill. It keeps its own.
    if (!mColoursCaptured)
        return;
    SetLookColour(kBackgroundColour, kNormalLook, mBaseBackground);
    SetLookColour(kBorderColour, kNormalLook, mBaseBorder);
    SetLookColour(kTextColour, kNormalLook, mBaseText);
    repaint();
}

void Operator::UpdateViewFromModel(int inParamId)
{
    // Before the base colours are known a recolouring would be taken for them.
    if (!IsBound() || !mColoursCaptured || (inParamId != mOnOffId && inParamId != mLevelId))
        return;
    const juce::Colour grey(kGrey);
    juce::Colour background;
    juce::Colour border;
    const bool off = GetParameterController(mOnOffId).GetNormalizedValue() == 0.0f;
    if (off)
    {
        background = grey.withMultipliedBrightness(0.5f);
        border = grey;
    }
    else
    {
        const float f = 1.0f - GetParameterController(mLevelId).GetNormalizedValue();
        const juce::Colour tint = mBaseBorder.withMultipliedSaturation(0.5f);
        background = mBaseBackground.interpolatedWith(tint, f * 0.4f);
        border = mBaseText.interpolatedWith(grey, f * 0.6666667f);
    }
    SetLookColour(kBackgroundColour, kNormalLook, background);
    SetLookColour(kBorderColour, kNormalLook, border);
    SetLookColour(kTextColour, kNormalLook, border);
    NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnListenerEvent18(this); });
    repaint();
}

void Operator::mouseDown(const juce::MouseEvent& inEvent)
{
    if (IsBound() && inEvent.mods.isRightButtonDown())
    {
        const float on = GetParameterController(mOnOffId).GetNormalizedValue();
        SetParamNormalizedValue(mOnOffId, on == 0.0f ? 1.0f : 0.0f, true);
    }
    Button::mouseDown(inEvent);
    // A press or release may toggle the button, which puts its XML colours back.
    Recolour();
}

void Operator::mouseUp(const juce::MouseEvent& inEvent)
{
    Button::mouseUp(inEvent);
    Recolour();
    if (!inEvent.mods.isRightButtonDown())
        mLeftClickVoid();
}

// -- AlgorithmViewer ------------------------------------------------------------------------------

AlgorithmViewer::AlgorithmViewer(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), ISmartComponentListener(inName),
      mMatrix(1)
{
}

std::unique_ptr<SmartComponent> AlgorithmViewer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto viewer = std::make_unique<AlgorithmViewer>(inName, &ioBuilder, record.mParamId);
    if (const XmlAttribute* algorithm = XMLUtils::GetAttribute("algorithm", &inNode, shared.GetStyleNode(inNode)))
    {
        const int number = std::atoi(std::string(XmlValue(algorithm)).c_str());
        if (number < 1 || number > static_cast<int>(Oskelund::kClassicAlgorithmCount))
            KYV_THROW("algorithm-viewer ", inName, ": algorithm \"", XmlValue(algorithm), "\" is not 1 to ",
                      Oskelund::kClassicAlgorithmCount);
        viewer->SetFixedAlgorithm(number);
    }
    FinishParameterWidget(inNode, inName, shared, record, *viewer, *viewer, false);
    return viewer;
}

AlgorithmViewer::Matrix AlgorithmViewer::UnpackMatrix(const std::uint8_t* inData, std::size_t inSize, int inOperators)
{
    const int n = std::max(inOperators, 0);
    const std::size_t bits = static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(n);
    std::vector<std::uint8_t> block((bits + 7) / 8, 0);
    if (inData != nullptr && !block.empty())
        std::memcpy(block.data(), inData, std::min(inSize, block.size()));
    Matrix matrix(static_cast<std::size_t>(n + 1), std::vector<std::uint8_t>(static_cast<std::size_t>(n), 0));
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c < n; ++c)
        {
            const std::size_t b = static_cast<std::size_t>(r * n + c);
            matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>((block[b / 8] >> (b % 8)) & 1u);
        }
    return matrix;
}

void AlgorithmViewer::SetFixedAlgorithm(int inAlgorithm)
{
    mFixedAlgorithm = std::clamp(inAlgorithm, 0, static_cast<int>(Oskelund::kClassicAlgorithmCount));
    ReadMatrix();
}

void AlgorithmViewer::UpdateAfterChildrenLoading()
{
    FindOperators();
    // The first synchronisation may have come before the boxes were known.
    ReadMatrix();
}

void AlgorithmViewer::UpdateViewFromModel(int /*inParamId*/)
{
    ReadMatrix();
}

void AlgorithmViewer::FindOperators()
{
    for (Operator* box : mOperators)
        box->RemoveListener(this);
    mOperators.clear();
    const std::string name = getName().toStdString();
    const int children = GetNumNamedChildren();
    for (int i = 1; i <= children; ++i)
        if (auto* box = dynamic_cast<Operator*>(FindChild(name + " Operator " + std::to_string(i), false)))
        {
            mOperators.push_back(box);
            box->AddListener(this);
        }
    const std::size_t n = mOperators.size();
    mRowCount = static_cast<int>(n) + 1;
    mMatrix.assign(n + 1, std::vector<std::uint8_t>(n, 0));
    mOutputBar = FindChild(name + " Out", false);
}

void AlgorithmViewer::ReadMatrix()
{
    const int n = GetOperatorCount();
    std::vector<std::uint8_t> block;
    const int id = GetParamIdFromIdx(0);
    if (mFixedAlgorithm > 0)
    {
        const Oskelund::AlgorithmMatrix& fixed =
            Oskelund::ClassicAlgorithmMatrix(static_cast<std::size_t>(mFixedAlgorithm - 1));
        block.assign(fixed.begin(), fixed.end());
    }
    else if (id != -1 && HasController())
        if (const auto* data = dynamic_cast<const IDataParameterController*>(&GetParameterController(id)))
            block = data->GetData();
    mMatrix = UnpackMatrix(block.data(), block.size(), n);
    mNextFree.assign(static_cast<std::size_t>(mRowCount), 0);
    mGrid.assign(static_cast<std::size_t>(n), GridPosition{});
    if (n > 0)
        PlaceInGrid(0, 0, n / 2);
    PlaceOperators();
    BuildRoutes();
}

void AlgorithmViewer::PlaceInGrid(int inRow, int inDepth, int inAnchor)
{
    // The depth indexes the next-free list, which has one entry per row.
    if (inDepth >= mRowCount)
        return;
    const std::vector<std::uint8_t>& row = mMatrix[static_cast<std::size_t>(inRow)];
    const int count = CountOnes(row);
    bool placed = false;
    for (std::size_t j = 0; j < row.size(); ++j)
    {
        // First placement wins: feedback routes never move a box.
        if (row[j] != 1 || mGrid[j].mDepth != -1)
            continue;
        mGrid[j].mDepth = inDepth;
        const int modulators = CountOnes(mMatrix[j + 1]);
        int& nextFree = mNextFree[static_cast<std::size_t>(inDepth)];
        const int column = std::max(nextFree + (modulators - 1) / 2, inAnchor - count / 2);
        mGrid[j].mColumn = column;
        nextFree = column + 1;
        placed = true;
        PlaceInGrid(static_cast<int>(j) + 1, inDepth + 1, column);
    }
    // A box without modulators keeps the column above it free.
    if (!placed)
        mNextFree[static_cast<std::size_t>(inDepth)] = inAnchor + 1;
}

float AlgorithmViewer::OutputTop() const
{
    return static_cast<float>(getHeight() - (mOutputBar != nullptr ? mOutputBar->getHeight() : 0));
}

void AlgorithmViewer::PlaceOperators()
{
    if (mGrid.empty())
        return;
    const int W = getWidth();
    const float D = OutputTop();
    const int n = GetOperatorCount();
    const int carriers = CountOnes(mMatrix[0]);
    mColumnWidth = static_cast<float>(W) / static_cast<float>(n);
    mRowHeight = D * 0.23529412f;
    float shift = mColumnWidth * (carriers % 2 != 0 ? -0.25f : 0.25f);
    // The quarter-column shift centres the carriers over the output, but a
    // wide routing then runs past the view's edge: in the shipped routing
    // view (588 px, 88 px boxes) six carriers put box 6 14 px outside the
    // right edge and its feedback loop wholly outside the view, not drawn:
    // the picture would show routing 32 without operator 6's feedback, a
    // routing other than the one that plays. A routing that passes an edge
    // is centred in the view instead.
    {
        const float loop = GetStrokeThickness() + 1.0f;
        float low = static_cast<float>(W);
        float high = 0.0f;
        for (std::size_t k = 0; k < mGrid.size(); ++k)
        {
            if (mGrid[k].mDepth < 0)
                continue;
            const float boxW = static_cast<float>(mOperators[k]->getWidth());
            const float x = std::floor(static_cast<float>(mGrid[k].mColumn) * mColumnWidth + shift);
            low = std::min(low, x);
            high = std::max(high, x + boxW + std::max(0.0f, (mColumnWidth - boxW) / 3.0f) + loop);
        }
        if (high > static_cast<float>(W) || low < 0.0f)
            shift += std::floor((static_cast<float>(W) - high - low) / 2.0f);
    }
    int left = W;
    int right = 0;
    std::vector<std::size_t> outside;
    for (std::size_t k = 0; k < mGrid.size(); ++k)
    {
        const GridPosition& at = mGrid[k];
        Operator* box = mOperators[k];
        const int x = static_cast<int>(static_cast<float>(at.mColumn) * mColumnWidth + shift);
        const int y = static_cast<int>(D - 0.75f * mRowHeight - static_cast<float>(at.mDepth) * mRowHeight);
        // A box the output does not reach through the matrix keeps the
        // unplaced grid value, column -1 and depth -1: that spot lies below
        // the carriers' row and left of the first column. In the shipped
        // routing view (614 px high, a 20 px bar) it is y = 628, wholly
        // below the view: the user could neither see that operator in the
        // picture nor click or right-click its box to open or switch it.
        // Only such a box, with no pixel left inside the view, goes to a
        // free cell instead.
        if (at.mDepth < 0 &&
            !getLocalBounds().intersects(juce::Rectangle<int>(x, y, box->getWidth(), box->getHeight())))
        {
            outside.push_back(k);
            continue;
        }
        box->setTopLeftPosition(x, y);
        UpdateLayoutRecord(box, x, y, box->getWidth(), box->getHeight());
        if (at.mDepth == 0)
        {
            left = std::min(left, x);
            right = std::max(right, x + box->getWidth());
        }
    }
    PlaceOutside(outside, D, shift);
    // Without a carrier the span is negative: the bar is W / 5 wide, centred.
    if (mOutputBar == nullptr)
        return;
    const int span = right - left;
    int x = left + 2;
    int width = span - 4;
    if (W / 5 > span - 4)
    {
        width = W / 5;
        x = left + 2 - (W / 5 - (span - 4)) / 2;
    }
    mOutputBar->setBounds(x, mOutputBar->getY(), width, mOutputBar->getHeight());
    UpdateLayoutRecord(mOutputBar, x, mOutputBar->getY(), width, mOutputBar->getHeight());
}

void AlgorithmViewer::PlaceOutside(const std::vector<std::size_t>& inBoxes, float inOutputTop, float inShift)
{
    // The first free cell of the rows, top row first and left to right, on
    // the routed boxes' columns, where the box covers no other box.
    const int W = getWidth();
    const int n = GetOperatorCount();
    const auto rowY = [&](int inDepth) {
        return static_cast<int>(inOutputTop - 0.75f * mRowHeight - static_cast<float>(inDepth) * mRowHeight);
    };
    int top = 0;
    while (top + 1 < mRowCount && rowY(top + 1) >= 0)
        ++top;
    std::vector<juce::Rectangle<int>> taken;
    for (std::size_t k = 0; k < mGrid.size(); ++k)
        if (std::find(inBoxes.begin(), inBoxes.end(), k) == inBoxes.end())
            taken.push_back(mOperators[k]->getBounds());
    const juce::Rectangle<int> area(0, 0, W, static_cast<int>(inOutputTop));
    for (const std::size_t k : inBoxes)
    {
        Operator* box = mOperators[k];
        const auto cell = [&](int inColumn, int inDepth) {
            const int x = static_cast<int>(static_cast<float>(inColumn) * mColumnWidth + inShift);
            return juce::Rectangle<int>(std::clamp(x, 0, std::max(W - box->getWidth(), 0)), rowY(inDepth),
                                        box->getWidth(), box->getHeight());
        };
        // With no free cell the box still shows, in the top row's first one.
        juce::Rectangle<int> chosen = cell(0, top);
        bool found = false;
        for (int depth = top; depth >= 0 && !found; --depth)
            for (int column = 0; column < n && !found; ++column)
            {
                const juce::Rectangle<int> candidate = cell(column, depth);
                const auto covers = [&](const juce::Rectangle<int>& inOther) { return inOther.intersects(candidate); };
                if (area.contains(candidate) && std::none_of(taken.begin(), taken.end(), covers))
                {
                    chosen = candidate;
                    found = true;
                }
            }
        box->setTopLeftPosition(chosen.getPosition());
        UpdateLayoutRecord(box, chosen.getX(), chosen.getY(), chosen.getWidth(), chosen.getHeight());
        taken.push_back(chosen);
    }
}

float AlgorithmViewer::GetStrokeThickness() const
{
    if (mOperators.empty())
        return 0.0f;
    const ADrawable& look = mOperators.front()->GetLook(kNormalLook);
    const float thickness = look.GetBorder().GetThickness();
    return look.GetBorderEnabled() && thickness > 0.0f ? std::max(thickness, 0.1f) : 0.0f;
}

void AlgorithmViewer::BuildRoutes()
{
    mRoutes.clear();
    mRouteColours.clear();
    const int n = GetOperatorCount();
    for (int r = 0; r <= n && static_cast<std::size_t>(r) < mMatrix.size(); ++r)
        for (int j = 0; j < n; ++j)
            if (mMatrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)] == 1)
                AddRoute(r, j);
    repaint();
}

void AlgorithmViewer::AddRoute(int inRow, int inSource)
{
    const Operator& source = *mOperators[static_cast<std::size_t>(inSource)];
    const juce::Rectangle<float> s = source.getBounds().toFloat();
    const float cx = s.getX() + s.getWidth() * 0.5f;
    const float yb = s.getBottom();
    juce::Path path;
    path.startNewSubPath(cx, yb);
    juce::Line<float> arrow(cx, yb, cx, OutputTop());
    if (inRow > 0)
    {
        const juce::Rectangle<float> t = mOperators[static_cast<std::size_t>(inRow - 1)]->getBounds().toFloat();
        const float tx = t.getX() + t.getWidth() * 0.5f;
        const float ty = t.getY();
        const float gap = mRowHeight - s.getHeight();
        if (yb <= ty)
        {
            const float across = yb + gap * 0.5f;
            path.lineTo(cx, across);
            path.lineTo(tx, across);
            arrow = {tx, across, tx, ty};
        }
        else
        {
            // Feedback onto itself or onto a box higher up: round the right side.
            const float q = gap * 0.25f;
            const float side = s.getWidth() * 0.5f + (mColumnWidth - s.getWidth()) * 0.33333334f;
            path.lineTo(cx, yb + q);
            path.lineTo(cx + side, yb + q);
            path.lineTo(tx + side, ty - 2.0f * q);
            path.lineTo(tx, ty - 2.0f * q);
            arrow = {tx, ty - 2.0f * q, tx, ty};
        }
    }
    const float thickness = GetStrokeThickness();
    path.addArrow(arrow, 0.0f, 2.0f * thickness, 1.5f * thickness);
    mRoutes.push_back(std::move(path));
    mRouteColours.push_back(source.GetLook(kNormalLook).GetBorder().GetColour());
}

void AlgorithmViewer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    PlaceOperators();
    BuildRoutes();
}

void AlgorithmViewer::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const float thickness = GetStrokeThickness();
    // Without box 1's border the routes have no width: nothing shows.
    if (thickness <= 0.0f)
        return;
    ioGraphics.setColour(juce::Colours::white);
    const juce::PathStrokeType stroke(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::square);
    for (std::size_t i = 0; i < mRoutes.size(); ++i)
    {
        if (mRoutes[i].isEmpty())
            continue;
        ioGraphics.setColour(mRouteColours[i]);
        ioGraphics.strokePath(mRoutes[i], stroke);
    }
}

void AlgorithmViewer::OnListenerEvent18(SmartComponent* /*inComponent*/)
{
    BuildRoutes();
}

void AlgorithmViewer::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mOutputBar)
        mOutputBar = nullptr;
    if (std::find(mOperators.begin(), mOperators.end(), inComponent) == mOperators.end())
        return;
    // A box gone leaves the diagram without a place for it: draw none.
    mOperators.clear();
    mGrid.clear();
    mMatrix.assign(1, {});
    mRowCount = 1;
    mRoutes.clear();
    mRouteColours.clear();
}

} // namespace Vorlake::KYV
