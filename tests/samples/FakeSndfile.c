/* A stand-in sound-file library that exports only part of the entry points:
   the binding must report the others by name when they are called. */
#include <stddef.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT void* sf_open(const char* path, int mode, void* info)
{
    (void)path;
    (void)mode;
    (void)info;
    return NULL;
}

EXPORT int sf_close(void* handle)
{
    (void)handle;
    return 0;
}

EXPORT const char* sf_strerror(void* handle)
{
    (void)handle;
    return "stand-in library";
}
