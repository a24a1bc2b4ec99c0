// libFuzzer target for the metafile player: load the bytes, then play them into a small image in
// two shapes and once more upside down. A damaged file may only end in our Error.
//
// What every input would otherwise pay for again is made once before the first: the application
// (offscreen), the font database with a first text drawn, and the image played into, which is
// only cleared between inputs. Each input costs the loader and the player alone.
//
// The player makes the object table the header asks for at every play, up to 65 535 slots of
// several megabytes: a count above 256 is lowered to 256 before loading. The table still grows
// past that as objects are created, so every record and object path stays within reach, at a
// fraction of the cost.
#include "platform/base/errors.h"
#include "platform/pictures/wmf/metafile.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

QImage* canvas = nullptr;

constexpr std::uint16_t kMaxFuzzedObjects = 256;

// The object count sits 10 bytes into the standard header, which follows the 22-byte placeable
// header when there is one.
void boundObjectCount(std::string& bytes)
{
    const std::size_t header = bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xD7 &&
                                       static_cast<unsigned char>(bytes[1]) == 0xCD &&
                                       static_cast<unsigned char>(bytes[2]) == 0xC6 &&
                                       static_cast<unsigned char>(bytes[3]) == 0x9A
                                   ? 22
                                   : 0;
    if (bytes.size() < header + 12)
        return;
    const auto low = static_cast<unsigned char>(bytes[header + 10]);
    const auto high = static_cast<unsigned char>(bytes[header + 11]);
    if ((low | high << 8) > kMaxFuzzedObjects) {
        bytes[header + 10] = static_cast<char>(kMaxFuzzedObjects & 0xFF);
        bytes[header + 11] = static_cast<char>(kMaxFuzzedObjects >> 8);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_wmf";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    canvas = new QImage(48, 40, QImage::Format_RGB32);
    // The font database is read at the first text; a metafile's first TextOut would pay for it.
    (void)QFontDatabase::families();
    QPainter painter(canvas);
    painter.setFont(QFont(QStringLiteral("Arial"), 10));
    painter.drawText(QPointF(2, 20), QStringLiteral("Feliz Natal"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        std::string bytes(reinterpret_cast<const char*>(data), size);
        boundObjectCount(bytes);
        const Metafile metafile = Metafile::fromBytes(std::move(bytes), "fuzz.wmf");
        canvas->fill(Qt::white);
        QPainter painter(canvas);
        metafile.play(painter, QRectF(0, 0, 48, 40));
        metafile.play(painter, QRectF(5, 3, 20, 30));
        // Upside down, as a painter with a mirroring transform draws it.
        painter.translate(0, 40);
        painter.scale(1, -1);
        metafile.play(painter, QRectF(0, 0, 48, 40));
    } catch (const Error&) {
    }
    return 0;
}
