#pragma once
#include <thread>

namespace engine {

// Whether this build can start threads. A browser page that is not cross-origin isolated (a
// plain static host) has none, so the browser build does without: work meant for a thread
// runs on the main thread, in small pieces between frames.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif

// Threads worth using for parallel work: the processor's, or 1 where none can be started.
inline unsigned UsableThreads() {
  if (!kThreadsAvailable) return 1;
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace engine
