#pragma once

#include <QList>

// Monthly sky conditions of a place: days per month, January first.
struct SolarData
{
    SolarData() = default;
    SolarData(QList<double> sunny, QList<double> partlyCloudy, QList<double> overcast,
              QList<double> precip)
        : sunny(std::move(sunny)), partlyCloudy(std::move(partlyCloudy)),
          overcast(std::move(overcast)), precip(std::move(precip))
    {
    }

    QList<double> sunny;
    QList<double> partlyCloudy;
    QList<double> overcast;
    QList<double> precip;

    friend bool operator==(const SolarData &, const SolarData &) = default;
};
