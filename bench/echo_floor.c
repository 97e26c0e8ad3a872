/* The floor of a short run: a C program, linked to the C library alone,
 * that echoes every line as "input " + line + "\n" with one write a line and
 * parses nothing. Its start-up is what any dynamically linked C program's
 * is; kestrel's start-up is measured against it. */
#include <string.h>
#include <unistd.h>

static char input[1 << 16];
static char line[sizeof input + 8];

static void write_fully(const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = write(1, bytes, size);
        if (written <= 0) _exit(1);
        bytes += written;
        size -= (size_t)written;
    }
}

int main(void) {
    size_t kept = 0;   /* bytes of a line not yet ended, at the start of `input` */
    int continued = 0; /* whether "input " and part of the line have gone out already */
    for (;;) {
        const ssize_t got = read(0, input + kept, sizeof input - kept);
        if (got < 0) return 1;
        const size_t end = kept + (size_t)got;
        size_t begin = 0;
        const char* found;
        while ((found = memchr(input + begin, '\n', end - begin)) != NULL) {
            const size_t length = (size_t)(found - (input + begin));
            if (continued) {
                write_fully(input + begin, length + 1);
                continued = 0;
            } else {
                memcpy(line, "input ", 6);
                memcpy(line + 6, input + begin, length);
                line[6 + length] = '\n';
                write_fully(line, length + 7);
            }
            begin += length + 1;
        }
        kept = end - begin;
        if (got == 0) {
            /* A last line without a line feed. */
            if (kept > 0 || continued) {
                if (!continued) write_fully("input ", 6);
                write_fully(input + begin, kept);
                write_fully("\n", 1);
            }
            return 0;
        }
        if (kept == sizeof input) {
            /* A line longer than the buffer goes out in parts. */
            if (!continued) write_fully("input ", 6);
            write_fully(input, kept);
            continued = 1;
            kept = 0;
            continue;
        }
        memmove(input, input + begin, kept);
    }
}
