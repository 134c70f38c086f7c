// Where a network sits in its band: band edges in MHz, the range of channel
// numbers its signal overlaps, and the 20 MHz channels it occupies. Band, width
// and secondary position always come from the record; the channel and the VHT
// centre segments can be given, so that the grading can ask what a network would
// occupy on another channel.

#include <algorithm>

#include "core/AccessPoint.h"

namespace {

// The band is stored as a plain integer in the record. The public functions compare it with these
// two values, and any other value ends in false or an empty list.
constexpr int32_t kBand2p4GHz = 0;
constexpr int32_t kBand5GHz = 1;

// A VHT centre segment names a channel only between 1 and 254; 0 and 255 mean none.
bool isValidSegment(int segment) {
    // The range test alone does not make a segment usable. It only separates "segment given" from
    // "none"; whether the number is a real block centre is decided by the table lookups that
    // follow.
    return segment >= 1 && segment <= 254;
}

// Taking the value as int lets callers pass results such as c - 4 or c + 4 directly, with no
// narrowing to 16 bits before the comparison.
template <std::size_t N>
bool inTable(const std::array<uint16_t, N>& table, int channel) {
    return std::find(table.begin(), table.end(), channel) != table.end();
}

// Looking up the table rather than testing a range matters because the 5 GHz channels have gaps:
// 64 + 4 = 68 lies between 36 and 165 but is no channel.
bool is20MHz5GHz(int channel) {
    return inTable(AccessPoint::k5GHz20MHzChannels, channel);
}
bool is40MHzCentre(int channel) {
    return inTable(AccessPoint::k5GHz40MHzCentres, channel);
}
bool is80MHzCentre(int channel) {
    return inTable(AccessPoint::k5GHz80MHzCentres, channel);
}
bool is160MHzCentre(int channel) {
    return inTable(AccessPoint::k5GHz160MHzCentres, channel);
}

// Centre frequencies in MHz. Channel 14 stands apart from the 5 MHz raster.
float centre2p4GHz(int channel) {
    // Channel 1 gives 2412, 6 gives 2437 and 13 gives 2472. The raster would put 14 at 2477, so it
    // needs its own value of 2484.
    return channel == 14 ? 2484.0f : 2412.0f + 5.0f * static_cast<float>(channel - 1);
}
float centre5GHz(int channel) {
    // The formula holds for centre numbers as well as 20 MHz channels: 36 gives 5180, and the 40
    // MHz centre 38 gives 5190.
    return 5000.0f + 5.0f * static_cast<float>(channel);
}

// The record keeps segments as 32-bit values; anything above 255 means none, and
// must not wrap into a valid 16-bit channel number.
uint16_t segmentArgument(uint32_t segment) {
    // The cap is 255 because isValidSegment rejects it. A plain cast would turn 65578 (65536 + 42)
    // into 42, a valid 80 MHz centre.
    return static_cast<uint16_t>(std::min<uint32_t>(segment, 255));
}

// Band edges in MHz. The helpers fill one only when they return true, so the zeros must not be
// read as a result after false.
struct Range {
    float low = 0;
    float high = 0;
};

bool frequencySpan2p4GHz(int32_t width, int32_t secondary, int c, Range& out) {
    if (width == 20 && c >= 1 && c <= 14) {
        out = {centre2p4GHz(c) - 10, centre2p4GHz(c) + 10};
        return true;
    }
    if (width != 40)
        return false;
    // A 40 MHz network with no secondary position is treated as its 20 MHz primary alone. Channel
    // 14 is left out, unlike in the 20 MHz case.
    if (secondary == 0 && c >= 1 && c <= 13) {
        out = {centre2p4GHz(c) - 10, centre2p4GHz(c) + 10};
        return true;
    }
    // The partner is c + 4, so the primary ends at 9 to keep it within 13. Channel 6 pairs with
    // 10: 2437 - 10 = 2427 up to 2457 + 10 = 2467.
    if (secondary == 1 && c >= 1 && c <= 9) {
        out = {centre2p4GHz(c) - 10, centre2p4GHz(c + 4) + 10};
        return true;
    }
    // Mirror case with the partner at c - 4, so the primary starts at 5, whose partner is channel
    // 1.
    if (secondary == 2 && c >= 5 && c <= 13) {
        out = {centre2p4GHz(c - 4) - 10, centre2p4GHz(c) + 10};
        return true;
    }
    return false;
}

Range around5GHz(float centre, float halfWidth) {
    return {centre - halfWidth, centre + halfWidth};
}

// The width picks the case, and the tables then decide whether c or a segment names the block.
// occupied5GHz and channelSpan5GHz walk through the same cases, so a change to the placement rules
// here has to be weighed in those two as well.
bool frequencySpan5GHz(int32_t width, int32_t secondary, int c, int s1, int s2, Range& out) {
    switch (width) {
        case 20:
            if (!is20MHz5GHz(c))
                return false;
            out = around5GHz(centre5GHz(c), 10);
            return true;
        case 40:
            // With no segment given, c alone places the network. It may be a 40 MHz centre, which
            // the beacon parser stores in place of the channel, or a 20 MHz primary that needs the
            // secondary position. The centre is tried first; the two tables share no number.
            if (!isValidSegment(s1) && !isValidSegment(s2)) {
                if (is40MHzCentre(c)) {
                    out = around5GHz(centre5GHz(c), 20);
                    return true;
                }
                if (!is20MHz5GHz(c))
                    return false;
                if (secondary == 0) {
                    out = around5GHz(centre5GHz(c), 10);
                    return true;
                }
                // The edges are written relative to the primary: 36 with 40 above it gives 5180 -
                // 10 = 5170 to 5180 + 30 = 5210, the same as centre 38 with 20 MHz on each side.
                // Channel 64 fails because 68 is no channel.
                if (secondary == 1 && is20MHz5GHz(c + 4)) {
                    out = {centre5GHz(c) - 10, centre5GHz(c) + 30};
                    return true;
                }
                if (secondary == 2 && is20MHz5GHz(c - 4)) {
                    out = {centre5GHz(c) - 30, centre5GHz(c) + 10};
                    return true;
                }
                return false;
            }
            if (isValidSegment(s2))
                return false;
            // A segment that centres a wider block overrides the recorded width of 40. With s1 =
            // 42 the answer is 5210 plus and minus 40, so 5170 to 5250, and c is not consulted.
            if (is80MHzCentre(s1)) {
                out = around5GHz(centre5GHz(s1), 40);
                return true;
            }
            if (is160MHzCentre(s1)) {
                out = around5GHz(centre5GHz(s1), 80);
                return true;
            }
            // Reached only when s1 is neither an 80 nor a 160 MHz centre. For c = 38 and s1 = 46
            // the centres are 5190 and 5230, their mean is 5210, and the span is 5170 to 5250.
            if (is40MHzCentre(s1) && is40MHzCentre(c)) {
                if (c == s1) {
                    out = around5GHz(centre5GHz(c), 20);
                } else {
                    // Two 40 MHz blocks: the span is centred between them.
                    out = around5GHz((centre5GHz(c) + centre5GHz(s1)) / 2, 40);
                }
                return true;
            }
            return false;
        case 80:
            // The channel may itself be the block centre and then wins over the segment. Otherwise
            // s1 places the block and c is not compared with it, so a caller asking about another
            // channel must pass the segment that belongs to that channel.
            if (is80MHzCentre(c)) {
                out = around5GHz(centre5GHz(c), 40);
                return true;
            }
            if (is80MHzCentre(s1)) {
                out = around5GHz(centre5GHz(s1), 40);
                return true;
            }
            return false;
        case 160:
            // Same order as for 80 MHz. A primary of 36 with s1 = 50 gives 5250 plus and minus 80,
            // so 5170 to 5330.
            if (is160MHzCentre(c)) {
                out = around5GHz(centre5GHz(c), 80);
                return true;
            }
            if (is160MHzCentre(s1)) {
                out = around5GHz(centre5GHz(s1), 80);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// Without segments the width alone says which table the channel must be in; the
// secondary position plays no part.
bool nominalFrequencySpan5GHz(int32_t width, int c, Range& out) {
    float halfWidth = 0;
    // Stricter than frequencySpan5GHz: at 40 MHz the channel must be the centre, so 38 gives 5170
    // to 5210 while the primary 36 is refused.
    if (width == 20 && is20MHz5GHz(c))
        halfWidth = 10;
    else if (width == 40 && is40MHzCentre(c))
        halfWidth = 20;
    else if (width == 80 && is80MHzCentre(c))
        halfWidth = 40;
    else if (width == 160 && is160MHzCentre(c))
        halfWidth = 80;
    else
        return false;
    out = around5GHz(centre5GHz(c), halfWidth);
    return true;
}

// Signed integers, so that c - 4 or c - 8 can drop below 1 before being clamped: for channel 2, 2
// - 4 = -2 becomes 1.
struct ChannelRange {
    int low = 0;
    int high = 0;
};

bool channelSpan2p4GHz(int32_t width, int32_t secondary, int c, ChannelRange& out) {
    // Every channel within 4 of an occupied channel, clamped to 1 to 14.
    if (width == 20) {
        // Four numbers are 20 MHz, the distance at which two 20 MHz channels just touch. Channel 3
        // gives 1 to 7, and channel 11 gives 7 to 14 because 15 is cut.
        if (c >= 1 && c <= 13) {
            out = {std::max(1, c - 4), std::min(c + 4, 14)};
            return true;
        }
        // Channel 14 covers 2474 to 2494. Channel 12 reaches 2477 and overlaps it, while 11 ends
        // at 2472, so the "within 4" rule does not apply here.
        if (c == 14) {
            out = {12, 14};
            return true;
        }
        return false;
    }
    if (width != 40)
        return false;
    // The upper reach is c + 8: the partner at c + 4 and four more beyond it. Channel 6 occupies 6
    // and 10 and spans 2 to 14.
    if (secondary == 1 && c >= 1 && c <= 9) {
        out = {std::max(1, c - 4), std::min(c + 8, 14)};
        return true;
    }
    if (secondary == 2 && c >= 5 && c <= 13) {
        out = {std::max(1, c - 8), std::min(c + 4, 14)};
        return true;
    }
    return false;
}

// Answers in channel numbers what frequencySpan5GHz answers in MHz, from the outermost 20 MHz
// channels of the block. These lie 2 numbers from a 40 MHz centre, 6 from an 80 MHz centre and 14
// from a 160 MHz centre.
bool channelSpan5GHz(int32_t width, int32_t secondary, int c, int s1, int s2, ChannelRange& out) {
    switch (width) {
        case 20:
            if (!is20MHz5GHz(c))
                return false;
            out = {c, c};
            return true;
        case 40:
            if (!isValidSegment(s1) && !isValidSegment(s2)) {
                if (is40MHzCentre(c)) {
                    out = {c - 2, c + 2};
                    return true;
                }
                if (!is20MHz5GHz(c))
                    return false;
                // A 20 MHz primary whose partner is missing still answers, with 0, 0.
                if (secondary == 0)
                    out = {c, c};
                else if (secondary == 1)
                    out = is20MHz5GHz(c + 4) ? ChannelRange{c, c + 4} : ChannelRange{};
                else if (secondary == 2)
                    out = is20MHz5GHz(c - 4) ? ChannelRange{c - 4, c} : ChannelRange{};
                else
                    out = {};
                // For a primary without a partner, frequencySpan5GHz returns false and
                // occupied5GHz an empty list, but here the result is true. Callers therefore have
                // to check for 0, 0 before using the range.
                return true;
            }
            if (isValidSegment(s2))
                return false;
            // As in the frequency span, the segment's block replaces the recorded 40 MHz: s1 = 42
            // gives 36 to 48.
            if (is80MHzCentre(s1)) {
                out = {s1 - 6, s1 + 6};
                return true;
            }
            if (is160MHzCentre(s1)) {
                out = {s1 - 14, s1 + 14};
                return true;
            }
            if (is40MHzCentre(s1) && is40MHzCentre(c) && c == s1) {
                out = {c - 2, c + 2};
                return true;
            }
            return false;
        case 80: {
            // 0 can serve as "no centre" because it is in none of the tables. The channel is
            // preferred to the segment, as in the frequency span.
            const int centre = is80MHzCentre(c) ? c : (is80MHzCentre(s1) ? s1 : 0);
            if (centre == 0)
                return false;
            out = {centre - 6, centre + 6};
            return true;
        }
        case 160: {
            // Centre 50 gives 36 to 64, the first and last of its eight channels.
            const int centre = is160MHzCentre(c) ? c : (is160MHzCentre(s1) ? s1 : 0);
            if (centre == 0)
                return false;
            out = {centre - 14, centre + 14};
            return true;
        }
        default:
            return false;
    }
}

// The 20 MHz channels of an 80 MHz (four) or 160 MHz (eight) block around a centre.
std::vector<uint16_t> channelsAround(int centre, int count) {
    // Centre 42 with count 4 starts at 42 - 6 = 36 and gives 36, 40, 44, 48. Centre 50 with count
    // 8 starts at 50 - 14 = 36 and runs to 64.
    std::vector<uint16_t> channels;
    channels.reserve(static_cast<std::size_t>(count));
    // 20 MHz channels stand 4 numbers apart, the first 2 * (count - 1) below the centre.
    for (int i = 0; i < count; ++i)
        channels.push_back(static_cast<uint16_t>(centre - 2 * (count - 1) + 4 * i));
    return channels;
}

// Takes int so that callers can write c - 4 or c + 2 in braces; a braced vector of uint16_t would
// reject these as narrowing. The order is kept as given, so callers must list the channels in
// ascending order.
std::vector<uint16_t> channelList(std::initializer_list<int> channels) {
    std::vector<uint16_t> list;
    list.reserve(channels.size());
    for (int c : channels)
        list.push_back(static_cast<uint16_t>(c));
    return list;
}

// Lists only the 20 MHz channels that carry the signal, not the neighbours it disturbs: channel 6
// with its secondary above gives 6 and 10, where overlap2p4GHz gives 2 to 13.
std::vector<uint16_t> occupied2p4GHz(int32_t width, int32_t secondary, int c) {
    if (width == 20)
        return c >= 1 && c <= 14 ? channelList({c}) : std::vector<uint16_t>{};
    if (width != 40)
        return {};
    if (secondary == 1 && c >= 1 && c <= 9)
        return channelList({c, c + 4});
    if (secondary == 2 && c >= 5 && c <= 13)
        return channelList({c - 4, c});
    if (secondary == 0 && c >= 1 && c <= 13)
        return channelList({c});
    return {};
}

// Also supplies the 5 GHz overlap list, so a change here alters both public lists.
std::vector<uint16_t> occupied5GHz(int32_t width, int32_t secondary, int c, int s1, int s2) {
    switch (width) {
        case 20:
            return is20MHz5GHz(c) ? channelList({c}) : std::vector<uint16_t>{};
        case 40:
            if (!isValidSegment(s1) && !isValidSegment(s2)) {
                if (is40MHzCentre(c))
                    return channelList({c - 2, c + 2});
                if (!is20MHz5GHz(c))
                    return {};
                if (secondary == 0)
                    return channelList({c});
                if (secondary == 1 && is20MHz5GHz(c + 4))
                    return channelList({c, c + 4});
                if (secondary == 2 && is20MHz5GHz(c - 4))
                    return channelList({c - 4, c});
                return {};
            }
            if (isValidSegment(s2))
                return {};
            // The list follows the segment's block and not the recorded width: s1 = 42 yields four
            // channels even though the width says 40.
            if (is80MHzCentre(s1))
                return channelsAround(s1, 4);
            if (is160MHzCentre(s1))
                return channelsAround(s1, 8);
            if (is40MHzCentre(s1) && c == s1)
                return channelList({c - 2, c + 2});
            return {};
        case 80:
            if (is80MHzCentre(c))
                return channelsAround(c, 4);
            if (is80MHzCentre(s1))
                return channelsAround(s1, 4);
            return {};
        case 160:
            if (is160MHzCentre(c))
                return channelsAround(c, 8);
            if (is160MHzCentre(s1))
                return channelsAround(s1, 8);
            return {};
        default:
            return {};
    }
}

// Both ends are included, and the list is empty when from is above to. Nothing is clamped here, so
// callers must keep the bounds within the band.
std::vector<uint16_t> channelsFromTo(int from, int to) {
    std::vector<uint16_t> channels;
    for (int c = from; c <= to; ++c)
        channels.push_back(static_cast<uint16_t>(c));
    return channels;
}

// In 2.4 GHz the overlap list stops at 13 where the channel span would reach 14:
// only 20 MHz networks on 12 to 14 list channel 14.
std::vector<uint16_t> overlap2p4GHz(int32_t width, int32_t secondary, int c) {
    if (width == 20) {
        // Channel 11 gives 7 to 13, whereas channelSpan2p4GHz reaches 14 for the same network.
        if (c >= 1 && c <= 11)
            return channelsFromTo(std::max(1, c - 4), std::min(c + 4, 13));
        // The lower end needs no clamp, since 12 - 4 = 8 is already inside the band.
        if (c == 12 || c == 13)
            return channelsFromTo(c - 4, 14);
        if (c == 14)
            return channelsFromTo(12, 14);
        return {};
    }
    if (width != 40)
        return {};
    if (secondary == 0 && c >= 1 && c <= 13)
        return channelsFromTo(std::max(1, c - 4), std::min(c + 4, 13));
    if (secondary == 1 && c >= 1 && c <= 9)
        return channelsFromTo(std::max(1, c - 4), std::min(c + 8, 13));
    if (secondary == 2 && c >= 5 && c <= 13)
        return channelsFromTo(std::max(1, c - 8), std::min(c + 4, 13));
    return {};
}

}  // namespace

bool AccessPoint::is5GHzChannel(uint16_t channel) {
    // Tests 20 MHz channels only; a block centre such as 38 or 42 gives false.
    return is20MHz5GHz(channel);
}

bool AccessPoint::frequencySpan(float* low, float* high) const {
    return frequencySpanAt(channel, segmentArgument(channelSegment1), segmentArgument(channelSegment2), low,
                           high);
}

bool AccessPoint::frequencySpanAt(uint16_t atChannel, uint16_t segment1, uint16_t segment2, float* low,
                                  float* high) const {
    if ((low == nullptr && high == nullptr) || atChannel == 0)
        return false;
    // The helper writes to a local, so the caller's outputs stay untouched when the placement is
    // refused.
    Range span;
    bool ok = false;
    if (band == kBand2p4GHz)
        ok = frequencySpan2p4GHz(channelWidth, secondaryChannel, atChannel, span);
    else if (band == kBand5GHz)
        ok = frequencySpan5GHz(channelWidth, secondaryChannel, atChannel, segment1, segment2, span);
    if (!ok)
        return false;
    if (low != nullptr)
        *low = span.low;
    if (high != nullptr)
        *high = span.high;
    return true;
}

// Needs no record, so band, width and secondary position all come from the caller. In 2.4 GHz it
// shares frequencySpan2p4GHz with the record's own span; in 5 GHz the secondary position is
// ignored.
bool AccessPoint::nominalFrequencySpan(int32_t atBand, int32_t width, int32_t secondary, uint16_t atChannel,
                                       float* low, float* high) {
    if ((low == nullptr && high == nullptr) || atChannel == 0)
        return false;
    Range span;
    bool ok = false;
    if (atBand == kBand2p4GHz) {
        ok = frequencySpan2p4GHz(width, secondary, atChannel, span);
    } else if (atBand == kBand5GHz) {
        ok = nominalFrequencySpan5GHz(width, atChannel, span);
    }
    if (!ok)
        return false;
    if (low != nullptr)
        *low = span.low;
    if (high != nullptr)
        *high = span.high;
    return true;
}

bool AccessPoint::channelSpan(uint16_t* low, uint16_t* high) const {
    return channelSpanAt(channel, segmentArgument(channelSegment1), segmentArgument(channelSegment2), low,
                         high);
}

bool AccessPoint::channelSpanAt(uint16_t atChannel, uint16_t segment1, uint16_t segment2, uint16_t* low,
                                uint16_t* high) const {
    if ((low == nullptr && high == nullptr) || atChannel == 0)
        return false;
    ChannelRange span;
    bool ok = false;
    if (band == kBand2p4GHz)
        ok = channelSpan2p4GHz(channelWidth, secondaryChannel, atChannel, span);
    else if (band == kBand5GHz)
        ok = channelSpan5GHz(channelWidth, secondaryChannel, atChannel, segment1, segment2, span);
    if (!ok)
        return false;
    // The cast loses nothing: the 2.4 GHz ranges are clamped to 1 to 14, and the 5 GHz ones come
    // from table entries or are 0.
    if (low != nullptr)
        *low = static_cast<uint16_t>(span.low);
    if (high != nullptr)
        *high = static_cast<uint16_t>(span.high);
    return true;
}

std::vector<uint16_t> AccessPoint::occupiedChannelList() const {
    // Segments pass through segmentArgument here, whereas the At form takes 16-bit values as they
    // are.
    return occupiedChannelListAt(channel, segmentArgument(channelSegment1), segmentArgument(channelSegment2));
}

std::vector<uint16_t> AccessPoint::occupiedChannelListAt(uint16_t atChannel, uint16_t segment1,
                                                         uint16_t segment2) const {
    if (band == kBand2p4GHz)
        return occupied2p4GHz(channelWidth, secondaryChannel, atChannel);
    if (band == kBand5GHz)
        return occupied5GHz(channelWidth, secondaryChannel, atChannel, segment1, segment2);
    return {};
}

std::vector<uint16_t> AccessPoint::overlapChannelList() const {
    return overlapChannelListAt(channel, segmentArgument(channelSegment1), segmentArgument(channelSegment2));
}

std::vector<uint16_t> AccessPoint::overlapChannelListAt(uint16_t atChannel, uint16_t segment1,
                                                        uint16_t segment2) const {
    if (band == kBand2p4GHz)
        return overlap2p4GHz(channelWidth, secondaryChannel, atChannel);
    // 5 GHz channels do not overlap beyond the ones they occupy.
    if (band == kBand5GHz)
        return occupied5GHz(channelWidth, secondaryChannel, atChannel, segment1, segment2);
    return {};
}
