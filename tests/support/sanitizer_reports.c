/* Linked into every program of a sanitized build (FRONT_SANITIZE). gcc links
 * AddressSanitizer and UndefinedBehaviorSanitizer as two runtimes, each with
 * its own report file. UBSan's own start-up hands UBSAN_OPTIONS' log_path to
 * __sanitizer_set_report_path, which resolves to ASan's copy, so its reports
 * stay on standard error: in front_paneld that is its own log pipe, and a
 * finding never reaches the test. Giving UBSan's copy the path before main
 * puts its reports beside ASan's, where scripts/sanitize looks. Nothing
 * happens without a log_path, or where one runtime serves both (clang). */
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

/* The runtime's flag parser takes any of these between flags. */
static const char sanitizer_flag_separators[] = " ,:\t\r\n";

static const char sanitizer_log_path_flag[] = "log_path=";

static char sanitizer_ubsan_path[4096];

__attribute__((constructor)) static void sanitizer_reports_to_log_path(void)
{
    const char *options = getenv("UBSAN_OPTIONS");
    const char *value = NULL;
    const char *at;
    size_t len;
    void *ubsan;
    void (*set_report_path)(const char *);

    if (options == NULL)
        return;
    /* The last log_path wins, as in the runtime's own parsing. */
    for (at = strstr(options, sanitizer_log_path_flag); at != NULL;
         at = strstr(at + 1, sanitizer_log_path_flag)) {
        if (at == options || strchr(sanitizer_flag_separators, at[-1]) != NULL)
            value = at + strlen(sanitizer_log_path_flag);
    }
    if (value == NULL)
        return;
    len = strcspn(value, sanitizer_flag_separators);
    if (len == 0 || len >= sizeof sanitizer_ubsan_path)
        return;
    memcpy(sanitizer_ubsan_path, value, len);

    ubsan = dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (ubsan == NULL)
        return;
    /* Looked up in UBSan's runtime itself: the plain name is ASan's. */
    *(void **)&set_report_path = dlsym(ubsan, "__sanitizer_set_report_path");
    if (set_report_path != NULL)
        set_report_path(sanitizer_ubsan_path);
    dlclose(ubsan);
}
