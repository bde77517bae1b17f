#include "globe_maps/FeatureStyle.h"

#include "engine/RuleEstimate.h"
#include "globe_maps/MapStyle.h"
#include "style/WindColors.h"

namespace {

constexpr double windFallbackKWh = 3200.0;

QString propertyText(const QMap<QString, StringAnyDecodable> &properties, const QString &key)
{
    const auto found = properties.constFind(key);
    return found == properties.cend() ? QString() : found->value;
}

} // namespace

FeatureKeys FeatureKeys::of(const QMap<QString, StringAnyDecodable> &properties)
{
    FeatureKeys keys;
    const QString name = properties.contains(u"regione"_qs)
                             ? propertyText(properties, u"regione"_qs)
                             : propertyText(properties, u"provincia"_qs);
    const QString code = propertyText(properties, u"sigla"_qs);
    keys.lowerName = name.toLower();
    keys.lowerCode = code.toLower();
    keys.upperCode = code.toUpper();
    return keys;
}

FeatureStyle featureStyle(const MapInputs &inputs, const FeatureKeys &keys)
{
    const MapStyle &colours = mapStyle();

    if (inputs.mapType == MapType::wind) {
        const auto found = inputs.provinceWindMap.constFind(keys.upperCode);
        const double kwh = found == inputs.provinceWindMap.cend() ? windFallbackKWh : found.value();
        return FeatureStyle{WindColors::forYield(kwh), colours.windStroke, 1.0};
    }

    bool selected = false;
    if (inputs.mapType == MapType::region && inputs.selectedRegion)
        selected = keys.lowerName == inputs.selectedRegion->toLower();
    else if (inputs.selectedProvince)
        selected = keys.lowerCode == inputs.selectedProvince->toLower();

    if (inputs.mapType == MapType::region)
        return selected ? colours.regionSelected : colours.region;
    return selected ? colours.provinceSelected : colours.province;
}

FeatureStyle featureStyle(const MapInputs &inputs,
                          const QMap<QString, StringAnyDecodable> &properties)
{
    return featureStyle(inputs, FeatureKeys::of(properties));
}
