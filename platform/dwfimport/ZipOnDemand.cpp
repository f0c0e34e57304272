// libzip opened on first use.
//
// Only DWF packages are zip files, but libzip brings the cryptography library
// with it, whose mapping and start-up cost every run about 2 MB of resident
// memory and 2 ms. The functions of libzip that the program calls are defined
// here and hand the call to the library, opened by the first of them. A
// function missing here still links: the library then becomes a plain
// dependency again (it is linked "as needed" behind this file).
//
// When the library cannot be opened the functions answer as libzip does for a
// failure (no archive, -1, an internal error) and the reason is printed once.
#include <zip.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
void* library()
{
  static void* handle = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* name : {"libzip.so.4", "libzip.so"})
      if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr)
        return;
    const char* why = dlerror();
    std::fprintf(stderr, "The zip library cannot be loaded: %s\n", why ? why : "libzip.so.4");
  });
  return handle;
}

// The library's function of that name, looked up once by each caller; null
// when the library is missing.
template <typename F> F entry(const char* name)
{
  void* handle = library();
  return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}
} // namespace

int zip_close(zip_t *a0)
{
  static const auto f = entry<decltype(&::zip_close)>("zip_close");
  return f ? f(a0) : -1;
}

void zip_discard(zip_t *a0)
{
  static const auto f = entry<decltype(&::zip_discard)>("zip_discard");
  if (f)
    f(a0);
}

int zip_error_code_zip(const zip_error_t *a0)
{
  static const auto f = entry<decltype(&::zip_error_code_zip)>("zip_error_code_zip");
  return f ? f(a0) : ZIP_ER_INTERNAL;
}

void zip_error_fini(zip_error_t *a0)
{
  static const auto f = entry<decltype(&::zip_error_fini)>("zip_error_fini");
  if (f)
    f(a0);
}

void zip_error_init(zip_error_t *a0)
{
  static const auto f = entry<decltype(&::zip_error_init)>("zip_error_init");
  if (f)
    f(a0);
  else
    std::memset(a0, 0, sizeof *a0);
}

int zip_fclose(zip_file_t *a0)
{
  static const auto f = entry<decltype(&::zip_fclose)>("zip_fclose");
  return f ? f(a0) : -1;
}

zip_int64_t zip_file_add(zip_t *a0, const char *a1, zip_source_t *a2, zip_flags_t a3)
{
  static const auto f = entry<decltype(&::zip_file_add)>("zip_file_add");
  return f ? f(a0, a1, a2, a3) : -1;
}

zip_error_t * zip_file_get_error(zip_file_t *a0)
{
  static const auto f = entry<decltype(&::zip_file_get_error)>("zip_file_get_error");
  return f ? f(a0) : nullptr;
}

int zip_file_set_encryption(zip_t *a0, zip_uint64_t a1, zip_uint16_t a2, const char *a3)
{
  static const auto f = entry<decltype(&::zip_file_set_encryption)>("zip_file_set_encryption");
  return f ? f(a0, a1, a2, a3) : -1;
}

zip_file_t * zip_fopen_index(zip_t *a0, zip_uint64_t a1, zip_flags_t a2)
{
  static const auto f = entry<decltype(&::zip_fopen_index)>("zip_fopen_index");
  return f ? f(a0, a1, a2) : nullptr;
}

zip_int64_t zip_fread(zip_file_t *a0, void *a1, zip_uint64_t a2)
{
  static const auto f = entry<decltype(&::zip_fread)>("zip_fread");
  return f ? f(a0, a1, a2) : -1;
}

zip_error_t * zip_get_error(zip_t *a0)
{
  static const auto f = entry<decltype(&::zip_get_error)>("zip_get_error");
  return f ? f(a0) : nullptr;
}

const char * zip_get_name(zip_t *a0, zip_uint64_t a1, zip_flags_t a2)
{
  static const auto f = entry<decltype(&::zip_get_name)>("zip_get_name");
  return f ? f(a0, a1, a2) : nullptr;
}

zip_int64_t zip_get_num_entries(zip_t *a0, zip_flags_t a1)
{
  static const auto f = entry<decltype(&::zip_get_num_entries)>("zip_get_num_entries");
  return f ? f(a0, a1) : -1;
}

zip_int64_t zip_name_locate(zip_t *a0, const char *a1, zip_flags_t a2)
{
  static const auto f = entry<decltype(&::zip_name_locate)>("zip_name_locate");
  return f ? f(a0, a1, a2) : -1;
}

zip_t * zip_open(const char *a0, int a1, int *a2)
{
  static const auto f = entry<decltype(&::zip_open)>("zip_open");
  if (f)
    return f(a0, a1, a2);
  if (a2)
    *a2 = ZIP_ER_INTERNAL;
  return nullptr;
}

zip_t * zip_open_from_source(zip_source_t *a0, int a1, zip_error_t *a2)
{
  static const auto f = entry<decltype(&::zip_open_from_source)>("zip_open_from_source");
  return f ? f(a0, a1, a2) : nullptr;
}

int zip_set_default_password(zip_t *a0, const char *a1)
{
  static const auto f = entry<decltype(&::zip_set_default_password)>("zip_set_default_password");
  return f ? f(a0, a1) : -1;
}

zip_source_t * zip_source_buffer(zip_t *a0, const void *a1, zip_uint64_t a2, int a3)
{
  static const auto f = entry<decltype(&::zip_source_buffer)>("zip_source_buffer");
  return f ? f(a0, a1, a2, a3) : nullptr;
}

zip_source_t * zip_source_buffer_create(const void *a0, zip_uint64_t a1, int a2, zip_error_t *a3)
{
  static const auto f = entry<decltype(&::zip_source_buffer_create)>("zip_source_buffer_create");
  return f ? f(a0, a1, a2, a3) : nullptr;
}

void zip_source_free(zip_source_t *a0)
{
  static const auto f = entry<decltype(&::zip_source_free)>("zip_source_free");
  if (f)
    f(a0);
}
