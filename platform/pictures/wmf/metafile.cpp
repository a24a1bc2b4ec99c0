/*
 * Turns the bytes of a Windows metafile into a checked list of records and plays that list into a
 * painter. load() reads the file and passes its bytes to fromBytes(), which reads the headers,
 * notes where each record lies, decodes the bitmaps and settles the frame and the natural size.
 * The order matters: a file without a usable box or window is measured by playing its records, so
 * they are listed first. The result is shared as constant data, and play() builds a new drawing
 * state at each call, so nothing carries over from one playing to the next.
 */
#include "platform/pictures/wmf/metafile.h"

#include "platform/base/errors.h"
#include "platform/pictures/wmf/wmfbitmap.h"
#include "platform/pictures/wmf/wmfdata.h"
#include "platform/pictures/wmf/wmfformat.h"
#include "platform/pictures/wmf/wmfreader.h"
#include "platform/pictures/wmf/wmfstate.h"

#include <QPainter>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// Compared with the first four bytes read low byte first, so in the file they stand as D7 CD C6
// 9A.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
// A metafile larger than this is not a picture we want to hold in memory.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024 * 1024;
// All the bitmaps of one metafile together, in pixels.
constexpr std::int64_t kMaxTotalPixels = 2 * wmf::kMaxBitmapPixels;

// Low byte first. The casts to unsigned char matter where char is signed: a byte such as 0xD7
// would turn negative and spoil the other half. There is no range check, so callers make sure that
// both bytes exist.
std::uint16_t u16At(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Low word first: the bytes 34 12 78 56 give 0x56781234. The high word is widened before the shift
// because 0x8000 << 16 does not fit a signed int.
std::uint32_t u32At(const std::string& b, std::size_t at)
{
    return u16At(b, at) | (static_cast<std::uint32_t>(u16At(b, at + 2)) << 16);
}

// Where the bitmap of a bitmap record starts inside its parameters, and which kind it is;
// -1 when the record has none.
struct BitmapPlace {
    long offset = -1;
    bool dib = true;
    // Makes decodeDib() read colour table entries of 2 bytes instead of 3 or 4.
    bool paletteIndices = false;
};

BitmapPlace bitmapPlace(const Metafile::Data::Record& rec, const std::string& bytes)
{
    BitmapPlace place;
    // A record too short to hold the field counts as one with plain colours, and nothing is read
    // past its end.
    const auto usage = [&](std::size_t at) { return rec.size >= at + 2 && u16At(bytes, rec.offset + at) == 1; };
    switch (rec.type) {
    case wmf::StretchDib: place.offset = 22; place.paletteIndices = usage(4); break;
    case wmf::SetDibToDev: place.offset = 18; place.paletteIndices = usage(0); break;
    // The four blit records also come without a source bitmap. That form is told by its exact
    // parameter size, 22 bytes for the stretching ones and 18 for the others.
    case wmf::DibStretchBlt: place.offset = rec.size == 22 ? -1 : 20; break;
    case wmf::DibBitBlt: place.offset = rec.size == 18 ? -1 : 16; break;
    case wmf::StretchBlt: place.offset = rec.size == 22 ? -1 : 20; place.dib = false; break;
    case wmf::BitBlt: place.offset = rec.size == 18 ? -1 : 16; place.dib = false; break;
    case wmf::DibCreatePatternBrush: place.offset = 4; place.paletteIndices = usage(2); break;
    case wmf::CreatePatternBrush: place.offset = 0; place.dib = false; break;
    default: break;
    }
    // Keeps the caller's rec.size - offset at 1 or more; an offset past the end would make that
    // unsigned subtraction wrap.
    if (place.offset >= 0 && static_cast<std::uint32_t>(place.offset) >= rec.size)
        place.offset = -1;
    return place;
}

} // namespace

Metafile Metafile::load(const std::filesystem::path& fileName)
{
    const std::string fullName = std::filesystem::absolute(fileName).string();
    std::error_code ec;
    // The error_code overload does not throw, so a missing file or a folder ends in the same Error
    // as one that does not open.
    if (!std::filesystem::is_regular_file(fileName, ec))
        throw Error(formatMessage("Cannot open file %s", fullName));
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw Error(formatMessage("Cannot open file %s", fullName));
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    // Stops a huge file before it is read into memory. When the size cannot be found, the check in
    // fromBytes() still applies.
    if (!ec && size > kMaxFileBytes)
        throw Error("Metarquivo inválido " + fullName + ": o arquivo é grande demais");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Error(formatMessage("Cannot open file %s", fullName));
    return fromBytes(std::move(bytes), fullName);
}

Metafile Metafile::fromBytes(std::string bytes, const std::string& name)
{
    auto data = std::make_shared<Data>();
    data->name = name;
    data->bytes = std::move(bytes);
    // Refers to the string inside the shared data, not to the parameter, which has been moved
    // from.
    const std::string& b = data->bytes;
    const auto fail = [&](const std::string& why) { throw Error("Metarquivo inválido " + name + ": " + why); };
    if (b.size() > kMaxFileBytes)
        fail("o arquivo é grande demais");

    // Headers.
    std::size_t pos = 0;
    QRectF box;
    double inch = 0;
    if (b.size() >= 4 && u32At(b, 0) == kPlaceableKey) {
        if (b.size() < 22)
            fail("o cabeçalho posicionável está cortado");
        const auto s16 = [&](std::size_t at) { return static_cast<std::int16_t>(u16At(b, at)); };
        // normalized() accepts a box whose corners are stored in the opposite order, which would
        // otherwise have a negative width or height.
        box = QRectF(QPointF(s16(6), s16(8)), QPointF(s16(10), s16(12))).normalized();
        inch = u16At(b, 14);
        pos = 22;
        data->placeable = true;
    }
    if (b.size() - pos < 18)
        fail("o arquivo é curto demais para o cabeçalho de um metarquivo");
    const int type = u16At(b, pos);
    const int headerWords = u16At(b, pos + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        fail("não é um metarquivo do Windows");
    data->objectCount = u16At(b, pos + 10);
    const std::size_t headerAt = pos;
    // Widened before doubling: 0x80000000 words would wrap to 0 bytes in 32 bits.
    const std::uint64_t declaredBytes = static_cast<std::uint64_t>(u32At(b, pos + 6)) * 2;
    pos += 18;

    // Records: each must lie inside the file. Bytes after the end-of-file record are ignored. The
    // end-of-file record may be missing from a complete file, but not from one cut short: records
    // that stop before the size the header gives (in words, from the standard header; some
    // writers count the placeable header too) are the front of a damaged file.
    bool endRecord = false;
    while (pos < b.size()) {
        if (b.size() - pos < 6)
            fail("o registro no byte " + std::to_string(pos) + " passa do fim do arquivo");
        const std::uint64_t words = u32At(b, pos);
        const std::uint16_t function = u16At(b, pos + 4);
        // Tested before the size, so the size field of the end record does not matter.
        if (function == wmf::EndOfFile) {
            endRecord = true;
            break;
        }
        // The size counts the record's own 3 words of size and function. A smaller value would
        // make words * 2 - 6 wrap, and 0 would never move pos on.
        if (words < 3)
            fail("o registro no byte " + std::to_string(pos) + " tem um tamanho inválido (" + std::to_string(words) + ")");
        if (words * 2 > b.size() - pos)
            fail("o registro no byte " + std::to_string(pos) + " passa do fim do arquivo");
        // A record of 5 words takes 10 bytes: its parameters start 6 bytes in and are 4 bytes
        // long, and the next record starts at pos + 10.
        data->records.push_back({function, static_cast<std::uint32_t>(pos + 6), static_cast<std::uint32_t>(words * 2 - 6)});
        pos += static_cast<std::size_t>(words * 2);
    }
    if (!endRecord) {
        const std::uint64_t read = pos - headerAt;
        // With the placeable header, headerAt is 22. If 100 bytes were read after it and the
        // header declares 122, the writer counted both headers and the file is complete.
        const bool countsPlaceable = data->placeable && read + headerAt == declaredBytes;
        if (read < declaredBytes && !countsPlaceable)
            fail("o arquivo está cortado: seus registros terminam no byte " + std::to_string(pos) + ", e o cabeçalho indica " +
                 std::to_string(headerAt + declaredBytes) + " bytes");
    }

    // Bitmaps, decoded once. One that we refuse is left out of the drawing.
    std::int64_t pixels = 0;
    for (std::size_t i = 0; i < data->records.size(); ++i) {
        const Data::Record& rec = data->records[i];
        const BitmapPlace place = bitmapPlace(rec, b);
        if (place.offset < 0)
            continue;
        const auto* start = reinterpret_cast<const std::uint8_t*>(b.data()) + rec.offset + place.offset;
        const std::size_t size = rec.size - static_cast<std::size_t>(place.offset);
        std::string why;
        QImage image = place.dib ? wmf::decodeDib(start, size, place.paletteIndices, &why) : wmf::decodeBitmap16(start, size, &why);
        // Some brush records of this type hold the older bitmap layout, so it is tried once the
        // first decoder has refused.
        if (image.isNull() && rec.type == wmf::DibCreatePatternBrush)
            image = wmf::decodeBitmap16(start, size, &why);
        if (image.isNull())
            continue;
        // The bitmap that crosses the total is dropped together with all later ones, while those
        // already stored stay. The key is the record's index.
        pixels += static_cast<std::int64_t>(image.width()) * image.height();
        if (pixels > kMaxTotalPixels)
            break;
        data->bitmaps.emplace(i, std::move(image));
    }

    // The frame: the placeable header's box, else the window declared before the first drawing,
    // else the extent of the drawing itself.
    if (data->placeable && box.width() > 0 && box.height() > 0) {
        data->frame = box;
        data->initialWindow = box;
        data->unitsPerInch = inch > 0 ? inch : 1440;
    } else {
        QPointF org;
        QPointF ext;
        bool hasExt = false;
        int mapMode = 8;
        for (const Data::Record& rec : data->records) {
            if (wmf::isDrawingRecord(rec.type))
                break;
            if (rec.size < 2)
                continue;
            const auto s16 = [&](std::size_t at) { return static_cast<double>(static_cast<std::int16_t>(u16At(b, rec.offset + at))); };
            if ((rec.type == wmf::SetWindowOrg || rec.type == wmf::SetWindowExt) && rec.size >= 4) {
                // The parameters hold y before x.
                const QPointF value(s16(2), s16(0));
                if (rec.type == wmf::SetWindowOrg) {
                    org = value;
                } else if (value.x() != 0 && value.y() != 0) {
                    // An extent with a zero side is passed over, so an earlier usable one stays in
                    // force.
                    ext = value;
                    hasExt = true;
                }
            } else if (rec.type == wmf::SetMapMode) {
                mapMode = u16At(b, rec.offset);
            }
        }
        data->unitsPerInch = 96;
        // Only in map modes 7 and 8 does Windows take the scale from the window extent. The
        // starting value 8 lets a file that sets no mode use its window.
        if (hasExt && (mapMode == 7 || mapMode == 8)) {
            data->frame = QRectF(org, QSizeF(ext.x(), ext.y())).normalized();
            data->initialWindow = data->frame;
        } else {
            const QRectF unit(0, 0, 1, 1);
            // A dry run with no painter, made only to collect the bounds of what would be drawn.
            wmf::DrawingState measure(nullptr, unit, unit, 96, data->objectCount, unit);
            wmf::RecordReader(*data, measure).play();
            data->frame = measure.bounds().isValid() ? measure.bounds() : unit;
            if (data->frame.width() <= 0)
                data->frame.setWidth(1);
            if (data->frame.height() <= 0)
                data->frame.setHeight(1);
            data->initialWindow = unit;
        }
    }
    // A frame 2880 units wide at 1440 units per inch gives 2880 * 96 / 1440 = 192 pixels. The cap
    // of 1e6 keeps the rounded value within an int.
    const double scale = 96.0 / data->unitsPerInch;
    data->size = QSize(std::max(1, static_cast<int>(std::lround(std::min(data->frame.width() * scale, 1e6)))),
                       std::max(1, static_cast<int>(std::lround(std::min(data->frame.height() * scale, 1e6)))));
    return Metafile(std::move(data));
}

QSize Metafile::size() const
{
    return m_data->size;
}

QRectF Metafile::frame() const
{
    return m_data->frame;
}

bool Metafile::placeable() const
{
    return m_data->placeable;
}

int Metafile::recordCount() const
{
    return static_cast<int>(m_data->records.size());
}

void Metafile::play(QPainter& painter, const QRectF& target) const
{
    // Written as a negated test so that a NaN side is turned away as well as a zero or negative
    // one.
    if (!(target.width() > 0) || !(target.height() > 0))
        return;
    painter.save();
    // Antialiasing of shapes is the caller's choice (smooth on the screen, crisp on the printer).
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    {
        // The inner block ends the drawing state's life before restore() runs.
        wmf::DrawingState state(&painter, m_data->frame, target, m_data->unitsPerInch, m_data->objectCount,
                                m_data->initialWindow);
        wmf::RecordReader(*m_data, state).play();
    }
    painter.restore();
}
