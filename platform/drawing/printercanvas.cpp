/*
 * Gives a painter canvas the font cache and resolution it needs, using either the caller's running
 * painter or one it opens itself, with both public constructors meeting in the private one.
 */
#include "platform/drawing/printercanvas.h"

#include "platform/drawing/fontcache.h"

#include <QPagedPaintDevice>
#include <QPainter>

struct PrinterCanvas::Owned {
    explicit Owned(QPaintDevice* device) : fonts(device) {}
    FontCache fonts;
    std::unique_ptr<QPainter> painter;
    int dpi = 96;
};

PrinterCanvas::PrinterCanvas(QPainter& painter, int dpi)
    : PrinterCanvas([&painter, dpi] {
          auto owned = std::make_unique<Owned>(painter.device());
          owned->dpi = dpi;
          return std::make_pair(std::move(owned), &painter);
      }())
{
}

PrinterCanvas::PrinterCanvas(QPagedPaintDevice& printer)
    : PrinterCanvas([&printer] {
          auto owned = std::make_unique<Owned>(&printer);
          owned->dpi = printer.logicalDpiX();
          owned->painter = std::make_unique<QPainter>(&printer);
          QPainter* painter = owned->painter.get();
          return std::make_pair(std::move(owned), painter);
      }())
{
}

// The base is built first, from objects inside Owned; moving the pointer afterwards leaves them at
// the same address.
PrinterCanvas::PrinterCanvas(std::pair<std::unique_ptr<Owned>, QPainter*> made)
    : PainterCanvas(*made.second, made.first->dpi, made.first->fonts), m_owned(std::move(made.first))
{
}

// A painter supplied by the caller is not held in Owned, so it stays active for the caller to end.
PrinterCanvas::~PrinterCanvas()
{
    if (m_owned->painter && m_owned->painter->isActive())
        m_owned->painter->end();
}
