// What quillfen.exe takes from the C++ runtime in its own versions, so that
// the library's, and the exception machinery and thread library they bring
// along, stay out of the program: operator new, and the calls through which
// the library's containers throw. The program and its core are built without
// exceptions on Windows (see CMakeLists.txt): nothing in them throws or
// catches. This file is the program's alone; the tests keep the library's.
//
// Running out of memory, or asking for a buffer larger than memory can hold,
// ends the program at once through abort(), as an exception that nothing
// catches did before. Every allocation of a load or a save comes before its
// first write, so the file on disk is then as it was and no new file is left
// beside it; what was typed since the last save is lost.
#include <bits/functexcept.h>

#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* block = std::malloc(size))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            std::abort();
        handler();
    }
}

// What the library's containers and strings call to throw: here, as in a
// library built without exceptions, each ends the program. These are all
// the library keeps in one object file, so that none of it is linked.
namespace std {

void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }

}  // namespace std
