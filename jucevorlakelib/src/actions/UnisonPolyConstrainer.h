// The "unisonpolyconstrainer" action: keeps the polyphony consistent with the
// unison voice count. Polyphony choices above the largest polyphony divided by
// the unison voices are disabled, the polyphony is lowered to the largest
// allowed one, and the user's polyphony comes back when unison is off.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"

#include "basictools/XmlTools.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class UnisonPolyConstrainer : public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public DeclarativeUI::Signals
{
public:
    // Bound to the poly mode, unison voices, polyphony and unison switch
    // parameters, in this order.
    static std::unique_ptr<UnisonPolyConstrainer> Create(const XmlNode& inNode, const std::string& inTitle,
                                                         DeclarativeUI::SShared& ioShared,
                                                         DeclarativeUI::IViewControllerGenerator* inGenerator);

    UnisonPolyConstrainer(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                          const std::vector<int>& inParamIds, std::vector<int> inPolyValues, bool inInvertPolyMode);

    void UpdateViewFromModel(int inParamId) override;
    // Whether a preset is being loaded (the preset manager's answer); none
    // means never.
    void SetBusyQuery(std::function<bool()> inQuery) { mBusyQuery = std::move(inQuery); }

    int GetCurrentPolyphony() const { return mCurrentPolyphony; }
    int GetRememberedPolyphony() const { return mRememberedPolyphony; }
    const std::vector<int>& GetPolyValues() const { return mPolyValues; }

private:
    bool IsBusy() const { return mBusyQuery && mBusyQuery(); }
    void Evaluate(bool inForce);
    void WritePolyphonyIndex(int inIndex);

    bool mPolyOn = false;
    bool mInvertPolyMode = false;
    bool mUnisonActive = true;
    int mUnisonVoices = 1;
    int mCurrentPolyphony = 1;
    int mRememberedPolyphony = 1;
    bool mPolyphonyNotReported = true;
    std::vector<int> mParamIds;
    std::vector<int> mPolyValues;
    std::vector<int> mUnisonValues;
    DeclarativeUI::SignalOf<void(int, int)> mDisableItem;
    std::function<bool()> mBusyQuery;
};

} // namespace Vorlake::JuceVorlakeLib
