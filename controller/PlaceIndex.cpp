#include "controller/PlaceIndex.h"

#include "controller/TextOrder.h"

#include <QHash>

#include <algorithm>

PlaceIndex::PlaceIndex(const LocationMap &table)
{
    struct Keyed
    {
        QString key;
        Entry entry;
    };
    QList<Keyed> keyed;
    keyed.reserve(table.size());
    QHash<QString, qsizetype> regionIndex;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const qsizetype index = regionIndex.value(it->region, m_regions.size());
        if (index == m_regions.size()) {
            regionIndex.insert(it->region, index);
            m_regions.append(it->region);
        }
        keyed.append({it.key().normalized(QString::NormalizationForm_C),
                      {it.key(), index, TextOrder::searchForm(it.key())}});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int order = TextOrder::compareCodePoints(a.key, b.key);
        return order != 0 ? order < 0
                          : TextOrder::compareCodePoints(a.entry.label, b.entry.label) < 0;
    });
    m_entries.reserve(keyed.size());
    for (Keyed &k : keyed)
        m_entries.append(std::move(k.entry));

    for (const Country &country : CountryCatalogue::all())
        m_countryLabels.append({country.id, matching(country, QString())});

    // The maximum does not depend on the order of the records.
    for (const Location &location : table) {
        if (!location.kwh1kw)
            continue;
        double &stored = m_provinceWindMap[location.province.toUpper()];
        stored = std::max(stored, *location.kwh1kw);
    }
}

QStringList PlaceIndex::labels(const Country &country) const
{
    for (const auto &[id, labels] : m_countryLabels) {
        if (id == country.id)
            return labels;
    }
    return matching(country, QString());
}

QStringList PlaceIndex::matching(const Country &country, const QString &query) const
{
    QStringList names;
    if (country.rows.kind == RegionFilter::Kind::NoRows)
        return names;
    QList<bool> included(m_regions.size());
    for (qsizetype i = 0; i < m_regions.size(); ++i)
        included[i] = country.rows.includes(m_regions[i]);
    const QString needle = TextOrder::searchForm(query.trimmed());
    for (const Entry &entry : m_entries) {
        if (included[entry.region] && (needle.isEmpty() || entry.searchForm.contains(needle)))
            names.append(entry.label);
    }
    return names;
}
