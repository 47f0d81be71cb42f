#include "graphics/RenderContext.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

namespace Vorlake::JuceVorlakeLib
{
bool RenderContext::LoadShaderProgram(const std::string& inName)
{
    if (mCurrentProgram != nullptr && inName == mCurrentName)
        return true;
    if (mContext == nullptr)
        return false;
    if (mShaders == nullptr)
    {
        std::string folder;
        if (!Resources::GetInstance()->FindFile("shaders/fragment.glsl", folder, true))
            folder.clear();
        mShaders = ShaderLibrary::FromFolder(folder + "shaders/");
    }
    mCurrentProgram = mShaders->Use(*mContext, inName);
    mCurrentName = mCurrentProgram != nullptr ? inName : std::string();
    if (mCurrentProgram == nullptr)
        CLog::Write("gui", kLogError, KYV_LOG_HERE, mShaders->GetLastError());
    return mCurrentProgram != nullptr;
}

void RenderContext::SetShaderLibrary(std::unique_ptr<ShaderLibrary> inLibrary)
{
    mShaders = std::move(inLibrary);
    mCurrentProgram = nullptr;
    mCurrentName.clear();
}

void RenderContext::ReleaseShaderPrograms()
{
    if (mShaders != nullptr)
        mShaders->Release();
    mCurrentProgram = nullptr;
    mCurrentName.clear();
}
} // namespace Vorlake::JuceVorlakeLib
