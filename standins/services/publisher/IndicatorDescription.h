#pragma once

#include "phishing/storage/MemoryFile.h"
#include "standins/services/publisher/DescriptionNode.h"

namespace hexpane::standin {

// Writes the indicator set that an array describes. The module only reads these records.
bool WriteIndicators(MemoryFile& image, const DescriptionNode& indicators);

} // namespace hexpane::standin
