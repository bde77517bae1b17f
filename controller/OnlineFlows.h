#pragma once

#include "online/Cancellation.h"
#include "online/ClimateData.h"
#include "online/PlaceSearchHit.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ClimateService;
class ReverseGeocoder;

// A tapped point of the globe, in degrees.
struct TapPoint
{
    double lat = 0.0;
    double lon = 0.0;
};

// The controller's three online flows: the place search, the climate download of the chosen
// hit and the naming of a tapped point. Each kind keeps the token of its latest request;
// starting another cancels it, so a replaced request frees its connection at once and its
// answer, whenever it comes, is dropped. Only the latest answer of each kind is reported, and
// a cancelled request is never reported as a failure. Any service may be absent: its flow then
// ends as a failed exchange would.
class OnlineFlows : public QObject
{
    Q_OBJECT

public:
    OnlineFlows(ClimateService *climate, ReverseGeocoder *geocoder, QObject *parent = nullptr);
    ~OnlineFlows() override;

    // The climate service's name as the texts show it; empty without one.
    QString sourceName() const;

    // Searches `query`, nearest first to (nearLat, nearLon) when both are given. A search made
    // for a tapped point names it in its outcome.
    void search(const QString &query, std::optional<double> nearLat, std::optional<double> nearLon,
                std::optional<TapPoint> tap = std::nullopt);
    // Downloads the climate of `hit`, replacing the download before.
    void download(const PlaceSearchHit &hit);
    // Gives up the latest download: what it brings is no longer wanted.
    void dropDownload();
    // Looks up the name of a tapped point, replacing the look-up of the tap before.
    void nameTap(TapPoint point);

    // Requests in flight; the window shows it is busy while there are any.
    bool isFetching() const { return m_requestsInFlight > 0; }
    // Flows still running, applied or not.
    int runningTasks() const { return m_runningTasks; }

Q_SIGNALS:
    void searchFound(const QString &query, const QList<PlaceSearchHit> &hits,
                     std::optional<TapPoint> tap);
    // The failure's description, as the console shows it, is its reason.
    void searchFailed(const QString &query, std::optional<TapPoint> tap, const QString &reason);
    void climateDownloaded(const ClimateData &data);
    void climateFailed();
    // The name of the tapped point, or an empty text when it has none.
    void tapNamed(TapPoint point, const QString &name);
    void fetchingChanged();
    // A flow has ended, applied or not.
    void taskFinished();

private:
    class Task;

    ClimateService *m_climate;
    ReverseGeocoder *m_geocoder;
    CancelToken m_search;
    CancelToken m_download;
    CancelToken m_tap;
    int m_requestsInFlight = 0;
    int m_runningTasks = 0;
};
