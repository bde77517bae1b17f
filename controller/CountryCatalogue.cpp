#include "controller/CountryCatalogue.h"

#include <algorithm>

bool RegionFilter::includes(const QString &region) const
{
    switch (kind) {
    case Kind::NoRows:
        return false;
    case Kind::OnlyRegions:
        return regions.contains(region);
    case Kind::AllButRegions:
        return !regions.contains(region);
    }
    return false;
}

QString Country::displayName() const
{
    return QCoreApplication::translate("CountryCatalogue", sourceName);
}

const QList<Country> &CountryCatalogue::all()
{
    using Kind = RegionFilter::Kind;
    // The regions of the offline table that are countries of their own.
    static const QString sanMarinoRegion = u"San Marino"_qs;
    static const QString vaticanRegion = u"Vaticano"_qs;
    static const QList<Country> countries{
        {CountryId::Online, QT_TR_NOOP("Altre località online"), {}, {}, {}, {Kind::NoRows, {}}},
        {CountryId::Italy,
         QT_TR_NOOP("Italia"),
         u"regioni.json"_qs,
         u"province.json"_qs,
         u"flag_it"_qs,
         {Kind::AllButRegions, {sanMarinoRegion, vaticanRegion}}},
        {CountryId::SanMarino,
         QT_TR_NOOP("San Marino"),
         u"san_marino_regioni.json"_qs,
         u"san_marino_province.json"_qs,
         u"flag_sm"_qs,
         {Kind::OnlyRegions, {sanMarinoRegion}}},
        {CountryId::Vatican,
         QT_TR_NOOP("Città del Vaticano"),
         u"vatican_regioni.json"_qs,
         u"vatican_province.json"_qs,
         u"flag_vc"_qs,
         {Kind::OnlyRegions, {vaticanRegion}}},
    };
    return countries;
}

const Country &CountryCatalogue::country(CountryId id)
{
    const QList<Country> &countries = all();
    return *std::find_if(countries.cbegin(), countries.cend(),
                         [id](const Country &c) { return c.id == id; });
}

std::optional<CountryId> CountryCatalogue::idNamed(const QString &name)
{
    for (const Country &c : all()) {
        if (name == QString::fromUtf8(c.sourceName))
            return c.id;
    }
    return std::nullopt;
}

QString CountryCatalogue::onlinePlaceholder()
{
    return tr("Utilizza la barra di ricerca o il Globo per trovare città online...");
}
