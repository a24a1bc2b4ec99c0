#include "platform/pictures/jpeg.h"

#include "platform/base/dynlib.h"
#include "platform/base/errors.h"

#include <QTransform>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h expects FILE and size_t to be declared before it.
#include <jpeglib.h>
#include <jerror.h>

// ---------------------------------------------------------------------------------------------
// [SECTION] EXIF orientation
// ---------------------------------------------------------------------------------------------

namespace {

// Reads integers of the TIFF structure in its own byte order, every read checked against the end.
class TiffReader {
public:
    TiffReader(std::string_view tiff, bool bigEndian) : m_tiff(tiff), m_bigEndian(bigEndian) {}
    bool u16(std::size_t at, unsigned& value) const
    {
        if (at > m_tiff.size() || m_tiff.size() - at < 2)
            return false;
        const auto b0 = static_cast<unsigned char>(m_tiff[at]);
        const auto b1 = static_cast<unsigned char>(m_tiff[at + 1]);
        value = m_bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        return true;
    }
    bool u32(std::size_t at, std::uint32_t& value) const
    {
        unsigned a = 0;
        unsigned b = 0;
        if (!u16(at, a) || !u16(at + 2, b))
            return false;
        value = m_bigEndian ? (std::uint32_t(a) << 16 | b) : (std::uint32_t(b) << 16 | a);
        return true;
    }

private:
    std::string_view m_tiff;
    bool m_bigEndian;
};

} // namespace

int exifOrientation(std::string_view app1)
{
    constexpr std::string_view kSignature("Exif\0\0", 6);
    if (app1.substr(0, kSignature.size()) != kSignature)
        return 1;
    const std::string_view tiff = app1.substr(kSignature.size());
    bool bigEndian = false;
    if (tiff.substr(0, 4) == std::string_view("MM\0*", 4))
        bigEndian = true;
    else if (tiff.substr(0, 4) != std::string_view("II*\0", 4))
        return 1;
    const TiffReader reader(tiff, bigEndian);
    std::uint32_t ifd = 0;
    unsigned count = 0;
    if (!reader.u32(4, ifd) || !reader.u16(ifd, count))
        return 1;
    constexpr unsigned kOrientationTag = 0x0112;
    constexpr unsigned kShort = 3;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
        unsigned tag = 0;
        unsigned type = 0;
        std::uint32_t values = 0;
        unsigned value = 0;
        if (!reader.u16(entry, tag) || !reader.u16(entry + 2, type) || !reader.u32(entry + 4, values)
            || !reader.u16(entry + 8, value))
            return 1;
        if (tag == kOrientationTag)
            return (type == kShort && values == 1 && value >= 1 && value <= 8) ? int(value) : 1;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Decoding with libjpeg
// ---------------------------------------------------------------------------------------------

namespace {

// libjpeg is opened when the first JPEG is read, not at start-up: the menu shows no photo. Its
// functions are looked up with the types its header declares.
struct Libjpeg {
    DynamicLibrary library{"libjpeg.so.62", "libjpeg62-turbo"};
    decltype(&::jpeg_std_error) std_error = library.function<decltype(std_error)>("jpeg_std_error");
    decltype(&::jpeg_CreateDecompress) CreateDecompress = library.function<decltype(CreateDecompress)>("jpeg_CreateDecompress");
    decltype(&::jpeg_destroy_decompress) destroy_decompress = library.function<decltype(destroy_decompress)>("jpeg_destroy_decompress");
    decltype(&::jpeg_mem_src) mem_src = library.function<decltype(mem_src)>("jpeg_mem_src");
    decltype(&::jpeg_save_markers) save_markers = library.function<decltype(save_markers)>("jpeg_save_markers");
    decltype(&::jpeg_read_header) read_header = library.function<decltype(read_header)>("jpeg_read_header");
    decltype(&::jpeg_start_decompress) start_decompress = library.function<decltype(start_decompress)>("jpeg_start_decompress");
    decltype(&::jpeg_read_scanlines) read_scanlines = library.function<decltype(read_scanlines)>("jpeg_read_scanlines");
    decltype(&::jpeg_resync_to_restart) resync_to_restart = library.function<decltype(resync_to_restart)>("jpeg_resync_to_restart");
};

// Opened once; throws Error naming the library and its package when it cannot be.
const Libjpeg& libjpeg()
{
    static const Libjpeg api;
    return api;
}

// Real progressive files have a dozen scans; thousands of tiny scans over a large picture are a
// way to make decoding take minutes.
constexpr int kMaxScans = 200;

struct ErrorManager {
    jpeg_error_mgr pub;   // first: libjpeg sees a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool dataLost;   // a warning that some of the picture could not be decoded
};

[[noreturn]] void onError(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    // The user reads the reason: the usual ones in words, every other one as a damaged file.
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {   // beyond kMaxJpegMemory
        std::snprintf(errors->message, sizeof errors->message, "abri-la exige mais de %ld MB de memória",
                      kMaxJpegMemory / (1024 * 1024));
    } else if (code == JERR_INPUT_EMPTY) {
        std::snprintf(errors->message, sizeof errors->message, "o arquivo está vazio");
    } else if (code == JERR_NO_SOI) {
        std::snprintf(errors->message, sizeof errors->message, "o arquivo não é uma foto JPEG");
    } else if (code == JERR_SOF_UNSUPPORTED) {
        const int frame = cinfo->err->msg_parm.i[0];
        const bool lossless = frame == 0xC3 || frame == 0xCB;
        std::snprintf(errors->message, sizeof errors->message, "a foto é um JPEG %s, tipo que o programa não lê",
                      lossless ? "sem perdas (lossless)" : "hierárquico ou de outro processo");
    } else if (code == JERR_BAD_PRECISION) {
        std::snprintf(errors->message, sizeof errors->message, "a foto usa amostras de %d bits, que o programa não lê",
                      cinfo->err->msg_parm.i[0]);
    } else {
        std::snprintf(errors->message, sizeof errors->message, "o arquivo está danificado");
    }
    std::longjmp(errors->jump, 1);
}

// Warnings are counted and trace messages dropped: nothing goes to stderr. The warnings that say
// part of the picture is missing (the file ends early, its coded data is corrupt) make it a damaged
// one; those about bytes libjpeg skips or a segment it ignores (stray bytes before a marker, an
// unknown JFIF revision or Adobe transform, a bad ICC segment) leave the picture whole, and libjpeg
// decodes it as if they were not there.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    ++cinfo->err->num_warnings;
    switch (cinfo->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
        break;
    default:
        reinterpret_cast<ErrorManager*>(cinfo->err)->dataLost = true;
    }
}

void onProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message, "a foto tem mais de %d varreduras", kMaxScans);
        std::longjmp(errors->jump, 1);
    }
}

// Everything the decoder reads and writes, kept in memory that outlives its stack frame.
struct DecodeJob {
    const unsigned char* data = nullptr;   // the file in memory, or
    int fd = -1;                           // the file read a chunk at a time
    std::uint64_t size = 0;                // the bytes libjpeg sees
    int targetWidth = 0;   // 0: the picture's own size
    int targetHeight = 0;
    bool headerOnly = false;   // only the size and the orientation are wanted
    QImage* image = nullptr;   // decoded as stored in the file (orientation not yet applied)
    int orientation = 1;
    int width = 0;   // as declared in the file
    int height = 0;
    bool damaged = false;
};

// The bytes of a JPEG held in memory, as usableLength reads them.
class MemoryBytes {
public:
    explicit MemoryBytes(std::string_view bytes) : m_bytes(bytes) {}
    std::uint64_t size() const { return m_bytes.size(); }
    unsigned at(std::uint64_t i) const { return static_cast<unsigned char>(m_bytes[i]); }
    // The position of the first FF byte at 'from' or after it; size() when there is none.
    std::uint64_t findFF(std::uint64_t from) const
    {
        const void* ff = std::memchr(m_bytes.data() + from, 0xFF, m_bytes.size() - from);
        return ff ? static_cast<std::uint64_t>(static_cast<const char*>(ff) - m_bytes.data()) : m_bytes.size();
    }

private:
    std::string_view m_bytes;
};

constexpr std::size_t kFileChunk = 64 * 1024;

// Reads 'size' bytes from 'fd' at 'offset' into 'buffer', as many as there are; fewer when the
// file ends early or cannot be read.
std::size_t readAt(int fd, unsigned char* buffer, std::size_t size, std::uint64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// The bytes of a JPEG file, read a chunk at a time as usableLength goes forward through them.
// A file that cannot be read to its end counts as ending where reading stopped.
class FileBytes {
public:
    FileBytes(int fd, std::uint64_t size) : m_fd(fd), m_size(size), m_buffer(new unsigned char[kFileChunk]) {}
    std::uint64_t size() const { return m_size; }
    unsigned at(std::uint64_t i)
    {
        if (i < m_start || i >= m_start + m_length)
            load(i);
        return i < m_start + m_length ? m_buffer[i - m_start] : 0;
    }
    std::uint64_t findFF(std::uint64_t from)
    {
        while (from < m_size) {
            if (from < m_start || from >= m_start + m_length)
                load(from);
            if (from >= m_start + m_length)
                return m_size;
            const unsigned char* begin = m_buffer.get() + (from - m_start);
            const void* ff = std::memchr(begin, 0xFF, m_length - (from - m_start));
            if (ff)
                return from + static_cast<std::uint64_t>(static_cast<const unsigned char*>(ff) - begin);
            from = m_start + m_length;
        }
        return m_size;
    }

private:
    void load(std::uint64_t from)
    {
        m_start = from;
        m_length = readAt(m_fd, m_buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(kFileChunk, m_size - from)), from);
        if (from + m_length < m_size && m_length < kFileChunk)   // a read error: the file ends here
            m_size = from + m_length;
    }

    int m_fd;
    std::uint64_t m_size;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::uint64_t m_start = 0;
    std::size_t m_length = 0;
};

// How much of a file libjpeg should see. A file cut short inside its entropy-coded data is a
// warning for libjpeg, which shows what was decoded; one cut inside a marker segment (the Huffman
// tables or the header before a later scan of a progressive file) makes libjpeg fail on the
// half-read segment. So a file that ends inside a segment is handed over without that segment.
// 'headerOnly': only the header is read, and the bytes end with the first scan's header.
template <class Bytes>
std::uint64_t usableLength(Bytes& bytes, bool headerOnly)
{
    std::uint64_t pos = 2;   // after SOI
    while (pos + 1 < bytes.size()) {
        if (bytes.at(pos) != 0xFF) {   // a stray byte where a marker belongs: libjpeg skips it too
            ++pos;
            continue;
        }
        std::uint64_t marker = pos;
        while (marker + 1 < bytes.size() && bytes.at(marker + 1) == 0xFF)   // fill bytes
            ++marker;
        if (marker + 1 >= bytes.size())
            return pos;
        const unsigned code = bytes.at(marker + 1);
        if (code == 0xD9)   // EOI
            return bytes.size();
        if (code == 0x00) {   // FF 00 outside coded data is no marker: skipped like stray bytes
            pos = marker + 2;
            continue;
        }
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {   // TEM, RSTn: no length
            pos = marker + 2;
            continue;
        }
        if (marker + 3 >= bytes.size())
            return pos;
        const unsigned length = bytes.at(marker + 2) << 8 | bytes.at(marker + 3);
        const std::uint64_t end = marker + 2 + length;
        if (end > bytes.size())
            return pos;
        pos = end;
        if (code == 0xDA) {   // SOS: entropy-coded data up to the next marker other than RSTn
            if (headerOnly)
                return pos;
            for (;;) {
                pos = bytes.findFF(pos);
                if (pos + 1 >= bytes.size())
                    return bytes.size();
                const unsigned next = bytes.at(pos + 1);
                if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
                    break;
                pos += next == 0xFF ? 1 : 2;
            }
        }
    }
    return bytes.size();
}

int orientationFromMarkers(j_decompress_ptr cinfo)
{
    for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1)
            continue;
        const std::string_view payload(reinterpret_cast<const char*>(marker->data), marker->data_length);
        if (payload.substr(0, 6) == std::string_view("Exif\0\0", 6))
            return exifOrientation(payload);
    }
    return 1;
}

// 0xAARRGGBB words in memory order.
constexpr J_COLOR_SPACE kRgb32 =
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    JCS_EXT_BGRA;
#else
    JCS_EXT_ARGB;
#endif

// Adobe's CMYK and YCCK files store inverted values (0 = full ink); files without Adobe's marker
// store ink amounts. Browsers convert without a colour profile: each channel is what the ink and
// the black leave of white.
void cmykToRgb32(const JSAMPLE* cmyk, QRgb* out, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        unsigned c = cmyk[0];
        unsigned m = cmyk[1];
        unsigned y = cmyk[2];
        unsigned k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(int((c * k + 127) / 255), int((m * k + 127) / 255), int((y * k + 127) / 255));
    }
}

// libjpeg's source of bytes for a file: a chunk at a time, so that a large photo is never held
// whole in memory. Where the bytes end, libjpeg is warned and sees an EOI marker, as its own
// sources do: the picture decoded so far is kept and counts as damaged.
struct FileSource {
    jpeg_source_mgr pub;   // first: libjpeg sees a pointer to it
    int fd;
    std::uint64_t offset;   // of the next chunk
    std::uint64_t end;      // the bytes libjpeg sees
    JOCTET* buffer;         // kFileChunk bytes
};

void fileSourceInit(j_decompress_ptr) {}
void fileSourceTerm(j_decompress_ptr) {}

boolean fileSourceFill(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kFileChunk, source->end - source->offset));
    const std::size_t got = want > 0 ? readAt(source->fd, source->buffer, want, source->offset) : 0;
    if (got == 0) {
        if (source->offset == 0)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        static const JOCTET kEoi[2] = {0xFF, JPEG_EOI};
        source->pub.next_input_byte = kEoi;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    source->offset += got;
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    return TRUE;
}

void fileSourceSkip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        fileSourceFill(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Decodes job->data into *job->image. libjpeg reports errors by longjmp into this function, so no
// object with a destructor may live in it (it would be skipped and leak); it returns false with
// the reason in errors->message.
bool runDecoder(const Libjpeg& jpeg, DecodeJob* job, ErrorManager* errors, FileSource* source)
{
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    cinfo.err = jpeg.std_error(&errors->pub);
    errors->pub.error_exit = onError;
    errors->pub.emit_message = onMessage;
    errors->message[0] = '\0';
    errors->dataLost = false;

    if (setjmp(errors->jump)) {
        jpeg.destroy_decompress(&cinfo);
        return false;
    }
    jpeg.CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    progress.progress_monitor = onProgress;
    cinfo.progress = &progress;
    if (job->fd >= 0) {
        source->pub.init_source = fileSourceInit;
        source->pub.fill_input_buffer = fileSourceFill;
        source->pub.skip_input_data = fileSourceSkip;
        source->pub.resync_to_restart = jpeg.resync_to_restart;
        source->pub.term_source = fileSourceTerm;
        source->pub.next_input_byte = nullptr;
        source->pub.bytes_in_buffer = 0;
        source->fd = job->fd;
        source->offset = 0;
        source->end = job->size;
        cinfo.src = &source->pub;
    } else {
        jpeg.mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    }
    jpeg.save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg.read_header(&cinfo, TRUE);

    job->width = static_cast<int>(cinfo.image_width);
    job->height = static_cast<int>(cinfo.image_height);
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxJpegPixels) {
        std::snprintf(errors->message, sizeof errors->message, "o tamanho declarado, %u x %u pixels, é grande demais",
                      cinfo.image_width, cinfo.image_height);
        jpeg.destroy_decompress(&cinfo);
        return false;
    }
    job->orientation = orientationFromMarkers(&cinfo);
    if (job->headerOnly) {
        jpeg.destroy_decompress(&cinfo);
        return true;
    }

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : kRgb32;
    if (job->targetWidth > 0 && job->targetHeight > 0) {
        cinfo.scale_num = static_cast<unsigned>(jpegScaleEighths(QSize(job->width, job->height), job->orientation,
                                                                 QSize(job->targetWidth, job->targetHeight)));
        cinfo.scale_denom = 8;
    }
    jpeg.start_decompress(&cinfo);

    *job->image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                         QImage::Format_RGB32);
    if (job->image->isNull()) {
        std::snprintf(errors->message, sizeof errors->message, "não há memória para %u x %u pixels",
                      cinfo.output_width, cinfo.output_height);
        jpeg.destroy_decompress(&cinfo);
        return false;
    }
    if (cmyk) {
        const bool inverted = cinfo.saw_Adobe_marker;
        JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                    cinfo.output_width * 4, 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            const JDIMENSION y = cinfo.output_scanline;
            if (jpeg.read_scanlines(&cinfo, row, 1) != 1)
                break;
            cmykToRgb32(row[0], reinterpret_cast<QRgb*>(job->image->scanLine(static_cast<int>(y))), cinfo.output_width,
                        inverted);
        }
    } else {
        constexpr int kRows = 16;
        JSAMPROW rows[kRows];
        while (cinfo.output_scanline < cinfo.output_height) {
            const int first = static_cast<int>(cinfo.output_scanline);
            const int n = std::min<int>(kRows, static_cast<int>(cinfo.output_height) - first);
            for (int i = 0; i < n; ++i)
                rows[i] = job->image->scanLine(first + i);
            if (jpeg.read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n)) == 0)
                break;
        }
    }
    job->damaged = errors->dataLost;
    jpeg.destroy_decompress(&cinfo);
    return true;
}

} // namespace

QImage applyOrientation(const QImage& image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:   // transposed: the file's rows are the shown columns
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

int jpegScaleEighths(QSize stored, int orientation, QSize target)
{
    // The target is in shown pixels; a quarter turn swaps what the file's axes must cover.
    if (orientation >= 5)
        target.transpose();
    // libjpeg rounds scaled sizes up.
    for (int m = 1; m < 8; ++m) {
        const long long w = (static_cast<long long>(stored.width()) * m + 7) / 8;
        const long long h = (static_cast<long long>(stored.height()) * m + 7) / 8;
        if (w >= target.width() && h >= target.height())
            return m;
    }
    return 8;
}

bool looksLikeJpeg(std::string_view firstBytes)
{
    return firstBytes.size() >= 3 && static_cast<unsigned char>(firstBytes[0]) == 0xFF
        && static_cast<unsigned char>(firstBytes[1]) == 0xD8 && static_cast<unsigned char>(firstBytes[2]) == 0xFF;
}

namespace {

// Runs the decoder over what 'job' names: its bytes in memory, or its file a chunk at a time.
void run(DecodeJob& job, const std::string& name)
{
    ErrorManager errors;
    FileSource source{};
    std::unique_ptr<JOCTET[]> buffer;
    if (job.fd >= 0) {
        buffer = std::make_unique<JOCTET[]>(kFileChunk);
        source.buffer = buffer.get();
    }
    if (!runDecoder(libjpeg(), &job, &errors, &source))
        throw Error("Não foi possível ler a foto " + name + ": " + errors.message);
}

// The picture at 'target' (an empty size: its own size).
JpegImage decodeWhole(DecodeJob& job, QSize target, const std::string& name)
{
    QImage decoded;
    if (target.isValid() && !target.isEmpty()) {
        job.targetWidth = target.width();
        job.targetHeight = target.height();
    }
    job.image = &decoded;
    run(job, name);

    JpegImage result;
    result.image = applyOrientation(decoded, job.orientation);
    result.size = job.orientation >= 5 ? QSize(job.height, job.width) : QSize(job.width, job.height);
    result.damaged = job.damaged;
    if (job.targetWidth > 0 && result.image.size() != target)
        result.image = result.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return result;
}

QSize decodeHeader(DecodeJob& job, const std::string& name)
{
    job.headerOnly = true;
    run(job, name);
    return job.orientation >= 5 ? QSize(job.height, job.width) : QSize(job.width, job.height);
}

DecodeJob fileJob(int fd, std::uint64_t size, bool jpeg, const std::string& name, bool headerOnly)
{
    // Far above any photo's compressed size.
    if (size > kMaxJpegFileSize)
        throw Error("Não foi possível ler a foto " + name + ": o arquivo é grande demais");
    DecodeJob job;
    job.fd = fd;
    FileBytes file(fd, size);
    job.size = jpeg ? usableLength(file, headerOnly) : size;
    return job;
}

DecodeJob memoryJob(std::string_view bytes, bool headerOnly)
{
    DecodeJob job;
    job.data = reinterpret_cast<const unsigned char*>(bytes.data());
    MemoryBytes memory(bytes);
    job.size = looksLikeJpeg(bytes) ? usableLength(memory, headerOnly) : bytes.size();
    return job;
}

} // namespace

JpegImage decodeJpeg(std::string_view bytes, QSize target, const std::string& name)
{
    DecodeJob job = memoryJob(bytes, false);
    return decodeWhole(job, target, name);
}

QSize jpegShownSize(std::string_view bytes, const std::string& name)
{
    DecodeJob job = memoryJob(bytes, true);
    return decodeHeader(job, name);
}

JpegFile::JpegFile(const std::filesystem::path& fileName) : m_name(std::filesystem::absolute(fileName).string())
{
    const auto failed = [this] { return Error(formatMessage("Cannot open file %s", m_name)); };
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw failed();
    // O_NONBLOCK: should the name have become a FIFO since the check, opening it does not wait.
    m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        throw failed();
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        throw failed();
    }
    m_size = static_cast<std::uint64_t>(st.st_size);
    unsigned char first[3] = {};
    const std::size_t got = readAt(m_fd, first, sizeof first, 0);
    m_jpeg = ::looksLikeJpeg(std::string_view(reinterpret_cast<const char*>(first), got));
}

JpegFile::~JpegFile()
{
    ::close(m_fd);
}

QSize JpegFile::shownSize() const
{
    DecodeJob header = fileJob(m_fd, m_size, m_jpeg, m_name, true);
    return decodeHeader(header, m_name);
}

JpegImage JpegFile::decode(QSize target) const
{
    DecodeJob whole = fileJob(m_fd, m_size, m_jpeg, m_name, false);
    return decodeWhole(whole, target, m_name);
}

JpegImage loadJpeg(const std::filesystem::path& fileName, QSize target)
{
    return JpegFile(fileName).decode(target);
}
