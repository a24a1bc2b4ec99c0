#pragma once
#include <QImage>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// A JPEG picture decoded for showing.
struct JpegImage {
    // RGB32, turned as the EXIF orientation says. When a target size was asked for, exactly that
    // size (stretched, proportions not kept); otherwise the picture's own size.
    QImage image;
    // The picture's own size in pixels, orientation applied: what a browser shows at 100 %.
    QSize size;
    // The data ended early or was damaged: the decoder went on and the image holds what it could
    // decode (grey where nothing was left), as browsers show such a file. Bytes that libjpeg skips
    // with a warning and nothing lost (stray bytes or FF 00 before a marker) do not make a file
    // damaged, nor do missing Huffman tables (Motion-JPEG frames: libjpeg supplies the standard ones).
    bool damaged = false;
};

// True when the bytes start as a JPEG file does (the SOI marker followed by another marker).
bool looksLikeJpeg(std::string_view firstBytes);

// Decodes a JPEG held in memory. 'target': the size the picture will be shown at, or an empty
// QSize for the picture's own size. For a target smaller than the picture, libjpeg decodes at the
// smallest of its DCT scales (1/8 … 8/8) that still covers the target, and the result is then
// scaled smoothly, so a large photo costs little more than its entropy decoding.
// Baseline, progressive and arithmetic-coded 8-bit files in grey, YCbCr, RGB, CMYK and YCCK are
// read; a file that ends early is a damaged one, not an error. Throws Error("Não foi possível ler a
// foto <name>: <reason>"), the reason in Portuguese, for anything
// else: not a JPEG, 12-bit samples, a lossless or hierarchical JPEG (named as a kind not read), a
// declared size beyond kMaxJpegPixels, a file that ends before its first scan, or one that needs
// more than kMaxJpegMemory of libjpeg's working memory.
JpegImage decodeJpeg(std::string_view bytes, QSize target, const std::string& name);

// The picture's own size with its orientation applied, read from the header by the decoder itself
// (so a file is measured as it is decoded); throws what decodeJpeg throws for a header.
QSize jpegShownSize(std::string_view bytes, const std::string& name);

// A JPEG file opened for decoding. libjpeg reads it a chunk at a time as it decodes, so a photo
// costs the decoder's working memory and the image, whatever its compressed size.
class JpegFile {
public:
    // Throws Error("Cannot open file <full name>") unless it is a regular file that can be opened.
    explicit JpegFile(const std::filesystem::path& fileName);
    ~JpegFile();
    JpegFile(const JpegFile&) = delete;
    JpegFile& operator=(const JpegFile&) = delete;

    // The file's full name, as errors name it.
    const std::string& name() const { return m_name; }
    // True when the file starts as a JPEG file does.
    bool looksLikeJpeg() const { return m_jpeg; }
    // What jpegShownSize and decodeJpeg give for the file's bytes, and throw for them; besides,
    // a file larger than kMaxJpegFileSize is refused, before anything is read.
    QSize shownSize() const;
    JpegImage decode(QSize target = QSize()) const;

private:
    std::string m_name;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    bool m_jpeg = false;
};

// JpegFile(fileName).decode(target).
JpegImage loadJpeg(const std::filesystem::path& fileName, QSize target = QSize());

// The scale, in eighths (1…8), at which libjpeg decodes a picture stored as 'stored' pixels
// (before the orientation is applied) to show it at 'target': the smallest that covers the target
// on both axes, 8 when none does. 'orientation' 5…8 turns the picture a quarter.
int jpegScaleEighths(QSize stored, int orientation, QSize target);

// The orientation (1…8) recorded in an APP1 segment's payload ("Exif\0\0" and a TIFF structure);
// 1 when there is none or it cannot be read. Values outside 1…8 count as 1, as browsers do.
int exifOrientation(std::string_view app1);

// The image turned and mirrored as EXIF orientation 'orientation' (1…8) says, to show it upright.
QImage applyOrientation(const QImage& image, int orientation);

// Largest picture accepted, in pixels (width × height as declared in the file): above the
// largest phone and camera photos, far below what would exhaust memory.
constexpr long long kMaxJpegPixels = 1LL << 27;
// Largest JPEG file read, in bytes: far above any photo's compressed size.
constexpr long long kMaxJpegFileSize = 256LL * 1024 * 1024;
// libjpeg's own working memory (whole-image coefficient buffers of progressive files).
constexpr long kMaxJpegMemory = 512L * 1024 * 1024;
