#pragma once
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class QPainter;

// A Windows metafile, placeable (with the 22-byte header that gives its bounding box and units
// per inch) or plain, checked once when it is loaded and played as often as wanted.
//
// Loading checks the structure: the headers, and that every record lies inside the file. A file
// that fails gives Error("Metarquivo inválido <name>: <reason>"). Records are then played leniently:
// one too short for its parameters, an unknown one, or one naming an object that does not exist
// is skipped, and a bitmap that is too large or damaged is left out.
class Metafile {
public:
    struct Data;

    // Error("Cannot open file <full name>") when the file cannot be read.
    static Metafile load(const std::filesystem::path& fileName);
    // 'name' is used in error messages.
    static Metafile fromBytes(std::string bytes, const std::string& name);

    // Natural size in pixels at 96 dpi (never less than 1 × 1).
    QSize size() const;
    // The rectangle of logical coordinates that is drawn into the target.
    QRectF frame() const;
    bool placeable() const;
    int recordCount() const;

    // Plays the metafile scaled into 'target' (painter coordinates), each axis on its own, clipped
    // to it. Shapes are antialiased when the painter's Antialiasing hint is on. The painter's state
    // is left as it was.
    void play(QPainter& painter, const QRectF& target) const;

private:
    explicit Metafile(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}
    std::shared_ptr<const Data> m_data;
};
