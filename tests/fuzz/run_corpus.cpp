// Runs the count fuzzer's target once on each file of a corpus directory, the
// way libFuzzer replays a corpus, but with any compiler and no libFuzzer: so
// the seeds, and every input a fuzzing run found and kept in
// tests/fuzz/corpus, are checked by every build of the tests. A disagreement
// with the C library aborts, naming the file first.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: count_fuzzer_corpus CORPUS_DIR\n";
    return 2;
  }
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::cout << entry.path().filename().string() << std::endl;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++inputs;
  }
  std::cout << inputs << " inputs agree with the C library\n";
  return inputs > 0 ? 0 : 1;
}
