// Time of each randomizer, and of a whole job's randomizer list, over the data of the
// krv-sample image (scale 0) and over generated tables of game-like size (scale 1) and of 4
// and 16 times as many records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "image/data_models.h"
#include "jobs/jobs.h"
#include "randomizers/data4000_randomizer.h"
#include "randomizers/exp_multiplier.h"
#include "randomizers/model.h"
#include "randomizers/random_source.h"
#include "randomizers/tech.h"
#include "randomizers/tech_particles.h"
#include "randomizers/vexling.h"
#include "randomizers/vexling_evolution.h"
#include "randomizers/vexling_skill.h"

namespace {

// Record counts at scale 1, near the game's own tables.
constexpr size_t encounters_per_scale = 1024;
// Counts are multiplied by the scale, so scale 4 gives 920 creature records and scale 16 gives
// 3680.
constexpr size_t creatures_per_scale = 230;
constexpr size_t techniques_per_scale = 256;
constexpr size_t model_records_per_scale = 300;
constexpr size_t domains_per_scale = 40;
// Creature ids 1..230 are catchable; the model table also names 231..250.
constexpr unsigned catchable_ids = 230;
// Must stay at or below 255, because encounter_file narrows ids drawn from this range to one byte.
constexpr unsigned named_ids = 250;
// The same seed is used in each iteration, so a randomizer is timed over one fixed random sequence
// instead of a new one per pass.
constexpr uint32_t job_seed = 1700000000;

using Bytes = std::vector<uint8_t>;

// A fixed generator for the table contents, so every run times the same data.
class Filler {
  public:
    // A linear congruential step that wraps modulo 2^32. The low bits of such a generator repeat
    // after short periods, so the lowest 8 are dropped and the result has 24 bits. From the start
    // state 12345 the new state is 87628868 and the first value returned is 342300.
    uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Keeps the low 8 bits of a draw: the first draw, 342300, gives 28.
    uint8_t byte() { return static_cast<uint8_t>(next()); }
    // Gives 0 to n - 1 and needs n above zero, since n is the divisor. A caller that wants ids
    // from 1 adds the 1 itself.
    uint32_t below(uint32_t n) { return next() % n; }

  private:
    // A new Filler starts from this same state, so two Job_tables of equal scale consume the same
    // stream of numbers.
    uint32_t state_ = 12345;
};

// Adds the record's in-memory bytes, padding included, so the struct's layout is the file's
// layout. Record has to be trivially copyable for this to be meaningful.
template <class Record>
void append(Bytes& bytes, const Record& record) {
    const auto* first = reinterpret_cast<const uint8_t*>(&record);
    bytes.insert(bytes.end(), first, first + sizeof(Record));
}

// Fills a whole record with generator bytes, one draw per byte. The table builders then overwrite
// the fields that need a particular range and leave the rest as noise, so adding a field to a
// record also shifts the draws that follow it.
template <class Record>
Record noise(Filler& filler) {
    Record record;
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (size_t i = 0; i < sizeof(Record); ++i) {
        bytes[i] = filler.byte();
    }
    return record;
}

// Gives 1 to 254, so neither 0 nor 0xFF ever appears as a technique in the generated encounters
// and creatures.
uint8_t technique_id(Filler& filler) {
    return static_cast<uint8_t>(1 + filler.below(254));
}

// Builds the encounter table: 1024 active records per scale step, then four zeroed ones. The order
// of the draws is part of the data, because inserting one changes the values after it.
Bytes encounter_file(size_t scale, Filler& filler) {
    Bytes bytes;
    for (size_t i = 0; i < encounters_per_scale * scale; ++i) {
        auto record = noise<Enemy_set>(filler);
        record.active = 1;
        // One record in 20 on average gets kind 0x37 and one in 20 gets 0x1A. The other draws, 2
        // to 19, become kinds 4 to 21, a range that contains neither of the two special values.
        const uint32_t kind = filler.below(20);
        record.kind = kind == 0 ? 0x37 : kind == 1 ? 0x1A : static_cast<uint8_t>(2 + kind);
        record.model = static_cast<uint16_t>(1 + filler.below(300));
        record.model_type = static_cast<uint8_t>(filler.below(3));
        for (Vexling_enemy_set& slot : record.vexlings) {
            // About a quarter of the slots get id 0. The others get 1 to 250, so ids above the
            // catchable 230 occur in encounters too. The techniques below are filled in even for a
            // slot with id 0.
            slot.id = filler.below(4) == 0 ? 0 : static_cast<uint8_t>(1 + filler.below(named_ids));
            for (uint8_t& tech : slot.techs) {
                tech = technique_id(filler);
            }
        }
        append(bytes, record);
    }
    // Four all-zero records end the table, with active at 0 unlike the generated ones. The resize
    // counts in bytes, hence the multiplication by the record size.
    bytes.resize(bytes.size() + 4 * sizeof(Enemy_set), 0);
    return bytes;
}

// Builds the creature table, whose ids run in sequence while levels, codes and evolution targets
// are drawn.
Bytes creature_file(size_t scale, Filler& filler) {
    Bytes bytes;
    for (size_t i = 0; i < creatures_per_scale * scale; ++i) {
        auto record = noise<Vexling_set>(filler);
        // Ids run from 1 to 230 and then start again: record 229 has id 230 and record 230 has id
        // 1. At scale 4 each id therefore occurs four times, and the value always fits its byte.
        record.id = static_cast<uint8_t>(1 + i % catchable_ids);
        record.level = static_cast<uint8_t>(1 + filler.below(70));
        record.vexolution_code = static_cast<uint8_t>(filler.below(10));
        record.innate_tech = technique_id(filler);
        // Targets stay within the catchable ids, so each one names a creature that this table
        // holds. A creature may be its own target.
        for (uint8_t& target : record.vexolutions) {
            target = static_cast<uint8_t>(1 + filler.below(catchable_ids));
        }
        append(bytes, record);
    }
    // Two zeroed records close the table; their id 0 is never given to a generated creature.
    bytes.resize(bytes.size() + 2 * sizeof(Vexling_set), 0);
    return bytes;
}

// Builds the technique table behind a 16-byte header. Unlike the other generated tables it gets no
// zeroed records at the end.
Bytes technique_file(size_t scale, Filler& filler) {
    constexpr uint16_t start = 16;
    Bytes bytes(start, 0);
    // The header's first byte holds the offset of the first record. The second byte stays 0, so a
    // little-endian 16-bit read also gives 16.
    bytes[0] = start;
    constexpr uint8_t classes[] = {0, 1, 2, 12, 13, 5};
    constexpr uint8_t targets[] = {0x00, 0x10, 0x50, 0x90, 0x20};
    for (size_t i = 0; i < techniques_per_scale * scale; ++i) {
        auto record = noise<Skill_set>(filler);
        // One slot in 17 holds no technique.
        record.marker = i % 17 == 16 ? 0 : skill_marker;
        // The id is the low byte of the index, so record 256 has id 0 again and larger scales
        // repeat the ids. Slots without the marker still get an id: at scale 1 those are the 15
        // slots 16, 33 and so on up to 254.
        record.id = static_cast<uint8_t>(i);
        // The target sits in the high four bits and the class in the low four, so 0x50 with class
        // 12 gives 0x5C. The bounds 5 and 6 are the lengths of the two arrays and must change with
        // them.
        record.category = static_cast<uint8_t>(targets[filler.below(5)] | classes[filler.below(6)]);
        record.rank = static_cast<uint8_t>(filler.below(64));
        // About one effect byte in three gets exactly one bit set; the others are zero.
        for (uint8_t& effect : record.effect) {
            effect = filler.below(3) == 0 ? static_cast<uint8_t>(1u << filler.below(8)) : 0;
        }
        // Visual-effect blocks come in a limited number of kinds, so that some repeat.
        for (uint32_t& word : record.launch.words) {
            word = filler.below(64);
        }
        append(bytes, record);
    }
    return bytes;
}

// Builds the model table behind an 8-byte header that starts with its own length, in the same way
// as the technique table.
Bytes model_table_file(size_t scale, Filler& filler) {
    constexpr uint16_t start = 8;
    Bytes bytes(start, 0);
    bytes[0] = start;
    for (size_t i = 0; i < model_records_per_scale * scale; ++i) {
        auto record = noise<Model_set>(filler);
        // Tags run from 1 to 1000, so a generated record never has the zero tag of the closing
        // record.
        record.tag = 1 + filler.below(1000);
        // The reference stores twice the creature id: id 231 is written as 462. The values are
        // thus even, from 2 to 500, and need the 16-bit field.
        record.vexling_ref = static_cast<uint16_t>(2 * (1 + filler.below(named_ids)));
        append(bytes, record);
    }
    bytes.resize(bytes.size() + sizeof(Model_set), 0);
    return bytes;
}

// Builds the domain table. The area before records_offset is filled with noise, and it is drawn
// first, so its length influences the records that follow.
Bytes data4000_file(size_t scale, Filler& filler) {
    Bytes bytes(Data4000::records_offset);
    for (uint8_t& byte : bytes) {
        byte = filler.byte();
    }
    for (size_t i = 0; i < domains_per_scale * scale; ++i) {
        auto record = noise<Domain_set>(filler);
        // Tags count up from 1 and do not repeat: scale 16 ends at 640, well inside 16 bits. The
        // zeroed record added after the loop is the one with tag 0.
        record.tag = static_cast<uint16_t>(1 + i);
        record.music = static_cast<uint8_t>(filler.below(30));
        append(bytes, record);
    }
    bytes.resize(bytes.size() + sizeof(Domain_set), 0);
    return bytes;
}

// Gives the model its own copy of the bytes, so a randomizer changes that copy and the original
// remains available for restore. normalize_size comes last, when both size and buffer are set.
void load(Entity_model& model, const Bytes& bytes) {
    model.size = static_cast<uint32_t>(bytes.size());
    model.buffer = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(model.buffer.get(), bytes.data(), bytes.size());
    model.normalize_size();
}

// Puts the original bytes back; the records stay where they are, so the framing holds.
void restore(Entity_model& model, const Bytes& bytes) {
    // Copies without a bounds check, so bytes must be the vector this model was loaded from: the
    // buffer was allocated with exactly that length.
    std::memcpy(model.buffer.get(), bytes.data(), bytes.size());
}

// The two configuration files, written once into a temporary folder.
class Config_folder {
  public:
    // The process id in the folder name keeps two benchmark processes running at once from sharing
    // files. Each temporary stream closes at the end of its statement, so both files are complete
    // when the constructor returns.
    Config_folder() {
        path_ =
            std::filesystem::temp_directory_path() / ("krv_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        std::ofstream(chaos()) << "1-120\n128-160\n176-190\n200\n210-215\n";
        std::ofstream(exceptions()) << "00\nF0\nF1\nF2\nF3\nFC\nFD\nFE\nFF\n7F\n";
    }
    // The overload with an error code reports a failed removal there instead of throwing from a
    // destructor.
    ~Config_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path chaos() const { return path_ / "chaos_model.config"; }
    std::filesystem::path exceptions() const { return path_ / "exception_skill.config"; }

  private:
    std::filesystem::path path_;
};

// The folder is created on the first call and removed at normal program exit. Later calls reuse
// it, so the files are not rewritten in each iteration.
const Config_folder& configs() {
    static const Config_folder folder;
    return folder;
}

// Reads in binary mode through stream buffer iterators, which skip no whitespace. A file that
// cannot be opened gives an empty vector, not an error.
Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The five files of a fresh krv-sample image, exported as a player would.
std::vector<Bytes> sample_files() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("krv_bench_sample_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data");
    const auto image = folder / "sample.bin";
    // Both paths are quoted because the shell would split them at spaces.
    const std::string command =
        std::string("\"") + KRV_BIN_DIR + "/krv-sample\" \"" + image.string() + "\" >/dev/null";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("krv-sample failed");
    }
    export_job(image.string(), (folder / "data").string());
    std::vector<Bytes> files;
    // This order is the one Job_tables relies on when it loads original[0] to original[4]; the two
    // must change together.
    for (const char* name : {Enemy_set_model::name, Vexling_set_model::name, Skill_set_model::name,
                             Modeldt0::name, Data4000::name}) {
        files.push_back(file_bytes(folder / "data" / name));
    }
    // The contents are in memory by now, so the image and the exported folder can go.
    std::filesystem::remove_all(folder);
    return files;
}

// The loaded tables of one job, and their original bytes.
struct Job_tables {
    // Scale 0 is the krv-sample data; scale n generated tables of n times game size.
    explicit Job_tables(size_t scale) {
        Filler filler;
        // The elements of a braced list are evaluated from left to right, so the five builders
        // draw from the shared filler in a fixed order. At scale 0 the filler is not used.
        original = scale == 0 ? sample_files()
                              : std::vector<Bytes>{
                                    encounter_file(scale, filler), creature_file(scale, filler),
                                    technique_file(scale, filler), model_table_file(scale, filler),
                                    data4000_file(scale, filler)};
        load(encounters, original[0]);
        load(creatures, original[1]);
        load(techniques, original[2]);
        load(model_table, original[3]);
        load(domains, original[4]);
    }
    // Undoes what the randomizers wrote, so an iteration does not start from the output of the one
    // before. The indexes must match those in the constructor.
    void restore_all() {
        restore(encounters, original[0]);
        restore(creatures, original[1]);
        restore(techniques, original[2]);
        restore(model_table, original[3]);
        restore(domains, original[4]);
    }
    // Sums the counts of the loaded models, not the numbers of generated records, for the
    // benchmark's report.
    size_t records() const {
        return encounters.count + creatures.count + techniques.count + model_table.count +
               domains.count;
    }

    Enemy_set_model encounters;
    Vexling_set_model creatures;
    Skill_set_model techniques;
    Modeldt0 model_table;
    Data4000 domains;
    std::vector<Bytes> original;
};

using Randomizer_list = std::vector<std::unique_ptr<Randomizer>>;
using List_maker = std::function<Randomizer_list(Job_tables&, Job_random&)>;

// Times the randomize() calls of the list only: fresh bytes and a fresh job clock are set up
// with the timer paused.
void run_list(benchmark::State& state, const List_maker& make_list) {
    const auto scale = static_cast<size_t>(state.range(0));
    // Built once per benchmark run, outside the loop, so generating the tables or running
    // krv-sample is not part of the timing.
    Job_tables tables(scale);
    for (auto _ : state) {
        state.PauseTiming();
        tables.restore_all();
        // Declared before the list, so it is destroyed after the randomizers that were constructed
        // with it.
        Job_random random(job_seed);
        Randomizer_list list = make_list(tables, random);
        state.ResumeTiming();
        for (auto& randomizer : list) {
            randomizer->randomize();
        }
        // Makes the compiler treat the table writes as observable, so it cannot drop them as
        // unused.
        benchmark::ClobberMemory();
    }
    state.counters["records"] = static_cast<double>(tables.records());
    state.counters["encounters"] = static_cast<double>(tables.encounters.count);
}

// Randomizers are held by move-only pointers, which a braced vector initializer would have to
// copy. The fold over the comma operator pushes them from left to right, so the list runs in the
// order of the arguments.
template <class... Rest>
Randomizer_list list_of(std::unique_ptr<Randomizer> first, Rest&&... rest) {
    Randomizer_list list;
    list.push_back(std::move(first));
    (list.push_back(std::forward<Rest>(rest)), ...);
    return list;
}

void BM_Model_randomizer(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Model_randomizer>(&t.encounters, r));
    });
}

void BM_Model_maintain_type(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Model_maintain_type>(&t.encounters, r));
    });
}

void BM_Model_chaos(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        // The configuration path is requested while run_list has the timer paused, so creating the
        // folder on the first call is not timed.
        return list_of(std::make_unique<Model_chaos>(&t.encounters, r, configs().chaos()));
    });
}

void BM_Vexling_randomizer(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Vexling_randomizer>(&t.creatures, &t.encounters, r));
    });
}

// Shared by the single benchmark and the full job, so both measure the same variant: the options
// add the model table, which also names ids 231 to 250.
std::unique_ptr<Randomizer> rank_creatures_with_uncatchable(Job_tables& t, Job_random& r) {
    auto randomizer = std::make_unique<Vexling_rank_restriction>(
        &t.creatures, &t.encounters, r, Vexling_options{Story_safety::vanilla, &t.model_table});
    return randomizer;
}

void BM_Vexling_rank_restriction(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Vexling_rank_restriction>(&t.creatures, &t.encounters, r));
    });
}

void BM_Vexling_rank_restriction_uncatchable(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(rank_creatures_with_uncatchable(t, r));
    });
}

void BM_Exp_x_multiplier(benchmark::State& state) {
    // Takes no random source, so the second parameter stays unnamed; the multiplier is fixed at 3.
    run_list(state, [](Job_tables& t, Job_random&) {
        return list_of(std::make_unique<Exp_x_multiplier>(&t.encounters, 3));
    });
}

void BM_Data4000_random_randomizer(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Data4000_random_randomizer>(&t.domains, r));
    });
}

// The other families, for comparison with the job lists below.
void BM_Tech_randomizer(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Tech_randomizer>(&t.techniques, &t.encounters, r,
                                                         configs().exceptions()));
    });
}

void BM_Tech_maintain_type(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Tech_maintain_type>(
            &t.techniques, &t.encounters, &t.creatures, r, configs().exceptions()));
    });
}

void BM_Vexling_skill_restriction(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Vexling_skill_restriction>(&t.techniques, &t.creatures, r));
    });
}

void BM_Vexling_evolution_restriction(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Vexling_evolution_restriction>(&t.creatures, r));
    });
}

void BM_Tech_particles_randomizer(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(
            std::make_unique<Tech_particles_randomizer>(&t.techniques, r, configs().exceptions()));
    });
}

// The list of a job with the default options: random models, techniques of any kind,
// rank-restricted creatures with the vanilla safety set.
void BM_Default_job(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(std::make_unique<Model_randomizer>(&t.encounters, r),
                       std::make_unique<Tech_randomizer>(&t.techniques, &t.encounters, r,
                                                         configs().exceptions()),
                       std::make_unique<Vexling_rank_restriction>(&t.creatures, &t.encounters, r));
    });
}

// Every option on, each family's heaviest variant, in the job's order.
void BM_Full_job(benchmark::State& state) {
    run_list(state, [](Job_tables& t, Job_random& r) {
        return list_of(
            std::make_unique<Model_maintain_type>(&t.encounters, r),
            std::make_unique<Tech_maintain_type>(&t.techniques, &t.encounters, &t.creatures, r,
                                                 configs().exceptions()),
            rank_creatures_with_uncatchable(t, r),
            std::make_unique<Vexling_skill_restriction>(&t.techniques, &t.creatures, r),
            std::make_unique<Vexling_evolution_restriction>(&t.creatures, r),
            std::make_unique<Exp_x_multiplier>(&t.encounters, 3),
            std::make_unique<Tech_particles_randomizer>(&t.techniques, r, configs().exceptions()),
            std::make_unique<Data4000_random_randomizer>(&t.domains, r));
    });
}

// Each argument reaches run_list as state.range(0) and is appended to the benchmark's name, as in
// BM_Full_job/16. The encounter table then has 1024, 4096 or 16384 generated records for scales 1,
// 4 and 16.
void scales(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(0)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_Model_randomizer)->Apply(scales);
BENCHMARK(BM_Model_maintain_type)->Apply(scales);
BENCHMARK(BM_Model_chaos)->Apply(scales);
BENCHMARK(BM_Vexling_randomizer)->Apply(scales);
BENCHMARK(BM_Vexling_rank_restriction)->Apply(scales);
BENCHMARK(BM_Vexling_rank_restriction_uncatchable)->Apply(scales);
BENCHMARK(BM_Exp_x_multiplier)->Apply(scales);
BENCHMARK(BM_Data4000_random_randomizer)->Apply(scales);
BENCHMARK(BM_Tech_randomizer)->Apply(scales);
BENCHMARK(BM_Tech_maintain_type)->Apply(scales);
BENCHMARK(BM_Vexling_skill_restriction)->Apply(scales);
BENCHMARK(BM_Vexling_evolution_restriction)->Apply(scales);
BENCHMARK(BM_Tech_particles_randomizer)->Apply(scales);
BENCHMARK(BM_Default_job)->Apply(scales);
BENCHMARK(BM_Full_job)->Apply(scales);

BENCHMARK_MAIN();
