// Writes the seed files of the classic voice fuzzer into the folder given as
// the only argument: the file forms the reader takes, made from known values,
// so the fuzzer starts from inputs that reach deep into the SysEx parser.
#include "classicvoice_fixture.h"

#include <cstdio>
#include <filesystem>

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

    WriteFile(folder / "seed-raw-single", SingleRecord(KnownVoice(1)));
    WriteFile(folder / "seed-raw-image", BankData(0));
    WriteFile(folder / "seed-raw-run", run);
    WriteFile(folder / "seed-single", SingleDump(KnownVoice(2)));
    WriteFile(folder / "seed-single-wide-count", Dump(0x00, 0x00, 0x9B, SingleRecord(KnownVoice(4))));
    WriteFile(folder / "seed-single-bad-checksum", badChecksum);
    WriteFile(folder / "seed-bulk", bulk);
    WriteFile(folder / "seed-bulk-then-single", Concat({bulk, SingleDump(KnownVoice(5))}));
    WriteFile(folder / "seed-bulk-truncated", Bytes(bulk.begin(), bulk.begin() + 1500));
    WriteFile(folder / "seed-noise-then-single",
              Concat({Bytes{0x01, 0xF0, 0x7E, 0x00, 0xF7, 0xF0, 0x43, 0xF0}, SingleDump(KnownVoice(6))}));
    return 0;
}
