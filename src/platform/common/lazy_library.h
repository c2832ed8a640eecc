// Binding a table of an optional library's functions on first use, so that
// a run maps only the libraries it really uses. A table is declared from a
// list of the library's function names:
//
//   #define MY_FUNCTIONS(X) X(lib_open) X(lib_close)
//   struct MyApi { MY_FUNCTIONS(TOBIK_LAZY_POINTER) };
//   const MyApi* api = BindLazily<MyApi>({"libmy.so.1"}, [](MyApi& a, LazyBinder& b) { MY_FUNCTIONS(TOBIK_LAZY_BIND) });
#pragma once
#include <initializer_list>

namespace tobik {

#define TOBIK_LAZY_POINTER(name) decltype(&::name) name = nullptr;
// The symbol is the name as the library's header leaves it (some headers
// rename functions to versioned symbols).
#define TOBIK_LAZY_STRING(name) #name
#define TOBIK_LAZY_BIND(name) binder.Bind(api.name, TOBIK_LAZY_STRING(name));

// Looks symbols up in one opened library and remembers whether all were there.
class LazyBinder {
 public:
  explicit LazyBinder(void* library) : library_(library) {}
  template <typename Fn>
  void Bind(Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(Symbol(name));
    complete_ = complete_ && slot;
  }
  bool Complete() const { return complete_; }

 private:
  void* Symbol(const char* name);
  void* library_;
  bool complete_ = true;
};

// The first of the library's names that opens, or null.
void* OpenLazyLibrary(std::initializer_list<const char*> names);

// The table, bound on the first call; null ever after when the library or
// any of its functions is missing.
template <typename Api, typename BindAll>
const Api* BindLazily(std::initializer_list<const char*> names, BindAll bindAll) {
  static Api api;
  static const Api* bound = [&]() -> const Api* {
    void* library = OpenLazyLibrary(names);
    if (!library) return nullptr;
    LazyBinder binder(library);
    bindAll(api, binder);
    return binder.Complete() ? &api : nullptr;
  }();
  return bound;
}

}  // namespace tobik
