/*
 * Keeps no state of its own: the caller holds the offset and hands it back at each step, while the
 * box's measurements set how many characters return.
 */
#include "engine/view/MarqueeStep.h"

#include <cmath>

std::string MarqueePaddedText(const std::string& text) { return std::string(6, ' ') + text; }

std::string MarqueeStepText(const std::string& padded, int room, int* offset) {
    const int length = static_cast<int>(padded.size());
    int start = *offset;
    if (start < 0) start = 0;
    std::string shown;
    if (start < length) {
        shown = padded.substr(static_cast<size_t>(start));
        *offset = start + 1;
    } else {
        shown = padded;
        *offset = 1;
    }
    if (room <= 0) return "";
    if (static_cast<int>(shown.size()) >= room) return shown.substr(0, static_cast<size_t>(room));
    // The text comes round again after one blank.
    int rest = room - static_cast<int>(shown.size()) - 1;
    std::string drawn = shown + " ";
    // With 8 padded characters, room 10 and offset 5, three remain, one blank follows and rest is
    // 6, which fills the box.
    if (rest > 0) drawn += padded.substr(0, static_cast<size_t>(rest < length ? rest : length));
    return drawn;
}

int MarqueeRoom(float boxWidth, float margin, float charWidth) {
    // The negated test also sends a NaN width to 0.
    if (!(charWidth > 0)) return 0;
    double n = (static_cast<double>(boxWidth) - 2.0 * margin) / charWidth;
    if (!std::isfinite(n) || n <= 0) return 0;
    if (n > 1e6) return 1000000;
    return static_cast<int>(n);
}
