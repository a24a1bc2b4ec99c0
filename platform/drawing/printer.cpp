/*
 * Carries one print job at a time from beginDoc to endDoc or abort, with m_job set for just that
 * span. beginDoc picks the route: a device with a file name is drawn on directly, while a queue
 * job goes to the handler's device if a handler is set. endDoc follows the same route back, asking
 * the handler, the queue or the PDF finishing step whether the job succeeded. newPage, turnPage,
 * endDoc and abort do nothing when no job is open.
 */
#include "platform/drawing/printer.h"

#include "platform/base/errors.h"
#include "platform/drawing/pdffinish.h"
#include "platform/drawing/printdevice.h"
#include "platform/drawing/printercanvas.h"
#include "platform/storage/files.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>
#include <utility>

namespace {

// Holds the one handler that beginDoc, endDoc and setPrintQueueHandler share across all Printer
// objects; nothing here locks it.
PrintQueueHandler& queueHandler()
{
    static PrintQueueHandler handler;
    return handler;
}

// A PDF drawn into memory by a QPdfWriter.
class PdfDevice final : public Printer::Device {
public:
    PdfDevice(QPdfWriter& pdf, QBuffer& buffer, const QString& fileName)
        : m_pdf(pdf), m_buffer(buffer), m_fileName(fileName)
    {
    }
    QPagedPaintDevice& paintDevice() const override { return m_pdf; }
    int resolution() const override { return m_pdf.resolution(); }
    QString queueName() const override { return {}; }
    // This name decides the route too: if it were empty, printsToFile would be false and endDoc
    // would skip finishPdf.
    QString outputFileName() const override { return m_fileName; }
    PrintSides sides() const override { return PrintSides::OneSided; }
    void setTitle(const QString& title) override { m_pdf.setTitle(title); }
    bool queueThere() const override { return true; }
    // No result from the free function means the bytes stay as drawn, which counts as success. The
    // leading :: is needed, since the plain name would find this member.
    bool finishPdf() override
    {
        if (std::optional<QByteArray> finished = ::finishPdf(m_buffer.data()))
            m_buffer.buffer() = std::move(*finished);
        return true;
    }
    // Nothing to withdraw here: Printer::abort ends the painter and then has discardOutput empty
    // the buffer.
    void abortJob() override {}
    void discardOutput() override { m_buffer.buffer().clear(); }

private:
    QPdfWriter& m_pdf;
    QBuffer& m_buffer;
    QString m_fileName;
};

} // namespace

// A file that needs no marks, or has a layout finishPdf does not handle, is left alone and gives
// true. The reading handle is closed before the file is written again under the same name.
bool finishPdfFile(const QString& name)
{
    QFile in(name);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const std::optional<QByteArray> finished = finishPdf(in.readAll());
    in.close();
    if (!finished)
        return true;
    try {
        writeFileAtomically(name.toStdString(),
                            std::string_view(finished->constData(), static_cast<std::size_t>(finished->size())));
    } catch (const Error&) {
        return false;
    }
    return true;
}

PrintQueueHandler setPrintQueueHandler(PrintQueueHandler handler)
{
    return std::exchange(queueHandler(), std::move(handler));
}

// At 600 dpi a printable width of 4725 pixels gives 4725 × 25.4 / 600 = 200.025 mm. A dpi of zero
// or less gives 0 mm instead of a division by zero.
DeviceMeasures measuresOf(const QPageLayout& layout, int dpi)
{
    const QRect page = layout.paintRectPixels(dpi);
    const QRect paper = layout.fullRectPixels(dpi);

    DeviceMeasures m;
    m.dpi = dpi;
    m.pageWidth = page.width();
    m.pageHeight = page.height();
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

// The canvas draws through the painter, so it is declared after it and destroyed before it.
struct Printer::Job {
    QPainter painter;
    std::unique_ptr<PrinterCanvas> canvas;
    bool standIn = false;   // drawn on a test's device instead of the QPrinter
};

Printer::Printer(std::unique_ptr<Device> device) : m_device(std::move(device)) {}

Printer::Printer(QPdfWriter& pdf, QBuffer& buffer, const QString& fileName)
    : Printer(std::make_unique<PdfDevice>(pdf, buffer, fileName))
{
}

QPagedPaintDevice& Printer::device() const
{
    return m_device->paintDevice();
}

int Printer::resolution() const
{
    return m_device->resolution();
}

QString Printer::queueName() const
{
    return m_device->queueName();
}

// Aborts while m_device still exists, because abort calls into it.
Printer::~Printer()
{
    if (m_job)
        abort();
}

DeviceMeasures Printer::measures() const
{
    return measuresOf(device().pageLayout(), resolution());
}

bool Printer::printsToFile() const
{
    return !outputFileName().isEmpty();
}

QString Printer::outputFileName() const
{
    return m_device->outputFileName();
}

void Printer::setSides(PrintSides sides)
{
    m_sides = sides;
}

PrintSides Printer::sides() const
{
    // A value from setSides wins over the device's and is never passed on to the device.
    return m_sides ? *m_sides : m_device->sides();
}

bool Printer::landscape() const
{
    return device().pageLayout().orientation() == QPageLayout::Landscape;
}

void Printer::setTitle(const QString& title)
{
    // Reaches the device at the next beginDoc, so a job already open keeps its title.
    m_title = title;
}

const QString& Printer::title() const
{
    return m_title;
}

QString Printer::deviceName() const
{
    return printsToFile() ? outputFileName() : queueName();
}

// The job stays in a local variable until all steps have succeeded. A throw therefore leaves m_job
// empty, and beginDoc can be called again.
Canvas& Printer::beginDoc()
{
    if (m_job)
        throw Error("A print job is already open");
    m_device->setTitle(m_title);
    auto job = std::make_unique<Job>();
    const auto refused = [&] {
        return PrintJobError(formatMessage("Não foi possível começar a imprimir em %s", deviceName().toStdString()));
    };
    const PrintQueueHandler& handler = queueHandler();
    if (!printsToFile() && handler.begin) {
        QPaintDevice* standIn = handler.begin(queueName(), m_title);
        if (!standIn || !job->painter.begin(standIn))
            throw refused();
        job->standIn = true;
    } else {
        if (!printsToFile() && !m_device->queueThere())
            throw refused();
        if (!job->painter.begin(&device()))
            throw refused();
    }
    // The resolution is that of the Printer's own device, even when the painter draws on the
    // handler's.
    job->canvas = std::make_unique<PrinterCanvas>(job->painter, resolution());
    m_job = std::move(job);
    return *m_job->canvas;
}

void Printer::newPage()
{
    // The handler gives a plain QPaintDevice, which has no pages to advance, so later pages of
    // such a job land on the same surface.
    if (m_job && !m_job->standIn)
        device().newPage();
}

void Printer::turnPage()
{
    if (!m_job)
        return;
    // Device pixels start at the printable area's corner: the sheet's centre lies at
    // (offset + paper / 2) − offset on the paper, so a point p goes to paper − 2 × offset − p.
    const DeviceMeasures m = measures();
    // With paper 4960 wide and an offset of 100, x = 0 goes to 4760 and x = 4760 to 0. The
    // transform is replaced, not combined, so a second call does not turn the page back.
    m_job->painter.setTransform(QTransform(-1, 0, 0, -1, m.paperWidth - 2 * m.offsetX, m.paperHeight - 2 * m.offsetY));
}

// The canvas goes before its painter ends, and standIn is read before the job is dropped. The job
// is closed before the outcome is examined, so a throw leaves none open.
void Printer::endDoc()
{
    if (!m_job)
        return;
    m_job->canvas.reset();
    bool taken = m_job->painter.end();
    const bool standIn = m_job->standIn;
    m_job.reset();
    if (standIn) {
        const PrintQueueHandler& handler = queueHandler();
        // The handler is asked first, so it hears of the end even when the painter failed. Without
        // an 'end' function the job counts as not taken.
        taken = handler.end && handler.end(queueName()) && taken;
    } else if (!printsToFile()) {
        // Qt hands the job to the queue without telling whether the queue took it; a queue that
        // is gone by now did not.
        taken = taken && m_device->queueThere();
    }
    // Has to wait for the painter's end, since the PDF's cross-reference table is written only
    // then.
    if (taken && !standIn && printsToFile())
        taken = m_device->finishPdf();
    if (!taken) {
        if (printsToFile())
            m_device->discardOutput();
        throw PrintJobError(formatMessage("Não foi possível terminar de imprimir em %s", deviceName().toStdString()));
    }
    // Failed and aborted jobs are not counted.
    ++m_jobsEnded;
}

// The device is told before the painter ends, while its job is still open. Output is discarded
// last, because ending the painter can still write to it.
void Printer::abort()
{
    if (!m_job)
        return;
    if (!m_job->standIn)
        m_device->abortJob();
    m_job->canvas.reset();
    m_job->painter.end();
    m_job.reset();
    // Whatever the engine wrote of the page is no document: it goes.
    if (printsToFile())
        m_device->discardOutput();
}

bool Printer::printing() const
{
    return static_cast<bool>(m_job);
}
