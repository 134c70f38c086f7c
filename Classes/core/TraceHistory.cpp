/*
 * Empties the lists of one trace together, and calls the trace empty only when every list is.
 */
#include "core/TraceHistory.h"

void TraceHistory::clear() {
    history.clear();
    processedHistory.clear();
    alpha.clear();
    rollingHistory.clear();
    processedRollingHistory.clear();
}

bool TraceHistory::isEmpty() const {
    return history.empty() && processedHistory.empty() && alpha.empty() && rollingHistory.empty() &&
           processedRollingHistory.empty();
}
