// Regeneration, step drawing and erasing on a parameter-bound envelope
// editor: "Regen On" records every level with a random target near it and
// "Regen Amount" morphs between them; while "Drawing Tool" is on a click or
// drag shapes the grid cell under the mouse with four points; a right-button
// drag marks a band whose points are removed at the release.
#pragma once

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "graphics/AColour.h"
#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Envelopes
{

// Registers itself as a listener of its own base editor and keeps mPointCentres index for index
// with the editor's points. Cell drawing and the erase band look points up in that list, while
// their changes go through InsertPoint, MovePoint and RemovePoint, which call back here and so
// update it.
template <class Base>
class MsegRegenDrawingFeature : public Base, public IMultiPointEnvelopeEditor::EnvelopeListener
{
public:
    MsegRegenDrawingFeature(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                            const std::vector<int>& inParamIds)
        : Base(inName, inGenerator, inParamIds)
    {
    }

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                                 DeclarativeUI::UIBuilder& ioBuilder)
    {
        return CreateFromXml<MsegRegenDrawingFeature>(ioBuilder, inNode, inName);
    }

    void InitFromXml(const DeclarativeUI::ParametersAttributes& inParams, const XmlNode& inNode,
                     DeclarativeUI::SShared& ioShared) override
    {
        Base::InitFromXml(inParams, inNode, ioShared);
        // Parameters are found by title, and the position in the title list is later turned into
        // an id by GetParamIdFromIdx. "Regen Amount" only has to occur somewhere in the title, the
        // other two must match whole; a later match replaces an earlier one.
        for (std::size_t i = 0; i < inParams.mTitles.size(); ++i)
        {
            const std::string& name = inParams.mTitles[i];
            if (name == "Regen On")
                mRegenOnPosition = static_cast<int>(i);
            else if (name.find("Regen Amount") != std::string::npos)
                mRegenAmountPosition = static_cast<int>(i);
            else if (name == "Drawing Tool")
                mDrawingToolPosition = static_cast<int>(i);
        }
        mCursorColour = AttributeReader(inNode, ioShared).Colour("cursor-color", mCursorColour);
        // The search keeps a repeated call from registering twice, which would insert each new
        // centre two times and break the index match with the points.
        if (std::find(this->mListeners.begin(), this->mListeners.end(), this) == this->mListeners.end())
            this->mListeners.push_back(this);
    }

    // -- Envelope listener ----------------------------------------------------------------
    void PointAdded(int inIndex) override
    {
        // InsertPoint calls this before it places anything, so the component at inIndex may still
        // sit where its old entry was. The centre stored here opens the slot; the placing pass
        // that follows corrects it through PointPlaced.
        const juce::Point<int> centre = CentreOf(inIndex);
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mPointCentres.size())
            mPointCentres.insert(mPointCentres.begin() + inIndex, centre);
        else
            mPointCentres.push_back(centre);
    }
    // The answer has a side effect: a yes also erases the cached centre, so the actual removal
    // must follow. RemovePoint asks after its own checks on count and index. An index outside the
    // list vetoes the removal.
    bool CanRemovePoint(int inIndex) override
    {
        if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mPointCentres.size())
            return false;
        mPointCentres.erase(mPointCentres.begin() + inIndex);
        return true;
    }
    void PointPlaced(DraggablePoint& /*inPoint*/, int inIndex) override
    {
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mPointCentres.size())
            mPointCentres[static_cast<std::size_t>(inIndex)] = CentreOf(inIndex);
    }

    void UpdateViewFromModel(int inParamId) override
    {
        const int regenOn = this->GetParamIdFromIdx(mRegenOnPosition);
        const int regenAmount = this->GetParamIdFromIdx(mRegenAmountPosition);
        const int drawingTool = this->GetParamIdFromIdx(mDrawingToolPosition);
        // The snapshot is taken only on the change from off to on; a repeated on leaves the
        // recorded levels alone, so the morph keeps its starting point. While the editor is hidden
        // the update goes to the base instead and mRegenOn does not change.
        if (inParamId != -1 && mRegenOnPosition >= 0 && inParamId == regenOn && this->isVisible())
        {
            const bool on = ValueOf(regenOn) > 0.5f;
            if (on && !mRegenOn)
                CaptureRegenSnapshot();
            mRegenOn = on;
            return;
        }
        if (inParamId != -1 && mRegenAmountPosition >= 0 && inParamId == regenAmount && mRegenOn && this->isVisible())
        {
            ApplyRegenAmount(ValueOf(regenAmount));
            return;
        }
        if (inParamId != -1 && mDrawingToolPosition >= 0 && inParamId == drawingTool)
        {
            DeclarativeUI::IBoundParameterController* controller = FindController(*this, drawingTool);
            mDrawingTool = controller != nullptr ? controller->GetDiscreteIndex() : 0;
            UpdateCursor();
            return;
        }
        Base::UpdateViewFromModel(inParamId);
    }

    // Records for each point its level and a target at most 1 above or below it. Targets are not
    // clamped and can lie outside 0 to 1; ApplyRegenAmount clamps the blend instead. With linked
    // ends the last target is the first point's recorded level.
    void CaptureRegenSnapshot()
    {
        const int n = this->mNbPoints;
        mStartLevels.assign(static_cast<std::size_t>(n), 0.0f);
        mTargetLevels.assign(static_cast<std::size_t>(n), 0.0f);
        for (int i = 0; i < n; ++i)
        {
            const auto at = static_cast<std::size_t>(i);
            mStartLevels[at] = this->mLevel[at];
            if (i == n - 1 && this->mLinked)
                mTargetLevels[at] = mStartLevels[0];
            else
            {
                // The divisor is 2 to the power of 32, the span of the generator's output: a draw
                // of 1073741824 gives 0.25 and so u = -0.5, and a level of 0.7 gets the target
                // 0.2.
                const float u = -1.0f + 2.0f * (static_cast<float>(mRandom()) / 4294967296.0f);
                mTargetLevels[at] = this->mLevel[at] + u;
            }
        }
    }

    void ApplyRegenAmount(float inAmount)
    {
        if (inAmount == mLastAmount)
            return;
        // Points added after the snapshot have no recorded level: they stay.
        const int n = std::min(this->mNbPoints, static_cast<int>(mStartLevels.size()));
        for (int i = 0; i < n; ++i)
        {
            const auto at = static_cast<std::size_t>(i);
            // Blends from the recorded level, not the present one, so repeated changes do not add
            // up. With start 0.8 and target 1.4, an amount of 0.25 gives 0.95, and 0.5 gives 1.1,
            // which is clamped to 1.
            float level = std::clamp(mStartLevels[at] + (mTargetLevels[at] - mStartLevels[at]) * inAmount, 0.0f, 1.0f);
            if (i == this->mNbPoints - 1 && this->mLinked)
                level = this->mLevel[0];
            this->mLevel[at] = level;
            this->SendPoint(i);
        }
        // Linked ends stay level even when points were added after the
        // snapshot, which leaves the last point out of the walk above.
        if (this->mLinked && n > 0 && n < this->mNbPoints)
        {
            this->mLevel[static_cast<std::size_t>(this->mNbPoints - 1)] = this->mLevel[0];
            this->SendPoint(this->mNbPoints - 1);
        }
        for (int i = 0; i < this->mNbPoints; ++i)
            this->PlacePoint(i);
        this->PlaceSegmentsFrom(0);
        mLastAmount = inAmount;
    }

    // Shapes the cell under the mouse with four points: slots 0 and 3 hold the envelope's height
    // at the cell's edges, and slots 1 and 2, at the same two x positions, carry the drawn shape
    // between vertical steps. The points are gathered on entering a cell; further drags inside it
    // move just slots 1 and 2.
    void DrawInCell(const juce::MouseEvent& inEvent)
    {
        const int grid = this->mGridSizeX;
        // Without a grid there are no cells to draw into.
        if (grid < 1 || this->getWidth() <= 0)
            return;
        const int w = this->getWidth();
        const int h = this->getHeight();
        const float ex = inEvent.position.x;
        const float ey = inEvent.position.y;
        // With a width of 400 and 8 columns, x = 130 gives 2.6, so cell 2, whose edges are 100 and
        // 150. The clamp keeps a drag past the sides in the first or last cell.
        const int cell = std::clamp(static_cast<int>(std::floor(ex / static_cast<float>(w) * static_cast<float>(grid))),
                                    0, grid - 1);
        const float inverse = 1.0f / static_cast<float>(grid);
        const int left = static_cast<int>(static_cast<float>(cell) * static_cast<float>(w) * inverse);
        const int right = static_cast<int>(static_cast<float>(cell + 1) * static_cast<float>(w) * inverse);
        if (cell != mLastCell)
        {
            mLastCell = cell;
            mCellPoints.clear();
            const int m = static_cast<int>(4.0f * this->GetRenderScale());
            float gLeft = 0.0f;
            float gRight = 0.0f;
            int f = 0;
            // Edge heights are read from the curve as it stands, before points are added or
            // removed, so the envelope outside the cell can meet it at the old height. Points
            // within m pixels of an edge count as the cell's own, and f remembers the point before
            // the cell.
            for (std::size_t j = 0; j < mPointCentres.size(); ++j)
            {
                const juce::Point<int> a = mPointCentres[j];
                if (a.x >= left - m && a.x <= right + m)
                    mCellPoints.push_back(static_cast<int>(j));
                if (j + 1 < mPointCentres.size())
                {
                    const juce::Point<int> b = mPointCentres[j + 1];
                    const float tension = j < this->mSegments.size() ? this->mSegments[j]->mTension : 0.0f;
                    if (a.x < left - m && left - m <= b.x)
                    {
                        gLeft = MappingTools::CurveInterpolate(float(a.x), float(a.y), float(b.x), float(b.y),
                                                               float(left), tension);
                        f = static_cast<int>(j);
                    }
                    if (a.x <= right + m && right + m < b.x)
                        gRight = MappingTools::CurveInterpolate(float(a.x), float(a.y), float(b.x), float(b.y),
                                                                float(right), tension);
                }
            }
            const int k = static_cast<int>(mCellPoints.size());
            if (k < 4)
            {
                const int room = std::max(0, this->mMaxPoints - this->mNbPoints);
                for (int i = 0; i < std::min(4 - k, room); ++i)
                {
                    if (this->InsertPoint(left, 0, 0.5f, 0.5f, true) < 0)
                        break;
                    // The new point goes in at the left edge and moves later ones up by one. The
                    // cell's indices form an unbroken run, so adding the next number covers the
                    // right points: 3 and 4 become 3, 4 and 5. An empty cell starts after f.
                    mCellPoints.push_back(mCellPoints.empty() ? f + 1 : mCellPoints.back() + 1);
                }
            }
            else
                for (int i = 0; i < k - 4; ++i)
                {
                    // Takes out the last but one and keeps the outermost, which moves down into
                    // its index: with 3 to 7, point 6 goes and the old 7 becomes 6, so dropping
                    // the list's last number leaves the right run.
                    this->RemovePoint(mCellPoints.back() - 1, true);
                    mCellPoints.pop_back();
                }
            MoveCellPoint(0, left, cell == 0 ? h : static_cast<int>(gLeft));
            if (cell != grid - 1)
                MoveCellPoint(3, right, static_cast<int>(gRight));
        }
        // Tool 1 draws a flat step at the mouse height, tool 2 a line from the bottom to that
        // height, and tool 3 a line from it to the bottom.
        int yA = h;
        int yB = h;
        if (mDrawingTool == 1)
            yA = yB = static_cast<int>(ey);
        else if (mDrawingTool == 2)
            yB = static_cast<int>(ey);
        else if (mDrawingTool == 3)
            yA = static_cast<int>(ey);
        MoveCellPoint(1, left, yA);
        MoveCellPoint(2, right, yB);
    }

    void mouseDown(const juce::MouseEvent& inEvent) override
    {
        mEraseBand = {juce::roundToInt(inEvent.mouseDownPosition.x), 0, 0, this->getHeight()};
        if (inEvent.mods.isRightButtonDown())
        {
            this->setMouseCursor(mEraseCursor);
            return;
        }
        // The base goes first because its click can add a point, which DrawInCell must then find
        // in mPointCentres.
        Base::mouseDown(inEvent);
        if (mDrawingTool != 0)
            DrawInCell(inEvent);
    }

    void mouseDrag(const juce::MouseEvent& inEvent) override
    {
        if (inEvent.mods.isRightButtonDown())
        {
            const int down = juce::roundToInt(inEvent.mouseDownPosition.x);
            mEraseBand = {std::min(down, juce::roundToInt(inEvent.position.x)), 0,
                          std::abs(juce::roundToInt(inEvent.position.x - inEvent.mouseDownPosition.x)),
                          this->getHeight()};
            this->repaint();
            return;
        }
        if (mDrawingTool != 0)
            DrawInCell(inEvent);
        else
            Base::mouseDrag(inEvent);
    }

    void mouseUp(const juce::MouseEvent& inEvent) override
    {
        // The band's width tells an erase from other gestures: mouseDown sets it to 0 and a
        // right-button drag widens it.
        if (mEraseBand.getWidth() > 0)
        {
            std::vector<int> inside;
            for (std::size_t j = 0; j < mPointCentres.size(); ++j)
                if (mPointCentres[j].x >= mEraseBand.getX() && mPointCentres[j].x <= mEraseBand.getRight())
                    inside.push_back(static_cast<int>(j));
            std::sort(inside.begin(), inside.end());
            // Goes from the highest index down, because a removal shifts the later points: taking
            // 2 before 3 would turn the old point 3 into 2 and miss it. The indices were collected
            // beforehand, as CanRemovePoint erases from mPointCentres. Point 0 is kept.
            for (auto it = inside.rbegin(); it != inside.rend(); ++it)
                if (*it != 0)
                    this->RemovePoint(*it, true);
            mEraseBand = {};
            this->repaint();
        }
        else
            Base::mouseUp(inEvent);
        // Makes the next press gather its cell again, even if it is the same one, as the points
        // may have changed since.
        mLastCell = -1;
        UpdateCursor();
    }

    void paintOverChildren(juce::Graphics& g) override
    {
        Base::paintOverChildren(g);
        if (mEraseBand.getWidth() >= 1)
        {
            g.setColour(mCursorColour.withAlpha(static_cast<juce::uint8>(38)));
            g.fillRect(mEraseBand);
        }
    }

    void UpdateAfterChildrenLoading() override
    {
        Base::UpdateAfterChildrenLoading();
        // RebuildPoints creates points without calling PointAdded, so the list is filled here,
        // once the base has placed them.
        mPointCentres.clear();
        for (int i = 0; i < this->mNbPoints; ++i)
            mPointCentres.push_back(CentreOf(i));
        mPencilCursor = MakeCursor(0xE9FE);
        mEraseCursor = MakeCursor(0xE9F1);
    }

    int GetDrawingTool() const { return mDrawingTool; }
    bool IsRegenOn() const { return mRegenOn; }
    const std::vector<juce::Point<int>>& GetPointCentres() const { return mPointCentres; }
    juce::Rectangle<int> GetEraseBand() const { return mEraseBand; }

private:
    float ValueOf(int inParamId)
    {
        DeclarativeUI::IBoundParameterController* controller = FindController(*this, inParamId);
        return controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
    }

    juce::Point<int> CentreOf(int inIndex) const
    {
        const DraggablePoint* point = this->GetPoint(inIndex);
        return point != nullptr ? point->GetCentre() : juce::Point<int>(-1, -1);
    }

    // Cells may hold fewer than four points at the point limit: a missing
    // point is skipped rather than read past the list.
    void MoveCellPoint(std::size_t inSlot, int inX, int inY)
    {
        if (inSlot >= mCellPoints.size())
            return;
        const int index = mCellPoints[inSlot];
        if (index < 0 || index >= this->mNbPoints)
            return;
        this->MovePoint(inX, inY, index, true, false);
    }

    void UpdateCursor()
    {
        this->setMouseCursor(mDrawingTool != 0 ? mPencilCursor : juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
    }

    juce::MouseCursor MakeCursor(juce::juce_wchar inGlyph) const
    {
        return ALookAndFeel::GetInstance()->MakeGlyphCursor(inGlyph, mCursorColour);
    }

    // For the three position members, -1 means that no title matched; the handlers test for that
    // before they compare ids.
    int mRegenOnPosition = -1;
    bool mRegenOn = false;
    int mRegenAmountPosition = -1;
    float mLastAmount = 0.0f;
    std::vector<float> mStartLevels;
    std::vector<float> mTargetLevels;
    std::mt19937 mRandom;
    int mDrawingToolPosition = -1;
    int mDrawingTool = 0;
    std::vector<juce::Point<int>> mPointCentres;
    std::vector<int> mCellPoints;
    int mLastCell = -1;
    juce::Rectangle<int> mEraseBand;
    juce::MouseCursor mPencilCursor;
    juce::MouseCursor mEraseCursor;
    juce::Colour mCursorColour{0xFFFFFFFFu};
};

} // namespace Vorlake::JuceVorlakeLib::Envelopes
