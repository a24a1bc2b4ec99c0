#pragma once
#include "platform/pictures/wmf/wmfdata.h"

namespace wmf {

class DrawingState;

// Reads a loaded metafile's records, one switch over the record types, and turns each into
// calls on the drawing state. Parameters are read through a bounds-checked reader: a record too
// short for what it claims, and an unknown record, are skipped. Counts inside a record (points,
// polygons, characters, region scans) are capped by the bytes the record holds.
class RecordReader {
public:
    RecordReader(const Metafile::Data& data, DrawingState& state) : m_data(data), m_state(state) {}

    // Plays records [0, end).
    void play(std::size_t end);
    void play() { play(m_data.records.size()); }

private:
    void record(std::size_t index);

    const Metafile::Data& m_data;
    DrawingState& m_state;
};

// Records that draw something (the first drawing ends the search for a declared extent).
bool isDrawingRecord(std::uint16_t type);

} // namespace wmf
