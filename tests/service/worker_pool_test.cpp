// The HTTP server's worker threads: work in the first lane runs before
// anything queued in the other, whatever the order it came in.
#include "hub/worker_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>

using namespace tw::service;

TEST(WorkerPool, TheFirstLaneRunsBeforeTheOtherAndEachKeepsItsOrder) {
    WorkerPool pool;
    pool.start(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> busy;
    pool.post(
        [&busy, released] {
            busy.set_value();
            released.wait();
        },
        Lane::first);
    busy.get_future().wait(); // the one thread holds the blocking work

    std::mutex mutex;
    std::string order;
    std::promise<void> done;
    const auto work = [&](char name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            order += name;
            if (order.size() == 5)
                done.set_value();
        };
    };
    pool.post(work('a'), Lane::after);
    pool.post(work('B'), Lane::first);
    pool.post(work('c'), Lane::after);
    pool.post(work('D'), Lane::first);
    pool.post(work('E'), Lane::first);
    release.set_value();
    done.get_future().wait();
    pool.stop();
    EXPECT_EQ(order, "BDEac");
}
