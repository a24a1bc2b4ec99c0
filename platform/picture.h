#pragma once
#include <QSize>
#include <filesystem>
#include <memory>
#include <string>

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
};

// A picture loaded from a file, chosen by the file's extension (letter case ignored):
// ".wmf" Windows metafiles (our own player), ".bmp" bitmaps. Copies share the decoded picture.
class Picture {
public:
    // Replaces the picture with the file's. Errors (the picture is left empty):
    //  - Error("Cannot open file <full name>") when the file is missing or unreadable;
    //  - Error("Unknown picture file extension (.xyz)") for a format we do not read;
    //  - an Error naming the file and what is wrong with it for a damaged picture.
    void loadFromFile(const std::filesystem::path& fileName);
    void clear();

    bool empty() const { return !m_graphic; }
    // Natural size at 96 dpi; 0 × 0 when empty.
    QSize size() const;
    // The name of the file loaded, without its folder.
    const std::string& fileName() const { return m_fileName; }

    // Draws the picture scaled into 'target'; nothing when empty.
    void draw(QPainter& painter, const QRectF& target) const;

    const std::shared_ptr<const Graphic>& graphic() const { return m_graphic; }

private:
    std::shared_ptr<const Graphic> m_graphic;
    std::string m_fileName;
};
