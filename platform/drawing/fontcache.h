#pragma once
#include <QFont>
#include <QFontMetrics>
#include <map>
#include <string>
#include <string_view>
#include <utility>

class QPaintDevice;

// Font size in points → pixel height of the em at a resolution, rounded the Windows way
// (nearest, an exact half away from zero).
int pointsToPixels(int points, int dpi);

// Fonts by (Windows-1252 name, em height in pixels), each built once: the preview measures the
// same text at up to 98 sizes per redraw, and building a QFont and its metrics costs far more
// than a lookup. Metrics are those of an image device (all images measure alike).
class FontCache {
public:
    // Metrics as 'device' gives them (a printer's fonts are not hinted like a screen's); without a
    // device, those of an image.
    explicit FontCache(QPaintDevice* device = nullptr) : m_device(device) {}

    struct Entry {
        QFont font;
        QFontMetrics metrics;
    };
    const Entry& get(std::string_view name, int pixelSize);

    // The cache that every image device shares.
    static FontCache& images();

private:
    QPaintDevice* m_device;
    std::map<std::pair<std::string, int>, Entry, std::less<>> m_entries;
};
