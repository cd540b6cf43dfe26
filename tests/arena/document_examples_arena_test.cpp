// SPDX-License-Identifier: GPL-3.0-or-later
// The documents run as written. Every line of a code block of every README and of every manual
// page is one of: a command run here (in a folder laid out as the source tree, with build/dev
// and build/release the build under test and our programs on the path), its output compared
// wherever the document shows it; a command that takes minutes, needs another build, hosts or
// root, named below with the reason, whose paths, options, presets and targets are checked all
// the same; a synopsis, whose options are checked against the program's --help; or data and
// code shown (a JSON line, C++). A line that is none of these fails, so an example cannot drift
// from the program unnoticed. The paths the documents name in their text must be there too.

#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TRAVOLINDE_SOURCE_DIR;
const fs::path kBuild = TRAVOLINDE_BUILD_DIR;

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool startsWithAny(const std::string& text, std::initializer_list<const char*> heads)
{
    return std::any_of(
        heads.begin(), heads.end(), [&](const char* head) { return text.starts_with(head); });
}

// ---- The documents and their code lines ----

// Every README of the source tree (not of the builds or of npm's modules) and every manual page,
// as paths from the source folder.
std::vector<std::string> documents()
{
    std::vector<std::string> found;
    for (auto it = fs::recursive_directory_iterator(kSource);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()
            && (name.starts_with(".") || name.starts_with("build") || name == "node_modules")) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::path relative = fs::relative(it->path(), kSource);
        if (name == "README.md"
            || (relative.parent_path() == "man" && it->path().extension() == ".6"))
            found.push_back(relative.generic_string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct CodeLine {
    std::string where; // document:line
    std::string text; // continuation lines joined
    std::vector<std::string> output; // what the document shows after it, if anything
    bool shown = false; // in a fenced block not marked as shell: text shown, not a command
};

// A line of roff as it reads: its escapes of the hyphen, the quotes and the backslash undone.
std::string unroff(std::string line)
{
    const std::pair<std::string, std::string> escapes[]
        = {{"\\-", "-"}, {"\\(aq", "'"}, {"\\(rs", "\\"}, {"\\e", "\\"}};
    for (const auto& [escape, plain] : escapes)
        for (std::size_t at; (at = line.find(escape)) != std::string::npos;)
            line.replace(at, escape.size(), plain);
    return line;
}

std::size_t indentOf(const std::string& line)
{
    return line.find_first_not_of(' ');
}

// Appends a line to the one before it when that one ends in a backslash (a shell's
// continuation) or when it is indented further with no blank line between (a long line of
// data shown on two).
void addLine(
    std::vector<CodeLine>& lines, const std::string& where, std::string text, bool continues)
{
    if (continues && !lines.empty()) {
        std::string& last = lines.back().text;
        if (last.ends_with("\\"))
            last.pop_back();
        while (!last.empty() && last.back() == ' ')
            last.pop_back();
        text.erase(0, text.find_first_not_of(' '));
        last += " " + text;
        return;
    }
    lines.push_back({where, text, {}});
}

// The code lines of a README: its indented blocks, and its fenced blocks marked as shell. In an
// indented block, lines indented further after a blank line are the output of the line before
// (the arena's report); a fenced block of another kind is text shown, not run.
std::vector<CodeLine> markdownCode(const std::string& name, const std::string& text)
{
    std::vector<CodeLine> code;
    const std::vector<std::string> lines = linesOf(text);
    std::size_t base = std::string::npos; // the indentation of the block being read, if any
    bool fenced = false, shell = false, blankBefore = true, outputOpen = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = name + ":" + std::to_string(i + 1);
        if (line.starts_with("```")) {
            fenced = !fenced;
            base = std::string::npos;
            const std::string kind = line.substr(3);
            shell = fenced && (kind == "sh" || kind == "bash" || kind == "console");
            continue;
        }
        if (fenced) {
            if (!line.empty()) {
                addLine(code, where, line, !code.empty() && code.back().text.ends_with("\\"));
                code.back().shown = !shell;
            }
            continue;
        }
        const bool blank = line.find_first_not_of(' ') == std::string::npos;
        if (blank) {
            // The blank lines of a report shown are part of it.
            if (outputOpen)
                code.back().output.push_back("");
            blankBefore = true;
            continue;
        }
        const std::size_t indent = indentOf(line);
        if (base != std::string::npos && indent >= base && (!blankBefore || indent >= 4)) {
            if (indent == base && !code.back().text.ends_with("\\")) {
                addLine(code, where, line.substr(indent), false);
                outputOpen = false;
            } else if (blankBefore || outputOpen) {
                code.back().output.push_back(line.substr(base));
                outputOpen = true;
            } else {
                addLine(code, where, line, true);
            }
        } else if (blankBefore && indent >= 4) {
            base = indent;
            outputOpen = false;
            addLine(code, where, line.substr(indent), false);
        } else {
            base = std::string::npos;
            outputOpen = false;
        }
        blankBefore = false;
    }
    return code;
}

// The code lines of a manual page: those between .nf and .fi.
std::vector<CodeLine> manualCode(const std::string& name, const std::string& text)
{
    std::vector<CodeLine> code;
    bool inside = false, fresh = false; // fresh: the next line opens a block
    const std::vector<std::string> lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == ".nf") {
            inside = true;
            fresh = true;
        } else if (lines[i] == ".fi") {
            inside = false;
        } else if (inside) {
            const std::string line = unroff(lines[i]);
            const bool continues = !fresh && !code.empty()
                && (code.back().text.ends_with("\\")
                    || (indentOf(line) > 0 && !line.starts_with(" ...")));
            addLine(code, name + ":" + std::to_string(i + 1), line, continues);
            fresh = false;
        }
    }
    return code;
}

std::vector<CodeLine> codeOf(const std::string& document)
{
    const std::string text = travolinde::testing::readFile((kSource / document).string());
    return document.ends_with(".6") ? manualCode(document, text) : markdownCode(document, text);
}

// ---- What a code line is ----

enum class Kind { Command, Synopsis, Data, Code, SlurmDirective };

Kind kindOf(const std::string& line)
{
    std::string text = line;
    text.erase(0, text.find_first_not_of(' '));
    if (startsWithAny(text, {"{", "\"", "..."}))
        return Kind::Data; // a record or a line of travolinde-solve, as the program writes it
    if (text.starts_with("#SBATCH"))
        return Kind::SlurmDirective;
    std::string statement = text.substr(0, text.find("//"));
    while (!statement.empty() && statement.back() == ' ')
        statement.pop_back();
    if (text.starts_with("//") || statement.ends_with(";"))
        return Kind::Code;
    // Optional parts in brackets, or alternatives between bars: the shape of a command line.
    if (std::regex_search(text, std::regex(R"(\[-|\| -)")))
        return Kind::Synopsis;
    return Kind::Command;
}

// The command without a trailing "# remark".
std::string withoutRemark(const std::string& command)
{
    const std::size_t at = command.find(" #");
    std::string text = at == std::string::npos ? command : command.substr(0, at);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The words of a command, split at blanks, quotes kept with their word.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            word += c;
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            word += c;
        } else if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The simple commands of a line: the pieces between "&&", "||", "|", ";" and the brackets of
// a subshell, each as its words.
std::vector<std::vector<std::string>> piecesOf(const std::string& command)
{
    std::vector<std::vector<std::string>> pieces(1);
    for (std::string word : wordsOf(command)) {
        while (word.starts_with("(")) {
            word.erase(0, 1);
            pieces.emplace_back();
        }
        bool closes = false;
        while (
            word.ends_with(")") && word.find('(') == std::string::npos && !word.starts_with("'")) {
            word.pop_back();
            closes = true;
        }
        if (word == "&&" || word == "||" || word == "|" || word == ";") {
            pieces.emplace_back();
            continue;
        }
        if (!word.empty())
            pieces.back().push_back(word);
        if (closes)
            pieces.emplace_back();
    }
    std::erase_if(pieces, [](const auto& piece) { return piece.empty(); });
    return pieces;
}

// The program a simple command runs, past variables set for it and "nice", "sudo" or "cd".
std::size_t programIndex(const std::vector<std::string>& piece)
{
    std::size_t at = 0;
    while (at < piece.size()
        && (piece[at] == "nice" || piece[at] == "sudo"
            || (piece[at].find('=') != std::string::npos && !piece[at].starts_with("-"))))
        ++at;
    return at;
}

std::string baseName(const std::string& path)
{
    return path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
}

// ---- Running ----

// A command of the documents that runs here ends within this many seconds, or is named as slow.
constexpr int kLongestRun = 60;
// The status timeout(1) gives a command it stopped.
constexpr int kTimedOut = 124;

struct Ran {
    int status = -1;
    std::string out;
};

// Runs a command with sh, with no input, under a time limit.
Ran runShell(const std::string& command, const fs::path& folder, int seconds)
{
    Ran ran;
    const std::string line = "cd '" + folder.string() + "' && timeout " + std::to_string(seconds)
        + " sh -c '" + std::regex_replace(command, std::regex("'"), "'\\''") + "' </dev/null 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe)
        return ran;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        ran.out.append(buffer, got);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// A copy of the sources, without the builds, npm's modules and git's own files: a command that
// writes where it should not changes the copy, never the tree under test.
void copySources(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name == ".git" || name == "node_modules"
            || (from == kSource && name.starts_with("build")))
            continue;
        if (entry.is_directory() && !entry.is_symlink())
            copySources(entry.path(), to / name);
        else
            fs::copy(entry.path(), to / name, fs::copy_options::copy_symlinks);
    }
}

// A folder laid out as a reader's checkout after the build: the sources, build/dev and
// build/release as the build under test, and our programs on the path as if installed.
struct Checkout {
    fs::path root;
    fs::path bin;

    Checkout()
    {
        root = ::testing::TempDir() + "travolinde_documents_" + std::to_string(getpid());
        fs::remove_all(root);
        copySources(kSource, root);
        fs::create_directories(root / "build");
        fs::create_directories(root / "tmp");
        fs::create_directory_symlink(kBuild, root / "build" / "dev");
        fs::create_directory_symlink(kBuild, root / "build" / "release");
        bin = root / "bin";
        fs::create_directories(bin);
        for (const char* program : {"travolinde", "travolinde-arena", "travolinde-solve"})
            fs::create_symlink(kBuild / program, bin / program);
    }
    ~Checkout() { fs::remove_all(root); }

    // A command as the reader runs it: here, with our programs on the path, /tmp/ in a folder
    // of its own.
    Ran run(std::string command, int seconds = kLongestRun) const
    {
        command = std::regex_replace(command, std::regex("(^| )/tmp/"), "$1tmp/");
        return runShell("PATH='" + bin.string() + "':\"$PATH\"; " + command, root, seconds);
    }
};

// ---- What the repository holds, for the checks of commands that are not run ----

std::string presetsOf(const std::string& kind)
{
    const std::string text
        = travolinde::testing::readFile((kSource / "CMakePresets.json").string());
    const std::size_t start = text.find("\"" + kind + "\"");
    if (start == std::string::npos)
        return {};
    const std::size_t end = text.find("Presets\"", start + kind.size() + 2);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool hasPreset(const std::string& kind, const std::string& name)
{
    return presetsOf(kind).find("\"name\": \"" + name + "\"") != std::string::npos;
}

// Every CMake file of the sources, one after the other.
const std::string& cmakeText()
{
    static const std::string text = [] {
        std::string all;
        for (auto it = fs::recursive_directory_iterator(kSource);
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (it->is_directory()
                && (name.starts_with(".") || name.starts_with("build") || name == "node_modules")) {
                it.disable_recursion_pending();
                continue;
            }
            if (name == "CMakeLists.txt" || it->path().extension() == ".cmake")
                all += travolinde::testing::readFile(it->path().string());
        }
        return all;
    }();
    return text;
}

bool isTarget(const std::string& name)
{
    return std::regex_search(cmakeText(),
        std::regex(R"((add_executable|add_library|add_custom_target)\()" + name + R"([ )\n])"));
}

// A program of the sources that this build was configured without (the server, when its
// libraries were missing; the benchmarks, bench/travolinde_bench, in a build without them):
// its folder under the build has no CMakeFiles entry for it.
bool leftOutOfThisBuild(const std::string& path)
{
    const fs::path named(path);
    const std::string name = named.filename().string();
    if (!isTarget(name))
        return false;
    if (named.has_parent_path())
        return !fs::exists(kBuild / named.parent_path() / "CMakeFiles" / (name + ".dir"));
    for (const fs::directory_entry& layer : fs::directory_iterator(kBuild / "src")) {
        if (fs::exists(layer.path() / "CMakeFiles" / (name + ".dir")))
            return false;
    }
    return true;
}

// The help of one of our programs, run once.
const std::string& helpOf(const std::string& program)
{
    static std::map<std::string, std::string> helps;
    if (!helps.contains(program))
        helps[program] = runShell("'" + (kBuild / program).string() + "' --help", kBuild, 30).out;
    return helps[program];
}

bool isOurProgram(const std::string& name)
{
    return name == "travolinde" || name == "travolinde-arena" || name == "travolinde-solve";
}

// The checks that need no run, for every command and synopsis: each path into the build or the
// sources is there, each option of our programs is in its --help, each preset, target and
// variable of CMake is one the sources define, each build folder is a preset's or one the
// document made with -B.
void checkStatically(const std::string& command, std::set<std::string>& madeFolders)
{
    for (const std::vector<std::string>& piece : piecesOf(withoutRemark(command))) {
        const std::size_t at = programIndex(piece);
        if (at >= piece.size())
            continue;
        const std::string program = piece[at];
        const std::string name = baseName(program);
        bool afterRedirection = false;
        for (std::size_t w = at; w < piece.size(); ++w) {
            std::string word = piece[w];
            if (word == ">" || word == ">>" || word == "2>" || word == "2>>") {
                afterRedirection = true;
                continue;
            }
            if (word.starts_with(">") || word.starts_with("2>"))
                continue;
            // An option's value that names a file ("-dict=tests/fuzz/travolinde.dict").
            if (word.starts_with("-") && word.find('=') != std::string::npos)
                word = word.substr(word.find('=') + 1);
            if (afterRedirection) {
                afterRedirection = false;
                continue;
            }
            if (word.starts_with("./"))
                word.erase(0, 2);
            if (word.starts_with("build/") || word == "build") {
                const std::string rest = word == "build" ? "" : word.substr(6);
                const std::string preset = rest.substr(0, rest.find('/'));
                EXPECT_TRUE(hasPreset("configurePresets", preset))
                    << word << ": build/" << preset << " is no preset's build folder";
                if ((preset == "dev" || preset == "release") && rest.find('/') != std::string::npos
                    && word.find('*') == std::string::npos) {
                    const std::string inside = rest.substr(rest.find('/') + 1);
                    EXPECT_TRUE(fs::exists(kBuild / inside) || leftOutOfThisBuild(inside))
                        << word << " is not in the build";
                }
            } else if (startsWithAny(word,
                           {"src/", "tests/", "data/", "man/", "web/", "bench/", "cmake/",
                               ".ci/"})) {
                const std::string path = word.substr(0, word.find('*'));
                EXPECT_TRUE(fs::exists(kSource / path)) << word << " is not in the sources";
            }
        }
        if (isOurProgram(name)) {
            const std::string& help = helpOf(name);
            for (std::size_t w = at + 1; w < piece.size(); ++w) {
                std::string option = piece[w];
                option.erase(0, option.find_first_not_of('['));
                option = option.substr(0, option.find_first_of("=]"));
                if (option.starts_with("-") && option != "-") {
                    // The whole option: --thread is not --threads.
                    const std::regex whole("(^|[^a-z-])" + option + "([^a-z-]|$)");
                    EXPECT_TRUE(std::regex_search(help, whole))
                        << name << " has no option " << option << " (not in its --help)";
                }
            }
        }
        if (name == "cmake" || name == "ctest" || name == "cpack") {
            std::string kind = name == "ctest" ? "testPresets"
                : name == "cpack"              ? "packagePresets"
                                               : "configurePresets";
            for (std::size_t w = at + 1; w < piece.size(); ++w) {
                const std::string& word = piece[w];
                const std::string next = w + 1 < piece.size() ? piece[w + 1] : "";
                if (word == "--build" && !next.starts_with("-")) {
                    EXPECT_TRUE(madeFolders.contains(next) || next.starts_with("build/"))
                        << "cmake --build " << next << ": no preset and no -B made that folder";
                }
                if (word == "--build")
                    kind = "buildPresets";
                else if (word == "--workflow")
                    kind = "workflowPresets";
                else if (word == "--preset")
                    EXPECT_TRUE(hasPreset(kind, next)) << "no " << kind << " entry named " << next;
                else if (word == "--target")
                    for (std::size_t t = w + 1; t < piece.size() && !piece[t].starts_with("-"); ++t)
                        EXPECT_TRUE(isTarget(piece[t])) << "no target " << piece[t];
                else if (word == "-B")
                    madeFolders.insert(next);
                else if (word.starts_with("-D")) {
                    const std::string variable = word.substr(2, word.find_first_of(":=") - 2);
                    EXPECT_TRUE(variable.starts_with("CMAKE_")
                        || cmakeText().find(variable) != std::string::npos)
                        << "no CMake variable " << variable;
                }
            }
        }
    }
}

// ---- Why a command is not run ----

// The commands that take minutes or more, each with its reason.
const std::map<std::string, std::string> kSlowCommands = {
    {"travolinde-arena --all-levels --opponent level:all --seed 1 --csv > arena.csv",
        "eight levels, MAESTRO among them, against all eight: hours"},
    {"nice build/release/travolinde-solve --seed 1 --boards 40 --threads 2 --table-mib 2048 "
     "--stats "
     "--output data/solved/seed-1.jsonl 2>>solve-stats.log",
        "solves the whole boards after the 30 kept, a minute or more each, into the kept file"},
    {"data/solved/refresh-summary.sh build/release/travolinde-solve",
        "writes data/solved/README.md; SolvedBoards.TheRefreshScriptWritesTheSummaryAsPrinted runs "
        "it "
        "on a copy"},
    {"cat boards-*.jsonl > boards.jsonl && travolinde-solve --summary boards.jsonl",
        "joins the files of the GNU parallel run before it; .ci/slurm.sh runs both"},
    {"cat tavole-*.jsonl > tavole.jsonl", "joins the files of the GNU parallel run before it"},
    {"travolinde-solve --summary tavole.jsonl", "the summary of the joined files of that run"},
};

// Why a command is not run here, or nothing when it is.
std::optional<std::string> whyNotRun(const std::string& command)
{
    if (kSlowCommands.contains(command))
        return kSlowCommands.at(command);
    const std::vector<std::vector<std::string>> pieces = piecesOf(withoutRemark(command));
    for (const std::vector<std::string>& piece : pieces) {
        const std::size_t at = programIndex(piece);
        if (at >= piece.size())
            continue;
        const std::string name = baseName(piece[at]);
        if (name == "cmake" || name == "ctest" || name == "cpack")
            return "a build, minutes (its presets, targets and folders are checked)";
        if (piece.front() == "sudo")
            return "installs a package as root; .ci/package.sh does it";
        if (name == "parallel")
            return "needs GNU parallel and four hosts; .ci/slurm.sh runs it on local slots";
        if (name == "python3"
            && std::find(piece.begin(), piece.end(), "http.server") != piece.end())
            return "a web server, which runs until it is stopped";
        if (name == "npm")
            return "npm and the page in Chromium; .ci/web.sh runs it";
        if (piece[at].starts_with("build-fuzz/"))
            return "the fuzzers' own build with clang; .ci/fuzz.sh runs them";
        if (command.find("${SLURM_") != std::string::npos)
            return "a task of a Slurm job array; .ci/slurm.sh runs it on a one-node cluster";
        if (piece[at].starts_with("old/") || piece[at].starts_with("../old/"))
            return "an older build of the reader's own";
        // A program of build/dev or build/release that this build was configured without.
        for (const char* build : {"build/dev/", "build/release/"}) {
            if (piece[at].starts_with(build)
                && leftOutOfThisBuild(piece[at].substr(std::string_view(build).size())))
                return piece[at].find("/bench/") != std::string::npos
                    ? "a benchmark, and this build was configured without the benchmarks"
                    : "a program this build was configured without";
        }
    }
    return std::nullopt;
}

// A benchmark command is checked by listing what its filter picks: the runs take minutes.
// The programs a command runs, by their names.
std::vector<std::string> programsOf(const std::string& command)
{
    std::vector<std::string> programs;
    for (const auto& piece : piecesOf(command))
        if (const std::size_t at = programIndex(piece); at < piece.size())
            programs.push_back(baseName(piece[at]));
    return programs;
}

bool runsTheBenchmark(const std::string& command)
{
    const std::vector<std::string> programs = programsOf(command);
    return std::find(programs.begin(), programs.end(), "travolinde_bench") != programs.end();
}

// ---- The arena's report against the document ----

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> found;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        found.push_back(word);
    return found;
}

// Without the blank lines at either end.
std::vector<std::string> trimmed(std::vector<std::string> lines)
{
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    return lines;
}

// The arena's report against the lines the README shows: the results as they stand (the seed
// fixes them), the times table by its level, letters and moves only, the closing time line by
// its word alone (times vary from run to run).
void compareArenaReport(const std::vector<std::string>& document, const std::string& out)
{
    const std::vector<std::string> shown = trimmed(document);
    const std::vector<std::string> got = trimmed(linesOf(out));
    ASSERT_EQ(got.size(), shown.size()) << out;
    bool times = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]);
        times = times || shown[i].find("TEMPO PER LETTERA") != std::string::npos;
        const std::vector<std::string> want = words(shown[i]);
        const std::vector<std::string> have = words(got[i]);
        if (!times) {
            EXPECT_EQ(got[i], shown[i]);
        } else if (!want.empty() && want[0] == "TEMPO:") {
            ASSERT_FALSE(have.empty());
            EXPECT_EQ(have[0], "TEMPO:");
        } else if (!want.empty() && std::isdigit(static_cast<unsigned char>(want[0][0]))) {
            ASSERT_GE(have.size(), 4u);
            EXPECT_EQ(std::vector<std::string>(have.begin(), have.begin() + 4),
                std::vector<std::string>(want.begin(), want.begin() + 4));
        } else {
            EXPECT_EQ(got[i], shown[i]);
        }
    }
}

// Runs a command that the documents show, and judges what it did.
void runCommand(const Checkout& checkout, const CodeLine& line)
{
    const std::string command = withoutRemark(line.text);
    if (runsTheBenchmark(command)) {
        const Ran listed = checkout.run(command + " --benchmark_list_tests");
        EXPECT_EQ(listed.status, 0) << listed.out;
        // One benchmark's name a line, and at least one.
        const std::vector<std::string> names = linesOf(listed.out);
        EXPECT_FALSE(names.empty()) << "the filter picks no benchmark";
        for (const std::string& name : names)
            EXPECT_TRUE(name.starts_with("BM_")) << listed.out;
        return;
    }
    const Ran ran = checkout.run(command);
    EXPECT_NE(ran.status, kTimedOut)
        << "ran past " << kLongestRun << " s: name it among the slow commands, with why";
    EXPECT_EQ(ran.status, 0) << ran.out;
    if (!line.output.empty()) {
        compareArenaReport(line.output, ran.out);
        return;
    }
    const std::vector<std::string> programs = programsOf(command);
    if (std::none_of(programs.begin(), programs.end(), isOurProgram))
        return;
    const std::size_t into = command.rfind(" > ");
    if (into != std::string::npos) {
        // Written to a file: the file holds what the program wrote, and nothing went to the
        // terminal.
        const std::string file = command.substr(into + 3);
        EXPECT_FALSE(travolinde::testing::readFile((checkout.root / file).string()).empty())
            << file;
        fs::remove(checkout.root / file);
        EXPECT_EQ(ran.out, "");
    } else {
        EXPECT_FALSE(ran.out.empty());
    }
}

// A synopsis made of alternatives alone ("travolinde -h | --help | --version") runs each of
// them; any other is only checked.
std::vector<std::string> alternativesOf(const std::string& synopsis)
{
    const std::vector<std::string> parts = wordsOf(synopsis);
    if (parts.size() < 4 || parts[2] != "|")
        return {};
    std::vector<std::string> commands;
    for (std::size_t i = 1; i < parts.size(); i += 2) {
        if (!parts[i].starts_with("-") || (i + 1 < parts.size() && parts[i + 1] != "|"))
            return {};
        commands.push_back(parts[0] + " " + parts[i]);
    }
    return commands;
}

// What the test makes of one code line, done: run, checked or named as not run, with the reason.
struct Judged {
    std::string verdict;
    bool ran = false;
};

Judged judge(const Checkout& checkout, const CodeLine& line, std::set<std::string>& madeFolders)
{
    if (line.shown) {
        // Text shown in a plain fenced block (a summary as printed): a command there would
        // never run, so none may stand there.
        const std::vector<std::string> programs = programsOf(line.text);
        EXPECT_FALSE(
            !programs.empty() && (isOurProgram(programs.front()) || programs.front() == "cmake"))
            << "a command in a fenced block not marked as shell";
        return {"text shown"};
    }
    switch (kindOf(line.text)) {
    case Kind::Data:
        return {"data shown"};
    case Kind::Code:
        return {"C++ shown"};
    case Kind::SlurmDirective:
        return {"a job script's directive"};
    case Kind::Synopsis: {
        checkStatically(line.text, madeFolders);
        const std::vector<std::string> alternatives = alternativesOf(line.text);
        for (const std::string& alternative : alternatives) {
            const Ran result = checkout.run(alternative);
            EXPECT_EQ(result.status, 0) << alternative << "\n" << result.out;
            EXPECT_FALSE(result.out.empty()) << alternative;
        }
        return {
            alternatives.empty() ? "synopsis, options checked" : "synopsis, each alternative run"};
    }
    case Kind::Command:
        break;
    }
    checkStatically(line.text, madeFolders);
    if (const auto why = whyNotRun(line.text))
        return {"not run: " + *why};
    runCommand(checkout, line);
    return {"run", true};
}

} // namespace

TEST(DocumentExamples, EveryCodeLineOfEveryDocumentRunsOrIsCheckedAndNamed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The arena's examples play thousands of matches: minutes under a sanitizer, for a check of
    // the documents that the other builds make.
    GTEST_SKIP() << "the examples' thousands of matches are left to the builds without sanitizers";
#endif
    const Checkout checkout;
    const auto started = std::chrono::steady_clock::now();
    std::set<std::string> slowSeen;
    int ran = 0;
    for (const std::string& document : documents()) {
        std::set<std::string> madeFolders; // by "cmake -B" earlier in the document
        for (const CodeLine& line : codeOf(document)) {
            SCOPED_TRACE(line.where + ": " + line.text);
            const Judged judged = judge(checkout, line, madeFolders);
            ran += judged.ran;
            if (kSlowCommands.contains(line.text))
                slowSeen.insert(line.text);
            // The log of CI says what was done with each line, and why a line was not run.
            std::cout << "  " << line.where << "  " << judged.verdict << "\n";
        }
    }
    // A slow command the documents no longer show is left out of the list.
    for (const auto& [command, why] : kSlowCommands)
        EXPECT_TRUE(slowSeen.contains(command)) << "no document shows any more: " << command;
    // The README's pipe, arena and fuzz-corpus examples, the benchmarks' filters and the manual
    // pages' quick ones.
    EXPECT_GE(ran, 8);
    std::cout << "  " << ran << " commands run in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
              << " s\n";
}

// The files and folders the READMEs name in their text, as `path`: from the source folder or
// from the README's own folder; those in the build under test when they name build/dev or
// build/release.
TEST(DocumentExamples, EveryPathTheDocumentsNameIsThere)
{
    const std::regex named(R"(`(\.?[A-Za-z0-9_.\-]+(/[A-Za-z0-9_.\-*]+)*/?)`)");
    for (const std::string& document : documents()) {
        if (!document.ends_with(".md"))
            continue;
        const std::string text = travolinde::testing::readFile((kSource / document).string());
        const fs::path folder = kSource / fs::path(document).parent_path();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named);
             it != std::sregex_iterator(); ++it) {
            const std::string path = (*it)[1];
            if (path.find('/') == std::string::npos || path.find("://") != std::string::npos)
                continue;
            // A media type such as `application/wasm` names no file.
            if (path.starts_with("application/") || path.starts_with("text/")
                || path.starts_with("image/"))
                continue;
            const std::string fixed = path.substr(0, path.find('*'));
            if (path.starts_with("build/")) {
                const std::string rest = path.substr(6);
                const std::string preset = rest.substr(0, rest.find('/'));
                EXPECT_TRUE(hasPreset("configurePresets", preset)) << document << ": " << path;
                // A folder of the build's that this build lacks (the benchmarks under the
                // sanitizers) is not looked into.
                const std::string inside
                    = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
                const std::string top = inside.substr(0, inside.find('/'));
                if ((preset == "dev" || preset == "release") && !inside.empty()
                    && (top == inside || fs::exists(kBuild / top))) {
                    EXPECT_TRUE(fs::exists(kBuild / inside)) << document << ": " << path;
                }
                continue;
            }
            EXPECT_TRUE(fs::exists(kSource / fixed) || fs::exists(folder / fixed))
                << document << " names " << path << ", which is not there";
        }
    }
}

// What the game's manual page says its pipe example saves: the introduction and the
// information screen.
TEST(DocumentExamples, TheManualPagesTranscriptHoldsTheIntroductionAndTheInformation)
{
    const std::vector<CodeLine> code = codeOf("man/travolinde.6");
    ASSERT_FALSE(code.empty());
    const std::string command = code.back().text;
    ASSERT_EQ(command, "printf '\\nc\\n\\nd\\n' | travolinde > trascrizione.txt");
    const Checkout checkout;
    const Ran result = checkout.run(command);
    EXPECT_EQ(result.status, 0);
    const std::string transcript
        = travolinde::testing::readFile((checkout.root / "trascrizione.txt").string());
    EXPECT_NE(transcript.find("INTRODUZIONE AD TRAVOLINDE"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("Titolo del programma:"), std::string::npos) << transcript;
}
