// The end of a population pass: filter descriptions from "descriptions.xml"
// and the seven default tags with their files.
#include "PresetBrowser/PresetBrowserController.h"
#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlReader.h"
#include "Json/DefaultTags.h"
#include "Json/TagFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{

bool PresetBrowserController::ImportDescriptions()
{
    // An undefined folder in absolute form is the current directory.
    const std::string folder = Resources::GetInstance()->GetResourcesFolder();
    std::error_code error;
    const std::filesystem::path absolute =
        folder.empty() ? std::filesystem::current_path(error) : std::filesystem::absolute(folder, error);
    if (error)
        return false;
    return ImportDescriptions((absolute / "descriptions.xml").string());
}

bool PresetBrowserController::ImportDescriptions(const std::string& inFile)
{
    PresetBrowserModel* model = GetUsableModel();
    std::error_code error;
    if (model == nullptr || !std::filesystem::exists(inFile, error) || error)
        return false;
    XMLReader reader{std::filesystem::path(inFile)};
    if (!reader.IsValid())
        return false;
    Database& database = model->GetDatabase();
    // One unit: an item lacking an attribute throws, and no description of
    // this pass is kept.
    ScopedTransaction transaction(database);
    // The texts are bound, never written into the statement: a quote or any
    // other character of the file stays text. The new rows are inserted once
    // every item has been looked up (so of two new items with one name the
    // first wins), in document order and a few hundred per statement: a
    // library built with the smallest limit takes 999 bound values in one
    // statement, and one insert of every row would then fail and store none.
    constexpr std::size_t kRowsPerInsert = 300;
    SqlValues fresh;
    for (auto item = XmlNamedChildIterator::Begin(reader.GetRootNode(), "item"); item; ++item)
    {
        const std::string table = GetRequiredAttribute(item.Get(), "table_display_name");
        const std::string name = GetRequiredAttribute(item.Get(), "name");
        const std::string description = GetRequiredAttribute(item.Get(), "description");
        const std::string key = database.executeText(
            "SELECT key_id FROM Descriptions WHERE table_display_name=? AND name=?", {table, name});
        if (!key.empty())
            database.execute("UPDATE Descriptions SET description = ? WHERE table_display_name = ? AND name = ?",
                             {description, table, name});
        else
            fresh.insert(fresh.end(), {table, name, description});
    }
    for (std::size_t first = 0; first < fresh.size(); first += 3 * kRowsPerInsert)
    {
        const std::size_t last = std::min(fresh.size(), first + 3 * kRowsPerInsert);
        std::string values;
        for (std::size_t row = first; row < last; row += 3)
            values += values.empty() ? "(?, ?, ?)" : ", (?, ?, ?)";
        database.execute("INSERT OR IGNORE INTO Descriptions (table_display_name, name, description) VALUES " + values,
                         SqlValues(fresh.begin() + static_cast<std::ptrdiff_t>(first),
                                   fresh.begin() + static_cast<std::ptrdiff_t>(last)));
    }
    transaction.Commit();
    return true;
}

void PresetBrowserController::SyncDefaultTags()
{
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(model->GetDatabaseFolder()) / "Shared" / "Tags";
    std::filesystem::create_directories(folder, error);
    // Tag files saved by a process that died half-way.
    RemoveStaleTemporaryFiles(folder);
    for (const JsonData::Tag& defaults : DefaultTags())
    {
        // A missing or unreadable file is made again from its default record;
        // a file is rewritten only once its links agree with it.
        TagFile tag(defaults.name, *this);
        tag.Save(true);
    }
    model->DeleteNonDefaultTags();
}

} // namespace Vorlake::JuceVorlakeLib
