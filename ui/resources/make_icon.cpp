// Turns the text pixel map of the program icon (warrior.txt) into a Windows
// icon file with one 8-bit palettised image (warrior.ico).
//
//   c++ -std=c++17 -O2 -o make_icon make_icon.cpp
//   ./make_icon warrior.txt warrior.ico
//
// The pixel map, line by line ('#' starts a comment line):
//   transparent C        the map character of see-through pixels
//   colour C RRGGBB      a map character and its colour, in palette order
//   pixels               then one line per pixel row, top row first
// The see-through character takes palette entry 0 (black); the colours take
// entries 1, 2, ... in the order they are listed; the rest of the 256-entry
// palette stays black. The output depends on the map only, so running the
// generator again on an unchanged map gives the same bytes.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PixelMap {
    std::vector<std::uint8_t> palette;  // 256 entries of blue, green, red, 0
    std::vector<std::string> rows;
    char transparent = 0;
    std::map<char, int> indexOf;
};

bool fail(const std::string& message) {
    std::cerr << "make_icon: " << message << '\n';
    return false;
}

bool parseColour(const std::string& hex, std::uint8_t rgb[3]) {
    if (hex.size() != 6) return false;
    for (int i = 0; i < 3; ++i) {
        unsigned value = 0;
        for (int j = 0; j < 2; ++j) {
            char ch = hex[2 * i + j];
            value *= 16;
            if (ch >= '0' && ch <= '9') value += ch - '0';
            else if (ch >= 'a' && ch <= 'f') value += ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F') value += ch - 'A' + 10;
            else return false;
        }
        rgb[i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

bool readMap(const std::string& path, PixelMap& map) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    map.palette.assign(256 * 4, 0);
    int next = 1;
    bool inPixels = false;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        if (inPixels) {
            if (line.empty()) continue;
            for (char ch : line)
                if (map.indexOf.count(ch) == 0)
                    return fail(where + "character '" + std::string(1, ch) + "' has no colour");
            map.rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string keyword, name, value;
        words >> keyword >> name >> value;
        if (keyword == "pixels") {
            inPixels = true;
        } else if (keyword == "transparent" && name.size() == 1) {
            if (map.indexOf.count(name[0])) return fail(where + "character listed twice");
            map.transparent = name[0];
            map.indexOf[name[0]] = 0;
        } else if (keyword == "colour" && name.size() == 1) {
            std::uint8_t rgb[3];
            if (!parseColour(value, rgb)) return fail(where + "colour must be RRGGBB");
            if (map.indexOf.count(name[0])) return fail(where + "character listed twice");
            if (next > 255) return fail(where + "more than 255 colours");
            map.palette[4 * next + 0] = rgb[2];
            map.palette[4 * next + 1] = rgb[1];
            map.palette[4 * next + 2] = rgb[0];
            map.indexOf[name[0]] = next++;
        } else {
            return fail(where + "expected 'transparent', 'colour' or 'pixels'");
        }
    }
    if (map.transparent == 0) return fail(path + ": no transparent character");
    if (map.rows.empty()) return fail(path + ": no pixel rows");
    const std::size_t width = map.rows[0].size();
    for (const std::string& row : map.rows)
        if (row.size() != width) return fail(path + ": pixel rows differ in length");
    if (width > 256 || map.rows.size() > 256) return fail(path + ": larger than 256 x 256");
    return true;
}

void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One icon directory with one entry, then the image: BITMAPINFOHEADER with the
// height doubled, the palette, the colour rows and the 1-bit mask rows, both
// bottom row first and each row padded to 4 bytes. A set mask bit is see-through.
std::vector<std::uint8_t> buildIcon(const PixelMap& map) {
    const unsigned width = static_cast<unsigned>(map.rows[0].size());
    const unsigned height = static_cast<unsigned>(map.rows.size());
    const unsigned colourStride = (width + 3) / 4 * 4;
    const unsigned maskStride = ((width + 7) / 8 + 3) / 4 * 4;
    const std::uint32_t bitsSize = (colourStride + maskStride) * height;
    const std::uint32_t imageSize = 40 + 256 * 4 + bitsSize;

    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    out.push_back(static_cast<std::uint8_t>(width % 256));
    out.push_back(static_cast<std::uint8_t>(height % 256));
    out.push_back(0);  // 256 colours
    out.push_back(0);
    put16(out, 1);   // planes
    put16(out, 8);   // bits per pixel
    put32(out, imageSize);
    put32(out, 6 + 16);

    put32(out, 40);
    put32(out, width);
    put32(out, 2 * height);
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // BI_RGB
    put32(out, bitsSize);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);  // all 256 palette entries
    put32(out, 0);
    out.insert(out.end(), map.palette.begin(), map.palette.end());

    for (unsigned y = height; y-- > 0;) {
        const std::string& row = map.rows[y];
        for (unsigned x = 0; x < colourStride; ++x)
            out.push_back(x < width ? static_cast<std::uint8_t>(map.indexOf.at(row[x])) : 0);
    }
    for (unsigned y = height; y-- > 0;) {
        const std::string& row = map.rows[y];
        std::vector<std::uint8_t> mask(maskStride, 0);
        for (unsigned x = 0; x < width; ++x)
            if (row[x] == map.transparent) mask[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_icon PIXELMAP.txt OUTPUT.ico\n";
        return 2;
    }
    PixelMap map;
    if (!readMap(argv[1], map)) return 1;
    const std::vector<std::uint8_t> icon = buildIcon(map);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    out.close();
    if (!out) {
        std::cerr << "make_icon: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
