#pragma once
// Blocks worked on by several threads and taken back in the order they were put in:
// the archive's bytes do not depend on the number of threads. With one thread the work
// runs at once in push(). The number of blocks in flight is bounded, so memory does not
// grow with the size of the files.

#include <QByteArray>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kv {

struct Block {
    QByteArray in;
    QByteArray out;
    int length = 0;  // the block length written to (or read from) the archive
    int status = 0;  // 0 done well, else an error code
};

class BlockPipeline {
public:
    BlockPipeline(int threads, std::function<void(Block&)> work)
        : work_(std::move(work)), ring_(threads > 1 ? size_t(threads) * 8 : 1), done_(ring_.size(), false) {
        if (threads > 1)
            for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { loop(); });
    }
    ~BlockPipeline() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        work_cv_.notify_all();
        for (std::thread& t : workers_) t.join();
    }
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;

    bool full() const {
        std::lock_guard<std::mutex> lock(m_);
        return tail_ - head_ == ring_.size();
    }
    bool empty() const {
        std::lock_guard<std::mutex> lock(m_);
        return tail_ == head_;
    }
    // The caller takes the front back first when full().
    void push(Block&& b) {
        std::unique_lock<std::mutex> lock(m_);
        const size_t i = tail_ % ring_.size();
        ring_[i] = std::move(b);
        done_[i] = false;
        ++tail_;
        if (workers_.empty()) {
            lock.unlock();
            work_(ring_[i]);
            lock.lock();
            done_[i] = true;
            return;
        }
        lock.unlock();
        work_cv_.notify_one();
    }
    // Waits for the oldest block; valid until pop().
    Block& front() {
        std::unique_lock<std::mutex> lock(m_);
        const size_t i = head_ % ring_.size();
        done_cv_.wait(lock, [&] { return done_[i]; });
        return ring_[i];
    }
    void pop() {
        std::lock_guard<std::mutex> lock(m_);
        ring_[head_ % ring_.size()] = Block();
        ++head_;
    }

private:
    void loop() {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_);
            work_cv_.wait(lock, [&] { return stop_ || next_ < tail_; });
            if (stop_) return;
            const size_t i = next_++ % ring_.size();
            lock.unlock();
            work_(ring_[i]);
            lock.lock();
            done_[i] = true;
            lock.unlock();
            done_cv_.notify_all();
        }
    }

    std::function<void(Block&)> work_;
    std::vector<Block> ring_;
    std::vector<char> done_;
    std::vector<std::thread> workers_;
    mutable std::mutex m_;
    std::condition_variable work_cv_, done_cv_;
    size_t head_ = 0, tail_ = 0, next_ = 0;
    bool stop_ = false;
};

}  // namespace kv
