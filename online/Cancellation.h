#pragma once

#include "online/ServiceResult.h"

#include <QObject>

#include <memory>

// Lets whoever started a request give it up: the service aborts what is in flight for it and
// starts nothing more. Shared by the caller and the service's task; cancelling is final.
class Cancellation : public QObject
{
    Q_OBJECT

public:
    bool isCancelled() const { return m_cancelled; }
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

using CancelToken = std::shared_ptr<Cancellation>;

// A new token that nothing has cancelled yet.
CancelToken newCancelToken();

// True when the token exists and has been cancelled.
bool isCancelled(const CancelToken &token);
