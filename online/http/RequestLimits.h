#pragma once

#include <QtGlobal>

// What one request may take before it is given up.
struct RequestLimits
{
    // Longest silence of the server (Qt's transfer time-out).
    int silenceTimeoutMs = 0;
    // The whole request, from its start to the last byte of the answer.
    int deadlineMs = 0;
    // Largest answer body, counted as it is read, after any content encoding is undone.
    qint64 maxBytes = 0;
};
