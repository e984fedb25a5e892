#include "linereader.h"

#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t blockSize = 1 << 20;

// The first line feed in [p, end), or null. Trace lines are short, so this is inline and
// looks at sixteen bytes at a time rather than calling a library scan per line.
const char* findLineFeed(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed));
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p != end; ++p) {
        if (*p == '\n')
            return p;
    }
    return nullptr;
}

}  // namespace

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
        const char* lf = size_ > searchFrom ? findLineFeed(data + searchFrom, data + size_) : nullptr;
        if (lf) {
            const size_t at = static_cast<size_t>(lf - data);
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
