// The catalogue of ready-made widget templates: one folder per category under
// the template folder, one "*.xml" file per template, read into blocks (block
// 0 the category tiles, block j the templates of category j), and the paging
// arithmetic of the catalogue panel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Debug
{

class WidgetTemplateComponent;

struct WidgetTemplate
{
    // Category number (1, 2, ...); 0 for a category tile.
    int mCategory = 0;
    std::string mName;
    std::string mDefinition;
    std::vector<std::string> mStyles;
    // Category tile: its category number minus 1; template: its index in the list.
    int mPosition = 0;
    // The tile showing the entry, made by the catalogue panel.
    std::unique_ptr<WidgetTemplateComponent> mTile;
};

class WidgetTemplateCatalog
{
public:
    WidgetTemplateCatalog();
    ~WidgetTemplateCatalog();

    // The resources folder's "gui_xml/widgetEditorTemplatesGenerated/".
    static std::filesystem::path GetDefaultFolder();
    // Fills the catalogue from the folder (replacing what it held). A folder
    // that is missing or cannot be listed gives an empty catalogue and one
    // "gui" log line.
    void Load(const std::filesystem::path& inFolder);
    void Load() { Load(GetDefaultFolder()); }

    std::vector<WidgetTemplate>& GetEntries() { return mEntries; }
    const std::vector<WidgetTemplate>& GetEntries() const { return mEntries; }
    const std::vector<std::int32_t>& GetBlockSizes() const { return mBlockSizes; }
    // Entries of the block (0 for a block that does not exist).
    int GetBlockSize(int inBlock) const;
    // Entries of the blocks before inBlock.
    int GetBlockStart(int inBlock) const;

    // Whether the file name's text after its last '.' is exactly "xml".
    static bool IsTemplateFileName(const std::string& inFileName);

    // -- Paging -----------------------------------------------------------------
    static constexpr int kPageSize = 8;
    static constexpr int kColumns = 4;
    static constexpr int kSpacing = 20;
    static int PageCount(int inBlockSize);
    // The side of a square tile for a container width and a block size.
    static int TileSize(int inContainerWidth, int inBlockSize);
    // The entries [first, end) shown on a page of a block.
    struct Range
    {
        int mFirst = 0;
        int mEnd = 0;
    };
    Range PageRange(int inBlock, int inPage) const;

private:
    std::vector<WidgetTemplate> mEntries;
    std::vector<std::int32_t> mBlockSizes;
};

} // namespace Vorlake::JuceVorlakeLib::Debug
