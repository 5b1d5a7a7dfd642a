#pragma once

#include "platform/Progress.h"

#include <atomic>

// A long reading followed from another thread: told how far it has come, and
// ended early once `stop` is set.
struct ReadWatch {
    Progress progress;
    const std::atomic<bool>* stop = nullptr;
    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

// Thrown where a reading ended early through its ReadWatch: the user asked
// for it, so there is nothing to tell.
struct ReadingStopped {};
