#pragma once
#include "platform/drawing/printer.h"

#include <QString>

class QPagedPaintDevice;

// What a Printer draws on and asks about: a PDF writer (printer.cpp) or a QPrinter (printqueue.cpp,
// in the print-queue library). Only the two Printer sources include this.
class Printer::Device {
public:
    virtual ~Device() = default;
    virtual QPagedPaintDevice& paintDevice() const = 0;
    virtual int resolution() const = 0;
    // The print queue's name; empty for a device that writes a file.
    virtual QString queueName() const = 0;
    // The file written; empty for a job that goes to a print queue.
    virtual QString outputFileName() const = 0;
    // The sides the device was set up for, before Printer::setSides.
    virtual PrintSides sides() const = 0;
    virtual void setTitle(const QString& title) = 0;
    // Whether the queue is still among the printers of the system.
    virtual bool queueThere() const = 0;
    // After the painter has ended: puts into the PDF the marks Qt leaves out (see pdffinish.h), if
    // the device wrote a PDF. False when that failed.
    virtual bool finishPdf() = 0;
    // Drops what the device has of the job (the engine's job, the file or the bytes written).
    virtual void abortJob() = 0;
    virtual void discardOutput() = 0;
};

// Puts the PDF marks into a PDF file that Qt wrote. False when it could not be read or written again.
bool finishPdfFile(const QString& name);
