/*
 * Sets the default settings and converts them to and from a fixed byte image. image() and
 * setImage() are mirror halves that must agree on each offset, so a field added to one needs the
 * same bytes in the other. applyImage() hands raw bytes to the shared applySettingsImage helper.
 * Fields are copied one at a time without a lock, so an image taken during a change can mix old
 * and new values.
 */
#include "core/SpectrumSettings.h"

#include "core/ByteOrder.h"
#include "core/SettingsImage.h"

SpectrumSettings::SpectrumSettings()
    : displayMode(2),
      band(0),
      subGHzRegion(0),
      ssidScanOn(1),
      ssidScanNow(0),
      waveTypes{6, 0, 0},
      holdTime(1.0f),
      decayAmount(2.0f),
      averageAmount(1.0f),
      colorSchemeSelection(0),
      colorScheme(0),
      colorScaleHigh(-37.0f),
      colorScaleLow(-85.0f),
      traceColors{RgbColor(63, 63, 213), RgbColor(255, 0, 0), RgbColor(0, 255, 255), RgbColor(0, 255, 0),
                  RgbColor(255, 0, 255)},
      peakTrace(0),
      peakCounts{5, 5, 5, 5, 5, 5, 5},
      channelPlan2p4GHz(ChannelPlan::Wifi2p4GHz20MHz),
      channelPlan5GHz(ChannelPlan::None),
      channelGuideExpanded(0),
      autoScale(0),
      ssidRefreshInterval(30.0f),
      ssidTableSortCriteria(Rssi),
      ssidTableSortOrder(Descending),
      utilizationTableSortCriteria(Grade),
      utilizationTableSortOrder(Descending),
      showSsidInfo(1) {}

SpectrumSettings::Image SpectrumSettings::image() const {
    // The zero fill is what keeps the reserved bytes at zero, since no line below writes them.
    Image out{};
    out[0] = displayMode;
    putI32LE(&out[4], band);
    out[8] = subGHzRegion;
    out[9] = ssidScanOn;
    out[10] = ssidScanNow;
    for (std::size_t i = 0; i < waveTypes.size(); ++i)
        out[11 + i] = waveTypes[i];
    putF32LE(&out[16], holdTime);
    putF32LE(&out[20], decayAmount);
    putF32LE(&out[24], averageAmount);
    putI32LE(&out[28], colorSchemeSelection);
    putI32LE(&out[32], colorScheme);
    putF32LE(&out[40], colorScaleHigh);
    putF32LE(&out[44], colorScaleLow);
    // Three bytes per colour: trace 4 takes 60 to 62, which ends right before peakTrace at 63. A
    // sixth colour would overwrite that byte and the peak counts after it.
    for (std::size_t i = 0; i < traceColors.size(); ++i) {
        out[48 + 3 * i] = traceColors[i].r;
        out[49 + 3 * i] = traceColors[i].g;
        out[50 + 3 * i] = traceColors[i].b;
    }
    out[63] = peakTrace;
    for (std::size_t i = 0; i < peakCounts.size(); ++i)
        out[64 + i] = peakCounts[i];
    putI32LE(&out[72], static_cast<int32_t>(channelPlan2p4GHz.load()));
    putI32LE(&out[76], static_cast<int32_t>(channelPlan5GHz.load()));
    out[80] = channelGuideExpanded;
    out[81] = autoScale;
    putF32LE(&out[84], ssidRefreshInterval);
    out[88] = ssidTableSortCriteria;
    out[89] = ssidTableSortOrder;
    out[90] = utilizationTableSortCriteria;
    out[91] = utilizationTableSortOrder;
    out[92] = showSsidInfo;
    return out;
}

// Takes the values as they come, with no range check, so code that uses a setting as an index or a
// choice must cope with values outside its list.
void SpectrumSettings::setImage(const Image& in) {
    displayMode = in[0];
    band = getI32LE(&in[4]);
    subGHzRegion = in[8];
    ssidScanOn = in[9];
    ssidScanNow = in[10];
    for (std::size_t i = 0; i < waveTypes.size(); ++i)
        waveTypes[i] = in[11 + i];
    holdTime = getF32LE(&in[16]);
    decayAmount = getF32LE(&in[20]);
    averageAmount = getF32LE(&in[24]);
    colorSchemeSelection = getI32LE(&in[28]);
    colorScheme = getI32LE(&in[32]);
    colorScaleHigh = getF32LE(&in[40]);
    colorScaleLow = getF32LE(&in[44]);
    for (std::size_t i = 0; i < traceColors.size(); ++i) {
        traceColors[i] = RgbColor(in[48 + 3 * i], in[49 + 3 * i], in[50 + 3 * i]);
    }
    peakTrace = in[63];
    for (std::size_t i = 0; i < peakCounts.size(); ++i)
        peakCounts[i] = in[64 + i];
    // The cast keeps whatever int32 was stored, even one that names no plan, so a switch over the
    // plan needs a path for unknown values.
    channelPlan2p4GHz = static_cast<ChannelPlan>(getI32LE(&in[72]));
    channelPlan5GHz = static_cast<ChannelPlan>(getI32LE(&in[76]));
    channelGuideExpanded = in[80];
    autoScale = in[81];
    ssidRefreshInterval = getF32LE(&in[84]);
    ssidTableSortCriteria = in[88];
    ssidTableSortOrder = in[89];
    utilizationTableSortCriteria = in[90];
    utilizationTableSortOrder = in[91];
    showSsidInfo = in[92];
}

bool SpectrumSettings::applyImage(const uint8_t* data, std::size_t size) {
    return applySettingsImage(*this, data, size);
}
