/*
 * Reads a file through one descriptor, which is opened without waiting, checked to be a regular
 * file, read to its end and closed on every way out, exceptions included.
 */
#include "jobs/job_file_access.h"

#include "core/station_error.h"
#include "core/text_decoding.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Must directly follow the failed call, before another call can change errno.
[[noreturn]] void failWithSystemError()
{
    throw StationError(qt_error_string(errno));
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { ::close(m_fd); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QString fileNameText(const std::filesystem::path &fileName)
{
    return decodeUtf8OrWindows1251(QByteArray::fromStdString(fileName.native()));
}

QByteArray readRegularFile(const std::filesystem::path &path)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that never comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        failWithSystemError();
    const Descriptor file(fd);
    struct stat info = {};
    // Examines the open descriptor, not the path, so the file checked is the one read even if the
    // name is replaced meanwhile.
    if (::fstat(file.fd(), &info) != 0)
        failWithSystemError();
    if (!S_ISREG(info.st_mode))
        throw StationError(QStringLiteral("это не обычный файл"));
    QByteArray bytes;
    // Only a size hint: the loop below ends at a read of 0 bytes, whatever the size was here.
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.fd(), buffer, sizeof buffer);
        if (count == 0)
            return bytes;
        if (count < 0) {
            // A signal came before any data was read; nothing is lost by reading again.
            if (errno == EINTR)
                continue;
            failWithSystemError();
        }
        bytes.append(buffer, qsizetype(count));
    }
}
