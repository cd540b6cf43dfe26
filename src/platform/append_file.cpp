// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/append_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace travolinde {

namespace {

int openForAppending(const std::string& path)
{
#ifdef _WIN32
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
#endif
}

long writeSome(int fd, const char* data, std::size_t size)
{
#ifdef _WIN32
    return _write(fd, data, static_cast<unsigned>(size));
#else
    return static_cast<long>(::write(fd, data, size));
#endif
}

} // namespace

AppendFile::~AppendFile()
{
    if (fd_ >= 0) {
#ifdef _WIN32
        _close(fd_);
#else
        ::close(fd_);
#endif
    }
}

bool AppendFile::open(const std::string& path)
{
    fd_ = openForAppending(path);
    if (fd_ < 0)
        error_ = std::strerror(errno);
    return fd_ >= 0;
}

bool AppendFile::append(std::string_view line)
{
    if (fd_ < 0)
        return false;
    // One call takes the whole line on every ordinary file; the loop only finishes a write
    // that a signal or a full disk cut short.
    std::size_t done = 0;
    while (done < line.size()) {
        const long n = writeSome(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? std::strerror(errno) : "scrittura incompleta";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
#ifndef _WIN32
    // A file removed while open still takes every line, and the lines go with it when it is
    // closed: as lost as a line the system refused.
    struct stat status { };
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 0) {
        error_ = "il file e' stato rimosso";
        return false;
    }
#endif
    return true;
}

} // namespace travolinde
