// The shell's AAX editor object: it passes the editor's life cycle on to the
// instance's fake host, which embeds the plug-in's own editor in the host's window.
#pragma once

#include "platform/aax/AAX_EffectGUI.h"

class IFakeHost;

class CWrapperGUI : public AAX_CEffectGUI
{
public:
    // The GUI factory the description registers (procedure 1); null, after
    // logging why, when the object cannot be made.
    static AAX_IEffectGUI* Create();

    CWrapperGUI();

    AAX_Result GetViewSize(AAX_Point* ioSize) const override;
    AAX_Result TimerWakeup() override;

protected:
    ~CWrapperGUI() override;

    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    // The fake host of the instance's effect parameters (not owned).
    IFakeHost* mFakeHost = nullptr;
};
