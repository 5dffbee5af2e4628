#include "platform/report/XlsxWorkingFiles.h"
#include "platform/files/SideFile.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

struct XlsxWorkingFiles::State
{
    struct File
    {
        SideFile side;
        State *owner = nullptr;
    };

    QByteArray target;
    QByteArray folder;
    int error = 0;
    std::vector<std::unique_ptr<File>> files;

    void fail(int err)
    {
        if (error == 0)
            error = err != 0 ? err : EIO;
    }
};

namespace {

thread_local XlsxWorkingFiles::State *t_current = nullptr;

using File = XlsxWorkingFiles::State::File;

ssize_t readWorking(void *cookie, char *data, size_t size)
{
    auto *file = static_cast<File *>(cookie);
    for (;;) {
        const ssize_t n = ::read(file->side.handle(), data, size);
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            file->owner->fail(errno);
            return -1;
        }
    }
}

// A write the disk takes only in part is asked for the rest, so that it says why it stops.
ssize_t writeWorking(void *cookie, const char *data, size_t size)
{
    auto *file = static_cast<File *>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(file->side.handle(), data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            file->owner->fail(n < 0 ? errno : ENOSPC);
            break;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

int seekWorking(void *cookie, off64_t *offset, int whence)
{
    auto *file = static_cast<File *>(cookie);
    const off_t to = ::lseek(file->side.handle(), off_t(*offset), whence);
    if (to < 0) {
        file->owner->fail(errno);
        return -1;
    }
    *offset = to;
    return 0;
}

int closeWorking(void *cookie)
{
    static_cast<File *>(cookie)->side.discard();
    return 0;
}

} // namespace

// The library makes every working file through this function; ours takes its place, so each is
// a side file of the workbook being written on this thread. With no such workbook there is no
// place for it: the library then reports that it could not make one.
extern "C" FILE *lxw_tmpfile(char *)
{
    XlsxWorkingFiles::State *state = t_current;
    if (!state) {
        errno = EINVAL;
        return nullptr;
    }
    auto file = std::make_unique<File>();
    file->owner = state;
    if (const int err = file->side.create(state->target)) {
        state->fail(err);
        errno = err;
        return nullptr;
    }
    const cookie_io_functions_t io{readWorking, writeWorking, seekWorking, closeWorking};
    FILE *stream = ::fopencookie(file.get(), "w+", io);
    if (!stream) {
        state->fail(errno);
        return nullptr;
    }
    state->files.push_back(std::move(file));
    return stream;
}

XlsxWorkingFiles::XlsxWorkingFiles(const QByteArray &target) : m_state(std::make_unique<State>())
{
    m_state->target = target;
    const int slash = target.lastIndexOf('/');
    m_state->folder = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : target.left(slash);
    t_current = m_state.get();
}

XlsxWorkingFiles::~XlsxWorkingFiles()
{
    if (t_current == m_state.get())
        t_current = nullptr;
    for (const auto &file : m_state->files)
        file->side.discard();
}

char *XlsxWorkingFiles::folder()
{
    return m_state->folder.data();
}

int XlsxWorkingFiles::error() const
{
    return m_state->error;
}

int XlsxWorkingFiles::made() const
{
    return int(m_state->files.size());
}
