#include "hub/log_ring.h"

namespace tw::service {

LogRing::LogRing(size_t capacity)
    : entries_(capacity == 0 ? 1 : capacity) {}

void LogRing::appendLine(const std::string &text) {
    std::string entry;
    entry.reserve(text.size() + 1);
    entry.append(text);
    entry.push_back('\n');

    std::lock_guard lock(mutex_);
    if (count_ == entries_.size()) {
        entries_[first_] = std::move(entry);
        first_ = (first_ + 1) % entries_.size();
    } else {
        entries_[(first_ + count_) % entries_.size()] = std::move(entry);
        ++count_;
    }
}

std::string LogRing::collect() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (size_t i = 0; i < count_; ++i) {
        if (i > 0)
            out.push_back('\n');
        out.append(entries_[(first_ + i) % entries_.size()]);
    }
    return out;
}

size_t LogRing::size() const {
    std::lock_guard lock(mutex_);
    return count_;
}

} // namespace tw::service
