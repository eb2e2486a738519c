/*
 * Draws a DialogReport as a picture in a flat style: a title bar across the top, the dialog face
 * below it, and each control drawn by its kind at its own rectangle moved down by the title bar's
 * height. All drawing goes through Put, which skips pixels outside the picture, so a control that
 * overflows the dialog is cut off rather than written out of range. Text uses the 5x7 font at a
 * fixed advance of six pixels, so a string's width is its byte count times six. Pixels are written
 * in blue, green, red, alpha order with alpha always 255.
 */
#include "dialog_picture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialog.h"
#include "font5x7.h"

namespace avxhost {

namespace {

// Stored as red, green, blue; Put writes them in reverse order.
struct Colour {
    uint8_t r, g, b;
};
const Colour kFace = {236, 236, 236}, kDark = {64, 64, 64}, kShadow = {160, 160, 160},
             kWhite = {255, 255, 255}, kText = {0, 0, 0}, kTitle = {40, 80, 150},
             kSelected = {210, 225, 245};
// Six pixels per character: five glyph columns and one column of gap.
constexpr int kTitleHeight = 20, kCharWidth = 6;

// Points outside the picture are ignored, which clips every shape and string drawn here.
void Put(Picture& p, int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    uint8_t* px = p.Pixel(x, y);
    px[0] = c.b;
    px[1] = c.g;
    px[2] = c.r;
    px[3] = 255;
}

// Half-open: fills x0 to x1 - 1 and y0 to y1 - 1, and nothing when x1 <= x0 or y1 <= y0.
void Fill(Picture& p, int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) Put(p, x, y, c);
}

// A one-pixel outline on the inside edge of the same half-open rectangle Fill would cover.
void Frame(Picture& p, int x0, int y0, int x1, int y1, Colour c) {
    for (int x = x0; x < x1; x++) {
        Put(p, x, y0, c);
        Put(p, x, y1 - 1, c);
    }
    for (int y = y0; y < y1; y++) {
        Put(p, x0, y, c);
        Put(p, x1 - 1, y, c);
    }
}

// "OK" is 12 pixels wide.
int TextWidth(const std::string& s) { return static_cast<int>(s.size()) * kCharWidth; }

// A character outside 32 to 126 draws nothing but still moves x on by one cell.
void Text(Picture& p, int x, int y, const std::string& s, Colour c) {
    for (char ch : s) {
        if (ch >= 32 && ch <= 126) {
            const uint8_t* glyph = kFont5x7[ch - 32];
            for (int col = 0; col < 5; col++)
                for (int row = 0; row < 7; row++)
                    if (glyph[col] & (1 << row)) Put(p, x + col, y + row, c);
        }
        x += kCharWidth;
    }
}

// Centres the text across by its width and down for a 7-pixel glyph; a 50-pixel-wide rect with
// "OK" starts it at left + 19. Text wider than the rect starts left of it.
void CentredText(Picture& p, const avxWindowRect& r, int dy, const std::string& s, Colour c) {
    int x = r.left + (r.right - r.left - TextWidth(s)) / 2;
    int y = r.top + (r.bottom - r.top - 7) / 2;
    Text(p, x, y + dy, s, c);
}

// A static text's lines as the control shows them: broken at line feeds,
// and between words where a line is wider than the control.
std::vector<std::string> TextLines(const std::string& s, int width) {
    // Words are split at single spaces and never broken, so a word wider than the width sits alone
    // on a line past the edge. Width 60 fits ten characters: "one two three" becomes "one two" and
    // "three". An empty string gives one empty line.
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = s.find('\n', start);
        std::string paragraph = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            std::string word = paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
            std::string longer = line.empty() ? word : line + " " + word;
            // A word only moves to a new line when the current line already holds something.
            if (!line.empty() && TextWidth(longer) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            if (space == std::string::npos) break;
            at = space + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

constexpr int kLineHeight = 10;

// One line as before; more lines stacked, the block placed as the line would be.
void StaticText(Picture& p, const avxWindowRect& r, const std::string& s, bool centred, Colour c) {
    std::vector<std::string> lines = TextLines(s, r.right - r.left);
    // Height of the lines after the first; for one line it is 0 and placement matches the
    // single-line case.
    const int block = static_cast<int>(lines.size() - 1) * kLineHeight;
    // Centred text is centred down the rect as a block; other text starts 2 pixels below the top.
    int y = centred ? r.top + (r.bottom - r.top - 7 - block) / 2 : r.top + 2;
    for (const auto& line : lines) {
        int x = centred ? r.left + (r.right - r.left - TextWidth(line)) / 2 : r.left;
        Text(p, x, y, line, c);
        y += kLineHeight;
    }
}

}  // namespace

Picture DrawDialog(const DialogReport& d) {
    // At least 1 by 1 for the dialog area, plus the title bar above it.
    Picture p(std::max(d.width, 1), std::max(d.height, 1) + kTitleHeight);
    Fill(p, 0, 0, p.width, p.height, kFace);
    Fill(p, 0, 0, p.width, kTitleHeight, kTitle);
    // The caption starts 6 pixels in and is centred down the 20-pixel bar, at y 6.
    Text(p, 6, (kTitleHeight - 7) / 2, d.caption, kWhite);
    Frame(p, 0, 0, p.width, p.height, kDark);
    for (const auto& c : d.controls) {
        avxWindowRect r = c.rect;
        // Control rectangles are in dialog coordinates and the title bar is not part of them.
        r.top += kTitleHeight;
        r.bottom += kTitleHeight;
        switch (c.kind) {
            case avxControlGroupBox:
                // The outline starts 4 pixels down so the caption sits across its top edge; the
                // face fill blanks the outline behind the caption.
                Frame(p, r.left, r.top + 4, r.right, r.bottom, kShadow);
                Fill(p, r.left + 6, r.top, r.left + 10 + TextWidth(c.text), r.top + 9, kFace);
                Text(p, r.left + 8, r.top, c.text, kText);
                break;
            case avxControlButton:
            case avxControlDefaultButton:
                Fill(p, r.left, r.top, r.right, r.bottom, kWhite);
                Frame(p, r.left, r.top, r.right, r.bottom, kDark);
                if (c.kind == avxControlDefaultButton) Frame(p, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, kDark);
                CentredText(p, r, 0, c.text, kText);
                break;
            case avxControlDropList: {
                // Closed, as the dialog shows it: one line high.
                avxWindowRect box = {r.left, r.top, r.right, r.top + 21};
                Fill(p, box.left, box.top, box.right, box.bottom, kSelected);
                Frame(p, box.left, box.top, box.right, box.bottom, kDark);
                Fill(p, box.right - 16, box.top + 1, box.right - 1, box.bottom - 1, kFace);
                // A downward arrow of four rows, 7, 5, 3 and 1 pixels wide.
                for (int i = 0; i < 4; i++)
                    for (int x = box.right - 12 + i; x < box.right - 5 - i; x++) Put(p, x, box.top + 9 + i, kText);
                // The selected item is drawn only when the selection is in range.
                if (c.selection >= 0 && c.selection < static_cast<int>(c.items.size()))
                    Text(p, box.left + 5, box.top + 7, c.items[static_cast<size_t>(c.selection)], kText);
                break;
            }
            case avxControlTextCentred:
                StaticText(p, r, c.text, true, kText);
                break;
            // Any other kind is drawn as left-aligned static text.
            default:
                StaticText(p, r, c.text, false, kText);
                break;
        }
    }
    return p;
}

}  // namespace avxhost
