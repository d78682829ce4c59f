#pragma once

#include "frame/SettingsWriter.h"
#include "phishing/engine/ForcedLookups.h"

#include <hexpane/Host.h>

// What the plug-ins read when they start, through the host's settings service.
namespace hexpane {

// On when "Enabled" is 1 or missing; off when its key is missing.
bool IsWebProtectionEnabled(IPluginHost* host);

ForcedLookups ReadForcedLookups(IPluginHost* host);

// Settles the three switches of the site ratings, and says whether the component is on. A switch whose key has no
// "Enabled" yet gets it from the install options. The writer is fetched when it is first needed.
bool ReadWayguardSettings(IPluginHost* host, RefPtr<CSettingsWriter>& writer);

} // namespace hexpane
