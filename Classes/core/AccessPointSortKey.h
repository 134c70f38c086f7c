#pragma once

#include <cstdint>

#include "core/SpectrumSettings.h"

class AccessPoint;

// A sort key of the access-point tables, one record each: the criterion a header chooses, the
// order a table starts in when that header is touched first, and the key's "a before b" when
// ascending (descending swaps the arguments). A new key is a new record and nothing else.
struct AccessPointSortKey {
    SpectrumSettings::SSIDSortCriteria criterion;
    SpectrumSettings::SSIDSortOrder firstOrder;
    bool (*ascending)(const AccessPoint& a, const AccessPoint& b);

    // The record of a criterion; null for 0 (unsorted) and for a value no key answers to, such
    // as one read from a damaged settings image.
    static const AccessPointSortKey* of(uint8_t criterion);
};
