#pragma once

#include <QtGlobal>

// What one request of the online client may take before it is given up.
struct RequestLimits
{
    // Longest silence of the server (Qt's transfer time-out).
    int silenceTimeoutMs = 0;
    // The whole request, from its start to the last byte of the answer.
    int deadlineMs = 0;
    // Largest answer body, counted as it is read, after any content encoding is undone.
    qint64 maxBytes = 0;
};

// The largest answers the application accepts, each far above what the services send: a
// search answer of ten hits is about 3.5 KB, a reverse-geocoding answer 1 to 2 KB and a chart's
// data under 1 KB; the climate page is an ordinary web page, typically a few hundred KB.
namespace AnswerSizeLimits {
constexpr qint64 search = 1024 * 1024;
constexpr qint64 climatePage = 8 * 1024 * 1024;
constexpr qint64 chart = 1024 * 1024;
constexpr qint64 reverseGeocode = 256 * 1024;
} // namespace AnswerSizeLimits
