/*
 * Packs one file into a zip archive and unpacks archives again, with libzip for the format and
 * system calls for the files. Writing sends libzip's output through a callback into a side file,
 * reads it back, sets its mode and puts it in place. Reading starts with ZipReader::open, which
 * turns the archive into a list of checked entries that extract relies on. Extraction fills a side
 * file, compares its length with the declared size, sets mode and time, runs the caller's check
 * and places the file last. Both directions share the name rules and the comment mark that gives
 * an altered name back.
 */
#include "app/files/ZipArchive.h"
#include "platform/files/SideFile.h"
#include "platform/files/FileNameBytes.h"
#include "platform/files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QScopeGuard>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A used-up quota and the file size limit count as a full disk too, since both stop a write for
// lack of room.
bool isDiskFullErrno(int e)
{
    return e == ENOSPC || e == EDQUOT || e == EFBIG;
}

QString libzipText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message belongs to the error object, so it is copied into the QString before
    // zip_error_fini.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Where libzip writes the archive: straight into a side file, every write checked. libzip's own
// file target would write a temporary file of its own that a crash leaves behind.
struct ArchiveSink
{
    // Borrowed from the side file: the sink does not close it, and the side file has to stay open
    // as long as libzip may call back.
    int fd = -1;
    zip_error_t error;
};

// Has to be called straight after the failed system call, while errno still holds its reason. The
// -1 tells libzip to ask for the stored error with ZIP_SOURCE_ERROR.
zip_int64_t sinkFail(ArchiveSink *sink, int zipError)
{
    zip_error_set(&sink->error, zipError, errno);
    return -1;
}

// libzip drives this callback with one command at a time; userdata is the ArchiveSink given when
// the source was created.
zip_int64_t archiveSink(void *userdata, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *sink = static_cast<ArchiveSink *>(userdata);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    // ZIP_ER_READ together with ENOENT is how libzip recognises an archive that does not exist
    // yet, so that ZIP_CREATE starts a new one instead of failing.
    case ZIP_SOURCE_STAT:
        // A new archive: there is nothing to read.
        zip_error_set(&sink->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&sink->error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
        // Emptying the file and going back to offset 0 makes a write start clean, whatever was in
        // the file before.
        if (::ftruncate(sink->fd, 0) != 0 || ::lseek(sink->fd, 0, SEEK_SET) != 0)
            return sinkFail(sink, ZIP_ER_WRITE);
        return 0;
    case ZIP_SOURCE_WRITE: {
        const char *p = static_cast<const char *>(data);
        zip_uint64_t left = length;
        // The system may take fewer bytes than offered: of 65536 bytes, 40000 may go first and the
        // other 25536 on the next round. An interrupted call is simply repeated.
        while (left > 0) {
            const ssize_t n = ::write(sink->fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes sets no errno, so ENOSPC is put there; otherwise sinkFail
            // would record a stale reason.
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                return sinkFail(sink, ZIP_ER_WRITE);
            }
            p += n;
            left -= zip_uint64_t(n);
        }
        // libzip takes a count below length as a failure, so the full length is returned once the
        // loop has written it all.
        return zip_int64_t(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        // The macro checks the size of the argument block and records the error itself, which is
        // why a bare -1 is enough here.
        auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &sink->error);
        if (!args)
            return -1;
        // libzip goes back to complete an entry's header once its data is written, so the position
        // must be movable.
        if (::lseek(sink->fd, off_t(args->offset), args->whence) < 0)
            return sinkFail(sink, ZIP_ER_SEEK);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        const off_t at = ::lseek(sink->fd, 0, SEEK_CUR);
        return at < 0 ? sinkFail(sink, ZIP_ER_TELL) : zip_int64_t(at);
    }
    // Nothing is closed or removed here: the descriptor is still needed after zip_close for the
    // read-back, the mode and the placing.
    case ZIP_SOURCE_COMMIT_WRITE:     // the side file is synced and placed by the caller
    case ZIP_SOURCE_ROLLBACK_WRITE:   // and dropped by it
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        zip_error_set(&sink->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Reads the archive back: exactly one entry of that name and size, and consistent headers.
bool verifySingleEntry(const QByteArray &archive, const QString &entryName, qint64 size, QString *error)
{
    int code = 0;
    zip_t *za = zip_open(archive.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        *error = libzipText(code);
        return false;
    }
    bool ok = zip_get_num_entries(za, 0) == 1;
    zip_stat_t st;
    zip_stat_init(&st);
    // The valid bits are tested before the fields they cover, because libzip leaves a field unset
    // when the archive does not supply it.
    ok = ok && zip_stat_index(za, 0, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_NAME)
        && qint64(st.size) == size && QString::fromUtf8(st.name) == entryName;
    // Comes after the comparison, since st.name points into memory the open archive owns.
    zip_discard(za);
    if (!ok)
        *error = QStringLiteral("The archive did not read back as written.");
    return ok;
}

// The mode for a file renamed over path: a replaced file's own, else a new file's (umask applied)
// and no more than recorded (the entry's mode, -1 when the archive records none); never the
// temporary file's owner-only mode.
mode_t modeFor(const QString &path, int recorded = -1)
{
    // lstat does not follow a link, so a link at path counts as no regular file and the new-file
    // mode below applies, not the mode of whatever it points to.
    struct stat old;
    if (::lstat(FileNameBytes::encode(path).constData(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    // The process mask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022, a recorded 0600 gives 0600, while a recorded 0755 or none gives 0644:
    // execute bits are not granted to a new file.
    return 0666 & ~mask & (recorded >= 0 ? mode_t(recorded) : 0666);
}

// The mark that an entry's comment holds its file's real name (percent-encoded bytes), for a
// name that is not a safe entry name itself.
const QByteArray kNameMark = QByteArrayLiteral("qmz-name:");

// Whether a restored file may be called name: one part of a path, and never a name of the form
// the side-file sweep removes.
bool isSingleName(const QByteArray &name)
{
    // The limit of 255 counts encoded bytes, not characters. The writer and the reader both use
    // this test, so a real name the reader would ignore is not stored in the first place.
    return !name.isEmpty() && name.size() <= 255 && name != "." && name != ".." && !name.contains('/')
        && !name.contains('\0') && !IsSideFileName(name);
}

const QString kNotText = QStringLiteral("The zip archive is unsafe: an entry name is not readable text.");

// Reads a little-endian number of up to four bytes, highest byte first: 50 4B 01 02 becomes
// 0x02014b50. The caller must have checked that the bytes lie within b.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// libzip refuses an archive whose entry is marked as UTF-8 but is not, as an inconsistent one;
// this finds that case in the central directory, so the user learns what is wrong.
bool hasMarkedNameThatIsNotUtf8(const QString &path)
{
    QFile file;
    const int fd = RegularFile::open(FileNameBytes::encode(path), O_RDONLY);
    // Once open succeeds, the QFile closes the descriptor; when it fails, the descriptor is still
    // ours and is closed by hand.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    constexpr qint64 endRecord = 22;
    // The end record is 22 bytes long and may be followed by a comment of up to 65535, so the last
    // 65557 bytes are enough to find it; a shorter file is read whole.
    const qint64 tailSize = qMin(file.size(), endRecord + 0xFFFF);
    if (tailSize < endRecord || !file.seek(file.size() - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    // The search runs from the back because the end record is the last one in the file, and the
    // whole 22 bytes must fit before its fields are read.
    const qsizetype end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + endRecord > tail.size())
        return false;
    const quint32 directorySize = le(tail, end + 12, 4);
    const quint32 directoryOffset = le(tail, end + 16, 4);
    // Bounds the read before memory is taken for it: 1000 entries, each with a 46-byte header and
    // three variable fields of at most 65535 bytes, come to 196651000 bytes.
    if (directorySize > quint32(ZipReader::maxEntries) * (46 + 3 * 0xFFFF) || !file.seek(directoryOffset))
        return false;
    const QByteArray directory = file.read(directorySize);
    // Stops at the first position without a full header or without its signature, so a cut or
    // malformed directory ends the search instead of reading past it.
    for (qsizetype at = 0; at + 46 <= directory.size() && le(directory, at, 4) == 0x02014b50;) {
        const quint32 flags = le(directory, at + 8, 2);
        const qsizetype nameSize = le(directory, at + 28, 2);
        if (at + 46 + nameSize > directory.size())
            return false;
        if (flags & 0x0800) {
            // Stateless makes a sequence cut off at the end of the name count as an error rather
            // than wait for more bytes.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Converting to QString is what runs the decoder, so the otherwise unused variable is
            // needed before hasError is asked.
            [[maybe_unused]] const QString name = decoder(directory.mid(at + 46, nameSize));
            if (decoder.hasError())
                return true;
        }
        // Steps over the header, the name, the extra field and the comment: a 5-byte name with
        // neither of the others moves on by 51.
        at += 46 + nameSize + le(directory, at + 30, 2) + le(directory, at + 32, 2);
    }
    return false;
}

} // namespace

bool MakeFolders(const QString &path)
{
    // The path is made absolute and cleaned first, so doubled or trailing slashes do not produce
    // empty levels in the loop.
    const QByteArray bytes = FileNameBytes::encode(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    struct stat st;
    // Cuts the path at its slashes: /a/b gives /a, then /a/b. Starting at 1 skips the leading
    // slash. A level that exists is passed over whatever it is; the stat at the end decides
    // whether the result is a folder, and it follows links.
    for (qsizetype at = 1; at <= bytes.size(); ++at) {
        if (at < bytes.size() && bytes.at(at) != '/')
            continue;
        const QByteArray level = bytes.left(at);
        if (::mkdir(level.constData(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The tests run in order and the first one that applies gives the text, which open() puts into its
// own message.
QString ZipEntryNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("an entry has no name");
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("an entry name holds control characters");
    if (name.contains(QLatin1Char('\\')))
        return QStringLiteral("an entry name holds a backslash");
    if (name.startsWith(QLatin1Char('/')))
        return QStringLiteral("an entry name is an absolute path");
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return QStringLiteral("an entry name starts with a drive letter");
    QStringList parts = name.split(QLatin1Char('/'));
    // "a/b/" splits into "a", "b" and an empty part, which is dropped as the mark of a folder. In
    // "a//b" the empty part stays in the middle and is refused below.
    if (parts.size() > 1 && parts.constLast().isEmpty())
        parts.removeLast();   // a folder entry
    for (const QString &part : std::as_const(parts)) {
        if (part == QLatin1String(".."))
            return QStringLiteral("an entry name leads out of the folder (\"..\")");
        if (part.isEmpty() || part == QLatin1String("."))
            return QStringLiteral("an entry name has an empty or \".\" part");
        if (IsSideFileName(FileNameBytes::encode(part)))
            return QStringLiteral("an entry name has the form of an unfinished file of this program");
    }
    return QString();
}

QString ZipSafeEntryName(const QString &name)
{
    QString safe;
    // Replaces one UTF-16 unit by one, so a character beyond the basic plane becomes two
    // underscores. Surrogates go because an unpaired one has no UTF-8 form, and the stored name
    // has to be valid UTF-8.
    for (const QChar c : name) {
        const ushort u = c.unicode();
        safe += (u < 0x20 || u == 0x7f || c == QLatin1Char('\\') || c == QLatin1Char('/') || c.isSurrogate())
                    ? QLatin1Char('_')
                    : c;
    }
    if (safe.size() >= 2 && safe.at(1) == QLatin1Char(':') && safe.at(0).isLetter())
        safe[1] = QLatin1Char('_');
    // These names have no character to replace, so they are changed by a prefix: ".." becomes
    // "_..", and an empty name becomes "_".
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe.prepend(QLatin1Char('_'));
    // Tested on the altered name, since a replacement above may itself have produced the form of a
    // side file.
    if (IsSideFileName(FileNameBytes::encode(safe)))
        safe.prepend(QLatin1Char('_'));
    return safe;
}

ZipWriter::Result ZipWriter::writeSingleFile(const QString &archive, const QString &source,
                                             const QString &entryName)
{
    // The status starts as Failed, so the early returns need to fill in only the text. The
    // existing archive stays untouched until place() at the end.
    Result result;
    struct stat sourceInfo;
    // stat follows links, so a link to a regular file can be packed. The size taken here is
    // compared again at the read-back, so an entry packed at another length is refused.
    if (::stat(FileNameBytes::encode(source).constData(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) {
        result.error = RegularFile::isOtherThanRegular(source) ? RegularFile::notRegularText()
                                                               : QStringLiteral("The file to back up does not exist.");
        return result;
    }
    auto failWith = [&result](int err) {
        result.status = isDiskFullErrno(err) ? Status::DiskFull : Status::Failed;
        result.error = QString::fromLocal8Bit(std::strerror(err));
        return result;
    };
    if (!isSingleName(FileNameBytes::encode(entryName))) {
        result.error = QStringLiteral("The file's name cannot be stored so that it restores as it is.");
        return result;
    }
    SideFile side;
    if (const int err = side.create(FileNameBytes::encode(archive)))
        return failWith(err);

    ArchiveSink sink;
    sink.fd = side.handle();
    zip_error_init(&sink.error);
    // libzip may use sink.error until the archive is closed or discarded, so it is released only
    // on leaving the function.
    const auto finishSink = qScopeGuard([&sink] { zip_error_fini(&sink.error); });
    zip_error_t openError;
    zip_error_init(&openError);
    zip_source_t *target = zip_source_function_create(archiveSink, &sink, &openError);
    zip_t *za = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
    if (!za) {
        // zip_open_from_source takes over the source only when it succeeds; after a failure it
        // still has to be freed here.
        if (target)
            zip_source_free(target);
        result.error = QString::fromUtf8(zip_error_strerror(&openError));
        zip_error_fini(&openError);
        return result;
    }
    zip_error_fini(&openError);
    // A name the restore would refuse goes in readable form; its real bytes ride in the entry's
    // comment, so the restore gives the file back its own name.
    const QString storedName = ZipSafeEntryName(entryName);
    const QByteArray entry = storedName.toUtf8();
    // Percent-encoding turns any bytes into plain ASCII: a file called a\b is stored as a_b with
    // the comment qmz-name:a%5Cb. At most 255 bytes become 765 characters, and with the mark 774,
    // which fits the 16-bit comment length.
    const QByteArray realName = kNameMark + FileNameBytes::encode(entryName).toPercentEncoding();
    zip_source_t *src = zip_source_file(za, FileNameBytes::encode(source).constData(), 0, 0);
    zip_int64_t index = -1;
    if (src) {
        // A successful add hands src to the archive, so it is freed here only when the add fails.
        // A failed comment sets index to -1 as well, because without it the real name would be
        // lost.
        index = zip_file_add(za, entry.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0)
            zip_source_free(src);
        else if (storedName != entryName
                 && zip_file_set_comment(za, zip_uint64_t(index), realName.constData(), zip_uint16_t(realName.size()),
                                         ZIP_FL_ENC_UTF_8) != 0)
            index = -1;
    }
    // Level 6 as zip and zlib use by default; libzip's own default is the slow level 9.
    if (index < 0 || zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0) {
        // The text belongs to za and is copied before the archive is discarded.
        result.error = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        return result;
    }
    // libzip reads the source and writes the archive here.
    if (zip_close(za) != 0) {
        // A failed zip_close leaves the archive open, so the error can still be read and za must
        // then be discarded. An errno stored by sinkFail comes back here as the system code, which
        // tells a full disk from other failures.
        zip_error_t *error = zip_get_error(za);
        result.status = isDiskFullErrno(zip_error_code_system(error)) ? Status::DiskFull : Status::Failed;
        result.error = QString::fromUtf8(zip_error_strerror(error));
        zip_discard(za);
        return result;
    }
    // Read back through the held file: it gets its name only as it is put in place.
    if (!verifySingleEntry(side.openPath(), storedName, qint64(sourceInfo.st_size), &result.error))
        return result;
    // Group and others get no more than the file it holds gives them.
    if (::fchmod(side.handle(), modeFor(archive) & (sourceInfo.st_mode | 0700)) != 0)
        return failWith(errno);
    // The mode is set before this, so the archive does not appear under its name with a wider one:
    // an old archive of 0644 holding a source of 0600 ends up as 0644 & 0700, that is 0600.
    if (const int err = side.place(true))
        return failWith(err);
    result.status = Status::Ok;
    return result;
}

// ---------------------------------------------------------------------------------------------

ZipReader::~ZipReader()
{
    close();
}

void ZipReader::close()
{
    // Discarding releases the archive without trying to write anything back.
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
    m_entries.clear();
}

// Closing drops the entries collected so far, so a refused archive leaves no partial list. The
// text is set after that, and the false lets open() return the call directly.
bool ZipReader::fail(const QString &text)
{
    close();
    m_error = text;
    return false;
}

bool ZipReader::open(const QString &path)
{
    close();
    m_error.clear();
    // libzip's open of a FIFO would wait for a writer.
    if (RegularFile::isOtherThanRegular(path))
        return fail(RegularFile::notRegularText());
    int code = 0;
    m_zip = zip_open(FileNameBytes::encode(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        switch (code) {
        case ZIP_ER_NOENT:
            return fail(QStringLiteral("The file does not exist."));
        case ZIP_ER_NOZIP:
            return fail(QStringLiteral("The file is not a zip archive, or it is incomplete."));
        case ZIP_ER_INCONS:
            // The directory is scanned a second time only for this code, to choose between the two
            // messages.
            return fail(hasMarkedNameThatIsNotUtf8(path) ? kNotText : QStringLiteral("The zip archive is damaged."));
        case ZIP_ER_EXISTS:
            return fail(QStringLiteral("The zip archive is unsafe: it holds a name twice."));
        default:
            return fail(QStringLiteral("The zip archive cannot be read: ") + libzipText(code));
        }
    }

    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count <= 0)
        return fail(QStringLiteral("The zip archive holds no files."));
    // Checked before the loop, so an excessive count costs no work per entry.
    if (count > maxEntries)
        return fail(QStringLiteral("The zip archive holds %1 files, more than %2 that a restore takes.")
                        .arg(count).arg(maxEntries));

    // Holds the final names, after a folder's slash is removed and a real name is given back. A
    // folder "a/" and a file "a" therefore clash, as do two entries whose comments restore the
    // same name.
    QSet<QString> seen;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(QStringLiteral("The zip archive is damaged."));
        // libzip hands out UTF-8 (names not marked as such are read as the old DOS code page).
        const QByteArray raw(st.name);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = decoder(raw);
        if (decoder.hasError())
            return fail(kNotText);
        const QString problem = ZipEntryNameProblem(name);
        if (!problem.isEmpty())
            return fail(QStringLiteral("The zip archive is unsafe: ") + problem + QStringLiteral(": ") + name);

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // For archives made on Unix the upper 16 bits hold the file mode: attributes of 0xA1FF0000
        // give 0120777, whose type part is a symbolic link. If the call fails, opsys stays 0 and
        // the test does not apply.
        if (zip_file_get_external_attributes(m_zip, zip_uint64_t(i), 0, &opsys, &attributes) == 0
            && opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            return fail(QStringLiteral("The zip archive is unsafe: it holds a symbolic link: ") + name);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return fail(QStringLiteral("The zip archive is protected by a password: ") + name);
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            return fail(QStringLiteral("The zip archive uses a compression that cannot be read: ") + name);

        Entry entry;
        entry.index = int(i);
        entry.isDir = name.endsWith(QLatin1Char('/'));
        entry.name = entry.isDir ? name.chopped(1) : name;
        // Keeps only the nine permission bits, so 0100644 gives 0644 and set-user-ID bits are
        // dropped. Other entries keep -1, meaning no mode is recorded.
        if (opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFREG)
            entry.mode = int((attributes >> 16) & 0777);
        // A file at the top whose comment holds its real name (see writeSingleFile) gets that
        // name back, when it is one name and its readable form is the entry's.
        zip_uint32_t commentSize = 0;
        // Read raw and with its length, because the comment is compared as bytes and is not
        // treated as a terminated string.
        const char *comment = entry.isDir || name.contains(QLatin1Char('/'))
            ? nullptr
            : zip_file_get_comment(m_zip, zip_uint64_t(i), &commentSize, ZIP_FL_ENC_RAW);
        const QByteArray note = comment ? QByteArray(comment, qsizetype(commentSize)) : QByteArray();
        if (note.startsWith(kNameMark)) {
            const QByteArray real = QByteArray::fromPercentEncoding(note.mid(kNameMark.size()));
            // The real name must lead back to the stored one: for an entry a_b, the comment's
            // a%5Cb restores a\b, while a comment naming c is ignored and the entry stays a_b.
            if (isSingleName(real) && ZipSafeEntryName(FileNameBytes::decode(real)) == name)
                entry.name = FileNameBytes::decode(real);
        }
        // An undeclared size counts as 0, and extract then stops at the first byte as larger than
        // declared.
        entry.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        if (st.valid & ZIP_STAT_MTIME)
            entry.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        if (seen.contains(entry.name))
            return fail(QStringLiteral("The zip archive is unsafe: it holds the name twice: ") + entry.name);
        seen.insert(entry.name);
        // Comparing with what is left avoids a sum that could overflow: with 1.5 GB already
        // counted, an entry of 0.6 GB exceeds the remaining 0.5 GB.
        if (entry.size > maxTotalSize - total)
            return fail(QStringLiteral("The zip archive unpacks to more than %1 GB; it is not restored.")
                            .arg(maxTotalSize >> 30));
        total += entry.size;
        m_entries << entry;
    }
    return true;
}

ZipReader::ExtractResult ZipReader::extract(const Entry &entry, const QString &folder, const Check &check)
{
    ExtractResult result;
    if (!m_zip) {
        result.error = QStringLiteral("The zip archive is not open.");
        return result;
    }
    const QString root = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    const QString target = targetPath(folder, entry);

    // root itself may be reached through links, since it is the caller's choice; the strict check
    // below covers the levels the archive names.
    if (!MakeFolders(root)) {
        result.error = QStringLiteral("The folder ") + FileNameBytes::readable(root) + QStringLiteral(" could not be made.");
        return result;
    }
    // Every folder level below root must be a real folder of root, never a link leading elsewhere.
    QString level = root;
    const QStringList parts = entry.name.split(QLatin1Char('/'));
    // For a file the last part is left out: a/b/c.txt makes a and a/b. For a folder entry a/b both
    // parts are made.
    for (int i = 0; i + (entry.isDir ? 0 : 1) < parts.size(); ++i) {
        level += QLatin1Char('/') + parts.at(i);
        struct stat st;
        const QByteArray bytes = FileNameBytes::encode(level);
        // lstat looks at the level itself, so a link to a folder is not taken for a folder.
        const bool exists = ::lstat(bytes.constData(), &st) == 0;
        if (exists && !S_ISDIR(st.st_mode)) {
            result.status = ExtractStatus::Refused;
            result.error = QStringLiteral("The folder ") + FileNameBytes::readable(level) + QStringLiteral(" is a link or a file.");
            return result;
        }
        if (!exists && ::mkdir(bytes.constData(), 0777) != 0) {
            result.error = QStringLiteral("The folder ") + FileNameBytes::readable(level) + QStringLiteral(" could not be made.");
            return result;
        }
    }
    if (entry.isDir) {
        result.status = ExtractStatus::Ok;
        return result;
    }
    struct stat there;
    // Found out before unpacking, because a file cannot be renamed over a folder and the work
    // would be wasted.
    if (::lstat(FileNameBytes::encode(target).constData(), &there) == 0 && S_ISDIR(there.st_mode)) {
        result.status = ExtractStatus::Refused;
        result.error = QStringLiteral("A folder of that name is in the way.");
        return result;
    }

    SideFile temp;
    // Needs the folders made above, since the side file lies beside the target.
    if (const int err = temp.create(FileNameBytes::encode(target))) {
        result.status = isDiskFullErrno(err) ? ExtractStatus::DiskFull : ExtractStatus::Failed;
        result.error = QString::fromLocal8Bit(std::strerror(err));
        return result;
    }

    // Opened by index, not by name, because entry.name may be the real name from the comment and
    // differ from the one stored in the archive.
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(entry.index), 0);
    if (!file) {
        result.error = QString::fromUtf8(zip_strerror(m_zip));
        return result;
    }
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        // Returns the number of bytes unpacked, 0 at the end and a negative value on damage, which
        // includes a checksum that does not match.
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(chunk));
        if (n < 0) {
            result.error = QStringLiteral("The zip archive is damaged: ")
                + QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
            break;
        }
        if (n == 0) {
            result.status = ExtractStatus::Ok;
            break;
        }
        // A lying size header must not fill the disk.
        written += n;
        // Tested before the chunk is written, so no more than the declared size reaches the disk.
        if (written > entry.size) {
            result.error = QStringLiteral("The zip archive is damaged: an entry is larger than it says.");
            break;
        }
        const char *p = buffer.constData();
        zip_int64_t left = n;
        while (left > 0) {
            const ssize_t w = ::write(temp.handle(), p, size_t(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                const int e = errno;
                result.status = isDiskFullErrno(e) ? ExtractStatus::DiskFull : ExtractStatus::Failed;
                result.error = QString::fromLocal8Bit(std::strerror(e));
                break;
            }
            p += w;
            left -= w;
        }
        // The break inside the write loop leaves only that loop; bytes still left over show that
        // it failed and end the reading too.
        if (left > 0)
            break;
    }
    zip_fclose(file);
    if (result.status != ExtractStatus::Ok)
        return result;
    // Ok so far meant only that the data was read to its end. The status goes back to Failed so
    // that the next return needs just its text.
    result.status = ExtractStatus::Failed;
    if (written != entry.size) {
        result.error = QStringLiteral("The zip archive is damaged: an entry is shorter than it says.");
        return result;
    }
    auto failWith = [&result](int err) {
        result.status = isDiskFullErrno(err) ? ExtractStatus::DiskFull : ExtractStatus::Failed;
        result.error = QString::fromLocal8Bit(std::strerror(err));
        return result;
    };
    // The first value is the access time, which stays as it is; the second is the modification
    // time, left alone too unless the entry has a valid one.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if (entry.modified.isValid())
        times[1].tv_sec = time_t(entry.modified.toSecsSinceEpoch()), times[1].tv_nsec = 0;
    // Done after the last write, which would otherwise move the modification time on again.
    if (::fchmod(temp.handle(), modeFor(target, entry.mode)) != 0 || ::futimens(temp.handle(), times) != 0)
        return failWith(errno);

    // Checked through the held file: it gets its name only as it is put in place.
    if (check) {
        // The check sees the complete file with its mode and time already set; when it says no,
        // the target has not been touched.
        if (!check(FileNameBytes::decode(temp.openPath()), &result.error)) {
            result.status = ExtractStatus::Refused;
            return result;
        }
    }
    if (const int err = temp.place(true))
        return failWith(err);
    result.status = ExtractStatus::Ok;
    return result;
}

// Relies on a name that open() accepted: cleanPath resolves "..", so an unchecked name could lead
// out of the folder. A relative folder is taken from the current directory, as extract does for
// its root.
QString ZipReader::targetPath(const QString &folder, const Entry &entry)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder) + QLatin1Char('/') + entry.name);
}
