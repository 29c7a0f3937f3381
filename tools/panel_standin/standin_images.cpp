/*
 * Draws PNG pictures in memory and serves them over HTTP, without an image or compression library.
 * A requested name is checked, hashed into a start colour and painted as rows of RGB bytes; the
 * rows go into an uncompressed zlib stream, and that stream into PNG chunks with their checksums.
 * No picture is stored: each request draws its own from the name alone.
 */
#include "standin_images.h"

#include "standin_routes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace standin {

namespace {

// The CRC is inverted on the way in and out, so an earlier result can be passed as `crc` to carry
// on over more data. The table is filled once, on the first call, even when several threads arrive
// together.
std::uint32_t crc32(const std::string &data, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (unsigned char byte : data)
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBig32(std::string &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

// `type` must point at four characters or more. The length counts `data` alone, while the CRC
// covers type and data together.
void chunk(std::string &png, const char *type, const std::string &data) {
    putBig32(png, std::uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    putBig32(png, crc32(typed));
}

// The image rows as a zlib stream of stored (uncompressed) blocks.
std::string zlibStored(const std::string &raw) {
    std::string out("\x78\x01", 2);
    std::size_t at = 0;
    // Runs at least once, so empty input still gets a final block. A 320x180 picture has 180 *
    // (320 * 3 + 1) = 172980 bytes and becomes blocks of 65535, 65535 and 41910.
    do {
        const std::size_t len = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + len == raw.size();
        out.push_back(char(last ? 1 : 0));
        out.push_back(char(len & 0xFF));
        out.push_back(char(len >> 8));
        out.push_back(char(~len & 0xFF));
        out.push_back(char((~len >> 8) & 0xFF));
        out.append(raw, at, len);
        at += len;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(out, (b << 16) | a);
    return out;
}

bool isImageName(const std::string &name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    return true;
}

} // namespace

std::string generatedPng(const std::string &name, int width, int height) {
    const std::uint32_t seed = crc32(name);
    const int r0 = int(seed & 0xFF), g0 = int((seed >> 8) & 0xFF), b0 = int((seed >> 16) & 0xFF);
    std::string raw;
    raw.reserve(std::size_t(height) * (std::size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0'); // no filter
        for (int x = 0; x < width; ++x) {
            // With sides of two pixels or more, t runs from 0 at the top left to 255 at the bottom
            // right, fading the name's colour into (40, 120, 220). max(1, ...) avoids dividing by
            // zero for a one-pixel side.
            const int t =
                (x * 255 / std::max(1, width - 1) + y * 255 / std::max(1, height - 1)) / 2;
            raw.push_back(char((r0 * (255 - t) + 40 * t) / 255));
            raw.push_back(char((g0 * (255 - t) + 120 * t) / 255));
            raw.push_back(char((b0 * (255 - t) + 220 * t) / 255));
        }
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBig32(header, std::uint32_t(width));
    putBig32(header, std::uint32_t(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", std::string());
    return png;
}

void installStaticImages(httplib::Server &server, Hooks &hooks) {
    addRoute(server, hooks, "GET", R"(/static/([^/]+)\.png)", [](const auto &req, auto &res) {
        const std::string name = req.matches[1];
        if (!isImageName(name)) {
            res.status = 404;
            return;
        }
        res.set_content(generatedPng(name, 320, 180), "image/png");
    });
}

} // namespace standin
