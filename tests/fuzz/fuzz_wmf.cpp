// libFuzzer target for the metafile player: load the bytes, then play them into a small image in
// two shapes and once more upside down. A damaged file may only end in our Error.
#include "platform/errors.h"
#include "platform/wmf/metafile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_wmf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    try {
        const Metafile metafile = Metafile::fromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.wmf");
        QImage image(48, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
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
