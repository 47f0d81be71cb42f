// The parameter-bound envelope editor with a sustain point that is also the
// loop end, and a loop start ("loopablemultisegment"). The loop is shown with
// two pins and a shaded region, or hidden, the sustain point then marked by
// its point image. Both indices stay valid through every edit.
#pragma once

#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/LooperPin.h"

namespace Vorlake::JuceVorlakeLib::Envelopes
{

// The LooperPin::Owner base is how the pins report presses and drags back to the editor that owns
// them. Point indices count from 0, and the gap kept between loop start and sustain depends on
// mSupportEmptyLoop.
class LoopableMultipointEnvelopEditor : public BasicMultiPointEnvelopEditor,
                                        public LooperPin::Owner,
                                        public LooperPinAttributes
{
public:
    LoopableMultipointEnvelopEditor(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                                    const std::vector<int>& inParamIds);
    ~LoopableMultipointEnvelopEditor() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Takes no index: it reads the sustain and loop start parameters itself, so the model must
    // hold the new values before the call.
    virtual void LoopEndChanged();
    // inNotify governs only the writing of the sustain; a loop start that has to give way is
    // written regardless.
    virtual void SetSustainPoint(int inIndex, bool inNotify);
    void SetLoopDisplay(bool inShow);

    void InitFromXml(const DeclarativeUI::ParametersAttributes& inParams, const XmlNode& inNode,
                     DeclarativeUI::SShared& ioShared) override;
    int InsertPoint(int inX, int inY, float inCurveLeft, float inCurveRight, bool inSend) override;
    void RemovePoint(int inIndex, bool inSend) override;
    void SetNbPoints(int inCount) override;
    void EmitPointMoved(int inIndex) override;
    void SetDisplayMode(int inMode) override;
    void PointDoubleClicked(DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void UpdateViewFromModel(int inParamId) override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void paintOverChildren(juce::Graphics& ioGraphics) override;
    void PinPressed(int inPin) override;
    void PinReleased(int inPin) override;
    void PinDragged(int inPin, juce::Point<int> inCorner) override;

    int GetLoopStart() const { return mLoopStart; }
    int GetSustain() const { return mSustain; }
    bool IsLoopShown() const { return mLoopShown; }
    LooperPin& GetStartPin() { return *mStartPin; }
    LooperPin& GetEndPin() { return *mEndPin; }

protected:
    void ReadParamRoles() override;
    void WriteSustain(int inIndex);
    void WriteLoopStart(int inIndex);
    int ReadIndex(int inParamId);
    void PlaceStartPin();
    void PlaceEndPin();
    void ApplySustainMark();
    void SizePins();
    // Is -1 without points, so the count must be checked before this is used to index an array.
    int Last() const { return mNbPoints - 1; }
    // The smallest distance from loop start to sustain: 0 lets both share a point, 1 keeps a
    // segment between them.
    int Empty() const { return mSupportEmptyLoop ? 0 : 1; }
    // How far the highest sustain lies below the last point: with six points Last() - OnLast() is
    // 5 or 4.
    int OnLast() const { return mLoopOnLastPoint ? 0 : 1; }

    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    // The number of the pin being dragged, 0 for the start and 1 for the end, or -1 when none is.
    int mDraggedPin = -1;
    // For the three parameter ids -1 means unbound. Other negative ids are valid, so test for -1
    // and not for a value below 0.
    int mLoopStartParam = -1;
    int mSustainParam = -1;
    int mDisplayParam = -1;
    // The defaults describe a loop over the first segment, from point 0 to point 1.
    int mLoopStart = 0;
    int mSustain = 1;
    // Records whether the loop is wanted, not whether the pins can be seen: it stays true while
    // another display mode hides them.
    bool mLoopShown = false;
};

void RegisterLoopableWidgets();

} // namespace Vorlake::JuceVorlakeLib::Envelopes
