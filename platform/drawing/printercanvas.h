#pragma once
#include "platform/drawing/paintercanvas.h"

#include <memory>
#include <utility>

class QPagedPaintDevice;
class QPainter;

// A canvas on a printer page, in the printer's device pixels. Either on a painter that the caller
// has begun on the printer (with the printer's resolution as dpi), or on a paged device (a
// QPrinter, a PDF writer), for which the canvas opens its own painter (and so begins the job) and
// ends it when destroyed.
class PrinterCanvas : public PainterCanvas {
public:
    PrinterCanvas(QPainter& painter, int dpi);
    explicit PrinterCanvas(QPagedPaintDevice& printer);
    ~PrinterCanvas() override;

private:
    struct Owned;
    explicit PrinterCanvas(std::pair<std::unique_ptr<Owned>, QPainter*> made);
    std::unique_ptr<Owned> m_owned;
};
