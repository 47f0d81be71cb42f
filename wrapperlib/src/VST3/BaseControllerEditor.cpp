// The controller's editor: building the GUI file once, handing its root to
// each plug-in view the host asks for, and forgetting views as they go.
#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "basictools/Log.h"

#include <stdexcept>

#include <cstring>

namespace Vorlake::WrapperLib
{

namespace
{
// The size of an editor whose GUI file gave none (or failed to build).
constexpr int kFallbackWidth = 800;
constexpr int kFallbackHeight = 600;
} // namespace

std::unique_ptr<JucedUIBuilder> BaseController::CreateUIBuilder(JucedViewComp& ioRoot)
{
    return std::make_unique<JucedUIBuilder>(*this, &ioRoot, 0);
}

bool BaseController::LoadGui()
{
    ReleaseGui();
    ++mGuiLoadCount;
    mViewComp = std::make_unique<JucedViewComp>();
    mViewComp->setSize(kFallbackWidth, kFallbackHeight);
    mUIBuilder = CreateUIBuilder(*mViewComp);
    mViewComp->SetBuilder(mUIBuilder.get());
    // A widget naming a parameter the instrument lacks is an error of the GUI file.
    mUIBuilder->SetBuildFlags(JuceVorlakeLib::DeclarativeUI::BuildFlag::StrictParameters);
    mGuiLoaded = false;
    if (mGUIXML.empty())
        CLog::Write("gui", kLogError, "No GUI file was found for this instrument");
    else
    {
        try
        {
            mGuiLoaded = mUIBuilder->BuildUI(mGUIXML, {}, {}, true, nullptr);
        }
        catch (const std::exception& error)
        {
            CLog::Write("gui", kLogError, "Building ", mGUIXML, " threw: ", error.what());
        }
        if (!mGuiLoaded)
            CLog::Write("gui", kLogError, "Could not build the GUI file ", mGUIXML, ": ", mUIBuilder->GetLastError());
    }
    if (mViewComp->getWidth() <= 0 || mViewComp->getHeight() <= 0)
        mViewComp->setSize(kFallbackWidth, kFallbackHeight);
    return mGuiLoaded;
}

void BaseController::ReleaseGui()
{
    if (mPlugView != nullptr)
    {
        // A view the host still holds keeps working as an empty window.
        if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView); view != nullptr && mViewComp)
            view->removeChildComponent(mViewComp.get());
    }
    if (mViewComp)
        mViewComp->SetBaseView(nullptr);
    mUIBuilder.reset();
    mViewComp.reset();
    mGuiLoaded = false;
}

Steinberg::IPlugView* PLUGIN_API BaseController::createView(Steinberg::FIDString inName)
{
    try
    {
        // Hosts ask with various names (or none); every request gets the editor.
        CLog::Write("init", kLogDebug, "In : createView ", inName != nullptr ? inName : "(null)");
        if (!mViewComp || !mUIBuilder)
            LoadGui();
        const Steinberg::ViewRect rect(0, 0, mViewComp->getWidth(), mViewComp->getHeight());
        auto* view = new JucedBaseView(this, rect, mUIBuilder.get(), mViewComp.get(), mGuiLoaded);
        mPlugView = view;
        mViewComp->SetBaseView(view);
        view->setSize(mViewComp->getWidth(), mViewComp->getHeight());
        if (mGuiLoaded)
            mViewComp->EmitGuiLoaded();
        if (!mFirstCreateViewDone)
        {
            mFirstCreateViewDone = true;
            CLog::Write("gui", kLogNotice, "First CreateView finished");
        }
        if (!mAudio.mSampleRateSupported.load())
            ShowSampleRateWarning();
        return view;
    }
    catch (const std::exception& error)
    {
        CLog::Write("gui", kLogError, "createView failed: ", error.what());
    }
    catch (...)
    {
        CLog::Write("gui", kLogError, "createView failed");
    }
    return nullptr;
}

void BaseController::ShowSampleRateWarning()
{
    if (mAudio.mSampleRateSupported.load())
        return;
    try
    {
        if (mUIBuilder)
        {
            auto* popup =
                dynamic_cast<JuceVorlakeLib::DeclarativeUI::MessagePopup*>(mUIBuilder->FindComponent("MessagePopup"));
            if (popup == nullptr)
                throw std::runtime_error("Mandatory component MessagePopup not found");
            const std::string message = "This sample rate is not supported. Please select a sample rate between " +
                                        std::to_string(static_cast<long long>(mMinSampleRate)) + " Hz and " +
                                        std::to_string(static_cast<long long>(mMaxSampleRate)) + " Hz.";
            popup->SetType(JuceVorlakeLib::DeclarativeUI::MessagePopup::kErrorType);
            popup->SetTitleText("Unsupported Sample Rate");
            popup->SetMessageText(message);
            popup->SetButton(
                0, "Ok", [] { return true; }, true);
            popup->Open();
        }
    }
    catch (const std::exception& error)
    {
        // A GUI file without the popup must not take the host down with it.
        CLog::Write("gui", kLogError, "Cannot show the sample-rate warning: ", error.what());
    }
    if (componentHandler)
        componentHandler->restartComponent(Steinberg::Vst::kLatencyChanged);
}

void BaseController::editorAttached(Steinberg::Vst::EditorView* inView)
{
    CLog::Write("gui", kLogInfo, "Editor attached", inView == mPlugView ? "" : " (not the live view)");
}

void BaseController::editorRemoved(Steinberg::Vst::EditorView* inView)
{
    CLog::Write("gui", kLogInfo, "Editor removed", inView == mPlugView ? "" : " (not the live view)");
}

void BaseController::editorDestroyed(Steinberg::Vst::EditorView* inView)
{
    // Hosts may destroy an older view after opening a new one: only the live
    // view's end detaches the root.
    if (inView == nullptr || inView != mPlugView)
        return;
    mPlugView = nullptr;
    if (mViewComp)
        mViewComp->SetBaseView(nullptr);
}

} // namespace Vorlake::WrapperLib
