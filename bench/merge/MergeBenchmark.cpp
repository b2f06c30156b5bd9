// Three-way merge speed: a generated base of (by default) a million lines of
// C-like code and two versions with about 1% of the lines changed each, in
// different places (single lines edited, lines inserted and deleted), merged
// by talve-cli --merge and by git merge-file on the same files in the same
// run. Each program runs as a child process; the best of five wall times is
// reported, and the two results are compared byte for byte.
//
//   bench_merge [lines]
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string codeLine(std::mt19937& random) {
    static const char* stems[] = {"count", "index", "buffer", "node", "value", "length", "table", "entry"};
    auto word = [&]() { return std::string(stems[random() % 8]) + std::to_string(random() % 5000); };
    const unsigned pick = random() % 100;
    const std::string indent(static_cast<size_t>(random() % 4) * 4, ' ');
    if (pick < 10) return "";
    if (pick < 18) return indent + "}";
    if (pick < 21) return indent + "return 0;";
    switch (pick % 3) {
    case 0: return indent + "int " + word() + " = " + word() + "(" + std::to_string(random() % 1000) + ");";
    case 1: return indent + "if (" + word() + " > " + std::to_string(random() % 1000) + ") {";
    default: return indent + word() + "->" + word() + " = " + word() + ";";
    }
}

// Per block of 200 base lines: the left side edits line 10 and inserts a
// line after line 60, the right side edits line 110 and deletes line 160.
void makeInputs(size_t lines, std::string& base, std::string& left, std::string& right) {
    std::mt19937 random(20261221);
    std::vector<std::string> text(lines);
    for (std::string& line : text) line = codeLine(random);
    for (size_t i = 0; i < lines; ++i) {
        const size_t at = i % 200;
        base += text[i] + "\n";
        left += (at == 10 ? text[i] + " /* left */" : text[i]) + "\n";
        if (at == 60) left += "    added_by_left(" + std::to_string(i) + ");\n";
        if (at == 160) continue;
        right += (at == 110 ? text[i] + " /* right */" : text[i]) + "\n";
    }
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program with its standard output in outputPath; the wall time in
// seconds, or -1 when it could not run. status: its exit status.
double timed(const std::vector<std::string>& arguments, const std::string& outputPath, int& status) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const Clock::time_point start = Clock::now();
    pid_t pid;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int wait = 0;
    if (waitpid(pid, &wait, 0) != pid || !WIFEXITED(wait)) return -1;
    status = WEXITSTATUS(wait);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double best(const std::vector<std::string>& arguments, const std::string& outputPath, int& status) {
    double result = -1;
    for (int run = 0; run < 5; ++run) {
        const double t = timed(arguments, outputPath, status);
        if (t < 0) return -1;
        if (result < 0 || t < result) result = t;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t lines = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    char pattern[] = "/tmp/talve-bench-merge-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string dir = pattern;
    std::string base, left, right;
    makeInputs(lines, base, left, right);
    if (!writeFile(dir + "/base", base) || !writeFile(dir + "/left", left) || !writeFile(dir + "/right", right)) {
        std::fprintf(stderr, "cannot write the inputs in %s\n", dir.c_str());
        return 2;
    }
    int talveStatus = -1, gitStatus = -1;
    const double talve = best({TALVE_CLI_PROGRAM, "--merge", "--label-left", "left", "--label-base", "base",
                               "--label-right", "right", dir + "/base", dir + "/left", dir + "/right"},
                              dir + "/talve.out", talveStatus);
    const double git = best({"git", "merge-file", "-p", "-L", "left", "-L", "base", "-L", "right", dir + "/left",
                             dir + "/base", dir + "/right"},
                            dir + "/git.out", gitStatus);
    std::printf("merge of %zu lines, 1%% changed on each side (best of 5)\n", lines);
    std::printf("  talve-cli --merge  %8.3f s  exit %d\n", talve, talveStatus);
    if (git < 0) {
        std::printf("  git merge-file     not available\n");
    } else {
        std::printf("  git merge-file     %8.3f s  exit %d\n", git, gitStatus);
        const bool same = readFile(dir + "/talve.out") == readFile(dir + "/git.out");
        std::printf("  ratio talve/git    %8.2f   results %s\n", talve / git, same ? "identical" : "DIFFER");
        std::printf("  goal (faster than git merge-file): %s\n", talve >= 0 && talve < git ? "met" : "NOT met");
    }
    for (const char* name : {"/base", "/left", "/right", "/talve.out", "/git.out"}) std::remove((dir + name).c_str());
    rmdir(dir.c_str());
    return talve < 0 ? 2 : 0;
}
