#pragma once
#include "platform/pictures/wmf/metafile.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// What loading a metafile leaves for playing it: the file's bytes, where each record lies, and
// the bitmaps already decoded.
struct Metafile::Data {
    struct Record {
        std::uint16_t type = 0;
        std::uint32_t offset = 0;   // of the parameters, from the start of the file
        std::uint32_t size = 0;     // of the parameters, in bytes
    };
    std::string name;
    std::string bytes;
    std::vector<Record> records;
    std::unordered_map<std::size_t, QImage> bitmaps;   // by record number
    bool placeable = false;
    int objectCount = 0;
    double unitsPerInch = 96;   // logical units per inch at a 1:1 mapping
    QRectF frame;
    // The window and viewport before the first record: the frame itself, or a unit square when
    // the frame was found by measuring the drawing.
    QRectF initialWindow;
    QSize size;
};
