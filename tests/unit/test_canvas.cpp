#include "platform/base/errors.h"
#include "platform/pictures/bitmap.h"
#include "platform/drawing/fontcache.h"
#include "platform/drawing/fonts.h"
#include "platform/drawing/imagecanvas.h"
#include "platform/drawing/paintercanvas.h"
#include "platform/pictures/picture.h"
#include "platform/drawing/printercanvas.h"
#include "platform/drawing/recordingcanvas.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPrinter>
#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);

QImage whiteImage(int w = 100, int h = 60)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The bounding box of every pixel that is not white.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(Canvas, PointsBecomePixelsTheWindowsWay)
{
    struct Case {
        int points, dpi, pixels;
    };
    const Case cases[] = {
        {12, 96, 16}, {10, 96, 13},  {8, 96, 11},   {3, 96, 4},      {100, 96, 133},
        {12, 300, 50}, {10, 300, 42}, {1, 108, 2},  // 1.5: a half goes away from zero
        {3, 60, 3},   {-12, 96, -16}, {0, 96, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointsToPixels(c.points, c.dpi), c.pixels) << c.points << "pt at " << c.dpi;
}

TEST(ImageCanvas, FillRectFillsExactlyTheRectangleAndAClearBrushNothing)
{
    QImage image = whiteImage();
    {
        ImageCanvas canvas(image);
        canvas.setBrushColor(0xFF0000);   // blue
        canvas.fillRect({10, 5, 30, 25});
        canvas.setBrushClear();
        canvas.fillRect({50, 5, 70, 25});
        canvas.setBrushColor(0x00FF00);   // solid again
        canvas.fillRect({80, 40, 80, 50}); // empty: nothing
    }
    EXPECT_EQ(inkBox(image), QRect(QPoint(10, 5), QPoint(29, 24)));
    EXPECT_EQ(image.pixel(10, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(29, 24), qRgb(0, 0, 255));
}

TEST(ImageCanvas, LinesAreOnePixelWideAndLeaveOutTheirLastPoint)
{
    struct Case {
        const char* what;
        QPoint from, to;
        QRect ink;
    };
    const Case cases[] = {
        {"rightward", {2, 5}, {10, 5}, QRect(QPoint(2, 5), QPoint(9, 5))},
        {"downward", {20, 3}, {20, 40}, QRect(QPoint(20, 3), QPoint(20, 39))},
        {"leftward", {60, 7}, {50, 7}, QRect(QPoint(51, 7), QPoint(60, 7))},
        {"upward", {70, 40}, {70, 30}, QRect(QPoint(70, 31), QPoint(70, 40))},
        {"diagonal", {30, 30}, {40, 40}, QRect(QPoint(30, 30), QPoint(39, 39))},
        {"one step", {80, 50}, {81, 50}, QRect(80, 50, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = whiteImage();
        {
            ImageCanvas canvas(image, 300);
            canvas.setPen(0x0000FF, PenStyle::Solid);
            canvas.moveTo(c.from.x(), c.from.y());
            canvas.lineTo(c.to.x(), c.to.y());
        }
        EXPECT_EQ(inkBox(image), c.ink);
        EXPECT_EQ(image.pixel(c.from), qRgb(255, 0, 0));
    }
}

TEST(ImageCanvas, TextCellTopLeftAtThePointWithOrWithoutABox)
{
    for (const bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "clear brush" : "solid brush");
        QImage image = whiteImage(200, 80);
        int width = 0;
        int height = 0;
        {
            ImageCanvas canvas(image);
            canvas.setFontName("Arial");
            canvas.setFontSize(24);
            canvas.setFontColor(0x0000FF);
            if (clear)
                canvas.setBrushClear();
            else
                canvas.setBrushColor(0x00FFFF);
            width = canvas.textWidth("HH");
            height = canvas.textHeight("HH");
            canvas.textOut(30, 20, "HH");
        }
        const QFontMetrics metrics = [] {
            QFont f("Arial");
            f.setPixelSize(32);   // 24 pt at 96 dpi
            return QFontMetrics(f);
        }();
        EXPECT_EQ(height, metrics.height());
        EXPECT_EQ(width, metrics.horizontalAdvance("HH"));
        if (clear) {
            // The capitals stand on the baseline at 20 + ascent, inside the cell.
            const QRect ink = inkBox(image);
            EXPECT_GE(ink.left(), 30);
            EXPECT_LE(ink.right(), 30 + width);
            EXPECT_GE(ink.top(), 20);
            EXPECT_LE(ink.bottom(), 20 + metrics.ascent());
            EXPECT_GE(ink.bottom(), 20 + metrics.ascent() - 2);
            EXPECT_EQ(image.pixel(30, 20), kWhite);
        } else {
            EXPECT_EQ(inkBox(image), QRect(30, 20, width, height));
            EXPECT_EQ(image.pixel(30, 20), qRgb(255, 255, 0));
            EXPECT_EQ(image.pixel(30 + width - 1, 20 + height - 1), qRgb(255, 255, 0));
        }
    }
}

TEST(ImageCanvas, FontsScaleWithTheDeviceResolutionAndReadWindows1252)
{
    QImage image = whiteImage();
    ImageCanvas screen(image, 96);
    QImage big = whiteImage();
    ImageCanvas printer(big, 300);
    for (Canvas* c : {static_cast<Canvas*>(&screen), static_cast<Canvas*>(&printer)}) {
        c->setFontName("Times New Roman");
        c->setFontSize(12);
    }
    QFont f("Times New Roman");
    f.setPixelSize(50);
    EXPECT_EQ(printer.textHeight("H"), QFontMetrics(f).height());
    EXPECT_NEAR(printer.textHeight("H"), screen.textHeight("H") * 50.0 / 16, 3);
    // "ção" in Windows-1252 is as wide as in Unicode.
    EXPECT_EQ(printer.textWidth("\xE7\xE3o"), QFontMetrics(f).horizontalAdvance(QString::fromUtf8("ção")));
    // An empty name leaves the font as it was: a fixed-pitch face stays fixed-pitch.
    screen.setFontName("Courier New");
    screen.setFontName("");
    EXPECT_EQ(screen.textWidth("iiii"), screen.textWidth("WWWW"));
}

TEST(ImageCanvas, StretchDrawPlaysThePictureIntoTheRectangle)
{
    TempDir dir;
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    ASSERT_TRUE(bmp.save(QString::fromStdString((dir / "a.bmp").string()), "BMP"));
    Picture picture;
    picture.loadFromFile(dir / "a.bmp");
    QImage image = whiteImage(265, 334);
    {
        ImageCanvas canvas(image);
        canvas.stretchDraw({0, 0, 265, 267}, picture);
        canvas.stretchDraw({0, 300, 10, 310}, Picture());   // empty: nothing
    }
    EXPECT_EQ(inkBox(image), QRect(0, 0, 265, 267));
}

namespace {

// A placeable metafile of a 100 × 100 window holding one red right triangle (no outline) whose
// long side runs from corner to corner.
std::string metafileTriangulo()
{
    return metafileDeRegistros({
        {5, 0, 0x020B, 0, 0},                        // SetWindowOrg
        {5, 0, 0x020C, 100, 100},                    // SetWindowExt
        {7, 0, 0x02FC, 0, 0x00FF, 0, 0},             // CreateBrushIndirect, solid red
        {4, 0, 0x012D, 0},                           // SelectObject 0
        {8, 0, 0x02FA, 5, 0, 0, 0, 0},               // CreatePenIndirect PS_NULL
        {4, 0, 0x012D, 1},                           // SelectObject 1
        {10, 0, 0x0324, 3, 0, 0, 100, 0, 0, 100},    // Polygon (0,0) (100,0) (0,100)
        {3, 0, 0x0000},                              // EOF
    });
}

// The colours of an image and how many pixels have each.
std::map<QRgb, int> colours(const QImage& image)
{
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y)];
    return count;
}

} // namespace

// The screen's pictures are smoothed: the diagonal edge of a shape blends into the background.
// Without smoothing (as the printer draws) the edge is a staircase of the two colours only, and a
// line drawn after a smoothed picture is crisp again.
TEST(ImageCanvas, PicturesAreSmoothedAndOtherDrawingIsNot)
{
    TempDir dir;
    writeBytes(dir / "triangulo.wmf", metafileTriangulo());
    Picture picture;
    picture.loadFromFile(dir / "triangulo.wmf");

    for (const bool smooth : {true, false}) {
        QImage image = whiteImage(60, 60);
        {
            ImageCanvas canvas(image);
            EXPECT_TRUE(canvas.smoothPictures());
            canvas.setSmoothPictures(smooth);
            canvas.stretchDraw({0, 0, 50, 30}, picture);   // not 45°: the edge crosses pixels unevenly
        }
        const std::map<QRgb, int> count = colours(image);
        const int red = count.count(qRgb(255, 0, 0)) ? count.at(qRgb(255, 0, 0)) : 0;
        EXPECT_NEAR(red, 50 * 30 / 2, 50) << smooth;   // the triangle is there, half the rectangle
        const std::size_t blends = count.size() - 2;   // neither white nor red
        if (smooth) {
            EXPECT_GE(blends, 5u) << "a smoothed edge has shades between the two colours";
        } else {
            EXPECT_EQ(count.size(), 2u) << "an unsmoothed picture has only its own colours";
        }
    }

    QImage image = whiteImage(60, 60);
    {
        ImageCanvas canvas(image);
        canvas.stretchDraw({0, 0, 50, 30}, picture);
        canvas.setBrushColor(0xFFFFFF);
        canvas.fillRect({0, 0, 60, 60});
        canvas.setPen(0, PenStyle::Solid);
        canvas.moveTo(0, 0);
        canvas.lineTo(40, 20);
    }
    const std::map<QRgb, int> count = colours(image);
    EXPECT_EQ(count.size(), 2u) << "a line after a smoothed picture is drawn crisp";
    EXPECT_EQ(count.at(qRgb(0, 0, 0)), 40);
}

// A smoothed picture drawn again into white is copied from an earlier drawing; the copy must be what
// playing it gives, must follow the file when it changes, and must not be used where the image is
// not white under the picture.
TEST(ImageCanvas, RepeatedPicturesMatchAFreshPlayback)
{
    TempDir dir;
    writeBytes(dir / "p.wmf", metafileTriangulo());
    Picture picture;
    picture.loadFromFile(dir / "p.wmf");

    QImage played = whiteImage(60, 60);
    {
        QPainter painter(&played);
        painter.setRenderHint(QPainter::Antialiasing, true);
        picture.draw(painter, QRectF(5, 7, 50, 30));
    }
    for (int vez = 0; vez < 2; ++vez) {
        QImage image = whiteImage(60, 60);
        {
            ImageCanvas canvas(image);
            picture.loadFromFile(dir / "p.wmf");   // as every redraw does
            canvas.stretchDraw({5, 7, 55, 37}, picture);
        }
        EXPECT_EQ(image, played) << "drawing " << vez;
    }

    // The file replaced by another picture under the same name: the new one is drawn.
    writeBytes(dir / "p.wmf", metafileSolido(0x00FF00));   // green square
    picture.loadFromFile(dir / "p.wmf");
    QImage image = whiteImage(60, 60);
    {
        ImageCanvas canvas(image);
        canvas.stretchDraw({5, 7, 55, 37}, picture);
    }
    EXPECT_EQ(image.pixel(50, 30), qRgb(0, 255, 0));
    EXPECT_EQ(colours(image).count(qRgb(255, 0, 0)), 0u) << "the old triangle is drawn";

    // Over a coloured background the picture is played there: what it leaves uncovered keeps the
    // colour (a copied white layer would hide it).
    picture.loadFromFile(dir / "p.wmf");
    writeBytes(dir / "t.wmf", metafileTriangulo());
    Picture triangulo;
    triangulo.loadFromFile(dir / "t.wmf");
    QImage blue(60, 60, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    {
        ImageCanvas canvas(blue);
        canvas.stretchDraw({0, 0, 50, 30}, triangulo);
    }
    EXPECT_EQ(blue.pixel(48, 28), qRgb(0, 0, 255));
    EXPECT_EQ(blue.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(colours(blue).count(qRgb(255, 255, 255)), 0u);
}

// The editor gets every picture of its lists ready ahead of time: a picture loaded again from its
// unchanged file, by another Picture, is then copied whatever was drawn in between, and comes out
// as playing it would.
TEST(ImageCanvas, PreparedPicturesAreCopiedNotPlayed)
{
    TempDir dir;
    writeBytes(dir / "t.wmf", metafileTriangulo());
    writeBytes(dir / "s.wmf", metafileSolido(0x00FF00));
    const QSize size(50, 30);
    const auto played = [&](const char* name) {
        Picture picture;
        picture.loadFromFile(dir / name);
        QImage image = whiteImage(60, 60);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            picture.draw(painter, QRectF(QPointF(5, 7), size));
        }
        return image;
    };
    const QImage triangle = played("t.wmf");
    const QImage square = played("s.wmf");

    std::vector<Picture> ready(2);
    ready[0].loadFromFile(dir / "t.wmf");
    ready[1].loadFromFile(dir / "s.wmf");
    const int before = PainterCanvas::smoothLayersPlayed();
    for (const Picture& picture : ready)
        PainterCanvas::prepareSmoothLayer(picture, size, QImage::Format_RGB32);
    EXPECT_EQ(PainterCanvas::smoothLayersPlayed(), before + 2);

    Picture chosen;   // the editor's own
    for (const char* name : {"t.wmf", "s.wmf", "t.wmf", "s.wmf"}) {
        chosen.loadFromFile(dir / name);
        EXPECT_EQ(chosen.graphic(), ready[name[0] == 's'].graphic()) << name << " is decoded again";
        QImage image = whiteImage(60, 60);
        {
            ImageCanvas canvas(image);
            canvas.stretchDraw({5, 7, 55, 37}, chosen);
        }
        EXPECT_EQ(image, name[0] == 't' ? triangle : square) << name;
    }
    EXPECT_EQ(PainterCanvas::smoothLayersPlayed(), before + 2) << "a prepared picture was played";

    // Another size is played, once.
    for (int vez = 0; vez < 2; ++vez) {
        QImage image = whiteImage(60, 60);
        ImageCanvas canvas(image);
        canvas.stretchDraw({5, 7, 45, 37}, chosen);
    }
    EXPECT_EQ(PainterCanvas::smoothLayersPlayed(), before + 3);

    // A file changed since is decoded and played anew; the pictures that hold the old one keep it.
    const auto then = std::filesystem::last_write_time(dir / "t.wmf");
    writeBytes(dir / "t.wmf", metafileSolido(0x0000FF));
    std::filesystem::last_write_time(dir / "t.wmf", then + std::chrono::hours(1));
    chosen.loadFromFile(dir / "t.wmf");
    EXPECT_NE(chosen.graphic(), ready[0].graphic());
    QImage image = whiteImage(60, 60);
    {
        ImageCanvas canvas(image);
        canvas.stretchDraw({5, 7, 55, 37}, chosen);
    }
    EXPECT_EQ(image.pixel(30, 20), qRgb(255, 0, 0));
    EXPECT_EQ(PainterCanvas::smoothLayersPlayed(), before + 4);
}

TEST(PrinterCanvas, DrawsInPrinterPixelsAtItsResolution)
{
    TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(300);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "out.pdf").string()));
    {
        PrinterCanvas canvas(printer);
        EXPECT_EQ(canvas.dpi(), 300);
        canvas.setFontName("Arial");
        canvas.setFontSize(12);
        QFont f("Arial");
        f.setPixelSize(50);
        EXPECT_NEAR(canvas.textHeight("H"), QFontMetrics(f).height(), 2);
        canvas.setBrushColor(0xFF);
        canvas.fillRect({0, 0, 300, 300});
        canvas.textOut(10, 400, "Feliz Natal!");
    }
    EXPECT_GT(std::filesystem::file_size(dir / "out.pdf"), 500u);
    EXPECT_EQ(readBytes(dir / "out.pdf").substr(0, 5), "%PDF-");
}

TEST(RecordingCanvas, RecordsDrawingWithTheStateInForce)
{
    RecordingCanvas canvas(96, RecordingCanvas::TextMetric::Fixed);
    canvas.setBrushColor(0xFFFFFF);
    canvas.fillRect({0, 0, 265, 334});
    canvas.stretchDraw({0, 0, 265, 267}, Picture());
    canvas.setBrushClear();
    canvas.setFontName("Arial");
    for (int size = 100; size >= 12; --size)
        canvas.setFontSize(size);   // tried sizes leave no trace
    canvas.setFontColor(0x0000FF);
    canvas.textOut(10, 20, "Feliz Natal!");
    canvas.textOut(10, 40, "e Feliz Ano Novo");
    canvas.setFontName("");
    canvas.setPen(0, PenStyle::Dot);
    canvas.moveTo(1, 2);
    canvas.lineTo(3, 4);
    canvas.lineTo(5, 6);
    canvas.setFontSize(14);
    canvas.textOut(0, 0, "x");
    EXPECT_EQ(canvas.text(),
              "Brush 0xFFFFFF\n"
              "FillRect 0,0,265,334\n"
              "StretchDraw 0,0,265,267 (empty)\n"
              "Brush clear\n"
              "Font \"Arial\" 12pt 0x0000FF\n"
              "TextOut 10,20 \"Feliz Natal!\"\n"
              "TextOut 10,40 \"e Feliz Ano Novo\"\n"
              "MoveTo 1,2\n"
              "Pen 0x000000 Dot\n"
              "LineTo 3,4\n"
              "LineTo 5,6\n"
              "Font \"Arial\" 14pt 0x0000FF\n"
              "TextOut 0,0 \"x\"\n");
    canvas.clear();
    canvas.fillRect({1, 1, 2, 2});
    EXPECT_EQ(canvas.text(), "Brush clear\nFillRect 1,1,2,2\n");   // after clear the state is written again
}

TEST(RecordingCanvas, FixedMetricIsSimpleArithmetic)
{
    struct Case {
        int dpi, points;
        const char* text;
        int width, height;
    };
    const Case cases[] = {
        {72, 12, "abc", 36, 12},
        {72, 100, "", 0, 100},
        {96, 12, "Feliz", 80, 16},   // 16 pixels per character
        {96, 3, "ab", 8, 4},
        {300, 10, "\xE7\xE3o", 126, 42},   // characters are bytes
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(c.dpi, RecordingCanvas::TextMetric::Fixed);
        canvas.setFontSize(c.points);
        EXPECT_EQ(canvas.textWidth(c.text), c.width) << c.text;
        EXPECT_EQ(canvas.textHeight(c.text), c.height) << c.text;
    }
}

TEST(RecordingCanvas, RealMetricMeasuresLikeAnImage)
{
    QImage image = whiteImage();
    ImageCanvas real(image);
    RecordingCanvas recording;
    for (Canvas* c : {static_cast<Canvas*>(&real), static_cast<Canvas*>(&recording)}) {
        c->setFontName("Times New Roman");
        c->setFontSize(37);
    }
    EXPECT_EQ(recording.textWidth("Feliz Natal!"), real.textWidth("Feliz Natal!"));
    EXPECT_EQ(recording.textHeight("H"), real.textHeight("H"));
    EXPECT_GT(recording.textWidth("WWW"), recording.textWidth("iii"));
}

TEST(Fonts, PlainNamesWithoutFoundriesOrGenericFamilies)
{
    // Names as the font database gives them where two foundries ship a family of one name.
    const QStringList database = {"C059 [UKWN]", "C059 [urw]", "D050000L [URW ]", "Nimbus Roman [urw]",
                                  "Sans Serif", "Serif", "Monospace", "DejaVu Sans", "dejavu sans",
                                  "Serif Display", "Mono [x] Sans"};
    EXPECT_EQ(plainFontFamilies(database),
              (QStringList{"C059", "D050000L", "Nimbus Roman", "DejaVu Sans", "Serif Display", "Mono [x] Sans"}));
}

TEST(Fonts, InstalledFamiliesOnceAndTheWindowsNamesThatResolve)
{
    const QStringList names = screenFontNames();
    QStringList folded;
    for (const QString& n : names)
        folded.append(n.toCaseFolded());
    folded.removeDuplicates();
    EXPECT_EQ(folded.size(), names.size()) << "a family listed twice";
    for (const QString& family : QFontDatabase::families()) {
        const bool generic = family == "Sans Serif" || family == "Serif" || family == "Monospace";
        EXPECT_EQ(names.contains(family, Qt::CaseInsensitive), !generic && !family.contains('[')) << family.toStdString();
    }
    // fonts-liberation is installed here: the three Windows names are listed, each drawn in the
    // metric-compatible face.
    struct Case {
        const char* name;
        const char* face;
    } cases[] = {{"Times New Roman", "Liberation Serif"}, {"Arial", "Liberation Sans"}, {"Courier New", "Liberation Mono"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(names.contains(c.name)) << c.name;
        EXPECT_EQ(resolvedFontFamily(c.name).toStdString(), c.face);
    }
    EXPECT_FALSE(names.contains("No Such Font Family Here"));
}

// A wider pen covers the pixels of the one-pixel line in any direction, exactly as long, widened
// across: (width - 1) / 2 pixels left of or above it and the rest right of or below it.
TEST(ImageCanvas, AWiderPenWidensALineAcrossOnly)
{
    const struct {
        int x0, y0, x1, y1;
        QRect faixa;   // width 3
        const char* porque;
    } casos[] = {
        {10, 20, 30, 20, QRect(10, 19, 20, 3), "rightward: the end point left out"},
        {30, 20, 10, 20, QRect(11, 19, 20, 3), "leftward"},
        {20, 10, 20, 30, QRect(19, 10, 3, 20), "downward"},
        {20, 30, 20, 10, QRect(19, 11, 3, 20), "upward"},
        {20, 20, 21, 20, QRect(20, 19, 1, 3), "one pixel long"},
    };
    for (const auto& c : casos) {
        QImage image = whiteImage(50, 50);
        {
            ImageCanvas canvas(image);
            canvas.setPen(0, PenStyle::Solid, 3);
            canvas.moveTo(c.x0, c.y0);
            canvas.lineTo(c.x1, c.y1);
        }
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                EXPECT_EQ(image.pixel(x, y) == qRgb(0, 0, 0), c.faixa.contains(x, y)) << c.porque << " at " << x << "," << y;
    }

    // A slanted line is wider too, and stays between its end points.
    QImage image = whiteImage(50, 50);
    {
        ImageCanvas canvas(image);
        canvas.setPen(0, PenStyle::Solid, 4);
        canvas.moveTo(10, 10);
        canvas.lineTo(40, 40);
    }
    int escuros = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ++escuros;
                EXPECT_TRUE(QRect(7, 7, 36, 36).contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(escuros, 30 * 3);

    // The recording names a wider pen; a one-pixel pen reads as before.
    RecordingCanvas recording;
    recording.moveTo(0, 0);
    recording.setPen(0xFF, PenStyle::Solid, 2);
    recording.lineTo(5, 0);
    recording.setPen(0xFF, PenStyle::Solid);
    recording.lineTo(9, 0);
    EXPECT_EQ(recording.text(), "MoveTo 0,0\nPen 0x0000FF Solid 2px\nLineTo 5,0\nPen 0x0000FF Solid\nLineTo 9,0\n");
}

namespace {
// A 24-bit bitmap of w × |h| pixels (h < 0: rows top-down), with an info header of 'header' bytes
// and 'gap' bytes between it and the pixels. Every pixel's three channels differ from its
// neighbours', so that a swapped channel, a flipped row or a wrong row padding shows.
std::string bitmap24(int w, int h, std::uint32_t header = 40, std::uint32_t gap = 0, std::int32_t dpm = 2835)
{
    const int rows = h < 0 ? -h : h;
    const std::uint32_t stride = (std::uint32_t(w) * 3 + 3) / 4 * 4;
    const std::uint32_t offset = 14 + header + gap;
    std::string out(offset + stride * std::uint32_t(rows), '\0');
    const auto put32 = [&out](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<char>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<std::uint32_t>(out.size()));
    put32(10, offset);
    put32(14, header);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    out[26] = 1;
    out[28] = 24;
    put32(38, static_cast<std::uint32_t>(dpm));
    put32(42, static_cast<std::uint32_t>(dpm));
    for (int row = 0; row < rows; ++row)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[offset + stride * std::uint32_t(row) + std::uint32_t(x) * 3 + std::uint32_t(c)] =
                    static_cast<char>(x * 37 + row * 11 + c * 70 + 5);
    return out;
}

std::string savedAs(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}
} // namespace

// Whatever its row padding, row order, header size, gap before the pixels or kind, a bitmap reads
// exactly as Qt's own reader reads it (the common 24-bit ones are read without it).
TEST(Bitmap, ReadsEveryBitmapAsQtsReader)
{
    QImage paleta(5, 3, QImage::Format_Indexed8);
    paleta.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(0, 255, 0)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            paleta.setPixel(x, y, uint((x + y) % 3));
    QImage alfa(3, 2, QImage::Format_ARGB32);
    alfa.fill(qRgba(40, 80, 120, 200));
    const std::string inteiro = bitmap24(3, 4);
    const struct {
        const char* nome;
        std::string bytes;
    } casos[] = {
        {"1x1", bitmap24(1, 1)},
        {"odd width, rows padded", bitmap24(3, 4)},
        {"width a multiple of four", bitmap24(4, 2)},
        {"top-down", bitmap24(5, -3)},
        {"version 5 header", bitmap24(2, 2, 124)},
        {"gap before the pixels", bitmap24(3, 2, 40, 6)},
        {"no resolution", bitmap24(2, 3, 40, 0, 0)},
        {"palette", savedAs(paleta)},
        {"alpha", savedAs(alfa)},
        {"header only", inteiro.substr(0, 54)},
    };
    TempDir dir;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        writeBytes(dir / "c.bmp", caso.bytes);
        const QImage qt(QString::fromStdString((dir / "c.bmp").string()), "BMP");
        if (qt.isNull()) {
            EXPECT_THROW(loadBitmap(dir / "c.bmp"), Error);
            continue;
        }
        const QImage lido = loadBitmap(dir / "c.bmp");
        EXPECT_EQ(lido.format(), QImage::Format_RGB32);
        EXPECT_EQ(lido, qt.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(lido.dotsPerMeterX(), qt.dotsPerMeterX());
        EXPECT_EQ(lido.dotsPerMeterY(), qt.dotsPerMeterY());
    }
}

// Reads a bitmap, then looks whether an image plugin was loaded; prints what it found.
namespace {
[[noreturn]] void leBitmap()
{
    TempDir dir;
    // Two pixels, 24 bits, bottom-up: blue then red (rows padded to four bytes).
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                                 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 255, 0, 0, 0, 0, 255, 0, 0};
    writeBytes(dir / "a.bmp", std::string(reinterpret_cast<const char*>(bmp), sizeof bmp));
    const QImage image = loadBitmap(dir / "a.bmp");
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqjpeg.so");
    void* loaded = dlopen(plugin.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    std::fprintf(stderr, "%dx%d %06x %06x plugin:%d\n", image.width(), image.height(), image.pixel(0, 0) & 0xFFFFFF,
                 image.pixel(1, 0) & 0xFFFFFF, loaded != nullptr);
    std::exit(0);
}
} // namespace

// A bitmap is read by Qt's own reader without loading every image plugin first (the menu reads
// two at its start). Run in a fresh copy of the program (gtest's "threadsafe" death-test style),
// where no earlier test has loaded a plugin.
TEST(Bitmap, IsReadWithoutLoadingTheImagePlugins)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(leBitmap(), ::testing::ExitedWithCode(0), "2x1 0000ff ff0000 plugin:0");
}

// On an image made for a screen at 150 % or 200 % the canvas draws in logical pixels: a picture
// prepared for that ratio and that place is copied, and comes out as playing it there would, also
// where the picture starts inside a device pixel (7 × 1.5 = 10.5); the rest of the image stays
// white and the image keeps its ratio.
TEST(ImageCanvas, PicturesAtAScreensPixelRatio)
{
    TempDir dir;
    writeBytes(dir / "t.wmf", metafileTriangulo());
    Picture picture;
    picture.loadFromFile(dir / "t.wmf");
    const Rect r{5, 7, 55, 37};
    for (const qreal ratio : {2.0, 1.5, 1.25}) {
        SCOPED_TRACE(ratio);
        QImage played(devicePixelSize(QSize(60, 60), ratio), QImage::Format_RGB32);
        played.fill(Qt::white);
        {
            QPainter painter(&played);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.scale(ratio, ratio);
            picture.draw(painter, QRectF(5, 7, 50, 30));
        }
        const int before = PainterCanvas::smoothLayersPlayed();
        PainterCanvas::prepareSmoothLayer(picture, r, ratio, QImage::Format_RGB32);
        EXPECT_EQ(PainterCanvas::smoothLayersPlayed(), before + 1);
        QImage image(played.size(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        {
            ImageCanvas canvas(image);
            canvas.stretchDraw(r, picture);
        }
        EXPECT_EQ(PainterCanvas::smoothLayersPlayed(), before + 1) << "the prepared picture was played again";
        EXPECT_EQ(image.devicePixelRatio(), ratio);
        QImage pixels = image;
        pixels.setDevicePixelRatio(1);
        EXPECT_EQ(pixels, played);
        // The drawing spans its rectangle in device pixels, not in logical ones.
        QRect drawn;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (pixels.pixel(x, y) != qRgb(255, 255, 255))
                    drawn |= QRect(x, y, 1, 1);
        const QRect device = QRectF(5 * ratio, 7 * ratio, 50 * ratio, 30 * ratio).toAlignedRect();
        EXPECT_TRUE(device.contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
        EXPECT_GE(drawn.width(), device.width() - 2);
    }
}
