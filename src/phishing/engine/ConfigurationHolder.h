/*
 * Joins a Configuration to DataHolder's reference count, giving both one lifetime.
 */
#pragma once

#include "phishing/config/Configuration.h"
#include "phishing/engine/DataHolder.h"

namespace hexpane {

class ConfigurationHolder final : public DataHolder<ConfigurationHolder, Configuration> {};

} // namespace hexpane
