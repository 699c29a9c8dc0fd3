#include "platform/fontwarmup.h"

#include <mutex>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

namespace {

using Init = int (*)();

std::mutex gLoaderMutex;
pthread_t gLoader;
bool gLoading = false; // under gLoaderMutex: gLoader runs or waits to be joined

void *load(void *init)
{
    (void)reinterpret_cast<Init>(init)();
    return nullptr;
}

} // namespace

void BeginLoadingFontConfiguration()
{
    // The library the toolkit reads the fonts with is loaded with it, at the
    // process's start; looked up by name, so that the program neither builds
    // against it nor needs it where the toolkit does without.
    const auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    // Only beside this thread: a new thread starts on the processor of the
    // thread that made it, and sharing it would slow the start as much as
    // the load saves. With a single processor there is nothing to overlap.
    cpu_set_t others;
    CPU_ZERO(&others);
    const int here = ::sched_getcpu();
    if (here < 0 || ::sched_getaffinity(0, sizeof others, &others) != 0)
        return;
    CPU_CLR(here, &others);
    if (CPU_COUNT(&others) == 0)
        return;
    const std::lock_guard<std::mutex> lock(gLoaderMutex);
    if (gLoading)
        return;
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0)
        return;
    ::pthread_attr_setaffinity_np(&attr, sizeof others, &others);
    gLoading = ::pthread_create(&gLoader, &attr, load, reinterpret_cast<void *>(init)) == 0;
    ::pthread_attr_destroy(&attr);
    // No thread to be had: the first look loads it, as without this.
}

void AwaitFontConfiguration()
{
    const std::lock_guard<std::mutex> lock(gLoaderMutex);
    if (!gLoading)
        return;
    ::pthread_join(gLoader, nullptr);
    gLoading = false;
}
