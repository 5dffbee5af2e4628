#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches the version list and then, when that worked, the release notes. Nothing blocks: the
// answer comes with finished(). Redirects are not followed, https certificates and host names are
// verified, each request has a deadline and a body is read up to 64 KB only.
class TUpdateDownload : public QObject
{
    Q_OBJECT
public:
    // code: the HTTP status of a complete answer; 0 when none came (no connection, refused
    // certificate, deadline passed, body too large). body: only for 200.
    struct Response
    {
        int code = 0;
        QByteArray body;
        // Why no answer came (code 0): the connection's own words, or deadline or size.
        QString error;
        bool ok() const { return code == 200; }
    };

    static constexpr qint64 kMaxBody = 64 * 1024;

    explicit TUpdateDownload(QObject *parent = nullptr);

    void start(const QUrl &versionList, const QUrl &releaseNotes);
    // Drops the running requests; finished() is not emitted.
    void abort();

    const Response &versionList() const { return m_list; }
    const Response &releaseNotes() const { return m_notes; }

    // Deadline of one request, 20 seconds; tests shorten it.
    static int timeoutMs();
    static void setTimeoutMs(int ms);
    // Whether the system has a network connection (IsInternetConnected); tests replace it.
    static bool isConnected();
    static void setConnectionProbe(std::function<bool()> probe);

signals:
    void finished();

private:
    void get(const QUrl &url);
    bool takeBody(QNetworkReply *reply);
    void readBody();
    void replyFinished();

    QNetworkAccessManager *m_manager;
    QNetworkReply *m_reply = nullptr;
    QTimer m_deadline;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_timedOut = false;
    bool m_gettingNotes = false;
    QUrl m_notesUrl;
    Response m_list, m_notes;
};
