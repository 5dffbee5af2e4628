/*
 * Gathers independent helpers for UTF-16 text files, paths, token splitting and clearing queued
 * input. Saving and loading share one byte order and mark, and report failures as exceptions built
 * by fileError. The keyboard flush puts a temporary filter on the application, drains the event
 * queue twice and then returns the non-key input it held back.
 */
#include "common/klaUtils.h"
#include "platform/ini/WholeWrite.h"
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <memory>
#include <stdexcept>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
const char kBom[] = "\xFF\xFE";

std::runtime_error fileError(const char *what, const QString &name, const QString &reason)
{
    return std::runtime_error(QStringLiteral("%1 \"%2\". %3")
                                  .arg(QLatin1String(what), QDir::toNativeSeparators(name), reason)
                                  .toStdString());
}

// Low byte first, whatever the machine's byte order: U+20AC becomes AC 20. Characters beyond
// U+FFFF go out as their two surrogates.
QByteArray utf16le(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Eats key events while the queue is drained. Clicks, wheel turns and timers must not run inside
// the caller: they are kept and posted again once the keys are gone.
class KeyEater : public QObject
{
public:
    // Posts the kept events in the order they came, for the event loop to deliver later. Receivers
    // deleted meanwhile are skipped, and their events are freed with the list.
    ~KeyEater() override
    {
        for (auto &[receiver, event] : m_kept)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Timer:
            // The event passed in belongs to its sender and ends with this call, so a clone is
            // kept.
            m_kept.emplace_back(receiver, std::unique_ptr<QEvent>(e->clone()));
            return true;
        default:
            return false;
        }
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_kept;
};

void dropQueuedKeys()
{
    // Removes keys already posted, for all receivers; those still coming from the window system
    // are delivered by processEvents and stopped by the filter. Other events, such as painting,
    // run here.
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyRelease);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
}

void SaveTextFileUTF16(const QString &FileName, const QString &Text)
{
    SideFileDevice f(FileName);
    if (!OpenForWholeWrite(f))
        throw fileError("Cannot create file", FileName, f.errorString());
    if (!WriteWhole(f, QByteArray(kBom, 2) + utf16le(Text)) || !f.commit())
        throw fileError("Cannot write file", FileName, f.errorString());
}

QString LoadTextFileUTF16(const QString &FileName)
{
    QFile f(FileName);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw fileError("Cannot open file", FileName, f.errorString());
    const QByteArray bytes = f.readAll();
    // readAll() gives no error of its own, only what it had read so far, so a broken read must be
    // caught here.
    if (f.error() != QFileDevice::NoError)
        throw fileError("Cannot read file", FileName, f.errorString());
    qsizetype start = bytes.startsWith(QByteArray(kBom, 2)) ? 2 : 0;
    QString text;
    text.reserve((bytes.size() - start) / 2);
    // An odd last byte is dropped. The uchar casts stop sign extension: AC 20 must give 0x20AC,
    // not a value with its high bits set.
    for (qsizetype i = start; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return text;
}

void EnsureUnicodeTextFile(const QString &FileName)
{
    if (QFileInfo::exists(FileName))
        return;
    // NewOnly fails if the file appeared since the check, so existing content is not overwritten.
    QFile f(FileName);
    if (f.open(QIODevice::NewOnly))
        f.write(kBom, 2);
}

QString AddTrailingBackslash(const QString &S)
{
    // An empty path stays empty; a '/' added to it would name the root folder.
    if (S.isEmpty() || S.endsWith(QLatin1Char('/')))
        return S;
    return S + QLatin1Char('/');
}

bool IsFileInUse(const QString &FileName)
{
    const QByteArray name = QFile::encodeName(FileName);
    struct stat st;
    // A path that cannot be examined, such as a missing file, counts as not in use.
    if (::stat(name.constData(), &st) != 0)
        return false;
    // The read-only attribute counts as in use, also for a user whom permissions do not stop.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return true;
    // LOCK_NB makes the probe return at once instead of waiting for the holder.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);   // closing drops our probe lock as well
    return locked;
}

QString ExtractBareFileName(const QString &Path)
{
    // The folder part goes first, so a dot in a folder name is not taken for the extension.
    // ".profile" gives an empty name.
    QString name = Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1).left(4096);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

QString GetTempFolder()
{
    return AddTrailingBackslash(QDir::tempPath());
}

// S and Head must be different strings, as S is still read after Head is set. "a=b=c" split at '='
// gives Head "a" and S "b=c".
void SplitAtChar(QString &S, QChar Ch, QString &Head)
{
    const qsizetype i = S.indexOf(Ch);
    if (i < 0) {
        Head = S;
        S.clear();
        return;
    }
    Head = S.left(i);
    S = S.mid(i + 1);
}

void TakeToken(QString &S, const QString &Delims, QString &Token)
{
    for (qsizetype i = 0; i < S.size(); ++i) {
        // Only the character from S is lowered: "12X34" with "x" gives "12" and leaves "34", while
        // an upper-case letter in Delims matches nothing.
        if (Delims.contains(S.at(i).toLower(), Qt::CaseSensitive)) {
            Token = S.left(i);
            S = S.mid(i + 1);
            return;
        }
    }
    Token = S;
    S.clear();
}

// One bracket at each end at most: "[[a]]" becomes "[a]".
QString StripBrackets(const QString &S)
{
    QString r = S;
    if (r.endsWith(QLatin1Char(']')))
        r.chop(1);
    if (r.startsWith(QLatin1Char('[')))
        r.remove(0, 1);
    return r;
}

void FlushKeyboardMessages()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    KeyEater eater;
    app->installEventFilter(&eater);
    // The pauses let keys still on their way reach the queue; the second round catches those that
    // missed the first.
    QThread::msleep(10);
    dropQueuedKeys();
    QThread::msleep(10);
    dropQueuedKeys();
    app->removeEventFilter(&eater);
}

void FlushKeyboardMessages(int times)
{
    // Each round sleeps at least 20 ms, so 5 take 100 ms or more. Events kept by one round are
    // posted at its end and caught again by the next.
    for (int i = 0; i < times; ++i)
        FlushKeyboardMessages();
}

void TrimWorkingSet()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
