#include "platform/viewerdecodes.h"

#include <atomic>

namespace viewerdecodes {

namespace {

std::atomic<int> count{0};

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

} // namespace viewerdecodes
