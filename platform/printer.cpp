/*
 * Runs one print job at a time on a borrowed QPrinter and measures its page. beginDoc builds a
 * Job, whose canvas is made over a painter opened on the printer, and a set m_job is what marks a
 * job as open. newPage, endDoc and abort do nothing without one. endDoc counts the job, while
 * abort drops it uncounted.
 */
#include "platform/printer.h"

#include "platform/errors.h"
#include "platform/printercanvas.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

DeviceMeasures measuresOf(const QPrinter& printer)
{
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect page = layout.paintRectPixels(dpi);
    const QRect paper = layout.fullRectPixels(dpi);

    DeviceMeasures m;
    m.dpi = dpi;
    m.pageWidth = page.width();
    m.pageHeight = page.height();
    // 4800 pixels at 600 dpi give 4800 * 25.4 / 600 = 203.2 mm; a resolution of zero gives 0
    // rather than a division by zero.
    m.widthMm = dpi > 0 ? m.pageWidth * 25.4 / dpi : 0;
    m.heightMm = dpi > 0 ? m.pageHeight * 25.4 / dpi : 0;
    const bool paperKnown = paper.isValid() && page.left() >= 0 && page.top() >= 0 &&
                            page.left() + m.pageWidth <= paper.width() && page.top() + m.pageHeight <= paper.height();
    if (paperKnown) {
        m.offsetX = page.left();
        m.offsetY = page.top();
        m.paperWidth = paper.width();
        m.paperHeight = paper.height();
    } else {
        m.offsetX = 0;
        m.offsetY = 0;
        m.paperWidth = m.pageWidth;
        m.paperHeight = m.pageHeight;
    }
    return m;
}

// Members die in reverse order, so the canvas goes before the painter it was built on.
struct Printer::Job {
    QPainter painter;
    std::unique_ptr<PrinterCanvas> canvas;
};

Printer::Printer(QPrinter& printer) : m_printer(printer) {}

Printer::~Printer()
{
    if (m_job)
        abort();
}

DeviceMeasures Printer::measures() const
{
    return measuresOf(m_printer);
}

bool Printer::printsToFile() const
{
    return !m_printer.outputFileName().isEmpty();
}

QString Printer::outputFileName() const
{
    return m_printer.outputFileName();
}

void Printer::setTitle(const QString& title)
{
    m_title = title;
}

const QString& Printer::title() const
{
    return m_title;
}

Canvas& Printer::beginDoc()
{
    if (m_job)
        throw Error("A print job is already open");
    m_printer.setDocName(m_title);
    // Held locally until painter and canvas both exist: if either fails, m_job stays empty and
    // beginDoc can be called again.
    auto job = std::make_unique<Job>();
    if (!job->painter.begin(&m_printer)) {
        const QString name = printsToFile() ? m_printer.outputFileName() : m_printer.printerName();
        throw Error(formatMessage("Cannot start printing on %s", name.toStdString()));
    }
    job->canvas = std::make_unique<PrinterCanvas>(job->painter, m_printer.resolution());
    m_job = std::move(job);
    return *m_job->canvas;
}

void Printer::newPage()
{
    if (m_job)
        m_printer.newPage();
}

void Printer::endDoc()
{
    if (!m_job)
        return;
    m_job->canvas.reset();
    m_job->painter.end();
    m_job.reset();
    ++m_jobsEnded;
}

void Printer::abort()
{
    if (!m_job)
        return;
    // Taken before the job is torn down; it stays empty for a print queue, so nothing is removed
    // then.
    const QString file = printsToFile() ? m_printer.outputFileName() : QString();
    m_printer.abort();
    m_job->canvas.reset();
    m_job->painter.end();
    m_job.reset();
    // Whatever the engine wrote of the page is no document: it goes.
    if (!file.isEmpty())
        QFile::remove(file);
}

bool Printer::printing() const
{
    return static_cast<bool>(m_job);
}
