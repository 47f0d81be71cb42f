/*
 * Loads a voice file into a bank held in memory and serves its voices as preset values. LoadFile
 * drops the former result, checks the path and the file, reads all bytes, lets the bank parse them
 * and gathers warnings. The voice getters then convert on demand from that bank into members that
 * they return by reference. Because even the getters write to members, one object must not be used
 * from two threads at once without a lock.
 */
#include "Preset/ClassicVoiceConvertor.h"

#include "Preset/PresetLocations.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/TextEncoding.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Oskelund
{

namespace
{
constexpr const char* kLogCategory = "preset";

// Gives errors and warnings one common form, so that each message names its file when it is shown
// on its own.
std::string FileMessage(const std::string& inPathText, const std::string& inProblem)
{
    return "Classic voice file \"" + inPathText + "\": " + inProblem;
}
} // namespace

// The curve is the same for every voice, so it is built once and kept constant.
KyvPresetConvertor::KyvPresetConvertor() : mLevelScalingBlock(MakeDefaultLevelScalingBlock()) {}

// Clears the error, warnings and voices before anything can fail, so no early return leaves the
// previous file's voices behind.
bool KyvPresetConvertor::LoadFile(const std::u16string& inPath)
{
    mLoadError.clear();
    mLoadWarnings.clear();
    mBank.ClearVoices();

    std::string pathText;
    try
    {
        pathText = WStringToUtf8(inPath);
    }
    catch (const std::exception&)
    {
        // There is no printable path at this point, so the message carries "?" in its place.
        mLoadError = FileMessage("?", "the path is not a valid UTF-16 text");
        CLog::Write(kLogCategory, kLogError, "[KyvPresetConvertor] ", mLoadError);
        return false;
    }
    // Stores and logs the reason and returns false, so that a check can end the load in one
    // statement. It refers to pathText, which must hold the converted path before the first use.
    const auto fail = [&](const std::string& inProblem) {
        mLoadError = FileMessage(pathText, inProblem);
        CLog::Write(kLogCategory, kLogError, "[KyvPresetConvertor] ", mLoadError);
        return false;
    };

    const std::filesystem::path path = Vorlake::JuceVorlakeLib::PresetPathFromUtf8(pathText);
    std::error_code error;
    // The overload with an error code reports trouble without throwing. It follows symbolic links,
    // so a link to a regular file passes, while a folder is turned away below.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return fail("the file does not exist or cannot be reached");
    if (!std::filesystem::is_regular_file(status))
        return fail("not a regular file");

    // Checking the size first lets the message give both numbers. The limit is passed to the read
    // as well, since the file can grow between the two steps.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return fail("the size of the file cannot be read");
    if (size > kClassicMaxFileSize)
        return fail("the file has " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(kClassicMaxFileSize) + " a voice file may have");

    // The whole file is read before it is scanned. A read error therefore
    // refuses the file with no voices, rather than keeping the voices of the
    // part read before it: the import would otherwise add a cut-short bank as
    // if it were the whole file.
    std::string why;
    const std::optional<std::string> text = ReadRegularFile(path, kClassicMaxFileSize, why);
    if (!text)
        return fail("the file cannot be read (" + why + ")");
    // Where char is signed, a byte such as 0xF0 is held as -16; the conversion to uint8_t brings
    // it back to 240, which the parser compares with.
    const std::vector<std::uint8_t> bytes(text->begin(), text->end());

    const ClassicVoiceReadResult result = mBank.Read(bytes);
    // Warnings are kept before the status is looked at, so a refused file also tells what was
    // skipped, for example a dump with a wrong byte count.
    for (const std::string& warning : result.mWarnings)
    {
        mLoadWarnings.push_back(FileMessage(pathText, warning));
        CLog::Write(kLogCategory, kLogWarning, "[KyvPresetConvertor] ", mLoadWarnings.back());
    }
    if (result.mStatus != ClassicVoiceReadResult::Status::kOk)
        return fail(result.mProblem);
    // Out-of-range fields are converted as the nearest value the classic
    // instrument has; the user is told which voice sounds other than its file says.
    for (int voice = 0; voice < mBank.GetVoiceCount(); ++voice)
        for (const ClassicFineFrequencyClamp& clamp : FindClampedFineFrequencies(mBank.GetVoice(voice)))
        {
            // Messages count voices from 1, while GetVoiceName takes the index from 0.
            mLoadWarnings.push_back(
                FileMessage(pathText, "voice " + std::to_string(voice + 1) + " \"" + GetVoiceName(voice) +
                                          "\", operator " + std::to_string(clamp.mOperator) + ": fine frequency " +
                                          std::to_string(clamp.mField) + " is out of range (0 to 99), 99 is used"));
            CLog::Write(kLogCategory, kLogWarning, "[KyvPresetConvertor] ", mLoadWarnings.back());
        }
    CLog::Write(kLogCategory, kLogInfo, "[KyvPresetConvertor] ", pathText, " : ", mBank.GetVoiceCount(), " voices");
    return true;
}

int KyvPresetConvertor::GetVoiceCount()
{
    return mBank.GetVoiceCount();
}

// GetVoice checks the index and throws before mName is assigned, so a bad index leaves the
// previous name in place.
const std::string& KyvPresetConvertor::GetVoiceName(int inVoice)
{
    mName = ClassicVoiceName(mBank.GetVoice(inVoice).subspan<kClassicPackedNameOffset, kClassicVoiceNameSize>());
    return mName;
}

// Converts afresh on every call, reusing the storage of the member list. A bad index throws before
// the list is cleared.
const ClassicVoiceParameters& KyvPresetConvertor::GetVoiceParameters(int inVoice)
{
    ConvertClassicVoiceParameters(mBank.GetVoice(inVoice), mParameters);
    return mParameters;
}

const ClassicVoiceStringParameters& KyvPresetConvertor::GetVoiceStringParameters(int inVoice)
{
    ConvertClassicVoiceStringParameters(mBank.GetVoice(inVoice), mLevelScalingBlock, mStringParameters);
    return mStringParameters;
}

const std::string& KyvPresetConvertor::GetLoadError()
{
    return mLoadError;
}

// May hold entries after a successful load as well as after a refused one, so it says nothing
// about the outcome by itself.
const std::vector<std::string>& KyvPresetConvertor::GetLoadWarnings()
{
    return mLoadWarnings;
}

} // namespace Oskelund
