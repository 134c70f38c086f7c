#pragma once

#include <deque>
#include <vector>

// The lists of one power-meter trace (the live trace and the grabbed reference).
struct TraceHistory {
    // Sample chunks as they arrived, oldest first.
    std::deque<std::vector<float>> history;
    // Vertex data built from the chunks for drawing, one chunk per history chunk.
    std::deque<std::vector<float>> processedHistory;
    std::vector<float> alpha;                    // one opacity per trace, for the persistence fade
    std::vector<float> rollingHistory;           // samples of the rolling strip
    std::vector<float> processedRollingHistory;  // vertex data of the rolling strip

    void clear();
    bool isEmpty() const;
};
