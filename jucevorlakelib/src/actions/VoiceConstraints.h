// Two small actions that tie the editor to parameter values: the envelope
// panel manager shows one of two panels for the envelope being edited, and
// the unison constrainer keeps the polyphony within what unison leaves.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

namespace DeclarativeUI
{
class UIBuilder;
class SmartComponent;
} // namespace DeclarativeUI

// Offered by a builder whose plug-in can tell that a preset is being loaded;
// without it nothing is ever considered loading.
class IPresetLoadingQuery
{
public:
    virtual ~IPresetLoadingQuery() = default;
    virtual bool IsPresetLoading() const = 0;
};

class MsegPanelManager : public DeclarativeUI::IViewControlled, public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<MsegPanelManager> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                    const std::string& inTitle);
    MsegPanelManager(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const std::vector<int>& inParamIds, int inEnvelopeCount);

    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;

    void AddPanel(DeclarativeUI::SmartComponent* inPanel);
    void AddPresetList(DeclarativeUI::SmartComponent* inList);
    int GetSelectedPanel() const { return mSelectedPanel; }
    int GetSelectedEnvelope() const { return mSelectedEnvelope; }

private:
    void SelectPanel(int inPanel);

    std::int32_t mSelectedPanel = 0;
    std::int32_t mSelectedEnvelope = -1;
    std::int32_t mEnvelopeCount;
    std::vector<DeclarativeUI::SmartComponent*> mPanels;
    std::vector<DeclarativeUI::SmartComponent*> mPresetLists;
    std::vector<int> mParamIds;
};

class UnisonPolyConstrainer : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public DeclarativeUI::Signals
{
public:
    static std::unique_ptr<UnisonPolyConstrainer> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inTitle);
    // inParamIds: poly mode, unison voices, polyphony, unison switch.
    UnisonPolyConstrainer(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                          const std::vector<int>& inParamIds, std::vector<int> inPolyValues,
                          const IPresetLoadingQuery* inLoading);

    void UpdateViewFromModel(int inParamId) override;

    bool mInvertPolyMode = false;
    const std::vector<int>& GetPolyValues() const { return mPolyValues; }
    int GetCurrentPolyphony() const { return mCurrentPolyphony; }
    int GetRememberedPolyphony() const { return mRememberedPolyphony; }

private:
    bool IsBusy() const { return mLoading != nullptr && mLoading->IsPresetLoading(); }
    void Evaluate(bool inForce);
    void WritePolyphonyIndex(int inIndex);

    bool mPolyOn = false;
    bool mUnisonActive = true;
    std::int32_t mUnisonVoices = 1;
    std::int32_t mCurrentPolyphony = 1;
    std::int32_t mRememberedPolyphony = 1;
    bool mPolyphonyNotReported = true;
    std::vector<int> mParamIds;
    std::vector<int> mPolyValues;
    std::vector<int> mUnisonValues;
    const IPresetLoadingQuery* mLoading;
    DeclarativeUI::SignalOf<void(int, int)> mDisableItem;
};

// Registers the creators of the envelope panel, voice constraint, A/B and
// file path actions (once).
void RegisterValueActions();

} // namespace Vorlake::JuceVorlakeLib
