#pragma once

// The coroutine machinery under its standard names. A standard library that
// still ships it only as std::experimental (libc++ 13, which the web build's
// compiler comes with) gets the standard names as aliases of those.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
