#include "core/session/tray_picture.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lumivo {

namespace {

// Each pixel is the mean of kSamples x kSamples points inside it.
constexpr int kSamples = 4;

struct Point {
    double x, y;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The eye's almond: where two discs, one above and one below the centre, overlap.
struct Almond {
    Point centre;
    double offset;  // of each disc's centre from the eye's, up and down
    double radius;

    static Almond within(double halfWidth, double halfHeight, Point centre) {
        const double offset = (halfWidth * halfWidth - halfHeight * halfHeight) / (2 * halfHeight);
        return {centre, offset, halfHeight + offset};
    }
    // How far inside both discs `p` lies; negative outside.
    double depth(Point p) const {
        const double upper = radius - distance(p, {centre.x, centre.y - offset});
        const double lower = radius - distance(p, {centre.x, centre.y + offset});
        return std::min(upper, lower);
    }
};

// The shapes in units of the picture's size, so that every size draws the same eye.
struct EyeShapes {
    double size;
    Almond almond = Almond::within(0.46 * size, 0.27 * size, {0.5 * size, 0.5 * size});
    double stroke = std::max(1.5, 0.11 * size);
    double pupil = 0.13 * size;
    Point markCentre{0.8 * size, 0.8 * size};
    double mark = std::max(2.5, 0.18 * size);
    double markGap = std::max(1.0, 0.06 * size);
    // The pause sign's bars on whole pixels, so that they stay sharp at the smallest size.
    double barWidth = std::max(1.0, std::round(0.09 * size));
    double barGap = std::max(2.0, std::round(0.12 * size));
    double barHalfHeight = std::max(2.0, std::round(0.14 * size));

    bool inAlmond(Point p) const { return almond.depth(p) >= 0; }
    bool onOutline(Point p) const {
        const double depth = almond.depth(p);
        return depth >= 0 && depth < stroke;
    }
    // The eye closed: its lower lid alone.
    bool onLowerLid(Point p) const { return onOutline(p) && p.y >= almond.centre.y; }
    bool inPupil(Point p) const { return distance(p, almond.centre) <= pupil; }
    bool inMark(Point p) const { return distance(p, markCentre) <= mark; }
    bool nearMark(Point p) const { return distance(p, markCentre) <= mark + markGap; }
    bool inPauseBars(Point p) const {
        const double fromCentre = std::abs(p.x - std::round(almond.centre.x));
        const double dy = std::abs(p.y - std::round(almond.centre.y));
        return dy <= barHalfHeight && fromCentre >= barGap / 2 &&
               fromCentre <= barGap / 2 + barWidth;
    }
};

// The colour at one point of the picture, or none where it is transparent.
std::optional<std::uint32_t> colourAt(GlanceState state, const EyeShapes& eye,
                                      const TrayColors& colors, Point p) {
    switch (state) {
        case GlanceState::off:
            if (eye.onLowerLid(p)) return colors.ink;
            return std::nullopt;
        case GlanceState::on:
            if (eye.inAlmond(p) && !eye.inPupil(p)) return colors.accent;
            return std::nullopt;
        case GlanceState::onByRule:
            if (eye.inMark(p)) return colors.ink;
            if (eye.nearMark(p)) return std::nullopt;
            if (eye.inAlmond(p) && !eye.inPupil(p)) return colors.accent;
            return std::nullopt;
        case GlanceState::paused:
            if (eye.onOutline(p) || eye.inPauseBars(p)) return colors.accent;
            return std::nullopt;
    }
    return std::nullopt;
}

std::uint32_t premultiplied(double red, double green, double blue, double alpha) {
    const auto byte = [](double value) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(value * 255.0), 0L, 255L));
    };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

std::uint32_t pixelAt(GlanceState state, const EyeShapes& eye, const TrayColors& colors, int x,
                      int y) {
    double red = 0, green = 0, blue = 0, covered = 0;
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const Point p{x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples};
            const auto colour = colourAt(state, eye, colors, p);
            if (!colour) continue;
            red += (*colour >> 16 & 0xFF) / 255.0;
            green += (*colour >> 8 & 0xFF) / 255.0;
            blue += (*colour & 0xFF) / 255.0;
            covered += 1;
        }
    }
    constexpr double kPerPixel = kSamples * kSamples;
    return premultiplied(red / kPerPixel, green / kPerPixel, blue / kPerPixel, covered / kPerPixel);
}

}  // namespace

TrayColors TrayColors::forDarkTaskbar() { return {0xF3F3F3, 0xF0A202}; }

// A darker amber than the brand's, which on a light taskbar would be too faint to read.
TrayColors TrayColors::forLightTaskbar() { return {0x1C1C1C, 0xA86A00}; }

TrayColors TrayColors::highContrast(std::uint32_t text) { return {text, text}; }

TrayPicture drawTrayPicture(GlanceState state, const TrayColors& colors, int size) {
    TrayPicture picture;
    picture.size = size;
    picture.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const EyeShapes eye{static_cast<double>(size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            picture.pixels[static_cast<std::size_t>(y * size + x)] =
                pixelAt(state, eye, colors, x, y);
        }
    }
    return picture;
}

}  // namespace lumivo
