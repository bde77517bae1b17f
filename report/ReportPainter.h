#pragma once

#include "globe_maps/GlobePainter.h"
#include "globe_maps/MapPainter.h"
#include "report/ReportModel.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QSizeF>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// Lays a report's three A4 pages out on any paged device (PDF writer, printer) or, page by page,
// on any painter. Everything is drawn as vectors and text, through the window's own chart, map
// and globe painters.
//
// The layout's unit is the window's device-independent pixel, 1/96 inch; the painter scales
// it to the device. The distribution table sizes its text in points, so a device should be
// set to `resolution` (prepare() does it for a PDF writer; the printer's caller sets it) for
// the table to keep its proportions.
class ReportPainter
{
    Q_DECLARE_TR_FUNCTIONS(ReportPainter)

public:
    static constexpr int pageCount = 3;
    static constexpr int resolution = 96;
    // A4 portrait with 12 mm margins on every side.
    static QPageLayout pageLayout();

    explicit ReportPainter(ReportModel model);

    const ReportModel &model() const { return m_model; }

    // Paints every page through `painter`, already begun on `device`, starting a new page
    // between pages. False when the device refuses a new page.
    bool paint(QPainter &painter, QPagedPaintDevice &device);
    // Page `page` (0 to 2) in layout units on an area of `size` from the painter's origin.
    void paintPage(QPainter &painter, const QSizeF &size, int page);

    // Writes the whole report as a PDF into `device` (open for writing). False on a failure.
    bool writePdf(QIODevice &device);

private:
    void paintFirstPage(QPainter &painter, const QSizeF &size);
    void paintSecondPage(QPainter &painter, const QSizeF &size);
    // "Convenienza": the money's inputs, results and sources, and the turbine comparison.
    void paintEconomicsPage(QPainter &painter, const QSizeF &size);
    qreal paintEconomicsInputs(QPainter &painter, qreal top, qreal width);
    qreal paintEconomicsResults(QPainter &painter, qreal top, qreal width);
    qreal paintComparison(QPainter &painter, qreal top, qreal width);
    void paintFooter(QPainter &painter, const QSizeF &size, int page);
    // Where the rule-based climate comes from: the service, the table or the default yields.
    QString climateSource() const;
    qreal paintHeader(QPainter &painter, qreal width);
    qreal paintInputs(QPainter &painter, qreal top, qreal width);
    qreal paintResults(QPainter &painter, qreal top, qreal width);
    qreal paintPhysical(QPainter &painter, qreal top, qreal width);
    void paintPlace(QPainter &painter, const QRectF &rect);
    qreal paintMonthlyTable(QPainter &painter, qreal top, qreal width);
    qreal paintRoseTable(QPainter &painter, qreal top, qreal width);
    qreal paintSources(QPainter &painter, qreal top, qreal width);

    ReportModel m_model;
    MapPainter m_mapPainter;
    GlobePainter m_globePainter;
};
