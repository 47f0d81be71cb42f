// The result list: the pieces the result query is made of, the query run on a
// real file (search rank, escaping of the search text, order), the readers of
// its rows, the current preset with the pending selection, the steps through
// the results and the labels the result list shows.
#include "presetdb_support.h"

#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/PresetBrowserHelpers.h"

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::PresetDataId;
using Vorlake::JuceVorlakeLib::ResultEntry;
using Vorlake::JuceVorlakeLib::ResultQuerySettings;

namespace
{
using Model = PresetBrowserModel;

// Fixture for the tests that need a model over a real database file. Tests fill it through Add()
// with presets on disk, or write Entry() rows straight into GetResults() when only the handling of
// the list in memory matters.
class ResultsTest : public ModelTest
{
protected:
    // The base class has to run first, because it provides mModel, which the next call uses.
    void SetUp() override
    {
        ModelTest::SetUp();
        // As a scan does before its rows: the variation rows presets point to.
        mModel->AddInstrumentsAndVariations({25});
    }
    // A preset of instrument 25 in a user bank, with a file on disk.
    int Add(const std::string& inName, const std::string& inComment = {}, const std::string& inPack = "Bank")
    {
        // Every preset added here has the type "Keys" and the designer "Ann", so tests that depend
        // on the designer order need their own helper.
        PresetDataId id(inPack, inName, "Keys", "Ann");
        id.mInstrumentId = 25;
        id.mVariation = 0;
        id.mComment = inComment;
        const fs::path file = mFolder / "KYV V" / "User" / inPack / inName;
        fs::create_directories(file.parent_path());
        // The file has to exist: a later check calls fs::canonical on this path, which throws for
        // a missing file.
        std::ofstream(file) << "preset";
        // Returns the preset's key, which the featured test binds into its own rows. The 1 is the
        // save time that the preset listing reads back as mSaveTime.
        return mModel->AddOrUpdatePreset(id, file.string(), 1);
    }
    // "name:rank" of each result row of a search, in query order.
    std::vector<std::string> Search(const std::string& inText)
    {
        // Builds the statement for instrument 25 but runs it directly on the database instead of
        // through RunResultQuery, because the rank column is wanted here and the model's rows are
        // not.
        ResultQuerySettings settings;
        settings.mSearchText = inText;
        const auto query = mModel->BuildResultQuery(settings, 25);
        std::vector<std::string> rows;
        const int code = Db().query(query.mSql, query.mValues, [&rows](int inCount, char** inValues, char**) {
            // Column 1 is the preset name. The rank is the column after the kResultColumnCount
            // regular ones and exists only with a search text, so the count is tested before the
            // index is used; an empty search gives rows such as "Lead:NULL".
            rows.push_back(std::string(inValues[1]) + ":" +
                           (inCount > Model::kResultColumnCount && inValues[Model::kResultColumnCount] != nullptr
                                ? inValues[Model::kResultColumnCount]
                                : "NULL"));
        });
        EXPECT_EQ(code, 0) << query.mSql;
        return rows;
    }
    // Makes a row without touching the database. An empty inPath stands for a row with no file,
    // and inInstrument 0 for an identity the model refuses to select.
    static ResultEntry Entry(const std::string& inPack, const std::string& inName, const std::string& inPath,
                             std::int32_t inInstrument = 25)
    {
        ResultEntry entry;
        // The arguments go by position and many share a type, so a swapped pair would still
        // compile; keep them in step with SetFields.
        entry.SetFields(inPack, inName, "Keys", "Ann", "", "", 0, inInstrument, 0, 0, -1, -1, "1.0", "", "", false,
                        false, 0, 1, inPath, false, false);
        return entry;
    }
};

// Answers from a JSON text set by the test, so that reading a URL can be checked without real
// product data.
class FakeProductInfo : public Vorlake::JuceVorlakeLib::IProductInfoSource
{
public:
    bool GetProductInfo(std::uint32_t inInstrumentId, juce::var& outInfo) override
    {
        // Recorded before the answer is decided, so mAsked is right for a refused request too.
        mAsked = inInstrumentId;
        // A refusal leaves outInfo as the caller passed it.
        if (!mAnswers)
            return false;
        outInfo = juce::JSON::parse(juce::String(mJson));
        return true;
    }
    bool mAnswers = true;
    std::string mJson;
    std::uint32_t mAsked = 0;
};
} // namespace

TEST(ResultQueryPiecesTest, InstrumentFiltersMatchTheirInstruments)
{
    using Filter = std::pair<std::string, std::string>;
    // The key is taken from the upgrade table instead of being written here, so the cases do not
    // depend on which instruments are in it. The table must have at least one entry, since begin()
    // is dereferenced.
    const std::string superseded = std::to_string(Vorlake::JuceVorlakeLib::InstrumentUpgrades().begin()->first);
    const struct
    {
        std::vector<std::string> mKeys;
        bool mSkip;
        // First the WITH prefix of the statement, then the condition. Key 26 also demands
        // pi.mode=1. One key is compared directly with no prefix, while several go into lists:
        // {"5", "26"} puts 5 into insts_any and 26 into insts_multi. With mSkip a superseded key
        // is dropped, and if no key remains the condition is (0=0), which lets every row through.
        // Repeated keys are kept, so {"26", "26"} still takes the list form.
        Filter mExpected;
    } cases[] = {
        {{"5", "26"},
         false,
         {"WITH insts_any AS (VALUES (5)) , insts_multi AS (VALUES (26)) ",
          "(( (pi.instrument_key IN insts_any) OR (pi.mode=1 AND pi.instrument_key IN insts_multi) ))"}},
        {{}, false, {"", "(0=0)"}},
        {{"26"}, false, {"", "(pi.mode=1 AND pi.instrument_key=26)"}},
        {{"25"}, false, {"", "(pi.instrument_key=25)"}},
        {{superseded}, true, {"", "(0=0)"}},
        {{superseded}, false, {"", "(pi.instrument_key=" + superseded + ")"}},
        {{superseded, superseded}, true, {"", "(0=0)"}},
        {{superseded, "25", "14"},
         true,
         {"WITH insts_any AS (VALUES (25),(14)) ", "(( (pi.instrument_key IN insts_any) ))"}},
        {{"26", "26"},
         false,
         {"WITH insts_multi AS (VALUES (26),(26)) ", "(( (pi.mode=1 AND pi.instrument_key IN insts_multi) ))"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::BuildInstrumentFilter(c.mKeys, c.mSkip), c.mExpected) << testing::PrintToString(c.mKeys);
    // The keys are written into the statement: anything but a number is refused.
    for (const char* bad : {"25) OR (1=1", "", "-3", "x"})
        EXPECT_THROW(Model::BuildInstrumentFilter({"25", bad}, false), std::invalid_argument) << bad;
}

TEST(ResultQueryPiecesTest, OrderClausesFollowTheKeysAndTheSearch)
{
    const struct
    {
        // Column 1 sorts by name, 2 by type and then subtype, 3 by designer; a secondary column of
        // 0 adds nothing. In the name case the favourites and search flags leave no trace, while
        // in the type case the search rank and then the favourites come ahead of the type. An
        // unknown primary column such as 9 gives no clause at all, even though the secondary
        // column 3 is valid.
        bool mFavorites, mFeatured;
        int mPrimary;
        bool mPrimaryDesc;
        int mSecondary;
        bool mSecondaryDesc, mSearch;
        std::string mExpected;
    } cases[] = {
        {false, false, 1, false, 3, false, false, " ORDER BY LOWER(pi.name) ASC , LOWER(sd.name) ASC "},
        {true, false, 1, true, 0, false, true, " ORDER BY LOWER(pi.name) DESC "},
        {false, true, 1, false, 3, true, false,
         " ORDER BY f.featured_idx DESC, LOWER(pi.name) ASC , LOWER(sd.name) DESC "},
        {true, false, 2, false, 3, false, true,
         " ORDER BY  cast(search_found as text) ASC,  favorite DESC, LOWER(t.name) ASC , LOWER(st.name) ASC , "
         "LOWER(sd.name) ASC "},
        {false, false, 9, false, 3, false, false, ""},
    };
    // The expected texts are compared character by character, so the doubled and trailing spaces
    // in them count.
    for (const auto& c : cases)
        EXPECT_EQ(Model::BuildOrderByClause(c.mFavorites, c.mFeatured, c.mPrimary, c.mPrimaryDesc, c.mSecondary,
                                            c.mSecondaryDesc, c.mSearch),
                  c.mExpected);
    // The companion product's factory presets sort as one bank named after it.
    EXPECT_EQ(Model::BuildSortColumn(5, true),
              "(CASE WHEN pi.meridox_factory > 0 THEN LOWER('" +
                  Vorlake::JuceVorlakeLib::InstrumentCatalog::GetName(Model::kCompanionInstrument) +
                  " Factory') ELSE LOWER(p.name) END) DESC ");
    // The featured rank runs downwards although descending is false here, and the name settles
    // equal ranks in ascending order.
    EXPECT_EQ(Model::BuildSortColumn(6, false), "f.featured_idx DESC, LOWER(pi.name) ASC ");

    std::ostringstream where;
    // An empty condition must write nothing and must not use up the WHERE. The first real
    // condition gets WHERE and the next gets AND, even with an empty one before or between them.
    Model::AppendSqlCondition(where, "");
    Model::AppendSqlCondition(where, "a = 1");
    Model::AppendSqlCondition(where, "");
    Model::AppendSqlCondition(where, "b = 2");
    EXPECT_EQ(where.str(), " WHERE a = 1 AND b = 2");
}

TEST(ResultQueryPiecesTest, TheSearchTextIsBoundAndStandsForItself)
{
    // With no search text both the column and its values disappear together; a placeholder without
    // a value, or the reverse, would break the binding.
    EXPECT_EQ(Model::BuildSearchRankColumn(""), "");
    EXPECT_TRUE(Model::SearchPatternValues("").empty());
    const std::string rank = Model::BuildSearchRankColumn("It's");
    EXPECT_EQ(rank.find("It"), std::string::npos) << "the text is bound, never written into the statement";
    EXPECT_NE(rank.find("LIKE ? ESCAPE '\\'"), std::string::npos) << rank;
    // The pattern is the text in lower case between two '%', with '_', '%' and the backslash
    // itself escaped by a backslash: "a_b" becomes %a\_b%. Only ASCII letters are lowered, so in
    // the last pair the T changes while the UTF-8 bytes around it stay as they are.
    const std::pair<std::string, std::string> patterns[] = {
        {"Pad", "%pad%"},   {"It's", "%it's%"},   {"a_b", "%a\\_b%"},
        {"50%", "%50\\%%"}, {"x\\y", "%x\\\\y%"}, {"\xc3\x89T\xc3\x89", "%\xc3\x89t\xc3\x89%"}};
    for (const auto& [text, pattern] : patterns)
        EXPECT_EQ(Model::MakeSearchPattern(text), pattern) << text;
    const auto values = Model::SearchPatternValues("A_");
    // The same pattern is bound twice, so one search text fills two placeholders.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].GetText(), "%a\\_%");
    EXPECT_EQ(values[1].GetText(), "%a\\_%");
}

TEST_F(ResultsTest, ASearchListsNameMatchesBeforeCommentMatchesAndNothingElse)
{
    Add("Warm Pad");
    Add("It's");
    Add("Bass", "a soft pad underneath");
    Add("Padding");
    Add("Lead");
    Add("Lead_1");
    // This preset would answer a search for "d_1" if '_' matched any character, because its name
    // holds "d21". Its comment holds a real '_', so a search for "_" finds it with rank 2.
    Add("Lead21", "not_here");
    Add("Per%cent");

    // The case of the search text does not matter. Bass comes last although its name sorts first,
    // because only its comment matches and rank 2 follows rank 1.
    EXPECT_EQ(Search("PAD"), (std::vector<std::string>{"Padding:1", "Warm Pad:1", "Bass:2"}));
    EXPECT_EQ(Search("_"), (std::vector<std::string>{"Lead_1:1", "Lead21:2"})) << "'_' is no wildcard";
    EXPECT_EQ(Search("d_1"), std::vector<std::string>{"Lead_1:1"});
    EXPECT_EQ(Search("%"), std::vector<std::string>{"Per%cent:1"});
    EXPECT_EQ(Search("'"), std::vector<std::string>{"It's:1"});
    EXPECT_EQ(Search("it's"), std::vector<std::string>{"It's:1"});
    EXPECT_TRUE(Search("zzz").empty());
    // An empty search filters nothing: all eight presets come back.
    EXPECT_EQ(Search("").size(), 8u);

    // The model's reader takes every row, 27 columns with a search.
    ResultQuerySettings settings;
    settings.mSearchText = "pad";
    settings.mSortDescending = true;
    ASSERT_EQ(mModel->RunResultQuery(settings, 25), 0);
    ASSERT_EQ(mModel->GetResults().size(), 3u);
    EXPECT_EQ(mModel->GetResults()[0].mId.mName, "Warm Pad");
    EXPECT_EQ(mModel->GetResults()[2].mId.mName, "Bass");
    // The model keeps the settings it was run with; the label test relies on the same stored
    // settings.
    EXPECT_EQ(mModel->GetQuerySettings().mSearchText, "pad");
    const ResultEntry& bass = mModel->GetResults()[2];
    EXPECT_EQ(bass.mId.mPack, "Bank");
    EXPECT_EQ(bass.mId.mType, "Keys");
    EXPECT_EQ(bass.mId.mSoundDesigner, "Ann");
    EXPECT_EQ(bass.mId.mInstrumentId, 25);
    EXPECT_FALSE(bass.mId.mFactory);
    EXPECT_FALSE(bass.mFeatured);
    // The stored path is the canonical one with forward slashes, not the text that was passed in.
    EXPECT_EQ(bass.mPath, fs::canonical(mFolder / "KYV V" / "User" / "Bank" / "Bass").generic_string());
    // The row holds the key as a number while the lookup by path returns it as text, hence the
    // conversion.
    EXPECT_EQ(std::to_string(bass.mPresetKey), mModel->GetPresetKeyFromFilePath(bass.mPath));

    // Hidden rows (a playlist's presets) are not results; the first match only is one row.
    Db().execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE name = 'Padding'");
    // Padding would be first in ascending order, so getting Warm Pad shows that hidden rows are
    // left out before the first match is taken.
    settings.mFirstMatchOnly = true;
    settings.mSortDescending = false;
    ASSERT_EQ(mModel->RunResultQuery(settings, 25), 0);
    ASSERT_EQ(mModel->GetResults().size(), 1u);
    EXPECT_EQ(mModel->GetResults()[0].mId.mName, "Warm Pad");
}

TEST_F(ResultsTest, FeaturedRanksSortAheadInFeaturedOrder)
{
    Add("Alpha");
    const int beta = Add("Beta");
    const int gamma = Add("Gamma");
    // The values bind in order: Gamma gets rank 1 and Beta rank 3 for instrument 25, and Beta gets
    // rank 9 for instrument 14. The last row belongs to another instrument and must not make Beta
    // appear a second time.
    Db().execute("INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (25, ?, 1), (25, ?, 3), "
                 "(14, ?, 9)",
                 {gamma, beta, beta});
    ResultQuerySettings settings;
    settings.mFeaturedOrder = true;
    ASSERT_EQ(mModel->RunResultQuery(settings, 25), 0);
    std::vector<std::string> names;
    for (const ResultEntry& entry : mModel->GetResults())
        names.push_back(entry.mId.mName + (entry.mFeatured ? "*" : ""));
    // Higher ranks come first, so Beta with 3 precedes Gamma with 1. Alpha has no rank and
    // follows, although its name sorts first.
    EXPECT_EQ(names, (std::vector<std::string>{"Beta*", "Gamma*", "Alpha"}));
}

TEST_F(ResultsTest, PresetsOfOneNameFollowTheirDesignersInEveryDirection)
{
    // One name in several cases and banks, added out of their designers' order.
    const auto add = [this](const std::string& inName, const std::string& inDesigner, const std::string& inPack) {
        // Unlike the fixture's Add(), this takes the designer too. Each of the four "pad" presets
        // goes into its own bank, so their files stay apart even on a file system that ignores
        // case.
        PresetDataId id(inPack, inName, "Keys", inDesigner);
        id.mInstrumentId = 25;
        id.mVariation = 0;
        const fs::path file = mFolder / "KYV V" / "User" / inPack / inName;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "preset";
        mModel->AddOrUpdatePreset(id, file.string(), 1);
    };
    add("Pad", "zed", "A");
    add("Bass", "Kim", "A");
    add("PAD", "Bob", "B");
    add("pad", "amy", "C");
    add("Pad", "Carl", "D");
    add("Zap", "Al", "A");
    const struct
    {
        // Names and designers are compared without case, so "Pad", "PAD" and "pad" tie and the
        // designer decides: amy, Bob, Carl, zed. A comparison with case would put Bob and Carl
        // before amy. Each direction is independent: reversing the names moves Zap to the front
        // but leaves the order within the tie alone.
        bool mNameDescending, mDesignerDescending;
        std::vector<std::string> mExpected;
    } cases[] = {
        {false, false, {"Bass/Kim", "pad/amy", "PAD/Bob", "Pad/Carl", "Pad/zed", "Zap/Al"}},
        {false, true, {"Bass/Kim", "Pad/zed", "Pad/Carl", "PAD/Bob", "pad/amy", "Zap/Al"}},
        {true, false, {"Zap/Al", "pad/amy", "PAD/Bob", "Pad/Carl", "Pad/zed", "Bass/Kim"}},
        {true, true, {"Zap/Al", "Pad/zed", "Pad/Carl", "PAD/Bob", "pad/amy", "Bass/Kim"}},
    };
    for (const auto& c : cases)
    {
        ResultQuerySettings settings;
        settings.mSortDescending = c.mNameDescending;
        settings.mSecondarySortDescending = c.mDesignerDescending;
        ASSERT_EQ(mModel->RunResultQuery(settings, 25), 0);
        std::vector<std::string> order;
        for (const ResultEntry& entry : mModel->GetResults())
            order.push_back(entry.mId.mName + "/" + entry.mId.mSoundDesigner);
        EXPECT_EQ(order, c.mExpected) << c.mNameDescending << c.mDesignerDescending;

        // The first match only is the first of that order.
        settings.mFirstMatchOnly = true;
        ASSERT_EQ(mModel->RunResultQuery(settings, 25), 0);
        ASSERT_EQ(mModel->GetResults().size(), 1u);
        EXPECT_EQ(mModel->GetResults()[0].mId.mName + "/" + mModel->GetResults()[0].mId.mSoundDesigner,
                  c.mExpected.front());
    }
}

TEST_F(ResultsTest, RowReadersTakeTheirColumnsAndIgnoreOtherShapes)
{
    // Rows of the result columns' shape, given as literals: 26 columns (the
    // repeated key, bank and instrument name included), 29 (a search rank and
    // two more), or 25 and 30 (not result rows), with the value forms a file
    // may hold.
    const auto add = [this](const std::string& inColumns) {
        // Selecting literals needs no table and gives full control over the number and the type of
        // the columns. The code returned is that of the statement, so it is 0 even when
        // AddResultRow ignores the row.
        return Db().queryPrepared("SELECT " + inColumns, {}, [this](const Vorlake::JuceVorlakeLib::SqlRow& inRow) {
            mModel->AddResultRow(inRow);
        });
    };
    // These 21 values follow the leading columns: five before them make 26, and the four of
    // 'Short' make 25. The path is therefore column 5 and the repeated bank column 7, counted from
    // 0.
    const std::string tail = "'/p', 'Ann', 'Bank again', NULL, 'Inst', 99, 25, '1', 'true', '1', NULL, 2, 0, 0, NULL, "
                             "3, '1.2', '', '', 1.0, NULL";
    ASSERT_EQ(add("0, 'N', 'Keys', 'Bank', 7, " + tail), 0);
    ASSERT_EQ(add("0, 'Short', 'Keys', 8, " + tail), 0);
    ASSERT_EQ(add("0, 'Ranked', 'Keys', 'Bank', 9, " + tail + ", 1, 2, 3"), 0);
    ASSERT_EQ(add("0, 'Long', 'Keys', 'Bank', 10, " + tail + ", 1, 2, 3, 4"), 0);
    ASSERT_EQ(mModel->GetResults().size(), 2u) << "rows of 25 or 30 columns are not result rows";
    EXPECT_EQ(mModel->GetResults()[1].mId.mName, "Ranked");
    EXPECT_EQ(mModel->GetResults()[1].mPresetKey, 9);
    EXPECT_EQ(mModel->GetResults()[0].mId.mPack, "Bank") << "the bank of column 3, not the repeat of column 7";
    const ResultEntry& entry = mModel->GetResults()[0];
    EXPECT_EQ(entry.mPresetKey, 7);
    EXPECT_EQ(entry.mId.mName, "N");
    EXPECT_EQ(entry.mId.mType, "Keys");
    EXPECT_EQ(entry.mPath, "/p");
    EXPECT_EQ(entry.mId.mSubtype, "") << "NULL reads as the empty text";
    // The 25 is read and not the 99 beside it.
    EXPECT_EQ(entry.mId.mInstrumentId, 25);
    EXPECT_TRUE(entry.mId.mFavorite);
    EXPECT_FALSE(entry.mId.mFactory) << "a flag is set by 1 or \"1\" only";
    EXPECT_EQ(entry.mId.mMode, 1) << "a number stored as text reads as that number";
    EXPECT_FALSE(entry.mFeatured);
    EXPECT_EQ(entry.mId.mVariation, 2);
    EXPECT_EQ(entry.mId.mInstrumentPart1VariationIdx, 0) << "NULL reads as 0";
    EXPECT_EQ(entry.mId.mInstrumentPart2VariationIdx, 3);
    EXPECT_EQ(entry.mId.mInstrumentVersion, "1.2");
    EXPECT_FALSE(entry.mCompanionFactory) << "1.0 is not the flag's 1";
    EXPECT_EQ(entry.mId.mArtist, "");

    // The preset listing of the menus.
    Add("Listed", "c");
    std::vector<PresetDataId> presets;
    // The joins must define the aliases that kPresetSelectList refers to. Artists needs a LEFT
    // JOIN: an inner join would drop every preset without an artist, such as this one.
    // ReadPresetRow gets the vector as its context pointer and appends to it.
    Db().execute(std::string("SELECT ") + Model::kPresetSelectList +
                     " FROM Preset_Id pi INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types_V2 "
                     "t ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN "
                     "Sound_Designers sd ON sd.key_id = pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack "
                     "LEFT JOIN Artists a ON a.key_id = pi.artist ",
                 &Model::ReadPresetRow, &presets);
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].mName, "Listed");
    EXPECT_EQ(presets[0].mInstrumentId, 25);
    EXPECT_EQ(presets[0].mPack, "Bank");
    EXPECT_EQ(presets[0].mComment, "c");
    EXPECT_EQ(presets[0].mSaveTime, 1u);
    EXPECT_EQ(presets[0].mArtist, "");
}

TEST_F(ResultsTest, ThePendingRowBecomesCurrentOnlyWhenItIsARow)
{
    // A reference to the model's own list, so assigning to it sets up the rows that the calls
    // below work on.
    auto& results = mModel->GetResults();
    results = {Entry("Bank", "A", "/a"), Entry("Bank", "B", "/b"), Entry("Bank", "Z", "/z", 0)};
    // Rows outside the list are skipped, and the paths follow the order of the request, not that
    // of the list.
    EXPECT_EQ(mModel->GetResultFilePaths({-1, 1, 7, 0}), (std::vector<std::string>{"/b", "/a"}));

    mModel->SetCurrentPreset(results[0].mId, "/a", 0);
    EXPECT_EQ(mModel->GetCurrentRow(), 0);
    mModel->SetPendingRow(7);
    // Taking the selection uses up the pending row even when it is refused. That is why the second
    // call below no longer sees 7 and answers with the current row.
    EXPECT_EQ(mModel->TakePendingSelection(), -1);
    EXPECT_EQ(mModel->GetCurrentPreset().mName, "A") << "a row beyond the list changes nothing";
    EXPECT_EQ(mModel->TakePendingSelection(), 0) << "no pending row: the current row";
    mModel->SetPendingRow(-4);
    // Only -1 means that no row is pending. -4 counts as a bad row, so the answer is -1 and not
    // the current row 0.
    EXPECT_EQ(mModel->TakePendingSelection(), -1);
    mModel->SetPendingRow(1);
    EXPECT_EQ(mModel->TakePendingSelection(), 1);
    EXPECT_EQ(mModel->GetCurrentPath(), "/b");
    EXPECT_EQ(mModel->GetPendingRow(), -1);

    mModel->SetCurrentPreset(results[2].mId, "/z", 2);
    EXPECT_EQ(mModel->GetCurrentPath(), "/b") << "an identity of instrument 0 changes nothing";
    mModel->SetPendingRow(2);
    // An empty path clears the current preset, even with a valid identity and row 0 given.
    mModel->SetCurrentPreset(results[0].mId, "", 0);
    EXPECT_EQ(mModel->GetCurrentRow(), -1);
    EXPECT_EQ(mModel->GetCurrentPath(), "");
    EXPECT_EQ(mModel->GetPendingRow(), 2) << "clearing the current preset keeps the pending row";
    // The pending row has to go with the rows, or it would later select an unrelated row of the
    // next list.
    mModel->ClearResults();
    EXPECT_TRUE(mModel->GetResults().empty());
    EXPECT_EQ(mModel->GetPendingRow(), -1);
}

TEST_F(ResultsTest, StepsFindTheNextRowWithAFile)
{
    auto& results = mModel->GetResults();
    results = {Entry("Bank", "A", "/a"), Entry("Bank", "B", "/b"), Entry("Bank", "C", "/c"),  Entry("Bank", "D", "/d"),
               Entry("Bank", "E", ""),   Entry("Bank", "F", ""),   Entry("Other", "A", "/oa")};
    // Two rows are named "A" in different packs, so the name alone cannot identify a row. The hint
    // 0 below points at the wrong one of them.
    PresetDataId wanted("Other", "A", "", "");
    EXPECT_EQ(mModel->FindResultIndex(wanted, 0), 6) << "a stale hint: found by pack and name";
    EXPECT_EQ(mModel->FindResultIndex(wanted, 6), 6);
    wanted.mPack = "Third";
    EXPECT_EQ(mModel->FindResultIndex(wanted, 6), -1);
    wanted = PresetDataId("bank", "A", "", "");
    EXPECT_EQ(mModel->FindResultIndex(wanted, -1), -1) << "names are compared exactly";

    // Rows 4 and 5 have no path, so stepping back from 5 ends at row 3 and stepping on from 4 ends
    // at row 6.
    mModel->SelectPreviousResult(5);
    EXPECT_EQ(mModel->GetCurrentRow(), 3);
    EXPECT_EQ(mModel->GetCurrentPath(), "/d");
    mModel->SelectNextResult(4);
    EXPECT_EQ(mModel->GetCurrentRow(), 6);
    // Row 6 loses its path so that it cannot be taken as the start row either. The step then finds
    // nothing, and a step that finds nothing leaves the current row as it was.
    results.back().mPath.clear();
    mModel->SelectNextResult(6);
    EXPECT_EQ(mModel->GetCurrentRow(), 6) << "nothing after the last row";
    // Start rows outside the list do nothing; they are neither clamped to the ends nor wrapped
    // around.
    mModel->SelectNextResult(99);
    mModel->SelectPreviousResult(-1);
    EXPECT_EQ(mModel->GetCurrentRow(), 6);
    // Row 0 still has the path "/a", so its instrument 0 is the only thing that can keep it from
    // being taken.
    results[0].mId.mInstrumentId = 0;
    mModel->SelectPreviousResult(0);
    EXPECT_EQ(mModel->GetCurrentRow(), 6) << "a row of instrument 0 is not taken";
}

TEST_F(ResultsTest, RowsAreLabelledWithTheirTypeAndSubtype)
{
    using Vorlake::JuceVorlakeLib::GetPresetTypeLabel;
    auto& results = mModel->GetResults();
    // A subtype replaces the type in the label, except that "Other" says too little alone and is
    // put before the type: "Other Bass".
    const std::vector<std::pair<std::string, std::string>> types = {
        {"Keys", ""}, {"Keys", "Electric Piano"}, {"Bass", "Other"}};
    for (const auto& [type, subtype] : types)
    {
        results.push_back(Entry("Bank", "X", "/x"));
        results.back().mId.mType = type;
        results.back().mId.mSubtype = subtype;
    }
    EXPECT_EQ(GetPresetTypeLabel(*mModel, 0), "Keys");
    EXPECT_EQ(GetPresetTypeLabel(*mModel, 1), "Electric Piano");
    EXPECT_EQ(GetPresetTypeLabel(*mModel, 2), "Other Bass");
    // Row 3 is just past the end of the list and gives an empty label.
    EXPECT_EQ(GetPresetTypeLabel(*mModel, 3), "");
    // Sorting by type, column 2, puts the type in front of each label. The separator stays even
    // when the subtype is empty.
    mModel->GetQuerySettings().mSortColumn = 2;
    EXPECT_EQ(GetPresetTypeLabel(*mModel, 0), "Keys > ");
    EXPECT_EQ(GetPresetTypeLabel(*mModel, 1), "Keys > Electric Piano");
}

TEST(ProductInfoTest, TheUrlOfAKeyIsReadFromTheInstrumentsInformation)
{
    using Vorlake::JuceVorlakeLib::GetUrlFromProductInfo;
    FakeProductInfo source;
    source.mJson = R"({"FAQUrl": "https://kyv.example/faq", "Empty": ""})";
    const auto url = GetUrlFromProductInfo(source, 25, "FAQUrl");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->toString(true), "https://kyv.example/faq");
    EXPECT_EQ(source.mAsked, 25u);
    // An empty value, an absent key and an empty key name all give no URL, so callers have one
    // case to handle.
    EXPECT_FALSE(GetUrlFromProductInfo(source, 25, "Empty"));
    EXPECT_FALSE(GetUrlFromProductInfo(source, 25, "Missing"));
    EXPECT_FALSE(GetUrlFromProductInfo(source, 25, ""));
    // Valid JSON whose root is an array has no named properties, so the key is not found even
    // though its text occurs in it.
    source.mJson = R"(["FAQUrl"])";
    EXPECT_FALSE(GetUrlFromProductInfo(source, 25, "FAQUrl"));
    source.mAnswers = false;
    EXPECT_FALSE(GetUrlFromProductInfo(source, 25, "FAQUrl"));
}

TEST_F(ResultsTest, TheToolAddsAPresetFileAndListsTheSearchResults)
{
    // Preset files as the preset manager writes them.
    const auto write = [this](const std::string& inName, const std::string& inComment) {
        Vorlake::JuceVorlakeLib::PresetData preset(PresetDataId("Bank", inName, "Keys", "Ann"));
        preset.mId.mInstrumentId = 25;
        preset.mId.mComment = inComment;
        const fs::path file = mFolder / "KYV V" / "User" / "Bank" / inName;
        fs::create_directories(file.parent_path());
        // The tool is given only the database and this file, so the name, comment and instrument
        // it stores have to come from the file's content.
        EXPECT_TRUE(Vorlake::JuceVorlakeLib::PresetData::WritePresetFile(file, preset));
        return file.string();
    };
    // The model goes first, so that it is not working on the database while the tool runs on the
    // same file. Nothing after this may use mModel.
    mModel.reset();
    const std::string db = File().string();
    for (const auto& [name, comment] : std::vector<std::pair<std::string, std::string>>{
             {"It's", "a pad"}, {"Pad Two", ""}, {"Lead_1", ""}, {"Lead21", ""}, {"Bass", "dark"}})
    {
        const RunResult added = RunTool(mFolder, {"add-preset", db, write(name, comment)});
        ASSERT_EQ(added.mExitCode, 0) << added.mErr;
    }
    // The sql command prints the rows and then a closing line with the result code.
    EXPECT_EQ(RunTool(mFolder, {"sql", db, "SELECT name FROM Preset_Id WHERE comment = 'a pad'"}).mOut,
              "It's\nresult 0\n");

    // Picks the result rows out of the tool's mixed output: they start with the numeric key,
    // unlike the sql, value and rows lines. Cells are separated by tabs, with the name in cell 1
    // and the search rank in cell 3. at() throws on a row with too few cells, so a changed format
    // fails the test at once.
    const auto names = [](const std::string& inOut) {
        std::vector<std::string> rows;
        std::istringstream lines(inOut);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            {
                std::vector<std::string> cells;
                std::istringstream row(line);
                for (std::string cell; std::getline(row, cell, '\t');)
                    cells.push_back(cell);
                rows.push_back(cells.at(1) + ":" + cells.at(3));
            }
        return rows;
    };
    RunResult result = RunTool(mFolder, {"result", db, "--search", "pad"});
    ASSERT_EQ(result.mExitCode, 0) << result.mErr;
    EXPECT_EQ(names(result.mOut), (std::vector<std::string>{"Pad Two:1", "It's:2"})) << result.mOut;
    EXPECT_NE(result.mOut.find("sql SELECT DISTINCT(pi.key_id), pi.name AS pName, t.name AS typeName,"),
              std::string::npos);
    EXPECT_NE(result.mOut.find("\nvalue %pad%\nvalue %pad%\n"), std::string::npos) << result.mOut;
    EXPECT_NE(result.mOut.find("rows 2\n"), std::string::npos);
    result = RunTool(mFolder, {"result", db, "--search", "_"});
    // Lead21 has no comment here, so it could only turn up if '_' worked as a wildcard.
    EXPECT_EQ(names(result.mOut), std::vector<std::string>{"Lead_1:1"}) << result.mOut;
    // The option takes the sort column and the direction, here names descending. Without a search
    // the tool prints "-" as the rank.
    result = RunTool(mFolder, {"result", db, "--sort", "1,DESC"});
    EXPECT_EQ(names(result.mOut), (std::vector<std::string>{"Pad Two:-", "Lead_1:-", "Lead21:-", "It's:-", "Bass:-"}))
        << result.mOut;
    // An unknown option ends with exit code 2, while the successful runs above return 0.
    EXPECT_EQ(RunTool(mFolder, {"result", db, "--bogus"}).mExitCode, 2);
}
