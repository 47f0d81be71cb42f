#include "CWrapperGUI.h"

#include "Avshim_Parameters.h"
#include "basictools/Log.h"

namespace
{
constexpr const char* kCategory = "gui";
}

AAX_IEffectGUI* CWrapperGUI::Create()
{
    try
    {
        CLog::Write(kCategory, kLogDebug, "create gui aax callback");
        return new CWrapperGUI();
    }
    catch (...)
    {
        return nullptr;
    }
}

CWrapperGUI::CWrapperGUI()
{
    CLog::Write(kCategory, kLogDebug, "CWrapperGUI::CTOR");
}

CWrapperGUI::~CWrapperGUI()
{
    try
    {
        CLog::Write(kCategory, kLogDebug, "CWrapperGUI::DTOR");
    }
    catch (...)
    {
    }
    mFakeHost = nullptr;
}

void CWrapperGUI::CreateViewContents()
{
    CLog::Write(kCategory, kLogDebug, "CWrapperGUI::CreateViewContents");
}

void CWrapperGUI::CreateViewContainer()
{
    try
    {
        CLog::Write(kCategory, kLogDebug, "CWrapperGUI::CreateViewContainer");
        // The effect parameters of a shell instance are always the shell's own.
        if (auto* parameters = dynamic_cast<Avshim_Parameters*>(GetEffectParameters()))
            mFakeHost = parameters->GetFakeHost();
        if (mFakeHost != nullptr)
            mFakeHost->CreateGUI(GetViewContainer());
    }
    catch (...)
    {
    }
}

void CWrapperGUI::DeleteViewContainer()
{
    try
    {
        CLog::Write(kCategory, kLogDebug, "CWrapperGUI::DeleteViewContainer");
        if (mFakeHost != nullptr)
            mFakeHost->CloseGUI();
    }
    catch (...)
    {
    }
}

AAX_Result CWrapperGUI::GetViewSize(AAX_Point* ioSize) const
{
    try
    {
        CLog::Write(kCategory, kLogDebug, "CWrapperGUI::GetViewSize");
        if (mFakeHost != nullptr && ioSize != nullptr)
            mFakeHost->GetViewSize(ioSize->horz, ioSize->vert);
    }
    catch (...)
    {
    }
    return AAX_SUCCESS;
}

AAX_Result CWrapperGUI::TimerWakeup()
{
    try
    {
        if (mFakeHost != nullptr)
            mFakeHost->TimerWakeup();
    }
    catch (...)
    {
    }
    return AAX_SUCCESS;
}
