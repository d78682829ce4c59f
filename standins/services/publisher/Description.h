#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hexpane::standin {

// Names the place: `line 12, indicators[3].expressions[0].field: unknown name "Titel"`.
class DescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes the configuration image that a JSON text describes (see README.md). "{}" gives an empty one.
std::vector<uint8_t> CompileDescription(std::string_view json);

// The bytes of a configuration file: the image with its leading code.
std::string AsFileContents(std::span<const uint8_t> image);

} // namespace hexpane::standin
