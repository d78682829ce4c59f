/*
 * Joins an IndicatorsData to DataHolder's reference count, giving both one lifetime.
 */
#pragma once

#include "phishing/engine/DataHolder.h"
#include "phishing/scoring/IndicatorsData.h"

namespace hexpane {

class IndicatorsDataHolder final : public DataHolder<IndicatorsDataHolder, IndicatorsData> {};

} // namespace hexpane
