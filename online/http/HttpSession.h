#pragma once

#include "online/Cancellation.h"
#include "online/ServiceResult.h"
#include "online/http/RequestLimits.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSslCertificate>

#include <memory>
#include <mutex>

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;

// One network session that any number of online services share. It is made for the first
// exchange (a run that never goes online does not load the network stack), keeps no cookie,
// follows a redirect only to the same scheme, host and port, and lives on the application's
// thread whichever thread made it.
class HttpSession
{
public:
    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession &) = delete;
    HttpSession &operator=(const HttpSession &) = delete;

    // The session of the application's default services; it goes before the application
    // object does.
    static HttpSession &shared();

    // The whole body of one GET within `limits`, or why there is none (BoundedDownload::get).
    // Must be awaited on the application's thread (see resumeOnMainThread).
    QCoro::Task<ServiceResult<QByteArray>> get(const QNetworkRequest &request, RequestLimits limits,
                                               const CancelToken &cancel = {});

    // A GET of `url` sent as `userAgent` in the interface's language, trusting
    // `extraCertificates` besides the system's.
    static QNetworkRequest request(const QUrl &url, const QByteArray &userAgent,
                                   const QList<QSslCertificate> &extraCertificates);

private:
    QNetworkAccessManager &manager();

    std::once_flag m_made;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
