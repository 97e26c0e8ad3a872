// Runs the fuzz target on every deck of the files and folders it is given,
// without libFuzzer, so that the corpus is part of the test suite. A
// disagreement with the model aborts, after the name of the deck.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> decks;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (!std::filesystem::is_directory(path)) {
            decks.push_back(path);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file()) decks.push_back(entry.path());
        }
    }
    if (decks.empty()) {
        std::fprintf(stderr, "no deck to run\n");
        return 1;
    }
    std::sort(decks.begin(), decks.end());
    for (const std::filesystem::path& deck : decks) {
        std::ifstream file(deck, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (!file.good() && !file.eof()) {
            std::fprintf(stderr, "cannot read %s\n", deck.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n", deck.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu passed, 0 failed\n", decks.size());
    return 0;
}
