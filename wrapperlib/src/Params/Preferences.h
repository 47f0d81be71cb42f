// The values that belong to the user's installation rather than to a project or
// a preset: parameters marked to be saved in the preference file, data
// parameters (byte blocks), and named editor values and texts. They are kept in
// memory and read from and written to one small XML file, "plugin.pref.xml":
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <rootnode>
//     <param name="..." value="0.500000"/>      parameter value
//     <gui name="..." value="1.000000"/>        editor value
//     <guiStr name="..." value="text"/>         editor text
//     <param name="..." data="QmFzZTY0"/>       data parameter (Base64)
//   </rootnode>
#pragma once

#include "basictools/Log.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

// The log line of a preference file that could not be read or written: the
// message, the path and, for a standard exception, " : " and its text.
void LogPreferenceFileError(std::string_view inCategory, const char* inMessage, const std::string& inPath,
                            const char* inException);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string EncodeBase64(const std::uint8_t* inBytes, std::size_t inSize);
// Decodes Base64 text; false for a character outside the alphabet, "=" before
// the third character of a group, text after the padding, or an incomplete
// last group (outBytes then holds what was decoded before the fault).
bool DecodeBase64(std::string_view inText, std::vector<std::uint8_t>& outBytes);

class Preferences
{
public:
    static constexpr const char* kFileName = "plugin.pref.xml";

    Preferences() = default;
    Preferences(const Preferences&) = default;
    Preferences& operator=(const Preferences&) = default;
    virtual ~Preferences() = default;

    // Points the object at the preferences of the product installed in the
    // folder F = GetParentDirectory(inFolder) (the controller passes its
    // resources folder). They live in the user's folder of the product,
    // GetUserPreferencesFolder(inProductName) + "/plugin.pref.xml", so that
    // they are per user and writable whatever the installation folder allows,
    // and one product keeps one file whatever layout it is installed in;
    // F + "/tmp/plugin.pref.xml", where earlier versions kept them, is still
    // read while the user's file is still missing. Without a user data
    // folder the file stays at F + "/tmp/plugin.pref.xml". Without a product
    // name the installation folder names it (a bundle NAME.vst3 its NAME); a
    // file in the user's folder named after F, where earlier versions kept it
    // when that name differs, is read instead of F's while the product's own
    // file does not exist.
    void SetFolder(const std::string& inFolder, const std::string& inProductName);
    // The same for the product of the running module (Resources::GetProductName).
    void SetFolder(const std::string& inFolder);
    // The file becomes plugin.pref.xml in the per-user folder of the product
    // (GetUserPreferencesFolder).
    void SetUserFolder(const std::string& inProductName);
    // The user's application data folder + "/Vorlake/" + product name.
    static std::string GetUserPreferencesFolder(const std::string& inProductName);
    const std::string& GetFilePath() const { return mFilePath; }
    // The former location read when the file does not exist (empty when none).
    const std::string& GetFormerFilePath() const { return mFormerFilePath; }

    // The first parameter entry of that name gets the value; without one the
    // entry is appended.
    void SetValue(const std::string& inName, float inValue);
    // The first data entry of that name gets a copy of the bytes; without one
    // the entry is appended.
    void SetData(const std::string& inName, const std::uint8_t* inBytes, std::size_t inSize);
    // The first parameter value or data entry of that name.
    std::optional<float> GetValue(std::string_view inName) const;
    const std::vector<std::uint8_t>* GetData(std::string_view inName) const;

    // Replaces the contents with the file's (or, while it does not exist, the
    // former location's). False, with the containers empty,
    // when the file is missing or not a readable preference document (a corrupt
    // file is logged and treated like a missing one). Elements without their
    // required attributes and data entries with bad Base64 are logged and
    // skipped; the other entries load.
    bool Load();
    // Writes the contents to the file: the folder is created when missing and
    // the file is replaced only once the new one is complete, so a failed save
    // leaves the previous file intact. False (logged) on failure.
    bool Save() const;

    std::vector<std::pair<std::string, float>> mParams;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> mData;
    std::map<std::string, float> mGuiValues;
    std::map<std::string, std::string> mGuiStrings;
    std::string mFilePath;

private:
    void Clear();
    // Save's work: builds the document and writes it; may throw.
    bool WriteFile() const;

    std::string mFormerFilePath;
};

} // namespace Vorlake::WrapperLib
