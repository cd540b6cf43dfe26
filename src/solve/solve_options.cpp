// SPDX-License-Identifier: GPL-3.0-or-later
#include "solve/solve_options.h"

#include "platform/format.h"
#include "platform/messages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <thread>

namespace travolinde::solve {

namespace {

// Room is left in an int for the stepping in shardBoards: K and N are both at most this, so the
// last sum there is at most 200000000.
constexpr int kMostBoards = 100000000;
constexpr int kMostThreads = 64;
// The table takes the largest power of two that fits: 2 GiB leaves room for the rest of a
// 4 GiB worker.
constexpr std::size_t kWholeBoardTableMiB = 2048;
// In MiB, so 1 TiB. The size is later shifted left by 20 to get bytes: 2^20 becomes 2^40, which a
// 64-bit size_t holds.
constexpr std::size_t kMostTableMiB = std::size_t {1} << 20;
// A puzzle's position has at most 20 free letters: a small table a worker holds it.
constexpr std::size_t kPuzzleTableMiB = 64;

// Both ends are allowed. Text that wholeNumber refuses and a number out of range give the same
// nullopt, and the upper bounds passed below keep the later casts to int lossless.
std::optional<std::uint64_t> wholeIn(std::string_view text, std::uint64_t low, std::uint64_t high)
{
    auto value = wholeNumber(text);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

// Reads with from_chars, which ignores the locale: the decimal mark is a point in every language.
std::optional<double> positiveSeconds(const std::string& text)
{
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: in '10s' from_chars stops at the 's' with no error. It
    // also reads 'inf' and 'nan', hence isfinite. The cap of 1e9 seconds is 1e18 nanoseconds,
    // which still fits the 64-bit count solveBoards converts to.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()
        || !std::isfinite(value) || value <= 0.0 || value > 1e9)
        return std::nullopt;
    return value;
}

} // namespace

std::size_t defaultTableMiB(int letterCount)
{
    // A board cut to K letters has at most 2^K sets of free letters, each with K x K pairs of
    // last letters: an entry of 8 bytes for each, twice over for room in the buckets, is all
    // the table can use. Fresh pages cost their zeroing, so a small board gets a small table
    // (14 letters: 64 MiB, not 2 GiB); from 18 letters on, the whole board's.
    const double entries = std::ldexp(1.0, letterCount) * letterCount * letterCount;
    // For 14 letters: 16384 x 196 = 3211264 entries, 49 MiB, so the doubling stops at 64. For 17
    // letters it is 578 MiB and the table 1024; for 18 it is 1296 and the table 2048, where the
    // loop stops in any case.
    const double mib = entries * 8 * 2 / (1 << 20);
    std::size_t table = 1;
    while (table < kWholeBoardTableMiB && static_cast<double>(table) < mib)
        table *= 2;
    return table;
}

namespace {

// The names here must match the branches of setValue. One listed here without a branch there would
// be accepted and its value dropped, as setValue then ends with no complaint; a branch without its
// name here is never reached.
bool takesValue(const std::string& name)
{
    return name == "--seed" || name == "--boards" || name == "--shard" || name == "--output"
        || name == "--budget" || name == "--table-mib" || name == "--threads" || name == "--summary"
        || name == "--letters" || name == "--values" || name == "--puzzles";
}

// Sets an option that takes no value; false when `name` is none of them.
bool setSwitch(ParsedArguments& parsed, const std::string& name)
{
    // Help and version only raise flags and the parsing goes on: a wrong argument after --help
    // still gives a complaint, which main looks at first.
    if (name == "--help" || name == "-h")
        parsed.help = true;
    else if (name == "--version")
        parsed.version = true;
    else if (name == "--csv")
        parsed.csv = true;
    else if (name == "--no-maestro")
        parsed.maestro = false;
    else if (name == "--stats")
        parsed.run.stats = true;
    else if (name == "--plain-search")
        parsed.run.plainSearch = true;
    else
        return false;
    return true;
}

// "K/N", K from 1 to N: the complaint when it is not one, else nothing.
std::string setShard(RunOptions& run, const std::string& value)
{
    // Without a slash both halves stay empty and meet the same complaint as a bad number. '2/8'
    // gives shard 2 of 8; '9/8' fails only on the comparison of the two.
    const auto slash = value.find('/');
    auto shard = slash == std::string::npos ? std::nullopt
                                            : wholeIn(value.substr(0, slash), 1, kMostBoards);
    // N must be at least 1: shardBoards steps by it, and a step of 0 would never end its loop.
    auto shards = slash == std::string::npos ? std::nullopt
                                             : wholeIn(value.substr(slash + 1), 1, kMostBoards);
    if (!shard || !shards || *shard > *shards)
        return format(tr("parte non valida: '%s' (K/N, con K da 1 a N)"), value.c_str());
    run.shard = static_cast<int>(*shard);
    run.shards = static_cast<int>(*shards);
    return {};
}

// Sets an option that takes a value (takesValue): the complaint when the value is wrong, else
// nothing.
std::string setValue(ParsedArguments& parsed, const std::string& name, const std::string& value)
{
    RunOptions& run = parsed.run;
    if (name == "--output" || name == "--summary") {
        // main takes an empty output for standard output and an empty summaryFile for no summary,
        // so an empty name let through here would quietly change what is done.
        if (value.empty())
            return format(tr("l'opzione '%s' vuole il nome di un file"), name.c_str());
        (name == "--output" ? run.output : parsed.summaryFile) = value;
    } else if (name == "--seed") {
        auto seed = wholeNumber(value);
        if (!seed)
            return format(
                tr("seme non valido: '%s' (un numero intero da 0 a 18446744073709551615)"),
                value.c_str());
        run.seed = *seed;
    } else if (name == "--boards") {
        auto boards = wholeIn(value, 1, kMostBoards);
        if (!boards)
            return format(
                tr("numero di tavole non valido: '%s' (da 1 a 100000000)"), value.c_str());
        run.boards = static_cast<int>(*boards);
    } else if (name == "--shard") {
        return setShard(run, value);
    } else if (name == "--budget") {
        auto seconds = positiveSeconds(value);
        if (!seconds)
            return format(tr("tempo non valido: '%s' (secondi, piu' di zero)"), value.c_str());
        run.budgetSeconds = *seconds;
    } else if (name == "--table-mib") {
        auto mib = wholeIn(value, 1, kMostTableMiB);
        if (!mib)
            return format(tr("memoria non valida: '%s' (MiB, da 1 a 1048576)"), value.c_str());
        run.tableMiB = static_cast<std::size_t>(*mib);
    } else if (name == "--threads") {
        auto threads = wholeIn(value, 1, kMostThreads);
        if (!threads)
            return format(tr("numero di thread non valido: '%s' (da 1 a 64)"), value.c_str());
        run.threads = static_cast<int>(*threads);
    } else if (name == "--values") {
        if (value != "best" && value != "all")
            return format(tr("valori non validi: '%s' (best o all)"), value.c_str());
        run.values = value == "all" ? Values::all : Values::best;
    } else if (name == "--puzzles") {
        // The least count is 1 because 0 in parsed.puzzles means an ordinary run, both to main and
        // to the choice of table size.
        auto count = wholeIn(value, 1, 1000000);
        if (!count)
            return "numero di problemi non valido: '" + value + "' (da 1 a 1000000)";
        parsed.puzzles = static_cast<int>(*count);
    } else if (name == "--letters") {
        auto letters = wholeIn(value, 2, kLetters);
        if (!letters)
            return format(tr("numero di lettere non valido: '%s' (da 2 a 26)"), value.c_str());
        run.letterCount = static_cast<int>(*letters);
    }
    return {};
}

} // namespace

// Goes through the arguments once, left to right; an option given twice keeps the later value. The
// first complaint ends it with the fields only partly filled, so a caller has to test error before
// using the others.
ParsedArguments parseArguments(const std::vector<std::string>& arguments)
{
    ParsedArguments parsed;
    bool tableGiven = false;
    // hardware_concurrency may return 0 when the number is not known, and the clamp makes that 1.
    // A machine with 16 threads gets 4; --threads can still ask for more.
    parsed.run.threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);

    for (std::size_t a = 0; a < arguments.size(); ++a) {
        std::string name = arguments[a];
        std::optional<std::string> value;
        // Only names with two dashes are split, at the first equals sign: '--output=a=b' gives the
        // value 'a=b', while '-h=1' stays whole and ends as an unknown option.
        if (auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            // Copied out before the name is cut, as the cut throws this text away. Being optional,
            // the value tells '--output=' (empty, refused by setValue) from '--output' (the next
            // argument is the value).
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const bool valued = takesValue(name);
        std::string complaint;
        // This case must come before the one that reads arguments[++a], as it makes sure there is
        // a next argument. That one is taken whatever it looks like: in '--seed --csv' the text
        // '--csv' is tried as a seed.
        if (valued && !value && a + 1 == arguments.size())
            complaint = format(tr("l'opzione '%s' vuole un valore"), name.c_str());
        else if (!valued && value)
            complaint = format(tr("l'opzione '%s' non vuole un valore"), name.c_str());
        else if (valued)
            complaint = setValue(parsed, name, value ? *value : arguments[++a]);
        else if (!setSwitch(parsed, name))
            complaint = format(tr("opzione sconosciuta: '%s'"), arguments[a].c_str());
        if (!complaint.empty()) {
            parsed.error = std::move(complaint);
            return parsed;
        }
        tableGiven = tableGiven || name == "--table-mib";
    }
    // The size given is kept as given; without one the table fits the letters in play,
    // whatever the order of the options.
    if (!tableGiven)
        parsed.run.tableMiB
            = parsed.puzzles > 0 ? kPuzzleTableMiB : defaultTableMiB(parsed.run.letterCount);
    return parsed;
}

std::string helpText()
{
    // Some figures in the text repeat the code and must change with it: 2048 MiB is
    // kWholeBoardTableMiB, and the limit of 4 threads is the clamp in parseArguments.
    return std::string(
               tr("Uso: travolinde-solve [--seed S] [--boards N] [--shard K/N] [--output FILE]\n"
                  "                      [--values best|all] [--budget SECONDI] [--table-mib MIB]\n"
                  "                      [--threads N] [--stats] [--plain-search] [--letters K]\n"
                  "       travolinde-solve --summary FILE [--csv] [--no-maestro]\n"
                  "       travolinde-solve --help | --version\n"))
        + tr("       travolinde-solve --puzzles N [--seed S] [--threads N] [--output FILE]\n")
        + tr("Risolve le tavole della corsa con il gioco perfetto di entrambi: il margine di\n"
             "chi apre, la lettera di partenza migliore e il valore delle altre. Una riga\n"
             "JSON per tavola.\n")
        + "\n"
        + tr("  --seed S         il seme della corsa, come in travolinde-arena (1 se manca)\n"
             "  --boards N       le tavole da 1 a N (1 se manca)\n"
             "  --shard K/N      solo le tavole K, K+N, K+2N, ...: N processi si dividono\n"
             "                   la corsa\n"
             "  --output FILE    aggiunge a FILE le righe delle sole tavole che mancano\n"
             "                   (senza: sull'uscita standard)\n"
             "  --values best    (se manca) esatti il margine, una lettera migliore e quelle\n"
             "                   delle regole del riassunto; delle altre, solo che non sono\n"
             "                   migliori\n"
             "  --values all     esatto il valore di ogni lettera di partenza (piu' lento)\n"
             "  --budget SECONDI al massimo tanto per tavola; oltre, la tavola e' scritta non\n"
             "                   risolta, con i limiti trovati\n"
             "  --table-mib MIB  memoria della tabella del risolutore (se manca: 2048, meno\n"
             "                   con --letters, quanta ne serve alle lettere in gioco)\n"
             "  --threads N      thread della ricerca (uno per core, fino a 4, se manca)\n"
             "  --stats          per ogni tavola, tempo, nodi e memoria sullo standard error\n"
             "  --plain-search   alfa-beta semplice con la tabella, per misurare\n"
             "  --letters K      solo le lettere da A alla K-esima in gioco (prove e misure)\n"
             "  --summary FILE   la tabella delle tavole risolte in FILE, con l'istogramma\n"
             "  --csv            la tabella in CSV\n"
             "  --no-maestro     senza la lettera di MAESTRO (un secondo per tavola)\n"
             "  --help           mostra questo aiuto ed esce\n"
             "  --version        mostra la versione ed esce\n")
        + tr("  --puzzles N      N problemi del gioco perfetto, una riga JSON ciascuno,\n"
             "                   dalle partite dei livelli sulle tavole della corsa\n"
             "                   (--output scrive il file intero alla fine)\n")
        + languageText();
}

std::string versionText()
{
    // TRAVOLINDE_VERSION has to be a string literal, as the compiler joins it to the literals on
    // each side.
    return std::string("travolinde-solve " TRAVOLINDE_VERSION "\n"
                       "Copyright (C) 2022-2026 Travolinde Team.\n")
        + licenceText();
}

} // namespace travolinde::solve
