// SPDX-License-Identifier: MIT
#include "platform/Color.h"

namespace zorvik {

namespace {
// Desktop colours for the system colour indexes (the low byte of a system colour value).
// Buttons and dialogs are light grey, windows white, text black, highlights a calm blue.
TColor SystemColorRGB(int index) {
    switch (index) {
        case 5:   // window
        case 14:  // highlighted text
            return clWhite;
        case 8:   // window text
        case 7:   // menu text
        case 9:   // caption text
        case 18:  // button text
        case 23:  // info text
            return clBlack;
        case 13:  // highlight
            return RGBColor(0x30, 0x8C, 0xC6);
        case 16:  // button shadow
            return RGBColor(0xA0, 0xA0, 0xA0);
        case 17:  // grey text
            return RGBColor(0x6D, 0x6D, 0x6D);
        case 20:  // button highlight
            return clWhite;
        case 21:  // dark shadow
            return RGBColor(0x69, 0x69, 0x69);
        case 24:  // info background
            return RGBColor(0xFF, 0xFF, 0xE1);
        case 1:  // desktop
            return RGBColor(0x3A, 0x6E, 0xA5);
        case 4:   // menu
        case 15:  // button face
        default:
            return RGBColor(0xF0, 0xF0, 0xF0);
    }
}
}  // namespace

TColor ColorToRGB(TColor c) {
    if (c == clNone) return clBlack;
    if (c < 0) return SystemColorRGB(c & 0xFF);
    return c & 0xFFFFFF;
}

}  // namespace zorvik
