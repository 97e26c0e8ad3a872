// The floor that the output contract allows: large reads, one write of
// "input " + line + "\n" per line, no parsing and no report beyond a count.
//
//   floor            each line goes out as three pieces with writev
//   floor --gather   each line is first copied into one buffer and goes out
//                    with write, as kestrel sends lines that fit its buffer
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

void write_fully(iovec* vectors, int count) {
    while (count > 0) {
        ssize_t written = count == 1 ? ::write(1, vectors->iov_base, vectors->iov_len) : ::writev(1, vectors, count);
        if (written < 0) ::_exit(1);
        while (count > 0 && static_cast<std::size_t>(written) >= vectors->iov_len) {
            written -= static_cast<ssize_t>(vectors->iov_len);
            ++vectors;
            --count;
        }
        if (count > 0) {
            vectors->iov_base = static_cast<char*>(vectors->iov_base) + written;
            vectors->iov_len -= static_cast<std::size_t>(written);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool gather = argc > 1 && std::strcmp(argv[1], "--gather") == 0;
    std::string gathered;
    std::size_t capacity = std::size_t{1} << 20;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t begin = 0;
    std::size_t end = 0;
    unsigned long lines = 0;
    char prefix[] = "input ";
    char line_feed[] = "\n";
    bool exhausted = false;
    while (true) {
        char* found = static_cast<char*>(std::memchr(buffer.get() + begin, '\n', end - begin));
        if (found == nullptr) {
            if (exhausted) break;
            std::memmove(buffer.get(), buffer.get() + begin, end - begin);
            end -= begin;
            begin = 0;
            if (end == capacity) {
                std::unique_ptr<char[]> bigger(new char[capacity * 2]);
                std::memcpy(bigger.get(), buffer.get(), end);
                buffer = std::move(bigger);
                capacity *= 2;
            }
            const ssize_t got = ::read(0, buffer.get() + end, capacity - end);
            if (got < 0) return 1;
            if (got == 0) exhausted = true;
            end += static_cast<std::size_t>(got > 0 ? got : 0);
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(found - (buffer.get() + begin));
        if (gather) {
            if (gathered.size() < length + 7) gathered.resize(length + 7);
            std::memcpy(gathered.data(), prefix, 6);
            std::memcpy(gathered.data() + 6, buffer.get() + begin, length);
            gathered[6 + length] = '\n';
            iovec vector{gathered.data(), length + 7};
            write_fully(&vector, 1);
        } else {
            iovec vectors[3] = {{prefix, 6}, {buffer.get() + begin, length}, {line_feed, 1}};
            write_fully(vectors, 3);
        }
        begin = static_cast<std::size_t>(found - buffer.get()) + 1;
        ++lines;
    }
    std::string report = "\n";
    report.append(std::to_string(lines)).append(" lines\n");
    iovec last{const_cast<char*>(report.data()), report.size()};
    write_fully(&last, 1);
    return 0;
}
