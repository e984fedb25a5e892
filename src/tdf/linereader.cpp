#include "linereader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr size_t blockSize = 1 << 20;
}

LineReader::~LineReader() {
    close();
}

bool LineReader::open(const QString& path) {
    close();
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    buffer_.resize(blockSize);
    start_ = size_ = 0;
    eof_ = false;
    consumed_ = 0;
    return true;
}

void LineReader::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Moves the unread rest to the front and reads more behind it; false when nothing was added.
bool LineReader::fill() {
    if (eof_ || fd_ < 0)
        return false;
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, size_ - start_);
        size_ -= start_;
        start_ = 0;
    }
    if (size_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data() + size_, buffer_.size() - size_);
        if (n > 0) {
            size_ += static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the file like its end does: what was read is handed out.
        eof_ = true;
        return false;
    }
}

bool LineReader::next(const char*& begin, const char*& end) {
    size_t searchFrom = start_;
    for (;;) {
        const char* data = buffer_.data();
        const void* lf =
            size_ > searchFrom ? std::memchr(data + searchFrom, '\n', size_ - searchFrom) : nullptr;
        if (lf) {
            const size_t at = static_cast<const char*>(lf) - data;
            begin = data + start_;
            end = data + at;
            if (end != begin && end[-1] == '\r')
                --end;
            consumed_ += at + 1 - start_;
            start_ = at + 1;
            return true;
        }
        const size_t scanned = size_ - start_;
        if (!fill()) {
            if (start_ == size_)
                return false;
            begin = buffer_.data() + start_;
            end = buffer_.data() + size_;
            consumed_ += size_ - start_;
            start_ = size_;
            return true;
        }
        searchFrom = start_ + scanned;
    }
}
