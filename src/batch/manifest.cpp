/*
 * Writes manifest.json, which records the state of a study when it is collected: version, host,
 * time span, counts of runs, and the input files with their SHA-256. writeManifest goes through
 * the planned runs once for counts and times, then hashes the inputs, and only then composes the
 * JSON text by hand and replaces the old manifest in one step. An input that cannot be hashed
 * throws before that, so the previous manifest stays as it was. Each string value passes through
 * jsonText, which adds the quotes itself.
 */
#include "batch/manifest.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "batch/claims.h"
#include "batch/files.h"
#include "experiments/programfolder.h"
#include "text/errors.h"
#include "text/system.h"

namespace fs = std::filesystem;

namespace {

std::string jsonText(const std::string& text) {
    std::string quoted = "\"";
    // Unsigned, because with a signed char the bytes from 0x80 up would be negative and be taken
    // for control characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// A time as ISO 8601 in UTC, to the second.
std::string isoTime(double seconds) {
    // The cast drops the fraction, so 59.9 seconds is written as second 59.
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    ::gmtime_r(&whole, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// NaN when the file cannot be examined, which callers must test for before using the time.
double modificationTime(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(status.st_mtim.tv_sec) + static_cast<double>(status.st_mtim.tv_nsec) * 1e-9;
}

}  // namespace

// Returns lowercase hexadecimal, two digits per byte: 64 characters for the 32 bytes of SHA-256.
// The file is read in blocks, so its size does not matter for memory.
std::string fileSha256(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInOutError(path, "cannot open to hash it");
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) throw EInOutError(path, "cannot hash");
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last block is usually short: read() then sets the fail and end flags, but gcount()
        // still tells how many bytes came, and these must be hashed too.
        if (in.gcount() > 0 && EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(in.gcount())) != 1) {
            throw EInOutError(path, "cannot hash");
        }
    }
    // The loop ends both at the end of the file and on a read error; only bad() tells them apart,
    // and without it a partial hash could be returned.
    if (in.bad()) throw EInOutError(path, "cannot read to hash it");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) throw EInOutError(path, "cannot hash");
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

void writeManifest(const TStudy& study, const TPlan& plan, const std::string& homeDir, const std::string& outDir) {
    int done = 0;
    int failed = 0;
    // The infinities are the neutral start for min and max. If no finished run gives a time they
    // remain, and timeOrNull writes null for them.
    double started = std::numeric_limits<double>::infinity();
    double ended = -std::numeric_limits<double>::infinity();
    for (const TPlannedRun& run : plan.runs) {
        const TRunState state = runState(outDir, run.id);
        // Runs in other states count only in "planned", so planned minus done minus failed is the
        // number not finished.
        if (state != TRunState::done && state != TRunState::failed) continue;
        (state == TRunState::done ? done : failed) += 1;
        const double end = modificationTime(runFolder(outDir, run.id) + "/run.txt");
        // The run is already counted at this point; it only adds nothing to the time span.
        if (std::isnan(end)) continue;
        // The time run.txt was last modified is taken as the run's end, and its start is worked
        // out backwards: an end at 1000 with 60 seconds of running gives 940. Touching or copying
        // run.txt therefore shifts the recorded span.
        started = std::min(started, end - readOutcome(outDir, run.id).seconds);
        ended = std::max(ended, end);
    }
    const auto timeOrNull = [](double seconds) { return std::isfinite(seconds) ? jsonText(isoTime(seconds)) : "null"; };
    std::string files;
    const auto addFile = [&](const std::string& role, const std::string& path) {
        // The separator goes before each entry but the first, since JSON allows no comma after the
        // last.
        files += std::string(files.empty() ? "" : ",\n") + "    {\"role\": " + jsonText(role) + ", \"path\": " +
                 jsonText(fs::absolute(path).lexically_normal().string()) + ", \"sha256\": " +
                 jsonText(fileSha256(path)) + "}";
    };
    // The hashes are taken now, not when the runs were made, so they describe the input files as
    // they are at collection.
    addFile("study", study.path);
    addFile("experiment", resolvePath(homeDir + "/", "EXP/" + study.experiment + "/" + study.file));
    addFile("kernel species", resolvePath(homeDir + "/", "PRIVATE/kernel.spc"));
    const std::string text = "{\n  \"orlix_version\": " + jsonText(std::string(orlixVersion())) +
                             ",\n  \"host\": " + jsonText(hostName()) + ",\n  \"study\": " + jsonText(study.name) +
                             ",\n  \"started\": " + timeOrNull(started) + ",\n  \"ended\": " + timeOrNull(ended) +
                             ",\n  \"collected\": " + jsonText(isoTime(static_cast<double>(std::time(nullptr)))) +
                             ",\n  \"runs\": {\"planned\": " + std::to_string(plan.runs.size()) +
                             ", \"done\": " + std::to_string(done) + ", \"failed\": " + std::to_string(failed) +
                             "},\n  \"files\": [\n" + files + "\n  ]\n}\n";
    writeFileAtomically(outDir + "/manifest.json", text);
}
