#pragma once
// The provenance of a study, OUT/manifest.json, written by collect: the Orlix version and the host that
// collected it, the times of its first run's start and its last run's end (from the finished runs' records),
// the time of the collect, the runs planned, done and failed, and the SHA-256 of every file the runs read: the
// study file, the experiment's file (which holds the species and the nest) and the kernel species.

#include <string>

#include "batch/plan.h"
#include "batch/study.h"

// The SHA-256 of a file's bytes as 64 lower-case hexadecimal digits; an EInOutError when it cannot be read.
std::string fileSha256(const std::string& path);

// Writes OUT/manifest.json (through a temporary file renamed over it).
void writeManifest(const TStudy& study, const TPlan& plan, const std::string& homeDir, const std::string& outDir);
