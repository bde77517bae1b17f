#include "geodata/GeoJson.h"

const AnyCodable::Array &AnyCodable::array() const
{
    static const Array empty;
    return isArray() ? std::get<Array>(m_value) : empty;
}

std::optional<GeoMapData> GeoMapData::decode(const QByteArray &, QString *)
{
    return std::nullopt;
}

QByteArray GeoMapData::encode() const
{
    return {};
}
