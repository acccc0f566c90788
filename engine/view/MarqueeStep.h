// One step of a marquee's text, free of windows: which characters the box
// shows and where the next step starts.
#pragma once

#include <string>

// The text behind the box: six blanks, then the marquee's text.
std::string MarqueePaddedText(const std::string& text);

// The characters shown in a box with room for `room` characters when the
// step starts at *offset in the padded text; *offset moves on by one, and
// back to the start once the text has gone by. With no room (room <= 0) the
// result is empty. Never reads outside the padded text, whatever *offset is.
std::string MarqueeStepText(const std::string& padded, int room, int* offset);

// The room for characters: (boxWidth - 2 * margin) / charWidth, truncated;
// 0 when the character width is not positive or the quotient is no number
// that fits.
int MarqueeRoom(float boxWidth, float margin, float charWidth);
