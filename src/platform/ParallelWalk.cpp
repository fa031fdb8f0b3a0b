#include "platform/ParallelWalk.h"

#include "platform/Console.h"
#include "platform/DescriptorBudget.h"
#include "platform/FolderReader.h"
#include "platform/PathName.h"
#include "platform/WalkPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint32_t kEngineLine = 1u << 31;  // the record's item is a console line
constexpr std::size_t kAhead = 6;                // records the emitter looks ahead

struct Folder;

struct Event {
    WalkRecord record;
    Folder* child = nullptr;  // the folder's contents come right after the record
    bool hasRecord = false;
};

// One folder to read: the unit of work.
struct Folder {
    Folder(std::string p, int l, int r) : path(std::move(p)), level(l), refs(r) {}
    std::string path;
    int level;          // the level of its entries
    int fd = -1;        // opened ahead by its parent, or -1: opened by path when its turn comes
    bool budgeted = false;
    bool ownsFd = true;
    std::vector<Event> events;
    // For an ordered walk: the positions of the folder and its ancestors in their folders,
    // so the threads take the folders the caller will ask for first.
    std::vector<std::uint32_t> order;
    std::size_t backlog = 0;    // what it adds to its job's backlog until it is emitted
    std::atomic<int> state{0};  // 0 waiting, 1 taken, 2 read
    std::atomic<int> refs;      // the job's stack, and the emitter for an ordered walk
};

// Drops one reference; a folder that goes takes the links to its unread contents with it.
void release(Folder* folder) {
    std::vector<Folder*> work{folder};
    while (!work.empty()) {
        Folder* f = work.back();
        work.pop_back();
        if (f->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) continue;
        for (Event& e : f->events)
            if (e.child) work.push_back(e.child);
        delete f;
    }
}

class JobBase : public WalkPool::Job {
public:
    JobBase(int rootfd, std::string rootPath, const WalkOptions& options, int refsPerFolder)
        : rootfd_(rootfd), rootPath_(std::move(rootPath)), options_(options), refsPerFolder_(refsPerFolder) {
        prefix_ = rootPath_ == "/" ? 1 : rootPath_.size() + 1;
    }

    // Sequentially consistent with the pool's count of sleeping threads: no wake-up is lost.
    bool hasWork() const override { return waiting_.load(std::memory_order_seq_cst) > 0 && !backedUp(); }

    bool runOne() override {
        if (backedUp()) return false;
        Folder* f = nullptr;
        {
            std::lock_guard lock(stackMutex_);
            if (stack_.empty()) return false;
            if (refsPerFolder_ > 1) std::pop_heap(stack_.begin(), stack_.end(), later);
            f = stack_.back();
            stack_.pop_back();
            waiting_.fetch_sub(1, std::memory_order_relaxed);
        }
        if (take(f)) read(f);
        release(f);
        return true;
    }

    // Marks a folder taken; false when another thread has it.
    static bool take(Folder* f) {
        int expected = 0;
        return f->state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    }

    void read(Folder* f) {
        if (!cancelled_.load(std::memory_order_relaxed)) {
            readFolder(f);
            if (refsPerFolder_ > 1) {
                f->backlog = f->events.size() + 1;
                backlog_.fetch_add(f->backlog, std::memory_order_relaxed);
            }
        } else if (f->fd >= 0) {
            closeFolder(f, f->fd);
        }
        f->state.store(2, std::memory_order_seq_cst);
        if (waitingFor_.load(std::memory_order_seq_cst) == f) {
            std::lock_guard lock(doneMutex_);
            doneChanged_.notify_all();
        }
        if (outstanding_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard lock(doneMutex_);
            doneChanged_.notify_all();
        }
    }

    // Reads the root (or any folder) on the calling thread.
    void readHere(Folder* f) {
        outstanding_.fetch_add(1, std::memory_order_relaxed);
        read(f);
    }

    // Until every folder is read: the caller helps with its own walk.
    void finish() {
        while (outstanding_.load(std::memory_order_acquire) > 0) {
            if (runOne()) continue;
            std::unique_lock lock(doneMutex_);
            doneChanged_.wait_for(lock, std::chrono::microseconds(200),
                                  [this] { return outstanding_.load() == 0 || hasWork(); });
        }
        WalkPool::shared().detach(this);
        // A folder the emitter read itself may still be on the stack: drop that reference too.
        for (Folder* f : stack_) release(f);
        stack_.clear();
    }

    // Waits until a folder is read, reading it here when no thread has taken it yet, and
    // meanwhile reading the next folders in walk order rather than idling.
    void waitFor(Folder* f) {
        if (f->state.load(std::memory_order_acquire) == 2) return;
        if (take(f)) {
            read(f);
            return;
        }
        while (f->state.load(std::memory_order_acquire) != 2 && runOne()) {
        }
        std::unique_lock lock(doneMutex_);
        waitingFor_.store(f, std::memory_order_seq_cst);
        doneChanged_.wait(lock, [f] { return f->state.load(std::memory_order_seq_cst) == 2; });
        waitingFor_.store(nullptr, std::memory_order_relaxed);
    }

    void cancel() {
        cancelled_.store(true, std::memory_order_seq_cst);
        WalkPool::shared().wake();
    }

    // The emitter is done with a folder's records.
    void emitted(Folder* f) {
        const std::size_t before = backlog_.fetch_sub(f->backlog, std::memory_order_seq_cst);
        if (before >= kMaxBacklog && before - f->backlog < kMaxBacklog) WalkPool::shared().wake();
        f->backlog = 0;
    }
    std::size_t unreadable() const { return unreadable_.load(); }

protected:
    virtual void readFolder(Folder* f) = 0;

    // The folder's descriptor, or -1 with errno.
    int openFolder(Folder* f) {
        if (f->fd >= 0) return f->fd;
        DescriptorBudget::shared().acquire();
        f->budgeted = true;
        std::string_view relative = std::string_view(f->path).substr(prefix_);
        int fd = FolderReader::openBelow(rootfd_, relative);
        if (fd < 0) {
            const int saved = errno;
            DescriptorBudget::shared().release();
            f->budgeted = false;
            errno = saved;
        }
        return fd;
    }

    void closeFolder(Folder* f, int fd) {
        if (f->ownsFd) ::close(fd);
        if (f->budgeted) DescriptorBudget::shared().release();
        f->fd = -1;
        f->budgeted = false;
    }

    // A child folder to read later, opened now when the budget allows.
    Folder* childFolder(Folder* parent, int parentfd, const std::string& path, const char* name, int& error) {
        auto* child = new Folder(path, parent->level + 1, refsPerFolder_);
        if (DescriptorBudget::shared().tryAcquire()) {
            child->fd = FolderReader::openChild(parentfd, name);
            if (child->fd < 0) {
                error = errno;
                DescriptorBudget::shared().release();
                delete child;
                return nullptr;
            }
            child->budgeted = true;
        }
        return child;
    }

    void push(std::vector<Folder*>& children) {
        if (children.empty()) return;
        outstanding_.fetch_add(children.size(), std::memory_order_relaxed);
        {
            std::lock_guard lock(stackMutex_);
            if (refsPerFolder_ > 1) {
                // Ordered: the folder first in walk order is taken first.
                for (Folder* child : children) {
                    stack_.push_back(child);
                    std::push_heap(stack_.begin(), stack_.end(), later);
                }
            } else {
                // The first child on top: depth first, so few folders wait at once.
                for (auto it = children.rbegin(); it != children.rend(); ++it) stack_.push_back(*it);
            }
            waiting_.fetch_add(children.size(), std::memory_order_seq_cst);
        }
        WalkPool::shared().wake(children.size());
        children.clear();
    }

    void countUnreadable() { unreadable_.fetch_add(1, std::memory_order_relaxed); }

    static bool later(const Folder* a, const Folder* b) { return a->order > b->order; }

    // The walk threads wait while the caller's thread has this many records still to take:
    // what a scan holds at once stays small however far ahead the threads could run.
    static constexpr std::size_t kMaxBacklog = 16384;
    bool backedUp() const {
        return backlog_.load(std::memory_order_seq_cst) >= kMaxBacklog && !cancelled_.load(std::memory_order_seq_cst);
    }

    int rootfd_;
    std::string rootPath_;
    std::size_t prefix_;
    WalkOptions options_;
    int refsPerFolder_;

private:
    std::mutex stackMutex_;
    std::vector<Folder*> stack_;
    std::atomic<std::size_t> waiting_{0};
    std::atomic<std::size_t> outstanding_{0};
    std::atomic<bool> cancelled_{false};
    std::atomic<std::size_t> unreadable_{0};
    std::atomic<std::size_t> backlog_{0};
    std::mutex doneMutex_;
    std::condition_variable doneChanged_;
    std::atomic<Folder*> waitingFor_{nullptr};
};

class OrderedJob final : public JobBase {
    static constexpr std::size_t kMaxOrderDepth = 64;

public:
    OrderedJob(int rootfd, std::string rootPath, const WalkOptions& options, const ParallelWalk::Visitor& visit)
        : JobBase(rootfd, std::move(rootPath), options, 2), visit_(visit) {}

private:
    struct Sink final : WalkSink {
        std::vector<Event>& events;
        explicit Sink(std::vector<Event>& e) : events(e) {}
        void emit(WalkRecord record) override { events.push_back({std::move(record), nullptr, true}); }
    };

    void unreadableAt(Folder* f, const std::string& path, int error) {
        countUnreadable();
        WalkRecord line;
        line.item = std::make_shared<std::string>(ParallelWalk::unreadableLine(path, error));
        line.flags = kEngineLine;
        f->events.push_back({std::move(line), nullptr, true});
    }

    void readFolder(Folder* f) override {
        const int fd = openFolder(f);
        if (fd < 0) {
            if (!ParallelWalk::changedMeanwhile(errno)) unreadableAt(f, f->path, errno);
            return;
        }
        Sink sink(f->events);
        std::vector<Folder*> children;
        std::string path = f->path;
        if (path != "/") path.push_back('/');
        const std::size_t base = path.size();
        FolderReader reader(fd);
        while (const struct dirent64* e = reader.next()) {
            const char* name = e->d_name;
            if (options_.skipHidden && name[0] == '.') continue;
            path.resize(base);
            path.append(name);
            WalkEntry entry(path, name, f->level, e->d_type, fd);
            const WalkAction action = visit_(entry, sink);
            if (action != WalkAction::Continue || options_.shallow || !entry.isDirectory()) continue;
            int error = 0;
            Folder* child = childFolder(f, fd, path, name, error);
            if (!child) {
                if (!ParallelWalk::changedMeanwhile(error)) unreadableAt(f, path, error);
                continue;
            }
            if (f->order.size() < kMaxOrderDepth) {
                child->order.reserve(f->order.size() + 1);
                child->order = f->order;
                child->order.push_back(static_cast<std::uint32_t>(f->events.size()));
            } else {
                child->order = f->order;  // deeper still: near enough
            }
            f->events.push_back({{}, child, false});
            children.push_back(child);
        }
        if (reader.error() != 0) unreadableAt(f, f->path, reader.error());
        closeFolder(f, fd);
        push(children);
    }

    const ParallelWalk::Visitor& visit_;
};

class SizeJob final : public JobBase {
public:
    SizeJob(int rootfd, std::string rootPath) : JobBase(rootfd, std::move(rootPath), {}, 1) {}

    std::int64_t total() const {
        std::int64_t sum = 0;
        for (const Slot& s : sums_) sum += s.bytes;
        return sum;
    }

private:
    // One sum per thread, each on its own cache line.
    struct alignas(64) Slot {
        std::int64_t bytes = 0;
    };

    void readFolder(Folder* f) override {
        const int fd = openFolder(f);
        if (fd < 0) {
            if (!ParallelWalk::changedMeanwhile(errno)) reportUnreadable(f->path, errno);
            return;
        }
        std::int64_t bytes = 0;
        std::vector<Folder*> children;
        std::string path;
        FolderReader reader(fd);
        struct statx sx {};
        while (const struct dirent64* e = reader.next()) {
            bool folder = e->d_type == DT_DIR;
            if (!folder) {
                // A folder adds nothing itself; for anything else the size is the one field read.
                const unsigned mask = e->d_type == DT_UNKNOWN ? STATX_TYPE | STATX_SIZE : STATX_SIZE;
                if (!FolderReader::statAt(fd, e->d_name, mask, sx)) continue;
                if (e->d_type == DT_UNKNOWN && S_ISDIR(sx.stx_mode)) {
                    folder = true;
                } else {
                    bytes += static_cast<std::int64_t>(sx.stx_size);
                    continue;
                }
            }
            path.assign(f->path);
            if (path != "/") path.push_back('/');
            path.append(e->d_name);
            int error = 0;
            Folder* child = childFolder(f, fd, path, e->d_name, error);
            if (!child) {
                if (!ParallelWalk::changedMeanwhile(error)) reportUnreadable(path, error);
                continue;
            }
            children.push_back(child);
        }
        if (reader.error() != 0) reportUnreadable(f->path, reader.error());
        closeFolder(f, fd);
        sums_[WalkPool::currentIndex()].bytes += bytes;
        push(children);
    }

    void reportUnreadable(const std::string& path, int error) {
        countUnreadable();
        Console::line(ParallelWalk::unreadableLine(path, error));
    }

    std::array<Slot, 9> sums_{};  // the pool's threads and the caller
};

// Opens the root of a walk; -1 when it is no folder that can be opened.
int openRoot(const std::string& root, bool followLink, std::string& path) {
    path = withoutTrailingSlashes(root);
    if (path.empty()) return -1;
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
}

}  // namespace

std::string ParallelWalk::unreadableLine(const std::string& path, int error) {
    return "Unreadable folder " + path + ": " + std::strerror(error);
}

bool ParallelWalk::changedMeanwhile(int error) { return error == ENOENT || error == ELOOP || error == ENOTDIR; }

ParallelWalk::Result ParallelWalk::ordered(const std::string& root, const WalkOptions& options, const Visitor& visit,
                                           const Emitter& emit) {
    Result result;
    std::string rootPath;
    const int rootfd = openRoot(root, options.followRootLink, rootPath);
    if (rootfd < 0) return result;
    result.opened = true;
    DescriptorBudget::shared().refresh();

    OrderedJob job(rootfd, rootPath, options, visit);
    WalkPool::shared().attach(&job);
    auto* top = new Folder(rootPath, 1, 1);
    top->fd = rootfd;
    top->ownsFd = false;
    job.readHere(top);

    // Depth first over the folders' records: a folder's contents follow its own record.
    std::vector<std::pair<Folder*, std::size_t>> open{{top, 0}};
    bool stopped = false;
    while (!open.empty()) {
        auto& [folder, pos] = open.back();
        if (pos == folder->events.size()) {
            Folder* done = folder;
            open.pop_back();
            job.emitted(done);
            release(done);
            continue;
        }
        // The items were made on other threads: ask for the ones a few records ahead now, so
        // their memory is on the way while this one is handed over.
        if (pos + kAhead < folder->events.size()) {
            if (const void* ahead = folder->events[pos + kAhead].record.item.get()) {
                __builtin_prefetch(ahead, 1);
                __builtin_prefetch(static_cast<const char*>(ahead) + 64, 1);
            }
        }
        Event& e = folder->events[pos++];
        if (e.hasRecord) {
            WalkRecord record = std::move(e.record);
            if (record.flags & kEngineLine) {
                Console::line(*std::static_pointer_cast<std::string>(record.item));
            } else if (!emit(record)) {
                stopped = true;
                break;
            }
        }
        if (Folder* child = e.child) {
            e.child = nullptr;  // the emitter holds it now
            job.waitFor(child);
            open.emplace_back(child, 0);
        }
    }
    if (stopped) {
        job.cancel();
        for (auto& [folder, pos] : open) release(folder);
    }
    job.finish();
    ::close(rootfd);
    result.unreadable = job.unreadable();
    return result;
}

ParallelWalk::Result ParallelWalk::size(const std::string& root) {
    Result result;
    std::string rootPath;
    const int rootfd = openRoot(root, true, rootPath);
    if (rootfd < 0) return result;
    result.opened = true;
    DescriptorBudget::shared().refresh();

    SizeJob job(rootfd, rootPath);
    WalkPool::shared().attach(&job);
    auto* top = new Folder(rootPath, 1, 1);
    top->fd = rootfd;
    top->ownsFd = false;
    job.readHere(top);
    release(top);
    job.finish();
    ::close(rootfd);
    result.bytes = job.total();
    result.unreadable = job.unreadable();
    return result;
}

}  // namespace platform
