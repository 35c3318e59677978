/*
 * Keeps two process-wide atomic counts; relaxed order keeps each exact but orders no other data
 * between threads.
 */
#include "platform/viewerdecodes.h"

#include <atomic>

namespace viewerdecodes {

namespace {

std::atomic<int> count{0};
std::atomic<int> waiting{0};

} // namespace

Scope::Scope()
{
    count.fetch_add(1, std::memory_order_relaxed);
}

Scope::~Scope()
{
    count.fetch_sub(1, std::memory_order_relaxed);
}

int running()
{
    return count.load(std::memory_order_relaxed);
}

Asked::~Asked()
{
    set(false);
}

void Asked::set(bool on_)
{
    // Repeats add nothing: set(true) twice, then the destructor's set(false), changes waiting by
    // 1, 0 and -1.
    if (on_ == on)
        return;
    on = on_;
    waiting.fetch_add(on ? 1 : -1, std::memory_order_relaxed);
}

int asked()
{
    return waiting.load(std::memory_order_relaxed);
}

} // namespace viewerdecodes
