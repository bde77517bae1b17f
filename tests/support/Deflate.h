#pragma once

#include <QByteArray>

#include <zlib.h>

// `data` deflated at the highest level: `windowBits` 31 gives gzip, 15 zlib, -15 bare blocks;
// `flush` Z_FINISH ends the stream, Z_FULL_FLUSH leaves it open at a block that needs nothing
// before it.
inline QByteArray deflated(const QByteArray &data, int windowBits, int flush = Z_FINISH)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, flush);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
