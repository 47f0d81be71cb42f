// kyv-presetdb: the preset database as the plug-in opens it, from the command
// line, for tests and for a look at a user's file.
//
//   kyv-presetdb open DB [--instruments NAME,NAME]
//   kyv-presetdb sql DB TEXT [VALUE...]          (rows, then "result CODE")
//   kyv-presetdb status DB get|set|exchange NAME [VALUE]
//   kyv-presetdb catalogue DB add-designer|add-artist|add-type NAME
//   kyv-presetdb catalogue DB add-pack NAME FACTORY
//   kyv-presetdb catalogue DB add-subtype SUBTYPE TYPE
//   kyv-presetdb catalogue DB subtype-names TYPE [INSTRUMENT]
//   kyv-presetdb catalogue DB variation INDEX INSTRUMENT [add]
//   kyv-presetdb catalogue DB rename-pack OLD NEW
//   kyv-presetdb catalogue DB delete-orphans TABLE COLUMN SOURCE [CONDITION]
//   kyv-presetdb add-preset DB FILE              (the preset file's row: "key N")
//   kyv-presetdb featured DB XML [INSTRUMENT]    (the Featured rows of the file)
//   kyv-presetdb result DB [--search T] [--sort K[,DESC]] [--favorites-first] [--featured]
//       (the result query: "sql TEXT", "value V" per bound value, one line per
//       row "key<TAB>name<TAB>pack<TAB>search_found", then "rows N" as read into
//       the model's results)
//   kyv-presetdb result DB --dump rows|sql|matching [--filter CATEGORY=NAME[,NAME...]]... [--search T]
//       [--scope N] [--sort K[,DESC]] [--then K[,DESC]] [--favorites-first] [--featured] [--random]
//       (the browser controller's result query with its filters: CATEGORY is
//       pack, type, subtype, characteristic, designer, artist or variation;
//       rows: "name<TAB>pack<TAB>liked" a row; sql: "sql TEXT" and "value V"
//       per bound value; matching: "Category<TAB>name" per matching name)
//   kyv-presetdb filter DB --category C [--select N,...] [--all] [--instruments NAME,...]
//       [--dump entries|condition|matching|query]
//       (one filter of the browser over the file: C is a member name of the
//       browser controller's filters, Packs, Types, Subtypes, Variations,
//       Artists, Characteristics, Designers or BrowserBanks; --select selects
//       the names additively, "" being the empty name; --all gives the
//       category its "All" entry; the dump prints one entry or matching name
//       a line, the condition of the selection (nothing when it is empty), or
//       the entries query)
//   kyv-presetdb init DB [--foreground] [--instruments NAME,...]
//       (the browser controller's start-up on the file: "decision
//       other|background|foreground", "previous V", "age S", "timer MS" (0:
//       none), then, once the controller is gone, "DBUpdate V")
//   kyv-presetdb write-preset FILE BANK NAME [TYPE] [DESIGNER] [SUBTYPE]
//       (a user preset file of this instrument, as the preset manager saves it)
//   kyv-presetdb tag DB ... and playlist DB ...: see kyv_presetdb_userfiles.cpp
//   kyv-presetdb populate ROOT [--foreground] [--abort-after N] [--resources DIR] [--existed 0|1]
//       (the start-up population of ROOT/db.db3 from the preset folders of
//       ROOT: "decision ...", "background 0|1" once the pass ended, "changed
//       0|1", "rows N" (Preset_Id), "DBUpdate V", "UpdateCounter V"; DIR
//       holds descriptions.xml)
//   kyv-presetdb like DB PATH 0|1                (liking the preset of that file: "written 0|1", "favorite V")
//   kyv-presetdb apply-info DB PATH FIELD=VALUE...  (the information panel's edit: name, bank, comment,
//       designer, artist, type, subtype, favorite; "applied 0|1")
//   kyv-presetdb delete-pack DB NAME             ("deleted 0|1")
//   kyv-presetdb rename-pack DB OLD NEW          ("renamed 1", or "renamed 0: WHY")
//   kyv-presetdb copy-to-bank DB BANK|"+ New Bank" [--name NAME] PATH...
//       (the context menu's copy: the submenu's items, then for "+ New Bank"
//       the check of NAME: "accepted 0|1", and when refused "title T",
//       "message M")
//   kyv-presetdb save-check DB NAME BANK [--record-name N] [--record-bank B] [--sound-design]
//       ("allowed 0|1", "message M")
//   kyv-presetdb wildcard PRESET_EXT BACKUP_EXT  (the file choosers' pattern)
//   kyv-presetdb browse DB [--at-leaf] OP...
//       (hardware browsing; OP is start, category N, step N, enter, back or
//       leave; one line "line1|line2|line3|current" after each)
//   kyv-presetdb console DB QueryPresetFilePaths|QueryPresetNames|QueryPackNames|QueryInstrumentNames
//       TEXT [PACK_OR_PRESET] [INSTRUMENT_OR_PACK]  (one result a line)
//
// Results go to standard output; log lines of the "database" category go to
// standard error (errors only; --verbose adds every statement).
#include "DeclarativeUI/Builder/BuilderBases.h"
#include "NameValidator.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Vorlake::JuceVorlakeLib::Database;
using Vorlake::JuceVorlakeLib::PresetBrowserModel;

namespace
{
// Usage text goes to standard error, so standard output stays free for results. The returned 2 is
// passed on as the exit status by callers writing "return Usage()", which tells a badly formed
// command line from a 1, the status of an operation that failed.
int Usage()
{
    std::fprintf(stderr, "usage: kyv-presetdb "
                         "open|sql|status|catalogue|add-preset|featured|result|filter|init|populate|write-preset|tag|"
                         "playlist DB ... (see "
                         "the "
                         "source's head)\n");
    return 2;
}

// Drops empty pieces: "A,,B," gives A and B, and an empty text gives an empty vector. Callers rely
// on the latter when an option is absent, since Option then returns an empty string. Use SplitAll
// where an empty name has to survive.
std::vector<std::string> SplitNames(const std::string& inList)
{
    std::vector<std::string> names;
    std::stringstream stream(inList);
    for (std::string name; std::getline(stream, name, ',');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

// A NULL column arrives as a null pointer, from which no std::string may be built, so it is
// printed as the word NULL. A column holding that same word as text prints alike.
void PrintRow(int inCount, char** inValues)
{
    std::string line;
    for (int i = 0; i < inCount; ++i)
        line += (i == 0 ? "" : "\t") + std::string(inValues[i] != nullptr ? inValues[i] : "NULL");
    std::printf("%s\n", line.c_str());
}

// Reports the file as it stands once a model has been built over it. The exit status is 0 even
// when "loaded" or "usable" is 0, so a caller has to read the printed lines.
int Open(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    std::vector<std::string> instruments;
    // Stopping one short of the end guarantees that inArgs[i + 1] exists. The loop doesn't break
    // on a match, so the last --instruments wins, whereas Option takes the first.
    for (std::size_t i = 0; i + 1 < inArgs.size(); ++i)
        if (inArgs[i] == "--instruments")
            instruments = SplitNames(inArgs[i + 1]);
    PresetBrowserModel model(inPath, instruments);
    // The version and table count are asked through the model's own database object, not a second
    // one, so they describe what the model works with.
    Database& database = model.GetDatabase();
    std::printf("loaded %d\nusable %d\nversion %d\ntables %d\n", database.IsLoaded() ? 1 : 0, model.IsUsable() ? 1 : 0,
                database.executeInt("PRAGMA user_version"),
                database.executeInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"));
    return 0;
}

// Runs one statement on a bare Database, without a model in between. Rows are printed as they
// arrive and the result code follows them, so a statement that fails midway may show rows before a
// non-zero "result".
int Sql(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.empty())
        return Usage();
    Database database(inPath);
    // The arguments after the statement become the bound values in order: for "SELECT ?, ?" A B,
    // the first placeholder gets A and the second B. The check for empty arguments above keeps
    // begin() + 1 within the vector.
    std::vector<Vorlake::JuceVorlakeLib::SqlValue> values(inArgs.begin() + 1, inArgs.end());
    const int result =
        database.query(inArgs[0], values, [](int inCount, char** inValues, char**) { PrintRow(inCount, inValues); });
    std::printf("result %d\n", result);
    return result == 0 ? 0 : 1;
}

// Runs one status operation and prints code, value and timestamp in the same three lines whichever
// action ran, so that a caller can parse them alike.
int Status(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.size() < 2)
        return Usage();
    PresetBrowserModel model(inPath, {});
    const std::string& action = inArgs[0];
    const std::string& name = inArgs[1];
    // Serves both ways: it carries the new value into "set" and "exchange", and for "get" and
    // "exchange" whatever the call leaves in it is printed.
    std::string value = inArgs.size() > 2 ? inArgs[2] : std::string();
    // Stays 0 for "set", which takes no timestamp, so that action prints an empty value and
    // "timestamp 0". A "set" or "exchange" without a VALUE falls through to the usage error,
    // because the size is tested along with the action.
    std::uint64_t timestamp = 0;
    int code = 0;
    if (action == "get")
        code = model.GetStatus(name, value, timestamp);
    else if (action == "set" && inArgs.size() > 2)
        code = model.SetStatus(name, value);
    else if (action == "exchange" && inArgs.size() > 2)
        code = model.ExchangeStatus(name, value, timestamp);
    else
        return Usage();
    std::printf("code %d\nvalue %s\ntimestamp %llu\n", code, action == "set" ? "" : value.c_str(),
                static_cast<unsigned long long>(timestamp));
    return code == 0 ? 0 : 1;
}

// Puts one preset file into the database in the order the rows depend on each other: instruments
// and variations, then the preset's row, then the links to its characteristics. The file is read
// before the model is built, so an unreadable one returns 1 without touching the database.
int AddPreset(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.empty())
        return Usage();
    Vorlake::JuceVorlakeLib::PresetDataId id;
    if (!Vorlake::JuceVorlakeLib::PresetData::ReadPresetId(inArgs[0], id, 0))
    {
        std::fprintf(stderr, "kyv-presetdb: %s is not a readable preset file\n", inArgs[0].c_str());
        return 1;
    }
    PresetBrowserModel model(inPath, {});
    // As a scan does first: the instrument and variation rows the preset points to.
    std::set<std::uint32_t> instruments;
    // Ids of 0 or less are skipped, and must be before the cast: -1 would turn into 4294967295.
    // The set merges repeats, so the ids 25, 25 and 0 leave the single entry 25.
    for (const std::int32_t instrument : {id.mInstrumentId, id.mInstrumentPart1, id.mInstrumentPart2})
        if (instrument > 0)
            instruments.insert(static_cast<std::uint32_t>(instrument));
    model.AddInstrumentsAndVariations(instruments);
    // The returned key identifies the preset's row for the linking below and is the number
    // printed. 0 counts as failure in the exit status.
    const int key = model.AddOrUpdatePreset(id, inArgs[0], id.mSaveTime);
    auto characteristics = model.GetCharacteristics();
    // Links are made by the preset's key, so this can't move above AddOrUpdatePreset.
    model.LinkPresetToCharacteristics(id.mCharacteristics, key, characteristics);
    std::printf("key %d\n", key);
    return key != 0 ? 0 : 1;
}

// Loads the featured list of the XML file for one instrument. The arguments are in the reverse
// order of the model's call: the file comes first on the command line, the optional instrument
// second.
int Featured(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.empty())
        return Usage();
    PresetBrowserModel model(inPath, {});
    // Without an INSTRUMENT the number is 25. strtoul reports no error here, so a text that
    // doesn't start with a number gives 0.
    const auto instrument =
        inArgs.size() > 1 ? static_cast<std::uint32_t>(std::strtoul(inArgs[1].c_str(), nullptr, 10)) : 25u;
    const bool loaded = model.LoadFeaturedPresets(instrument, inArgs[0]);
    std::printf("loaded %d\n", loaded ? 1 : 0);
    return loaded ? 0 : 1;
}

// The result query straight from the model, with no browser filters; main picks this function when
// --dump is absent. The query is run twice, once raw to print its rows and once through the model
// to fill its results. Comparing the printed rows with the "rows N" line shows whether the model
// read them all.
int Result(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    Vorlake::JuceVorlakeLib::ResultQuerySettings settings;
    for (std::size_t i = 0; i < inArgs.size(); ++i)
    {
        const std::string& arg = inArgs[i];
        // Options that take a value match only if one follows. A trailing "--search" therefore
        // ends in the usage error instead of reading past the end.
        const bool hasValue = i + 1 < inArgs.size();
        if (arg == "--search" && hasValue)
            settings.mSearchText = inArgs[++i];
        else if (arg == "--sort" && hasValue)
        {
            // "2,DESC" gives column 2, descending: atoi stops at the comma, and the rest has to be
            // exactly DESC. "2" and "2,desc" both sort ascending here, unlike in ControllerResult,
            // which accepts the lower case too.
            const std::string& sort = inArgs[++i];
            settings.mSortColumn = std::atoi(sort.c_str());
            const std::size_t comma = sort.find(',');
            settings.mSortDescending = comma != std::string::npos && sort.substr(comma + 1) == "DESC";
        }
        else if (arg == "--favorites-first")
            settings.mFavoritesFirst = true;
        else if (arg == "--featured")
            settings.mFeaturedOrder = true;
        else
            return Usage();
    }
    PresetBrowserModel model(inPath, {"KYV V"});
    // The query is built separately from RunResultQuery below so that its text and bound values
    // can be shown. Both calls must get the same settings and instrument for the output to be
    // about one query.
    const auto query = model.BuildResultQuery(settings, Vorlake::JuceVorlakeLib::kProductInstrumentId);
    std::printf("sql %s\n", query.mSql.c_str());
    for (const auto& value : query.mValues)
        std::printf("value %s\n", value.GetText().c_str());
    // The search_found column is read only when there is a search text. It follows the regular
    // result columns, so its index equals kResultColumnCount; without a search a "-" takes its
    // place.
    const bool search = !settings.mSearchText.empty();
    const int code =
        model.GetDatabase().query(query.mSql, query.mValues, [search](int inCount, char** inValues, char**) {
            // Guards both ways a column can be absent: an index beyond the row's column count and
            // a NULL value. Both print as NULL.
            const auto text = [&](int inColumn) {
                return inColumn < inCount && inValues[inColumn] != nullptr ? inValues[inColumn] : "NULL";
            };
            std::printf("%s\t%s\t%s\t%s\n", text(0), text(1), text(3),
                        search ? text(PresetBrowserModel::kResultColumnCount) : "-");
        });
    // This run fills the model's results, whose size is printed next. The exit status is 0 only if
    // the raw run and this one both returned 0.
    const int read = model.RunResultQuery(settings, Vorlake::JuceVorlakeLib::kProductInstrumentId);
    std::printf("rows %zu\n", model.GetResults().size());
    return code == 0 && read == 0 ? 0 : 1;
}

// Calls one catalogue method of the model and prints what it returns. The exit status is 0 for any
// known action, whatever the key, so success has to be judged from the output; rename-pack and
// delete-orphans print nothing at all.
int Catalogue(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.size() < 2)
        return Usage();
    PresetBrowserModel model(inPath, {});
    const std::string& action = inArgs[0];
    // Reads a missing argument as an empty string, which lets the optional ones be left out
    // without a check for each action. With "add-pack NAME" alone, for example, arg(2) is empty,
    // differs from "1", and the factory argument is false.
    const auto arg = [&inArgs](std::size_t inIndex) {
        return inIndex < inArgs.size() ? inArgs[inIndex] : std::string();
    };
    if (action == "add-designer")
        std::printf("key %d\n", model.GetOrAddSoundDesigner(arg(1)));
    else if (action == "add-artist")
        std::printf("key %d\n", model.GetOrAddArtist(arg(1)));
    else if (action == "add-type")
        std::printf("key %d\n", model.GetOrAddTypeV2(arg(1)));
    else if (action == "add-pack")
        std::printf("key %d\n", model.GetOrAddPack(arg(1), arg(2) == "1"));
    else if (action == "add-subtype")
        std::printf("key %d\n", model.GetOrAddSubtype(arg(1), arg(2)));
    else if (action == "subtype-names")
    {
        // A missing INSTRUMENT reaches strtoul as an empty text and becomes 0.
        const auto instrument = static_cast<std::uint32_t>(std::strtoul(arg(2).c_str(), nullptr, 10));
        for (const std::string& name : model.GetSubtypeNames(arg(1), instrument))
            std::printf("%s\n", name.c_str());
    }
    else if (action == "variation")
        std::printf("key %d\n",
                    model.GetOrAddVariation(std::atoi(arg(1).c_str()),
                                            static_cast<std::uint32_t>(std::strtoul(arg(2).c_str(), nullptr, 10)),
                                            arg(3) == "add"));
    else if (action == "rename-pack")
        model.RenamePack(arg(1), arg(2));
    else if (action == "delete-orphans")
        model.DeleteOrphanRows(arg(1), arg(2), arg(3), arg(4));
    else
        return Usage();
    return 0;
}
} // namespace

// Every piece of a comma-separated list, empty ones included.
std::vector<std::string> SplitAll(const std::string& inList)
{
    // "A,,B" gives A, the empty name and B; "A," gives A and the empty name; an empty text gives
    // one empty name. The result therefore has one more name than there are commas and is not
    // empty for any input.
    std::vector<std::string> names;
    std::size_t from = 0;
    // With "A,B" the first comma is at 1, so A is stored and the search goes on from 2; no further
    // comma is found and the loop ends.
    for (std::size_t comma; (comma = inList.find(',', from)) != std::string::npos; from = comma + 1)
        names.push_back(inList.substr(from, comma - from));
    // The piece after the last comma. If the text ends in a comma, from equals its length, which
    // substr accepts and answers with an empty string.
    names.push_back(inList.substr(from));
    return names;
}

// Returns the argument after the first inName that has one. An absent option and one given an
// empty value both come back empty; where that difference matters, ask Flag as well. The next
// argument is taken as it stands, even if it looks like an option.
std::string Option(const std::vector<std::string>& inArgs, const std::string& inName)
{
    for (std::size_t i = 0; i + 1 < inArgs.size(); ++i)
        if (inArgs[i] == inName)
            return inArgs[i + 1];
    return {};
}

// Looks at each argument regardless of its position, so a value equal to inName counts as the flag
// too.
bool Flag(const std::vector<std::string>& inArgs, const std::string& inName)
{
    return std::find(inArgs.begin(), inArgs.end(), inName) != inArgs.end();
}

// Shows one browser filter on its own. The order matters: the filters are initialised, the wanted
// one is looked up, its "All" entry is set, the entries are read from the file, and only then are
// names selected and the dump made.
int Filter(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    using Vorlake::JuceVorlakeLib::PresetBrowserController;
    using Vorlake::JuceVorlakeLib::SmartFilledController;
    // Declared before the controller so that it is destroyed after it: JUCE has to be running for
    // the controller's whole life. The other commands that make a controller after such an object
    // depend on the same order.
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController controller(inPath, nullptr, SplitNames(Option(inArgs, "--instruments")));
    controller.InitFilterControllers();
    // A null result means that no filter has this name, which also covers a missing --category. It
    // has to be ruled out before filter is used below.
    SmartFilledController* filter = controller.GetFilterByName(Option(inArgs, "--category"));
    if (filter == nullptr)
    {
        std::fprintf(stderr, "kyv-presetdb: unknown category \"%s\"\n", Option(inArgs, "--category").c_str());
        return 2;
    }
    // Set before the entries are read, so that the update below already works with this setting.
    if (Flag(inArgs, "--all"))
        filter->SetAllEntry(true, false);
    controller.UpdateSmartFilledControllers(false, true);
    // Flag is asked because Option can't tell a missing --select from an empty one. An empty one
    // is meaningful: SplitAll turns it into a single empty name, which is then selected, while
    // without the option nothing is.
    if (Flag(inArgs, "--select"))
        for (const std::string& name : SplitAll(Option(inArgs, "--select")))
            filter->ToggleSelectedName(name, true, false);
    // With no --dump, or an empty one, the entries are printed.
    const std::string dump = Option(inArgs, "--dump").empty() ? "entries" : Option(inArgs, "--dump");
    if (dump == "entries")
        for (const std::string& entry : filter->GetEntries())
            std::printf("%s\n", entry.c_str());
    else if (dump == "matching")
        for (const std::string& name : filter->GetMatchingNames())
            std::printf("%s\n", name.c_str());
    else if (dump == "condition")
    {
        // BuildCondition fills both strings, but only the condition is printed. An empty one
        // prints no line, so a caller can tell "no selection" from a condition.
        std::string condition;
        std::string joins;
        filter->BuildCondition(" OR ", condition, joins);
        if (!condition.empty())
            std::printf("%s\n", condition.c_str());
    }
    else if (dump == "query")
        std::printf("%s\n", filter->BuildEntriesQuery("", " WHERE (0=0)", filter->GetCategory().key, "", "").c_str());
    else
        return Usage();
    return 0;
}

// Runs the controller's start-up on the file and prints what it decided. The inner block ends the
// controller's life before the status is read again, so the DBUpdate line shows what remains in
// the file after the controller has gone.
int Init(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    using Vorlake::JuceVorlakeLib::PresetBrowserController;
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        PresetBrowserController controller(inPath, nullptr, SplitNames(Option(inArgs, "--instruments")));
        // The second argument is true unless --foreground is given. Populate calls Initialize in
        // the same way.
        controller.Initialize(true, !Flag(inArgs, "--foreground"), false);
        // Printed as it is when the controller reports ClaimDecision::None, whose case leaves the
        // text alone.
        const char* decision = "none";
        switch (controller.GetClaimDecision())
        {
            case PresetBrowserController::ClaimDecision::OtherInstance:
                decision = "other";
                break;
            case PresetBrowserController::ClaimDecision::Background:
                decision = "background";
                break;
            case PresetBrowserController::ClaimDecision::Foreground:
                decision = "foreground";
                break;
            case PresetBrowserController::ClaimDecision::None:
                break;
        }
        // Printed before the wait below, so that the timer interval and the pending state are
        // those Initialize left, not those after a finished pass.
        std::printf("decision %s\nprevious %s\nage %llu\ntimer %d\npending %d\n", decision,
                    controller.GetClaimPreviousValue().c_str(),
                    static_cast<unsigned long long>(controller.GetClaimAge()), controller.GetPopulateTimerInterval(),
                    controller.IsPopulatePending() ? 1 : 0);
        // A pass this tool started runs to its end (one stopped early marks nothing done).
        while (controller.HasPopulateTask() && !controller.IsPopulateTaskReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A fresh model, built once the controller is destroyed, reads the status from the file and
    // not from anything the controller held.
    PresetBrowserModel model(inPath, {});
    std::string value;
    std::uint64_t timestamp = 0;
    model.GetStatus(PresetBrowserModel::kUpdateStatus, value, timestamp);
    std::printf("DBUpdate %s\n", value.c_str());
    return 0;
}

// The browser controller's member name of a --filter category.
std::string FilterMember(const std::string& inKey)
{
    // Built once, at the first call. A key that isn't listed is returned unchanged, so "Packs"
    // works as well as "pack", and a wrong one is left for GetFilterByName to turn down.
    static const std::map<std::string, std::string> names = {
        {"pack", "Packs"},          {"type", "Types"},
        {"subtype", "Subtypes"},    {"characteristic", "Characteristics"},
        {"designer", "Designers"},  {"artist", "Artists"},
        {"variation", "Variations"}};
    const auto found = names.find(inKey);
    return found != names.end() ? found->second : inKey;
}

// The result query as the browser makes it, filters included. While the arguments are read,
// --filter and --random act on the controller at once and the other options collect in settings. A
// single filterPresetList call then applies everything, so the options may come in any order.
int ControllerResult(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    using Vorlake::JuceVorlakeLib::PresetBrowserController;
    const juce::ScopedJuceInitialiser_GUI juce;
    PresetBrowserController controller(inPath, nullptr, {"KYV V"});
    controller.InitFilterControllers();
    // Has to come before the argument loop, so that the filters have their entries when names are
    // selected in them.
    controller.UpdateSmartFilledControllers(false, true);
    Vorlake::JuceVorlakeLib::ResultQuerySettings settings;
    std::string dump;
    // Shared by --sort and --then, which differ only in the pair of settings they fill. "3,desc"
    // gives key 3 and descending; "3" and "3,ASC" give key 3 and ascending.
    const auto sortKey = [](const std::string& inText, int& outKey, bool& outDescending) {
        outKey = std::atoi(inText.c_str());
        const std::size_t comma = inText.find(',');
        outDescending =
            comma != std::string::npos && (inText.substr(comma + 1) == "DESC" || inText.substr(comma + 1) == "desc");
    };
    for (std::size_t i = 0; i < inArgs.size(); ++i)
    {
        const std::string& arg = inArgs[i];
        const bool hasValue = i + 1 < inArgs.size();
        if (arg == "--dump" && hasValue)
            dump = inArgs[++i];
        else if (arg == "--filter" && hasValue)
        {
            // For "pack=A,B" the equal sign is at 4, so the key "pack" becomes the member name
            // Packs, and A and B are selected in it. A repeated --filter adds to the selections
            // made before it.
            const std::string& filter = inArgs[++i];
            // A text without an equal sign is sent to the null case before substr is used: with
            // npos, substr(0, npos) would take the whole text as the category.
            const std::size_t equal = filter.find('=');
            Vorlake::JuceVorlakeLib::SmartFilledController* controllerOf =
                equal == std::string::npos ? nullptr
                                           : controller.GetFilterByName(FilterMember(filter.substr(0, equal)));
            if (controllerOf == nullptr)
            {
                std::fprintf(stderr, "kyv-presetdb: unknown filter \"%s\"\n", filter.c_str());
                return 2;
            }
            // SplitNames drops empty pieces, so "type=" selects nothing here. The empty name can
            // be selected with the filter command, which splits with SplitAll.
            for (const std::string& name : SplitNames(filter.substr(equal + 1)))
                controllerOf->ToggleSelectedName(name, true, false);
        }
        else if (arg == "--search" && hasValue)
            settings.mSearchText = inArgs[++i];
        else if (arg == "--scope" && hasValue)
            settings.mBrowseScope = std::atoi(inArgs[++i].c_str());
        else if (arg == "--sort" && hasValue)
            sortKey(inArgs[++i], settings.mSortColumn, settings.mSortDescending);
        else if (arg == "--then" && hasValue)
            sortKey(inArgs[++i], settings.mSecondarySortColumn, settings.mSecondarySortDescending);
        else if (arg == "--favorites-first")
            settings.mFavoritesFirst = true;
        else if (arg == "--featured")
            settings.mFeaturedOrder = true;
        else if (arg == "--random")
            controller.mRandomOrder = true;
        else
            return Usage();
    }
    // Runs the query and leaves its rows in the model's results, which the rows dump reads. It has
    // to follow the whole argument loop, because later options may still change the filters, the
    // settings or mRandomOrder.
    controller.filterPresetList(settings.mSearchText, settings.mBrowseScope, settings.mFavoritesFirst,
                                settings.mFeaturedOrder, settings.mSortColumn, settings.mSortDescending,
                                settings.mSecondarySortColumn, settings.mSecondarySortDescending);
    if (dump == "rows")
        for (const auto& entry : controller.GetModel()->GetResults())
            std::printf("%s\t%s\t%d\n", entry.mId.mName.c_str(), entry.mId.mPack.c_str(), entry.mId.mFavorite ? 1 : 0);
    else if (dump == "sql")
    {
        // Takes no settings of its own and works from the controller's state, so it has to come
        // after filterPresetList.
        const auto query = controller.BuildFilterQuery();
        std::printf("sql %s\n", query.mSql.c_str());
        for (const auto& value : query.mValues)
            std::printf("value %s\n", value.GetText().c_str());
    }
    else if (dump == "matching")
        for (const std::string& category : Vorlake::JuceVorlakeLib::GetFilterCategoryNames())
            for (const std::string& name : controller.GetFilterByName(category)->GetMatchingNames())
                std::printf("%s\t%s\n", category.c_str(), name.c_str());
    else
        return Usage();
    return 0;
}

// Runs a whole start-up population below inRoot, waits for it and prints the outcome. Options that
// influence the pass are handed over before Initialize starts it. The row count and status values
// are read by a new model after the controller's block has ended.
int Populate(const std::string& inRoot, const std::vector<std::string>& inArgs)
{
    using Vorlake::JuceVorlakeLib::PresetBrowserController;
    const juce::ScopedJuceInitialiser_GUI juce;
    // The folder is set on a shared instance, so it applies to the whole process. It is set before
    // the controller exists, so that nothing the controller does can come ahead of it.
    if (const std::string resources = Option(inArgs, "--resources"); !resources.empty())
        Vorlake::Resources::GetInstance()->SetResourcesFolder(resources);
    const std::string path = inRoot + "/db.db3";
    {
        PresetBrowserController controller(path, nullptr, {"KYV V"});
        // "0" means false and any other non-empty value true, so a test can state the answer
        // instead of having the file looked up.
        if (const std::string existed = Option(inArgs, "--existed"); !existed.empty())
            controller.SetDatabaseExisted(existed != "0");
        else
            controller.SetDatabaseExisted(std::filesystem::exists(path));
        // Without the option SetAbortAfterRows isn't called and the controller keeps its default.
        // A text that is no number arrives as 0.
        if (const std::string rows = Option(inArgs, "--abort-after"); !rows.empty())
            controller.SetAbortAfterRows(std::atoi(rows.c_str()));
        controller.Initialize(true, !Flag(inArgs, "--foreground"), false);
        // Waits for the pass before the controller leaves its scope, and before the lines below,
        // since "changed" can be answered only once the pass has ended.
        while (controller.HasPopulateTask() && !controller.IsPopulateTaskReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Only two outcomes are told apart here: OtherInstance prints "other" and any other
        // decision prints "populated". The init command names the decisions singly.
        std::printf("decision %s\nbackground %d\nchanged %d\n",
                    controller.GetClaimDecision() == PresetBrowserController::ClaimDecision::OtherInstance
                        ? "other"
                        : "populated",
                    controller.IsPopulateInBackground() ? 1 : 0, controller.IsDatabaseChanged() ? 1 : 0);
    }
    // Both statuses are read into separate texts but share one timestamp variable, which the
    // second call may overwrite; it isn't printed.
    PresetBrowserModel model(path, {});
    std::string value;
    std::string counter;
    std::uint64_t timestamp = 0;
    model.GetStatus(PresetBrowserModel::kUpdateStatus, value, timestamp);
    model.GetStatus(PresetBrowserModel::kUpdateCounterStatus, counter, timestamp);
    std::printf("rows %d\nDBUpdate %s\nUpdateCounter %s\n",
                model.GetDatabase().executeInt("SELECT count(*) FROM Preset_Id"), value.c_str(), counter.c_str());
    return 0;
}

// Makes a user preset file from names alone. BANK and NAME are required, TYPE falls back to "Keys"
// and DESIGNER to "Custom"; the optional arguments go by position, so giving a SUBTYPE means
// giving both of those first.
int WritePreset(const std::string& inFile, const std::vector<std::string>& inArgs)
{
    using Vorlake::JuceVorlakeLib::PresetData;
    using Vorlake::JuceVorlakeLib::PresetDataId;
    if (inArgs.size() < 2)
        return Usage();
    PresetData preset(PresetDataId(inArgs[0], inArgs[1], inArgs.size() > 2 ? inArgs[2] : "Keys",
                                   inArgs.size() > 3 ? inArgs[3] : "Custom"));
    // Set by hand because the id above is built from bank, name, type and designer only.
    preset.mId.mInstrumentId = Vorlake::JuceVorlakeLib::PresetBrowserController::kInstrumentId;
    // Without a SUBTYPE the member keeps what the PresetDataId constructor gave it.
    if (inArgs.size() > 4)
        preset.mId.mSubtype = inArgs[4];
    const std::filesystem::path file(inFile);
    std::error_code error;
    // The overload with an error code doesn't throw. The code isn't read: a folder that could not
    // be made shows itself when the file is written below, which then decides the exit status.
    std::filesystem::create_directories(file.parent_path(), error);
    return PresetData::WritePresetFile(file, preset) ? 0 : 1;
}

// The tag and playlist commands (kyv_presetdb_userfiles.cpp).
int TagCommand(const std::string& inDatabase, const std::vector<std::string>& inArgs);
// Both declarations stand outside the unnamed namespaces. Inside one they would get internal
// linkage and declare other functions than those defined in the second source.
int PlaylistCommand(const std::string& inDatabase, const std::vector<std::string>& inArgs);
namespace
{
using Vorlake::JuceVorlakeLib::PresetBrowserController;

// A controller over the file with its filters read, as the plug-in has it
// once the population is over.
std::unique_ptr<PresetBrowserController> OpenController(const std::string& inPath)
{
    // The filters are initialised, then their entries read, then the preset list refreshed.
    // Initialize isn't called: that is the step with which init and populate start their pass.
    // Callers must hold a ScopedJuceInitialiser_GUI first, declared ahead of the returned
    // controller so that it outlives it.
    auto controller = std::make_unique<PresetBrowserController>(inPath, nullptr, std::vector<std::string>{"KYV V"});
    controller->InitFilterControllers();
    controller->UpdateSmartFilledControllers(false, true);
    controller->RefreshPresetList(true, false);
    return controller;
}

// Finds a preset's key from a path given on the command line. The path is tried as typed and then
// in its normalised form, so a spelling other than the stored one may still match. If neither is
// known the key is empty; Like and ApplyInfo pass it on and let the controller's answer decide the
// exit status.
std::string KeyOfPath(PresetBrowserController& inController, const std::string& inPath)
{
    PresetBrowserModel* model = inController.GetModel();
    std::string key = model->GetPresetKeyFromFilePath(inPath);
    if (key.empty())
        key = model->GetPresetKeyFromFilePath(
            Vorlake::JuceVorlakeLib::NormalizePresetPath(std::filesystem::path(inPath), true));
    return key;
}

// Likes or unlikes one preset, then shows both the controller's answer and the value in its row,
// so that the two can be compared.
int Like(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.size() < 2)
        return Usage();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto controller = OpenController(inPath);
    const std::string key = KeyOfPath(*controller, inArgs[0]);
    // Only the exact text "1" likes the preset; any other value removes the like.
    const bool written = controller->SetFavorite(key, inArgs[1] == "1", false, -1, true);
    // The favorite value comes from a query on Preset_Id, not from the controller's results, so it
    // is what the database holds after the change.
    std::printf("written %d\nfavorite %s\n", written ? 1 : 0,
                controller->GetModel()
                    ->GetDatabase()
                    .executeText("SELECT favorite FROM Preset_Id WHERE key_id = ?", {key})
                    .c_str());
    return written ? 0 : 1;
}

// Fills a record from FIELD=VALUE arguments and applies it in one call. The whole list is read
// first, so a malformed or unknown field ends in the usage error before anything has been applied.
int ApplyInfo(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.empty())
        return Usage();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto controller = OpenController(inPath);
    const std::string key = KeyOfPath(*controller, inArgs[0]);
    // Fields that aren't named on the command line stay as the record's constructor leaves them.
    PresetBrowserController::PresetInfoRecord record;
    for (std::size_t i = 1; i < inArgs.size(); ++i)
    {
        // Split at the first equal sign, so a value may contain more of them: "comment=a=b" sets
        // the comment to "a=b". "comment=" sets it to an empty text.
        const std::size_t equal = inArgs[i].find('=');
        if (equal == std::string::npos)
            return Usage();
        const std::string field = inArgs[i].substr(0, equal);
        const std::string value = inArgs[i].substr(equal + 1);
        // Picks the member to write through a pointer, so one assignment below serves all the
        // fields; a null pointer marks an unknown name. A new field needs one more line here. If a
        // field is repeated, its last value stays.
        std::string* target = field == "name"       ? &record.mName
                              : field == "bank"     ? &record.mBankName
                              : field == "comment"  ? &record.mComment
                              : field == "designer" ? &record.mSoundDesigner
                              : field == "artist"   ? &record.mArtist
                              : field == "type"     ? &record.mTypeName
                              : field == "subtype"  ? &record.mSubtypeName
                              : field == "favorite" ? &record.mFavorite
                                                    : nullptr;
        if (target == nullptr)
            return Usage();
        *target = value;
    }
    const bool applied = controller->ApplyPresetInfo(record, key, false);
    std::printf("applied %d\n", applied ? 1 : 0);
    return applied ? 0 : 1;
}

// Leaves the decision to DeleteUserPack, whose answer becomes both the printed line and the exit
// status.
int DeletePack(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.empty())
        return Usage();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto controller = OpenController(inPath);
    const bool deleted = controller->DeleteUserPack(inArgs[0]);
    std::printf("deleted %d\n", deleted ? 1 : 0);
    return deleted ? 0 : 1;
}

int RenamePack(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.size() < 2)
        return Usage();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto controller = OpenController(inPath);
    // Passed by pointer for RenameUserPack to explain a refusal; it is printed only when the
    // rename did not happen.
    std::string reason;
    const bool renamed = controller->RenameUserPack(inArgs[0], inArgs[1], &reason);
    if (renamed)
        std::printf("renamed 1\n");
    else
        std::printf("renamed 0: %s\n", reason.c_str());
    return renamed ? 0 : 1;
}

// Plays the context menu without showing it: the menu is built for the given paths, its items are
// listed, and the one named by the first argument is carried out. "+ New Bank" is handled apart,
// by calling the name check directly. The exit status is 0 in either case, so the output tells
// whether a name was accepted.
int CopyToBank(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.empty())
        return Usage();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto controller = OpenController(inPath);
    std::vector<std::string> paths;
    std::string name;
    // Anything but --name with its value counts as a preset path, including a --name that stands
    // last. Index 0 is the bank, so the loop starts at 1.
    for (std::size_t i = 1; i < inArgs.size(); ++i)
        if (inArgs[i] == "--name" && i + 1 < inArgs.size())
            name = inArgs[++i];
        else
            paths.push_back(inArgs[i]);
    // Built after the paths are complete, because they are what the menu's items act on. The
    // section has to stay alive through the loop below, which walks its menus and calls their
    // actions.
    auto section = controller->GetCopyToBankMenu(paths, nullptr, nullptr);
    for (const auto& [title, menu] : section.mSubMenus)
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            // Each item is printed before its action may run, so the listing shows it either way.
            // The action runs only if the text equals the requested bank exactly and a callable is
            // set, since calling an empty std::function throws.
            std::printf("item %s\t%s\n", title.c_str(), it.getItem().text.toRawUTF8());
            if (inArgs[0] != "+ New Bank" && it.getItem().text.toStdString() == inArgs[0] && it.getItem().action)
                it.getItem().action();
        }
    if (inArgs[0] == "+ New Bank")
    {
        // Stands in for the popup the browser would show. CheckNewBankName gets its address, and
        // after a refusal the title, the message and the visibility are read back from it.
        Vorlake::JuceVorlakeLib::DeclarativeUI::MessagePopup popup("Copy MessagePopup");
        const bool accepted = controller->CheckNewBankName(name, paths, &popup);
        std::printf("accepted %d\n", accepted ? 1 : 0);
        if (!accepted)
            std::printf("title %s\nmessage %s\nshown %d\n", popup.GetTitleText().c_str(),
                        popup.GetMessageText().c_str(), popup.isVisible() ? 1 : 0);
    }
    return 0;
}

// Asks whether a preset may be saved under the given name and bank, without saving it. A refusal
// is still exit status 0; the "allowed" line carries the answer.
int SaveCheck(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.size() < 2)
        return Usage();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto controller = OpenController(inPath);
    PresetBrowserController::PresetInfoRecord record;
    // A missing --record-name or --record-bank leaves that field empty, as Option returns an empty
    // string.
    record.mName = Option(inArgs, "--record-name");
    record.mBankName = Option(inArgs, "--record-bank");
    record.mInstrumentKey = "25";
    std::string message;
    const bool allowed =
        controller->ValidateSaveDestination(PresetBrowserController::SaveTarget{inArgs[0], inArgs[1]}, record, message);
    // Line breaks are written as a backslash and an n, which keeps the message on one output line.
    // The original text stays untouched in message.
    std::string shown = message;
    // For "a", a line break and "b", the break is found at 1 and two characters take its place.
    // The next search starts at 1 again, which is harmless because the replacement holds no line
    // break, so the loop ends.
    for (std::size_t at = 0; (at = shown.find('\n', at)) != std::string::npos;)
        shown.replace(at, 1, "\\n");
    std::printf("allowed %d\nmessage %s\n", allowed ? 1 : 0, shown.c_str());
    return 0;
}

// Here the first argument is the preset extension and not a database. "-" stands for an empty
// extension, and a missing backup extension is read as empty too.
int Wildcard(const std::string& inPresetExtension, const std::vector<std::string>& inArgs)
{
    PresetBrowserController controller("", nullptr, {});
    controller.mPresetExtension = inPresetExtension == "-" ? "" : inPresetExtension;
    controller.mBackupExtension = inArgs.empty() || inArgs[0] == "-" ? "" : inArgs[0];
    // Builds mPresetFileWildcard from the controller's members, so both extensions have to be set
    // before it.
    controller.UpdatePresetFileWildcard();
    std::printf("%s\n", controller.mPresetFileWildcard.c_str());
    return 0;
}

// Carries out the operations from left to right on one controller, so each starts from the state
// its predecessors left. An unknown one ends in the usage error after the lines of the earlier
// ones have been printed.
int Browse(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto controller = OpenController(inPath);
    // Built once, ahead of the operations that move through it.
    controller->BuildBrowseTree();
    for (std::size_t i = 0; i < inArgs.size(); ++i)
    {
        // Refers to the argument itself and not to position i, so it still names the operation
        // after number() has moved i on. The comparison with "leave" at the end of the loop
        // depends on that.
        const std::string& op = inArgs[i];
        // Consumes the next argument by advancing i, which is captured by reference, so it must be
        // called once per operation: a second call would swallow the following one. With nothing
        // left it gives 0. "step 2 enter" thus reads 2 and goes on with "enter".
        const auto number = [&] { return i + 1 < inArgs.size() ? std::atoi(inArgs[++i].c_str()) : 0; };
        PresetBrowserController::BrowseDisplay display;
        if (op == "--at-leaf")
        {
            // Takes effect for the operations after it, so its place in the list counts. It prints
            // no line of its own.
            controller->mBrowsePresetsAtLeaf = true;
            continue;
        }
        if (op == "start")
        {
            // StartBrowsing, SetCurrentFilterCategory and BrowseBack are followed by
            // GetBrowseDisplay to obtain the text, while BrowseStep and BrowseEnter return it
            // themselves.
            controller->StartBrowsing();
            display = controller->GetBrowseDisplay();
        }
        else if (op == "category")
        {
            controller->SetCurrentFilterCategory(number());
            display = controller->GetBrowseDisplay();
        }
        else if (op == "step")
            display = controller->BrowseStep({number(), 0.f}, true);
        else if (op == "enter")
            display = controller->BrowseEnter(true);
        else if (op == "back")
        {
            controller->BrowseBack();
            display = controller->GetBrowseDisplay();
        }
        else if (op == "leave")
            std::printf("left %s\n", controller->LeaveBrowsing(false).mName.c_str());
        else
            return Usage();
        // "leave" has already printed its "left NAME" line and set no display, so it is kept out
        // here.
        if (op != "leave")
            std::printf("%s|%s|%s|%d\n", display.line1.c_str(), display.line2.c_str(), display.line3.c_str(),
                        display.isCurrent ? 1 : 0);
    }
    return 0;
}

// Runs one of the controller's query methods, chosen by its name. File paths come as records and
// are printed in their own branch; the other three queries fill the same list of names, printed at
// the end.
int Console(const std::string& inPath, const std::vector<std::string>& inArgs)
{
    if (inArgs.size() < 2)
        return Usage();
    const juce::ScopedJuceInitialiser_GUI juce;
    auto controller = OpenController(inPath);
    // Missing optional arguments read as empty strings; where the query takes a number, atoi turns
    // that into 0.
    const auto arg = [&inArgs](std::size_t inIndex) {
        return inIndex < inArgs.size() ? inArgs[inIndex] : std::string();
    };
    const std::string& query = inArgs[0];
    std::vector<std::string> names;
    if (query == "QueryPresetFilePaths")
    {
        // Needs a separate vector and an early return, because each line carries the instrument
        // key after the path.
        std::vector<PresetBrowserController::FilePathRecord> paths;
        controller->QueryPresetFilePaths(arg(1), arg(2), std::atoi(arg(3).c_str()), paths);
        for (const auto& record : paths)
            std::printf("%s\t%d\n", record.mPath.c_str(), record.mInstrumentKey);
        return 0;
    }
    if (query == "QueryPresetNames")
        controller->QueryPresetNames(arg(1), arg(2), std::atoi(arg(3).c_str()), names);
    else if (query == "QueryPackNames")
        controller->QueryPackNames(arg(1), arg(2), std::atoi(arg(3).c_str()), names);
    else if (query == "QueryInstrumentNames")
        controller->QueryInstrumentNames(arg(1), arg(2), arg(3), names);
    else
        return Usage();
    for (const std::string& name : names)
        std::printf("%s\n", name.c_str());
    return 0;
}
} // namespace

// Strips --verbose, sets up the logging, then hands the path and the remaining arguments to the
// command's function, whose return value is the exit status. Results are written with std::printf,
// so pointing std::cout at the standard error buffer moves only stream output and leaves them
// where they are.
int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    bool verbose = false;
    // --verbose may stand anywhere, so it is removed before arguments are read by position. erase
    // returns the iterator to the next element, which is why only the other branch advances.
    for (auto it = args.begin(); it != args.end();)
        if (*it == "--verbose")
        {
            verbose = true;
            it = args.erase(it);
        }
        else
            ++it;
    // Command and path are both required, which also keeps args[1] and begin() + 2 below within
    // the vector.
    if (args.size() < 2)
        return Usage();
    // Log lines to standard error; results alone on standard output.
    std::cout.rdbuf(std::cerr.rdbuf());
    CLog* log = CLog::GetInstance();
    log->SetLogInRelease(true, false);
    // The levels are set before a command runs, so that opening the database is already logged
    // accordingly. --verbose changes the database category only; the preset category stays at
    // errors.
    log->SetCategoryLevel("database", verbose ? kLogNotice : kLogError);
    log->SetCategoryLevel("preset", kLogError);
    const std::string command = args[0];
    // A database file for most commands, but the folder for populate, the file to write for
    // write-preset and the preset extension for wildcard.
    const std::string path = args[1];
    const std::vector<std::string> rest(args.begin() + 2, args.end());
    // Turns an exception, such as one from the filesystem library, into a message and exit status
    // 1. Each branch returns, so a command runs at most one function.
    try
    {
        if (command == "open")
            return Open(path, rest);
        if (command == "sql")
            return Sql(path, rest);
        if (command == "status")
            return Status(path, rest);
        if (command == "catalogue")
            return Catalogue(path, rest);
        if (command == "add-preset")
            return AddPreset(path, rest);
        if (command == "featured")
            return Featured(path, rest);
        // Two functions share this command: with --dump the query goes through the browser
        // controller and its filters, without it straight through the model. Their options differ,
        // so --filter without --dump is a usage error.
        if (command == "result")
            return Flag(rest, "--dump") ? ControllerResult(path, rest) : Result(path, rest);
        if (command == "filter")
            return Filter(path, rest);
        if (command == "init")
            return Init(path, rest);
        if (command == "write-preset")
            return WritePreset(path, rest);
        if (command == "populate")
            return Populate(path, rest);
        if (command == "tag")
            return TagCommand(path, rest);
        if (command == "playlist")
            return PlaylistCommand(path, rest);
        if (command == "like")
            return Like(path, rest);
        if (command == "apply-info")
            return ApplyInfo(path, rest);
        if (command == "delete-pack")
            return DeletePack(path, rest);
        if (command == "rename-pack")
            return RenamePack(path, rest);
        if (command == "copy-to-bank")
            return CopyToBank(path, rest);
        if (command == "save-check")
            return SaveCheck(path, rest);
        if (command == "wildcard")
            return Wildcard(path, rest);
        if (command == "browse")
            return Browse(path, rest);
        if (command == "console")
            return Console(path, rest);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "kyv-presetdb: %s\n", error.what());
        return 1;
    }
    // Reached only if no command matched.
    return Usage();
}
