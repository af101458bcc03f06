#pragma once

// Waiting for what the event loop, a worker thread or a timer brings about, without fixed
// sleeps: the condition is checked between passes of the event loop.

#include <chrono>
#include <functional>

// Processes events until `condition` holds or `timeout` has passed; true when it holds. The
// timeout is a generous guard so that a broken test ends, never an assertion on time.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
