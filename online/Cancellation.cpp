#include "online/Cancellation.h"

void Cancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

CancelToken newCancelToken()
{
    return std::make_shared<Cancellation>();
}

bool isCancelled(const CancelToken &token)
{
    return token && token->isCancelled();
}
