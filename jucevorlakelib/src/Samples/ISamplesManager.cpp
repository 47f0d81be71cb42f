/*
 * Adds log lines to the reading of sample records, keeps the set of listeners, and finds an
 * instrument's samples folder. A failed read arrives as fields of a result, not as an exception,
 * and is logged here. Both notification rounds walk a set of their own, so a listener may leave
 * while being told.
 */
#include "Samples/ISamplesManager.h"

#include "Samples/AudioSampleArchive.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/TextEncoding.h"

#include <atomic>
#include <iomanip>
#include <sstream>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
std::filesystem::path FromUtf8(const std::string& inText)
{
    // A path made from the plain string would be read in the platform's narrow encoding, on
    // Windows a code page that can garble non-ASCII names.
    return std::filesystem::path(std::u8string(inText.begin(), inText.end()));
}
} // namespace

std::string ISamplesManager::SerializeAudioSample(const AudioSample& inSample)
{
    return WriteAudioSampleArchive(inSample);
}

ISamplesManager::~ISamplesManager()
{
    // Emptied before the first call, so a RemoveListener from a callback cannot upset this loop.
    // The derived manager is already destroyed, so listeners must not call its virtual operations.
    const std::set<IListener*> listeners = std::move(mListeners);
    mListeners.clear();
    for (IListener* listener : listeners)
        listener->SamplesManagerDeleted(this);
}

void ISamplesManager::AddListener(IListener* inListener)
{
    if (inListener != nullptr)
        mListeners.insert(inListener);
}

void ISamplesManager::RemoveListener(IListener* inListener)
{
    mListeners.erase(inListener);
}

void ISamplesManager::NotifySampleResolved(std::uint32_t inParamId, std::uint32_t inResultCode,
                                           const std::string& inFullPath)
{
    // The copy keeps the iteration valid; the count skips a listener that an earlier one removed,
    // before its pointer is used. One added meanwhile is first told in the next round.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->SampleResolved(inParamId, inResultCode, inFullPath);
}

ISamplesManager::AudioSample ISamplesManager::DeserializeAudioSample(const std::string& inBytes)
{
    AudioSampleReadResult result = ReadAudioSampleArchive(inBytes);
    using Failure = AudioSampleReadResult::Failure;
    switch (result.mFailure)
    {
        case Failure::kNone:
            break;
        case Failure::kArchive:
            CLog::Write("parameters", kLogError,
                        "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", result.mMessage);
            break;
        case Failure::kStandard:
            CLog::Write("parameters", kLogError,
                        "[AudioSample]: Unable to deserialize audio sample data with error : ", result.mMessage);
            break;
        case Failure::kOther:
            CLog::Write("parameters", kLogError, "[AudioSample]: Unable to deserialize audio sample data");
            break;
    }
    // A stored length of 300 over a 12-character path is read as 12.
    if (result.mLengthCut)
        CLog::Write("parameters", kLogWarning, "[AudioSample]: the stored path length ", result.mStoredLength,
                    " does not fit the path; read as ", result.mSample.mPath.mLength);
    static std::atomic<bool> sLegacyLogged{false};
    // The exchange comes last, so only a record read without failure uses up the process's single
    // line.
    if (result.mLegacy && result.mFailure == Failure::kNone && !sLegacyLogged.exchange(true))
        CLog::Write("parameters", kLogInfo,
                    "[AudioSample]: read a sample record of the earlier \"KYVSMP\" form; it is written anew as an "
                    "archive when saved");
    return result.mSample;
}

std::filesystem::path ISamplesManager::LocateSamplesFolder(const std::string& inFolderName)
{
    namespace fs = std::filesystem;
    // The module file, its folder and that folder's parent go: for a module in
    // a bundle, the bundle's root folder is left.
    std::string base = GetCurrentModulePath();
    for (int i = 0; i < 3; ++i)
        base = GetParentDirectory(base);
    const fs::path name = FromUtf8(inFolderName);
    fs::path result = FromUtf8(Resources::GetInstance()->GetProgramDataFolder()) / kMakerFolderName / "Samples" / name;
    std::error_code error;
    if (!base.empty() && fs::is_directory(FromUtf8(base), error))
    {
        const fs::file_status status = fs::status(result, error);
        // On an error is_empty gives false, so a folder without any permissions needs the test of
        // its own.
        const bool unusable = !fs::exists(status) || fs::is_empty(result, error) ||
                              (status.permissions() & fs::perms::all) == fs::perms::none;
        if (unusable)
        {
            const fs::path second = FromUtf8(base) / "data" / "sample" / name;
            if (fs::exists(second, error))
                result = second;
        }
    }
    // When neither folder exists, the program-data path is still returned, so callers must check
    // it.
    if (fs::exists(result, error))
    {
        std::ostringstream quoted;
        // With "&" as the escape, backslashes stay single and C:\A&B is logged as "C:\A&&B".
        quoted << std::quoted(result.string(), '"', '&');
        CLog::Write("description", kLogInfo, "[CONF] Samples located on ", quoted.str());
    }
    else
        CLog::Write("description", kLogInfo, "[CONF] No samples folder defined.");
    return result;
}

} // namespace Vorlake::JuceVorlakeLib
