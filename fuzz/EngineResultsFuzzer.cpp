#include "fuzz/FuzzInput.h"
#include "phishing/scoring/EngineResults.h"
#include "phishing/storage/MemoryFile.h"

#include <algorithm>

using namespace hexpane;
using fuzz::Require;

namespace {

std::vector<uint8_t> Dump(const EngineResults& results)
{
    MemoryFile file(MemoryFile::Mode::Write);
    Require(results.Write(file));
    return {file.WrittenBytes().begin(), file.WrittenBytes().end()};
}

} // namespace

// A dump that loads is written back as it was, except that every true flag becomes 1. One of another version loads
// from its first byte alone, as an empty record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file(MemoryFile::Mode::Read);
    file.LoadBytes({data, size});
    EngineResults results;
    const bool loaded = results.Read(file);
    Require(results.m_entries.size() <= size);
    if (!loaded)
        return 0;
    if (data[0] != EngineResults::kVersion) {
        Require(size - file.BytesRemaining() == 1 && Dump(results) == Dump(EngineResults()));
        return 0;
    }

    const std::vector<uint8_t> written = Dump(results);
    Require(
        std::ranges::equal(written, std::span(data, size - file.BytesRemaining()),
                           [](uint8_t ours, uint8_t theirs) { return ours == theirs || (ours == 1 && theirs > 1); }));

    EngineResults copy;
    Require(copy.Assign(&results, true) && Dump(copy) == written);
    return 0;
}
