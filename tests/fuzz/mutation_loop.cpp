// Drives the fuzz target where libFuzzer is not available (GCC): a blind mutation loop over the
// seed inputs, without coverage feedback, for builds with GCC's sanitizers.
//
//   xlsx_reader_fuzz <seed folder> [seconds] [random seed]
//
// Each round takes a seed, applies one to eight mutations (a byte changed or taken from the
// markup alphabet, a span removed, copied elsewhere, or spliced in from another seed) and runs
// the target. The input about to run is kept in "last-input" in the working folder, so that a
// sanitizer's abort leaves the offending input behind. The executions are counted at the end.

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr qsizetype maxInputBytes = 64 * 1024;

QByteArray mutated(QByteArray input, const std::vector<QByteArray>& seeds, std::mt19937_64& random)
{
    static const QByteArray alphabet = "<>/=\"' &;:#x-0123456789AXFZrcvtsif!?[]\n\t";
    const auto below = [&random](qsizetype bound) { return bound <= 0 ? 0 : qsizetype(random() % quint64(bound)); };
    for (int count = 1 + int(random() % 8); count > 0; --count) {
        const qsizetype at = below(input.size() + 1);
        switch (random() % 6) {
        case 0:
            if (at < input.size())
                input[at] = char(random());
            break;
        case 1:
            input.insert(at, alphabet.at(below(alphabet.size())));
            break;
        case 2:
            input.remove(at, below(32));
            break;
        case 3:
            input.insert(at, input.mid(below(input.size()), below(256)));
            break;
        case 4: {
            const QByteArray& other = seeds.at(size_t(below(qsizetype(seeds.size()))));
            input.insert(at, other.mid(below(other.size()), below(512)));
            break;
        }
        default: {
            // Repeats a span many times: deep nesting, many attributes, long runs.
            const QByteArray span = input.mid(at, 1 + below(16));
            input.insert(at, span.repeated(1 + below(2000)));
            break;
        }
        }
    }
    return input.left(maxInputBytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seed folder> [seconds] [random seed]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    std::vector<QByteArray> seeds;
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            seeds.push_back(file.readAll());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed in %s\n", argv[1]);
        return 2;
    }
    const auto seconds = std::chrono::seconds(argc > 2 ? std::atoi(argv[2]) : 60);
    std::mt19937_64 random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);

    const auto end = std::chrono::steady_clock::now() + seconds;
    quint64 executions = 0;
    while (std::chrono::steady_clock::now() < end) {
        const QByteArray input = mutated(seeds.at(size_t(random() % seeds.size())), seeds, random);
        QFile last(QStringLiteral("last-input"));
        if (last.open(QIODevice::WriteOnly | QIODevice::Truncate))
            last.write(input);
        last.close();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()), size_t(input.size()));
        ++executions;
    }
    std::printf("%llu executions in %lld s over %zu seeds, no fault\n", static_cast<unsigned long long>(executions),
                static_cast<long long>(seconds.count()), seeds.size());
    return 0;
}
