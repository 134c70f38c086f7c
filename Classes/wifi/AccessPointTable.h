#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Vec2.h"

class AccessPoint;

// The pure parts of the two access-point tables (SSIDTableLayer, SSIDUtilizationTableLayer):
// sizes per interface-metrics class, how the rows divide into two sections, the texts and
// the signal bar of a row (the columns that show them are AccessPointColumns), the header
// touch rule, the optimisation list and the scroll position kept across a reload. No engine
// node is touched; the list functions take the list as their caller holds it (under
// AppState::accessPointListLock).
class AccessPointTable {
  public:
    using List = std::vector<std::unique_ptr<AccessPoint>>;
    using Bssid = std::array<uint8_t, 6>;
    using BssidList = std::array<Bssid, 20>;

    // Sizes in points. The access-point table's information font and the utilisation
    // table's title font share `labelFontSize`.
    struct Metrics {
        float outerMargin = 0;
        float innerMargin = 0;
        float headerFontSize = 10;
        float cellFontSize = 5;
        float rowHeight = 20;
        bool compact = false;
        float labelFontSize = 10;
        float gradingFontSize = 16;
        float closeSize = 10;
        float gap = 5;
    };
    static Metrics accessPointMetrics(int32_t deviceClass);
    static Metrics utilizationMetrics(int32_t deviceClass);

    // ---- Rows ------------------------------------------------------------------------

    // Indexes into the list of the access points of band 0 and of band 1, in list order;
    // other bands are left out.
    static void splitByBand(const List& list, std::vector<int>* band2p4GHz, std::vector<int>* band5GHz);
    // The access points of the current band (band 0 for 0, every other band for any other
    // value), split into those whose BSSID is in the optimisation list and the rest.
    static void splitBySection(const List& list, int32_t currentBand, const BssidList& optimization,
                               std::vector<int>* optimized, std::vector<int>* others);

    enum class RowKind { SectionHeader, Placeholder, AccessPoint };
    struct Row {
        RowKind kind = RowKind::Placeholder;
        int section = 0;  // 0 the first section, 1 the second
        // Access-point rows: the index into the list, or -1 when the section has no such
        // entry any more (the list changed since the rows were counted).
        int index = -1;
    };
    // Each section is its header and its rows, or one placeholder when it has none.
    static std::ptrdiff_t rowCount(std::size_t first, std::size_t second);
    static Row rowAt(const std::vector<int>& first, const std::vector<int>& second, std::ptrdiff_t row);

    // ---- Sorting ---------------------------------------------------------------------

    struct Sort {
        uint8_t criterion = 0;
        uint8_t order = 0;  // SpectrumSettings::SSIDSortOrder
    };
    // The same column toggles its order; another column starts in its sort key's first order
    // (the RSSI strongest first, the rest ascending).
    static Sort afterHeaderTouch(Sort current, uint8_t touched);
    // The header text with "-" (descending) or "+" (ascending) when it is the sort column.
    static std::string headerTitle(const std::string& text, bool isSortColumn, uint8_t order);

    // ---- A row's texts ---------------------------------------------------------------

    // Percent of the bar and its colour: 10 % red at -90 dBm and below, through 50 %
    // yellow at -60 dBm, to 100 % green at -30 dBm and above. An unknown (NaN) level shows
    // as the weakest.
    struct SignalBar {
        float percent = 10;
        uint8_t red = 255;
        uint8_t green = 0;
        uint8_t blue = 0;
    };
    static SignalBar signalBar(float rssi);

    static std::string securityText(int32_t security);
    // The lock shows for every security but open and WPS without a cipher.
    static bool showsLock(int32_t security, int32_t cipher);
    // The 802.11 modes as "a/b/g/n/ac/ax" in that order, of the bits set.
    static std::string modeText(uint8_t protocols);
    // The SSID's bytes up to its length or a NUL, shown well-formed (U+FFFD for bytes that
    // are not UTF-8).
    static std::string ssidText(const AccessPoint& ap);
    static std::string rssiText(float rssi);
    static std::string bssidText(const Bssid& bssid);
    // The localised upper or lower suffix of a 40 MHz channel, else empty.
    static std::string bandSuffix(const AccessPoint& ap);
    static std::string channelText(const AccessPoint& ap);
    // An optimised access point's channel followed by the recommended one ("6->11"), "->?"
    // while none is recommended, nothing more when it is the current channel.
    static std::string optimizedChannelText(const AccessPoint& ap, uint8_t recommended);
    // Centre frequency in MHz of a band's channel; 0 when the channel has none.
    static float centreFrequencyMHz(int32_t band, uint16_t channel);
    static std::string frequencyText(const AccessPoint& ap);
    static std::string countText(int32_t timesSeen);

    // The grade brought into [0, 100] (NaN as 0) and its letter's localisation key.
    static float clampedGrade(float grade);
    static const char* gradeKey(float clampedGrade);
    static std::string gradePercentText(float clampedGrade);
    static std::string gradeLetterText(float clampedGrade);
    static std::string compactGradeText(float clampedGrade);

    // At most maxBytes bytes of the text, cut before a character that would not fit whole.
    static std::string cutToBytes(const std::string& text, std::size_t maxBytes);

    // ---- Optimisation list and grading -----------------------------------------------

    static bool isZero(const Bssid& bssid);
    static bool contains(const BssidList& list, const Bssid& bssid);
    // Into the first free entry; false (nothing changed) for an all-zero BSSID or a full list.
    static bool addOptimized(BssidList* list, const Bssid& bssid);
    // Frees the first entry equal to it; false for an all-zero BSSID or one not listed.
    static bool removeOptimized(BssidList* list, const Bssid& bssid);

    // Sweeps a band needs before its grades stand on enough data.
    static constexpr std::size_t kSweepsForGrades = 100;
    // The indicator shows while scanning on a Wi-Fi band whose stored sweeps are too few.
    static bool gradingIndicatorShown(bool scanOn, int32_t band, std::size_t sweeps2p4GHz,
                                      std::size_t sweeps5GHz);

    // ---- Scroll position -------------------------------------------------------------

    // The content offset that keeps the rows at the same distance from the top after a
    // reload, also while the view is pulled past an end; or false when the reload's own
    // offset stays (empty content, or content that fits).
    static bool keptOffset(const cocos2d::Vec2& before, const cocos2d::Vec2& minBefore, float contentHeight,
                           const cocos2d::Vec2& minAfter, cocos2d::Vec2* out);
};
