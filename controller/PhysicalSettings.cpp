#include "controller/PhysicalSettings.h"

#include "datafiles/PhysicalData.h"

#include <algorithm>

QString PhysicalSettings::problem(PhysicalData &data) const
{
    using namespace PhysicalEstimate;
    if (!turbineName.isEmpty() && !data.turbine(turbineName))
        return tr("Turbina sconosciuta: %1").arg(turbineName);
    if (!isValidHubHeight(hubHeightM))
        return tr("L'altezza del mozzo va da 3 a 60 m.");
    if (!isValidWeibullK(weibullK))
        return tr("La forma di Weibull va da 1,2 a 3,0.");
    if (pvKWp && !isValidKWp(*pvKWp))
        return tr("La potenza fotovoltaica deve essere un numero positivo di kWp.");
    if (tiltDeg && !isValidTilt(*tiltDeg))
        return tr("L'inclinazione va da 0 a 90°.");
    if (azimuthDeg && !isValidAzimuth(*azimuthDeg))
        return tr("L'orientamento va da -180 a 180°.");
    return QString();
}

std::optional<PhysicalEstimate::Options>
PhysicalSettings::options(PhysicalData &data, qint64 turbineKW, qint64 quantity) const
{
    if (!problem(data).isEmpty() || !PhysicalEstimate::isValidQuantity(quantity))
        return std::nullopt;
    const Turbine *turbine =
        turbineName.isEmpty() ? data.presetTurbine(double(turbineKW)) : data.turbine(turbineName);
    if (!turbine)
        return std::nullopt;
    PhysicalEstimate::Options options;
    options.turbine = *turbine;
    options.quantity = quantity;
    options.hubHeightM = hubHeightM;
    options.site = site;
    options.weibullK = weibullK;
    // By default as many kWp as the turbines have kW together, as the rule-based PV figure,
    // within the powers the estimate takes.
    options.kWp =
        pvKWp.value_or(std::min(double(turbineKW) * double(quantity), PhysicalEstimate::maxKWp));
    options.tiltDeg = tiltDeg;
    options.azimuthDeg = azimuthDeg;
    return options;
}
