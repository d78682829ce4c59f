#pragma once

// What the status pane needs to know about the rest of the product.
namespace hexpane {

// The host is asked once; its answer holds for the rest of the process.
bool IsRatingServiceAvailable();

// Loads and asks the password module each time. False when that fails.
bool QueryPasswordModuleFlag();

} // namespace hexpane
