#include "rangewriter.h"

#include "console.h"
#include "progress.h"
#include "traceoutput.h"
#include "workerpool.h"
#include "writer.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Items per range: enough that handing a range over costs little beside writing it.
constexpr std::size_t defaultRangeItems = 16384;
constexpr unsigned maxThreads = 4;
// The ranges written ahead are held in memory until joined: their buffers stay small.
constexpr std::size_t slotCapacity = 16 << 10;

// One range written ahead, and where its writer came to know its state.
struct Slot {
    Slot() : output(slotCapacity) {}

    StringTraceOutput output;
    std::size_t range = 0;
    bool written = false;
    // The first item after which the writer's state was known, as an index, the bytes
    // written before that item, and the state there; known is false when it never was.
    bool known = false;
    std::size_t knownAt = 0;
    std::size_t knownOffset = 0;
    TraceWriter::State knownState{};
    TraceWriter::State endState{};
    bool introducedBlocks = false;
};

class RangeWriter {
public:
    RangeWriter(TraceWriter& writer, std::size_t count,
                const std::function<void(TraceWriter&, std::size_t)>& writeItem,
                std::size_t rangeItems, unsigned threads, WorkerPool& pool)
        : writer_(writer), count_(count), writeItem_(writeItem), rangeItems_(rangeItems),
          threads_(threads), pool_(pool),
          // Two ranges ahead for each worker: with one, a worker waited for the join as often
          // as the join for a worker, and writing strace-md5sum took 40 % longer.
          ranges_((count + rangeItems - 1) / rangeItems), slots_(2 * threads + 1) {
        for (auto& slot : slots_)
            slot = std::make_unique<Slot>();
    }
    // Also when the writing on the caller's thread failed (out of memory): a thread left
    // running would end the process.
    ~RangeWriter() { stopWorkers(); }

    void run() {
        writeItems(writer_, 0, end(0));
        // The blocks introduced so far, for the workers to start from; the run's writer
        // keeps changing while they write.
        seed_ = std::make_unique<TraceWriter>(unused_, writer_);
        nextRange_ = 1;
        // The system may give fewer threads than asked for: fewer workers will do.
        started_ = pool_.start(threads_, [this](unsigned) { work(); });
        if (started_ == 0) {
            writeItems(writer_, end(0), count_);
            return;
        }
        for (std::size_t range = 1; range < ranges_; ++range) {
            if (!join(range))
                break;
        }
        stopWorkers();
        // The workers are gone: nothing writes failure_ any more.
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::size_t begin(std::size_t range) const { return range * rangeItems_; }
    std::size_t end(std::size_t range) const { return std::min(count_, (range + 1) * rangeItems_); }
    Slot& slotOf(std::size_t range) { return *slots_[range % slots_.size()]; }

    void stopWorkers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        freed_.notify_all();
        if (started_ != 0)
            pool_.wait(); // work() lets nothing escape
        started_ = 0;
    }

    void writeItems(TraceWriter& writer, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            writeItem_(writer, i);
    }

    void work() {
        try {
            for (;;) {
                std::size_t range;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    // A slot is free once the range it held ahead was joined.
                    freed_.wait(lock, [this] {
                        return stop_ || nextRange_ >= ranges_ ||
                               nextRange_ < joined_ + 1 + slots_.size();
                    });
                    if (stop_ || nextRange_ >= ranges_)
                        return;
                    range = nextRange_++;
                }
                writeAhead(range, slotOf(range));
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    slotOf(range).written = true;
                }
                // Only the join waits for ranges.
                ready_.notify_one();
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            stop_ = true;
            ready_.notify_all();
        }
    }

    void writeAhead(std::size_t range, Slot& slot) {
        slot.output.clear();
        slot.range = range;
        slot.known = false;
        const std::uint64_t base = slot.output.size();
        TraceWriter writer(slot.output, *seed_);
        for (std::size_t i = begin(range); i < end(range); ++i) {
            writeItem_(writer, i);
            if (!slot.known && writer.stateKnown()) {
                slot.known = true;
                slot.knownAt = i + 1;
                slot.knownOffset = static_cast<std::size_t>(slot.output.size() - base);
                slot.knownState = writer.state();
            }
        }
        slot.endState = writer.state();
        slot.introducedBlocks = writer.blocksIntroduced() != seed_->blocksIntroduced();
        slot.output.flush();
    }

    // False when a worker failed.
    bool join(std::size_t range) {
        Slot& slot = slotOf(range);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait(lock, [&] { return failure_ || (slot.written && slot.range == range); });
            if (failure_)
                return false;
        }
        const bool usable = slot.known && !slot.introducedBlocks &&
                            writer_.blocksIntroduced() == seed_->blocksIntroduced();
        if (!usable) {
            writeItems(writer_, begin(range), end(range));
        } else {
            writeItems(writer_, begin(range), slot.knownAt);
            if (writer_.state() == slot.knownState) {
                const std::string& text = slot.output.text();
                writer_.stream().write(text.data() + slot.knownOffset,
                                       text.size() - slot.knownOffset);
                writer_.takeSelection(slot.endState);
            } else {
                writeItems(writer_, slot.knownAt, end(range));
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slot.written = false;
            joined_ = range;
        }
        // One more range may be written ahead.
        freed_.notify_one();
        return true;
    }

    TraceWriter& writer_;
    const std::size_t count_;
    const std::function<void(TraceWriter&, std::size_t)>& writeItem_;
    const std::size_t rangeItems_;
    const unsigned threads_;
    WorkerPool& pool_;
    unsigned started_ = 0;
    const std::size_t ranges_;
    std::vector<std::unique_ptr<Slot>> slots_;
    // The stream of seed_, which writes nothing.
    StringTraceOutput unused_{16};
    std::unique_ptr<TraceWriter> seed_;

    std::mutex mutex_;
    std::condition_variable freed_; // workers wait for a slot
    std::condition_variable ready_; // the join waits for a range
    std::size_t nextRange_ = 1;
    std::size_t joined_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};

} // namespace

unsigned rangeThreads(unsigned asked) {
    return asked != 0 ? asked : std::min(maxThreads, std::thread::hardware_concurrency());
}

void writeInRanges(TraceWriter& writer, std::size_t count,
                   const std::function<void(TraceWriter&, std::size_t)>& writeItem, bool progress,
                   std::size_t rangeItems, unsigned threads, WorkerPool* pool) {
    if (progress) {
        ProgressBar bar(consoleOut(), count);
        for (std::size_t i = 0; i < count; ++i) {
            bar.update(i + 1);
            writeItem(writer, i);
        }
        return;
    }
    if (rangeItems == 0)
        rangeItems = defaultRangeItems;
    threads = rangeThreads(threads);
    if (threads < 2 || count < 4 * rangeItems) {
        for (std::size_t i = 0; i < count; ++i)
            writeItem(writer, i);
        return;
    }
    if (pool) {
        RangeWriter(writer, count, writeItem, rangeItems, threads, *pool).run();
        return;
    }
    WorkerPool helpers(threads);
    RangeWriter(writer, count, writeItem, rangeItems, threads, helpers).run();
}
