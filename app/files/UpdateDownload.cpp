/*
 * Runs two GET requests one after the other on a single reply slot, m_reply. start() resets the
 * results and calls get(); readyRead feeds takeBody(), and replyFinished() turns the reply into a
 * Response, then either requests the notes or emits finished(). The deadline and the size limit
 * both end a request through QNetworkReply::abort(), so they too arrive in replyFinished(), which
 * tells them apart by m_timedOut and m_tooLarge.
 */
#include "app/files/UpdateDownload.h"

#include "app/files/InternetCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

int &timeoutSetting()
{
    static int ms = 20000;
    return ms;
}

std::function<bool()> &connectionProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// An error the server answered with (4xx, 5xx): the status code is the result. Errors below 200
// are the connection's own (refused, reset, TLS, proxy): no usable answer came.
bool isServerAnswer(QNetworkReply::NetworkError e)
{
    return e == QNetworkReply::NoError || e >= QNetworkReply::ContentAccessDenied;
}

} // namespace

TUpdateDownload::TUpdateDownload(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_deadline.setSingleShot(true);
    // The flag is set before the abort because abort() emits the reply's finished signal, and
    // replyFinished() then reads it.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
}

int TUpdateDownload::timeoutMs()
{
    return timeoutSetting();
}

void TUpdateDownload::setTimeoutMs(int ms)
{
    timeoutSetting() = ms;
}

bool TUpdateDownload::isConnected()
{
    return connectionProbe() ? connectionProbe()() : IsInternetConnected();
}

void TUpdateDownload::setConnectionProbe(std::function<bool()> probe)
{
    connectionProbe() = std::move(probe);
}

void TUpdateDownload::start(const QUrl &versionList, const QUrl &releaseNotes)
{
    abort();
    m_list = {};
    m_notes = {};
    m_notesUrl = releaseNotes;
    m_gettingNotes = false;
    get(versionList);
}

void TUpdateDownload::abort()
{
    m_deadline.stop();
    // m_reply is cleared and the signals are cut before aborting, or the abort would reach
    // replyFinished() and count as a result.
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void TUpdateDownload::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; rv:21.0) Gecko/20100101 Firefox/21.0; Mintora)"));
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    // With redirects left alone, a 302 arrives as code 302, which is not ok() and carries no body.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
#if QT_CONFIG(ssl)
    QSslConfiguration tls = request.sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
#endif
    m_body.clear();
    m_tooLarge = false;
    m_timedOut = false;
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &TUpdateDownload::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &TUpdateDownload::replyFinished);
    m_deadline.start(timeoutMs());
}

bool TUpdateDownload::takeBody(QNetworkReply *reply)
{
    // Asks for one byte past the limit so that excess shows: with 65,000 bytes held it reads at
    // most 537, and a total of 65,537 sets m_tooLarge.
    m_body += reply->read(kMaxBody + 1 - m_body.size());
    // Nothing the maker publishes is this big: stop reading.
    m_tooLarge = m_body.size() > kMaxBody;
    return !m_tooLarge;
}

void TUpdateDownload::readBody()
{
    if (m_reply && !m_tooLarge && !takeBody(m_reply))
        m_reply->abort();
}

void TUpdateDownload::replyFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || sender() != reply)
        return;
    m_reply = nullptr;
    m_deadline.stop();
    reply->disconnect(this);
    reply->deleteLater();
    // Picks up bytes still buffered after the last readyRead; they may also push the body over the
    // limit.
    if (!m_tooLarge && reply->isOpen())
        takeBody(reply);

    Response r;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status alone is not enough: if the connection breaks after a 200, error() is a value below
    // 200 and the code stays 0.
    if (!m_tooLarge && !m_timedOut && status > 0 && isServerAnswer(reply->error()))
        r.code = status;
    if (r.code == 200)
        r.body = m_body;
    else if (r.code == 0)
        r.error = m_tooLarge  ? QStringLiteral("The answer was too large.")
                  : m_timedOut ? QStringLiteral("The server did not answer in time.")
                               : reply->errorString();
    m_body.clear();

    if (!m_gettingNotes) {
        m_list = r;
        if (m_list.ok()) {
            // Set before get(), so the next reply is stored as the notes; finished() is held back
            // until then.
            m_gettingNotes = true;
            get(m_notesUrl);
            return;
        }
    } else {
        m_notes = r;
    }
    emit finished();
}
