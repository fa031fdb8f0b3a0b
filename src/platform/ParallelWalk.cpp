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
#include <utility>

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

// One folder to read: the unit of work. It keeps its own name and a reference to its parent,
// not its path, so what waits costs the length of its names, however deep it lies.
struct Folder {
    Folder(Folder* p, std::string_view n, int l, int r) : parent(p), name(n), level(l), refs(r) {
        if (parent) parent->refs.fetch_add(1, std::memory_order_relaxed);
    }
    Folder* parent;     // kept while this folder lives; null for the root
    std::string name;   // the root's whole path
    std::uint64_t serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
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
    std::atomic<int> refs;      // the job's stack, the emitter for an ordered walk, its children

    // Unique for the life of the process: a path built for one folder is never taken for
    // another that got its address.
    static inline std::atomic<std::uint64_t> nextSerial{1};
};

// Drops one reference; a folder that goes takes the links to its unread contents and its
// reference to its parent with it.
void release(Folder* folder) {
    std::vector<Folder*> work{folder};
    while (!work.empty()) {
        Folder* f = work.back();
        work.pop_back();
        if (f->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) continue;
        for (Event& e : f->events)
            if (e.child) work.push_back(e.child);
        if (f->parent) work.push_back(f->parent);
        delete f;
    }
}

// Frees what a stopped walk left, once no thread reads any more: the folders still open and
// everything they hold that was never emitted (each holds its parent, so counting would not).
void discard(std::vector<Folder*> work) {
    while (!work.empty()) {
        Folder* f = work.back();
        work.pop_back();
        for (Event& e : f->events)
            if (e.child) work.push_back(e.child);
        delete f;
    }
}

// The path of a folder, made from its names. Each thread keeps the last one it made with
// the folders it runs through, so the next folder below or beside it costs its own name.
class PathCache {
public:
    const std::string& pathOf(const Folder* f) {
        hops_.clear();
        const Folder* known = f;
        for (; known; known = known->parent) {
            const std::size_t depth = static_cast<std::size_t>(known->level - 1);
            if (depth < levels_.size() && levels_[depth].serial == known->serial) break;
            hops_.push_back(known);
        }
        if (known) {
            const std::size_t depth = static_cast<std::size_t>(known->level - 1);
            levels_.resize(depth + 1);
            path_.resize(levels_[depth].length);
        } else {
            levels_.clear();
            path_.clear();
        }
        for (auto it = hops_.rbegin(); it != hops_.rend(); ++it) {
            if ((*it)->parent && path_ != "/") path_.push_back('/');
            path_.append((*it)->name);
            levels_.push_back({(*it)->serial, path_.size()});
        }
        return path_;
    }

private:
    struct Known {
        std::uint64_t serial;
        std::size_t length;
    };
    std::string path_;
    std::vector<Known> levels_;  // the folders of path_ from the root down
    std::vector<const Folder*> hops_;
};

std::string pathOf(const Folder* f) {
    thread_local PathCache cache;
    return cache.pathOf(f);
}

class JobBase : public WalkPool::Job {
public:
    JobBase(int rootfd, std::string rootPath, const FolderReader::Mount& mount, const WalkOptions& options,
            int refsPerFolder)
        : rootfd_(rootfd),
          rootPath_(std::move(rootPath)),
          mount_(mount),
          options_(options),
          refsPerFolder_(refsPerFolder) {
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
        const std::string path = pathOf(f);
        const int fd = FolderReader::openBelowOn(rootfd_, std::string_view(path).substr(prefix_), mount_);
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

    // A folder met in a folder being read: opened now when the budget allows (else opened by
    // path when its turn comes), or the error that keeps it out, EXDEV for another mount.
    struct Ahead {
        int fd = -1;
        int error = 0;
    };
    Ahead openAhead(int parentfd, const char* name) {
        Ahead ahead;
        if (DescriptorBudget::shared().tryAcquire()) {
            ahead.fd = FolderReader::openChildOn(parentfd, name, mount_);
            if (ahead.fd < 0) {
                ahead.error = errno;
                DescriptorBudget::shared().release();
            }
        } else if (!FolderReader::onMount(parentfd, name, mount_)) {
            ahead.error = EXDEV;
        }
        return ahead;
    }
    static void dropAhead(Ahead& ahead) {
        if (ahead.fd < 0) return;
        ::close(ahead.fd);
        DescriptorBudget::shared().release();
        ahead.fd = -1;
    }

    // A child folder to read later, with the descriptor opened ahead for it.
    Folder* childFolder(Folder* parent, std::string_view name, Ahead& ahead) {
        auto* child = new Folder(parent, name, parent->level + 1, refsPerFolder_);
        child->fd = std::exchange(ahead.fd, -1);
        child->budgeted = child->fd >= 0;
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
    FolderReader::Mount mount_;  // the root's: no folder on another is entered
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
    OrderedJob(int rootfd, std::string rootPath, const FolderReader::Mount& mount, const WalkOptions& options,
               const ParallelWalk::Visitor& visit)
        : JobBase(rootfd, std::move(rootPath), mount, options, 2), visit_(visit) {}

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
            if (errno != EXDEV && !ParallelWalk::changedMeanwhile(errno)) unreadableAt(f, pathOf(f), errno);
            return;
        }
        Sink sink(f->events);
        std::vector<Folder*> children;
        std::string path = pathOf(f);
        const std::size_t own = path.size();
        if (path != "/") path.push_back('/');
        const std::size_t base = path.size();
        FolderReader reader(fd);
        while (const struct dirent64* e = reader.next()) {
            const char* name = e->d_name;
            if (options_.skipHidden && name[0] == '.') continue;
            path.resize(base);
            path.append(name);
            WalkEntry entry(path, name, f->level, e->d_type, fd);
            // A folder on another file system is neither shown nor entered.
            Ahead ahead;
            if (entry.isDirectory()) {
                if (options_.shallow ? !FolderReader::onMount(fd, name, mount_)
                                     : (ahead = openAhead(fd, name)).error == EXDEV)
                    continue;
            }
            const WalkAction action = visit_(entry, sink);
            if (action != WalkAction::Continue || options_.shallow || !entry.isDirectory()) {
                dropAhead(ahead);
                continue;
            }
            if (ahead.error != 0) {
                if (!ParallelWalk::changedMeanwhile(ahead.error)) unreadableAt(f, path, ahead.error);
                continue;
            }
            Folder* child = childFolder(f, name, ahead);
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
        path.resize(own);
        if (reader.error() != 0) unreadableAt(f, path, reader.error());
        closeFolder(f, fd);
        push(children);
    }

    const ParallelWalk::Visitor& visit_;
};

class SizeJob final : public JobBase {
public:
    SizeJob(int rootfd, std::string rootPath, const FolderReader::Mount& mount)
        : JobBase(rootfd, std::move(rootPath), mount, {}, 1) {}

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
            if (errno != EXDEV && !ParallelWalk::changedMeanwhile(errno)) reportUnreadable(pathOf(f), errno);
            return;
        }
        std::int64_t bytes = 0;
        std::vector<Folder*> children;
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
            // A folder on another file system is not counted.
            Ahead ahead = openAhead(fd, e->d_name);
            if (ahead.error != 0) {
                if (ahead.error != EXDEV && !ParallelWalk::changedMeanwhile(ahead.error)) {
                    std::string path = pathOf(f);
                    if (path != "/") path.push_back('/');
                    reportUnreadable(path.append(e->d_name), ahead.error);
                }
                continue;
            }
            children.push_back(childFolder(f, e->d_name, ahead));
        }
        if (reader.error() != 0) reportUnreadable(pathOf(f), reader.error());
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

// Opens the root of a walk and reads its mount; -1 when it is no folder that can be opened.
int openRoot(const std::string& root, bool followLink, std::string& path, FolderReader::Mount& mount) {
    path = withoutTrailingSlashes(root);
    if (path.empty()) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (fd >= 0 && !FolderReader::mountOf(fd, "", mount)) {
        ::close(fd);
        return -1;
    }
    return fd;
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
    FolderReader::Mount mount;
    const int rootfd = openRoot(root, options.followRootLink, rootPath, mount);
    if (rootfd < 0) return result;
    result.opened = true;
    DescriptorBudget::shared().refresh();

    OrderedJob job(rootfd, rootPath, mount, options, visit);
    WalkPool::shared().attach(&job);
    auto* top = new Folder(nullptr, rootPath, 1, 1);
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
            // Its records are out; the folder itself may stay a while as its children's parent.
            std::vector<Event>().swap(done->events);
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
    if (stopped) job.cancel();
    job.finish();
    if (stopped) {
        std::vector<Folder*> left;
        for (auto& [folder, pos] : open) left.push_back(folder);
        discard(std::move(left));
    }
    ::close(rootfd);
    result.unreadable = job.unreadable();
    return result;
}

ParallelWalk::Result ParallelWalk::size(const std::string& root) {
    Result result;
    std::string rootPath;
    FolderReader::Mount mount;
    const int rootfd = openRoot(root, true, rootPath, mount);
    if (rootfd < 0) return result;
    result.opened = true;
    DescriptorBudget::shared().refresh();

    SizeJob job(rootfd, rootPath, mount);
    WalkPool::shared().attach(&job);
    auto* top = new Folder(nullptr, rootPath, 1, 1);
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
