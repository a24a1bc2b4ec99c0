// JPEG photos: decoding checked against libjpeg-turbo's own djpeg and against drawings of known
// colours made by other programs (tests/support/make_jpegs.py), EXIF orientation, the reduced-scale
// preview, and damaged or hostile files.
#include "platform/base/errors.h"
#include "platform/pictures/jpeg.h"
#include "platform/pictures/photo.h"
#include "platform/pictures/picture.h"
#include "tests/support/fotos.h"
#include "tests/support/testutil.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path testdata(const std::string& name)
{
    return fs::path(LUMIRAL_TESTDATA) / "jpeg" / name;
}

fs::path made(const std::string& name)
{
    const fs::path file = fs::path(LUMIRAL_JPEG_FIXTURES) / name;
    if (!fs::exists(file))
        ADD_FAILURE() << file << " is missing: the test jpeg_fixtures makes it (ctest runs it first)";
    return file;
}

// libjpeg-turbo's command-line decoder: the reference for pixels.
QImage djpeg(const fs::path& file, const std::string& scale = "")
{
    QProcess process;
    QStringList args{"-ppm"};
    if (!scale.empty())
        args << "-scale" << QString::fromStdString(scale);
    args << QString::fromStdString(file.string());
    process.start("djpeg", args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        ADD_FAILURE() << "djpeg failed on " << file;
    return QImage::fromData(process.readAllStandardOutput()).convertToFormat(QImage::Format_RGB32);
}

struct Difference {
    int max = 0;
    double mean = 0;
};

Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size()) {
        ADD_FAILURE() << "sizes differ: " << a.width() << "x" << a.height() << " and " << b.width() << "x" << b.height();
        d.max = 255;
        return d;
    }
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int c : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) {
                d.max = std::max(d.max, c);
                sum += c;
            }
        }
    }
    d.mean = double(sum) / (3.0 * a.width() * a.height());
    return d;
}

::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance)
{
    const int worst = std::max({std::abs(qRed(actual) - qRed(expected)), std::abs(qGreen(actual) - qGreen(expected)),
                                std::abs(qBlue(actual) - qBlue(expected))});
    if (worst <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual)
                                         << "), expected (" << qRed(expected) << "," << qGreen(expected) << ","
                                         << qBlue(expected) << ")";
}

// The drawing make_jpegs.py puts in most files: 48 × 32, red and green above, blue and white below.
void expectQuadrants(const QImage& image)
{
    ASSERT_EQ(image.size(), QSize(48, 32));
    EXPECT_TRUE(near(image.pixel(12, 8), qRgb(255, 0, 0), 12)) << "top left";
    EXPECT_TRUE(near(image.pixel(36, 8), qRgb(0, 160, 0), 12)) << "top right";
    EXPECT_TRUE(near(image.pixel(12, 24), qRgb(0, 0, 255), 12)) << "bottom left";
    EXPECT_TRUE(near(image.pixel(36, 24), qRgb(255, 255, 255), 12)) << "bottom right";
}

std::string errorOf(const std::function<void()>& load)
{
    try {
        load();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Offset of the first marker FF xx at or after 'from'.
std::size_t findMarker(const std::string& bytes, unsigned char marker, std::size_t from = 2)
{
    for (std::size_t i = from; i + 1 < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && static_cast<unsigned char>(bytes[i + 1]) == marker)
            return i;
    }
    ADD_FAILURE() << "marker not found";
    return bytes.size();
}

// An APP1 segment with an EXIF orientation, to put after the SOI marker.
std::string exifSegment(int orientation)
{
    std::string tiff("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 26);
    tiff[19] = static_cast<char>(orientation);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = payload.size() + 2;
    return std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Decoding every kind of file
// ---------------------------------------------------------------------------------------------

// Each file decodes at its own size to the pixels djpeg gives (the same library, so equal but
// for our colour conversion and row layout).
TEST(JpegDecoding, MatchesTheReferenceDecoder)
{
    const fs::path files[] = {
        testdata("ljt__testorig.jpg"),    // baseline 4:2:0
        testdata("ljt__testimgint.jpg"),  // baseline, another DCT
        testdata("ljt__testimgari.jpg"),  // arithmetic-coded
        testdata("ljt__testimgp.jpg"),    // progressive
        testdata("ljt__testimggray.jpg"), // grayscale
        testdata("ljt__testimgcrop.jpg"), // a size that is no multiple of the block
        made("restart.jpg"),              // a restart marker after every block
        made("arith_prog.jpg"),           // arithmetic and progressive
        made("gray.jpg"),
        made("odd_1x1.jpg"),
        made("odd_17x9.jpg"),
        made("odd_333x5.jpg"),
    };
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const JpegImage jpeg = loadJpeg(file);
        const QImage reference = djpeg(file);
        EXPECT_EQ(jpeg.size, reference.size());
        EXPECT_EQ(jpeg.image.format(), QImage::Format_RGB32);
        EXPECT_FALSE(jpeg.damaged);
        EXPECT_LE(compare(jpeg.image, reference).max, 1);
    }
}

// Files from Pillow, ImageMagick and cjpeg that show a drawing of known colours: the colour
// models (CMYK and YCCK with Adobe's inverted values) and the codings come out right.
TEST(JpegDecoding, ColoursOfEveryModelAndCoding)
{
    for (const char* name : {"cmyk_pil.jpg", "ycck_im.jpg", "restart.jpg", "arith.jpg", "arith_prog.jpg", "prog.jpg"}) {
        SCOPED_TRACE(name);
        const JpegImage jpeg = loadJpeg(made(name));
        EXPECT_FALSE(jpeg.damaged);
        expectQuadrants(jpeg.image);
    }
}

TEST(JpegDecoding, ExifOrientationShowsThePictureUpright)
{
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("orientation " + std::to_string(n));
        const JpegImage jpeg = loadJpeg(made("exif_" + std::to_string(n) + ".jpg"));
        EXPECT_EQ(jpeg.size, QSize(48, 32));
        expectQuadrants(jpeg.image);
        // The preview is turned too, and stretched to exactly the size asked for.
        const JpegImage preview = loadJpeg(made("exif_" + std::to_string(n) + ".jpg"), QSize(96, 40));
        ASSERT_EQ(preview.image.size(), QSize(96, 40));
        EXPECT_TRUE(near(preview.image.pixel(24, 10), qRgb(255, 0, 0), 16));
        EXPECT_TRUE(near(preview.image.pixel(72, 30), qRgb(255, 255, 255), 16));
    }
}

// The orientation is read from the APP1 segment's TIFF structure in either byte order; anything
// unreadable counts as upright, never as an error.
TEST(JpegExif, OrientationFromTheSegment)
{
    const auto le = [](int orientation) {
        std::string s("Exif\0\0II*\0\x08\0\0\0\x02\0"
                      "\x0f\x01\x02\0\x04\0\0\0\x1a\0\0\0"   // Make, ASCII, stored elsewhere
                      "\x12\x01\x03\0\x01\0\0\0\0\0\0\0"
                      "\0\0\0\0",
                      6 + 8 + 2 + 24 + 4);
        s[6 + 8 + 2 + 12 + 8] = static_cast<char>(orientation);
        return s;
    };
    const std::string be = exifSegment(6).substr(4);
    struct Case {
        std::string app1;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {le(3), 3, "little-endian, second entry"},
        {le(8), 8, "little-endian, last value"},
        {be, 6, "big-endian"},
        {le(0), 1, "0 is no orientation"},
        {le(9), 1, "beyond 8"},
        {be.substr(0, be.size() - 10), 1, "entry cut short"},
        {std::string("Exif\0\0MM\0*\x7f\xff\xff\xf0", 14), 1, "IFD offset far beyond the end"},
        {std::string("Exif\0\0MM\0*\0\0\0\x08\xff\xff", 16), 1, "65535 entries announced, none there"},
        {std::string("Exif\0\0XX\0*\0\0\0\x08", 14), 1, "unknown byte order"},
        {"http://ns.adobe.com/xap/1.0/", 1, "XMP, not EXIF"},
        {"", 1, "empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exifOrientation(c.app1), c.expected) << c.why;

    std::string asLong = be;
    asLong[6 + 8 + 2 + 3] = 4;   // type LONG instead of SHORT
    EXPECT_EQ(exifOrientation(asLong), 1);
}

// ---------------------------------------------------------------------------------------------
// The preview: reduced DCT scale, then smooth scaling
// ---------------------------------------------------------------------------------------------

TEST(JpegPreview, ScaleIsTheSmallestThatCoversTheTarget)
{
    struct Case {
        QSize stored;
        int orientation;
        QSize target;
        int eighths;
        const char* why;
    };
    const Case cases[] = {
        {{6000, 4000}, 1, {260, 223}, 1, "a large photo: 1/8 is 750 × 500"},
        {{2080, 1784}, 1, {260, 223}, 1, "1/8 is exactly 260 × 223"},
        {{2073, 1777}, 1, {260, 223}, 1, "rounded up: 260 × 223"},
        {{2072, 1784}, 1, {260, 223}, 2, "1/8 is 259 wide: one pixel short"},
        {{1000, 800}, 1, {260, 223}, 3, "3/8 is 375 × 300, 2/8 only 250 wide"},
        {{300, 200}, 1, {260, 223}, 8, "smaller than the target: own size, then stretched"},
        {{2100, 1800}, 6, {260, 223}, 2, "turned: the file's height must cover 260"},
        {{1800, 2100}, 6, {260, 223}, 1, "turned portrait file covers the landscape target at 1/8"},
        {{227, 149}, 1, {1, 1}, 1, "a thumbnail"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jpegScaleEighths(c.stored, c.orientation, c.target), c.eighths) << c.why;
}

// The reduced-scale preview shows the same picture as the full decode scaled down.
TEST(JpegPreview, SameAsTheWholePictureScaledDown)
{
    TempDir dir;
    // A 2100 × 1800 photo-like picture (cjpeg from a PPM of ours), also turned by EXIF.
    QImage big(2100, 1800, QImage::Format_RGB32);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, qRgb(x * 255 / 2099, y * 255 / 1799, ((x / 150 + y / 150) % 2) * 200));
    ASSERT_TRUE(big.save(QString::fromStdString((dir / "big.ppm").string()), "PPM"));
    QProcess cjpeg;
    cjpeg.start("cjpeg", {"-quality", "90", "-outfile", QString::fromStdString((dir / "big.jpg").string()),
                          QString::fromStdString((dir / "big.ppm").string())});
    ASSERT_TRUE(cjpeg.waitForFinished(60000) && cjpeg.exitCode() == 0);
    const std::string bytes = readBytes(dir / "big.jpg");
    writeBytes(dir / "turned.jpg", bytes.substr(0, 2) + exifSegment(6) + bytes.substr(2));

    std::vector<fs::path> files{dir / "big.jpg", dir / "turned.jpg", testdata("ljt__testorig.jpg")};
    for (const auto& entry : fs::directory_iterator(LUMIRAL_ASSETS "/netimg"))
        files.push_back(entry.path());
    const QSize target(260, 223);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const JpegImage preview = loadJpeg(file, target);
        const JpegImage whole = loadJpeg(file);
        EXPECT_EQ(preview.size, whole.size);
        ASSERT_EQ(preview.image.size(), target);
        const QImage expected = whole.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Difference d = compare(preview.image, expected);
        EXPECT_LT(d.mean, 3.0);
    }
    EXPECT_EQ(loadJpeg(dir / "turned.jpg").size, QSize(1800, 2100));
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile files
// ---------------------------------------------------------------------------------------------

// A file cut short shows what was decoded: the top as in the whole file, grey below.
TEST(JpegDamaged, TruncatedFileShowsWhatWasDecoded)
{
    TempDir dir;
    const std::string whole = readBytes(testdata("ljt__testorig.jpg"));
    writeBytes(dir / "cut.jpg", whole.substr(0, whole.size() / 2));
    const JpegImage full = loadJpeg(testdata("ljt__testorig.jpg"));
    const JpegImage cut = loadJpeg(dir / "cut.jpg");
    EXPECT_TRUE(cut.damaged);
    ASSERT_EQ(cut.image.size(), full.image.size());
    const int h = full.image.height();
    EXPECT_LE(compare(cut.image.copy(0, 0, 227, h / 4), full.image.copy(0, 0, 227, h / 4)).max, 1);
    QImage grey(227, 16, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    EXPECT_LE(compare(cut.image.copy(0, h - 16, 227, 16), grey).max, 2);

    // A progressive file cut short still shows the whole picture, with less detail.
    const std::string progressive = readBytes(testdata("ljt__testimgp.jpg"));
    writeBytes(dir / "cutp.jpg", progressive.substr(0, progressive.size() * 2 / 3));
    const JpegImage cutp = loadJpeg(dir / "cutp.jpg");
    EXPECT_TRUE(cutp.damaged);
    EXPECT_LT(compare(cutp.image, loadJpeg(testdata("ljt__testimgp.jpg")).image).mean, 8.0);
}

// Wherever a file is cut after its first scan began (in coded data, in a restart marker, in the
// tables or header of a later scan), it loads as damaged.
TEST(JpegDamaged, CutAnywhereAfterTheFirstScan)
{
    for (const fs::path& file : {testdata("ljt__testimgp.jpg"), testdata("ljt__testorig.jpg"), made("restart.jpg"),
                                 made("arith_prog.jpg")}) {
        const std::string bytes = readBytes(file);
        const std::size_t firstScan = findMarker(bytes, 0xDA) + 16;
        for (std::size_t cut = firstScan; cut < bytes.size() - 2; cut += 3) {
            SCOPED_TRACE(file.filename().string() + " cut at " + std::to_string(cut));
            try {
                const JpegImage jpeg = decodeJpeg(std::string_view(bytes).substr(0, cut), QSize(20, 20), "cut.jpg");
                EXPECT_TRUE(jpeg.damaged);
                EXPECT_EQ(jpeg.image.size(), QSize(20, 20));
            } catch (const Error& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
}

// A file is read from the disk a chunk at a time, a file in memory at once: cut anywhere (in a
// header segment, in a progressive file's later tables, across the edges of the chunks the file
// is read in), both give the same pixels, the same damage and the same error, for the decoder and
// for the photo reader alike.
TEST(JpegDamaged, AFileReadInChunksDecodesAsTheSameBytesInMemory)
{
    TempDir dir;
    QImage noise(700, 500, QImage::Format_RGB32);
    std::srand(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb(std::rand() % 256, (x * 3 + y) % 256, std::rand() % 256));
    const std::string large = codifica(noise, "JPEG", 100);
    ASSERT_GT(large.size(), 3 * 65536u);   // several chunks
    const std::string progressive = readBytes(testdata("ljt__testimgp.jpg"));

    struct Case {
        std::string name;
        const std::string* bytes;
        std::vector<std::size_t> cuts;
    };
    std::vector<Case> cases = {{"large.jpg", &large, {}}, {"progressive.jpg", &progressive, {}}};
    for (std::size_t cut = 1; cut < 700; cut += 9)   // the header's segments
        cases[0].cuts.push_back(cut);
    for (const std::size_t edge : {65536u, 2 * 65536u, 3 * 65536u})
        for (std::size_t cut = edge - 3; cut <= edge + 3; ++cut)
            cases[0].cuts.push_back(cut);
    for (std::size_t cut = 700; cut < large.size(); cut += 9973)
        cases[0].cuts.push_back(cut);
    cases[0].cuts.push_back(large.size());
    for (std::size_t cut = 1; cut <= progressive.size(); cut += 4)   // every scan's tables
        cases[1].cuts.push_back(cut);
    cases[1].cuts.push_back(progressive.size());

    const fs::path file = dir / "cut.jpg";
    const std::string name = fs::absolute(file).string();
    for (const Case& c : cases) {
        for (const std::size_t cut : c.cuts) {
            SCOPED_TRACE(c.name + " cut at " + std::to_string(cut));
            const std::string_view bytes = std::string_view(*c.bytes).substr(0, cut);
            writeBytes(file, std::string(bytes));
            std::string inMemory = "(no error)";
            std::string fromFile = "(no error)";
            JpegImage expected;
            JpegImage read;
            try {
                expected = decodeJpeg(bytes, QSize(), name);
            } catch (const Error& e) {
                inMemory = e.what();
            }
            try {
                read = loadJpeg(file);
            } catch (const Error& e) {
                fromFile = e.what();
            }
            ASSERT_EQ(fromFile, inMemory);
            EXPECT_EQ(read.damaged, expected.damaged);
            EXPECT_EQ(read.size, expected.size);
            ASSERT_EQ(read.image.size(), expected.image.size());
            if (!expected.image.isNull()) {
                EXPECT_EQ(compare(read.image, expected.image).max, 0);
            }
            EXPECT_EQ(errorOf([&] { readPhoto(file, 300); }),
                      errorOf([&] { decodePhoto(bytes, photoSize(bytes, name).scaled(300, 300, Qt::KeepAspectRatio), name); }));
        }
    }
}

// One policy for every reader of a photo: a file that libjpeg decodes whole, with no more than a
// warning about bytes it skipped, is an intact photo for the preview (Picture), for the photo
// readers (readPhoto, decodePhoto) and for its measuring (photoSize) alike, and its pixels are
// those of the clean file.
TEST(JpegPolicy, WhatLibjpegDecodesWholeWithAWarningIsAnIntactPhoto)
{
    TempDir dir;
    const std::string limpa = codifica(quadrantes(160, 96, Qt::white), "JPG");
    const QImage esperada = decodeJpeg(limpa, QSize(), "limpa.jpg").image;
    const struct {
        const char* nome;
        std::string bytes;
    } casos[] = {
        {"stray bytes before a marker", comBytesSoltos(limpa)},
        {"FF 00 after the start of the image", comFF00NoInicio(limpa)},
        {"a Motion-JPEG frame without Huffman tables", comoQuadroMjpeg(limpa)},
        {"all three at once", comFF00NoInicio(comBytesSoltos(comoQuadroMjpeg(limpa)))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_NE(c.bytes, limpa);
        const fs::path arquivo = dir / "foto.jpg";
        writeBytes(arquivo, c.bytes);
        try {
            const JpegImage jpeg = decodeJpeg(c.bytes, QSize(), "foto.jpg");
            EXPECT_FALSE(jpeg.damaged);
            EXPECT_EQ(compare(jpeg.image, esperada).max, 0);
            EXPECT_EQ(photoSize(c.bytes, "foto.jpg"), QSize(160, 96));
            EXPECT_EQ(compare(readPhoto(arquivo), esperada).max, 0);
            EXPECT_EQ(decodePhoto(c.bytes, QSize(40, 24), "foto.jpg").size(), QSize(40, 24));
            Picture picture;
            picture.loadFromFile(arquivo, QSize(80, 48));
            EXPECT_FALSE(picture.damaged());
            EXPECT_EQ(picture.size(), QSize(160, 96));
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
        }
    }

    // What the warnings leave alone is still told apart from a file with part of its data lost.
    const std::string soltos = comBytesSoltos(limpa);
    const std::size_t inicioDados = findMarker(soltos, 0xDA) + 14;
    const std::string cortada = soltos.substr(0, inicioDados + (soltos.size() - inicioDados) / 2);
    EXPECT_TRUE(decodeJpeg(cortada, QSize(), "cortada.jpg").damaged);
    EXPECT_EQ(errorOf([&] { decodePhoto(cortada, QSize(), "cortada.jpg"); }),
              "Não foi possível ler a foto cortada.jpg: o arquivo está danificado ou incompleto");
}

// A PNG's eXIf chunk turns it upright for every reader, as a JPEG's APP1 segment does: the size
// it is measured at, the photo readers and the picture drawn by the previews and "render".
TEST(PhotoOrientation, APngsExifChunkTurnsItForEveryReader)
{
    TempDir dir;
    const std::string png = codifica(quadrantes(48, 32, Qt::white), "PNG");
    const struct {
        int orientation;
        QSize size;
        const char* corners;   // top-left, top-right, bottom-left, bottom-right as shown
    } cases[] = {
        {1, {48, 32}, "RGBW"}, {2, {48, 32}, "GRWB"}, {3, {48, 32}, "WBGR"}, {6, {32, 48}, "BRWG"}, {8, {32, 48}, "GWRB"},
    };
    const auto corners = [](const QImage& im) {
        const int w = im.width(), h = im.height();
        return cor(im, 3, 3) + cor(im, w - 4, 3) + cor(im, 3, h - 4) + cor(im, w - 4, h - 4);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string bytes = comExifPng(png, exifOrientacao(c.orientation));
        const fs::path file = dir / ("o" + std::to_string(c.orientation) + ".png");
        writeBytes(file, bytes);
        EXPECT_EQ(pngOrientation(bytes), c.orientation);
        EXPECT_EQ(photoSize(bytes, "o.png"), c.size);
        const QImage read = readPhoto(file);
        ASSERT_EQ(read.size(), c.size);
        EXPECT_EQ(corners(read), c.corners);

        Picture picture;
        picture.loadFromFile(file);
        ASSERT_EQ(picture.size(), c.size);
        QImage drawn(c.size, QImage::Format_RGB32);
        drawn.fill(Qt::black);
        {
            QPainter painter(&drawn);
            picture.draw(painter, QRectF(QPointF(0, 0), QSizeF(c.size)));
        }
        EXPECT_EQ(corners(drawn), c.corners);
    }
    // A chunk whose length runs past the file is no orientation.
    std::string broken = comExifPng(png, exifOrientacao(6));
    broken[33] = '\x7F';
    EXPECT_EQ(pngOrientation(broken), 1);
}

TEST(JpegDamaged, ErrorsNameTheFileAndTheReason)
{
    TempDir dir;
    const std::string orig = readBytes(testdata("ljt__testorig.jpg"));
    writeBytes(dir / "vazio.jpg", "");
    writeBytes(dir / "texto.jpg", "Feliz Natal!\n");
    writeBytes(dir / "png.jpg", "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR");
    writeBytes(dir / "cabecalho.jpg", orig.substr(0, findMarker(orig, 0xDA)));   // ends before the first scan
    fs::create_directories(dir / "pasta.jpg");

    // A small file that claims 64384 × 63615 pixels: refused before any memory is taken.
    std::string huge = orig;
    const std::size_t sof = findMarker(huge, 0xC0);
    huge[sof + 5] = char(63615 >> 8);
    huge[sof + 6] = char(63615 & 0xFF);
    huge[sof + 7] = char(64384 >> 8);
    huge[sof + 8] = char(64384 & 0xFF);
    writeBytes(dir / "enorme.jpg", huge);

    // A progressive file must hold all its coefficients at once: 11000 × 11000 pixels in three
    // full-size components need more working memory than libjpeg may take.
    std::string wide = readBytes(made("prog444.jpg"));
    const std::size_t sof2 = findMarker(wide, 0xC2);
    for (const std::size_t at : {sof2 + 5, sof2 + 7}) {
        wide[at] = char(11000 >> 8);
        wide[at + 1] = char(11000 & 0xFF);
    }
    writeBytes(dir / "memoria.jpg", wide);

    // A progressive file whose first scan comes again and again: refused, not decoded for ever.
    const std::string prog = readBytes(made("prog.jpg"));
    const std::size_t sos = findMarker(prog, 0xDA);
    std::size_t next = sos + 2;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(prog[i]); };
    while (next + 1 < prog.size() && !(byte(next) == 0xFF && byte(next + 1) != 0 && (byte(next + 1) & 0xF8) != 0xD0))
        ++next;
    std::string scans = prog.substr(0, sos);
    for (int i = 0; i < 300; ++i)
        scans += prog.substr(sos, next - sos);
    writeBytes(dir / "varreduras.jpg", scans + prog.substr(next));

    // Lossless (SOF3) and hierarchical (SOF5) frames: kinds of JPEG libjpeg-turbo does not decode.
    const auto frame = [](char sof) {
        return std::string("\xFF\xD8\xFF", 3) + sof + std::string("\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00\xFF\xD9", 13);
    };
    writeBytes(dir / "semperdas.jpg", frame('\xC3'));
    writeBytes(dir / "hierarquico.jpg", frame('\xC5'));

    const auto reading = [](const fs::path& file) { return "Não foi possível ler a foto " + file.string() + ": "; };
    struct Case {
        fs::path file;
        std::string error;
        std::string pictureError = {};   // when a picture reads the file otherwise
    };
    const Case cases[] = {
        {dir / "falta.jpg", "Cannot open file " + (dir / "falta.jpg").string()},
        {dir / "pasta.jpg", "Cannot open file " + (dir / "pasta.jpg").string()},
        {dir / "vazio.jpg", reading(dir / "vazio.jpg") + "o arquivo está vazio"},
        {dir / "texto.jpg", reading(dir / "texto.jpg") + "o arquivo não é uma foto JPEG"},
        {dir / "png.jpg", reading(dir / "png.jpg") + "o arquivo não é uma foto JPEG",
         "Não foi possível ler a imagem PNG " + (dir / "png.jpg").string() + ": o arquivo está danificado"},
        {dir / "cabecalho.jpg", reading(dir / "cabecalho.jpg") + "o arquivo está danificado"},
        {testdata("ljt__monkey12.jpg"), reading(testdata("ljt__monkey12.jpg")) + "a foto usa amostras de 12 bits, que o programa não lê"},
        {testdata("ljt__testorig12.jpg"), reading(testdata("ljt__testorig12.jpg")) + "a foto usa amostras de 12 bits, que o programa não lê"},
        {dir / "enorme.jpg", reading(dir / "enorme.jpg") + "o tamanho declarado, 64384 x 63615 pixels, é grande demais"},
        {dir / "varreduras.jpg", reading(dir / "varreduras.jpg") + "a foto tem mais de 200 varreduras"},
        {dir / "memoria.jpg", reading(dir / "memoria.jpg") + "abri-la exige mais de 512 MB de memória"},
        {dir / "semperdas.jpg", reading(dir / "semperdas.jpg") + "a foto é um JPEG sem perdas (lossless), tipo que o programa não lê"},
        {dir / "hierarquico.jpg",
         reading(dir / "hierarquico.jpg") + "a foto é um JPEG hierárquico ou de outro processo, tipo que o programa não lê"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        EXPECT_EQ(errorOf([&] { loadJpeg(c.file, QSize(260, 223)); }), c.error);
        EXPECT_EQ(errorOf([&] { loadJpeg(c.file); }), c.error);
        std::error_code ec;
        if (fs::is_regular_file(c.file, ec) && looksLikeJpeg(readBytes(c.file))) {   // the photo reader says the same
            EXPECT_EQ(errorOf([&] { readPhoto(c.file, 1200); }), c.error);
        }
        Picture picture;
        picture.loadFromFile(testdata("ljt__testorig.jpg"));
        EXPECT_EQ(errorOf([&] { picture.loadFromFile(c.file, QSize(260, 223)); }),
                  c.pictureError.empty() ? c.error : c.pictureError);
        EXPECT_TRUE(picture.empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

TEST(JpegPicture, ChosenByNameOrByContents)
{
    TempDir dir;
    const std::string orig = readBytes(testdata("ljt__testorig.jpg"));
    writeBytes(dir / "Foto.JPG", orig);
    writeBytes(dir / "foto.jpeg", orig);
    writeBytes(dir / "foto.wmf", orig);     // misnamed: the contents decide
    writeBytes(dir / "foto", orig);
    for (const char* name : {"Foto.JPG", "foto.jpeg", "foto.wmf", "foto"}) {
        SCOPED_TRACE(name);
        Picture picture;
        picture.loadFromFile(dir / name);
        EXPECT_EQ(picture.size(), QSize(227, 149));
        EXPECT_EQ(picture.fileName(), name);
        EXPECT_FALSE(picture.damaged());
    }
    // A metafile named .jpg is still a metafile.
    fs::copy_file(fs::path(LUMIRAL_TESTDATA) / "wmf" / "wmfjs__rect.wmf", dir / "desenho.jpg");
    Picture metafile;
    metafile.loadFromFile(dir / "desenho.jpg", QSize(260, 223));
    EXPECT_FALSE(metafile.empty());
}

// A picture loaded for the preview's size is drawn into the preview pixel for pixel as decoded,
// and knows its own size and orientation.
TEST(JpegPicture, LoadedForATargetDrawsThePreview)
{
    Picture picture;
    picture.loadFromFile(made("exif_6.jpg"), QSize(260, 223));
    EXPECT_EQ(picture.size(), QSize(48, 32));
    QImage box(260, 223, QImage::Format_RGB32);
    box.fill(Qt::black);
    {
        QPainter painter(&box);
        picture.draw(painter, QRectF(0, 0, 260, 223));
    }
    EXPECT_EQ(compare(box, loadJpeg(made("exif_6.jpg"), QSize(260, 223)).image).max, 0);
    EXPECT_TRUE(near(box.pixel(60, 50), qRgb(255, 0, 0), 16));
    EXPECT_TRUE(near(box.pixel(200, 50), qRgb(0, 160, 0), 16));

    Picture cut;
    TempDir dir;
    const std::string whole = readBytes(testdata("ljt__testorig.jpg"));
    writeBytes(dir / "cortada.jpg", whole.substr(0, whole.size() / 2));
    cut.loadFromFile(dir / "cortada.jpg", QSize(260, 223));
    EXPECT_TRUE(cut.damaged());
}
