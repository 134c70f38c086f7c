/*
 * Converts the cursor settings to and from their stored bytes. image and setImage mirror each
 * other offset by offset, so a field moved in one must move in the other, or saved settings load
 * into the wrong fields.
 */
#include "core/CursorSettings.h"

#include "core/ByteOrder.h"
#include "core/SettingsImage.h"

CursorSettings::CursorSettings()
    : cursorsOn(0),
      tracking(0),
      verticalOn(1),
      horizontalOn(0),
      unitType(0),
      unitOptions{0, 0, 0},
      reserved{0, 255, 0},
      activeCursor(0),
      positions{0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f, 0.75f} {}

CursorSettings::Image CursorSettings::image() const {
    Image out{};
    out[0] = cursorsOn;
    out[1] = tracking;
    out[2] = verticalOn;
    out[3] = horizontalOn;
    out[4] = unitType;
    for (std::size_t i = 0; i < 3; ++i)
        out[5 + i] = unitOptions[i];
    for (std::size_t i = 0; i < 3; ++i)
        out[8 + i] = reserved[i];
    out[11] = activeCursor;
    // Four bytes per float from byte 12 on: position 9 fills bytes 48 to 51, the last of the 52.
    for (std::size_t i = 0; i < positions.size(); ++i)
        putF32LE(&out[12 + 4 * i], positions[i]);
    return out;
}

// Fields are stored one at a time, so a view reading meanwhile may see old and new values mixed.
void CursorSettings::setImage(const Image& in) {
    cursorsOn = in[0];
    tracking = in[1];
    verticalOn = in[2];
    horizontalOn = in[3];
    unitType = in[4];
    for (std::size_t i = 0; i < 3; ++i)
        unitOptions[i] = in[5 + i];
    for (std::size_t i = 0; i < 3; ++i)
        reserved[i] = in[8 + i];
    activeCursor = in[11];
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = getF32LE(&in[12 + 4 * i]);
}

bool CursorSettings::applyImage(const uint8_t* data, std::size_t size) {
    return applySettingsImage(*this, data, size);
}
