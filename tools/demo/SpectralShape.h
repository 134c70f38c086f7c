#pragma once

// How the power of one transmission spreads over frequency, as a swept receiver with a
// given resolution bandwidth reads it: the reading in dB relative to the transmission's
// peak reading, at an offset from its centre.
enum class ShapeKind {
    Ofdm,      // flat top over the occupied band, steep shoulders, then the spectral-mask skirts
    Dsss,      // the rounded main lobe of a chip-rate sinc^2, filtered sidelobes
    Gaussian,  // a narrow FSK or FM emission: a bell with low skirts
    FlatTop,   // chirp spread spectrum and cellular blocks: flat, short roll-off, deep skirts
};

struct SpectralShape {
    ShapeKind kind = ShapeKind::Gaussian;
    double widthMHz = 1.0;  // channel width (OFDM, flat top), chip rate (DSSS) or FWHM (bell)

    static SpectralShape ofdm(double channelWidthMHz) { return {ShapeKind::Ofdm, channelWidthMHz}; }
    static SpectralShape dsss(double chipRateMHz) { return {ShapeKind::Dsss, chipRateMHz}; }
    static SpectralShape bell(double fwhmMHz) { return {ShapeKind::Gaussian, fwhmMHz}; }
    static SpectralShape flatTop(double widthMHz) { return {ShapeKind::FlatTop, widthMHz}; }

    // dB (0 at the peak, never above) at `offsetMHz` from the centre for a receiver of
    // resolution bandwidth `rbwMHz`. Emissions narrower than the resolution bandwidth read
    // as the receiver's own filter.
    double relativeDb(double offsetMHz, double rbwMHz) const;
    // Beyond this offset the reading is below -80 dB and may be skipped.
    double reachMHz(double rbwMHz) const;
};
