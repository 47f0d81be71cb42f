/*
 * Reads a two-level folder tree into one flat vector of templates and cuts that vector into pages.
 * Load is the only code here that changes the vector and the block sizes, and it keeps them in
 * step: each insertion is followed by a raise of its block's count. Where a block begins is not
 * stored but summed from those counts, so both Load's insertions and PageRange rely on them being
 * current.
 */
#include "debug/WidgetTemplateCatalog.h"

#include "debug/WidgetEditorPanel.h"
#include "debug/WidgetEditorText.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::Debug
{

WidgetTemplateCatalog::WidgetTemplateCatalog() = default;
// Defined here because destroying the entries' unique_ptr tiles needs the complete
// WidgetTemplateComponent, which the header only forward-declares.
WidgetTemplateCatalog::~WidgetTemplateCatalog() = default;

// Joined with this system's own separator: a backslash is, on this system, a
// character of a file name, and the catalog would look in a folder that
// exists nowhere and list no template at all.
std::filesystem::path WidgetTemplateCatalog::GetDefaultFolder()
{
    return std::filesystem::path(Resources::GetInstance()->GetResourcesFolder()) / "gui_xml" /
           "widgetEditorTemplatesGenerated";
}

bool WidgetTemplateCatalog::IsTemplateFileName(const std::string& inFileName)
{
    const std::size_t dot = inFileName.rfind('.');
    return dot != std::string::npos && inFileName.compare(dot + 1, std::string::npos, "xml") == 0;
}

void WidgetTemplateCatalog::Load(const std::filesystem::path& inFolder)
{
    mEntries.clear();
    // Block 0 must exist before the first category, so that category numbers can index mBlockSizes
    // directly.
    mBlockSizes.assign(1, 0);
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    // The increment overwrites an error left by is_directory, so one unreadable entry does not end
    // the listing; a failed increment does.
    for (std::filesystem::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error))
            folders.push_back(it->path());
    if (error)
    {
        CLog::Write("gui", kLogWarning, "Widget templates: cannot list ", inFolder.string(), ": ", error.message());
        mEntries.clear();
        mBlockSizes.assign(1, 0);
        return;
    }
    // The categories come in the order the file system lists their folders.
    int category = 0;
    for (const std::filesystem::path& folder : folders)
    {
        // Counted even when the folder yields no template: its block then stays at size 0 and it
        // gets no tile.
        ++category;
        mBlockSizes.push_back(0);
        std::vector<std::string> files;
        std::error_code listError;
        for (std::filesystem::directory_iterator it(folder, listError), end; !listError && it != end;
             it.increment(listError))
        {
            const std::string name = it->path().filename().string();
            if (it->is_regular_file(listError) && IsTemplateFileName(name))
                files.push_back(name);
        }
        if (listError)
            // The templates listed before the failure are still offered.
            CLog::Write("gui", kLogWarning, "Widget templates: cannot list all of ", folder.string(), ": ",
                        listError.message());
        // Sorting makes the result independent of listing order, and also decides which template
        // supplies the category tile.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files)
        {
            WidgetEditorText::TemplatePieces pieces =
                WidgetEditorText::SplitTemplateText(ReadFileToStringW(folder / file));
            if (pieces.mDefinition.empty())
                continue;
            if (mBlockSizes[static_cast<std::size_t>(category)] == 0)
            {
                WidgetTemplate tile;
                tile.mCategory = 0;
                tile.mName = folder.filename().string();
                // Copied, not moved: the template's own entry below still needs these pieces.
                tile.mDefinition = pieces.mDefinition;
                tile.mStyles = pieces.mStyles;
                tile.mPosition = category - 1;
                // Goes in at the end of block 0 and shifts all templates by one, so the count must
                // rise before GetBlockStart is called below. With sizes {1, 2}, the second
                // category's tile lands at index 1, block 0 grows to 2, and its first template
                // goes to 2 + 2 = 4.
                mEntries.insert(mEntries.begin() + mBlockSizes[0], std::move(tile));
                ++mBlockSizes[0];
            }
            WidgetTemplate entry;
            entry.mCategory = category;
            // IsTemplateFileName has ensured the ".xml" ending, so four characters can always be
            // cut.
            entry.mName = file.substr(0, file.size() - 4);
            entry.mDefinition = std::move(pieces.mDefinition);
            entry.mStyles = std::move(pieces.mStyles);
            const int at = GetBlockStart(category) + mBlockSizes[static_cast<std::size_t>(category)];
            entry.mPosition = at;
            mEntries.insert(mEntries.begin() + at, std::move(entry));
            ++mBlockSizes[static_cast<std::size_t>(category)];
        }
    }
}

int WidgetTemplateCatalog::GetBlockSize(int inBlock) const
{
    if (inBlock < 0 || inBlock >= static_cast<int>(mBlockSizes.size()))
        return 0;
    return mBlockSizes[static_cast<std::size_t>(inBlock)];
}

// A block past the last gives the total number of entries.
int WidgetTemplateCatalog::GetBlockStart(int inBlock) const
{
    int start = 0;
    for (int i = 0; i < inBlock && i < static_cast<int>(mBlockSizes.size()); ++i)
        start += mBlockSizes[static_cast<std::size_t>(i)];
    return start;
}

// Rounds up: 8 entries make 1 page, 17 make 3, none make 0.
int WidgetTemplateCatalog::PageCount(int inBlockSize)
{
    return inBlockSize / kPageSize + (inBlockSize % kPageSize != 0 ? 1 : 0);
}

// Blocks with fewer than kColumns entries get larger tiles: at width 1000, 3 entries give 333 - 20
// = 313, 4 or more give 230.
int WidgetTemplateCatalog::TileSize(int inContainerWidth, int inBlockSize)
{
    if (inBlockSize <= 0)
        return 0;
    return inContainerWidth / std::min(kColumns, inBlockSize) - kSpacing;
}

// For a block of 10 starting at 3, page 0 is [3, 11), page 1 is [11, 13) and page 2 is clamped to
// the empty [13, 13). inPage must not be negative, as only the upper side is bounded.
WidgetTemplateCatalog::Range WidgetTemplateCatalog::PageRange(int inBlock, int inPage) const
{
    const int size = GetBlockSize(inBlock);
    const int start = GetBlockStart(inBlock);
    Range range;
    range.mFirst = start + kPageSize * inPage;
    range.mEnd = PageCount(size) == inPage + 1 ? start + size : range.mFirst + kPageSize;
    // A page at or past the page count (a "next" from the last page) is
    // empty: its range would run into the next block's tiles, or past the
    // list after the last block.
    range.mEnd = std::min(range.mEnd, start + size);
    range.mFirst = std::min(range.mFirst, range.mEnd);
    return range;
}

} // namespace Vorlake::JuceVorlakeLib::Debug
