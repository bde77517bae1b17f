// The estimate's report: one PDF of Roma's estimate written to a file, against the floor of an
// empty A4 PDF of as many pages written the same way, in interleaved pairs (thread CPU time).
#include "controller/EstimateController.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "report/ReportFiles.h"
#include "report/ReportModel.h"
#include "report/ReportPainter.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

// Roma's estimate as the window shows it, on the embedded data.
std::optional<ReportModel> romaReport()
{
    static OfflineDataStore offlineData;
    static PhysicalData physicalData;
    EstimateController controller({&offlineData, nullptr, nullptr, &physicalData});
    controller.loadPlaceTable();
    controller.setSelectedCountry(CountryId::Italy);
    controller.setSelectedLocationLabel(u"Roma (RM)"_qs);
    return ReportModel::from(controller, QDate(2025, 3, 14));
}

bool writeEmptyPdf(const QString &path)
{
    return !ReportFiles::writeAtomically(path, [](QIODevice &device) {
        QPdfWriter writer(&device);
        writer.setResolution(ReportPainter::resolution);
        writer.setPageLayout(ReportPainter::pageLayout());
        QPainter painter(&writer);
        for (int page = 1; page < ReportPainter::pageCount; ++page)
            writer.newPage();
        return painter.end();
    });
}

void pdfReport(benchmark::State &state)
{
    const std::optional<ReportModel> model = romaReport();
    QTemporaryDir folder;
    if (!model || !model->physical || !folder.isValid()) {
        state.SkipWithError("no estimate for Roma");
        return;
    }
    const QString report = folder.filePath(u"report.pdf"_qs);
    const QString empty = folder.filePath(u"empty.pdf"_qs);
    bool written = true;
    interleaved(
        state, [&] { written = !ReportFiles::writePdf(report, *model) && written; },
        [&] { written = writeEmptyPdf(empty) && written; });
    if (!written)
        state.SkipWithError("a PDF was not written");
    state.counters["pdf_kB"] = double(QFileInfo(report).size()) / 1e3;
}
BENCHMARK(pdfReport)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
