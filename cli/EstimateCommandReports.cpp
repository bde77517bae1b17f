// The estimator with the report's writers, apart from the estimates: the PDF needs Qt Gui, which
// the estimator's own program, leaving these runs to the full one, then never loads.
#include "cli/EstimateCommand.h"

#include "report/ReportFiles.h"

namespace EstimateCommand {

int run(const Invocation &invocation, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder)
{
    return run(invocation, out, err, climate, geocoder,
               {&ReportFiles::writePdf, &ReportFiles::writeCsv, &ReportFiles::writePdfAndCsv});
}

int run(QStringList arguments, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder)
{
    return run(Invocation(std::move(arguments)), out, err, climate, geocoder);
}

} // namespace EstimateCommand
