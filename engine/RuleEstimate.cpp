#include "engine/RuleEstimate.h"

#include "engine/WindRange.h"

#include <QByteArray>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

namespace RuleEstimate {

namespace {

constexpr double speedSpan = 12.0;
constexpr double baseMeanSpeed = 8.0;
constexpr double rayleighScaleFactor = 1.128;
constexpr int hoursPerYear = 8760;
constexpr double alpineLatitudeLimit = 45.8;
constexpr double alpineLongitudeLimit = 12.0;
constexpr double prevailingSpeedFactor = 1.3;
constexpr double otherSpeedFactor = 0.85;
constexpr double productionHoursPerDay = 24.0;
constexpr int sectorCount = 16;

constexpr std::array<double, WindRange::classCount + 1> classBounds{0, 2, 5, 10, 20, 30, 40, 999};

using ClassFractions = std::array<double, WindRange::classCount>;

// Monthly factors of the mean speed, January first.
const QList<double> &defaultFactors()
{
    static const QList<double> table{1.12, 1.18, 1.15, 1.08, 0.96, 0.86,
                                     0.8,  0.84, 0.9,  1.02, 1.05, 1.09};
    return table;
}

const QList<double> &alpineFactors()
{
    static const QList<double> table{0.75, 0.85, 1.15, 1.25, 1.2,  1.15,
                                     1.1,  1.05, 0.95, 0.9,  0.85, 0.75};
    return table;
}

double baseMeanSpeedFor(double kwh)
{
    return (kwh - yieldOffset) / yieldSpan * speedSpan + baseMeanSpeed;
}

// Past this x, e^-x is below the smallest subnormal double and rounds to 0.
constexpr double zeroExpArgument = 745.2;

// e^-x, with the tail where the result is 0 cut off: glibc's exp() takes a slow path on
// arguments that underflow, and the top speed class (999 m/s) always does. NaN stays NaN.
double expOfMinus(double x)
{
    return x > zeroExpArgument ? 0.0 : std::exp(-x);
}

// Share of a Rayleigh distribution of scale c in each speed class. A scale of zero or NaN makes
// every share NaN; wholeCounts() turns those into zero counts.
ClassFractions classFractions(double c)
{
    ClassFractions fractions{};
    for (int i = 0; i < WindRange::classCount; ++i) {
        const double lo = classBounds[static_cast<std::size_t>(i)] / c;
        const double hi = classBounds[static_cast<std::size_t>(i) + 1] / c;
        fractions[static_cast<std::size_t>(i)] = expOfMinus(lo * lo) - expOfMinus(hi * hi);
    }
    return fractions;
}

// Rounds half away from zero; a NaN share gives no count at all.
int roundedCount(double value)
{
    return std::isnan(value) ? 0 : static_cast<int>(std::llround(value));
}

// Whole counts adding up to `total`: the rounding difference goes to the first largest class.
QList<int> wholeCounts(const ClassFractions &fractions, int total, bool correct)
{
    QList<int> counts;
    counts.reserve(WindRange::classCount);
    int sum = 0;
    for (double fraction : fractions) {
        counts.append(roundedCount(fraction * static_cast<double>(total)));
        sum += counts.last();
    }
    const int difference = total - sum;
    if (correct && difference != 0) {
        qsizetype largest = 0;
        for (qsizetype i = 1; i < counts.size(); ++i) {
            if (counts[i] > counts[largest])
                largest = i;
        }
        counts[largest] += difference;
    }
    return counts;
}

struct PrevailingSectors
{
    int a;
    int b;
};

PrevailingSectors prevailingSectors(const QString &region)
{
    const QString lower = region.toLower();
    if (lower.contains(u"sardegna"))
        return {12, 14};
    if (lower.contains(u"sicilia"))
        return {6, 14};
    if (lower.contains(u"liguria"))
        return {10, 0};
    if (lower.contains(u"friuli"))
        return {6, 2};
    return {6, 14};
}

class RoseRandom
{
public:
    explicit RoseRandom(std::uint64_t seed) : m_state(seed) {}

    double draw()
    {
        m_state = roseGeneratorStep(m_state);
        return static_cast<double>(m_state) / 2147483647.0;
    }

private:
    std::uint64_t m_state;
};

double listSum(const QList<double> &values)
{
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return sum;
}

const SolarData &northZone()
{
    static const SolarData zone(
        {5, 6, 8, 9, 10, 11, 14, 13, 10, 8, 5, 4}, {18, 16, 18, 17, 16, 15, 14, 15, 16, 17, 18, 19},
        {8, 6, 5, 4, 5, 4, 3, 3, 4, 6, 7, 8}, {9, 8, 11, 10, 11, 9, 8, 8, 9, 10, 11, 10});
    return zone;
}

const SolarData &centreZone()
{
    static const SolarData zone({7, 8, 11, 12, 14, 15, 18, 17, 13, 11, 7, 6},
                                {17, 14, 15, 14, 13, 12, 11, 12, 14, 15, 17, 18},
                                {7, 6, 5, 4, 4, 3, 2, 2, 3, 5, 6, 7},
                                {8, 7, 8, 8, 7, 5, 3, 4, 6, 8, 10, 9});
    return zone;
}

const SolarData &southZone()
{
    static const SolarData zone({10, 11, 14, 15, 17, 18, 22, 21, 17, 14, 10, 9},
                                {15, 13, 13, 12, 11, 10, 8, 9, 11, 13, 15, 16},
                                {6, 4, 4, 3, 3, 2, 1, 1, 2, 4, 5, 6},
                                {7, 6, 6, 5, 4, 3, 1, 2, 4, 7, 8, 8});
    return zone;
}

double roundHalfToEven(double value)
{
    // From 2^52 on every double is a whole number.
    if (!(std::fabs(value) < 4503599627370496.0))
        return value;
    const double floor = std::floor(value);
    const double rest = value - floor;
    if (rest < 0.5)
        return floor;
    if (rest > 0.5)
        return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

} // namespace

const QList<QString> &months()
{
    static const QList<QString> table{u"Gen"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs,
                                      u"Mag"_qs, u"Giu"_qs, u"Lug"_qs, u"Ago"_qs,
                                      u"Set"_qs, u"Ott"_qs, u"Nov"_qs, u"Dic"_qs};
    return table;
}

const QList<int> &daysInMonth()
{
    static const QList<int> table{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return table;
}

QList<double> monthlyFactors(std::optional<double> lat, std::optional<double> lon,
                             const QString &region)
{
    const QString lower = region.toLower();
    if (lower.contains(u"valle") || lower.contains(u"trentino"))
        return alpineFactors();
    if (lat && *lat > alpineLatitudeLimit && (!lon || *lon < alpineLongitudeLimit))
        return alpineFactors();
    return defaultFactors();
}

WindDistribution calculateMonthlyWindDistribution(double kwh, std::optional<double> lat,
                                                  std::optional<double> lon, const QString &region)
{
    const double mean = baseMeanSpeedFor(kwh);
    const QList<double> factors = monthlyFactors(lat, lon, region);
    WindDistribution result;
    for (qsizetype m = 0; m < months().size(); ++m) {
        const double scale = factors[m] * mean * rayleighScaleFactor;
        result.insert(months()[m], wholeCounts(classFractions(scale), daysInMonth()[m], true));
    }
    return result;
}

std::uint64_t roseSeed(const QString &cityLabel)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (char byte : cityLabel.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    // Absolute value of the hash read as a signed number; the most negative one stays 2^63.
    return static_cast<std::int64_t>(hash) < 0 ? 0 - hash : hash;
}

WindRoseData calculateWindRoseDataWithSeed(std::uint64_t seed, double kwh, const QString &region)
{
    const PrevailingSectors prevailing = prevailingSectors(region);
    const auto isPrevailing = [prevailing](int sector) {
        return sector == prevailing.a || sector == prevailing.b;
    };

    RoseRandom random(seed);
    std::array<double, sectorCount> weights{};
    for (int i = 0; i < sectorCount; ++i) {
        double weight = random.draw() * 0.02 + 0.02;
        if (isPrevailing(i))
            weight += 0.18 + 0.1 * random.draw();
        else if (isPrevailing((i + sectorCount - 1) % sectorCount) ||
                 isPrevailing((i + 1) % sectorCount))
            weight += 0.05 + 0.05 * random.draw();
        weights[static_cast<std::size_t>(i)] = weight;
    }
    double weightSum = 0.0;
    for (double weight : weights)
        weightSum += weight;

    const double mean = baseMeanSpeedFor(kwh);
    WindRoseData result;
    for (int d = 0; d < sectorCount; ++d) {
        const double share = weights[static_cast<std::size_t>(d)] / weightSum;
        const int hours = static_cast<int>(std::llround(share * hoursPerYear));
        const double speedFactor = isPrevailing(d) ? prevailingSpeedFactor : otherSpeedFactor;
        const double scale = speedFactor * mean * rayleighScaleFactor;
        result.insert(d, wholeCounts(classFractions(scale), hours, hours >= 1));
    }
    return result;
}

WindRoseData calculateWindRoseData(const QString &cityLabel, double kwh, std::optional<double>,
                                   std::optional<double>, const QString &region)
{
    return calculateWindRoseDataWithSeed(roseSeed(cityLabel), kwh, region);
}

double calculateProductionFromDistribution(const WindDistribution &dist, int kw)
{
    // Missing classes of a short list count as zero.
    std::array<qint64, WindRange::classCount> sums{};
    for (const QList<int> &counts : dist) {
        const qsizetype n = std::min<qsizetype>(counts.size(), WindRange::classCount);
        for (qsizetype i = 0; i < n; ++i)
            sums[static_cast<std::size_t>(i)] += counts[i];
    }
    const double s2 = static_cast<double>(sums[2]);
    const double s3 = static_cast<double>(sums[3]);
    const double s4 = static_cast<double>(sums[4]);
    const double s56 = static_cast<double>(sums[5] + sums[6]);
    const double h = productionHoursPerDay;

    double energy = 0.0;
    switch (kw) {
    case 1:
        energy = 0.0 + s2 * 0.25 + s3 * 0.5 * h + s4 * h + s56 * h;
        break;
    case 2:
        energy = 0.0 + s2 * 0.5 + s3 * h + s4 * 2.0 * h + s56 * 2.0 * h;
        break;
    default:
        energy = 0.0 + s3 * 1.5 * h + s4 * 3.0 * h + s56 * 2.0 * h;
        break;
    }
    return std::round(energy);
}

SolarData calculateOfflineSolarData(std::optional<double> lat, std::optional<double>,
                                    const QString &region)
{
    const QString lower = region.toLower();
    if (lower.contains(u"sicilia") || lower.contains(u"sardegna"))
        return southZone();
    const double d = lat ? 46.0 - *lat : 4.0;
    if (d > 4.5)
        return southZone();
    if (lower.contains(u"lazio") || lower.contains(u"campania") || d > 2.5)
        return centreZone();
    return northZone();
}

double calculateSolarProduction(const SolarData &solarData, int kw)
{
    const double total = (listSum(solarData.sunny) * 5.5 + listSum(solarData.partlyCloudy) * 2.8) +
                         listSum(solarData.overcast) * 0.8;
    return std::round(static_cast<double>(kw) * total);
}

QString formatDecimal(double value, int decimals, bool dropTrailingZeros)
{
    // Rounded first, so that a value just below zero does not show as "-0,0".
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0;
    QString text = QString::number(rounded, 'f', decimals);
    if (dropTrailingZeros && text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text.replace(u'.', u',');
}

QString formatKWh(double value)
{
    if (std::isnan(value))
        return u"nan"_qs;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_qs : u"inf"_qs;

    const double rounded = roundHalfToEven(value);
    // A whole double has at most 309 digits; to_chars writes them exactly, whatever the locale.
    std::array<char, std::numeric_limits<double>::max_exponent10 + 2> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                       std::fabs(rounded), std::chars_format::fixed, 0);
    const qsizetype digitCount = written.ptr - digits.data();

    QString text;
    text.reserve(digitCount + digitCount / 3 + 1);
    if (rounded < 0.0)
        text.append(u'-');
    for (qsizetype i = 0; i < digitCount; ++i) {
        if (i > 0 && (digitCount - i) % 3 == 0)
            text.append(u'.');
        text.append(QLatin1Char(digits[static_cast<std::size_t>(i)]));
    }
    return text;
}

} // namespace RuleEstimate
