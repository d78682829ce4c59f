#pragma once

#include "base/hash/CityHash.h"
#include "phishing/storage/MemoryFile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace hexpane::test {

using Bytes = std::vector<uint8_t>;

// Bytes from their hexadecimal digits, in words of any length. The word "#text" is the 8 bytes of that text's hash,
// and "//" begins a comment.
inline Bytes FromHex(const std::string& listing)
{
    Bytes bytes;
    std::istringstream words(listing);
    for (std::string word; words >> word;) {
        if (word == "//") {
            std::getline(words, word);
        } else if (word.starts_with('#')) {
            const auto hash = std::bit_cast<std::array<uint8_t, 8>>(HashString(word.substr(1)));
            bytes.insert(bytes.end(), hash.begin(), hash.end());
        } else {
            for (size_t i = 0; i < word.size(); i += 2)
                bytes.push_back(static_cast<uint8_t>(std::stoi(word.substr(i, 2), nullptr, 16)));
        }
    }
    return bytes;
}

template <class Record>
Bytes BytesOf(const Record& record)
{
    MemoryFile file(MemoryFile::Mode::Write, MemoryFile::Strings::Scrambled);
    EXPECT_TRUE(record.Write(file));
    return {file.WrittenBytes().begin(), file.WrittenBytes().end()};
}

template <class Record>
bool ReadFrom(std::span<const uint8_t> bytes, Record& record)
{
    MemoryFile file(MemoryFile::Mode::Read, MemoryFile::Strings::Scrambled);
    file.LoadBytes(bytes);
    return record.Read(file);
}

} // namespace hexpane::test
