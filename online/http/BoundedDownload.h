#pragma once

#include "online/Cancellation.h"
#include "online/ServiceResult.h"
#include "online/http/RequestLimits.h"

#include <QByteArray>
#include <QCoroTask>

class QNetworkAccessManager;
class QNetworkRequest;

// One GET that cannot outgrow its limits, whatever the server does.
namespace BoundedDownload {

// Makes the session keep no cookie at all and follow a redirect only to the same scheme, host
// and port. Call it before the session is moved to another thread.
void secureSession(QNetworkAccessManager &session);

// The whole body of one GET, or why there is none. Status codes are not looked at: an error
// page is read like any other body. A body that passes `maxBytes` (after any content encoding
// is undone) ends the request at once as ServiceFault::TooLarge; a request not finished
// `deadlineMs` after its start, or silent for `silenceTimeoutMs`, as ServiceFault::Timeout; an
// encoding not asked for or damaged compressed data as ServiceFault::UnreadableContent; any
// other failed exchange as ServiceFault::Network with its QNetworkReply::NetworkError.
// Once `cancel` is cancelled the request is aborted (or never sent) and the result is
// ServiceError::cancelled(). Runs on the session's thread; the reply is always deleted.
QCoro::Task<ServiceResult<QByteArray>> get(QNetworkAccessManager &session, QNetworkRequest request,
                                           RequestLimits limits, CancelToken cancel = {});

} // namespace BoundedDownload
