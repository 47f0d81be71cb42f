// Writes the seed files of the classic voice fuzzer into the folder given as
// the only argument: the file forms the reader takes, made from known values,
// so the fuzzer starts from inputs that reach deep into the SysEx parser. The
// file "seed_list.txt" beside them lists them, comma-separated, for the
// fuzzer's -seed_inputs=@<list>.
#include "classicvoice_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace classicvoicetest;

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    Bytes run;
    for (int i = 0; i < 32; ++i)
        run = Concat({run, SingleRecord(KnownVoice(i))});
    const Bytes bulk = BulkDump(0);
    Bytes badChecksum = SingleDump(KnownVoice(3));
    badChecksum[badChecksum.size() - 2] ^= 1;

    const std::vector<std::pair<const char*, Bytes>> seeds = {
        {"seed-raw-single", SingleRecord(KnownVoice(1))},
        {"seed-raw-image", BankData(0)},
        {"seed-raw-run", run},
        {"seed-single", SingleDump(KnownVoice(2))},
        {"seed-single-wide-count", Dump(0x00, 0x00, 0x9B, SingleRecord(KnownVoice(4)))},
        {"seed-single-bad-checksum", badChecksum},
        {"seed-bulk", bulk},
        {"seed-bulk-then-single", Concat({bulk, SingleDump(KnownVoice(5))})},
        {"seed-bulk-truncated", Bytes(bulk.begin(), bulk.begin() + 1500)},
        {"seed-noise-then-single",
         Concat({Bytes{0x01, 0xF0, 0x7E, 0x00, 0xF7, 0xF0, 0x43, 0xF0}, SingleDump(KnownVoice(6))})},
    };
    std::string list;
    for (const auto& [name, bytes] : seeds)
    {
        WriteFile(folder / name, bytes);
        list += (list.empty() ? "" : ",") + std::filesystem::absolute(folder / name).string();
    }
    const std::string listFile = (folder / "seed_list.txt").string();
    std::FILE* file = std::fopen(listFile.c_str(), "w");
    if (file == nullptr || std::fputs(list.c_str(), file) < 0 || std::fclose(file) != 0)
    {
        std::fprintf(stderr, "cannot write %s\n", listFile.c_str());
        return 1;
    }
    return 0;
}
