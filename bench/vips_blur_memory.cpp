/* vips_blur_memory IN SIGMA RUNS: libvips' gaussblur timed alone, as bench_effects --time times
 * ours. IN is read into memory first (not timed); then RUNS times: the blur of that in-memory
 * image written out into a fresh in-memory image, one line of milliseconds per run. The first run
 * is the first application; vips' operation cache is off, so that no run reuses an earlier one.
 * The output buffers are kept by the allocator between runs (as our engine keeps its picture),
 * so that the later runs do not pay fresh pages either. */
#include <vips/vips.h>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (VIPS_INIT(argv[0]))
        vips_error_exit(NULL);
    if (argc != 4) {
        fprintf(stderr, "usage: %s IN SIGMA RUNS\n", argv[0]);
        return 2;
    }
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    vips_cache_set_max(0);
    VipsImage *file = vips_image_new_from_file(argv[1], "access", VIPS_ACCESS_SEQUENTIAL, NULL);
    if (!file)
        vips_error_exit(NULL);
    VipsImage *in = vips_image_copy_memory(file);
    g_object_unref(file);
    if (!in)
        vips_error_exit(NULL);
    const double sigma = atof(argv[2]);
    const int runs = atoi(argv[3]);
    for (int i = 0; i < runs; ++i) {
        const gint64 start = g_get_monotonic_time();
        VipsImage *out = NULL;
        if (vips_gaussblur(in, &out, sigma, NULL))
            vips_error_exit(NULL);
        size_t size = 0;
        void *pixels = vips_image_write_to_memory(out, &size);
        const gint64 end = g_get_monotonic_time();
        if (!pixels)
            vips_error_exit(NULL);
        g_free(pixels);
        g_object_unref(out);
        printf("%.2f\n", (end - start) / 1000.0);
    }
    g_object_unref(in);
    vips_shutdown();
    return 0;
}
