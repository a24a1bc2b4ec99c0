/*
 * Converts point sizes to pixel heights and keeps each built font with its metrics in a map.
 */
#include "platform/drawing/fontcache.h"

#include "platform/base/cp1252.h"

#include <QImage>
#include <cstdint>

int pointsToPixels(int points, int dpi)
{
    // Adding half of 72 before the truncating division rounds to nearest: 8 points at 96 dpi give
    // (768 + 36) / 72 = 11.
    const std::int64_t product = static_cast<std::int64_t>(points) * dpi;
    const std::int64_t rounded = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
    return static_cast<int>(rounded);
}

// The returned reference lasts until a later call with a new key clears a full map, so finish with
// it before asking for another font.
const FontCache::Entry& FontCache::get(std::string_view name, int pixelSize)
{
    if (pixelSize < 1)
        pixelSize = 1;
    const auto key = std::make_pair(std::string(name), pixelSize);
    auto it = m_entries.find(key);
    if (it != m_entries.end())
        return it->second;
    // A bounded cache: a long session of sizes and fonts never grows it past this.
    if (m_entries.size() > 2000)
        m_entries.clear();
    QFont font(fromCp1252(name));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    static QImage device(1, 1, QImage::Format_RGB32);
    return m_entries.emplace(key, Entry{font, QFontMetrics(font, m_device ? m_device : &device)}).first->second;
}

FontCache& FontCache::images()
{
    static FontCache cache;
    return cache;
}
