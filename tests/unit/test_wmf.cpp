/*
 * Tests metafile loading and playback, and the picture type that chooses a reader by file
 * extension. Hand-made inputs are chained together in a small byte builder, parsed from memory and
 * played through a QPainter onto a white image, and the tests then sample single pixels whose
 * colours follow from the coordinates. Other inputs come from the test data folder or are written
 * to a temporary folder. Object slots are numbered by creation order, so the order of pen, brush
 * and font records in a chain decides what a later select means. The tests of damaged input
 * compare error texts or check that drawing goes on after a bad record.
 */
#include "platform/base/errors.h"
#include "platform/pictures/wmf/metafile.h"
#include "platform/pictures/picture.h"
#include "tests/support/testutil.h"
#include "tests/support/wmffixture.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// A metafile made by hand, record by record.
// ---------------------------------------------------------------------------------------------

void put16(std::string& out, int v)
{
    // Low byte first. The masks keep just the low 16 bits, so negative values come out in two's
    // complement: -1 becomes FF FF and -32768 becomes 00 80.
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Low word first, which together with put16 gives a little-endian 32-bit value: 0x9AC6CDD7 is
// stored as D7 CD C6 9A.
void put32(std::string& out, std::uint32_t v)
{
    put16(out, static_cast<int>(v & 0xFFFF));
    put16(out, static_cast<int>(v >> 16));
}

// Builds a run of 16-bit parameters, two bytes for each value, so the result has an even length
// and needs no padding in rec().
std::string words(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        put16(out, v);
    return out;
}

// Collects records in m_records and keeps the optional placeable header apart in m_prefix, because
// the sizes in the standard header leave that prefix out. The record methods return the object
// itself so that calls can be chained; bytes() puts the whole file together at the end.
class Wmf {
public:
    // A placeable metafile whose box is (0, 0, w, h) at 'inch' units per inch.
    static Wmf placeable(int w, int h, int inch = 96)
    {
        // The prefix comes to 22 bytes: 4 of key, 2 of handle, 10 of box and units, 4 reserved and
        // 2 of checksum. Tests that cut or patch a placeable file count on this length.
        Wmf m;
        put32(m.m_prefix, 0x9AC6CDD7);
        put16(m.m_prefix, 0);
        m.m_prefix += words({0, 0, w, h, inch});
        put32(m.m_prefix, 0);
        // The checksum stays 0, so these files load only as long as the loader doesn't insist on
        // it. For a 100 by 100 box at 96 per inch, the XOR of the ten words before it would be
        // 0x5771.
        put16(m.m_prefix, 0);
        return m;
    }
    // Has no prefix, so the file starts with the standard header and its first record stands at
    // byte 18 instead of byte 40.
    static Wmf plain() { return Wmf(); }

    // One record: its function and its parameters as they stand in the file.
    Wmf& rec(int function, const std::string& params)
    {
        // A record's size counts 16-bit words and includes its own 3-word head. Rounding up covers
        // an odd byte: a rectangle with 8 bytes of parameters gives 3 + 4 = 7 words, or 14 bytes,
        // and 9 bytes would give 8 words. The padding byte added below makes the data agree with
        // that count.
        put32(m_records, static_cast<std::uint32_t>(3 + (params.size() + 1) / 2));
        put16(m_records, function);
        m_records += params;
        if (params.size() % 2)
            m_records += '\0';
        return *this;
    }
    // The values are written in the order given, and many metafile records store their parameters
    // last to first, so callers pass y before x and bottom, right, top, left.
    Wmf& rec(int function, std::initializer_list<int> params) { return rec(function, words(params)); }
    Wmf& raw(const std::string& bytes)
    {
        m_records += bytes;
        return *this;
    }

    // Colours are stored red first, so in the number red is the lowest byte: 0x0000FF is red,
    // 0x00FF00 green and 0xFF0000 blue. Style 0 is solid, 1 draws nothing and 2 uses the hatch
    // number. The record only creates the brush; select() makes it current.
    Wmf& brush(std::uint32_t rgb, int style = 0, int hatch = 0)
    {
        std::string p = words({style});
        put32(p, rgb);
        p += words({hatch});
        return rec(0x02FC, p);
    }
    // Style 5 is the null pen, which the tests use so that no outline touches the sampled pixels.
    // The width is stored as a point, hence the extra 0 for its unused y. Like a brush, the pen
    // takes an object slot and has no effect until selected.
    Wmf& pen(std::uint32_t rgb, int style = 0, int width = 0)
    {
        std::string p = words({style, width, 0});
        put32(p, rgb);
        return rec(0x02FA, p);
    }
    // The index is the slot the object got on creation, counting pens, brushes and fonts together
    // from 0. After brush() and then pen(), the brush is 0 and the pen 1.
    Wmf& select(int index) { return rec(0x012D, {index}); }
    Wmf& rectangle(int l, int t, int r, int b) { return rec(0x041B, {b, r, t, l}); }
    // Two records, origin and then extent, each with y before x. A negative h turns the y axis
    // upward.
    Wmf& window(int x, int y, int w, int h) { return rec(0x020B, {y, x}).rec(0x020C, {h, w}); }

    // Leaves the builder unchanged. Without endOfFile the closing record is missing and the
    // header's total leaves it out too, so the file is still consistent in itself. The value of
    // 'objects' is the number of object slots the header declares.
    std::string bytes(bool endOfFile = true, int objects = 8) const
    {
        std::string out = m_prefix;
        out += words({1, 9, 0x0300});
        // The total is in 16-bit words and covers the 18-byte header, the records and the 6-byte
        // closing record, but not the placeable prefix. A single rectangle gives (18 + 14 + 6) / 2
        // = 19 words.
        const std::size_t total = (18 + m_records.size() + (endOfFile ? 6 : 0)) / 2;
        put32(out, static_cast<std::uint32_t>(total));
        out += words({objects});
        // The size of the largest record is left at 0, so the loader can't rely on this field for
        // files built here.
        put32(out, 0);
        out += words({0});
        out += m_records;
        if (endOfFile) {
            // The closing record is a bare head: size 3 words, function 0, no parameters.
            put32(out, 3);
            put16(out, 0);
        }
        return out;
    }

private:
    std::string m_prefix;
    std::string m_records;
};

// Parses the bytes and plays them over the whole image, or into 'target' when one is given. A
// default QRectF is null, which stands for "the whole image". An Error from parsing isn't caught
// here, so it fails the calling test.
QImage render(const std::string& bytes, int w, int h, QRectF target = QRectF())
{
    const Metafile m = Metafile::fromBytes(bytes, "test.wmf");
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    m.play(painter, target.isNull() ? QRectF(0, 0, w, h) : target);
    return image;
}

// Same as render() for a file in the test data folder. It loads the file anew on each call, so one
// playback can't influence the next through the Metafile object.
QImage renderFile(const std::string& name, int w, int h)
{
    const Metafile m = Metafile::load(std::filesystem::path(LUMIRAL_TESTDATA) / "wmf" / name);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    m.play(painter, QRectF(0, 0, w, h));
    return image;
}

// Returns the message of the loading error, or an empty text when the bytes load. Since the
// expected messages are not empty, an input that is wrongly accepted fails the comparison.
std::string errorOf(const std::string& bytes)
{
    try {
        Metafile::fromBytes(bytes, "/cards/broken.wmf");
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// Compares with an opaque white, which fits images of Format_RGB32: their pixels are read back
// with alpha 255.
bool allWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

constexpr QRgb kWhite = qRgb(255, 255, 255);

} // namespace

// ---------------------------------------------------------------------------------------------
// Metafiles written by other programs
// ---------------------------------------------------------------------------------------------

TEST(WmfFiles, EveryTestFileLoadsAndDraws)
{
    // Files that draw nothing visible by design: blank by name, text into a path that is never
    // filled, a pattern brush selected and never used.
    const std::vector<std::string> blank = {"wine-gdi__MF_BLANK_BITS.wmf", "wine-gdi__MF_TEXTOUT_ON_PATH_BITS.wmf",
                                            "wine-gdi__MF_PATTERN_BRUSH_BITS.wmf"};
    // Counts the files so that a folder with files missing or added is noticed at the end; adding
    // a test file means changing the expected number too.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LUMIRAL_TESTDATA) / "wmf")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++files;
        Metafile m = Metafile::load(entry.path());
        EXPECT_GE(m.size().width(), 1);
        EXPECT_GE(m.size().height(), 1);
        // Both shapes stretch the drawing differently on the two axes. The files listed as blank
        // are still loaded and played, so an exception from them fails the test as well.
        for (const QSize size : {QSize(265, 267), QSize(265, 334)}) {
            QImage image = renderFile(name, size.width(), size.height());
            if (std::find(blank.begin(), blank.end(), name) == blank.end()) {
                EXPECT_FALSE(allWhite(image)) << "nothing drawn at " << size.width() << "x" << size.height();
            }
        }
    }
    EXPECT_EQ(files, 36);
}

// 1200 units over 240 pixels is 5 units per pixel, so the rectangle covers pixels (20, 20) to
// (180, 140) and its pen is 4 pixels wide, centred on the edge. Pixel (100, 80) is unit (500,
// 400), inside; (20, 80) and (100, 20) lie on the left and top edges; (100, 160) is unit y 800,
// below the bottom edge at 700.
TEST(WmfFiles, RectangleFillsWithTheBrushAndOutlinesWithThePen)
{
    // Box 1200 × 1200 units; the rectangle (100, 100)-(900, 700) in orange with a teal pen of 20 units.
    const QImage image = renderFile("wmfjs__rect.wmf", 240, 240);
    EXPECT_EQ(image.pixel(100, 80), qRgb(0xFF, 0x98, 0x00));
    EXPECT_EQ(image.pixel(20, 80), qRgb(0x00, 0x96, 0x88));
    EXPECT_EQ(image.pixel(100, 20), qRgb(0x00, 0x96, 0x88));
    EXPECT_EQ(image.pixel(200, 200), kWhite);
    EXPECT_EQ(image.pixel(100, 160), kWhite);
    const Metafile m = Metafile::load(std::filesystem::path(LUMIRAL_TESTDATA) / "wmf" / "wmfjs__rect.wmf");
    EXPECT_EQ(m.size(), QSize(96, 96));   // 1200 units at 1200 per inch
    EXPECT_TRUE(m.placeable());
}

TEST(WmfFiles, EllipsesAreRoundNotBoxes)
{
    // Again 5 units per pixel: the box (20, 20)-(220, 400) becomes (4, 4)-(44, 80), with its
    // centre at (24, 42). The corner point (6, 6) is inside that box but outside the curve, so a
    // player that filled the box would fail there.
    const QImage image = renderFile("wmfjs__ellipse.wmf", 240, 240);
    struct Case {
        QPoint centre;
        QPoint corner;
    } cases[] = {
        {{24, 42}, {6, 6}},       // (20, 20)-(220, 400)
        {{124, 122}, {66, 8}},    // (320, 20)-(920, 1200)
        {{14, 96}, {5, 85}},      // (20, 420)-(120, 540)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(image.pixel(c.centre), qRgb(0xFF, 0x98, 0x00)) << c.centre.x() << "," << c.centre.y();
        EXPECT_EQ(image.pixel(c.corner), kWhite) << c.corner.x() << "," << c.corner.y();
    }
}

// In pixels the triangle is (120, 2), (238, 238), (2, 238). The point (120, 20) sits just under
// the apex, where the shape is about 18 pixels wide, while (20, 20) and (225, 20) are inside the
// bounding box but beyond the sloping sides.
TEST(WmfFiles, PolygonIsFilledInsideOnly)
{
    // A triangle (600, 10), (1190, 1190), (10, 1190) in dark grey.
    const QImage image = renderFile("wmfjs__polygon.wmf", 240, 240);
    EXPECT_EQ(image.pixel(120, 160), qRgb(0x37, 0x37, 0x37));
    EXPECT_EQ(image.pixel(120, 20), qRgb(0x37, 0x37, 0x37));
    EXPECT_EQ(image.pixel(20, 20), kWhite);
    EXPECT_EQ(image.pixel(225, 20), kWhite);
}

// ---------------------------------------------------------------------------------------------
// Drawing records made by hand
// ---------------------------------------------------------------------------------------------

TEST(WmfDrawing, MappingScalesEachAxisIntoTheTarget)
{
    // Box 100 × 50; a blue rectangle over the right half.
    const std::string file = Wmf::placeable(100, 50).window(0, 0, 100, 50).brush(0xFF0000).select(0)
                                 .pen(0, 5).select(1).rectangle(50, 0, 100, 50).bytes();
    // The axes scale apart from each other: x by 200 / 100 = 2 and y by 300 / 50 = 6. The
    // rectangle's left edge at 50 lands on pixel 100, which the samples at 97 and 102 enclose.
    const QImage image = render(file, 200, 300);
    EXPECT_EQ(image.pixel(150, 150), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(102, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(97, 150), kWhite);
    EXPECT_EQ(image.pixel(50, 290), kWhite);
    // Into a rectangle away from the origin: nothing outside it.
    const QImage offset = render(file, 200, 300, QRectF(20, 30, 100, 100));
    // With this target x keeps its scale and y doubles, so the blue half covers x 70 to 120 and y
    // 30 to 130. The white samples lie just past its right and bottom sides.
    EXPECT_EQ(offset.pixel(100, 80), qRgb(0, 0, 255));
    EXPECT_EQ(offset.pixel(150, 80), kWhite);
    EXPECT_EQ(offset.pixel(100, 140), kWhite);
}

TEST(WmfDrawing, WindowAndViewportRecordsMoveTheDrawing)
{
    // The Wmf is held by value, so a case keeps its records after the temporary chain that built
    // it is gone.
    struct Case {
        const char* what;
        Wmf file;
        QPoint inside;
        QPoint outside;
    };
    // Every case draws a red square of logical (10, 10)-(20, 20) into a 100 × 100 image.
    const auto square = [](Wmf m) { return m.brush(0x0000FF).select(0).pen(0, 5).select(1).rectangle(10, 10, 20, 20); };
    // The expected points follow from (logical - origin) × 100 / extent. Extent 50 puts the square
    // at 20 to 40. With origin y 100 and extent -100, y 10 maps to 90 and y 20 to 80. Origin -20
    // puts it at 30 to 40. If the restore did nothing, origin 50 would move the square off the
    // image to -40. With no window at all, the square itself fills the image.
    const Case cases[] = {
        {"plain file, window 0..100", square(Wmf::plain().window(0, 0, 100, 100)), {15, 15}, {25, 25}},
        {"plain file, window 0..50: twice as large", square(Wmf::plain().window(0, 0, 50, 50)), {35, 35}, {15, 15}},
        {"window origin moved to (10, 10)", square(Wmf::plain().window(10, 10, 100, 100)), {5, 5}, {15, 15}},
        {"y axis upward: window extent negative", square(Wmf::plain().window(0, 100, 100, -100)), {15, 85}, {15, 15}},
        {"placeable, offset window origin",
         square(Wmf::placeable(100, 100).rec(0x020F, {-20, -20})), {35, 35}, {15, 15}},
        {"save, move, restore", square(Wmf::placeable(100, 100).rec(0x001E, {}).rec(0x020B, {50, 50}).rec(0x0127, {-1})),
         {15, 15}, {65, 65}},
        {"viewport extent halves the drawing",
         square(Wmf::plain().window(0, 0, 100, 100).rec(0x020E, {50, 50})), {7, 7}, {15, 15}},
        {"plain file without a window: the extent of the drawing", square(Wmf::plain()), {50, 50}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = render(c.file.bytes(), 100, 100);
        EXPECT_EQ(image.pixel(c.inside), qRgb(255, 0, 0));
        // A negative x marks a case with no outside point: there the square covers the whole
        // image, so no pixel is left to stay white.
        if (c.outside.x() >= 0) {
            EXPECT_EQ(image.pixel(c.outside), kWhite);
        }
    }
}

// The null pen, red and green brushes fill the three slots the header declares. Deleting slot 1
// frees it, and the blue brush must take that lowest free slot, or the later select(1) would not
// find it. The scale is 10, so the three rectangles are each 100 pixels wide and their middles are
// sampled.
TEST(WmfDrawing, ObjectsAreSelectedByIndexAndBadIndexesIgnored)
{
    // Slot 0 red brush, slot 1 green brush; slot 0 deleted and then reused by a blue brush.
    const std::string file = Wmf::placeable(30, 10)
                                 .window(0, 0, 30, 10)
                                 .pen(0, 5)                // slot 0: null pen
                                 .select(0)
                                 .brush(0x0000FF)          // slot 1: red
                                 .brush(0x00FF00)          // slot 2: green
                                 .select(1)
                                 .select(200)              // no such slot: red stays
                                 .select(7)                // an empty slot: red stays
                                 .rectangle(0, 0, 10, 10)
                                 .rec(0x01F0, {1})         // delete red
                                 .brush(0xFF0000)          // blue, into slot 1
                                 .select(2)
                                 .rectangle(10, 0, 20, 10)
                                 .select(1)
                                 .rec(0x01F0, {999})       // deleting nothing
                                 .rectangle(20, 0, 30, 10)
                                 .bytes(true, 3);
    const QImage image = render(file, 300, 100);
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(150, 50), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(250, 50), qRgb(0, 0, 255));
}

TEST(WmfDrawing, ShapesCoverTheirArea)
{
    struct Case {
        const char* what;
        int function;
        std::string params;
        QPoint inside;
        QPoint outside;
    };
    // Parameters are in file order. Boxes run bottom, right, top, left; the round rectangle has
    // its corner ellipse before them; polygons give counts first and then x, y pairs. Pie and
    // chord put the end point, then the start point, y first, ahead of the box. The arc runs
    // counterclockwise: the pie goes from (50, 90) at the bottom to (50, 10) at the top, hence
    // through the right side.
    const Case cases[] = {
        {"ellipse", 0x0418, words({90, 90, 10, 10}), {50, 50}, {14, 14}},
        {"round rectangle", 0x061C, words({40, 40, 90, 90, 10, 10}), {50, 50}, {11, 11}},
        {"polygon", 0x0324, words({3, 10, 10, 90, 10, 10, 90}), {30, 30}, {80, 80}},
        {"pie: the right half", 0x081A, words({10, 50, 90, 50, 90, 90, 10, 10}), {70, 50}, {30, 50}},
        {"chord: the top half", 0x0830, words({50, 10, 50, 90, 90, 90, 10, 10}), {50, 30}, {50, 70}},
        {"two polygons", 0x0538, words({2, 3, 3, 10, 10, 40, 10, 10, 40, 60, 60, 90, 60, 60, 90}), {70, 70}, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The null pen keeps an outline from reaching the outside points, so only the fill decides
        // the result. The pen is created first here and so takes slot 0, the brush slot 1.
        const std::string file = Wmf::placeable(100, 100).window(0, 0, 100, 100).pen(0, 5).select(0)
                                     .brush(0x00FF00).select(1).rec(c.function, c.params).bytes();
        const QImage image = render(file, 100, 100);
        EXPECT_EQ(image.pixel(c.inside), qRgb(0, 255, 0));
        EXPECT_EQ(image.pixel(c.outside), kWhite);
    }
}

TEST(WmfDrawing, LinesPixelsAndClipping)
{
    // Order matters: the lines and the pixel are drawn before the clip is set, so they must
    // survive it, while the rectangle over the whole box comes after and may appear only inside
    // the clip. Without clipping the green would cover the lines as well.
    const std::string file = Wmf::placeable(100, 100)
                                 .window(0, 0, 100, 100)
                                 .pen(0x0000FF, 0, 0)
                                 .select(0)
                                 .rec(0x0214, {20, 10})          // move to (10, 20)
                                 .rec(0x0213, {20, 90})          // line to (90, 20)
                                 .rec(0x0325, words({3, 10, 40, 50, 40, 50, 80}))
                                 .rec(0x041F, [] { std::string p; put32(p, 0xFF0000); return p + words({5, 5}); }())
                                 .rec(0x0416, {100, 100, 60, 60})   // clip to (60, 60)-(100, 100)
                                 .brush(0x00FF00)
                                 .select(1)
                                 .rectangle(0, 0, 100, 100)
                                 .bytes();
    const QImage image = render(file, 100, 100);
    EXPECT_EQ(image.pixel(50, 20), qRgb(255, 0, 0));
    // A pen of width 0 is one pixel wide whatever the scale, so the row just below the line stays
    // white.
    EXPECT_EQ(image.pixel(50, 21), kWhite);
    EXPECT_EQ(image.pixel(30, 40), qRgb(255, 0, 0));
    // On the second leg of the open polyline, from (50, 40) to (50, 80). It lies left of the
    // clip's edge at 60, so the green rectangle doesn't reach it.
    EXPECT_EQ(image.pixel(50, 60), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(80, 80), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(40, 80), kWhite);   // clipped away
}

TEST(WmfDrawing, HatchedAndNullBrushes)
{
    // The hatch lines take the brush's colour and the gaps take the background colour, which is
    // set after the brush is selected and must still apply when the rectangle is drawn. The slots
    // are pen 0, hatched brush 1 and null brush 2.
    const std::string file = Wmf::placeable(100, 100)
                                 .window(0, 0, 100, 100)
                                 .pen(0, 5)
                                 .select(0)
                                 .brush(0x000000, 2, 4)    // black cross hatch on an opaque background
                                 .select(1)
                                 .rec(0x0201, [] { std::string p; put32(p, 0x00FFFF); return p; }())   // yellow
                                 .rectangle(0, 0, 50, 100)
                                 .brush(0x0000FF, 1)         // null brush: nothing
                                 .select(2)
                                 .rectangle(50, 0, 100, 100)
                                 .bytes();
    const QImage image = render(file, 100, 100);
    int black = 0;
    int yellow = 0;
    // The sampled square has 30 × 30 = 900 pixels, and a pixel that isn't yellow is counted as
    // black. The two limits below therefore ask for between 51 and 399 such pixels, which allows
    // for different line spacing but not for a solid fill.
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 40; ++x)
            (image.pixel(x, y) == qRgb(0, 0, 0) ? black : image.pixel(x, y) == qRgb(255, 255, 0) ? yellow : black) += 1;
    EXPECT_GT(black, 50);
    EXPECT_GT(yellow, 500);
    // The null brush with the null pen must leave the right half as it was, so samples every 5
    // pixels along the middle row stay white.
    for (int x = 55; x < 95; x += 5)
        EXPECT_EQ(image.pixel(x, 50), kWhite);
}

// ---------------------------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------------------------

namespace {

// A device-independent bitmap of 2 × 2 pixels: top-left red, top-right green, bottom-left blue,
// bottom-right white, in one of the layouts the player reads.
std::string dib2x2(int bits, bool topDown, int compression = 0)
{
    std::string out;
    put32(out, 40);
    put32(out, 2);
    // A negative height marks rows stored from the top down; a positive one means that the bottom
    // row comes first.
    put32(out, static_cast<std::uint32_t>(topDown ? -2 : 2));
    out += words({1, bits});
    put32(out, static_cast<std::uint32_t>(compression));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    const QRgb colors[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 255)}};
    // The header's count of used colours is 0, which means a full table: 2 entries for 1 bit, 16
    // for 4 and 256 for 8. Entries are stored blue, green, red and a zero byte.
    const int tableSize = bits <= 8 ? (1 << bits) : 0;
    // Colour table: the four colours first.
    for (int i = 0; i < tableSize; ++i) {
        const QRgb c = i < 4 ? colors[i / 2][i % 2] : qRgb(0, 0, 0);
        out += static_cast<char>(qBlue(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qRed(c));
        out += '\0';
    }
    if (compression == 3) {
        put32(out, 0xF800);   // 5-6-5
        put32(out, 0x07E0);
        put32(out, 0x001F);
    }
    for (int stored = 0; stored < 2; ++stored) {
        // Maps storage order to picture order: bottom-up data writes row 1 first and row 0 second.
        const int row = topDown ? stored : 1 - stored;
        std::string line;
        if (bits == 1) {
            // Only two colours in a one-bit table: red (0) and green (1); the row reads 0 1 / 1 0.
            line += static_cast<char>(row == 0 ? 0x40 : 0x80);
        } else if (bits == 4) {
            // Both pixels share one byte, the left one in the high half. Row 1 uses indexes 2 and
            // 3, so its byte is 0x23.
            line += static_cast<char>(((row * 2) << 4) | (row * 2 + 1));
        } else if (bits == 8) {
            line += static_cast<char>(row * 2);
            line += static_cast<char>(row * 2 + 1);
        } else {
            for (int x = 0; x < 2; ++x) {
                const QRgb c = colors[row][x];
                // Each channel keeps its top bits: red is 0xF800 in 5-6-5 and 0x7C00 in 5-5-5.
                // Green has 6 bits in the first layout, so it loses 2 bits instead of 3 and red
                // moves up one place.
                if (bits == 16 && compression == 3) {
                    put16(line, ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3));
                } else if (bits == 16) {
                    put16(line, ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                } else {
                    line += static_cast<char>(qBlue(c));
                    line += static_cast<char>(qGreen(c));
                    line += static_cast<char>(qRed(c));
                    if (bits == 32)
                        line += '\0';
                }
            }
        }
        // Rows are padded to a multiple of 4 bytes. A 24-bit row of two pixels has 6 bytes and
        // gets 2 more; without them the second row would be read from the wrong place.
        while (line.size() % 4)
            line += '\0';
        out += line;
    }
    return out;
}

// A stretched bitmap of the whole 2 × 2 picture over a 100 × 100 box.
std::string stretchDib(const std::string& dib, std::uint32_t rop = 0x00CC0020)
{
    std::string p;
    put32(p, rop);
    p += words({0, 2, 2, 0, 0, 100, 100, 0, 0});
    return Wmf::placeable(100, 100).window(0, 0, 100, 100).rec(0x0F43, p + dib).bytes();
}

} // namespace

TEST(WmfBitmaps, EveryLayoutDrawsTheSamePicture)
{
    struct Case {
        const char* what;
        int bits;
        bool topDown;
        int compression;
    };
    const Case cases[] = {
        {"24 bits bottom-up", 24, false, 0}, {"24 bits top-down", 24, true, 0}, {"32 bits", 32, false, 0},
        {"16 bits 5-5-5", 16, false, 0},     {"16 bits 5-6-5 bit fields", 16, false, 3},
        {"8 bits", 8, false, 0},             {"4 bits", 4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = render(stretchDib(dib2x2(c.bits, c.topDown, c.compression)), 100, 100);
        // Allows for channels reduced to 5 or 6 bits. A full 5-bit channel widened by a plain
        // shift is 31 × 8 = 248, only 7 away from 255, and still passes; a swapped channel does
        // not.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) < 9 && std::abs(qGreen(a) - qGreen(b)) < 9 && std::abs(qBlue(a) - qBlue(b)) < 9;
        };
        EXPECT_TRUE(near(image.pixel(25, 25), qRgb(255, 0, 0))) << std::hex << image.pixel(25, 25);
        EXPECT_TRUE(near(image.pixel(75, 25), qRgb(0, 255, 0))) << std::hex << image.pixel(75, 25);
        EXPECT_TRUE(near(image.pixel(25, 75), qRgb(0, 0, 255))) << std::hex << image.pixel(25, 75);
        EXPECT_TRUE(near(image.pixel(75, 75), qRgb(255, 255, 255))) << std::hex << image.pixel(75, 75);
    }
    // One bit: the two-colour table (red, green) in a checker.
    const QImage mono = render(stretchDib(dib2x2(1, false)), 100, 100);
    // The top row's bits read 0 1 and the bottom row's 1 0, so equal colours lie on the diagonals.
    // A player that swapped the rows or read the bits from the low end would swap red and green.
    EXPECT_EQ(mono.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(mono.pixel(75, 25), qRgb(0, 255, 0));
    EXPECT_EQ(mono.pixel(25, 75), qRgb(0, 255, 0));
    EXPECT_EQ(mono.pixel(75, 75), qRgb(255, 0, 0));
}

TEST(WmfBitmaps, RasterOperationsCombineWithWhatIsThere)
{
    // Onto white: copy shows the bitmap, AND shows it too, OR leaves white, inverted copy inverts,
    // blackness ignores it.
    struct Case {
        const char* what;
        std::uint32_t rop;
        QRgb topLeft;
    };
    // Only the top-left quarter is sampled, where red meets the white background: red AND white is
    // red, red OR white is white, and inverted red is cyan. Destination invert turns white into
    // black without using the bitmap.
    const Case cases[] = {
        {"source copy", 0x00CC0020, qRgb(255, 0, 0)},   {"source and", 0x008800C6, qRgb(255, 0, 0)},
        {"source paint", 0x00EE0086, kWhite},           {"not source copy", 0x00330008, qRgb(0, 255, 255)},
        {"blackness", 0x00000042, qRgb(0, 0, 0)},       {"destination invert", 0x00550009, qRgb(0, 0, 0)},
        {"whiteness", 0x00FF0062, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = render(stretchDib(dib2x2(24, false), c.rop), 100, 100);
        EXPECT_EQ(image.pixel(25, 25), c.topLeft);
    }
}

TEST(WmfBitmaps, MirroredCopiesLandTheRightWayRound)
{
    // The 2 × 2 picture (red, green / blue, white) over a 100 × 100 box, running backwards along
    // the destination, along the source, or drawn by a painter that itself mirrors; the top-left
    // and bottom-right quarters tell which way it landed.
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    struct Case {
        const char* what;
        int xSrc, ySrc, srcWidth, srcHeight;
        int xDest, yDest, width, height;
        int painterX, painterY;   // -1: the caller's painter mirrors that axis
        QRgb topLeft, bottomRight;
    };
    // A negative size starts at the far edge and runs back, so xDest 100 with width -100 covers
    // the same box mirrored: the top-left quarter then shows the source's top-right green. Two
    // flips of the same axis cancel out, as in the case where painter and destination are both
    // upside down. The last case takes only the right column, green over white, so its horizontal
    // flip can't be seen.
    const Case cases[] = {
        {"forwards", 0, 0, 2, 2, 0, 0, 100, 100, 1, 1, red, kWhite},
        {"destination right to left", 0, 0, 2, 2, 100, 0, -100, 100, 1, 1, green, blue},
        {"destination bottom to top", 0, 0, 2, 2, 0, 100, 100, -100, 1, 1, blue, green},
        {"destination both ways", 0, 0, 2, 2, 100, 100, -100, -100, 1, 1, kWhite, red},
        {"source right to left", 2, 0, -2, 2, 0, 0, 100, 100, 1, 1, green, blue},
        {"painter upside down", 0, 0, 2, 2, 0, 0, 100, 100, 1, -1, blue, green},
        {"painter and destination upside down", 0, 0, 2, 2, 0, 100, 100, -100, 1, -1, red, kWhite},
        {"painter mirrored, half of the source", 1, 0, 1, 2, 0, 0, 100, 100, -1, 1, green, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string p;
        put32(p, 0x00CC0020);
        p += words({0, c.srcHeight, c.srcWidth, c.ySrc, c.xSrc, c.height, c.width, c.yDest, c.xDest});
        const Metafile m = Metafile::fromBytes(
            Wmf::placeable(100, 100).window(0, 0, 100, 100).rec(0x0F43, p + dib2x2(24, false)).bytes(), "test.wmf");
        QImage image(100, 100, QImage::Format_RGB32);
        // Black rather than white, because white is one of the expected colours: a quarter that
        // was never painted must not pass for the bitmap's white one.
        image.fill(Qt::black);
        QPainter painter(&image);
        // Moving by the full size before scaling by -1 sends y to 100 - y, so a mirrored drawing
        // stays on the image instead of landing at negative coordinates.
        painter.translate(c.painterX < 0 ? 100 : 0, c.painterY < 0 ? 100 : 0);
        painter.scale(c.painterX, c.painterY);
        m.play(painter, QRectF(0, 0, 100, 100));
        painter.end();
        EXPECT_EQ(image.pixel(20, 20), c.topLeft) << std::hex << image.pixel(20, 20);
        EXPECT_EQ(image.pixel(80, 80), c.bottomRight) << std::hex << image.pixel(80, 80);
    }
}

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

TEST(WmfText, TextIsDrawnInTheTextColourWithItsAlignment)
{
    // The font record is nine words, with the height first and the weight fifth, followed by a
    // 32-byte face name filled up with zeros. The name has 15 characters, hence 32 - 15. A
    // negative height asks for the size of the characters themselves rather than of the line.
    std::string font = words({-40, 0, 0, 0, 700, 0, 0, 0, 0});
    font += std::string("Liberation Sans").append(32 - 15, '\0');
    // Builds the same text with a given alignment. Background mode 1 is transparent, so only the
    // glyphs leave ink. The text record holds its length, the characters and then y before x, so
    // {50, 100} is the point (100, 50).
    const auto file = [&](int align) {
        std::string color;
        put32(color, 0x0000FF);
        return Wmf::placeable(200, 100)
            .window(0, 0, 200, 100)
            .rec(0x02FB, font)
            .select(0)
            .rec(0x0209, color)
            .rec(0x0102, {1})
            .rec(0x012E, {align})
            .rec(0x0521, words({4}) + "HHHH" + words({50, 100}))
            .bytes();
    };
    // "HHHH" in bold at 40 pixels is about 115 pixels wide and 29 high; the reference point is (100, 50).
    struct Case {
        const char* what;
        int align;
        QRect ink;   // where the ink's bounding box must lie
    };
    // Alignment 0 hangs the text to the right of and below the point, 2 ends it there, and 6 | 24
    // centres it with its baseline on y = 50. The letter H has nothing below the baseline, so in
    // the last case the ink must end at row 49.
    const Case cases[] = {
        {"left, top", 0, QRect(QPoint(100, 50), QPoint(199, 99))},
        {"right, top", 2, QRect(QPoint(0, 50), QPoint(99, 99))},
        {"centre, baseline", 6 | 24, QRect(QPoint(30, 10), QPoint(170, 49))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = render(file(c.align), 200, 100);
        // Starts as a null rectangle and grows by union with each pixel that isn't white. With no
        // ink at all it stays null, which contains() refuses, so missing text can't pass.
        QRect ink;
        int red = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                const QRgb p = image.pixel(x, y);
                if (p != kWhite)
                    ink |= QRect(x, y, 1, 1);
                // Counts only pure red. Smoothed edge pixels are blends; they widen the ink box
                // but don't count here.
                red += p == qRgb(255, 0, 0);
            }
        }
        EXPECT_TRUE(c.ink.contains(ink)) << ink.left() << "," << ink.top() << " " << ink.right() << "," << ink.bottom();
        EXPECT_GT(ink.width(), 80);
        EXPECT_GT(ink.height(), 20);
        EXPECT_GT(red, 300);
    }
}

// ---------------------------------------------------------------------------------------------
// Files from outside are hostile
// ---------------------------------------------------------------------------------------------

TEST(WmfHostile, BrokenStructureGivesAnErrorNamingTheFile)
{
    // The file is 22 + 18 + 14 + 6 = 60 bytes long, with its rectangle record from byte 40 to 54.
    // The plain one has 38 bytes and its record runs from 18 to 32. The cuts and the byte numbers
    // in the expected messages follow from these figures.
    const std::string good = Wmf::placeable(10, 10).rectangle(0, 0, 5, 5).bytes();
    const std::string goodPlain = Wmf::plain().rectangle(0, 0, 5, 5).bytes();
    // The explicit length 6 is needed because the literal holds zero bytes and would otherwise end
    // at once. It is a record head with size 0 and the rectangle's function; a reader that stepped
    // forward by that size would never move on.
    std::string zeroSize = Wmf::plain().bytes(false) + std::string("\0\0\0\0\x1b\x04", 6) + words({0, 0, 0, 0});
    std::string shortSize = Wmf::plain().bytes(false);
    // A size of 2 words is less than the record's own 3-word head, so no valid record can have it.
    put32(shortSize, 2);
    put16(shortSize, 0x041B);
    std::string pastEnd = Wmf::plain().bytes(false);
    // Claims 100 words, or 200 bytes, while only 14 bytes are there.
    put32(pastEnd, 100);
    put16(pastEnd, 0x041B);
    pastEnd += words({1, 2, 3, 4});
    std::string badType = goodPlain;
    // The low byte of the header's first word, which is the type; the builder writes 1 there.
    badType[0] = 7;
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "o arquivo é curto demais para o cabeçalho de um metarquivo"},
        {"half a header", goodPlain.substr(0, 10), "o arquivo é curto demais para o cabeçalho de um metarquivo"},
        {"placeable header cut short", good.substr(0, 15), "o cabeçalho posicionável está cortado"},
        {"placeable header and nothing else", good.substr(0, 22), "o arquivo é curto demais para o cabeçalho de um metarquivo"},
        {"not a metafile", "GIF89a and some more bytes to fill", "não é um metarquivo do Windows"},
        {"wrong header type", badType, "não é um metarquivo do Windows"},
        {"record of size 0", zeroSize, "o registro no byte 18 tem um tamanho inválido (0)"},
        {"record of size 2", shortSize, "o registro no byte 18 tem um tamanho inválido (2)"},
        {"record running past the end", pastEnd, "o registro no byte 18 passa do fim do arquivo"},
        {"truncated in a record", good.substr(0, good.size() - 9), "o registro no byte 40 passa do fim do arquivo"},
        {"truncated in a record header", goodPlain.substr(0, 18 + 3), "o registro no byte 18 passa do fim do arquivo"},
        // Cut where a record ends: every record whole, but fewer than the header's size counts.
        {"cut before the end-of-file record", good.substr(0, good.size() - 6),
         "o arquivo está cortado: seus registros terminam no byte 54, e o cabeçalho indica 60 bytes"},
        {"cut before its last drawing", good.substr(0, good.size() - 6 - 14),
         "o arquivo está cortado: seus registros terminam no byte 40, e o cabeçalho indica 60 bytes"},
        {"plain, cut before the end-of-file record", goodPlain.substr(0, goodPlain.size() - 6),
         "o arquivo está cortado: seus registros terminam no byte 32, e o cabeçalho indica 38 bytes"},
        {"plain, the header alone", goodPlain.substr(0, 18),
         "o arquivo está cortado: seus registros terminam no byte 18, e o cabeçalho indica 38 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the whole message, including the path handed to fromBytes. Offsets count from
        // the start of the file with the placeable prefix included, so a change in wording or in
        // counting shows up here.
        EXPECT_EQ(errorOf(c.bytes), std::string("Metarquivo inválido /cards/broken.wmf: ") + c.error);
    }
}

TEST(WmfHostile, TolerableIrregularitiesLoad)
{
    const std::string good = Wmf::placeable(10, 10).window(0, 0, 10, 10).brush(0xFF).select(0).rectangle(0, 0, 10, 10).bytes();
    std::string sizeWithPlaceable = good;   // the header's total counts the placeable header too
    // Byte 22 + 6 is the low byte of the total, after the prefix and three header words. The
    // prefix's 22 bytes are 11 words, so the total goes from 40 to 51, with no carry into the next
    // byte.
    sizeWithPlaceable[22 + 6] = static_cast<char>(sizeWithPlaceable[22 + 6] + 11);
    std::string noEndSizeWithPlaceable =
        Wmf::placeable(10, 10).window(0, 0, 10, 10).brush(0xFF).select(0).rectangle(0, 0, 10, 10).bytes(false);
    // Here the total grows from 37 to 48 words, or 96 bytes, which is the length of the whole
    // file: 22 + 74. Taken as a count from the standard header it would point past the end, yet
    // nothing is missing, so this must not be treated as a cut file.
    noEndSizeWithPlaceable[22 + 6] = static_cast<char>(noEndSizeWithPlaceable[22 + 6] + 11);
    std::string noEndSizeTooSmall =
        Wmf::placeable(10, 10).window(0, 0, 10, 10).brush(0xFF).select(0).rectangle(0, 0, 10, 10).bytes(false);
    // Takes away 7 words, the size of the last rectangle record. The records then run beyond the
    // declared total, and the rectangle must be drawn all the same.
    noEndSizeTooSmall[22 + 6] = static_cast<char>(noEndSizeTooSmall[22 + 6] - 7);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // In the case of records that are too short, the counts claim far more points or characters
    // than the record holds, and those records must not stop the playback. The short brush record
    // still takes slot 0, which is why the good brush is selected as 1. Restores with no saved
    // state must leave the mapping as it was.
    const Case cases[] = {
        {"no end-of-file record", Wmf::placeable(10, 10).window(0, 0, 10, 10).brush(0xFF).select(0).rectangle(0, 0, 10, 10).bytes(false)},
        {"bytes after the end-of-file record", good + "trailing garbage"},
        {"total size counting the placeable header", sizeWithPlaceable},
        {"no end-of-file record, total size counting the placeable header", noEndSizeWithPlaceable},
        {"no end-of-file record, total size smaller than the records", noEndSizeTooSmall},
        {"unknown records and an escape", Wmf::placeable(10, 10).window(0, 0, 10, 10).rec(0x0777, {1, 2, 3}).rec(0x0626, {15, 4, 1, 2})
                                            .brush(0xFF).select(0).rectangle(0, 0, 10, 10).bytes()},
        {"records too short for their parameters", Wmf::placeable(10, 10).window(0, 0, 10, 10).rec(0x041B, {1}).rec(0x02FC, {0})
                                                     .rec(0x0324, {9000, 1, 1}).rec(0x0538, {400, 5, 5}).rec(0x0521, {300, 65})
                                                     .rec(0x0A32, {1, 1, 2000, 6}).rec(0x0127, {}).brush(0xFF).select(1)
                                                     .rectangle(0, 0, 10, 10).bytes()},
        {"restore without a save", Wmf::placeable(10, 10).window(0, 0, 10, 10).rec(0x0127, {-5}).rec(0x0127, {3})
                                     .brush(0xFF).select(0).rectangle(0, 0, 10, 10).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 10 by 10 box doubles to 20 by 20, and the red rectangle that ends each case fills
        // it, so a red centre proves that playback got past the odd part.
        const QImage image = render(c.bytes, 20, 20);
        EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    }
}

TEST(WmfHostile, HugeOrShortBitmapsAreLeftOut)
{
    // Each declares a bitmap it cannot have; the rectangle drawn after it must still appear, and
    // the bitmap's area stays white.
    const auto header = [](std::int32_t w, std::int32_t h, int bits, std::uint32_t colorsUsed = 0) {
        std::string out;
        put32(out, 40);
        put32(out, static_cast<std::uint32_t>(w));
        put32(out, static_cast<std::uint32_t>(h));
        out += words({1, bits});
        for (int i = 0; i < 5; ++i)
            put32(out, 0);
        put32(out, colorsUsed);
        put32(out, 0);
        return out;
    };
    struct Case {
        const char* what;
        std::string dib;
    };
    // The claimed sizes would overflow 32-bit arithmetic or need far more data than follows: 300 ×
    // 300 pixels at 3 bytes are 270000 bytes against about 1000, and 100000 × 100000 are some 30
    // GB. The height 0x80000000 is the lowest 32-bit value, whose sign can't be flipped in 32
    // bits. In the run-length case, byte 16 is the header's compression field, where 1 means 8-bit
    // run-length data.
    const Case cases[] = {
        {"100000 × 100000 pixels", header(100000, 100000, 24) + std::string(64, '\x7f')},
        {"2 billion × -2 billion", header(0x7FFFFFFF, static_cast<std::int32_t>(0x80000000u), 32) + std::string(64, '\x7f')},
        {"more pixels than bytes", header(300, 300, 24) + std::string(1000, '\x7f')},
        {"a colour table past the end", header(2, 2, 8, 0x40000000) + std::string(40, '\x7f')},
        {"a header larger than the record", [] { std::string d; put32(d, 4000); return d + std::string(60, '\0'); }()},
        {"12 bits per pixel", header(2, 2, 12) + std::string(64, '\x7f')},
        {"run-length data claiming 60000 × 60000", [&] { std::string d = header(60000, 60000, 8); d[16] = 1; return d + std::string(1024 + 64, '\0'); }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string p;
        put32(p, 0x00CC0020);
        p += words({0, 2, 2, 0, 0, 50, 100, 0, 0});
        const std::string file = Wmf::placeable(100, 100).window(0, 0, 100, 100).rec(0x0F43, p + c.dib)
                                     .brush(0xFF).select(0).rectangle(50, 0, 100, 100).bytes();
        const QImage image = render(file, 100, 100);
        // The rectangle comes after the bitmap record in the file, so red here shows that leaving
        // out the bitmap didn't end the playback.
        EXPECT_EQ(image.pixel(75, 50), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(25, 50), kWhite);
    }
}

// One logical unit is 50 pixels, so a pen of 32767 units is about 1.6 million pixels wide and the
// far coordinates lie as far away. The only check is on the image's size: the test passes when
// playback returns without crashing, hanging or throwing.
TEST(WmfHostile, ExtremeCoordinatesAndCountsStayBounded)
{
    // Coordinates at the ends of the 16-bit range under a tiny window, a pen a million pixels
    // wide, a dashed line across it, text of a huge size: drawn (or not) without trouble.
    std::string font = words({-32768, 0, 900, 0, 400, 0, 0, 0, 0});
    font += std::string("Arial").append(32 - 5, '\0');
    const std::string file = Wmf::plain()
                                 .window(0, 0, 1, 1)
                                 .pen(0xFF, 0, 32767)
                                 .select(0)
                                 .rec(0x0214, {-32768, -32768})
                                 .rec(0x0213, {32767, 32767})
                                 .pen(0xFF, 1, 0)
                                 .select(1)
                                 .rec(0x0213, {-32768, 32767})
                                 .rec(0x0418, {32767, 32767, -32768, -32768})
                                 .rec(0x0817, {0, 1, 0, -1, 32767, 32767, -32768, -32768})
                                 .rec(0x02FB, font)
                                 .select(2)
                                 .rec(0x0521, words({4}) + "Feli" + words({0, 0}))
                                 .bytes();
    const QImage image = render(file, 50, 50);
    EXPECT_EQ(image.size(), QSize(50, 50));
}

TEST(WmfHostile, InputsThatOnceCrashedDraw)
{
    // Metafiles that fuzzing found to crash the player, each drawn at sizes around the one that
    // crashed and by a painter that mirrors; each must draw something and leave the image whole.
    const std::filesystem::path folder = std::filesystem::path(LUMIRAL_TESTDATA) / "wmf-crashes";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        const Metafile m = Metafile::load(entry.path());
        for (const QSize size : {QSize(20, 30), QSize(19, 31), QSize(48, 40), QSize(265, 375)}) {
            for (const int mirror : {1, -1}) {
                QImage image(size, QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter painter(&image);
                // For the mirrored run y becomes height - y, so the drawing covers the same image
                // upside down.
                painter.translate(0, mirror < 0 ? size.height() : 0);
                painter.scale(1, mirror);
                m.play(painter, QRectF(QPointF(0, 0), size));
                painter.end();
                bool drawn = false;
                // Both loops stop at the first pixel that isn't white, as one is enough to show
                // that something was drawn.
                for (int y = 0; y < image.height() && !drawn; ++y)
                    for (int x = 0; x < image.width() && !drawn; ++x)
                        drawn = image.pixel(x, y) != kWhite;
                EXPECT_TRUE(drawn) << size.width() << "x" << size.height() << " mirror " << mirror;
            }
        }
        ++files;
    }
    // Keeps the test from passing on an empty folder, where the loop above would check nothing.
    EXPECT_GE(files, 1);
}

// ---------------------------------------------------------------------------------------------
// Pictures: files chosen by extension
// ---------------------------------------------------------------------------------------------

TEST(Pictures, LoadByExtensionIgnoringCase)
{
    TempDir dir;
    const std::string wmf = Wmf::placeable(192, 96).window(0, 0, 192, 96).brush(0xFF).select(0).rectangle(0, 0, 192, 96).bytes();
    writeBytes(dir / "Sino.WMF", wmf);
    QImage bmp(8, 4, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    // An assertion that ends the test, since the later checks mean nothing if the bitmap couldn't
    // be written.
    ASSERT_TRUE(bmp.save(QString::fromStdString((dir / "fundo.Bmp").string()), "BMP"));

    Picture picture;
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(picture.size(), QSize(0, 0));
    picture.loadFromFile(dir / "Sino.WMF");
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(picture.size(), QSize(192, 96));
    EXPECT_EQ(picture.fileName(), "Sino.WMF");
    picture.loadFromFile(dir / "fundo.Bmp");
    EXPECT_EQ(picture.size(), QSize(8, 4));

    QImage image(40, 20, QImage::Format_RGB32);
    // The picture is drawn into the left half only, so the white sample at (30, 10) shows that it
    // stays within the rectangle it was given. The inner block ends the painter before the pixels
    // are read.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        picture.draw(painter, QRectF(0, 0, 20, 20));
    }
    EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(30, 10), kWhite);
}

TEST(Pictures, ErrorsNameTheFile)
{
    TempDir dir;
    writeBytes(dir / "quebrado.wmf", "not a metafile at all, but long enough");
    writeBytes(dir / "foto.gif", "GIF89a");
    // A folder whose name ends in .wmf passes the choice by extension but can't be read as a file;
    // it must give the same error as a file that isn't there.
    std::filesystem::create_directories(dir / "pasta.wmf");
    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"falta.wmf", "Cannot open file " + (dir / "falta.wmf").string()},
        {"pasta.wmf", "Cannot open file " + (dir / "pasta.wmf").string()},
        {"quebrado.wmf", "Metarquivo inválido " + (dir / "quebrado.wmf").string() + ": não é um metarquivo do Windows"},
        {"foto.gif", "A imagem " + (dir / "foto.gif").string() + " tem um formato que o programa não lê (.gif)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Picture picture;
        // Loads a good picture first. Without it the Picture would be empty from the start, and
        // the check after the failed load would prove nothing.
        picture.loadFromFile(std::filesystem::path(LUMIRAL_TESTDATA) / "wmf" / "wmfjs__rect.wmf");
        try {
            picture.loadFromFile(dir / c.file);
            // Reached only if the load didn't throw. It records a failure without throwing an
            // Error, so the loop goes on to the next case.
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_TRUE(picture.empty());   // a failed load leaves no old picture behind
    }
}

// A metafile that is damaged in any of these ways is refused with the one loading error, which
// the editor and the printing show alike; none of them loads as a picture with nothing in it.
TEST(Pictures, DamagedMetafilesGiveTheLoadingError)
{
    const std::string inteiro = metafileSolido(0xFF0000);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The last 6 bytes are the closing record, and 14 is the size of a record with four parameter
    // words, such as a rectangle. The first two cuts therefore fall between whole records, where
    // only the header's total shows that something is gone; cutting 9 bytes ends inside a record.
    const Case cases[] = {
        {"cut where a record ends, before the end-of-file record", inteiro.substr(0, inteiro.size() - 6)},
        {"cut where a record ends, before its drawing", inteiro.substr(0, inteiro.size() - 6 - 14)},
        {"cut inside a record", inteiro.substr(0, inteiro.size() - 9)},
        {"empty", ""},
        {"another kind of file", "GIF89a\x01\x00\x01\x00 and more bytes after the header"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(dir / "Anjo.wmf", c.bytes);
        Picture picture;
        try {
            picture.loadFromFile(dir / "Anjo.wmf");
            ADD_FAILURE() << "loaded";
        } catch (const Error& e) {
            // Searching backwards from position 0 can match only at the very start, so this asks
            // whether the message begins with the common text and the path. The reason after the
            // colon differs from case to case and is left open.
            EXPECT_EQ(std::string(e.what()).rfind("Metarquivo inválido " + (dir / "Anjo.wmf").string() + ": ", 0), 0u)
                << e.what();
        }
        EXPECT_TRUE(picture.empty());
    }
}
