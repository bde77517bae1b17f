#include "online/http/HttpSession.h"

#include "online/http/ApplicationInstance.h"
#include "online/http/BoundedDownload.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace {

// The interface's language alone: Qt would send the system's list of languages. The interface
// is English when the default locale is (the translations set it), Italian otherwise.
QByteArray interfaceLanguage()
{
    return QLocale().language() == QLocale::English ? "en" : "it";
}

} // namespace

HttpSession::HttpSession() = default;

HttpSession::~HttpSession() = default;

HttpSession &HttpSession::shared()
{
    return applicationInstance<HttpSession>([] { return std::make_unique<HttpSession>(); });
}

QNetworkAccessManager &HttpSession::manager()
{
    std::call_once(m_made, [this] {
        m_manager = std::make_unique<QNetworkAccessManager>();
        BoundedDownload::secureSession(*m_manager);
        // Every exchange runs on the application's thread, whichever thread made the session.
        if (const QCoreApplication *app = QCoreApplication::instance())
            m_manager->moveToThread(app->thread());
    });
    return *m_manager;
}

QCoro::Task<ServiceResult<QByteArray>>
HttpSession::get(const QNetworkRequest &request, RequestLimits limits, const CancelToken &cancel)
{
    // The download's coroutine keeps copies of its own.
    return BoundedDownload::get(manager(), request, limits, cancel);
}

QNetworkRequest HttpSession::request(const QUrl &url, const QByteArray &userAgent,
                                     const QList<QSslCertificate> &extraCertificates)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent);
    request.setRawHeader("Accept-Language", interfaceLanguage());
    if (!extraCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraCertificates);
        request.setSslConfiguration(tls);
    }
    return request;
}
