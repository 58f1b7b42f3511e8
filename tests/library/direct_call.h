// Calling built-ins directly, without bytecode: a fresh image, the
// arguments in the value stack, the result from the first argument's slot.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "runtime/errors.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"

namespace qortest {

constexpr int32_t IMAGE_WORDS = 524288;

inline void fresh_memory() {
    if (!qor::allocate_memory(IMAGE_WORDS)) std::abort();
    qor::nstring = 0;
    qor::ignore_errors = 0;
    qor::nomitidos = 0;
}

inline int32_t call_builtin(void (*fn)(), std::initializer_list<int32_t> args) {
    int i = 1;
    for (int32_t a : args) qor::pila[i++] = a;
    qor::sp = 1;
    fn();
    return qor::pila[1];
}

// The same with run-time errors silenced, as a game that ignores them
// sees it.
inline int32_t call_silenced(void (*fn)(), std::initializer_list<int32_t> args) {
    qor::ignore_errors = 1;
    int32_t r = call_builtin(fn, args);
    qor::ignore_errors = 0;
    return r;
}

inline uint8_t* bytes_at(int32_t w) { return qor::memb + int64_t(w) * 4; }
inline std::string text_at(int32_t w) { return reinterpret_cast<const char*>(bytes_at(w)); }
inline void put_text(int32_t w, const std::string& s) { std::memcpy(bytes_at(w), s.c_str(), s.size() + 1); }

// A string variable holding at most `chars` characters, at word w.
inline int32_t put_variable(int32_t w, int32_t chars, const std::string& s) {
    qor::mem[w - 1] = int32_t(0xDAD00000u + uint32_t(chars - 1));
    put_text(w, s);
    return w;
}

}  // namespace qortest
