#pragma once
#include <QSize>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class QPainter;
class QRectF;

// A picture in one of the formats the program reads, decoded once and drawn many times.
class Graphic {
public:
    virtual ~Graphic() = default;
    // Natural size in pixels at 96 dpi.
    virtual QSize size() const = 0;
    // Draws the whole picture scaled into 'target' (painter coordinates), each axis on its own.
    // Leaves the painter's state as it found it.
    virtual void draw(QPainter& painter, const QRectF& target) const = 0;
    // The file was damaged (a JPEG cut short, say) and the picture holds what could be read.
    virtual bool damaged() const { return false; }
};

// A picture loaded from a file: JPEG photos, Windows metafiles (our own player) and bitmaps.
// The format is found from the file's first bytes (a JPEG's SOI marker, a PNG's signature, a
// metafile's header), else from its extension, letter case ignored: ".jpg"/".jpeg", ".wmf", ".bmp".
// Copies share the decoded picture.
// True when the bytes start as a PNG file does (the first six bytes of its signature).
bool looksLikePng(std::string_view firstBytes);

class Picture {
public:
    // Replaces the picture with the file's. Errors (the picture is left empty):
    //  - Error("Cannot open file <full name>") when the file is missing or unreadable;
    //  - Error("A imagem <full name> tem um formato que o programa não lê (.xyz)") for a format we
    //    do not read;
    //  - an Error naming the file and what is wrong with it for a damaged picture.
    // A file that a picture still held (this one or another) decoded, readable and unchanged since
    // (the same regular file, size and modification time), is not decoded anew: the picture shares
    // the decoded one. The preview loads its picture at every redraw, and the editor holds the
    // other pictures of its lists ready.
    void loadFromFile(const std::filesystem::path& fileName);
    // The same for a picture that will be drawn at 'target' pixels: a photo is decoded at a
    // reduced scale and smoothed down to exactly that size, so drawing it into a target-sized
    // rectangle copies pixels. Metafiles and bitmaps load as usual. size() stays the picture's own.
    void loadFromFile(const std::filesystem::path& fileName, QSize target);
    void clear();

    bool empty() const { return !m_graphic; }
    // Natural size at 96 dpi; 0 × 0 when empty.
    QSize size() const;
    // The name of the file loaded, without its folder.
    const std::string& fileName() const { return m_fileName; }
    // See Graphic::damaged().
    bool damaged() const { return m_graphic && m_graphic->damaged(); }

    // Draws the picture scaled into 'target'; nothing when empty.
    void draw(QPainter& painter, const QRectF& target) const;

    const std::shared_ptr<const Graphic>& graphic() const { return m_graphic; }

    // What was loaded, to know the same file again: the file as it was then and the target size.
    struct Stamp {
        std::filesystem::path path;
        QSize target;
        std::uintmax_t bytes = 0;
        std::filesystem::file_time_type modified;
        bool operator==(const Stamp&) const = default;
    };

private:
    std::shared_ptr<const Graphic> m_graphic;
    std::string m_fileName;
    Stamp m_stamp;
};
