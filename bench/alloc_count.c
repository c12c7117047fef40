/* Preloaded into a program, counts the calls of malloc, calloc, realloc and
   C++ operator new by the object that made them (the program itself, or the
   shared library by its file name) and writes the counts to the file named by
   ALLOC_COUNT_OUT when the program ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);

enum { kObjects = 64 };
static struct {
  const void* base;
  char name[128];
  unsigned long calls;
} objects[kObjects];
static int objectCount;
static __thread int inside;

static void Count(const void* caller) {
  if (inside) return;
  inside = 1;
  Dl_info info;
  const void* base = NULL;
  const char* name = "?";
  if (dladdr(caller, &info) && info.dli_fbase) {
    base = info.dli_fbase;
    name = info.dli_fname && *info.dli_fname ? info.dli_fname : "(program)";
  }
  int i = 0;
  while (i < objectCount && objects[i].base != base) ++i;
  if (i == objectCount && objectCount < kObjects) {
    objects[i].base = base;
    snprintf(objects[i].name, sizeof objects[i].name, "%s", name);
    ++objectCount;
  }
  if (i < objectCount) ++objects[i].calls;
  inside = 0;
}

void* malloc(size_t size) {
  Count(__builtin_return_address(0));
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
  Count(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
  Count(__builtin_return_address(0));
  return __libc_realloc(p, size);
}
/* operator new(size_t) and operator new[](size_t), counted for their callers. */
void* _Znwm(size_t size) {
  Count(__builtin_return_address(0));
  inside = 1;
  void* p = __libc_malloc(size ? size : 1);
  inside = 0;
  if (!p) abort();
  return p;
}
void* _Znam(size_t size) {
  Count(__builtin_return_address(0));
  inside = 1;
  void* p = __libc_malloc(size ? size : 1);
  inside = 0;
  if (!p) abort();
  return p;
}

__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("ALLOC_COUNT_OUT");
  if (!path) return;
  FILE* out = fopen(path, "w");
  if (!out) return;
  for (int i = 0; i < objectCount; ++i) fprintf(out, "%lu %s\n", objects[i].calls, objects[i].name);
  fclose(out);
}
